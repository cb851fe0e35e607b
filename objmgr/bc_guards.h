// Scope guards of the component's operations: the error stack kept as it is, and a long
// operation told to the observers.
#pragma once
#include "objmgr/bus_comp.h"

namespace omguard {

// Keeps the error stack as it is while alive.
class ErrorLock {
public:
    explicit ErrorLock(COVObjectBase& object) : m_object(object) { m_object.LockErrorMsg(); }
    ~ErrorLock() { m_object.UnLockErrorMsg(); }
    ErrorLock(const ErrorLock&) = delete;
    ErrorLock& operator=(const ErrorLock&) = delete;

private:
    COVObjectBase& m_object;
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
