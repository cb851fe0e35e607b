/*
 * Opens, reads, writes and locates files through POSIX calls, and works out paths as text or
 * against the disk. The readers open first and then judge the descriptor they hold, so the file
 * that was checked is the file that is read. The writers that replace a file fill a temporary one
 * beside it and rename it into place, so a reader of the name sees the old content or the new, not
 * a half. NormalisePath works on the text alone while ResolvePath follows links on disk, and each
 * has its own inside-a-folder test. Functions with an error parameter set it when they fail;
 * several path lookups report failure as an empty string instead.
 */
#include "platform/core/file.h"

#include "platform/core/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "platform/core/library.h"
#include "platform/core/text.h"

namespace ov {

// The caller owns the returned descriptor. O_NONBLOCK keeps the open from waiting when the name is
// a pipe without a writer, and the type is then taken from the descriptor, not from the path
// again. size is set only on success and is a snapshot: the file may still grow or shrink.
int OpenRegularFile(const std::string& path, uint64_t& size, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = path + " is not a regular file";
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads at most the size taken at opening, so bytes appended meanwhile are left out. After a read
// error buffer keeps its enlarged length, so only the return value tells whether its content
// counts.
bool ReadFileWhole(const std::string& path, std::vector<char>& buffer, std::string& error, uint64_t maxSize) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0) return false;
    if (size > maxSize) {
        close(fd);
        error = path + " is too large";
        return false;
    }
    buffer.resize(static_cast<size_t>(size));
    size_t done = 0;
    // read may deliver less than asked, so done moves on by what came and the loop asks for the
    // rest.
    while (done < buffer.size()) {
        const ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            error = "cannot read " + path;
            return false;
        }
        // A file cut short since its size was taken ends where it ends.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    buffer.resize(done);
    return true;
}

// Unlike ReadFileWhole this reads up to the end of the file, whatever size was reported, so a file
// that grows or reports 0 bytes still comes whole. The size serves only for the early refusal and
// the reservation.
std::optional<std::string> ReadFileBytes(const std::string& path, std::string& error, uint64_t maxSize) {
    // Only regular files are read, and their size is checked before anything is read.
    uint64_t fileSize = 0;
    const int fd = OpenRegularFile(path, fileSize, error);
    if (fd < 0) return std::nullopt;
    if (fileSize > maxSize) {
        close(fd);
        error = path + " is too large";
        return std::nullopt;
    }
    // Once this succeeds the stream owns the descriptor, and fclose alone must close it; only the
    // failure branch closes fd itself.
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(fileSize));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked again for each block, because the file can turn out longer than the size first
        // seen.
        if (bytes.size() + n > maxSize) {
            std::fclose(f);
            error = path + " is too large";
            return std::nullopt;
        }
        bytes.append(buf, n);
    }
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

// The temporary file stands in the target's own folder, since rename cannot move a file between
// file systems. Nothing is synced to disk here; ReplaceFileDurably does that.
bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string& error) {
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands
    // before && so that the stream is closed even after a failed write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// stat follows links: a link to a regular file counts, a dangling one does not.
bool FileExists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

// Adds a slash only where one is missing: "/a" and "b" give "/a/b", "/" and "b" give "/b". An
// empty folder gives name alone, and an absolute name gets no special treatment.
std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out.append(name);
    return out;
}

