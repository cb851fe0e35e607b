// Multi-value groups of a business component: the group's component of a multi-value field, its
// positioning on the master's primary, invalidation, primaries set over the visibility link, the
// association list, associations and the typed value of a pick-associated multi-value field.
#include <string>

#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/buscomp/undo.h"

namespace {

using omguard::ErrorLock;
using omguard::LongOp;

// OnPrimarySet writes these flag fields on the master record and passes over those that the
// component does not define.
constexpr const char* kManualFlagField = "Primary Assignment Manual Flag";
constexpr const char* kSystemFlagField = "Primary Assignment System Flag";
constexpr const char* kDenormFlagField = "Primary Assignment Denorm Flag";
constexpr const char* kSetPrimaryModeProperty = "MVG Set Primary Mode";

// A link that names no source field starts from the master's row id. The reference returned
// belongs to the link or to a static string, so it outlives the call.
const std::string& SourceFieldOf(const COVMVLinkDef& link) {
    static const std::string id = "Id";
    return link.m_sourceField.empty() ? id : link.m_sourceField;
}

// These statuses mean that there is no row to move to. Callers use the test to tell an empty or
// exhausted group from a real failure.
bool IsEndOfGroup(uint16_t status) {
    return status == OVMSG_NO_ROWS || status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_PRIOR_ROW;
}

}  // namespace

// --- The group of a multi-value field -----------------------------------------------------------------

uint16_t COVBusComp::GetMVGName(const char* fieldName, std::string& name) {
    // The return value is a yes or no, not a status: 1 with the link name, or 0 for a null,
    // unknown or single-valued field. In the definition of a multi-valued field, m_tableName holds
    // the link and m_colName the field in the group.
    name.clear();
    COVField* field = nullptr;
    if (!fieldName || !GetFieldDef(fieldName, field) || !field->GetSqlField()) return 0;
    const COVSqlFieldDef* def = field->GetSqlField()->GetDef();
    if (!def->m_bMultiValued) return 0;
    name = def->m_tableName;
    return 1;
}

// Gives the group component behind a multi-valued field. There is one per link name, kept in
// m_mapMvgBusComps, so fields over the same link share a component and its position. A nonzero
// position also puts it on the row that belongs to the active record; on failure the group is
// null.
uint16_t COVBusComp::GetMvgBusComp(const char* fieldName, COVBusComp*& group, int position) {
    group = nullptr;
    if (uint16_t status = CheckActiveRow()) return status;
    std::string linkName;
    if (!GetMVGName(fieldName, linkName)) return Fail(OVMSG_NOT_MULTI_VALUED);
    // The SQL object is put on the active row's record first, because the source value and primary
    // id read further down must come from that row.
    if (uint16_t status = SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)])) return status;
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(fieldName, field)) return status;
    const std::string destField = field->GetSqlField()->GetDef()->m_colName;

    COVBusComp* found = nullptr;
    // The field in the group may itself be multi-valued. The group's own row then selects a
    // further group, so positioning is forced on below even if the caller did not ask for it.
    auto destIsMultiValued = [&](COVBusComp* g) {
        COVField* dest = nullptr;
        return g->GetFieldDef(destField, dest) && dest->GetSqlField() && dest->GetSqlField()->GetDef()->m_bMultiValued;
    };
    if (auto it = m_mapMvgBusComps.find(linkName); it != m_mapMvgBusComps.end()) {
        found = it->second;
        // A forward-only group is queried anew on each request. Marking it as positioned skips the
        // write of a pending record just below.
        if (found->m_bForwardOnly) {
            if (uint16_t status = found->Execute(0, 0, 0)) return SetStatus(status, found);
            found->m_bGroupPositioned = 1;
        }
        if (destIsMultiValued(found)) position = 1;
        // A group that was invalidated may still hold a pending record; it is written before the
        // positioning can query the group again and move it away.
        if (!found->m_bGroupPositioned)
            if (uint16_t status = found->WriteRecord()) return SetStatus(status, found);
        if (position)
            if (uint16_t status = found->InitMvgPosition(1)) return SetStatus(status, found);
    } else {
        COVSqlObj* sqlObj = nullptr;
        if (uint16_t status = m_pSqlObj->GetMvgSqlObj(linkName, sqlObj, 0)) return SetStatus(status, m_pSqlObj);
        COVMVLinkDef* link = nullptr;
        if (uint16_t status = m_pSqlObj->GetMVLinkDef(linkName, link)) return SetStatus(status, m_pSqlObj);
        // Kind 2 marks a group component, the value that InitMvgPosition and the association
        // methods test. It is built on the SQL object that the master's SQL object supplies for
        // the link.
        m_pModel->ConstructBusComp(sqlObj->GetBCDef(), m_pBusObj, found, 2, sqlObj);
        if (!found) {
            std::string busObjName;
            if (m_pBusObj) m_pBusObj->GetName(busObjName);
            return Fail(OVMSG_BC_NOT_CREATED, {link->m_destBusComp, busObjName});
        }
        // Link and master must be set before InitMvgPosition, which returns at once without them.
        // The group enters the map before it is positioned, so if that fails the next call finds
        // this component instead of building another.
        found->m_pMVLinkDef = link;
        found->m_pMaster = this;
        found->m_pParent = this;
        found->m_bGroupPositioned = 0;
        m_mapMvgBusComps[linkName] = found;
        // Activated before the first query of the group, so that the query reads these fields.
        for (const std::string& name : found->m_arrInternalFields) found->SqlActivateField(name.c_str());
        if (destIsMultiValued(found)) position = 1;
        if (position)
            if (uint16_t status = found->InitMvgPosition(1)) return SetStatus(status, found);
    }

    std::string masterId;
    if (uint16_t status = GetIdValue(masterId)) return status;
    // The master's SQL object records which group row is active for this master row; a group
    // without a current record is recorded with an empty id.
    if (position) {
        std::string groupId;
        if (found->HasCurrentRecord())
            if (uint16_t status = found->GetIdValue(groupId)) return SetStatus(status, found);
        if (uint16_t status = m_pSqlObj->SetMvgActive(masterId, linkName, groupId.c_str()))
            return SetStatus(status, m_pSqlObj);
    }
    // Follows a multi-valued destination one level further. If a field leads over link A to a
    // field that leads over link B, the caller receives the group of B, chosen by the current row
    // of A; without such a row there is nothing to follow.
    if (destIsMultiValued(found)) {
        if (!found->HasCurrentRecord()) {
            COVField* dest = nullptr;
            found->GetFieldDef(destField, dest);
            return Fail(OVMSG_GROUP_NO_ROW, {dest->GetErrorName(), linkName});
        }
        COVBusComp* nested = nullptr;
        if (uint16_t status = found->GetMvgBusComp(destField.c_str(), nested, position)) return SetStatus(status, found);
        found = nested;
    }
    // Set on every request, so that a group built earlier takes on the master's present admin
    // mode.
    found->SetAdminMode(m_bAdminMode);
    group = found;
    ClearErrorMsg();
    return 0;
}

