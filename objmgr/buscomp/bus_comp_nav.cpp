// Navigation of a business component: the moves of the current record (each after writing the
// pending change), positions by id, row number and locate specifications, and the children's re-query after a move.
#include "objmgr/buscomp/bus_comp.h"

#include <algorithm>

#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/planted_fault.h"
#include "datamgr/sql/record.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/om_messages.h"

namespace {

using omguard::ErrorLock;

}  // namespace

// --- First and last record ---------------------------------------------------------------------------

uint16_t COVBusComp::Refill(bool fromEnd) {
    // The cache restarts with one inserted record, which the SQL side fills with the first or the
    // last row. FillWorkSet then adds neighbours in the direction away from that end. A
    // forward-only component filled from the start keeps just that one row.
    EmptyWorkSet();
    m_nActiveRow = -1;
    COVRecord* record = nullptr;
    InsertWorkSet(0, record, 1);
    uint16_t status = fromEnd ? SqlEnd(record) : SqlHome(record);
    int added = 0;
    if (status)
        DeleteWorkSet(0, 1);
    else if (fromEnd || !m_bForwardOnly)
        FillWorkSet(m_nCacheSize, !fromEnd, added, status);
    // Running out of rows counts as a normal end, at the first fetch as well as while filling. A
    // query without rows therefore returns 0 and leaves the cache empty; other statuses go back to
    // the caller.
    return IsEndOfRows(status) ? 0 : status;
}

// Shared tail of Home and End, run once m_nActiveRow and the windows are set. The SQL position and
// the change event come first, then the observers, then the children. A failing event ends the
// sequence early, but an earlier fetch failure is still the status returned.
uint16_t COVBusComp::AfterRefill(uint16_t failure) {
    // A failed fetch is the result; the rows read so far stay and are shown.
    ErrorLock lock(*this, failure != 0);
    OnActiveRowChanged();
    if (uint16_t status = EventChangeRecord()) return failure ? failure : status;
    NotifyNewData();
    UpdateLinks(0);
    if (failure) return failure;
    ClearErrorMsg();
    return 0;
}

// Returns to the first record, reusing the cache when its front row is already row 1. A component
// that has not been executed ends with an empty cache and no current row, and still passes through
// AfterRefill so that windows and children follow.
uint16_t COVBusComp::Home() {
    if (uint16_t status = WriteChildRecs()) return status;
    uint16_t failure = 0;
    if (!m_bExecuted) {
        EmptyWorkSet();
        m_nActiveRow = -1;
    } else {
        // StepRecord sets m_bMovedForward when a step forward goes past the cached rows; from then
        // on a forward-only component cannot come back to its start.
        if (m_bForwardOnly && m_bMovedForward) return Fail(OVMSG_FORWARD_ONLY);
        bool atStart = false;
        if (HasCurrentRecord()) {
            long first = 0;
            if (GetRowNum(m_arrRowCache.front(), first)) return Fail(OVMSG_FIRST_ROW_NUM);
            long rows = 0;
            // A negative number counts from the end and is converted when the total can be had:
            // with 5 rows, -5 + 6 gives 1, the first row. Without a total it stays negative and
            // the rows are fetched again.
            if (first < 0 && GetNumRows(rows)) first += rows + 1;
            atStart = first == 1;
        }
        if (!atStart) {
            failure = Refill(false);
        }
    }
    m_nActiveRow = m_arrRowCache.empty() ? -1 : 0;
    ForEachRegistration([](COVNotifyInfo& r, size_t) { r.m_nBeginRow = r.m_nCurRow = 0; });
    return AfterRefill(failure);
}

