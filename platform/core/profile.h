// Reads and writes INI-style profile files with the platform's rules: sections and keys compare
// without regard to case (ASCII letters folded), values are trimmed, one pair of surrounding
// quotes is removed, lines starting with ';' are comments, the first occurrence of a key counts
// and a section written twice reads as one. Writing changes only the line it must, so comments,
// blank lines, unknown lines and the order of everything else survive a rewrite.
#pragma once
#include <cstddef>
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
    // line (line breaks, an empty name, '=' or ']' in a name, a key starting with ';' or '[').
    [[nodiscard]] bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line giving key in section; false when there was none.
    bool Remove(std::string_view section, std::string_view key);

    // Writes the text back to the file it was opened from, through a temporary file and a rename.
    [[nodiscard]] bool Save(std::string& error) const;
    // The current file text, byte for byte.
    std::string Text() const;
    const std::string& Path() const { return m_path; }

private:
    struct Line {
        std::string text;  // without its line ending
        std::string eol;   // "\r\n", "\n", or "" for a last line without one
    };

    std::string m_path;
    std::string m_bom;         // a leading UTF-8 byte-order mark, kept as it was
    std::string m_eol = "\n";  // the ending of the file's first line, used for new lines
    std::vector<Line> m_lines;
};

}  // namespace ov
