/*
 * Produces unique row ids and file names, each a prefix, a hyphen and a suffix counted up through
 * 0-9 and A-Z from a counter row in the database. Reserve reads the stored suffix and writes it
 * back raised, which claims every suffix in between; row id suffixes are then handed out from
 * memory. One cache holds suffixes whose reservation is committed, the other those reserved on a
 * transaction that is still open, and EndOfTransaction moves the rest from the second to the first
 * after a commit. A Create call must succeed before ids are requested.
 */
#include "datamgr/sql/row_id.h"

#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

// These names must match the fields of the id definition. Create looks up the first three only, so
// a definition without the file suffix field still passes there.
constexpr const char* kCorporatePrefix = "Corporate Prefix";
constexpr const char* kNextPrefix = "Next Prefix";
constexpr const char* kNextSuffix = "Next Suffix";
constexpr const char* kNextFileSuffix = "Next File Suffix";

}  // namespace

COVSqlId::COVSqlId() = default;

COVSqlId::~COVSqlId() {
    if (m_pSqlObj) {
        // The record is a member and the SQL object may have other holders, so it is unregistered
        // before this reference is given up.
        m_pSqlObj->UnRegisterRecord(&m_idRecord);
        m_pSqlObj->Release();
    }
}

uint16_t COVSqlId::Create(COVSqlBCDef* idDef, COVModelPhysDef* model) {
    if (!idDef || !model) return Fail(OVMSG_SQLID_FAILED);
    // Reservations of the counter row are no change of the user's data.
    idDef->m_bLogChanges = 0;
    // Both are kept because GetNewDbConn and ReserveOn build further SQL objects from them.
    m_pIdDef = idDef;
    m_pModel = model;
    COVDataSource* source = nullptr;
    if (uint16_t status = model->GetDataSource(idDef->m_dataSourceName, source)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    COVSqlObj* obj = nullptr;
    if (uint16_t status = source ? source->CreateSqlObj(idDef, model, obj) : OVMSG_SQLID_FAILED) {
        // CreateSqlObj may hand back an object together with an error status, and that reference
        // has to be released too.
        if (obj) obj->Release();
        SetErrorMsg(status, nullptr, source);
        return status;
    }
    return Create(obj);
}

uint16_t COVSqlId::GetNewDbConn() {
    if (m_pSqlObj) {
        m_pSqlObj->UnRegisterRecord(&m_idRecord);
        m_pSqlObj->Release();
        // From here until the new object is accepted the generator has none, so after a failure
        // below GetNextRowId and GetNextFileName return an error. Cached suffixes are not touched,
        // since they are already reserved.
        m_pSqlObj = nullptr;
    }
    if (!m_pIdDef || !m_pModel) return Fail(OVMSG_SQLID_FAILED);
    COVDbConn* conn = nullptr;
    COVDataSource* source = nullptr;
    COVSqlObj* obj = nullptr;
    // Tracks the object whose call failed, so that the message is attached to it. Each step runs
    // only while status is still 0.
    COVObjectBase* failing = m_pIdDef;
    uint16_t status = m_pIdDef->GetNewDbConn(m_pModel, conn);
    if (!status && (status = m_pModel->GetDataSource(m_pIdDef->m_dataSourceName, source))) failing = m_pModel;
    if (!status && (status = source->CreateSqlObj(m_pIdDef, m_pModel, obj))) failing = source;
    if (status || !conn || !obj) {
        if (obj) obj->Release();
        SetErrorMsg(OVMSG_SQLID_FAILED, nullptr, failing);
        return OVMSG_SQLID_FAILED;
    }
    obj->m_pDbConn = conn;
    return Create(obj);
}

uint16_t COVSqlId::Create(COVSqlObj* obj) {
    if (m_pSqlObj) m_pSqlObj->Release();
    // The caller's reference passes to this object, even when a field check below fails; the
    // destructor releases it.
    m_pSqlObj = obj;
    if (!obj) return Fail(OVMSG_SQLID_FAILED);
    COVSqlField* field = nullptr;
    for (const char* name : {kNextPrefix, kNextSuffix, kCorporatePrefix}) {
        if (uint16_t status = obj->GetSqlField(name, field)) {
            SetErrorMsg(OVMSG_SQLID_FAILED, nullptr, obj);
            (void)status;
            return OVMSG_SQLID_FAILED;
        }
    }
    ClearErrorMsg();
    return 0;
}

// Adds one, working from the last character with a carry: "19" becomes "1A", "1Z" becomes "20",
// and an empty id becomes "0".
void COVSqlId::IncId(std::string& id, const std::string& overflow) {
    if (id.empty()) {
        id.assign(1, '0');
        return;
    }
    for (size_t i = id.size(); i-- > 0;) {
        char& c = id[i];
        if (c <= '8') {
            ++c;
            return;
        }
        if (c == '9') {
            c = 'A';
            return;
        }
        if (c < 'Z') {
            ++c;
            return;
        }
        c = '0';
    }
    // Reached only when every character wrapped round to '0': "ZZ" becomes the overflow text
    // followed by "00", so the id grows longer instead of repeating.
    id = overflow + id;
}

// Starts a block at m_strNextSuffix, which stays unchanged, and returns in out the first suffix
// past it. From "00" with a count of 100, out is "2S".
void COVSqlId::CacheSuffixes(int count, std::string& out) {
    m_nCachedSuffixes = count;
    out = m_strNextSuffix;
    for (int i = 0; i < count; ++i) IncId(out);
}

int COVSqlId::GetCachedSuffix(std::string& out) {
    // The count drops on a miss as well. With 1 left, the call brings it to 0 and succeeds; the
    // next brings it to -1 and fails. An empty cache can therefore be negative, and tests for it
    // must use <= 0.
    if (m_nCachedSuffixes-- > 0) {
        out = m_strNextSuffix;
        IncId(m_strNextSuffix);
    }
    return m_nCachedSuffixes >= 0 ? 1 : 0;
}

uint16_t COVSqlId::Reserve(COVSqlObj& obj, COVRecord& record, const std::string& fromField, int steps,
                           std::string& read, int inTransaction) {
    // Executed again on each attempt, so that a retry starts from the counter as it now stands and
    // not from the value that lost the race.
    if (uint16_t status = obj.Execute(0, 0, 0)) return status;
    // The counter row must exist: without it no id can be unique.
    if (uint16_t status = obj.Home(&record)) return status;
    if (uint16_t status = obj.UpdateRecord(&record)) return status;
    uint16_t status = 0;
    // The prefix is read once and kept for the generator's lifetime. ReserveOn gets here too, so a
    // successful reservation on any connection leaves it set for building ids.
    if (m_strCorporatePrefix.empty()) status = obj.GetRecordValue(&record, kCorporatePrefix, m_strCorporatePrefix, 0);
    if (!status) status = obj.GetRecordValue(&record, fromField, read, 0);
    // The caller gets the value from before the raise: with "0A" stored and one step, "0B" is
    // written and "0A" is the suffix reserved.
    std::string raised = read;
    if (!status) {
        for (int i = 0; i < steps; ++i) IncId(raised);
        status = obj.SetFieldValue(fromField, raised);
    }
    COVSqlStmtArray batch;
    // Inside a transaction the statement is only collected here and is run by WriteRecordArray at
    // the end.
    if (!status) status = obj.WriteRecord(inTransaction ? &batch : nullptr, 1);
    if (status) {
        // The edit never outlives a failed reservation; the failure stays on the stack.
        obj.LockErrorMsg();
        obj.UndoRecord();
        obj.UnLockErrorMsg();
        return status;
    }
    if (!inTransaction) return 0;
    // The UPDATE runs on the connection's open transaction, whose end commits or drops it.
    obj.CompleteBatchedWrite();
    return obj.WriteRecordArray(batch);
}

// Records the specific cause first and the general failure after it. Callers get only the general
// status and find the cause in the messages.
uint16_t COVSqlId::Failed(uint16_t first, COVSqlObj* from) {
    SetErrorMsg(first, nullptr, from ? from : m_pSqlObj);
    AddErrorMsg(OVMSG_SQLID_FAILED, nullptr, nullptr, 1);
    return OVMSG_SQLID_FAILED;
}

COVModelPhysDef* COVSqlId::Model() const {
    // A generator that was given a finished SQL object has no model of its own and uses that
    // object's.
    if (m_pModel) return m_pModel;
    return m_pSqlObj ? m_pSqlObj->GetModel() : nullptr;
}

// Null tells the caller to reserve on the generator's own connection. Otherwise the counter must
// be raised on the connection returned, as a second one could wait for locks that its open change
// holds.
COVDbConn* COVSqlId::TransactionForIds() const {
    COVModelPhysDef* model = Model();
    COVDbConn* trx = model ? model->GetTrxDbConn() : nullptr;
    if (!trx) return nullptr;
    // Before its first change the transaction holds no lock, and a block committed at once stays
    // reserved whatever becomes of it; on the transaction's own connection nothing is committed
    // before its end anyway.
    if (trx->IsChangeOpen() || (m_pSqlObj && m_pSqlObj->GetDbConn() == trx)) return trx;
    return nullptr;
}

// Called once TransactionForIds has offered no connection. If the model still has an open change
// elsewhere, updating the counter on the generator's connection could wait for a lock that only
// this same caller can release, so the request fails at once and the message names the caller.
uint16_t COVSqlId::RefuseSelfWait(std::string_view caller) {
    COVModelPhysDef* model = Model();
    if (!model || !model->GetOpenChangeDbConn()) return 0;
    return Fail(OVMSG_SQLID_SELF_WAIT, {std::string(caller)});
}

uint16_t COVSqlId::ReserveOn(COVDbConn* conn, const std::string& field, int steps, std::string& read) {
    COVSqlBCDef* def = m_pIdDef ? m_pIdDef : m_pSqlObj ? m_pSqlObj->GetBCDef() : nullptr;
    COVModelPhysDef* model = Model();
    COVDataSource* source = conn ? conn->GetDataSource() : nullptr;
    if (!source && model && def) model->GetDataSource(def->m_dataSourceName, source);
    if (!conn || !def || !model || !source) return Fail(OVMSG_SQLID_FAILED);
    COVSqlObj* made = nullptr;
    if (source->CreateSqlObj(def, model, made)) {
        if (made) made->Release();
        SetErrorMsg(OVMSG_SQLID_FAILED, nullptr, source);
        return OVMSG_SQLID_FAILED;
    }
    COVRecord record;
    // Declared after record and so destroyed before it: on every return the record is unregistered
    // while it and the SQL object still exist.
    struct Released {
        COVSqlObj* obj;
        COVRecord* record;
        ~Released() {
            obj->UnRegisterRecord(record);
            obj->Release();
        }
    } released{made, &record};
    made->m_pDbConn = conn;
    // The first try is not a retry, so the loop makes up to kMaxRaceRetries + 1 attempts. Only
    // OVMSG_ROW_NOT_UPDATED leads to another one.
    for (int attempt = 0; attempt <= kMaxRaceRetries; ++attempt) {
        const uint16_t status = Reserve(*made, record, field, steps, read, 1);
        if (status == OVMSG_ROW_NOT_UPDATED) continue;
        if (status) return Failed(OVMSG_SQLID_NOT_ALLOCATED, made);
        return 0;
    }
    return Failed(OVMSG_SQLID_NOT_ALLOCATED, made);
}

// count is the total size wanted for out, including ids the caller has already put there.
uint16_t COVSqlId::TakeFromTransaction(COVDbConn* conn, int count, CStringArray& out) {
    // What is left of a block belongs to the connection it was reserved on, so another connection
    // must not use it.
    if (m_pTxnConn != conn) m_nTxnSuffixes = 0;
    while (static_cast<int>(out.size()) < count) {
        if (m_nTxnSuffixes <= 0) {
            const int missing = count - static_cast<int>(out.size());
            // Reserves at least a full block. With a block size of 100, 3 missing ids reserve 100
            // and leave 97 for later calls, while 130 missing ids reserve 130.
            const int steps = missing > kBlockSize ? missing : kBlockSize;
            std::string stored;
            if (uint16_t status = ReserveOn(conn, kNextSuffix, steps, stored)) return status;
            m_pTxnConn = conn;
            m_strTxnSuffix = stored;
            m_nTxnSuffixes = steps;
        }
        out.push_back(m_strCorporatePrefix + "-" + m_strTxnSuffix);
        IncId(m_strTxnSuffix);
        --m_nTxnSuffixes;
    }
    return 0;
}

// Has to be called when a transaction that supplied ids ends. After a rollback the counter is back
// at its old value, so the rest of the block is dropped; handing it out could repeat ids that
// others reserve later.
void COVSqlId::EndOfTransaction(const COVDbConn* conn, int committed) {
    if (!conn || conn != m_pTxnConn) return;
    // Committed, the block's counter is raised for good: what is left of it is ours.
    if (committed && m_nTxnSuffixes > 0 && m_nCachedSuffixes <= 0) {
        // Done only when the committed cache is empty. Otherwise the leftover suffixes are given
        // up, which leaves a gap in the numbering but no duplicate.
        m_strNextSuffix = m_strTxnSuffix;
        m_nCachedSuffixes = m_nTxnSuffixes;
    }
    m_pTxnConn = nullptr;
    m_strTxnSuffix.clear();
    m_nTxnSuffixes = 0;
}

uint16_t COVSqlId::GetNextRowId(std::string& out, std::string_view caller) {
    if (!m_pSqlObj) return Fail(OVMSG_SQLID_FAILED);
    std::string suffix;
    // Cached suffixes come from committed reservations, so they can be used whether or not a
    // transaction is open.
    if (GetCachedSuffix(suffix)) {
        out = m_strCorporatePrefix + "-" + suffix;
        return 0;
    }
    if (COVDbConn* trx = TransactionForIds()) {
        CStringArray ids;
        if (uint16_t status = TakeFromTransaction(trx, 1, ids)) return status;
        out = ids.front();
        ClearErrorMsg();
        return 0;
    }
    if (uint16_t status = RefuseSelfWait(caller)) {
        m_nCachedSuffixes = 0;
        return status;
    }
    for (int attempt = 0; attempt <= kMaxRaceRetries; ++attempt) {
        std::string stored;
        // The stored suffix and the 99 after it are ours once the raised value is written.
        const uint16_t status = Reserve(*m_pSqlObj, m_idRecord, kNextSuffix, kBlockSize, stored);
        if (status == OVMSG_ROW_NOT_UPDATED) continue;
        if (status) {
            m_nCachedSuffixes = 0;
            return Failed(OVMSG_SQLID_NOT_ALLOCATED);
        }
        m_strNextSuffix = stored;
        std::string end;
        // The count becomes kBlockSize, and the call below takes the stored suffix itself as the
        // first id, leaving 99 for later calls.
        CacheSuffixes(kBlockSize, end);
        GetCachedSuffix(suffix);
        out = m_strCorporatePrefix + "-" + suffix;
        ClearErrorMsg();
        return 0;
    }
    // Other clients won every race: give up rather than spin.
    m_nCachedSuffixes = 0;
    return Failed(OVMSG_SQLID_NOT_ALLOCATED);
}

// On failure out may hold fewer than count ids, and the cached suffixes among them are already
// used up.
uint16_t COVSqlId::GetRowIdsInTransaction(COVDbConn* conn, int count, CStringArray& out) {
    out.clear();
    std::string suffix;
    while (static_cast<int>(out.size()) < count && GetCachedSuffix(suffix))
        out.push_back(m_strCorporatePrefix + "-" + suffix);
    const int missing = count - static_cast<int>(out.size());
    if (missing <= 0) return 0;
    COVModelPhysDef* model = Model();
    if (conn && model && model->IsTrxDbConn(conn)) {
        // Passes count and not missing, because TakeFromTransaction counts the ids already in out.
        if (uint16_t status = TakeFromTransaction(conn, count, out)) return status;
        ClearErrorMsg();
        return 0;
    }
    // Another connection's change: its commit is no end the generator hears of, so nothing of
    // this reservation is kept.
    std::string stored;
    // Reserves exactly the missing number, since leftovers could not be kept.
    if (uint16_t status = ReserveOn(conn, kNextSuffix, missing, stored)) return status;
    for (int i = 0; i < missing; ++i, IncId(stored)) out.push_back(m_strCorporatePrefix + "-" + stored);
    ClearErrorMsg();
    return 0;
}

// File names have their own counter and no cache, so each name costs one update of the counter row
// and EndOfTransaction has nothing to settle for them.
uint16_t COVSqlId::GetNextFileName(std::string& out, std::string_view caller) {
    if (!m_pSqlObj) return Fail(OVMSG_SQLID_FAILED);
    if (COVDbConn* trx = TransactionForIds()) {
        std::string read;
        if (uint16_t status = ReserveOn(trx, kNextFileSuffix, 1, read)) return status;
        out = m_strCorporatePrefix + "-" + read;
        ClearErrorMsg();
        return 0;
    }
    if (uint16_t status = RefuseSelfWait(caller)) return status;
    for (int attempt = 0; attempt <= kMaxRaceRetries; ++attempt) {
        std::string read;
        const uint16_t status = Reserve(*m_pSqlObj, m_idRecord, kNextFileSuffix, 1, read);
        if (status == OVMSG_ROW_NOT_UPDATED) continue;
        if (status) {
            SetErrorMsg(OVMSG_SQLID_FAILED, nullptr, m_pSqlObj);
            return OVMSG_SQLID_FAILED;
        }
        out = m_strCorporatePrefix + "-" + read;
        ClearErrorMsg();
        return 0;
    }
    return Fail(OVMSG_SQLID_FAILED);
}