uint16_t COVBusComp::End() {
    // Refused before the pending change is written, so a refused call has no side effect on it.
    if (m_bForwardOnly) return Fail(OVMSG_FORWARD_ONLY);
    if (uint16_t status = WriteChildRecs()) return status;
    uint16_t failure = 0;
    bool atEnd = false;
    if (m_bExecuted && HasCurrentRecord()) {
        long last = 0;
        if (GetRowNum(m_arrRowCache.back(), last)) return Fail(OVMSG_LAST_ROW_NUM);
        long rows = 0;
        // The mirror of the conversion in Home: with 5 rows, 5 - 6 gives -1, the last row counted
        // from the end.
        if (last > 0 && GetNumRows(rows)) last -= rows + 1;
        atEnd = last == -1;
    }
    if (!atEnd && m_bExecuted) {
        // Tried without a record while the old cache still stands: if the SQL side cannot go
        // backwards, the call returns with the cached rows untouched. Other failures are left to
        // Refill, which runs SqlEnd again and reports them.
        if (uint16_t status = SqlEnd(nullptr); status == OVMSG_NOT_BACKWARDS) return status;
        failure = Refill(true);
    } else if (!m_bExecuted) {
        EmptyWorkSet();
    }
    // An empty cache gives -1, the mark for no current row.
    m_nActiveRow = static_cast<int>(m_arrRowCache.size()) - 1;
    PlaceWindows(true);
    return AfterRefill(failure);
}

// --- Next and previous record ------------------------------------------------------------------------

uint16_t COVBusComp::NextRecord() {
    if (uint16_t status = WriteChildRecs()) return status;
    if (uint16_t status = CheckExecuted()) return status;
    if (!HasCurrentRecord()) return Fail(OVMSG_NO_NEXT_ROW);
    return StepRecord(true);
}

uint16_t COVBusComp::PriorRecord() {
    if (m_bForwardOnly) return Fail(OVMSG_FORWARD_ONLY);
    if (uint16_t status = WriteChildRecs()) return status;
    if (uint16_t status = CheckExecuted()) return status;
    if (!HasCurrentRecord()) return Fail(OVMSG_NO_PRIOR_ROW);
    return StepRecord(false);
}

// Inside the cache a step is a plain SetActiveRow. Past its edge there are four ways: refill the
// sole record in place, replace the sole record, restart the cache of a forward-only component, or
// scroll the cache by one. The callers have already made sure that there is a current record.
uint16_t COVBusComp::StepRecord(bool forward) {
    const int next = m_nActiveRow + (forward ? 1 : -1);
    if (next >= 0 && next < static_cast<int>(m_arrRowCache.size())) {
        SetActiveRow(next);
        ClearOwnErrors();
        return 0;
    }
    // A failed fetch leaves the current record; the children are brought up to date all the same.
    auto fail = [&](uint16_t status, bool tellData) {
        ErrorLock lock(*this, true);
        if (tellData) NotifyNewData();
        UpdateLinks(0);
        // Set on failure too, because the attempt went past the cached rows.
        if (forward) m_bMovedForward = 1;
        return status;
    };
    COVRecord* only = m_arrRowCache.size() == 1 ? m_arrRowCache.front() : nullptr;
    // The fetch writes over the record, so one that is being edited or holds new field values does
    // not qualify and takes the next branch.
    if (only && !FirstObserver() && !only->m_bEditing && !only->GetNumNewFieldData()) {
        // No window shows the cache: its one record takes the next row in place, as a new record
        // would (its strings refilled), and keeps all it had when no row comes.
        if (uint16_t status = SqlPositionOnRec(only)) return status;
        if (uint16_t status = StepInPlace(*only, forward)) return fail(status, true);
        NotifyNewData();
    } else if (only) {
        if (uint16_t status = SqlPositionOnRec(only)) return status;
        COVRecord* record = nullptr;
        // The new record goes in at 0 and pushes the old one to 1, so the old row survives until
        // the fetch has succeeded. On failure entry 0 is removed and the old record is the sole
        // one again; on success entry 1 is removed.
        InsertWorkSet(0, record, 1);
        if (uint16_t status = forward ? GetNextRecord(record) : GetPriorRecord(record)) {
            DeleteWorkSet(0, 1);
            return fail(status, true);
        }
        DeleteWorkSet(1, 1);
        // The one row of every window is another record now.
        NotifyNewData();
    } else if (forward && m_bForwardOnly) {
        // Here the old rows are dropped before the fetch, so a failure leaves no current record,
        // and m_nActiveRow goes back to -1.
        EmptyWorkSet();
        m_nActiveRow = 0;
        COVRecord* record = nullptr;
        InsertWorkSet(0, record, 1);
        if (uint16_t status = GetNextRecord(record)) {
            DeleteWorkSet(0, 1);
            m_nActiveRow = -1;
            return status;
        }
        // Every window holds that one row.
        ForEachRegistration([](COVNotifyInfo& r, size_t) { r.m_nBeginRow = r.m_nCurRow = 0; });
        NotifyNewData();
    } else {
        if (uint16_t status = ScrollWorkSet(forward ? 1 : -1)) return fail(status, false);
        NotifyScrollData(forward ? 1 : 0);
    }
    OnActiveRowChanged();
    if (uint16_t status = EventChangeRecord()) return status;
    UpdateLinks(0);
    if (forward) m_bMovedForward = 1;
    ClearOwnErrors();
    return 0;
}