// Puts a group on the row that belongs to its master's current record: the row recorded as active,
// else the primary, else the first. Components that are not the group of another component return
// 0 untouched. With keepNotify at 0, observers hear nothing of the moves.
uint16_t COVBusComp::InitMvgPosition(int keepNotify) {
    if (m_nType != 2 || !m_pMVLinkDef || !m_pMaster || m_pMaster == this) return 0;
    COVBusComp* master = m_pMaster;
    std::string source;
    if (uint16_t status = master->FieldValue(SourceFieldOf(*m_pMVLinkDef), source)) return SetStatus(status, master);
    std::string masterId;
    if (uint16_t status = master->GetIdValue(masterId)) return SetStatus(status, master);
    // The position holds for one master row and one source value. Master 1-5 with source 1-9 gives
    // "1-5", a newline and "1-9"; a change in either part makes the key differ and the group is
    // queried again.
    const std::string positionedFor = masterId + "\n" + source;
    if (m_bGroupPositioned && m_bExecuted && m_strMvgSourceValue == positionedFor) return 0;

    if (uint16_t status = master->WriteMvgVisRecord(this)) return SetStatus(status, master);
    // Resets the flag on every way out. While it is set, OnGroupRowChanged records the active row
    // but does not notify the master of moves that are part of the positioning.
    struct Positioning {
        int& flag;
        ~Positioning() { flag = 0; }
    } positioning{m_bMvgPositioning};
    m_bMvgPositioning = 1;
    // The rows were discarded at most once: a second time the status is returned.
    for (int restart = 0;; ++restart) {
        const int notifyWasOn = IsNotifyEnabled();
        if (!keepNotify && notifyWasOn) DisableNotify();
        // Each pass of the loop reads and changes the notification state anew, so this must run
        // before every exit and before a restart.
        auto restore = [&] {
            if (!keepNotify && notifyWasOn) EnableNotify();
        };
        uint16_t status = 0;
        // Rows already read for the same master and source are used again; only the position
        // within them is worked out anew.
        if (!m_bExecuted || m_strMvgSourceValue != positionedFor) status = Execute(0, 0, 0);
        if (status) {
            restore();
            return status;
        }
        // The old rows and active row are dropped first, so that a record of the previous position
        // cannot pass for the result if no row is found.
        EmptyWorkSet();
        m_nActiveRow = -1;
        // With an empty source value no row can belong to the master. The group counts as
        // positioned but has no record, and the insert mark makes AddAssociation refuse until
        // there is a source.
        if (source.empty()) {
            m_bNoInsertMark = 1;
            if (IsNotifyEnabled()) {
                OnActiveRowChanged();
                status = EventChangeRecord();
            }
            restore();
            if (status) return status;
            break;
        }
        m_bNoInsertMark = 0;
        status = m_pSqlObj->ValidateMvgState();
        if (status) {
            restore();
            return SetStatus(status, m_pSqlObj);
        }
        int recorded = 0;
        std::string id;
        if ((status = master->m_pSqlObj->GetMVGActiveStatus(nullptr, m_pMVLinkDef->m_name, recorded, id))) {
            restore();
            return SetStatus(status, master->m_pSqlObj);
        }
        // A recorded active row wins, as when the user had moved within the group. Without one the
        // primary is taken: from the visibility rule if this is the visibility link and the rule
        // is in use, otherwise from the master's primary-id field. A primary that cannot be read
        // counts as none.
        if (!recorded || id.empty()) {
            id.clear();
            if (!m_pMVLinkDef->m_primaryIdField.empty()) {
                if (master->m_pSqlBCDef->m_visMVLink == m_pMVLinkDef->m_name && master->m_pSqlObj->UseVisibilityRule())
                    master->SqlGetMvgVisibilityId(id);
                else if (uint16_t read = master->FieldValue(m_pMVLinkDef->m_primaryIdField, id))
                    id.clear(), master->ClearErrorMsg(), (void)read;
            }
        }
        // An id that is not among the rows is no failure: with primary 1-7 missing from the group,
        // Home chooses the first row. Discarded rows are left out of this, since they must be
        // queried again before any move.
        status = id.empty() ? OVMSG_POSITION_NOT_FOUND : PositionById(id, 0);
        if (status != OVMSG_ROWS_DISCARDED && (status || !HasCurrentRecord())) status = Home();
        restore();
        if (status == OVMSG_ROWS_DISCARDED && restart == 0) {
            if ((status = Execute(0, 0, 1))) return status;
            continue;
        }
        // An empty group counts as positioned, without a current record; other statuses go to the
        // caller.
        if (status && !IsEndOfGroup(status)) return status;
        break;
    }
    m_strMvgSourceValue = positionedFor;
    m_bGroupPositioned = 1;
    ClearErrorMsg();
    return 0;
}

