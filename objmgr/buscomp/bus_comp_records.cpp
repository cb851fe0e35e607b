// The record lifecycle of a business component: new records and copies, immediate and deferred
// deletes, writing, undoing and redoing the pending change, merging records, and the pending
// state told to the observers.
#include <algorithm>
#include <memory>
#include <optional>

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"
#include "objmgr/buscomp/undo.h"

namespace {
using omguard::ErrorLock;
}  // namespace

// --- Pending state ---------------------------------------------------------------------------------

void COVBusComp::SetNewRecPending(int pending) {
    m_bNewRecordPending = pending;
    NotifyStateChanged("bNewRecPending", pending);
}

// A non-null record is what marks a deferred delete as pending. While it is held here it is
// outside the work set and belongs to this component, until UndoDelete puts it back or
// WriteDeferredDelete frees it.
void COVBusComp::SetDelRecPending(COVRecord* record) {
    m_pDeferDelRecord = record;
    NotifyStateChanged("bDelRecPending", record ? 1 : 0);
}

void COVBusComp::SetNextRowId(const std::string& id, const std::string& interId) {
    m_pSqlObj->SetNextRowId(id, interId);
}

uint16_t COVBusComp::SetUpdated() {
    if (uint16_t status = CheckExecuted()) return status;
    // Must come before the row is used as an index: without an active row m_nActiveRow is -1,
    // which the cast would turn into a huge number.
    if (uint16_t status = CheckActiveRow()) return status;
    return SqlSetUpdated(m_arrRowCache[static_cast<size_t>(m_nActiveRow)]);
}

// --- Hooks ----------------------------------------------------------------------------------------------

uint16_t COVBusComp::OnNewRecord(int) {
    if (uint16_t status = OnActiveRowChanged()) return status;
    return EventChangeRecord();
}

// Runs once the row has really been deleted: from DeleteRecord for an immediate delete, and from
// WriteDeferredDelete for a deferred one.
uint16_t COVBusComp::OnDeleteRecord() {
    if (uint16_t status = OnActiveRowChanged()) return status;
    if (uint16_t status = EventChangeRecord()) return status;
    return ValidateRelatedMVGs();
}

uint16_t COVBusComp::OnWriteRecord() {
    UpdateLinks(1);
    return 0;
}

// --- The work set around a new or deleted row ----------------------------------------------------------

void COVBusComp::TrimAfterInsert(int row, int before) {
    // Keeps the work set within m_nCacheSize by dropping the row furthest from the new one. With a
    // size of 5 and a sixth row appended, row 0 goes and the active row moves from 5 to 4;
    // otherwise the last row goes and the index stands.
    const int size = static_cast<int>(m_arrRowCache.size());
    if (size <= m_nCacheSize) return;
    if (!before && row == size - 1) {
        DeleteWorkSet(0, 1);
        --m_nActiveRow;
    } else {
        DeleteWorkSet(size - 1, 1);
    }
}

// Fills the gap with one row, first from behind the work set and then from in front. Only a row
// added in front to a work set that still has rows returns true, which tells the caller that the
// indexes of the others have grown by one.
bool COVBusComp::RefillAfterDelete(COVRecord* deferred) {
    COVRecord* record = nullptr;
    if (m_arrRowCache.empty()) {
        InsertWorkSet(0, record, 1);
        uint16_t status = 0;
        if (deferred) {
            // With a deferred delete the SQL object still has the record, so its neighbours are
            // found from there: the next one, or failing that the prior one, after positioning
            // again. After an immediate delete the SQL object's current record is taken.
            status = SqlPositionOnRec(deferred);
            if (!status) status = GetNextRecord(record);
            if (status && !SqlPositionOnRec(deferred)) status = GetPriorRecord(record);
        } else {
            status = SqlCurrentRecord(record);
        }
        if (status) DeleteWorkSet(0, 1);
        // Running out of rows is an expected end here, so its message must not reach the caller.
        ClearErrorMsg();
        return false;
    }
    const int last = static_cast<int>(m_arrRowCache.size());
    InsertWorkSet(last, record, 1);
    // Reading on has to start from the last row kept, because the SQL object may stand elsewhere
    // after the delete.
    if (!SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(last - 1)]) && !GetNextRecord(record)) {
        ClearErrorMsg();
        return false;
    }
    DeleteWorkSet(last, 1);
    record = nullptr;
    InsertWorkSet(0, record, 1);
    // The empty entry now occupies index 0, so the former first row, from which to read backwards,
    // is at index 1.
    if (!SqlPositionOnRec(m_arrRowCache[1]) && !GetPriorRecord(record)) {
        ClearErrorMsg();
        return true;
    }
    DeleteWorkSet(0, 1);
    ClearErrorMsg();
    return false;
}

