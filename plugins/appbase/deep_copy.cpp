// COVBCBase's child records: the children named in "Deep Copy" copied with a record and attached
// to the copy, those named in "Deep Delete" deleted before it, and the foreign keys picked again
// after a copy. Each runs as one transaction with the record's own change, so a refusal anywhere
// leaves the database as it was.
#include <string>

#include "common/string_utils.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "plugins/appbase/app_txn.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/bc_base.h"

namespace {

using omguard::ErrorLock;

constexpr const char* kGroupSeparator = ",";

// Both codes mean that the walk ran past its rows. The loops below end on them, together with
// COVBusComp::IsEndOfRows, and do not take them for failures.
bool IsOutOfRecords(uint16_t status) { return status == OVMSG_NO_ACTIVE_ROW || status == OVMSG_NO_NEXT_ROW; }

// Notifies the end of a long operation and clears its progress text on every way out.
class LongOp {
public:
    LongOp(COVBusComp& bc, bool notify) : m_bc(bc), m_notify(notify) {
        if (m_notify) m_bc.NotifyBeginLongOp();
    }
    ~LongOp() {
        m_bc.NotifyLongOpProgress("");
        if (m_notify) m_bc.NotifyEndLongOp();
    }
    LongOp(const LongOp&) = delete;
    LongOp& operator=(const LongOp&) = delete;

private:
    COVBusComp& m_bc;
    // False when UpdateFKey runs on a child (top is 0): the child sends neither begin nor end, and
    // only its progress text is cleared.
    bool m_notify;
};

}  // namespace

// --- Configuration --------------------------------------------------------------------------------

void COVBCBase::LoadUpdateFKey() {
    m_bUpdateFKey = IsPropertyYes("Update Foreign Key");
    CStringArray entries;
    GetListUserProperty("Update Foreign Key Field", entries);
    for (const std::string& entry : entries) {
        CStringArray group;
        const char* cursor = entry.c_str();
        // The tokenizer moves the cursor on and returns commas as tokens of their own. An entry
        // written "Account","Site" gives the group {Account, Site}. A value written as two quotes
        // does not end the loop, because it is only empty after StripQuotes; it is then left out.
        for (std::string token; !GetNextToken(token, cursor).empty();) {
            if (token == kGroupSeparator) continue;
            StripQuotes(token);
            if (!token.empty()) group.push_back(token);
        }
        m_arrFKeyGroups.push_back(std::move(group));
    }
    GetListUserProperty("Update Foreign Key BC", m_arrFKeyChildren);
}

// Returns 1 when the link leading to this component has an intersection table. Deep copy, deep
// delete and a top-level UpdateFKey then leave the children alone. Without a link the answer is 0.
int COVBCBase::IsReachedThroughInterTable() {
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    return link && !link->m_interTable.empty() ? 1 : 0;
}

// The map holds the reference made by ConstructBusComp, so each child is detached from the
// business object and then released. Pointers obtained from GetChildBC must not be used after
// this.
void COVBCBase::ReleaseChildBCs() {
    for (auto& [name, child] : m_mapChildBC) {
        child->ClearBusObj();
        child->Release();
    }
    m_mapChildBC.clear();
}

// --- Children ---------------------------------------------------------------------------------------

uint16_t COVBCBase::GetChildBC(const std::string& parentId, const std::string& childName, COVBusComp*& child,
                               std::string* linkField) {
    // Stays null on a failure up to the making of the child, but is set when only the search
    // fails. Callers therefore go by the status and not by the pointer.
    child = nullptr;
    if (!m_pModel || !m_pBusObj) return Fail(OVMSG_APP_NO_CHILD_LINK, {childName});
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = m_pModel->GetSqlBCDef(childName, def, 1, 0)) return SetStatus(status, m_pModel);
    std::string linkName;
    if (!m_pBusObj->GetBCLinkName(childName, linkName) || linkName.empty())
        return Fail(OVMSG_APP_NO_CHILD_LINK, {childName});
    COVLinkDef* link = nullptr;
    if (uint16_t status = def->GetLinkDef(linkName, link)) return SetStatus(status, def);
    if (!link) return Fail(OVMSG_APP_NO_CHILD_LINK, {childName});
    // The child's field that holds the parent's id. It is the field searched below, and
    // CopyChildren writes the new parent's id into it.
    const std::string field = link->m_destField;
    if (linkField) *linkField = field;

    // One instance is kept for each child name. Later calls for other parents reuse it and only
    // search again, so a caller must finish with its rows before asking for the same child again.
    auto cached = m_mapChildBC.find(childName);
    if (cached == m_mapChildBC.end()) {
        COVBusComp* made = nullptr;
        m_pModel->ConstructBusComp(def, m_pBusObj, made, 0, nullptr);
        if (!made) {
            if (m_pBusObj->GetErrorCode()) return SetStatus(m_pBusObj->GetErrorCode(), m_pBusObj);
            return Fail(OVMSG_APP_CHILD_NOT_MADE, {childName});
        }
        uint16_t status = 0;
        // The link's own condition goes into a named search, set once when the instance is made,
        // apart from the search by parent id that each call sets anew. The view mode is also set
        // only here, so a later change of this component's mode is not passed on to a kept child.
        if (!link->m_searchSpec.empty()) status = made->SetNamedSearch(kLinkSearchName, link->m_searchSpec, 1);
        if (!status && GetViewMode() != 4) status = made->SetViewMode(3, 0);
        if (status) {
            // The status is taken over before the release, since its message is read from the
            // instance about to be given up.
            SetStatus(status, made);
            made->ClearBusObj();
            made->Release();
            return status;
        }
        cached = m_mapChildBC.emplace(childName, made).first;
    }
    child = cached->second;
    uint16_t status = child->SetSearchSpec(field, parentId, 1, 0);
    if (!status) status = child->Execute(0, 0, 1);
    if (!status) {
        status = child->Home();
        // A parent without children is not a failure: the status becomes 0, and callers notice the
        // empty set because CheckActiveRow is not 0.
        if (IsOutOfRecords(status) || COVBusComp::IsEndOfRows(status)) status = 0;
    }
    return status ? SetStatus(status, child) : 0;
}

