// Feeds arbitrary bytes, as the import file in the target's scratch folder, to the import's
// reading of its lines (COVImport::ScanImportFile and ReadLine, uiframe/dialogs), with a
// delimiter, quote, line end and header line count the data picks. Either the file is refused
// (no lines, or more than the import takes) and nothing is kept, or its lines are numbered from 1
// without a gap; each line's value count is its values'; a value (but one the file ends inside
// its quote) ends in neither a blank nor a CR; a line well formed after the first has at least the
// first line's values; only the last line may end without its line end or inside a quote. Walking the lines and their fields answers as the lines hold them.
// A table the data gives, written the way a spreadsheet writes it (every value quoted, quotes
// doubled, a CR LF or the line end after each line), reads back as that table.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/core/text.h"
#include "uiframe/exchange/import.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The import's statuses of a line.
constexpr uint16_t kWellFormed = 0;

bool Write(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The lines' invariants, and the walk through them.
void CheckLines(COVImport& import) {
    const size_t count = import.m_lines.size();
    Check(import.m_nLineCount == static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const COVImportLine& line = *import.m_lines[i];
        Check(line.m_nLineNumber == static_cast<int>(i + 1));
        Check(line.m_nValueCount == line.m_arrValues.size());
        if (i > 0 && line.m_nStatus == kWellFormed)
            Check(line.m_nValueCount >= static_cast<unsigned>(import.m_nColumnCount));
        if (i == 0) Check(import.m_nColumnCount == static_cast<int>(line.m_nValueCount));
        const bool endsFile = line.m_nStatus == OVMSG_IMPORT_NO_LINE_END || line.m_nStatus == OVMSG_IMPORT_OPEN_QUOTE;
        if (endsFile) Check(i + 1 == count);
        if (line.m_nStatus == OVMSG_IMPORT_EMPTY_LINE) Check(line.m_arrValues.empty());
        // A value that ends the file inside its quote is kept as it stands.
        if (line.m_nStatus != OVMSG_IMPORT_OPEN_QUOTE)
            for (const std::string& value : line.m_arrValues)
                if (!value.empty()) Check(value.back() != ' ' && value.back() != '\r');
    }
    // Walking the lines.
    if (!import.GotoFirstLine()) {
        Check(count == 0);
        return;
    }
    size_t at = 0;
    do {
        Check(import.CurrentLine() == import.m_lines[at].get());
        const COVImportLine& line = *import.m_lines[at];
        std::string value;
        for (unsigned k = 0; k <= line.m_nValueCount; ++k) {
            const int got = import.GetField(k, value);
            Check(got == (k < line.m_nValueCount ? 1 : 0));
            Check(got ? value == line.m_arrValues[k] : value.empty());
        }
        ++at;
    } while (import.GotoNextLine());
    Check(at == count);
    while (import.GotoPrevLine()) --at;
    Check(at == 1);
}

unsigned char PickByte(FuzzedDataProvider& in, const std::vector<unsigned char>& usual) {
    if (in.ConsumeBool()) return in.ConsumeIntegral<unsigned char>();
    return usual[in.ConsumeIntegralInRange<size_t>(0, usual.size() - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const std::string path = ovfuzz::ScratchFolder() + "/import.csv";
    COVImport import(nullptr, nullptr);
    import.m_strImportFileName = path;
    const unsigned char delimiter = PickByte(in, {',', ';', '\t', '|'});
    const unsigned char quote = PickByte(in, {'"', '\''});
    const unsigned char lineEnd = PickByte(in, {'\n', '\r'});
    import.m_nDelimiter = delimiter;
    import.m_nQuote = quote;
    import.m_nLineEnd = lineEnd;
    import.m_nHeaderLines = in.ConsumeIntegralInRange<int>(0, 2);
    const bool table = in.ConsumeBool();

    std::vector<std::vector<std::string>> rows;
    std::string bytes;
    const bool tableUsable = delimiter != quote && delimiter != lineEnd && quote != lineEnd && !IsWhite(delimiter) &&
                             !IsWhite(quote) && lineEnd == '\n';
    if (table && tableUsable) {
        // A table of values that read back as written: no leading white space (skipped before a
        // value), no trailing blank or CR (cut), no line end inside (a quoted line feed comes back
        // after a CR), and text a field can hold (no NUL, UTF-8: other values refuse the line).
        const size_t columns = in.ConsumeIntegralInRange<size_t>(1, 6);
        const size_t lines = in.ConsumeIntegralInRange<size_t>(1, 20);
        for (size_t r = 0; r < lines; ++r) {
            std::vector<std::string> row;
            for (size_t c = 0; c < columns; ++c) {
                std::string value = in.ConsumeRandomLengthString(24);
                std::erase(value, static_cast<char>(lineEnd));
                std::erase(value, '\r');
                std::erase(value, '\0');
                if (!ov::IsValidUtf8(value))
                    std::erase_if(value, [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
                while (!value.empty() && value.back() == ' ') value.pop_back();
                row.push_back(value);
            }
            rows.push_back(row);
            for (size_t c = 0; c < columns; ++c) {
                bytes += static_cast<char>(quote);
                for (char ch : row[c]) {
                    if (static_cast<unsigned char>(ch) == quote) bytes += static_cast<char>(quote);
                    bytes += ch;
                }
                bytes += static_cast<char>(quote);
                if (c + 1 < columns) bytes += static_cast<char>(delimiter);
            }
            bytes += in.ConsumeBool() ? "\r\n" : "\n";
        }
    } else {
        bytes = in.ConsumeRemainingBytesAsString();
    }
    Check(Write(path, bytes));

    const int scanned = import.ScanImportFile(nullptr, nullptr);
    if (!scanned) {
        Check(import.m_lines.empty());
        Check(import.m_nLineCount == 0);
        Check(rows.empty() || rows.size() > 2001);
        return 0;
    }
    Check(!import.m_lines.empty());
    CheckLines(import);
    if (!rows.empty()) {
        Check(import.m_lines.size() == rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const COVImportLine& line = *import.m_lines[r];
            Check(line.m_nStatus == kWellFormed);
            Check(line.m_arrValues == rows[r]);
        }
    }
    return 0;
}
