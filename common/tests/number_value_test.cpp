#include "common/number_value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/bool_value.h"
#include "common/string_value.h"
#include "common/tests/test_locale.h"
#include "common/tests/test_messages.h"

namespace {

using NumberValueTest = ValuesTest;

TEST_F(NumberValueTest, PicturesWithTheLocaleSeparators) {
    struct Case { const char* picture; double value; const char* want; };
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -5, "-5.00"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0", 1234567, "1234,567"},           // surplus leading digits at the first place
        {"#,##0.00", 1234567.891, "1234,567.89"},
        {"(#,##0.00)", -12.5, "(12.50)"},
        {"(#,##0.00)", 12.5, "12.50"},
        {"0000", 42, "0042"},
        {"0,000", 42, "0042"},                    // padding zeros do not bring the separator
        {"#,##0.##", 3, "3"},
        {"#,##0.##", 3.456, "3.46"},
        {"+#0.0", 2.25, "+2.3"},
        {"+#0.0", -2.25, "-2.3"},
        {"#0.0 units", 7, "7.0 units"},
        {".00", 12.5, "12.50"},
        {"#,##0.", 2.5, "2.50"},                  // "." alone: the number's decimals (locale: 2)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
        EXPECT_EQ(COVNumber(c.value).GetFormattedString(c.picture), c.want);
    }
    COVCurrency dollars(5.0);
    dollars.SetCurrency("USD");
    EXPECT_EQ(dollars.GetFormattedString("$#,##0."), "$5.00");
    EXPECT_EQ(dollars.GetFormattedString(), "$5.00");  // the locale's currency picture
    locale.SetSeparators(",", ".");
    EXPECT_EQ(COVNumber(1234.5).GetFormattedString("#,##0.00"), "1.234,50");
    EXPECT_EQ(COVNumber().GetFormattedString("#,##0.00"), "");
}

