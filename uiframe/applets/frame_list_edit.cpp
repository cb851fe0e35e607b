// The road of one edit in a list applet: the grid reports a click, a key or a row change; the
// list makes a cell active (storing the column left, writing the record when the row changes)
// and floats a field editor over it; the typed text goes to the component when the cell is left.
// A refused store or write leaves the cursor and the editor where they were.
#include <algorithm>
#include <utility>

#include "common/bool_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/cell_editor.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"

#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/applets/ui_field.h"

namespace {

// ProcessError handles this code differently from the others: it is not shown as a message, but
// cleared and answered by opening the pick list of the active column.
constexpr uint16_t kMsgValueMustBePicked = 27133;
constexpr uint16_t kMsgValueTooLong = 27323;  // %1 the field

// A text longer in bytes than its field holds (a note has no such length), outside query state;
// errorName the field's name in the message.
bool ListTextTooLong(COVBusComp& bc, const COVFieldItem& item, const std::string& text, std::string& errorName) {
    if (bc.IsInQueryState() || item.m_strFieldName.empty() || item.m_nDataType == DTYPE_NOTE) return false;
    COVField* field = nullptr;
    // A field that cannot be found, or whose length is zero or less, counts as having no limit.
    if (!bc.GetFieldDef(item.m_strFieldName, field) || !field || field->GetTextLength() <= 0) return false;
    // The length is the limit itself: with a length of 10, a text of 10 bytes passes and one of 11
    // is refused. Bytes are counted, so a character stored in several bytes uses up several.
    if (text.size() <= static_cast<size_t>(field->GetTextLength())) return false;
    errorName = field->GetErrorName();
    return true;
}
// Ids of the two local strings that ToggleCheckField writes into a check box cell as query
// criteria.
constexpr uint16_t kIsNull = 20664, kIsNotNull = 20665;

}  // namespace

// --- The grid's notices -------------------------------------------------------------------------------

bool COVFrameList::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // Both the id and the window must match. Once onDestroy has cleared m_pGrid, late notices skip
    // this branch and go on to the base class.
    if (m_pGrid && id == m_nGridId && control == m_pGrid) {
        int answer = 0;
        switch (code) {
        case ovui::DTN_COLRESIZED: case ovui::DTN_COLRESIZED2:
            answer = OnColResized();
            // The cell under the floating editor moved or changed its width with the column.
            if (m_pFloatingEditor && m_pFloatingEditor->isVisible()) PlaceEditor();
            break;
        case ovui::DTN_SCROLLED:
            // The rows or columns moved under the floating editor.
            PlaceEditor();
            // Painting comes after the editor has been moved, so the covered cell is already the
            // right one when the cells are drawn.
            answer = OnPaintCell();
            break;
        case ovui::DTN_PAINTCELL: answer = OnPaintCell(); break;
        case ovui::DTN_DBLCLICK: answer = OnDoubleClick(); break;
        case ovui::DTN_POSCHANGED: answer = OnPositionChange(); break;
        case ovui::DTN_CLICK: answer = OnClick(); break;
        case ovui::DTN_RCLICK: answer = OnRightClick(); break;
        case ovui::DTN_RDBLCLICK: answer = OnRightDoubleClick(); break;
        case ovui::DTN_KEYDOWN: answer = OnKeyDown(); break;
        case ovui::DTN_PAINTLATE: answer = OnPaintLate(); break;
        case ovui::DTN_PREHSCROLL: answer = OnPreHScroll(); break;
        case ovui::DTN_COLDRAGGED: answer = OnColumnDrag(); break;
        case ovui::DTN_BEGINDRAG: answer = IsDragSource() && AllowBeginDrag() ? OnBeginDragDrop() : 0; break;
        default: break;
        }
        // A handler may have navigated or run other commands, so the grid must be found to exist
        // still before the answer is written to it.
        if (ovui::Window::isWindow(m_pGrid ? m_pGrid->id() : 0)) NotifyResult(answer);
        return true;
    }
    // The floating editor's own notices: its cell is the active field already.
    if (control && m_pFloatingEditor && control == m_pFloatingEditor) return true;
    return COVFrame::onCommand(id, code, control);
}

void COVFrameList::NotifyResult(int answer) {
    if (m_bVisible && m_pGrid) m_pGrid->setNotifyResult(answer);
}

void COVFrameList::EndEdit() {
    if (m_pGrid) m_pGrid->endEdit(true);
}

// Takes back the coverCell call made by OpenEditor or PlaceEditor; NoCursor for column and row
// means that no cell is covered.
void COVFrameList::FloatingEditorClosed() {
    if (m_pGrid) m_pGrid->coverCell(ovui::CDataTbl::NoCursor, ovui::CDataTbl::NoCursor);
}

