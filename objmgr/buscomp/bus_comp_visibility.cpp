// The visibility row of a new record: the record is seen by the session's position through the
// definition's visibility link from the moment it is made.
#include <map>
#include <string>

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "common/date_value.h"
#include "common/string_utils.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"

namespace {

// The value as the record's current and new value of the field's slot.
void SetVisRecordSlot(COVRecord* record, const COVSqlField* field, const std::string& value, bool current) {
    if (current) record->SetFieldData(field->m_nSlot, &value);
    record->SetNewFieldData(field->m_nSlot, &value);
}

}  // namespace

// Makes the visibility row in a separate SQL object, linked to the current record by its id. The
// row is either written at once or left pending until WriteMvgVisRecord or SettleVisRecord deals
// with it. A definition without a visibility link or intersection, or a component without a
// current record, needs no row and gives 0.
uint16_t COVBusComp::InitVisibilityMvg() {
    const COVSqlBCDef& def = *m_pSqlBCDef;
    const std::string& visName = def.m_visIntersectionBC;
    if (def.m_visMVLink.empty() || visName.empty() || !HasCurrentRecord()) return 0;
    if (!m_pVisSqlObj)
        if (uint16_t status = RegAuxSqlObj(visName, m_pVisSqlObj)) return status;
    COVRecord* record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    std::map<std::string, std::string> values;
    if (uint16_t status = m_pSqlObj->GetLinkFldVals(record, values)) return SetStatus(status, m_pSqlObj);
    auto fromVis = [&](uint16_t status) { return SetStatus(status, m_pVisSqlObj); };
    // The link's name is joined from the two component names: "Order" and "Order Position" give
    // "Order/Order Position". The record's link field values go along with its id.
    if (uint16_t status = m_pVisSqlObj->SetLinkSpec(def.m_name + "/" + visName, id, &values, 0)) return fromVis(status);
    // The first argument is noQuery, as in SqlExecute: the object has to be executed before it
    // takes a new record, but no existing rows are wanted.
    if (uint16_t status = m_pVisSqlObj->Execute(1, 0, 0)) return fromVis(status);
    if (uint16_t status = m_pVisSqlObj->NewRecord(&m_visRecord, 1, nullptr)) return fromVis(status);
    // The flag says the row is still to be written; the id says whose row it is and outlives the
    // write, since DropVisibilityRow needs it later.
    m_bVisRecordPending = 1;
    m_strVisRowOwnerId = id;
    // A row status kept per position on the visibility row starts as not seen.
    COVSqlField* visField = nullptr;
    COVSqlField* rowStatus = nullptr;
    uint16_t status = 0;
    if (!def.m_rowStatusField.empty() && m_pSqlObj->IsSqlField(def.m_rowStatusField, rowStatus) &&
        rowStatus->IsMultiValued() && rowStatus->GetDef()->m_tableName == def.m_visMVLink &&
        m_pVisSqlObj->IsSqlField(rowStatus->GetDef()->m_colName, visField))
        status = m_pVisSqlObj->SetFieldValue(visField->GetDef()->m_fieldName, GetLocalString(OVSTR_FLAG_NO));
    if (!status) status = m_pVisSqlObj->SetFieldValue(OVSTR_VIS_POSITION_FIELD, GetPositionId());
    // A row without its position or status is of no use, so it is undone. Flag and id are reset
    // with it, or a later write or drop would act on a row that is gone.
    if (status) {
        omguard::ErrorLock lock(*this);
        m_pVisSqlObj->UndoRecord();
        m_bVisRecordPending = 0;
        m_strVisRowOwnerId.clear();
        return fromVis(status);
    }
    COVSqlField* owner = nullptr;
    // Without a person field that has a surrogate, the row is written now and then made the active
    // one for the record's link. If that write fails, the row stays pending.
    if (def.m_personField.empty() || !m_pSqlObj->IsSqlField(def.m_personField, owner) || !owner->HasSurrogateField()) {
        if (uint16_t written = WriteMvgVisRecord(nullptr)) return written;
        if (uint16_t active = m_pSqlObj->SetMvgActive(id, def.m_visMVLink, nullptr)) return SetStatus(active, m_pSqlObj);
    } else {
        // The row waits for the record; meanwhile the record shows the row's values as its primary's.
        COVSqlField* field = nullptr;
        int position = 0;
        // The first argument is 1 to start and 0 to go on, and position keeps the place between
        // calls. Only fields that come over the visibility link, have a surrogate and exist on the
        // visibility row are copied.
        for (int more = m_pSqlObj->EnumSqlFields(1, field, position); more; more = m_pSqlObj->EnumSqlFields(0, field, position)) {
            COVSqlField* surrogate = nullptr;
            if (!field->IsMultiValued() || field->GetDef()->m_tableName != def.m_visMVLink || !field->HasSurrogateField() ||
                field->GetSurrogateField(surrogate) || !surrogate ||
                !m_pVisSqlObj->IsSqlField(field->GetDef()->m_colName, visField))
                continue;
            std::string value;
            if (uint16_t read = m_pVisSqlObj->FieldValue(&m_visRecord, visField->GetDef()->m_fieldName, value))
                return fromVis(read);
            SetVisRecordSlot(record, surrogate, value, false);
        }
        // A lookup that failed in the loop only skipped its field, so its message must not stay
        // behind on a call that succeeds.
        m_pSqlObj->ClearErrorMsg();
    }
    // The session's position is the new record's primary over the position link.
    COVMVLinkDef* positionLink = nullptr;
    const std::string linkName = GetLocalString(OVSTR_POSITION_LINK);
    if (def.GetMVLinkDef(linkName, positionLink) && positionLink && !positionLink->m_primaryIdField.empty()) {
        COVSqlField* field = nullptr;
        if (m_pSqlObj->IsSqlField(positionLink->m_primaryIdField, field))
            SetVisRecordSlot(record, field, GetPositionId(), false);
        // The field is named by the link and the id field with a dot between, as in "Position.Id".
        // Here the current value is set as well as the new one.
        if (m_pSqlObj->IsSqlField(linkName + "." + GetLocalString(OVSTR_ID_FIELD), field))
            SetVisRecordSlot(record, field, GetPositionId(), true);
    }
    return 0;
}

