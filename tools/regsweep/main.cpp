// regsweep: removes from the registry file the traces of installations whose files are gone.
//   regsweep [-v] [-n] [-d DIRECTORY]
// -v lists every key and value before it is deleted, -n deletes nothing, -d examines only the
// installation in DIRECTORY. Anything else prints the usage and ends with -1.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "tools/regsweep/regsweep.h"

int main(int argc, char** argv) {
    regsweep::Options options;
    if (!regsweep::ReadOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
        std::fputs(regsweep::Usage(argc > 0 && argv[0] ? argv[0] : "regsweep").c_str(), stdout);
        return -1;
    }
    std::string error;
    if (!ov::ReopenTheRegistry(error)) {
        std::fprintf(stderr, "regsweep: cannot read the registry %s: %s\n", ov::Registry::DefaultPath().c_str(),
                     error.c_str());
        return 1;
    }
    regsweep::CRegSweep sweep(ov::TheRegistry(), options, [](const std::string& line) { std::fputs(line.c_str(), stdout); });
    std::vector<std::string> cleaned;
    if (sweep.Run(cleaned) != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "regsweep: %s\n", sweep.error().c_str());
        return 1;
    }
    return 0;
}
