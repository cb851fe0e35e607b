/*
 * Holds an INI-style text whole and edits it in place, so comments, blank lines, key order and
 * line endings outlast a change. Index scans the text once and records where header and key lines
 * lie; lookups then binary-search lists sorted by name without case and read names and values
 * straight from the text. Since entries hold byte offsets, an edit that moves later lines must be
 * followed by Shift before those entries are read again. Headers of one name count as one section,
 * and the earliest of duplicate keys is the one read. Edits stay in memory until Save writes the
 * text to the path Open remembered.
 */
#include "platform/core/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace ov {

namespace {

// Other covers lines that cannot be understood, such as text without '='. They get no entry but
// stay in the text, so saving keeps them.
enum class Kind { Blank, Comment, Section, Key, Other };

// Offsets count from the start of the line, so they stay right when the line moves as a whole. For
// "  Foo = bar " the name is at 2 with size 3 and the value at 8 with size 3.
struct Parsed {
    Kind kind = Kind::Other;
    uint32_t nameStart = 0;
    uint32_t nameSize = 0;
    uint32_t valueStart = 0;
    uint32_t valueSize = 0;
};

// Reads one line, given without its line ending.
Parsed ParseLine(std::string_view text) {
    Parsed p;
    std::string_view t = TrimLeft(text);
    if (t.empty()) {
        p.kind = Kind::Blank;
        return p;
    }
    // The offsets below are 32 bits wide, so a longer line stays Other rather than getting
    // truncated positions.
    if (text.size() > UINT32_MAX) return p;
    std::string_view name;
    if (t[0] == ';') {
        p.kind = Kind::Comment;
        return p;
    }
    if (t[0] == '[') {
        // A header without its ']' names the rest of the line; text after the ']' is ignored.
        std::string_view inner = t.substr(1);
        p.kind = Kind::Section;
        name = Trim(inner.substr(0, inner.find(']')));
    } else if (size_t eq = t.find('='); eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
        // A line such as "=x" has nothing before its '=' and does not get here; it stays Other.
        p.kind = Kind::Key;
        name = Trim(t.substr(0, eq));
        // t is text without its leading blanks, so the difference in size is the indent, and
        // adding eq + 1 gives the position after '=' in the full line.
        size_t start = text.size() - t.size() + eq + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
        p.valueStart = static_cast<uint32_t>(start);
        // For "key=" the start equals the line's size and the size is 0, which leaves Set a valid
        // place to write a value.
        p.valueSize = static_cast<uint32_t>(TrimRight(text.substr(start)).size());
    } else {
        return p;
    }
    // The subtraction needs name to point into text itself, so the trimming helpers must return
    // views of the same characters, not copies.
    p.nameStart = static_cast<uint32_t>(name.data() - text.data());
    p.nameSize = static_cast<uint32_t>(name.size());
    return p;
}

// A line starting at start: where its text ends (before "\r\n" or "\n") and where the next
// line starts.
struct LineSpan {
    // On a last line without a newline both fields are the size of the text; Index tells by next >
    // textEnd whether a line has an ending.
    size_t textEnd;
    size_t next;
};

LineSpan SpanAt(std::string_view text, size_t start) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return {text.size(), text.size()};
    // The test nl > start keeps the '\r' check inside this line, and stops nl - 1 from wrapping
    // when the text begins with a newline.
    return {nl > start && text[nl - 1] == '\r' ? nl - 1 : nl, nl + 1};
}

// The start of the line holding the byte before pos.
size_t LineStartBefore(std::string_view text, size_t pos) {
    // Searching from pos - 2 steps over the newline at pos - 1 that ends the wanted line. In
    // "a\nb\n" with pos 4 the search begins at 2, finds the newline at 1 and gives 2, the start of
    // "b".
    size_t nl = pos >= 2 ? text.rfind('\n', pos - 2) : std::string_view::npos;
    return nl == std::string_view::npos ? 0 : nl + 1;
}

