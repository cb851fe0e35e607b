// The list applet's rows kept in step with its business component: the grid holds exactly the
// rows of the applet's work set in work-set order, and each notification changes only the rows
// that changed: a refill, one cell, a row scrolled in at either end, a record inserted or deleted
// with a row moving in, no data, the query row and a new field list.
#include <algorithm>
#include <cstdlib>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/om_messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_bar.h"
#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/ui_field.h"

namespace {

constexpr uint16_t kListWidthProperty = 26754;
// Handed to ReCalculateTotal, which compares them with its own constants of the same values in the
// totals code. The two sets have to stay equal: an operation it doesn't recognise makes it return
// without touching the totals.
constexpr uint16_t kRowsTotalInsert = 1068, kRowsTotalDelete = 1069, kRowsTotalChange = 1078;

// The end of a work-set walk rather than a failure.
bool EndsWalk(uint16_t status) { return status == OVMSG_NO_ACTIVE_ROW || status == OVMSG_OUTSIDE_WINDOW; }

}  // namespace

// Leaves the total row out of the count: 11 grid rows with a total shown give 10. That result is
// also the grid index of the total row, so inserting at DataRows() puts a record right above the
// total. The floor of 0 covers a grid emptied while m_bTotalRowShown is still set.
int COVFrameList::DataRows() const {
    if (!m_pGrid) return 0;
    return std::max(0, m_pGrid->rowCount() - (m_bTotalRowShown ? 1 : 0));
}

// Deletes every grid row, the total row included, but leaves m_bTotalRowShown as it is, so callers
// that refill or start a query clear the flag themselves. The loop runs until deleteRecord gives a
// negative result, and the pointer ends on the append position, ready for the first insert.
void COVFrameList::EmptyGrid() {
    if (!m_pGrid) return;
    const int column = std::max(0, m_pGrid->cursorColumn());
    m_pGrid->setPointer(column, ovui::CDataTbl::LastRow);
    while (m_pGrid->deleteRecord() >= 0) {
    }
    m_pGrid->setPointer(column, ovui::CDataTbl::AppendRow);
}

// Inserts at any position, not just at the end: callers pass AppendRow, 0, or DataRows() to land
// above the total row. m_pGrid isn't tested here, so the caller must have done it.
void COVFrameList::AppendRecord(const std::vector<std::string>& texts, int at) {
    m_pGrid->setPointer(std::max(0, m_pGrid->cursorColumn()), at);
    m_pGrid->insertRecord(texts);
}

void COVFrameList::FrameRowChanged() {
    // The applet's own part: the rows are in step already, so no refill.
    if (m_bVisible) COVFrame::NotifyNewData();
}

// --- Refills and one cell ------------------------------------------------------------------------------

