/*
 * Finds the installed version of a component and places it below, within or above a range.
 * CheckVersionByMethod works in two steps: the locate method yields a folder, path or file name,
 * and the version method uses it to read the version text. The text then goes to
 * CheckVersionInRange, which calls CompareVersions once for each bound. Because the names come
 * from database rows, libraries are loaded only from the program folder, and the profile or
 * repository file a version is read from must lie in the client folders.
 */
#include "objmgr/upgrade/version_lookup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "datamgr/repository/cdf.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"

namespace {

constexpr size_t kCfgValueChars = 199;    // a 200-byte read buffer
constexpr size_t kRegistryValueChars = 79;  // an 80-byte zeroed read buffer
constexpr int kQmfVersionChars = 10;
constexpr uint64_t kCfgFileBytes = uint64_t(1) << 20;  // a profile a start-up row names is small

// Lets the rest of the code treat a null argument and an empty one alike.
std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path as this platform reads it: backslashes become slashes.
std::string LocalPath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// Text made up of blanks alone becomes empty, which CompareVersions then treats as a version or
// bound that is not set.
std::string TrimVersionText(std::string_view text) {
    const char* blanks = " \n\t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// The number a version segment begins with, as its sign and its digits without leading zeros:
// leading white space skipped, an optional sign, then digits; no digits give 0.
struct VersionNumber {
    // The digits are a view into the text that was read, so that text must outlive this value.
    bool negative = false;
    std::string_view digits;
};
// For " -007x" the space is skipped, the minus noted, the zeros dropped and the reading stopped at
// x, which leaves a negative 7.
VersionNumber ReadVersionNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && ov::IsAsciiSpace(text[i])) ++i;
    VersionNumber n;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    size_t end = i;
    while (end < text.size() && ov::IsAsciiDigit(text[end])) ++end;
    while (i < end && text[i] == '0') ++i;
    n.digits = text.substr(i, end - i);
    // Zero has no digits left and must not keep a sign, or "-0" would compare as less than "0".
    if (n.digits.empty()) n.negative = false;
    return n;
}

// -1, 0 or 1 as the decimal numbers compare, whatever their length.
int CompareVersionNumbers(std::string_view first, std::string_view second) {
    // The digits are compared as text and never converted, so a long segment cannot overflow.
    // Without leading zeros the longer run is the larger number: "10" beats "9" by length, and
    // "19" beats "12" by text order. For two negative numbers the result is turned round, so "-10"
    // is below "-9".
    const VersionNumber a = ReadVersionNumber(first), b = ReadVersionNumber(second);
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = a.digits.size() != b.digits.size() ? (a.digits.size() < b.digits.size() ? -1 : 1)
                                                         : a.digits.compare(b.digits);
    magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    return a.negative ? -magnitude : magnitude;
}

// The parts of a comma-separated specification; missing parts are empty.
std::string Part(const std::vector<std::string>& parts, size_t index) {
    return index < parts.size() ? parts[index] : std::string();
}

// folder, a backslash unless one is there already, then name; the name alone without a folder.
std::string JoinFolder(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    // The backslash is left out when either side brings a separator. "app" and "bin" give
    // "app\bin", and so do "app\" and "bin". An empty name still gets the backslash after the
    // folder.
    if (!IsSeparator(out.back()) && !(!name.empty() && IsSeparator(name.front()))) out += '\\';
    out += name;
    return out;
}

// The first two parts of spec select the profile's value and an optional third is joined to it as
// a folder's entry. A file that cannot be read gives an empty value, the same as a missing entry,
// and then the third part is returned alone.
std::string ReadCfgValue(const char* fileName, std::string_view spec) {
    const std::vector<std::string> parts = ov::Split(spec, ',');
    std::string value;
    if (!Text(fileName).empty()) {
        std::string error;
        if (auto bytes = ov::ReadFileBytes(LocalPath(Text(fileName)), error, kCfgFileBytes))
            value = ov::Profile::Parse(*bytes).Get(Part(parts, 0), Part(parts, 1), {}, kCfgValueChars);
    }
    const std::string sub = Part(parts, 2);
    return sub.empty() ? value : JoinFolder(value, sub);
}

