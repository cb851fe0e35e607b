// The session's transaction-log writer.
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_log.h"

namespace {

// No business component of that name.
constexpr uint16_t kMsgNoBusComp = 27319;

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
    // Log rows are written just before their change's commit, while it holds the write lock:
    // their ids are reserved on its connection, in its transaction.
    log->SetRowIdSource([this](COVDbConn* conn, int count, CStringArray& out, COVObjectBase*& failing) -> uint16_t {
        COVSqlId* ids = GetSqlId();
        failing = ids;
        return ids ? ids->GetRowIdsInTransaction(conn, count, out) : OVMSG_SQLID_FAILED;
    });
    m_pSqlLog = std::move(log);
    // The session's transaction writes and discards the log's saved rows.
    SetTrxLog(m_pSqlLog.get());
    return 0;
}

void COVModelPhysDef::ReleaseSqlLog() {
    if (m_pSqlLog && GetTrxLog() == m_pSqlLog.get()) SetTrxLog(nullptr);
    m_pSqlLog.reset();
}
