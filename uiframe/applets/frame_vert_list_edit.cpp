// Editing in the transposed list: a cell becomes active and gets its floating editor, the typed
// text goes to the component when the cell or the record is left, the keys walk rows and
// records, check-box rows toggle and are painted with their glyph, and errors bring the user back
// to the cell.
#include <algorithm>

#include "common/bool_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/font.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/cell_editor.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_vert_list.h"
#include "uiframe/applets/list_grid_wnd.h"
#include "uiframe/applets/ui_field.h"

namespace {

constexpr uint16_t kVlMsgValueMustBePicked = 27133;
constexpr uint16_t kVlIsNull = 20664, kVlIsNotNull = 20665;
constexpr uint32_t kEditorStyle = 0x50010000;  // child, visible, tab stop
// Back colour of a check-box cell whose query criterion is still empty; OnPaintCell lets it
// override the other background choices.
const ovui::Color kUnsetGrey = ovui::Color::rgb(0xC0, 0xC0, 0xC0);

}  // namespace

// --- Cells ---------------------------------------------------------------------------------------

ovui::Rect COVFrameVertList::EditorRect(const ovui::Rect& cell, int clipRight, int textHeight) {
    // With a cell from (100,20) to (220,40), clipRight 200 and text height 13 the result is
    // (106,23) to (198,37): the right edge is clipped first, then drawn in by 2. In a cell only 12
    // high the centring gives top 19, so the top is held at 21 and the bottom, 35, runs past the
    // cell.
    ovui::Rect r{cell.left + 6, cell.top, std::min(cell.right, clipRight) - 2, cell.bottom};
    r.top = std::max(cell.top + (cell.height() - (textHeight + 1)) / 2, cell.top + 1);
    r.bottom = r.top + textHeight + 1;
    return r;
}

// Everything that can refuse (storing the field, activating the item, posting the record) runs
// before the cursor moves, so a return of 0 leaves the new cell unopened. Bad rows and column 0,
// the captions, are turned away first.
int COVFrameVertList::SetCellActive(int column, int row, int withEditor) {
    if (!m_pGrid || row == kNoCursorRow || row < 0 || static_cast<size_t>(row) >= m_rows.size() || column == kNoCursorRow ||
        column <= 0)
        return 0;
    COVFieldItem* item = m_rows[static_cast<size_t>(row)];
    const int cc = m_pGrid->cursorColumn();
    COVFieldItem* previous = m_pActiveItem;
    if (item == m_pActiveItem) {
        // Moving along the same row keeps the same active item, so SetFieldActive is not called
        // and the typed text is stored here. It must come before moveCursor, because
        // StoreFieldData takes the record from the cursor column.
        if (column != cc && !StoreFieldData(item)) return 0;
    } else {
        if (!SetFieldActive(item)) return 0;
        // OnPaintCell draws the active item's check box differently, so the one just left has to
        // be painted again.
        if (previous && previous->m_nKind == FIELDITEM_LIST && previous->m_nItemType == OV_FIELD_CHECKBOX && m_bVisible && cc > 0)
            m_pGrid->repaintCell(cc, previous->m_nColumn);
    }
    // Another column is another record, so the changes of the old one are posted first; a refusal
    // keeps the cursor on it.
    if (column != cc && !PostChangesToBC(1)) return 0;
    if (m_pGrid->scrollIntoView(column, row) != 0) return 1;
    m_pGrid->setFocus();
    DeleteDynUIField();
    m_pGrid->moveCursor(column, row);
    m_pGrid->GetCellText(column, row, item->m_strDisplayValue);
    // Check boxes get no floating editor: the cell is painted by OnPaintCell and changed by
    // ToggleCheckField.
    if (withEditor && item->m_nItemType == OV_FIELD_CHECKBOX) {
        m_pGrid->repaintCell(column, row);
    } else if (withEditor) {
        ovui::Rect cell;
        if (m_pGrid->cellRect(column, row, cell) == 0) {
            ovui::Rect r = EditorRect(cell, m_pGrid->GridClient().right, TextHeight());
            // The rectangle is in grid coordinates but the editor is created as a child of this
            // frame, so its two corners are mapped as two points.
            ovui::Window::mapPoints(m_pGrid, this, reinterpret_cast<ovui::Point*>(&r), 2);
            const bool query = IsInQueryMode() != 0;
            uint16_t error = kErrCellEditor;
            if (COVUIField* editor = OVMakeCellEditor(item, query, error)) {
                m_pFloatingEditor = editor;
                if (!editor->Create(kEditorStyle, r, this, 0)) {
                    // The member is cleared before the delete so that it does not dangle while the
                    // error is processed. The cell still counts as active and the method returns
                    // 1, so callers test m_pFloatingEditor before they use it.
                    m_pFloatingEditor = nullptr;
                    delete editor;
                    if (GetAppletHost()) {
                        GetAppletHost()->ErrorStack().SetErrorMsg(error);
                        GetAppletHost()->ProcessError();
                    }
                } else {
                    m_pGrid->coverCell(column, row);
                    // A query criterion may be typed even where the field itself is read-only.
                    if (query) {
                        editor->SetReadOnly(0);
                        if (COVSubEdit* edit = editor->GetSubEdit()) edit->setLimitText(0);
                    }
                }
            }
        }
    }
    // Set by SetFrameActive and used up by the first activation that has an editor. In
    // multi-select mode the editor is hidden and the cell uncovered; otherwise the caret goes to
    // the start with nothing selected.
    if (m_pFloatingEditor && m_bSelectOnActivation) {
        if (m_pBusComp && m_pBusComp->IsInMultiSelMode()) {
            m_pFloatingEditor->show(ovui::SW_HIDE);
            m_pGrid->coverCell(ovui::CDataTbl::NoCursor, ovui::CDataTbl::NoCursor);
        } else if (COVSubEdit* edit = m_pFloatingEditor->GetSubEdit()) {
            edit->setSel(0, 0);
            edit->scrollCaret();
        }
        m_bSelectOnActivation = 0;
    }
    return 1;
}

