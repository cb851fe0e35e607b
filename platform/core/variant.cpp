#include "platform/core/variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/text.h"
#include "platform/core/utf8.h"

namespace ov {

SafeArray::SafeArray(std::vector<Bound> bounds, std::vector<std::u16string> elements)
    : m_bounds(std::move(bounds)), m_elements(std::move(elements)) {}

SafeArray SafeArray::OneDimensional(std::vector<std::u16string> elements, long lowerBound) {
    unsigned long count = static_cast<unsigned long>(elements.size());
    return SafeArray({{lowerBound, count}}, std::move(elements));
}

bool SafeArray::GetLBound(unsigned dimension, long& bound) const {
    if (dimension < 1 || dimension > m_bounds.size()) return false;
    bound = m_bounds[dimension - 1].lowerBound;
    return true;
}

bool SafeArray::GetUBound(unsigned dimension, long& bound) const {
    if (dimension < 1 || dimension > m_bounds.size()) return false;
    const Bound& b = m_bounds[dimension - 1];
    bound = static_cast<long>(static_cast<long long>(b.lowerBound) + static_cast<long long>(b.count) - 1);
    return true;
}

bool SafeArray::GetElement(long index, std::u16string& element) const {
    if (m_bounds.size() != 1) return false;
    long long offset = static_cast<long long>(index) - m_bounds[0].lowerBound;
    if (offset < 0 || static_cast<unsigned long long>(offset) >= m_bounds[0].count) return false;
    if (static_cast<unsigned long long>(offset) >= m_elements.size()) return false;
    element = m_elements[static_cast<size_t>(offset)];
    return true;
}

Variant Variant::FromString(std::u16string text) {
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = std::move(text);
    return v;
}

Variant Variant::FromArray(SafeArray array) {
    Variant v;
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = std::make_shared<SafeArray>(std::move(array));
    return v;
}

namespace {

template <typename T>
Variant Holding(uint16_t vt, T Variant::*member, T value) {
    Variant v;
    v.vt = vt;
    v.*member = value;
    return v;
}

}  // namespace

Variant Variant::FromShort(int16_t value) { return Holding(VT_I2, &Variant::iVal, value); }
Variant Variant::FromLong(int32_t value) { return Holding(VT_I4, &Variant::lVal, value); }
Variant Variant::FromFloat(float value) { return Holding(VT_R4, &Variant::fltVal, value); }
Variant Variant::FromDouble(double value) { return Holding(VT_R8, &Variant::dblVal, value); }
Variant Variant::FromBool(bool value) { return Holding(VT_BOOL, &Variant::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE); }

bool Variant::operator==(const Variant& other) const {
    if (vt != other.vt) return false;
    switch (vt) {
    case VT_EMPTY: return true;
    case VT_I2: return iVal == other.iVal;
    case VT_I4: return lVal == other.lVal;
    case VT_R4: return fltVal == other.fltVal;
    case VT_R8: return dblVal == other.dblVal;
    case VT_BOOL: return (boolVal != 0) == (other.boolVal != 0);
    case VT_BSTR: return bstrVal == other.bstrVal;
    case VT_ARRAY | VT_BSTR: return parray == other.parray;
    case VT_BYREF | VT_BSTR: return pbstrVal == other.pbstrVal;
    case VT_BYREF | VT_ARRAY | VT_BSTR: return pparray == other.pparray;
    default: return false;
    }
}

bool VariantChangeType(const Variant& value, uint16_t vt, Variant& out) {
    if (value.vt == vt) {
        out = value;
        return true;
    }
    std::u16string text;
    return VariantToString(value, text) && VariantFromString(text, vt, out);
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

template <typename Number>
std::u16string NumberText(Number value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return {};
    return std::u16string(buffer, end);
}

// The text as plain ASCII trimmed of spaces; false when it holds anything else.
bool AsciiTrimmed(std::u16string_view text, std::string& out) {
    size_t first = 0, last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    out.clear();
    for (size_t i = first; i < last; ++i) {
        if (text[i] > 0x7F) return false;
        out.push_back(static_cast<char>(text[i]));
    }
    return true;
}

}  // namespace

bool VariantToString(const Variant& value, std::u16string& text) {
    switch (value.vt) {
    case VT_EMPTY: text.clear(); return true;
    case VT_I2: text = NumberText(value.iVal); return true;
    case VT_I4: text = NumberText(value.lVal); return true;
    case VT_R4: text = NumberText(value.fltVal); return true;
    case VT_R8: text = NumberText(value.dblVal); return true;
    case VT_BOOL: text = value.boolVal ? u"True" : u"False"; return true;
    case VT_BSTR: text = value.bstrVal; return true;
    default: return false;
    }
}

bool VariantFromString(std::u16string_view text, uint16_t vt, Variant& value) {
    if (vt == VT_BSTR) {
        value = Variant::FromString(std::u16string(text));
        return true;
    }
    std::string s;
    if (!AsciiTrimmed(text, s)) return false;
    if (vt == VT_BOOL) {
        if (EqualsNoCase(s, "True")) {
            value = Variant::FromBool(true);
            return true;
        }
        if (EqualsNoCase(s, "False")) {
            value = Variant::FromBool(false);
            return true;
        }
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    double number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    if (s.empty() || ec != std::errc() || end != last || !std::isfinite(number)) return false;
    switch (vt) {
    case VT_BOOL: value = Variant::FromBool(number != 0); return true;
    case VT_I2:
    case VT_I4: {
        const double rounded = std::nearbyint(number);
        const double low = vt == VT_I2 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
        const double high = vt == VT_I2 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
        if (rounded < low || rounded > high) return false;
        value = vt == VT_I2 ? Variant::FromShort(static_cast<int16_t>(rounded)) : Variant::FromLong(static_cast<int32_t>(rounded));
        return true;
    }
    case VT_R4:
        if (std::fabs(number) > std::numeric_limits<float>::max()) return false;
        value = Variant::FromFloat(static_cast<float>(number));
        return true;
    case VT_R8: value = Variant::FromDouble(number); return true;
    default: return false;
    }
}

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = kReplacement;
        if (length == 1) {
            cp = b;
        } else if (length > 1 && i + length <= text.size()) {
            cp = b & (0x7F >> length);
            for (size_t k = 1; k < length; ++k) {
                unsigned char next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    cp = kReplacement;
                    length = k;
                    break;
                }
                cp = (cp << 6) | (next & 0x3F);
            }
            static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp != kReplacement && (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                cp = kReplacement;
        } else {
            length = 1;
        }
        i += length;
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace ov
