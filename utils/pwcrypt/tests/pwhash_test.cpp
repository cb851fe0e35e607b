#include "utils/pwcrypt/pwhash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PasswordHashTest, AHashIsSaltedAndChecksOnlyItsOwnPassword) {
    std::string first, second;
    ASSERT_TRUE(OVHashPassword("Harbour7!", first));
    ASSERT_TRUE(OVHashPassword("Harbour7!", second));
    EXPECT_EQ(first.substr(0, kOVPasswordHashPrefix.size()), kOVPasswordHashPrefix);
    EXPECT_LT(first.size(), 128u);
    EXPECT_NE(first, second);  // a salt of its own each time
    EXPECT_EQ(first.find("Harbour7!"), std::string::npos);

    struct Case { const char* typed; bool accepted; };
    const Case cases[] = {
        {"Harbour7!", true},
        {"harbour7!", false},
        {"Harbour7", false},
        {"Harbour7!!", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(OVCheckPasswordHash(first, c.typed), c.accepted);
    }
    EXPECT_TRUE(OVCheckPasswordHash(second, "Harbour7!"));
    EXPECT_FALSE(OVCheckPasswordHash(second, "Harbour7"));
}

TEST(PasswordHashTest, AnEmptyPasswordHashesToo) {
    std::string hash;
    ASSERT_TRUE(OVHashPassword("", hash));
    EXPECT_TRUE(OVIsPasswordHash(hash));
    EXPECT_TRUE(OVCheckPasswordHash(hash, ""));
    EXPECT_FALSE(OVCheckPasswordHash(hash, " "));
}

TEST(PasswordHashTest, TextThatIsNoHashChecksNothing) {
    struct Case { std::string stored; bool isHash; };
    const Case cases[] = {
        {"", false},
        {"fnIWs76", false},                            // a one-way scrambled form
        {"$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA", false},
        {"$argon2id$", true},                          // the form's start, but nothing after it
        {"$argon2id$v=19$m=65536,t=2,p=1$broken", true},
        {std::string("$argon2id$") + std::string(200, 'x'), true},  // longer than any hash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(OVIsPasswordHash(c.stored), c.isHash);
        EXPECT_FALSE(OVCheckPasswordHash(c.stored, ""));
        EXPECT_FALSE(OVCheckPasswordHash(c.stored, "fnIWs76"));
        EXPECT_FALSE(OVCheckPasswordHash(c.stored, c.stored));
    }
}

TEST(PasswordHashTest, TextsCompareInConstantTime) {
    struct Case { std::string a, b; bool equal; };
    const Case cases[] = {
        {"", "", true},
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "a", false},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OVEqualInConstantTime(c.a, c.b), c.equal);
        EXPECT_EQ(OVEqualInConstantTime(c.b, c.a), c.equal);
    }
}

}  // namespace
