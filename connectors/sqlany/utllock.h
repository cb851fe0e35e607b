// Named locks shared by the processes of one machine, with a shared and an exclusive side. A
// client takes the shared side around each database operation; a process that takes the
// exclusive side under the same name first waits until no such operation is in progress and then
// keeps new ones out while it holds it.
//
// Each side is a lock file in the user's private lock folder: "<NAME>_EXC" stands for the
// exclusive mutex (held by an exclusive holder, or for the moment of a shared acquire that finds
// one may be in) and "<NAME>_SHR" for the shared marker, which every shared holder keeps locked in
// shared mode. The mutex file's first word, shared by every process, is set while an exclusive
// holder is in: set before it looks for shared holders, so a shared acquire that marks first and
// then finds the word clear needs no mutex. The system drops a process's locks when it ends,
// however it ends, so a holder that dies never blocks the next one (the word it leaves set sends
// shared acquires through the mutex, which clears it). NAME is the given name cut to 260
// characters, each "\" made "_", in upper case; it may hold letters, digits, blanks, "_", "-",
// "." and non-ASCII characters only.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ov {
class FileLock;
}

struct utl_lock {
    char sharedName[264] = {};     // the normalised name followed by "_SHR"
    int releaseBetweenPolls = 0;   // 1: an exclusive acquire that waits gives the mutex back between polls
    int pollMs = 0;                // how often an exclusive acquire looks again for shared holders
    std::unique_ptr<ov::FileLock> exclusive;  // the "_EXC" file
    std::unique_ptr<ov::FileLock> marker;     // the "_SHR" file, locked shared while this record holds that side
    std::unique_ptr<ov::FileLock> probe;      // the "_SHR" file, tried by an exclusive acquire
    std::atomic<uint32_t>* inWord = nullptr;  // the "_EXC" file's shared word; null: always the mutex
    bool exclusiveHeld = false;

    utl_lock();
    ~utl_lock();
};

// A new record for name, owned by the caller (utl_lock_free); none when the name is empty or holds
// other characters, or the lock folder or files cannot be had (error says why).
utl_lock* utl_lock_create(const char* name, int releaseBetweenPolls, int pollMs, std::string& error);
utl_lock* utl_lock_create(const char* name, int releaseBetweenPolls, int pollMs);
// The shared side: 1 acquired, 0 not; timeoutMs -1 waits without limit.
int utl_lock_shared(utl_lock* lock, int timeoutMs);
// The exclusive side: 1 acquired, 0 not; -1 waits without limit, 0 tries once.
int utl_lock_exclusive(utl_lock* lock, int timeoutMs);
// Releases whichever side the record holds; non-zero on success.
int utl_lock_release(utl_lock* lock);
// Closes the lock files (which releases what the record holds) and frees the record.
void utl_lock_free(utl_lock* lock);
// create(name, 0, 1000) and the shared side; on failure failed is 1, the record freed, none given.
utl_lock* utl_lock_open_shared(const char* name, int timeoutMs, int& failed);
// create(name, 0, 1000) and the exclusive side, waiting without limit when wait is non-zero.
utl_lock* utl_lock_open_exclusive(const char* name, int wait, int& failed);
// Release, then free.
void utl_lock_close(utl_lock* lock);

// The normalised name of a lock, or the empty text for a name that is refused.
std::string utl_lock_name(const char* name);
