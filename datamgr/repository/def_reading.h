// Helpers shared by the readers of the data-side definitions.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"
#include "datamgr/repository/repo_layout.h"

class COVCdf;

namespace defread {

// Status of a failure that has no message number.
inline constexpr uint16_t kNoMessage = 0xFFFF;

// The layout of a type the data side reads (the table always has it).
const repo::TypeLayout& Layout(const char* typeName);

// True when text is not empty and equals the text of message id, ignoring case.
bool IsWord(const std::string& text, uint16_t id);

// Reads record's values at the reader's position; 0, or the reader's status with its messages
// copied onto errors.
uint16_t ReadValues(COVCdf& cdf, COVObjectBase& errors, repo::Record& record);
// Reads the next symbol into text (a child type, or "NULL"); 0 or the reader's status as above.
uint16_t ReadSymbol(COVCdf& cdf, COVObjectBase& errors, std::string& text);

}  // namespace defread