// Runs no query: the group is marked so that its next positioning reads the rows again. The
// component stays in the map, so pointers to it remain usable. A group that has not been asked for
// yet has nothing to mark.
uint16_t COVBusComp::InvalidateMvgBusComp(const std::string& linkName) {
    COVMVLinkDef* link = nullptr;
    if (uint16_t status = m_pSqlObj->GetMVLinkDef(linkName, link)) return SetStatus(status, m_pSqlObj);
    if (auto it = m_mapMvgBusComps.find(linkName); it != m_mapMvgBusComps.end()) {
        it->second->SetExecuted(0);
        it->second->m_bGroupPositioned = 0;
        it->second->m_strMvgSourceValue.clear();
    }
    return 0;
}

uint16_t COVBusComp::InvalidateMvgBusComps() {
    // InvalidateMvgBusComp looks up entries but adds and removes none, on which this walk over the
    // same map relies.
    for (auto& [name, group] : m_mapMvgBusComps)
        if (uint16_t status = InvalidateMvgBusComp(name)) return status;
    return 0;
}

// --- Primaries ---------------------------------------------------------------------------------------------

int COVBusComp::CanSetPrimary(const char* mvLinkName) {
    // Only the visibility link is restricted. For it, view mode 1, admin mode or the user property
    // set to "all" allows the change; otherwise IsSetPrimaryRestricted decides.
    const std::string link = mvLinkName ? mvLinkName : "";
    if (link != m_pSqlBCDef->m_visMVLink) return 1;
    if (m_nViewMode == 1 || m_bAdminMode) return 1;
    std::string mode;
    if (GetUserProperty(kSetPrimaryModeProperty, mode)) {
        // Lowers the letters A to Z whatever the locale, so that "ALL" and "All" both match.
        for (char& c : mode) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (mode == "all") return 1;
    }
    return IsSetPrimaryRestricted(link) ? 0 : 1;
}

// Runs on the master after SqlSetGroupPrimary has set the flag in the group. For the visibility
// link it marks the primary as chosen by hand; for other links it does nothing.
uint16_t COVBusComp::OnPrimarySet(const char* mvLinkName, std::string& oldId, std::string& newId) {
    const std::string link = mvLinkName ? mvLinkName : "";
    if (m_pSqlBCDef->m_visMVLink.empty() || link != m_pSqlBCDef->m_visMVLink) return 0;
    COVField* field = nullptr;
    auto setFlag = [&](const std::string& name, const std::string& value) -> uint16_t {
        // A component need not define these fields; a missing one is passed over and does not fail
        // the change.
        if (!GetFieldDef(name, field)) return 0;
        return SetFieldValue(name.c_str(), value.c_str(), 1, 1);
    };
    if (uint16_t status = setFlag(GetLocalString(OVSTR_PRIMARY_SOURCE_FIELD), GetLocalString(OVSTR_PRIMARY_SOURCE_MANUAL)))
        return status;
    if (uint16_t status = setFlag(kManualFlagField, GetLocalString(OVSTR_FLAG_YES))) return status;
    // Choosing the same primary again, 1-7 over 1-7, marks it as manual but leaves these two flags
    // as they are.
    if (oldId != newId) {
        if (uint16_t status = setFlag(kSystemFlagField, GetLocalString(OVSTR_FLAG_NO))) return status;
        if (uint16_t status = setFlag(kDenormFlagField, GetLocalString(OVSTR_FLAG_NO))) return status;
    }
    if (!m_pSqlBCDef->m_bHandoverRecords || newId.empty()) return 0;
    return WritePrimaryChangeRecord(oldId, newId);
}

