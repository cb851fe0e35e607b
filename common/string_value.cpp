#include "common/string_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/bool_value.h"
#include "common/locale.h"
#include "common/number_value.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVString, COVDatum)
OV_IMPLEMENT_DYNCREATE(COVPhone, COVDatum)

namespace {

// More decimals than a double can carry would only add zeros; the bound keeps a wild scale
// from asking for an enormous text.
constexpr int kMaxDecimalPlaces = 340;

// The digits of |v| rounded to decimals places without sign, point or leading zeros, and the
// position of the point relative to them.
std::string RoundedDigits(double v, int decimals, int& point) {
    v = std::fabs(v);
    if (v == 0) {
        point = 0;
        return std::string(static_cast<size_t>(decimals), '0');
    }
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (size <= 0) {
        point = 0;
        return {};
    }
    std::string text(static_cast<size_t>(size), '\0');
    // The terminating null goes to text[size], which the string keeps.
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, v);
    size_t dot = text.find('.');
    point = static_cast<int>(dot == std::string::npos ? text.size() : dot);
    if (dot != std::string::npos) text.erase(dot, 1);
    size_t first = text.find_first_not_of('0');
    if (first == std::string::npos) return {};
    point -= static_cast<int>(first);
    return text.substr(first);
}

// The shortest decimal text that reads back as |v| (digits as RoundedDigits gives them), rounded
// half away from zero to at most decimals places; written tells how many places it kept, and
// significant counts its digits from the first to the last that is not 0.
std::string ShortestDigits(double v, int decimals, int& point, int& written, int& significant) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    size_t dot = text.find('.');
    point = static_cast<int>(dot == std::string::npos ? text.size() : dot);
    if (dot != std::string::npos) text.erase(dot, 1);
    size_t first = text.find_first_not_of('0');
    size_t last = text.find_last_not_of('0');
    significant = first == std::string::npos ? 0 : static_cast<int>(last - first + 1);
    written = static_cast<int>(text.size()) - point;
    if (written > decimals) {
        bool up = text[static_cast<size_t>(point + decimals)] >= '5';
        text.resize(static_cast<size_t>(point + decimals));
        written = decimals;
        for (size_t k = text.size(); up && k-- > 0;) {
            up = text[k] == '9';
            text[k] = up ? '0' : static_cast<char>(text[k] + 1);
        }
        if (up) {
            text.insert(0, 1, '1');
            ++point;
        }
    }
    first = text.find_first_not_of('0');
    if (first == std::string::npos) return {};
    point -= static_cast<int>(first);
    return text.substr(first);
}

bool IsSetMember(std::string_view set, std::string_view character) {
    for (size_t pos = 0; pos < set.size(); pos = ov::NextChar(set, pos)) {
        if (set.substr(pos, ov::CharLength(set, pos)) == character) return true;
    }
    return false;
}

int SoundexDigit(char c) {
    switch (c) {
        case 'b': case 'f': case 'p': case 'v': return 1;
        case 'c': case 'g': case 'j': case 'k': case 'q': case 's': case 'x': case 'z': return 2;
        case 'd': case 't': return 3;
        case 'l': return 4;
        case 'm': case 'n': return 5;
        case 'r': return 6;
        default: return 0;
    }
}

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

}  // namespace

