// A runtime folder of the test's own, named by XDG_RUNTIME_DIR while it lives: the client serves
// its one hand-over socket there as it does in the user's (the fixture leaves the user's alone).
// Short, since a socket's path has room for 107 bytes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"

namespace client::test {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        folder = ov::JoinPath(ov::UserTempFolder(), "ovrt.XXXXXX");
        EXPECT_NE(mkdtemp(folder.data()), nullptr);  // mode 0700
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // The sockets in the folder, by name.
    std::vector<std::string> Sockets() const {
        std::vector<std::string> out;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            if (entry.is_socket(ignored)) out.push_back(entry.path().filename().string());
        return out;
    }

    std::string folder;
};

}  // namespace client::test
