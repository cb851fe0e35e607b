// Advisory locks on files, shared or exclusive. A lock belongs to the open lock object that took
// it, and the system drops it when that object is closed or its process ends, however it ends.
// Lock files live in the user's private lock folder.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// The user's private folder for lock files: ORVANE_LOCK_DIR when set, else "orvane-locks" in
// XDG_RUNTIME_DIR (a folder of the user's own), else "orvane/locks" in the user's state folder
// ($XDG_STATE_HOME or ~/.local/state, made with its parents). A missing folder is made with mode
// 0700 (for ORVANE_LOCK_DIR its parent must exist). Refused with error unless it is a real
// folder, not a link, owned by the user and with mode 0700; a folder is never changed.
std::optional<std::string> PrivateLockFolder(std::string& error);

class FileLock {
public:
    enum class Mode { shared, exclusive };

    // Opens the lock file at path, making it (mode 0600) when missing; links are not followed.
    static std::unique_ptr<FileLock> Open(const std::string& path, std::string& error);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting; false when another holder is in the way.
    bool TryLock(Mode mode);
    // Waits at most timeout for the lock; a negative timeout waits without limit.
    bool Lock(Mode mode, std::chrono::milliseconds timeout);
    void Unlock();
    bool IsHeld() const { return m_held; }
    // A word that every open lock object of the same file shares, in any process: the file's
    // first bytes mapped into memory, the file grown to hold them (never shrunk). It starts at 0
    // in a new file. Null when the file cannot be mapped.
    std::atomic<uint32_t>* SharedWord();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd;
    bool m_held = false;
    void* m_mapped = nullptr;
};

}  // namespace ov