std::string OVDecimalText(double v, int maxDecimals, int minDecimals) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    const int M = std::clamp(maxDecimals, 0, kMaxDecimalPlaces);
    const int m = std::clamp(minDecimals, 0, kMaxDecimalPlaces);
    int p = v != 0 ? static_cast<int>(std::trunc(std::log10(std::fabs(v)) - 14.5)) : -M;
    int d = std::min(M, std::max(0, -1 - p));
    int q = 0;
    int written = 0;
    int significant = 0;
    std::string digits = v != 0 ? ShortestDigits(v, M, q, written, significant) : std::string();
    if (v != 0 && (significant <= 15 || -1 - p <= 0)) {
        // A value that a text of at most 15 digits stands for is written as that text, and so is
        // a value whose usual digits reach its point: reading the text back gives the same value.
        d = digits.empty() ? M : written;
    } else {
        // Nudge the value by one unit below its written digits so that binary fractions just
        // under a decimal one (0.1 + 0.2) round the way they read.
        if (v != std::trunc(v)) v += v > 0 ? std::pow(10.0, p) : -std::pow(10.0, p);
        digits = RoundedDigits(v, d, q);
    }
    if (digits.empty()) q = -M;
    if (M > d) digits.append(static_cast<size_t>(M - d), '0');

    std::string text;
    // A value that rounds to nothing is written without its sign.
    if (v < 0 && digits.find_first_not_of('0') != std::string::npos) text = "-";
    if (q <= 0) {
        text += "0.";
        text.append(static_cast<size_t>(-q), '0');
        text += digits;
    } else {
        digits.insert(std::min(static_cast<size_t>(q), digits.size()), ".");
        text += digits;
    }
    size_t dot = text.find('.');
    if (m != M && dot != std::string::npos && text.back() == '0') {
        size_t keep = dot + 1 + static_cast<size_t>(m);
        size_t last = text.find_last_not_of('0');
        text.resize(std::min(text.size(), std::max(keep, last + 1)));
    }
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// ---------------------------------------------------------------------------------------------
// COVString

COVString::COVString() { Init(1); }

COVString::COVString(const COVString& other) : COVDatum(other) {
    Init(1);
    Copy(other);
}

COVString::COVString(const char* text) {
    Init(1);
    *this = text;
}

COVString& COVString::operator=(const COVString& other) {
    if (this != &other) {
        std::string text = other.m_strText;
        *this = text.c_str();
    }
    return *this;
}

void COVString::ApplyCaseRule() {
    switch (m_nCaseRule) {
        case kCaseUpper: m_strText = ov::ToUpper(m_strText); break;
        case kCaseLower: m_strText = ov::ToLower(m_strText); break;
        case kCaseFirstUpper: MakeFirstUpper(m_strText); break;
        default: break;
    }
    m_bNull = m_strText.empty() ? 1 : 0;
}

COVString& COVString::operator=(char c) {
    if (c) {
        m_strText.assign(1, c);
    } else {
        m_strText.clear();
    }
    ApplyCaseRule();
    return *this;
}

COVString& COVString::operator=(const char* text) {
    m_strText = text ? text : "";
    ApplyCaseRule();
    return *this;
}

COVString& COVString::operator=(int v) {
    m_strText.assign(1, v ? 'Y' : 'N');
    m_bNull = 0;
    return *this;
}

COVString& COVString::operator=(double v) {
    m_strText = OVDecimalText(v, m_nMaxDecimals, m_nMinDecimals);
    m_bNull = m_strText.empty() ? 1 : 0;
    return *this;
}

COVString& COVString::operator+=(char c) {
    if (c) m_strText += c;
    ApplyCaseRule();
    return *this;
}

COVString& COVString::operator+=(const char* text) {
    if (text) m_strText += text;
    ApplyCaseRule();
    return *this;
}

int COVString::CanAssign(const COVDatum&) const { return 1; }

uint16_t COVString::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status || source.IsNull()) {
        m_strText.clear();
        m_bNull = 1;
        if (status) m_bError = 1;
        return status;
    }
    if (const auto* b = dynamic_cast<const COVBool*>(&source)) {
        m_strText.assign(1, static_cast<int>(*b) ? 'Y' : 'N');
    } else if (const auto* n = dynamic_cast<const COVNumber*>(&source)) {
        m_strText = OVDecimalText(static_cast<double>(*n), m_nMaxDecimals, m_nMinDecimals);
    } else {
        std::string text;
        source.GetAsString(text);
        m_strText = std::move(text);
        ApplyCaseRule();
    }
    m_bNull = m_strText.empty() ? 1 : 0;
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVString::Copy(const COVDatum& source) {
    if (const auto* s = dynamic_cast<const COVString*>(&source)) {
        m_nCaseRule = s->m_nCaseRule;
        m_nMaxDecimals = s->m_nMaxDecimals;
        m_nMinDecimals = s->m_nMinDecimals;
    }
    return COVDatum::Copy(source);
}

