// File and folder functions over std::filesystem for the archive and the file-attachment
// component. Paths use "/"; a pattern's wildcards ("*" any run, "?" one character) are in its
// last part only. Results are 1/0 unless said otherwise.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

// One entry found by a search.
struct UTLFileInfo {
    std::time_t writeTime = 0;
    uint32_t size = 0;
    char name[1024] = {};
};

struct UTLFileFind;

// (user value, source, 0, 1, bytes done, length, bytes done, length) -> 0 stops the copy.
using UTLFileCopyCB = int (*)(void* user, const char* source, long, long, long done, long length, long, long);

// Flags of UTLFileAccess.
inline constexpr int kUtlFileRead = 4;
inline constexpr int kUtlFileWrite = 2;

int UTLFileAccess(const char* path, int flags);
int UTLFileCopy(const char* source, const char* destination);
// 0 copied; 2 a path missing; 36 the same file (device and inode, or equal normalised paths);
// 12 no buffer; 4 the callback stopped it; else the system error number. The copy is written to
// a private file beside the destination and renamed over it only when complete, so a stopped or
// failed copy leaves the destination as it was.
int UTLFileCopyEx(const char* source, const char* destination, UTLFileCopyCB callback, void* user);
int UTLFileMakeDir(const char* path);
// Every entry matching the pattern; force makes read-only files writable first. 1 when every
// removal succeeded (also when nothing matched).
int UTLFileDelete(const char* pattern, int force);
// Every regular file of folder whose name begins with prefix and ends with suffix, compared
// literally (no character is a wildcard). 1 when every removal succeeded.
int UTLFileDeleteMatching(const std::string& folder, const std::string& prefix, const std::string& suffix, int force);
int UTLFileRename(const char* oldPath, const char* newPath, int overwrite);
int UTLFileRemove(const char* path, int force);
// The first match's path with its last part as stored.
int UTLFileGetRealName(const char* path, char* destination, size_t size);
// A search over the pattern, null when nothing matches.
UTLFileFind* UTLFileFindFirst(const char* pattern, int unused, UTLFileInfo* info);
int UTLFileFindNext(UTLFileFind* find, UTLFileInfo* info);
void UTLFileFindClose(UTLFileFind* find);
// The same over names that begin with prefix and end with suffix, compared literally.
UTLFileFind* UTLFileFindMatching(const std::string& folder, const std::string& prefix, const std::string& suffix,
                                 UTLFileInfo* info);

// The wildcard match of a name against a pattern part ("*" and "?").
bool UTLFileNameMatches(const std::string& name, const std::string& pattern);
// path lies inside folder (or is folder) with links resolved as far as they exist.
bool UTLFileIsInside(const std::string& path, const std::string& folder);
// A name that may be one path component: not empty, not "." or "..", no "/", "\" or control byte.
bool UTLFileIsPlainComponent(const std::string& name);

// The bytes a new file may take in folder: the file system's answer, unless a test set another
// probe. False when it cannot be told.
using UTLFileSpaceProbe = bool (*)(const std::string& folder, uintmax_t& available);
bool UTLFileFreeSpace(const std::string& folder, uintmax_t& available);
// Sets the probe UTLFileFreeSpace asks (null: the file system); the previous one.
UTLFileSpaceProbe UTLFileSetFreeSpaceProbe(UTLFileSpaceProbe probe);