// Strips one pair of equal quotes at most. A lone quote character or a pair that does not match is
// left as it is.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The value as it must be written so that reading it gives it back unchanged.
std::string Encode(std::string_view value) {
    // Quotes are added where reading would trim or unquote the value. A value that is itself
    // quoted, "x", is written as ""x"", and reading takes off just the outer pair.
    bool quote = Trim(value).size() != value.size() || Unquote(value).size() != value.size();
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// A lone '\r' counts too, because at the end of a line SpanAt would take it as part of the line
// ending.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Drops a character left incomplete at the end by a byte cut.
std::string_view DropBrokenTail(std::string_view s) {
    // Walks back to the last byte that is not a UTF-8 continuation byte and reads from its high
    // bits how many bytes the character needs. For 'a' followed by E2 82, the lead E2 at 1 needs 3
    // bytes, 1 + 3 exceeds the size 3, and "a" remains.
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
    // Each name takes its size plus a terminator, and one more terminator closes the list.
    size_t needed = 1;
    for (const std::string& n : names) needed += n.size() + 1;
    if (needed <= bufferBytes) return names;
    // Two bytes are held back for the terminators that end the last name and the list. With "ab",
    // "cde" and 6 bytes, room is 4; "ab" leaves 1, and "cde" is cut to "c", filling the buffer as
    // ab\0c\0\0.
    size_t room = bufferBytes >= 2 ? bufferBytes - 2 : 0;
    std::vector<std::string> out;
    for (std::string& n : names) {
        if (room == 0) break;
        // The strict comparison leaves space for the terminator as well, so the subtraction cannot
        // wrap below zero. A name of exactly room bytes goes to the other branch, is kept whole
        // and ends the list.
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

}  // namespace

Profile Profile::FromText(std::string text) {
    Profile p;
    // The byte order mark is set aside so that a header on the first line is recognized and
    // offsets start at 0; Text puts it back.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        p.m_bom = text.substr(0, 3);
        text.erase(0, 3);
    }
    p.m_text = std::move(text);
    p.Index();
    return p;
}

std::optional<Profile> Profile::Open(const std::string& path, std::string& error) {
    struct stat st{};
    // A file that does not exist gives an empty profile that still knows its path, so a later Save
    // has somewhere to write. Other stat failures go on to ReadFileBytes, which decides the
    // outcome.
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        Profile empty;
        empty.m_path = path;
        return empty;
    }
    std::optional<std::string> bytes = ReadFileBytes(path, error);
    if (!bytes) return std::nullopt;
    Profile p = FromText(std::move(*bytes));
    p.m_path = path;
    return p;
}

// No path is set here, so Save on the result fails with an error.
Profile Profile::Parse(std::string_view text) { return FromText(std::string(text)); }

// Parses the line afresh from the current text; line must be the offset where a line starts, and
// the text must already hold its final content.
Profile::Entry Profile::ReadEntry(size_t line) const {
    Parsed p = ParseLine(std::string_view(m_text).substr(line, SpanAt(m_text, line).textEnd - line));
    return Entry{line, p.nameStart, p.nameSize, p.valueStart, p.valueSize};
}

// Entries are referred to by number. Nothing here erases from m_entries, so the numbers held in
// headers and sections stay valid; Remove merely unlists them.
uint32_t Profile::AddEntry(size_t line) {
    m_entries.push_back(ReadEntry(line));
    return static_cast<uint32_t>(m_entries.size() - 1);
}

// The view points into m_text, so it must not be used after the text changes.
std::string_view Profile::Name(uint32_t entry) const {
    const Entry& e = m_entries[entry];
    return std::string_view(m_text).substr(e.line + e.nameStart, e.nameSize);
}

std::string_view Profile::Value(uint32_t entry) const {
    const Entry& e = m_entries[entry];
    return TrimLeft(std::string_view(m_text).substr(e.line + e.valueStart, e.valueSize));
}

