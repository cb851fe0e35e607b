#include "platform/core/text.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>

#include "platform/core/utf8.h"

namespace ov {

size_t CharLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) return 1;
    auto c = static_cast<unsigned char>(text[pos]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (pos + n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
    return n;
}

size_t PrevChar(std::string_view text, size_t pos) {
    if (pos == 0) return 0;
    size_t p = pos - 1;
    size_t steps = 0;
    while (p > 0 && steps < 3 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) {
        --p;
        ++steps;
    }
    return p + CharLength(text, p) == pos ? p : pos - 1;
}

size_t CharCount(std::string_view text) {
    size_t n = 0;
    for (size_t p = 0; p < text.size(); p = NextChar(text, p)) ++n;
    return n;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t p = 0; p < text.size();) {
        auto c = static_cast<unsigned char>(text[p]);
        size_t n = CharLength(text, p);
        if (c >= 0x80 && n == 1) return false;
        p += n;
    }
    return true;
}

namespace {

// The code point of the n-byte sequence (n > 1) at text[pos]: the lead byte keeps 7 - n bits,
// each following byte 6.
char32_t CodePointAt(std::string_view text, size_t pos, size_t n) {
    char32_t c = static_cast<unsigned char>(text[pos]) & (0x7Fu >> n);
    for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3Fu);
    return c;
}

// Made once and kept for the process: the classes do not depend on the user's locale.
locale_t Utf8Classes() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

}  // namespace

namespace {

template <typename Map>
std::string MapLetters(std::string_view text, char (*ascii)(char), Map map) {
    const locale_t utf8 = Utf8Classes();
    std::string out;
    out.reserve(text.size());
    for (size_t p = 0; p < text.size();) {
        const size_t n = CharLength(text, p);
        if (n == 1) {
            out += static_cast<unsigned char>(text[p]) < 0x80 ? ascii(text[p]) : text[p];
        } else if (!utf8) {
            out.append(text.substr(p, n));
        } else {
            const auto mapped = static_cast<char32_t>(map(static_cast<wint_t>(CodePointAt(text, p, n)), utf8));
            AppendUtf8(out, mapped);
        }
        p += n;
    }
    return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ToUpperFolding(std::string_view text) {
    return MapLetters(text, ToUpperAscii, [](wint_t c, locale_t l) { return towupper_l(c, l); });
}

std::string ToLowerFolding(std::string_view text) {
    return MapLetters(text, ToLowerAscii, [](wint_t c, locale_t l) { return towlower_l(c, l); });
}

bool IsLetterOrDigitAt(std::string_view text, size_t pos) {
    if (pos >= text.size()) return false;
    const auto first = static_cast<unsigned char>(text[pos]);
    if (first < 0x80) return IsAsciiAlpha(text[pos]) || IsAsciiDigit(text[pos]);
    const size_t n = CharLength(text, pos);
    if (n == 1) return false;
    const locale_t utf8 = Utf8Classes();
    return utf8 && iswalnum_l(static_cast<wint_t>(CodePointAt(text, pos, n)), utf8) != 0;
}

bool EqualsFoldingCase(std::string_view a, std::string_view b) {
    const locale_t utf8 = Utf8Classes();
    // Upper then lower case, so that letters with two lower forms (final sigma) meet.
    auto fold = [&](char32_t c) {
        if (!utf8) return c;
        return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), utf8), utf8));
    };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const size_t n = CharLength(a, i), m = CharLength(b, j);
        const bool strayA = n == 1 && static_cast<unsigned char>(a[i]) >= 0x80;
        const bool strayB = m == 1 && static_cast<unsigned char>(b[j]) >= 0x80;
        if (strayA || strayB) {
            if (!(strayA && strayB && a[i] == b[j])) return false;
        } else if (n == 1 && m == 1) {
            if (ToLowerAscii(a[i]) != ToLowerAscii(b[j])) return false;
        } else {
            const char32_t x = n == 1 ? static_cast<char32_t>(a[i]) : CodePointAt(a, i, n);
            const char32_t y = m == 1 ? static_cast<char32_t>(b[j]) : CodePointAt(b, j, m);
            if (fold(x) != fold(y)) return false;
        }
        i += n;
        j += m;
    }
    return i == a.size() && j == b.size();
}

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string ToUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = ToUpperAscii(c);
    return s;
}

std::string ToLower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = ToLowerAscii(c);
    return s;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
        auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

size_t FindNoCase(std::string_view text, std::string_view what, size_t from) {
    if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, what.size()), what)) return i;
    return std::string_view::npos;
}

size_t NoCaseHash::operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(ToLowerAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

std::string_view TrimLeft(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    return text.substr(i);
}

std::string_view TrimRight(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && IsAsciiSpace(text[n - 1])) --n;
    return text.substr(0, n);
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t hit = text.find(separator, start);
        parts.emplace_back(text.substr(start, hit == std::string_view::npos ? hit : hit - start));
        if (hit == std::string_view::npos) break;
        start = hit + 1;
    }
    return parts;
}

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

}  // namespace ov
