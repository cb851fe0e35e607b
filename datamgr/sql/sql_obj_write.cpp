// COVSqlObj: editing records and writing them. NewRecord, UpdateRecord and SetFieldValue build
// the editing state (the record being written, its write state and insert mode, the tables to
// insert into or update); WriteRecord turns it into INSERT and UPDATE statements, runs them in
// one transaction through the connector and completes the record. Every UPDATE of a row read
// earlier is guarded by the MODIFICATION_NUM that was read, so a row that another session
// changed in the meantime is never overwritten: the statement changes no row and the write fails
// with 27535 after the record was read again.
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/date_value.h"
#include "common/datum.h"
#include "common/number_value.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/planted_fault.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sort_spec.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_log.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/sql/sql_style.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/sql/sql_obj_shared.h"
#include "platform/core/text.h"

namespace {

using dmsqlobj::kStrModIdField;
using Style = COVSqlStyle;

// Messages of the write path.
using dmsqlobj::kMsgDuplicateKey;
using dmsqlobj::kMsgDuplicateUserKey;
constexpr uint16_t kMsgNoLinkDestField = 27417;     // %1 link, %2 field, %3 business component
constexpr uint16_t kMsgNoBaseTable = 27445;
constexpr uint16_t kMsgNoModNum = 27467;
constexpr uint16_t kMsgNotEditing = 27468;
constexpr uint16_t kMsgCalculated = 27368;          // %1 field
constexpr uint16_t kMsgRequired = 27497;            // %1 field
using dmsqlobj::kMsgOtherRecordEdited;
constexpr uint16_t kMsgValidation = 27531;          // %1 value, %2 field, %3 and %4 expression
constexpr uint16_t kMsgNoTransCode = 27520;         // %1 value, %2 code table, %3 language, %4 type
constexpr uint16_t kMsgExtFieldWaiting = 27529;     // %1 field

// Names the engine compares with local texts.
constexpr uint16_t kStrInsertInto = 26668;          // "INSERT INTO"
using dmsqlobj::kStrIdField;
constexpr uint16_t kStrYes = 26707;                 // "Y"
constexpr uint16_t kStrMarkingSysCol = 26712;       // the system column whose change is written

constexpr const char* kPrimaryFlagField = "QRX Primary Field";
constexpr const char* kValueName = "**Value**";

// The name of system field name for the table of prefix (empty: the base table).
std::string SysName(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "." + name;
}

// The stamp of a write, local time: the text of the last second asked for is kept, so that
// writes within one second read the clock's date and format it once.
std::string Now() {
    thread_local std::time_t keptTime = -1;
    thread_local std::string kept;
    const std::time_t t = std::time(nullptr);
    if (t != static_cast<std::time_t>(-1) && t == keptTime) return kept;
    COVDateTime now;
    std::tm local{};
    if (t != static_cast<std::time_t>(-1) && localtime_r(&t, &local)) {
        // A leap second reads as the last one of the minute.
        now.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        std::min(local.tm_sec, 59));
    }
    now.GetAsString(kept);
    keptTime = now.IsNull() ? static_cast<std::time_t>(-1) : t;
    return kept;
}

// Whether a field is left out of every INSERT and UPDATE.
// A translated field is written through its code field.
bool NotWritten(COVSqlField* field) {
    return field->IsMultiValued() || field->IsInactive(3) || field->IsCalculated() || field->IsTransCodeField() ||
           (field->IsSystemCol() && !field->IsSystemField());
}

COVDefStore* StoreOf(const COVSqlBCDef* def) {
    if (def && def->m_pDefStore) return def->m_pDefStore;
    COVDataMgrState* state = COVDataMgrState::GetState();
    return state ? state->GetDefStore() : nullptr;
}

// Whether the join reads a one-to-one extension table of the base table.
bool IsExtensionJoin(const COVSqlBCDef* def, const COVJoinDef* join) {
    if (!def || !join) return false;
    if (join->m_bExtensionJoin) return true;
    CStringArray names;
    COVDefStore* store = StoreOf(def);
    if (!store || !store->LookupExtensionTables(def->m_tableName, names)) return false;
    return std::find(names.begin(), names.end(), join->m_tableName) != names.end();
}

bool OnExtensionTable(const COVSqlBCDef* def, COVSqlField* field) {
    if (field->IsExtensionField()) return true;
    COVJoinDef* join = nullptr;
    return def && def->GetJoinDef(field->GetTableName(), join) && IsExtensionJoin(def, join);
}

}  // namespace

// --- Values of the record being edited -----------------------------------------------------------

uint16_t COVSqlObj::GetRecordValue(COVRecord* record, const std::string& name, std::string& value, int newValue) {
    value.clear();
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(name, field)) return status;
    if (!record) return 0;
    const std::string* slot = nullptr;
    if (newValue && record->m_bEditing) record->GetNewFieldData(field->m_nSlot, slot);
    if (!slot) record->GetFieldData(field->m_nSlot, slot);
    if (slot) value = *slot;
    return 0;
}

namespace {

// GetRecordValue of a field in hand: its slot's text, or null when the slot holds none.
const std::string* SlotValue(const COVRecord* record, const COVSqlField* field, int newValue) {
    const std::string* slot = nullptr;
    if (newValue && record->m_bEditing) record->GetNewFieldData(field->m_nSlot, slot);
    if (!slot) record->GetFieldData(field->m_nSlot, slot);
    return slot;
}

}  // namespace

std::string COVSqlObj::GetLoginId() const {
    if (!m_strLoginId.empty()) return m_strLoginId;
    if (m_pModel && !m_pModel->GetLoginId().empty()) return m_pModel->GetLoginId();
    return m_pDbConn ? m_pDbConn->GetUserName() : std::string();
}

COVSqlId* COVSqlObj::GetRowIdGenerator() const {
    if (m_pSqlId) return m_pSqlId;
    return m_pModel ? m_pModel->GetSqlId() : nullptr;
}

// --- Registration and state ----------------------------------------------------------------------

uint16_t COVSqlObj::RegisterRecord(COVRecord* record) {
    if (!record) return 0;
    std::string id;
    const uint16_t read = GetRecordValue(record, GetLocalString(kStrIdField), id, 1);
    // Registered here under its id already: nothing changes.
    if (!read && !id.empty() && record->m_pSqlObj == this && record->m_strRegisteredId == id) {
        if (COVRecord* held = nullptr; FindRegRecord(id, held) && held == record) return 0;
    }
    if (record->m_pSqlObj) record->m_pSqlObj->UnRegisterRecord(record);
    if (read) return read;
    if (id.empty()) return 0;
    if (COVRecord* other = nullptr; FindRegRecord(id, other) && other != record) UnRegisterRecord(other);
    PutRegRecord(id, record);
    record->m_pSqlObj = this;
    record->m_strRegisteredId = id;
    return 0;
}

void COVSqlObj::ResetInsertMode() {
    m_arrCopiedGroupRows.clear();
    m_pEditRecord = nullptr;
    m_nUpdateState = 0;
    m_nInsertMode = 0;
    m_mapTableUpdate.clear();
    m_mapChangedFields.clear();
}

void COVSqlObj::ResetRedoMode() {
    m_nRedoMode = 0;
    m_pRedoRecord = nullptr;
    m_mapRedoTableUpdate.clear();
}

void COVSqlObj::GetUpdateState(COVRecord*& record, int16_t& state, std::map<std::string, std::string>& tables) const {
    record = m_pEditRecord;
    state = m_nUpdateState;
    for (const auto& entry : m_mapTableUpdate) tables.insert(entry);
}

uint16_t COVSqlObj::SetUpdateState(COVRecord* record, int16_t state, const std::map<std::string, std::string>& tables) {
    COVRecord* previous = m_pEditRecord;
    const int16_t previousState = m_nUpdateState;
    m_pEditRecord = record;
    m_nUpdateState = state;
    int moved = 0;
    uint16_t status = record ? PositionOnRec(record, moved) : 0;
    if (!status && record) status = UpdateListRow(state == 3 ? 2 : 0);
    if (status) {
        m_pEditRecord = previous;
        m_nUpdateState = previousState;
        return status;
    }
    for (const auto& entry : tables) m_mapTableUpdate.insert(entry);
    return 0;
}