uint16_t COVBusComp::StepInPlace(COVRecord& record, bool forward) {
    // What a recycled record starts without; the SQL object restores the values and the
    // registration of a record it filled when no row is kept.
    const int noRow = record.m_bNoRow;
    const int rowNumber = record.m_nRowNumber;
    std::string language;
    // The swap takes the string out and leaves the record an empty one for the fetch; on failure a
    // second swap puts it back.
    language.swap(record.m_strValueLanguage);
    record.m_bNoRow = 0;
    record.m_nRowNumber = -1;
    const uint16_t status = forward ? GetNextRecord(&record) : GetPriorRecord(&record);
    if (status) {
        record.m_bNoRow = noRow;
        record.m_nRowNumber = rowNumber;
        record.m_strValueLanguage.swap(language);
    }
    return status;
}

// --- A row of the cache ------------------------------------------------------------------------------

uint16_t COVBusComp::SetActiveRow(uint16_t registration, uint16_t row) {
    if (registration >= m_arrNotifyInfo.size()) return Fail(OVMSG_NO_REGISTRATION);
    COVNotifyInfo* r = m_arrNotifyInfo[registration];
    // An empty slot has no window to translate the row for, so nothing moves and the status is 0.
    if (!r) return SetStatus(0, nullptr);
    // The row is relative to the window: with the window beginning at cache index 3, row 2 means
    // index 5.
    return SetActiveRow(r->m_nBeginRow + row);
}

// Makes a cached row current and slides the windows just far enough to show it. A failure
// announces the active row and selection again, so that observers which had already moved their
// highlight can return to the row that is current.
uint16_t COVBusComp::SetActiveRow(int row) {
    auto fail = [&](uint16_t status) {
        ErrorLock lock(*this, true);
        NotifyNewActiveRow();
        if (!m_bMultiSelect) NotifyNewSelection(1);
        return status;
    };
    // The pending change is written only when the current row is really left; choosing the same
    // row again does not trigger a write.
    if (HasCurrentRecord() && row != m_nActiveRow)
        if (uint16_t status = WriteChildRecs()) return fail(status);
    if (row < 0 || row >= static_cast<int>(m_arrRowCache.size())) return fail(Fail(OVMSG_NO_ACTIVE_ROW));
    // Sent with 0 while the old row is still current and with 1 after the move, so observers can
    // treat the two calls as a bracket around the change.
    if (!m_bMultiSelect) NotifyNewSelection(0);
    m_nActiveRow = row;
    OnActiveRowChanged();
    if (uint16_t status = EventChangeRecord()) return fail(status);
    // A window with begin 4 and size 3 shows rows 4 to 6. Row 7 moves its begin to 5, a shift of
    // one that is reported as a scroll; row 8 moves it to 6 and is reported as new data. A row
    // above the window becomes its new begin. With notification off the positions are still
    // updated, but the observers are not told.
    ForEachRegistration([&](COVNotifyInfo& r, size_t) {
        const int begin = r.m_nBeginRow;
        const int size = r.m_nWorkSetSize;
        COVBusCompNotify& n = *r.m_pNotify;
        if (row < begin) {
            r.m_nBeginRow = r.m_nCurRow = static_cast<uint16_t>(row);
            if (!m_bNotifyEnabled) return;
            // A window of one row keeps nothing of its old content after a shift, so it gets new
            // data instead of a scroll.
            if (begin - row == 1 && size > 1)
                n.NotifyScrollData(0);
            else
                n.NotifyNewData();
        } else if (row < begin + size) {
            if (m_bNotifyEnabled) n.NotifyNewActiveRow();
        } else {
            const int newBegin = row - size + 1;
            r.m_nBeginRow = r.m_nCurRow = static_cast<uint16_t>(newBegin);
            if (!m_bNotifyEnabled) return;
            if (newBegin - begin == 1 && size > 1)
                n.NotifyScrollData(1);
            else
                n.NotifyNewData();
        }
    });
    UpdateLinks(0);
    if (!m_bMultiSelect) NotifyNewSelection(1);
    ClearErrorMsg();
    return 0;
}

