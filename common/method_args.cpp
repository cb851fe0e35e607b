#include "common/method_args.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/core/text.h"
#include "platform/core/variant.h"

namespace {

// The run-time's atoi on the text at pos (blanks, sign, digits), saturating instead of
// overflowing.
int ReadCount(const char* text) {
    const char* p = text;
    while (*p && ov::IsAsciiSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; ov::IsAsciiDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int COVInvokeMethodUtility::IntLength(int n) {
    int64_t v = n < 0 ? -static_cast<int64_t>(n) : n;
    int digits = 1;
    while (v >= 10) {
        v /= 10;
        ++digits;
    }
    return digits;
}

void COVInvokeMethodUtility::ArrayToString(CStringArray& array, std::string& text) {
    text.clear();
    if (array.empty()) return;
    text = std::to_string(array.size()) + "#";
    for (const std::string& element : array) {
        text += std::to_string(element.size());
        text += '#';
        text += element;
    }
}

int COVInvokeMethodUtility::StringToArray(const char* text, CStringArray& array) {
    array.clear();
    if (!text || !*text) return 1;
    const size_t length = std::strlen(text);
    int count = ReadCount(text);
    if (count <= 0) return 0;
    size_t pos = static_cast<size_t>(IntLength(count));
    if (pos >= length || text[pos] != '#') return 0;
    ++pos;
    // Every element takes at least one character of the rest of the text, so a larger count is
    // damaged; checking before sizing the array keeps a forged count from allocating.
    if (static_cast<size_t>(count) > length - pos) return 0;
    array.assign(static_cast<size_t>(count), std::string());
    for (int i = 0; i < count; ++i) {
        if (pos >= length) return 0;
        int elementLength = ReadCount(text + pos);
        if (elementLength < 0) return 0;
        pos += static_cast<size_t>(IntLength(elementLength));
        if (pos >= length || text[pos] != '#') return 0;
        ++pos;
        if (static_cast<size_t>(elementLength) > length - pos) return 0;
        array[static_cast<size_t>(i)].assign(text + pos, static_cast<size_t>(elementLength));
        pos += static_cast<size_t>(elementLength);
    }
    return 1;
}

uint16_t QRXCopyFromSafeArray(CStringArray& array, const ov::Variant& value) {
    const uint16_t type = value.vt & ~ov::VT_BYREF;
    const bool byRef = (value.vt & ov::VT_BYREF) != 0;
    if (type == ov::VT_BSTR) {
        const std::u16string* text = byRef ? value.pbstrVal : &value.bstrVal;
        if (!text) return OVMSG_ARGS_BAD_VARIANT;
        array.push_back(ov::WideToUtf8(*text));
        return 0;
    }
    if (type != (ov::VT_ARRAY | ov::VT_BSTR)) return OVMSG_ARGS_BAD_VARIANT;
    const ov::SafeArray* safeArray = byRef ? (value.pparray ? value.pparray->get() : nullptr) : value.parray.get();
    if (!safeArray || safeArray->GetDim() != 1) return OVMSG_ARGS_BAD_VARIANT;
    long lower = 0;
    long upper = 0;
    if (!safeArray->GetLBound(1, lower) || !safeArray->GetUBound(1, upper)) return OVMSG_ARGS_BAD_VARIANT;
    for (long long index = lower; index <= upper; ++index) {
        std::u16string element;
        if (!safeArray->GetElement(static_cast<long>(index), element)) return OVMSG_ARGS_BAD_ELEMENT;
        array.push_back(ov::WideToUtf8(element));
    }
    return 0;
}