// Returns 1 when the click has been dealt with or refused here, and 0 when the grid is to carry on
// and move its own cursor.
int COVFrameList::OnClick() {
    if (!m_pBusComp || !m_bActive || !m_pGrid) return 1;
    const int column = m_pGrid->clickColumn(), row = m_pGrid->clickRow(), area = m_pGrid->clickArea();
    // Read before SetCellActive moves the cursor. The check box test below needs the old row: with
    // the cursor on row 2, a click on a check box in row 4 only moves there, and a second click
    // toggles it.
    const int cursorRow = m_pGrid->cursorRow();
    if (area == ovui::CDataTbl::AreaLink || area == ovui::CDataTbl::AreaCell) {
        // The total row follows directly after the data, so with 10 data rows it has index 10. It
        // is no record, and clicks on it are swallowed.
        if (m_bTotalRowShown && row == DataRows()) return 1;
        m_bCaretAtStart = 1;
        COVFieldItem* item = GetNotifyColumn(static_cast<uint16_t>(column));
        if (m_bHyperLinks && area == ovui::CDataTbl::AreaLink && !IsInQueryMode() && item && item->m_bDrillDown) {
            // The clicked record must become the current one before navigating, and a refused
            // store or write cancels the navigation. No editor is opened, as the view is about to
            // be left.
            if (!SetCellActive(static_cast<uint16_t>(column), static_cast<uint32_t>(row), 0)) return 1;
            for (COVDrillDownField* drillDown : m_drillDowns)
                if (drillDown->m_pHotItem == item) {
                    Navigate(drillDown, 1);
                    break;
                }
            return 1;
        }
        if (!SetCellActive(static_cast<uint16_t>(column), static_cast<uint32_t>(row), 1)) return 1;
        SelectCurrentField();
        // The click went to the grid, before this editor was there to receive it, so its time is
        // handed on to the edit.
        if (CanDblClick() && m_pFloatingEditor && m_pFloatingEditor->GetSubEdit())
            m_pFloatingEditor->GetSubEdit()->SetClickTime(ovui::system().tickCount());
        if (item && item->m_nItemType == OV_FIELD_CHECKBOX && row == cursorRow && CanUpdate(item)) ToggleCheckField(item);
        return 1;
    }
    // A click outside the cells leaves the active field first; if its text is refused, the click
    // has no further effect.
    if (!SetFieldActive(nullptr)) return 1;
    // The pending record is written before the grid is allowed to move, so a refused write keeps
    // the cursor on its row.
    if (area == ovui::CDataTbl::AreaRowSelector && row != cursorRow && !PostChangesToBC(1)) return 1;
    // On the current row no row change will follow, so the selection with Ctrl or Shift is passed
    // to the component from here. For another row OnPositionChange does this.
    if (row == cursorRow) {
        const uint32_t keys = m_pGrid->keyFlags();
        if (row >= 0 && m_pBusComp->SelectRow(m_nRegistration, static_cast<uint16_t>(row), (keys & ovui::CDataTbl::KeyCtrl) != 0,
                                               (keys & ovui::CDataTbl::KeyShift) != 0, 0) != 0 &&
            GetAppletHost())
            GetAppletHost()->ProcessError(m_pBusComp);
        return 1;
    }
    // Another row: the grid moves its cursor, and its row change follows.
    return 0;
}

// Brings the component's active row into line with a cursor the grid has already moved. In query
// mode there is no record to follow, so nothing is done.
int COVFrameList::OnPositionChange() {
    if (!m_pBusComp || !m_pGrid || IsInQueryMode()) return 1;
    uint16_t active = kNoRow;
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
        if (GetAppletHost()) GetAppletHost()->ProcessError(m_pBusComp);
        return 1;
    }
    const int row = m_pGrid->cursorRow();
    // A cursor that already stands on the component's active row needs no selection, so a move
    // that merely catches up with the component does not select the row again.
    if (row >= 0 && row != active && m_pBusComp->CanSetActiveRow(m_nRegistration, row)) {
        ovui::WaitCursor wait;
        const uint32_t keys = m_pGrid->keyFlags();
        // A refused write: the component's notifications put the cursor back.
        if (m_pBusComp->SelectRow(m_nRegistration, static_cast<uint16_t>(row), (keys & ovui::CDataTbl::KeyCtrl) != 0,
                                  (keys & ovui::CDataTbl::KeyShift) != 0, 1) != 0 &&
            GetAppletHost())
            GetAppletHost()->ProcessError(m_pBusComp);
    }
    return 1;
}

int COVFrameList::OnDoubleClick() {
    if (!m_pGrid) return 0;
    const int row = m_pGrid->clickRow(), area = m_pGrid->clickArea();
    // The title's own selector cell stands for no record, so it is kept out of the drill-down.
    if (area == ovui::CDataTbl::AreaRowSelector && row != ovui::CDataTbl::TitleRow) {
        if (m_bTotalRowShown && row == DataRows()) return 1;
        COVDrillDownField* drillDown = nullptr;
        if (GetDefaultDrillDown(drillDown) && CanNavigate(drillDown)) Navigate(drillDown, 1);
        return 1;
    }
    if (area != ovui::CDataTbl::AreaTitle) return 0;
    // A double click on a column title passes that column to LockColumns instead of opening
    // anything.
    LockColumns(m_pGrid->clickColumn());
    return 1;
}