int COVString::Compare(const COVDatum& other, int ignoreCase) const {
    COVString temp;
    if (temp.Copy(other)) return -1;
    return ignoreCase ? ov::CompareNoCase(m_strText, temp.m_strText) : Sign(m_strText.compare(temp.m_strText));
}

void COVString::GetAsString(std::string& text) const { text = m_strText; }

uint16_t COVString::GetDataType() const { return DTYPE_TEXT; }

int COVString::HasFormat() const { return m_nCaseRule != kCaseNone ? 1 : 0; }

void COVString::Init(int fromConstructor) {
    m_strText.clear();
    m_nCaseRule = kCaseNone;
    m_nMaxDecimals = 15;
    m_nMinDecimals = 0;
    if (!fromConstructor) COVDatum::Init(fromConstructor);
}

int COVString::IsNull() const { return m_strText.empty() ? 1 : 0; }

uint16_t COVString::SetAsString(const char* text) {
    *this = text;
    return 0;
}

uint16_t COVString::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                            int ignoreCase, int divideByZeroGivesZero) {
    if (op != OVOP_LIKE && op != OVOP_NOTLIKE && op != OVOP_SOUNDSLIKE && op != OVOP_ADD)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    COVString other;
    if (other.Copy(right)) return FailOperand(op, right, &other);
    if (op == OVOP_ADD) {
        COVString outcome;
        outcome.m_strText = m_strText + other.m_strText;
        outcome.m_bNull = outcome.m_strText.empty() ? 1 : 0;
        return DeliverOutcome(outcome, result);
    }
    COVBool outcome;
    if (!IsNull() && !right.IsNull()) {
        if (op == OVOP_SOUNDSLIKE) {
            outcome = Soundex() == other.Soundex() ? 1 : 0;
        } else {
            int like = IsLike(other, ignoreCase);
            outcome = (op == OVOP_LIKE) == (like != 0) ? 1 : 0;
        }
    }
    return DeliverOutcome(outcome, result);
}

void COVString::SetUpperCase() {
    m_nCaseRule = kCaseUpper;
    ApplyCaseRule();
}

void COVString::SetLowerCase() {
    m_nCaseRule = kCaseLower;
    ApplyCaseRule();
}

void COVString::SetFirstUpperCase() {
    m_nCaseRule = kCaseFirstUpper;
    ApplyCaseRule();
}

void COVString::MakeFirstUpper(std::string& text) {
    bool afterBlank = true;
    for (size_t pos = 0; pos < text.size(); pos = ov::NextChar(text, pos)) {
        if (afterBlank) text[pos] = ov::ToUpperAscii(text[pos]);
        afterBlank = text[pos] == ' ';
    }
}

int COVString::Subst(const char* find, const char* replace, int count) {
    if (m_strText.empty() || !find || !*find) return 0;
    std::string_view what = find;
    std::string_view with = replace ? replace : "";
    int done = 0;
    size_t pos = 0;
    while ((pos = m_strText.find(what, pos)) != std::string::npos) {
        m_strText.replace(pos, what.size(), with);
        pos += with.size();
        ++done;
        if (count > 0 && done >= count) break;
    }
    m_bNull = m_strText.empty() ? 1 : 0;
    return done;
}

void COVString::Empty() {
    m_strText.clear();
    m_bNull = 1;
}

char COVString::BGetAt(int index) const {
    if (index < 0 || index >= BGetLength()) return 0;
    return m_strText[static_cast<size_t>(index)];
}