int COVFrameVertList::StoreFieldData(COVFieldItem* item) {
    // A call that arrives while a store is running, for example from a notification, reports
    // success and does nothing.
    if (m_bStoring) return 1;
    if (!item || std::find(m_rows.begin(), m_rows.end(), item) == m_rows.end()) return COVFrame::StoreFieldData(item);
    std::string text;
    const bool fromEditor = m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == item;
    // The text is taken before EndEdit, since the editor is not used after it.
    if (fromEditor) text = m_pFloatingEditor->text();
    EndEdit();
    // Nothing to store counts as success, so a read-only field or a cursor outside the records
    // does not stop the user from leaving the cell.
    if (!m_pBusComp || !m_pGrid || !CanUpdate(item)) return 1;
    const int column = m_pGrid->cursorColumn();
    if (column <= 0) return 1;
    struct Guard {
        int& flag;
        explicit Guard(int& f) : flag(f) { flag = 1; }
        ~Guard() { flag = 0; }
    } guard(m_bStoring);
    const int cursorRow = m_pGrid->cursorRow();
    // Typed text is copied into the cell; without an editor the cell's own text is what gets
    // stored. ToggleCheckField depends on the second case.
    if (fromEditor)
        m_pGrid->SetCellText(column, item->m_nColumn, text);
    else
        m_pGrid->GetCellText(column, item->m_nColumn, text);
    // After a refused store the cursor goes to the row that failed, where ProcessError reopens the
    // editor. After a good one the pointer returns to the row noted before the store.
    const int ok = StoreText(item, text);
    if (!ok)
        m_pGrid->moveCursor(column, item->m_nColumn);
    else
        m_pGrid->setPointer(column, cursorRow);
    return ok;
}

// --- Keys ----------------------------------------------------------------------------------------

