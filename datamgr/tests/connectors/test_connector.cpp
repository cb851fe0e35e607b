// A connector library for the binding tests. Built once complete and once per missing entry
// (OV_CONN_NO_INIT, OV_CONN_NO_CREATE, OV_CONN_NO_LOGON, OV_CONN_NO_EXIT); it counts the calls
// of its entries and lets the test choose what init and create give.
#include <memory>
#include <type_traits>

#include "datamgr/model/data_source.h"
#include "datamgr/sql/sql_obj.h"

namespace {

class COVTestSqlObj : public COVSqlObj {};

int g_inits = 0;
int g_exits = 0;
int g_creates = 0;
int g_initResult = 0;
uint16_t g_createStatus = 0;
bool g_createHandsBackObject = true;
COVSqlBCDef* g_lastDefinition = nullptr;
COVModelPhysDef* g_lastModel = nullptr;

}  // namespace

extern "C" {

#ifndef OV_CONN_NO_INIT
int QRXSqlDLLInit() {
    ++g_inits;
    return g_initResult;
}
#endif

#ifndef OV_CONN_NO_CREATE
uint16_t QRXCreateSqlObj(COVSqlBCDef* definition, COVModelPhysDef* model, COVSqlObj*& sqlObj) {
    ++g_creates;
    g_lastDefinition = definition;
    g_lastModel = model;
    if (g_createStatus == 0 || g_createHandsBackObject) {
        // The caller owns the object: it leaves this library as a plain pointer.
        sqlObj = std::make_unique<COVTestSqlObj>().release();
        if (g_createStatus) sqlObj->SetErrorMsg(g_createStatus, "from the connector");
    }
    return g_createStatus;
}
#endif

#ifndef OV_CONN_NO_LOGON
uint16_t QRXSqlObjLogon(const char*, const char*, const char*, COVModelPhysDef*, COVDataSource*, COVDbConn*& conn) {
    conn = nullptr;
    return 0;
}
#endif

#ifndef OV_CONN_NO_EXIT
void QRXSqlDLLExit() { ++g_exits; }
#endif

// Test controls.
void TestConnReset(int initResult, uint16_t createStatus, int createHandsBackObject) {
    g_inits = g_exits = g_creates = 0;
    g_initResult = initResult;
    g_createStatus = createStatus;
    g_createHandsBackObject = createHandsBackObject != 0;
    g_lastDefinition = nullptr;
    g_lastModel = nullptr;
}
int TestConnInits() { return g_inits; }
int TestConnExits() { return g_exits; }
int TestConnCreates() { return g_creates; }
void* TestConnLastDefinition() { return g_lastDefinition; }
void* TestConnLastModel() { return g_lastModel; }
}

// The exported entries have exactly the types the data source binds them with.
#ifndef OV_CONN_NO_INIT
static_assert(std::is_same_v<decltype(&QRXSqlDLLInit), QRXSqlDLLInitProc>);
#endif
#ifndef OV_CONN_NO_CREATE
static_assert(std::is_same_v<decltype(&QRXCreateSqlObj), QRXCreateSqlObjProc>);
#endif
#ifndef OV_CONN_NO_LOGON
static_assert(std::is_same_v<decltype(&QRXSqlObjLogon), QRXSqlObjLogonProc>);
#endif
#ifndef OV_CONN_NO_EXIT
static_assert(std::is_same_v<decltype(&QRXSqlDLLExit), QRXSqlDLLExitProc>);
#endif