TEST_F(NumberValueTest, ReadingDisplayedNumbers) {
    struct Case { const char* decimal; const char* thousand; const char* text; uint16_t status; const char* canonical; };
    const Case cases[] = {
        {",", ".", "(1.234,50)", 0, "-1234.5"},
        {".", ",", "1,234.50", 0, "1234.5"},
        {".", ",", "$ 12", 0, "12"},
        {".", ",", ".5", 0, "0.5"},
        {".", ",", "- 3", 0, "-3"},
        {".", ",", "12a3", OVMSG_DATUM_BAD_VALUE, ""},   // a digit after the number
        {".", ",", "abc", OVMSG_DATUM_BAD_VALUE, ""},
        {"DEC", ",", "1dec5", 0, "1.5"},                 // the separator compares without case
        {".", ",", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        locale.SetSeparators(c.decimal, c.thousand);
        COVNumber n(9.0);
        EXPECT_EQ(n.SetAsFormattedString(c.text), c.status);
        EXPECT_EQ(n.GetString(), c.canonical);
        EXPECT_EQ(n.IsError(), c.status ? 1 : 0);
    }
    COVNumber n;
    EXPECT_EQ(n.SetAsFormattedString(std::string(128, '1').c_str()), OVMSG_DATUM_BAD_VALUE);
}

TEST_F(NumberValueTest, ArithmeticKeepsTheDecimalTextExact) {
    std::unique_ptr<COVDatum> sum;
    ASSERT_EQ(COVNumber(0.1).Operate(OVOP_ADD, COVNumber(0.2), sum), 0);
    EXPECT_EQ(sum->GetString(), "0.3");
    EXPECT_EQ(COVString("0.3").Compare(*sum), 0);  // the text compares equal too

    struct Case { double left; uint16_t op; const char* right; const char* want; };
    const Case cases[] = {
        {1.1, OVOP_MUL, "3", "3.3"},
        {1, OVOP_DIV, "3", "0.3333333333333"},
        {10, OVOP_SUB, "0.01", "9.99"},
        {2, OVOP_ADD, "", ""},  // a null operand gives a null outcome
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        COVNumber right;
        right.SetAsString(c.right);
        std::unique_ptr<COVDatum> result;
        ASSERT_EQ(COVNumber(c.left).Operate(c.op, right, result), 0);
        EXPECT_EQ(result->GetDataType(), DTYPE_NUMBER);
        EXPECT_EQ(result->GetString(), c.want);
    }
    COVBool yes;
    yes = 1;
    ASSERT_EQ(COVNumber(2.0).Operate(OVOP_ADD, yes, sum), 0);  // a boolean counts as 1
    EXPECT_EQ(sum->GetString(), "3");
}

TEST_F(NumberValueTest, ScaleLimitsTheCanonicalDecimals) {
    COVNumber n(2.345);
    n.SetScale(2);
    EXPECT_EQ(n.GetString(), "2.35");
    n.SetScale(0);
    EXPECT_EQ(n.GetString(), "2");
    COVNumber copy(n);  // the scale travels with a copy
    EXPECT_EQ(copy.GetScale(), 0);
    COVInteger i;
    i.SetScale(5);  // an integer has no decimals
    EXPECT_EQ(i.GetScale(), 0);
}

TEST_F(NumberValueTest, DivisionByZero) {
    std::unique_ptr<COVDatum> result;
    COVNumber five(5.0);
    ASSERT_EQ(five.Operate(OVOP_DIV, COVNumber(0.0), result, 0, 1), 0);
    EXPECT_EQ(result->GetString(), "0");
    std::unique_ptr<COVDatum> none;
    EXPECT_EQ(five.Operate(OVOP_DIV, COVNumber(0.0), none), OVMSG_DATUM_DIVIDE_BY_ZERO);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(COVInteger(7).Operate(OVOP_DIV, COVInteger(0), none), OVMSG_DATUM_DIVIDE_BY_ZERO);
    EXPECT_TRUE((COVInteger(7) / 0).IsNull());  // the operator gives a null instead
}

TEST_F(NumberValueTest, IntegerReadingAndRange) {
    struct Case { const char* text; uint16_t status; const char* canonical; };
    const Case cases[] = {
        {"42", 0, "42"},
        {"2147483647", 0, "2147483647"},          // the 32-bit range, both ends
        {"2147483648", OVMSG_DATUM_INT_RANGE, "5"},
        {"-2147483648", 0, "-2147483648"},
        {"-2147483649", OVMSG_DATUM_INT_RANGE, "5"},
        {"1e3", 0, "1"},
        {"12.9", 0, "12"},
        {" -8 apples", 0, "-8"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COVInteger i(5);
        EXPECT_EQ(i.SetAsString(c.text), c.status);
        EXPECT_EQ(i.GetString(), c.canonical);
    }
    // The message states the range as it is.
    COVInteger past(5);
    ASSERT_EQ(past.SetAsString("2147483648"), OVMSG_DATUM_INT_RANGE);
    const std::string text = FirstMessageText(past);
    EXPECT_NE(text.find("from -2147483648 to 2147483647"), std::string::npos) << text;
    COVInteger i;
    EXPECT_EQ(i.Assign(COVString("9999999999")), OVMSG_DATUM_INT_RANGE);
    EXPECT_TRUE(i.IsNull());
    EXPECT_TRUE(i.IsError());
    EXPECT_EQ(MessageNumbers(i), std::vector<uint16_t>{OVMSG_DATUM_INT_RANGE});
    COVInteger one(1);
    std::unique_ptr<COVDatum> result;
    EXPECT_EQ(one.Operate(OVOP_ADD, COVString("9999999999"), result), OVMSG_DATUM_BAD_OPERAND);
    EXPECT_EQ(MessageNumbers(one), (std::vector<uint16_t>{OVMSG_DATUM_BAD_OPERAND, OVMSG_DATUM_INT_RANGE}));
}

TEST_F(NumberValueTest, IntegerArithmetic) {
    std::unique_ptr<COVDatum> result;
    ASSERT_EQ(COVInteger(7).Operate(OVOP_DIV, COVInteger(2), result), 0);
    EXPECT_EQ(result->GetString(), "3");
    EXPECT_EQ(result->GetDataType(), DTYPE_INTEGER);
    ASSERT_EQ(COVInteger(-7).Operate(OVOP_DIV, COVNumber(2.9), result), 0);  // right truncated to 2
    EXPECT_EQ(result->GetString(), "-3");
    ASSERT_EQ(COVInteger(INT32_MAX).Operate(OVOP_ADD, COVInteger(1), result), 0);  // wraps
    EXPECT_EQ(result->GetString(), "-2147483648");
    ASSERT_EQ(COVInteger(INT32_MIN).Operate(OVOP_DIV, COVInteger(-1), result), 0);
    EXPECT_EQ(result->GetString(), "-2147483648");

    COVInteger seven(7);
    seven /= 2;
    EXPECT_EQ(static_cast<double>(seven), 3.5);
    EXPECT_EQ(seven.GetString(), "4");
    EXPECT_EQ(static_cast<int32_t>(seven), 3);
    EXPECT_EQ((COVInteger(INT32_MAX) * 2).GetString(), "-2");
    COVInteger big(1);
    big *= 1e12;  // far outside 32 bits: the conversion holds at the limit
    EXPECT_EQ(static_cast<int32_t>(big), INT32_MAX);
    COVInteger fromNumber;
    fromNumber.Assign(COVNumber(-2.7));
    EXPECT_EQ(fromNumber.GetString(), "-2");
    EXPECT_TRUE(COVInteger(4) == 4);
}

TEST_F(NumberValueTest, CurrencyConversionWithTestRates) {
    COVCurrency dollars(100.0);
    dollars.SetCurrency("USD");
    struct Case { const char* target; int euroRoute; double want; };
    const Case cases[] = {
        {"GBP", 0, 50},          // direct rate
        {"GBP", -1, 50},         // neither is a euro member
        {"DEM", 1, 160},         // 100 * 0.8 to EUR, times 2 to DEM
        {"DEM", -1, 160},        // the target's euro flag chooses the route
        {"USD", 0, 100},
        {"usd", 0, 100},
        {"", 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.euroRoute));
        EXPECT_DOUBLE_EQ(dollars.GetAsForeignCurrency(c.target, c.euroRoute), c.want);
    }
    COVCurrency marks(12.0);
    marks.SetCurrency("DEM");
    EXPECT_DOUBLE_EQ(marks.GetAsForeignCurrency("FRF", -1), 36);  // 12 / 2 euros, times 6

    COVCurrency pounds;
    pounds.SetCurrency("GBP");
    pounds = dollars;
    EXPECT_DOUBLE_EQ(static_cast<double>(pounds), 50);
    COVCurrency noCode;
    noCode = dollars;
    EXPECT_DOUBLE_EQ(static_cast<double>(noCode), 100);
    COVCurrency sum = pounds + dollars;  // in pounds
    EXPECT_DOUBLE_EQ(static_cast<double>(sum), 100);

    // SetCurrency converts the amount and takes the currency's settings.
    COVCurrency converted(dollars);
    converted.SetCurrency("DEM");
    EXPECT_EQ(converted.GetString(), "160");
    std::string symbol;
    converted.GetCurrencySymbol(symbol);
    EXPECT_EQ(symbol, "DM");
    EXPECT_EQ(converted.GetScale(), 4);
    EXPECT_TRUE(converted.IsEuroMember());
    converted.SetCurrency("XXX");  // unknown: the currency goes, the amount stays
    std::string code;
    converted.GetCurrencyCode(code);
    EXPECT_EQ(code, "");
    EXPECT_EQ(converted.GetString(), "160");
    locale.SetFunctionalCurrency("GBP");
    dollars.SetToFunctionalCurrency();
    EXPECT_EQ(dollars.GetString(), "50");
}

TEST_F(NumberValueTest, TheExchangeDateChoosesTheRate) {
    const COVDate newYear(2001, 1, 1);
    locale.SetRate("USD", "GBP", 0.6, static_cast<int32_t>(newYear));
    COVCurrency dollars(100.0);
    dollars.SetCurrency("USD");
    dollars.SetExchangeDate(COVDate(2000, 6, 1));
    COVCurrency pounds;
    pounds.SetCurrency("GBP");
    pounds = dollars;
    EXPECT_DOUBLE_EQ(static_cast<double>(pounds), 50);
    dollars.SetExchangeDate(COVDate(2001, 6, 1));
    pounds = dollars;
    EXPECT_DOUBLE_EQ(static_cast<double>(pounds), 60);
    COVCurrency copy;
    copy.Copy(dollars);  // a copy takes the currency, so nothing is converted
    EXPECT_EQ(copy.GetString(), "100");
}

TEST_F(NumberValueTest, CurrencyOperators) {
    COVCurrency dollars(100.0);
    dollars.SetCurrency("USD");
    COVCurrency pounds(10.0);
    pounds.SetCurrency("GBP");
    struct Case { uint16_t op; const char* want; const char* code; };
    const Case cases[] = {
        {OVOP_ADD, "120", "USD"},   // 10 pounds are 20 dollars
        {OVOP_SUB, "80", "USD"},
        {OVOP_MUL, "1000", "USD"},  // a plain factor
        {OVOP_DIV, "5", "GBP"},     // in the right operand's currency
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OVOperatorName(c.op));
        std::unique_ptr<COVDatum> result;
        ASSERT_EQ(dollars.Operate(c.op, pounds, result), 0);
        auto* outcome = dynamic_cast<COVCurrency*>(result.get());
        ASSERT_NE(outcome, nullptr);
        EXPECT_EQ(outcome->GetString(), c.want);
        std::string code;
        outcome->GetCurrencyCode(code);
        EXPECT_EQ(code, c.code);
    }
    EXPECT_LT(pounds.Compare(dollars), 0);  // 10 pounds against 50
    EXPECT_EQ(pounds.Compare(COVNumber(10.0)), 0);
}

