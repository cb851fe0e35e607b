// The row cache of a business component and each observer's window onto it: filling, scrolling,
// re-synchronising and refreshing the cache, the window cursors, and resizing a window.
#include "objmgr/buscomp/bus_comp.h"

#include <algorithm>

#include "datamgr/sql/record.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/om_messages.h"

// Tells a walk that ran out of rows from one that broke: FillWorkSet turns these three statuses
// into success and reports any other one as a failure.
bool COVBusComp::IsEndOfRows(uint16_t status) {
    return status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_PRIOR_ROW || status == OVMSG_NO_ROWS;
}

// --- The cache -------------------------------------------------------------------------------------

void COVBusComp::InsertWorkSet(int row, COVRecord*& record, int create) {
    // With create set, record is an output that receives the spare record or a new one; otherwise
    // the caller's own record goes into the cache.
    if (create) {
        record = m_pSpareRecord ? m_pSpareRecord : new COVRecord;
        m_pSpareRecord = nullptr;
    }
    // A row past the end appends, and a negative one inserts at the front.
    row = std::clamp(row, 0, static_cast<int>(m_arrRowCache.size()));
    m_arrRowCache.insert(m_arrRowCache.begin() + row, record);
    // Sent once the record is in the cache, while DeleteWorkSet sends its notice with the record
    // still in place.
    NotifyInsertWorkSet(static_cast<uint16_t>(row), record);
}

// Takes one row out of the cache; a row outside it is ignored. With deleteRecord 0 the record
// stays alive and belongs to the caller.
void COVBusComp::DeleteWorkSet(int row, int deleteRecord) {
    if (row < 0 || row >= static_cast<int>(m_arrRowCache.size())) return;
    COVRecord* record = m_arrRowCache[static_cast<size_t>(row)];
    // Must come before the erase, so that row still names this record while observers are told.
    NotifyDeleteWorkSet(static_cast<uint16_t>(row), record);
    m_arrRowCache.erase(m_arrRowCache.begin() + row);
    if (!deleteRecord) return;
    // One record is kept for the next step of a walk, its strings reused by the next fill.
    if (m_pSpareRecord || m_bDestroying) {
        delete record;
        return;
    }
    record->Recycle();
    m_pSpareRecord = record;
}

// Goes through DeleteWorkSet row by row instead of clearing the vector, so that each row is
// announced and its record freed or kept as the spare.
void COVBusComp::EmptyWorkSet() {
    while (!m_arrRowCache.empty()) DeleteWorkSet(0, 1);
}

// Gives null for a row outside the cache, so an active row of -1 can be passed in as it is.
void COVBusComp::FindWorkSet(int row, COVRecord*& record) const {
    record = row >= 0 && row < static_cast<int>(m_arrRowCache.size()) ? m_arrRowCache[static_cast<size_t>(row)] : nullptr;
}

uint16_t COVBusComp::GetNextRecord(COVRecord* record) { return FetchRecord(record, true); }
uint16_t COVBusComp::GetPriorRecord(COVRecord* record) { return FetchRecord(record, false); }

// Reads one row in the given direction and reads on when that row is the one held in
// m_pDeferDelRecord, so a row whose deletion is deferred does not show up in the cache. Any SQL
// status, the end of the rows included, ends the loop and is returned.
uint16_t COVBusComp::FetchRecord(COVRecord* record, bool forward) {
    for (;;) {
        if (uint16_t status = forward ? SqlNextRecord(record) : SqlPriorRecord(record)) return status;
        if (!m_pDeferDelRecord) return 0;
        std::string id, deferred;
        if (uint16_t status = SqlGetIdValue(record, id)) return status;
        if (uint16_t status = SqlGetIdValue(m_pDeferDelRecord, deferred)) return status;
        if (id != deferred) return 0;
    }
}