// --- Deep copy ----------------------------------------------------------------------------------------

uint16_t COVBCBase::DeepCopy(COVRecord* source, COVRecord* copy) {
    if (m_arrDeepCopy.empty() || IsReachedThroughInterTable()) return 0;
    std::string sourceId;
    std::string newId;
    if (uint16_t status = SqlGetIdValue(source, sourceId)) return status;
    if (uint16_t status = SqlGetIdValue(copy, newId)) return status;
    // Declared before the transaction, so it is destroyed after it and the end of the operation is
    // notified last.
    LongOp longOp(*this, true);
    COVAppTxn txn(m_pModel, m_pSqlObj);
    // When Begin fails, the loop stops before its first child, and the status still goes through
    // End like that of any other failure.
    uint16_t status = txn.Begin();
    if (status) SetStatus(status, m_pModel);
    for (const std::string& name : m_arrDeepCopy) {
        if (status) break;
        NotifyLongOpProgress(OVFormatMessage(OVSTR_APP_DEEP_COPYING, {name}, 8).c_str());
        status = CopyChildren(name, sourceId, newId);
    }
    status = txn.End(status);
    if (status) {
        // The instances hold rows the rollback took back.
        ErrorLock lock(*this);
        ReleaseChildBCs();
    } else {
        // Remembers under which id children now exist although the copy itself may still be
        // unwritten. DropDeepCopy compares the pending record with it.
        m_strDeepCopyId = newId;
    }
    return status;
}

// Walks the source's children, copying each row and moving the copy under the new parent. It runs
// inside DeepCopy's transaction, and a failure returns at once and leaves the rollback to the
// caller.
uint16_t COVBCBase::CopyChildren(const std::string& name, const std::string& sourceId, const std::string& newId) {
    COVBusComp* child = nullptr;
    std::string linkField;
    if (uint16_t status = GetChildBC(sourceId, name, child, &linkField)) return status;
    if (auto* base = dynamic_cast<COVBCBase*>(child)) {
        // These are set on the kept instance and not restored here, so the copied rows are written
        // without the child's own foreign key update being switched on.
        base->m_bHasSourceField = 0;
        base->m_bUpdateFKey = 0;
    }
    while (child->CheckActiveRow() == 0) {
        uint16_t status = child->CopyRecord(0);
        // The link field must change before the write. With source 1-A and copy 1-B, a child row
        // copied from 1-A still belongs to 1-A until this line puts it under 1-B.
        if (!status) status = child->SetFieldValue(linkField.c_str(), newId.c_str(), 0, 1);
        if (!status) status = child->WriteRecord();
        if (status) {
            // The half-made copy is undone so that the instance is not left with a pending record.
            // The lock keeps the child's first error, which SetStatus reads afterwards.
            ErrorLock lock(*child);
            child->UndoRecord(0);
            return SetStatus(status, child);
        }
        status = child->NextRecord();
        if (IsOutOfRecords(status) || COVBusComp::IsEndOfRows(status)) break;
        if (status) return SetStatus(status, child);
    }
    // Removes the message left by running out of rows, which is the normal end of the loop.
    child->ClearErrorMsg();
    return 0;
}

// --- Deep delete --------------------------------------------------------------------------------------

