/*
 * Shortens text to a byte length without splitting a character: at length 10, twelve ASCII letters
 * become the first seven and "...".
 */
#include "objmgr/scripting/activity_text.h"

#include "platform/core/text.h"

std::string OVShortenText(const std::string& text, int length) {
    if (length < 0 || text.size() <= static_cast<size_t>(length)) return text;
    const size_t room = length > 3 ? static_cast<size_t>(length - 3) : 0;
    size_t end = 0;
    while (end < text.size() && ov::NextChar(text, end) <= room) end = ov::NextChar(text, end);
    return text.substr(0, end) + "...";
}
