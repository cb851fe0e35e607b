// The selection of a business component: single, or a list of row ids that are the selected rows
// or, in inverse mode, the rows left out of a selection of every row.
#include "datamgr/sql/record.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/om_messages.h"

// Sets the flag and announces it, nothing more: the id list and the anchor stay as they are, and
// callers send NotifySelModeChange themselves when the mode really changed.
void COVBusComp::SetMultiSelMode(int on) {
    m_bMultiSelect = on;
    NotifyStateChanged("bInMultiSelMode", on);
}

void COVBusComp::SetInverseSelection(int on) {
    m_bInverseSelection = on;
    NotifyStateChanged("bInverseSelection", on);
}

void COVBusComp::GetSelectionState(int& multiSelect, int& inverse, CStringArray& ids) const {
    multiSelect = m_bMultiSelect;
    inverse = m_bInverseSelection;
    ids = m_arrSelectedIds.List();
}

void COVBusComp::SetSelectionState(int multiSelect, int inverse, const CStringArray& ids) {
    SetMultiSelMode(multiSelect);
    SetInverseSelection(inverse);
    m_arrSelectedIds = ids;
}

uint16_t COVBusComp::SelectRow(uint16_t registration, uint16_t row, int toggle, int extend, int activate) {
    if (m_nType == 1) toggle = extend = 0;
    const int wasMulti = m_bMultiSelect;
    bool targetSelected = false;
    if (!toggle && !extend) {
        if (m_bMultiSelect) {
            SetMultiSelMode(0);
            SetInverseSelection(0);
            m_arrSelectedIds.clear();
        }
    } else {
        if (uint16_t status = CheckActiveRow()) return status;
        COVNotifyInfo* info = Registration(registration);
        if (!info) return GetErrorCode();
        // The row counts from the top of the registration's window: with m_nBeginRow 20, row 3 is
        // cache entry 23.
        const size_t index = static_cast<size_t>(info->m_nBeginRow) + row;
        if (index >= m_arrRowCache.size()) return Fail(OVMSG_OUTSIDE_WINDOW);
        COVRecord* target = m_arrRowCache[index];
        // Extend alone replaces the selection; toggle with extend keeps it and adds the range to
        // it.
        if (!toggle) {
            if (m_bInverseSelection) SetInverseSelection(0);
            m_arrSelectedIds.clear();
        }
        if (toggle && !extend) {
            // On leaving single mode the current row is stored first so that it stays selected
            // beside the target. If the target is that same row, the second Add finds it present
            // and it is removed again.
            if (!m_bMultiSelect) {
                std::string current;
                if (uint16_t status = GetIdValue(current)) return status;
                m_arrSelectedIds.Add(current);
            }
            std::string id;
            if (uint16_t status = SqlGetIdValue(target, id)) return status;
            const bool added = m_arrSelectedIds.Add(id);
            if (!added) m_arrSelectedIds.Remove(id);
            // In normal mode an added id is a selected row; in inverse mode an added id is a row
            // now left out, so the result is turned around.
            targetSelected = added != (m_bInverseSelection != 0);
            m_strSelectionAnchor = id;
            if (!m_bMultiSelect) SetMultiSelMode(1);
        } else {
            // Only an extend from single mode takes the current row as anchor; later ones keep the
            // stored anchor, so the range can be stretched again from the same end.
            if (!m_bMultiSelect)
                if (uint16_t status = GetIdValue(m_strSelectionAnchor)) return status;
            if (uint16_t status = MarkRange(target)) return status;
            if (!m_bMultiSelect) SetMultiSelMode(1);
        }
    }
    // The active row moves last, because the steps above read the id of the old current row.
    if (activate)
        if (uint16_t status = SetActiveRow(registration, row)) return status;
    if (m_bMultiSelect != wasMulti) {
        NotifySelModeChange(m_bMultiSelect);
        NotifyChangeSelection();
    } else if (extend) {
        NotifyChangeSelection();
    } else if (toggle) {
        NotifyNewSelection(targetSelected ? 1 : 0);
    }
    return SetStatus(0, nullptr);
}

// Marks every row from the anchor to the target, both ends included, choosing the direction by row
// number: an anchor at 7 and a target at 4 visit 7, 6, 5, 4.
uint16_t COVBusComp::MarkRange(COVRecord* target) {
    COVRecord walker;
    if (!m_strSelectionAnchor.empty()) {
        std::string anchor = m_strSelectionAnchor;
        if (uint16_t status = SqlPositionById(anchor, &walker)) return status;
    } else {
        if (uint16_t status = SqlHome(&walker)) return status;
        if (uint16_t status = SqlGetIdValue(&walker, m_strSelectionAnchor)) return status;
    }
    // Read once the walk's start is placed: a move to it may have read the result anew in the
    // other direction (after End), and both numbers must count from the same end.
    long targetRow = 0;
    if (uint16_t status = SqlGetRowNum(target, targetRow)) return status;
    const bool add = !m_bInverseSelection;
    uint16_t status = 0;
    for (;;) {
        long at = 0;
        std::string id;
        if ((status = SqlGetRowNum(&walker, at)) || (status = SqlGetIdValue(&walker, id))) break;
        // Selecting under inverse mode means taking the id off the list of rows left out.
        if (add)
            m_arrSelectedIds.Add(id);
        else
            m_arrSelectedIds.RemoveLater(id);
        if (at == targetRow) break;
        if ((status = at < targetRow ? SqlNextRecord(&walker) : SqlPriorRecord(&walker))) break;
    }
    // Reached from every break, so removals deferred by RemoveLater before a failing step are
    // followed by Compact too.
    m_arrSelectedIds.Compact();
    return status;
}

