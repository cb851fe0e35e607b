// A fresh copy of the built sample for a test: its database and configuration copied into a
// folder of the test's own, the sample user's password, and the logon answer that gives it.
#pragma once
#include <filesystem>
#include <string>

#include "datamgr/model/model_phys_def.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace storetest {

// Copies the built sample's database and configuration into folder and reads the sample user's
// password; false with error when either cannot be had.
inline bool CopySample(const std::string& folder, std::string& password, std::string& error) {
    const std::string sample = ov::test::SampleDir();
    for (const char* file : {"orvane.db", "ORVANE.CFG"}) {
        std::error_code failed;
        std::filesystem::copy_file(ov::JoinPath(sample, file), ov::JoinPath(folder, file), failed);
        if (failed) {
            error = std::string(file) + ": " + failed.message();
            return false;
        }
    }
    auto text = ov::ReadFileBytes(ov::test::SourceDir() + "/sample/data/sample-password.txt", error);
    if (!text) return false;
    password = std::string(ov::Trim(*text));
    return true;
}

// The logon answer of the sample's user with that password.
inline COVModelPhysDef::LogonCallback SampleLogon(const std::string& password) {
    return [password](std::string& user, std::string& entered, int, const std::string&, const std::string&,
                      int& flag, std::string&) {
        user = "ORVDEMO";
        entered = password;
        flag = 1;
        return 1;
    };
}

}  // namespace storetest