// Grows the cache to size rows at one end, starting from where the SQL object is positioned.
// Returns true when the size is reached or the rows run out, false with failure set when a read
// fails. added is counted up and not reset, so the caller zeroes it first; rows read before a
// failure stay.
bool COVBusComp::FillWorkSet(int size, bool forward, int& added, uint16_t& failure) {
    while (static_cast<int>(m_arrRowCache.size()) < size) {
        COVRecord* record = nullptr;
        const int row = forward ? static_cast<int>(m_arrRowCache.size()) : 0;
        InsertWorkSet(row, record, 1);
        const uint16_t status = forward ? GetNextRecord(record) : GetPriorRecord(record);
        if (status) {
            // The row was inserted before it was read, so it has to come out again. Going forward
            // with 3 rows cached, it went in at index 3 and is now found at 4 - 1 = 3.
            DeleteWorkSet(forward ? static_cast<int>(m_arrRowCache.size()) - 1 : 0, 1);
            if (IsEndOfRows(status)) return true;
            failure = status;
            return false;
        }
        ++added;
    }
    return true;
}

// Slides the cache by n rows without changing its length: each step adds a row at the leading end
// and drops one at the other. Rows 5 to 9 scrolled by 2 become 7 to 11. When a read ends early,
// its status is returned, end of rows included, and the steps already made stay.
uint16_t COVBusComp::ScrollWorkSet(int n) {
    if (n == 0) return 0;
    if (uint16_t status = CheckExecuted()) return status;
    const bool forward = n > 0;
    // The reads continue from the SQL position, so it is first set on the edge row in the
    // direction of travel.
    if (m_arrRowCache.empty() || SqlPositionOnRec(forward ? m_arrRowCache.back() : m_arrRowCache.front()))
        return Fail(OVMSG_SCROLL_POSITION);
    for (int step = 0; step < std::abs(n); ++step) {
        COVRecord* record = nullptr;
        InsertWorkSet(forward ? static_cast<int>(m_arrRowCache.size()) : 0, record, 1);
        if (uint16_t status = forward ? GetNextRecord(record) : GetPriorRecord(record)) {
            DeleteWorkSet(forward ? static_cast<int>(m_arrRowCache.size()) - 1 : 0, 1);
            return status;
        }
        // Dropped only after the new row was read, so a failed step leaves the cache as it was.
        // The dropped record can become the spare that the next step fills.
        DeleteWorkSet(forward ? 0 : static_cast<int>(m_arrRowCache.size()) - 1, 1);
    }
    // Runs once after the last step, not for each row.
    return EventChangeRecord();
}

// Sets each window's start and cursor. At the end, a window of 4 over 10 rows starts at 6.
// Otherwise it starts at the active row, moved up if it would run past the cache: active row 3
// gives 3, active row 8 gives 10 - 4 = 6. A window larger than the cache starts at 0.
void COVBusComp::PlaceWindows(bool atEnd) {
    const int cached = static_cast<int>(m_arrRowCache.size());
    ForEachRegistration([&](COVNotifyInfo& r, size_t) {
        int begin = 0;
        if (atEnd)
            begin = cached < r.m_nWorkSetSize ? 0 : cached - r.m_nWorkSetSize;
        else if (m_nActiveRow > 0 && cached >= r.m_nWorkSetSize)
            begin = cached < r.m_nWorkSetSize + m_nActiveRow ? cached - r.m_nWorkSetSize : m_nActiveRow;
        r.m_nBeginRow = r.m_nCurRow = static_cast<uint16_t>(begin);
    });
}

