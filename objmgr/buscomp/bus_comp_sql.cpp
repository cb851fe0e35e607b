// The bridge between a business component and its SQL object: every access goes through these
// operations. Those with a status leave it on the component's error stack, with the SQL
// object's messages behind it on failure.
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/bus_comp_short_read.h"

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/stored_value.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"
#include "platform/core/short_copy.h"

namespace {
constexpr uint16_t kDeleteFailed = 27141;
}

// The macro holds the return itself, so it has to be a method's last statement and nothing placed
// after it would run. The call is made once. Its status goes through SetStatus with the SQL object
// as the source of the messages, and that result is what the caller gets.
#define OV_BRIDGE(call) return SetStatus(m_pSqlObj->call, m_pSqlObj)

uint16_t COVBusComp::SqlActivateField(const char* field) { OV_BRIDGE(ActivateField(field, 0, 0)); }
uint16_t COVBusComp::SqlAddAssociation(COVRecord* record, COVRecord* associated, int flag) {
    OV_BRIDGE(AddAssociation(record, associated, flag, 1));
}
// The mode flag is raised only after the SQL object has accepted the array, so a failed start
// leaves the flag as it was.
uint16_t COVBusComp::SqlBeginCachedUpdates() {
    uint16_t status = m_pSqlObj->BeginCachedUpdates(GetCachedUpdArray());
    if (!status) m_bCachedUpdMode = 1;
    return SetStatus(status, m_pSqlObj);
}
void COVBusComp::SqlCheckActivation(int& needed) { m_pSqlObj->CheckActivation(needed); }
void COVBusComp::SqlClearLocateSpec() { m_pSqlObj->ClearLocateSpec(); }
uint16_t COVBusComp::SqlCopyRecord(COVRecord* from, COVRecord* to, int before) { OV_BRIDGE(CopyRecord(from, to, before)); }
uint16_t COVBusComp::SqlCurrentRecord(COVRecord* record) { OV_BRIDGE(CurrentRecord(record)); }
// Whatever status the SQL object gives for a failed delete, the caller sees kDeleteFailed. The
// object's own messages still go along as the source, so the particular reason is found there and
// not in the returned code.
uint16_t COVBusComp::SqlDeleteRecord(COVRecord* record) {
    if (!m_pSqlObj->DeleteRecord(record, 1)) return SetStatus(0, nullptr);
    return SetStatus(kDeleteFailed, m_pSqlObj);
}
uint16_t COVBusComp::SqlDeleteDependents(const std::string& id) { OV_BRIDGE(DeleteDependents(id)); }
uint16_t COVBusComp::SqlEnd(COVRecord* record) { OV_BRIDGE(End(record)); }
uint16_t COVBusComp::SqlHome(COVRecord* record) { OV_BRIDGE(Home(record)); }
uint16_t COVBusComp::SqlNextRecord(COVRecord* record) { OV_BRIDGE(NextRecord(record)); }
uint16_t COVBusComp::SqlPriorRecord(COVRecord* record) { OV_BRIDGE(PriorRecord(record)); }
// The result goes back as it is, without SetStatus, so this enumeration leaves the component's
// error stack alone. The same holds for the other operations here that return an int or nothing.
int COVBusComp::SqlEnumPrimeKeyFields(int first, int activeOnly, COVSqlField*& field) {
    return m_pSqlObj->EnumPrimeKeyFields(first, "", activeOnly, field);
}
int COVBusComp::SqlEnumNamedSearches(int first, std::string& name, std::string& spec, int& system,
                                     std::string& position) {
    return m_pSqlObj->EnumNamedSearches(first, name, spec, system, position, 0);
}
uint16_t COVBusComp::SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    OV_BRIDGE(Execute(noQuery, forwardOnly, ignoreMaxCursorSize));
}
// The aggregate operations return their status directly and put nothing on the error stack. The
// output is emptied first, so a caller that ignores the status finds a null pointer here, or an
// empty list in SqlGetAggregateSpec, and not what it passed in.
uint16_t COVBusComp::SqlGetAggregateBC(const char*, COVBusComp*& busComp) {
    busComp = nullptr;
    return OVSTAT_NOT_SUPPORTED;
}
uint16_t COVBusComp::SqlGetAggregateSpec(CStringArray& spec) {
    spec.clear();
    return OVSTAT_NOT_SUPPORTED;
}
uint16_t COVBusComp::SqlSetAggregateSpec(const char*) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::SqlGetAssocObj(COVSqlObj*& assoc) { OV_BRIDGE(GetAssocObj(0, assoc)); }
// The Id is asked of the SQL object for the record passed in, which need not be the active row.
// PrimaryFlagValue and InitVisibilityMvg rely on that.
uint16_t COVBusComp::SqlGetIdValue(COVRecord* record, std::string& id) { OV_BRIDGE(FieldValue(record, "Id", id)); }
uint16_t COVBusComp::SqlGetLinkFldVals(COVRecord* record, CMapStringToString& values) {
    OV_BRIDGE(GetLinkFldVals(record, values));
}
uint16_t COVBusComp::SqlSetLinkFldVals(CMapStringToString* values) { OV_BRIDGE(SetLinkFldVals(values)); }
void COVBusComp::SqlGetMvgVisibilityId(std::string& id) { id = m_pSqlObj->GetMvgVisibilityId(); }
void COVBusComp::SqlSetMvgVisibilityId(const char* id) { m_pSqlObj->SetMvgVisibilityId(id ? id : ""); }
void COVBusComp::SqlGetNamedSearch(const char* name, std::string& spec) { m_pSqlObj->GetNamedSearch(name, spec); }
int COVBusComp::SqlGetNumRows(long& rows) { return m_pSqlObj->GetNumRows(rows); }
uint16_t COVBusComp::SqlGetRowNum(COVRecord* record, long& rowNumber) { OV_BRIDGE(GetRowNum(record, rowNumber)); }
uint16_t COVBusComp::SqlGetSearchSpec(std::string& spec) { OV_BRIDGE(GetSearchSpec(spec)); }
uint16_t COVBusComp::SqlGetSearchSpec(const char* field, std::string& spec, int option) {
    OV_BRIDGE(GetSearchSpec(field, spec, option));
}
void COVBusComp::SqlGetSortSpec(std::string& spec) { m_pSqlObj->GetSortSpec(spec); }
int COVBusComp::SqlHasAssocList() { return m_pSqlObj->CanAssociate(); }
int COVBusComp::SqlHasIdValue(const char* id) { return m_pSqlObj->HasIdValue(id); }
int COVBusComp::SqlIsPositionDependent(int calculatedOnly) { return m_pSqlObj->IsPositionDependent(calculatedOnly); }
int COVBusComp::SqlIsQBEAvailable() { return m_pSqlObj->IsQBEAvailable(); }
uint16_t COVBusComp::SqlLocate(COVRecord* record) { OV_BRIDGE(Locate(record)); }
uint16_t COVBusComp::SqlLocateNext(COVRecord* record) { OV_BRIDGE(LocateNext(record)); }
uint16_t COVBusComp::SqlMergeRecords(COVRecord* survivor, const CStringArray& ids) { OV_BRIDGE(MergeRecords(survivor, ids)); }
uint16_t COVBusComp::SqlNewRecord(COVRecord* record, int before, const char* id) { OV_BRIDGE(NewRecord(record, before, id)); }
// Whether the position moved is dropped here, as it is in SqlPositionOnRec: the caller learns only
// the status.
uint16_t COVBusComp::SqlPositionById(std::string& id, COVRecord* record) {
    int moved = 0;
    OV_BRIDGE(PositionById(id, record, moved, m_bPositionSearchLimited));
}
uint16_t COVBusComp::SqlPositionByRowNum(long rowNumber, COVRecord* record) { OV_BRIDGE(PositionByRowNum(rowNumber, record)); }
uint16_t COVBusComp::SqlPositionOnRec(COVRecord* record) {
    int moved = 0;
    OV_BRIDGE(PositionOnRec(record, moved));
}
uint16_t COVBusComp::SqlRedoRecord() { OV_BRIDGE(RedoRecord()); }
uint16_t COVBusComp::SqlUndoRecord() { OV_BRIDGE(UndoRecord()); }
// The last argument, 0 here and 1 in SqlSetLocateSpec, is what tells this call from a locate spec
// set with an empty value.
uint16_t COVBusComp::SqlSetEmptyLocateSpec(const char* field) { OV_BRIDGE(SetLocateSpec(field, "", 0)); }
uint16_t COVBusComp::SqlSetLocateSpec(const char* field, const char* value) { OV_BRIDGE(SetLocateSpec(field, value, 1)); }
uint16_t COVBusComp::SqlSetForwardOnlyMode() { OV_BRIDGE(SetForwardOnlyMode()); }
uint16_t COVBusComp::SqlSetNamedSearch(const char* name, const char* spec, int system) {
    OV_BRIDGE(SetNamedSearch(name, spec ? spec : "", system));
}
uint16_t COVBusComp::SqlSetSearchSpec(const char* spec) { OV_BRIDGE(SetSearchSpec(spec)); }
uint16_t COVBusComp::SqlSetSearchSpec(const char* field, const char* spec, int option) {
    OV_BRIDGE(SetSearchSpec(field, spec, 0, option));
}
// The component's force is the SQL object's strict.
uint16_t COVBusComp::SqlSetSortSpec(const char* spec, int force) { OV_BRIDGE(SetSortSpec(spec, force, 0)); }
uint16_t COVBusComp::SqlSetUpdated(COVRecord* record) { OV_BRIDGE(SetUpdated(record)); }
uint16_t COVBusComp::SqlUpdateRecord(COVRecord* record) { OV_BRIDGE(UpdateRecord(record)); }
uint16_t COVBusComp::SqlUndoQuery() { OV_BRIDGE(UndoQuery()); }
// The guard is set before every write, to true or to false, so the answer for one record never
// carries over to the next. It is true only for type 0 with a parent that has no new record
// pending; a parent still being made could not be found by the check.
uint16_t COVBusComp::SqlWriteRecord() {
    // A new child of a parent record read from the database: the write checks the parent is there.
    m_pSqlObj->SetGuardLinkParent(m_nType == 0 && m_pParent && !m_pParent->IsNewRecordPending());
    OV_BRIDGE(WriteRecord(nullptr, 1));
}

