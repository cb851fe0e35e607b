// COVSqlObj: field values. A value comes from the record being written, a record buffer, the
// current row, the primary join of a multi-value field, or a calculated expression whose value is
// cached in the record's slot until a field it uses changes. Field expressions: the expression,
// field, parent and system forms. The object's record source for in-memory evaluation.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/datum.h"
#include "common/locale.h"
#include "common/number_value.h"
#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_obj_shared.h"
#include "datamgr/sql/stored_value.h"
#include "platform/core/text.h"

namespace {

using dmsqlobj::kMsgNoMVLink;
// Compared with GetDataType(). A calculated field of this type that has no parsed query goes
// through EvalCurrExpr, while other types go straight to EvalFieldExpr.
constexpr uint16_t kCurrencyType = 7;
// The business component has no multi-value link of that name.
// The calculated field of a primary that is read without caching.
constexpr const char* kPrimaryFieldName = "QRX Primary Field";
constexpr const char* kNoMatchRowId = "No Match Row Id";  // the text of local text 26178

// The one reader shared by all objects of the process, made on first use so that it exists
// whatever the order of static initialisation. While it is empty, session values come from the
// model's logon.
COVSqlObj::SessionValueReader& SessionReader() {
    static COVSqlObj::SessionValueReader reader;
    return reader;
}

// A value of the session: from the installed reader, else from the session's logon.
void ReadSessionValue(COVModelPhysDef* model, int which, std::string& text) {
    // Cleared before anything else, so a selector without a case below, or a null model, gives an
    // empty text rather than what the caller's string held before.
    text.clear();
    if (SessionReader()) {
        SessionReader()(model, which, text);
        return;
    }
    if (!model) return;
    using Source = COVQueryRecordSource;
    switch (which) {
        case Source::kLoginName: text = model->GetLoginName(); break;
        case Source::kLoginId: text = model->GetLoginId(); break;
        case Source::kLastName: text = model->GetLastName(); break;
        case Source::kFirstName: text = model->GetFirstName(); break;
        case Source::kJobTitle: text = model->GetJobTitle(); break;
        case Source::kPositionId: text = model->GetPositionId(); break;
        case Source::kPositionName: text = model->GetPositionName(); break;
        case Source::kDivisionId: text = model->GetDivisionId(); break;
        case Source::kDivisionName: text = model->GetDivision(); break;
        case Source::kOrganizationId: text = model->GetOrganizationId(); break;
        case Source::kOrganizationName: text = model->GetOrganization(); break;
        case Source::kLanguage: text = model->GetLanguage(); break;
        case Source::kLovLanguage: text = model->GetLovLanguage(); break;
        case Source::kRepositoryName: text = model->GetMainRepositoryName(); break;
        case Source::kSessionDateTime: text = model->GetSessionDateTime(); break;
        default: break;
    }
}

// Shortens value to the part that the field's type keeps. The copy is built as a separate string
// before it is assigned, because the view may still point into value.
void CutDateTime(uint16_t type, std::string& value) {
    const std::string_view cut = OVDateTimePart(type, value);
    if (cut.size() != value.size()) value = std::string(cut);
}

// Compares identity, not ids. A null record is never the one being written, even when no edit is
// in progress and m_pEditRecord is null too.
bool IsRecordBeingWritten(const COVSqlObj& obj, const COVRecord* record) {
    return record && record == obj.m_pEditRecord;
}

// Empties the field's slot so that the next read works the value out again. The record being
// written loses its new value and keeps its current one; another record loses its current one.
// With both set, the two go together. A null record or a field without a slot is left alone.
void ClearSlot(const COVSqlObj& obj, COVRecord* record, COVSqlField* field, int both = 0) {
    if (!record || field->m_nSlot < 0) return;
    if (both || IsRecordBeingWritten(obj, record)) record->SetNewFieldData(field->m_nSlot, nullptr);
    if (both || !IsRecordBeingWritten(obj, record)) record->SetFieldData(field->m_nSlot, nullptr);
}

// Holds field among the fields whose calculated value is being computed, for its lifetime. A
// field being computed already is not entered again: its value would depend on itself.
class ComputingField {
public:
    // m_first is an index, not an iterator, because push_back may move the vector's storage. When
    // the field is absent the index equals the old size, which is the place it is then pushed to.
    // m_bCycle is computed from m_first, so m_first has to stay declared before it.
    ComputingField(std::vector<COVSqlField*>& computing, COVSqlField* field)
        : m_computing(computing), m_first(std::find(computing.begin(), computing.end(), field) - computing.begin()),
          m_bCycle(m_first < static_cast<std::ptrdiff_t>(computing.size())) {
        if (!m_bCycle) computing.push_back(field);
    }
    // Popping the last entry is right because these objects live on the stack and end in reverse
    // order of their creation. An object that found a cycle pushed nothing and so must not pop.
    ~ComputingField() {
        if (!m_bCycle) m_computing.pop_back();
    }
    ComputingField(const ComputingField&) = delete;
    ComputingField& operator=(const ComputingField&) = delete;

    bool IsCycle() const { return m_bCycle; }
    // 27495 with the field and the fields its value went through back to it.
    uint16_t Refuse(COVObjectBase& errors) const {
        // With A, B and C being computed and B read again, m_first is 1: the message names B, and
        // the loop from the next entry collects "C".
        const auto first = m_computing.begin() + m_first;
        std::string through;
        for (auto at = first + 1; at != m_computing.end(); ++at) through += (through.empty() ? "" : ", ") + (*at)->GetFieldName();
        // A field that uses itself directly has nothing between its two readings, so it is named
        // as its own route.
        if (through.empty()) through = (*first)->GetFieldName();
        return errors.Fail(OVMSG_FIELD_DEPENDENCY_CYCLE, {(*first)->GetFieldName(), through});
    }

private:
    std::vector<COVSqlField*>& m_computing;
    const std::ptrdiff_t m_first;
    const bool m_bCycle;
};

// A value of the field's class, prepared by its definition.
std::unique_ptr<COVDatum> NewValueOf(COVSqlField* field) {
    // Without a field, or for a field whose definition gives no value object, a plain COVDatum
    // stands in, so callers can use the result without a null test.
    std::unique_ptr<COVDatum> value = field ? field->GetDatum() : nullptr;
    return value ? std::move(value) : std::make_unique<COVDatum>();
}

}  // namespace

// --- The record source ------------------------------------------------------------------------

class COVSqlObjRecordSource : public COVQueryRecordSource {
public:
    // Lets a query evaluated in memory read fields, groups and session values through the object.
    // It keeps a reference to the object, which owns it, and copies failures into the error object
    // handed in by the query.
    explicit COVSqlObjRecordSource(COVSqlObj& obj) : m_obj(obj) {}