// --- New records and copies ----------------------------------------------------------------------------

uint16_t COVBusComp::FailNewRecord(uint16_t status, bool created, bool announced, int notifyWasOn) {
    // The prepared automatic value serves one insert only. Left in place, it would be put into the
    // next new record.
    m_bAutoInsertEnabled = 0;
    m_bAutoInsertPending = 0;
    m_strAutoInsertField.clear();
    m_strAutoInsertValue.clear();
    // Once the row is in the work set it has to be taken out again; before that, restoring the
    // notifications is enough.
    if (created) return RemoveFailedNewRecord(status, announced, notifyWasOn);
    if (notifyWasOn) EnableNotify();
    return status;
}

uint16_t COVBusComp::RemoveFailedNewRecord(uint16_t status, bool announced, int notifyWasOn) {
    // Holds the message of the original failure while the undo runs its own calls on this
    // component.
    ErrorLock lock(*this);
    // Observers that never heard of the row must not be told of its removal. UndoRecord sees a new
    // pending record and passes it on to DeleteRecord.
    if (!announced) DisableNotify();
    UndoRecord(0);
    if (notifyWasOn) EnableNotify();
    return status;
}

uint16_t COVBusComp::NewRecord(int before, int noChecks, const char* id) {
    if (uint16_t status = CheckExecuted()) return status;
    // Besides this test, noChecks also leaves out the announcement to the observers, OnNewRecord
    // and the update of the links.
    if (!noChecks && !CanInsert(1)) return Fail(OVMSG_CANNOT_INSERT);
    const int notifyWasOn = IsNotifyEnabled();
    // A row added to a group is part of its master's change, so the master is put into edit first,
    // unless it already has a change pending.
    if (m_nType == 2 && m_pMaster && m_pMaster != this && !m_pMaster->IsCommitPending())
        if (uint16_t status = m_pMaster->UpdateRecord()) return SetStatus(status, m_pMaster);
    // The recording counts only if Commit is reached at the end; each earlier return leaves it
    // uncommitted.
    COVUndoRecording undo(*this, [&] { return new COVUndoInsert(this, before, 0); });
    if (uint16_t status = WriteChildRecs()) return status;
    // The new row is placed relative to the active one, so the SQL object must stand on that row
    // before the insert.
    if (HasCurrentRecord())
        if (uint16_t status = SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)])) return status;
    if (uint16_t status = EventPreNewRecord()) return status;

    if (uint16_t status = InsertRow(before, [&](COVRecord* record) { return SqlNewRecord(record, before, id); }))
        return FailNewRecord(status, false, false, notifyWasOn);
    // Both flags must be set before the steps that can fail: UndoRecord does nothing without a
    // pending change, and it needs the new-record flag to remove the row instead of resetting its
    // fields.
    SetCommitPending(1);
    SetNewRecPending(1);
    if (m_nType == 1)
        if (uint16_t status = FillPickListRecord()) return FailNewRecord(status, true, false, notifyWasOn);
    if (m_bAutoInsertPending && m_bAutoInsertEnabled && !m_strAutoInsertField.empty())
        if (uint16_t status = SetFieldValue(m_strAutoInsertField.c_str(), m_strAutoInsertValue.c_str(), 0, 0))
            return FailNewRecord(status, true, false, notifyWasOn);
    m_bAutoInsertEnabled = 0;
    m_bAutoInsertPending = 0;
    m_strAutoInsertField.clear();
    m_strAutoInsertValue.clear();
    if (uint16_t status = InitVisibilityMvg()) return FailNewRecord(status, true, false, notifyWasOn);
    if (!noChecks) {
        // From here on the observers know of the row, so a later failure removes it with
        // notifications on.
        NotifyNewRecord(before);
        if (uint16_t status = OnNewRecord(before)) return FailNewRecord(status, true, true, notifyWasOn);
        UpdateLinks(0);
    }
    if (uint16_t status = EventNewRecord()) return FailNewRecord(status, true, !noChecks, notifyWasOn);
    undo.Commit();
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::CopyRecord(int before) {
    if (!CanInsert(1)) return Fail(OVMSG_CANNOT_INSERT);
    if (uint16_t status = CheckActiveRow()) return status;
    COVUndoRecording undo(*this, [&] { return new COVUndoInsert(this, before, 1); });
    if (uint16_t status = WriteChildRecs()) return status;
    // Checked a second time because writing the child records can run further code, and the row is
    // used as an index next.
    if (uint16_t status = CheckActiveRow()) return status;
    COVRecord* from = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    if (uint16_t status = SqlPositionOnRec(from)) return status;
    if (uint16_t status = EventPreCopyRecord()) return status;

    // A failure here leaves no row to remove, so it returns directly, unlike the steps that
    // follow.
    if (uint16_t status = InsertRow(before, [&](COVRecord* record) { return SqlCopyRecord(from, record, before); }))
        return status;
    SetCommitPending(1);
    SetNewRecPending(1);
    // From here a failure takes the copy out again.
    const int notifyWasOn = IsNotifyEnabled();
    if (uint16_t status = InitVisibilityMvg()) return RemoveFailedNewRecord(status, false, notifyWasOn);
    OnActiveRowChanged();
    // The observers are told only after this event, so a failure up to here is undone silently,
    // and one in EventCopyRecord below is undone in their sight.
    if (uint16_t status = EventChangeRecord()) return RemoveFailedNewRecord(status, false, notifyWasOn);
    NotifyNewRecord(before);
    UpdateLinks(0);
    if (uint16_t status = EventCopyRecord()) return RemoveFailedNewRecord(status, true, notifyWasOn);
    undo.Commit();
    ClearErrorMsg();
    return 0;
}