int COVFrameList::OnRightClick() {
    onContextMenu(m_pGrid, ovui::system().cursorPos());
    return 1;
}

// The active field is left before the columns start to move, while its cell is still where the
// editor expects it.
int COVFrameList::OnPreHScroll() {
    SetFieldActive(nullptr);
    return 1;
}

// Serves the keys that reach the grid itself. The answer 1 leaves the cursor to the record
// commands, and 0 gives any other key back to the grid.
int COVFrameList::OnKeyDown() {
    if (!m_pGrid) return 0;
    switch (m_pGrid->lastKey()) {
    case ovui::VK_PRIOR: OnActionsPreviousset(); return 1;
    case ovui::VK_NEXT: OnActionsNextset(); return 1;
    case ovui::VK_UP: OnActionsPreviousrecord(); return 1;
    case ovui::VK_DOWN: OnActionsNextrecord(); return 1;
    default: return 0;
    }
}

// --- Cells ----------------------------------------------------------------------------------------------

ovui::Rect COVFrameList::EditorRect(const ovui::Rect& cell, int clipRight, int textHeight, bool multiLine) {
    // The editor is inset by 6 on the left and 2 on the right, and never reaches past clipRight. A
    // cell from 100 to 200 with a clip at 150 gives an editor from 106 to 148.
    ovui::Rect r{cell.left + 6, cell.top, std::min(cell.right, clipRight) - 2, cell.bottom};
    if (multiLine) return r;
    // Centres one line of text in the cell: a cell from 10 to 30 with a text height of 13 gives
    // (20 - 13 - 1) / 2 = 3, so 13 to 27. In a cell too low for the text, the top stays one below
    // the cell's top and the editor overhangs the bottom.
    r.top = std::max(cell.top + (cell.height() - textHeight - 1) / 2, cell.top + 1);
    r.bottom = r.top + textHeight + 1;
    return r;
}

// The order matters: the column left is stored, then the record is written if the row changes, and
// only then do the cursor and the editor move. A return of 0 means the cell was not made active; a
// missing editor alone does not cause it.
int COVFrameList::SetCellActive(uint16_t column, uint32_t row, int withEditor) {
    constexpr uint32_t kNoCellRow = static_cast<uint32_t>(ovui::CDataTbl::NoCursor);
    if (!m_pGrid || column == static_cast<uint16_t>(ovui::CDataTbl::NoCursor) || row == kNoCellRow) return 0;
    COVFieldItem* item = GetColumn(column);
    if (!item) return 0;
    const int cursorRow = m_pGrid->cursorRow();
    const bool otherRow = static_cast<int>(row) != cursorRow;
    // Kept because SetFieldActive replaces m_pActiveItem, while the repaint below still needs the
    // column that was left.
    COVFieldItem* left = m_pActiveItem;
    if (item == m_pActiveItem) {
        // Moving to another row within the same column changes no active field, so the store that
        // would come with SetFieldActive has to be asked for here.
        if (otherRow && !StoreFieldData(item)) return 0;
    } else if (!SetFieldActive(item)) {
        return 0;
    }
    // Uses the old cursor row, since the cursor has not moved yet.
    if (left && left != item && IsOnColumn(left) && left->m_nItemType == OV_FIELD_CHECKBOX && cursorRow >= 0)
        m_pGrid->repaintCell(left->m_nColumn, cursorRow);
    if (otherRow && !PostChangesToBC(1)) {
        // The record stays: so do the cursor and the editor.
        OpenCursorCell(1);
        // The cell was reopened on the unchanged cursor row, so that nested call saw no row change
        // and did not try the write again. The active column may already be the newly clicked one.
        return 0;
    }
    if (m_pGrid->scrollIntoView(column, static_cast<int>(row)) != 0) return 1;
    // The grid takes the focus before the old editor is removed, so the focus does not sit in a
    // window that is going away.
    m_pGrid->setFocus();
    DeleteDynUIField();
    m_pGrid->moveCursor(column, static_cast<int>(row));
    // The pointer is separate from the cursor: it selects the cell that cellText and setCellText
    // work on, so it must be set before the text is read.
    m_pGrid->setPointer(column, static_cast<int>(row));
    m_pGrid->cellText(item->m_strDisplayValue);
    if (withEditor && OpenEditor(item, static_cast<int>(row)) && m_bCaretAtStart && m_pFloatingEditor) {
        // In multiple selection a click should show the selected rows, so the editor is hidden and
        // its cell uncovered to be drawn as usual.
        if (m_pBusComp && m_pBusComp->IsInMultiSelMode()) {
            m_pFloatingEditor->show(ovui::SW_HIDE);
            m_pGrid->coverCell(ovui::CDataTbl::NoCursor, ovui::CDataTbl::NoCursor);
        } else if (COVSubEdit* edit = m_pFloatingEditor->GetSubEdit()) {
            edit->setSel(0, 0);
            edit->scrollCaret();
        }
    }
    // The request for a caret at the start, set by a click or by activating the list, holds for
    // one cell only.
    m_bCaretAtStart = 0;
    return 1;
}