int COVSqlObj::GetTableUpdate(const std::string& table, int& insert) const {
    insert = 0;
    auto it = m_mapTableUpdate.find(table);
    if (it == m_mapTableUpdate.end()) return 0;
    insert = it->second == GetLocalString(kStrInsertInto) ? 1 : 0;
    return 1;
}

// --- Starting an edit ----------------------------------------------------------------------------

uint16_t COVSqlObj::NewRecord(COVRecord* record, int beforeCurrent, const char* rowId) {
    if (!m_bExecuted) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (m_nUpdateState != 0) return Fail(kMsgOtherRecordEdited);
    if (!record) return Fail(kMsgNotEditing);

    m_bNewRecordWritten = 0;
    m_bCreating = 1;
    m_pEditRecord = record;
    m_nUpdateState = beforeCurrent ? 1 : 2;
    m_nInsertMode = 0;
    m_mapChangedFields.clear();
    SetTableUpdate(GetBaseTable(), 1);
    ResetRedoMode();

    auto failed = [&](uint16_t status, COVObjectBase* source) {
        if (source && source != this) SetErrorMsg(status, nullptr, source);
        LockErrorMsg();
        UndoRecord();
        UnLockErrorMsg();
        m_bCreating = 0;
        return status;
    };

    // A new record starts with empty values in every slot.
    record->EmptyFieldData();
    record->InitFieldData(GetNumSqlFields());
    FillRecord(record);
    record->InitNewFieldData();

    std::string id = rowId ? rowId : "";
    if (id.empty()) id = m_strNextRowId;
    m_strNextRowId.clear();
    struct ClearPreset {
        std::string& inter;
        ~ClearPreset() { inter.clear(); }
    } clearPreset{m_strNextInterRowId};
    if (id.empty()) {
        COVSqlId* ids = GetRowIdGenerator();
        if (!ids) return failed(Fail(OVMSG_SQLID_FAILED), nullptr);
        if (uint16_t status = ids->GetNextRowId(id, "COVSqlObj::NewRecord")) return failed(status, ids);
    }
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetSqlField(GetLocalString(kStrIdField), idField)) return failed(status, nullptr);
    record->SetNewFieldData(idField->m_nSlot, &id);

    COVLinkDef* link = nullptr;
    const bool linked = !m_strLinkName.empty() && GetCurLinkDef(link);
    const bool interLink = linked && !link->m_interTable.empty();
    if (interLink) {
        if (uint16_t status = InitAssocIds(record, id)) return failed(status, nullptr);
    } else if (linked) {
        COVSqlField* dest = nullptr;
        if (!IsSqlField(link->m_destField, dest))
            return failed(Fail(kMsgNoLinkDestField, {link->m_name, link->m_destField, GetBusCompName()}), nullptr);
        record->SetNewFieldData(dest->m_nSlot, &m_strLinkValue);
    }
    if (uint16_t status = SetDefaultValues(1, "")) return failed(status, nullptr);
    if (uint16_t status = SetMvgTypeValue()) return failed(status, nullptr);

    AddNewListRow(record);
    if (uint16_t status = SetReversePrimaries(record)) return failed(status, nullptr);
    // In a link with an intersection table the intersection row goes in at once.
    if (interLink) {
        if (uint16_t status = WriteNewInterRow(record)) return failed(status, nullptr);
    }
    if (m_pCursor) m_pCursor->m_bDataChanged = 1;
    if (m_pDbConn) m_pDbConn->ClearDataSqlCursor(GetBaseTable());
    // Forward-only, the rows before this one are gone and cannot show that the primary is still
    // there; whoever reads such a group (a copy) chooses the primary once it is read again.
    if (!m_bForwardOnly) {
        if (uint16_t status = MakeRecPrimary(record, 0, nullptr)) return failed(status, nullptr);
    }
    if (uint16_t status = RegisterRecord(record)) return failed(status, nullptr);
    if (uint16_t status = InvalParentMvgCalcs(0)) return failed(status, nullptr);
    m_bCreating = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVSqlObj::UpdateRecord(COVRecord* record) {
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (m_nUpdateState != 0) return Fail(kMsgOtherRecordEdited);
    if (!record) return Fail(kMsgNotEditing);
    if (uint16_t status = RegisterRecord(record)) return status;
    int moved = 0;
    if (uint16_t status = PositionOnRec(record, moved)) return status;
    record->InitNewFieldData();
    m_pEditRecord = record;
    m_nUpdateState = 3;
    m_mapChangedFields.clear();
    ResetRedoMode();
    return 0;
}

uint16_t COVSqlObj::SetUpdated(COVRecord* record) {
    int started = 0;
    if (m_pEditRecord && m_pEditRecord != record) return Fail(kMsgOtherRecordEdited);
    if (!m_pEditRecord) {
        if (uint16_t status = UpdateRecord(record)) return status;
        started = 1;
    }
    SetTableUpdate(GetBaseTable(), 0);
    m_bForceUpdate = 1;
    return started ? WriteRecord(nullptr, 1) : 0;
}

// --- Field values --------------------------------------------------------------------------------

uint16_t COVSqlObj::SetDefaultValues(int kind, const std::string& table) {
    const std::string now = Now();
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, kSkipMultiValued | kSkipCalculated, field, position); more;
         more = EnumAllSqlFields(0, kSkipMultiValued | kSkipCalculated, field, position)) {
        if (field->IsInactive(3)) continue;
        if (!table.empty() && field->GetTableName() != table) continue;
        if (OnExtensionTable(m_pBCDef, field) && (table.empty() ? field->IsSystemField() != 0 : !field->IsSystemField()))
            continue;
        std::string value = field->GetDefaultExpr(kind == 1 ? 1 : 0);
        if (value.empty()) continue;
        // The system fields' own defaults; every other default is a field expression.
        if (value == "System: CreatorId") {
            value = GetLoginId();
        } else if (value == "System: Timestamp") {
            value = now;
        } else if (uint16_t status = EvalFieldExpr(m_pEditRecord, field, value)) {
            return status;
        }
        std::string current;
        GetRecordValue(m_pEditRecord, field->GetFieldName(), current, 1);
        if (value.empty() || value == current || (kind != 1 && !current.empty())) continue;
        if (uint16_t status = SetFieldValue(field->GetFieldName(), value)) {
            if (GetErrorCode() != status) SetErrorMsg(status, nullptr, field);
            return status;
        }
    }
    if (kind == 1) MarkDefaultedMvgsActive();
    return 0;
}

void COVSqlObj::MarkDefaultedMvgsActive() {
    if (!m_pBCDef || !m_pEditRecord) return;
    const std::string idName = GetLocalString(kStrIdField);
    const std::string noMatch = GetLocalString(OVSTR_ROWS_PRIMARY_UNSET);
    // A group whose primary or source value the new record holds already is known to be
    // active; what was recorded for it earlier stays.
    for (const auto& [name, link] : m_pBCDef->m_mvLinkDefs) {
        if (!link) continue;
        int found = 0;
        std::string recorded;
        if (GetMVGActiveStatus(m_pEditRecord, link->m_name, found, recorded) || found) continue;
        COVSqlField* field = nullptr;
        std::string value;
        if (!link->m_primaryIdField.empty() && IsSqlField(link->m_primaryIdField, field)) {
            GetRecordValue(m_pEditRecord, link->m_primaryIdField, value, 1);
            if (!value.empty() && value != noMatch) {
                SetMvgActive(m_pEditRecord, link->m_name, "");
                continue;
            }
        }
        const std::string source = link->m_sourceField.empty() ? idName : link->m_sourceField;
        if (source == idName || !IsSqlField(source, field) || field->IsMultiValued()) continue;
        GetRecordValue(m_pEditRecord, source, value, 1);
        if (!value.empty()) SetMvgActive(m_pEditRecord, link->m_name, "");
    }
}

uint16_t COVSqlObj::SetupExtTableSysFields(const std::string& extTable, int& isNew) {
    isNew = 0;
    std::string id;
    if (uint16_t status = GetRecordValue(m_pEditRecord, extTable + ".Id", id, 1)) return status;
    if (!id.empty()) return 0;
    isNew = 1;
    std::string parent;
    GetRecordValue(m_pEditRecord, GetLocalString(kStrIdField), parent, 1);
    // The extension row takes the base row's id as its own id and as its parent id.
    for (const std::string& name : {extTable + ".Id", extTable + ".Extension Parent Id"}) {
        COVSqlField* field = nullptr;
        if (uint16_t status = GetSqlField(name, field)) return status;
        m_pEditRecord->SetNewFieldData(field->m_nSlot, &parent);
    }
    return SetDefaultValues(1, extTable);
}

