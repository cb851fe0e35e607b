/*
 * Serves records from an array in memory that the VBC hooks of a subclass fill, in place of SQL. A
 * query empties the array, and moves then fetch records from the hooks as they are needed until
 * m_bAllFetched is set; m_nCurIndex marks the current record, which is copied into the caller's
 * buffer. One edit at a time is held in m_pEditRecord: it starts with a new, copied or updated
 * record, takes field values, and ends with a write or an undo. A new record gets its place in the
 * array at once, while values set later reach the array after the insert or update hook has
 * accepted them.
 */
#include "objmgr/special/bc_vrec.h"

#include <algorithm>
#include <memory>

#include "common/date_value.h"
#include "common/datum.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

OV_IMPLEMENT_DYNCREATE(COVBCVRec, COVBusComp)

namespace {
constexpr uint16_t kNoValueToSet = 27468;
constexpr uint16_t kOtherRecordEdited = 27530;
constexpr uint16_t kRowNumBeyondEnd = 27365;
// The system fields' names.
constexpr uint16_t kConflictField = 26719;
constexpr uint16_t kCreatedField = 26720;
constexpr uint16_t kCreatedByField = 26721;
constexpr uint16_t kModIdField = 26724;
constexpr uint16_t kUpdatedField = 26725;
constexpr uint16_t kUpdatedByField = 26726;
}  // namespace

// The array holds plain pointers that it owns, so the records have to be deleted explicitly.
COVBCVRec::~COVBCVRec() { EmptyVRecordArray(); }

// --- Capabilities: the base rule and the subclass's hook ---------------------------------------

int COVBCVRec::CanDelete() { return COVBusComp::CanDelete() && VBCCanDelete() ? 1 : 0; }
// The hook is asked only after the base has agreed, so a subclass can narrow the base rule but not
// widen it. The other capability methods work alike.
int COVBCVRec::CanInsert(int strict) { return COVBusComp::CanInsert(strict) && VBCCanInsert(strict) ? 1 : 0; }
int COVBCVRec::CanQuery() { return COVBusComp::CanQuery() && VBCCanQuery() ? 1 : 0; }
int COVBCVRec::CanSearch(const char* field) { return COVBusComp::CanSearch(field) && VBCCanSearch(field) ? 1 : 0; }
int COVBCVRec::CanSort(const char* field) { return COVBusComp::CanSort(field) && VBCCanSort(field) ? 1 : 0; }
int COVBCVRec::CanUpdate(const char* field) { return COVBusComp::CanUpdate(field) && VBCCanUpdate(field) ? 1 : 0; }
int COVBCVRec::CanUpdate(int strict) { return COVBusComp::CanUpdate(strict) && VBCCanUpdate(strict) ? 1 : 0; }

// Multi-value groups are answered with an empty name and a null group but a success status, so
// asking for one is no error. Asking for an association object, below, is one.
uint16_t COVBCVRec::GetMVGName(const char*, std::string& name) {
    name.clear();
    return 0;
}

uint16_t COVBCVRec::GetMvgBusComp(const char*, COVBusComp*& group, int) {
    group = nullptr;
    return 0;
}

uint16_t COVBCVRec::SqlGetAssocObj(COVSqlObj*& assoc) {
    assoc = nullptr;
    return Fail(OVSTAT_NOT_SUPPORTED);
}

// Returning 0 at once ends the caller's enumeration with no key fields.
int COVBCVRec::SqlEnumPrimeKeyFields(int, int, COVSqlField*& field) {
    field = nullptr;
    return 0;
}

uint16_t COVBCVRec::SqlGetLinkFldVals(COVRecord*, CMapStringToString& values) {
    values.clear();
    return SetStatus(0, nullptr);
}

// --- Creation and links ---------------------------------------------------------------------------