// --- Deletes ------------------------------------------------------------------------------------------

uint16_t COVBusComp::DeleteRecord(int deferred) {
    // The argument is only a wish: a component that cannot defer deletes at once, and everything
    // below follows the adjusted value.
    if (!CanDeferDelete()) deferred = 0;
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = CheckActiveRow()) return status;
    if (!m_bTakingBack && !CanDelete()) return Fail(OVMSG_CANNOT_DELETE);
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    const bool hasPrimaryId = link && !link->m_primaryIdField.empty();
    // A group's primary id is its multi-value link's: the delete may name a new primary there.
    if (m_nType == 2 && m_pMVLinkDef && !m_pMVLinkDef->m_primaryIdField.empty() && m_pMaster && m_pMaster != this &&
        !m_pMaster->IsCommitPending())
        if (uint16_t status = m_pMaster->UpdateRecord()) return SetStatus(status, m_pMaster);
    // Has to be read while the row is still there. If the flag cannot be read, the row counts as
    // not primary, and the lock covers just this attempt.
    bool wasPrimary = false;
    if (m_pParent && hasPrimaryId) {
        std::string flag;
        ErrorLock lock(*this);
        wasPrimary = FieldValue(OVSTR_PRIMARY_FLAG_FIELD, flag) == 0 && flag == GetLocalString(OVSTR_FLAG_YES);
    }
    // Only one deleted record can be held at a time, so an earlier deferred delete is carried out
    // before another begins.
    if (m_pDeferDelRecord)
        if (uint16_t status = WriteRecord()) return status;
    if (uint16_t status = CheckActiveRow()) return status;
    // The children show the rows of the record that goes: their pending changes are written
    // first, as before a move, so that none is written later under a record no longer there;
    // under a record never written (or one going with its component) they go with it.
    const bool childrenGo = m_bNewRecordPending || m_bDestroying;
    int firstChild = 1;
    std::string childName, childPosition;
    for (COVBusComp* child = nullptr; EnumChildBusComps(firstChild, childName, child, childPosition); firstChild = 0)
        if (uint16_t status = childrenGo ? child->UndoChildRecs() : child->WriteChildRecs())
            return SetStatus(status, child);
    if (!m_bTakingBack)
        if (uint16_t status = EventPreDeleteRecord()) return status;
    // Only a deferred delete is recorded for undo; an immediate one clears the undo information
    // further down.
    std::optional<COVUndoRecording> undo;
    if (deferred) undo.emplace(*this, [&] { return new COVUndoDelete(this); });

    // The parent's pending change is its own: it stays pending.
    if (m_bCommitPending) {
        if (uint16_t status = SettleVisRecord(deferred)) return status;
        int first = 1;
        std::string name, position;
        for (COVBusComp* group = nullptr; EnumMvgBusComps(first, name, group, position); first = 0) {
            // Before a deferred delete the groups' changes are written, so that the record can
            // come back complete; a group that cannot write, and each group in an immediate
            // delete, loses its changes.
            if (deferred && !group->WriteRecord()) continue;
            group->UndoRecord(0);
        }
        // Gives up the edits to an existing row before it is deleted. A record never written is
        // skipped here, because its undo further down is the delete itself.
        if (!deferred && !m_bNewRecordPending)
            if (uint16_t status = SqlUndoRecord()) return status;
    }
    NotifyDeleteRecord(1, 1);
    COVRecord* record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    const bool wasNew = m_bNewRecordPending != 0;
    const int row = m_nActiveRow;
    std::string newId;
    // The id has to be read before the undo discards the record, as DropNewRecordRows needs it
    // afterwards. It stays empty for a written record and when it cannot be read.
    if (wasNew && !deferred && SqlGetIdValue(record, newId)) newId.clear();
    if (deferred) {
        m_strDeferDelParentId.clear();
        // UndoDelete rebuilds the former state from these members: the place of the row, whether
        // the others moved down, and whether a change was pending.
        m_nDeferDelRow = row;
        m_nDeferDelShift = 0;
        m_bDeferDelCommitPending = m_bCommitPending;
        SetDelRecPending(record);
    } else if (uint16_t status = wasNew ? SqlUndoRecord() : DeleteSelectedRecord(record)) {
        return status;
    }
    if (uint16_t status = DropNewRecordRows(newId)) return status;

    // Measured before the row is removed, since a refill is tried only if the work set had reached
    // its limit.
    const bool wasFull = static_cast<int>(m_arrRowCache.size()) >= m_nCacheSize;
    // The 0 keeps the record object alive for a deferred delete, because m_pDeferDelRecord still
    // refers to it.
    DeleteWorkSet(row, deferred ? 0 : 1);
    int rowsKept = 1;
    if (wasFull && RefillAfterDelete(deferred ? record : nullptr)) {
        // The row put in front moves the others down: the active row stays on the record after the deleted one.
        rowsKept = 0;
        // Example: with rows A to E and C deleted at index 2, putting Z in front gives Z, A, B, D,
        // E, so index 3 is D, the row after the deleted one.
        ++m_nActiveRow;
        if (deferred) m_nDeferDelShift = 1;
    }
    // Brings the index back into range: if the last of five rows goes and nothing is refilled, 4
    // becomes 3; an empty work set gives -1.
    const int cached = static_cast<int>(m_arrRowCache.size());
    if (cached == 0)
        m_nActiveRow = -1;
    else if (m_nActiveRow == -1)
        m_nActiveRow = 0;
    else if (m_nActiveRow >= cached)
        m_nActiveRow = cached - 1;

    // The value 2 marks a deferred record that was never written. WriteDeferredDelete then has no
    // row of its own to delete, and UndoDelete restores it as a new record.
    if (deferred) m_nRedoRecordAction = wasNew ? 2 : 0;
    else ClearUndo();
    SetCommitPending(0);
    SetNewRecPending(0);
    uint16_t scriptError = 0;
    // For a deferred delete the hook and the event wait until WriteDeferredDelete.
    if (!deferred) {
        if (uint16_t status = OnDeleteRecord()) return status;
        scriptError = EventDeleteRecord();
    }
    // The record is gone: a script's error after the delete is told once the delete is complete.
    ErrorLock keepScriptError(*this, scriptError != 0);
    NotifyDeleteRecord(0, rowsKept);

    // A deferred delete is not done yet: the parent keeps its primary until it is carried out.
    if (wasPrimary && deferred && m_pParent->GetIdValue(m_strDeferDelParentId)) m_strDeferDelParentId.clear();
    if (wasPrimary && !deferred)
        if (uint16_t status = MoveParentPrimary()) return status;
    UpdateLinks(0);
    OnActiveRowChanged();
    if (uint16_t status = EventChangeRecord()) return status;
    if (undo) undo->Commit();
    if (scriptError) return scriptError;
    ClearErrorMsg();
    return 0;
}