// The component's link definition follows the SQL object's only when the spec was taken; after a
// failure the earlier one stays. PrimaryFlagValue and SqlSetFieldValue read the parent's primary
// field from it, so it has to match the link in force. It becomes null when the SQL object reports
// no current link. A null value is passed on as an empty string.
uint16_t COVBusComp::SqlSetLinkSpec(const char* linkName, const char* value, CMapStringToString* values, int flag) {
    uint16_t status = m_pSqlObj->SetLinkSpec(linkName, value ? value : "", values, flag);
    if (!status) {
        COVLinkDef* link = nullptr;
        m_pLinkDef = m_pSqlObj->GetCurLinkDef(link) ? link : nullptr;
    }
    return SetStatus(status, m_pSqlObj);
}

// Switches the fields off and then switches back on those the component itself reads: the internal
// ones, the field that makes the component read-only, and the flag fields of the read-only map.
// The order matters, since deactivating last would undo the activations. The names are gathered in
// a copy, so m_arrInternalFields does not grow from call to call. The first field that cannot be
// activated ends the loop, and its status is already set by SqlActivateField.
uint16_t COVBusComp::SqlDeactivateFields() {
    m_pSqlObj->DeactivateFields(0);
    // Always read, whatever the applets show.
    CStringArray names = m_arrInternalFields;
    std::string bcReadOnly;
    if (HasBCReadOnlyField(bcReadOnly)) names.push_back(bcReadOnly);
    // The flag field is the map's value, and that is the one activated; the key is not used.
    for (const auto& [field, flag] : m_mapReadOnlyFlagFields) names.push_back(flag);
    for (const std::string& name : names)
        if (uint16_t status = SqlActivateField(name.c_str())) return status;
    return SetStatus(0, nullptr);
}

