// A driver manager for the export's tests: its entries pass every call on to the system's
// unixODBC, counting the calls, and fail the calls a test chose with SQL_ERROR.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/core/library.h"

namespace {

struct Shim {
    // Kept to the end of the process, as the driver manager's own state is.
    ov::Library* library = nullptr;
    std::map<std::string, int> calls;
    std::map<std::string, std::set<int>> failAt;  // name -> numbers of the calls that fail (from 1)
};

Shim& State() {
    static Shim shim;
    return shim;
}

template <typename Fn>
Fn Real(const char* name) {
    Shim& shim = State();
    std::string error;
    if (!shim.library) shim.library = ov::Library::LoadSystem("libodbc.so.2", error).release();
    return shim.library ? shim.library->EntryAs<Fn>(name) : nullptr;
}

// Counts the call; true when the test chose it to fail.
bool Refused(const char* name) {
    Shim& shim = State();
    const int n = ++shim.calls[name];
    auto it = shim.failAt.find(name);
    return it != shim.failAt.end() && it->second.count(n);
}

}  // namespace

#define OV_SHIM_CALL(name, ...)                                      \
    if (Refused(#name)) return SQL_ERROR;                            \
    auto real = Real<decltype(&::name)>(#name);                      \
    return real ? real(__VA_ARGS__) : SQL_ERROR

extern "C" {

// The count-th call of name from now on fails too; count 0 lets every call pass again.
void OvShimFailCall(const char* name, int count) {
    Shim& shim = State();
    if (count <= 0) {
        shim.failAt.erase(name);
        return;
    }
    shim.failAt[name].insert(shim.calls[name] + count);
}

// The calls of name so far.
int OvShimCalls(const char* name) { return State().calls[name]; }

void OvShimReset() {
    State().calls.clear();
    State().failAt.clear();
}

SQLRETURN SQLAllocEnv(SQLHENV* env) { OV_SHIM_CALL(SQLAllocEnv, env); }
SQLRETURN SQLAllocConnect(SQLHENV env, SQLHDBC* dbc) { OV_SHIM_CALL(SQLAllocConnect, env, dbc); }
SQLRETURN SQLAllocStmt(SQLHDBC dbc, SQLHSTMT* stmt) { OV_SHIM_CALL(SQLAllocStmt, dbc, stmt); }
SQLRETURN SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) { OV_SHIM_CALL(SQLNumResultCols, stmt, count); }
SQLRETURN SQLConnect(SQLHDBC dbc, SQLCHAR* dsn, SQLSMALLINT dsnLength, SQLCHAR* user, SQLSMALLINT userLength,
                     SQLCHAR* password, SQLSMALLINT passwordLength) {
    OV_SHIM_CALL(SQLConnect, dbc, dsn, dsnLength, user, userLength, password, passwordLength);
}
SQLRETURN SQLDisconnect(SQLHDBC dbc) { OV_SHIM_CALL(SQLDisconnect, dbc); }
SQLRETURN SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                   SQLSMALLINT size, SQLSMALLINT* length) {
    OV_SHIM_CALL(SQLError, env, dbc, stmt, state, native, text, size, length);
}
SQLRETURN SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) { OV_SHIM_CALL(SQLExecDirect, stmt, text, length); }
SQLRETURN SQLExecute(SQLHSTMT stmt) { OV_SHIM_CALL(SQLExecute, stmt); }
SQLRETURN SQLFreeConnect(SQLHDBC dbc) { OV_SHIM_CALL(SQLFreeConnect, dbc); }
SQLRETURN SQLFreeEnv(SQLHENV env) { OV_SHIM_CALL(SQLFreeEnv, env); }
SQLRETURN SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) { OV_SHIM_CALL(SQLFreeStmt, stmt, option); }
SQLRETURN SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT size, SQLSMALLINT* length) {
    OV_SHIM_CALL(SQLGetInfo, dbc, type, value, size, length);
}
SQLRETURN SQLPrepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) { OV_SHIM_CALL(SQLPrepare, stmt, text, length); }
SQLRETURN SQLSetParam(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                      SQLSMALLINT scale, SQLPOINTER buffer, SQLLEN* length) {
    OV_SHIM_CALL(SQLSetParam, stmt, number, cType, sqlType, size, scale, buffer, length);
}
SQLRETURN SQLTransact(SQLHENV env, SQLHDBC dbc, SQLUSMALLINT type) { OV_SHIM_CALL(SQLTransact, env, dbc, type); }
SQLRETURN SQLSetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
    OV_SHIM_CALL(SQLSetConnectOption, dbc, option, value);
}

}  // extern "C"