uint16_t COVSqlObj::SetFieldValue(const std::string& name, const std::string& value) {
    if (!m_pEditRecord) return Fail(kMsgNotEditing);
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(name, field)) return status;
    m_mapChangedFields[name] = 1;
    // The extension row of an existing record cannot take a field that waits for activation.
    if (m_nUpdateState == 3 && field->IsInactive(4) && OnExtensionTable(m_pBCDef, field))
        return Fail(kMsgExtFieldWaiting, {name});
    // The flag is never stored: "Y" makes the record its parent's primary, anything else is ignored.
    if (name == kPrimaryFlagField) return value == GetLocalString(kStrYes) ? MakeRecPrimary(m_pEditRecord, 1, nullptr) : 0;

    std::unique_ptr<COVDatum> datum = field->GetDatum();
    std::string text = value;
    if (auto* currency = dynamic_cast<COVCurrency*>(datum.get())) {
        if (uint16_t status = SetCurrencyContext(*currency, *field)) return status;
    }
    if (datum && field->IsNumberBased() && !value.empty()) {
        // Typed text is taken only when it is all number, and for an integer a whole one: the
        // value reader takes what it can of a text, which would make abc 0 and 12.7 12.
        const bool integer = field->GetDataType() == DTYPE_INTEGER;
        if (!OVIsDecimalText(ov::Trim(value), integer)) {
            return integer ? Fail(OVMSG_DATUM_INT_RANGE, {value, COVInteger::kLowestText, COVInteger::kHighestText})
                           : Fail(OVMSG_DATUM_BAD_VALUE);
        }
    }
    if (datum) {
        if (uint16_t status = datum->SetAsString(value.c_str())) {
            SetErrorMsg(status, nullptr, datum.get());
            if (!GetErrorCode()) SetErrorMsg(status);
            return status;
        }
        datum->GetAsString(text);
    }
    if (field->IsCalculated()) return Fail(kMsgCalculated, {field->GetErrorName()});

    // A translated value is stored as its code, in the code field.
    COVSqlField* codeField = nullptr;
    std::string code;
    if (field->IsTransCodeField() && !text.empty()) {
        if (uint16_t status = field->GetTransCodeField(codeField)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
        if (m_pLovSource) {
            if (uint16_t status = m_pLovSource->GetTransCode(text, field->GetTransTableName(), field->GetTransType(), code, *this))
                return status;
        }
        if (code.empty()) {
            // The language of the lists of values: the record's, else the session's.
            std::string language = m_pEditRecord->m_strValueLanguage;
            if (language.empty() && m_pModel) language = m_pModel->GetLovLanguage();
            return Fail(kMsgNoTransCode, {text, field->GetTransTableName(), language, field->GetTransType()});
        }
    }

    const std::string& expression = field->GetValidationSpec();
    if (!text.empty() && !expression.empty() && datum) {
        if (!field->m_pValidationQuery) {
            std::unique_ptr<COVQuery> query = NewQuery();
            query->SetRecordSource(GetRecordSource());
            if (uint16_t status = query->ParseFieldExpr(field, expression)) {
                SetErrorMsg(status, nullptr, query.get());
                return status;
            }
            field->m_pValidationQuery = std::move(query);
        }
        const COVQueryValueMap values{{kValueName, datum.get()}, {field->GetFieldName(), datum.get()}};
        // The expression sees the record as it would be with the value: a copy whose values
        // are the edit's, the field set, the calculated values that depend on it computed anew.
        COVRecord scratch;
        scratch.CopyRecord(*m_pEditRecord, 1);
        if (m_pEditRecord->m_bEditing) scratch.SaveNewFieldData();
        COVSqlField* const target = codeField ? codeField : field;
        scratch.SetFieldData(target->m_nSlot, codeField ? &code : &text);
        if (uint16_t status = InvalCalcs(target, &scratch)) return status;
        COVDatum* result = nullptr;
        if (uint16_t status = field->m_pValidationQuery->Evaluate(result, &scratch, &values, 0)) {
            SetErrorMsg(status, nullptr, field->m_pValidationQuery.get());
            return status;
        }
        std::string verdict;
        if (result) result->GetAsString(verdict);
        // Null passes; only a false result refuses the value.
        if (verdict == "N") return Fail(kMsgValidation, {text, field->GetErrorName(), expression, expression});
    }

    if (OnExtensionTable(m_pBCDef, field)) {
        int isNew = 0;
        if (uint16_t status = SetupExtTableSysFields(field->GetTableName(), isNew)) return status;
        if (isNew || !field->IsSystemField()) SetTableUpdate(field, isNew);
    } else if (!field->IsSystemField() || field->GetColName() == GetLocalString(kStrMarkingSysCol)) {
        SetTableUpdate(field, 0);
    }
    if (codeField) {
        m_mapChangedFields[codeField->GetFieldName()] = 1;
        if (!codeField->IsSystemField()) SetTableUpdate(codeField, 0);
        m_pEditRecord->SetNewFieldData(codeField->m_nSlot, &code);
    }
    m_pEditRecord->SetNewFieldData(field->m_nSlot, &text);
    if (IsSortField(field)) {
        // The rows in memory no longer follow the sort order: the next query sorts again. A
        // group keeps its rows for its parent's row meanwhile.
        if (m_pCursor) m_pCursor->m_bDataChanged = 1;
        m_bCursorInvalid = 1;
        m_strMvgState.clear();
    }
    // The primary's id also goes into the primary join's id, which shows the primary's values.
    if (m_pBCDef) {
        auto primary = m_pBCDef->m_mvLinksByPrimaryId.find(name);
        const COVMVLinkDef* link = primary != m_pBCDef->m_mvLinksByPrimaryId.end() ? primary->second : nullptr;
        COVSqlField* joined = nullptr;
        if (link && link->m_bUsePrimaryJoin && !link->m_primaryJoinAlias.empty() &&
            text != GetLocalString(OVSTR_ROWS_PRIMARY_UNSET) && IsSqlField(link->m_primaryJoinAlias + ".Id", joined)) {
            if (uint16_t status = SetFieldValue(link->m_primaryJoinAlias + ".Id", text)) return status;
        }
    }
    if (codeField) InvalCalcs(codeField, m_pEditRecord);
    return InvalCalcs(field, m_pEditRecord);
}

uint16_t COVSqlObj::SetCurrencyContext(COVCurrency& currency, COVSqlField& field) {
    const COVSqlFieldDef* def = field.GetDef();
    COVSqlField* other = nullptr;
    if (!def->m_currCodeField.empty() && IsSqlField(def->m_currCodeField, other)) {
        std::string code;
        if (uint16_t status = GetRecordValue(m_pEditRecord, def->m_currCodeField, code, 1)) return status;
        currency.SetCurrency(code.c_str());
    }
    if (!def->m_exchDateField.empty() && IsSqlField(def->m_exchDateField, other)) {
        std::string text;
        if (uint16_t status = GetRecordValue(m_pEditRecord, def->m_exchDateField, text, 1)) return status;
        COVDate date;
        if (!text.empty()) {
            if (uint16_t status = date.SetAsString(text.c_str())) {
                SetErrorMsg(status, nullptr, &date);
                return status;
            }
        }
        currency.SetExchangeDate(date);
    }
    return 0;
}

int COVSqlObj::IsSortField(const COVSqlField* field) {
    if (!m_pSortSpec) return 0;
    COVSortField* entry = nullptr;
    for (int more = m_pSortSpec->EnumSortFields(1, entry); more; more = m_pSortSpec->EnumSortFields(0, entry))
        if (entry && (entry->m_pField == field || entry->m_strFieldName == field->GetFieldName())) return 1;
    return 0;
}

// --- Cancelling and re-reading -------------------------------------------------------------------

