#include "datamgr/sql/row_id.h"

#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

namespace {

constexpr const char* kCorporatePrefix = "Corporate Prefix";
constexpr const char* kNextPrefix = "Next Prefix";
constexpr const char* kNextSuffix = "Next Suffix";
constexpr const char* kNextFileSuffix = "Next File Suffix";

}  // namespace

COVSqlId::COVSqlId() = default;

COVSqlId::~COVSqlId() {
    if (m_pSqlObj) {
        m_pSqlObj->UnRegisterRecord(&m_idRecord);
        m_pSqlObj->Release();
    }
}

uint16_t COVSqlId::Create(COVSqlBCDef* idDef, COVModelPhysDef* model) {
    if (!idDef || !model) return Fail(OVMSG_SQLID_FAILED);
    // Reservations of the counter row are no change of the user's data.
    idDef->m_bLogChanges = 0;
    m_pIdDef = idDef;
    m_pModel = model;
    COVDataSource* source = nullptr;
    if (uint16_t status = model->GetDataSource(idDef->m_dataSourceName, source)) {
        SetErrorMsg(status, nullptr, model);
        return status;
    }
    COVSqlObj* obj = nullptr;
    if (uint16_t status = source ? source->CreateSqlObj(idDef, model, obj) : OVMSG_SQLID_FAILED) {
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
        m_pSqlObj = nullptr;
    }
    if (!m_pIdDef || !m_pModel) return Fail(OVMSG_SQLID_FAILED);
    COVDbConn* conn = nullptr;
    COVDataSource* source = nullptr;
    COVSqlObj* obj = nullptr;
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
    id = overflow + id;
}

void COVSqlId::CacheSuffixes(int count, std::string& out) {
    m_nCachedSuffixes = count;
    out = m_strNextSuffix;
    for (int i = 0; i < count; ++i) IncId(out);
}

int COVSqlId::GetCachedSuffix(std::string& out) {
    if (m_nCachedSuffixes-- > 0) {
        out = m_strNextSuffix;
        IncId(m_strNextSuffix);
    }
    return m_nCachedSuffixes >= 0 ? 1 : 0;
}

uint16_t COVSqlId::Reserve(const std::string& fromField, int steps, std::string& read) {
    COVSqlObj& obj = *m_pSqlObj;
    if (uint16_t status = obj.Execute(0, 0, 0)) return status;
    // The counter row must exist: without it no id can be unique.
    if (uint16_t status = obj.Home(&m_idRecord)) return status;
    if (uint16_t status = obj.UpdateRecord(&m_idRecord)) return status;
    uint16_t status = 0;
    if (m_strCorporatePrefix.empty()) status = obj.GetRecordValue(&m_idRecord, kCorporatePrefix, m_strCorporatePrefix, 0);
    if (!status) status = obj.GetRecordValue(&m_idRecord, fromField, read, 0);
    std::string raised = read;
    if (!status) {
        for (int i = 0; i < steps; ++i) IncId(raised);
        status = obj.SetFieldValue(fromField, raised);
    }
    if (!status) status = obj.WriteRecord(nullptr, 1);
    if (status) {
        // The edit never outlives a failed reservation; the failure stays on the stack.
        obj.LockErrorMsg();
        obj.UndoRecord();
        obj.UnLockErrorMsg();
    }
    return status;
}

uint16_t COVSqlId::Failed(uint16_t first) {
    SetErrorMsg(first, nullptr, m_pSqlObj);
    AddErrorMsg(OVMSG_SQLID_FAILED, nullptr, nullptr, 1);
    return OVMSG_SQLID_FAILED;
}

uint16_t COVSqlId::GetNextRowId(std::string& out) {
    if (!m_pSqlObj) return Fail(OVMSG_SQLID_FAILED);
    std::string suffix;
    if (GetCachedSuffix(suffix)) {
        out = m_strCorporatePrefix + "-" + suffix;
        return 0;
    }
    for (int attempt = 0; attempt <= kMaxRaceRetries; ++attempt) {
        std::string stored;
        // The stored suffix and the 99 after it are ours once the raised value is written.
        const uint16_t status = Reserve(kNextSuffix, kBlockSize, stored);
        if (status == OVMSG_ROW_NOT_UPDATED) continue;
        if (status) {
            m_nCachedSuffixes = 0;
            return Failed(OVMSG_SQLID_NOT_ALLOCATED);
        }
        m_strNextSuffix = stored;
        std::string end;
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

uint16_t COVSqlId::GetNextFileName(std::string& out) {
    if (!m_pSqlObj) return Fail(OVMSG_SQLID_FAILED);
    for (int attempt = 0; attempt <= kMaxRaceRetries; ++attempt) {
        std::string read;
        const uint16_t status = Reserve(kNextFileSuffix, 1, read);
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