// One pass over the text: the header and key lines become entries, the headers of one name one
// section, and each section's keys are sorted by name for lookups.
void Profile::Index() {
    const std::string_view text(m_text);
    // Room for every line at once, so the lists grow once.
    size_t lines = 1;
    for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) ++lines;
    m_entries.reserve(lines);
    m_headers.reserve(lines);
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // key entry, header it follows
    keys.reserve(lines);
    bool eolSeen = false;
    for (size_t pos = 0; pos < text.size();) {
        LineSpan span = SpanAt(text, pos);
        // The first line ending found becomes the one that inserted lines get, even when later
        // lines use another.
        if (!eolSeen && span.next > span.textEnd) {
            m_eol = text.substr(span.textEnd, span.next - span.textEnd);
            eolSeen = true;
        }
        Parsed p = ParseLine(text.substr(pos, span.textEnd - pos));
        // Keys before the first header get no entry: lookups do not find them, yet they stay in
        // the text.
        if (p.kind == Kind::Section || (p.kind == Kind::Key && !m_headers.empty())) {
            m_entries.push_back(Entry{pos, p.nameStart, p.nameSize, p.valueStart, p.valueSize});
            auto entry = static_cast<uint32_t>(m_entries.size() - 1);
            if (p.kind == Kind::Section)
                m_headers.push_back(entry);
            else
                keys.emplace_back(entry, static_cast<uint32_t>(m_headers.size() - 1));
        }
        pos = span.next;
    }

    // The names folded to lower case once, so that they compare byte for byte as CompareNoCase
    // compares them; sorted by name, then by position, as a stable sort leaves them.
    const std::string folded = ToLower(text);
    // The views apply offsets of the original text to the folded copy, so ToLower must keep every
    // byte at its position.
    std::vector<std::string_view> names;
    names.reserve(m_entries.size());
    for (const Entry& e : m_entries) names.push_back(std::string_view(folded).substr(e.line + e.nameStart, e.nameSize));
    auto byName = [&names](uint32_t a, uint32_t b) {
        const int c = names[a].compare(names[b]);
        return c != 0 ? c < 0 : a < b;
    };
    const auto headers = static_cast<uint32_t>(m_headers.size());
    std::vector<uint32_t> order(headers);
    for (uint32_t h = 0; h < headers; ++h) order[h] = h;
    // Header entries grow with h, so the entry order is the order of h.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return byName(m_headers[a], m_headers[b]); });
    // Each header's first header of the same name, then the sections in order of appearance.
    std::vector<uint32_t> firstOfName(headers);
    // Equal names are neighbours in order, so each header can take over the result of the one
    // before it. For headers [A], [b], [a] the order is 0, 2, 1 and firstOfName becomes 0, 1, 0.
    for (size_t i = 0; i < order.size(); ++i) {
        bool same = i > 0 && names[m_headers[order[i]]] == names[m_headers[order[i - 1]]];
        firstOfName[order[i]] = same ? firstOfName[order[i - 1]] : order[i];
    }
    std::vector<uint32_t> sectionOf(headers);
    m_sections.reserve(headers);
    for (uint32_t h = 0; h < headers; ++h) {
        if (firstOfName[h] == h) {
            sectionOf[h] = static_cast<uint32_t>(m_sections.size());
            // The first header gives the section its name and place in the list; the last one
            // marks where Set adds new keys.
            m_sections.push_back(Section{m_headers[h], m_headers[h], {}});
        } else {
            // The first header of a name comes earlier in the file, so its section number is
            // already filled in.
            sectionOf[h] = sectionOf[firstOfName[h]];
            m_sections[sectionOf[h]].last = m_headers[h];
        }
    }
    m_byName.reserve(m_sections.size());
    for (uint32_t h : order)
        if (firstOfName[h] == h) m_byName.push_back(sectionOf[h]);
    std::vector<uint32_t> keyCount(m_sections.size());
    for (const auto& key : keys) ++keyCount[sectionOf[key.second]];
    for (size_t i = 0; i < m_sections.size(); ++i) m_sections[i].keys.reserve(keyCount[i]);
    for (const auto& [entry, header] : keys) m_sections[sectionOf[header]].keys.push_back(entry);
    // Each section's keys were added in file order, so their entries grow.
    for (Section& s : m_sections) std::sort(s.keys.begin(), s.keys.end(), byName);
}

// Gives the place where the name is or would be inserted, so callers looking for a section must
// still compare the name found there.
size_t Profile::SectionSlot(std::string_view section) const {
    auto it = std::lower_bound(m_byName.begin(), m_byName.end(), section, [this](uint32_t i, std::string_view name) {
        return CompareNoCase(Name(m_sections[i].first), name) < 0;
    });
    return static_cast<size_t>(it - m_byName.begin());
}

size_t Profile::SectionIndex(std::string_view section) const {
    size_t slot = SectionSlot(section);
    return slot < m_byName.size() && EqualsNoCase(Name(m_sections[m_byName[slot]].first), section) ? m_byName[slot]
                                                                                                 : kNone;
}

size_t Profile::KeySlot(const Section& s, std::string_view key) const {
    auto it = std::lower_bound(s.keys.begin(), s.keys.end(), key,
                               [this](uint32_t e, std::string_view name) { return CompareNoCase(Name(e), name) < 0; });
    return static_cast<size_t>(it - s.keys.begin());
}

// Returns a position within s.keys, not an entry number. Among duplicates it is the first in the
// file, because KeySlot finds the lower bound and equal names are sorted by position.
size_t Profile::KeyIndex(const Section& s, std::string_view key) const {
    size_t slot = KeySlot(s, key);
    return slot < s.keys.size() && EqualsNoCase(Name(s.keys[slot]), key) ? slot : kNone;
}