// Returns 1 when an editor now floats over the cell. A check box gets none, as it is toggled in
// place by ToggleCheckField, and its cell is only repainted.
int COVFrameList::OpenEditor(COVFieldItem* column, int row) {
    if (column->m_nItemType == OV_FIELD_CHECKBOX) {
        m_pGrid->repaintCell(column->m_nColumn, row);
        return 0;
    }
    ovui::Rect cell;
    if (m_pGrid->cellRect(column->m_nColumn, row, cell) != 0) return 0;
    const bool multiLine = m_bMultiLineRows != 0;
    ovui::Rect r = EditorRect(cell, m_pGrid->clientRect().right, TextHeight(), multiLine);
    // The rectangle is passed as two points, its top left and bottom right corners. It is
    // converted from the grid to the list because the editor is a child of the list, not of the
    // grid.
    ovui::Window::mapPoints(m_pGrid, this, reinterpret_cast<ovui::Point*>(&r), 2);
    uint16_t error = kErrCellEditor;
    COVUIField* editor = OVMakeCellEditor(column, IsInQueryMode() != 0, error);
    if (!editor) return 0;
    // Only the two lowest bits of the justification may enter the style, so that no other bit of
    // it can switch on an unrelated style.
    uint32_t style = ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP | static_cast<uint32_t>(column->m_nJustification & 3);
    if (column->m_nItemType == OV_FIELD_MULTILINE && multiLine) style |= ovui::ES_MULTILINE;
    // Linked first, so its focus notice at creation is known as the cell's.
    m_pFloatingEditor = editor;
    if (!editor->Create(style, r, this, column->m_nControlId)) {
        // The link is cleared before the editor is deleted, so nothing called while the error is
        // shown can reach the dead object.
        m_pFloatingEditor = nullptr;
        delete editor;
        if (GetAppletHost()) {
            GetAppletHost()->ErrorStack().SetErrorMsg(error);
            GetAppletHost()->ProcessError();
        }
        return 0;
    }
    if (IsInQueryMode())
        if (COVSubEdit* edit = editor->GetSubEdit()) edit->setLimitText(0);
    m_pGrid->coverCell(column->m_nColumn, row);
    return 1;
}

// Moves the existing editor rather than making a new one, so the typed text and its modified state
// survive a scroll or a column resize.
void COVFrameList::PlaceEditor() {
    if (!m_pFloatingEditor || !m_pGrid) return;
    COVFieldItem* column = m_pFloatingEditor->GetFieldItem();
    ovui::Rect cell;
    // When the cell has no rectangle on screen, the editor is hidden but kept. Scrolling back
    // brings it here again, and it is shown with its text.
    if (!column || m_pGrid->cellRect(column->m_nColumn, m_pGrid->cursorRow(), cell) != 0) {
        m_pFloatingEditor->show(ovui::SW_HIDE);
        m_pGrid->coverCell(ovui::CDataTbl::NoCursor, ovui::CDataTbl::NoCursor);
        return;
    }
    ovui::Rect r = EditorRect(cell, m_pGrid->clientRect().right, TextHeight(), m_bMultiLineRows != 0);
    ovui::Window::mapPoints(m_pGrid, this, reinterpret_cast<ovui::Point*>(&r), 2);
    m_pFloatingEditor->moveWindow(r, true);
    m_pFloatingEditor->show(ovui::SW_SHOW);
    m_pGrid->coverCell(column->m_nColumn, m_pGrid->cursorRow());
}

// Reopens the active column on the cursor row, as after a refused write or when the list becomes
// active. It does nothing when the active item is not a column of the list.
void COVFrameList::OpenCursorCell(int withEditor) {
    if (!m_pGrid || !m_pActiveItem || !IsOnColumn(m_pActiveItem)) return;
    const int row = m_pGrid->cursorRow();
    if (row < 0) return;
    if (SetCellActive(static_cast<uint16_t>(m_pActiveItem->m_nColumn), static_cast<uint32_t>(row), withEditor)) SelectCurrentField();
}

int COVFrameList::SetFieldActive(COVFieldItem* item) {
    // The base class deals with the field being left and can refuse; the new column's state is
    // then not touched.
    if (!COVFrame::SetFieldActive(item)) return 0;
    if (m_pGrid && IsOnColumn(item) && CanUpdate(item)) {
        std::optional<ovui::ColumnState> state = m_pGrid->columnState(item->m_nColumn);
        if (state) {
            ovui::ColumnState want = *state;
            // A check box column is set read-only because its value is toggled, not typed; other
            // columns that can be updated are set editable.
            const bool check = item->m_nItemType == OV_FIELD_CHECKBOX;
            want.editable = !check;
            want.readOnly = check;
            // The state is written back only if it differs, which spares the grid a needless
            // update at each change of field.
            if (!(want == *state)) m_pGrid->setColumnState(item->m_nColumn, want);
        }
    }
    return 1;
}

