// COVSqlObj: multi-value groups. A parent object keeps one child object per multi-value link,
// restricted to the link's destination link and queried again only when the parent's source
// value moved; it records which groups are known to be active for which rows under a key that
// holds every ancestor's current id. A child maintains its parent's primary: automatically when
// the primary is gone, or when asked.
#include <memory>

#include "common/string_utils.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_obj_shared.h"

namespace {

using dmsqlobj::kMsgNoMVLink;
using dmsqlobj::kMsgOtherRecordEdited;
using dmsqlobj::kStrIdField;

}  // namespace

// --- Children ------------------------------------------------------------------------------------

uint16_t COVSqlObj::GetMVLinkDef(const std::string& name, COVMVLinkDef*& link) {
    // Cleared first, so a caller that gets an error never keeps a pointer from an earlier call. A
    // lookup that succeeds but yields a null definition counts as not found too.
    link = nullptr;
    if (!m_pBCDef || !m_pBCDef->GetMVLinkDef(name, link) || !link) return Fail(kMsgNoMVLink, {name, GetBusCompName()});
    return 0;
}

// Puts the link's type restriction on this object as a named search, which stands apart from the
// link restriction that SetLinkSpec sets. A link that lacks either text leaves the group
// unrestricted and reports success.
uint16_t COVSqlObj::SetMvgTypeSearch(const COVMVLinkDef& link) {
    // Text 14 names the type field, text 15 its value, which the restriction matches exactly.
    if (link.m_text14.empty() || link.m_text15.empty()) return 0;
    std::string type = link.m_text15;
    // The value is rewritten in place into the form a search expression takes. If that can't be
    // done the call fails, because going on would show rows of other types in the group.
    if (!FieldDataToSearch(type)) return Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    return SetNamedSearch(kTypeFieldSearchName, SearchFieldRef(link.m_text14) + " = " + type, 1);
}

// Finds or builds the child object that serves one multi-value link. Without fresh, the child is
// kept in m_mapMvgSqlObjs under the link name and handed out again on later calls. With fresh, the
// map is neither read nor written, so EnumMvgSqlObjs and ResetActiveMvgs don't reach such a child.
// The child returned is set up but not yet queried; ValidateMvgState does that.
uint16_t COVSqlObj::GetMvgSqlObj(const std::string& mvLink, COVSqlObj*& child, int fresh) {
    child = nullptr;
    if (!fresh) {
        auto it = m_mapMvgSqlObjs.find(mvLink);
        // An entry that holds a null pointer counts as absent, and a child built below then
        // replaces it.
        if (it != m_mapMvgSqlObjs.end() && it->second) {
            child = it->second;
            return 0;
        }
    }
    COVMVLinkDef* link = nullptr;
    if (uint16_t status = GetMVLinkDef(mvLink, link)) return status;
    if (!m_pModel) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
    COVSqlBCDef* destDef = nullptr;
    if (uint16_t status = m_pModel->GetSqlBCDef(link->m_destBusComp, destDef, 1)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return status;
    }
    COVSqlObj* made = nullptr;
    if (uint16_t status = m_pModel->CreateSqlObj(destDef, made)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return status;
    }
    // The child takes these values over as they stand at this moment. The parent and link pointers
    // are what make it a group child: ValidateMvgState, BldMvgIdKey and the primary methods do
    // nothing for a group, or treat the object as top level, when either is null.
    made->m_pParentSqlObj = this;
    made->m_pMVLinkDef = link;
    made->m_pSqlId = m_pSqlId;
    made->m_strLoginId = m_strLoginId;
    made->m_strMvgVisibilityId = m_strMvgVisibilityId;
    // Unwinds a child that could not be set up. Its message is copied to this object before
    // Release, since it is read from the child, and the pointers are reset first so that the child
    // no longer refers to this parent when it is released.
    auto failed = [&](uint16_t status) {
        SetErrorMsg(status, nullptr, made);
        made->m_pParentSqlObj = nullptr;
        made->m_pMVLinkDef = nullptr;
        made->Release();
        return status;
    };
    if (uint16_t status = made->SetMvgTypeSearch(*link)) return failed(status);
    // The link value is still empty here because the parent's source value has not been read.
    // ValidateMvgState sets the link again with the real value before it executes the child.
    if (uint16_t status = made->SetLinkSpec(link->m_destLink, "", nullptr, 0)) return failed(status);
    made->DeactivateFields(0);
    // The parent's fields whose expressions aggregate over this group.
    made->m_arrMvgDependentFields.clear();
    COVSqlField* field = nullptr;
    int position = 0;
    // The filter is 0, so inactive and system fields are looked at too, unlike in GetAssocObj. A
    // field that is activated later is therefore already in the dependent list.
    for (int more = EnumAllSqlFields(1, 0, field, position); more; more = EnumAllSqlFields(0, 0, field, position)) {
        std::string name;
        for (int dep = field->EnumBwdDepMvgNames(1, name); dep; dep = field->EnumBwdDepMvgNames(0, name)) {
            // One match is enough: the break keeps a field that names the group several times from
            // entering the list more than once.
            if (name != link->m_name) continue;
            made->m_arrMvgDependentFields.push_back(field);
            break;
        }
    }
    // Stored after the last step that can fail, so a half-built child that failed has released
    // can't be found in the map.
    if (!fresh) m_mapMvgSqlObjs[mvLink] = made;
    child = made;
    return 0;
}