uint16_t COVSqlObj::UndoRecord() {
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    COVRecord* record = m_pEditRecord;
    uint16_t deleteStatus = 0;
    // The groups a copy wrote for the new record go with it.
    if (uint16_t status = record && (m_nUpdateState == 1 || m_nUpdateState == 2) ? DeleteCopiedGroupRows() : 0)
        return status;
    if (record && (m_nUpdateState == 1 || m_nUpdateState == 2) && m_bNewRecordWritten) {
        // Part of the new record is in the database: it is deleted with its list row. The flag
        // stays set until then, so that the delete removes the written part.
        deleteStatus = DeleteRecord(record, 1);
        // A failing NewRecord leaves no record behind even when the delete did not complete.
        if (deleteStatus && !m_bCreating) return deleteStatus;
        m_bNewRecordWritten = 0;
        if (!deleteStatus) {
            record->EmptyNewFieldData();
            ResetRedoMode();
            record = nullptr;
        }
    } else if (record && m_nUpdateState == 3) {
        // The cancelled update stays in the record's new values for a redo.
        SaveRedoState();
        record->m_bEditing = 0;
        record = nullptr;
    }
    if (record) {
        if ((m_nUpdateState == 1 || m_nUpdateState == 2) && !m_bNewRecordWritten) {
            // The new record leaves the row list and its registration.
            std::string id;
            GetRecordValue(record, GetLocalString(kStrIdField), id, 1);
            int index = -1;
            if (m_pDataList && !id.empty() && m_pDataList->GetIdIndex(id, index) &&
                !m_pDataList->SetCurrentRowIndex(index)) {
                m_pDataList->DeleteIdValue(&id);
                m_pDataList->DeleteRow();
            }
            UnRegisterRecord(record);
        }
        record->EmptyNewFieldData();
    }
    m_bForceUpdate = 0;
    ResetInsertMode();
    // A group's parent computed its values with the cancelled row: they are computed again.
    if (uint16_t status = InvalParentMvgCalcs(0)) return deleteStatus ? deleteStatus : status;
    return deleteStatus;
}

uint16_t COVSqlObj::RefreshRecord(COVRecord* record) {
    if (!record || !m_pDbConn) return 0;
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    std::string sql = Style::kSelect;
    if (uint16_t status = AddSqlFieldList(sql)) return status;
    AddSqlFromList(sql);
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    int written = 0;
    std::string where;
    if (uint16_t status = AddSqlJoinSpecs(where, binds, written)) return status;
    // In a link only a row that still belongs to the link's parent is found; a record not being
    // written only while the team's search still shows it.
    if (!m_strLinkName.empty()) {
        if (uint16_t status = BldSqlLinkSpec(binds)) return status;
        if (!m_strLinkSql.empty()) where += (written++ ? Style::kAndLine : "") + ("(" + m_strLinkSql + ")");
    }
    COVQuery* team = nullptr;
    if (record != m_pEditRecord && GetNamedSearch(GetLocalString(OVSTR_ROWS_TEAM_SEARCH), team)) {
        team->Invalidate();
        std::string text;
        if (uint16_t status = team->GetPhysText(text, binds, 0)) {
            SetErrorMsg(status, nullptr, team);
            return status;
        }
        if (!text.empty()) where += (written++ ? Style::kAndLine : "") + ("(" + text + ")");
    }
    if (written) where += Style::kAndLine;
    std::string column;
    if (uint16_t status = GetQualName(idField, column)) return status;
    std::string id = record->m_strRegisteredId;
    if (id.empty()) GetRecordValue(record, idField->GetFieldName(), id, 0);
    if (id.empty()) return Fail(OVMSG_SQLOBJ_KEY_MISSING);
    if (uint16_t status = idField->ValueToPhys(id, binds, 1, 1)) return status;
    sql += Style::kWhere + where + column + Style::kEquals + id;

    COVSqlCursor* made = nullptr;
    CreateSqlCursor(sql.c_str(), made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    if (!cursor) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    LogSqlStmt(sql, binds.get(), GetLocalString(OVSTR_SQLOBJ_SELECT_LABEL), 0);
    uint16_t status = cursor->Prepare();
    if (!status) status = cursor->Execute(binds.get());
    if (status) {
        SetErrorMsg(status, nullptr, cursor.get());
        return status;
    }
    const int fetched = cursor->NextRecord();
    if (fetched != 1) {
        status = fetched < 0 ? cursor->GetErrorCode() : 0;
        if (status) SetErrorMsg(status, nullptr, cursor.get());
        cursor->Close();
        // A row that is gone, or no longer visible, leaves the record as it was.
        return status ? status : Fail(OVMSG_ROWS_DIRECT_NOT_FOUND);
    }
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, kSelectListFilter, field, position); more;
         more = EnumAllSqlFields(0, kSelectListFilter, field, position)) {
        if (field->m_nColumn < 0 || field->m_nSlot < 0) continue;
        const char* read = cursor->GetColValue(field->m_nColumn);
        const std::string value = read ? read : "";
        record->SetFieldData(field->m_nSlot, &value);
        // The fields the user did not change follow the database; the changed ones keep the
        // user's values (a refused write gives them up itself).
        if (record->m_bEditing && !m_mapChangedFields.count(field->GetFieldName()))
            record->SetNewFieldData(field->m_nSlot, &value);
    }
    cursor->Close();
    return 0;
}

// --- Statements ----------------------------------------------------------------------------------

uint16_t COVSqlObj::BldInsStmt(COVSqlStmtArray& batch, const std::string& table, const std::string& prefix) {
    COVRecord* record = m_pEditRecord;
    std::string physical;
    PhysNameFromAlias(table, physical);
    COVSqlField* idField = nullptr;
    if (uint16_t status = GetSqlField(SysName(prefix, GetLocalString(kStrIdField)), idField)) return status;
    std::string rowId;
    GetRecordValue(record, idField->GetFieldName(), rowId, 1);
    if (rowId.empty()) {
        COVSqlId* ids = GetRowIdGenerator();
        if (!ids) return Fail(OVMSG_SQLID_FAILED);
        if (uint16_t status = ids->GetNextRowId(rowId, "COVSqlObj::BldInsStmt")) {
            SetErrorMsg(status, nullptr, ids);
            return status;
        }
        record->SetNewFieldData(idField->m_nSlot, &rowId);
    }

    COVTableDef* denormInter = InterDenormTableDef(table);
    // An intersection row that copies columns of its parent and child is written only when
    // neither row changed since it was read.
    COVLinkDef* interLink = nullptr;
    if (!GetCurLinkDef(interLink) || interLink->m_interTable.empty() || physical != interLink->m_interTable)
        interLink = nullptr;
    if (interLink) {
        COVTableDef* inter = nullptr;
        COVDefStore* store = StoreOf(m_pBCDef);
        if (store && store->GetTableDef(physical, inter) && inter)
            if (uint16_t status = BldDenormLockUpdStmts(batch, inter)) return status;
    }
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    std::string columns;
    std::string values;
    std::string writtenNames = "\n";
    auto add = [&](const std::string& column, const std::string& value) {
        writtenNames += column + "\n";
        if (!columns.empty()) columns += ',';
        columns += Style::kItemLine + column;
        if (!values.empty()) values += ',';
        values += " " + value;
    };
    const int allColumns = m_pBCDef && m_pBCDef->m_bInsUpdAllCols;
    std::vector<WrittenColumn> written;
    COVSqlField* field = nullptr;
    std::string position;
    for (int more = EnumTableSqlFields(1, table, field, position); more;
         more = EnumTableSqlFields(0, table, field, position)) {
        if (NotWritten(field)) continue;
        // The intersection row's keys are the link's own fields; another field on their
        // columns would give a column twice, or point the row elsewhere.
        if (interLink && !field->IsSystemField() &&
            (field->GetColName() == interLink->m_interParentCol || field->GetColName() == interLink->m_interChildCol))
            continue;
        const std::string* slot = nullptr;
        record->GetNewFieldData(field->m_nSlot, slot);
        std::string value = slot ? *slot : std::string();
        const std::string canonical = value;
        if (value.empty()) {
            const std::string& sequence = field->GetDef()->m_sequenceName;
            if (!sequence.empty()) {
                if (GetSqlStyle() != 3) continue;
                add(field->GetColName(), " " + GetTableOwner() + "." + sequence + ".NEXTVAL");
                continue;
            }
            if (!allColumns) continue;
        }
        if (uint16_t status = field->ValueToPhys(value, binds, 0, 1)) {
            if (GetErrorCode() != status) SetErrorMsg(status, nullptr, field);
            return status;
        }
        add(field->GetColName(), value);
        written.push_back({field, "", canonical});
    }
    if (denormInter) {
        if (uint16_t status = AddInterDenormCols(denormInter, writtenNames, columns, values, binds)) return status;
    }
    std::string sql = "\n INSERT INTO";
    AddQualTableName(physical, 0, sql);
    sql += " (" + columns + ")\nVALUES (" + values + ")\n";
    if (uint16_t status = DescribeWrite(kCachedUpdInsert, physical, rowId, 0, written)) return status;
    batch.AddSqlStmt(sql, std::move(binds), physical, 0);
    return 0;
}