void COVFrameList::NotifyNewData() {
    if (!m_bVisible || !m_pGrid) return;
    // The id is kept rather than the pointer because the editor that has the focus may be deleted
    // during the refill; fromId at the end then tells whether that window still exists.
    const ovui::WindowId focus = ovui::Window::focus() ? ovui::Window::focus()->id() : 0;
    EmptyGrid();
    m_bTotalRowShown = 0;
    if (m_pBusComp) {
        uint16_t active = kNoRow;
        // Three outcomes follow: a nonzero status is an error to report, a zero status with kNoRow
        // is an empty result, and a row number means there are records to walk.
        if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
            if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
            UpdateTrackText(2);
        } else if (active == kNoRow) {
            m_pActiveItem = nullptr;
            DeleteDynUIField();
            setFocus();
            ChangeCurrentRecord(kNoRow);
            UpdateTrackText(2);
        } else {
            // The marker's row number belongs to rows that were just deleted, so it is dropped
            // before new rows take those numbers.
            ChangeCurrentRecord(kNoRow);
            // Rows are appended in walking order from the start of the work set, so grid row n is
            // work-set row n. That is why the active row can be passed straight to moveCursor and
            // ChangeCurrentRecord below, with no translation.
            uint16_t status = m_pBusComp->WSHome(m_nRegistration);
            for (; status == 0; status = m_pBusComp->WSNextRecord(m_nRegistration)) {
                BuildDataTableRecord(1);
                AppendRecord(GetRecordTexts(), ovui::CDataTbl::AppendRow);
                // No total row is in the grid during the walk, so rowCount() - 1 is the record
                // just appended.
                if (m_bActive && m_pBusComp->IsCurWSRecSelected(m_nRegistration)) m_pGrid->markRow(m_pGrid->rowCount() - 1, true);
                SetRowHeight(m_pGrid->rowCount() - 1);
            }
            if (!EndsWalk(status)) {
                if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
            } else {
                // Walking past the last row is how the loop normally ends, so the message it may
                // have left is cleared and not shown later as an error.
                m_pBusComp->ClearErrorMsg();
            }
            UpdateTrackText(m_bActive ? 2 : 1);
            m_pGrid->moveCursor(std::max(0, m_pGrid->cursorColumn()), active);
            ChangeCurrentRecord(active);
        }
        // The total has to come after the data rows, as the rest of the class takes the last grid
        // row for the total while m_bTotalRowShown is set.
        ShowTotalRow();
    }
    COVFrame::NotifyNewData();
    if (ovui::Window* back = ovui::Window::fromId(focus); back && ovui::Window::focus() != back) back->setFocus();
}

// Brings one cell of the active row up to date, along with the total of its column and the
// floating editor over it. An item that isn't a column of the list goes to the base class.
void COVFrameList::NotifyNewData(COVFieldItem* column) {
    if (!IsOnColumn(column)) {
        COVFrame::NotifyNewData(column);
        return;
    }
    if (!m_bVisible || !m_pBusComp || !m_pGrid) return;
    std::string text;
    FieldValue(column, text, 0);
    if (!text.empty() && column->m_nItemType != OV_FIELD_CHECKBOX) column->ToDisplay(text, 0);
    uint16_t active = kNoRow;
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0 || active == kNoRow) return;
    // Cell reads and writes go through the grid's pointer, so its column is remembered here and
    // put back after the write. The row isn't put back: the pointer stays on the active row.
    const int pointerColumn = m_pGrid->pointerColumn();
    m_pGrid->setPointer(column->m_nColumn, active);
    std::string shown;
    m_pGrid->cellText(shown);
    // Both texts are cut to the column's slot before they are compared, so a difference beyond the
    // slot length doesn't cause a rewrite of the cell.
    if (CutToSlot(shown, SlotLength(*column)) != CutToSlot(text, SlotLength(*column)))
        m_pGrid->setCellText(CutToSlot(text, std::max(1, m_nLargestSlot)));
    if (m_bTotalRowShown && column->m_bOption) ReCalculateTotal(kRowsTotalChange, column);
    if (column->m_nItemType != OV_FIELD_CHECKBOX) column->m_strDisplayValue = text;
    m_pGrid->setPointer(pointerColumn, active);
    // An editor open on this column would go on showing the old value. Its modified flag is reset
    // after the text is set, so that the incoming value doesn't count as the user's edit.
    if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == column) {
        m_pFloatingEditor->setText(text);
        m_pFloatingEditor->SetModify(0);
    }
}

// The base class is told even when a column was found, unlike in NotifyNewQuerySpec for a field
// name, which stops after the column.
void COVFrameList::NotifyNewData(const char* field) {
    if (COVFieldItem* column = GetColumn(field)) NotifyNewData(column);
    COVFrame::NotifyNewData(field);
}

void COVFrameList::NotifyNewRecordData() {
    for (COVFieldItem* column : m_columns) NotifyNewData(column);
}

// --- The cursor and rows moving -------------------------------------------------------------------------

void COVFrameList::NotifyNewActiveRow() {
    if (m_bVisible && m_pBusComp && m_pGrid) {
        uint16_t active = kNoRow;
        if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
            if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
        } else if (active != kNoRow) {
            m_pGrid->moveCursor(std::max(0, m_pGrid->cursorColumn()), active);
            ChangeCurrentRecord(active);
            m_pGrid->updateWindow();
            UpdateTrackText(m_bActive ? 2 : 1);
        }
    }
    // Reached also when the applet is hidden or has no active row; FrameRowChanged tests
    // visibility itself.
    FrameRowChanged();
}

