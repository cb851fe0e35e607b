// Scope guards of the component's operations: the error stack kept as it is, and a long
// operation told to the observers.
#pragma once
#include "objmgr/buscomp/bus_comp.h"

namespace omguard {

// Keeps the error stack as it is while alive (when lock is set).
class ErrorLock {
public:
    explicit ErrorLock(COVObjectBase& object, bool lock = true) : m_object(lock ? &object : nullptr) {
        if (m_object) m_object->LockErrorMsg();
    }
    ~ErrorLock() {
        if (m_object) m_object->UnLockErrorMsg();
    }
    ErrorLock(const ErrorLock&) = delete;
    ErrorLock& operator=(const ErrorLock&) = delete;

private:
    COVObjectBase* m_object;
};

// Brackets a long operation of a component's observers.
class LongOp {
public:
    explicit LongOp(COVBusComp& bc) : m_bc(bc) { m_bc.NotifyBeginLongOp(); }
    ~LongOp() { m_bc.NotifyEndLongOp(); }
    LongOp(const LongOp&) = delete;
    LongOp& operator=(const LongOp&) = delete;

private:
    COVBusComp& m_bc;
};

}  // namespace omguard