COVString COVString::BLeft(int count) const {
    count = std::clamp(count, 0, BGetLength());
    return COVString(m_strText.substr(0, static_cast<size_t>(count)).c_str());
}

COVString COVString::BRight(int count) const {
    count = std::clamp(count, 0, BGetLength());
    return COVString(m_strText.substr(m_strText.size() - static_cast<size_t>(count)).c_str());
}

COVString COVString::BMid(int start) const { return BMid(start, BGetLength()); }

COVString COVString::BMid(int start, int count) const {
    int length = BGetLength();
    start = std::clamp(start, 0, length);
    count = std::clamp(count, 0, length - start);
    return COVString(m_strText.substr(static_cast<size_t>(start), static_cast<size_t>(count)).c_str());
}

COVString& COVString::BTruncate(int n) {
    int64_t remove = n < 0 ? -static_cast<int64_t>(n) : n;
    if (remove >= BGetLength()) {
        m_strText.clear();
    } else if (n > 0) {
        m_strText.resize(m_strText.size() - static_cast<size_t>(remove));
    } else {
        m_strText.erase(0, static_cast<size_t>(remove));
    }
    m_bNull = m_strText.empty() ? 1 : 0;
    return *this;
}

int COVString::BCompare(const char* s, int count) const {
    size_t n = count < 0 ? std::string::npos : static_cast<size_t>(count);
    return Sign(std::string_view(m_strText).substr(0, n).compare(std::string_view(s ? s : "").substr(0, n)));
}

int COVString::BCompareNoCase(const char* s, int count) const {
    size_t n = count < 0 ? std::string::npos : static_cast<size_t>(count);
    return ov::CompareNoCase(std::string_view(m_strText).substr(0, n), std::string_view(s ? s : "").substr(0, n));
}

int COVString::Compare(const char* s) const { return Sign(m_strText.compare(s ? s : "")); }

int COVString::CompareNoCase(const char* s) const { return ov::CompareNoCase(m_strText, s ? s : ""); }