// --- Whole windows -----------------------------------------------------------------------------------

uint16_t COVBusComp::NextSet(uint16_t registration) { return MoveSet(registration, true); }
uint16_t COVBusComp::PriorSet(uint16_t registration) { return MoveSet(registration, false); }

uint16_t COVBusComp::MoveSet(uint16_t registration, bool forward) {
    if (m_bForwardOnly) return Fail(OVMSG_FORWARD_ONLY);
    if (uint16_t status = WriteChildRecs()) return status;
    if (uint16_t status = CheckExecuted()) return status;
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    if (!HasCurrentRecord()) return Fail(OVMSG_NO_ACTIVE_ROW);
    // Example with size 5, 10 cached rows and begin 3: forward needs 10 - 10 + 3 = 3 more rows,
    // backward needs 3 - 5 = -2. Zero means that the target window is already cached.
    const int size = r->m_nWorkSetSize;
    // The rows to fetch so that a whole window follows (or precedes) this one.
    const int n = forward ? std::max(0, 2 * size - static_cast<int>(m_arrRowCache.size()) + r->m_nBeginRow)
                          : std::min(0, r->m_nBeginRow - size);
    const int notifyWasOn = IsNotifyEnabled();
    const int guardWas = m_bLinkNotifyGuard;
    // By row id: the scroll may free the old record, and a new buffer can take its address.
    std::string oldId;
    if (uint16_t status = SqlGetIdValue(m_arrRowCache[static_cast<size_t>(m_nActiveRow)], oldId)) return status;
    const int oldRow = m_nActiveRow;
    uint16_t status = n ? ScrollWorkSet(n) : 0;
    // Returned before notification is switched off or a window is moved, so there is nothing to
    // restore.
    if (status == OVMSG_SCROLL_POSITION) return status;
    if (n != 0) {
        DisableNotify();
        // With the guard off, UpdateLinks does not mute the children while this component itself
        // is muted, so their observers still hear of the new rows.
        m_bLinkNotifyGuard = 0;
    }
    const int last = static_cast<int>(m_arrRowCache.size()) - 1;
    int begin = 0;
    int row = 0;
    // The rows ran out during the scroll, so the window is set against the end that was reached:
    // with last = 11 and size 5, forward gives begin 7 and row 11.
    if (status) {
        begin = forward ? std::max(0, last + 1 - size) : 0;
        row = forward ? last : 0;
    } else {
        // The scroll has already shifted the cached rows by n, so only the rest of the window size
        // is added. In the example above, forward gives a shift of 5 - 3 = 2 and begin 5; backward
        // gives -5 + 2 = -3 and begin 0.
        const int shift = forward ? size - n : -size - n;
        begin = r->m_nBeginRow + shift;
        row = oldRow + shift;
    }
    begin = std::clamp(begin, 0, std::max(0, last));
    row = std::clamp(row, 0, std::max(0, last));
    r->m_nBeginRow = r->m_nCurRow = static_cast<uint16_t>(begin);
    COVRecord* newRecord = nullptr;
    FindWorkSet(row, newRecord);
    std::string newId;
    // The index is compared as well as the id, and a new id that cannot be read counts as a move.
    const bool moved = newRecord && (SqlGetIdValue(newRecord, newId) || newId != oldId || row != oldRow);
    // A partial move is a success; the status survives only when the current record stayed where
    // it was.
    if (status && moved) status = 0;
    ErrorLock lock(*this, status != 0);
    if (!moved) {
        UpdateLinks(0);
    } else {
        // This window moved as a whole: its observer hears NotifyNewData, not the per-window calls.
        COVBusCompNotify* notify = r->m_pNotify;
        r->m_pNotify = nullptr;
        SetActiveRow(row);
        // SetActiveRow runs events and observers, which may have changed the registrations. The
        // slot is therefore compared with r before r is used again.
        if (registration < m_arrNotifyInfo.size() && m_arrNotifyInfo[registration] == r) {
            r->m_pNotify = notify;
            if (m_bNotifyEnabled && notify) notify->NotifyNewData();
        }
    }
    // Notification goes back to its earlier state before the event and the final NotifyNewData,
    // which makes up for the calls suppressed during the move.
    if (n != 0) {
        if (notifyWasOn)
            EnableNotify();
        else
            DisableNotify();
        m_bLinkNotifyGuard = guardWas;
        if (!status) {
            OnActiveRowChanged();
            if (uint16_t event = EventChangeRecord()) return event;
        }
        NotifyNewData();
    }
    if (!status) ClearErrorMsg();
    return status;
}