// With commit the array is written first. If that fails, the method returns with the array still
// held and the SQL object's cached updates not ended, so the changes are not lost. Without commit
// the array is deleted unwritten. The component owns the array, and the pointer is cleared so that
// a second call does not delete it again.
uint16_t COVBusComp::SqlEndCachedUpdates(int commit) {
    if (m_pCachedUpdArray) {
        if (commit)
            if (uint16_t status = m_pSqlObj->WriteCachedUpdArray(m_pCachedUpdArray)) return SetStatus(status, m_pSqlObj);
        delete m_pCachedUpdArray;
        m_pCachedUpdArray = nullptr;
    }
    m_pSqlObj->EndCachedUpdates();
    return SetStatus(0, nullptr);
}

// The short way: the value in place in the caller's string, else by one assignment out of line.
uint16_t COVBusComp::SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    if (const std::string* held = ShortFieldValue(record, field)) {
        if (!OVAssignInPlace(value, *held)) return AssignValue(value, *held);
        return 0;
    }
    return WholeFieldValue(record, field, value);
}

uint16_t COVBusComp::AssignValue(std::string& value, const std::string& held) {
    // A short value too long for a string's own bytes leaves the caller's string room for any
    // short value, so that the reads after it into the same string are taken in place (see
    // FieldValue). 15: what a std::string holds without allocating.
    if (held.size() > 15 && held.size() <= kOVShortBytes && value.capacity() < 2 * kOVShortBytes)
        value.reserve(2 * kOVShortBytes);
    // Values of up to 15 bytes and those longer than kOVShortBytes come here without the reserve.
    // A 10-byte value, for example, is simply assigned.
    value = held;
    return 0;
}

