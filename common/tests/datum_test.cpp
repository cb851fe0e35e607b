/*
 * Exercises what the value classes share through COVDatum: canonical and display texts,
 * comparison, boolean logic, assignment, cloning, pattern matching and error reporting. Many tests
 * build their objects by class name with Make, then call the common interface, so a table row can
 * pair different classes. Operate delivers its outcome through a unique_ptr and leaves its
 * messages on the left operand, and the tests check both sides. Pattern matching is also compared
 * with a simple recursive matcher over short texts and patterns. The last test runs without the
 * fixture, because it needs the state before a locale exists.
 */
#include "common/datum.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "common/tests/test_locale.h"

namespace {

// Creates a value by class name and optionally reads a canonical text into it. The status of that
// reading is dropped, so callers judge the value's state. A null canonical leaves the new value
// untouched, while "" is passed on and read. An unknown class name records a failure and returns
// null.
std::unique_ptr<COVDatum> Make(const char* className, const char* canonical = nullptr) {
    const ov::RuntimeClass* cls = ov::FindClassExact(className);
    EXPECT_NE(cls, nullptr) << className;
    std::unique_ptr<COVDatum> value(cls ? dynamic_cast<COVDatum*>(cls->CreateObject()) : nullptr);
    if (value && canonical) value->SetAsString(canonical);
    return value;
}

// Fetches message 0 of the object and returns its text. The number and the more flag are required
// by the call but not used here.
std::string FirstMessage(COVObjectBase& o) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    o.GetErrorMsg(0, number, text, more);
    return text;
}

using DatumTest = ValuesTest;

TEST_F(DatumTest, CanonicalTextsReadBackPerType) {
    // An empty canonical text in a row also means that the value must report itself as null.
    struct Case { const char* cls; const char* text; const char* canonical; uint16_t type; };
    const Case cases[] = {
        {"COVString", "abc", "abc", DTYPE_TEXT},
        {"COVBool", "yes", "Y", DTYPE_BOOL},
        {"COVBool", "No", "N", DTYPE_BOOL},
        {"COVBool", "1", "N", DTYPE_BOOL},                     // only a leading Y is true
        {"COVBool", "", "", DTYPE_BOOL},                       // empty is null
        {"COVNumber", "3.5", "3.5", DTYPE_NUMBER},
        {"COVNumber", "-0.25", "-0.25", DTYPE_NUMBER},
        {"COVNumber", "1200", "1200", DTYPE_NUMBER},
        {"COVNumber", "  12.5xyz", "12.5", DTYPE_NUMBER},      // blanks skipped, rest ignored
        {"COVNumber", "1e3", "1000", DTYPE_NUMBER},            // no exponent in the canonical text
        {"COVNumber", "abc", "0", DTYPE_NUMBER},               // unreadable reads as 0
        {"COVInteger", "-7", "-7", DTYPE_INTEGER},
        {"COVCurrency", "10.005", "10.005", DTYPE_CURRENCY},
        {"COVDateTime", "3/7/99 14:05:00", "03/07/1999 14:05:00", DTYPE_DATETIME},
        {"COVDate", "03/07/1999", "03/07/1999", DTYPE_DATE},
        {"COVTime", "14:05:00", "14:05:00", DTYPE_TIME},
        {"COVPhone", "4155551212", "4155551212", DTYPE_PHONE},
        {"COVDatum", "", "", DTYPE_BINARY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.text);
        auto value = Make(c.cls, c.text);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetString(), c.canonical);
        EXPECT_EQ(value->IsNull(), *c.canonical ? 0 : 1);
        EXPECT_EQ(value->GetDataType(), c.type);
        // A canonical text must be a fixed point: "1e3" turns into "1000", and reading "1000" has
        // to give "1000" again, or repeated saving and loading would change the value.
        auto again = Make(c.cls, value->GetString().c_str());
        EXPECT_EQ(again->GetString(), c.canonical);
    }
}

