/*
 * Guards and records changes to a hierarchy of positions. Insert, delete and update questions are
 * first tested against a lock taken from the model's credentials flag, then passed to the base
 * class. Writes and deletes run inside OVRelTableChange with the base operation as a callback,
 * except when the component is reached through an intersection table, where the base operation
 * runs alone.
 */
#include "plugins/appbase/bc_position.h"

#include <string>

#include "datamgr/repository/bo_def.h"
#include "objmgr/model/model.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/rel_table.h"

OV_IMPLEMENT_DYNCREATE(COVBCPosition, COVBusComp)

namespace {

// The reporting component. The text the relation builder's table gives for it (25409) names the
// position component in the common table, so the name is the application's own.
constexpr const char* kPositionRptBC = "Position Reporting";
// Used by CanUpdate only when the local string for the field's name is empty.
constexpr const char* kParentNameField = "Parent Position Name";

// Shared by single changes and the full rebuild, so both address the same tables. Unlike the node
// names, selfRecords is 0 here.
OVRelTableNames PositionNames(const COVBusComp& bc) {
    OVRelTableNames names;
    names.hierarchyBC = bc.GetLocalString(OVSTR_APP_POSITION_BC);
    names.firstField = bc.GetLocalString(OVSTR_APP_POSITION_FIELD);
    names.parentField = bc.GetLocalString(OVSTR_APP_POSITION_PARENT);
    names.relationBC = kPositionRptBC;
    names.updFirst = names.firstField;
    names.updSecond = names.parentField;
    names.updSearch1 = bc.GetLocalString(OVSTR_APP_POSITION_SEARCH1);
    names.updSearch2 = bc.GetLocalString(OVSTR_APP_POSITION_SEARCH2);
    names.updSearch3 = bc.GetLocalString(OVSTR_APP_POSITION_SEARCH3);
    names.updRelationBC = kPositionRptBC;
    names.updHierarchyBC = names.hierarchyBC;
    names.selfRecords = 0;
    names.parentFieldOfRecord = names.parentField;
    return names;
}

}  // namespace

// Without a model the hierarchy counts as unlocked.
int COVBCPosition::IsHierarchyLocked() const { return m_pModel && m_pModel->GetCredentialsFlag() ? 1 : 0; }

// True when the link to the parent component names an intersection table. With no link, link stays
// null and the answer is 0.
int COVBCPosition::IsReachedThroughInterTable() {
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    return link && !link->m_interTable.empty() ? 1 : 0;
}

int COVBCPosition::CanInsert(int strict) { return IsHierarchyLocked() ? 0 : COVBusComp::CanInsert(strict); }

// The lock does not stop a delete through an intersection table, which SqlDeleteRecord passes to
// the base without touching the reporting table.
int COVBCPosition::CanDelete() {
    if (IsHierarchyLocked() && !IsReachedThroughInterTable()) return 0;
    return COVBusComp::CanDelete();
}

int COVBCPosition::CanUpdate(const char* field) {
    std::string parentName = GetLocalString(OVSTR_APP_POSITION_PARENT_NAME);
    if (parentName.empty()) parentName = kParentNameField;
    // Only the parent's name is closed by the lock, since changing it would move the position;
    // other fields stay open to the base class's decision.
    if (IsHierarchyLocked() && field && parentName == field) return 0;
    return COVBusComp::CanUpdate(field);
}

uint16_t COVBCPosition::SqlSetFieldValue(const char* field, const char* value) {
    // A position cannot be its own parent: for the record with Id "P1", setting the parent to "P1"
    // fails before anything is stored. A null value skips the comparison, so the parent can be
    // cleared.
    if (field && GetLocalString(OVSTR_APP_POSITION_PARENT) == field) {
        std::string id;
        if (uint16_t status = GetIdValue(id)) return status;
        if (value && id == value) return Fail(OVMSG_APP_OWN_PARENT);
    }
    return COVBusComp::SqlSetFieldValue(field, value);
}

uint16_t COVBCPosition::SqlWriteRecord() {
    // A row reached through an intersection table, or no active row, leaves the reporting table
    // alone.
    if (IsReachedThroughInterTable() || !HasActiveRecord()) return COVBusComp::SqlWriteRecord();
    COVRecord* record = GetRowCache()[static_cast<size_t>(m_nActiveRow)];
    return OVRelTableChange(*this, m_pModel, m_pSqlObj, record, m_bNewRecordPending ? 0 : 1, PositionNames(*this),
                            [this] { return COVBusComp::SqlWriteRecord(); });
}

uint16_t COVBCPosition::SqlDeleteRecord(COVRecord* record) {
    if (IsReachedThroughInterTable()) return COVBusComp::SqlDeleteRecord(record);
    // The 2 marks a delete; a write passes 0 for a new record and 1 for an update.
    return OVRelTableChange(*this, m_pModel, m_pSqlObj, record, 2, PositionNames(*this),
                            [this, record] { return COVBusComp::SqlDeleteRecord(record); });
}

uint16_t COVBCPosition::GenRptRelTable() {
    const OVRelTableNames names = PositionNames(*this);
    if (uint16_t status = m_pModel->GenPosRptRelTable(names.hierarchyBC, names.firstField, names.parentField,
                                                     names.relationBC, names.selfRecords))
        return SetStatus(status, m_pModel);
    return SetStatus(0, nullptr);
}