    uint16_t FieldValue(COVRecord* record, const std::string& name, COVDatum& value, COVObjectBase& errors) override {
        return Pass(m_obj.FieldValue(record, name, value), errors);
    }
    void GetCurrencyFields(COVQueryField& field, std::string& codeField, std::string& dateField) override {
        COVSqlField* sqlField = nullptr;
        // An unknown field leaves both names as the caller passed them.
        if (!m_obj.IsSqlField(field.GetName(), sqlField)) return;
        codeField = sqlField->GetCurrCodeField();
        dateField = sqlField->GetExchDateField();
    }
    uint16_t GetMvgRowCount(COVRecord* record, const std::string& link, int32_t& count,
                            COVObjectBase& errors) override {
        // Stays 0 when the group cannot be reached, has no list, or cannot be fetched to its end.
        count = 0;
        COVSqlObj* child = nullptr;
        if (uint16_t status = Group(record, link, child)) return Pass(status, errors);
        if (!child->m_pDataList) return 0;
        // Counting fetches the rest of the group.
        const int before = child->m_pDataList->GetCurrentRowIndex();
        // The fetch can change the group's current row, which is why the row index was noted
        // before it and BackTo runs afterwards, on failure as well.
        int complete = 0;
        uint16_t status = child->FillList(-1, complete);
        if (!status) {
            long rows = 0;
            child->GetNumRows(rows);
            count = static_cast<int32_t>(rows);
        }
        return Pass(BackTo(*child, before, status), errors);
    }
    // Calls visit with the field's value for the rows of the group in list order, until the
    // visitor sets stop or a read fails. With activate, the visited row is recorded as the active
    // one for the link, so other fields of the same group that are read meanwhile take their value
    // from that row through GetMvgFieldValue.
    uint16_t WalkMvgRows(COVRecord* record, COVQueryField& field, int activate, const MvgVisitor& visit,
                         COVObjectBase& errors) override {
        COVSqlField* sqlField = nullptr;
        if (!m_obj.IsSqlField(field.GetName(), sqlField) || !sqlField->IsMultiValued()) return 0;
        const std::string link = sqlField->GetTableName();
        COVSqlObj* child = nullptr;
        if (uint16_t status = Group(record, link, child)) return Pass(status, errors);
        if (!child->m_pDataList) return 0;
        const int before = child->m_pDataList->GetCurrentRowIndex();
        int complete = 0;
        if (uint16_t status = child->FillList(-1, complete)) return Pass(BackTo(*child, before, status), errors);
        // What was recorded as active before the walk, kept so that it can be put back afterwards.
        // found tells a recorded state from none at all.
        int found = 0;
        std::string recorded;
        m_obj.GetMVGActiveStatus(record, link, found, recorded);
        uint16_t status = 0;
        const std::string column = sqlField->GetColName();
        for (int row = 0; row < child->m_pDataList->GetNumRows() && !status; ++row) {
            child->m_pDataList->SetCurrentRowIndex(row);
            std::string id;
            // Failures leave the loop with break rather than return, so that the active row and
            // the group's position are still restored below.
            if ((status = child->FieldValue(nullptr, "Id", id))) break;
            if (activate) m_obj.SetMvgActive(record, link, id.c_str());
            COVSqlField* destination = nullptr;
            child->IsSqlField(column, destination);
            if (activate && destination && destination->IsMultiValued()) {
                // A destination that is multi-valued itself: every row of the row's own group is
                // visited in turn, active in its turn, as the nested sub-query selects them.
                int innerStop = 0;
                // The nested walk reads from the child's current row, hence the null record. Its
                // visitor passes the caller's stop on through innerStop, because a stop given
                // there would otherwise end just the inner group and the outer loop would go on
                // with its next row.
                status = child->GetRecordSource()->WalkMvgRows(
                    nullptr, *destination, 1,
                    [&](const COVDatum& value, int& stop) -> uint16_t {
                        const uint16_t visited = visit(value, stop);
                        innerStop = stop;
                        return visited;
                    },
                    errors);
                if (innerStop) break;
                continue;
            }
            // The value has the class of the destination field, so the visitor gets a date or a
            // number rather than its text.
            std::unique_ptr<COVDatum> value = NewValueOf(destination);
            if ((status = child->FieldValue(nullptr, column, *value))) break;
            int stop = 0;
            status = visit(*value, stop);
            if (stop) break;
        }
        // Runs after a failed or stopped walk too; otherwise later reads of the link would keep
        // showing the last visited row.
        if (activate) m_obj.RestoreMvgActive(record, link, found, recorded);
        return Pass(BackTo(*child, before, status), errors);
    }
    uint16_t IsRecordPrimary(COVRecord* record, COVBool& primary, COVObjectBase& errors) override {
        int result = 0;
        if (uint16_t status = m_obj.IsRecordPrimary(record, result)) return Pass(status, errors);
        primary = result;
        return 0;
    }
    uint16_t GetRowNum(COVRecord* record, int32_t& number, COVObjectBase& errors) override {
        long row = 0;
        // A null record means the current row, whose number is worked out from the list position.
        const uint16_t status = record ? m_obj.GetRowNum(record, row) : RowOfCurrent(row);
        number = static_cast<int32_t>(row);
        return Pass(status, errors);
    }
    std::string GetParentBusCompName() override { return m_obj.GetParentBusCompName(); }
    uint16_t GetParentFieldValue(COVRecord* record, const std::string& parentBusComp, const std::string& field,
                                 std::string& value, int& found, COVObjectBase& errors) override {
        return Pass(m_obj.GetParentFieldValue(record, parentBusComp, field, value, found), errors);
    }
    uint16_t GetSessionValue(SessionValue which, std::string& text, COVObjectBase& errors) override {
        text.clear();
        if (which == kDocked) {
            // An object without a data source counts as not docked.
            text = m_obj.GetDataSource() && m_obj.GetDataSource()->m_bDocked ? "Y" : "N";
            return 0;
        }
        COVModelPhysDef* model = m_obj.GetModel();
        // The repository id is the one session value whose lookup can fail, so it is asked for
        // here, where the status can be returned. With a reader installed it goes through the
        // reader like the others.
        if (which == kRepositoryId && !SessionReader() && model) {
            if (uint16_t status = model->GetMainRepositoryId(text)) {
                errors.SetErrorMsg(status, nullptr, model);
                return status;
            }
            return 0;
        }
        ReadSessionValue(model, static_cast<int>(which), text);
        return 0;
    }
    int GetPreference(const std::string&, const std::string&, std::string&) override { return 0; }

private:
    // After a count or a walk fetched the rest of the group, it goes back to the row it was on
    // (before). When it had none, it stays where the fetch left it and the parent is told as
    // after a move.
    uint16_t BackTo(COVSqlObj& child, int before, uint16_t status) {
        COVDataList* list = child.m_pDataList;
        if (before >= 0) {
            list->SetCurrentRowIndex(before);
            return status;
        }
        // A failed fetch, or a group that still has no current row, leaves nothing to tell the
        // parent.
        if (status || list->GetCurrentRowIndex() < 0) return status;
        // The group has moved from no row to a row, so calculated values of the parent that were
        // cached without one are dropped.
        return m_obj.InvalMvgCalcs(&child, 0);
    }
    // The group's child object for record, brought up to date.
    uint16_t Group(COVRecord* record, const std::string& link, COVSqlObj*& child) {
        // The group belongs to the object's current row. Reading it for another record therefore
        // moves the object to that record first; without this the rows of a different parent would
        // be returned.
        if (record) {
            int moved = 0;
            if (uint16_t status = m_obj.PositionOnRec(record, moved)) return status;
        }
        if (uint16_t status = m_obj.GetMvgSqlObj(link, child, 0)) return status;
        return child->ValidateMvgState();
    }
    uint16_t RowOfCurrent(long& row) {
        row = 0;
        if (!m_obj.m_pDataList) return 0;
        const int current = m_obj.m_pDataList->GetCurrentRowIndex();
        // In fill mode 1 rows are numbered from 1 and those already discarded from the list still
        // count: index 4 with 100 discarded rows is row 105. Otherwise the number counts back from
        // the end: with 20 rows, index 19 is -1 and index 0 is -20.
        row = m_obj.GetFillMode() == 1 ? current + m_obj.m_pDataList->m_nDiscarded + 1
                                      : current - m_obj.m_pDataList->GetNumRows();
        return 0;
    }
    uint16_t Pass(uint16_t status, COVObjectBase& errors) {
        // Copies the object's message to the caller's error object on failure and hands the status
        // back unchanged, so it can wrap a return expression.
        if (status) errors.SetErrorMsg(status, nullptr, &m_obj);
        return status;
    }
    COVSqlObj& m_obj;
};

COVQueryRecordSource* COVSqlObj::GetRecordSource() {
    // Made on first use and owned by the object. Queries receive this pointer just before they are
    // evaluated, and it stays valid as long as the object does.
    if (!m_pRecordSource) m_pRecordSource = std::make_unique<COVSqlObjRecordSource>(*this);
    return m_pRecordSource.get();
}

// Replaces the reader for the whole process, not for this object. An empty reader brings back the
// values of the model's logon.
void COVSqlObj::SetSessionValueReader(SessionValueReader reader) { SessionReader() = std::move(reader); }

// --- Multi-value field values -----------------------------------------------------------------

