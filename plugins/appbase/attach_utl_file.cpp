/*
 * Wraps std::filesystem and C streams in plain functions that answer with result codes. Searches
 * share one helper that reads a whole folder into a heap-held list, sorts it by name and hands out
 * entries by index; the caller owns that list until it closes the search. Deletion by pattern or
 * by prefix and suffix runs on such a list, so removing entries cannot disturb the walk. Copying
 * goes through a temporary sibling that is renamed over the destination. The free-space query can
 * be redirected through one atomic function pointer, the one piece of state callers can set.
 */
#include "plugins/appbase/attach_utl_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include "platform/core/file.h"

namespace fs = std::filesystem;

// A snapshot taken when the search starts: files created later do not appear, and files removed
// later are still listed. next is the index of the entry the following UTLFileFindNext hands out.
struct UTLFileFind {
    std::vector<UTLFileInfo> entries;
    size_t next = 0;
};

namespace {

constexpr size_t kUtlCopyBlock = 65280;

// file_clock may count from another epoch than system_clock, so the time is converted to system
// time before it becomes a time_t.
std::time_t ToTimeT(fs::file_time_type time) {
    using namespace std::chrono;
    return system_clock::to_time_t(time_point_cast<system_clock::duration>(file_clock::to_sys(time)));
}

void FillInfo(const fs::directory_entry& entry, UTLFileInfo& info) {
    std::error_code error;
    info.writeTime = ToTimeT(entry.last_write_time(error));
    // A folder or other special entry gets size 0. Errors do not stop the search: an entry that
    // cannot be measured is still listed, also with size 0.
    const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
    info.size = static_cast<uint32_t>(error ? 0 : size);
    const std::string name = entry.path().filename().string();
    std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
}

// The entries of folder whose names pass the test, in name order.
UTLFileFind* Search(const std::string& folder, const std::function<bool(const std::string&)>& test, UTLFileInfo* info) {
    auto find = std::make_unique<UTLFileFind>();
    std::error_code error;
    // An empty folder name stands for the current directory, since a pattern without a slash
    // leaves it empty. The increment that takes an error code ends the loop on a read error
    // instead of throwing; what was gathered so far is still returned.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!test(name)) continue;
        UTLFileInfo found;
        FillInfo(*it, found);
        find->entries.push_back(found);
    }
    std::sort(find->entries.begin(), find->entries.end(),
              [](const UTLFileInfo& a, const UTLFileInfo& b) { return std::strcmp(a.name, b.name) < 0; });
    if (find->entries.empty()) return nullptr;
    if (info) *info = find->entries[0];
    // Entry 0 has already gone out through info, so the next call must start at 1.
    find->next = 1;
    // Ownership passes to the caller here, who must end the search with UTLFileFindClose. On the
    // null return above there is nothing to close.
    return find.release();
}

void SplitPattern(const std::string& pattern, std::string& folder, std::string& part) {
    const size_t slash = pattern.find_last_of('/');
    folder = slash == std::string::npos ? "" : pattern.substr(0, slash == 0 ? 1 : slash);
    part = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
}

void MakeWritable(const std::string& path) {
    std::error_code error;
    // nofollow keeps the change away from the target of a symbolic link. A failure is ignored,
    // because the removal that follows decides the result.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, error);
}

bool SameFile(const std::string& a, const std::string& b) {
    // Equal normalised paths settle it without touching the disk, so this also works for files
    // that do not exist. The second test catches different names of one file, such as hard links.
    if (ov::NormalisePath(a) == ov::NormalisePath(b)) return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

int ErrnoOr(int fallback) { return errno ? errno : fallback; }

// A private file beside target for the copy to be renamed over it.
std::string SiblingTemp(const std::string& target) {
    static std::mt19937_64 random{std::random_device{}()};
    return ov::JoinPath(ov::DirName(target), "." + ov::BaseName(target) + ".part-" + std::to_string(random() % 1000000007));
}

}  // namespace