// Walks the kept children with an iterator that the caller owns, so several walks can run side by
// side. The first call must pass a nonzero first, which sets pos; later calls pass 0. Returns 1
// with an entry, or 0 with the outputs cleared at the end.
int COVSqlObj::EnumMvgSqlObjs(int first, std::string& name, COVSqlObj*& child,
                              std::map<std::string, COVSqlObj*>::iterator& pos) {
    if (first) pos = m_mapMvgSqlObjs.begin();
    if (pos == m_mapMvgSqlObjs.end()) {
        name.clear();
        child = nullptr;
        return 0;
    }
    name = pos->first;
    child = pos->second;
    // The iterator moves on before the entry is used, so the caller may erase the entry just
    // returned without breaking the walk.
    ++pos;
    return 1;
}

// Brings the child's rows in line with the parent's current row. Only the last source value is
// remembered: if the parent goes from a row with value A to one with B and back to A, the child is
// queried for B and then again for A. An object that is not a group child returns 0 untouched.
uint16_t COVSqlObj::ValidateMvgState() {
    if (!m_pParentSqlObj || !m_pMVLinkDef) return 0;
    std::string value;
    if (uint16_t status = m_pParentSqlObj->FieldValue(nullptr, m_pMVLinkDef->m_sourceField, value)) {
        SetErrorMsg(status, nullptr, m_pParentSqlObj);
        return status;
    }
    // A forward-only child is queried again even for the same value, because Home refuses to
    // return once it has moved past its first row.
    if (!m_bForwardOnly && m_bExecuted && value == m_strMvgParentValue) return 0;
    if (uint16_t status = SetLinkSpec(m_pMVLinkDef->m_destLink, value, nullptr, 0)) return status;
    if (uint16_t status = Execute(0, m_bForwardOnly, 0)) return status;
    // Remembered only after Execute succeeded. Were it set earlier, a failed query would look up
    // to date to the next call as long as an older result is still marked executed.
    m_strMvgParentValue = value;
    const uint16_t status = Home(nullptr);
    // A parent row without group rows is a normal case, so the status and message that Home left
    // are dropped. Other failures go to the caller.
    if (status == OVMSG_ROWS_NONE || status == OVMSG_ROWS_AT_END) {
        ClearErrorMsg();
        return 0;
    }
    return status;
}

// Queries the group again for the current parent row and then lets MakeRecPrimary settle the
// parent's primary. Errors from either step are copied from the child to this object.
uint16_t COVSqlObj::RequeryMvgPrimary(const std::string& mvLink) {
    COVSqlObj* child = nullptr;
    if (uint16_t status = GetMvgSqlObj(mvLink, child, 0)) return status;
    // With the remembered value empty, the comparison in ValidateMvgState fails for any non-empty
    // source value, which forces the query even though the parent has not moved.
    child->m_strMvgParentValue.clear();
    uint16_t status = child->ValidateMvgState();
    // Not forced, so a link whose automatic mode is 0 keeps its primary as it is. The null record
    // means the child's current row, which Home has just set to the first one.
    if (!status) status = child->MakeRecPrimary(nullptr, 0, nullptr);
    if (status) SetErrorMsg(status, nullptr, child);
    return status;
}