int COVFrameList::StoreFieldData(COVFieldItem* item) {
    // Ending the edit or storing the text can lead back here. The nested call reports success and
    // leaves the work to the outer one.
    if (m_bStoring) return 1;
    if (!IsOnColumn(item)) return COVFrame::StoreFieldData(item);
    // Clears the flag on each way out of the method, including the early returns; left set, it
    // would turn later stores into empty successes.
    struct Guard {
        int& flag;
        explicit Guard(int& f) : flag(f) { flag = 1; }
        ~Guard() { flag = 0; }
    } guard(m_bStoring);
    std::string text;
    const bool fromEditor = m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == item;
    if (fromEditor) {
        // The text is taken before the edit ends, because ending it may close the editor.
        text = m_pFloatingEditor->text();
        EndEdit();
    }
    // A column that cannot be updated has nothing to store. It counts as success, so that the user
    // can leave it.
    if (!m_pBusComp || !m_pGrid || !CanUpdate(item)) return 1;
    const int row = m_pGrid->cursorRow();
    if (row < 0) return 1;
    // The pointer is moved to the stored cell below and put back on success, so a caller working
    // on another cell does not lose its place.
    const int oldColumn = m_pGrid->pointerColumn(), oldRow = m_pGrid->pointerRow();
    std::string errorName;
    if (fromEditor && ListTextTooLong(*m_pBusComp, *item, text, errorName)) {
        // Refused whole, as the record's write would refuse it: the editor keeps the text.
        m_pRefusedItem = item;
        // The item and its text wait here for ProcessError, which runs later because the error is
        // reported asynchronously, and which puts the text back into the editor.
        m_strRefusedText = text;
        if (GetAppletHost()) {
            GetAppletHost()->ErrorStack().SetErrorMsg(kMsgValueTooLong, errorName.c_str());
            GetAppletHost()->ProcessErrorAsync(this);
        }
        m_pGrid->moveCursor(item->m_nColumn, row);
        return 0;
    }
    m_pGrid->setPointer(item->m_nColumn, row);
    if (fromEditor) {
        // The cell shows what its slot holds; the field gets the whole text.
        m_pGrid->setCellText(CutToSlot(text, std::max(1, m_nLargestSlot)));
    } else {
        // Without an editor on this column the cell itself is the source, as for a check box that
        // ToggleCheckField has just written.
        m_pGrid->cellText(text);
        text = CutToSlot(text, SlotLength(*item));
    }
    const int ok = StoreText(item, text);
    if (!ok)
        m_pGrid->moveCursor(item->m_nColumn, row);
    else
        m_pGrid->setPointer(oldColumn, oldRow);
    return ok;
}

// The grid's edit is ended before the base class writes the record, so no cell is still being
// edited during the write.
int COVFrameList::PostChangesToBC(int commit) {
    EndEdit();
    return COVFrame::PostChangesToBC(commit);
}

void COVFrameList::OnActionsDeleteitem() {
    // Ends the edit with false, where EndEdit passes true: the record is about to be deleted, so
    // its cell edit is not carried through.
    if (m_pGrid) m_pGrid->endEdit(false);
    COVFrame::OnActionsDeleteitem();
}

void COVFrameList::OnActionsSave() { EndEdit(); }
void COVFrameList::OnActionsUpdate() { EndEdit(); }

// --- Keys -------------------------------------------------------------------------------------------------

int COVFrameList::CheckDialogMessage(ovui::Message* msg) {
    if (!msg || msg->message != ovui::WM_KEYDOWN || !m_pGrid) return COVFrame::CheckDialogMessage(msg);
    ovui::Window* focus = ovui::Window::focus();
    const bool inGrid = focus && (focus == m_pGrid || focus->isChild(m_pGrid));
    // The editor is a child of the list, so the test for children of the grid does not find it and
    // it needs its own.
    const bool inEditor = focus && m_pFloatingEditor && (focus == m_pFloatingEditor || focus->isChild(m_pFloatingEditor));
    if (!inGrid && !inEditor) return COVFrame::CheckDialogMessage(msg);
    const uint32_t key = static_cast<uint32_t>(msg->wParam);
    if (key == ovui::VK_TAB) {
        // Tab moves between columns instead of leaving the list for the next control. A negative
        // key state means that Shift is held down.
        NextColumn(ovui::system().keyState(ovui::VK_SHIFT) < 0);
        return 1;
    }
    COVFieldItem* active = IsOnColumn(m_pActiveItem) ? m_pActiveItem : nullptr;
    if (key == ovui::VK_SPACE && active && active->m_nItemType == OV_FIELD_CHECKBOX && CanUpdate(active)) {
        ToggleCheckField(active);
        return 1;
    }
    // A multi-line editor needs the arrow and page keys to move its own caret, so they are not
    // turned into record moves there.
    const bool multiLine = m_pFloatingEditor && m_pFloatingEditor->GetSubEdit() &&
                           (m_pFloatingEditor->GetSubEdit()->style() & ovui::ES_MULTILINE);
    if ((key == ovui::VK_PRIOR || key == ovui::VK_NEXT || key == ovui::VK_UP || key == ovui::VK_DOWN) && !multiLine) {
        uint16_t status = 0;
        switch (key) {
        case ovui::VK_PRIOR: status = OnActionsPreviousset(); break;
        case ovui::VK_NEXT: status = OnActionsNextset(); break;
        case ovui::VK_UP: status = OnActionsPreviousrecord(); break;
        default: status = OnActionsNextrecord(); break;
        }
        // Status 0 means the record has changed and the cursor with it, so the editor is opened in
        // the same column of the new row. The key is used up even if the move failed.
        if (status == 0 && m_pGrid->cursorColumn() >= 0 && m_pGrid->cursorRow() >= 0 &&
            SetCellActive(static_cast<uint16_t>(m_pGrid->cursorColumn()), static_cast<uint32_t>(m_pGrid->cursorRow()), 1))
            SelectCurrentField();
        return 1;
    }
    return COVFrame::CheckDialogMessage(msg);
}

