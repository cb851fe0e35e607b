// Feeds arbitrary bytes, as a file of the target's scratch folder, to the reader of the compiled
// repository (COVCdf, datamgr/repository; the seeds are small compiled repositories). A file it
// refuses fails Open (26971 for its header and directory; 26969, 26972 or 26974 for its version
// and compile records) and leaves the reader closed; one it opens is walked whole: every
// type, every object of it, each object's symbols until its end or its failure (26973, which
// stays until the next object), its bytes as a binary object, the header records (their texts
// end inside their fields) and symbol numbers within and past the count. The version lookup
// (GetQMFInfo) answers as the version record says. A file that opens for update is written back
// at Close and reads again as it read before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "datamgr/repository/cdf.h"
#include "fuzz/scratch_folder.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr size_t kMaxObjects = 256;
constexpr size_t kMaxSymbols = 4096;

bool Write(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// What an object reads as: its symbols (a failure ends them with its status) and its bytes.
struct Object {
    std::vector<std::string> symbols;
    uint16_t endStatus = 0;
    std::string bytes;
    uint16_t bytesStatus = 0;
    bool operator==(const Object&) const = default;
};
using Content = std::map<std::pair<std::string, std::string>, Object>;

bool TextEndsInside(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// complete: no object or symbol was left out for the caps.
Content Walk(COVCdf& cdf, bool& complete) {
    Content content;
    complete = true;
    std::vector<std::string> types;
    std::string type;
    for (int first = 1; cdf.EnumTypes(first, type); first = 0) types.push_back(type);
    size_t objects = 0;
    for (const std::string& t : types) {
        std::string name;
        for (int first = 1; cdf.EnumObjects(first, t, name); first = 0, ++objects) {
            if (objects == kMaxObjects) {
                complete = false;
                break;
            }
            Object object;
            if (cdf.OpenObj(name, t) == 0) {
                std::string value;
                while (!cdf.AtObjEnd() && object.symbols.size() < kMaxSymbols) {
                    if (uint16_t status = cdf.GetNextProp(value)) {
                        object.endStatus = status;
                        Check(status == 26973);
                        // The failure stays until the next object.
                        Check(cdf.GetNextProp(value) == 26973);
                        Check(cdf.AtObjEnd());
                        break;
                    }
                    object.symbols.push_back(value);
                }
                if (object.symbols.size() == kMaxSymbols) complete = false;
                cdf.CloseObj();
            }
            object.bytesStatus = cdf.LoadBLOB(name, t, object.bytes);
            Check(object.bytesStatus == 0 || (object.bytesStatus == 26973 && object.bytes.empty()));
            content[{t, name}] = std::move(object);
        }
    }
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ovfuzz::ScratchFolder() + "/repository.rep";
    static const std::string copy = ovfuzz::ScratchFolder() + "/copy.rep";
    Check(Write(path, data, size));

    COVCdf cdf;
    if (uint16_t status = cdf.OpenRead(path)) {
        Check(status == 26971 || status == 26969 || status == 26972 || status == 26974);
        Check(!cdf.IsOpen());
        char buffer[16];
        Check(GetQMFInfo(path.c_str(), buffer, sizeof buffer) == -1);
        return 0;
    }
    Check(cdf.IsOpen());
    bool complete = false;
    const Content content = Walk(cdf, complete);
    const COVCdfVersionInfo* version = nullptr;
    if (cdf.GetVersionInfo(version)) {
        Check(TextEndsInside(version->m_firstText, sizeof version->m_firstText));
        Check(TextEndsInside(version->m_versionText, sizeof version->m_versionText));
    }
    const COVCdfCompileInfo* compile = nullptr;
    for (int which = 0; which < 2; ++which) {
        if (!(which ? cdf.GetIncrementalCompileInfo(compile) : cdf.GetFullCompileInfo(compile))) continue;
        Check(TextEndsInside(compile->m_text1, sizeof compile->m_text1));
        Check(TextEndsInside(compile->m_text4, sizeof compile->m_text4));
    }
    for (int number : {0, 1, cdf.GetSymbolCount() - 1, cdf.GetSymbolCount(), 65535})
        if (number >= cdf.GetSymbolCount() && number <= 65535) Check(cdf.GetSymbol(static_cast<uint16_t>(number)).empty());
    CStringArray denorm;
    cdf.GetDenormTables(denorm);
    std::map<std::string, CStringArray> extension;
    cdf.GetExtensionTables(extension);
    char expected[129] = {};
    if (version) std::strncpy(expected, version->m_versionText, 128);
    Check(cdf.Close() == 0);

    char buffer[129] = {};
    const int answered = GetQMFInfo(path.c_str(), buffer, 128);
    Check(version ? answered == 128 && std::strcmp(buffer, expected) == 0 : answered == -1);

    // Written back by the writer, the file reads the same.
    if (!complete) return 0;
    Check(Write(copy, data, size));
    COVCdf update;
    if (update.OpenUpdate(copy, "fuzz", "") != 0) return 0;
    if (update.Close() != 0) return 0;
    COVCdf again;
    Check(again.OpenRead(copy) == 0);
    Check(Walk(again, complete) == content);
    return 0;
}