// Fills the cache forward from the SQL position and, if rows run out early, tops it up with rows
// in front of the first one. With room for 10 and 4 rows found forward, up to 6 are put in front.
uint16_t COVBusComp::SyncWorkSet() {
    m_nActiveRow = -1;
    int added = 0;
    uint16_t failure = 0;
    const bool filled = FillWorkSet(m_nCacheSize, true, added, failure);
    // From here on, only rows put in front are counted.
    added = 0;
    if (filled && !m_arrRowCache.empty() && static_cast<int>(m_arrRowCache.size()) < m_nCacheSize &&
        SqlPositionOnRec(m_arrRowCache.front()) == 0)
        FillWorkSet(m_nCacheSize, false, added, failure);
    // The rows put in front push the first forward row down by their number, so that number is its
    // index: 6 in front make row 6 active.
    m_nActiveRow = m_arrRowCache.empty() ? -1 : added;
    PlaceWindows(false);
    // The lock keeps the message of the failed read while OnActiveRowChanged runs. Windows and
    // active row are set up even then, over the rows that were read.
    if (failure) LockErrorMsg();
    OnActiveRowChanged();
    if (failure) {
        UnLockErrorMsg();
        return failure;
    }
    const uint16_t status = EventChangeRecord();
    if (!status) NotifyNewData();
    return status;
}

// Reads the cached rows again into their existing records: the first in place, the others by
// walking on from it. A failure returns at once without NotifyNewData, with the rows before it
// already renewed.
uint16_t COVBusComp::RefreshWorkSet() {
    if (!m_bExecuted || m_arrRowCache.empty()) return 0;
    if (uint16_t status = SqlPositionOnRec(m_arrRowCache.front())) return status;
    if (uint16_t status = SqlCurrentRecord(m_arrRowCache.front())) return status;
    for (size_t i = 1; i < m_arrRowCache.size(); ++i)
        if (uint16_t status = GetNextRecord(m_arrRowCache[i])) return status;
    NotifyNewData();
    return 0;
}

// The SQL object reads as far as each move needs: the cache size is not its business.
uint16_t COVBusComp::SqlSetWorkSetSize() { return 0; }

// --- Windows -----------------------------------------------------------------------------------------

uint16_t COVBusComp::GetWorkSetSize(uint16_t registration, uint16_t& size) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    size = r->m_nWorkSetSize;
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::WSGetBegRow(uint16_t registration, uint16_t& row) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    // An index into the cache, as is the cursor; only GetActiveRow answers relative to the window.
    row = r->m_nBeginRow;
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::WSGetCurrRow(uint16_t registration, uint16_t& row) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    row = r->m_nCurRow;
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::GetActiveRow(uint16_t registration, uint16_t& row) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    // With active row 7 and a window starting at 5 this gives 2; 0xFFFF stands for no active row.
    row = m_nActiveRow < 0 ? 0xFFFF : static_cast<uint16_t>(m_nActiveRow - r->m_nBeginRow);
    return SetStatus(0, nullptr);
}

// Here row counts from the window's start. With a start of 5, a size of 4 and 8 rows cached, row 2
// is allowed (5 + 2 = 7) and row 3 is not.
int COVBusComp::CanSetActiveRow(int workSet, int row) {
    if (workSet < 0 || row < 0 || workSet > 0xFFFF) return 0;
    COVNotifyInfo* r = static_cast<size_t>(workSet) < m_arrNotifyInfo.size() ? m_arrNotifyInfo[static_cast<size_t>(workSet)] : nullptr;
    if (!r) return 0;
    // A row of the window that the cache holds; the window may start further down the cache.
    return row < r->m_nWorkSetSize && r->m_nBeginRow + row < static_cast<int>(m_arrRowCache.size()) ? 1 : 0;
}

uint16_t COVBusComp::WSHome(uint16_t registration) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    // The cursor goes back to the start even when the call then fails for want of an active row.
    r->m_nCurRow = r->m_nBeginRow;
    return m_nActiveRow < 0 ? Fail(OVMSG_NO_ACTIVE_ROW) : SetStatus(0, nullptr);
}

