// Feeds arbitrary bytes, as a file of the target's scratch folder, to the line reader of text
// files (COVTextFile, datamgr/repository). The lines it gives are the file's lines as its rules
// make them: CR, LF or both end a line, leading blanks go, trailing ones are cut, empty lines and
// those whose first character is "/" are skipped, a line keeps at most kMaxLength bytes; a line
// pushed back is given again. Read by code point, the file gives its UTF-8 characters, a stray
// byte as itself, and ends where the bytes end (or inside a character cut short).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datamgr/repository/text_file.h"
#include "fuzz/scratch_folder.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool IsLeadingBlank(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; }

// The lines the rules make of bytes, each as the reader's C string shows it (up to a NUL).
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", at);
        const std::string raw = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        std::string line;
        size_t lastAboveBlank = std::string::npos;
        for (unsigned char c : raw) {
            if (line.empty() && IsLeadingBlank(c)) continue;
            if (line.size() >= COVTextLine::kMaxLength) break;
            line.push_back(static_cast<char>(c));
            if (c > 32) lastAboveBlank = line.size();
        }
        if (lastAboveBlank != std::string::npos) line.resize(lastAboveBlank);
        if (line.empty() || line[0] == '/') continue;
        lines.push_back(line.substr(0, line.find('\0')));
    }
    return lines;
}

// The code points of bytes as the reader decodes them; false when the end falls inside one.
std::vector<char32_t> CodePoints(const std::string& bytes, bool& complete) {
    std::vector<char32_t> out;
    complete = true;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i++]);
        const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        char32_t value = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : extra == 3 ? (b & 0x07) : b;
        if (i + size_t(extra) > bytes.size()) {
            complete = false;
            break;
        }
        for (int k = 0; k < extra; ++k) value = (value << 6) | (static_cast<unsigned char>(bytes[i++]) & 0x3F);
        out.push_back(value);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const unsigned pushBackEvery = in.ConsumeIntegralInRange<unsigned>(0, 4);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    static const std::string path = ovfuzz::ScratchFolder() + "/text.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);

    const std::vector<std::string> expected = Lines(bytes);
    COVTextFile reader;
    Check(reader.Open(path.c_str()) == 1);
    Check(reader.GetLength() == bytes.size());
    size_t count = 0;
    for (const char* line = reader.GetNextLine(); line; line = reader.GetNextLine()) {
        Check(count < expected.size());
        Check(std::string(line) == expected[count]);
        Check(std::string(reader.GetCurrentLine()) == expected[count]);
        if (pushBackEvery && count % pushBackEvery == 0) {
            reader.UnGetLine();
            const char* again = reader.GetNextLine();
            Check(again && std::string(again) == expected[count]);
        }
        ++count;
        Check(reader.GetPosition() <= reader.GetLength());
    }
    Check(count == expected.size());
    Check(reader.GetNextLine() == nullptr);

    bool complete = false;
    const std::vector<char32_t> points = CodePoints(bytes, complete);
    Check(reader.Open(path.c_str()) == 1);
    size_t n = 0;
    for (char32_t c = 0; reader.GetNext(c); ++n) {
        Check(n < points.size());
        Check(c == points[n]);
    }
    Check(n == points.size());
    reader.Close();
    Check(reader.GetNextLine() == nullptr);
    return 0;
}
