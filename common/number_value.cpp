#include "common/number_value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/bool_value.h"
#include "common/locale.h"
#include "common/string_value.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVNumber, COVDatum)
OV_IMPLEMENT_DYNCREATE(COVInteger, COVNumber)
OV_IMPLEMENT_DYNCREATE(COVCurrency, COVNumber)

namespace {

constexpr size_t kMaxDisplayText = 128;
const char kEuro[] = "EUR";

// The order of magnitude of a number whose reading was out of range: positive for an overflow.
long OutOfRangeMagnitude(std::string_view number) {
    size_t pos = 0;
    if (pos < number.size() && (number[pos] == '-' || number[pos] == '+')) ++pos;
    long magnitude = 0;
    bool significant = false;
    for (; pos < number.size() && ov::IsAsciiDigit(number[pos]); ++pos) {
        if (number[pos] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (pos < number.size() && number[pos] == '.') {
        for (++pos; pos < number.size() && ov::IsAsciiDigit(number[pos]); ++pos) {
            if (significant) continue;
            if (number[pos] != '0') {
                significant = true;
            } else {
                --magnitude;
            }
        }
    }
    if (pos < number.size() && (number[pos] == 'e' || number[pos] == 'E')) {
        ++pos;
        bool negative = false;
        if (pos < number.size() && (number[pos] == '-' || number[pos] == '+')) negative = number[pos++] == '-';
        long exponent = 0;
        for (; pos < number.size() && ov::IsAsciiDigit(number[pos]); ++pos)
            if (exponent < 100000) exponent = exponent * 10 + (number[pos] - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// Saturates a value to the 32-bit range after truncating it toward zero.
int32_t ToInt32(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// strtol on a 32-bit long: blanks, sign and decimal digits, saturating at the limits.
int32_t ReadLong(const char* text) {
    const char* p = text;
    while (*p && ov::IsAsciiSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; ov::IsAsciiDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool MatchesNoCase(const char* text, const std::string& what) {
    return !what.empty() && ov::StartsWithNoCase(text, what);
}

}  // namespace

double OVReadDouble(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p && ov::IsAsciiSpace(*p)) ++p;
    if (*p == '+') {
        ++p;
        if (*p == '-' || *p == '+') return 0;
    }
    const char* end = p + std::strlen(p);
    double value = 0;
    auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        bool negative = *p == '-';
        double limit = OutOfRangeMagnitude(std::string_view(p, static_cast<size_t>(ptr - p))) > 0
                           ? std::numeric_limits<double>::infinity()
                           : 0.0;
        return negative ? -limit : limit;
    }
    if (ec != std::errc()) return 0;
    return value;
}

bool OVIsDecimalText(std::string_view text, bool whole) {
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (ov::IsAsciiDigit(text[i])) {
            if (point && whole && text[i] != '0') return false;
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// ---------------------------------------------------------------------------------------------
// COVNumber

COVNumber::COVNumber() { Init(1); }

COVNumber::COVNumber(const COVNumber& other) : COVDatum(other) {
    Init(1);
    Copy(other);
}

COVNumber::COVNumber(double v) {
    Init(1);
    *this = v;
}

COVNumber& COVNumber::operator=(double v) {
    SetValue(v);
    return *this;
}

COVNumber COVNumber::operator+(double v) const { return COVNumber(m_dValue + v); }
COVNumber COVNumber::operator-(double v) const { return COVNumber(m_dValue - v); }
COVNumber COVNumber::operator*(double v) const { return COVNumber(m_dValue * v); }
COVNumber COVNumber::operator/(double v) const { return COVNumber(m_dValue / v); }

COVNumber& COVNumber::operator+=(double v) {
    SetValue(m_dValue + v);
    return *this;
}

COVNumber& COVNumber::operator-=(double v) {
    SetValue(m_dValue - v);
    return *this;
}

COVNumber& COVNumber::operator*=(double v) {
    SetValue(m_dValue * v);
    return *this;
}

COVNumber& COVNumber::operator/=(double v) {
    SetValue(m_dValue / v);
    return *this;
}

COVNumber& COVNumber::operator++(int) { return *this += 1.0; }
COVNumber& COVNumber::operator--(int) { return *this -= 1.0; }

void COVNumber::SetScale(int scale) { m_nScale = scale; }

int COVNumber::CanAssign(const COVDatum& source) const {
    return source.IsKindOf(OV_RUNTIME_CLASS(COVBool)) || source.IsKindOf(OV_RUNTIME_CLASS(COVNumber)) ||
                   source.IsKindOf(OV_RUNTIME_CLASS(COVString))
               ? 1
               : 0;
}

uint16_t COVNumber::FailAssign(uint16_t status) {
    m_dValue = 0;
    m_bNull = 1;
    m_bError = 1;
    return status;
}

uint16_t COVNumber::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status) return FailAssign(status);
    if (source.IsNull()) {
        m_dValue = 0;
        m_bNull = 1;
        return 0;
    }
    if (const auto* b = dynamic_cast<const COVBool*>(&source)) {
        SetValue(static_cast<int>(*b) ? 1 : 0);
    } else if (const auto* n = dynamic_cast<const COVNumber*>(&source)) {
        SetValue(n->m_dValue);
    } else {
        std::string text;
        source.GetAsString(text);
        status = SetAsString(text.c_str());
        if (status) return FailAssign(status);
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVNumber::Copy(const COVDatum& source) {
    if (const auto* n = dynamic_cast<const COVNumber*>(&source)) {
        SetScale(n->m_nScale);
        m_nDecimals = n->m_nDecimals;
        m_strCurrencySymbol = n->m_strCurrencySymbol;
    }
    return COVDatum::Copy(source);
}

int COVNumber::Compare(const COVDatum& other, int) const {
    COVNumber temp;
    if (temp.Copy(other)) return -1;
    int result = 0;
    if (CompareNulls(temp, result)) return result;
    return m_dValue < temp.m_dValue ? -1 : (m_dValue > temp.m_dValue ? 1 : 0);
}

void COVNumber::GetAsString(std::string& text) const {
    if (IsNull()) {
        text.clear();
    } else {
        text = OVDecimalText(m_dValue, m_nScale, 0);
    }
}

uint16_t COVNumber::GetDataType() const { return DTYPE_NUMBER; }

const char* COVNumber::GetFormat() const {
    if (!m_strFormat.empty()) return m_strFormat.c_str();
    return GetLocale()->GetDefaultFormat(OVFMT_NUMBER).c_str();
}

void COVNumber::Init(int fromConstructor) {
    m_dValue = 0;
    m_nScale = 15;
    m_nDecimals = GetLocale()->GetDefaultDecimals();
    m_strCurrencySymbol.clear();
    if (!fromConstructor) COVDatum::Init(fromConstructor);
}

uint16_t COVNumber::SetAsString(const char* text) {
    if (!text || !*text) {
        m_dValue = 0;
        m_bNull = 1;
    } else {
        SetValue(OVReadDouble(text));
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

void COVNumber::GetAsFormattedString(std::string& text, const char* format) const {
    text.clear();
    if (IsNull()) return;
    std::string_view picture = (format && *format) ? format : GetFormat();
    COVLocale* locale = GetLocale();

    int intPlaces = 0, intZeros = 0, fracPlaces = 0, fracZeros = 0;
    bool hasPoint = false, hasSign = false;
    for (char c : picture) {
        if (c == '.') {
            hasPoint = true;
        } else if (c == '#' || c == '0') {
            int& places = hasPoint ? fracPlaces : intPlaces;
            int& zeros = hasPoint ? fracZeros : intZeros;
            ++places;
            if (c == '0') ++zeros;
        } else if (c == '(' || c == ')' || c == '+' || c == '-') {
            hasSign = true;
        }
    }
    int maxDecimals = fracPlaces;
    int minDecimals = fracZeros;
    if (hasPoint && fracPlaces == 0) maxDecimals = minDecimals = m_nDecimals;

    const bool negative = m_dValue < 0;
    std::string digits = OVDecimalText(std::fabs(m_dValue), maxDecimals, minDecimals);
    if (digits.size() >= 2 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
    size_t point = digits.find('.');
    int d = static_cast<int>(point == std::string::npos ? digits.size() : point);
    int f = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);

    if (!hasSign && negative) text += '-';
    size_t j = 0;
    auto nextDigit = [&]() {
        if (j < digits.size() && digits[j] != '.') text += digits[j++];
    };
    bool inFraction = false;
    bool digitWritten = false;
    for (char c : picture) {
        if ((c == '#' || c == '0' || c == '.') && intPlaces < d) {
            for (int k = 0; k < d - intPlaces; ++k) nextDigit();
            d = intPlaces;
        }
        switch (c) {
            case '#':
                if (!inFraction) {
                    if (d == intPlaces) {
                        nextDigit();
                        digitWritten = true;
                    } else {
                        --intPlaces;
                    }
                } else if (fracZeros < f) {
                    nextDigit();
                    --f;
                }
                break;
            case '0':
                if (!inFraction) {
                    if (intZeros <= d) {
                        nextDigit();
                        digitWritten = true;
                    } else {
                        text += '0';
                        ++d;
                    }
                } else {
                    nextDigit();
                }
                break;
            case '.':
                inFraction = true;
                if (j < digits.size() && digits[j] == '.') {
                    ++j;
                    text += locale->GetDecimalSeparator()->GetText();
                    while (f > fracPlaces) {
                        nextDigit();
                        --f;
                    }
                }
                break;
            case ',':
                if (digitWritten) text += locale->GetThousandSeparator()->GetText();
                break;
            case '$':
                text += m_strCurrencySymbol;
                break;
            case '(':
            case ')':
            case '-':
                if (negative) text += c;
                break;
            case '+':
                text += negative ? '-' : '+';
                break;
            default:
                text += c;
                break;
        }
    }
}

uint16_t COVNumber::FailDisplayText() {
    m_dValue = 0;
    m_bNull = 1;
    m_bError = 1;
    return Fail(OVMSG_DATUM_BAD_VALUE);
}

uint16_t COVNumber::SetAsFormattedString(const char* text, const char*) {
    if (!text || !*text) {
        m_dValue = 0;
        m_bNull = 1;
        return 0;
    }
    if (std::strlen(text) >= kMaxDisplayText) return FailDisplayText();
    COVLocale* locale = GetLocale();
    const std::string& decimal = locale->GetDecimalSeparator()->GetText();
    const std::string& thousand = locale->GetThousandSeparator()->GetText();
    const bool negative = std::strpbrk(text, "-()") != nullptr;

    const char* p = text;
    while (*p && !ov::IsAsciiDigit(*p) && !MatchesNoCase(p, decimal)) ++p;
    std::string collected;
    bool anyDigit = false;
    while (*p) {
        if (ov::IsAsciiDigit(*p)) {
            collected += *p++;
            anyDigit = true;
        } else if (MatchesNoCase(p, decimal)) {
            collected += '.';
            p += decimal.size();
        } else if (MatchesNoCase(p, thousand)) {
            p += thousand.size();
        } else {
            break;
        }
    }
    if (!anyDigit) return FailDisplayText();
    for (const char* rest = p; *rest; ++rest)
        if (ov::IsAsciiDigit(*rest)) return FailDisplayText();
    return SetAsString(((negative ? "-" : "") + collected).c_str());
}

uint16_t COVNumber::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                            int ignoreCase, int divideByZeroGivesZero) {
    if (op < OVOP_ADD || op > OVOP_DIV)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    COVNumber other;
    if (other.Copy(right)) return FailOperand(op, right, &other);
    COVNumber outcome;
    if (!IsNull() && !other.IsNull()) {
        double a = m_dValue;
        double b = other.m_dValue;
        switch (op) {
            case OVOP_ADD: outcome = a + b; break;
            case OVOP_SUB: outcome = a - b; break;
            case OVOP_MUL: outcome = a * b; break;
            default:
                if (b == 0) {
                    if (!divideByZeroGivesZero) return Fail(OVMSG_DATUM_DIVIDE_BY_ZERO);
                    outcome = 0.0;
                } else {
                    outcome = a / b;
                }
                break;
        }
    }
    return DeliverOutcome(outcome, result);
}

// ---------------------------------------------------------------------------------------------
// COVInteger

COVInteger::COVInteger() { Init(1); }

COVInteger::COVInteger(const COVInteger& other) : COVNumber() {
    Init(1);
    Copy(other);
}

COVInteger::COVInteger(int32_t v) {
    Init(1);
    *this = v;
}

COVInteger::operator int32_t() const { return ToInt32(m_dValue); }

COVInteger& COVInteger::operator=(int32_t v) {
    SetValue(v);
    return *this;
}

COVInteger COVInteger::operator+(int32_t v) const { return COVInteger(Wrap32(int64_t{ToInt32(m_dValue)} + v)); }
COVInteger COVInteger::operator-(int32_t v) const { return COVInteger(Wrap32(int64_t{ToInt32(m_dValue)} - v)); }
COVInteger COVInteger::operator*(int32_t v) const { return COVInteger(Wrap32(int64_t{ToInt32(m_dValue)} * v)); }

COVInteger COVInteger::operator/(int32_t d) const {
    if (d == 0) return COVInteger();
    return COVInteger(Wrap32(int64_t{ToInt32(m_dValue)} / d));
}

COVInteger& COVInteger::operator+=(int32_t v) { return *this += static_cast<double>(v); }
COVInteger& COVInteger::operator-=(int32_t v) { return *this -= static_cast<double>(v); }
COVInteger& COVInteger::operator*=(int32_t v) { return *this *= static_cast<double>(v); }
COVInteger& COVInteger::operator/=(int32_t v) { return *this /= static_cast<double>(v); }

// The floating forms are the number's; only the result type differs.
COVInteger& COVInteger::operator+=(double v) { COVNumber::operator+=(v); return *this; }
COVInteger& COVInteger::operator-=(double v) { COVNumber::operator-=(v); return *this; }
COVInteger& COVInteger::operator*=(double v) { COVNumber::operator*=(v); return *this; }
COVInteger& COVInteger::operator/=(double v) { COVNumber::operator/=(v); return *this; }

COVInteger& COVInteger::operator++(int) { return *this += 1.0; }
COVInteger& COVInteger::operator--(int) { return *this -= 1.0; }

void COVInteger::SetScale(int) {}

uint16_t COVInteger::Assign(const COVDatum& source) {
    uint16_t status = COVNumber::Assign(source);
    if (status == 0 && !IsNull() && dynamic_cast<const COVNumber*>(&source)) m_dValue = std::trunc(m_dValue);
    return status;
}

uint16_t COVInteger::GetDataType() const { return DTYPE_INTEGER; }

const char* COVInteger::GetFormat() const {
    if (!m_strFormat.empty()) return m_strFormat.c_str();
    return GetLocale()->GetDefaultFormat(OVFMT_INTEGER).c_str();
}

void COVInteger::Init(int fromConstructor) {
    COVNumber::Init(fromConstructor);
    m_nScale = 0;
}

uint16_t COVInteger::SetAsString(const char* text) {
    if (!text || !*text) return COVNumber::SetAsString(text);
    // The whole part counts: 12.9 reads as 12.
    const double approximate = std::trunc(OVReadDouble(text));
    if (approximate > kHighest || approximate < kLowest) {
        m_bNull = 0;
        m_bError = 1;
        return Fail(OVMSG_DATUM_INT_RANGE, {text, kLowestText, kHighestText});
    }
    SetValue(ReadLong(text));
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVInteger::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                             int ignoreCase, int divideByZeroGivesZero) {
    if (op < OVOP_ADD || op > OVOP_DIV)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    COVInteger other;
    if (other.Copy(right)) return FailOperand(op, right, &other);
    COVInteger outcome;
    if (!IsNull() && !other.IsNull()) {
        int64_t a = ToInt32(m_dValue);
        int64_t b = ToInt32(other.m_dValue);
        switch (op) {
            case OVOP_ADD: outcome = Wrap32(a + b); break;
            case OVOP_SUB: outcome = Wrap32(a - b); break;
            case OVOP_MUL: outcome = Wrap32(a * b); break;
            default:
                if (b == 0) {
                    if (!divideByZeroGivesZero) return Fail(OVMSG_DATUM_DIVIDE_BY_ZERO);
                    outcome = 0;
                } else {
                    outcome = Wrap32(a / b);
                }
                break;
        }
    }
    return DeliverOutcome(outcome, result);
}

// ---------------------------------------------------------------------------------------------
// COVCurrency

COVCurrency::COVCurrency() { Init(1); }

COVCurrency::COVCurrency(const COVCurrency& other) : COVNumber() {
    Init(1);
    Copy(other);
}

COVCurrency::COVCurrency(double v) {
    Init(1);
    *this = v;
}

COVCurrency& COVCurrency::operator=(double v) {
    SetValue(v);
    return *this;
}

COVCurrency& COVCurrency::operator=(const COVCurrency& other) {
    double value = other.GetAsForeignCurrency(m_strCurrencyCode.c_str(), EuroRouteWith(other));
    m_bNull = other.IsNull();
    m_dValue = value;
    return *this;
}

COVCurrency COVCurrency::operator+(const COVCurrency& other) const {
    COVCurrency sum(*this);
    sum += other;
    return sum;
}

COVCurrency COVCurrency::operator-(const COVCurrency& other) const {
    COVCurrency difference(*this);
    difference -= other;
    return difference;
}

COVCurrency& COVCurrency::operator+=(const COVCurrency& other) {
    SetValue(m_dValue + other.GetAsForeignCurrency(m_strCurrencyCode.c_str(), EuroRouteWith(other)));
    return *this;
}

COVCurrency& COVCurrency::operator-=(const COVCurrency& other) {
    SetValue(m_dValue - other.GetAsForeignCurrency(m_strCurrencyCode.c_str(), EuroRouteWith(other)));
    return *this;
}

COVNumber COVCurrency::operator/(const COVCurrency& other) const {
    return COVNumber(m_dValue / other.GetAsForeignCurrency(m_strCurrencyCode.c_str(), EuroRouteWith(other)));
}

COVCurrency COVCurrency::operator+(double v) const {
    COVCurrency outcome(*this);
    outcome += v;
    return outcome;
}

COVCurrency COVCurrency::operator-(double v) const {
    COVCurrency outcome(*this);
    outcome -= v;
    return outcome;
}

COVCurrency COVCurrency::operator*(double v) const {
    COVCurrency outcome(*this);
    outcome *= v;
    return outcome;
}

COVCurrency COVCurrency::operator/(double v) const {
    COVCurrency outcome(*this);
    outcome /= v;
    return outcome;
}

COVCurrency& COVCurrency::operator+=(double v) {
    SetValue(m_dValue + v);
    return *this;
}

COVCurrency& COVCurrency::operator-=(double v) {
    SetValue(m_dValue - v);
    return *this;
}

COVCurrency& COVCurrency::operator*=(double v) {
    SetValue(m_dValue * v);
    return *this;
}

COVCurrency& COVCurrency::operator/=(double v) {
    SetValue(m_dValue / v);
    return *this;
}

double COVCurrency::GetAsForeignCurrency(const char* code, int euroRoute) const {
    if (m_dValue == 0) return 0;
    if (m_strCurrencyCode.empty() || !code || !*code || ov::EqualsNoCase(code, m_strCurrencyCode)) return m_dValue;
    COVLocale* locale = GetLocale();
    const char* mine = m_strCurrencyCode.c_str();
    if (euroRoute == -1) {
        const COVCurrencyInfo* target = locale->GetCurrencyInfo(code);
        euroRoute = (m_bEuro || (target && target->m_bEuro)) ? 1 : 0;
    }
    if (!euroRoute) return m_dValue * locale->GetExchangeRate(mine, code, m_dtExchangeDate);
    double inEuro = 0;
    if (m_bEuro) {
        double rate = locale->GetExchangeRate(kEuro, mine, m_dtExchangeDate);
        // A zero rate is a data error; no amount can be derived from it.
        inEuro = rate != 0 ? m_dValue / rate : 0;
    } else {
        inEuro = m_dValue * locale->GetExchangeRate(mine, kEuro, m_dtExchangeDate);
    }
    return inEuro * locale->GetExchangeRate(kEuro, code, m_dtExchangeDate);
}

void COVCurrency::GetExchangeDate(COVDate& date) const { date = m_dtExchangeDate; }

void COVCurrency::SetExchangeDate(const COVDate& date) { m_dtExchangeDate = date; }

void COVCurrency::SetCurrency(const char* code) {
    const COVCurrencyInfo* info = (code && *code) ? GetLocale()->GetCurrencyInfo(code) : nullptr;
    if (info) {
        std::string newCode = code;
        m_dValue = GetAsForeignCurrency(newCode.c_str(), -1);
        m_strCurrencyCode = newCode;
        m_strCurrencySymbol = info->m_strSymbol;
        m_nDecimals = info->m_nStdScale;
        m_nScale = info->m_nExtScale;
        m_dMinAcctUnit = info->m_dMinAcctUnit;
        m_bEuro = info->m_bEuro ? 1 : 0;
        return;
    }
    double value = m_dValue;
    int null = m_bNull;
    COVDate date(m_dtExchangeDate);
    Init(0);
    m_dValue = value;
    m_bNull = null;
    m_dtExchangeDate = date;
}

void COVCurrency::SetToFunctionalCurrency() {
    std::string code;
    GetLocale()->GetFunctionalCurrency(code);
    SetCurrency(code.c_str());
}

double COVCurrency::GetRoundValue() const {
    const double u = m_dMinAcctUnit;
    if (u == 0) return 0;
    return std::floor((m_dValue + u / 2) / u) * u;
}

double COVCurrency::GetTruncValue() const {
    const double u = m_dMinAcctUnit;
    if (u == 0) return 0;
    return std::floor(m_dValue / u) * u;
}

uint16_t COVCurrency::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status) return FailAssign(status);
    if (source.IsNull()) {
        m_dValue = 0;
        m_bNull = 1;
        return 0;
    }
    if (const auto* c = dynamic_cast<const COVCurrency*>(&source)) {
        *this = *c;
    } else if (const auto* b = dynamic_cast<const COVBool*>(&source)) {
        SetValue(static_cast<int>(*b) ? 1 : 0);
    } else if (const auto* n = dynamic_cast<const COVNumber*>(&source)) {
        SetValue(static_cast<double>(*n));
    } else {
        std::string text;
        source.GetAsString(text);
        status = SetAsString(text.c_str());
        if (status) return FailAssign(status);
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVCurrency::Copy(const COVDatum& source) {
    if (const auto* c = dynamic_cast<const COVCurrency*>(&source)) {
        if (c != this) {
            m_strCurrencyCode = c->m_strCurrencyCode;
            m_dtExchangeDate = c->m_dtExchangeDate;
            m_dMinAcctUnit = c->m_dMinAcctUnit;
            m_bEuro = c->m_bEuro;
        }
    }
    return COVNumber::Copy(source);
}

int COVCurrency::Compare(const COVDatum& other, int) const {
    COVCurrency temp;
    if (temp.Copy(other)) return -1;
    int result = 0;
    if (CompareNulls(temp, result)) return result;
    temp.SetCurrency(m_strCurrencyCode.c_str());
    return m_dValue < temp.m_dValue ? -1 : (m_dValue > temp.m_dValue ? 1 : 0);
}

uint16_t COVCurrency::GetDataType() const { return DTYPE_CURRENCY; }

const char* COVCurrency::GetFormat() const {
    if (!m_strFormat.empty()) return m_strFormat.c_str();
    return GetLocale()->GetDefaultFormat(OVFMT_CURRENCY).c_str();
}

void COVCurrency::Init(int fromConstructor) {
    COVNumber::Init(fromConstructor);
    m_strCurrencyCode.clear();
    m_dMinAcctUnit = 0.01;
    m_dtExchangeDate.Init(0);
    m_bEuro = 0;
}

uint16_t COVCurrency::SetAsString(const char* text) {
    if (!text) Init(0);
    return COVNumber::SetAsString(text);
}

uint16_t COVCurrency::SetAsFormattedString(const char* text, const char* format) {
    if (!text) Init(0);
    return COVNumber::SetAsFormattedString(text, format);
}

uint16_t COVCurrency::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                              int ignoreCase, int divideByZeroGivesZero) {
    if (op < OVOP_ADD || op > OVOP_DIV)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    COVCurrency other;
    if (other.Copy(right)) return FailOperand(op, right, &other);
    COVCurrency outcome;
    if (op == OVOP_ADD || op == OVOP_SUB || op == OVOP_MUL) outcome.Copy(*this);
    if (op == OVOP_DIV) {
        outcome.m_strCurrencyCode = other.m_strCurrencyCode;
        outcome.m_dMinAcctUnit = other.m_dMinAcctUnit;
        outcome.m_dtExchangeDate = other.m_dtExchangeDate;
        outcome.m_bEuro = other.m_bEuro;
    }
    if (IsNull() || other.IsNull()) {
        outcome.m_dValue = 0;
        outcome.m_bNull = 1;
        return DeliverOutcome(outcome, result);
    }
    switch (op) {
        case OVOP_ADD: outcome += other; break;
        case OVOP_SUB: outcome -= other; break;
        case OVOP_MUL: outcome = m_dValue * other.m_dValue; break;
        default: {
            double divisor = other.GetAsForeignCurrency(m_strCurrencyCode.c_str(), EuroRouteWith(other));
            if (divisor == 0) {
                if (!divideByZeroGivesZero) return Fail(OVMSG_DATUM_DIVIDE_BY_ZERO);
                outcome = 0.0;
            } else {
                outcome = m_dValue / divisor;
            }
            break;
        }
    }
    return DeliverOutcome(outcome, result);
}