BindVarsPtr COVSqlObj::SpareUpdBinds() {
    if (m_spareUpdBinds.empty()) return std::make_unique<COVBindVarArray>();
    BindVarsPtr binds = std::move(m_spareUpdBinds.back());
    m_spareUpdBinds.pop_back();
    return binds;
}

void COVSqlObj::KeepUpdBinds(COVSqlStmtArray& batch) {
    // An UPDATE and its intersection row's: more are not worth keeping.
    constexpr size_t kKept = 2;
    COVSqlStmt* stmt = nullptr;
    for (int more = batch.EnumSqlStmts(1, stmt); more && m_spareUpdBinds.size() < kKept;
         more = batch.EnumSqlStmts(0, stmt)) {
        if (!stmt->m_pBindVars) continue;
        stmt->m_pBindVars->Empty();
        m_spareUpdBinds.push_back(std::move(stmt->m_pBindVars));
    }
}

uint16_t COVSqlObj::BldUpdStmt(COVSqlStmtArray& batch, const std::string& now, const std::string& table,
                               const std::string& prefix) {
    if (!m_mapTableUpdate.count(table)) return 0;
    COVRecord* record = m_pEditRecord;
    std::string physical;
    PhysNameFromAlias(table, physical);
    UpdSysFields& sys = m_updSysFields;
    if (sys.stamp == 0 || sys.stamp != m_fieldsByName.Stamp() || sys.prefix != prefix) {
        sys = UpdSysFields();
        UpdSysFields found;
        for (auto [name, out] : {std::pair{SysName(prefix, GetLocalString(kStrModIdField)), &found.mod},
                                  std::pair{SysName(prefix, GetLocalString(kStrIdField)), &found.id},
                                  std::pair{SysName(prefix, "Updated By"), &found.updatedBy},
                                  std::pair{SysName(prefix, "Updated"), &found.updated}})
            if (uint16_t status = GetSqlField(name, *out)) return status;
        found.prefix = prefix;
        found.stamp = m_fieldsByName.Stamp();
        sys = std::move(found);
    }
    COVSqlField* const modField = sys.mod;
    COVSqlField* const idField = sys.id;
    COVSqlField* const updatedByField = sys.updatedBy;
    COVSqlField* const updatedField = sys.updated;

    // The number read with the row: a failed write computes the same raise again.
    const std::string* readModNum = SlotValue(record, modField, 0);
    const std::string oldModNum = readModNum ? *readModNum : std::string();
    if (oldModNum.empty()) return Fail(kMsgNoModNum);
    const std::string* keptUpdatedBy = nullptr;
    const std::string* keptUpdated = nullptr;
    record->GetNewFieldData(updatedByField->m_nSlot, keptUpdatedBy);
    record->GetNewFieldData(updatedField->m_nSlot, keptUpdated);
    // The values before the stamps, put back when nothing is written.
    auto save = [](const std::string* kept) { return kept ? std::optional<std::string>(*kept) : std::nullopt; };
    auto saved = [](const std::optional<std::string>& value) { return value ? &*value : nullptr; };
    const std::optional<std::string> savedUpdatedBy = save(keptUpdatedBy);
    const std::optional<std::string> savedUpdated = save(keptUpdated);
    const std::string* keptMod = nullptr;
    record->GetNewFieldData(modField->m_nSlot, keptMod);
    const std::optional<std::string> savedMod = save(keptMod);

    const std::string raised = std::to_string(std::strtol(oldModNum.c_str(), nullptr, 10) + 1);
    const std::string loginId = GetLoginId();
    record->SetNewFieldData(modField->m_nSlot, &raised);
    record->SetNewFieldData(updatedByField->m_nSlot, &loginId);
    record->SetNewFieldData(updatedField->m_nSlot, &now);

    BindVarsPtr binds = SpareUpdBinds();
    // The columns' values go to whom the write concerns (DescribeWrite): a list collecting the
    // changes, or the transaction log; nobody else reads them.
    const bool describe = m_bCachedUpdates ? m_pCachedUpdArray != nullptr : IsChangeLogged() != 0;
    std::vector<WrittenColumn> written;
    if (describe) written.reserve(8);
    int changed = 0;
    const int allColumns = m_pBCDef && m_pBCDef->m_bInsUpdAllCols;
    // The table's fields in the order of their names, walked without a look-up per field.
    static const std::map<std::string, COVSqlField*> kNoFields;
    const auto tableFields = m_mapTableFields.find(table);
    m_updColumns.clear();
    for (const auto& [fieldName, field] : tableFields == m_mapTableFields.end() ? kNoFields : tableFields->second) {
        if (NotWritten(field)) continue;
        const std::string* current = nullptr;
        const std::string* fresh = nullptr;
        record->GetFieldData(field->m_nSlot, current);
        record->GetNewFieldData(field->m_nSlot, fresh);
        const bool isStamp = field == updatedField || field == updatedByField;
        // A column neither read nor set is left as the database holds it.
        bool write = fresh && (!current || *fresh != *current);
        if (!write) {
            // The table's own system fields carry its prefix; its other fields do not.
            const std::string& name = field->GetFieldName();
            write = isStamp || (allColumns && name != SysName(prefix, "Conflict Id") &&
                                name != SysName(prefix, "Created") && name != SysName(prefix, "Created By") &&
                                name != SysName(prefix, GetLocalString(kStrIdField)));
        } else if (field != modField && !isStamp) {
            changed = 1;
        }
        if (write) m_updColumns.push_back({field, current, fresh});
    }

    // The text of an earlier write of the same columns, while all it depends on is the same.
    // Texts that stand for columns put the values into the text: nothing is kept then.
    const bool keepable = m_mapQueryFields.empty();
    const uint16_t style = GetSqlStyle();
    const int intDates = keepable ? UseIntDateTimeFmt() : 0;
    const UpdText* kept = nullptr;
    if (keepable) {
        const size_t count = m_updColumns.size();
        for (const UpdText& text : m_updTexts) {
            if (text.fields.size() != count || text.idField != idField || text.modField != modField ||
                text.style != style || text.intDates != intDates || text.table != table || text.prefix != prefix ||
                text.physical != physical || text.owner != GetTableOwner())
                continue;
            bool same = true;
            for (size_t i = 0; i < count && same; ++i) same = text.fields[i] == m_updColumns[i].field;
            if (!same) continue;
            if (BindVarString(1) == text.placeholders.front()) kept = &text;
            break;
        }
    }

    std::string sets;
    if (!kept) sets.reserve(256);
    size_t bound = 0;
    for (const UpdColumn& column : m_updColumns) {
        COVSqlField* field = column.field;
        std::string value = column.fresh ? *column.fresh : std::string();
        if (describe) written.push_back({field, column.current ? *column.current : std::string(), value});
        const uint16_t status = kept ? field->BindValue(value, binds, 0, kept->placeholders[bound++])
                                     : field->ValueToPhys(value, binds, 0, 1);
        if (status) {
            if (GetErrorCode() != status) SetErrorMsg(status, nullptr, field);
            return status;
        }
        if (kept) continue;
        if (!sets.empty()) sets += ',';
        sets.append(Style::kItemLine).append(field->GetColName()).append(Style::kEquals).append(value);
    }
    if (!m_bForceUpdate && !changed) {
        record->SetNewFieldData(modField->m_nSlot, saved(savedMod));
        record->SetNewFieldData(updatedByField->m_nSlot, saved(savedUpdatedBy));
        record->SetNewFieldData(updatedField->m_nSlot, saved(savedUpdated));
        return 0;
    }
    std::string sql;
    if (kept) {
        // The key and the number read, bound as the text's first build bound them.
        std::string id;
        if (uint16_t status = BindTableKey(idField, record, binds, &kept->placeholders[bound++], id)) return status;
        std::string oldValue = oldModNum;
        if (uint16_t status = modField->BindValue(oldValue, binds, 1, kept->placeholders[bound++])) return status;
        sql = kept->sql;
    } else {
        sql.reserve(sets.size() + 256);
        sql = "\nUPDATE";
        AddQualTableName(physical, 0, sql);
        sql.append("SET").append(sets).append(Style::kWhere);
        if (uint16_t status = AddTableKeySpec(idField, record, sql, binds)) return status;
        std::string oldValue = oldModNum;
        if (uint16_t status = modField->ValueToPhys(oldValue, binds, 1, 1)) return status;
        sql.append(Style::kAnd).append(modField->GetColName()).append(Style::kEquals).append(oldValue).append("\n");
        if (keepable && binds->GetNumBindVars() == static_cast<int>(m_updColumns.size()) + 2)
            KeepUpdText(table, prefix, physical, style, intDates, idField, modField, *binds, sql);
    }
    const std::string* readRowId = SlotValue(record, idField, 0);
    const std::string rowId = readRowId ? *readRowId : std::string();
    if (uint16_t status = DescribeWrite(kCachedUpdUpdate, physical, rowId,
                                        static_cast<int>(std::strtol(oldModNum.c_str(), nullptr, 10)), written))
        return status;
    batch.AddSqlStmt(std::move(sql), std::move(binds), physical, 1);
    return 0;
}