// --- Associations ------------------------------------------------------------------------------------------

uint16_t COVBusComp::SqlCreateAssocList(COVSqlBCDef* def, COVBusObj* busObj) {
    // The list is stored in m_pAssocList only once its creation has succeeded, so a later request
    // tries again. Its error is copied before Release, after which the list may no longer exist.
    auto* list = new COVAssocList(this);
    if (uint16_t status = list->SqlCreate(def, busObj, 3, nullptr)) {
        SetStatus(status, list);
        list->Release();
        return status;
    }
    m_pAssocList = list;
    return 0;
}

// One list is made on the first request and then shared by later callers. A caller that wants no
// leftovers of an earlier search passes reset, which empties the specification and marks the list
// as not executed.
uint16_t COVBusComp::GetAssocList(COVAssocList*& list, int reset) {
    list = nullptr;
    if (!CanAssociate() || !SqlHasAssocList()) return Fail(OVMSG_CANNOT_ASSOCIATE);
    if (m_pAssocList) {
        if (reset) {
            std::string spec;
            m_pAssocList->GetSearchSpec(spec);
            if (!spec.empty()) m_pAssocList->SetSearchSpec("");
            m_pAssocList->SetExecuted(0);
        }
    } else if (SqlCreateAssocList(m_pSqlBCDef, m_pBusObj)) {
        return Fail(OVMSG_ASSOC_LIST_FAILED);
    }
    // Runs on every request, not just on creation, so that the list's active fields follow those
    // of the component.
    if (uint16_t status = OnGetAssocList(m_pAssocList)) return status;
    list = m_pAssocList;
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::OnGetAssocList(COVAssocList* list) {
    // The set of active fields is rebuilt from nothing, as fields may have been deactivated on the
    // component since the last request. The internal fields come on in any case.
    list->SqlDeactivateFields();
    for (const auto& [name, field] : m_mapFields)
        if (!field->GetSqlField() || !field->GetSqlField()->IsInactive(4)) list->SqlActivateField(name.c_str());
    for (const std::string& name : m_arrInternalFields) list->SqlActivateField(name.c_str());
    list->ClearErrorMsg();
    return 0;
}

// Links the current record of the association list to this component's parent by inserting a row.
// The master and pending records are written first and the pre-event can still refuse; once the
// row exists, a failure in a later step deletes it again.
uint16_t COVBusComp::AddAssociation(int before) {
    if (uint16_t status = CheckExecuted()) return status;
    // The new row refers to the master record, so the master is saved first, unless it already has
    // a commit pending.
    if (m_nType == 2 && m_pMaster && m_pMaster != this && !m_pMaster->IsCommitPending())
        if (uint16_t status = m_pMaster->UpdateRecord()) return SetStatus(status, m_pMaster);
    if (!m_pAssocList) return Fail(OVMSG_CANNOT_ASSOCIATE);
    COVUndoRecording undo(*this, [&] { return new COVUndoAssoc(this, m_pAssocList, before); });
    if (uint16_t status = WriteChildRecs()) return status;
    // The writes above may have moved the SQL object, so it is put back on the active row, next to
    // which the new one is placed.
    if (HasCurrentRecord() && !m_bForwardOnly)
        if (uint16_t status = SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)])) return status;
    if (m_bNoInsertMark) return Fail(OVMSG_CANNOT_INSERT);
    if (uint16_t status = EventPreAssociate()) return status;

    COVRecord* associated = nullptr;
    if (m_pAssocList->HasCurrentRecord())
        associated = m_pAssocList->m_arrRowCache[static_cast<size_t>(m_pAssocList->m_nActiveRow)];
    // The association of a parent read from the database: its write checks the parent is there.
    COVBusComp* owner = m_nType == 2 ? m_pMaster : m_pParent;
    m_pSqlObj->SetGuardLinkParent(owner && owner != this && !owner->IsNewRecordPending());
    if (uint16_t status =
            InsertRow(before, [&](COVRecord* record) { return SqlAddAssociation(record, associated, before); }))
        return status;
    NotifyNewRecord(before);
    // The steps depend on each other in this order, and the first failure skips the rest.
    uint16_t status = OnAddAssociation(before);
    if (!status) UpdateLinks(0);
    if (!status) status = EventAssociate();
    if (status) {
        // The deletion may set messages of its own; the lock keeps the one that explains why the
        // association failed.
        ErrorLock lock(*this);
        // The association is written already: taking it back deletes its record, with any change
        // made to it since, whatever the link or a script says of deletes.
        m_bTakingBack = 1;
        DeleteRecord(0);
        m_bTakingBack = 0;
        return status;
    }
    // Written for a master that is not: it goes with the master when that is given up.
    if (m_nType == 2 && m_pMaster && m_pMaster != this && m_pMaster->IsNewRecordPending())
        if (m_pMaster->GetIdValue(m_pMaster->m_strAssocRowOwnerId)) m_pMaster->m_strAssocRowOwnerId.clear();
    // Reached only when every step has succeeded, so an association that was taken back is not
    // committed to the undo record.
    undo.Commit();
    ClearErrorMsg();
    return 0;
}

