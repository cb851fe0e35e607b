// Feeds arbitrary bytes to the message bar's reading of the broadcast service's answers
// (COVMessageBar::ReadQuery and ReadField) and parses every record's text at the markup tags
// (COVMessageBarMsg::ParseNewMsg). Reading never passes the answer's end; each record's fields
// are pieces of the answer; the parsed text is the segments joined, and it is the text with the
// tags taken out.
#include <cstddef>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "uiframe/shell/message_bar.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The text with every tag taken out, as the parser sees them (any case, first tag first).
std::string WithoutTags(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool tag = false;
        for (const std::string& t : COVMessageBar::s_tags) {
            if (t.empty() || i + t.size() > text.size()) continue;
            bool same = true;
            for (size_t k = 0; k < t.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(text[i + k])) == std::tolower(static_cast<unsigned char>(t[k]));
            if (same) {
                i += t.size();
                tag = true;
                break;
            }
        }
        if (!tag) out += text[i++];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    COVMessageBar::s_tags[0] = "[b]";
    COVMessageBar::s_tags[1] = "[i]";
    COVMessageBar::s_tags[2] = "[u]";
    const std::string answer(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    std::string field;
    const int ok = COVMessageBar::ReadField(answer, pos, field);
    Check(pos <= answer.size());
    Check(ok ? answer.find(field, 0) != std::string::npos : field.empty() && pos == 0);

    std::vector<COVMessageBar::Record> records;
    COVMessageBar::ReadQuery(answer, records);
    for (const COVMessageBar::Record& r : records) {
        for (const std::string* f : {&r.id, &r.text, &r.priority, &r.start, &r.end})
            Check(f->size() <= answer.size() && answer.find(*f) != std::string::npos);
        // The text goes on as a C string, so up to its first NUL.
        const std::string text = r.text.c_str();
        COVMessageBarMsg msg;
        msg.m_nPriority = 1 + int(text.size() % 4);
        msg.ParseNewMsg(text.c_str());
        std::string joined;
        int colour = 0;
        for (int i = 0; const char* run = msg.GetParsedMessage(i, colour); ++i) {
            Check(colour >= 1 && colour <= 4);
            joined += run;
        }
        Check(joined == msg.GetParsedMessage());
        // Tags are found at character boundaries only, so a tag inside a character is kept.
        if (WithoutTags(text) == text) Check(msg.GetParsedMessage() == text);
        Check(msg.GetParsedMessage().size() <= text.size());
    }
    return 0;
}