// --- Positions ---------------------------------------------------------------------------------------

uint16_t COVBusComp::GetRowNum(long& rowNumber) {
    // Set first, so a caller without an active row gets -1 along with the status.
    rowNumber = -1;
    if (uint16_t status = CheckActiveRow()) return status;
    return GetRowNum(m_arrRowCache[static_cast<size_t>(m_nActiveRow)], rowNumber);
}

uint16_t COVBusComp::GetRowNum(COVRecord* record, long& rowNumber) {
    if (uint16_t status = SqlGetRowNum(record, rowNumber)) return status;
    // A record whose deletion is deferred is left out of the count, so the rows behind it move up
    // by one: with m_nDeferDelRow = 3, row 5 becomes 4 while row 4 stays 4.
    if (m_pDeferDelRecord && rowNumber > m_nDeferDelRow + 1) --rowNumber;
    return 0;
}

// Common path for targets outside the cache. The callback puts the SQL side on the wanted row and
// fills the one record, and SyncWorkSet then brings the cache in line. The old rows are gone
// before the search starts, so a failed search ends with an empty cache and no current row.
template <typename Position>
uint16_t COVBusComp::PositionAnew(Position position) {
    EmptyWorkSet();
    m_nActiveRow = -1;
    COVRecord* record = nullptr;
    InsertWorkSet(0, record, 1);
    uint16_t status = position(record);
    if (!status && SyncWorkSet()) status = Fail(OVMSG_POSITION_NOT_FOUND);
    if (status) {
        ErrorLock lock(*this, true);
        EmptyWorkSet();
        m_nActiveRow = -1;
        return status;
    }
    UpdateLinks(0);
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::PositionById(const std::string& id, int searchLimited) {
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = WriteChildRecs()) return status;
    // A row that is already cached is made current through SetActiveRow, which keeps the cache and
    // spares the search.
    for (size_t i = 0; i < m_arrRowCache.size(); ++i) {
        std::string rowId;
        if (uint16_t status = SqlGetIdValue(m_arrRowCache[i], rowId)) return status;
        if (rowId == id) return SetActiveRow(static_cast<int>(i));
    }
    return PositionAnew([&](COVRecord* record) {
        // The flag holds just for this one search and is cleared whatever the result, so later
        // searches do not inherit it.
        m_bPositionSearchLimited = searchLimited;
        std::string wanted = id;
        const uint16_t status = SqlPositionById(wanted, record);
        m_bPositionSearchLimited = 0;
        return status;
    });
}

uint16_t COVBusComp::PositionByRowNum(long rowNumber) {
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = WriteChildRecs()) return status;
    // Numbers are compared through GetRowNum, so a deferred deletion is allowed for in the match.
    for (size_t i = 0; i < m_arrRowCache.size(); ++i) {
        long number = 0;
        if (uint16_t status = GetRowNum(m_arrRowCache[i], number)) return status;
        if (number == rowNumber) return SetActiveRow(static_cast<int>(i));
    }
    return PositionAnew([&](COVRecord* record) { return SqlPositionByRowNum(rowNumber, record); });
}