// Makes the row that is now active the parent's primary by writing its id into the parent's field.
// With no row left, the id written is empty.
uint16_t COVBusComp::MoveParentPrimary() {
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    if (!m_pParent || !link || link->m_primaryIdField.empty()) return 0;
    std::string id;
    if (HasCurrentRecord())
        if (uint16_t status = SqlGetIdValue(m_arrRowCache[static_cast<size_t>(m_nActiveRow)], id)) return status;
    // The delete is done. A parent without a change of its own that cannot take the new primary
    // (another session changed it, the database refused the write) gives that change up and
    // keeps its primary, which names no row now and is picked anew when the parent's group is
    // read; a change of the parent's own that cannot be written stays pending and is told.
    const bool parentEdited = m_pParent->IsCommitPending() != 0;
    // Edit, set and write form a chain in which each step runs only if the one before succeeded,
    // so a single test afterwards covers all three.
    uint16_t status = m_pParent->UpdateRecord();
    if (!status) status = m_pParent->SetFieldValue(link->m_primaryIdField.c_str(), id.c_str(), 0, 0);
    if (!status) status = m_pParent->WriteRecord();
    if (status) {
        if (parentEdited) return SetStatus(status, m_pParent);
        ErrorLock lock(*m_pParent);
        m_pParent->UndoRecord(0);
        m_pParent->ClearErrorMsg();
        ClearErrorMsg();
        return 0;
    }
    if (HasCurrentRecord()) NotifyNewRecordData();
    return 0;
}