int COVFrameVertList::CheckDialogMessage(ovui::Message* msg) {
    if (!msg || msg->message != ovui::WM_KEYDOWN || !m_pGrid) return COVFrame::CheckDialogMessage(msg);
    const uint32_t key = static_cast<uint32_t>(msg->wParam);
    const bool shift = ovui::system().keyState(ovui::VK_SHIFT) < 0;
    ovui::Window* focus = ovui::Window::focus();
    const bool inGrid = focus && (focus == m_pGrid || focus->isChild(m_pGrid));
    const bool inEditor = focus && m_pFloatingEditor && (focus == m_pFloatingEditor || focus->isChild(m_pFloatingEditor));
    // Tab, Down and Up walk rows only while the focus is in the grid or its editor; elsewhere they
    // go on to the checks below and then to the base class. Shift+Tab and Up go backward.
    if ((key == ovui::VK_TAB || key == ovui::VK_DOWN || key == ovui::VK_UP) && (inGrid || inEditor)) {
        NextColumn((key == ovui::VK_TAB && shift) || key == ovui::VK_UP);
        return 1;
    }
    const int row = m_pGrid->cursorRow();
    COVFieldItem* under = row >= 0 ? GetColumn(static_cast<unsigned>(row)) : nullptr;
    if (key == ovui::VK_SPACE && under && under->m_nItemType == OV_FIELD_CHECKBOX && CanUpdate(under)) {
        ToggleCheckField(under);
        return 1;
    }
    // A multi-line editor needs the page keys and Shift+Left or Shift+Right for its own text, so
    // they do not change the record while one is open.
    const bool multiLine = m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() &&
                           m_pFloatingEditor->GetFieldItem()->m_nItemType == OV_FIELD_MULTILINE;
    const bool page = key == ovui::VK_PRIOR || key == ovui::VK_NEXT;
    const bool record = shift && (key == ovui::VK_LEFT || key == ovui::VK_RIGHT);
    if ((page || record) && !multiLine) {
        switch (key) {
        case ovui::VK_PRIOR: OnActionsPreviousset(); break;
        case ovui::VK_NEXT: OnActionsNextset(); break;
        case ovui::VK_LEFT: OnActionsPreviousrecord(); break;
        default: OnActionsNextrecord(); break;
        }
        // After the record keys the cell under the cursor is opened again, so editing goes on in
        // the same field of the new record.
        if (m_pGrid && SetCellActive(m_pGrid->cursorColumn(), m_pGrid->cursorRow(), 1)) SelectCurrentField();
        return 1;
    }
    return COVFrame::CheckDialogMessage(msg);
}

// The grid's own key code: Left and Right change the record without Shift here, unlike in
// CheckDialogMessage. 0 means the key was not handled.
int COVFrameVertList::OnKeyDown() {
    if (!m_pGrid) return 0;
    switch (m_pGrid->lastKey()) {
    case ovui::VK_PRIOR: OnActionsPreviousset(); return 1;
    case ovui::VK_NEXT: OnActionsNextset(); return 1;
    case ovui::VK_LEFT: OnActionsPreviousrecord(); return 1;
    case ovui::VK_RIGHT: OnActionsNextrecord(); return 1;
    default: return 0;
    }
}

// Walks grid rows, which are the list's columns, and stays in the cursor's record until the rows
// run out. Hidden rows are stepped over: with row 1 hidden, going forward from row 0 reaches row
// 2.
int COVFrameVertList::NextColumn(int backward) {
    if (!m_pGrid) return 0;
    const int cc = m_pGrid->cursorColumn();
    int cr = m_pGrid->cursorRow();
    // No rows, or no cursor row after the last.
    if (cr == kNoCursorRow || cr == ovui::CDataTbl::AppendRow) return 0;
    const bool newPending = m_pBusComp && m_pBusComp->IsNewRecordPending();
    const int count = static_cast<int>(m_rows.size());
    for (;;) {
        int found = cr;
        do found += backward ? -1 : 1;
        while (found >= 0 && found < count && m_rows[static_cast<size_t>(found)]->m_bHidden);
        // Past either end the walk goes on in the neighbouring record, except in a query, which
        // has no next record to go to.
        if (found < 0 || found >= count) {
            if (!m_pBusComp || IsInQueryMode()) return 0;
            const uint16_t status = backward ? OnActionsPreviousrecord() : OnActionsNextrecord();
            // A status of 0 means the record changed. Forward then opens the first row and
            // backward the last; if the move failed the walk wraps within the same record, forward
            // to the first row's opposite, the last, and backward to the first. The comparison
            // needs backward to be exactly 0 or 1.
            if (backward == (status != 0))
                SetFirstEditableControlFocus();
            else
                SetLastEditableControlFocus();
            return 1;
        }
        COVFieldItem* item = m_rows[static_cast<size_t>(found)];
        // On a new record, rows that cannot be updated are passed over, except multi-value ones.
        // The active field is stored before the cursor steps on, and a refused store ends the
        // walk. If rows 2 and 3 are read-only, going forward from 1 opens row 4.
        if (newPending && !CanUpdate(item) && item->m_nItemType != OV_ITEM_MULTIVALUE) {
            if (!m_pActiveItem || !StoreFieldData(m_pActiveItem)) return 0;
            m_pGrid->moveCursor(cc, found);
            cr = found;
            continue;
        }
        if (SetCellActive(cc, found, 1) && m_pFloatingEditor) m_pFloatingEditor->SelectField();
        return 1;
    }
}