// --- Active groups -------------------------------------------------------------------------------

void COVSqlObj::BldMvgIdKey(const std::string& name, const std::string& rowId, std::string& key) {
    // The key is the name followed by the row ids from the outermost ancestor inwards, each after
    // a space. For link G on row 9 of a child whose parent is on row 5 and whose grandparent is on
    // row 1, the recursion returns \" 1 5\" and the key becomes \"G 1 5 9\". For a top-level
    // object on row 5 it is just \"G 5\".
    key = name;
    if (m_pParentSqlObj && m_pMVLinkDef) {
        std::string parentId;
        m_pParentSqlObj->FieldValue(nullptr, GetLocalString(kStrIdField), parentId);
        std::string parentKey;
        // The recursive call passes an empty name, so the parent contributes ids alone and the
        // link name appears once, at the front of the key.
        m_pParentSqlObj->BldMvgIdKey("", parentId, parentKey);
        key += parentKey;
    }
    key += " " + rowId;
}

// Records the group as active for a row, replacing an earlier status under the same key. The
// status is stored as text, with null stored as empty; an entry with an empty status is still an
// entry, as GetMVGActiveStatus shows through found. A forward-only object records nothing and
// reports success.
uint16_t COVSqlObj::SetMvgActive(const std::string& rowId, const std::string& mvLink, const char* status) {
    if (m_bForwardOnly) return 0;
    std::string key;
    BldMvgIdKey(mvLink, rowId, key);
    m_mapActiveMvgs[key] = status ? status : "";
    return 0;
}

uint16_t COVSqlObj::SetMvgActive(COVRecord* record, const std::string& mvLink, const char* status) {
    std::string id;
    if (uint16_t result = GetRecordValue(record, GetLocalString(kStrIdField), id, 1)) return result;
    // Without a record the id comes from the current row. GetMVGActiveStatus picks its id by the
    // same steps, which is what makes the two build matching keys.
    if (!record) FieldValue(nullptr, GetLocalString(kStrIdField), id);
    return SetMvgActive(id, mvLink, status);
}

// Looks up what SetMvgActive stored. The found flag tells a missing entry from one with an empty
// status. The key includes the ancestors' current ids, so an entry is found again only while the
// ancestors stand on rows with the same ids as when it was stored.
uint16_t COVSqlObj::GetMVGActiveStatus(COVRecord* record, const std::string& mvLink, int& found, std::string& status) {
    found = 0;
    status.clear();
    std::string id;
    if (uint16_t result = GetRecordValue(record, GetLocalString(kStrIdField), id, 1)) return result;
    if (!record) FieldValue(nullptr, GetLocalString(kStrIdField), id);
    std::string key;
    BldMvgIdKey(mvLink, id, key);
    auto it = m_mapActiveMvgs.find(key);
    if (it == m_mapActiveMvgs.end()) return 0;
    found = 1;
    status = it->second;
    return 0;
}

// Forgets the active groups here and, by recursion, in the kept children at every level below.
// Clearing a child's remembered parent value as well makes its next ValidateMvgState query again
// when the source value is not empty.
void COVSqlObj::ResetActiveMvgs() {
    m_mapActiveMvgs.clear();
    for (auto& [name, child] : m_mapMvgSqlObjs) {
        if (!child) continue;
        child->m_strMvgParentValue.clear();
        child->ResetActiveMvgs();
    }
}

// A null record removes the entry, so this method never leaves a null pointer in the map.
void COVSqlObj::SetMvgRecord(const std::string& name, COVRecord* record) {
    if (record) {
        m_mapMvgRecords[name] = record;
    } else {
        m_mapMvgRecords.erase(name);
    }
}

// Takes a new visibility id and has the parts of the statement that may depend on it built again.
// An unchanged id returns early, which spares the current result a needless invalidation.
uint16_t COVSqlObj::SetMvgVisibilityId(const std::string& id) {
    if (id == m_strMvgVisibilityId) return 0;
    m_strMvgVisibilityId = id;
    std::string sort;
    GetSortSpec(sort);
    // The sort text is the one already in force; it is set again after the id is stored so that it
    // is worked out with the new id in place.
    if (uint16_t status = SetSortSpec(sort, 0, 1)) return status;
    // In this style the kept from list is dropped too, and the cursor is invalidated so that the
    // old statement is not used again.
    if (GetSqlStyle() == 1) {
        m_strFromList.clear();
        InvalidateSqlCursor();
    }
    return 0;
}

