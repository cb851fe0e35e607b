#include "datamgr/sql/sql_obj.h"

#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

constexpr uint16_t kMsgNotBCField = 27366;

}  // namespace

COVSqlObj::COVSqlObj(COVSqlBCDef* def, COVModelPhysDef* model, uint16_t& status)
    : m_pSortSpec(std::make_unique<COVSortSpec>(this)), m_pBCDef(def) {
    status = Init(model);
    if (status) return;
    if (def) {
        for (const std::string& name : def->m_fieldNames) {
            COVSqlFieldDef* fieldDef = nullptr;
            if (def->GetSqlFieldDef(name, fieldDef) && fieldDef) AddSqlField(fieldDef);
        }
    }
    status = InitOwnerSearch();
}

COVSqlObj::~COVSqlObj() {
    for (auto& [id, record] : m_mapRegRecords) {
        record->m_pSqlObj = nullptr;
        record->m_strRegisteredId.clear();
    }
    m_mapRegRecords.clear();
}

int COVSqlObj::UseIntDateTimeFmt() { return 0; }

void COVSqlObj::Release() {
    if (m_pCursor) {
        m_pDataList = nullptr;
        COVSqlCursor* cursor = m_pCursor.release();
        // A model of many threads keeps no statement cursors.
        if (m_pDbConn && !OVIsMultiThreaded()) {
            m_pDbConn->CacheSqlCursor(cursor);
        } else {
            delete cursor;
        }
    }
    ClearErrorMsg();
    if (COVDataMgrState* state = COVDataMgrState::GetState()) {
        state->PoolSqlObj(this);
    } else {
        delete this;
    }
}

uint16_t COVSqlObj::WriteRecordArray(COVSqlStmtArray& batch) {
    COVSqlStmt* stmt = nullptr;
    for (int more = batch.EnumSqlStmts(1, stmt); more; more = batch.EnumSqlStmts(0, stmt)) {
        unsigned long rows = 0;
        if (uint16_t status = DoWriteRecord(*stmt, rows)) {
            if (!GetErrorCode()) SetErrorMsg(status);
            return status;
        }
        if (stmt->m_bMustAffectRow && rows == 0) return Fail(OVMSG_ROW_NOT_UPDATED);
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVSqlObj::Init(COVModelPhysDef* model) {
    m_pModel = model;
    m_pDataSource = nullptr;
    m_pDbConn = nullptr;
    if (!model) return 0;
    if (uint16_t status = model->GetDataSource(m_pBCDef ? m_pBCDef->m_dataSourceName : std::string(), m_pDataSource)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    model->IsLoggedOn(m_pDataSource->GetName(), m_pDbConn);
    ClearErrorMsg();
    return 0;
}

uint16_t COVSqlObj::InitOwnerSearch() {
    if (!m_pBCDef || m_pBCDef->m_ownerField.empty()) return 0;
    COVSqlField* field = nullptr;
    return GetSqlField(m_pBCDef->m_ownerField, field);
}

void COVSqlObj::AddSqlField(COVSqlFieldDef* def) {
    m_mapFields[def->m_fieldName] = std::make_unique<COVSqlField>(def, this);
    m_bFieldNamesStale = 1;
}

uint16_t COVSqlObj::GetSqlField(const std::string& name, COVSqlField*& field) {
    auto it = m_mapFields.find(name);
    field = it == m_mapFields.end() ? nullptr : it->second.get();
    if (!field) return Fail(kMsgNotBCField, {name, GetBusCompName()});
    return 0;
}

void COVSqlObj::UnRegisterRecord(COVRecord* record) {
    if (!record) return;
    auto it = m_mapRegRecords.find(record->m_strRegisteredId);
    if (it != m_mapRegRecords.end() && it->second == record) m_mapRegRecords.erase(it);
    record->m_pSqlObj = nullptr;
    record->m_strRegisteredId.clear();
}

const std::string& COVSqlObj::GetBusCompName() const {
    static const std::string kNone;
    return m_pBCDef ? m_pBCDef->m_name : kNone;
}