int COVFrameVertList::OpenEditableRow(bool last) {
    if (!m_pGrid) return 0;
    const bool newPending = m_pBusComp && m_pBusComp->IsNewRecordPending();
    const int count = static_cast<int>(m_rows.size());
    for (int i = 0; i < count; ++i) {
        // With four rows and last set, i = 0 looks at row 3 and i = 3 at row 0. A row's m_nColumn
        // is its grid row, which is why it is passed as the row below.
        COVFieldItem* item = m_rows[static_cast<size_t>(last ? count - 1 - i : i)];
        if (item->m_bHidden || (newPending && !CanUpdate(item))) continue;
        if (SetCellActive(m_pGrid->cursorColumn(), item->m_nColumn, 1)) SelectCurrentField();
        // 1 says that a suitable row was found, even if SetCellActive refused to open it.
        return 1;
    }
    return 0;
}

int COVFrameVertList::SetFirstEditableControlFocus() { return OpenEditableRow(false); }
int COVFrameVertList::SetLastEditableControlFocus() { return OpenEditableRow(true); }

// --- Field focus, activation, errors -------------------------------------------------------------

void COVFrameVertList::NotifyNewActiveField(const char* field, const char* text) {
    if (!m_bVisible || !m_bActive || !field) return;
    if (COVFieldItem* item = GetColumn(field)) {
        NotifyNewActiveField(item, text);
        return;
    }
    COVFrame::NotifyNewActiveField(field, text);
}

void COVFrameVertList::NotifyNewActiveField(COVFieldItem* item, const char* text) {
    if (!item || std::find(m_rows.begin(), m_rows.end(), item) == m_rows.end()) {
        COVFrame::NotifyNewActiveField(item, text);
        return;
    }
    DeletePopup();
    if (!item->IsUIField() || !m_pGrid) return;
    // Storing the previous field can fail or move the active item, so the text goes into the
    // editor only if this item really became active. Without an editor, as for a check box, the
    // frame itself takes the focus.
    if (SetCellActive(m_pGrid->cursorColumn(), item->m_nColumn, 1) && m_pActiveItem == item && m_pFloatingEditor) {
        m_pFloatingEditor->setFocus();
        if (text) {
            m_pFloatingEditor->setText(text);
            // Marked as modified so that the text counts as an edit by the user.
            m_pFloatingEditor->SetModify(1);
        }
        return;
    }
    setFocus();
}

int COVFrameVertList::SetFrameActive(int active, COVFrame* other) {
    if (!COVFrame::SetFrameActive(active, other)) return 0;
    if (active && m_pGrid) {
        if (!m_pActiveItem) {
            m_pGrid->setFocus();
        } else if (m_pActiveItem->m_nKind == FIELDITEM_LIST) {
            // Must be set before SetCellActive, which reads and clears it when it has made the
            // editor.
            m_bSelectOnActivation = 1;
            SetCellActive(m_pGrid->cursorColumn(), m_pActiveItem->m_nColumn, 1);
        }
    }
    NotifyChangeSelection();
    return 1;
}