// Shifts the rows by one without a refill. With down set the first row leaves and the work set's
// last row comes in at the bottom; otherwise the work set's first row comes in on top and the last
// data row leaves. The number of data rows is the same before and after.
void COVFrameList::NotifyScrollData(int down) {
    if (!m_bVisible || !m_pBusComp || !m_pGrid) return;
    uint16_t active = kNoRow;
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
        if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
        return;
    }
    const int column = std::max(0, m_pGrid->cursorColumn());
    // A row the work set cannot give still takes its place, so the rows stay as many.
    auto workSetRow = [&](uint16_t status) {
        if (status != 0) {
            if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
            return std::vector<std::string>(m_columns.size());
        }
        BuildDataTableRecord(1);
        return GetRecordTexts();
    };
    if (down) {
        m_pGrid->setPointer(column, 0);
        m_pGrid->deleteRecord();
        const std::vector<std::string> texts = workSetRow(m_pBusComp->WSEnd(m_nRegistration));
        // With 10 data rows and a total, the deletion above leaves the total at index 9. Inserting
        // at DataRows(), now 9, pushes the total back to index 10; AppendRow would put the record
        // under it.
        AppendRecord(texts, m_bTotalRowShown ? DataRows() : ovui::CDataTbl::AppendRow);
        SetRowHeight(DataRows() - 1);
    } else {
        AppendRecord({}, 0);
        m_pGrid->setPointer(column, 0);
        m_pGrid->replaceRecord(workSetRow(m_pBusComp->WSHome(m_nRegistration)));
        SetRowHeight(0);
        m_pGrid->scrollIntoView(m_pGrid->leftColumn(), 0);
        // The incoming row is already in the grid, so DataRows() - 1 is the surplus row at the
        // bottom, with the total row still below it.
        m_pGrid->setPointer(column, DataRows() - 1);
        m_pGrid->deleteRecord();
    }
    if (active != kNoRow) m_pGrid->moveCursor(column, active);
    // The rows moved under the marker: it is where its record went, then follows the active row.
    if (m_nCurrentRecordRow != kNoRow) {
        // With 10 rows, scrolling down turns marker 4 into 3 and marker 0 into none; scrolling up
        // turns 4 into 5 and 9 into none.
        if (down)
            m_nCurrentRecordRow = m_nCurrentRecordRow == 0 ? kNoRow : static_cast<uint16_t>(m_nCurrentRecordRow - 1);
        else
            m_nCurrentRecordRow = m_nCurrentRecordRow + 1 >= DataRows() ? kNoRow : static_cast<uint16_t>(m_nCurrentRecordRow + 1);
    }
    ChangeCurrentRecord(active);
    ResetTotalStyle();
    UpdateTrackText(m_bActive ? 2 : 1);
    FrameRowChanged();
}