// Finds the next column to open, and past either end goes on to the neighbouring record. Returns 0
// when there is no move to make or a store was refused.
int COVFrameList::NextColumn(int backwards) {
    if (!m_pGrid || m_columns.empty()) return 0;
    const int row = m_pGrid->cursorRow();
    if (row < 0) return 0;
    const int count = static_cast<int>(m_columns.size());
    int at = IsOnColumn(m_pActiveItem) ? m_pActiveItem->m_nColumn : std::max(0, m_pGrid->cursorColumn());
    const bool newRecord = m_pBusComp && m_pBusComp->IsNewRecordPending();
    int target = at;
    for (;;) {
        // Hidden columns are stepped over: with four columns and column 2 hidden, going forward
        // from 1 gives 3, and from 3 gives 4, which is past the end and leaves the loop.
        target += backwards ? -1 : 1;
        while (target >= 0 && target < count && m_columns[static_cast<size_t>(target)]->m_bHidden) target += backwards ? -1 : 1;
        if (target < 0 || target >= count) break;
        COVFieldItem* candidate = m_columns[static_cast<size_t>(target)];
        // A multi-value column is still a stop in a new record, even when CanUpdate refuses it.
        if (newRecord && !CanUpdate(candidate) && candidate->m_nItemType != OV_ITEM_MULTIVALUE) {
            // A pending new record skips what cannot be typed into, storing what was typed first.
            if (m_pActiveItem && !StoreFieldData(m_pActiveItem)) return 0;
            m_pGrid->moveCursor(target, row);
            at = target;
            continue;
        }
        break;
    }
    const bool query = IsInQueryMode() != 0;
    if (target < 0) {
        if (query || !m_pBusComp) return 0;
        // Tabbing back from the first column opens the last column of the previous record. Without
        // a previous record the first column is opened again, so the focus stays in the list.
        if (OnActionsPreviousrecord() == 0)
            SetLastEditableControlFocus();
        else
            SetFirstEditableControlFocus();
        return 1;
    }
    if (target >= count) {
        if (query || !m_pBusComp) return 0;
        const uint16_t status = OnActionsNextrecord();
        // Only running out of rows may start a new record, and only where the list is set up for
        // it and the component allows an insert or an association. Any other failure reopens the
        // last column.
        if (status == OVMSG_NO_NEXT_ROW && m_bNewRecordOnTab && (m_pBusComp->CanInsert(1) || m_pBusComp->CanAssociate())) {
            // The new record opens its first editable column itself.
            NewRecord(0);
        } else if (status != 0) {
            SetLastEditableControlFocus();
        } else {
            SetFirstEditableControlFocus();
        }
        return 1;
    }
    if (SetCellActive(static_cast<uint16_t>(target), static_cast<uint32_t>(row), 1)) SelectCurrentField();
    return 1;
}

namespace {
// Opens the first suitable column in the order given. Only a pending new record skips columns that
// cannot be updated; in an existing record any visible column will do. If that cell is refused, no
// other is tried.
template <typename Columns>
int OpenEditableColumn(COVFrameList& list, const Columns& columns, bool newRecord, ovui::CDataTbl* grid) {
    const int row = grid ? grid->cursorRow() : -1;
    if (row < 0) return 0;
    for (COVFieldItem* column : columns) {
        if (column->m_bHidden || (newRecord && !list.CanUpdate(column))) continue;
        if (!list.SetCellActive(static_cast<uint16_t>(column->m_nColumn), static_cast<uint32_t>(row), 1)) return 0;
        list.SelectCurrentField();
        return 1;
    }
    return 0;
}
}  // namespace

int COVFrameList::SetFirstEditableControlFocus() {
    return OpenEditableColumn(*this, m_columns, m_pBusComp && m_pBusComp->IsNewRecordPending(), m_pGrid);
}