TEST_F(DatumTest, DisplayTextsFollowTheLocaleAndReadBack) {
    // Rows go from the canonical text to the display text and back, so the display form must lose
    // nothing: -12.5 shows as "(12.50)" and returns as "-12.5".
    struct Case { const char* cls; const char* canonical; const char* display; };
    const Case cases[] = {
        {"COVString", "abc", "abc"},
        {"COVBool", "Y", "Y"},
        {"COVNumber", "1234.5", "1,234.5"},
        {"COVInteger", "-1234567", "-1,234,567"},
        {"COVCurrency", "-12.5", "(12.50)"},
        {"COVDate", "03/07/1999", "03/07/1999"},
        {"COVTime", "14:05:00", "2:05:00 PM"},
        {"COVDateTime", "03/07/1999 00:30:00", "03/07/1999 12:30:00 AM"},
        {"COVPhone", "4155551212", "(415) 555-1212"},
        {"COVPhone", "+442079460958", "+44 20 7946 0958"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.canonical);
        auto value = Make(c.cls, c.canonical);
        EXPECT_EQ(value->GetFormattedString(), c.display);
        // A fresh object is read into, so the canonical text below can come from the display text
        // alone.
        auto read = Make(c.cls);
        EXPECT_EQ(read->SetAsFormattedString(c.display), 0);
        EXPECT_EQ(read->GetString(), c.canonical);
    }
}

