// Plain string utilities shared across the system: quoting, search literals, command tokens,
// file names, hash-table sizes and the external error numbers given to scripts.
#pragma once
#include <cstdint>
#include <string>

void AddQuotes(std::string& text, char quote);
void DelQuotes(std::string& text, char quote);
void StripQuotes(std::string& text);
// A search-specification literal that matches value exactly. False, value unchanged, for a value
// the language cannot carry inside quotes as it is: one holding a tab or a line feed (its reader
// takes them for blanks) or a byte 0 or 127 (which its reader refuses).
[[nodiscard]] bool FieldDataToSearch(std::string& value);
// The value as the text of a search pattern that matches it exactly: every wildcard and
// backslash escaped.
std::string EscapeSearchWildcards(const std::string& value);
// A search-specification literal that matches every value starting with value: value as field
// data (every backslash and wildcard of it escaped) followed by wildcard as the language's own.
// False, value unchanged, as FieldDataToSearch refuses.
[[nodiscard]] bool FieldDataToPrefixSearch(std::string& value, const std::string& wildcard);
// A field reference of the search language naming the field: the name in brackets, "]" doubled.
std::string SearchFieldRef(const std::string& name);
void SearchToFieldData(std::string& literal);
// The next token of a command text; cursor moves behind it. Quoted tokens keep their quotes.
std::string& GetNextToken(std::string& token, const char*& cursor);
void GetBaseAndExtension(const std::string& path, std::string& name, std::string& extension);
unsigned GetNearPrime(unsigned n);
int GetTranslatedErrCode(uint16_t number);
int QRXGetToken(const char* text, const char* key, std::string& value);