uint16_t COVBCVRec::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBusComp::SqlCreate(def, busObj, kind, sqlObj)) return status;
    // A field's index is its position in the list of names and serves as its slot in the records:
    // three fields get 0, 1 and 2. FieldSlot relies on this, so it is done before the subclass's
    // hook runs.
    for (size_t i = 0; i < m_arrFieldNames.size(); ++i) m_mapFields[m_arrFieldNames[i]]->SetIndex(static_cast<int>(i));
    if (uint16_t status = m_pModel->GetDataSource(def->m_dataSourceName, m_pDataSource))
        return SetStatus(status, m_pModel);
    // The hook comes last and finds the fields numbered and the data source set.
    if (uint16_t status = VBCCreate()) return Fail(status);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlSetLinkSpec(const char* linkName, const char* value, CMapStringToString* values, int flag) {
    // Cleared before anything can fail, so that an earlier link's value cannot get into new
    // records.
    m_strLinkValue.clear();
    if (uint16_t status = COVBusComp::SqlSetLinkSpec(linkName, value, values, flag)) return status;
    if (!m_pLinkDef) return 0;
    // A link through an intersection table is refused. The base has already accepted it by now, so
    // it is taken back with an empty link name before the failure is returned.
    if (!m_pLinkDef->m_interTable.empty()) {
        COVBusComp::SqlSetLinkSpec("", nullptr, nullptr, 0);
        return Fail(OVSTAT_NOT_SUPPORTED);
    }
    // The rows are not filtered by the link: its value only goes into new records.
    m_strLinkValue = value ? value : "";
    return 0;
}

// --- The record array -------------------------------------------------------------------------------

uint16_t COVBCVRec::FieldSlot(const std::string& field, int16_t& slot, COVField*& def) {
    slot = -1;
    if (uint16_t status = ValidateFieldDef(field, def)) return status;
    slot = static_cast<int16_t>(def->GetIndex());
    return 0;
}

uint16_t COVBCVRec::InitSysFields(COVRecord* record, int asNew) {
    // Ids count up as VRId-0, VRId-1 and so on. SqlExecute sets the counter back to 0, so such an
    // id identifies a record only within one query's results.
    const std::string id = "VRId-" + std::to_string(m_nIdCounter++);
    COVDateTime now;
    now.SetToNow();
    std::string stamp;
    now.GetAsString(stamp);
    // A null pointer in this table stands for the text "0", which is filled in below.
    const std::pair<std::string, const std::string*> fields[] = {
        {GetLocalString(OVSTR_ID_FIELD), &id},
        {GetLocalString(kModIdField), nullptr},
        {GetLocalString(kConflictField), nullptr},
        {GetLocalString(kCreatedByField), &GetLoginId()},
        {GetLocalString(kUpdatedByField), &GetLoginId()},
        {GetLocalString(kCreatedField), &stamp},
        {GetLocalString(kUpdatedField), &stamp},
    };
    const std::string zero = "0";
    for (const auto& [name, value] : fields) {
        int16_t slot = -1;
        COVField* def = nullptr;
        if (uint16_t status = FieldSlot(name, slot, def)) return status;
        const std::string* stored = value ? value : &zero;
        // A record being created by the user gets these as new, unsaved values, while a fetched
        // one gets them as stored values.
        if (asNew)
            record->SetNewFieldData(slot, stored);
        else
            record->SetFieldData(slot, stored);
    }
    return 0;
}

// Builds a record from the values a hook delivered. The system fields are set first, so the hook
// can replace them, the id included.
uint16_t COVBCVRec::AddVRecord(const CMapStringToString& values) {
    auto record = std::make_unique<COVRecord>();
    record->InitFieldData(GetNumFields());
    if (uint16_t status = InitSysFields(record.get(), 0)) return status;
    for (const auto& [name, value] : values) {
        int16_t slot = -1;
        COVField* def = nullptr;
        if (uint16_t status = FieldSlot(name, slot, def)) return status;
        record->SetFieldData(slot, &value);
    }
    // The array takes ownership only when all the fields were accepted; after an early return the
    // unique pointer deletes the record.
    m_arrRecords.push_back(record.release());
    return 0;
}

// The index is not adjusted. It then names the record that followed, or lies one past the end if
// the last one was removed, and the callers deal with that.
void COVBCVRec::DeleteVRecord() {
    if (m_nCurIndex < 0 || m_nCurIndex >= RecordCount()) return;
    delete m_arrRecords[static_cast<size_t>(m_nCurIndex)];
    m_arrRecords.erase(m_arrRecords.begin() + m_nCurIndex);
}

void COVBCVRec::EmptyVRecordArray() {
    for (COVRecord* record : m_arrRecords) delete record;
    m_arrRecords.clear();
}

