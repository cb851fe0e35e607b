// The permission rules of a business component: whether it may insert, update, delete,
// associate, merge, sort and query, and whether one field may be changed. A rule that cannot
// read what it needs refuses: a failure never grants a right.
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

namespace {

// The value of a field of the current record equals expected; a failed read is no match.
bool FieldIs(COVBusComp& bc, const std::string& field, const std::string& expected, bool& failed) {
    std::string value;
    // Written on every call, so the caller can tell an unreadable field from a mismatch: CanDelete
    // goes on to its next owner field after a mismatch but refuses at once after a failure.
    failed = bc.FieldValue(field, value) != 0;
    return !failed && value == expected;
}

}  // namespace

int COVBusComp::LinkFlag(int COVLinkDef::*flag) {
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    return link && link->*flag ? 1 : 0;
}

// The parent is asked only when the link starts from its id field; a link from another source
// field never raises a veto.
int COVBusComp::HasChildUpdateVeto() {
    if (!m_pParent) return 0;
    std::string source;
    if (!GetLinkSrcFieldName(source) || source != GetLocalString(OVSTR_ID_FIELD)) return 0;
    return m_pParent->IsChildUpdateDisabled(m_strName.c_str()) ? 1 : 0;
}

// The component a pick list serves is its master; in query state the pick list changes nothing.
#define OV_PICK_TARGET_IN_QUERY() (m_pMaster && m_pMaster != this && m_pMaster->IsInQueryState())

int COVBusComp::CanAggregate() { return 0; }
int COVBusComp::CanDeferDelete() { return m_nType != 2; }
int COVBusComp::CanQuery() { return 1; }
int COVBusComp::CanSearch(const char*) { return CanQuery(); }
int COVBusComp::CanSetPredefQuery() { return 1; }
int COVBusComp::IsChildUpdateDisabled(const char*) { return 0; }

int COVBusComp::CanSort(const char* name) {
    COVField* field = nullptr;
    return CanQuery() && GetFieldDef(name ? name : "", field) && field->GetSqlField() && !field->IsCalculated() ? 1 : 0;
}

int COVBusComp::CanAssociate() {
    if (!m_bExecuted || m_pModel->IsReadOnlySession()) return 0;
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    if (!link && !m_pMVLinkDef) return 0;
    if (!m_bAdminMode && IsParentReadOnlyFieldSet()) return 0;
    if (HasChildUpdateVeto()) return 0;
    if (!m_bAdminMode && LinkFlag(&COVLinkDef::m_bNoAssociate)) return 0;
    if (m_nType == 2) return !m_bNoInsertMark && m_pMaster && m_pMaster->CanUpdate(1) ? 1 : 0;
    return 1;
}

// A strict call asks about this moment: it adds the parent's read-only field, the insert mark, the
// manager check, the executed state and the parent's veto. A non-strict call leaves those out.
int COVBusComp::CanInsert(int strict) {
    if (m_pModel->IsReadOnlySession()) return 0;
    if (strict && !m_bAdminMode && IsParentReadOnlyFieldSet()) return 0;
    if (m_nType == 1)
        return (m_pPickListDef && m_pPickListDef->m_noInsert) || OV_PICK_TARGET_IN_QUERY() ? 0 : 1;
    // A non-strict question is satisfied by a master that could itself take a new record, even if
    // it cannot be updated now. The test against this keeps a component that is its own master
    // from calling itself without end.
    if (m_nType == 2 && m_pMaster && m_pMaster != this &&
        !(m_pMaster->CanUpdate(strict) || (!strict && m_pMaster->CanInsert(0))))
        return 0;
    if (strict) {
        if (m_nType == 2 && m_bNoInsertMark) return 0;
        if (m_nViewMode == 1) {
            int manager = 0;
            if (m_pModel->IsManagerPosition(GetPositionId(), manager) || !manager) {
                m_pModel->ClearErrorMsg();
                return 0;
            }
        }
        if (!m_bExecuted || HasChildUpdateVeto()) return 0;
    }
    if (LinkFlag(&COVLinkDef::m_bNoInsert)) return 0;
    // Admin mode lifts the component's own flag but not the link's flag tested just before.
    if (!m_bAdminMode && m_pSqlBCDef->m_bNoInsert) return 0;
    return 1;
}

int COVBusComp::CanUpdate(int strict) {
    // CheckActiveRow returns a nonzero status when it fails, hence the clearing of its message; a
    // non-strict call skips it and so needs no current row.
    if ((strict && CheckActiveRow()) || m_pModel->IsReadOnlySession()) {
        ClearErrorMsg();
        return 0;
    }
    // Comes before every flag below so that a record still being entered can be completed even
    // where m_bNoUpdate is set.
    if (m_bNewRecordPending) return 1;
    if (strict && !m_bAdminMode && (IsBCReadOnlyFieldSet() || IsParentReadOnlyFieldSet())) return 0;
    if (m_nType == 1)
        return (m_pPickListDef && m_pPickListDef->m_noUpdate) || OV_PICK_TARGET_IN_QUERY() ? 0 : 1;
    if (strict && HasChildUpdateVeto()) return 0;
    if (LinkFlag(&COVLinkDef::m_bNoUpdate)) return 0;
    if (!m_bAdminMode && m_pSqlBCDef->m_bNoUpdate) return 0;
    if (m_nType == 2 && m_pMaster && m_pMaster != this) return m_pMaster->CanUpdate(strict);
    return 1;
}