// An empty list in inverse mode stands for every row, so the rows need not be listed one by one.
uint16_t COVBusComp::SelectAll() {
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = CheckActiveRow()) return status;
    const int wasMulti = m_bMultiSelect;
    SetMultiSelMode(1);
    SetInverseSelection(1);
    m_arrSelectedIds.clear();
    if (!wasMulti) NotifySelModeChange(1);
    NotifyChangeSelection();
    return 0;
}

uint16_t COVBusComp::InvertSelection() {
    if (uint16_t status = CheckExecuted()) return status;
    if (uint16_t status = CheckActiveRow()) return status;
    const int wasMulti = m_bMultiSelect;
    // From single mode the current row's id goes in first, so the flip yields every row but that
    // one.
    if (!m_bMultiSelect) {
        std::string id;
        if (uint16_t status = GetIdValue(id)) return status;
        m_arrSelectedIds.Add(id);
        SetMultiSelMode(1);
    }
    SetInverseSelection(!m_bInverseSelection);
    if (!wasMulti) NotifySelModeChange(1);
    NotifyChangeSelection();
    return 0;
}

// Call with first set, then with 0 until the answer is 0. The place is kept in the component
// between calls, so two enumerations cannot run interleaved.
int COVBusComp::EnumAllSelections(int first, std::string& id) {
    id.clear();
    if (!m_bMultiSelect) {
        if (!first) return 0;
        LockErrorMsg();
        if (GetIdValue(id)) id.clear();
        UnLockErrorMsg();
        return id.empty() ? 0 : 1;
    }
    if (!m_bInverseSelection) {
        m_nSelEnumPos = first ? 0 : m_nSelEnumPos + 1;
        if (m_nSelEnumPos < 0 || m_nSelEnumPos >= static_cast<int>(m_arrSelectedIds.size())) return 0;
        id = m_arrSelectedIds[static_cast<size_t>(m_nSelEnumPos)];
        return id.empty() ? 0 : 1;
    }
    LockErrorMsg();
    // Written as a lambda so that each early return still reaches UnLockErrorMsg.
    auto next = [&]() -> int {
        if (first) {
            SqlHome(nullptr);
        } else {
            if (m_strLastEnumSelection.empty()) return 0;
            std::string last = m_strLastEnumSelection;
            // The last id given out marks the place, so the walk does not depend on where the
            // cursor stands between calls.
            if (SqlPositionById(last, nullptr) || SqlNextRecord(nullptr)) {
                m_strLastEnumSelection.clear();
                return 0;
            }
        }
        for (;;) {
            std::string rowId;
            if (SqlGetIdValue(nullptr, rowId)) break;
            if (!m_arrSelectedIds.Contains(rowId)) {
                m_strLastEnumSelection = id = rowId;
                return 1;
            }
            if (SqlNextRecord(nullptr)) break;
        }
        m_strLastEnumSelection.clear();
        return 0;
    };
    const int found = next();
    UnLockErrorMsg();
    return found;
}

int COVBusComp::GetNumSelected(long& count) {
    if (!m_bMultiSelect) {
        count = 1;
        return 1;
    }
    const long ids = static_cast<long>(m_arrSelectedIds.size());
    if (!m_bInverseSelection) {
        count = ids;
        return 1;
    }
    long rows = 0;
    const int known = SqlGetNumRows(rows);
    // With 120 rows and 3 ids left out the count is 117; the return value passes on what
    // SqlGetNumRows says of its own total.
    count = rows - ids;
    return known;
}

int COVBusComp::IsRecordSelected(COVRecord* record) {
    std::string id;
    LockErrorMsg();
    const uint16_t status = SqlGetIdValue(record, id);
    UnLockErrorMsg();
    if (status) return 0;
    // A row is selected when it is listed in normal mode or unlisted in inverse mode.
    return m_arrSelectedIds.Contains(id) != (m_bInverseSelection != 0) ? 1 : 0;
}

int COVBusComp::IsCurRecordSelected() {
    if (!HasCurrentRecord()) return 0;
    if (!m_bMultiSelect) return 1;
    return IsRecordSelected(m_arrRowCache[static_cast<size_t>(m_nActiveRow)]);
}

int COVBusComp::IsCurWSRecSelected(uint16_t registration) {
    if (!HasCurrentRecord() || registration >= m_arrNotifyInfo.size() || !m_arrNotifyInfo[registration]) return 0;
    // This row is used as a cache index as it stands, unlike the window row in SelectRow, which
    // needs m_nBeginRow added.
    const size_t row = m_arrNotifyInfo[registration]->m_nCurRow;
    if (!m_bMultiSelect) return static_cast<int>(row) == m_nActiveRow ? 1 : 0;
    return row < m_arrRowCache.size() ? IsRecordSelected(m_arrRowCache[row]) : 0;
}