// With a group, the row is written only if the group's link is the visibility link; a null group
// writes it in any case. When nothing is pending the call gives 0, so it can be repeated.
uint16_t COVBusComp::WriteMvgVisRecord(COVBusComp* group) {
    if (!m_bVisRecordPending || !m_pVisSqlObj) return 0;
    if (group && (!group->m_pMVLinkDef || group->m_pMVLinkDef->m_name != m_pSqlBCDef->m_visMVLink)) return 0;
    // A row that cannot be written stays pending: the record's next write tries it again, and
    // the record's undo or failure gives it up, so the record never goes in without it.
    if (uint16_t status = m_pVisSqlObj->WriteRecord(nullptr, 1)) return SetStatus(status, m_pVisSqlObj);
    m_bVisRecordPending = 0;
    return 0;
}

// Ends the pending state one way or the other: a nonzero write stores the row, zero undoes it and
// forgets its owner.
uint16_t COVBusComp::SettleVisRecord(int write) {
    if (!m_bVisRecordPending || !m_pVisSqlObj) return 0;
    if (write) return WriteMvgVisRecord(nullptr);
    omguard::ErrorLock lock(*this);
    m_pVisSqlObj->UndoRecord();
    m_bVisRecordPending = 0;
    m_strVisRowOwnerId.clear();
    return 0;
}

// Deletes the row only when id is that of the record it was last made for. The owner is forgotten
// before the delete, so a second call for the same id does nothing. The SQL object has to stand on
// the row before it can delete it.
uint16_t COVBusComp::DropVisibilityRow(const std::string& id) {
    if (!m_pVisSqlObj || id.empty() || m_strVisRowOwnerId != id) return 0;
    m_strVisRowOwnerId.clear();
    int moved = 0;
    uint16_t status = m_pVisSqlObj->PositionOnRec(&m_visRecord, moved);
    if (!status) status = m_pVisSqlObj->DeleteRecord(&m_visRecord, 1);
    return status ? SetStatus(status, m_pVisSqlObj) : 0;
}