TEST_F(DatumTest, ComparisonsGiveThreeValuedBooleans) {
    // The outcome has three states, "Y", "N" and "" for unknown. The right operand is taken in the
    // terms of the left class, so the text "5" compares as a number with a number, and a date-time
    // gives just its time to a time.
    struct Case { const char* leftCls; const char* left; uint16_t op; const char* rightCls; const char* right; const char* want; };
    const Case cases[] = {
        {"COVNumber", "5", OVOP_EQ, "COVNumber", "5", "Y"},
        {"COVNumber", "5", OVOP_EQ, "COVNumber", "", ""},     // with null: unknown, not false
        {"COVNumber", "5", OVOP_NE, "COVNumber", "", ""},
        {"COVNumber", "", OVOP_EQ, "COVNumber", "", ""},
        {"COVNumber", "3", OVOP_LT, "COVInteger", "5", "Y"},
        {"COVNumber", "5", OVOP_LE, "COVString", "5", "Y"},    // text converted to a number
        {"COVNumber", "6", OVOP_GE, "COVNumber", "7", "N"},
        {"COVNumber", "6", OVOP_GT, "COVBool", "Y", "Y"},      // a boolean is 1
        {"COVString", "abc", OVOP_GT, "COVString", "abd", "N"},
        {"COVString", "abc", OVOP_EQ, "COVString", "", ""},
        {"COVDate", "03/07/1999", OVOP_LT, "COVString", "03/08/1999", "Y"},
        {"COVTime", "10:00:00", OVOP_EQ, "COVDateTime", "01/01/2000 10:00:00", "Y"},  // time part only
        {"COVBool", "N", OVOP_LT, "COVBool", "Y", "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + OVOperatorName(c.op) + " " + c.right);
        auto left = Make(c.leftCls, c.left);
        auto right = Make(c.rightCls, c.right);
        std::unique_ptr<COVDatum> result;
        ASSERT_EQ(left->Operate(c.op, *right, result), 0);
        ASSERT_TRUE(result);
        // An unknown outcome is still a boolean object, one that is null, and not a missing
        // result.
        EXPECT_EQ(result->GetDataType(), DTYPE_BOOL);
        EXPECT_EQ(result->GetString(), c.want);
    }
}

TEST_F(DatumTest, AndOrTreatNullAsUnknown) {
    // N decides an AND and Y decides an OR whatever the other side is; otherwise a null makes the
    // outcome null. The null cases stand in both orders, because the side with the null must not
    // matter.
    struct Case { const char* left; const char* right; const char* andWant; const char* orWant; };
    const Case cases[] = {
        {"Y", "Y", "Y", "Y"}, {"Y", "N", "N", "Y"}, {"N", "N", "N", "N"},
        {"N", "", "N", ""},   {"Y", "", "", "Y"},   {"", "", "", ""},
        {"", "N", "N", ""},   {"", "Y", "", "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.left + "' '" + c.right + "'");
        COVBool left;
        // Assigning the empty text makes the boolean null, which is how the table writes unknown.
        left = c.left;
        COVBool right;
        right = c.right;
        std::unique_ptr<COVDatum> both;
        std::unique_ptr<COVDatum> either;
        ASSERT_EQ(left.Operate(OVOP_AND, right, both), 0);
        ASSERT_EQ(left.Operate(OVOP_OR, right, either), 0);
        EXPECT_EQ(both->GetString(), c.andWant);
        EXPECT_EQ(either->GetString(), c.orWant);
    }
    COVBool yes;
    yes = "Y";
    std::unique_ptr<COVDatum> result;
    EXPECT_EQ(yes.Operate(OVOP_AND, COVString("yes"), result), 0);  // a text converts to a boolean
    EXPECT_EQ(result->GetString(), "Y");
}

// The stored integer and the printed text are separate: 5 and 1 both print "Y" and yet do not
// compare as equal.
TEST_F(DatumTest, BooleanKeepsItsIntegerButPrintsYesOrNo) {
    COVBool five;
    five = 5;
    COVBool one;
    one = 1;
    EXPECT_EQ(five.GetString(), "Y");
    EXPECT_NE(five.Compare(one), 0);
    COVBool half;
    // A fraction counts as true because it is not zero. Plain truncation to an integer would give
    // 0, that is false.
    half = 0.5;
    EXPECT_EQ(static_cast<int>(half), 1);
    COVBool fromNumber;
    EXPECT_EQ(fromNumber.Assign(COVNumber(-2.0)), 0);
    EXPECT_EQ(fromNumber.GetString(), "Y");
    COVBool fromText;
    // Text is judged by its first letter and not by whether it is empty, so "nope" is false.
    fromText.Assign(COVString("nope"));
    EXPECT_EQ(fromText.GetString(), "N");
}

TEST_F(DatumTest, OutcomeIsCopiedIntoAGivenResult) {
    COVNumber five(5.0);
    // With an object already in place, Operate must fill it and keep both the pointer and its
    // class. The boolean outcome is therefore converted, and a string receives "Y".
    std::unique_ptr<COVDatum> result = std::make_unique<COVString>();
    COVDatum* given = result.get();
    ASSERT_EQ(five.Operate(OVOP_EQ, COVNumber(5.0), result), 0);
    EXPECT_EQ(result.get(), given);
    EXPECT_EQ(result->GetDataType(), DTYPE_TEXT);
    EXPECT_EQ(result->GetString(), "Y");

    // A result that cannot take the outcome makes the delivery fail, with its messages here.
    result = std::make_unique<COVDate>();
    // A date cannot take a boolean. The operation itself succeeded, but the failed delivery
    // becomes its status, and the message lands on the left operand, not on the result.
    EXPECT_EQ(five.Operate(OVOP_EQ, COVNumber(5.0), result), OVMSG_DATUM_CANNOT_ASSIGN);
    EXPECT_EQ(MessageNumbers(five), std::vector<uint16_t>{OVMSG_DATUM_CANNOT_ASSIGN});
}

TEST_F(DatumTest, UnsupportedOperatorsAndOperandsFailWithTheirNames) {
    COVNumber number(1.0);
    std::unique_ptr<COVDatum> result;
    // The operator is refused by the left class before any outcome exists, so the result pointer
    // stays empty. The message must name both the operator and the class.
    EXPECT_EQ(number.Operate(OVOP_AND, COVBool(), result), OVMSG_DATUM_BAD_OPERATOR);
    EXPECT_EQ(result, nullptr);
    std::string text = FirstMessage(number);
    EXPECT_NE(text.find("AND"), std::string::npos) << text;
    EXPECT_NE(text.find("COVNumber"), std::string::npos) << text;

    COVDate date(2000, 1, 1);
    // Here the operator is supported and the right class is at fault, so the message has to name
    // the class of the operand.
    EXPECT_EQ(number.Operate(OVOP_LT, date, result), OVMSG_DATUM_BAD_OPERAND);
    text = FirstMessage(number);
    EXPECT_NE(text.find("COVDate"), std::string::npos) << text;

    // A failed conversion of the right operand leaves its own message behind the operator's.
    EXPECT_EQ(number.Operate(OVOP_ADD, date, result), OVMSG_DATUM_BAD_OPERAND);
    // The exact list also shows that messages of the earlier failed calls on this number are gone:
    // each operation starts with an empty stack.
    EXPECT_EQ(MessageNumbers(number), (std::vector<uint16_t>{OVMSG_DATUM_BAD_OPERAND, OVMSG_DATUM_CANNOT_ASSIGN}));
    EXPECT_EQ(result, nullptr);

    COVPhone phone;
    EXPECT_EQ(phone.Operate(OVOP_SOUNDSLIKE, COVString("x"), result), OVMSG_DATUM_BAD_OPERATOR);
    COVDatum plain;
    // The base class has no way to hold a non-empty text, though the empty one is accepted as
    // null. The message names the source type, since there is no source object whose class could
    // be named.
    EXPECT_EQ(plain.SetAsString("x"), OVMSG_DATUM_CANNOT_ASSIGN);
    EXPECT_NE(FirstMessage(plain).find("LPCSTR"), std::string::npos);
}

// A refused Assign does not keep the old value 3: it becomes null, and the message names the
// target class and the source class.
TEST_F(DatumTest, UnsuitableAssignmentLeavesANullWithTheErrorFlag) {
    COVNumber number(3.0);
    EXPECT_EQ(number.Assign(COVDate(2000, 1, 1)), OVMSG_DATUM_CANNOT_ASSIGN);
    EXPECT_TRUE(number.IsNull());
    EXPECT_TRUE(number.IsError());
    std::string text = FirstMessage(number);
    EXPECT_NE(text.find("COVNumber"), std::string::npos) << text;
    EXPECT_NE(text.find("COVDate"), std::string::npos) << text;
    EXPECT_EQ(number.Assign(COVString("4")), 0);  // a good assignment clears the flag and stack
    EXPECT_FALSE(number.IsError());
    EXPECT_EQ(MessageNumbers(number), std::vector<uint16_t>{});
}

TEST_F(DatumTest, TheErrorFlagFollowsTheLastReading) {
    // The field displayed chooses the reader for the bad text. It matters for numbers: "abc" reads
    // as 0 without complaint in canonical form and fails as a display text.
    struct Case { const char* cls; bool displayed; const char* bad; uint16_t status; const char* good; };
    const Case cases[] = {
        {"COVNumber", true, "abc", OVMSG_DATUM_BAD_VALUE, "4"},
        {"COVCurrency", true, "abc", OVMSG_DATUM_BAD_VALUE, "4"},
        {"COVInteger", false, "9999999999", OVMSG_DATUM_INT_RANGE, "4"},
        {"COVPhone", true, "555-1212", OVMSG_DATUM_BAD_VALUE, "4155551212"},
        {"COVDateTime", true, "abc", OVMSG_DATUM_BAD_DATETIME, "03/07/1999 10:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        auto value = Make(c.cls);
        ASSERT_TRUE(value);
        EXPECT_EQ(c.displayed ? value->SetAsFormattedString(c.bad) : value->SetAsString(c.bad), c.status);
        EXPECT_EQ(value->IsError(), 1);
        // The good text is canonical in every row, so this also shows that a canonical reading
        // clears the error left by a failed display reading.
        EXPECT_EQ(value->SetAsString(c.good), 0);
        EXPECT_EQ(value->IsError(), 0);
        EXPECT_EQ(MessageNumbers(*value), std::vector<uint16_t>{});
    }
}

TEST_F(DatumTest, CloneKeepsClassValueAndFormat) {
    COVDate date(1999, 3, 7);
    // A format of its own, different from the locale's, shows that the copy brings the format
    // along and does not fall back to the default.
    date.SetFormat("DD.MM.YYYY");
    std::unique_ptr<COVDatum> copy;
    date.Clone(copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetRuntimeClass(), OV_RUNTIME_CLASS(COVDate));
    EXPECT_EQ(copy->GetString(), "03/07/1999");
    EXPECT_STREQ(copy->GetFormat(), "DD.MM.YYYY");
    EXPECT_EQ(copy->GetFormattedString(), "07.03.1999");
}

// The matcher as the system describes it, recursing at every "*", for comparison.
bool ReferenceLike(const char* t, const char* p) {
    // Set after a backslash, so the next pattern character is compared as it stands, even if it is
    // a star, a question mark or another backslash.
    bool escaped = false;
    while (*t && *p) {
        if (escaped) {
            if (*p != *t) return false;
            ++p, ++t, escaped = false;
        } else if (*p == '\\') {
            escaped = true;
            ++p;
        } else if (*p == '?') {
            ++p, ++t;
        } else if (*p == '*') {
            // A star at the very end accepts whatever text is left.
            if (!p[1]) return true;
            for (++p; *p == '*' || *p == '?'; ++p) {
                if (*p == '?' && !*t++) return false;
            }
            if (!*p) return true;
            // After the run, the pattern goes on with a literal, either plain or behind a
            // backslash. If the backslash is the last character, this becomes the terminator,
            // which the loop below never meets in the text, so there is no match.
            char literal = *p == '\\' ? p[1] : *p;
            // Tries each place where the literal occurs. The recursion gets p with the backslash
            // still in front, so it handles the escape again by itself.
            for (; *t; ++t)
                if (*t == literal && ReferenceLike(t, p)) return true;
            return false;
        } else {
            if (*p != *t) return false;
            ++p, ++t;
        }
    }
    // Text left over after the pattern has ended is a mismatch. In the opposite case, remaining
    // stars can match nothing, but any other pattern character, a lone backslash included, cannot.
    if (*t) return false;
    while (*p == '*') ++p;
    return !*p;
}

TEST_F(DatumTest, LikeMatchesPatterns) {
    struct Case { const char* text; const char* pattern; int ignoreCase; const char* want; };
    const Case cases[] = {
        {"abc", "a*", 0, "Y"},
        {"abc", "a?", 0, "N"},
        {"a*c", "a\\*c", 0, "Y"},
        {"abc", "a\\*c", 0, "N"},
        {"x?", "*\\?", 0, "Y"},
        {"xy", "*\\?", 0, "N"},
        {"ABC", "a*", 0, "N"},
        {"ABC", "a*", 1, "Y"},
        {"", "*", 0, ""},                    // an empty text is null
        {"abc", "", 0, ""},                  // so is an empty pattern
        {"h\xC3\xA9llo", "h?llo", 0, "Y"},   // "?" takes a whole character
        {"h\xC3\xA9llo", "h??llo", 0, "N"},
        {"abcabc", "*bc", 0, "Y"},           // "*" must find the last bc
        {"abc", "a*\\", 0, "N"},             // a trailing "\" matches nothing
        {"ab", "*?*?*", 0, "Y"},
        {"a", "*??", 0, "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        std::unique_ptr<COVDatum> like;
        std::unique_ptr<COVDatum> notLike;
        COVString text(c.text);
        // The case flag travels through Operate as its last argument and is passed to both
        // operators, so the two outcomes can be compared.
        ASSERT_EQ(text.Operate(OVOP_LIKE, COVString(c.pattern), like, c.ignoreCase), 0);
        ASSERT_EQ(text.Operate(OVOP_NOTLIKE, COVString(c.pattern), notLike, c.ignoreCase), 0);
        EXPECT_EQ(like->GetString(), c.want);
        // NOT LIKE swaps Y and N but keeps null as null, so an unknown match does not become a
        // true "not like".
        std::string negated = *c.want ? (*c.want == 'Y' ? "N" : "Y") : "";
        EXPECT_EQ(notLike->GetString(), negated);
    }
    // IsLike itself knows no unknown outcome. A null text acts as an empty one and matches "*",
    // while Operate gives null for the same pair.
    EXPECT_EQ(COVString().IsLike(COVString("*"), 0), 1);
    COVPhone phone;
    phone = "4155551212";
    std::unique_ptr<COVDatum> result;
    // The match runs on the canonical digits. The display text begins with a parenthesis and would
    // not fit "415*".
    ASSERT_EQ(phone.Operate(OVOP_LIKE, COVString("415*"), result), 0);
    EXPECT_EQ(result->GetString(), "Y");
}

TEST_F(DatumTest, LikeAgreesWithTheRecursiveMatcherOnEveryShortCase) {
    std::vector<std::string> patterns{""};
    std::vector<std::string> texts{""};
    const std::string patternAlphabet = "ab*?\\";
    const std::string textAlphabet = "ab*";
    // Appends to the list the strings of length 1 up to maxLength, by adding every letter to every
    // string of the length before. With five letters and length 4 that makes 1 + 5 + 25 + 125 +
    // 625 = 781 patterns; three letters and length 5 make 364 texts.
    auto extend = [](std::vector<std::string>& all, const std::string& alphabet, size_t maxLength) {
        for (size_t from = 0, length = 1; length <= maxLength; ++length) {
            // The end is fixed before the loop because the list grows inside it. The range from to
            // to holds just the strings of the previous length, so no string is made twice.
            size_t to = all.size();
            for (size_t i = from; i < to; ++i)
                for (char c : alphabet) all.push_back(all[i] + c);
            from = to;
        }
    };
    extend(patterns, patternAlphabet, 4);
    extend(texts, textAlphabet, 5);
    COVString value;
    int mismatches = 0;
    for (const auto& text : texts) {
        value = text.c_str();
        for (const auto& pattern : patterns) {
            bool want = ReferenceLike(text.c_str(), pattern.c_str());
            // IsLike is called directly because the empty text is among the cases and Operate
            // would answer null for it. Its integer result is turned into a bool before the
            // comparison.
            if ((value.IsLike(COVString(pattern.c_str()), 0) != 0) != want) {
                ADD_FAILURE() << "'" << text << "' LIKE '" << pattern << "' should be " << want;
                // ADD_FAILURE does not stop the test, so the count ends it at the eleventh
                // mismatch and keeps the output readable.
                if (++mismatches > 10) return;
            }
        }
    }
}

TEST_F(DatumTest, LikeHandlesManyStarsOnALongText) {
    // The text has no b, so the first pattern must fail. A matcher that goes back to every earlier
    // star would try a number of splits that grows with a high power of the length, and the test
    // would practically never end. Going back to the latest star is enough.
    COVString text(std::string(100000, 'a').c_str());
    EXPECT_EQ(text.IsLike(COVString("*a*a*a*a*a*a*a*a*b"), 0), 0);
    EXPECT_EQ(text.IsLike(COVString("*a*a*a*a*a*a*a*a*"), 0), 1);
    // One b at the very end turns the same pattern into a match, so a matcher that gives up too
    // early is caught as well.
    text += "b";
    EXPECT_EQ(text.IsLike(COVString("*a*a*a*a*a*a*a*a*b"), 0), 1);
}

TEST_F(DatumTest, OperatorNamesAreTheLanguageWords) {
    struct Case { uint16_t op; const char* name; };
    // The number 16 has no operator word, and the name must then be an empty string, not a null
    // pointer, since callers build a std::string from it.
    const Case cases[] = {{OVOP_LIKE, "LIKE"},     {OVOP_NOTLIKE, "NOT LIKE"}, {OVOP_SOUNDSLIKE, "SOUNDSLIKE"},
                          {OVOP_NE, "<>"},         {OVOP_DIV, "/"},            {OVOP_ISNOTNULL, "IS NOT NULL"},
                          {16, ""}};
    for (const auto& c : cases) EXPECT_STREQ(OVOperatorName(c.op), c.name);
}

// Uses TEST instead of TEST_F, so that no fixture sets up a locale first.
TEST(DatumWithoutLocaleTest, ValuesUseNeutralSettingsBeforeALocaleIsPublished) {
    // A precondition: if a locale is still published, the checks below would test its settings and
    // not the neutral ones.
    ASSERT_EQ(g_pLocale, nullptr);
    COVNumber number(1234.5);
    EXPECT_EQ(number.GetFormattedString(), "1,234.5");
    COVDate date(1999, 3, 7);
    // The neutral date format has a two-digit year, unlike the fixture's locale, which shows the
    // same date as 03/07/1999.
    EXPECT_EQ(date.GetFormattedString(), "03/07/99");
    COVPhone phone;
    phone = "5551212";
    EXPECT_EQ(phone.GetString(), "5551212");
}

}  // namespace