void COVSqlObj::KeepUpdText(const std::string& table, const std::string& prefix, const std::string& physical,
                            uint16_t style, int intDates, const COVSqlField* idField, const COVSqlField* modField,
                            const COVBindVarArray& binds, const std::string& sql) {
    // A few texts, the oldest replaced first.
    constexpr size_t kKept = 4;
    if (m_updTexts.size() < kKept) {
        m_updTexts.emplace_back();
        m_nNextUpdText = m_updTexts.size() - 1;
    }
    UpdText& text = m_updTexts[m_nNextUpdText];
    m_nNextUpdText = (m_nNextUpdText + 1) % kKept;
    text.table = table;
    text.prefix = prefix;
    text.physical = physical;
    text.owner = GetTableOwner();
    text.style = style;
    text.intDates = intDates;
    text.idField = idField;
    text.modField = modField;
    text.fields.clear();
    for (const UpdColumn& column : m_updColumns) text.fields.push_back(column.field);
    text.placeholders.clear();
    for (int i = 0; i < binds.GetNumBindVars(); ++i) text.placeholders.push_back(binds.GetBindVar(i)->m_strPlaceholder);
    text.sql = sql;
}

uint16_t COVSqlObj::BldLockUpdStmt(const std::string& table, const std::string& rowId, const std::string& modNum,
                                   COVSqlStmtArray& batch) {
    COVSqlField* idField = nullptr;
    COVSqlField* modField = nullptr;
    if (uint16_t status = GetIdField(idField)) return status;
    if (uint16_t status = GetSqlField(GetLocalString(kStrModIdField), modField)) return status;
    BindVarsPtr binds = std::make_unique<COVBindVarArray>();
    std::string id = rowId;
    if (uint16_t status = idField->ValueToPhys(id, binds, 0, 1)) return status;
    std::string number = modNum;
    if (uint16_t status = modField->ValueToPhys(number, binds, 1, 1)) return status;
    std::string sql = "\nUPDATE ";
    AddQualTableName(table, 1, sql);
    sql += " SET MODIFICATION_NUM = MODIFICATION_NUM\n   WHERE ROW_ID =" + id + " AND MODIFICATION_NUM = " + number;
    std::string physical;
    PhysNameFromAlias(table, physical);
    if (uint16_t status = DescribeWrite(kCachedUpdLock, physical, rowId,
                                        static_cast<int>(std::strtol(modNum.c_str(), nullptr, 10)), {}))
        return status;
    batch.AddSqlStmt(sql, std::move(binds), physical, 1);
    return 0;
}

uint16_t COVSqlObj::BldDenormLockUpdStmts(COVSqlStmtArray& batch, COVTableDef* interTable) {
    // The record of an immediate first write is not in the database yet: nothing to lock.
    if (m_nInsertMode == 3 || !interTable || !m_pEditRecord) return 0;
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link)) return 0;
    COVDefStore* store = StoreOf(m_pBCDef);
    if (!store) return 0;
    auto find = [store](const std::string& table) {
        COVTableDef* def = nullptr;
        return store->GetTableDef(table, def) ? def : nullptr;
    };
    if (uint16_t status = ResolveDenormPaths(*interTable, find, *this)) return status;
    std::string parentBase;
    COVSqlBCDef* parentDef = nullptr;
    if (!link->m_parentBusComp.empty() && !store->GetSqlBCDef(link->m_parentBusComp, parentDef, 0, 0) && parentDef)
        parentBase = parentDef->m_tableName;
    const std::string idName = GetLocalString(kStrIdField);
    const std::string modName = GetLocalString(kStrModIdField);
    bool childLocked = false;
    bool parentLocked = false;
    COVColumnDef* column = nullptr;
    size_t position = 0;
    for (int more = interTable->EnumColumnDefs(1, column, position); more && !(childLocked && parentLocked);
         more = interTable->EnumColumnDefs(0, column, position)) {
        if (!column || column->m_denormSourceCol.empty() || column->m_denormSourceTable.empty()) continue;
        const std::string& source = column->m_denormSourceTable;
        std::string id;
        std::string modNum;
        if (source == GetBaseTable() && !childLocked) {
            childLocked = true;
            GetRecordValue(m_pEditRecord, idName, id, 1);
            GetRecordValue(m_pEditRecord, modName, modNum, 1);
            if (uint16_t status = BldLockUpdStmt(source, id, modNum, batch)) return status;
        } else if (source == parentBase && !parentLocked) {
            parentLocked = true;
            // A parent that is itself being created has no row to lock yet.
            if (m_pParentSqlObj && (m_pParentSqlObj->m_nUpdateState == 1 || m_pParentSqlObj->m_nUpdateState == 2))
                continue;
            int found = 0;
            if (uint16_t status = GetParentFieldValue(m_pEditRecord, link->m_parentBusComp, idName, id, found))
                return status;
            if (uint16_t status = GetParentFieldValue(m_pEditRecord, link->m_parentBusComp, modName, modNum, found))
                return status;
            if (uint16_t status = BldLockUpdStmt(source, id, modNum, batch)) return status;
        }
    }
    return 0;
}

bool COVSqlObj::InsertsExtensionRow() {
    if (!m_pBCDef) return false;
    for (const auto& join : m_pBCDef->m_joinDefs) {
        int insert = 0;
        if (IsExtensionJoin(m_pBCDef, join.get()) && GetTableUpdate(join->m_alias, insert) && insert) return true;
    }
    return false;
}

uint16_t COVSqlObj::BldExtTableInsUpdStmts(COVSqlStmtArray& batch, const std::string& now) {
    if (!m_pBCDef) return 0;
    for (const auto& join : m_pBCDef->m_joinDefs) {
        if (!IsExtensionJoin(m_pBCDef, join.get())) continue;
        int insert = 0;
        if (!GetTableUpdate(join->m_alias, insert)) continue;
        const uint16_t status = insert ? BldInsStmt(batch, join->m_alias, join->m_alias)
                                       : BldUpdStmt(batch, now, join->m_alias, join->m_alias);
        if (status) return status;
    }
    return 0;
}

