// Feeds arbitrary text to the mail parts of the client (client/mail_parts.cpp): a message
// template split into its subject and text, its field tokens substituted from fields the data
// names, and the recipient links of a component's user properties the data gives. The subject is
// the text up to the first line break and the text what follows the break (CR LF one break);
// substitution replaces exactly the tokens "%field%" whose field is known, left to right, never
// scanning a value again, and leaves the text alone when no field is known; every link names a
// component, a label and an id field, none of them empty or with blanks around.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/mail_parts.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The substitution as the template's rules read: a "%" opens a token that the next "%" closes;
// a token of a known field becomes its value, any other leaves its first "%" as it is and its
// closing one opens the next.
std::string Substituted(const std::string& text, const std::map<std::string, std::string>& fields) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '%') {
            out += text[at++];
            continue;
        }
        const size_t close = text.find('%', at + 1);
        if (close == std::string::npos) {
            out += text.substr(at);
            break;
        }
        const std::string name = text.substr(at + 1, close - at - 1);
        auto known = fields.find(name);
        if (!name.empty() && known != fields.end()) {
            out += known->second;
            at = close + 1;
        } else {
            out += text.substr(at, close - at);
            at = close;
        }
    }
    return out;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool Trimmed(const std::string& s) { return !s.empty() && !Blank(s.front()) && !Blank(s.back()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::map<std::string, std::string> fields;
    for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
        std::string name = in.ConsumeRandomLengthString(12);
        fields[name] = in.ConsumeRandomLengthString(16);
    }
    std::vector<std::pair<std::string, std::string>> properties;
    for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
        std::string name = in.ConsumeBool() ? "Recipient Id Field" : "";
        if (in.ConsumeBool()) name += in.ConsumeBool() ? " " + std::to_string(in.ConsumeIntegralInRange<int>(0, 4)) : "";
        name += in.ConsumeRandomLengthString(24);
        properties.emplace_back(name, in.ConsumeRandomLengthString(48));
    }
    const std::string original = in.ConsumeRemainingBytesAsString();

    // The subject and the text.
    std::string text = original, subject = "left";
    OVSplitMessageTemplate(text, subject);
    Check(subject.find_first_of("\r\n") == std::string::npos);
    if (subject.size() == original.size()) {
        Check(subject == original && text.empty());
    } else {
        const size_t brk = subject.size();
        const size_t length = original.compare(brk, 2, "\r\n") == 0 ? 2 : 1;
        Check(original.substr(0, brk) == subject && original.substr(brk + length) == text);
    }

    // The tokens.
    int asked = 0;
    std::string substituted = original;
    SubstituteFieldTokens(substituted, [&](const std::string& name, std::string& value) {
        ++asked;
        Check(!name.empty() && name.find('%') == std::string::npos);
        auto known = fields.find(name);
        if (known == fields.end()) return false;
        value = known->second;
        return true;
    });
    Check(substituted == Substituted(original, fields));
    std::string untouched = original;
    SubstituteFieldTokens(untouched, [](const std::string&, std::string&) { return false; });
    Check(untouched == original);
    Check(asked <= static_cast<int>(original.size()));

    // The links.
    std::map<std::string, std::string> byName(properties.begin(), properties.end());
    const std::vector<COVRecipientLink> links = OVRecipientLinks(
        [&](const std::string& name, std::string& value) {
            auto it = byName.find(name);
            if (it == byName.end()) return false;
            value = it->second;
            return true;
        },
        properties);
    Check(links.size() <= properties.size() * 2 + 2);
    for (const COVRecipientLink& link : links) {
        Check(Trimmed(link.m_busComp) && Trimmed(link.m_label) && Trimmed(link.m_idField));
        Check(link.m_busComp.find_first_of(",)") == std::string::npos);
    }
    Check(OVFaxDisplayName("", "", "").empty());
    return 0;
}