// A null record is allowed and means that only the position matters; SqlPositionOnRec and
// SqlDeleteRecord make use of this.
void COVBCVRec::InitRecord(COVRecord* record) {
    if (record && m_nCurIndex >= 0 && m_nCurIndex < RecordCount())
        record->CopyRecord(*m_arrRecords[static_cast<size_t>(m_nCurIndex)], 1);
}

void COVBCVRec::InsertNewVRecord(int before) {
    // The array gets its own copy, with the new values turned into stored ones. The caller's
    // buffer stays the edited record and still holds them as new.
    auto copy = std::make_unique<COVRecord>(*m_pEditRecord);
    copy->SaveNewFieldData();
    // With current index 2 the record goes to 2 when inserted before and to 3 when inserted after.
    // With no current record it goes to the front.
    int index = m_nCurIndex < 0 ? 0 : before ? m_nCurIndex : m_nCurIndex + 1;
    // Keeps the insertion point within the array if the index lies at or past its end.
    index = std::min(index, RecordCount());
    m_arrRecords.insert(m_arrRecords.begin() + index, copy.release());
    m_nCurIndex = index;
}

void COVBCVRec::UpdateVRecord(COVRecord* record) {
    if (m_nCurIndex >= 0 && m_nCurIndex < RecordCount())
        m_arrRecords[static_cast<size_t>(m_nCurIndex)]->CopyRecord(*record, 1);
}

// --- Query and moves --------------------------------------------------------------------------------