// Gives 0 only for a link with switch 7 set; a null link gives 1 like a link without the switch.
int COVSqlObj::GetMvgCopyMode(COVMVLinkDef* link) const { return link && link->m_bSwitch7 ? 0 : 1; }

// --- Primaries -----------------------------------------------------------------------------------

uint16_t COVSqlObj::GetAutoPrimaryMode() {
    // Returns the link's automatic mode, or 0 where no primary may be chosen on its own: outside a
    // group, or when switch 9 applies. MakeRecPrimary tests the result for zero only. The
    // visibility id that counts is the parent's, not this child's.
    if (!m_pMVLinkDef || !m_pParentSqlObj) return 0;
    // Text 14 of the link is not read here; the flag that stops auto primary under a visibility
    // id is the link's switch 9.
    if (m_pMVLinkDef->m_bSwitch9 && !m_pParentSqlObj->m_strMvgVisibilityId.empty()) return 0;
    return static_cast<uint16_t>(m_pMVLinkDef->m_autoPrimary);
}

// Reads the primary id that the parent now holds. While the parent is editing, the value comes
// from the edited record, so a primary chosen but not yet written is seen. A link without a
// primary id field gives an empty id and status 0.
uint16_t COVSqlObj::GetParentPrimaryId(std::string& id) {
    id.clear();
    if (!m_pParentSqlObj || !m_pMVLinkDef || m_pMVLinkDef->m_primaryIdField.empty()) return 0;
    COVRecord* editing = m_pParentSqlObj->m_pEditRecord;
    const uint16_t status = editing ? m_pParentSqlObj->GetRecordValue(editing, m_pMVLinkDef->m_primaryIdField, id, 1)
                                    : m_pParentSqlObj->FieldValue(nullptr, m_pMVLinkDef->m_primaryIdField, id);
    if (status) SetErrorMsg(status, nullptr, m_pParentSqlObj);
    return status;
}