uint16_t COVSqlObj::BldDenormUpdStmts(COVSqlStmtArray& batch) {
    if (m_nInsertMode == 1 || m_nInsertMode == 3 || !m_pBCDef || !m_pEditRecord) return 0;
    COVDefStore* store = StoreOf(m_pBCDef);
    if (!store) return 0;
    COVRecord* record = m_pEditRecord;
    const bool isNew = m_nUpdateState == 1 || m_nUpdateState == 2;
    const std::string& base = GetBaseTable();
    // The base-table columns whose value changes, and the row's id: looked at once a link
    // through an intersection table could copy them.
    std::vector<std::pair<COVSqlField*, std::string>> changed;
    COVSqlField* idField = nullptr;
    std::string id;
    auto collect = [&]() -> uint16_t {
        COVSqlField* field = nullptr;
        std::string position;
        for (int more = EnumTableSqlFields(1, base, field, position); more;
             more = EnumTableSqlFields(0, base, field, position)) {
            if (NotWritten(field) || field->IsInactive(2)) continue;
            const std::string* current = nullptr;
            const std::string* fresh = nullptr;
            record->GetFieldData(field->m_nSlot, current);
            record->GetNewFieldData(field->m_nSlot, fresh);
            if (isNew ? fresh && !fresh->empty() : fresh && (!current || *fresh != *current))
                changed.emplace_back(field, *fresh);
        }
        if (changed.empty()) return 0;
        if (uint16_t status = GetIdField(idField)) return status;
        GetRecordValue(record, idField->GetFieldName(), id, isNew ? 1 : 0);
        return 0;
    };
    bool collected = false;

    auto find = [store](const std::string& table) {
        COVTableDef* def = nullptr;
        return store->GetTableDef(table, def) ? def : nullptr;
    };
    auto basedHere = [&](const std::string& busComp) {
        COVSqlBCDef* def = nullptr;
        return !busComp.empty() && !store->GetSqlBCDef(busComp, def, 0, 0) && def && def->m_tableName == base;
    };
    std::map<std::string, int> handled;
    COVLinkDef* link = nullptr;
    COVDefPos pos = 0;
    for (int more = store->EnumLinkDefs(1, link, pos); more; more = store->EnumLinkDefs(0, link, pos)) {
        if (link->m_interTable.empty() || handled.count(link->m_interTable)) continue;
        if (!link->m_sourceField.empty() && link->m_sourceField != GetLocalString(kStrIdField)) continue;
        if (!collected) {
            collected = true;
            if (uint16_t status = collect()) return status;
            if (changed.empty()) return 0;
        }
        COVTableDef* inter = find(link->m_interTable);
        if (!inter) continue;
        if (uint16_t status = ResolveDenormPaths(*inter, find, *this)) return status;
        std::string key;
        if (basedHere(link->m_parentBusComp)) {
            key = link->m_interParentCol;
        } else if (basedHere(link->m_childBusComp)) {
            key = link->m_interChildCol;
        } else {
            continue;
        }
        handled[link->m_interTable] = 1;
        BindVarsPtr binds = std::make_unique<COVBindVarArray>();
        std::string sets;
        for (auto& [source, value] : changed) {
            std::string copy;
            if (!inter->HasDenormCol(source->GetColName(), base, copy)) continue;
            std::string text = value;
            if (uint16_t status = source->ValueToPhys(text, binds, 0, 1)) {
                if (GetErrorCode() != status) SetErrorMsg(status, nullptr, source);
                return status;
            }
            sets += sets.empty() ? "SET " : ",";
            sets += Style::kItemLine + copy + Style::kEquals + text;
        }
        if (sets.empty()) continue;
        std::string where = id;
        if (uint16_t status = idField->ValueToPhys(where, binds, 1, 1)) return status;
        std::string sql = "\nUPDATE";
        AddQualTableName(link->m_interTable, 0, sql);
        sql += sets + Style::kWhere + key + Style::kEquals + where;
        batch.AddSqlStmt(sql, std::move(binds), "", 0);
    }
    return 0;
}

int COVSqlObj::BldDupConflictErrParms(const std::string& table, const std::string& index, std::string& fields,
                                      std::string& busComp) {
    fields.clear();
    busComp.clear();
    if (table != GetBaseTable() || !m_pBCDef) return 0;
    // The key's fields; a key column held by a join's id stands for the joined table's key.
    CStringArray names;
    m_pBCDef->GetPrimeKeyFieldNames(index.empty() ? nullptr : index.c_str(), names);
    for (const std::string& name : names) {
        COVSqlField* field = nullptr;
        if (!IsSqlField(name, field) || field->IsInactive(2) || field->GetDataType() == DTYPE_ID) continue;
        if (!fields.empty()) fields += ", ";
        fields += field->GetErrorName();
    }
    if (fields.empty()) return 0;
    busComp = GetBusCompName();
    return 1;
}

uint16_t COVSqlObj::WriteRecordArray(COVSqlStmtArray& batch) {
    COVSqlStmt* stmt = nullptr;
    for (int more = batch.EnumSqlStmts(1, stmt); more; more = batch.EnumSqlStmts(0, stmt)) {
        unsigned long rows = 0;
        // From its first statement until its finish the change holds the database.
        if (m_pDbConn) m_pDbConn->SetChangeOpen(1);
        if (uint16_t status = DoWriteRecord(*stmt, rows)) {
            // The database's own message goes to the trace, before a duplicate becomes the user key's.
            if (!GetErrorCode()) SetErrorMsg(status);
            LogSqlError();
            std::string fields;
            std::string busComp;
            // The record's extension row that another session made since the record was read:
            // the record changed meanwhile, as when a guarded update meets another number.
            if (status == kMsgDuplicateKey && stmt->m_strSql.find("INSERT") != std::string::npos && m_pBCDef)
                for (const auto& join : m_pBCDef->m_joinDefs) {
                    std::string physical;
                    if (!IsExtensionJoin(m_pBCDef, join.get())) continue;
                    PhysNameFromAlias(join->m_alias, physical);
                    if (physical == stmt->m_strTable) return Fail(OVMSG_ROW_NOT_UPDATED);
                }
            if (status == kMsgDuplicateKey && BldDupConflictErrParms(stmt->m_strTable, stmt->m_strIndexName, fields, busComp))
                return Fail(kMsgDuplicateUserKey, {fields, busComp});
            if (!GetErrorCode()) SetErrorMsg(status);
            return status;
        }
        if (stmt->m_bMustAffectRow && rows == 0) return Fail(OVMSG_ROW_NOT_UPDATED);
    }
    ClearErrorMsg();
    return 0;
}

// --- Writing -------------------------------------------------------------------------------------

uint16_t COVSqlObj::DoFinishWriteRecord(int rollback) {
    // The transaction-log rows of the write go into the same transaction, before its commit.
    COVSqlLog* log = IsChangeLogged() ? m_pSqlLog : nullptr;
    // Inside the session's transaction only the session commits or rolls back.
    const bool sessionTrx = m_pModel && m_pModel->IsTrxDbConn(m_pDbConn);
    // The connection's change ends here unless the session's transaction holds it.
    auto finish = [&](int back) {
        const uint16_t status = FinishWriteRecord(back);
        if (m_pDbConn) m_pDbConn->SetChangeOpen(0);
        return status;
    };
    if (rollback) {
        if (!sessionTrx) finish(1);
        if (log) log->EmptySavedStatements(0);
        return 0;
    }
    uint16_t status = log ? log->WriteSavedStatements(0, m_pDbConn) : 0;
    if (status) {
        SetErrorMsg(status, nullptr, log);
    } else if (!sessionTrx) {
        status = finish(0);
    }
    if (status) {
        LockErrorMsg();
        if (!sessionTrx) finish(1);
        if (log) log->EmptySavedStatements(0);
        UnLockErrorMsg();
        if (GetErrorCode() != status) SetErrorMsg(status);
        return status;
    }
    return 0;
}

uint16_t COVSqlObj::FinishTransaction(int rollback) {
    if (!m_nPendingWrite) return 0;
    if (uint16_t status = DoFinishWriteRecord(rollback)) return status;
    const int kind = m_nPendingWrite;
    m_nPendingWrite = 0;
    if (kind == 2) return rollback ? 0 : FinishDeleteRecord();
    if (kind != 1 && kind != 3) return 0xFFFF;
    COVRecord* record = m_pEditRecord;
    if (rollback) {
        // An association that was not committed is dropped; any other edit stays as it was
        // before the write, so that it can be written again.
        if (kind == 3) UndoRecord();
        return 0;
    }
    if (record) {
        UpdateListRow(1);
        record->SaveNewFieldData();
    }
    if (m_nInsertMode == 3) {
        m_nInsertMode = 2;
        if (record) record->InitNewFieldData();
        DropInterTableUpdate();
        return 0;
    }
    ResetInsertMode();
    ResetRedoMode();
    return kind == 3 ? FinishAddAssociation(record) : 0;
}

void COVSqlObj::CompleteBatchedWrite() {
    if (m_nPendingWrite != 1) return;
    m_nPendingWrite = 0;
    if (m_pEditRecord) m_pEditRecord->SaveNewFieldData();
    ResetInsertMode();
}