void COVFrameVertList::ProcessError() {
    if (!m_pActiveItem || m_pActiveItem->m_nKind != FIELDITEM_LIST || !m_pGrid) {
        COVFrame::ProcessError();
        return;
    }
    if (!GetAppletHost()) return;
    // Noted before the error is shown, so the same cell can be reopened afterwards. StoreFieldData
    // has already put the cursor on the row that failed.
    const int column = m_pGrid->cursorColumn(), row = m_pGrid->cursorRow();
    if (GetAppletHost()->ErrorStack().GetErrorCode() != kVlMsgValueMustBePicked) {
        GetAppletHost()->ProcessError();
        SetCellActive(column, row, 1);
        return;
    }
    if (m_bPickPopupSuppressed) return;
    // A value that must be picked is not reported as an error: the message is dropped, the cell
    // reopened and the pick list popped up instead. The item is kept in a local because
    // SetCellActive may change m_pActiveItem.
    GetAppletHost()->ErrorStack().ClearErrorMsg();
    COVFieldItem* item = m_pActiveItem;
    SetCellActive(column, row, 1);
    NotifyPickRequired(item->m_strFieldName.c_str());
}

void COVFrameVertList::NotifyPickRequired(const char* field) {
    if (!m_bVisible || !m_bActive || !field) return;
    // The popup belongs to the open editor, so a request for another field is ignored.
    if (!m_pFloatingEditor || !m_pFloatingEditor->GetFieldItem() || m_pFloatingEditor->GetFieldItem()->m_strFieldName != field)
        return;
    COVField* def = nullptr;
    COVBusComp* pick = nullptr;
    if (m_pBusComp && m_pBusComp->GetFieldDef(field, def) && def) def->GetPickListBusComp(pick);
    if (pick && pick->IsAutoInsertPending()) pick->EnableAutoInsert(1);
    m_pFloatingEditor->Popup();
}

// --- Check boxes ---------------------------------------------------------------------------------

void COVFrameVertList::ToggleCheckField(COVFieldItem* item) {
    // The item must be the one in the cursor row: the new text is written to the cursor cell, but
    // StoreFieldData reads it back from the item's own row.
    if (!m_pGrid || !item) return;
    const int column = m_pGrid->cursorColumn(), row = m_pGrid->cursorRow();
    if (column <= 0 || row < 0) return;
    std::string text = CellText(column, row);
    // In a query the box steps through three states: empty, is not null, is null and back to
    // empty. Any other criterion was typed by hand, so it is kept and the user hears a beep.
    if (IsInQueryMode()) {
        const std::string& notNull = GetLocalString(kVlIsNotNull);
        const std::string& null = GetLocalString(kVlIsNull);
        if (text.empty()) {
            text = notNull;
        } else if (ov::EqualsNoCase(text, notNull)) {
            text = null;
        } else if (text == null) {
            text.clear();
        } else {
            ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
            return;
        }
    } else {
        COVBool value;
        value.SetAsString(text.c_str());
        // Outside a query a true value becomes N and one that is not true becomes Y.
        text.assign(1, static_cast<int>(value) ? 'N' : 'Y');
    }
    m_pGrid->SetCellText(column, row, text);
    m_pGrid->repaintCell(column, row);
    StoreFieldData(item);
}

