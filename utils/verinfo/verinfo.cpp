#include "utils/verinfo/verinfo.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"

namespace {

constexpr size_t kVersionResultSize = 104;
constexpr size_t kLanguageResultSize = 124;
constexpr size_t kOtherLanguageSize = 100;

char g_szVersion[kVersionResultSize];
char g_szVersionLang[kLanguageResultSize];

// Copies text into buf, cut to fit with its terminating NUL.
void CopyCut(char* buf, size_t size, std::string_view text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

std::string NormaliseLanguage(const char* language) {
    if (!language || !*language) return "ENU";
    return ov::ToUpper(language);
}

// "<ProductVersion> " of the version block of verrespack.<language>, or "Missing <file name>".
std::string ReadVersionText(const std::string& language) {
    const std::string fileName = "verrespack." + language;
    const std::string missing = "Missing " + fileName;
    // Only a real language code becomes part of a file name.
    if (!ov::IsValidLanguageCode(language)) return missing;
    std::string error;
    std::unique_ptr<ov::Library> library = ov::Library::Load(fileName, error);
    if (!library) return missing;
    using TableFn = const ov::StringTable* (*)();
    auto tableFn = library->EntryAs<TableFn>("OVResourceTable");
    const ov::StringTable* table = tableFn ? tableFn() : nullptr;
    if (!table || !table->version || !table->version->productVersion ||
        !*table->version->productVersion)
        return missing;
    // Copied out before the library goes away with its texts.
    return std::string(table->version->productVersion) + " ";
}

}  // namespace

extern "C" const char* VersionString(const char* language) {
    const std::string lang = NormaliseLanguage(language);
    std::string result = ReadVersionText("ENU");
    if (!ov::EqualsNoCase(lang, "ENU")) {
        char other[kOtherLanguageSize];
        CopyCut(other, sizeof other, ReadVersionText(lang));
        const char* tail = std::strchr(other, ' ');
        result += tail ? tail : other;
    }
    CopyCut(g_szVersion, sizeof g_szVersion, result);
    return g_szVersion;
}

extern "C" const char* VersionOnlyString(const char* language) {
    VersionString(language);
    if (char* blank = std::strchr(g_szVersion, ' ')) *blank = '\0';
    return g_szVersion;
}

extern "C" const char* VersionStringLang(const char* language) {
    CopyCut(g_szVersionLang, sizeof g_szVersionLang, ReadVersionText(NormaliseLanguage(language)));
    return g_szVersionLang;
}