// Settles which row the parent's primary id field names. The candidate is the given record's id,
// or the current row's for a null record. Without force it replaces the primary only when that is
// missing, deleted or no longer in the group; with force the automatic mode and those checks are
// skipped and the candidate is written in any case.
uint16_t COVSqlObj::MakeRecPrimary(COVRecord* record, int force, const char* deletedId) {
    if (!m_bExecuted || !m_pMVLinkDef || !m_pParentSqlObj || m_strLinkName.empty() ||
        m_pMVLinkDef->m_primaryIdField.empty())
        return 0;
    if (!force && GetAutoPrimaryMode() == 0) return 0;
    const int hasRows = m_pDataList && m_pDataList->GetNumRows() > 0;
    std::string candidate;
    if (hasRows) {
        if (uint16_t status = FieldValue(record, GetLocalString(kStrIdField), candidate)) return status;
    } else {
        // A group without rows gets the unset marker instead of an empty value.
        // SetReversePrimaries treats both as having no primary.
        candidate = GetLocalString(OVSTR_ROWS_PRIMARY_UNSET);
    }
    std::string primary;
    if (uint16_t status = GetParentPrimaryId(primary)) return status;

    // Example without a primary join: the group has rows 3 and 7, row 3 is current and the primary
    // is 7. Row 7 is found, so change stays 0 and the primary is kept. If row 7 is gone, change
    // becomes 1 and the parent's field is set to 3.
    int change = force;
    COVSqlObj* const parent = m_pParentSqlObj;
    const std::string deleted = deletedId ? deletedId : "";
    if (!change && candidate == primary) {
        // Already the primary: nothing to choose.
    } else if (!change && m_pMVLinkDef->m_bUsePrimaryJoin && !m_pMVLinkDef->m_primaryJoinAlias.empty()) {
        // The primary join shows whether the primary's row is still there.
        COVSqlField* joined = nullptr;
        const std::string joinedName = m_pMVLinkDef->m_primaryJoinAlias + ".Id";
        if (uint16_t status = parent->GetSqlField(joinedName, joined)) {
            SetErrorMsg(status, nullptr, parent);
            return status;
        }
        // If the joined field is inactive, the join can say nothing about the primary, so change
        // stays 0 and the primary is left alone.
        if (!joined->IsInactive(4)) {
            std::string shown;
            COVRecord* editing = parent->m_pEditRecord;
            const uint16_t status = editing ? parent->GetRecordValue(editing, joinedName, shown, 1)
                                            : parent->FieldValue(nullptr, joinedName, shown);
            if (status) {
                SetErrorMsg(status, nullptr, parent);
                return status;
            }
            // The joined id is empty when the join finds no row and differs when it shows another
            // one. The last test covers a row that was just deleted but that the parent's data
            // still shows.
            change = shown.empty() || shown != primary || (!deleted.empty() && shown == deleted);
        }
    } else if (!change) {
        if (primary.empty() || (!deleted.empty() && primary == deleted)) {
            change = 1;
        } else if (hasRows) {
            // The primary must still be among the group's rows.
            int moved = 0;
            // The search without a limit walks the whole group if it must, so a miss means that
            // the primary is not there. The miss is an expected answer, and its message is
            // cleared.
            if (PositionById(primary, nullptr, moved, 0)) {
                ClearErrorMsg();
                change = 1;
            }
            // The search has moved the current row, or left it where a failed walk ended. Going
            // back to the candidate restores the row that the caller and the rest of this method
            // take as current.
            if (uint16_t status = PositionById(candidate, nullptr, moved, 0)) return status;
        } else {
            change = primary != candidate;
        }
    }
    if (!change) return 0;
    if (uint16_t status = parent->SetFieldValue(m_pMVLinkDef->m_primaryIdField, candidate)) {
        SetErrorMsg(status, nullptr, parent);
        return status;
    }
    if (candidate != GetLocalString(OVSTR_ROWS_PRIMARY_UNSET)) {
        // The parent's row now has a known primary, so the group is marked active with that id as
        // its status. The unset marker is no row id and makes no entry.
        if (uint16_t status = parent->SetMvgActive(parent->m_pEditRecord, m_pMVLinkDef->m_name, candidate.c_str()))
            return status;
        COVSqlField* joined = nullptr;
        if (m_pMVLinkDef->m_bUsePrimaryJoin && !m_pMVLinkDef->m_primaryJoinAlias.empty() &&
            parent->IsSqlField(m_pMVLinkDef->m_primaryJoinAlias + ".Id", joined) && parent->m_pEditRecord) {
            // Both the stored and the new value of the joined id take the candidate. A later check
            // through the join then reads the id just chosen rather than the row that was joined
            // before, and does not change the primary again.
            parent->m_pEditRecord->SetFieldData(joined->m_nSlot, &candidate);
            parent->m_pEditRecord->SetNewFieldData(joined->m_nSlot, &candidate);
        }
    }
    return 0;
}

// Compares the record's id, or the current row's for a null record, with the parent's primary. The
// result is 0 for a link without a primary, and an empty id never matches, so an unsaved id and an
// empty primary are not taken as equal.
uint16_t COVSqlObj::IsRecordPrimary(COVRecord* record, int& result) {
    result = 0;
    if (!m_pMVLinkDef || m_pMVLinkDef->m_primaryIdField.empty() || m_strLinkName.empty()) return 0;
    std::string id;
    if (uint16_t status = FieldValue(record, GetLocalString(kStrIdField), id)) return status;
    std::string primary;
    if (uint16_t status = GetParentPrimaryId(primary)) return status;
    result = !id.empty() && id == primary;
    return 0;
}

// The first multi-value link of def whose destination is busComp.
namespace {
COVMVLinkDef* MVLinkTo(COVSqlBCDef* def, const std::string& busComp) {
    // The pointer returned stays owned by def. A null def gives nullptr like a definition without
    // a matching link.
    if (!def) return nullptr;
    for (const auto& [name, link] : def->m_mvLinkDefs)
        if (link && link->m_destBusComp == busComp) return link.get();
    return nullptr;
}
}  // namespace