uint16_t COVSqlObj::PositionOnPrimary(int& positioned) {
    // Called on the group's object. It tries the visibility id or the parent's primary id first
    // and the first row of the group second. A result of 0 with positioned 0 means the group has
    // no row to show, which is no error.
    positioned = 0;
    if (!m_pParentSqlObj || !m_pMVLinkDef) return 0;
    std::string source;
    if (uint16_t status = m_pParentSqlObj->FieldValue(nullptr, m_pMVLinkDef->m_sourceField, source)) {
        SetErrorMsg(status, nullptr, m_pParentSqlObj);
        return status;
    }
    // An empty source value on the parent links to no rows, so the group is not even queried.
    if (source.empty()) return 0;
    // A group that was queried before is only brought up to date for the parent's row; one that
    // was not is queried now.
    uint16_t status = m_bExecuted ? ValidateMvgState() : Execute(0, 0, 0);
    if (!status && !m_pMVLinkDef->m_primaryIdField.empty()) {
        std::string primaryId;
        // The group that carries the parent's visibility starts at the visibility id's row.
        COVSqlObj* parent = m_pParentSqlObj;
        if (parent->m_pBCDef && parent->m_pBCDef->m_visMVLink == m_pMVLinkDef->m_name && parent->UseVisibilityRule())
            primaryId = parent->GetMvgVisibilityId();
        if (primaryId.empty()) status = GetParentPrimaryId(primaryId);
        // The "No Match Row Id" text is a marker for a parent without a primary and not an id to
        // look for. Like an empty id, it leads on to the first row.
        if (!status && !primaryId.empty() && primaryId != kNoMatchRowId) {
            int moved = 0;
            status = PositionById(primaryId, nullptr, moved, 0);
            if (!status) {
                positioned = 1;
                return 0;
            }
            // The primary id is not among the group's rows. The message is cleared and the first
            // row is taken instead; GetMvgFieldValue later compares the ids to notice this.
            if (status == OVMSG_ROWS_AT_END) {
                ClearErrorMsg();
                status = 0;
            }
        }
    }
    if (!status) {
        // Reached when there is no usable primary id or its row was not found. Other failures skip
        // this and are sorted out below.
        status = Home(nullptr);
        if (!status) {
            positioned = 1;
            return 0;
        }
    }
    // The statement is run again with its last argument set until this status no longer comes
    // back, and then the whole search starts over, since the rows of the earlier run are gone.
    if (status == OVMSG_ROWS_PAST_MAX) {
        do {
            status = Execute(0, 0, 1);
        } while (status == OVMSG_ROWS_PAST_MAX);
        if (!status) return PositionOnPrimary(positioned);
    }
    // An empty group is an ordinary state here, so its message is cleared and the caller sees
    // success with positioned 0.
    if (status == OVMSG_ROWS_AT_END || status == OVMSG_ROWS_NONE) {
        ClearErrorMsg();
        status = 0;
    }
    positioned = 0;
    return status;
}

// Reads the field from a row of the link's group: the row recorded as active if there is one, else
// the primary, else the first row. When the row shown is not the primary that the parent names,
// the parent may be repaired on the way. No row gives an empty value and success.
uint16_t COVSqlObj::GetMvgFieldValue(COVRecord* record, COVSqlField* field, COVMVLinkDef* link, std::string& value) {
    value.clear();
    COVSqlObj* child = nullptr;
    if (uint16_t status = GetMvgSqlObj(link->m_name, child, 0)) return status;
    if (uint16_t status = child->ValidateMvgState()) {
        SetErrorMsg(status, nullptr, child);
        return status;
    }
    int recorded = 0;
    std::string recordedId;
    GetMVGActiveStatus(record, link->m_name, recorded, recordedId);
    int positioned = 0;
    // A recorded active row goes before the primary; this is how WalkMvgRows steers the reads made
    // during a visit.
    if (recorded && !recordedId.empty()) {
        int moved = 0;
        uint16_t status = child->PositionById(recordedId, nullptr, moved, 0);
        // One further run of the group's query, then a second try. Unlike PositionOnPrimary this
        // does not loop.
        if (status == OVMSG_ROWS_PAST_MAX) {
            if ((status = child->Execute(0, 0, 1))) return status;
            status = child->PositionById(recordedId, nullptr, moved, 0);
        }
        if (!status) {
            positioned = 1;
        } else if (status == OVMSG_ROWS_NONE) {
            // The group has no rows at all, so looking for a primary would find nothing either.
            // The value stays empty.
            child->ClearErrorMsg();
            return 0;
        } else {
            // The recorded row could not be reached. The message is dropped and the primary is
            // used below, as if no row had been recorded.
            child->ClearErrorMsg();
        }
    }
    int missing = 0;
    if (!positioned) {
        if (uint16_t status = child->PositionOnPrimary(positioned)) {
            SetErrorMsg(status, nullptr, child);
            return status;
        }
        // PositionOnPrimary also succeeds on the first row, so being positioned does not prove
        // that the primary was found. Comparing the ids does: a parent naming 1-A with the group
        // standing on 1-B gives missing 1.
        if (positioned && !link->m_primaryIdField.empty()) {
            std::string primaryId;
            std::string currentId;
            if (uint16_t status = child->GetParentPrimaryId(primaryId)) return status;
            // With m_bSwitch8 off, a parent marked "No Match Row Id" is accepted as having no
            // primary. With it on, the marker is compared like an id, differs from the row's id,
            // and so counts as a missing primary.
            if (link->m_bSwitch8 || primaryId != kNoMatchRowId) {
                if (uint16_t status = child->FieldValue(nullptr, "Id", currentId)) return status;
                missing = currentId != primaryId;
            }
        }
    }
    if (positioned) {
        // The column name is the destination field's name in the group's object, which reads it by
        // its own rules from the row it now stands on.
        if (uint16_t status = child->FieldValue(nullptr, field->GetColName(), value)) {
            SetErrorMsg(status, nullptr, child);
            return status;
        }
    }
    // Set before the early return below, so it tells of the last value read even where no repair
    // is made.
    m_bMvgPrimaryMissing = missing;
    // Reading repairs a missing primary only where this object may write.
    const bool mayUpdate = m_pBCDef && !m_pBCDef->m_bNoUpdate && !m_bReadOnlySession;
    // The value has been read already; from here on it is about the repair. It needs a record
    // other than the redo record, no update under way, write access, and a group with an auto
    // primary mode. Starting a write inside another update would mix the two.
    if (!record || record == m_pRedoRecord || !missing || m_nUpdateState != 0 || !mayUpdate ||
        child->GetAutoPrimaryMode() == 0)
        return 0;
    // The repair is an update of its own: open the record, make the row the group stands on the
    // primary, write. Once the record is open, a failure undoes it, so no half-made edit stays
    // behind the read.
    if (uint16_t status = UpdateRecord(record)) return status;
    if (uint16_t status = child->MakeRecPrimary(nullptr, 1, nullptr)) {
        UndoRecord();
        SetErrorMsg(status, nullptr, child);
        return status;
    }
    if (uint16_t status = WriteRecord(nullptr, 1)) {
        UndoRecord();
        // This one status does not spoil the read: the edit is undone, the message is cleared and
        // the value found above is returned.
        if (status != 27535) return status;
        ClearErrorMsg();
    }
    m_bMvgPrimaryMissing = 0;
    return 0;
}

// Puts back what GetMVGActiveStatus reported before a walk. When nothing was recorded then, the
// entry is erased instead of set to an empty id, because found also tells these two states apart.
void COVSqlObj::RestoreMvgActive(COVRecord* record, const std::string& mvLink, int found, const std::string& status) {
    if (found) {
        SetMvgActive(record, mvLink, status.c_str());
        return;
    }
    std::string id;
    if (GetRecordValue(record, "Id", id, 1)) return;
    if (!record) FieldValue(nullptr, "Id", id);
    std::string key;
    // The key combines the link with the parent row's id, so entries of other rows and other links
    // stay as they are.
    BldMvgIdKey(mvLink, id, key);
    m_mapActiveMvgs.erase(key);
}

// --- Row values -------------------------------------------------------------------------------

uint16_t COVSqlObj::GetFieldValue(COVSqlField* field, std::string& value) {
    // Reads the column of the list's current row, without regard to slots or an edit in progress.
    // Callers that want the edited value go through FieldValue.
    value.clear();
    if (!m_pDataList || m_pDataList->GetNumRows() == 0) return Fail(OVMSG_FIELD_NO_ROWS);
    if (uint16_t status = m_pDataList->GetDataValue(field->m_nColumn, value)) {
        SetErrorMsg(status, nullptr, m_pDataList);
        return status;
    }
    CutDateTime(field->GetDataType(), value);
    return 0;
}

// Gives the same answer as reading with GetFieldValue and comparing, but looks at the row's text
// in place, cut to the field's type, and so builds no string for it.
uint16_t COVSqlObj::FieldValueIs(COVSqlField* field, const std::string& value, bool& same) {
    // With a current row the value is compared in the row.
    if (m_pDataList && m_pDataList->GetCurrentRowIndex() >= 0) {
        same = OVDateTimePart(field->GetDataType(), m_pDataList->DataView(field->m_nColumn)) == value;
        return 0;
    }
    // Without a current row the normal read decides, including its failure when there are no rows.
    // same is false on failure.
    std::string current;
    const uint16_t status = GetFieldValue(field, current);
    same = !status && current == value;
    return status;
}

uint16_t COVSqlObj::FieldValue(COVRecord* record, std::string_view name, std::string& value) {
    // A stored field (available, neither multi-valued, translated nor calculated) reads a
    // record's slot, or the current row's column while no record is written; every other case,
    // and a slot without value, takes the rules of the field's kind.
    if (COVSqlField* field = OVStoredField(*this, name)) {
        if (record) {
            // A slot that holds nothing falls through to FieldValueByKind, which may still fetch
            // or calculate the value.
            if (const std::string* held = OVHeldValue(*this, record, field->m_nSlot)) {
                value = *held;
                return 0;
            }
        } else if (!m_pEditRecord && !field->GetDef()->m_bExtensionField) {
            // Taken only while nothing is being written: during an edit the current row may be the
            // edited one, and FieldValueByKind has to compare the ids. Extension fields are left
            // out because they may need a statement of their own.
            return GetFieldValue(field, value);
        }
    }
    return FieldValueByKind(record, name, value);
}

