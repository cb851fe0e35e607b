// COVExternalSqlLog, a receiver of the SQL trace installed on a session model
// (COVModelPhysDef::SetExternalSqlLog): it is handed every statement the engine runs, with its
// bind variables, before it runs, and the time of each execution after it.
#pragma once
#include <cstdint>

#include "platform/core/object.h"

class COVBindVarArray;

class COVExternalSqlLog : public ov::Object {
public:
    // binds may be null.
    virtual uint16_t LogStmt(const char* sql, COVBindVarArray* binds, const char* label) = 0;
    virtual uint16_t LogExecuteTime(long milliseconds) = 0;
};
