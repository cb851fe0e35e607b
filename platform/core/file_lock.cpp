#include "platform/core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/file.h"

namespace ov {

namespace {

// Makes folder when missing and checks that it is the user's own, closed to others.
bool UsePrivateFolder(const std::string& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the lock folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the lock folder " + folder + " is not a folder";
        return false;
    }
    if (st.st_uid != getuid()) {
        error = "the lock folder " + folder + " belongs to another user";
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        error = "cannot close the lock folder " + folder + " to other users";
        return false;
    }
    return true;
}

// XDG_RUNTIME_DIR when it names a folder of the user's own.
std::optional<std::string> RuntimeFolder() {
    const char* env = std::getenv("XDG_RUNTIME_DIR");
    if (!env || !IsAbsolutePath(env)) return std::nullopt;
    struct stat st{};
    if (stat(env, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return std::nullopt;
    return std::string(env);
}

}  // namespace

std::optional<std::string> PrivateLockFolder(std::string& error) {
    std::string folder;
    if (const char* env = std::getenv("ORVANE_LOCK_DIR"); env && *env) {
        folder = NormalisePath(env);
    } else if (auto runtime = RuntimeFolder()) {
        folder = JoinPath(*runtime, "orvane-locks");
    } else {
        folder = "/tmp/orvane-locks-" + std::to_string(getuid());
    }
    if (!UsePrivateFolder(folder, error)) return std::nullopt;
    return folder;
}

std::unique_ptr<FileLock> FileLock::Open(const std::string& path, std::string& error) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { close(m_fd); }

bool FileLock::TryLock(Mode mode) {
    int op = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc;
    do rc = flock(m_fd, op);
    while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
    return m_held;
}

bool FileLock::Lock(Mode mode, std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) {
        int op = mode == Mode::shared ? LOCK_SH : LOCK_EX;
        int rc;
        do rc = flock(m_fd, op);
        while (rc != 0 && errno == EINTR);
        m_held = rc == 0;
        return m_held;
    }
    // flock has no time limit of its own: look again every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (TryLock(mode)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void FileLock::Unlock() {
    if (!m_held) return;
    flock(m_fd, LOCK_UN);
    m_held = false;
}

}  // namespace ov