uint16_t COVBusComp::WSEnd(uint16_t registration) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    if (m_nActiveRow < 0) return Fail(OVMSG_NO_ACTIVE_ROW);
    // The window's last row or the cache's, whichever comes first: start 5, size 4 and 7 cached
    // rows give min(8, 6) = 6.
    const int last = std::min(r->m_nBeginRow + r->m_nWorkSetSize - 1, static_cast<int>(m_arrRowCache.size()) - 1);
    r->m_nCurRow = static_cast<uint16_t>(last);
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::WSNextRecord(uint16_t registration) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    // Stops at the window's last row as well as the cache's. With start 5 and size 4, a cursor on
    // 8 cannot move, since 8 - 5 + 1 = 4.
    if (r->m_nCurRow - r->m_nBeginRow + 1 >= r->m_nWorkSetSize || r->m_nCurRow + 1 >= static_cast<int>(m_arrRowCache.size()))
        return Fail(OVMSG_OUTSIDE_WINDOW);
    ++r->m_nCurRow;
    return SetStatus(0, nullptr);
}

// Takes a cache index, not an offset into the window; a refused row leaves the cursor where it
// was.
uint16_t COVBusComp::WSSetCurrRow(uint16_t registration, uint16_t row) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    if (row < r->m_nBeginRow || row >= r->m_nBeginRow + r->m_nWorkSetSize || row >= m_arrRowCache.size())
        return Fail(OVMSG_OUTSIDE_WINDOW);
    r->m_nCurRow = row;
    return SetStatus(0, nullptr);
}

int COVBusComp::IsWSFull(uint16_t registration) {
    // This also moves the window's cursor to its last row; the status is not used.
    WSEnd(registration);
    COVNotifyInfo* r = registration < m_arrNotifyInfo.size() ? m_arrNotifyInfo[registration] : nullptr;
    return r && r->m_nWorkSetSize > m_arrRowCache.size() ? 0 : 1;
}

uint16_t COVBusComp::WSFieldValue(const std::string& field, std::string& value, uint16_t registration) {
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    // Marks which window is being read while the event and the SQL read run; it is set back to -1
    // on each path below.
    m_nWSReadRegistration = registration;
    uint16_t status = EventPreGetFieldValue(field, value);
    // This status from the event counts as success: the value stays as the event left it and the
    // record is not read. Only a status of 0 leads to the record under the cursor.
    if (status == 27052) {
        status = 0;
        ClearErrorMsg();
    } else if (!status) {
        COVRecord* record = nullptr;
        FindWorkSet(r->m_nCurRow, record);
        status = record ? SqlFieldValue(record, field, value) : Fail(OVMSG_NO_ACTIVE_ROW);
    }
    m_nWSReadRegistration = -1;
    return status;
}