// The order of the tests matters. A multi-valued, translated or query-less calculated field is
// settled before slots are looked at. A held slot then answers for stored, extension and cached
// calculated fields, and what remains is fetched or calculated.
uint16_t COVSqlObj::FieldValueByKind(COVRecord* record, std::string_view name, std::string& value) {
    value.clear();
    // A read of the current row during an edit must show the edited values if that row is the one
    // being written. The row's own Id is compared with the edit record's Id, and on a match the
    // read goes on with the edit record.
    if (!record && m_pEditRecord && m_pDataList && m_pDataList->GetCurrentRowIndex() >= 0) {
        COVSqlField* idField = nullptr;
        if (IsSqlField("Id", idField) && name != "Id") {
            std::string rowId;
            std::string editId;
            // Read straight from the row. The other id is asked for with a record, so neither read
            // enters this block again.
            if (uint16_t status = GetFieldValue(idField, rowId)) return status;
            if (uint16_t status = FieldValue(m_pEditRecord, "Id", editId)) return status;
            if (rowId == editId) record = m_pEditRecord;
        }
    }
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(name, field)) return status;
    // An inactive field reads as empty and is no error.
    if (field->IsInactive(3)) return 0;

    if (field->IsMultiValued() && m_pBCDef) {
        COVMVLinkDef* link = nullptr;
        if (!m_pBCDef->GetMVLinkDef(field->GetTableName(), link) || !link)
            return Fail(kMsgNoMVLink, {field->GetTableName(), GetBusCompName()});
        // A group's record handed over while it reads this object's fields gives the value.
        if (auto handed = m_mapMvgRecords.find(link->m_name); handed != m_mapMvgRecords.end() && handed->second) {
            // GetParentFieldValue of the group's object puts the record there. Without it, a
            // parent field that shows this same group would be read from the group's current row,
            // which can be a different row from the record being evaluated.
            COVSqlObj* child = nullptr;
            if (uint16_t status = GetMvgSqlObj(link->m_name, child, 0)) return status;
            if (uint16_t status = child->GetRecordValue(handed->second, field->GetColName(), value, 1)) {
                SetErrorMsg(status, nullptr, child);
                return status;
            }
            return 0;
        }
        // The primary shows through the primary join when the joined row (or a new record)
        // makes that possible.
        int recorded = 0;
        std::string recordedId;
        // A recorded active row rules out the primary join below, since the join can show nothing
        // but the primary.
        if (uint16_t status = GetMVGActiveStatus(record, link->m_name, recorded, recordedId)) return status;
        // Without visibility a link whose auto primary stops under a visibility id reads its group.
        if (!link->m_primaryIdField.empty() && (!recorded || recordedId.empty()) && link->m_bUsePrimaryJoin &&
            !link->m_primaryJoinAlias.empty() && !(m_bMVGVisibilityOff && link->m_bSwitch9)) {
            std::string primaryId;
            std::string joinedId;
            // Both ids are read through FieldValue, so values changed in a record being written
            // count. The joined row's id is a field named after the join, the alias followed by
            // ".Id".
            if (uint16_t status = FieldValue(record, link->m_primaryIdField, primaryId)) return status;
            if (uint16_t status = FieldValue(record, link->m_primaryJoinAlias + ".Id", joinedId)) return status;
            const bool newRecord = m_nUpdateState == 1 || m_nUpdateState == 2;
            // The join is used for a new record, for a joined row that exists, or for a parent
            // marked as having no primary while m_bSwitch8 is off. A primary id of 1-A with an
            // empty joined id meets none of these, so the group itself is read and the missing
            // primary can be noticed.
            if (newRecord || !joinedId.empty() || (!link->m_bSwitch8 && primaryId == kNoMatchRowId)) {
                COVSqlField* surrogate = nullptr;
                if (uint16_t status = field->GetSurrogateField(surrogate)) {
                    SetErrorMsg(status, nullptr, field);
                    return status;
                }
                // The surrogate is the field that reads the same column through the primary join.
                // Without one, the group is read as well.
                if (surrogate) return FieldValue(record, surrogate->GetFieldName(), value);
            }
        }
        return GetMvgFieldValue(record, field, link, value);
    }

    if (!field->GetTransType().empty()) {
        // Translated values of another language than the session's lists of values are read again.
        std::string language;
        // The language of the lists of values, which selects the translation, and not the language
        // of the session.
        ReadSessionValue(m_pModel, COVQueryRecordSource::kLovLanguage, language);
        if (record && !record->m_strValueLanguage.empty() && record->m_strValueLanguage != language) {
            COVSqlField* other = nullptr;
            int position = 0;
            for (int more = EnumAllSqlFields(1, kSkipInactive, other, position); more;
                 more = EnumAllSqlFields(0, kSkipInactive, other, position)) {
                COVSqlField* cached = nullptr;
                // Translated fields without a separate calculated field have nothing cached to
                // drop.
                if (other->GetTransType().empty() || other->GetTransValCalcField(cached) || !cached) continue;
                // A change of language makes the current and the new value stale alike, so the
                // record being written loses both.
                ClearSlot(*this, record, cached, IsRecordBeingWritten(*this, record));
            }
            record->m_strValueLanguage = language;
        } else if (record) {
            // A record that had no language takes the session's, so that a change is noticed.
            record->m_strValueLanguage = language;
        }
        COVSqlField* valueField = nullptr;
        if (uint16_t status = field->GetTransValCalcField(valueField)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
        // The translation is worked out by that calculated field, under its own rules and its own
        // slot. The test against the field itself keeps this from calling itself without end.
        if (valueField && valueField != field) return FieldValue(record, valueField->GetFieldName(), value);
    }

    // A calculated field without a query holds its expression as text. It is evaluated on each
    // read and its result is not put in a slot, unlike the query form further down.
    if (field->IsCalculated() && !field->GetCalcQuery()) {
        const ComputingField computing(m_arrComputingFields, field);
        // The guard stays in place until the evaluation below returns, so a field reached again
        // through other fields is caught here instead of recursing until the stack runs out.
        if (computing.IsCycle()) return computing.Refuse(*this);
        value = field->GetDefaultExpr(1);
        return field->GetDataType() == kCurrencyType ? EvalCurrExpr(record, field, value)
                                                     : EvalFieldExpr(record, field, value);
    }

    if (record) {
        // A record stores values by slot number, so a field without one cannot be read from it.
        // Failing is better than returning an empty text that looks like a value.
        if (field->m_nSlot < 0) return Fail(OVMSG_FIELD_NO_SLOT, {field->GetFieldName()});
        // This also returns a calculated value stored by an earlier read, which is why it comes
        // before the calculation. InvalCalcs and its companions empty the slot to force a new one.
        if (const std::string* held = OVHeldValue(*this, record, field->m_nSlot)) {
            value = *held;
            return 0;
        }
    }

    if (field->IsExtensionField() && !field->IsInactive(4) && GetExtensionType() == 2) {
        COVRecord scratch;
        COVRecord* target = record;
        // Without a record, a temporary one takes the row's values, because GetExtTableValues
        // needs a record to read the Id from and to put its results in.
        if (!target) {
            FillRecord(&scratch);
            target = &scratch;
        }
        // Fills the slots of all the selected fields of that extension table at once, so with a
        // real record the next field of the table can be answered from its slot.
        if (uint16_t status = GetExtTableValues(field->GetTableName(), target)) return status;
        if (const std::string* held = OVHeldValue(*this, target, field->m_nSlot)) value = *held;
        return 0;
    }
    if (field->IsCalculated()) {
        const ComputingField computing(m_arrComputingFields, field);
        if (computing.IsCycle()) return computing.Refuse(*this);
        COVQuery* query = field->GetCalcQuery();
        // Set before each evaluation, so that names in the expression are read through this object
        // and, through it, from the same record.
        query->SetRecordSource(GetRecordSource());
        COVDatum* result = nullptr;
        if (uint16_t status = query->Evaluate(result, record, nullptr, 0)) {
            SetErrorMsg(status, nullptr, query);
            return status;
        }
        // The result is converted to the field's own class before it becomes text, so the cached
        // text has the form that the field's class gives it.
        std::unique_ptr<COVDatum> typed = NewValueOf(field);
        if (auto* currency = dynamic_cast<COVCurrency*>(typed.get())) {
            // Code and date are given to the currency before the amount is assigned. A failure to
            // read either is tolerated here and leaves that part as it was; the typed FieldValue
            // returns such a failure instead.
            COVSqlField* related = nullptr;
            std::string code;
            if (IsSqlField(field->GetCurrCodeField(), related) && !FieldValue(record, related->GetFieldName(), code))
                currency->SetCurrency(code.c_str());
            COVDate date;
            if (IsSqlField(field->GetExchDateField(), related) && !FieldValue(record, related->GetFieldName(), date))
                currency->SetExchangeDate(date);
        }
        if (result) {
            if (uint16_t status = typed->Assign(*result)) {
                SetErrorMsg(status, nullptr, typed.get());
                return status;
            }
        }
        typed->GetAsString(value);
        // Caching needs a record, as a current row has no slots for it. The record being written
        // keeps the result as its new value and leaves its current one alone; another record
        // stores it as its current value.
        if (record && name != kPrimaryFieldName) {
            if (IsRecordBeingWritten(*this, record)) {
                record->SetNewFieldData(field->m_nSlot, &value);
            } else {
                record->SetFieldData(field->m_nSlot, &value);
            }
        }
        return 0;
    }
    // The record's slot exists but holds nothing, so the answer is an empty text. Falling through
    // to the current row could return the value of a different record.
    if (record) return 0;
    return GetFieldValue(field, value);
}