// Keys under HKEY_USERS are never opened: that root is not part of our registry.
bool ReadRegistryValue(std::string_view spec, std::string& value) {
    const std::vector<std::string> parts = ov::Split(spec, ',');
    const std::string root = Part(parts, 0);
    if (root != "HKEY_LOCAL_MACHINE" && root != "HKEY_CURRENT_USER" && root != "HKEY_CLASSES_ROOT") return false;
    // An empty second part reads the value from the root key itself.
    const std::string sub = Part(parts, 1);
    std::string read;
    if (!ov::TheRegistry().GetValue(sub.empty() ? root : root + "\\" + sub, Part(parts, 2), read)) return false;
    // A value over the limit counts as a failed read and is not cut short. The length is tested
    // before the text is cut at its first zero byte, and on failure value keeps what it had.
    if (read.size() > kRegistryValueChars) return false;
    value = read.substr(0, read.find('\0'));
    return true;
}

// An unset variable reads as empty. With a second part the result is then that part alone, so the
// function still returns true.
bool ReadEnvironmentValue(std::string_view spec, std::string& value) {
    const std::vector<std::string> parts = ov::Split(spec, ',');
    const char* env = std::getenv(Part(parts, 0).c_str());
    value = env ? env : "";
    const std::string sub = Part(parts, 1);
    if (!sub.empty()) value = JoinFolder(value, sub);
    return !value.empty();
}

// The plain name of folder joined with name when that file is in the program folder, else empty:
// only our own libraries are ever loaded.
std::string ProgramFolderFile(std::string_view folder, std::string_view name) {
    namespace fs = std::filesystem;
    const std::string joined = LocalPath(JoinFolder(folder, name));
    if (joined.empty()) return {};
    std::error_code ec;
    // A relative path is taken from the program folder, not from the process's current folder.
    const fs::path file = fs::path(joined).is_absolute() ? fs::path(joined) : fs::path(ov::ProgramFolder()) / joined;
    // Links and ".." are resolved before the parent is compared, so a link in the program folder
    // that leads elsewhere is refused. A file in a subfolder is refused too, since its parent
    // differs.
    const fs::path resolved = fs::weakly_canonical(file, ec);
    if (ec) return {};
    const fs::path bin = fs::weakly_canonical(fs::path(ov::ProgramFolder()), ec);
    if (ec || resolved.parent_path() != bin) return {};
    // This is the name of the resolved file, which differs from the given one when that was a
    // link.
    const std::string plain = resolved.filename().string();
    return ov::IsPlainFileName(plain) ? plain : std::string();
}

// Whether a file that a start-up row names lies in the program folder or in the client root of
// the configuration (its ClientRootDir, relative to the configuration's folder, else that folder),
// symbolic links resolved: a row read from the database never makes the logon read other files.
bool InClientFolders(const std::string& path, const char* cfgFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::path(LocalPath(path)), ec);
    if (ec || path.empty()) return false;
    // A folder that is empty or cannot be resolved contains nothing, so the answer is a refusal.
    auto inside = [&](const fs::path& folder) {
        std::error_code fec;
        const fs::path resolved = fs::weakly_canonical(folder, fec);
        return !fec && !folder.empty() && ov::IsInsideFolder(file.string(), resolved.string());
    };
    if (inside(fs::path(ov::ProgramFolder()))) return true;
    if (Text(cfgFile).empty()) return false;
    const fs::path cfgFolder = fs::absolute(fs::path(LocalPath(Text(cfgFile))), ec).parent_path();
    if (ec) return false;
    const std::string root = LocalPath(ReadCfgValue(cfgFile, "Orvane,ClientRootDir"));
    // With the configuration in /srv/client and a ClientRootDir of "data", the allowed folder is
    // /srv/client/data. The configuration's own folder is allowed only when ClientRootDir is
    // empty.
    return inside(root.empty() ? cfgFolder : fs::path(root).is_absolute() ? fs::path(root) : cfgFolder / root);
}

// The product version (else the file version) of a resource library's version block.
bool GetFileVersion(std::string_view fileName, std::string_view folder, std::string& version) {
    const std::string plain = ProgramFolderFile(folder, fileName);
    if (plain.empty()) return false;
    std::string error;
    std::unique_ptr<ov::Library> library = ov::Library::Load(plain, error);
    if (!library) return false;
    using TableFn = const ov::StringTable* (*)();
    auto tableFn = library->EntryAs<TableFn>("OVResourceTable");
    const ov::StringTable* table = tableFn ? tableFn() : nullptr;
    if (!table || !table->version) return false;
    // An empty product version is passed over just like a null one, so the file version gets its
    // turn.
    for (const char* text : {table->version->productVersion, table->version->fileVersion}) {
        if (text && *text) {
            version = text;  // copied before the library goes
            return true;
        }
    }
    return false;
}