uint16_t COVBCBase::DeleteChildren(const std::string& id, const CStringArray& names, uint16_t progress) {
    for (const std::string& name : names) {
        NotifyLongOpProgress(OVFormatMessage(progress, {name}, 8).c_str());
        COVBusComp* child = nullptr;
        if (uint16_t status = GetChildBC(id, name, child, nullptr)) return status;
        // There is no NextRecord here: the loop counts on a deletion leaving another remaining row
        // active, and ends when there is none.
        while (child->CheckActiveRow() == 0) {
            uint16_t status = child->DeleteRecord(0);
            if (!status) status = child->WriteRecord();
            // Tested before the general failure check, because running out of rows after the last
            // deletion is success.
            if (IsOutOfRecords(status) || COVBusComp::IsEndOfRows(status)) break;
            if (status) return SetStatus(status, child);
        }
        child->ClearErrorMsg();
    }
    return 0;
}

uint16_t COVBCBase::DeepDelete(COVRecord* record) {
    // With nothing to delete along, the record takes the plain inherited path, without a
    // transaction of its own.
    if (m_arrDeepDelete.empty() || IsReachedThroughInterTable()) return COVBusComp::SqlDeleteRecord(record);
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    LongOp longOp(*this, true);
    COVAppTxn txn(m_pModel, m_pSqlObj);
    uint16_t status = txn.Begin();
    if (status) SetStatus(status, m_pModel);
    // The children go first, so a child that refuses stops the work before the record's own delete
    // is started.
    if (!status) status = DeleteChildren(id, m_arrDeepDelete, OVSTR_APP_DEEP_DELETING);
    NotifyLongOpProgress("");
    if (!status) {
        // The order matters: the record is handed to the transaction before the inherited delete
        // changes it, and InheritedDone is reported only once that delete has succeeded, so that
        // End knows what to restore on a failure.
        txn.KeepDelete(record);
        status = COVBusComp::SqlDeleteRecord(record);
        if (!status) txn.InheritedDone();
    }
    status = txn.End(status);
    if (status) {
        ErrorLock lock(*this);
        ReleaseChildBCs();
    }
    return status;
}

// A copy given up before it was written takes the children copied for it along.
uint16_t COVBCBase::DropDeepCopy() {
    // Once the copy has been written it is no longer pending, and its children stay.
    if (m_strDeepCopyId.empty() || !m_bNewRecordPending) return 0;
    std::string id;
    {
        ErrorLock lock(*this);
        // An id that cannot be read counts as empty. It then never equals the remembered id, which
        // is known not to be empty here, so nothing is deleted.
        if (GetIdValue(id)) id.clear();
    }
    if (id != m_strDeepCopyId) return 0;
    // Forgotten before the deletion starts, so a second call does nothing, even when this one
    // fails.
    m_strDeepCopyId.clear();
    LongOp longOp(*this, true);
    COVAppTxn txn(m_pModel, m_pSqlObj);
    uint16_t status = txn.Begin();
    if (status) SetStatus(status, m_pModel);
    // Uses the deep copy list and not the deep delete list, because exactly those children were
    // created under this id.
    if (!status) status = DeleteChildren(id, m_arrDeepCopy, OVSTR_APP_DEEP_DELETING);
    status = txn.End(status);
    if (status) {
        ErrorLock lock(*this);
        ReleaseChildBCs();
    }
    return status;
}

// --- Foreign keys ---------------------------------------------------------------------------------------

uint16_t COVBCBase::UpdateFKey(int top) {
    // A nonzero top marks the call for the record itself; the calls made below for child rows pass
    // 0 and skip this test.
    if (top && IsReachedThroughInterTable()) return 0;
    LongOp longOp(*this, top != 0);
    if (top) NotifyLongOpProgress(OVFormatMessage(OVSTR_APP_FKEY_UPDATING, {m_strName}, 8).c_str());
    std::string id;
    if (uint16_t status = GetIdValue(id)) return status;
    for (const CStringArray& group : m_arrFKeyGroups)
        if (uint16_t status = UpdatePickField(group, 1)) return status;
    if (m_arrFKeyChildren.empty()) return 0;
    std::string children;
    for (const std::string& name : m_arrFKeyChildren) children += (children.empty() ? "" : ", ") + name;
    NotifyLongOpProgress(OVFormatMessage(OVSTR_APP_FKEY_UPDATING, {children}, 8).c_str());
    for (const std::string& name : m_arrFKeyChildren) {
        COVBusComp* child = nullptr;
        if (uint16_t status = GetChildBC(id, name, child, nullptr)) return status;
        auto* base = dynamic_cast<COVBCBase*>(child);
        // A child of another class has no UpdateFKey to run and is passed over.
        if (!base) continue;
        while (child->CheckActiveRow() == 0) {
            // The child works with its own groups and its own list of children, so the update can
            // go down several levels. Each row is written before the walk moves on.
            uint16_t status = base->UpdateFKey(0);
            if (!status) status = child->WriteRecord();
            if (!status) status = child->NextRecord();
            if (IsOutOfRecords(status) || COVBusComp::IsEndOfRows(status)) break;
            if (status) return SetStatus(status, child);
        }
        child->ClearErrorMsg();
    }
    return 0;
}
