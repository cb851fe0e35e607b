// Whole-file reading and writing, and path helpers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The file's bytes, or nullopt with error set. Files larger than maxSize are refused.
std::optional<std::string> ReadFileBytes(const std::string& path, std::string& error,
                                         uint64_t maxSize = uint64_t(1) << 31);
// The same into buffer (its room reused), read by one read of the file's size; false with error.
bool ReadFileWhole(const std::string& path, std::vector<char>& buffer, std::string& error,
                   uint64_t maxSize = uint64_t(1) << 31);
// Writes bytes to path through a temporary file in the same folder and a rename.
bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string& error);

// Opens path for reading, without blocking (a named pipe in a file's place cannot hold the
// caller), when it is a regular file: the descriptor, which the caller closes, and the file's
// size; else -1 with error set.
int OpenRegularFile(const std::string& path, uint64_t& size, std::string& error);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsAbsolutePath(std::string_view path);
// folder + "/" + name, without doubling the slash.
std::string JoinPath(std::string_view folder, std::string_view name);
// The folder part of a path ("." when it has none).
std::string DirName(std::string_view path);
// The file-name part of a path.
std::string BaseName(std::string_view path);
// The absolute, normalised form of path (".." and "." removed, symlinks not resolved).
std::string NormalisePath(std::string_view path);
// True when path, normalised, lies inside folder (or is folder).
bool IsInsideFolder(std::string_view path, std::string_view folder);
// The absolute form of path as the system reaches it now: every link among its components
// resolved, one to a missing target too ("..", "." taken on the resolved folders), what does not
// exist kept as written; empty when it cannot be resolved (a loop of links, a component that is
// not a folder, a folder that may not be searched).
std::string ResolvePath(std::string_view path);
// True when path, resolved, lies inside folder, resolved (or is folder).
bool IsResolvedInsideFolder(std::string_view path, std::string_view folder);
// The current directory.
std::string CurrentDirectory();

// The user's home folder: HOME, else the user database's; empty when neither names one.
std::string HomeFolder();
// Reads a secret (a password) from path, which must be a regular file of the user's own that
// nobody else may use (no link, no group or other permissions), of at most 4 KiB; its end of line
// is dropped. The caller wipes secret (WipeSecret) when done. The error never holds the secret.
bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error);
// The user's configuration folder of the system: $XDG_CONFIG_HOME/orvane (absolute only), else
// ~/.config/orvane; empty without a home folder.
std::string UserConfigFolder();
// Makes folder and its missing parents, each with mode 0700; true when it exists.
bool MakeFolders(const std::string& folder, std::string& error);
// True when folder is a real folder (no link) of the user's own that only the user may use
// (mode 0700).
bool IsPrivateFolder(const std::string& folder);
// The user's folder for temporary files: TMPDIR when it names a folder by absolute path, else /tmp.
std::string UserTempFolder();
// Creates path as a new file that only its owner may read and write, open for binary writing.
// An earlier file of that name is removed first; a link there is removed, never followed. Null
// with error set when the file cannot be created. The caller closes the stream.
std::FILE* CreatePrivateFile(const std::string& path, std::string& error);
// Replaces path with bytes: written to a new owner-only file beside it (a name of its own for each
// call, so that writers of one file at once do not meet), flushed to the disk and renamed over
// path, the folder flushed after; a failure on the way leaves the old file as it was. False with
// error set then.
bool ReplaceFileDurably(const std::string& path, std::string_view bytes, std::string& error);
// The path of the entry of folder named name, the name compared without regard to ASCII case (an
// exact match first, else the first in name order); empty when there is none or name is not a
// plain file name.
std::string FindInFolderNoCase(const std::string& folder, std::string_view name);
// True when anything (file, folder or other) is at path; links are followed.
bool PathExists(const std::string& path);
// Opens path for appending binary data: a new file that only its owner may read and write, or an
// earlier regular file of the user's own with one name only, whose text stays. A link there is
// never followed; nothing at the name is removed or changed. Null with error set otherwise. The
// caller closes the stream.
std::FILE* OpenPrivateFileToAppend(const std::string& path, std::string& error);

// The file's creation time in seconds since 1970: its birth time where the file system keeps one,
// else its modification time. False when the file's status cannot be read.
bool FileCreateTime(const std::string& path, int64_t& seconds);
// True when another open file description holds a lock on the regular file at path (a
// non-blocking exclusive lock is refused); the file is neither changed nor renamed. False with
// error set when it cannot be opened.
bool IsFileLockedElsewhere(const std::string& path, std::string& error);
// The machine's host name (empty when the system gives none).
std::string ComputerName();

}  // namespace ov