// A library named in database rows is called at logon: only a plain name in the program folder
// and only the version entries.
bool GetDllVersion(std::string_view spec, std::string_view folder, std::string& version) {
    const std::vector<std::string> parts = ov::Split(spec, ',');
    const std::string name = Part(parts, 0);
    if (!ov::IsPlainFileName(name) || name.find('\\') != std::string::npos) return false;
    const std::string plain = ProgramFolderFile(folder, name);
    // The resolved name must equal the given one, so a link to another library in the same folder
    // is refused as well.
    if (plain != name) return false;
    const std::string entry = ov::PlainEntryName(Part(parts, 1));
    if (entry != "VersionString" && entry != "VersionOnlyString" && entry != "VersionStringLang") return false;
    std::string error;
    std::unique_ptr<ov::Library> library = ov::Library::Load(name, error);
    if (!library) return false;
    using VersionFn = const char* (*)(const char*);
    auto fn = library->EntryAs<VersionFn>(entry);
    if (!fn) return false;
    // The language is fixed here. A null answer becomes an empty version and still counts as a
    // successful read.
    const char* text = fn("ENU");
    version = text ? text : "";
    return true;
}

bool GetQMFVersion(const std::string& path, std::string& version) {
    char buffer[kQmfVersionChars] = {};
    // Anything but the full count of characters is a failed read.
    if (GetQMFInfo(LocalPath(path).c_str(), buffer, kQmfVersionChars) != kQmfVersionChars) return false;
    // The buffer may be filled to its last byte without a terminating zero, so the length is
    // bounded by its size.
    version.assign(buffer, strnlen(buffer, sizeof buffer));
    // An empty text becomes "0" so that it is compared with the bounds as a number and not taken
    // for a missing version.
    if (version.empty()) version = "0";
    return true;
}

// The repository file named in the configuration, in the OBJECTS folder of the located path.
std::string RepositoryPath(const std::string& located, const std::string& name) {
    // A bare name goes below OBJECTS: "main.qmf" located at "C:\client" gives
    // "C:\client\OBJECTS\main.qmf". A name starting with ".." is appended to the located path as
    // it stands, with no separator added, and one with another folder part is used alone.
    if (name.find_first_of("\\/") == std::string::npos) {
        std::string path = located;
        if (!path.empty() && !IsSeparator(path.back())) path += '\\';
        return path + "OBJECTS\\" + name;
    }
    if (name.rfind("..", 0) == 0) return located + name;
    return name;
}

}  // namespace

// The return value is 1 on each path; the answer is in outcome: 1 when first is lower, -1 when it
// is higher, 0 when they are equal. The dotted segments are compared from the left, and the first
// difference decides.
int CompareVersions(const char* first, const char* second, int* outcome) {
    int local = 0;
    int& out = outcome ? *outcome : local;
    out = 0;
    const std::string a = TrimVersionText(Text(first));
    const std::string b = TrimVersionText(Text(second));
    if (a == b) return 1;
    // One empty side gives 1. CheckVersionInRange relies on this: an empty minimum or maximum then
    // never puts a version out of range.
    if (a.empty() || b.empty()) {
        out = 1;
        return 1;
    }
    size_t startA = 0, startB = 0;
    int tail = 0;
    bool more = true;
    constexpr auto npos = std::string::npos;
    while (true) {
        const size_t dotA = a.find('.', startA);
        const size_t dotB = b.find('.', startB);
        // The loop ends with the first text that runs out of segments, so tail becomes 1 when only
        // first has ended, -1 when only second has, and 0 when both end together.
        if (dotA == npos) ++tail;
        if (dotB == npos) --tail;
        if (dotA == npos || dotB == npos) more = false;
        const std::string segA = a.substr(startA, dotA == npos ? npos : dotA - startA);
        const std::string segB = b.substr(startB, dotB == npos ? npos : dotB - startB);
        std::string numA = segA, numB = segB, sufA, sufB;
        const size_t otherA = segA.find_first_not_of("0123456789");
        const size_t otherB = segB.find_first_not_of("0123456789");
        // "12a" splits into number 12 and suffix "a". A segment that begins with another character
        // gives up just that one: "b3" becomes suffix "b" and number 3. An empty segment counts as
        // 0.
        const auto split = [](const std::string& seg, size_t at, std::string& num, std::string& suf) {
            if (at == npos) return;
            if (at > 0) {
                num = seg.substr(0, at);
                suf = seg.substr(at);
            } else {
                suf = seg.substr(0, 1);
                num = seg.substr(1);
            }
        };
        split(segA, otherA, numA, sufA);
        split(segB, otherB, numB, sufB);
        if (const int c = CompareVersionNumbers(numA, numB)) {
            out = c < 0 ? 1 : -1;
            return 1;
        }
        // Suffixes are compared only when they start at the same position, so "7.5a" is below
        // "7.5b", while "7.5" and "7.5a" come out equal.
        if (otherA != npos && otherA == otherB) {
            const int c = sufA.compare(sufB);  // byte order, shorter first on a common prefix
            if (c != 0) {
                out = c < 0 ? 1 : -1;
                return 1;
            }
        }
        if (!more) break;
        startA = dotA + 1;
        startB = dotB + 1;
    }
    // When all shared segments are equal, the text with fewer segments is the lower one, even if
    // the extra ones are zero: "7.5" is below "7.5.0".
    if (tail == 1 || tail == -1) out = tail;
    return 1;
}

