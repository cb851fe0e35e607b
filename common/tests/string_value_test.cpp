#include "common/string_value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/bool_value.h"
#include "common/number_value.h"
#include "common/tests/test_locale.h"

namespace {

using StringValueTest = ValuesTest;

TEST_F(StringValueTest, DecimalTextOfNumbers) {
    struct Case { double v; int maxDecimals; int minDecimals; const char* want; };
    const Case cases[] = {
        {0.1 + 0.2, 15, 0, "0.3"},
        {1.0 / 3, 15, 0, "0.3333333333333"},     // 13 decimals: 15 digits in all
        {123.456, 15, 0, "123.456"},
        {1e20, 15, 0, "100000000000000000000"},
        {1e-20, 15, 0, "0"},
        {-1e-20, 15, 0, "0"},                    // no sign on a value that rounds away
        {2.5, 0, 0, "3"},
        {2.5, 2, 2, "2.50"},
        {0, 2, 2, "0.00"},
        {0, 15, 0, "0"},
        {-0.25, 15, 0, "-0.25"},
        {1200, 15, 0, "1200"},
        {1.005, 2, 0, "1.01"},                   // the nudge lifts the binary value under 1.005
        {-7.125, 3, 1, "-7.125"},
        {7.1, 4, 2, "7.10"},
        {123456789.123456789, 15, 0, "123456789.12346"},  // 14 significant digits
        {5, 100000, 0, "5"},                     // a wild scale is bounded
        {50000000000000.5, 15, 0, "50000000000000.5"},      // digits reaching the point keep the fraction
        {123456789012345.67, 15, 0, "123456789012345.67"},
        {4e15 + 0.5, 15, 0, "4000000000000000.5"},
        {-123456789012345.67, 1, 0, "-123456789012345.7"},
        {10000000000000.45, 2, 2, "10000000000000.45"},
        {50000000000000.5, 0, 0, "50000000000001"},         // halves away from zero, as 2.5 above
        {99999999999999.95, 1, 0, "100000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(OVDecimalText(c.v, c.maxDecimals, c.minDecimals), c.want);
    }
}

TEST_F(StringValueTest, CaseRulesApplyToEveryTextAssignment) {
    COVString upper;
    upper.SetUpperCase();
    upper = "abc";
    EXPECT_EQ(upper.GetText(), "ABC");
    upper += "def";
    EXPECT_EQ(upper.GetText(), "ABCDEF");
    upper.Assign(COVString("xyz"));
    EXPECT_EQ(upper.GetText(), "XYZ");
    upper = 1;  // booleans and numbers are not case-converted, and print as themselves
    EXPECT_EQ(upper.GetText(), "Y");
    EXPECT_EQ(upper.HasFormat(), 1);

    COVString title;
    title.SetFirstUpperCase();
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {"new york city", "New York City"},
        {"north-east", "North-east"},
        {"\xC3\xA9t\xC3\xA9 ok", "\xC3\xA9t\xC3\xA9 Ok"},  // only ASCII letters change
        {" leading", " Leading"},
    };
    for (const auto& c : cases) {
        title = c.text;
        EXPECT_EQ(title.GetText(), c.want);
    }
    COVString lower("MiXeD");
    lower.SetLowerCase();
    EXPECT_EQ(lower.GetText(), "mixed");
    EXPECT_TRUE(lower.IsLowerCase());
}

TEST_F(StringValueTest, NumbersBecomeDecimalTextWithTheStringsDecimals) {
    COVString s;
    s.Assign(COVNumber(2.5));
    EXPECT_EQ(s.GetText(), "2.5");
    s.SetMaxDecimals(2);
    s.SetMinDecimals(2);
    s.Assign(COVNumber(2.5));
    EXPECT_EQ(s.GetText(), "2.50");
    s = 2.5;
    EXPECT_EQ(s.GetText(), "2.50");
    COVString copy(s);  // the copy takes the decimals settings
    copy = 1.0 / 3;
    EXPECT_EQ(copy.GetText(), "0.33");
    COVString fromBool;
    COVBool no;
    no = 0;
    fromBool.Assign(no);
    EXPECT_EQ(fromBool.GetText(), "N");
}

TEST_F(StringValueTest, ConcatenationTreatsNullAsEmpty) {
    COVString abc("abc");
    std::unique_ptr<COVDatum> result;
    ASSERT_EQ(abc.Operate(OVOP_ADD, COVNumber(), result), 0);
    EXPECT_EQ(result->GetString(), "abc");
    ASSERT_EQ(abc.Operate(OVOP_ADD, COVNumber(1.5), result), 0);
    EXPECT_EQ(result->GetString(), "abc1.5");
    EXPECT_EQ(abc.Operate(OVOP_SUB, COVString("a"), result), OVMSG_DATUM_BAD_OPERATOR);
    EXPECT_EQ((abc + "def").GetText(), "abcdef");
    EXPECT_EQ(('x' + abc + 'y').GetText(), "xabcy");
}

TEST_F(StringValueTest, SubstReplacesLeftToRight) {
    struct Case { const char* text; const char* find; const char* replace; int count; const char* want; int replaced; };
    const Case cases[] = {
        {"aaa", "a", "b", 2, "bba", 2},
        {"aaa", "a", "b", 0, "bbb", 3},
        {"aaa", "a", "b", 1, "baa", 1},
        {"aaa", "a", "aa", 0, "aaaaaa", 3},   // never inside inserted text
        {"abcabc", "bc", "", -1, "aa", 2},
        {"abc", "", "x", 0, "abc", 0},
        {"", "a", "x", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.find + "/" + c.replace);
        COVString s(c.text);
        EXPECT_EQ(s.Subst(c.find, c.replace, c.count), c.replaced);
        EXPECT_EQ(s.GetText(), c.want);
    }
}

TEST_F(StringValueTest, ByteAndCharacterOperations) {
    // "é" takes two bytes.
    const COVString s("h\xC3\xA9llo w\xC3\xB6rld");
    EXPECT_EQ(s.BGetLength(), 13);
    EXPECT_EQ(s.CGetLength(), 11);
    EXPECT_EQ(s.CGetAt(1).GetText(), "\xC3\xA9");
    EXPECT_EQ(s.CGetAt(11).GetText(), "");
    EXPECT_EQ(s.BGetAt(13), 0);
    EXPECT_EQ(s.CLeft(2).GetText(), "h\xC3\xA9");
    EXPECT_EQ(s.BLeft(2).GetText(), "h\xC3");
    EXPECT_EQ(s.CRight(4).GetText(), "\xC3\xB6rld");
    EXPECT_EQ(s.CRight(0).GetText(), "");
    EXPECT_EQ(s.CMid(6, 2).GetText(), "w\xC3\xB6");
    EXPECT_EQ(s.CMid(9, 50).GetText(), "ld");
    EXPECT_EQ(s.BMid(20).GetText(), "");
    EXPECT_EQ(s.Find("llo"), 3);
    EXPECT_EQ(s.CFind("llo"), 2);
    EXPECT_EQ(s.CFind("xyz"), -1);
    EXPECT_EQ(s.CFindOneOf("\xC3\xB6"), 7);
    EXPECT_EQ(s.FindOneOf("\xC3\xB6"), 8);
    EXPECT_EQ(s.CFindNoneOf("h\xC3\xA9l"), 4);
    EXPECT_EQ(s.CFindNoneOf(""), -1);
    EXPECT_EQ(COVString().Find('a'), -1);
    EXPECT_EQ(s.CCompare("h\xC3\xA9llx", 4), 0);
    EXPECT_LT(s.CCompare("h\xC3\xA9llx", 5), 0);
    EXPECT_EQ(s.BCompareNoCase("H\xC3\xA9LLO", 6), 0);
    EXPECT_EQ(s.CompareNoCase("H\xC3\xA9LLO W\xC3\xB6RLD"), 0);

    struct Truncate { const char* text; int n; const char* want; };
    const Truncate truncations[] = {{"abcd", -2, "cd"}, {"abcd", 4, ""}, {"abcd", 1, "abc"}, {"abcd", -9, ""}};
    for (const auto& t : truncations) {
        COVString v(t.text);
        EXPECT_EQ(v.BTruncate(t.n).GetText(), t.want);
    }
}

TEST_F(StringValueTest, CompareOrdersTextsWithOrWithoutCase) {
    COVString abc("abc");
    EXPECT_LT(abc.Compare(COVString("abd")), 0);
    EXPECT_GT(abc.Compare(COVString("ABC")), 0);
    EXPECT_EQ(abc.Compare(COVString("ABC"), 1), 0);
    EXPECT_GT(abc.Compare(COVString()), 0);  // an empty text orders first
    EXPECT_EQ(COVString("12").Compare(COVInteger(12)), 0);
}

TEST_F(StringValueTest, SoundCodes) {
    struct Case { const char* text; int code; };
    const Case cases[] = {
        {"color", 3460}, {"colour", 3460}, {"gray", 7600}, {"grey", 7600},
        {"scatter", 19236}, {"Robert", 18163}, {"  tymczak", 20522}, {"123", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(COVString(c.text).Soundex(), c.code);
    }
    std::unique_ptr<COVDatum> result;
    ASSERT_EQ(COVString("gray").Operate(OVOP_SOUNDSLIKE, COVString("grey"), result), 0);
    EXPECT_EQ(result->GetString(), "Y");
    ASSERT_EQ(COVString("12").Operate(OVOP_SOUNDSLIKE, COVString("--"), result), 0);
    EXPECT_EQ(result->GetString(), "Y");  // both without letters
    ASSERT_EQ(COVString("gray").Operate(OVOP_SOUNDSLIKE, COVString(), result), 0);
    EXPECT_EQ(result->GetString(), "");
}

using PhoneValueTest = ValuesTest;

struct PhoneCase {
    const char* typed;          // what SetAsString is given
    const char* canonical;      // GetAsString
    const char* code;           // GetCountryCode
    const char* display;        // GetAsFormattedString
    int layoutKept;
};

TEST_F(PhoneValueTest, CanonicalTextsAndTheirDisplay) {
    const PhoneCase cases[] = {
        {"(415) 555-1212", "4155551212", "+1", "(415) 555-1212", 0},       // standard layout wins
        {"415.555.1212", "4155551212", "+1", "(415) 555-1212", 0},
        {"555-1212", "5551212\n000-0000", "+1", "555-1212", 1},          // short: typed layout kept
        {"4155551212", "4155551212", "+1", "(415) 555-1212", 0},
        {"5551212", "5551212", "+1", "5551212", 0},                      // too short for the mask
        {"5551212\n000-0000", "5551212\n000-0000", "+1", "555-1212", 1},
        {"+44 20 7946 0958", "+442079460958\n00 0000 0000", "+44", "+44 20 7946 0958", 1},
        {"+442079460958", "+442079460958", "+44", "+44 20 7946 0958", 0},
        {"+4420 79460958", "+442079460958\n00 00000000", "+44", "+44 20 79460958", 1},
        {"+99 123", "+99123\n000 000", "", "+99 123", 1},                // unknown country code
        {"0123 456", "0123 456", "", "?0123 456", 0},                    // kept exactly as given
        {"4155551212 x12", "415555121212", "+1", "(415) 555-1212 x12", 0},
        {"---", "", "", "", 0},                                          // no number: null, no text
        {"+44 ---", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        COVPhone phone;
        EXPECT_EQ(phone.SetAsString(c.typed), 0);
        EXPECT_EQ(phone.GetString(), c.canonical);
        std::string code;
        phone.GetCountryCode(code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(phone.GetFormattedString(), c.display);
        EXPECT_EQ(phone.IsLayoutKept(), c.layoutKept);
        COVPhone again;
        again.SetAsString(phone.GetString().c_str());
        EXPECT_EQ(again.GetString(), c.canonical);
        EXPECT_EQ(again.GetFormattedString(), c.display);
    }
}

TEST_F(PhoneValueTest, ReadingDisplayTexts) {
    struct Case { const char* display; uint16_t status; const char* canonical; const char* shown; };
    const Case cases[] = {
        {"(415) 555-1212", 0, "4155551212", "(415) 555-1212"},
        {"415-555-1212", 0, "4155551212", "(415) 555-1212"},  // +1 always takes the standard layout
        {"+44 20 7946 0958", 0, "+442079460958", "+44 20 7946 0958"},
        {"+44 (20) 7946-0958", 0, "+442079460958\n(00) 0000-0000", "+44 (20) 7946-0958"},
        {"?0123 456", 0, "0123 456", "?0123 456"},
        {"555-1212", OVMSG_DATUM_BAD_VALUE, "", ""},          // fewer than 10 characters for +1
        {"+1 0155551212", OVMSG_DATUM_BAD_VALUE, "", ""},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        COVPhone phone;
        EXPECT_EQ(phone.SetAsFormattedString(c.display), c.status);
        EXPECT_EQ(phone.GetString(), c.canonical);
        EXPECT_EQ(phone.GetFormattedString(), c.shown);
        EXPECT_EQ(phone.IsError(), c.status ? 1 : 0);
        EXPECT_EQ(phone.IsNull(), *c.canonical ? 0 : 1);
    }
}

TEST_F(PhoneValueTest, SurplusDigitsAreTheExtension) {
    COVPhone phone;
    ASSERT_EQ(phone.SetAsFormattedString("(415) 555-1212 x789"), 0);
    EXPECT_EQ(phone.GetFormattedString(), "(415) 555-1212 x789");
    std::string extension;
    phone.GetExtension(extension);
    EXPECT_EQ(extension, "789");
    std::string number;
    phone.GetPhoneNumber(number);
    EXPECT_EQ(number, "4155551212");

    COVPhone plain;
    plain = "4155551212";
    plain.GetExtension(extension);
    EXPECT_EQ(extension, "");
}

TEST_F(PhoneValueTest, ComparesNationalNumbersAndAcceptsTexts) {
    COVPhone a;
    a = "(415) 555-1212";
    COVPhone b;
    b = "+44 4155551212";
    EXPECT_EQ(a.Compare(b), 0);  // country codes are not compared
    EXPECT_EQ(a.Compare(COVString("415-555-1212")), 0);
    COVPhone c;
    EXPECT_EQ(c.Assign(COVNumber(5.0)), OVMSG_DATUM_CANNOT_ASSIGN);
    EXPECT_TRUE(c.IsNull());
    EXPECT_EQ(c.Assign(b), 0);
    EXPECT_EQ(c.Assign(COVString()), 0);  // a null keeps no country code
    EXPECT_TRUE(c.IsNull());
    EXPECT_EQ(c.GetString(), "");
    EXPECT_EQ(c.GetFormattedString(), "");
    EXPECT_EQ(c.Assign(a), 0);
    EXPECT_EQ(c.GetString(), "4155551212");
    c.SetFormat("0");  // the mask is set only by parsing
    EXPECT_STREQ(c.GetFormat(), "(000) 000-0000");
}

}  // namespace
