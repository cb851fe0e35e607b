// Number values: COVNumber holds a double, COVInteger a 32-bit integer kept in the same field,
// COVCurrency an amount in a currency that converts itself through the locale's exchange rates
// (through the euro for euro-area currencies). Canonical texts are plain decimal texts; display
// texts follow picture formats ("#,##0.00", "$", sign characters) with the locale's separators.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/date_value.h"
#include "common/datum.h"

// Reads the leading number of text as the C library's strtod does in the "C" locale: blanks,
// sign, digits, "." and exponent; the rest is ignored and nothing readable gives 0.
double OVReadDouble(const char* text);
// Whether text is a plain decimal number: an optional sign, digits and at most one point (no
// blanks, no exponent); whole: nothing but zeros after the point.
bool OVIsDecimalText(std::string_view text, bool whole = false);

class COVNumber : public COVDatum {
    OV_DECLARE_DYNCREATE(COVNumber)
public:
    COVNumber();
    COVNumber(const COVNumber& other);
    COVNumber(double v);

    operator double() const { return m_dValue; }
    COVNumber& operator=(double v);
    COVNumber operator+(double v) const;
    COVNumber operator-(double v) const;
    COVNumber operator*(double v) const;
    COVNumber operator/(double v) const;
    COVNumber& operator+=(double v);
    COVNumber& operator-=(double v);
    COVNumber& operator*=(double v);
    COVNumber& operator/=(double v);
    COVNumber& operator++(int);
    COVNumber& operator--(int);

    int GetScale() const { return m_nScale; }
    // Most decimals of the canonical text.
    virtual void SetScale(int scale);
    int GetDecimals() const { return m_nDecimals; }
    void SetDecimals(int decimals) { m_nDecimals = decimals; }
    void SetCurrencySymbol(const char* symbol) { m_strCurrencySymbol = symbol ? symbol : ""; }

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    uint16_t Copy(const COVDatum& source) override;
    // The value by a picture ("#" optional and "0" required places, "." and "," for the locale's
    // separators, "$" the currency symbol, "(", ")", "-" shown for negatives, "+" the sign).
    void GetAsFormattedString(std::string& text, const char* format = nullptr) const override;
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    const char* GetFormat() const override;
    void Init(int fromConstructor) override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    // Reads a displayed number with the locale's separators; "-", "(" or ")" make it negative.
    uint16_t SetAsFormattedString(const char* text, const char* format = nullptr) override;
    uint16_t SetAsString(const char* text) override;

protected:
    uint16_t FailDisplayText();
    // The failure tail of Assign: a null zero with the error flag set.
    uint16_t FailAssign(uint16_t status);
    void SetValue(double v) {
        m_dValue = v;
        m_bNull = 0;
    }

    double m_dValue = 0;
    int m_nScale = 15;
    int m_nDecimals = 0;
    std::string m_strCurrencySymbol;
};

class COVInteger : public COVNumber {
    OV_DECLARE_DYNCREATE(COVInteger)
public:
    // The 32-bit range, and its ends as the range message (27472) names them.
    static constexpr double kLowest = -2147483648.0;
    static constexpr double kHighest = 2147483647.0;
    static constexpr const char* kLowestText = "-2147483648";
    static constexpr const char* kHighestText = "2147483647";

    COVInteger();
    COVInteger(const COVInteger& other);
    COVInteger(int32_t v);

    // The value truncated toward zero (and held to the 32-bit range).
    operator int32_t() const;
    COVInteger& operator=(int32_t v);
    int operator==(int32_t v) const { return m_dValue == v ? 1 : 0; }
    int operator!=(int32_t v) const { return m_dValue != v ? 1 : 0; }
    // 32-bit two's-complement arithmetic.
    COVInteger operator+(int32_t v) const;
    COVInteger operator-(int32_t v) const;
    COVInteger operator*(int32_t v) const;
    // Truncates toward zero; a divisor of 0 gives a null integer.
    COVInteger operator/(int32_t d) const;
    // These change the floating value, so /= can leave a fraction.
    COVInteger& operator+=(int32_t v);
    COVInteger& operator-=(int32_t v);
    COVInteger& operator*=(int32_t v);
    COVInteger& operator/=(int32_t v);
    COVInteger& operator+=(double v);
    COVInteger& operator-=(double v);
    COVInteger& operator*=(double v);
    COVInteger& operator/=(double v);
    COVInteger& operator++(int);
    COVInteger& operator--(int);

    uint16_t Assign(const COVDatum& source) override;
    uint16_t GetDataType() const override;
    const char* GetFormat() const override;
    void Init(int fromConstructor) override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    // Range check of the whole part (27472), then base-10 integer reading.
    uint16_t SetAsString(const char* text) override;
    void SetScale(int scale) override;
};

class COVCurrency : public COVNumber {
    OV_DECLARE_DYNCREATE(COVCurrency)
public:
    COVCurrency();
    COVCurrency(const COVCurrency& other);
    COVCurrency(double v);

    operator double() const { return m_dValue; }
    COVCurrency& operator=(double v);
    // Takes other's amount converted into this currency.
    COVCurrency& operator=(const COVCurrency& other);
    COVCurrency operator+(const COVCurrency& other) const;
    COVCurrency operator-(const COVCurrency& other) const;
    COVCurrency& operator+=(const COVCurrency& other);
    COVCurrency& operator-=(const COVCurrency& other);
    COVNumber operator/(const COVCurrency& other) const;
    COVCurrency operator+(double v) const;
    COVCurrency operator-(double v) const;
    COVCurrency operator*(double v) const;
    COVCurrency operator/(double v) const;
    COVCurrency& operator+=(double v);
    COVCurrency& operator-=(double v);
    COVCurrency& operator*=(double v);
    COVCurrency& operator/=(double v);

    // This amount in currency code; euroRoute 1 goes through "EUR", 0 directly, -1 lets the
    // currencies' euro flags decide.
    double GetAsForeignCurrency(const char* code, int euroRoute) const;
    void GetCurrencyCode(std::string& code) const { code = m_strCurrencyCode; }
    void GetCurrencySymbol(std::string& symbol) const { symbol = m_strCurrencySymbol; }
    void GetMinAccountableUnit(double& unit) const { unit = m_dMinAcctUnit; }
    void GetExchangeDate(COVDate& date) const;
    void SetExchangeDate(const COVDate& date);
    int IsEuroMember() const { return m_bEuro; }
    // Converts the amount into code and takes the currency's settings from the locale; an empty
    // or unknown code drops the currency but keeps the amount.
    void SetCurrency(const char* code);
    void SetToFunctionalCurrency();
    // Rounded to the minimum accountable unit (halves upward), or cut down to it.
    double GetRoundValue() const;
    double GetTruncValue() const;

    uint16_t Assign(const COVDatum& source) override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    uint16_t Copy(const COVDatum& source) override;
    uint16_t GetDataType() const override;
    const char* GetFormat() const override;
    void Init(int fromConstructor) override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    uint16_t SetAsFormattedString(const char* text, const char* format = nullptr) override;
    uint16_t SetAsString(const char* text) override;

private:
    // The euro route of a conversion between this currency and other.
    int EuroRouteWith(const COVCurrency& other) const { return (m_bEuro || other.m_bEuro) ? 1 : 0; }

    std::string m_strCurrencyCode;
    double m_dMinAcctUnit = 0.01;
    COVDate m_dtExchangeDate;
    int m_bEuro = 0;
};