// An empty id, or one with no position found, leaves the name empty and still gives 0. The SQL
// object is set up on the first call, with only the name field activated, and used again after
// that.
uint16_t COVBusComp::PositionName(const std::string& id, std::string& name) {
    name.clear();
    if (!m_pPositionSqlObj) {
        if (uint16_t status = RegAuxSqlObj(OVSTR_POSITION_LINK, m_pPositionSqlObj)) return status;
        m_pPositionSqlObj->DeactivateFields(0);
        if (uint16_t status = m_pPositionSqlObj->ActivateField(OVSTR_POSITION_NAME_FIELD, 0))
            return SetStatus(status, m_pPositionSqlObj);
    }
    COVSqlObj* obj = m_pPositionSqlObj;
    if (id.empty()) return 0;
    // FieldDataToSearch changes the string it is given, so it works on a copy and the caller's id
    // stays intact.
    std::string literal = id;
    if (!FieldDataToSearch(literal)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    uint16_t status = obj->SetSearchSpec(SearchFieldRef(GetLocalString(OVSTR_ID_FIELD)) + " = " + literal);
    if (!status) status = obj->Execute(0, 0, 1);
    if (status) return SetStatus(status, obj);
    COVRecord row;
    // A nonzero status from Home is taken as no such position, so its message is cleared.
    if (obj->Home(&row)) {
        obj->ClearErrorMsg();
        return 0;
    }
    if (uint16_t read = obj->FieldValue(&row, GetLocalString(OVSTR_POSITION_NAME_FIELD), name)) return SetStatus(read, obj);
    return 0;
}

// Records a change of primary as an activity that names both positions. The names are read first,
// so a failure there leaves no activity begun.
uint16_t COVBusComp::WritePrimaryChangeRecord(const std::string& oldId, const std::string& newId) {
    omguard::LongOp longOp(*this);
    std::string oldName, newName;
    if (uint16_t status = PositionName(oldId, oldName)) return status;
    if (uint16_t status = PositionName(newId, newName)) return status;
    COVBusComp* activity = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(GetLocalString(OVSTR_ACTIVITY_BC).c_str(), activity)) {
        if (status != OVMSG_BC_NOT_IN_BO) return SetStatus(status, m_pBusObj);
        // A business object without activities keeps no record of the change.
        m_pBusObj->ClearErrorMsg();
        return SetStatus(0, nullptr);
    }
    std::string description = GetLocalString(OVSTR_PRIMARY_CHANGE_TEXT);
    // Each marker is replaced once, where it is first found, and 2 is its length. With "East" and
    // "West", the text "%1 to %2" becomes "East to West". A text without a marker is left as it
    // is.
    for (const auto& [marker, name] : {std::pair<const char*, const std::string&>{"%1", oldName}, {"%2", newName}})
        if (size_t at = description.find(marker); at != std::string::npos) description.replace(at, 2, name);
    COVDate today;
    today.SetToToday();
    std::string date;
    today.GetAsString(date);
    // From here each step runs only if those before it succeeded, so the first failure falls
    // through to the single Release below.
    uint16_t status = activity->IsExecuted() ? 0 : activity->Execute(1, 1, 0);
    if (!status) status = activity->NewRecord(0, 0, nullptr);
    if (!status)
        status = activity->SetFieldValue(GetLocalString(OVSTR_ACTIVITY_TYPE_FIELD).c_str(),
                                         GetLocalString(OVSTR_PRIMARY_CHANGE_TYPE).c_str(), 1, 0);
    if (!status)
        status = activity->SetFieldValue(GetLocalString(OVSTR_ACTIVITY_DESCRIPTION_FIELD).c_str(), description.c_str(), 0, 0);
    if (!status) status = activity->SetFieldValue(GetLocalString(OVSTR_ACTIVITY_PLANNED_FIELD).c_str(), date.c_str(), 0, 0);
    if (!status) status = activity->WriteRecord();
    // The messages are taken from the activity, so this has to come before its Release.
    if (status) SetStatus(status, activity);
    activity->Release();
    return status ? status : SetStatus(0, nullptr);
}