// Undoes what was written for a new record that is given up. AddAssociation notes the id of an
// unwritten master in m_strAssocRowOwnerId: if that is 1-3, dropping 1-3 also deletes its
// dependent rows, while dropping 1-4 goes no further than the visibility row.
uint16_t COVBusComp::DropNewRecordRows(const std::string& id) {
    if (uint16_t status = DropVisibilityRow(id)) return status;
    if (id.empty() || m_strAssocRowOwnerId != id) return 0;
    // Cleared before the deletion, so that a repeated call for the same id finds nothing left to
    // delete.
    m_strAssocRowOwnerId.clear();
    if (uint16_t status = SqlDeleteDependents(id)) return status;
    return InvalidateMvgBusComps();
}

uint16_t COVBusComp::OnAddAssociation(int) {
    if (uint16_t status = OnActiveRowChanged()) return status;
    if (uint16_t status = EventChangeRecord()) return status;
    return ValidateRelatedMVGs();
}

uint16_t COVBusComp::ValidateRelatedMVGs() {
    // Several links of one master can lead to the same component, so a row added over one may
    // belong in the others too. Those groups are queried again. The guard stops a sibling from
    // starting the same round when its own record is written from here.
    if (m_nType != 2 || m_bRelValidationGuard || !m_pMVLinkDef || !m_pMaster || m_pMaster == this) return 0;
    COVBusComp* master = m_pMaster;
    std::string name;
    COVSqlObj* child = nullptr;
    std::map<std::string, COVSqlObj*>::iterator pos;
    for (int more = master->m_pSqlObj->EnumMvgSqlObjs(1, name, child, pos); more;
         more = master->m_pSqlObj->EnumMvgSqlObjs(0, name, child, pos)) {
        if (name == m_pMVLinkDef->m_name) continue;
        COVMVLinkDef* link = nullptr;
        // A link whose definition cannot be read counts as unrelated; its message is cleared so
        // that it does not remain after a successful association.
        if (master->m_pSqlObj->GetMVLinkDef(name, link) || link->m_destBusComp != m_pMVLinkDef->m_destBusComp) {
            master->m_pSqlObj->ClearErrorMsg();
            continue;
        }
        std::string fieldName, linkOfField;
        COVField* field = nullptr;
        bool found = false;
        // GetMvgBusComp is asked by field and not by link, so some field of the master that uses
        // this link must be found. A link without one is left alone.
        for (int first = 1; master->EnumFields(first, fieldName, field); first = 0)
            if (master->GetMVGName(fieldName.c_str(), linkOfField) && linkOfField == name) {
                found = true;
                break;
            }
        if (!found) continue;
        COVBusComp* sibling = nullptr;
        uint16_t status = master->GetMvgBusComp(fieldName.c_str(), sibling, 1);
        if (!status) {
            // The sibling's pending record is written before the new query, which would otherwise
            // read the rows without it.
            sibling->m_bRelValidationGuard = 1;
            status = sibling->WriteRecord();
            sibling->m_bRelValidationGuard = 0;
        }
        if (!status && (status = sibling->m_pSqlObj->Execute(0, 0, 0))) sibling->SetStatus(status, sibling->m_pSqlObj);
        // Invalidating clears the position key, so the second request queries the group and
        // positions it anew instead of returning at once.
        if (!status) status = master->InvalidateMvgBusComp(name);
        if (!status) status = master->GetMvgBusComp(fieldName.c_str(), sibling, 1);
        if (status) return SetStatus(status, master);
        sibling->NotifyNewRecordData();
    }
    return 0;
}