void COVFrameList::NotifyNewRecord(int before) {
    if (!m_bVisible || !m_pBusComp || !m_pGrid) return;
    if (DataRows() == 0) {
        // Without data rows there is no position to insert at, so the whole list is refilled.
        // Marking the totals stale makes ShowTotalRow sum again in that refill rather than put
        // back the cached texts.
        m_bTotalsStale = 1;
        NotifyNewData();
        return;
    }
    uint16_t size = 1, active = kNoRow;
    m_pBusComp->GetWorkSetSize(m_nRegistration, size);
    m_pBusComp->GetActiveRow(m_nRegistration, active);
    const int column = std::max(0, m_pGrid->cursorColumn());
    // Taken before any row is added or removed, because the steps below change DataRows() and
    // still need to know whether the grid was full at the start.
    const bool full = DataRows() >= size;
    const int current = m_nCurrentRecordRow != kNoRow ? m_nCurrentRecordRow : active != kNoRow ? active : 0;
    int target = current + (before ? 0 : 1);
    // Past the last row the record is appended, but only without a total row; with one, index
    // DataRows() is the total's own row and an ordinary insert there lands above it.
    const bool append = target >= DataRows() && !m_bTotalRowShown;
    bool dropped = false;
    // The new row would fall outside the window, so the first row makes room. With size 10 and the
    // current row 9, inserting after gives target 10: row 0 goes and the record is appended as row
    // 9. With a total shown, target drops to 9, where the total now stands, and the insert pushes
    // the total down.
    if (full && (target >= size || append)) {
        m_pGrid->setPointer(column, 0);
        m_pGrid->deleteRecord();
        dropped = true;
        if (!append) --target;
    }
    m_pGrid->setPointer(column, append ? ovui::CDataTbl::AppendRow : target);
    const int row = m_pGrid->insertRecord({});
    BuildDataTableRecord(0);
    m_pGrid->setPointer(column, row);
    m_pGrid->replaceRecord(GetRecordTexts());
    if (m_bTotalRowShown) ReCalculateTotal(kRowsTotalInsert, nullptr);
    SetRowHeight(row);
    m_pGrid->scrollIntoView(column, row);
    if (active != kNoRow) m_pGrid->moveCursor(column, active);
    if (m_nCurrentRecordRow != kNoRow) {
        // The last index that survives this method. If the grid was full and no row was dropped at
        // the top, one surplus row is still to be deleted below. With size 10 and an insert before
        // row 4 there are 11 data rows here, so last is 9 and the marker moves from 4 to 5; a
        // marker on 9 would be lost.
        const int last = DataRows() - 1 - (full && !dropped ? 1 : 0);
        if (before)
            m_nCurrentRecordRow = m_nCurrentRecordRow + 1 > last ? kNoRow : static_cast<uint16_t>(m_nCurrentRecordRow + 1);
        else if (dropped)
            m_nCurrentRecordRow = m_nCurrentRecordRow == 0 ? kNoRow : static_cast<uint16_t>(m_nCurrentRecordRow - 1);
    }
    ChangeCurrentRecord(active);
    // Deleting the surplus row waits until the cursor and the marker have moved to their new rows.
    // DataRows() - 1 is the last record, so a total row isn't hit.
    if (full && !dropped) {
        m_pGrid->setPointer(column, DataRows() - 1);
        m_pGrid->deleteRecord();
    }
    // The marks moved down with their rows; the new record is the selected one now.
    NotifyChangeSelection();
    NotifyChangedRow();
    UpdateTrackText(m_bActive ? 2 : 1);
}