// Works on the text only: "/a/b" gives "/a", "/a" gives "/", "a" gives ".", and "/a/" gives "/a"
// because just the last slash is cut at.
std::string DirName(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string CurrentDirectory() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// A non-empty HOME wins over the user database. The result may be empty, which callers must
// handle.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // pw_dir points into buf, so it is copied into the returned string before buf goes.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// Accepts a regular file of at most 4096 bytes that the user owns and that gives group and others
// no permission: mode 0600 passes, 0640 does not. O_NOFOLLOW refuses a link as the last component.
bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error) {
    secret.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_size > 4096) {
        if (fd >= 0) close(fd);
        error = path + " is not a file only its owner may use";
        return false;
    }
    secret.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < secret.size()) {
        ssize_t n = read(fd, secret.data() + got, secret.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    secret.resize(got);
    // One line: the end of line is not part of it.
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    return true;
}

// Builds the path without creating anything; empty when no home folder is known.
std::string UserConfigFolder() {
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return JoinPath(xdg, "orvane");
    std::string home = HomeFolder();
    return home.empty() ? std::string() : JoinPath(home, ".config/orvane");
}

// Goes up until a folder exists, then creates on the way back: with only "/a" there, "/a/b/c"
// makes "/a/b" first and "/a/b/c" after it. New folders are for the owner only.
bool MakeFolders(const std::string& folder, std::string& error) {
    if (folder.empty() || IsDirectory(folder)) return true;
    std::string parent = DirName(folder);
    // "/" and "." are their own DirName, so this comparison ends the recursion there.
    if (parent != folder && !MakeFolders(parent, error)) return false;
    // For "a/b/" the inner call has already made "a/b", so EEXIST is an expected outcome here.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder;
        return false;
    }
    return true;
}

// lstat makes a link to a folder fail. The mask takes in the set-id and sticky bits too, so the
// mode must be exactly 0700; 02700 is refused.
bool IsPrivateFolder(const std::string& folder) {
    struct stat st{};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == S_IRWXU;
}

// TMPDIR counts only when it is absolute and an existing folder. Trailing slashes go, "/x//"
// becoming "/x", but a lone "/" stays.
std::string UserTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && IsAbsolutePath(tmp) && IsDirectory(tmp)) {
        std::string folder(tmp);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    return "/tmp";
}

namespace {

// The stream for writing a file just made on fd; without one the file goes again.
std::FILE* StreamOnNewFile(int fd, const std::string& path, std::string& error) {
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(path.c_str());
        error = "cannot create " + path;
    }
    return f;
}

}  // namespace

// Replaces whatever non-folder is at the name. lstat and unlink act on a link itself, so its
// target is left alone.
std::FILE* CreatePrivateFile(const std::string& path, std::string& error) {
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || unlink(path.c_str()) != 0) {
            error = "cannot replace " + path;
            return nullptr;
        }
    }
    // Exclusive creation: whatever appeared at the name since the removal makes this fail.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return StreamOnNewFile(fd, path, error);
}

// An existing file at the name is an error here, where CreatePrivateFile would remove it.
std::FILE* CreateExclusiveFile(const std::string& folder, std::string_view name, std::string& error) {
    if (!IsPlainNewFileName(name)) {
        error = "not a plain file name: " + std::string(name);
        return nullptr;
    }
    const std::string path = JoinPath(folder, name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return StreamOnNewFile(fd, path, error);
}

// The order carries the guarantee: content reaches the disk before the rename makes it visible,
// and the folder is synced last. A false result from the folder step comes after the rename, so
// path then already holds the new bytes.
bool ReplaceFileDurably(const std::string& path, std::string_view bytes, std::string& error) {
    // A name of its own for each save, so that another writer of the same file never meets it;
    // made exclusively, for the owner only, a link at the name never followed.
    std::string fresh = path + ".new.XXXXXX";
    // mkostemp writes the chosen letters over the X's in fresh, which from here on is the real
    // name. The file is made with mode 0600, and the replaced file takes that mode over.
    const int fd = mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a new file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* f = StreamOnNewFile(fd, fresh, error);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    // fsync covers only what the kernel has, so the stream's buffer must be flushed before it.
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(fresh.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        unlink(fresh.c_str());
        return false;
    }
    // The rename reaches the disk with the folder's entries (a file system without folder syncs
    // has nothing to flush).
    const int folder = open(DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = folder >= 0 && (fsync(folder) == 0 || errno == EINVAL);
    if (!ok) error = "cannot flush the folder of " + path + ": " + std::strerror(errno);
    if (folder >= 0) close(folder);
    return ok;
}

bool PathExists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

std::FILE* OpenPrivateFileToAppend(const std::string& path, std::string& error) {
    // Not blocking: a pipe at the name must not wait for a reader before it is refused.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st{};
    // A link count other than 1 means the file also has another name, or none any more, and is
    // refused.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
        close(fd);
        error = path + " is not a file of the user's own";
        return nullptr;
    }
    // The opening is over, so writes go back to ordinary blocking ones.
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* f = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "ab");
    if (!f) {
        close(fd);
        error = "cannot open " + path;
    }
    return f;
}

