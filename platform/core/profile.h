// Reads and writes INI-style profile files with the platform's rules: sections and keys compare
// without regard to case (ASCII letters folded), values are trimmed, one pair of surrounding
// quotes is removed, lines starting with ';' are comments, the first occurrence of a key counts
// and a section written twice reads as one. Writing changes only the line it must, so comments,
// blank lines, unknown lines and the order of everything else survive a rewrite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class Profile {
public:
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    Profile() = default;

    // The profile in path; a missing file reads as empty (and is created by Save). nullopt, with
    // error set, when the file exists but cannot be read.
    [[nodiscard]] static std::optional<Profile> Open(const std::string& path, std::string& error);
    // A profile from text, bound to no file.
    static Profile Parse(std::string_view text);

    // The value of key in section, or def when either is missing. The result is cut to its first
    // maxChars characters, as a read into a buffer of maxChars + 1 characters would be.
    std::string Get(std::string_view section, std::string_view key, std::string_view def = {},
                    size_t maxChars = kNoLimit) const;
    bool Has(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

    // Names in file order, each once (first spelling). With a byte limit the list is cut as a
    // read of NUL-separated names into a buffer of that many bytes would be: the names that fit,
    // then what fits of the next one.
    std::vector<std::string> Sections(size_t bufferBytes = kNoLimit) const;
    std::vector<std::string> Keys(std::string_view section, size_t bufferBytes = kNoLimit) const;

    // Replaces the first occurrence of key in place, or adds it at the end of its section, or adds
    // the section at the end of the file. Values that would not read back unchanged (outer blanks,
    // outer quotes) are written quoted. False when a name or the value cannot be written as one
    // line (line breaks, an empty name, '=' or ']' in a name, a key starting with ';' or '[', a
    // line of 4 GiB or more).
    [[nodiscard]] bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line giving key in section; false when there was none.
    bool Remove(std::string_view section, std::string_view key);

    // Writes the text back to the file it was opened from, through a temporary file and a rename.
    [[nodiscard]] bool Save(std::string& error) const;
    // The current file text, byte for byte.
    std::string Text() const;
    const std::string& Path() const { return m_path; }

private:
    // A section header or key line. Everything else (blank lines, comments, other text) lives only
    // in m_text. Positions inside the line are 32-bit: a line of 4 GiB or more is read as other text.
    struct Entry {
        size_t line;          // where the line starts in m_text
        uint32_t nameStart;   // the trimmed name, from the line's start
        uint32_t nameSize;
        uint32_t valueStart;  // keys: the value's text after '=' and its blanks
        uint32_t valueSize;   // up to the line's last non-blank; quotes still on
    };
    struct Section {
        uint32_t first;              // header entry of the first occurrence (the spelling)
        uint32_t last;               // header entry of the last occurrence (where keys are added)
        std::vector<uint32_t> keys;  // key entries of every occurrence, by name, then in file order
    };

    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kMaxLine = UINT32_MAX;

    static Profile FromText(std::string text);
    void Index();
    // The entry of the line starting at line, and the same added to m_entries.
    Entry ReadEntry(size_t line) const;
    uint32_t AddEntry(size_t line);
    std::string_view Name(uint32_t entry) const;
    std::string_view Value(uint32_t entry) const;
    // Where the name is or would go in m_byName and in a section's keys.
    size_t SectionSlot(std::string_view section) const;
    size_t KeySlot(const Section& s, std::string_view key) const;
    // The section's index in m_sections, and the position in its keys of the first entry of key.
    size_t SectionIndex(std::string_view section) const;
    size_t KeyIndex(const Section& s, std::string_view key) const;
    // The end of the section's last line that is not blank or a comment, after its line ending.
    size_t SectionEnd(const Section& s) const;
    // Inserts a line at a line start and reads it; moves the entries of the lines after it.
    uint32_t InsertLine(size_t at, std::string_view text);
    // Moves the entries of lines starting at or after from by delta bytes.
    void Shift(size_t from, ptrdiff_t delta);

    std::string m_path;
    std::string m_bom;         // a leading UTF-8 byte-order mark, kept as it was
    std::string m_eol = "\n";  // the ending of the file's first line, used for new lines
    std::string m_text;        // the file after its byte-order mark, byte for byte
    std::vector<Entry> m_entries;      // lines added later go at the end; removed ones stay unused
    std::vector<uint32_t> m_headers;   // header entries in file order
    std::vector<Section> m_sections;   // in order of first appearance
    std::vector<uint32_t> m_byName;    // indices into m_sections, by name
};

}  // namespace ov
