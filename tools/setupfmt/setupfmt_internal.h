// What the library's parts share, and what its tests and fuzz targets reach beyond the exports.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "tools/setupfmt/setupfmt.h"

namespace setupfmt {

// The text of string id of the library's table (at most SETUP_MAX_STRING characters); false
// when the table has none.
bool LoadTableString(unsigned id, std::string& text);

// Format's steps on a template text instead of a string of the table.
int FormatTemplate(std::string_view text, char* out, size_t size, int count, const SetupArg* args);

// ExpandString's steps on a text of any length: false (text unchanged) when the expansion is
// refused.
bool ExpandText(std::string& text, bool doubling);

// Both tables emptied, as at the library's load.
void ClearTables();

// The work areas of the expansion: a text must stay below this many bytes.
constexpr size_t kWorkArea = 1024;
// Replacements of one expansion before it is taken to be endless.
constexpr int kMaxReplacements = 1000;

}  // namespace setupfmt
