#include "platform/core/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace ov {

namespace {

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Blank;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // trimmed, quotes still on
    size_t valueStart = 0;   // where the value's text starts in the line (after '=' and blanks)
};

Parsed ParseLine(std::string_view text) {
    Parsed p;
    std::string_view t = TrimLeft(text);
    if (TrimRight(t).empty()) return p;
    if (t[0] == ';') {
        p.kind = Kind::Comment;
    } else if (t[0] == '[') {
        // A header without its ']' names the rest of the line; text after the ']' is ignored.
        std::string_view inner = t.substr(1);
        size_t close = inner.find(']');
        p.kind = Kind::Section;
        p.name = Trim(inner.substr(0, close));
    } else if (size_t eq = t.find('='); eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
        p.kind = Kind::Key;
        p.name = Trim(t.substr(0, eq));
        size_t start = text.size() - t.size() + eq + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
        p.valueStart = start;
        p.value = Trim(text.substr(start));
    } else {
        p.kind = Kind::Other;
    }
    return p;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The value as it must be written so that reading it gives it back unchanged.
std::string Encode(std::string_view value) {
    bool quote = Trim(value).size() != value.size() || Unquote(value).size() != value.size();
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Drops a character left incomplete at the end by a byte cut.
std::string_view DropBrokenTail(std::string_view s) {
    size_t start = s.size();
    for (size_t back = 0; back < 4 && start > 0; ++back) {
        --start;
        auto c = static_cast<unsigned char>(s[start]);
        if ((c & 0xC0) != 0x80) {
            size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
            return start + need > s.size() ? s.substr(0, start) : s;
        }
    }
    return s;
}

// The names as a read of "name\0name\0...\0" into a buffer of bufferBytes would leave them.
std::vector<std::string> CutList(std::vector<std::string> names, size_t bufferBytes) {
    size_t needed = 1;
    for (const std::string& n : names) needed += n.size() + 1;
    if (needed <= bufferBytes) return names;
    size_t room = bufferBytes >= 2 ? bufferBytes - 2 : 0;
    std::vector<std::string> out;
    for (std::string& n : names) {
        if (room == 0) break;
        if (n.size() < room) {
            room -= n.size() + 1;
            out.push_back(std::move(n));
        } else {
            std::string_view part = DropBrokenTail(std::string_view(n).substr(0, room));
            if (!part.empty()) out.emplace_back(part);
            break;
        }
    }
    return out;
}

// Calls fn(index, parsed) for each key line of section, in all its occurrences, until fn
// returns false.
template <class Lines, class Fn>
void ForEachKey(const Lines& lines, std::string_view section, Fn&& fn) {
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed p = ParseLine(lines[i].text);
        if (p.kind == Kind::Section)
            inSection = EqualsNoCase(p.name, section);
        else if (p.kind == Kind::Key && inSection && !fn(i, p))
            return;
    }
}

}  // namespace

std::optional<Profile> Profile::Open(const std::string& path, std::string& error) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        Profile empty;
        empty.m_path = path;
        return empty;
    }
    std::optional<std::string> bytes = ReadFileBytes(path, error);
    if (!bytes) return std::nullopt;
    Profile p = Parse(*bytes);
    p.m_path = path;
    return p;
}

Profile Profile::Parse(std::string_view text) {
    Profile p;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        p.m_bom = text.substr(0, 3);
        text.remove_prefix(3);
    }
    bool eolSeen = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        Line line;
        if (nl == std::string_view::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            size_t end = (nl > pos && text[nl - 1] == '\r') ? nl - 1 : nl;
            line.text = text.substr(pos, end - pos);
            line.eol = text.substr(end, nl + 1 - end);
            pos = nl + 1;
            if (!eolSeen) {
                p.m_eol = line.eol;
                eolSeen = true;
            }
        }
        p.m_lines.push_back(std::move(line));
    }
    return p;
}

