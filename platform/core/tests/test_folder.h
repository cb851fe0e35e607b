// A folder of the running test's own, under the test program's work folder, made empty.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace ov::test
