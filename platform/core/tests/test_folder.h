// A folder of the running test's own, under the test program's work folder, made empty.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/file.h"

namespace ov::test {

// <work folder>/<suite>.<test>, emptied and made anew.
inline std::string FreshTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = JoinPath(CurrentDirectory(), std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The file's bytes; empty (and the test failed) when it cannot be read.
inline std::string ReadTestFile(const std::string& path) {
    std::string error;
    std::optional<std::string> bytes = ReadFileBytes(path, error);
    if (!bytes) ADD_FAILURE() << error;
    return bytes.value_or(std::string());
}

// Writes the file whole; a failure fails the test.
inline void WriteTestFile(const std::string& path, std::string_view bytes) {
    std::string error;
    if (!WriteFileBytes(path, bytes, error)) ADD_FAILURE() << error;
}

}  // namespace ov::test