int COVBusComp::CanDelete() {
    if (!m_bExecuted || CheckActiveRow() || m_pModel->IsReadOnlySession()) {
        ClearErrorMsg();
        return 0;
    }
    if (m_bNewRecordPending) return 1;
    if (!m_bAdminMode && (IsBCReadOnlyFieldSet() || IsParentReadOnlyFieldSet())) return 0;
    if (m_nType == 1)
        return (m_pPickListDef && m_pPickListDef->m_noDelete) || OV_PICK_TARGET_IN_QUERY() ? 0 : 1;
    if (m_nType == 2 && m_pMaster && m_pMaster != this && !m_pMaster->CanUpdate(1)) return 0;
    if (HasChildUpdateVeto()) return 0;
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    const bool interTable = link && !link->m_interTable.empty();
    // Over an intersection table without the child-delete flag a delete removes the association only.
    const bool associationOnly = interTable && !link->m_bInterChildDelete;
    // Admin mode overrides the link's flag only for a removal of the association. With an
    // intersection table and m_bInterChildDelete off, an administrator passes; with that flag on,
    // or with no such table, m_bNoDelete refuses even then.
    if (link && link->m_bNoDelete && !(m_bAdminMode && associationOnly)) return 0;
    if (!m_bAdminMode && m_pSqlBCDef->m_bNoDelete && !interTable) return 0;
    if (m_bAdminMode || !m_pSqlBCDef->m_bOwnerDelete || associationOnly) return 1;
    // Owner delete: one of the named owner fields must hold the user's login or position.
    const COVSqlBCDef& def = *m_pSqlBCDef;
    // Records whether the definition names an owner field at all: if none is named, nothing can be
    // compared and the last line allows the delete; if some are named and none matched, it
    // refuses.
    bool named = false;
    bool failed = false;
    if (!def.m_ownerField.empty()) {
        named = true;
        if (FieldIs(*this, def.m_ownerField, GetLoginId(), failed)) return 1;
        if (failed) return 0;
    }
    if (!def.m_positionField.empty()) {
        named = true;
        if (FieldIs(*this, def.m_positionField, GetPositionId(), failed)) return 1;
        if (failed) return 0;
    }
    if (!def.m_visMVLink.empty()) {
        named = true;
        COVMVLinkDef* visLink = nullptr;
        // A link that is named but cannot be resolved to a primary id field refuses, rather than
        // being skipped as if it were not named.
        if (!def.GetMVLinkDef(def.m_visMVLink, visLink) || !visLink || visLink->m_primaryIdField.empty()) return 0;
        if (FieldIs(*this, visLink->m_primaryIdField, GetPositionId(), failed)) return 1;
        if (failed) return 0;
    }
    return named ? 0 : 1;
}

uint16_t COVBusComp::VerifyCanDelete(int& can) {
    can = CanDelete();
    return can ? SetStatus(0, nullptr) : Fail(OVMSG_CANNOT_DELETE);
}

// Merging is held to both the delete and the update rules: the no-delete and no-merge flags are
// read here, and the strict CanUpdate at the end covers the active row. In type 1 the pick list's
// flags replace the component's, and admin mode does not lift them.
int COVBusComp::CanMergeRecords() {
    if (m_pModel->IsReadOnlySession() || m_bCachedUpdMode) return 0;
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    if (link && !link->m_interTable.empty()) return 0;
    if (m_nType == 1) {
        if ((m_pPickListDef && (m_pPickListDef->m_noDelete || m_pPickListDef->m_noMerge)) || OV_PICK_TARGET_IN_QUERY())
            return 0;
    } else if (!m_bAdminMode && (m_pSqlBCDef->m_bNoDelete || m_pSqlBCDef->m_bNoMerge)) {
        return 0;
    }
    return CanUpdate(1);
}

int COVBusComp::CanUpdate(const char* name) {
    const std::string field = name ? name : "";
    if (m_pModel->IsReadOnlySession()) return 0;
    // CanUpdate(1) already accepts a pending record, so the second half counts only when the
    // active row check has failed.
    if (!CanUpdate(1) && !(CanInsert(1) && m_bNewRecordPending)) return 0;
    if (!m_bAdminMode && IsFieldReadOnlyFieldSet(field)) return 0;
    COVField* def = nullptr;
    if (!GetFieldDef(field, def) || def->IsReadOnly()) return 0;
    const COVSqlBCDef& bcDef = *m_pSqlBCDef;
    // The row status field may change only while it holds the yes flag, and the first configured
    // identity alone decides: person, else position, else owner. Unlike in CanDelete, a mismatch
    // does not lead on to the next one.
    if (!bcDef.m_rowStatusField.empty() && field == bcDef.m_rowStatusField) {
        bool failed = false;
        if (!FieldIs(*this, field, GetLocalString(OVSTR_FLAG_YES), failed)) return 0;
        if (!bcDef.m_visMVLink.empty() && !bcDef.m_personField.empty())
            return FieldIs(*this, bcDef.m_personField, GetLoginName(), failed) ? 1 : 0;
        if (!bcDef.m_positionField.empty())
            return FieldIs(*this, bcDef.m_positionField, GetPositionId(), failed) ? 1 : 0;
        if (!bcDef.m_ownerField.empty()) return FieldIs(*this, bcDef.m_ownerField, GetLoginId(), failed) ? 1 : 0;
    }
    if (m_nType == 2 && m_pMVLinkDef && m_pMaster && m_pMaster != this && field == GetLocalString(OVSTR_PRIMARY_FLAG_FIELD))
        return m_pMaster->CanSetPrimary(m_pMVLinkDef->m_name.c_str()) ? 1 : 0;
    return 1;
}

#undef OV_PICK_TARGET_IN_QUERY
