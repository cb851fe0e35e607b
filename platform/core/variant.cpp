#include "platform/core/variant.h"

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

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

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
