/*
 * Keeps two name-value tables for the life of the process and replaces "$(NAME)" tokens in texts
 * and template files with values from the first of them. The exported setters, getters and
 * listings each work on one of the shared tables, while ExpandString and ExpandFile2 both go
 * through ExpandText, which runs a fresh Expansion for each text or line. A key must be set before
 * the expansion that needs it. Results are 0 for success, 1 for a refusal and an errno value for a
 * failed file operation.
 */
#include "tools/setupfmt/setupfmt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/setupfmt/setupfmt_internal.h"

namespace setupfmt {

namespace {

// A name-value table searched in insertion order; names are kept as given (an expansion key's
// with its delimiters: "$(TARGETDIR)").
class Table {
public:
    explicit Table(size_t limit) : m_limit(limit) {}

    using Entry = std::pair<std::string, std::string>;

    // The first entry whose name begins with name, compared byte by byte over name's length.
    const Entry* Find(std::string_view name) const {
        // substr stops at the stored name's end, so a longer name never matches. An empty name
        // matches the first entry.
        for (const Entry& entry : m_entries)
            if (std::string_view(entry.first).substr(0, name.size()) == name) return &entry;
        return nullptr;
    }
    int Set(const char* name, const char* value) {
        // This comes before the search, so a full table also refuses a new value for a name it
        // already holds.
        if (m_entries.size() >= m_limit) return 1;
        const std::string_view n = name ? name : "";
        if (Entry* entry = const_cast<Entry*>(Find(n))) {
            entry->second = value ? value : "";
            return 0;
        }
        m_entries.emplace_back(std::string(n), value ? value : "");
        return 0;
    }
    // An unknown name is no error: the result is 0 with out empty. A value that does not fit gives
    // 1, also with out empty.
    int Get(const char* name, char* out, size_t size) const {
        if (!out || size == 0) return 1;
        out[0] = '\0';
        const auto* entry = Find(name ? name : "");
        if (!entry) return 0;
        if (entry->second.size() + 1 > size) return 1;
        std::memcpy(out, entry->second.c_str(), entry->second.size() + 1);
        return 0;
    }
    std::string Lines() const {
        std::string text;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const auto& [name, value] = m_entries[i];
            // The 32 spare bytes cover the number, the separators, the line feed and the final
            // zero: at most 10 + 2 + 3 + 1 + 1 = 17.
            std::vector<char> line(name.size() + value.size() + 32);
            std::snprintf(line.data(), line.size(), "%4d. %s = %s\n", static_cast<int>(i + 1), name.c_str(), value.c_str());
            text += line.data();
        }
        return text;
    }
    bool Empty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }

private:
    size_t m_limit;
    std::vector<std::pair<std::string, std::string>> m_entries;
};

Table& Keys() {
    static Table table(100);
    return table;
}

Table& Assocs() {
    static Table table(40);
    return table;
}

int Show(const Table& table, const char* title) {
    if (table.Empty()) return 0;
    std::printf("%s\n%s", title, table.Lines().c_str());
    std::fflush(stdout);
    return 0;
}

int Print(const Table& table, const char* path) {
    std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) return path ? errno : EINVAL;
    const std::string text = table.Lines();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Taken before fclose, which may change errno. A write error takes precedence over a later
    // close error.
    const int writeError = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) return errno;
    return writeError;
}

// One expansion: its replacements so far, shared by the parts an unknown token splits it into.
class Expansion {
public:
    explicit Expansion(bool doubling) : m_doubling(doubling) {}