std::string Profile::Get(std::string_view section, std::string_view key, std::string_view def,
                         size_t maxChars) const {
    std::string value(def);
    ForEachKey(m_lines, section, [&](size_t, const Parsed& p) {
        if (!EqualsNoCase(p.name, key)) return true;
        value = Unquote(p.value);
        return false;
    });
    size_t end = 0;
    for (size_t n = 0; n < maxChars && end < value.size(); ++n) end = NextChar(value, end);
    value.resize(end);
    return value;
}

bool Profile::Has(std::string_view section, std::string_view key) const {
    bool hit = false;
    ForEachKey(m_lines, section, [&](size_t, const Parsed& p) {
        hit = EqualsNoCase(p.name, key);
        return !hit;
    });
    return hit;
}

bool Profile::HasSection(std::string_view section) const {
    for (const Line& l : m_lines) {
        Parsed p = ParseLine(l.text);
        if (p.kind == Kind::Section && EqualsNoCase(p.name, section)) return true;
    }
    return false;
}

namespace {

void AddOnce(std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (EqualsNoCase(n, name)) return;
    names.emplace_back(name);
}

}  // namespace

std::vector<std::string> Profile::Sections(size_t bufferBytes) const {
    std::vector<std::string> names;
    for (const Line& l : m_lines) {
        Parsed p = ParseLine(l.text);
        if (p.kind == Kind::Section) AddOnce(names, p.name);
    }
    return CutList(std::move(names), bufferBytes);
}

std::vector<std::string> Profile::Keys(std::string_view section, size_t bufferBytes) const {
    std::vector<std::string> names;
    ForEachKey(m_lines, section, [&](size_t, const Parsed& p) {
        AddOnce(names, p.name);
        return true;
    });
    return CutList(std::move(names), bufferBytes);
}

bool Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || Trim(section).size() != section.size() || HasLineBreak(section) ||
        section.find(']') != std::string_view::npos)
        return false;
    if (key.empty() || Trim(key).size() != key.size() || HasLineBreak(key) ||
        key.find('=') != std::string_view::npos || key[0] == ';' || key[0] == '[')
        return false;
    if (HasLineBreak(value)) return false;
    const std::string encoded = Encode(value);

    bool replaced = false;
    ForEachKey(m_lines, section, [&](size_t i, const Parsed& p) {
        if (!EqualsNoCase(p.name, key)) return true;
        // Keep the key as written and the blanks around '='.
        std::string& text = m_lines[i].text;
        text = text.substr(0, p.valueStart) + encoded;
        replaced = true;
        return false;
    });
    if (replaced) return true;

    // The end of the section is its last line that is not blank or a comment, in its last
    // occurrence; comments and blank lines after it belong to what follows.
    size_t insertAfter = std::string::npos;
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Parsed p = ParseLine(m_lines[i].text);
        if (p.kind == Kind::Section) inSection = EqualsNoCase(p.name, section);
        if (inSection && p.kind != Kind::Blank && p.kind != Kind::Comment) insertAfter = i;
    }
    std::string keyLine = std::string(key) + "=" + encoded;
    if (insertAfter != std::string::npos) {
        if (m_lines[insertAfter].eol.empty()) m_lines[insertAfter].eol = m_eol;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAfter) + 1, Line{keyLine, m_eol});
        return true;
    }
    if (!m_lines.empty()) {
        if (m_lines.back().eol.empty()) m_lines.back().eol = m_eol;
        if (!Trim(m_lines.back().text).empty()) m_lines.push_back(Line{"", m_eol});
    }
    m_lines.push_back(Line{"[" + std::string(section) + "]", m_eol});
    m_lines.push_back(Line{keyLine, m_eol});
    return true;
}

bool Profile::Remove(std::string_view section, std::string_view key) {
    std::vector<size_t> hits;
    ForEachKey(m_lines, section, [&](size_t i, const Parsed& p) {
        if (EqualsNoCase(p.name, key)) hits.push_back(i);
        return true;
    });
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*it));
    return !hits.empty();
}

bool Profile::Save(std::string& error) const {
    if (m_path.empty()) {
        error = "the profile has no file";
        return false;
    }
    return WriteFileBytes(m_path, Text(), error);
}

std::string Profile::Text() const {
    std::string out = m_bom;
    for (const Line& l : m_lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

}  // namespace ov
