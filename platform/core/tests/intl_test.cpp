// The [Intl] settings: the profile named by ORVANE_INTL first, then the POSIX locale, which
// tells nothing when it is the plain one.
#include "platform/core/intl.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

TEST(IntlTest, TheProfileOverridesAndThePlainLocaleTellsNothing) {
    const std::string file = ov::JoinPath(ov::test::FreshTestFolder(), "intl.ini");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(file, "[other]\nsDecimal=;\n[INTL]\nsdecimal = \",\"\niCountry=49x\nsThousand=\n", error));
    setenv("LC_ALL", "C", 1);
    setenv("ORVANE_INTL", file.c_str(), 1);
    EXPECT_EQ(ov::Intl::GetText("sDecimal", "."), ",");
    EXPECT_EQ(ov::Intl::GetInt("iCountry", 1), 49);
    // Present but empty is a value; a missing key takes the default.
    EXPECT_EQ(ov::Intl::GetText("sThousand", ","), "");
    EXPECT_EQ(ov::Intl::GetText("sTime", ":"), ":");
    EXPECT_EQ(ov::Intl::GetInt("iTime", 7), 7);
    EXPECT_FALSE(ov::Intl::Get("sShortDate"));
    // A profile that cannot be read, or none: the defaults.
    setenv("ORVANE_INTL", ov::JoinPath(file, "missing").c_str(), 1);
    EXPECT_EQ(ov::Intl::GetText("sDecimal", "."), ".");
    unsetenv("ORVANE_INTL");
    EXPECT_EQ(ov::Intl::GetInt("iCountry", 1), 1);
    unsetenv("LC_ALL");
}

}  // namespace