// Turns a value typed into a pick-associated field into an association: finds the one matching
// record in the list, associates it and makes it the primary. A return of 0 with handled at 0
// means that the field is not of this kind and the caller goes on as usual.
uint16_t COVBusComp::ValidateAssocValue(const std::string& fieldName, std::string& value, int& handled) {
    handled = 0;
    if (!IsPickAssocField(fieldName)) return 0;
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(fieldName, field)) return status;
    std::string linkName;
    if (!GetMVGName(fieldName.c_str(), linkName)) return Fail(OVMSG_NOT_MULTI_VALUED);
    COVMVLinkDef* link = nullptr;
    if (uint16_t status = m_pSqlObj->GetMVLinkDef(linkName, link)) return SetStatus(status, m_pSqlObj);
    // Associating needs a link over an intersection table that allows it; otherwise the value is
    // left to the caller.
    if (!link->m_pDestLinkDef || link->m_pDestLinkDef->m_bNoAssociate || link->m_pDestLinkDef->m_interTable.empty())
        return 0;
    const std::string destField = field->GetSqlField()->GetDef()->m_colName;

    LongOp longOp(*this);
    const int notifyWasOn = IsNotifyEnabled();
    COVBusComp* group = nullptr;
    COVAssocList* list = nullptr;
    // Failures leave through here, so notification is back on if it was on at the start. A null
    // source means that the message is already on this component.
    auto fail = [&](uint16_t status, COVObjectBase* source) {
        if (notifyWasOn && !IsNotifyEnabled()) EnableNotify();
        if (source && source != this) SetErrorMsg(status, nullptr, source);
        return status;
    };
    if (uint16_t status = GetMvgBusComp(fieldName.c_str(), group, 1)) return fail(status, nullptr);
    if (uint16_t status = group->GetAssocList(list, 1)) return fail(status, group);
    if (value.empty()) return fail(Fail(OVMSG_ASSOC_EMPTY), nullptr);

    // The primary the new association replaces: read before associating.
    std::string oldPrimary;
    if (!link->m_primaryIdField.empty())
        if (uint16_t status = FieldValue(link->m_primaryIdField, oldPrimary)) return fail(status, nullptr);

    // An empty result is reported as 0, so callers must test HasCurrentRecord to learn whether
    // anything matched.
    auto search = [&](const std::string& literal) -> uint16_t {
        if (uint16_t status = list->SetSearchSpec(destField, literal, 0, 0)) return status;
        if (uint16_t status = list->Execute(0, 0, 0)) return status;
        const uint16_t status = list->Home();
        return IsEndOfGroup(status) ? 0 : status;
    };
    std::string literal = value;
    // The exact value is tried first and a prefix only when that finds nothing. Typing "North"
    // takes the record North even if Northwest exists; typing "Nor" goes on to the prefix search
    // and would match both.
    if (!FieldDataToSearch(literal)) return fail(Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE), nullptr);
    if (uint16_t status = search(literal)) return fail(status, list);
    if (!list->HasCurrentRecord()) {
        literal = value;
        if (!FieldDataToPrefixSearch(literal, GetLocalString(OVSTR_SEARCH_WILDCARD)))
            return fail(Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE), nullptr);
        if (uint16_t status = search(literal)) return fail(status, list);
        if (!list->HasCurrentRecord()) return fail(Fail(OVMSG_ASSOC_NOT_FOUND, {value}), nullptr);
    }
    // A step to a second record that succeeds means more than one match, and the value is refused
    // rather than the first match taken.
    if (list->NextRecord() == 0) return fail(Fail(OVMSG_ASSOC_AMBIGUOUS, {value}), nullptr);
    list->ClearErrorMsg();
    // The look at the next record may have moved the list, so it returns to the match before that
    // is associated.
    if (uint16_t status = list->Home()) return fail(status, list);

    if (uint16_t status = list->AssocCurrentRow(1)) return fail(status, list);
    COVField* flag = nullptr;
    const std::string flagName = GetLocalString(OVSTR_PRIMARY_FLAG_FIELD);
    if (group->GetFieldDef(flagName, flag))
        if (uint16_t status = group->SetFieldValue(flagName.c_str(), GetLocalString(OVSTR_FLAG_YES).c_str(), 0, 0))
            return fail(status, group);
    // The group is now on the new association; its id is needed to compare with the old primary
    // and to come back here after looking at the next record.
    std::string newId;
    if (uint16_t status = group->GetIdValue(newId)) return fail(status, group);
    // Only the primary the new one replaces goes: the record after the new one, when it is that.
    // Its association goes with this record's write (RemoveReplacedAssocs): the primary id that
    // names the new one is pending until then, and an undone or refused change goes back to a
    // primary that is still one of the group's.
    if (!oldPrimary.empty() && oldPrimary != newId) {
        // Observers are not to see the group step to the next record and back.
        if (notifyWasOn) DisableNotify();
        uint16_t status = group->NextRecord();
        std::string nextId;
        if (!status) status = group->GetIdValue(nextId);
        // With old primary 1-2 and new record 1-9, a next record of 1-2 is noted for removal; if
        // the next one is 1-4, nothing is removed and the old primary stays in the group.
        if (!status && nextId == oldPrimary) {
            if (group->CanDelete()) m_arrReplacedAssocs.emplace_back(fieldName, oldPrimary);
            else status = group->Fail(OVMSG_CANNOT_DELETE);
        } else if (IsEndOfGroup(status)) {
            // The new association is the last row, so there is no record after it to replace.
            status = 0;
        }
        if (!status) group->ClearErrorMsg();
        if (!status) status = group->PositionById(newId, 0);
        if (notifyWasOn) EnableNotify();
        if (status) return fail(status, group);
    }
    // The next request for the group then reads its rows with the new association and primary.
    if (uint16_t status = InvalidateMvgBusComp(linkName)) return fail(status, nullptr);
    handled = 1;
    ClearErrorMsg();
    return 0;
}

void COVBusComp::RemoveReplacedAssocs() {
    std::vector<std::pair<std::string, std::string>> replaced;
    // The list is emptied before the work starts, so that a write set off by a deletion below does
    // not find the same entries again.
    replaced.swap(m_arrReplacedAssocs);
    for (const auto& [field, id] : replaced) {
        // The change is written: an association that cannot be removed now stays, one account
        // more in the group, and nothing of the write is undone.
        ErrorLock lock(*this);
        COVBusComp* group = nullptr;
        std::string linkName;
        uint16_t status = GetMvgBusComp(field.c_str(), group, 1);
        if (!status) {
            std::string current;
            // The group returns to the record it was on, unless that is the one being removed.
            group->GetIdValue(current);
            if (!(status = group->PositionById(id, 0))) status = group->DeleteRecord(0);
            if (!current.empty() && current != id) group->PositionById(current, 0);
            group->ClearErrorMsg();
        }
        // Done whether or not the deletion succeeded, so that the group is read again from what is
        // really stored.
        if (GetMVGName(field.c_str(), linkName)) InvalidateMvgBusComp(linkName);
    }
    ClearErrorMsg();
}