// Only a call with announce at 0 removes the row. The row under the marker is the one deleted;
// without a marker there is no telling which row went, and the list is refilled.
void COVFrameList::NotifyDeleteRecord(int announce, int fromEnd) {
    if (announce != 0 || !m_bVisible || !m_pBusComp || !m_pGrid) return;
    const int column = std::max(0, m_pGrid->cursorColumn());
    if (m_nCurrentRecordRow == kNoRow) {
        NotifyNewData();
        return;
    }
    m_pGrid->setPointer(column, m_nCurrentRecordRow);
    // Cleared before the row goes, since this number will belong to the next record after the
    // deletion; ChangeCurrentRecord sets it again below.
    m_nCurrentRecordRow = kNoRow;
    std::vector<std::string> gone;
    m_pGrid->readRecord(gone);
    m_pGrid->deleteRecord();
    // The single row left is the total of no records, so it goes too. With the flag at 0, the
    // ReCalculateTotal step at the end is skipped.
    if (m_bTotalRowShown && m_pGrid->rowCount() == 1) {
        m_pGrid->setPointer(column, 0);
        m_pGrid->deleteRecord();
        m_bTotalRowShown = 0;
    }
    // A work set that is still full after the deletion has taken in another record, and the grid
    // needs that row as well. Otherwise the list simply gets one row shorter.
    if (m_pBusComp->IsWSFull(m_nRegistration)) {
        // A row moves in: from the end of the work set, or at its start.
        if (fromEnd) {
            const uint16_t status = m_pBusComp->WSEnd(m_nRegistration);
            std::vector<std::string> texts(m_columns.size());
            if (status != 0) {
                if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
            } else {
                BuildDataTableRecord(1);
                texts = GetRecordTexts();
            }
            AppendRecord(texts, m_bTotalRowShown ? DataRows() : ovui::CDataTbl::AppendRow);
            SetRowHeight(DataRows() - 1);
        } else {
            AppendRecord({}, 0);
            std::vector<std::string> texts(m_columns.size());
            if (m_pBusComp->WSHome(m_nRegistration) == 0) {
                BuildDataTableRecord(1);
                texts = GetRecordTexts();
            } else if (GetAppletHost()) {
                GetAppletHost()->ProcessError(m_pBusComp);
            }
            m_pGrid->setPointer(column, 0);
            m_pGrid->replaceRecord(texts);
            m_pGrid->scrollIntoView(m_pGrid->leftColumn(), 0);
            SetRowHeight(0);
        }
    }
    // Asked after the rows have been replaced, so that the number fits the grid as it now stands.
    uint16_t active = kNoRow;
    m_pBusComp->GetActiveRow(m_nRegistration, active);
    if (active == kNoRow) {
        m_pActiveItem = nullptr;
        DeleteDynUIField();
        setFocus();
    } else {
        m_pGrid->moveCursor(column, active);
    }
    ChangeCurrentRecord(active);
    if (m_bTotalRowShown) ReCalculateTotal(kRowsTotalDelete, nullptr);
    NotifyChangedRow();
    UpdateTrackText(m_bActive ? 2 : 1);
}

void COVFrameList::NotifyNoData() {
    if (!m_bVisible) return;
    const ovui::WindowId focus = ovui::Window::focus() ? ovui::Window::focus()->id() : 0;
    // The active item and its editor go before the rows they stand on, then the applet's own
    // window takes the focus. The base class is told once the grid is empty.
    m_pActiveItem = nullptr;
    DeleteDynUIField();
    setFocus();
    EmptyGrid();
    ChangeCurrentRecord(kNoRow);
    COVFrame::NotifyNoData();
    if (ovui::Window* back = ovui::Window::fromId(focus); back && ovui::Window::focus() != back) back->setFocus();
}

void COVFrameList::ClearFrame() {
    EmptyGrid();
    ChangeCurrentRecord(kNoRow);
    COVFrame::ClearFrame();
}

// --- Query mode -------------------------------------------------------------------------------------------

void COVFrameList::NotifyBeginQuery() {
    ClearFrame();
    if (ovui::ScrollBar* bar = ScrollBarWindow()) bar->enable(false);
    // Set before the columns are configured and the buffers allocated, so both work for criteria;
    // NotifyEndQuery clears it ahead of the same two steps.
    m_bQueryColumns = 1;
    // Criteria are longer than values; every column but the check boxes takes them, links none.
    for (COVFieldItem* column : m_columns) ConfigureColumn(column);
    AllocateBuffers();
    // ClearFrame has already deleted the total row, and the flag has to follow, or DataRows()
    // would count the query row as a total.
    m_bTotalRowShown = 0;
    if (m_pGrid) {
        ovui::GridStyle style = m_pGrid->gridStyle();
        style.columnDragging = false;
        m_pGrid->setGridStyle(style);
    }
    COVFrame::NotifyBeginQuery();
    if (m_bActive && m_pGrid && !m_columns.empty()) {
        // The query row is always row 0. The active item's column is preferred, and the cursor's
        // column stands in when that item isn't a column of the list.
        const int column = m_pActiveItem && IsOnColumn(m_pActiveItem) ? m_pActiveItem->m_nColumn : std::max(0, m_pGrid->cursorColumn());
        SetCellActive(static_cast<uint16_t>(column), 0, 1);
    }
}

