/*
 * Collects the entries of a numbered property list through the caller's lookup, and steps through
 * the quoted values of a single entry.
 */
#include "plugins/appbase/list_property.h"

#include <utility>

#include "common/string_utils.h"

namespace {
constexpr int kLastNumber = 99;
constexpr int kMissingInRow = 10;
}  // namespace

void OVReadListProperty(const OVPropertyLookup& lookup, const std::string& name, CStringArray& values) {
    int found = 0;
    int missing = 0;
    for (int number = 0; number <= kLastNumber; ++number) {
        const std::string key = number == 0 ? name : name + " " + std::to_string(number);
        std::string value;
        if (lookup(key, value) && !value.empty()) {
            values.push_back(std::move(value));
            ++found;
            missing = 0;
            continue;
        }
        ++missing;
        // Each hit resets the count: after "X 2", the nine misses "X 3" to "X 11" still let "X 12"
        // be found, but a tenth miss ends the search.
        if ((number == 1 && found == 0) || missing == kMissingInRow) break;
    }
}

// The cursor points into m_text, which is declared first and so is already filled.
COVListEntry::COVListEntry(std::string text) : m_text(std::move(text)), m_cursor(m_text.c_str()) {}

bool COVListEntry::Next(std::string& value) {
    value.clear();
    if (m_nRead++ > 0) {
        std::string separator;
        if (GetNextToken(separator, m_cursor).empty()) return false;
    }
    if (GetNextToken(value, m_cursor).empty()) return false;
    StripQuotes(value);
    return true;
}
