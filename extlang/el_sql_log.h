// The receiving side of the data manager's statement trace, as the script trace uses it: a
// receiver that gets every statement with its bind values and every execute time, and the host
// where a receiver is installed (the session's physical model). The data manager's external
// trace receiver and its physical model take this shape; these declarations stand in for them
// until they exist, with the bind values given as their texts and a mark for secret fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

// One bind variable: its value text, and whether it holds the value of a secret field.
struct COVELBindValue {
    std::string value;
    bool secret = false;
};
using COVELBindValues = std::vector<COVELBindValue>;

class COVELExternalSqlLog : public COVObject {
public:
    // One statement before it runs; binds is null when the statement has no bind array.
    virtual uint16_t LogStmt(const std::string& text, const COVELBindValues* binds, const std::string& label) = 0;
    // The time the last statement took.
    virtual uint16_t LogExecuteTime(long milliseconds) = 0;
};

class COVELSqlLogHost {
public:
    virtual ~COVELSqlLogHost() = default;
    // Installs log as the external receiver (null removes it); the host does not own it.
    virtual void SetExternalSqlLog(COVELExternalSqlLog* log) = 0;
};