// Reads the text first and then turns it into the class the caller passed. A currency also gets
// its code and exchange date, which the text alone does not carry.
uint16_t COVSqlObj::FieldValue(COVRecord* record, const std::string& name, COVDatum& value) {
    std::string text;
    if (uint16_t status = FieldValue(record, name, text)) return status;
    COVSqlField* field = nullptr;
    IsSqlField(name, field);
    std::unique_ptr<COVDatum> converted;
    COVDatum* target = &value;
    // The text is in the form of the field's class. When the caller's value is of another class,
    // say a date for a date-time field, the text is parsed as the field's class and converted at
    // the end.
    if (field && field->GetDatumClass() && field->GetDatumClass() != value.GetRuntimeClass()) {
        converted = NewValueOf(field);
        target = converted.get();
    } else if (field && field->GetDef()) {
        field->GetDef()->InitDatum(&value);
    }
    if (uint16_t status = target->SetAsString(text.c_str())) {
        SetErrorMsg(status, nullptr, target);
        return status;
    }
    if (auto* currency = dynamic_cast<COVCurrency*>(target); currency && field) {
        COVSqlField* related = nullptr;
        if (IsSqlField(field->GetCurrCodeField(), related)) {
            std::string code;
            if (uint16_t status = FieldValue(record, related->GetFieldName(), code))
                return status;
            currency->SetCurrency(code.c_str());
        }
        if (IsSqlField(field->GetExchDateField(), related)) {
            COVDate date;
            if (uint16_t status = FieldValue(record, related->GetFieldName(), date)) return status;
            currency->SetExchangeDate(date);
        }
    }
    // On this path the caller's value is written only here, after parsing and the currency
    // settings have worked, so an earlier failure leaves it untouched.
    if (converted) {
        if (uint16_t status = value.Copy(*converted)) {
            SetErrorMsg(status, nullptr, &value);
            return status;
        }
    }
    return 0;
}

// --- Extension tables read by their own statement ----------------------------------------------

std::vector<COVSqlField*> COVSqlObj::ExtTableFields(const std::string& table) {
    // The order of this list is the column order of the statement from BldExtTableStmt, and
    // GetExtTableValues reads the columns by the same order. Both have to take their fields from
    // here.
    std::vector<COVSqlField*> fields;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, kSelectListFilter, field, position); more;
         more = EnumAllSqlFields(0, kSelectListFilter, field, position))
        if (field->IsExtensionField() && field->GetTableName() == table) fields.push_back(field);
    return fields;
}

uint16_t COVSqlObj::BldExtTableStmt(const std::string& table, const std::string& parentId, std::string& sql,
                                    BindVarsPtr& binds) {
    sql = "SELECT ";
    int first = 1;
    for (COVSqlField* field : ExtTableFields(table)) {
        if (!first) sql += ", ";
        first = 0;
        if (uint16_t status = field->AddSelectColName(sql, 0)) {
            SetErrorMsg(status, nullptr, field);
            return status;
        }
    }
    // With no fields the statement still needs a column to be valid. Its value is not read, since
    // GetExtTableValues then has no field to fill.
    if (first) sql += "ROW_ID";
    // The literals have no blank towards the table name, so AddQualTableName has to supply one on
    // each side.
    sql += " FROM";
    AddQualTableName(table, 1, sql);
    sql += "WHERE PAR_ROW_ID = ";
    binds = std::make_unique<COVBindVarArray>();
    const std::string placeholder = BindVarString(1);
    // The id is bound and not written into the text. The statement therefore stays the same for
    // all parent rows, and its cursor can be run again with another id.
    binds->AddBindVar(parentId, nullptr, placeholder);
    sql += placeholder;
    return 0;
}

uint16_t COVSqlObj::GetExtTableSqlCursor(const std::string& table, const std::string& parentId,
                                         COVSqlCursor*& cursor, int& found) {
    // Keeps one cursor per extension table together with the parent id it was last run for. found
    // says whether the cursor stands on a row for parentId.
    cursor = nullptr;
    found = 0;
    auto it = m_mapExtTableCursors.find(table);
    // A cursor of an earlier connection generation is not used again. Its key goes with it, since
    // the key says which row that cursor holds.
    if (it != m_mapExtTableCursors.end() && (!it->second || (m_pDbConn && it->second->m_nGeneration != m_pDbConn->GetGeneration()))) {
        m_mapExtTableCursors.erase(it);
        m_mapExtTableKeys.erase(table);
        it = m_mapExtTableCursors.end();
    }
    if (it != m_mapExtTableCursors.end()) {
        cursor = it->second.get();
        auto key = m_mapExtTableKeys.find(table);
        // The cursor still holds this parent's row, so nothing is run. Its end and failure flags
        // tell whether there was a row: after a run that found none, found is 0 again.
        if (key != m_mapExtTableKeys.end() && key->second == parentId) {
            found = cursor->m_bEndOfData || cursor->m_bFetchFailed ? 0 : 1;
            return 0;
        }
    }
    BindVarsPtr binds;
    if (cursor) {
        // The open result of the previous parent has to be closed before the same statement runs
        // with a new id. No text is built, just the bind value.
        cursor->Close();
        binds = std::make_unique<COVBindVarArray>();
        binds->AddBindVar(parentId, nullptr, BindVarString(1));
    } else {
        std::string sql;
        if (uint16_t status = BldExtTableStmt(table, parentId, sql, binds)) return status;
        COVSqlCursor* made = nullptr;
        // A cursor for the same text may be waiting in the connection's cache, where
        // CheckActivation puts them; a new one is made only when there is none.
        if (!m_pDbConn || !m_pDbConn->GetSqlCursor(sql, made)) CreateSqlCursor(sql.c_str(), made);
        // Ownership is taken at once, so the early returns below free the cursor.
        std::unique_ptr<COVSqlCursor> owned(made);
        if (!owned) return Fail(OVMSG_ROWS_DIRECT_NOT_FOUND);
        owned->SetSqlObj(this);
        owned->m_strSql = sql;
        owned->m_strExtTable = table;
        owned->m_strBaseTable = table;
        // A cursor from the cache may be prepared already, in which case logging and preparing are
        // both skipped.
        if (!owned->m_bPrepared) {
            LogSqlStmt(sql, binds.get(), GetLocalString(OVSTR_SQLOBJ_SELECT_LABEL), 0);
            if (uint16_t status = owned->Prepare()) {
                SetErrorMsg(status, nullptr, owned.get());
                LogSqlError();
                return status;
            }
        }
        cursor = owned.get();
        // Stored before it is run. If the run fails the cursor stays and just its key is erased,
        // so the next call binds and runs it again.
        m_mapExtTableCursors[table] = std::move(owned);
    }
    if (uint16_t status = cursor->Execute(binds.get())) {
        SetErrorMsg(status, nullptr, cursor);
        LogSqlError();
        m_mapExtTableKeys.erase(table);
        return status;
    }
    cursor->m_bExecuted = 1;
    // Noted once the statement has run, and taken back if the fetch fails, so that a key always
    // stands for a finished fetch.
    m_mapExtTableKeys[table] = parentId;
    const int fetched = cursor->NextRecord();
    if (fetched < 0) {
        m_mapExtTableKeys.erase(table);
        return FetchFailure(cursor);
    }
    // Only the first row is fetched. A result of 0 means the parent has no row in this table,
    // which is a normal outcome.
    found = fetched == 1 ? 1 : 0;
    return 0;
}