uint16_t COVBusComp::UndoDelete() {
    COVRecord* record = m_pDeferDelRecord;
    if (!record) return 0;
    m_strDeferDelParentId.clear();
    // Finds the place for the returning row: deleted at 2 with a row since put in front, it goes
    // back in at 3. The clamp covers a work set that has become shorter meanwhile.
    int row = std::clamp(m_nDeferDelRow + (m_nDeferDelShift ? 1 : 0), 0, static_cast<int>(m_arrRowCache.size()));
    // Must be worked out before the insert, which changes the size it is compared with.
    const bool atEnd = row == static_cast<int>(m_arrRowCache.size());
    InsertWorkSet(row, record, 0);
    if (static_cast<int>(m_arrRowCache.size()) > m_nCacheSize) {
        // The surplus row is taken from the end away from the restored one. Dropping the front row
        // moves the others up by one, so the index follows.
        if (atEnd) {
            DeleteWorkSet(0, 1);
            --row;
        } else {
            DeleteWorkSet(static_cast<int>(m_arrRowCache.size()) - 1, 1);
        }
    }
    m_nActiveRow = row;
    // The deferred delete cleared the pending flags; they return as they were: a record never
    // written is new again, and an edited one has its change pending again.
    if (m_nRedoRecordAction == 2) {
        SetCommitPending(1);
        SetNewRecPending(1);
    } else {
        SetCommitPending(m_bDeferDelCommitPending);
        SetNewRecPending(0);
    }
    // Copied before the reset, because the notification below still needs to know about the shift.
    const int shifted = m_nDeferDelShift;
    m_nRedoRecordAction = 0;
    m_nDeferDelRow = -1;
    m_nDeferDelShift = 0;
    SetDelRecPending(nullptr);
    NotifyNewRecord(!shifted && !atEnd ? 1 : 0);
    UpdateLinks(0);
    ClearUndo();
    return 0;
}

// --- Writing -------------------------------------------------------------------------------------------

uint16_t COVBusComp::DeleteSelectedRecord(COVRecord* record) {
    std::string id;
    // The id can be read only while the record exists. It leaves the selection after the delete
    // has succeeded, so a refused delete stays selected.
    if (SqlGetIdValue(record, id)) id.clear();
    if (uint16_t status = SqlDeleteRecord(record)) return status;
    m_arrSelectedIds.Remove(id);
    return 0;
}

uint16_t COVBusComp::WriteDeferredDelete() {
    NotifyBeginLongOp();
    // A local guard, so that the end of the long operation is announced on each of the returns
    // below, including the failures.
    struct EndLongOp {
        COVBusComp& bc;
        ~EndLongOp() { bc.NotifyEndLongOp(); }
    } endLongOp{*this};
    // The groups' changes are written before the record itself goes; one that fails stops the
    // delete and, through WriteRecord, brings the row back.
    int first = 1;
    std::string name, position;
    for (COVBusComp* group = nullptr; EnumMvgBusComps(first, name, group, position); first = 0)
        if (uint16_t status = group->WriteRecord()) return SetStatus(status, group);
    COVRecord* record = m_pDeferDelRecord;
    if (uint16_t status = SqlPositionOnRec(record)) return status;
    // A record never written leaves only its visibility row to delete.
    std::string newId;
    if (m_nRedoRecordAction == 2 && SqlGetIdValue(record, newId)) newId.clear();
    // Drops changes still pending on the record. For one that was never written this is the whole
    // removal, so the delete below is skipped.
    if (uint16_t status = SqlUndoRecord()) return status;
    if (m_nRedoRecordAction != 2)
        if (uint16_t status = DeleteSelectedRecord(record)) return status;
    if (uint16_t status = DropNewRecordRows(newId)) return status;
    if (uint16_t status = OnDeleteRecord()) return status;
    // The row is gone: a script's error after it is told once the delete is done with.
    const uint16_t scriptError = EventDeleteRecord();
    ErrorLock keepScriptError(*this, scriptError != 0);
    // DeleteRecord took the record out of the work set without freeing it, so it is freed here.
    delete record;
    // The parent moved on to another record meanwhile: its primary is picked anew when its group
    // is read.
    std::string parentNow;
    const bool wasPrimary = !m_strDeferDelParentId.empty() && m_pParent && m_pParent->GetIdValue(parentNow) == 0 &&
                            parentNow == m_strDeferDelParentId;
    m_strDeferDelParentId.clear();
    m_bWriteInProgress = 0;
    m_nRedoRecordAction = 0;
    m_nDeferDelRow = -1;
    m_nDeferDelShift = 0;
    // The pending delete must be cleared before the parent is touched: WriteRecord restores the
    // row on an error only while m_pDeferDelRecord is set, and this row no longer exists.
    SetDelRecPending(nullptr);
    SetCommitPending(0);
    SetNewRecPending(0);
    ClearUndo();
    if (wasPrimary)
        if (uint16_t status = MoveParentPrimary()) return status;
    return scriptError;
}