int COVFrameList::SetLastEditableControlFocus() {
    // A reversed copy lets the same search find the last column; only the pointers are copied.
    const std::vector<COVFieldItem*> reversed(m_columns.rbegin(), m_columns.rend());
    return OpenEditableColumn(*this, reversed, m_pBusComp && m_pBusComp->IsNewRecordPending(), m_pGrid);
}

void COVFrameList::ToggleCheckField(COVFieldItem* column) {
    if (!m_pGrid || !column) return;
    const int row = m_pGrid->cursorRow();
    if (row < 0) return;
    // Cut to the slot so that the comparisons below work on the length the cell can hold for this
    // column.
    std::string text = CutToSlot(CellText(column->m_nColumn, row), SlotLength(*column));
    if (IsInQueryMode()) {
        // The criterion cycles: none, not empty, empty. The whole criterion goes into the cell.
        const std::string& notNull = GetLocalString(kIsNotNull);
        // Repeated toggles lead from an empty cell to the not-null text, then to the null text,
        // then back to empty. Any other criterion was typed by the user, so it is kept and only a
        // beep is given.
        const std::string& null = GetLocalString(kIsNull);
        if (text.empty()) {
            text = notNull;
        } else if (text == notNull) {
            text = null;
        } else if (text == null) {
            text.clear();
        } else {
            ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
            return;
        }
    } else {
        COVBool value;
        value.SetAsString(text.c_str());
        // Converting through the boolean type lets it decide how a stored text reads; the value is
        // flipped and only the first character of its text goes into the cell.
        value = static_cast<int>(value) ? 0 : 1;
        value.GetAsString(text);
        text = text.substr(0, 1);
    }
    // The new text goes into the cell first because a check box has no floating editor, so
    // StoreFieldData reads the value back from the cell.
    m_pGrid->setPointer(column->m_nColumn, row);
    m_pGrid->setCellText(text);
    m_pGrid->repaintCell(column->m_nColumn, row);
    StoreFieldData(column);
}

// --- Errors, pick lists and the active field -----------------------------------------------------------------

void COVFrameList::ProcessError() {
    // Only an error on a list column is handled here, since it is this cell's editor that has to
    // be restored.
    if (!IsOnColumn(m_pActiveItem)) {
        COVFrame::ProcessError();
        return;
    }
    if (!GetAppletHost()) return;
    if (GetAppletHost()->ErrorStack().GetErrorCode() != kMsgValueMustBePicked) {
        GetAppletHost()->ProcessError();
        // Taken out and cleared before the cell is reopened, so that one refusal gives its text
        // back only once, even if reopening raises another error.
        COVFieldItem* refused = std::exchange(m_pRefusedItem, nullptr);
        const std::string text = std::move(m_strRefusedText);
        // A moved-from string has no guaranteed content, so it is emptied explicitly.
        m_strRefusedText.clear();
        // A refused text comes back into its cell's editor, as typed.
        if (refused && refused == m_pActiveItem) NotifyNewActiveField(refused, text.c_str());
        else OpenCursorCell(1);
        return;
    }
    // While the popup is suppressed, the error stays on the stack and the cell is left as it is.
    if (m_bPickPopupSuppressed) return;
    GetAppletHost()->ErrorStack().ClearErrorMsg();
    // Held in a local variable because reopening the cell goes through SetCellActive, which can
    // change the active item.
    COVFieldItem* field = m_pActiveItem;
    OpenCursorCell(1);
    NotifyPickRequired(field->m_strFieldName.c_str());
}

void COVFrameList::NotifyPickRequired(const char* field) {
    if (!m_bVisible || !m_bActive || !field) return;
    COVFieldItem* column = GetColumn(field);
    if (!column) {
        COVFrame::NotifyPickRequired(field);
        return;
    }
    // The pick list drops from the floating editor, so that editor must already be on this very
    // column; ProcessError reopens the cell first for this reason.
    if (!m_pFloatingEditor || m_pFloatingEditor->GetFieldItem() != column) return;
    COVField* def = nullptr;
    COVBusComp* pick = nullptr;
    if (m_pBusComp && m_pBusComp->GetFieldDef(field, def) && def) def->GetPickListBusComp(pick);
    // An automatic insert still pending on the pick list's component is enabled before the list
    // opens.
    if (pick && pick->IsAutoInsertPending()) pick->EnableAutoInsert(1);
    m_pFloatingEditor->Popup();
}

void COVFrameList::NotifyNewActiveField(COVFieldItem* item, const char* text) {
    if (!IsOnColumn(item)) {
        COVFrame::NotifyNewActiveField(item, text);
        return;
    }
    DeletePopup();
    if (!item->IsUIField() || !m_pGrid || m_pGrid->cursorRow() < 0) return;
    SetCellActive(static_cast<uint16_t>(item->m_nColumn), static_cast<uint32_t>(m_pGrid->cursorRow()), 1);
    // Success is judged by what is now active, not by the result of SetCellActive, because a check
    // box or a failed creation leaves no editor. The focus then goes to the list, and the text is
    // not used.
    if (m_pActiveItem != item || !m_pFloatingEditor) {
        setFocus();
        return;
    }
    m_pFloatingEditor->setFocus();
    if (text) {
        m_pFloatingEditor->setText(text);
        // Text set by the program does not count as typed, so the editor is marked as modified by
        // hand.
        m_pFloatingEditor->SetModify(1);
    }
}