int COVString::Find(char c) const {
    size_t pos = m_strText.find(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int COVString::Find(const char* s) const {
    if (m_strText.empty() || !s) return -1;
    size_t pos = m_strText.find(s);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int COVString::FindOneOf(const char* set) const {
    if (m_strText.empty() || !set) return -1;
    for (size_t pos = 0; pos < m_strText.size(); pos = ov::NextChar(m_strText, pos)) {
        if (IsSetMember(set, std::string_view(m_strText).substr(pos, ov::CharLength(m_strText, pos))))
            return static_cast<int>(pos);
    }
    return -1;
}

int COVString::FindNoneOf(const char* set) const {
    if (m_strText.empty()) return -1;
    std::string_view members = set ? set : "";
    for (size_t pos = 0; pos < m_strText.size(); pos = ov::NextChar(m_strText, pos)) {
        if (!IsSetMember(members, std::string_view(m_strText).substr(pos, ov::CharLength(m_strText, pos))))
            return static_cast<int>(pos);
    }
    return -1;
}

int COVString::GetByteIndex(int charIndex) const {
    if (charIndex < 0 || charIndex >= BGetLength()) return charIndex;
    size_t pos = 0;
    for (int i = 0; i < charIndex && pos < m_strText.size(); ++i) pos = ov::NextChar(m_strText, pos);
    return static_cast<int>(std::min(pos, m_strText.size()));
}

int COVString::GetCharIndex(int byteIndex) const {
    if (byteIndex < 0 || byteIndex >= BGetLength()) return byteIndex;
    int chars = 0;
    size_t pos = 0;
    while (pos < static_cast<size_t>(byteIndex)) {
        pos = ov::NextChar(m_strText, pos);
        ++chars;
    }
    return pos == static_cast<size_t>(byteIndex) ? chars : BGetLength();
}

int COVString::CGetLength() const { return static_cast<int>(ov::CharCount(m_strText)); }

COVString COVString::CGetAt(int index) const {
    if (index < 0 || index >= CGetLength()) return COVString();
    int start = GetByteIndex(index);
    return BMid(start, static_cast<int>(ov::CharLength(m_strText, static_cast<size_t>(start))));
}

COVString COVString::CLeft(int count) const { return BLeft(GetByteIndex(std::max(count, 0))); }

COVString COVString::CRight(int count) const {
    int chars = CGetLength();
    if (count <= 0) return COVString();
    if (count >= chars) return BMid(0);
    return BMid(GetByteIndex(chars - count));
}

COVString COVString::CMid(int start) const { return BMid(GetByteIndex(std::max(start, 0))); }

COVString COVString::CMid(int start, int count) const {
    start = std::max(start, 0);
    count = std::max(count, 0);
    int from = GetByteIndex(start);
    int64_t endChar = static_cast<int64_t>(start) + count;
    int to = endChar >= BGetLength() ? BGetLength() : GetByteIndex(static_cast<int>(endChar));
    return BMid(from, std::max(0, to - from));
}

int COVString::CCompare(const char* s, int count) const {
    COVString theirs(s);
    return CLeft(count).Compare(theirs.CLeft(count), 0);
}

int COVString::CCompareNoCase(const char* s, int count) const {
    COVString theirs(s);
    return ov::CompareNoCase(CLeft(count).m_strText, theirs.CLeft(count).m_strText);
}

int COVString::CFind(const char* s) const { return GetCharIndex(Find(s)); }

int COVString::CFindOneOf(const char* set) const { return GetCharIndex(FindOneOf(set)); }

int COVString::CFindNoneOf(const char* set) const {
    if (m_strText.empty() || !set || !*set) return -1;
    return GetCharIndex(FindNoneOf(set));
}

int COVString::Soundex() const {
    std::string text = ov::ToLower(m_strText);
    size_t first = 0;
    while (first < text.size() && (text[first] < 'a' || text[first] > 'z')) ++first;
    if (first == text.size()) return 0;
    int code = (text[first] - 'a' + 1) * 1000;
    int weight = 100;
    int previous = 0;
    int count = 0;
    for (size_t i = first + 1; i < text.size() && count < 3; ++i) {
        int digit = SoundexDigit(text[i]);
        if (digit != previous) {
            previous = digit;
            if (digit) {
                code += weight * digit;
                weight /= 10;
                ++count;
            }
        }
    }
    return code;
}

COVString operator+(const COVString& s, char c) {
    std::string text = s.GetText();
    if (c) text += c;
    return COVString(text.c_str());
}

COVString operator+(char c, const COVString& s) {
    std::string text = c ? std::string(1, c) : std::string();
    text += s.GetText();
    return COVString(text.c_str());
}

COVString operator+(const COVString& s, const char* text) {
    return COVString((s.GetText() + (text ? text : "")).c_str());
}

COVString operator+(const char* text, const COVString& s) {
    return COVString((std::string(text ? text : "") + s.GetText()).c_str());
}

// ---------------------------------------------------------------------------------------------
// COVPhone

namespace {

constexpr size_t kMaxPhoneInput = 127;
constexpr size_t kMaxPhoneCanonical = 40;
const char kNorthAmerica[] = "+1";

const std::string& LocaleText(uint16_t kind) { return COVDatum::GetLocale()->GetDefaultFormat(kind); }

bool IsPhoneSignificant(char c) {
    return ov::IsAsciiAlpha(c) || ov::IsAsciiDigit(c) || c == '#' || c == '*';
}

size_t CountOf(std::string_view text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

}  // namespace

COVPhone::COVPhone() { Init(1); }

COVPhone::COVPhone(const COVPhone& other) : COVDatum(other) {
    Init(1);
    Copy(other);
}

COVPhone& COVPhone::operator=(const COVPhone& other) {
    if (this != &other) {
        m_strNumber = other.m_strNumber;
        m_strCountryCode = other.m_strCountryCode;
        m_strFormat = other.m_strFormat;
        m_bLayoutKept = other.m_bLayoutKept;
        m_bNull = m_strNumber.empty() ? 1 : 0;
    }
    return *this;
}

COVPhone& COVPhone::operator=(const char* text) {
    SetAsString(text);
    return *this;
}

void COVPhone::Extract(std::string& number, std::string& mask) const {
    if (number.empty() || number.size() > kMaxPhoneInput) return;
    const std::string& marker = LocaleText(OVFMT_PHONE_EXTENSION);
    size_t markerAt = marker.empty() ? std::string::npos : number.rfind(marker);
    std::string significant;
    std::string layout;
    for (size_t pos = 0; pos < number.size();) {
        if (pos == markerAt) {
            layout += marker;
            pos += marker.size();
            continue;
        }
        char c = number[pos];
        if (IsPhoneSignificant(c) || (c == '+' && significant.empty())) {
            significant += c;
            layout += '0';
        } else {
            layout += c;
        }
        ++pos;
    }
    number = std::move(significant);
    mask = std::move(layout);
}

void COVPhone::Extract(std::string& number) const {
    std::string mask;
    Extract(number, mask);
}

void COVPhone::CleanFormat(std::string& mask, int codeLength) const {
    size_t pos = 0;
    int places = 0;
    while (pos < mask.size() && places < codeLength) {
        if (mask[pos] == '0') ++places;
        ++pos;
    }
    const std::string& prefix = LocaleText(OVFMT_PHONE_INTL);
    size_t plus = prefix.find('+');
    if (places == codeLength && codeLength > 0 && plus != std::string::npos) {
        for (size_t k = plus + 1; k < prefix.size() && pos < mask.size() && mask[pos] == prefix[k]; ++k) ++pos;
    }
    mask.erase(0, pos);
    const std::string& marker = LocaleText(OVFMT_PHONE_EXTENSION);
    if (!marker.empty()) {
        size_t at = mask.rfind(marker);
        if (at != std::string::npos) mask.resize(at);
    }
}

uint16_t COVPhone::SetAsString(const char* text) {
    m_strNumber = text ? text : "";
    m_strCountryCode.clear();
    m_strFormat.clear();
    m_bLayoutKept = 0;
    // Every canonical text reads.
    m_bError = 0;
    ClearErrorMsg();
    m_bNull = m_strNumber.empty() ? 1 : 0;
    if (m_strNumber.empty() || m_strNumber[0] == '0') return 0;

    COVLocale* locale = GetLocale();
    std::string standard;
    size_t lineFeed = m_strNumber.find('\n');
    if (lineFeed != std::string::npos) {
        m_bLayoutKept = 1;
        m_strFormat = m_strNumber.substr(lineFeed + 1);
        m_strNumber.resize(lineFeed);
        if (!m_strNumber.empty() && m_strNumber[0] == '+') {
            m_strNumber = locale->GetPhoneFormat(m_strNumber, m_strCountryCode, standard);
        } else {
            m_strCountryCode = kNorthAmerica;
        }
    } else {
        size_t typed = m_strNumber.size();
        Extract(m_strNumber, m_strFormat);
        bool plus = !m_strNumber.empty() && m_strNumber[0] == '+';
        if (m_strNumber.size() < typed) {
            m_bLayoutKept = 1;
            if (plus) {
                m_strNumber = locale->GetPhoneFormat(m_strNumber, m_strCountryCode, standard);
                CleanFormat(m_strFormat, static_cast<int>(m_strCountryCode.size()));
            } else {
                locale->GetPhoneFormat(kNorthAmerica, m_strCountryCode, standard);
                CleanFormat(m_strFormat, 0);
            }
            if (m_strCountryCode == kNorthAmerica && m_strNumber.size() > 9) {
                m_bLayoutKept = 0;
                m_strFormat = standard;
            }
        } else {
            if (plus) {
                m_strNumber = locale->GetPhoneFormat(m_strNumber, m_strCountryCode, m_strFormat);
            } else {
                locale->GetPhoneFormat(kNorthAmerica, m_strCountryCode, m_strFormat);
            }
            if (m_strNumber.size() < CountOf(m_strFormat, '0')) m_strFormat.clear();
        }
    }
    // Separators alone hold no number: the value is null, without code or layout.
    if (m_strNumber.empty()) Init(1);
    m_bNull = m_strNumber.empty() ? 1 : 0;
    return 0;
}

void COVPhone::GetAsString(std::string& text) const {
    text.clear();
    if (IsNull()) return;
    if (m_strCountryCode != kNorthAmerica) text = m_strCountryCode;
    text += m_strNumber;
    if (m_bLayoutKept) {
        text += '\n';
        text += m_strFormat;
    }
}

void COVPhone::GetAsFormattedString(std::string& text, const char*) const {
    text.clear();
    if (m_strCountryCode.empty() && !m_strNumber.empty() && m_strNumber[0] == '0') {
        text = "?" + m_strNumber;
        return;
    }
    if (!m_strCountryCode.empty() && m_strCountryCode != LocaleText(OVFMT_COUNTRY)) {
        std::string prefix = LocaleText(OVFMT_PHONE_INTL);
        size_t plus = prefix.find('+');
        if (plus != std::string::npos) prefix.replace(plus, 1, m_strCountryCode);
        text = prefix;
    }
    if (m_strNumber.empty()) return;
    const std::string& mask = m_strFormat;
    if (mask.empty()) {
        text += m_strNumber;
        return;
    }
    size_t zeros = CountOf(mask, '0');
    size_t places = zeros + CountOf(mask, '#');
    if (m_strNumber.size() < zeros) {
        text += m_strNumber;
        return;
    }
    size_t next = 0;
    for (char c : mask) {
        if (c == '#') {
            if (m_strNumber.size() < places) {
                --places;
            } else if (next < m_strNumber.size()) {
                text += m_strNumber[next++];
            }
        } else if (c == '0') {
            if (next < m_strNumber.size()) text += m_strNumber[next++];
        } else {
            text += c;
        }
    }
    if (next < m_strNumber.size()) {
        text += LocaleText(OVFMT_PHONE_EXTENSION);
        text.append(m_strNumber, next, std::string::npos);
    }
}

uint16_t COVPhone::FailDisplay() {
    Init(1);
    m_bNull = 1;
    m_bError = 1;
    return Fail(OVMSG_DATUM_BAD_VALUE);
}

uint16_t COVPhone::SetAsFormattedString(const char* text, const char*) {
    std::string typed = text ? text : "";
    m_strNumber = typed;
    m_strCountryCode.clear();
    m_strFormat.clear();
    m_bLayoutKept = 0;
    m_bNull = 1;
    if (typed.empty()) return 0;
    if (typed.size() >= 2 && typed[0] == '?' && typed[1] == '0') {
        m_strNumber = typed.substr(1);
        m_bNull = 0;
        return 0;
    }
    std::string mask;
    Extract(m_strNumber, mask);
    std::string prefix = (!m_strNumber.empty() && m_strNumber[0] == '+') ? std::string()
                                                                          : LocaleText(OVFMT_COUNTRY);
    if (m_strNumber.size() < typed.size()) {
        COVPhone temp;
        temp.SetAsString((prefix + m_strNumber).c_str());
        std::string shown;
        temp.GetAsFormattedString(shown);
        if (shown == typed) {
            if (Copy(temp)) return FailDisplay();
        } else {
            m_bLayoutKept = 1;
            m_strNumber = temp.m_strNumber;
            m_strCountryCode = temp.m_strCountryCode;
            if (prefix.empty()) {
                CleanFormat(mask, static_cast<int>(m_strCountryCode.size()));
            } else {
                CleanFormat(mask, 0);
                if (temp.m_strCountryCode.empty()) {
                    std::string places = LocaleText(OVFMT_PHONE_INTL);
                    size_t plus = places.find('+');
                    std::string zeros(prefix.size(), '0');
                    if (plus != std::string::npos) {
                        places.replace(plus, 1, zeros);
                    } else {
                        places = zeros;
                    }
                    mask = places + mask;
                }
            }
            m_strFormat = mask;
        }
    } else {
        SetAsString((prefix + m_strNumber).c_str());
    }
    if (m_strCountryCode == kNorthAmerica) {
        if (m_strNumber.size() < 10 || m_strNumber[0] == '0') return FailDisplay();
        m_bLayoutKept = 0;
        GetLocale()->GetPhoneFormat(kNorthAmerica, m_strCountryCode, m_strFormat);
    }
    std::string canonical;
    GetAsString(canonical);
    if (canonical.size() > kMaxPhoneCanonical) return FailDisplay();
    m_bNull = m_strNumber.empty() ? 1 : 0;
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

void COVPhone::GetExtension(std::string& extension) const {
    extension.clear();
    std::string shown;
    GetAsFormattedString(shown);
    const std::string& marker = LocaleText(OVFMT_PHONE_EXTENSION);
    if (marker.empty()) return;
    size_t at = shown.rfind(marker);
    if (at == std::string::npos) return;
    extension = shown.substr(at + marker.size());
    Extract(extension);
}

void COVPhone::GetPhoneNumber(std::string& number) const {
    number = m_strNumber;
    if (m_strCountryCode.empty() && !number.empty() && number[0] == '0') {
        Extract(number);
        return;
    }
    std::string extension;
    GetExtension(extension);
    if (!extension.empty() && extension.size() <= number.size()) number.resize(number.size() - extension.size());
}

int COVPhone::CanAssign(const COVDatum& source) const {
    return source.IsKindOf(OV_RUNTIME_CLASS(COVPhone)) || source.IsKindOf(OV_RUNTIME_CLASS(COVString)) ? 1 : 0;
}

uint16_t COVPhone::Assign(const COVDatum& source) {
    uint16_t status = AssignBase(source);
    if (status || source.IsNull()) {
        Init(1);
        m_bNull = 1;
        if (status) m_bError = 1;
        return status;
    }
    if (const auto* phone = dynamic_cast<const COVPhone*>(&source)) {
        *this = *phone;
    } else {
        std::string text;
        source.GetAsString(text);
        SetAsString(text.c_str());
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

int COVPhone::Compare(const COVDatum& other, int) const {
    COVPhone temp;
    if (temp.Copy(other)) return -1;
    return ov::CompareNoCase(m_strNumber, temp.m_strNumber);
}

uint16_t COVPhone::GetDataType() const { return DTYPE_PHONE; }

int COVPhone::HasFormat() const { return 1; }

void COVPhone::Init(int fromConstructor) {
    m_strNumber.clear();
    m_strCountryCode.clear();
    m_strFormat.clear();
    m_bLayoutKept = 0;
    if (!fromConstructor) COVDatum::Init(fromConstructor);
}

int COVPhone::IsNull() const { return m_strNumber.empty() ? 1 : 0; }

void COVPhone::SetFormat(const char*) {}

uint16_t COVPhone::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                           int ignoreCase, int divideByZeroGivesZero) {
    if (op != OVOP_LIKE && op != OVOP_NOTLIKE)
        return COVDatum::Operate(op, right, result, ignoreCase, divideByZeroGivesZero);
    COVString pattern;
    if (pattern.Copy(right)) return FailOperand(op, right, &pattern);
    COVBool outcome;
    if (!IsNull() && !right.IsNull()) {
        int like = IsLike(pattern, ignoreCase);
        outcome = (op == OVOP_LIKE) == (like != 0) ? 1 : 0;
    }
    return DeliverOutcome(outcome, result);
}
