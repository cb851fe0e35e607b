// What the three cleansing engines share: the parsed record an address or name handle begins
// with (the match engine reads it from the handle it is given), the error state each entry
// leaves behind, the folding of text into tokens, and the token similarity of two texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/profile.h"

namespace ovc {

// The engines' text buffers hold this many characters with the terminator.
inline constexpr size_t kTextSize = 512;

enum Field : int { First, Middle, Last, Title, Suffix, Firm, Street, City, State, Zip, Zip4, FieldCount };

// The start of every address and name handle.
struct ParsedRecord {
    static constexpr uint32_t kAddressMagic = 0x4F564341;  // "OVCA"
    static constexpr uint32_t kNameMagic = 0x4F56434E;     // "OVCN"
    uint32_t magic = 0;
    bool parsed = false;
    std::string fields[FieldCount];
};

// The record behind a handle when it is one of the kind, else null.
const ParsedRecord* RecordOf(const void* handle, uint32_t magic);

// The last error of an engine: 0 for none.
struct ErrorState {
    int number = 0;
    std::string message;
    std::string info;
    void Clear() { *this = ErrorState(); }
    void Set(int n, std::string m, std::string i) {
        number = n;
        message = std::move(m);
        info = std::move(i);
    }
};

// Copies text into an engine buffer of kTextSize characters (cut on a character boundary).
void CopyOut(char* buffer, std::string_view text);

// The configuration file: nullopt with error set when it is missing or unreadable.
std::optional<ov::Profile> OpenConfig(const char* path, ErrorState& error, int number);

// Upper case, every character that is neither a letter nor a digit (nor an apostrophe) a blank,
// blanks collapsed.
std::string Fold(std::string_view text);
std::vector<std::string> Tokens(std::string_view text);
// The share of tokens the two texts have in common, 0 to 100 (both empty: -1, nothing to say).
int TokenSimilarity(std::string_view a, std::string_view b);

}  // namespace ovc
