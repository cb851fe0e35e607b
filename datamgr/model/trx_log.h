// What a session's transaction needs of the transaction log: the statements saved while the
// transaction ran are written when it commits and discarded when it rolls back.
#pragma once
#include <cstdint>

class COVObjectBase;

class COVTrxLog {
public:
    virtual ~COVTrxLog() = default;
    // Writes the saved statements; the failing status with its messages on errors.
    virtual uint16_t WriteSavedStatements(int force, COVObjectBase& errors) = 0;
    virtual void EmptySavedStatements(int force) = 0;
};
