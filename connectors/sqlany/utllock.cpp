#include "connectors/sqlany/utllock.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/file_lock.h"
#include "platform/core/text.h"

namespace {

using Clock = std::chrono::steady_clock;
using ov::FileLock;

bool IsSafe(unsigned char c) {
    return ov::IsAsciiAlpha(static_cast<char>(c)) || ov::IsAsciiDigit(static_cast<char>(c)) || c == ' ' ||
           c == '_' || c == '-' || c == '.' || c >= 0x80;
}

// The file name of a lock file: the name and its suffix, a long name shortened and told apart by
// a hash of the whole, so that it fits a file name.
std::string FileName(const std::string& name, const char* suffix) {
    if (name.size() <= 200) return name + suffix;
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return name.substr(0, 180) + "~" + hex + suffix;
}

std::unique_ptr<FileLock> OpenFile(const std::string& folder, const std::string& name, const char* suffix,
                                   std::string& error) {
    return FileLock::Open(ov::JoinPath(folder, FileName(name, suffix)), error);
}

// The record's exclusive holder is in (set before it looks for shared holders) or has left.
void MarkExclusiveIn(utl_lock* lock, bool in) {
    if (lock->inWord) lock->inWord->store(in ? 1 : 0, std::memory_order_seq_cst);
}

// Gives the mutex back; an exclusive holder leaves first.
void ReleaseMutex(utl_lock* lock) {
    if (lock->exclusiveHeld) MarkExclusiveIn(lock, false);
    lock->exclusive->Unlock();
    lock->exclusiveHeld = false;
}

}  // namespace

utl_lock::utl_lock() = default;
utl_lock::~utl_lock() = default;

std::string utl_lock_name(const char* name) {
    if (!name || !*name) return {};
    std::string out(name, strnlen(name, 260));
    for (char& c : out) {
        if (c == '\\') c = '_';
        c = ov::ToUpperAscii(c);
        if (!IsSafe(static_cast<unsigned char>(c))) return {};
    }
    return out;
}

utl_lock* utl_lock_create(const char* name, int releaseBetweenPolls, int pollMs, std::string& error) {
    const std::string normal = utl_lock_name(name);
    if (normal.empty()) {
        error = "a lock name holds letters, digits, blanks, \"_\", \"-\", \".\" and \"\\\" only";
        return nullptr;
    }
    auto folder = ov::PrivateLockFolder(error);
    if (!folder) return nullptr;
    auto lock = std::make_unique<utl_lock>();
    lock->exclusive = OpenFile(*folder, normal, "_EXC", error);
    if (lock->exclusive) lock->marker = OpenFile(*folder, normal, "_SHR", error);
    if (lock->marker) lock->probe = OpenFile(*folder, normal, "_SHR", error);
    if (!lock->probe) return nullptr;
    lock->inWord = lock->exclusive->SharedWord();
    std::snprintf(lock->sharedName, sizeof lock->sharedName, "%s_SHR", normal.c_str());
    lock->releaseBetweenPolls = releaseBetweenPolls;
    lock->pollMs = pollMs;
    return lock.release();
}

utl_lock* utl_lock_create(const char* name, int releaseBetweenPolls, int pollMs) {
    std::string error;
    return utl_lock_create(name, releaseBetweenPolls, pollMs, error);
}

int utl_lock_shared(utl_lock* lock, int timeoutMs) {
    if (!lock) return 0;
    if (lock->marker->IsHeld()) return 1;
    // Marked first, then the word: an exclusive acquirer sets the word before it probes, so
    // either its probe finds this mark or this look finds the word set.
    if (!lock->exclusiveHeld && lock->inWord) {
        if (!lock->marker->Lock(FileLock::Mode::shared, std::chrono::milliseconds(-1))) return 0;
        if (lock->inWord->load(std::memory_order_seq_cst) == 0) return 1;
        lock->marker->Unlock();
    }
    if (!lock->exclusiveHeld && !lock->exclusive->Lock(FileLock::Mode::exclusive, std::chrono::milliseconds(timeoutMs)))
        return 0;
    // Nobody else holds the mutex now: a word still set is a dead holder's (or this record's).
    MarkExclusiveIn(lock, false);
    // No exclusive acquirer can be probing now: probes happen only while the mutex is held.
    const bool marked = lock->marker->Lock(FileLock::Mode::shared, std::chrono::milliseconds(-1));
    lock->exclusive->Unlock();
    lock->exclusiveHeld = false;
    return marked ? 1 : 0;
}

int utl_lock_exclusive(utl_lock* lock, int timeoutMs) {
    if (!lock) return 0;
    const bool unlimited = timeoutMs < 0;
    int remaining = timeoutMs;
    int interval = lock->pollMs;
    for (;;) {
        if (!lock->exclusiveHeld) {
            const auto start = Clock::now();
            if (!lock->exclusive->Lock(FileLock::Mode::exclusive, std::chrono::milliseconds(unlimited ? -1 : remaining)))
                return 0;
            lock->exclusiveHeld = true;
            MarkExclusiveIn(lock, true);
            if (!unlimited && remaining > 0) {
                auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                remaining = spent >= remaining ? 0 : remaining - static_cast<int>(spent);
            }
        }
        // No shared holder: the exclusive side is ours, and the mutex stays held.
        if (lock->probe->TryLock(FileLock::Mode::exclusive)) {
            lock->probe->Unlock();
            return 1;
        }
        if (lock->releaseBetweenPolls) ReleaseMutex(lock);
        if (remaining == 0) break;
        if (!unlimited && remaining < interval) interval = remaining;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        if (!unlimited) remaining -= interval;
    }
    if (lock->exclusiveHeld) ReleaseMutex(lock);
    return 0;
}

int utl_lock_release(utl_lock* lock) {
    if (!lock) return 0;
    if (lock->marker->IsHeld()) {
        lock->marker->Unlock();
        return 1;
    }
    if (!lock->exclusiveHeld) return 0;
    ReleaseMutex(lock);
    return 1;
}

void utl_lock_free(utl_lock* lock) {
    std::unique_ptr<utl_lock> owned(lock);
    if (lock && lock->exclusiveHeld) MarkExclusiveIn(lock, false);
}

utl_lock* utl_lock_open_shared(const char* name, int timeoutMs, int& failed) {
    utl_lock* lock = utl_lock_create(name, 0, 1000);
    failed = lock && utl_lock_shared(lock, timeoutMs) ? 0 : 1;
    if (failed) {
        utl_lock_free(lock);
        return nullptr;
    }
    return lock;
}

utl_lock* utl_lock_open_exclusive(const char* name, int wait, int& failed) {
    utl_lock* lock = utl_lock_create(name, 0, 1000);
    failed = lock && utl_lock_exclusive(lock, wait ? -1 : 0) ? 0 : 1;
    if (failed) {
        utl_lock_free(lock);
        return nullptr;
    }
    return lock;
}

void utl_lock_close(utl_lock* lock) {
    utl_lock_release(lock);
    utl_lock_free(lock);
}