uint16_t COVSqlObj::GetExtTableValues(const std::string& table, COVRecord* record) {
    // Reads the extension row of the record's Id and puts its fields into their slots. A missing
    // row stores empty texts in them.
    std::string id;
    if (uint16_t status = FieldValue(record, "Id", id)) return status;
    COVSqlCursor* cursor = nullptr;
    int found = 0;
    if (uint16_t status = GetExtTableSqlCursor(table, id, cursor, found)) return status;
    int column = 0;
    for (COVSqlField* field : ExtTableFields(table)) {
        std::string value;
        if (found) {
            // A null column arrives as a null pointer, which must not be assigned to a string, and
            // becomes an empty text.
            const char* text = cursor->GetColValue(column);
            value = text ? text : "";
            CutDateTime(field->GetDataType(), value);
        }
        ++column;
        // Stored as the current value in any case, and as the new value too if the record is being
        // written, because for that record both are kept.
        record->SetFieldData(field->m_nSlot, &value);
        if (IsRecordBeingWritten(*this, record)) record->SetNewFieldData(field->m_nSlot, &value);
    }
    return 0;
}

// --- Field expressions ------------------------------------------------------------------------

uint16_t COVSqlObj::EvalSystemValue(const std::string& name, std::string& text, int& known) {
    // Assumed known until all the names have been tried. An unknown name sets it to 0 and leaves
    // text as it was, which lets the caller keep its own text.
    known = 1;
    using Source = COVQueryRecordSource;
    struct Named {
        uint16_t id;
        const char* plain;
        int which;
    };
    // A name is either the localized text of an id or a fixed English word. The plain pointer
    // decides which, and the id is 0 where it is unused.
    static const Named kNames[] = {
        {OVSTR_SYS_LOGIN_NAME, nullptr, Source::kLoginName},
        {OVSTR_SYS_LOGIN_ID, nullptr, Source::kLoginId},
        {0, "LastName", Source::kLastName},
        {0, "FirstName", Source::kFirstName},
        {0, "JobTitle", Source::kJobTitle},
        {OVSTR_SYS_POSITION_NAME, nullptr, Source::kPositionName},
        {OVSTR_SYS_POSITION_ID, nullptr, Source::kPositionId},
        {0, "DivisionId", Source::kDivisionId},
        {0, "DivisionName", Source::kDivisionName},
        {0, "OrganizationId", Source::kOrganizationId},
        {0, "OrganizationName", Source::kOrganizationName},
    };
    for (const Named& n : kNames) {
        if (!ov::EqualsNoCase(name, n.plain ? std::string(n.plain) : GetLocalString(n.id))) continue;
        ReadSessionValue(m_pModel, n.which, text);
        return 0;
    }
    if (ov::EqualsNoCase(name, GetLocalString(OVSTR_SYS_NOW))) {
        COVDateTime now;
        now.SetToNow();
        now.GetAsString(text);
        return 0;
    }
    if (ov::EqualsNoCase(name, GetLocalString(OVSTR_SYS_TODAY))) {
        COVDate today;
        today.SetToToday();
        today.GetAsString(text);
        return 0;
    }
    if (ov::EqualsNoCase(name, GetLocalString(OVSTR_SYS_FUNCTIONAL_CURRENCY)) ||
        ov::EqualsNoCase(name, GetLocalString(OVSTR_SYS_LOCAL_CURRENCY))) {
        COVCurrency currency;
        if (ov::EqualsNoCase(name, GetLocalString(OVSTR_SYS_FUNCTIONAL_CURRENCY))) {
            currency.SetToFunctionalCurrency();
            currency.GetCurrencyCode(text);
        } else {
            // The local currency comes from the locale's formats; without a locale the value is
            // known but empty.
            text = g_pLocale ? g_pLocale->GetDefaultFormat(13) : std::string();
        }
        return 0;
    }
    known = 0;
    return 0;
}

// text is the expression on entry and the value on return. The first token picks the form:
// expression, field, parent or system. An empty expression is an empty value.
uint16_t COVSqlObj::EvalFieldExpr(COVRecord* record, COVSqlField* field, std::string& text) {
    if (text.empty()) return 0;
    // The token cursor points into this copy, so text can be overwritten with the value while
    // parsing goes on. The copy also supplies the wording of error messages.
    const std::string expression = text;
    const char* cursor = expression.c_str();
    std::string token;
    GetNextToken(token, cursor);
    StripQuotes(token);
    // A value depending on itself is reported as such; any other failure names the expression.
    auto failed = [&](uint16_t status, COVObjectBase* source = nullptr) -> uint16_t {
        // The cycle message already names the fields involved and would be lost if each level
        // wrapped it in its own. It is copied only when it sits on another object, such as the
        // query.
        if (status == OVMSG_FIELD_DEPENDENCY_CYCLE) {
            if (source) SetErrorMsg(status, nullptr, source);
            return status;
        }
        SetErrorMsg(OVMSG_FIELD_EXPR_FAILED, {expression, field ? field->GetFieldName() : std::string(), GetBusCompName()});
        return OVMSG_FIELD_EXPR_FAILED;
    };
    auto next = [&](int unquote) {
        GetNextToken(token, cursor);
        if (unquote) StripQuotes(token);
        return !token.empty();
    };
    if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_FORM))) {
        next(1);
        std::unique_ptr<COVQuery> scratch;
        COVQuery* query = nullptr;
        if (field) {
            // Parsed queries are kept on the field by expression text, so the parsing is done once
            // and not on each read.
            auto& cached = field->m_mapExprQueries[token];
            if (!cached) {
                cached = NewQuery();
                if (cached->Parse(token)) {
                    SetErrorMsg(OVMSG_FIELD_EXPR_FAILED, {expression, field->GetFieldName(), GetBusCompName()},
                                cached.get());
                    // A query that failed to parse must not stay in the map, or the next read
                    // would find it and evaluate it. The message is taken from it first, as
                    // erasing destroys it.
                    field->m_mapExprQueries.erase(token);
                    return OVMSG_FIELD_EXPR_FAILED;
                }
            }
            query = cached.get();
        } else {
            // Without a field there is nowhere to keep the query, so it lives just for this call.
            scratch = NewQuery();
            if (scratch->Parse(token)) return failed(0);
            query = scratch.get();
        }
        query->SetRecordSource(GetRecordSource());
        COVDatum* result = nullptr;
        if (uint16_t status = query->Evaluate(result, record, nullptr, 0)) return failed(status, query);
        std::unique_ptr<COVDatum> typed = NewValueOf(field);
        if (auto* currency = dynamic_cast<COVCurrency*>(typed.get()); currency && field) {
            COVSqlField* related = nullptr;
            std::string code;
            if (IsSqlField(field->GetCurrCodeField(), related) && !FieldValue(record, related->GetFieldName(), code))
                currency->SetCurrency(code.c_str());
        }
        if (result && typed->Assign(*result)) return failed(0);
        typed->GetAsString(text);
        return 0;
    }
    if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_FIELD_FORM))) {
        next(1);
        std::string value;
        // The named field is read for the same record by the full rules, including the check for
        // fields that depend on each other.
        if (uint16_t status = FieldValue(record, token, value)) return failed(status);
        text = value;
        return 0;
    }
    if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_PARENT_FORM))) {
        if (!next(1)) {
            text.clear();
            return 0;
        }
        // The parent form lists alternatives, tried from left to right. A "Component.Field" token
        // that is found and not empty ends the search; an empty one passes on to the next
        // alternative.
        for (;;) {
            if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_ELSE)) && !next(1)) break;
            // The search starts at the second character, so a leading dot is not a separator.
            // "Account.Name" gives the component "Account" and the name "Name".
            const size_t dot = token.find('.', 1);
            if (dot != std::string::npos) {
                const std::string component = token.substr(0, dot);
                const std::string name = token.substr(dot + 1);
                std::string value;
                // A field with a parent name may name its own component. It is then read from this
                // object, and the value is taken even when empty, without trying further
                // alternatives.
                if (field && !field->GetParentName().empty() && component == GetBusCompName()) {
                    if (uint16_t status = FieldValue(record, name, value)) return failed(status);
                    text = value;
                    return 0;
                }
                int found = 0;
                if (uint16_t status = GetParentFieldValue(record, component, name, value, found)) return failed(status);
                if (found && !value.empty()) {
                    text = value;
                    return 0;
                }
                if (!next(0)) break;
                continue;
            }
            if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_SYSTEM_FORM))) {
                // The system form closes the list: its keyword and all that follows are put
                // together again and evaluated as an expression of their own.
                std::string rest = token + cursor;
                text = rest;
                return EvalFieldExpr(record, field, text);
            }
            if (!next(1)) break;
        }
        // No alternative had a value. The result is empty, so the expression itself does not show
        // up as the value.
        text.clear();
        return 0;
    }
    if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_SYSTEM_FORM))) {
        next(1);
        std::string value;
        int known = 0;
        if (EvalSystemValue(token, value, known)) return failed(0);
        // For an unknown system name the expression text stays as the value.
        if (known) text = value;
        return 0;
    }
    // No form was recognised, so the text is a constant and is returned as it stands.
    return 0;
}

