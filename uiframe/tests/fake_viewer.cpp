// A stand-in report viewer in the program folder for the report tests: it writes its arguments
// after the first, one a line, and then a line ".", into the file the first one names (a pipe the
// test reads).
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::ofstream out(argv[1], std::ios::binary);
    for (int i = 2; i < argc; ++i) out << argv[i] << '\n';
    out << ".\n";
    return out ? 0 : 1;
}
