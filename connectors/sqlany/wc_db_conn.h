// COVWCDbConn, one connection of the embedded-database connector: it connects through the
// embedded-SQL layer (outside/sqlany/esql.h) with its own communication area, sets the date and
// other options, binds values into the layer's descriptors (dates in their stored form, notes
// through the connection's long-text variables), ends transactions, and takes the throttle
// locks of other processes around its operations: the query lock for each prepare, execute and
// fetch, the write lock from a transaction's first write to its end, whichever way it ends.
//
// The user name and the password reach the layer only quoted, never appear in a message, and
// the password is wiped when the connection goes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/sql/db_conn.h"
#include "outside/sqlany/esql.h"

class COVBindVar;
class COVBindVarArray;
struct utl_lock;

// The layer's table that connections made from now on use; null gives the layer's own. Tests
// give a recording one.
void OVWCSetEsqlApi(const EsqlApi* api);

// A descriptor of the layer, freed by the table that made it.
struct OVWCDescriptorFree {
    const EsqlApi* api = nullptr;
    void operator()(EsqlDescriptor* d) const {
        if (d && api) api->freeDescriptor(d);
    }
};
using OVWCDescriptor = std::unique_ptr<EsqlDescriptor, OVWCDescriptorFree>;

struct OVWCLockFree {
    void operator()(utl_lock* lock) const;
};

class COVWCDbConn : public COVDbConn {
public:
    // Connects (the outcome is GetConnectStatus).
    COVWCDbConn(const std::string& connectString, const std::string& userName, const std::string& password,
                COVModelPhysDef* model, COVDataSource* dataSource);
    // Deletes the cached cursors, drops the long-text variables, disconnects (which rolls back an
    // open transaction), releases both throttle locks and wipes the password.
    ~COVWCDbConn() override;

    // Commit, or roll back when rollback is set; 27358 when the commit fails (then rolled back).
    uint16_t DoEndTransaction(int rollback) override;
    // Connects again, then raises the generation.
    uint16_t ReConnect() override;
    int ReConnectSupported() override { return 1; }

    // 0, or the failure of the constructor's connect (on this object's error stack).
    uint16_t GetConnectStatus() const { return m_nConnectStatus; }

    const EsqlApi& Api() const { return *m_pApi; }
    EsqlArea* GetSqlCA() { return &m_sqlca; }

    // Puts status (with its parameters) on source's error stack; a failed last call adds 27532
    // with the layer's text; a lost connection clears m_bConnected.
    void HandleError(uint16_t status, COVObjectBase* source, const CStringArray& parameters = {});
    // A new descriptor of count variables (null when none can be had).
    OVWCDescriptor AllocDescriptor(int count) const;
    // A descriptor of the bind values: one variable per value (an empty value is NULL; dates in
    // their stored form; values of number fields numbers where they read as one). With forWrite, notes are left out and go into the long-text variable
    // "Hold_text" + their position instead. No binds: no descriptor. 27489 on source. The
    // descriptor given (of this connection's layer) is filled again where it has room enough.
    uint16_t InitBindSqlDA(COVBindVarArray* binds, OVWCDescriptor& descriptor, int forWrite, COVObjectBase* source);
    void EmptySqlDA(OVWCDescriptor& descriptor) { descriptor.reset(); }
    // The name of the long-text variable of bind position index.
    static std::string LongTextVarName(int index);
    // A note's value, which a write passes through a long-text variable.
    static bool IsNoteBind(const COVBindVar* bind);

    // write 0: a prepare, execute or fetch (nested calls counted), under the query lock; write 1:
    // the transaction's writes, under the write lock until EndOperation(1).
    void BeginOperation(int write);
    void EndOperation(int write);

    // Ends the transaction: commit, or roll back when rollback is set. A failed commit puts
    // failStatus on source and rolls back. The write lock is released however it went.
    uint16_t EndWriteTransaction(int rollback, uint16_t failStatus, COVObjectBase* source);

    // The name of the data source's connector library, for messages.
    std::string LibraryName() const;

private:
    uint16_t Connect(int reconnect);
    // The connection parameters: user, password, database file and owner quoted; false when a
    // value cannot be quoted.
    bool BuildParameters(const std::string& file, const std::string& switches, std::string& out) const;
    uint16_t SetOptions();
    // Empties the long-text variable of index and fills it with value in pieces.
    uint16_t FillLongText(int index, const std::string& value, COVObjectBase* source);
    // Ends the layer's use of the area: the database connection, its transaction and variables.
    void Finish();
    // The database file named by the connect string, taken in the configuration file's folder
    // when relative.
    std::string DatabaseFile(const std::string& named) const;

    const EsqlApi* m_pApi;
    EsqlArea m_sqlca{};
    bool m_bInitialised = false;
    uint16_t m_nConnectStatus = 0;
    std::vector<unsigned char> m_longTextVars;  // 1 at the index of each variable created
    // The last date or time bound and its stored form (the stamp of every write within a second),
    // kept under the options the connection set.
    int32_t m_nStoredKind = 0;
    std::string m_strStoredFrom;
    std::string m_strStoredTo;
    std::unique_ptr<utl_lock, OVWCLockFree> m_pQueryLock;
    int m_nQueryNesting = 0;
    std::unique_ptr<utl_lock, OVWCLockFree> m_pWriteLock;
    bool m_bWriteLockHeld = false;
};

// 27333 on object: it has no connection of this connector.
uint16_t OVWCFailNoConnection(COVObjectBase& object);
// Number, currency and integer: the types whose values are numbers.
bool OVWCIsNumberType(uint16_t dataType);
// The layer's kind of date or time value for a field's data type; 0 for other types.
int32_t OVWCDateKind(uint16_t dataType);
// Values of long-text variables go to the layer in pieces of this many bytes, and long values
// come back in pieces of this size.
inline constexpr int kWCPieceChars = 1999;