uint16_t COVBCVRec::SqlExecute(int, int, int) {
    // Old records and the position are discarded before the hook runs. The first record is not
    // asked for here but by the first move.
    EmptyVRecordArray();
    m_bAllFetched = 0;
    m_bFetchStarted = 0;
    m_nCurIndex = -1;
    m_nIdCounter = 0;
    // The edited buffer belongs to the row cache that the query replaces.
    m_pEditRecord = nullptr;
    if (uint16_t status = VBCExecute()) return Fail(status);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlHome(COVRecord* record) {
    // The first-record hook is called on the first move only. Later calls go back to index 0 of
    // what has been fetched.
    if (!m_bFetchStarted)
        if (uint16_t status = StartFetch()) return status;
    if (m_arrRecords.empty()) return Fail(OVMSG_NO_ROWS);
    m_nCurIndex = 0;
    InitRecord(record);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::StartFetch() {
    // Set before the hook is called, so after a failure SqlHome does not call the hook again until
    // the next query; it reports that there are no rows.
    m_bFetchStarted = 1;
    CMapStringToString values;
    if (uint16_t status = VBCHome(values, m_bAllFetched)) return Fail(status);
    // When the hook sets m_bAllFetched it has delivered no record, so values are added only while
    // it is 0.
    if (!m_bAllFetched) return AddVRecord(values);
    return 0;
}

// Gets one more record from the source. At the end of the source it succeeds without adding one,
// so the caller has to look at the record count.
uint16_t COVBCVRec::FetchNext(CMapStringToString& values) {
    values.clear();
    if (uint16_t status = VBCNextRecord(values, m_bAllFetched)) return Fail(status);
    if (!m_bAllFetched) return AddVRecord(values);
    return 0;
}

uint16_t COVBCVRec::SqlNextRecord(COVRecord* record) {
    // The index is moved ahead first and taken back on each failing path, so that a failed move
    // leaves the current record as it was.
    ++m_nCurIndex;
    if (m_nCurIndex >= RecordCount()) {
        // Before the first fetch the index goes from -1 to 0 in an empty array, and the move
        // becomes a move to the first record.
        if (!m_bFetchStarted) {
            const uint16_t status = SqlHome(record);
            if (status) --m_nCurIndex;
            return status;
        }
        CMapStringToString values;
        if (uint16_t status = FetchNext(values)) {
            --m_nCurIndex;
            return status;
        }
    }
    // With three records and index 2, the index becomes 3 and one record is fetched. If it arrived
    // there are four and index 3 is valid; if the source was at its end, the index goes back to 2.
    if (m_nCurIndex < RecordCount()) {
        InitRecord(record);
        return SetStatus(0, nullptr);
    }
    --m_nCurIndex;
    return Fail(OVMSG_NO_NEXT_ROW);
}

uint16_t COVBCVRec::SqlPriorRecord(COVRecord* record) {
    if (m_nCurIndex <= 0 || m_arrRecords.empty()) return Fail(OVMSG_NO_PRIOR_ROW);
    // The limit matters if the index lies past the end: with three records and index 3 the move
    // lands on 2, the last one.
    m_nCurIndex = std::min(m_nCurIndex, RecordCount()) - 1;
    InitRecord(record);
    return SetStatus(0, nullptr);
}

// The last record is known only once the source is exhausted, so this fetches all that remains and
// can take long on a large source.
uint16_t COVBCVRec::SqlEnd(COVRecord* record) {
    if (!m_bAllFetched) {
        CMapStringToString values;
        if (m_arrRecords.empty())
            if (uint16_t status = StartFetch()) return status;
        while (!m_bAllFetched) {
            values.clear();
            if (uint16_t status = VBCNextRecord(values, m_bAllFetched)) return Fail(status);
            // A record that cannot be added is skipped.
            if (!m_bAllFetched) AddVRecord(values);
        }
    }
    if (m_arrRecords.empty()) return Fail(OVMSG_NO_PRIOR_ROW);
    // The position is changed after the fetching is complete, so a hook that fails on the way
    // leaves the index alone.
    m_nCurIndex = RecordCount() - 1;
    InitRecord(record);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlCurrentRecord(COVRecord* record) {
    if (m_nCurIndex < 0 || m_nCurIndex >= RecordCount()) return Fail(OVMSG_NO_NEXT_ROW);
    InitRecord(record);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlPositionByRowNum(long rowNumber, COVRecord* record) {
    CMapStringToString values;
    // The first record comes from the first-record hook, as for every other first move.
    if (!m_bFetchStarted)
        if (uint16_t status = StartFetch()) return status;
    // Fetches just as many records as the row number calls for.
    while (!m_bAllFetched && RecordCount() < rowNumber)
        if (uint16_t status = FetchNext(values)) return status;
    // Row numbers start at 1, so 0 and negative numbers are refused along with those past the end.
    // The index has not been changed at this point.
    if (rowNumber < 1 || RecordCount() < rowNumber) return Fail(kRowNumBeyondEnd);
    // Row 1 is index 0.
    m_nCurIndex = static_cast<int>(rowNumber - 1);
    InitRecord(record);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlPositionById(std::string& id, COVRecord* record) {
    std::string current;
    // If the current record already has the id there is no move, which spares the scan and the
    // fetches below.
    if (m_nCurIndex >= 0 && m_nCurIndex < RecordCount() &&
        !SqlGetIdValue(m_arrRecords[static_cast<size_t>(m_nCurIndex)], current) && current == id) {
        InitRecord(record);
        return SetStatus(0, nullptr);
    }
    // Otherwise the records are searched from the first one, fetching more as needed. An id that
    // is not found ends the loop with the status of the failed move, after the whole source has
    // been read, and the last record is then current.
    for (uint16_t status = SqlHome(record);; status = SqlNextRecord(record)) {
        if (status) return status;
        // The id is read from the array and not from the caller's buffer, which may be null.
        if (uint16_t read = SqlGetIdValue(m_arrRecords[static_cast<size_t>(m_nCurIndex)], current)) return read;
        if (current == id) return SetStatus(0, nullptr);
    }
}

uint16_t COVBCVRec::SqlPositionOnRec(COVRecord* record) {
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    // Null is passed so that the search does not overwrite the record it was given. That record
    // may be the edit buffer with unsaved values.
    return SqlPositionById(id, nullptr);
}

// Finding the number also makes the record current. It is counted from 1, so index 4 gives row 5.
uint16_t COVBCVRec::SqlGetRowNum(COVRecord* record, long& rowNumber) {
    if (uint16_t status = SqlPositionOnRec(record)) return status;
    rowNumber = m_nCurIndex + 1;
    return 0;
}

// Gives the number fetched so far; the return value tells whether that is the final count.
int COVBCVRec::SqlGetNumRows(long& rows) {
    rows = RecordCount();
    return m_bAllFetched;
}

// --- Locating -----------------------------------------------------------------------------------------

uint16_t COVBCVRec::SqlSetLocateSpec(const char* field, const char* value) {
    COVField* def = nullptr;
    // The name is checked before it gets into the conditions, because DoLocate reads each of these
    // fields on the records it tests.
    if (uint16_t status = ValidateFieldDef(field ? field : "", def)) return status;
    // An empty value removes the condition on the field; it does not search for empty fields.
    if (!value || !*value)
        m_mapLocateSpec.erase(field);
    else
        m_mapLocateSpec[field] = value;
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlLocate(COVRecord* record) {
    if (uint16_t status = SqlHome(record)) return status;
    return DoLocate(record);
}

uint16_t COVBCVRec::SqlLocateNext(COVRecord* record) {
    // Moves on before testing, or the match found last would be found again.
    if (uint16_t status = SqlNextRecord(record)) return status;
    return DoLocate(record);
}

// The caller must have moved to a valid record first. Each condition must match exactly; with no
// conditions the current record matches at once. If none matches, the failure of the move past the
// last record is returned.
uint16_t COVBCVRec::DoLocate(COVRecord* record) {
    for (;;) {
        bool matches = true;
        for (const auto& [field, wanted] : m_mapLocateSpec) {
            std::string value;
            if (uint16_t status = SqlFieldValue(m_arrRecords[static_cast<size_t>(m_nCurIndex)], field, value))
                return status;
            if (value != wanted) {
                matches = false;
                break;
            }
        }
        if (matches) {
            // Copied again because reading a calculated field above may have stored its value in
            // the array's record after the move had copied it.
            InitRecord(record);
            return SetStatus(0, nullptr);
        }
        if (uint16_t status = SqlNextRecord(record)) return status;
    }
}

// --- Field values -------------------------------------------------------------------------------------

uint16_t COVBCVRec::SqlGetIdValue(COVRecord* record, std::string& id) {
    return SqlFieldValue(record, GetLocalString(OVSTR_ID_FIELD), id);
}

uint16_t COVBCVRec::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    value.clear();
    const std::string name(field);
    // A null record stands for the current one.
    if (!record) {
        if (m_nCurIndex < 0 || m_nCurIndex >= RecordCount()) return Fail(OVMSG_NO_NEXT_ROW);
        record = m_arrRecords[static_cast<size_t>(m_nCurIndex)];
        if (m_pEditRecord) {
            int16_t idSlot = -1;
            COVField* idDef = nullptr;
            if (!FieldSlot(GetLocalString(OVSTR_ID_FIELD), idSlot, idDef)) {
                const std::string* edited = nullptr;
                const std::string* current = nullptr;
                m_pEditRecord->GetNewFieldData(idSlot, edited);
                record->GetFieldData(idSlot, current);
                // If the current record is the one being edited, which is told by its id, the edit
                // buffer takes its place so that unsaved values are seen.
                if (edited && current && *edited == *current) record = m_pEditRecord;
            }
        }
    }
    int16_t slot = -1;
    COVField* def = nullptr;
    if (uint16_t status = FieldSlot(name, slot, def)) return status;
    const std::string* held = nullptr;
    // The edit buffer is read through its new values, other records through their stored ones.
    if (record == m_pEditRecord)
        record->GetNewFieldData(slot, held);
    else
        record->GetFieldData(slot, held);
    // No held value means that the field is empty or has not been calculated yet.
    if (held) {
        value = *held;
        return SetStatus(0, nullptr);
    }
    COVSqlField* sqlField = def->GetSqlField();
    if (sqlField && sqlField->IsCalculated() && !sqlField->GetCalcExpr().empty())
        return ComputeCalculated(record, def, value);
    return SetStatus(0, nullptr);
}

// Evaluates a calculated field from the record's other fields and stores the result in the record,
// so the next read of the field finds it held.
uint16_t COVBCVRec::ComputeCalculated(COVRecord* record, COVField* def, std::string& value) {
    COVSqlField* sqlField = def->GetSqlField();
    // The expression is parsed on first use and the parsed query stays with the SQL field.
    if (!sqlField->GetCalcQuery())
        if (uint16_t status = sqlField->ParseCalcExpr()) return SetStatus(status, sqlField);
    COVQuery* query = sqlField->GetCalcQuery();
    if (!query) return Fail(OVSTAT_NOT_SUPPORTED);

    // Owns the typed values while the map has only plain pointers to them; it has to live until
    // the evaluation is done.
    std::vector<std::unique_ptr<COVDatum>> held;
    COVQueryValueMap values;
    std::string used;
    COVQueryField* queryField = nullptr;
    int insideExists = 0;
    for (int more = query->EnumSqlFields(1, used, queryField, insideExists); more;
         more = query->EnumSqlFields(0, used, queryField, insideExists)) {
        std::string text;
        // A used field that is itself calculated is worked out here first, through the same pair
        // of methods.
        if (uint16_t status = SqlFieldValue(record, used, text)) return status;
        COVField* usedDef = nullptr;
        if (uint16_t status = ValidateFieldDef(used, usedDef)) return status;
        std::unique_ptr<COVDatum> datum(usedDef->GetDatum());
        if (!datum) return Fail(OVSTAT_NOT_SUPPORTED);
        // Records hold text, so each input is turned into a value of its field's own type before
        // it takes part in the evaluation.
        if (uint16_t status = datum->SetAsString(text.c_str())) return SetStatus(status, datum.get());
        values[used] = datum.get();
        held.push_back(std::move(datum));
    }
    COVDatum* result = nullptr;
    if (uint16_t status = query->Evaluate(result, record, &values, 0)) return SetStatus(status, query);
    result->GetAsString(value);
    int16_t slot = static_cast<int16_t>(def->GetIndex());
    // The result goes to the side that SqlFieldValue reads: new values for the edit buffer, stored
    // values for other records.
    if (record == m_pEditRecord)
        record->SetNewFieldData(slot, &value);
    else
        record->SetFieldData(slot, &value);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::GetRecValue(const std::string& field, std::string& value) {
    value.clear();
    int16_t slot = -1;
    COVField* def = nullptr;
    if (uint16_t status = FieldSlot(field, slot, def)) return status;
    const std::string* held = nullptr;
    // An edit in progress is read first, otherwise the active row of the cache. A calculated field
    // is not computed here and gives empty text if no value is held.
    if (m_pEditRecord) {
        m_pEditRecord->GetNewFieldData(slot, held);
    } else {
        if (uint16_t status = CheckActiveRow()) return status;
        GetRowCache()[static_cast<size_t>(m_nActiveRow)]->GetFieldData(slot, held);
    }
    if (held) value = *held;
    return 0;
}

uint16_t COVBCVRec::GetRecValues(COVRecord* record, const std::string& field, std::string& current, std::string& edited) {
    current.clear();
    edited.clear();
    int16_t slot = -1;
    COVField* def = nullptr;
    if (uint16_t status = FieldSlot(field, slot, def)) return status;
    const std::string* held = nullptr;
    record->GetFieldData(slot, held);
    if (held) current = *held;
    // A record that is not being edited gives the same text twice, so a comparison of the two
    // shows no change.
    if (record != m_pEditRecord) {
        edited = current;
        return 0;
    }
    held = nullptr;
    record->GetNewFieldData(slot, held);
    if (held) edited = *held;
    return 0;
}

uint16_t COVBCVRec::SetRecValue(const std::string& field, const std::string& value) {
    if (!m_pEditRecord) return Fail(kNoValueToSet);
    int16_t slot = -1;
    COVField* def = nullptr;
    if (uint16_t status = FieldSlot(field, slot, def)) return status;
    // Empty text is stored as null, the form that the reading methods turn back into empty text.
    m_pEditRecord->SetNewFieldData(slot, value.empty() ? nullptr : &value);
    return 0;
}

// --- Editing ------------------------------------------------------------------------------------------

uint16_t COVBCVRec::SqlNewRecord(COVRecord* record, int before, const char*) {
    // There is one edit pointer, so an open edit has to be written or undone before another can
    // start.
    if (m_pEditRecord) return Fail(kOtherRecordEdited);
    CMapStringToString values;
    // The hook is asked before the buffer is touched; a refusal leaves nothing to take back.
    if (uint16_t status = VBCNewRecord(values)) return Fail(status);
    record->InitFieldData(GetNumFields());
    record->InitNewFieldData();
    if (uint16_t status = InitSysFields(record, 1)) return status;
    // The order decides who wins: the hook's values replace the system fields, and the link value
    // below replaces both in the link's target field.
    for (const auto& [name, value] : values) {
        int16_t slot = -1;
        COVField* def = nullptr;
        if (uint16_t status = FieldSlot(name, slot, def)) return status;
        record->SetNewFieldData(slot, &value);
    }
    if (m_pLinkDef) {
        int16_t slot = -1;
        COVField* def = nullptr;
        if (uint16_t status = FieldSlot(m_pLinkDef->m_destField, slot, def)) return status;
        record->SetNewFieldData(slot, &m_strLinkValue);
    }
    // Has to be set before the insertion, which copies from m_pEditRecord. The copy in the array
    // carries the same id, and by it the write and the undo find the record again.
    m_pEditRecord = record;
    InsertNewVRecord(before);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlCopyRecord(COVRecord* from, COVRecord* to, int before) {
    if (m_pEditRecord) return Fail(kOtherRecordEdited);
    to->CopyRecord(*from, 1);
    to->InitNewFieldData();
    to->InitFieldData(GetNumFields());
    // The copy gets its own id and fresh creation and update stamps. With the source's id, a
    // search by id could stop at the source.
    if (uint16_t status = InitSysFields(to, 1)) return status;
    m_pEditRecord = to;
    InsertNewVRecord(before);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlUpdateRecord(COVRecord* record) {
    if (m_pEditRecord) return Fail(kOtherRecordEdited);
    // Only the caller's buffer is prepared; the record in the array keeps its old values until the
    // write succeeds.
    record->InitNewFieldData();
    m_pEditRecord = record;
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlSetFieldValue(const char* field, const char* value) {
    if (!m_pEditRecord) return Fail(kNoValueToSet);
    int16_t slot = -1;
    COVField* def = nullptr;
    if (uint16_t status = FieldSlot(field ? field : "", slot, def)) return status;
    const std::string text = value ? value : "";
    // Null and empty text both clear the field.
    m_pEditRecord->SetNewFieldData(slot, text.empty() ? nullptr : &text);
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlWriteRecord() {
    // With no edit open there is nothing to write, and that counts as success.
    if (!m_pEditRecord) return SetStatus(0, nullptr);
    // The user may have moved since the edit began. UpdateVRecord writes to the current index, so
    // the record has to be made current first.
    if (uint16_t status = SqlPositionOnRec(m_pEditRecord)) return status;
    const uint16_t status = IsNewRecordPending() ? VBCInsertRecord(m_pEditRecord) : VBCUpdateRecord(m_pEditRecord);
    // After a refusal the edit stays open with its values, so it can be corrected and written
    // again or undone.
    if (status) return Fail(status);
    // The new values must become stored values before the buffer is copied into the array, since
    // other reads look at the stored ones.
    m_pEditRecord->SaveNewFieldData();
    UpdateVRecord(m_pEditRecord);
    m_pEditRecord = nullptr;
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlUndoRecord() {
    if (m_pEditRecord) {
        // A new record already has a copy in the array, which has to go. For an update the array
        // was not changed, so dropping the new values is enough.
        if (IsNewRecordPending()) {
            if (uint16_t status = SqlPositionOnRec(m_pEditRecord)) return status;
            DeleteVRecord();
            // If the removed record was the last, the index steps back: of three records the one
            // at 2 goes, two remain and the index becomes 1. If none remains it becomes -1.
            if (m_nCurIndex >= RecordCount()) --m_nCurIndex;
        }
        m_pEditRecord->EmptyNewFieldData();
        m_pEditRecord = nullptr;
    }
    return SetStatus(0, nullptr);
}

uint16_t COVBCVRec::SqlDeleteRecord(COVRecord* record) {
    if (uint16_t status = SqlPositionOnRec(record)) return status;
    // The hook deletes in the source first; if it refuses, the array keeps the record.
    if (uint16_t status = VBCDeleteRecord(record)) return Fail(status);
    // Noted before the deletion changes the count. If another record follows in the array, it
    // slides into the same index and is current without a move.
    const bool wasLast = m_nCurIndex == RecordCount() - 1;
    DeleteVRecord();
    if (wasLast) {
        // With three fetched records and the one at 2 deleted, the index goes to 1 and the move
        // tries to fetch a successor for 2. If there is none, the index stays at 1, and the failed
        // move does not count against the deletion.
        --m_nCurIndex;
        // A record still in the source moves up.
        SqlNextRecord(nullptr);
    }
    return SetStatus(0, nullptr);
}