// Sets the other side of a many-to-many link: the record's own group of parents gets this link's
// parent as primary if it has none. With link value P, a record whose primary is empty or the
// unset marker gets P, while one that already names Q keeps it. Links without an intersection
// table return at once.
uint16_t COVSqlObj::SetReversePrimaries(COVRecord* record) {
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link) || link->m_interTable.empty()) return 0;
    COVMVLinkDef* back = MVLinkTo(m_pBCDef, link->m_parentBusComp);
    if (!back || back->m_primaryIdField.empty()) return 0;
    // Two links can join the same business components through different intersection tables. A
    // primary belongs to the relation of its own table, so a back link through another one is left
    // alone.
    if (back->m_pDestLinkDef && back->m_pDestLinkDef->m_interTable != link->m_interTable) return 0;
    std::string primary;
    if (uint16_t status = GetRecordValue(record, back->m_primaryIdField, primary, 1)) return status;
    if (!primary.empty() && primary != GetLocalString(OVSTR_ROWS_PRIMARY_UNSET)) return 0;
    int started = 0;
    // If the record is already being edited, the changes join that edit and its owner writes or
    // undoes it. Otherwise an edit is started here, and started makes this method write it at the
    // end or undo it on failure.
    if (m_pEditRecord != record) {
        if (uint16_t status = UpdateRecord(record)) return status;
        started = 1;
    }
    auto failed = [&](uint16_t status) {
        if (started) {
            // The messages are locked during the undo so that UndoRecord can't replace the one
            // that explains the failure.
            LockErrorMsg();
            UndoRecord();
            UnLockErrorMsg();
        }
        return status;
    };
    if (uint16_t status = SetFieldValue(back->m_primaryIdField, m_strLinkValue)) return failed(status);
    if (uint16_t status = SetMvgActive(record, back->m_name, m_strLinkValue.c_str())) return failed(status);
    if (uint16_t status = CarryParentPrimaries(record, *back, link->m_parentBusComp)) return failed(status);
    if (started) {
        if (uint16_t status = WriteRecord(nullptr, 1)) return failed(status);
    }
    return 0;
}

// Continues SetReversePrimaries for groups that hang on the parent just chosen. If parent P has
// primary X for its rows of component D, the record's group to D that is fed through P starts with
// X too. A missing store or parent definition ends it quietly with 0, as there is nothing to take
// over.
uint16_t COVSqlObj::CarryParentPrimaries(COVRecord* record, const COVMVLinkDef& back, const std::string& parentBusComp) {
    if (!m_pBCDef) return 0;
    COVDefStore* store = m_pBCDef->m_pDefStore;
    if (!store && COVDataMgrState::GetState()) store = COVDataMgrState::GetState()->GetDefStore();
    COVSqlBCDef* parentDef = nullptr;
    if (!store || store->GetSqlBCDef(parentBusComp, parentDef, 0, 0) || !parentDef) return 0;
    // A group that follows the record's new primary parent (its source is a value of that
    // parent) starts at the primary the parent has for the same kind of rows.
    for (const auto& [name, group] : m_pBCDef->m_mvLinkDefs) {
        if (!group || group->m_primaryIdField.empty()) continue;
        COVSqlField* source = nullptr;
        const std::string sourceName = group->m_sourceField.empty() ? GetLocalString(kStrIdField) : group->m_sourceField;
        // A source that is single-valued, or that comes through another group, does not depend on
        // the new parent, so its group is passed over.
        if (!IsSqlField(sourceName, source) || !source->IsMultiValued() || source->GetMvLinkName() != back.m_name)
            continue;
        COVSqlField* target = nullptr;
        if (!IsSqlField(group->m_primaryIdField, target)) continue;
        // A primary id field that is itself multi-valued can have a surrogate; the value then goes
        // to that field.
        if (target->IsMultiValued() && target->HasSurrogateField()) {
            COVSqlField* surrogate = nullptr;
            if (uint16_t status = target->GetSurrogateField(surrogate)) return status;
            if (surrogate) target = surrogate;
        }
        for (const auto& [parentName, parentGroup] : parentDef->m_mvLinkDefs) {
            if (!parentGroup || parentGroup->m_destBusComp != group->m_destBusComp || parentGroup->m_primaryIdField.empty())
                continue;
            std::string value;
            int found = 0;
            if (uint16_t status = GetParentFieldValue(record, parentBusComp, parentGroup->m_primaryIdField, value, found))
                return status;
            // The parent's value could not be had, so the group keeps what it has. The loop goes
            // on after a success as well, so with several matching groups on the parent the last
            // value found stands.
            if (!found) continue;
            // An inactive field is not written, but the group is marked active with the value
            // below either way.
            if (!target->IsInactive(3)) {
                if (uint16_t status = SetFieldValue(target->GetFieldName(), value)) return status;
            }
            if (uint16_t status = SetMvgActive(record, group->m_name, value.c_str())) return status;
        }
    }
    return 0;
}