// Refuses the write at the first required field that the change leaves empty. One going from Smith
// to empty is refused; one that was already empty in the database passes, so old rows stay
// editable.
uint16_t COVBusComp::CheckRequiredFields() {
    COVRecord* record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    std::unique_ptr<COVRecord> stored;
    int first = 1;
    std::string name;
    for (COVField* field = nullptr; EnumAllFields(first, name, field); first = 0) {
        std::string group;
        // The system's own fields get their values from the write, not from the user.
        if (GetMVGName(name.c_str(), group) || field->IsMultiValued() || field->IsSystemField()) continue;
        COVSqlField* sqlField = field->GetSqlField();
        if (!sqlField || sqlField->IsInactive(2) || !field->IsRequired()) continue;
        // A new record may leave out a field that has a default value; in an existing record the
        // default does not count.
        if (m_bNewRecordPending && field->HasDefaultValue(0)) continue;
        std::string value;
        if (uint16_t status = SqlFieldValue(record, name, value)) return status;
        if (!value.empty()) continue;
        if (!m_bNewRecordPending) {
            // Already empty in the database: the write does not make it so.
            if (!stored) {
                // Made at the first empty field and reused for the later ones. The new values are
                // removed from the copy, so reading it gives what was stored before the change.
                stored = std::make_unique<COVRecord>();
                stored->CopyRecord(*record, 1);
                stored->EmptyNewFieldData();
            }
            std::string before;
            if (SqlFieldValue(stored.get(), name, before) == 0 && before.empty()) {
                ClearErrorMsg();
                continue;
            }
        }
        return Fail(OVMSG_FIELD_REQUIRED, {field->GetErrorName()});
    }
    return 0;
}

uint16_t COVBusComp::WriteRecord() {
    // Writing a record can lead back here, for instance through a child that writes its parent
    // first. The nested call succeeds without doing anything.
    if (m_bWriteInProgress) return 0;
    // With nothing to write the call succeeds, but it ends the chance of redoing an earlier undo.
    if (!m_bCommitPending && !m_pDeferDelRecord) {
        m_nRedoRecordAction = 0;
        return 0;
    }
    // The steps sit in a lambda so that each early return passes through the clean-up below.
    uint16_t status = [&]() -> uint16_t {
        if (m_bCommitPending && !m_pDeferDelRecord)
            if (uint16_t event = EventPreWriteRecord()) return event;
        // The parent goes first, so that its row is written before one that depends on it. The
        // in-progress flag is set only afterwards.
        if (m_nType == 0 && m_pParent)
            if (uint16_t parent = m_pParent->WriteRecord()) return SetStatus(parent, m_pParent);
        m_bWriteInProgress = 1;
        if (m_pDeferDelRecord) return WriteDeferredDelete();
        if (uint16_t visibility = WriteMvgVisRecord(nullptr)) return visibility;
        if (uint16_t required = CheckRequiredFields()) return required;
        int first = 1;
        std::string name, position;
        for (COVBusComp* group = nullptr; EnumMvgBusComps(first, name, group, position); first = 0)
            if (uint16_t written = group->WriteRecord()) return SetStatus(written, group);
        const int wasNew = m_bNewRecordPending;
        if (uint16_t written = SqlWriteRecord()) {
            ErrorLock lock(*this);
            // Must be off before the handling below, since a WriteRecord started from there would
            // otherwise return without writing.
            m_bWriteInProgress = 0;
            if (written == OVMSG_ROW_CHANGED) {
                // The SQL object gave the refused change up: nothing of it is pending or undone.
                if (!wasNew && m_pSqlObj->GetWriteState() == 0) {
                    SetCommitPending(0);
                    m_nRedoRecordAction = 0;
                    ClearUndo();
                }
                NotifyNewRecordData();
            }
            // The row no longer exists in the database, so the pending change has nothing to go to
            // and is undone; the caller still receives the original status.
            if (written == OVMSG_ROW_GONE) UndoRecord(0);
            return written;
        }
        // Written: the associations the change replaced go now, while the record still counts as
        // being written (its groups put nothing into edit again).
        RemoveReplacedAssocs();
        m_bWriteInProgress = 0;
        m_nRedoRecordAction = 0;
        SetCommitPending(0);
        SetNewRecPending(0);
        if (uint16_t hook = OnWriteRecord()) return hook;
        NotifyNewRecordData();
        // Undoing a record just written would mean changing or deleting it, so the undo
        // information goes if either is not allowed.
        if (wasNew && (!CanUpdate(1) || !CanDelete())) ClearUndo();
        return EventWriteRecord();
    }();
    // A deferred delete that failed puts its row back into the work set, with the error message
    // held meanwhile.
    if (status && m_pDeferDelRecord) {
        ErrorLock lock(*this);
        m_bWriteInProgress = 0;
        UndoDelete();
    }
    // Covers the early returns above; with the flag left on, later writes would return at once
    // without writing.
    m_bWriteInProgress = 0;
    return status;
}

