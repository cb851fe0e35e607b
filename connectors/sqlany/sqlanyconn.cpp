// The entries of the connector library sqlanyconn, which the data source binds by name
// (datamgr/model/data_source.h), and the test entry that gives the connector another table of the
// embedded-SQL layer.
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "connectors/sqlany/wc_db_conn.h"
#include "connectors/sqlany/wc_sql_obj.h"
#include "datamgr/model/data_source.h"
#include "platform/core/console.h"

namespace {

// Init and exit serialise on it; the library has nothing to set up or take down.
std::mutex g_entryLock;

}  // namespace

extern "C" {

int QRXSqlDLLInit() {
    std::lock_guard<std::mutex> lock(g_entryLock);
    return 0;
}

uint16_t QRXCreateSqlObj(COVSqlBCDef* definition, COVModelPhysDef* model, COVSqlObj*& sqlObj) {
    uint16_t status = 0;
    // The caller owns the object, and deletes one whose construction failed.
    sqlObj = std::make_unique<COVWCSqlObj>(definition, model, status).release();
    return status;
}

uint16_t QRXSqlObjLogon(const char* connectString, const char* user, const char* password, COVModelPhysDef* model,
                        COVDataSource* dataSource, COVDbConn*& conn) {
    std::string secret = password ? password : "";
    auto made = std::make_unique<COVWCDbConn>(connectString ? connectString : "", user ? user : "", secret, model,
                                              dataSource);
    ov::WipeSecret(secret);
    const uint16_t status = made->GetConnectStatus();
    // Handed out even when refused: its messages say why.
    conn = made.release();
    return status;
}

void QRXSqlDLLExit() {
    std::lock_guard<std::mutex> lock(g_entryLock);
}

// For tests: the layer's table that connections made from now on use (null: the layer's own).
void SqlAnyConnSetEsqlApi(const EsqlApi* api) { OVWCSetEsqlApi(api); }

}  // extern "C"

static_assert(std::is_same_v<decltype(&QRXSqlDLLInit), QRXSqlDLLInitProc>);
static_assert(std::is_same_v<decltype(&QRXCreateSqlObj), QRXCreateSqlObjProc>);
static_assert(std::is_same_v<decltype(&QRXSqlObjLogon), QRXSqlObjLogonProc>);
static_assert(std::is_same_v<decltype(&QRXSqlDLLExit), QRXSqlDLLExitProc>);