uint16_t COVSqlObj::EvalCurrExpr(COVRecord* record, const COVSqlField* field, std::string& text) {
    // The cursor points into text itself, so text must not change until the tokens have been read.
    // The fall-through at the end hands it on unaltered.
    const char* cursor = text.c_str();
    std::string token;
    GetNextToken(token, cursor);
    StripQuotes(token);
    if (ov::EqualsNoCase(token, GetLocalString(OVSTR_EXPR_FIELD_FORM))) {
        GetNextToken(token, cursor);
        StripQuotes(token);
        COVSqlField* source = nullptr;
        // Only a currency field as source takes the typed route. Other sources, and the other
        // forms, are evaluated as plain expressions.
        if (IsSqlField(token, source) && source->GetDataType() == kCurrencyType) {
            COVCurrency value;
            if (uint16_t status = FieldValue(record, token, value)) return status;
            COVSqlField* related = nullptr;
            if (field && IsSqlField(field->GetCurrCodeField(), related)) {
                // The amount keeps its number but takes the currency code of the calculated field.
                // If the code cannot be read, the source's code stays.
                std::string code;
                if (!FieldValue(record, related->GetFieldName(), code)) value.SetCurrency(code.c_str());
            }
            // The qualified call runs the number's formatting and not an override of the currency
            // class, so the text is that of a plain number.
            value.COVNumber::GetAsString(text);
            return 0;
        }
    }
    return EvalFieldExpr(record, const_cast<COVSqlField*>(field), text);
}

// --- The parent's values ------------------------------------------------------------------------

std::string COVSqlObj::GetParentBusCompName() {
    // In a group the parent is the object that holds the group. Otherwise it is the parent
    // component of the current link, or an empty name without such a link.
    if (m_pParentSqlObj && m_pMVLinkDef) return m_pParentSqlObj->GetBusCompName();
    COVLinkDef* link = nullptr;
    if (GetCurLinkDef(link) && link) return link->m_parentBusComp;
    return {};
}

uint16_t COVSqlObj::GetParentFieldValue(COVRecord* record, const std::string& busComp, const std::string& field,
                                        std::string& value, int& found) {
    // A direct parent is read from its own object, a component further up from the link field
    // values passed down. found 0 with status 0 means that no such value is known here.
    value.clear();
    found = 0;
    // Reading a parent's field can lead back into this method. Only the outermost call hands the
    // record over and takes it back, so a nested call does not remove it too early.
    const int outer = !m_bInParentFieldValue;
    m_bInParentFieldValue = 1;
    const bool child = m_pParentSqlObj && m_pMVLinkDef;
    // The parent reads with the record of its group for the time of the outermost call.
    const bool handOver = outer && child;
    // While this is set, a parent field that shows this group takes its value from the record and
    // not from the group's current row.
    if (handOver) m_pParentSqlObj->SetMvgRecord(m_pMVLinkDef->m_name, record);
    uint16_t status = 0;
    if (child && m_pParentSqlObj->GetBusCompName() == busComp) {
        status = m_pParentSqlObj->FieldValue(nullptr, field, value);
        found = status ? 0 : 1;
    } else {
        if (child) {
            // A component further up: the parent's link field values, as a top-level object has.
            std::map<std::string, std::string> values;
            status = m_pParentSqlObj->GetLinkFldVals(nullptr, values);
            if (!status) SetLinkFldVals(&values);
        }
        // The map's keys join component and field with a dot, as GetLinkFldVals writes them.
        auto it = status ? m_mapLinkFieldValues.end() : m_mapLinkFieldValues.find(busComp + "." + field);
        if (it != m_mapLinkFieldValues.end()) {
            value = it->second;
            found = 1;
        }
    }
    if (status) SetErrorMsg(status, nullptr, m_pParentSqlObj);
    // There is no return between the handover and this point, and it has to stay so: a record left
    // behind would keep answering the parent's later reads of the group.
    if (handOver) m_pParentSqlObj->SetMvgRecord(m_pMVLinkDef->m_name, nullptr);
    if (outer) m_bInParentFieldValue = 0;
    return status;
}

uint16_t COVSqlObj::GetLinkFldVals(COVRecord* record, std::map<std::string, std::string>& values) {
    // Starts from the values this object was itself given, so those of components further up are
    // passed on. Its own values are added over them.
    values = m_mapLinkFieldValues;
    if (record) {
        // The links' source values belong to one row, so the object moves to the record first.
        int moved = 0;
        if (uint16_t status = PositionOnRec(record, moved)) return status;
    }
    if (!m_pBCDef) return 0;
    for (const auto& [name, link] : m_pBCDef->m_mvLinkDefs) {
        if (!link) continue;
        // A link without a source field is tied to the row's Id.
        const std::string source = link->m_sourceField.empty() ? std::string("Id") : link->m_sourceField;
        COVSqlField* field = nullptr;
        // Unknown or inactive source fields are left out of the map, which lets a later lookup
        // report them as not found rather than as empty.
        if (!IsSqlField(source, field) || field->IsInactive(2)) continue;
        if (field->IsMultiValued()) {
            // Not while its own group is being queried.
            auto group = m_mapMvgSqlObjs.find(field->GetTableName());
            if (group != m_mapMvgSqlObjs.end() && group->second && group->second->m_bExecuting) continue;
        }
        std::string value;
        if (uint16_t status = FieldValue(record, source, value)) return status;
        values[GetBusCompName() + "." + source] = value;
    }
    return 0;
}

// --- Cached calculated values -------------------------------------------------------------------

uint16_t COVSqlObj::InvalCalcs(COVSqlField* changed, COVRecord* record) {
    // Empties the cached results that depend on the changed field, in this record and, for an
    // edited row of a group, in the parent. Nothing is calculated here; the next read does that.
    if (!changed || !record) return 0;
    for (COVSqlField* dependant : changed->m_arrForwardDeps)
        if (dependant->GetCalcQuery() && !dependant->IsInactive(4)) ClearSlot(*this, record, dependant);
    // The parent's calculated fields may use a field that is linked to the changed one, so its
    // name is translated through the link's pairs of child and parent fields.
    if (IsRecordBeingWritten(*this, record) && m_pParentSqlObj && m_pMVLinkDef) {
        for (const auto& [childField, parentField] : m_pMVLinkDef->m_parentChildFields) {
            if (childField != changed->GetFieldName()) continue;
            if (uint16_t status = m_pParentSqlObj->InvalMvfCalcs(this, parentField)) {
                SetErrorMsg(status, nullptr, m_pParentSqlObj);
                return status;
            }
        }
    }
    return 0;
}

uint16_t COVSqlObj::InvalMvfCalcs(COVSqlObj* child, const std::string& parentField) {
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(parentField, field)) return status;
    const std::string childLink = child && child->m_pMVLinkDef ? child->m_pMVLinkDef->m_name : std::string();
    for (COVSqlField* dependant : field->m_arrForwardDeps) {
        if (!dependant->GetCalcQuery() || dependant->IsInactive(4)) continue;
        // A field of the child's own group is read from the child, so it needs no clearing in the
        // parent for a change made there.
        if (dependant->IsMultiValued() && dependant->GetTableName() == childLink) continue;
        // Both values go, as the parent's stored result can no longer be relied on. Without an
        // edit record on the parent, ClearSlot does nothing.
        ClearSlot(*this, m_pEditRecord, dependant, 1);
    }
    return 0;
}