// --- Undo and redo -------------------------------------------------------------------------------------

uint16_t COVBusComp::UndoRecord(int keep) {
    if (!m_bCommitPending && !m_pDeferDelRecord) return 0;
    if (m_pDeferDelRecord) {
        // Undoing a deferred delete makes it final.
        if (uint16_t status = WriteRecord()) return status;
        ClearUndo();
        return 0;
    }
    // A record never written is undone by deleting it. With keep set the delete is deferred, so
    // RedoRecord can bring the record back.
    if (m_bNewRecordPending) return DeleteRecord(keep);
    // The parent's pending change is its own: it stays pending.
    if (uint16_t status = SettleVisRecord(keep)) return status;
    int first = 1;
    std::string name, position;
    for (COVBusComp* group = nullptr; EnumMvgBusComps(first, name, group, position); first = 0) {
        // Each group drops its changes and is then invalidated, so that it does not go on showing
        // rows from the undone change.
        group->UndoRecord(0);
        InvalidateMvgBusComp(name);
    }
    if (uint16_t status = SqlUndoRecord()) return status;
    SetCommitPending(0);
    SetNewRecPending(0);
    // The value 1 lets RedoRecord put the change back; 0 leaves nothing to redo.
    m_nRedoRecordAction = keep ? 1 : 0;
    OnActiveRowChanged();
    if (uint16_t status = EventChangeRecord()) return status;
    NotifyNewRecordData();
    ClearUndo();
    return 0;
}

uint16_t COVBusComp::RedoRecord() {
    if (m_bCommitPending || !m_nRedoRecordAction) return 0;
    // Reached only for a record that was never written: deferring the delete of a written one
    // leaves the redo action at 0, so the test above has already returned.
    if (m_pDeferDelRecord) return UndoDelete();
    if (uint16_t status = SqlRedoRecord()) return status;
    SetCommitPending(1);
    SetNewRecPending(0);
    m_nRedoRecordAction = 0;
    OnActiveRowChanged();
    if (uint16_t status = EventChangeRecord()) return status;
    NotifyNewRecordData();
    // The groups are redone after the record they belong to, and each is invalidated so that its
    // rows are read again.
    int first = 1;
    std::string name, position;
    for (COVBusComp* group = nullptr; EnumMvgBusComps(first, name, group, position); first = 0) {
        if (uint16_t status = group->RedoRecord()) return SetStatus(status, group);
        if (uint16_t status = InvalidateMvgBusComp(name)) return status;
    }
    ClearUndo();
    return 0;
}

// --- Merging ---------------------------------------------------------------------------------------------

uint16_t COVBusComp::BldPrimeKeyDesc(std::string& out) {
    // Builds a text for messages from the key fields of the active row. With a comma and a colon
    // as separators it reads like "Name: Smith, City: Bonn". A field unknown to the component
    // appears under its SQL name.
    out.clear();
    if (uint16_t status = CheckActiveRow()) return status;
    COVRecord* record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    COVSqlField* sqlField = nullptr;
    for (int first = 1; SqlEnumPrimeKeyFields(first, 1, sqlField); first = 0) {
        if (!sqlField || sqlField->GetDataType() == 5) continue;
        const std::string name = sqlField->GetFieldName();
        std::string value;
        if (uint16_t status = SqlFieldValue(record, name, value)) return status;
        COVField* field = nullptr;
        if (!out.empty()) out += GetLocalString(OVSTR_KEY_SEPARATOR) + " ";
        out += GetFieldDef(name, field) ? field->GetErrorName() : name;
        out += GetLocalString(OVSTR_KEY_VALUE_SEPARATOR) + " " + value;
    }
    return 0;
}