// Purely textual, so "/a/./b/../c" gives "/a/c" even if b is a link elsewhere. ".." at the root is
// dropped, and an empty path gives the current folder.
std::string NormalisePath(std::string_view path) {
    std::string full = IsAbsolutePath(path) ? std::string(path) : JoinPath(CurrentDirectory(), path);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        std::string part = full.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
    std::string p = NormalisePath(path);
    std::string f = NormalisePath(folder);
    if (f == "/") return true;
    // The folder itself counts as inside. The slash test keeps "/a/bc" out of "/a/b", which the
    // prefix alone would let in.
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

// Walks the path one component at a time, keeping in done a prefix already free of links. Returns
// an empty string when a component cannot be examined or too many links are met.
std::string ResolvePath(std::string_view path) {
    // The components still to walk, the next one last; a link's target goes in its place.
    std::vector<std::string> pending;
    auto push = [&pending](std::string_view text) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t slash = std::min(text.find('/', start), text.size());
            if (slash > start) parts.emplace_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        // Inserted in reverse, so the text's first component is at the back and is taken next,
        // ahead of what was already waiting.
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(IsAbsolutePath(path) ? std::string(path) : JoinPath(CurrentDirectory(), path));
    std::string done;  // resolved so far, "" for the root
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            // "/a/b" becomes "/a". At the root rfind finds nothing, min turns that into 0, and
            // done stays empty.
            done.erase(std::min(done.rfind('/'), done.size()));
            continue;
        }
        const std::string next = done + "/" + part;
        struct stat st {};
        if (lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT) return {};  // not a folder, no access
            done = next;                     // not there yet: taken as written
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        // Bounds the walk when links lead back to themselves; the 41st link gives up.
        if (++links > 40) return {};
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(next.c_str(), target.data(), target.size());
        // readlink cuts a long target without saying so, so a result that fills the whole buffer
        // counts as a failure.
        if (n < 0 || size_t(n) >= target.size()) return {};
        target.resize(size_t(n));
        // A relative target continues from done, the folder holding the link: with "/a/l" pointing
        // to "../b", done is "/a" and the result is "/b".
        if (IsAbsolutePath(target)) done.clear();
        push(target);
    }
    return done.empty() ? std::string("/") : done;
}

// A path that cannot be resolved is inside nothing, and nothing is inside a folder that cannot be.
bool IsResolvedInsideFolder(std::string_view path, std::string_view folder) {
    const std::string p = ResolvePath(path), f = ResolvePath(folder);
    return !p.empty() && !f.empty() && IsInsideFolder(p, f);
}

bool FileCreateTime(const std::string& path, int64_t& seconds) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return false;
    // Not every file system records a creation time; the returned mask tells, and the modification
    // time stands in otherwise.
    seconds = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
    return true;
}

// False with error set means the file could not be opened, so callers must look at error to tell
// that from an unlocked file.
bool IsFileLockedElsewhere(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Both kinds of lock another program may hold: whole-file and record locks.
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) {
        flock(fd, LOCK_UN);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        // The zeroed start and length cover the whole file. The call takes no lock: it overwrites
        // l_type with F_UNLCK when nothing conflicts, else describes a conflicting lock.
        held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    close(fd);
    return held;
}

std::string ComputerName() {
    char name[256] = {};
    // The last byte is kept out of the call, so the name stays terminated even when it is cut.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// An exact match wins. Otherwise the smallest name in byte order is taken, so the answer does not
// depend on the order the folder lists its entries: "readme" finds "README" before "Readme".
std::string FindInFolderNoCase(const std::string& folder, std::string_view name) {
    if (!IsPlainFileName(name)) return {};
    const std::string exact = JoinPath(folder, name);
    if (PathExists(exact)) return exact;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(dir))
        if (EqualsNoCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
    closedir(dir);
    if (matches.empty()) return {};
    return JoinPath(folder, *std::min_element(matches.begin(), matches.end()));
}

}  // namespace ov
