// Text helpers. Texts are UTF-8 bytes in std::string; "character stepping" steps whole code
// points; case-insensitive comparison folds ASCII letters only, EqualsFoldingCase every script's.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Bytes of the character that starts at text[pos] (1 for a stray or truncated sequence).
size_t CharLength(std::string_view text, size_t pos);
// Position of the character after the one at pos.
inline size_t NextChar(std::string_view text, size_t pos) { return pos + CharLength(text, pos); }
// Position of the character before pos (0 when pos is at the start).
size_t PrevChar(std::string_view text, size_t pos);
// Number of characters (code points).
size_t CharCount(std::string_view text);
// True when text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

char ToUpperAscii(char c);
char ToLowerAscii(char c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// Inline: parsers and the fetch of every value ask them per character.
inline bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// True when the character that starts at text[pos] is a letter or digit of any script (by the
// Unicode classes of the C library's UTF-8 locale); a stray byte is neither.
bool IsLetterOrDigitAt(std::string_view text, size_t pos);

// The text with the letters of every script in upper or lower case (one code point for one, by
// the C library's UTF-8 classes); stray bytes stay as they are.
std::string ToUpperFolding(std::string_view text);
std::string ToLowerFolding(std::string_view text);

// <0, 0, >0 as the texts compare with ASCII letters folded to lower case.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
size_t FindNoCase(std::string_view text, std::string_view what, size_t from = 0);

// Equal with the letters of every script folded (by the C library's UTF-8 classes, one code
// point for one); stray bytes compare as they are.
bool EqualsFoldingCase(std::string_view a, std::string_view b);

// Hash and equality for case-insensitive maps.
struct NoCaseHash {
    size_t operator()(std::string_view s) const;
};
struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};
struct NoCaseLess {
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

// Replaces every occurrence of from by to, scanning left to right without rescanning inserted text.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view text, char separator);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

}  // namespace ov
