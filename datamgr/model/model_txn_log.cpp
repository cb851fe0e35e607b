// The session's transaction-log writer.
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_log.h"
#include "datamgr/sql/sql_obj.h"

namespace {

// No business component of that name.
constexpr uint16_t kMsgNoBusComp = 27319;
constexpr uint16_t kMsgTransactionOpen = 27522;
constexpr uint16_t kMsgNoTransaction = 27462;

}  // namespace

uint16_t COVModelPhysDef::CreateSqlLog() {
    ReleaseSqlLog();
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = GetSqlBCDef(GetLocalString(OVSTR_SQLLOG_BUSCOMP), def, 1, 0)) {
        // A repository without the log's component has nothing to log into.
        if (status != kMsgNoBusComp) return status;
        ClearErrorMsg();
        return 0;
    }
    auto log = std::make_unique<COVSqlLog>(this);
    if (uint16_t status = log->Create(def, this)) {
        SetErrorMsg(status, nullptr, log.get());
        return status;
    }
    log->SetLoginId(GetLoginId());
    log->SetRowIdSource([this](std::string& id, COVObjectBase*& failing) -> uint16_t {
        COVSqlId* ids = GetSqlId();
        failing = ids;
        return ids ? ids->GetNextRowId(id) : OVMSG_SQLID_FAILED;
    });
    m_pSqlLog = std::move(log);
    return 0;
}

void COVModelPhysDef::ReleaseSqlLog() {
    m_pSqlLog.reset();
    // The transaction's connection goes with the session's connections.
    m_pTrxDbConn = nullptr;
}

uint16_t COVModelPhysDef::BeginTransaction(COVSqlObj* sqlObj) {
    if (m_pTrxDbConn) return Fail(kMsgTransactionOpen);
    COVDbConn* conn = sqlObj ? sqlObj->GetDbConn() : nullptr;
    if (!conn) return Fail(kMsgNoTransaction);
    if (uint16_t status = conn->BeginTransaction()) {
        SetErrorMsg(status, nullptr, conn);
        return status;
    }
    m_pTrxDbConn = conn;
    ClearErrorMsg();
    return 0;
}

uint16_t COVModelPhysDef::EndTransaction(int rollback) {
    if (!m_pTrxDbConn) return Fail(kMsgNoTransaction);
    if (m_pSqlLog) {
        if (rollback) {
            m_pSqlLog->EmptySavedStatements(1);
        } else if (uint16_t status = m_pSqlLog->WriteSavedStatements(1)) {
            // The transaction stays open: the caller may roll it back.
            SetErrorMsg(status, nullptr, m_pSqlLog.get());
            return status;
        }
    }
    if (uint16_t status = m_pTrxDbConn->EndTransaction(rollback)) {
        SetErrorMsg(status, nullptr, m_pTrxDbConn);
        return status;
    }
    m_pTrxDbConn = nullptr;
    ClearErrorMsg();
    return 0;
}