uint16_t COVSqlObj::WriteRecord(COVSqlStmtArray* batch, int commit) {
    // Asked for this write only.
    const int guardParent = std::exchange(m_bGuardLinkParent, 0);
    if (m_nPendingWrite) return Fail(OVMSG_SQLOBJ_WRITE_PENDING);
    if (m_bWriting) return 0;
    COVSqlStmtArray own;
    own.SetMainTableName(GetBaseTable());
    // The own batch's bind arrays serve the next write once this one is over.
    struct KeepBinds {
        COVSqlObj& obj;
        COVSqlStmtArray& batch;
        ~KeepBinds() { obj.KeepUpdBinds(batch); }
    } keepBinds{*this, own};
    const bool ownBatch = batch == nullptr;
    if (ownBatch) batch = &own;
    const int wasConnected = m_pDbConn && m_pDbConn->m_bConnected;
    COVRecord* record = m_pEditRecord;
    int trxOpen = 0;

    auto complete = [&]() -> uint16_t {
        m_bForceUpdate = 0;
        m_bWriting = 0;
        // Collected changes run when collecting ends: nothing is left in a batch to run twice.
        if (m_bCachedUpdates) batch->Empty();
        if (!ownBatch && !m_bCachedUpdates) {
            // The caller runs the batch: the record is complete only once it ran.
            if (record) m_nPendingWrite = 1;
            return 0;
        }
        if (!commit) {
            if (record) m_nPendingWrite = 1;
            return 0;
        }
        if (record && trxOpen) UpdateListRow(1);
        if (record) record->SaveNewFieldData();
        if (m_nInsertMode == 3) {
            m_nInsertMode = 2;
            if (record) record->InitNewFieldData();
            DropInterTableUpdate();
        } else {
            ResetInsertMode();
            ResetRedoMode();
        }
        ClearErrorMsg();
        return 0;
    };
    auto failed = [&](uint16_t status) -> uint16_t {
        if (trxOpen) {
            LockErrorMsg();
            DoFinishWriteRecord(1);
            UnLockErrorMsg();
        } else if (IsChangeLogged()) {
            // Statements built before the failure leave no log entries behind.
            m_pSqlLog->EmptySavedStatements(0);
        }
        if (GetErrorCode() != status) SetErrorMsg(status);
        m_bWriting = 0;
        if (m_bCachedUpdates) batch->Empty();
        // The connection went during the write: reconnect and write once more.
        if (wasConnected && m_pDbConn && !m_pDbConn->m_bConnected) return WriteRecord(nullptr, 1);
        return status;
    };

    if (m_nUpdateState == 0 || !record) return complete();
    m_bWriting = 1;
    if (uint16_t status = CheckConnection()) return failed(status);
    const bool isNew = m_nUpdateState == 1 || m_nUpdateState == 2;
    if (isNew && m_nInsertMode != 3) {
        if (uint16_t status = SetDefaultValues(0, "")) return failed(status);
    }
    const std::string now = Now();
    if (GetBaseTable().empty()) return failed(Fail(kMsgNoBaseTable));
    if (!isNew && m_mapTableUpdate.empty()) return complete();

    // Required fields: a new record needs them (unless a post-default fills them); a changed
    // record only when the database had a value.
    for (COVSqlField* field : SqlFieldsInOrder()) {
        if (!field || !field->IsRequired() || field->IsInactive(2) ||
            dmsqlobj::SkipsField(*this, *field, kSkipMultiValued | kSkipCalculated))
            continue;
        if (isNew && !field->GetDefaultExpr(0).empty()) continue;
        // Only the intersection row is written for an association.
        if (isNew && (m_nInsertMode == 1 || m_nInsertMode == 3) && !OnCurInterTable(field)) continue;
        if (const std::string* value = SlotValue(record, field, 1); value && !value->empty()) continue;
        const std::string* before = SlotValue(record, field, 0);
        if (!isNew && (!before || before->empty())) continue;
        return failed(Fail(kMsgRequired, {field->GetErrorName()}));
    }

    int moved = 0;
    if (uint16_t status = PositionOnRec(record, moved)) return failed(status);
    const std::string& base = GetBaseTable();
    COVLinkDef* curLink = nullptr;
    const std::string interTable =
        !m_strLinkName.empty() && GetCurLinkDef(curLink) ? curLink->m_interTable : std::string();
    const int statementsBefore = batch->GetNumSqlStmts();
    if (!isNew) {
        if (uint16_t status = BldUpdStmt(*batch, now, base, "")) return failed(status);
        if (!interTable.empty()) {
            if (uint16_t status = BldUpdStmt(*batch, now, interTable, m_strLinkName)) return failed(status);
        }
    } else {
        if (m_nInsertMode != 1 && m_nInsertMode != 3) {
            if (uint16_t status = BldInsStmt(*batch, base, "")) return failed(status);
            if (ownBatch && guardParent)
                if (uint16_t status = BldParentGuardStmt(*batch)) return failed(status);
        }
        // The intersection row: inserted with the association, changed once it exists.
        if (!interTable.empty()) {
            uint16_t status = m_nInsertMode == 2 ? BldUpdStmt(*batch, now, interTable, m_strLinkName)
                                                 : BldInsStmt(*batch, interTable, m_strLinkName);
            if (status) return failed(status);
        }
        // An association names two rows that other sessions may delete meanwhile: its write
        // checks that the associated row, and when asked the parent's, are still there.
        if (m_nInsertMode == 1 && !interTable.empty() && ownBatch && !m_bCachedUpdates) {
            std::string childId;
            if (uint16_t status = GetRecordValue(record, GetLocalString(kStrIdField), childId, 0)) return failed(status);
            if (!childId.empty())
                if (uint16_t status = BldRowGuardStmt(*batch, base, childId)) return failed(status);
            if (guardParent)
                if (uint16_t status = BldParentGuardStmt(*batch)) return failed(status);
        }
    }
    if (m_nInsertMode != 1 && m_nInsertMode != 3) {
        const bool baseWritten = batch->GetNumSqlStmts() > statementsBefore;
        if (uint16_t status = BldExtTableInsUpdStmts(*batch, now)) return failed(status);
        // A new extension row of a record whose base row this write leaves alone names that row:
        // the write checks it is still there.
        if (!isNew && !baseWritten && ownBatch && !m_bCachedUpdates && InsertsExtensionRow()) {
            std::string id;
            if (uint16_t status = GetRecordValue(record, GetLocalString(kStrIdField), id, 0)) return failed(status);
            if (uint16_t status = BldRowGuardStmt(*batch, base, id)) return failed(status);
        }
    }
    if (batch->GetNumSqlStmts() == 0) return complete();
    if (uint16_t status = BldDenormUpdStmts(*batch)) return failed(status);
    if (m_pDbConn) m_pDbConn->ClearDataSqlCursor(base);
    // Collecting cached updates: the requests are recorded, the statements run at the end.
    if (!ownBatch || m_bCachedUpdates) return complete();

    trxOpen = 1;
    if (uint16_t status = WriteRecordArray(*batch)) {
        if (status == OVMSG_ROW_NOT_UPDATED) {
            // Roll back first: the re-read must see the other session's row, not our locks.
            LockErrorMsg();
            DoFinishWriteRecord(1);
            UnLockErrorMsg();
            trxOpen = 0;
            // A row that is gone stays a row changed by someone else.
            const uint16_t refreshed = RefreshRecord(record);
            if (refreshed && refreshed != OVMSG_ROWS_DIRECT_NOT_FOUND) return failed(refreshed);
            // The refused change of a row read again is given up: the record and its list row
            // show the row as it now is, and only a change made again is written, on the number
            // just read.
            if (!refreshed && !isNew && !OVIsFaultPlanted(OVPlantedFault::refusedChangeKept)) {
                record->EmptyNewFieldData();
                UpdateListRow(0);
                m_bForceUpdate = 0;
                ResetInsertMode();
                ResetRedoMode();
            }
            SetErrorMsg(OVMSG_ROW_NOT_UPDATED);
        }
        return failed(status);
    }
    if (commit) {
        if (uint16_t status = DoFinishWriteRecord(0)) {
            trxOpen = 0;
            return failed(status);
        }
    }
    return complete();
}