// Handles three cases: a size above the cache's grows the cache, shrinking a window as large as
// the cache may trim it, and any other size changes only the window.
uint16_t COVBusComp::SetWorkSetSize(uint16_t registration, uint16_t size, int keepNotify) {
    const int notifyWasOn = IsNotifyEnabled();
    COVNotifyInfo* r = Registration(registration);
    if (!r) return OVMSG_NO_REGISTRATION;
    // Only switched off here if it was on, so that EnableNotify below does not turn on what the
    // caller had off.
    const bool quiet = !keepNotify && notifyWasOn;
    if (quiet) DisableNotify();
    uint16_t status = 0;
    bool changed = false;
    bool resized = true;
    if (size > m_nCacheSize) {
        // Reading on needs the SQL object on the last cached row; if that fails, both sizes stay
        // as they were.
        if (m_nActiveRow >= 0 && SqlPositionOnRec(m_arrRowCache.back())) {
            status = Fail(OVMSG_GROW_POSITION);
            resized = false;
        } else if (m_nActiveRow >= 0) {
            int added = 0;
            if (FillWorkSet(size, true, added, status) && !m_arrRowCache.empty() &&
                static_cast<int>(m_arrRowCache.size()) < size && SqlPositionOnRec(m_arrRowCache.front()) == 0) {
                added = 0;
                FillWorkSet(size, false, added, status);
                // Rows put in front move the active row down: active row 4 with 3 rows added
                // becomes 7.
                m_nActiveRow += added;
                changed = added != 0;
                // The other windows keep their rows, now further down the cache.
                for (size_t i = 0; added && i < m_arrNotifyInfo.size(); ++i) {
                    COVNotifyInfo* other = m_arrNotifyInfo[i];
                    if (!other || other == r) continue;
                    other->m_nBeginRow = static_cast<uint16_t>(other->m_nBeginRow + added);
                    other->m_nCurRow = static_cast<uint16_t>(other->m_nCurRow + added);
                    if (m_bNotifyEnabled && other->m_pNotify) other->m_pNotify->NotifyNewData();
                }
            }
        }
        // Without an active row nothing is read, and only the sizes change.
        if (resized) r->m_nWorkSetSize = m_nCacheSize = size;
    } else if (size < m_nCacheSize && r->m_nWorkSetSize == m_nCacheSize) {
        r->m_nWorkSetSize = size;
        uint16_t largest = 0;
        for (COVNotifyInfo* other : m_arrNotifyInfo)
            if (other) largest = std::max(largest, other->m_nWorkSetSize);
        const int d = largest;
        // The cache shrinks only to the largest window still registered. Rows after the active one
        // go first, then rows from the front, so the active row survives: 10 rows with row 7
        // active and a new size of 4 drop to 8, then to 4, and the active row becomes index 3.
        if (d < m_nCacheSize) {
            while (static_cast<int>(m_arrRowCache.size()) > m_nActiveRow + 1 && static_cast<int>(m_arrRowCache.size()) > d)
                DeleteWorkSet(static_cast<int>(m_arrRowCache.size()) - 1, 1);
            while (static_cast<int>(m_arrRowCache.size()) > d) DeleteWorkSet(0, 1);
            if (m_nActiveRow >= d) {
                m_nActiveRow = static_cast<int>(m_arrRowCache.size()) - 1;
                changed = true;
            }
        }
        m_nCacheSize = largest;
        r->m_nBeginRow = r->m_nCurRow = 0;
        if (m_bNotifyEnabled && r->m_pNotify) r->m_pNotify->NotifyNewData();
    } else {
        r->m_nWorkSetSize = size;
        const int cached = static_cast<int>(m_arrRowCache.size());
        // The active row fell outside the window, so the window moves to it by the same rule as in
        // PlaceWindows: 10 rows, size 4 and active row 8 give a start of 6.
        if (m_nActiveRow >= 0 && (m_nActiveRow < r->m_nBeginRow || m_nActiveRow >= r->m_nBeginRow + size)) {
            int begin = m_nActiveRow;
            if (cached < size)
                begin = 0;
            else if (m_nActiveRow + size > cached)
                begin = cached - size;
            r->m_nBeginRow = r->m_nCurRow = static_cast<uint16_t>(begin);
        }
    }
    if (status) LockErrorMsg();
    if (resized) SqlSetWorkSetSize();
    if (changed) {
        OnActiveRowChanged();
        // An earlier failure of the fill keeps precedence over the event's status.
        if (uint16_t event = EventChangeRecord(); event && !status) status = event;
    }
    if (quiet) EnableNotify();
    if (status) {
        UnLockErrorMsg();
        return status;
    }
    ClearErrorMsg();
    return 0;
}

// Adds a row at the active row or after it, or at 0 when none is active, and lets fill complete
// it.
uint16_t COVBusComp::InsertRow(int before, const std::function<uint16_t(COVRecord*)>& fill) {
    const int oldActive = m_nActiveRow;
    const int row = m_nActiveRow < 0 ? 0 : before ? m_nActiveRow : m_nActiveRow + 1;
    COVRecord* record = nullptr;
    InsertWorkSet(row, record, 1);
    // Set before fill runs, so that fill already finds the new row active.
    m_nActiveRow = row;
    if (uint16_t status = fill(record)) {
        // Holds fill's error message while the row is taken out; the old active index is right
        // again once it is gone.
        omguard::ErrorLock lock(*this);
        DeleteWorkSet(row, 1);
        m_nActiveRow = oldActive;
        return status;
    }
    TrimAfterInsert(row, before);
    return 0;
}