bool UTLFileNameMatches(const std::string& name, const std::string& pattern) {
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string::npos;
    size_t starN = 0;
    // On a mismatch the match returns to the latest star and lets it take one byte more. With
    // "abcbd" against "a*bd", the star first takes nothing and "b" fits, but "c" is not "d"; the
    // star then grows to "b" and to "bc", after which "bd" fits the rest. Matching is by byte, so
    // "?" takes one byte of a multi-byte character.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool UTLFileIsInside(const std::string& path, const std::string& folder) {
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) return false;
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) return false;
    auto o = outer.begin();
    auto i = inner.begin();
    // Whole components are compared, not characters, so "/a/bc" is not inside "/a/b" although the
    // text begins the same. Running out of components in inner first means the path lies above the
    // folder.
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

bool UTLFileIsPlainComponent(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The bytes are read as unsigned so that those of UTF-8 characters, negative where char is
    // signed, do not count as control bytes.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Looks at the owner's permission bits, whichever user the process runs as. With flags 0 it tests
// existence alone.
int UTLFileAccess(const char* path, int flags) {
    if (!path) return 0;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return 0;
    const fs::perms perms = status.permissions();
    if ((flags & kUtlFileRead) && (perms & fs::perms::owner_read) == fs::perms::none) return 0;
    if ((flags & kUtlFileWrite) && (perms & fs::perms::owner_write) == fs::perms::none) return 0;
    return 1;
}

int UTLFileCopy(const char* source, const char* destination) {
    return UTLFileCopyEx(source, destination, nullptr, nullptr);
}

int UTLFileCopyEx(const char* source, const char* destination, UTLFileCopyCB callback, void* user) {
    if (!source || !destination) return 2;
    if (SameFile(source, destination)) return 36;
    // Cleared so that ErrnoOr cannot pick up a value left by an earlier call; where the library
    // sets none, the fallback code is returned.
    errno = 0;
    std::FILE* in = std::fopen(source, "rb");
    if (!in) return ErrnoOr(2);
    std::error_code sizeError;
    const uintmax_t length = fs::file_size(source, sizeError);
    const std::string temp = SiblingTemp(destination);
    std::string error;
    std::FILE* out = ov::CreatePrivateFile(temp, error);
    if (!out) {
        const int code = ErrnoOr(13);
        std::fclose(in);
        return code;
    }
    // The argument is evaluated before the lambda runs, so an errno passed through ErrnoOr is read
    // before the closing calls can change it. Valid only while both streams are open.
    auto fail = [&](int code) {
        std::fclose(in);
        std::fclose(out);
        std::remove(temp.c_str());
        return code;
    };
    std::vector<char> buffer;
    // The buffer is as large as the file, up to one block. An empty file gets no buffer, which
    // skips the copy loop and still produces an empty destination.
    if (length > 0) {
        try {
            buffer.resize(length < kUtlCopyBlock ? static_cast<size_t>(length) : kUtlCopyBlock);
        } catch (const std::bad_alloc&) {
            return fail(12);
        }
    }
    const long total = static_cast<long>(length);
    long done = 0;
    // The callback is asked once before the first byte and then after each block. A file of 150000
    // bytes reports 0, 65280, 130560 and 150000.
    if (callback && !callback(user, source, 0, 1, done, total, done, total)) return fail(4);
    while (!buffer.empty()) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got == 0) {
            if (std::ferror(in)) return fail(ErrnoOr(5));
            break;
        }
        if (std::fwrite(buffer.data(), 1, got, out) != got) return fail(ErrnoOr(28));
        done += static_cast<long>(got);
        if (callback && !callback(user, source, 0, 1, done, total, done, total)) return fail(4);
    }
    std::fclose(in);
    // Buffered bytes may reach the disk only at closing, so a full disk can first show here. The
    // result must be checked before the rename.
    if (std::fclose(out) != 0) {
        std::remove(temp.c_str());
        return ErrnoOr(5);
    }
    std::error_code renameError;
    // The temporary file lies in the destination's own folder, so the rename stays within one file
    // system and needs no second copy.
    fs::rename(temp, destination, renameError);
    if (renameError) {
        std::remove(temp.c_str());
        return renameError.value();
    }
    return 0;
}

// An existing folder counts as success. One level is created, so the parent must already exist.
int UTLFileMakeDir(const char* path) {
    if (!path) return 0;
    std::error_code error;
    if (fs::is_directory(path, error)) return 1;
    return fs::create_directory(path, error) && !error ? 1 : 0;
}