std::string Profile::Get(std::string_view section, std::string_view key, std::string_view def,
                         size_t maxChars) const {
    std::string value(def);
    if (size_t s = SectionIndex(section); s != kNone) {
        // A key that is present with an empty value replaces the default with an empty string.
        if (size_t k = KeyIndex(m_sections[s], key); k != kNone) value = Unquote(Value(m_sections[s].keys[k]));
    }
    size_t end = 0;
    // Steps by whole characters so the cut does not split one; with maxChars 2, "aéb" in UTF-8
    // keeps 3 bytes. The default is cut in the same way.
    for (size_t n = 0; n < maxChars && end < value.size(); ++n) end = NextChar(value, end);
    value.resize(end);
    return value;
}

bool Profile::Has(std::string_view section, std::string_view key) const {
    size_t s = SectionIndex(section);
    return s != kNone && KeyIndex(m_sections[s], key) != kNone;
}

bool Profile::HasSection(std::string_view section) const { return SectionIndex(section) != kNone; }

std::vector<std::string> Profile::Sections(size_t bufferBytes) const {
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const Section& s : m_sections) names.emplace_back(Name(s.first));
    return CutList(std::move(names), bufferBytes);
}

std::vector<std::string> Profile::Keys(std::string_view section, size_t bufferBytes) const {
    std::vector<std::string> names;
    if (size_t s = SectionIndex(section); s != kNone) {
        // The first entry of each name, in file order.
        const std::vector<uint32_t>& keys = m_sections[s].keys;
        std::vector<uint32_t> firsts;
        for (size_t i = 0; i < keys.size(); ++i)
            if (i == 0 || !EqualsNoCase(Name(keys[i]), Name(keys[i - 1]))) firsts.push_back(keys[i]);
        // Entry numbers stop following the file once Set has added lines in the middle, so the
        // line offsets are compared instead.
        std::sort(firsts.begin(), firsts.end(),
                  [this](uint32_t a, uint32_t b) { return m_entries[a].line < m_entries[b].line; });
        names.reserve(firsts.size());
        for (uint32_t e : firsts) names.emplace_back(Name(e));
    }
    return CutList(std::move(names), bufferBytes);
}

// The offset from refers to the text before the change, and delta is negative when text was
// removed.
void Profile::Shift(size_t from, ptrdiff_t delta) {
    for (Entry& e : m_entries)
        if (e.line >= from) e.line = static_cast<size_t>(static_cast<ptrdiff_t>(e.line) + delta);
}

uint32_t Profile::InsertLine(size_t at, std::string_view text) {
    m_text.insert(at, std::string(text) + m_eol);
    // The shift must come before AddEntry, or the new entry, which starts at the same offset,
    // would be moved as well. The caller has to list the returned entry in m_headers or in a
    // section's keys.
    Shift(at, static_cast<ptrdiff_t>(text.size() + m_eol.size()));
    return AddEntry(at);
}

// Comments and blank lines after the section's last line belong to what follows.
size_t Profile::SectionEnd(const Section& s) const {
    const size_t header = m_entries[s.last].line;
    // The binary search needs m_headers in file order, which holds because Set adds new headers at
    // the end of the text.
    auto next = std::upper_bound(m_headers.begin(), m_headers.end(), header,
                                 [this](size_t line, uint32_t h) { return line < m_entries[h].line; });
    size_t pos = next == m_headers.end() ? m_text.size() : m_entries[*next].line;
    // In "[a]\nx=1\n\n; note\n[b]\n" the walk starts at 16, passes the comment at 9 and the blank
    // line at 8, and stops there, so a new key goes right below x=1. The header line itself ends
    // the walk in a section without keys.
    while (pos > header) {
        size_t start = LineStartBefore(m_text, pos);
        std::string_view t = TrimLeft(std::string_view(m_text).substr(start, pos - start));
        if (!t.empty() && t[0] != ';') break;
        pos = start;
    }
    return pos;
}