uint16_t COVBusComp::WholeFieldValue(COVRecord* record, std::string_view field, std::string& value) {
    // The primary flag is worked out from the parent, except in type 2, where it is read like
    // other fields. SqlSetFieldValue makes the same split by type, so the two have to change
    // together.
    if (m_nType != 2 && field == PrimaryFlagField()) return PrimaryFlagValue(record, field, value);
    // A stored field's value straight from the record, as the SQL object reads it (the field
    // looked for first where the reads before leave it); the caller's string takes it in place
    // where it is long enough. The field is kept marked for the short way when its definition
    // makes it a stored one and it is not the primary flag.
    const auto shortRead = [this](const COVSqlField* found, std::string_view name) {
        // ShortField tests neither the field's kind nor its name, so both have to be settled here,
        // when the mark is given. A primary flag marked by mistake would be read from its slot and
        // never reach PrimaryFlagValue.
        return OVStoredKind(*found) && (m_nType == 2 || name != m_strPrimaryFlagField);
    };
    if (record)
        if (const std::string* held =
                OVStoredValueOf(*m_pSqlObj, record, m_fieldReads.Find(m_pSqlObj->m_fieldsByName, field, shortRead))) {
            if (!OVAssignInPlace(value, *held)) value = *held;
            // Unlike the short way, this path can be reached with errors on the stack, so a
            // successful read has to clear them.
            ClearOwnErrors();
            return 0;
        }
    // Emptied before the SQL object is asked, so that the caller's earlier value does not pass for
    // the result of a failed read.
    value.clear();
    OV_BRIDGE(FieldValue(record, field, value));
}

// The flag is found by comparing two ids: the one in the parent's primary id field and the
// record's own. If the parent holds "A7", the record with Id "A7" gives "Y" and one with "B2"
// gives "N". Without a parent the primary stays empty, so a record that has an Id gives "N". A
// link that names no primary id field has no such flag, and the read fails as for an unknown
// field.
uint16_t COVBusComp::PrimaryFlagValue(COVRecord* record, std::string_view field, std::string& value) {
    value.clear();
    if (!m_pLinkDef || m_pLinkDef->m_primaryIdField.empty())
        return Fail(OVMSG_FIELD_NOT_IN_BC, {std::string(field), m_strName});
    std::string primary;
    if (m_pParent)
        if (uint16_t status = m_pParent->FieldValue(m_pLinkDef->m_primaryIdField, primary))
            return SetStatus(status, m_pParent);
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    value.assign(1, id == primary ? 'Y' : 'N');
    return SetStatus(0, nullptr);
}

// A write takes one of three ways. The primary flag is turned into a write to the parent, or into
// SqlSetGroupPrimary for type 2. A multi-valued field goes to SqlSetMvgFieldValue. Any other field
// goes to the SQL object, with null stored as an empty string. The flag is tested first, so it
// never reaches ValidateFieldDef.
uint16_t COVBusComp::SqlSetFieldValue(const char* field, const char* value) {
    if (PrimaryFlagField() == field) {
        if (m_nType == 2) return SqlSetGroupPrimary(value);
        // Not stored here: the record becomes its parent's primary child.
        if (!m_pLinkDef || m_pLinkDef->m_primaryIdField.empty()) return Fail(OVMSG_FIELD_NOT_IN_BC, {field, m_strName});
        std::string id;
        if (uint16_t status = GetIdValue(id)) return status;
        // Without a parent there is nowhere to keep the primary, so the call succeeds and nothing
        // is written.
        if (!m_pParent) return SetStatus(0, nullptr);
        if (uint16_t status = m_pParent->SetFieldValue(m_pLinkDef->m_primaryIdField.c_str(), id.c_str(), 0, 1))
            return SetStatus(status, m_pParent);
        return SetStatus(0, nullptr);
    }
    COVField* def = nullptr;
    if (uint16_t status = ValidateFieldDef(field, def)) return status;
    if (def->IsMultiValued()) return SqlSetMvgFieldValue(field, value);
    OV_BRIDGE(SetFieldValue(field, value ? value : ""));
}

#undef OV_BRIDGE
