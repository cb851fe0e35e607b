// A folder of the running fuzz target's own under the user's temporary folder: made empty at first
// use, removed with what it holds when the process ends. A target writes files here and nowhere
// else.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/core/file.h"

namespace ovfuzz {

inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        std::random_device random;
        fs::path path;
        std::error_code error;
        do {
            path = fs::path(ov::UserTempFolder()) / ("ovfuzz-" + std::to_string(random()));
        } while (!fs::create_directory(path, error) && !error);
        if (error) {
            std::fprintf(stderr, "cannot make a scratch folder in %s: %s\n", ov::UserTempFolder().c_str(),
                         error.message().c_str());
            std::abort();
        }
        fs::permissions(path, fs::perms::owner_all, error);
        return path.string();
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

}  // namespace ovfuzz