void COVFrameList::NotifyEndQuery() {
    m_bQueryColumns = 0;
    for (COVFieldItem* column : m_columns) ConfigureColumn(column);
    AllocateBuffers();
    if (ovui::ScrollBar* bar = ScrollBarWindow()) bar->enable(true);
    if (m_pGrid) {
        ovui::GridStyle style = m_pGrid->gridStyle();
        // Dragging was switched off for the query and comes back only if the columns may be
        // rearranged at all.
        style.columnDragging = CanRearrangeCols() != 0;
        m_pGrid->setGridStyle(style);
    }
    COVFrame::NotifyEndQuery();
}

void COVFrameList::NotifyNewQuerySpec() {
    if (!m_bVisible || !m_pBusComp || !m_pGrid) return;
    EmptyGrid();
    // Builds the single query row, with one text for each column in the order of m_columns. A
    // floating editor gets the same cut text as the cell under it, so the two agree.
    std::vector<std::string> texts(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        std::string spec;
        GetSearchSpec(m_columns[i], spec);
        texts[i] = CutToSlot(spec, SlotLength(*m_columns[i]));
        if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == m_columns[i]) m_pFloatingEditor->setText(texts[i]);
    }
    AppendRecord(texts, ovui::CDataTbl::AppendRow);
    SetRowHeight(0);
    if (m_bActive && m_pActiveItem && IsOnColumn(m_pActiveItem)) SetCellActive(static_cast<uint16_t>(m_pActiveItem->m_nColumn), 0, 1);
}

void COVFrameList::NotifyNewQuerySpec(COVFieldItem* column) {
    if (!IsOnColumn(column)) {
        COVFrame::NotifyNewQuerySpec(column);
        return;
    }
    // The criteria are written into row 0, so nothing is done until the query row exists.
    if (!m_bVisible || !m_pBusComp || !m_pGrid || m_pGrid->rowCount() == 0) return;
    std::string spec;
    GetSearchSpec(column, spec);
    spec = CutToSlot(spec, SlotLength(*column));
    m_pGrid->setPointer(column->m_nColumn, 0);
    m_pGrid->setCellText(spec);
    if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == column) m_pFloatingEditor->setText(spec);
}

void COVFrameList::NotifyNewQuerySpec(const char* field) {
    if (COVFieldItem* column = GetColumn(field)) {
        NotifyNewQuerySpec(column);
        return;
    }
    COVFrame::NotifyNewQuerySpec(field);
}

// --- A new field list ---------------------------------------------------------------------------------------

void COVFrameList::NotifyNewFieldList() {
    // The active item and the editor refer to a column that RemoveColumnAll is about to take away,
    // so both are let go first.
    m_pActiveItem = nullptr;
    DeleteDynUIField();
    m_bGridReady = 0;
    setFocus();
    RemoveColumnAll();
    m_defaultDefs.clear();
    if (m_pGrid) {
        EmptyGrid();
        m_pGrid->setPointer(ovui::CDataTbl::LastColumn, ovui::CDataTbl::LastRow);
        // Stops when no column is left or when the grid refuses a deletion, so a refusal can't
        // make it loop forever.
        while (m_pGrid->columnCount() > 0 && m_pGrid->deleteColumn() >= 0) {
        }
    }
    // The width in characters from the applet's user property, when it holds a number.
    int chars = 0;
    std::string name, value;
    size_t position = 0;
    const std::string& property = GetLocalString(kListWidthProperty);
    for (int more = EnumUserProps(1, name, value, position); more; more = EnumUserProps(0, name, value, position))
        if (name == property && !value.empty()) {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // "80" gives 80, and "80x" does too, since strtol stops at the x. "0" and "70000" are
            // out of range and give kDefaultChars, while "abc" has no digits and leaves chars
            // unchanged. If the property occurs more than once, the last usable value counts.
            if (end != value.c_str()) chars = n >= 1 && n <= 0xFFFF ? static_cast<int>(n) : kDefaultChars;
        }
    AddDefaultColumns(chars, true);
    ReInitializeFrame();
    NotifyNewData();
}