// --- Locate specifications ----------------------------------------------------------------------------------------

uint16_t COVBusComp::Locate() {
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = WriteChildRecs()) return status;
    // Checked again because the write stands between the first check and the search.
    if (uint16_t status = CheckExecuted()) return status;
    return PositionAnew([&](COVRecord* record) { return SqlLocate(record); });
}

uint16_t COVBusComp::LocateNext() {
    if (uint16_t status = CheckExecuted()) return status;
    // The cache is filled anew: the pending change is written first, as by every move.
    if (uint16_t status = WriteChildRecs()) return status;
    if (uint16_t status = CheckActiveRow()) return status;
    // The search continues from the SQL position, so this is set on the current record while that
    // record still exists; PositionAnew empties the cache first.
    if (SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)])) return Fail(OVMSG_LOCATE_NEXT_FAILED);
    return PositionAnew([&](COVRecord* record) { return SqlLocateNext(record); });
}

// Keeps the SQL position on the current record, so that later fetches start from it. The group
// step follows only for type 2 with a link definition and a master other than the component
// itself.
uint16_t COVBusComp::OnActiveRowChanged() {
    if (HasCurrentRecord())
        if (uint16_t status = SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)])) return status;
    if (m_nType != 2 || !m_pMVLinkDef || !m_pMaster || m_pMaster == this) return 0;
    return OnGroupRowChanged();
}

// --- Children ----------------------------------------------------------------------------------------

void COVBusComp::UpdateLinks(int linkSpecsOnly) {
    if (m_bDestroying) return;
    for (auto& [name, child] : m_mapChildren) {
        // In this mode the children just receive the new link values and are not queried again.
        // The full set of link field values is gathered only for a child that has children of its
        // own.
        if (linkSpecsOnly) {
            std::string sourceField;
            child->GetLinkSrcFieldName(sourceField);
            std::string value;
            FieldValue(sourceField, value);
            CMapStringToString values;
            if (!child->m_mapChildren.empty()) GetLinkFldVals(values);
            COVLinkDef* link = nullptr;
            child->GetLinkDef(link);
            child->SqlSetLinkSpec(link ? link->m_name.c_str() : "", value.c_str(), &values, 0);
            continue;
        }
        // An inactive child is not queried; it is marked as not executed, so its old rows no
        // longer count as a valid result.
        if (!child->m_bActive) {
            child->SetExecuted(0);
            continue;
        }
        // With this fault planted, an active child is passed over and keeps the rows it had.
        if (OVIsFaultPlanted(OVPlantedFault::childOnOldParent)) continue;
        // A child is muted only if it was notifying before, so the matching EnableNotify does not
        // switch on one that was already off.
        const bool quiet = m_bLinkNotifyGuard && !m_bNotifyEnabled && child->m_bNotifyEnabled;
        if (quiet) child->DisableNotify();
        // Without a current record here there is nothing to link to: the child becomes unexecuted
        // and its own children are updated in turn.
        if (HasCurrentRecord()) {
            child->Execute(0, 0, 0);
        } else {
            child->SetExecuted(0);
            child->UpdateLinks(0);
        }
        // For an executed child this loads the first rows; for an unexecuted one it empties the
        // cache. Its AfterRefill calls UpdateLinks on the child, which carries the change further
        // down the tree.
        child->Home();
        if (quiet) child->EnableNotify();
    }
    ClearOwnErrors();
}

// A position-dependent component sets its view mode again, runs its query and goes to the first
// record, which also refreshes its children through UpdateLinks. Otherwise the call passes down to
// the active children and stops at the first failure, recorded together with the child it came
// from.
uint16_t COVBusComp::ResetPosition() {
    if (IsPositionDependent()) {
        if (uint16_t status = SqlSetViewMode(static_cast<uint16_t>(m_nViewMode))) return status;
        if (uint16_t status = Execute(0, 0, 0)) return status;
        return Home();
    }
    for (auto& [name, child] : m_mapChildren)
        if (child->m_bActive)
            if (uint16_t status = child->ResetPosition()) return SetStatus(status, child);
    return 0;
}
