// The values and specifications the soak's operations use: field values of every kind, valid
// and not (numbers out of range or with letters, dates that are none, texts past the column's
// length with a multibyte character at the cut), and search and sort specifications in the
// search language's shapes. Every text value carries the tag of the operation that made it, so
// that the checker can tell whose value a row or a log entry holds.
#pragma once
#include <string>
#include <vector>

#include "tools/soak/dice.h"
#include "tools/soak/sample_model.h"

namespace soak {

// The tag of a worker's operation, as it appears in the values it writes: "w1o123".
std::string Tag(int worker, int op);
// The worker and operation of the first tag in text; false when it holds none.
bool FindTag(const std::string& text, int& worker, int& op);

struct FieldValue {
    std::string text;
    bool valid = true;   // false: the set must be refused
    bool cut = false;    // longer than the column: refused or cut to it
};

// A value for field: mostly valid, sometimes not.
FieldValue MakeValue(Dice& dice, const FieldInfo& field, const std::string& tag);

// A search specification over the account fields, and a sort specification.
std::string MakeAccountSearch(Dice& dice);
std::string MakeAccountSort(Dice& dice);
// A search specification over the contact fields.
std::string MakeContactSearch(Dice& dice);

// The number of characters of UTF-8 text; its first count characters.
size_t CharCount(const std::string& text);
std::string FirstChars(const std::string& text, size_t count);
// Whether text is well-formed UTF-8.
bool IsUtf8(const std::string& text);

// text in the search language's quotes (a quote doubled).
std::string Quoted(const std::string& text);

}  // namespace soak
