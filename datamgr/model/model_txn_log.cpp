// The session's transaction-log writer.
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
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
    m_pSqlLog = std::move(log);
    return 0;
}

void COVModelPhysDef::ReleaseSqlLog() { m_pSqlLog.reset(); }
