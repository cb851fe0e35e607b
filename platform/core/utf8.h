// The UTF-8 form of a code point, for the text helpers and the variant's conversions.
#pragma once
#include <string>

namespace ov {

// Appends the code point in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace ov
