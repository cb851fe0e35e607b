#include "platform/core/temp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/private_folder.h"
#include "platform/core/text.h"

namespace ov {

namespace detail {

bool UsePrivateFolder(const std::string& folder, const char* what, std::string& error) {
    bool made = mkdir(folder.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        error = Format("cannot make the %s %s: %s", what, folder.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = Format("the %s %s is not a folder (a link or a file stands there)", what, folder.c_str());
        return false;
    }
    if (st.st_uid != getuid()) {
        error = Format("the %s %s belongs to another user", what, folder.c_str());
        return false;
    }
    if ((st.st_mode & 0777) == 0700) return true;
    // A folder just made may have lost bits to the file-mode mask.
    if (made && chmod(folder.c_str(), 0700) == 0) return true;
    error = Format("the %s %s is open to other users or closed to its owner (mode %03o, not 0700)", what,
                   folder.c_str(), static_cast<unsigned>(st.st_mode & 0777));
    return false;
}

std::optional<std::string> RuntimeFolder() {
    const char* env = std::getenv("XDG_RUNTIME_DIR");
    if (!env || !IsAbsolutePath(env)) return std::nullopt;
    struct stat st{};
    if (stat(env, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return std::nullopt;
    return std::string(env);
}

}  // namespace detail

namespace {

constexpr size_t kMaxFileName = 255;

// The user's cache folder: XDG_CACHE_HOME when it is an absolute path, else ~/.cache; empty
// without a home folder.
std::string CacheFolder() {
    if (const char* env = std::getenv("XDG_CACHE_HOME"); env && IsAbsolutePath(env)) return env;
    const std::string home = HomeFolder();
    return home.empty() ? home : JoinPath(home, ".cache");
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

constexpr const char* kRuntimePrefix = "orvane-temp-";
constexpr const char* kCachePrefix = "temp-";

// Where the processes' folders live: the runtime folder with its prefix, the cache folder's
// "orvane" with its own; an empty parent where there is none.
std::vector<std::pair<std::string, std::string>> TempPlaces() {
    const auto runtime = detail::RuntimeFolder();
    const std::string cache = CacheFolder();
    return {{runtime ? *runtime : std::string(), kRuntimePrefix},
            {cache.empty() ? cache : JoinPath(cache, "orvane"), kCachePrefix}};
}

// A folder of the user's own, not a link: what a process of the user made.
bool IsOwnFolder(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

bool RemoveFolder(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // links inside are removed, not followed
    if (!ec) return true;
    error = "cannot remove the temporary folder " + path + ": " + ec.message();
    return false;
}

}  // namespace

std::optional<std::string> PrivateTempFolder(std::string& error) {
    const std::string own = std::to_string(getpid());
    std::string folder;
    if (auto runtime = detail::RuntimeFolder()) {
        folder = JoinPath(*runtime, kRuntimePrefix + own);
    } else {
        const std::string cache = CacheFolder();
        if (cache.empty()) {
            error = "no folder for temporary files: XDG_RUNTIME_DIR, XDG_CACHE_HOME and HOME name none";
            return std::nullopt;
        }
        const std::string parent = JoinPath(cache, "orvane");
        if (!MakeFolders(parent, error)) {
            error = "cannot make the temporary folder in " + parent + ": " + error;
            return std::nullopt;
        }
        folder = JoinPath(parent, kCachePrefix + own);
    }
    if (!detail::UsePrivateFolder(folder, "temporary folder", error)) return std::nullopt;
    return folder;
}

bool RemovePrivateTempFolder(std::string& error) {
    const std::string own = std::to_string(getpid());
    bool ok = true;
    for (const auto& [parent, prefix] : TempPlaces()) {
        if (parent.empty()) continue;
        const std::string folder = JoinPath(parent, prefix + own);
        if (IsOwnFolder(folder) && !RemoveFolder(folder, error)) ok = false;
    }
    return ok;
}

int ClearStaleTempFolders() {
    int removed = 0;
    const pid_t self = getpid();
    for (const auto& [parent, prefix] : TempPlaces()) {
        if (parent.empty()) continue;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string digits = name.substr(prefix.size());
            if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = pid_t(std::stol(digits));
            // A process that answers, or one of another user's (EPERM), is not gone.
            if (pid <= 0 || pid == self || kill(pid, 0) == 0 || errno != ESRCH) continue;
            const std::string folder = JoinPath(parent, name);
            std::string error;
            if (IsOwnFolder(folder) && RemoveFolder(folder, error)) ++removed;
        }
    }
    return removed;
}

bool IsPlainNewFileName(std::string_view name) {
    return IsPlainFileName(name) && name.front() != '.' && name.front() != '-' &&
           name.find('\x7f') == std::string_view::npos;
}

std::string PlainFileName(std::string_view name, std::string_view fallback) {
    if (size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string plain;
    for (unsigned char c : name) {
        if (IsControl(c)) continue;
        if (plain.empty() && (c == '.' || c == '-' || c == ' ')) continue;
        plain.push_back(static_cast<char>(c));
    }
    if (plain.size() > kMaxFileName) {
        size_t cut = kMaxFileName;
        while (cut > 0 && (static_cast<unsigned char>(plain[cut]) & 0xC0) == 0x80) --cut;
        plain.resize(cut);
    }
    return IsPlainNewFileName(plain) ? plain : std::string(fallback);
}

int CreateAnonymousFile(std::string& error) {
    const std::optional<std::string> folder = PrivateTempFolder(error);
    if (!folder) return -1;
    int fd = open(folder->c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = Format("cannot make a file in %s: %s", folder->c_str(), std::strerror(errno));
        return -1;
    }
    // A file system without unnamed files: a fresh name, gone again at once.
    std::string path = JoinPath(*folder, "anon.XXXXXX");
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Format("cannot make a file in %s: %s", folder->c_str(), std::strerror(errno));
        return -1;
    }
    unlink(path.c_str());
    return fd;
}

}  // namespace ov
