/*
 * Turns the text of a messages file into Message records and writes the strings that answer the
 * message bar's calls. ReadMessages cuts the text into lines and SplitBars cuts a line into
 * trimmed parts; a line that breaks a rule is dropped without stopping the rest. InitAnswer and
 * QueryAnswer build their replies with Field, whose length prefix lets a value contain any
 * character without escaping. No state is kept between calls.
 */
#include "outside/broadcast/broadcast_messages.h"

#include <string_view>

#include "platform/core/text.h"

namespace ovbroadcast {
namespace {

// Gives one part more than there are bars, so a closing bar adds an empty last part: "a|b|"
// becomes "a", "b" and "".
std::vector<std::string> SplitBars(std::string_view line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        parts.emplace_back(ov::Trim(line.substr(start, bar == std::string_view::npos ? line.npos : bar - start)));
        if (bar == std::string_view::npos) return parts;
        start = bar + 1;
    }
}

// The comparison is exact, so "low" is not a known priority.
bool KnownPriority(const std::string& word) {
    for (const char* known : kPriorities)
        if (word == known) return true;
    return false;
}

}  // namespace

std::vector<Message> ReadMessages(const std::string& fileText) {
    std::vector<Message> messages;
    size_t start = 0;
    while (start < fileText.size()) {
        size_t end = fileText.find('\n', start);
        if (end == std::string::npos) end = fileText.size();
        std::string_view line(fileText.data() + start, end - start);
        // For a last line without a newline this puts start one past the size, which ends the
        // loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = ov::Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        std::vector<std::string> parts = SplitBars(trimmed);
        // Bars cannot be escaped: one inside the text moves the rest into start and end, and a
        // sixth part drops the line.
        if (parts.size() < 3 || parts.size() > 5) continue;
        parts.resize(5);
        // The file puts the priority before the text while Message declares text first, hence
        // parts[2] ahead of parts[1].
        Message m{parts[0], parts[2], parts[1], parts[3], parts[4]};
        if (m.id.empty() || m.text.empty() || !KnownPriority(m.priority)) continue;
        messages.push_back(std::move(m));
    }
    return messages;
}

std::string Field(const std::string& text) { return "*" + std::to_string(text.size()) + "*" + text; }

std::string InitAnswer() {
    std::string answer = Field("TRUE") + Field("FALSE");
    for (const char* word : kPriorities) answer += Field(word);
    return answer;
}

std::string QueryAnswer(const std::vector<Message>& messages) {
    if (messages.empty()) return "End";
    std::string answer;
    for (const Message& m : messages)
        answer += "Msg" + Field(m.id) + Field(m.text) + Field(m.priority) + Field(m.start) + Field(m.end);
    return answer;
}

}  // namespace ovbroadcast