TEST_F(NumberValueTest, RoundingToTheMinimumAccountableUnit) {
    locale.AddCurrency("QTR", "Q", 2, 2, 0.25, 0);
    struct Case { double value; double round; double trunc; };
    const Case cases[] = {
        {2.375, 2.5, 2.25},
        {-2.375, -2.25, -2.5},
        {-2.3, -2.25, -2.5},
        {2.3, 2.25, 2.25},
        {2.125, 2.25, 2.0},  // halves round upward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        COVCurrency amount(c.value);
        amount.SetCurrency("QTR");
        EXPECT_DOUBLE_EQ(amount.GetRoundValue(), c.round);
        EXPECT_DOUBLE_EQ(amount.GetTruncValue(), c.trunc);
    }
    locale.AddCurrency("NIL", "N", 2, 2, 0, 0);
    COVCurrency nothing(3.0);
    nothing.SetCurrency("NIL");
    EXPECT_EQ(nothing.GetRoundValue(), 0);
}

// Reading a canonical text and writing it again never changes the value it stands for; a text
// within a double's 15 digits comes back as it was.
TEST_F(NumberValueTest, CanonicalTextsReadBackUnchanged) {
    struct Case { const char* text; int scale; const char* want; };
    const Case cases[] = {
        {"50000000000000.5", 15, nullptr},
        {"123456789012345.67", 15, nullptr},
        {"4000000000000000.5", 15, nullptr},
        {"4503599627370495.5", 15, nullptr},     // the last half a double holds
        {"-99999999999999.9", 15, nullptr},
        {"1000000000000.45", 15, nullptr},
        {"0.333333333333333", 15, nullptr},
        {"9.99999999999999", 15, nullptr},
        {"0.000000000000001", 15, nullptr},
        {"0.1", 15, nullptr},
        {"123.456", 15, nullptr},
        {"10000000000000.45", 2, nullptr},
        {"2.35", 2, nullptr},
        {"12345678901234567890", 15, "12345678901234567168"},  // beyond a double: its exact value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COVNumber n;
        n.SetScale(c.scale);
        ASSERT_EQ(n.SetAsString(c.text), 0);
        const double value = static_cast<double>(n);
        const std::string written = n.GetString();
        EXPECT_EQ(written, c.want ? c.want : c.text);
        COVNumber again;
        again.SetAsString(written.c_str());
        EXPECT_EQ(static_cast<double>(again), value);
    }
    COVCurrency amount;
    amount.SetCurrency("USD");
    ASSERT_EQ(amount.SetAsString("10000000000000.45"), 0);
    EXPECT_EQ(amount.GetString(), "10000000000000.45");
    EXPECT_EQ(amount.GetFormattedString(), "$10,000,000,000,000.45");
    EXPECT_EQ(COVNumber(50000000000000.5).GetFormattedString("###,###,###,###,##0.00"), "50,000,000,000,000.50");
}

TEST_F(NumberValueTest, CanonicalReadingIgnoresTheRuntimeLocaleAndRange) {
    struct Case { const char* text; const char* canonical; };
    const Case cases[] = {
        {"+4.5", "4.5"}, {"-.5", "-0.5"}, {"1e400", "inf"}, {"-1e400", "-inf"},
        {"1e-400", "0"}, {"0.000000000000000000001e-400", "0"}, {"+-1", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COVNumber n;
        n.SetAsString(c.text);
        EXPECT_EQ(n.GetString(), c.canonical);
    }
}

}  // namespace