    // The expanded text, or nullopt when it is refused.
    std::optional<std::string> Expand(std::string text) {
        for (;;) {
            if (text.size() >= kWorkArea) return std::nullopt;
            const size_t open = text.find("$(");
            const size_t close = open == std::string::npos ? open : text.find(')', open + 2);
            if (close == std::string::npos) return text;
            // The innermost token: the last "$(" before that ")".
            const size_t start = text.rfind("$(", close);
            // In "$(A$(B))" the first ")" is at 6 and the last "$(" before it at 3, so "$(B)" is
            // looked up first. If its value is x, the next pass finds "$(Ax)".
            const std::string_view token = std::string_view(text).substr(start, close + 1 - start);
            const auto* key = Keys().Find(token);
            if (!key) {
                // An unknown token stays as it is and must not be found again, so only the text on
                // either side is expanded. With "$(C)" unknown, "$(A$(C))" splits into "$(A" and
                // ")" and comes back unchanged.
                std::optional<std::string> before = Expand(text.substr(0, start));
                if (!before) return std::nullopt;
                std::optional<std::string> after = Expand(text.substr(close + 1));
                if (!after) return std::nullopt;
                std::string whole = *before + std::string(token) + *after;
                if (whole.size() >= kWorkArea) return std::nullopt;
                return whole;
            }
            // The size limit alone would not stop a key whose value is its own token, since that
            // text never grows.
            if (++m_replacements > kMaxReplacements) return std::nullopt;
            std::string next = text.substr(0, start);
            // UTF-8: no byte of a multi-byte character is a backslash, so doubling every
            // backslash byte keeps the characters whole.
            for (char c : key->second) {
                next += c;
                if (m_doubling && c == '\\') next += c;
                if (next.size() >= kWorkArea) return std::nullopt;
            }
            next.append(text, close + 1);
            text = std::move(next);
        }
    }

private:
    bool m_doubling;
    int m_replacements = 0;
};

}  // namespace

bool ExpandText(std::string& text, bool doubling) {
    std::optional<std::string> expanded = Expansion(doubling).Expand(text);
    if (!expanded) return false;
    text = std::move(*expanded);
    return true;
}

void ClearTables() {
    Keys().Clear();
    Assocs().Clear();
}

}  // namespace setupfmt

extern "C" {

int SetExpansionKey(const char* name, const char* value) { return setupfmt::Keys().Set(name, value); }
int GetExpansionKey(const char* name, char* out, size_t size) { return setupfmt::Keys().Get(name, out, size); }
int SetAssoc(const char* name, const char* value) { return setupfmt::Assocs().Set(name, value); }
int GetAssoc(const char* name, char* out, size_t size) { return setupfmt::Assocs().Get(name, out, size); }

int ShowKeys(void) { return setupfmt::Show(setupfmt::Keys(), "Expansion Keys"); }
int ShowAssocs(void) { return setupfmt::Show(setupfmt::Assocs(), "Assocs"); }
int PrintKeys(const char* path) { return setupfmt::Print(setupfmt::Keys(), path); }
int PrintAssocs(const char* path) { return setupfmt::Print(setupfmt::Assocs(), path); }

int ExpandString(char* text, size_t size, int doubling) {
    if (!text || size == 0) return 1;
    const size_t length = strnlen(text, size);
    if (length == size) return 1;  // not terminated within its buffer
    std::string expanded(text, length);
    // The caller's text is overwritten only once the whole result and its final zero are known to
    // fit.
    if (!setupfmt::ExpandText(expanded, doubling != 0) || expanded.size() + 1 > size) return 1;
    std::memcpy(text, expanded.c_str(), expanded.size() + 1);
    return 0;
}

int ExpandFile2(const char* templatePath, const char* outputPath, int doubling) {
    if (!templatePath || !outputPath) return EINVAL;
    std::FILE* in = std::fopen(templatePath, "rb");
    if (!in) return errno;
    // Opened after the template, so a missing template leaves an earlier output file as it was.
    std::FILE* out = std::fopen(outputPath, "wb");
    if (!out) {
        const int error = errno;
        std::fclose(in);
        return error;
    }
    int result = 0;
    std::string line;
    // Each line with its line feed; a last line without one is a line too.
    auto writeLine = [&] {
        // The line feed counts: 1022 characters and a line feed pass, 1023 and a line feed are
        // refused.
        if (line.size() >= setupfmt::kWorkArea || !setupfmt::ExpandText(line, doubling != 0)) return 1;
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return errno ? errno : EIO;
        line.clear();
        return 0;
    };
    char block[setupfmt::kWorkArea];
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, in);
        // A line may run across blocks, so it is kept between reads. One without a line feed is
        // refused at 1024 bytes instead of growing on.
        for (size_t i = 0; i < n && result == 0; ++i) {
            line += block[i];
            if (block[i] == '\n') result = writeLine();
            else if (line.size() >= setupfmt::kWorkArea) result = 1;
        }
        if (result != 0) break;
        if (n < sizeof block) {
            if (std::ferror(in)) result = errno ? errno : EIO;
            break;
        }
    }
    if (result == 0 && !line.empty()) result = writeLine();
    std::fclose(in);
    // Buffered data may be written only at the close, so a failure here counts as a failed write.
    if (std::fclose(out) != 0 && result == 0) result = errno ? errno : EIO;
    if (result != 0) std::remove(outputPath);
    return result;
}

}  // extern "C"
