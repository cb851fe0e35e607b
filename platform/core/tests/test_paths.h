// Folders the tests read from, found at run time so that no compile command carries a path of
// the checkout (the compiler cache then serves every clone). The program folder is the running
// test's own; the source folder comes from OV_SOURCE_DIR (CTest sets it) or the build's cache.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/library.h"

namespace ov::test {

// build/bin: where the test programs, libraries and plug-ins are.
inline std::string BinDir() { return ov::ProgramFolder(); }

// The build folder (the parent of bin).
inline std::string BuildDir() {
    const std::string& bin = BinDir();
    auto slash = bin.rfind('/');
    return slash == std::string::npos ? std::string(".") : bin.substr(0, slash);
}

// Where the tests leave their pictures: build/pictures, or build/pictures/xcb for the runs on a real
// X server (on_xvfb.sh), so that the two runs of one test program never share a file.
inline std::string PicturesDir() {
    const char* sub = std::getenv("OV_TEST_PICTURES_SUBDIR");
    return BuildDir() + "/pictures" + (sub && *sub ? std::string("/") + sub : std::string());
}

// The built sample: a client root with its configuration and database at the top and its
// compiled repository in OBJECTS.
inline std::string SampleDir() { return BuildDir() + "/sample"; }
inline std::string SampleRepository() { return SampleDir() + "/OBJECTS/orvane.rep"; }

// The source checkout the build was configured from.
inline std::string SourceDir() {
    if (const char* env = std::getenv("OV_SOURCE_DIR"); env && *env) return env;
    std::ifstream cache(BuildDir() + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return ".";
}

}  // namespace ov::test