int UTLFileDelete(const char* pattern, int force) {
    if (!pattern) return 0;
    std::string folder;
    std::string part;
    SplitPattern(pattern, folder, part);
    UTLFileInfo info;
    UTLFileFind* find = UTLFileFindFirst(pattern, 0, &info);
    int result = 1;
    for (int more = find ? 1 : 0; more; more = UTLFileFindNext(find, &info)) {
        // Search results carry bare names, so the pattern's folder has to be put back in front. A
        // failed removal sets the result to 0, but the remaining entries are still tried.
        const std::string path = folder.empty() ? std::string(info.name) : ov::JoinPath(folder, info.name);
        if (!UTLFileRemove(path.c_str(), force)) result = 0;
    }
    UTLFileFindClose(find);
    return result;
}

int UTLFileDeleteMatching(const std::string& folder, const std::string& prefix, const std::string& suffix, int force) {
    UTLFileInfo info;
    UTLFileFind* find = UTLFileFindMatching(folder, prefix, suffix, &info);
    int result = 1;
    for (int more = find ? 1 : 0; more; more = UTLFileFindNext(find, &info))
        if (!UTLFileRemove(ov::JoinPath(folder, info.name).c_str(), force)) result = 0;
    UTLFileFindClose(find);
    return result;
}

int UTLFileRename(const char* oldPath, const char* newPath, int overwrite) {
    if (!oldPath || !newPath) return 0;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at the new path also counts as
    // existing.
    if (fs::exists(fs::symlink_status(newPath, error))) {
        if (!overwrite) return 0;
        MakeWritable(newPath);
        if (!fs::remove(newPath, error) || error) return 0;
    }
    fs::rename(oldPath, newPath, error);
    return error ? 0 : 1;
}

// A path that does not exist gives 0, as fs::remove reports that nothing was removed. A folder can
// be removed only when it is empty.
int UTLFileRemove(const char* path, int force) {
    if (!path) return 0;
    if (force) MakeWritable(path);
    std::error_code error;
    return fs::remove(path, error) && !error ? 1 : 0;
}

int UTLFileGetRealName(const char* path, char* destination, size_t size) {
    if (!path || !destination || size == 0) return 0;
    UTLFileInfo info;
    UTLFileFind* find = UTLFileFindFirst(path, 0, &info);
    if (!find) return 0;
    // info is a copy of the entry, so the search can be closed before the name is used.
    UTLFileFindClose(find);
    std::string folder;
    std::string part;
    SplitPattern(path, folder, part);
    const std::string real = folder.empty() ? std::string(info.name) : ov::JoinPath(folder, info.name);
    std::snprintf(destination, size, "%s", real.c_str());
    return 1;
}

UTLFileFind* UTLFileFindFirst(const char* pattern, int, UTLFileInfo* info) {
    if (!pattern) return nullptr;
    std::string folder;
    std::string part;
    SplitPattern(pattern, folder, part);
    return Search(folder, [&](const std::string& name) { return UTLFileNameMatches(name, part); }, info);
}

UTLFileFind* UTLFileFindMatching(const std::string& folder, const std::string& prefix, const std::string& suffix,
                                 UTLFileInfo* info) {
    return Search(folder, [&](const std::string& name) {
        // The length test keeps prefix and suffix from overlapping: "abc" does not match "ab" plus
        // "bc", which needs four characters. It also keeps the subtraction below from wrapping.
        return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    }, info);
}

// At the end of the list it gives 0 and leaves info as it was.
int UTLFileFindNext(UTLFileFind* find, UTLFileInfo* info) {
    if (!find || find->next >= find->entries.size()) return 0;
    if (info) *info = find->entries[find->next];
    ++find->next;
    return 1;
}

void UTLFileFindClose(UTLFileFind* find) { delete find; }

namespace {

std::atomic<UTLFileSpaceProbe> g_spaceProbe{nullptr};

}  // namespace

bool UTLFileFreeSpace(const std::string& folder, uintmax_t& available) {
    available = 0;
    // The pointer is loaded once, so the null test and the call use the same probe even if another
    // thread swaps it in between.
    if (UTLFileSpaceProbe probe = g_spaceProbe.load()) return probe(folder, available);
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    if (error) return false;
    available = space.available;
    return true;
}

// Returning the previous probe lets a caller put it back afterwards.
UTLFileSpaceProbe UTLFileSetFreeSpaceProbe(UTLFileSpaceProbe probe) { return g_spaceProbe.exchange(probe); }