// Undoes what SetReversePrimaries did: if the record's primary is this link's parent, it is
// emptied and written. A primary that names another parent stays.
uint16_t COVSqlObj::ClearReversePrimaries(COVRecord* record) {
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link) || link->m_interTable.empty()) return 0;
    COVMVLinkDef* back = MVLinkTo(m_pBCDef, link->m_parentBusComp);
    if (!back || back->m_primaryIdField.empty()) return 0;
    COVSqlField* field = nullptr;
    if (!IsSqlField(back->m_primaryIdField, field)) return 0;
    std::string primary;
    if (uint16_t status = GetRecordValue(record, back->m_primaryIdField, primary, 1)) return status;
    if (primary != m_strLinkValue) return 0;
    // States 1 and 2 belong to a record being newly added, as in NewAssocRecord, and that is left
    // as it is.
    if (m_nUpdateState == 1 || m_nUpdateState == 2) return 0;
    // An edit already open is used as it stands. The write below follows in both cases.
    if (!m_pEditRecord) {
        if (uint16_t status = UpdateRecord(record)) return status;
    }
    if (uint16_t status = SetFieldValue(back->m_primaryIdField, "")) return status;
    return WriteRecord(nullptr, 1);
}

// --- Associations --------------------------------------------------------------------------------

int COVSqlObj::CanAssociate() {
    COVLinkDef* link = nullptr;
    return GetCurLinkDef(link) && !link->m_interTable.empty() ? 1 : 0;
}

// Fills the intersection row through fields named after the link: for link L they are \"L.\" plus
// the parent column, the child column, \"Id\" and \"Created By\". The parent side takes the
// current link value, the child side childId.
uint16_t COVSqlObj::InitAssocIds(COVRecord* record, const std::string& childId) {
    COVLinkDef* link = nullptr;
    if (!GetCurLinkDef(link) || link->m_interTable.empty()) return 0;
    // SetFieldValue works on the record being edited, so any other record would have its values
    // written to the wrong place.
    if (m_pEditRecord != record) return Fail(27468);
    if (uint16_t status = SetFieldValue(m_strLinkName + "." + link->m_interParentCol, m_strLinkValue)) return status;
    if (uint16_t status = SetFieldValue(m_strLinkName + "." + link->m_interChildCol, childId)) return status;
    // An id set aside beforehand is taken once and cleared at the same time, so that the next
    // intersection row can't receive it again. Without one, the generator supplies a new id.
    std::string id = m_strNextInterRowId;
    m_strNextInterRowId.clear();
    COVSqlId* ids = id.empty() ? GetRowIdGenerator() : nullptr;
    if (id.empty() && !ids) return Fail(OVMSG_SQLID_FAILED);
    if (uint16_t status = id.empty() ? ids->GetNextRowId(id, "COVSqlObj::InitAssocIds") : 0) {
        SetErrorMsg(status, nullptr, ids);
        return status;
    }
    if (uint16_t status = SetFieldValue(m_strLinkName + ".Id", id)) return status;
    return SetFieldValue(m_strLinkName + ".Created By", GetLoginId());
}

// Opens an insert for an association. The record becomes the edited one, with state 1 for a row
// before the current one and 2 for a row after it. InitAssocIds then supplies the ids.
uint16_t COVSqlObj::NewAssocRecord(COVRecord* record, int beforeCurrent) {
    if (m_nUpdateState != 0) return Fail(kMsgOtherRecordEdited);
    if (!record) return Fail(27468);
    m_bNewRecordWritten = 0;
    m_pEditRecord = record;
    m_nUpdateState = beforeCurrent ? 1 : 2;
    m_nInsertMode = 1;
    SetTableUpdate(GetBaseTable(), 1);
    ResetRedoMode();
    // The order matters: the record is emptied and sized to the number of fields before the row
    // fills it, and its new values are reset after that, so that later assignments can be told
    // from the data taken over.
    record->EmptyFieldData();
    record->InitFieldData(GetNumSqlFields());
    FillRecord(record);
    record->InitNewFieldData();
    COVLinkDef* link = nullptr;
    if (GetCurLinkDef(link) && !link->m_interTable.empty()) {
        // Defaults are set for the intersection table alone. The list row is added after this
        // step, so a failure is undone before there is a new row.
        if (uint16_t status = SetDefaultValues(1, link->m_interTable)) {
            LockErrorMsg();
            UndoRecord();
            UnLockErrorMsg();
            return status;
        }
    }
    AddNewListRow(record);
    return 0;
}