uint16_t COVSqlObj::InvalMvgCalcs(COVSqlObj* child, int skipDependants) {
    // Run on the parent after its group has moved. Without a current row there is no record whose
    // cached values could be out of date.
    if (!child || !child->m_pMVLinkDef || !m_pDataList || m_pDataList->GetCurrentRowIndex() < 0) return 0;
    std::string id;
    if (uint16_t status = FieldValue(nullptr, "Id", id)) return status;
    COVRecord* record = nullptr;
    // Only registered records are looked up here. If the current row has none, there are no slots
    // to empty.
    if (!FindRegRecord(id, record)) return 0;
    // Collects the fields that depend on fields of this link. Duplicates do no harm, because the
    // last loop goes through the calculated fields and just asks whether each was collected.
    std::vector<COVSqlField*> collected;
    COVSqlField* field = nullptr;
    std::string position;
    for (int more = EnumTableSqlFields(1, child->m_pMVLinkDef->m_name, field, position); more;
         more = EnumTableSqlFields(0, child->m_pMVLinkDef->m_name, field, position))
        collected.insert(collected.end(), field->m_arrForwardDeps.begin(), field->m_arrForwardDeps.end());
    if (!skipDependants) {
        // The fields that aggregate over the group, and what is calculated from them.
        for (COVSqlField* dependent : child->m_arrMvgDependentFields) {
            collected.push_back(dependent);
            collected.insert(collected.end(), dependent->m_arrForwardDeps.begin(), dependent->m_arrForwardDeps.end());
        }
    }
    for (COVSqlField* calc : m_arrCalcFields) {
        // Multi-valued fields are passed over, as their value is read from the group and not from
        // a calculated slot.
        if (!calc->GetCalcQuery() || calc->IsInactive(4) || calc->IsMultiValued()) continue;
        if (std::find(collected.begin(), collected.end(), calc) == collected.end()) continue;
        // The record being written loses its current value too, which an undo would bring back.
        ClearSlot(*this, record, calc, IsRecordBeingWritten(*this, record) ? 1 : 0);
    }
    return 0;
}

// --- Activation -----------------------------------------------------------------------------------

void COVSqlObj::CheckActivation(int& needed) {
    // Decides whether the fields now active need a new statement. Two passes: an active stored
    // field that the last statement did not select settles it at once; otherwise the fields it did
    // select are looked at.
    needed = 0;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = EnumAllSqlFields(1, 0, field, position); more && !needed;
         more = EnumAllSqlFields(0, 0, field, position)) {
        if (field->IsInactive(2) || field->IsMultiValued() || field->IsCalculated()) continue;
        if (std::find(m_arrLastActiveFields.begin(), m_arrLastActiveFields.end(), field) == m_arrLastActiveFields.end())
            needed = 1;
    }
    if (!needed) {
        for (COVSqlField* snapshot : m_arrLastActiveFields) {
            if (!snapshot->IsInactive(4) || snapshot->IsCalculated()) continue;
            // A field selected last time has since become inactive. On another table this calls
            // for a new statement; on the base table the field is simply made active again,
            // because its column is still in the result.
            if (snapshot->GetTableName() != GetBaseTable()) {
                needed = 1;
                break;
            }
            // Its column is in the result already.
            snapshot->m_bInactive = 0;
        }
    }
    if (!needed) return;
    // The extension statements have fixed column lists that may no longer match the active fields.
    // Their cursors go back to the connection for later use, with release() giving up ownership,
    // and the keys are cleared along with them.
    for (auto& [table, cursor] : m_mapExtTableCursors)
        if (m_pDbConn && cursor) m_pDbConn->CacheSqlCursor(cursor.release());
    m_mapExtTableCursors.clear();
    m_mapExtTableKeys.clear();
}

// --- User key fields and registered records ----------------------------------------------------

int COVSqlObj::EnumPrimeKeyFields(int first, const std::string& table, int activeOnly, COVSqlField*& field) {
    // Steps through the user key fields, one per call, returning 1 with a field and 0 at the end.
    // The names and the position are kept in the object, so a second enumeration started meanwhile
    // would disturb the first.
    field = nullptr;
    if (first) {
        m_arrPrimeKeyFields.clear();
        m_nPrimeKeyPosition = 0;
        // Key fields exist for the base table only; another table's name gives an enumeration that
        // ends at once.
        if (m_pBCDef && (table.empty() || table == GetBaseTable()))
            m_pBCDef->GetPrimeKeyFieldNames(nullptr, m_arrPrimeKeyFields);
    }
    while (m_nPrimeKeyPosition < m_arrPrimeKeyFields.size()) {
        const std::string& name = m_arrPrimeKeyFields[m_nPrimeKeyPosition++];
        COVSqlField* found = nullptr;
        // A key name that is not a field ends the enumeration, and moving the position to the end
        // makes further calls return 0 as well.
        if (GetSqlField(name, found)) {
            m_nPrimeKeyPosition = m_arrPrimeKeyFields.size();
            return 0;
        }
        if (activeOnly && found->IsInactive(2)) continue;
        field = found;
        return 1;
    }
    return 0;
}

// Here the caller keeps the position, so several enumerations can run side by side, unlike
// EnumPrimeKeyFields.
int COVSqlObj::EnumRegRecords(int first, std::string& rowId, COVRecord*& record, size_t& position) {
    if (first) position = 0;
    record = nullptr;
    if (position >= m_regRecords.Size()) return 0;
    const COVRegRecords::Entry& entry = m_regRecords.At(position++);
    rowId = entry.id;
    record = entry.record;
    return 1;
}

// --- Joins shown only with their related join's row --------------------------------------------

bool COVSqlObj::CheckRelatedJoins() {
    // Returns whether the current row was changed, so the caller can tell that values it took from
    // the row earlier may be out of date.
    bool emptied = false;
    if (!m_pBCDef || !m_pDataList || m_pDataList->GetCurrentRowIndex() < 0) return emptied;
    for (const auto& join : m_pBCDef->m_joinDefs) {
        const COVJoinDef* related = join->m_pPairJoinDef;
        // Concerns outer joins that are paired with another join and were not deferred. For these,
        // the row can hold joined values although the related join found nothing.
        if (!related || !join->m_bOuterJoin || m_mapDeferredJoins.count(join->m_alias)) continue;
        COVSqlField* ownId = nullptr;
        COVSqlField* relatedId = nullptr;
        if (!IsSqlField(join->m_idFieldName, ownId) || !IsSqlField(related->m_idFieldName, relatedId)) continue;
        if (ownId->IsInactive(2) || relatedId->IsInactive(2) || relatedId->m_nColumn < 0) continue;
        // The related row is there, so the joined values are rightly shown and stay.
        if (!m_pDataList->DataView(relatedId->m_nColumn).empty()) continue;
        // Without the related row (a primary without its intersection row) the joined values go.
        COVSqlField* field = nullptr;
        std::string position;
        for (int more = EnumTableSqlFields(1, join->m_alias, field, position); more;
             more = EnumTableSqlFields(0, join->m_alias, field, position))
            if (!field->IsInactive(2) && !field->IsCalculated() && field->m_nColumn >= 0 &&
                !m_pDataList->DataView(field->m_nColumn).empty()) {
                // Overwrites the value in the list's row itself, so later reads of the row see it
                // as empty. Values that are empty already are skipped and do not count as a
                // change.
                m_pDataList->SetDataValue(field->m_nColumn, std::string());
                emptied = true;
            }
    }
    return emptied;
}

// --- In-memory searches -------------------------------------------------------------------------

bool COVSqlObj::NamedEvalNeeded() const {
    for (const auto& [name, named] : m_mapNamedSearches)
        if (named.query && named.query->IsSearchEvalNeeded()) return true;
    return false;
}

uint16_t COVSqlObj::EvalRowInMemory(COVRecord* record, int& keep) {
    // A row is kept unless a search rejects it. On failure keep is still 1, so the caller has to
    // look at the status first.
    keep = 1;
    // Checked per fetched row: nothing is collected unless some search needs it.
    const bool namedNeeded = NamedEvalNeeded();
    if (!namedNeeded && !m_query.IsSearchEvalNeeded()) return 0;
    std::vector<COVQuery*> queries;
    if (m_query.IsSearchEvalNeeded()) queries.push_back(&m_query);
    if (namedNeeded)
        for (COVQuery* named : ActiveNamedSearches())
            if (named->IsSearchEvalNeeded()) queries.push_back(named);
    // A named search that needs evaluation may not be among the active ones, so the list can be
    // empty even after the first test passed.
    if (queries.empty()) return 0;
    if (record) {
        // Parts of a search that look into a group read it for the current row, so the object has
        // to stand on the record.
        int moved = 0;
        if (uint16_t status = PositionOnRec(record, moved)) return status;
    }
    for (COVQuery* query : queries) {
        query->SetRecordSource(GetRecordSource());
        COVDatum* result = nullptr;
        if (uint16_t status = query->Evaluate(result, record, nullptr, 1)) {
            SetErrorMsg(status, nullptr, query);
            return status;
        }
        // Only a true result keeps the row. A result that is missing, null or not a boolean
        // rejects it just as false does, in the way an SQL condition drops a row whose result is
        // unknown.
        const auto* truth = dynamic_cast<const COVBool*>(result);
        if (!truth || truth->IsNull() || !static_cast<int>(*truth)) {
            // All searches must hold, so the first one that rejects the row decides and the rest
            // are not evaluated.
            keep = 0;
            return 0;
        }
    }
    return 0;
}
