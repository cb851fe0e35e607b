// Text functions over zero-terminated UTF-8 bytes that never split a character: a multi-byte
// UTF-8 sequence plays the part of a double-byte character. Results are as the archive and the
// file-attachment component expect them (1/0, lengths, counts).
#pragma once
#include <cstddef>

// 0 for a null position, a zero flag or the end of the text; the bytes of a complete UTF-8
// sequence starting there; else 1.
int SIStrCharLen(const char* text, int multiByte);
// At most size - 1 bytes, terminated (size at least 1); gives dest.
char* SIStrCopy(char* dest, const char* source, size_t size);
// Appends what fits before the last byte of size, terminated there.
char* SIStrCat(char* dest, const char* source, size_t size);
// ASCII letters changed in place; the length.
size_t SIStrUpper(char* text);
size_t SIStrLower(char* text);
// Trailing blanks cut in place; the length before cutting.
size_t SIStrTrimRight(char* text);
// Whole characters while they fit in size - 1 bytes, terminated; null when either text is null.
char* SIStrCopyChars(char* dest, const char* source, size_t size);
// The first single-byte character equal to c, stepping over multi-byte ones; null when none.
const char* SIStrChr(const char* text, int c);
// source into buffer with every occurrence of the non-empty pattern replaced, never past size - 1
// bytes, terminated; the number of replacements.
int SIStrReplace(char* buffer, size_t size, const char* source, const char* pattern, const char* replacement);
// 1 when text matches the pattern: "_" one character, "%" (with the "_" and "%" after it) up to
// the first character equal to the next pattern character, without backtracking.
int SIStrLike(const char* text, const char* pattern);
// The first occurrence of pattern before which the double and single quotes are both even.
const char* SIStrStrUnquoted(const char* text, const char* pattern);
// Every c replaced by newChar in place; gives text, null for a null text.
char* SIStrReplaceChar(char* text, int c, int newChar);