int COVFrameVertList::OnPaintCell() {
    const ovui::GridPaintContext* ctx = m_pGrid ? m_pGrid->paintContext() : nullptr;
    if (!ctx || ctx->column <= 0 || ctx->row < 0) return 0;
    COVFieldItem* item = GetColumn(static_cast<unsigned>(ctx->row));
    if (!item || item->m_nItemType != OV_FIELD_CHECKBOX) return 0;
    ovui::Painter& p = ctx->painter;
    const std::string text = CellText(ctx->column, ctx->row);
    const bool unset = IsInQueryMode() && text.empty();
    COVBool value;
    value.SetAsString(text.c_str());
    const bool checked = !unset && static_cast<int>(value) != 0;
    const bool inCursorColumn = ctx->column == m_pGrid->cursorColumn();
    const bool hot = (m_pGrid->hoverColumn() == ctx->column && m_pGrid->hoverRow() == ctx->row) || m_pActiveItem == item;
    // CanUpdate is asked only for the cursor's record; in the other record columns the item's
    // general editable flag stands in for it.
    const bool editable = !unset && (inCursorColumn ? CanUpdate(item) != 0 : item->m_bEditable != 0);
    const bool active = m_pActiveItem == item;
    ovui::Color back;
    if (inCursorColumn && ((editable && hot) || (active && !editable))) {
        back = ovui::System::sysColor(ovui::COLOR_BTNFACE);
    } else if (m_pGrid->isColumnMarked(ctx->column) == 1) {
        back = m_pGrid->columnColors(ctx->column).value_or(m_pGrid->gridColors()).markedBackground;
    } else {
        back = m_pGrid->cellColors(ctx->column, ctx->row).value_or(m_pGrid->gridColors()).background;
    }
    if (unset) back = kUnsetGrey;
    const ovui::GridStyle style = m_pGrid->gridStyle();
    ovui::Rect fill = ctx->rect;
    // Where no grid line is drawn the fill takes in the extra pixel, so no strip of the old
    // background remains.
    if (!style.verticalLines) ++fill.right;
    if (!style.horizontalLines) ++fill.bottom;
    p.fillRect(fill, back);
    if (editable && hot && inCursorColumn) {
        ovui::Rect button{ctx->rect.left + 1, ctx->rect.top + 1, ctx->rect.right - 1, ctx->rect.bottom - 1};
        // The button is made square and centred: in a cell 60 by 20 at the origin it is first 58
        // by 18, then runs from 21 to 39 across.
        if (button.width() > button.height()) {
            const int side = button.height();
            button.left += (button.width() - side) / 2;
            button.right = button.left + side;
        }
        const ovui::Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
        const ovui::Color dark = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
        // Swapping the light and dark edges makes a checked box look pressed in.
        p.draw3dRect(button, checked ? dark : light, checked ? light : dark);
    }
    // An unchecked box, or one whose bitmap is not found, shows only its background, but the cell
    // still counts as painted.
    if (checked && !item->m_strDefText.empty()) {
        const ovui::Bitmap glyph = ovui::Resources::loadBitmap(item->m_strDefText);
        if (!glyph.isNull()) PaintCellGlyph(p, ctx->rect, glyph);
    }
    return 1;
}

void COVFrameVertList::PaintCellGlyph(ovui::Painter& painter, const ovui::Rect& rect, const ovui::Bitmap& glyph) {
    ovui::Rect r = rect;
    // A glyph 16 wide in a cell 60 wide starts 22 in and ends at 38. One larger than the cell
    // starts at the cell's edge and is cut to its size, so its top left part shows.
    if (glyph.width() < r.width()) r.left += (r.width() - glyph.width()) / 2;
    if (glyph.height() < r.height()) r.top += (r.height() - glyph.height()) / 2;
    r.right = r.left + std::min(glyph.width(), rect.width());
    r.bottom = r.top + std::min(glyph.height(), rect.height());
    // White pixels of the glyph leave the background: inverted and or-ed, then and-ed.
    painter.bitBlt(glyph, {0, 0}, r, ovui::MERGEPAINT);
    // A white pixel leaves the background alone both times; a black one turns it white in the
    // first step and black in this one.
    painter.bitBlt(glyph, {0, 0}, r, ovui::SRCAND);
}

int COVFrameVertList::OnPaintLate() {
    const ovui::GridPaintContext* ctx = m_pGrid ? m_pGrid->paintContext() : nullptr;
    if (!ctx || ctx->row != ovui::CDataTbl::TitleRow || ctx->column <= 0) return 0;
    COVFieldItem* item = GetColumn(static_cast<unsigned>(ctx->column));
    if (!item || item->m_nItemType != OV_FIELD_CHECKBOX || item->m_nDefValue == 0 || item->m_strDefText.empty()) return 0;
    const ovui::Bitmap glyph = ovui::Resources::loadBitmap(item->m_strDefText);
    if (glyph.isNull()) return 0;
    PaintCellGlyph(ctx->painter, ctx->rect, glyph);
    return 1;
}
