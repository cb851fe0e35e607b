/*
 * Supplies the engines with handle checks, bounded text output, configuration opening and text
 * comparison. Fold is the base of the comparison: Tokens splits its result, and TokenSimilarity
 * counts the tokens two texts share. The functions keep no state, and OpenConfig reports failures
 * through the ErrorState its caller passes.
 */
#include "outside/cleanse/common/cleanse_common.h"

#include <algorithm>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace ovc {

// The magic is read through the pointer, so a handle that is not null must point to readable
// memory.
const ParsedRecord* RecordOf(const void* handle, uint32_t magic) {
    const auto* record = static_cast<const ParsedRecord*>(handle);
    return record && record->magic == magic ? record : nullptr;
}

void CopyOut(char* buffer, std::string_view text) {
    if (!buffer) return;
    size_t n = 0;
    while (n < text.size()) {
        const size_t next = ov::NextChar(text, n);
        // Keeps a byte for the terminator: a two-byte character starting at byte 510 would end at
        // 512, past 511, and is left out whole.
        if (next > kTextSize - 1) break;
        n = next;
    }
    text.copy(buffer, n);
    buffer[n] = 0;
}

std::optional<ov::Profile> OpenConfig(const char* path, ErrorState& error, int number) {
    const std::string file = path ? path : "";
    if (file.empty() || !ov::FileExists(file)) {
        error.Set(number, "Configuration file not found", file);
        return std::nullopt;
    }
    std::string why;
    std::optional<ov::Profile> profile = ov::Profile::Open(file, why);
    if (!profile) error.Set(number, "Configuration file not readable", file + ": " + why);
    return profile;
}

std::string Fold(std::string_view text) {
    const std::string upper = ov::ToUpperFolding(text);
    std::string out;
    // Starting as true suppresses a leading blank. "O'Brien & Co." becomes "O'BRIEN CO".
    bool blank = true;
    for (size_t p = 0; p < upper.size(); p = ov::NextChar(upper, p)) {
        const bool keep = upper[p] == '\'' || ov::IsLetterOrDigitAt(upper, p);
        if (keep) {
            out.append(upper, p, ov::CharLength(upper, p));
            blank = false;
        } else if (!blank) {
            out += ' ';
            blank = true;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    for (std::string& token : ov::Split(Fold(text), ' '))
        if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

int TokenSimilarity(std::string_view a, std::string_view b) {
    std::vector<std::string> left = Tokens(a);
    std::vector<std::string> right = Tokens(b);
    if (left.empty() && right.empty()) return -1;
    if (left.empty() || right.empty()) return 0;
    size_t common = 0;
    // Each right token pairs once: "A A" against "A" shares one token and gives 200 * 1 / 3 = 66,
    // where counting it twice would pass 100.
    std::vector<bool> used(right.size(), false);
    for (const std::string& token : left)
        for (size_t i = 0; i < right.size(); ++i)
            if (!used[i] && right[i] == token) {
                used[i] = true;
                ++common;
                break;
            }
    return static_cast<int>(200 * common / (left.size() + right.size()));
}

}  // namespace ovc