// Follows the writing of an association: sets the record's primary towards the parent, marks its
// groups to that parent active, settles the parent's own primary, registers the record and has the
// parent's calculations over the group renewed.
uint16_t COVSqlObj::FinishAddAssociation(COVRecord* record) {
    m_bNewRecordWritten = 1;
    if (uint16_t status = SetReversePrimaries(record)) return status;
    COVLinkDef* link = nullptr;
    if (GetCurLinkDef(link) && m_pBCDef) {
        for (const auto& [name, mvLink] : m_pBCDef->m_mvLinkDefs) {
            if (!mvLink || mvLink->m_destBusComp != link->m_parentBusComp) continue;
            COVSqlField* field = nullptr;
            // This changes the values held in the record and starts no edit of its own; the value
            // SetReversePrimaries may have written is already dealt with.
            if (!mvLink->m_primaryIdField.empty() && IsSqlField(mvLink->m_primaryIdField, field) && record)
                record->SetNewFieldData(field->m_nSlot, &m_strLinkValue);
            if (uint16_t status = SetMvgActive(record, mvLink->m_name, "")) return status;
        }
    }
    if (uint16_t status = MakeRecPrimary(record, 0, nullptr)) return status;
    if (uint16_t status = RegisterRecord(record)) return status;
    return InvalParentMvgCalcs(0);
}

// Gives the object from which records to associate are picked. It is created once from the same
// definition and kept, so activateSame counts only on the call that creates it. The link's sort
// specification is applied on each call, since the link may have changed.
uint16_t COVSqlObj::GetAssocObj(int activateSame, COVSqlObj*& assoc) {
    assoc = nullptr;
    if (!m_pAssocSqlObj) {
        if (!m_pModel || !m_pBCDef) return Fail(OVMSG_SQLOBJ_NOT_QUERIED);
        if (uint16_t status = m_pModel->CreateSqlObj(m_pBCDef, m_pAssocSqlObj)) {
            SetErrorMsg(status, nullptr, m_pModel);
            return status;
        }
        if (activateSame) {
            // The fields are first deactivated and then those active here are switched on, so the
            // object reads the same columns as this one, without system fields.
            m_pAssocSqlObj->DeactivateFields(0);
            COVSqlField* field = nullptr;
            int position = 0;
            for (int more = EnumAllSqlFields(1, kSkipInactive | kSkipSystem, field, position); more;
                 more = EnumAllSqlFields(0, kSkipInactive | kSkipSystem, field, position))
                m_pAssocSqlObj->ActivateField(field->GetFieldName(), 0, 0);
        }
    }
    COVLinkDef* link = nullptr;
    if (GetCurLinkDef(link)) {
        if (uint16_t status = m_pAssocSqlObj->SetSortSpec(link->m_sortSpec, 0, 0)) {
            SetErrorMsg(status, nullptr, m_pAssocSqlObj);
            return status;
        }
    }
    assoc = m_pAssocSqlObj;
    return 0;
}

// Fetches rows before asking, since the list knows only the ids that it holds. It can therefore be
// costly on a long result. Without a list the answer is 0.
int COVSqlObj::HasIdValue(const std::string& rowId) {
    if (!m_pDataList) return 0;
    // The rows fetched go in at the end; the current row stays where it was.
    const int current = m_pDataList->GetCurrentRowIndex();
    int complete = 0;
    FillList(-1, complete);
    if (current >= 0 && current != m_pDataList->GetCurrentRowIndex()) m_pDataList->SetCurrentRowIndex(current);
    return m_pDataList->HasIdValue(rowId);
}
