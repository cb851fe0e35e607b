// A stand-in configurator program for the link's tests. It writes its arguments, one a line, to
// the file named by OV_FAKE_CONFIGURATOR_LOG; when its model argument names a FIFO it then reads
// it until the test closes the other end, so it is still running while the test goes on.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("OV_FAKE_CONFIGURATOR_LOG"); log && *log) {
        std::ofstream out(log, std::ios::app);
        for (int k = 0; k < argc; ++k) out << argv[k] << '\n';
    }
    std::error_code ec;
    if (argc > 1 && std::filesystem::is_fifo(argv[1], ec)) {
        std::ifstream hold(argv[1]);
        std::string rest;
        while (std::getline(hold, rest)) {
        }
    }
    return 0;
}
