// The messages file of the broadcast stand-in, and the answers the message bar reads: each field
// written as "*", its length in decimal, "*", then exactly that many characters.
#pragma once
#include <string>
#include <vector>

namespace ovbroadcast {

// The priority words, from priority 1 to 4.
inline const char* const kPriorities[4] = {"Low", "Normal", "High", "Urgent"};

struct Message {
    std::string id, text, priority, start, end;
};

// One message a line: id|priority|text|start|end (start and end may be left out or empty). Blank
// lines and lines starting with "#" are skipped; a line without an id, with an unknown priority
// word, or with an empty text is left out.
std::vector<Message> ReadMessages(const std::string& fileText);

std::string Field(const std::string& text);
// "Init": broadcasting on, no polling while hidden, the four priority words.
std::string InitAnswer();
// "Query": "End" without messages, else one "Msg" record of five fields each.
std::string QueryAnswer(const std::vector<Message>& messages);

}  // namespace ovbroadcast
