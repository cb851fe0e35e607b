#include "utils/pwcrypt/password.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/profile.h"

namespace {

std::string OneWay(const char* key, const std::string& text) {
    CPassword pw(key);
    pw.m_text = text;
    EXPECT_EQ(pw.Encrypt(1), 1);
    return pw.m_text;
}

bool IsOneWayForm(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool other = (c >= '0' && c <= '9') || c == '_';
        if (!(letter || (i > 0 && other))) return false;
    }
    return true;
}

TEST(PasswordTest, OneWayFormsAreFixed) {
    // Stored forms are compared with these, so they must never change.
    struct Case { const char* key; const char* text; const char* want; };
    const Case cases[] = {
        // 'a'+'A' = 162, +65 = 227, +66 = 37 ('%'), +67 = 104 'h': growing steps until a letter
        {"AB", "a", "h"},
        {nullptr, "rtalbot", "fnIWs76"},                  // the default key
        {nullptr, "RTALBOT", "FNqpnIx"},
        {nullptr, "Password1!", "DhF5S74Hfq"},
        {nullptr, "abcdefghijklmnopqrstu", "UiKOA1RL1TYHr16WqlF6Q"},  // longer than the key
        {"ACME Corp", "secret", "ztKBTX"},               // a key taken from a record
        {"k", "zzzz", "Pzzz"},                           // one-character key: then only step 0
        {"", "~ !", "P50"},                              // empty key: only step 0
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string got = OneWay(c.key, c.text);
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(IsOneWayForm(got));
        EXPECT_EQ(OneWay(c.key, c.text), got);  // the same every time
    }
}

TEST(PasswordTest, ReversibleFormsAreFixedAndComeBack) {
    struct Case { const char* key; std::string text; std::string want; };
    const Case cases[] = {
        {"AB", "abcd", "\xA2\xA4" "c" "\xA6"},           // byte 2 takes step 0, byte 3 the key's 'B'
        {"AB", "\xBF\xBE", "AB"},                        // 256 - key char would be 0: the key char instead
        {nullptr, "rtalbot", "\xC3\xC7\xD5\xCD\xD0\xD3\xD5"},
        {"k", "zzzz", "\xE5zzz"},
        {"", "~ !", "~ !"},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CPassword pw(c.key);
        pw.m_text = c.text;
        ASSERT_EQ(pw.Encrypt(0), 1);
        EXPECT_EQ(pw.m_text, c.want);
        EXPECT_EQ(pw.m_text.find('\0'), std::string::npos);
        EXPECT_EQ(pw.Decrypt(), 1);
        EXPECT_EQ(pw.m_text, c.text);
        EXPECT_EQ(pw.IsScrambled(), 0);
    }
}

TEST(PasswordTest, EveryByteComesBackUnderEveryKeyPosition) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    for (const char* key : {"AB", "QStandardPin3019", "\xFF\x01"}) {
        SCOPED_TRACE(key);
        CPassword pw(key);
        pw.m_text = all + all;  // shifted against the key twice over
        ASSERT_EQ(pw.Encrypt(0), 1);
        ASSERT_EQ(pw.Decrypt(), 1);
        EXPECT_EQ(pw.m_text, all + all);
    }
}

TEST(PasswordTest, FlagsGuardEncryptAndDecrypt) {
    CPassword pw("AB");
    EXPECT_EQ(pw.Decrypt(), 0);  // nothing scrambled yet
    pw.m_text = "abc";
    ASSERT_EQ(pw.Encrypt(1), 1);
    const std::string once = pw.m_text;
    EXPECT_EQ(pw.Encrypt(1), 0);  // already scrambled: unchanged
    EXPECT_EQ(pw.Encrypt(0), 0);
    EXPECT_EQ(pw.m_text, once);
    EXPECT_EQ(pw.Decrypt(), 0);  // one-way forms do not come back
    EXPECT_EQ(pw.m_text, once);
    EXPECT_EQ(pw.IsOneWay(), 1);

    CPassword empty;
    EXPECT_EQ(empty.Encrypt(0), 1);  // an empty text is still marked scrambled
    EXPECT_EQ(empty.IsScrambled(), 1);
    EXPECT_EQ(empty.m_text, "");
}

TEST(PasswordTest, CopiesCarryTextKeyAndFlags) {
    CPassword pw("AB");
    pw.m_text = "abcd";
    ASSERT_EQ(pw.Encrypt(0), 1);
    CPassword copy(pw);
    CPassword assigned;
    assigned = pw;
    for (CPassword* p : {&copy, &assigned}) {
        EXPECT_EQ(p->GetKey(), "AB");
        EXPECT_EQ(p->Decrypt(), 1);
        EXPECT_EQ(p->m_text, "abcd");
    }
}

TEST(PasswordTest, DefaultKeyComesFromTheConfiguration) {
    struct Case { const char* profile; const char* wantKey; const char* wantUser; };
    const Case cases[] = {
        {"[Orvane]\nPasswordKey = ACME Corp\n", "ACME Corp", "yXIBQ9R"},
        {"[orvane]\npasswordkey=\"ACME Corp\"\n", "ACME Corp", "yXIBQ9R"},     // platform rules
        {"[Orvane]\nPasswordKey=\n", "QStandardPin3019", "fnIWs76"},            // empty: built-in
        {"[Orvane]\nRepository=x.rep\n", "QStandardPin3019", "fnIWs76"},        // not set
        {"", "QStandardPin3019", "fnIWs76"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        ov::Profile configuration = ov::Profile::Parse(c.profile);
        EXPECT_EQ(CPassword::DefaultKey(&configuration), c.wantKey);
        CPassword pw(configuration);
        EXPECT_EQ(pw.GetKey(), c.wantKey);
        pw.m_text = "rtalbot";
        ASSERT_EQ(pw.Encrypt(1), 1);
        EXPECT_EQ(pw.m_text, c.wantUser);
    }
    EXPECT_EQ(CPassword::DefaultKey(nullptr), "QStandardPin3019");
    EXPECT_EQ(CPassword().GetKey(), CPassword::BuiltInDefaultKey());
}

}  // namespace
