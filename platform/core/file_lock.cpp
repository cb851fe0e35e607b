/*
 * Takes flock locks through one descriptor per object and finds the private folder for lock files.
 * FileLock::Open gives the object, and TryLock, Lock and Unlock then act on its descriptor. The
 * system decides who holds the lock; m_held only mirrors its last answer, which lets Unlock skip a
 * needless call. SharedWord maps the same file and does not need the lock to be held.
 */
#include "platform/core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/private_folder.h"
#include "platform/core/text.h"

namespace ov {

namespace {

// "orvane/locks" in the user's state folder: XDG_STATE_HOME when it is an absolute path, else
// ~/.local/state. Empty when the user has no home folder.
std::string StateLockFolder() {
    std::string state;
    if (const char* env = std::getenv("XDG_STATE_HOME"); env && IsAbsolutePath(env)) {
        state = env;
    } else if (std::string home = HomeFolder(); !home.empty()) {
        state = JoinPath(home, ".local/state");
    }
    return state.empty() ? state : JoinPath(state, "orvane/locks");
}

}  // namespace

std::optional<std::string> PrivateLockFolder(std::string& error) {
    std::string folder;
    // An empty value counts as unset; a relative one is made absolute.
    if (const char* env = std::getenv("ORVANE_LOCK_DIR"); env && *env) {
        folder = NormalisePath(env);
    } else if (auto runtime = detail::RuntimeFolder()) {
        folder = JoinPath(*runtime, "orvane-locks");
    } else {
        // Never a name in a shared folder such as /tmp, which another user could make first.
        folder = StateLockFolder();
        if (folder.empty()) {
            error = "no folder for lock files: XDG_RUNTIME_DIR, XDG_STATE_HOME and HOME name none";
            return std::nullopt;
        }
        // Only the parents are made here; the last folder goes through UsePrivateFolder, as the
        // other two choices do.
        if (!MakeFolders(DirName(folder), error)) {
            error = "cannot make the lock folder " + folder + ": " + error;
            return std::nullopt;
        }
    }
    if (!detail::UsePrivateFolder(folder, "lock folder", error)) return std::nullopt;
    return folder;
}

std::unique_ptr<FileLock> FileLock::Open(const std::string& path, std::string& error) {
    // SharedWord needs O_RDWR to grow the file and map it writable. O_CLOEXEC keeps the descriptor
    // out of programs started later, where an inherited copy would hold the lock after this object
    // is closed.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    if (m_mapped) munmap(m_mapped, sizeof(std::atomic<uint32_t>));
    close(m_fd);
}

std::atomic<uint32_t>* FileLock::SharedWord() {
    using Word = std::atomic<uint32_t>;
    static_assert(Word::is_always_lock_free, "the shared word is used by other processes");
    if (!m_mapped) {
        // The file is grown before it is mapped, since touching a mapped page wholly past the
        // file's end raises SIGBUS.
        struct stat st{};
        if (fstat(m_fd, &st) != 0) return nullptr;
        // Growing a file that holds the word already leaves it as it is.
        if (st.st_size < static_cast<off_t>(sizeof(Word)) && ftruncate(m_fd, sizeof(Word)) != 0) return nullptr;
        void* mapped = mmap(nullptr, sizeof(Word), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (mapped == MAP_FAILED) return nullptr;
        m_mapped = mapped;
    }
    return static_cast<Word*>(m_mapped);
}

bool FileLock::TryLock(Mode mode) {
    int op = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc;
    do rc = flock(m_fd, op);
    while (rc != 0 && errno == EINTR);
    // Asking for the other mode converts a held lock, and flock may drop the old lock before
    // refusing the new one, so a refusal leaves m_held false.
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
    // The try comes before the clock check, so a zero timeout still tries once; 5 ms tries at
    // about 0, 2, 4 and 6 ms, then gives up.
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