uint16_t COVBusComp::MergeRecords() {
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = CheckActiveRow()) return status;
    const int survivorRow = m_nActiveRow;
    COVRecord* survivor = m_arrRowCache[static_cast<size_t>(survivorRow)];
    std::string survivorId;
    if (uint16_t status = SqlGetIdValue(survivor, survivorId)) return status;
    CStringArray merged;
    std::string id;
    // The active row survives, so its own id is left out of the list even when it is selected.
    for (int first = 1; EnumAllSelections(first, id); first = 0)
        if (id != survivorId) merged.push_back(id);
    auto rowOf = [&](const std::string& id) {
        for (size_t i = 0; i < m_arrRowCache.size(); ++i) {
            std::string rowId;
            if (!SqlGetIdValue(m_arrRowCache[i], rowId) && rowId == id) return static_cast<int>(i);
        }
        return -1;
    };
    // A first pass checks that each record may be deleted before anything is merged, so a refusal
    // leaves the data untouched.
    for (const std::string& id : merged) {
        int row = rowOf(id);
        const bool temporary = row < 0;
        // A selected record outside the work set is loaded into an extra row at the end, just for
        // the check, and removed again on each way out.
        if (temporary) {
            COVRecord* record = nullptr;
            row = static_cast<int>(m_arrRowCache.size());
            InsertWorkSet(row, record, 1);
            std::string wanted = id;
            if (uint16_t status = SqlPositionById(wanted, record)) {
                DeleteWorkSet(row, 1);
                m_nActiveRow = survivorRow;
                return status;
            }
        }
        // The check and the key description look at the active row, so the index is moved for a
        // moment. It must be back on the survivor before the next step or return.
        m_nActiveRow = row;
        if (!CanDelete()) {
            std::string desc;
            // The description has to be built while the row is still active and loaded, before a
            // temporary one is removed.
            BldPrimeKeyDesc(desc);
            m_nActiveRow = survivorRow;
            if (temporary) DeleteWorkSet(row, 1);
            return Fail(OVMSG_MERGE_NOT_DELETABLE, {desc});
        }
        m_nActiveRow = survivorRow;
        if (temporary) DeleteWorkSet(row, 1);
    }
    m_nActiveRow = survivorRow;
    if (uint16_t status = SqlMergeRecords(survivor, merged)) return status;
    const bool wasFull = static_cast<int>(m_arrRowCache.size()) >= m_nCacheSize;
    // Goes backwards so that a removal does not shift rows still to be visited. With the survivor
    // at 3 and rows 1 and 4 merged, removing 4 changes nothing and removing 1 makes the survivor
    // 2.
    for (int i = static_cast<int>(m_arrRowCache.size()) - 1; i >= 0; --i) {
        std::string rowId;
        if (SqlGetIdValue(m_arrRowCache[static_cast<size_t>(i)], rowId) ||
            std::find(merged.begin(), merged.end(), rowId) == merged.end())
            continue;
        DeleteWorkSet(i, 1);
        if (i < m_nActiveRow) --m_nActiveRow;
    }
    if (wasFull && !m_arrRowCache.empty()) {
        int added = 0;
        uint16_t failure = 0;
        if (!SqlPositionOnRec(m_arrRowCache.back())) FillWorkSet(m_nCacheSize, true, added, failure);
        // Reset so that it counts only the rows put in front, since those alone move the active
        // row; rows added at the back do not.
        added = 0;
        if (!failure && static_cast<int>(m_arrRowCache.size()) < m_nCacheSize && !SqlPositionOnRec(m_arrRowCache.front()))
            FillWorkSet(m_nCacheSize, false, added, failure);
        m_nActiveRow += added;
        ClearErrorMsg();
    }
    // The selection named records that are now merged away, so it is cleared, and the observers
    // hear of that before the new data.
    m_bMultiSelect = 0;
    m_bInverseSelection = 0;
    m_arrSelectedIds.clear();
    NotifySelModeChange(0);
    NotifyNewData();
    if (uint16_t status = SetActiveRow(m_nActiveRow)) return status;
    ClearUndo();
    return 0;
}