// Only the association list associates.
uint16_t COVBusComp::AssocCurrentRow(int) { return Fail(OVMSG_METHOD_UNKNOWN, {"AssocCurrentRow"}); }
uint16_t COVBusComp::AssocSelection(int) { return Fail(OVMSG_METHOD_UNKNOWN, {"AssocSelection"}); }

// --- The bridge's part for groups -------------------------------------------------------------------------

uint16_t COVBusComp::SqlSetGroupPrimary(const char* value) {
    // Writes the primary flag of a group row. Only the Yes value makes the row primary and informs
    // the master; other values are just stored.
    const std::string flag = GetLocalString(OVSTR_PRIMARY_FLAG_FIELD);
    const bool makePrimary = value && GetLocalString(OVSTR_FLAG_YES) == value;
    std::string oldId, newId;
    COVBusComp* master = m_pMaster && m_pMaster != this ? m_pMaster : nullptr;
    if (makePrimary && master && m_pMVLinkDef && !m_pMVLinkDef->m_primaryIdField.empty()) {
        // The old primary id is read before the flag is set, because afterwards the master's field
        // may already name the new row. If the link has no primary-id field both ids stay empty,
        // and OnPrimarySet sees no change of primary.
        if (uint16_t status = master->FieldValue(m_pMVLinkDef->m_primaryIdField, oldId)) return SetStatus(status, master);
        if (uint16_t status = GetIdValue(newId)) return status;
    }
    if (uint16_t status = m_pSqlObj->SetFieldValue(flag, value ? value : "")) return SetStatus(status, m_pSqlObj);
    if (makePrimary && master && m_pMVLinkDef)
        if (uint16_t status = master->OnPrimarySet(m_pMVLinkDef->m_name.c_str(), oldId, newId))
            return SetStatus(status, master);
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::SqlSetMvgFieldValue(const char* fieldName, const char* value) {
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(fieldName, field)) return status;
    // The value is read before and after the group is positioned. If the field showed "North" and
    // now reads "South", the edit was meant for another row: nothing is written, observers are
    // told and OVMSG_ROW_CHANGED is returned.
    std::string before, after;
    if (uint16_t status = FieldValue(fieldName, before)) return status;
    COVBusComp* group = nullptr;
    if (uint16_t status = GetMvgBusComp(fieldName, group, 1)) return status;
    if (uint16_t status = FieldValue(fieldName, after)) return status;
    if (!field->AreValuesEqual(before, after)) {
        group->NotifyNewRecordData();
        return Fail(OVMSG_ROW_CHANGED);
    }
    if (!group->IsCommitPending()) {
        // Typing into the field of an empty group creates its first record. Existing records of a
        // link that is edited only in the group are refused here, except while an undo or redo
        // puts a value back.
        if (!group->HasCurrentRecord()) {
            if (uint16_t status = group->NewRecord(1, 0, nullptr)) return SetStatus(status, group);
        } else if (group->m_pMVLinkDef && group->m_pMVLinkDef->IsGroupEditOnly() && !IsUndoRedoInProgress()) {
            return Fail(OVMSG_GROUP_EDIT_ONLY);
        }
    }
    const std::string dest = field->GetSqlField()->GetDef()->m_colName;
    if (uint16_t status = group->SetFieldValue(dest.c_str(), value, 0, 0)) return SetStatus(status, group);
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::OnGroupRowChanged() {
    // Runs on the group when its current row changes and carries the move to the master, whose
    // multi-valued fields show values of that row.
    COVBusComp* master = m_pMaster;
    std::string groupId;
    if (HasCurrentRecord()) {
        // In this mode the row moved to becomes the primary, so merely moving within the group
        // changes data.
        if (m_pSqlObj->GetAutoPrimaryMode() == 1)
            if (uint16_t status = SetFieldValue(GetLocalString(OVSTR_PRIMARY_FLAG_FIELD).c_str(),
                                                GetLocalString(OVSTR_FLAG_YES).c_str(), 0, 0))
                return status;
        if (uint16_t status = GetIdValue(groupId)) return status;
    }
    // The active row is recorded during positioning too; a group without a current record passes
    // an empty id.
    std::string masterId;
    if (uint16_t status = master->GetIdValue(masterId)) return SetStatus(status, master);
    if (uint16_t status = master->m_pSqlObj->SetMvgActive(masterId, m_pMVLinkDef->m_name, groupId.c_str()))
        return SetStatus(status, master->m_pSqlObj);
    if (m_bMvgPositioning) return 0;
    // The block holds the field notifications of one move together. No return stands between its
    // begin and end, which must stay paired because the depth is counted.
    master->BeginNewFldDataBlock();
    for (const auto& [dest, masterField] : m_pMVLinkDef->m_parentChildFields) master->NotifyNewData(masterField.c_str());
    COVSqlField* sqlField = nullptr;
    int position = 0;
    for (int more = m_pSqlObj->EnumAllSqlFields(1, 0, sqlField, position); more;
         more = m_pSqlObj->EnumAllSqlFields(0, 0, sqlField, position))
        master->NotifyNewData(sqlField->GetDef()->m_fieldName.c_str());
    master->EndNewFldDataBlock();
    master->UpdateLinks(1);
    return 0;
}

// --- The upkeep of the multi-value links ------------------------------------------------------------------

uint16_t COVBusComp::UpdateMvgLinks(const std::string& field, const std::string& value, const std::string& rowId) {
    // Whether the pick in progress writes first, and second later on.
    auto pickWritesAfter = [&](const std::string& first, const std::string& second) {
        // True only if both fields are in the pick and in this order. With pick fields Source,
        // Name, Primary, the pair Source and Primary gives true and the reverse gives false.
        bool seen = false;
        for (const std::string& name : m_arrPickFields) {
            if (seen && name == second) return true;
            if (name == first) seen = true;
        }
        return false;
    };
    // After a field of the row has changed, brings each link that uses it as source or primary id
    // into line: the recorded active row, the group's rows and, where the master stores it, the
    // primary id. Links that do not use the field are skipped.
    for (const auto& [linkName, owned] : m_pSqlBCDef->m_mvLinkDefs) {
        COVMVLinkDef* link = owned.get();
        if (!link) continue;
        const std::string& source = SourceFieldOf(*link);
        const std::string& primary = link->m_primaryIdField;
        if (field == source) {
            // A pick that writes the primary-id field later keeps its upkeep for then.
            if (!primary.empty() && pickWritesAfter(source, primary)) continue;
            if (uint16_t status = m_pSqlObj->SetMvgActive(rowId, linkName, nullptr)) return SetStatus(status, m_pSqlObj);
        } else if (!primary.empty() && field == primary) {
            // The mirror case: when the source is written after the primary id, the work is left
            // for the source's turn, so that one pick updates the link once.
            if (pickWritesAfter(primary, source)) continue;
            if (uint16_t status = m_pSqlObj->SetMvgActive(rowId, linkName, value.c_str()))
                return SetStatus(status, m_pSqlObj);
        } else {
            continue;
        }
        COVSqlField* sourceField = nullptr;
        if (m_pSqlObj->IsSqlField(source, sourceField) && sourceField->IsInactive(2)) continue;
        // The rows were read for the old value, so the group must be queried again when it is
        // requested below.
        if (uint16_t status = InvalidateMvgBusComp(linkName)) return status;
        COVSqlBCDef* destDef = nullptr;
        if (uint16_t status = m_pModel->GetSqlBCDef(link->m_destBusComp, destDef, 1, 0)) return SetStatus(status, m_pModel);
        std::string masterField;
        // Looks for a master field whose destination is single-valued. Over a multi-valued one
        // GetMvgBusComp would go on to the nested group and return that instead of the group of
        // this link.
        for (const auto& [dest, mine] : link->m_parentChildFields) {
            COVSqlFieldDef* destField = nullptr;
            if (uint16_t status = destDef->ValidateSqlFieldDef(dest, destField)) return SetStatus(status, destDef);
            if (!destField->m_bMultiValued) {
                masterField = mine;
                break;
            }
        }
        if (masterField.empty()) continue;
        COVBusComp* group = nullptr;
        if (uint16_t status = GetMvgBusComp(masterField.c_str(), group, 1)) {
            // Without an active row in the master there is no group to position, and the change of
            // the field still stands.
            if (status != OVMSG_NO_ACTIVE_ROW) return status;
            ClearErrorMsg();
            continue;
        }
        if (primary.empty()) continue;
        COVSqlFieldDef* primaryDef = nullptr;
        // A primary id that lives in a table other than the component's own is not written from
        // here.
        if (m_pSqlBCDef->ValidateSqlFieldDef(primary, primaryDef) == 0 && !primaryDef->m_tableName.empty() &&
            primaryDef->m_tableName != m_pSqlBCDef->m_tableName)
            continue;
        m_pSqlBCDef->ClearErrorMsg();
        // A group without a row has no primary. The field gets the unset marker if the source
        // value is empty, which the insert mark shows, and an empty value if there was a source
        // but no row.
        if (group->CheckActiveRow()) {
            group->ClearErrorMsg();
            const std::string none = group->m_bNoInsertMark ? GetLocalString(OVSTR_ROWS_PRIMARY_UNSET) : std::string();
            if (uint16_t status = SqlSetFieldValue(primary.c_str(), none.c_str())) return status;
            continue;
        }
        // The row on which the positioning landed becomes the primary and is written at once, so
        // that the group keeps no pending record after the field change.
        if (uint16_t status = group->SetFieldValue(GetLocalString(OVSTR_PRIMARY_FLAG_FIELD).c_str(),
                                                   GetLocalString(OVSTR_FLAG_YES).c_str(), 0, 0))
            return SetStatus(status, group);
        if (uint16_t status = group->WriteRecord()) return SetStatus(status, group);
    }
    return 0;
}