void COVFrameList::NotifyNewActiveField(const char* field, const char* text) {
    if (!m_bVisible || !m_bActive || !field) return;
    // A column of the list is preferred over a control of the same field in the rest of the
    // applet.
    if (COVFieldItem* column = GetColumn(field)) {
        NotifyNewActiveField(column, text);
        return;
    }
    COVFrame::NotifyNewActiveField(field, text);
}

int COVFrameList::SetFrameActive(int active, COVFrame* other) {
    if (!COVFrame::SetFrameActive(active, other)) return 0;
    // The selection marks show only while the list is active.
    if (!active) HideSelection();
    if (active && m_pGrid) {
        ShowSelection();
        // With no active item the grid takes the focus, so the arrow and page keys work at once;
        // otherwise the active cell is reopened with the caret at its start.
        if (!m_pActiveItem) {
            m_pGrid->setFocus();
        } else if (IsOnColumn(m_pActiveItem)) {
            m_bCaretAtStart = 1;
            OpenCursorCell(1);
        }
    }
    return 1;
}

int COVFrameList::IsMultiRecSelected() { return m_pBusComp && m_pBusComp->IsInMultiSelMode() ? 1 : 0; }

// A form control gets the focus directly. A list column is only made active on the cursor row,
// without opening an editor.
void COVFrameList::RestoreBookmarkFocus(int wasActive, COVFieldItem* activeItem) {
    if (wasActive && GetAppletHost()) GetAppletHost()->FrameHasFocus(this);
    if (!activeItem) return;
    if (activeItem->m_nKind == FIELDITEM_FORM) {
        if (ovui::Window* window = GetFieldItemWnd(activeItem)) window->setFocus();
    } else if (IsOnColumn(activeItem) && m_pGrid && m_pGrid->cursorRow() >= 0) {
        SetCellActive(static_cast<uint16_t>(activeItem->m_nColumn), static_cast<uint32_t>(m_pGrid->cursorRow()), 0);
    }
}

void COVFrameList::GotoBookmark(COVFrameBookmark* bookmark) {
    if (!bookmark || !bookmark->m_bIsActive) return;
    // The remembered item: a control among the applet's items, or one of the list's columns.
    const std::string& name = bookmark->m_strActiveFieldItemName;
    // Stays null when the name is empty or no longer matches an item of the remembered kind; the
    // frame then regains the focus without an active item.
    COVFieldItem* item = nullptr;
    if (!name.empty() && bookmark->m_nActiveFieldItemType == FIELDITEM_FORM) {
        item = GetFieldItem(name.c_str());
        if (item && item->m_nKind != FIELDITEM_FORM) item = nullptr;
    } else if (!name.empty() && bookmark->m_nActiveFieldItemType == FIELDITEM_LIST) {
        for (COVFieldItem* column : m_columns)
            if (column->m_strControlName == name) item = column;
    }
    RestoreBookmarkFocus(1, item);
}

// --- Focus and idle -----------------------------------------------------------------------------------------

void COVFrameList::onSetFocus(ovui::Window* old) {
    if (IsOnColumn(m_pActiveItem) && m_pGrid) {
        // Focus given to the list itself is passed on to where typing belongs: the editor if it
        // stands on the active column, otherwise the grid.
        if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == m_pActiveItem)
            m_pFloatingEditor->setFocus();
        else
            m_pGrid->setFocus();
        return;
    }
    if (m_pGrid) m_pGrid->endHover();
    COVFrame::onSetFocus(old);
}

void COVFrameList::onDestroy() {
    // Cleared before the base class runs, because the other methods test m_pGrid for null and must
    // not reach a child window during destruction.
    m_pGrid = nullptr;
    m_pAlphaTabBar = nullptr;
    COVFrame::onDestroy();
}

void COVFrameList::onKillFocus(ovui::Window* next) {
    if (m_pGrid) m_pGrid->endHover();
    COVFrame::onKillFocus(next);
}

intptr_t COVFrameList::onMessage(const ovui::Message& msg) {
    if (msg.message == COVFrameServices::kMsgIdle) {
        // The cell under the pointer lets go once the pointer has left the grid.
        if (m_pGrid && m_pGrid->hoverRow() != ovui::CDataTbl::NoCell &&
            !m_pGrid->windowRect().contains(ovui::system().cursorPos()))
            m_pGrid->endHover();
        // The idle message is answered by OnIdle alone and does not go on to the base class's
        // onMessage.
        return OnIdle(static_cast<long>(msg.wParam));
    }
    return COVFrame::onMessage(msg);
}
