// The data manager's multi-thread mode and the conditional locks of its shared caches. The mode is
// switched on once, by the first session model made for multi-thread use
// (COVDataMgrState::SetMultiThreaded), and never off; until then no shared cache takes a lock.
#pragma once
#include <memory>

#include "platform/core/lock.h"

// Non-zero once the data manager serves several threads.
int OVIsMultiThreaded();

// A held lock; empty when nothing is held.
using COVLockHolder = std::unique_ptr<ov::UniqueLock>;

// In multi-thread mode locks cs into an empty holder; otherwise, or with a holder that already
// holds a lock, nothing happens.
void LockIfMultiThreaded(ov::CriticalSection& cs, COVLockHolder& holder);
// Unlocks and empties the holder; nothing for an empty one.
void ReleaseLock(COVLockHolder& holder);

// Locks a critical section for its scope, only in multi-thread mode.
class COVMTLock {
public:
    explicit COVMTLock(ov::CriticalSection& cs) { LockIfMultiThreaded(cs, m_holder); }
    ~COVMTLock() { ReleaseLock(m_holder); }
    COVMTLock(const COVMTLock&) = delete;
    COVMTLock& operator=(const COVMTLock&) = delete;

private:
    COVLockHolder m_holder;
};