// The outcome is -1 below the range, 1 above it and 0 within it, both bounds included. For the
// range "7.0" to "7.5", version "7.5.1" passes the minimum but has a segment more than the
// maximum, so the outcome is 1.
int CheckVersionInRange(const char* minimum, const char* maximum, const char* version, int& outcome) {
    int cmp = 0;
    // This case must come before the comparison, where an empty version gives 1 and would pass as
    // not below the minimum.
    if (Text(version).empty() && !Text(minimum).empty()) {
        outcome = -1;
        return 1;
    }
    CompareVersions(minimum, version, &cmp);
    if (cmp == -1) {
        outcome = -1;
        return 1;
    }
    CompareVersions(version, maximum, &cmp);
    outcome = cmp == -1 ? 1 : 0;
    return 1;
}

int CheckVersionByMethod(const char* locateMethod, const char* locateInfo, const char* versionMethod,
                         const char* versionInfo, const char* minimum, const char* maximum, std::string& found,
                         int& outcome, const char* language, const char* dbVersion, const char* cfgFile) {
    (void)language;  // the repository file's version is read directly, not through a loaded library
    outcome = 0;
    std::string method(Text(locateMethod));
    std::string info(Text(locateInfo));
    // The home folder is an alias: it becomes the client root of the configuration when there is
    // one, else an environment variable, and then takes the ordinary branches below.
    if (method == "Orvane Home") {
        if (!Text(cfgFile).empty()) {
            method = "CFG";
            info = "Orvane,ClientRootDir";
        } else {
            method = "Environment";
            info = "ORVANE_HOME";
        }
    }
    // A failed lookup gives the same outcome as a version below the range; only the return value
    // of 0 tells the two apart.
    const auto fail = [&outcome] {
        outcome = -1;
        return 0;
    };
    std::string located;
    // Only a registry failure ends the lookup here. The other methods, and one that is not listed,
    // may leave located empty, and the version method then works without a folder.
    if (method == "Registry") {
        if (!ReadRegistryValue(info, located)) return fail();
    } else if (method == "Environment") {
        ReadEnvironmentValue(info, located);
    } else if (method == "CFG") {
        located = ReadCfgValue(cfgFile, info);
    } else if (method == "File Name") {
        located = Text(cfgFile);
    }

    const std::string_view how = Text(versionMethod);
    const std::string_view what = Text(versionInfo);
    if (how == "FileVersion") {
        if (!GetFileVersion(what, located, found)) return fail();
    } else if (how == "Registry") {
        if (!ReadRegistryValue(what, found)) return fail();
    } else if (how == "Environment") {
        // An unset variable is no failure: found becomes empty and is judged by the range, which
        // puts it below a minimum that is set.
        ReadEnvironmentValue(what, found);
    } else if (how == "DLL") {
        if (!GetDllVersion(what, located, found)) return fail();
    } else if (how == "Database") {
        found = Text(dbVersion);
    } else if (how == "CFG") {
        // An empty path needs no folder test, because ReadCfgValue opens no file for an empty
        // name.
        if (!located.empty() && !InClientFolders(located, cfgFile)) return fail();
        found = ReadCfgValue(located.c_str(), what);
    } else if (how == "QMF") {
        const std::string path = RepositoryPath(located, ReadCfgValue(cfgFile, what));
        // The folder test takes the finished path, since the name from the configuration can
        // itself contain ".." or a full path. It must come before the file is read.
        if (!InClientFolders(path, cfgFile) || !GetQMFVersion(path, found)) return fail();
    }
    // A version method that matches none of the branches leaves found as the caller passed it, and
    // that text is what gets compared.
    CheckVersionInRange(minimum, maximum, found.c_str(), outcome);
    return 1;
}
