// List-valued user properties: a list is read under its own name and then under the name followed
// by a blank and the numbers 1 to 99, and each entry of a list that holds several values is split
// into them by the command tokenizer.
#pragma once
#include <functional>
#include <string>

#include "common/object_base.h"

// Looks a property up: true with its value when it exists.
using OVPropertyLookup = std::function<bool(const std::string& name, std::string& value)>;

// Appends the value of each name found (present, not empty) in the order of the numbers. The
// search stops after " 1" when neither the plain name nor " 1" was found, at the tenth name in a
// row that was not found, and after " 99".
void OVReadListProperty(const OVPropertyLookup& lookup, const std::string& name, CStringArray& values);

// The values of one entry, written each in quotes with a separator token (a comma) between them:
// the first token is the first value; before each further value one token is skipped; the
// enclosing quotes are removed.
class COVListEntry {
public:
    explicit COVListEntry(std::string text);
    COVListEntry(const COVListEntry&) = delete;
    COVListEntry& operator=(const COVListEntry&) = delete;

    // The next value; false (value empty) when the entry has no more. A value written as two
    // quotes is there and empty.
    bool Next(std::string& value);
    // Whether the character right behind the last value read is a comma.
    bool CommaFollows() const { return m_cursor && *m_cursor == ','; }

private:
    std::string m_text;
    const char* m_cursor;
    int m_nRead = 0;
};
