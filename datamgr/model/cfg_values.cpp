/*
 * Reads integers and localized switch words out of configuration text, answering 0 or false where
 * the text holds neither.
 */
#include "datamgr/model/cfg_values.h"

#include <climits>

#include "common/local_strings.h"
#include "platform/core/text.h"

int OVCfgAtoi(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && ov::IsAsciiSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && ov::IsAsciiDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the product within long long. 2147483648 itself passes, because with
        // a minus sign it is exactly INT_MIN; without one it is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool OVCfgIsWord(std::string_view value, uint16_t id) {
    if (value.empty() || !g_pLocalStringManager) return false;
    const std::string& word = g_pLocalStringManager->GetLocalString(id);
    return !word.empty() && ov::EqualsNoCase(value, word);
}
