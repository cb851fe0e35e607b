/*
 * Turns records into tab-separated lines and back, and keeps them in a file that is only appended
 * to. JournalWriter::Write sends fields through JoinLine and Escape, while ReadJournal cuts the
 * file at line ends and sends each line through SplitLine and Unescape. Since Escape leaves no raw
 * tab or line end inside a field, the reading side can split on those two characters alone. Open
 * has to succeed before Write has any effect.
 */
#include "tools/soak/journal.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace soak {

namespace {

// Gives -1 for a character that is no hex digit. Lower case is read too, although Escape writes
// upper case.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string Escape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, the bytes of a multibyte character are negative and would pass the
        // < 0x20 test; the cast keeps them as they are. A tab (0x09) becomes "%09".
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || byte < 0x20 || byte == 0x7f) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept literally, so "5%" stays "5%".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty fields survive: "a", tab, tab, "b" gives three fields, and an empty line gives one
    // empty field.
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(Unescape(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::string JoinLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += '\t';
        line += Escape(fields[i]);
    }
    return line;
}

JournalWriter::~JournalWriter() {
    if (m_file) std::fclose(m_file);
}

bool JournalWriter::Open(const std::string& path, std::string& error) {
    m_file = std::fopen(path.c_str(), "a");
    if (!m_file) error = path + ": " + std::strerror(errno);
    return m_file != nullptr;
}

void JournalWriter::Write(const std::vector<std::string>& fields) {
    if (!m_file) return;
    const std::string line = JoinLine(fields) + "\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

bool ReadJournal(const std::string& path, int worker, std::vector<JournalLine>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    int number = 0;
    for (size_t end = all.find('\n'); end != std::string::npos; start = end + 1, end = all.find('\n', start)) {
        JournalLine line;
        line.worker = worker;
        line.number = ++number;
        line.text = all.substr(start, end - start);
        line.fields = SplitLine(line.text);
        lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace soak