bool Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // The names refused here and below would not read back as given: outer blanks are trimmed, ']'
    // or '=' ends the name early, and a key starting with ';' or '[' would be a comment or a
    // header. All refusals come before the first change to the text, so false means nothing was
    // altered.
    if (section.empty() || Trim(section).size() != section.size() || HasLineBreak(section) ||
        section.find(']') != std::string_view::npos)
        return false;
    if (key.empty() || Trim(key).size() != key.size() || HasLineBreak(key) ||
        key.find('=') != std::string_view::npos || key[0] == ';' || key[0] == '[')
        return false;
    if (HasLineBreak(value)) return false;
    const std::string encoded = Encode(value);
    const std::string keyLine = std::string(key) + "=" + encoded;
    if (section.size() + 2 > kMaxLine || keyLine.size() > kMaxLine) return false;

    size_t s = SectionIndex(section);
    if (s != kNone) {
        Section& sec = m_sections[s];
        if (size_t k = KeyIndex(sec, key); k != kNone) {
            // Keep the key as written and the blanks around '='.
            const uint32_t entry = sec.keys[k];
            const size_t line = m_entries[entry].line;
            const size_t from = line + m_entries[entry].valueStart;
            const size_t end = SpanAt(m_text, line).textEnd;
            // The existing line may have an indent or wider blanks around '=', so its real length
            // is checked rather than that of keyLine.
            if (from - line + encoded.size() > kMaxLine) return false;
            m_text.replace(from, end - from, encoded);
            // Starting at line + 1 leaves this entry in place and moves the later ones. Changing
            // "Foo = bar" to "x" replaces bytes 6 to 9 and shifts by -2.
            Shift(line + 1, static_cast<ptrdiff_t>(encoded.size()) - static_cast<ptrdiff_t>(end - from));
            m_entries[entry] = ReadEntry(line);
            return true;
        }
        size_t at = SectionEnd(sec);
        // An unfinished last line must be ended first, or the new key would be joined to it. No
        // entry starts at the end of the text, so no shift is needed.
        if (at == m_text.size() && m_text.back() != '\n') {
            m_text += m_eol;
            at = m_text.size();
        }
        // No key of this name exists here, so inserting at its lower bound keeps the list sorted.
        const size_t slot = KeySlot(sec, key);
        sec.keys.insert(sec.keys.begin() + static_cast<ptrdiff_t>(slot), InsertLine(at, keyLine));
        return true;
    }

    // Puts a blank line before the new section unless one is there already or the text is empty.
    // With "\n" endings, "x=1" becomes "x=1\n\n[s]\nk=v\n".
    if (!m_text.empty()) {
        if (m_text.back() != '\n') m_text += m_eol;
        size_t last = LineStartBefore(m_text, m_text.size());
        if (!Trim(std::string_view(m_text).substr(last)).empty()) m_text += m_eol;
    }
    const uint32_t header = InsertLine(m_text.size(), "[" + std::string(section) + "]");
    const uint32_t entry = InsertLine(m_text.size(), keyLine);
    m_headers.push_back(header);
    m_sections.push_back(Section{header, header, {entry}});
    m_byName.insert(m_byName.begin() + static_cast<ptrdiff_t>(SectionSlot(section)),
                    static_cast<uint32_t>(m_sections.size() - 1));
    return true;
}

// Takes out every duplicate of the key, since otherwise the next one would become the value Get
// returns. The header stays, so HasSection is still true for a section left without keys.
bool Profile::Remove(std::string_view section, std::string_view key) {
    size_t s = SectionIndex(section);
    if (s == kNone) return false;
    std::vector<uint32_t>& keys = m_sections[s].keys;
    size_t first = KeyIndex(m_sections[s], key);
    if (first == kNone) return false;
    size_t end = first;
    while (end < keys.size() && EqualsNoCase(Name(keys[end]), key)) ++end;
    std::vector<size_t> lines;
    for (size_t i = first; i < end; ++i) lines.push_back(m_entries[keys[i]].line);
    keys.erase(keys.begin() + static_cast<ptrdiff_t>(first), keys.begin() + static_cast<ptrdiff_t>(end));
    // From the last line up, so the earlier ones stay where they are.
    std::sort(lines.rbegin(), lines.rend());
    for (size_t line : lines) {
        size_t next = SpanAt(m_text, line).next;
        m_text.erase(line, next - line);
        // Shift takes the old offset of the following line, so entries from there on move down by
        // the length of the erased line, ending included.
        Shift(next, -static_cast<ptrdiff_t>(next - line));
    }
    return true;
}

bool Profile::Save(std::string& error) const {
    if (m_path.empty()) {
        error = "the profile has no file";
        return false;
    }
    return WriteFileBytes(m_path, Text(), error);
}

// Without edits this gives back exactly the bytes the profile was made from.
std::string Profile::Text() const { return m_bom + m_text; }

}  // namespace ov
