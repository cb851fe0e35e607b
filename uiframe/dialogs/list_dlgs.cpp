/*
 * Runs two modal dialogs over one list applet. In the columns dialog two list boxes hold the
 * working state as captions: Move and MoveBy edit them, UpdateButtons works out again what is
 * enabled, and onOK copies the displayed box into m_arrCaptions for the caller. In the sort dialog
 * m_arrEntries is the state: SetSortSpec parses a text into it, RowChanged edits it, ShowRows sets
 * the three rows from it and GetSortSpec turns it back into text. Captions or a sort text must be
 * set before the dialog opens, because onInitDialog fills the controls from them.
 */
#include "uiframe/dialogs/list_dlgs.h"

#include <algorithm>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/static_control.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"

namespace {

constexpr uint16_t kSortDlgDescending = 20911;

void ListDlgBeep() { ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION); }

// The list's columns in column order.
std::vector<COVFieldItem*> ListDlgColumns(const COVFrameList* list) {
    std::vector<COVFieldItem*> out;
    // A null list yields no columns, so loops over the result need no check of their own.
    if (list)
        for (unsigned i = 0; i < list->GetNumColumns(); ++i) out.push_back(list->GetColumn(i));
    return out;
}

CStringArray ListDlgTexts(const ovui::ListBox* list) {
    CStringArray out;
    // A null list box yields an empty array, which onOK of the columns dialog refuses like an
    // empty displayed list.
    if (list)
        for (int i = 0; i < list->getCount(); ++i) out.push_back(list->getText(i));
    return out;
}

}  // namespace

// --- The columns dialog ---------------------------------------------------------------------------

COVFrListColsDisplayedDlg::COVFrListColsDisplayedDlg(ovui::Window* parent, COVFrameList* list)
    : ovui::Dialog(OVDLG_COLS_DISPLAYED, parent), m_pList(list) {}

COVFrListColsDisplayedDlg::~COVFrListColsDisplayedDlg() = default;

int COVFrListColsDisplayedDlg::GetDisplayedCols(CStringArray& captions) const {
    captions = m_arrCaptions;
    return static_cast<int>(captions.size());
}

bool COVFrListColsDisplayedDlg::onInitDialog() {
    // The template's owner-drawn arrow buttons become bitmap buttons in their places.
    static constexpr struct {
        uint32_t id;
        const char* image;
    } kArrows[] = {{OVIDC_COLS_ADD, "ARROWADD"},       {OVIDC_COLS_ADD_ALL, "ARROWADDALL"},
                   {OVIDC_COLS_REMOVE, "ARROWREMOVE"}, {OVIDC_COLS_REMOVE_ALL, "ARROWREMOVEALL"},
                   {OVIDC_COLS_UP, "ARROWUP"},         {OVIDC_COLS_DOWN, "ARROWDOWN"}};
    // Each replacement takes over the old control's rectangle and id, so getDlgItem and onCommand
    // go on working with the same ids. A control that is already a BitmapButton is left as it is.
    for (const auto& arrow : kArrows) {
        ovui::Window* old = getDlgItem(arrow.id);
        if (!old || dynamic_cast<ovui::BitmapButton*>(old)) continue;
        const ovui::Rect r = screenToClient(old->windowRect());
        old->destroy();
        auto* button = new ovui::BitmapButton;
        button->setAutoDelete(true);
        // When creation fails the old control is already gone, so later lookups of this id find
        // nothing; UpdateButtons allows for that.
        if (!button->create("", ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP, r, this, arrow.id)) {
            delete button;
            continue;
        }
        button->loadBitmaps(arrow.image);
    }
    if (!m_strChosenLabel.empty())
        if (ovui::Window* label = getDlgItem(OVIDC_COLS_LABEL)) label->setText(m_strChosenLabel);
    // Status texts are plain text: an "&" in one is shown, not taken as a mnemonic.
    if (ovui::Window* description = getDlgItem(OVIDC_COLS_DESCRIPTION)) description->modifyStyle(0, ovui::SS_NOPREFIX);
    // The arrows start disabled and UpdateButtons turns on those that apply. If a list box is
    // missing, the early return below leaves them all off.
    for (uint32_t id : {OVIDC_COLS_ADD, OVIDC_COLS_ADD_ALL, OVIDC_COLS_REMOVE, OVIDC_COLS_REMOVE_ALL, OVIDC_COLS_UP, OVIDC_COLS_DOWN})
        if (ovui::Window* button = getDlgItem(id)) button->enable(false);
    m_pAvailable = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_COLS_AVAILABLE));
    m_pDisplayed = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_COLS_DISPLAYED));
    if (!m_pAvailable || !m_pDisplayed) return true;
    m_pAvailable->resetContent();
    m_pDisplayed->resetContent();
    const bool canHide = m_pList && m_pList->CanUseHiddenCols();
    for (const COVFieldItem* column : ListDlgColumns(m_pList)) {
        // With no captions set, the column's own hidden flag decides. Otherwise m_arrCaptions
        // serves as a set: it tells which columns are shown, while their order comes from the list
        // applet. A hidden column that is not shown is offered as available only if the list can
        // use hidden columns; otherwise it appears in neither box.
        const bool shown = m_arrCaptions.empty()
                               ? !column->m_bHidden
                               : std::find(m_arrCaptions.begin(), m_arrCaptions.end(), column->m_strCaption) != m_arrCaptions.end();
        if (shown)
            m_pDisplayed->addString(column->m_strCaption);
        else if (canHide || !column->m_bHidden)
            m_pAvailable->addString(column->m_strCaption);
    }
    UpdateButtons();
    return true;
}

// Derives every button state from the two boxes as they stand, so it must run after each change of
// content or selection.
void COVFrListColsDisplayedDlg::UpdateButtons() {
    if (!m_pAvailable || !m_pDisplayed) return;
    auto enable = [&](uint32_t id, bool on) {
        ovui::Window* w = getDlgItem(id);
        if (!w) return;
        // A button that turns off hands the keyboard to the displayed list.
        if (!on && ovui::Window::focus() == w) m_pDisplayed->setFocus();
        w->enable(on);
    };
    const std::vector<int> chosen = m_pDisplayed->getSelItems();
    // The index of the single selected item, or -1 for none or several, which turns both Up and
    // Down off. With three items, index 0 allows Down only (1 < 3) and index 2 allows Up only (3 <
    // 3 fails).
    const int one = chosen.size() == 1 ? chosen.front() : -1;
    enable(OVIDC_COLS_ADD, m_pAvailable->getSelCount() > 0);
    enable(OVIDC_COLS_ADD_ALL, m_pAvailable->getCount() > 0);
    enable(OVIDC_COLS_REMOVE, !chosen.empty());
    enable(OVIDC_COLS_REMOVE_ALL, m_pDisplayed->getCount() > 0);
    enable(OVIDC_COLS_UP, one > 0);
    enable(OVIDC_COLS_DOWN, one >= 0 && one + 1 < m_pDisplayed->getCount());
    // Matches onOK, which refuses an empty displayed list.
    enable(ovui::IDOK, m_pDisplayed->getCount() > 0);
}

// Keeps the selection in one box at a time: selecting in one clears the other. The description is
// filled for exactly one selected item and is blank for none or several.
void COVFrListColsDisplayedDlg::SelectionChanged(ovui::ListBox* list, ovui::ListBox* other) {
    if (!list || !other) return;
    // The other box is cleared only when this one has a selection, so deselecting the last item
    // here does not touch it.
    if (list->getSelCount() > 0) other->setSel(-1, false);
    std::string description;
    const std::vector<int> chosen = list->getSelItems();
    if (chosen.size() == 1) {
        const std::string caption = list->getText(chosen.front());
        for (const COVFieldItem* column : ListDlgColumns(m_pList))
            if (column->m_strCaption == caption) {
                description = column->m_strStatusText;
                break;
            }
    }
    if (ovui::Window* field = getDlgItem(OVIDC_COLS_DESCRIPTION)) field->setText(description);
    UpdateButtons();
}

void COVFrListColsDisplayedDlg::OnSelectAvail() { SelectionChanged(m_pAvailable, m_pDisplayed); }
void COVFrListColsDisplayedDlg::OnSelectUsed() { SelectionChanged(m_pDisplayed, m_pAvailable); }

// Add, Add All, Remove and Remove All all come here, differing in direction and in whether the
// selection matters. The texts are collected before anything is deleted, because deleting shifts
// the indices they are read by.
void COVFrListColsDisplayedDlg::Move(ovui::ListBox* from, ovui::ListBox* to, bool all) {
    if (!from || !to) return;
    if (!all && from->getSelCount() == 0) {
        ListDlgBeep();
        return;
    }
    // Drops the target's earlier selection, so that afterwards just the moved items are selected
    // there and can be moved straight back.
    to->setSel(-1, false);
    std::vector<int> chosen;
    if (all) {
        for (int i = 0; i < from->getCount(); ++i) chosen.push_back(i);
    } else {
        chosen = from->getSelItems();
    }
    CStringArray moved;
    for (int i : chosen) moved.push_back(from->getText(i));
    // Deletes from the highest index down so the remaining indices stay valid: for 1 and 3,
    // removing 1 first would make the old item 3 become item 2.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) from->deleteString(*it);
    for (const std::string& text : moved) to->setSel(to->insertString(-1, text), true);
    UpdateButtons();
}

void COVFrListColsDisplayedDlg::OnAdd() { Move(m_pAvailable, m_pDisplayed, false); }
void COVFrListColsDisplayedDlg::OnAddAll() { Move(m_pAvailable, m_pDisplayed, true); }
void COVFrListColsDisplayedDlg::OnRemove() { Move(m_pDisplayed, m_pAvailable, false); }
void COVFrListColsDisplayedDlg::OnRemoveAll() { Move(m_pDisplayed, m_pAvailable, true); }

// Moves the single selected item by one place. No selection, several selected items, or a target
// outside the list gives a beep and changes nothing.
void COVFrListColsDisplayedDlg::MoveBy(int step) {
    if (!m_pDisplayed) return;
    const std::vector<int> chosen = m_pDisplayed->getSelItems();
    const int at = chosen.size() == 1 ? chosen.front() : -1;
    const int to = at + step;
    if (at < 0 || to < 0 || to >= m_pDisplayed->getCount()) {
        ListDlgBeep();
        return;
    }
    const std::string text = m_pDisplayed->getText(at);
    // The target index counts in the list after the deletion, so one formula serves both
    // directions. Moving B down in A, B, C has at = 1 and to = 2: deletion leaves A, C and
    // inserting at 2 gives A, C, B.
    m_pDisplayed->deleteString(at);
    m_pDisplayed->insertString(to, text);
    m_pDisplayed->setSel(-1, false);
    m_pDisplayed->setSel(to, true);
    // After a move up, scrolls if the item is at or above the first visible row, aiming one row
    // higher so its new upper neighbour shows too. With to = 4 and top index 4 the top becomes 3;
    // max keeps to = 0 from giving -1.
    if (step < 0 && m_pDisplayed->getTopIndex() >= to) m_pDisplayed->setTopIndex(std::max(0, to - 1));
    if (step > 0) {
        const ovui::Rect item = m_pDisplayed->getItemRect(to);
        // After a move down, scrolls if the item has no rectangle or is cut off at the bottom,
        // which makes it the second visible row.
        if (item.isEmpty() || item.bottom > m_pDisplayed->clientRect().bottom) m_pDisplayed->setTopIndex(std::max(0, to - 1));
    }
    UpdateButtons();
}

void COVFrListColsDisplayedDlg::OnMoveUp() { MoveBy(-1); }
void COVFrListColsDisplayedDlg::OnMoveDown() { MoveBy(1); }

// Works on the list applet directly, passing it an empty caption array, and does not read the two
// boxes.
void COVFrListColsDisplayedDlg::OnReset() {
    CStringArray none;
    if (m_pList) m_pList->RearrangeColumns(none);
    endDialog(ovui::IDOK);
}

// Replaces m_arrCaptions only on success, so after a cancel GetDisplayedCols still returns what
// was there before. An empty list beeps and keeps the dialog open.
void COVFrListColsDisplayedDlg::onOK() {
    CStringArray shown = ListDlgTexts(m_pDisplayed);
    if (shown.empty()) {
        ListDlgBeep();
        return;
    }
    m_arrCaptions = shown;
    endDialog(ovui::IDOK);
}

bool COVFrListColsDisplayedDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    const bool click = code == ovui::BN_CLICKED;
    switch (id) {
    case OVIDC_COLS_AVAILABLE:
        if (code == ovui::LBN_SELCHANGE) OnSelectAvail();
        return true;
    case OVIDC_COLS_DISPLAYED:
        if (code == ovui::LBN_SELCHANGE) OnSelectUsed();
        return true;
    case OVIDC_COLS_ADD: if (click) OnAdd(); return true;
    case OVIDC_COLS_ADD_ALL: if (click) OnAddAll(); return true;
    case OVIDC_COLS_REMOVE: if (click) OnRemove(); return true;
    case OVIDC_COLS_REMOVE_ALL: if (click) OnRemoveAll(); return true;
    // The second of two quick clicks arrives as a double click. Taking it too makes each click
    // move the item one place.
    case OVIDC_COLS_UP: if (click || code == ovui::BN_DOUBLECLICKED) OnMoveUp(); return true;
    case OVIDC_COLS_DOWN: if (click || code == ovui::BN_DOUBLECLICKED) OnMoveDown(); return true;
    case OVIDC_COLS_RESET: if (click) OnReset(); return true;
    default: return ovui::Dialog::onCommand(id, code, control);
    }
}

// --- The sort-order dialog -------------------------------------------------------------------------

COVFrListSortOrderDlg::COVFrListSortOrderDlg(ovui::Window* parent, COVFrameList* list)
    : ovui::Dialog(OVDLG_SORT_ORDER, parent), m_pList(list) {
    // Starts from the sort order the business component has now; a later SetSortSpec call replaces
    // it.
    std::string spec;
    if (m_pList && m_pList->GetBusComp()) m_pList->GetBusComp()->GetSortSpec(spec);
    SetSortSpec(spec);
}

COVFrListSortOrderDlg::~COVFrListSortOrderDlg() = default;

// Turns comma-separated field names, each with an optional descending suffix, into entries. A
// field whose caption is Full Name, followed by the suffix, becomes "DFull Name"; without it,
// "AFull Name". The old entries go first, so a blank text means no sorting and returns 1. A field
// that matches no column is dropped silently.
int COVFrListSortOrderDlg::SetSortSpec(const std::string& spec) {
    m_arrEntries.clear();
    const std::string descending = m_pList ? m_pList->GetLocalString(kSortDlgDescending) : std::string();
    if (ov::Trim(spec).empty()) return 1;
    for (const std::string& raw : ov::Split(spec, ',')) {
        std::string element(ov::Trim(raw));
        bool down = false;
        // The element must be longer than the suffix, so a field name is left over once it is cut
        // off. The comparison ignores case, and the second trim removes blanks between name and
        // suffix.
        if (!descending.empty() && element.size() > descending.size() &&
            ov::EqualsNoCase(element.substr(element.size() - descending.size()), descending)) {
            element.resize(element.size() - descending.size());
            element = std::string(ov::Trim(element));
            down = true;
        }
        // Entries parsed before the empty element stay in m_arrEntries although the result is 0.
        if (element.empty()) return 0;
        for (const COVFieldItem* column : ListDlgColumns(m_pList))
            if (column->m_strFieldName == element) {
                m_arrEntries.push_back((down ? "D" : "A") + column->m_strCaption);
                break;
            }
    }
    return 1;
}

// The inverse of SetSortSpec: looks up each caption's field name and appends the same localized
// suffix for "D". It writes all entries, including ones past the third that have no row in the
// dialog.
int COVFrListSortOrderDlg::GetSortSpec(std::string& spec) const {
    spec.clear();
    const std::string descending = m_pList ? m_pList->GetLocalString(kSortDlgDescending) : std::string();
    bool first = true;
    for (const std::string& entry : m_arrEntries) {
        const std::string caption = entry.substr(1);
        for (const COVFieldItem* column : ListDlgColumns(m_pList))
            if (column->m_strCaption == caption) {
                // The comma depends on what has been written, not on the entry's position, so a
                // caption without a column leaves no stray comma.
                if (!first) spec += ",";
                spec += column->m_strFieldName;
                if (entry[0] == 'D') spec += descending;
                first = false;
                break;
            }
    }
    return 1;
}

// Rows count from 1 and are added to a base id, so row 1 is 11623. The result is null if the
// control is missing or is no combo box.
ovui::ComboBox* COVFrListSortOrderDlg::Column(int row) const {
    return dynamic_cast<ovui::ComboBox*>(getDlgItem(OVIDC_SORT_COLUMN + static_cast<uint32_t>(row)));
}

// Same numbering as Column: the descending button of row 2 is 11625 + 2 = 11627.
ovui::Button* COVFrListSortOrderDlg::Direction(int row, bool descending) const {
    return dynamic_cast<ovui::Button*>(
        getDlgItem((descending ? OVIDC_SORT_DESCENDING : OVIDC_SORT_ASCENDING) + static_cast<uint32_t>(row)));
}

bool COVFrListSortOrderDlg::onInitDialog() {
    // While m_bBusy is set, RowChanged ignores notifications caused by filling the boxes. It is a
    // flag and not a count, and ShowRows clears it at its end, so filling must be finished before
    // that call.
    m_bBusy = 1;
    COVBusComp* bc = m_pList ? m_pList->GetBusComp() : nullptr;
    for (int row = 1; row <= 3; ++row) {
        ovui::ComboBox* list = Column(row);
        if (!list) continue;
        list->resetContent();
        // The no-sort choice has to be added first, because ShowRows selects index 0 for a row
        // without an entry. With no business component it is the only choice.
        list->addString(m_strNone);
        for (const COVFieldItem* column : ListDlgColumns(m_pList))
            if (bc && !column->m_strFieldName.empty() && bc->CanSort(column->m_strFieldName.c_str()))
                list->addString(column->m_strCaption);
    }
    m_bBusy = 0;
    ShowRows();
    return true;
}

// Sets the rows from m_arrEntries alone; whatever the controls showed before is overwritten.
void COVFrListSortOrderDlg::ShowRows() {
    m_bBusy = 1;
    for (int row = 1; row <= 3; ++row) {
        ovui::ComboBox* list = Column(row);
        ovui::Button* up = Direction(row, false);
        ovui::Button* down = Direction(row, true);
        if (!list) continue;
        const bool has = static_cast<int>(m_arrEntries.size()) >= row;
        if (has) {
            const std::string& entry = m_arrEntries[static_cast<size_t>(row - 1)];
            list->setCurSel(list->findStringExact(-1, entry.substr(1)));
            if (up) up->setCheck(entry[0] == 'A' ? ovui::BST_CHECKED : ovui::BST_UNCHECKED);
            if (down) down->setCheck(entry[0] == 'D' ? ovui::BST_CHECKED : ovui::BST_UNCHECKED);
        } else {
            list->setCurSel(0);
            if (up) up->setCheck(ovui::BST_UNCHECKED);
            if (down) down->setCheck(ovui::BST_UNCHECKED);
        }
        // A row can be used once the row above it has an entry, which keeps the priority order
        // free of gaps. With one entry, rows 1 and 2 are enabled and row 3 is not (1 >= 2 fails).
        const bool enabled = has || row == 1 || static_cast<int>(m_arrEntries.size()) >= row - 1;
        list->enable(enabled);
        if (up) up->enable(enabled);
        if (down) down->enable(enabled);
    }
    m_bBusy = 0;
}

// Handles a column pick and a direction click alike, by reading the whole row again and storing it
// as one entry.
void COVFrListSortOrderDlg::RowChanged(int row) {
    if (m_bBusy) return;
    ovui::ComboBox* list = Column(row);
    if (!list) return;
    const int sel = list->getCurSel();
    const std::string text = sel < 0 ? m_strNone : list->getLBText(sel);
    if (!text.empty() && text != m_strNone) {
        ovui::Button* down = Direction(row, true);
        // Ascending is the default: a newly filled row has neither button checked and so gets "A".
        const std::string entry = (down && down->getCheck() == ovui::BST_CHECKED ? "D" : "A") + text;
        // Overwrites the row's entry or appends a new one. Appending lands in the right place
        // because ShowRows enables at most one row beyond the existing entries.
        if (static_cast<int>(m_arrEntries.size()) >= row)
            m_arrEntries[static_cast<size_t>(row - 1)] = entry;
        else
            m_arrEntries.push_back(entry);
    } else {
        // Clearing a row also drops the rows after it: clearing row 2 of three keeps one entry.
        // The min stops resize from growing the array with empty strings, which would have no
        // direction letter.
        m_arrEntries.resize(std::min(m_arrEntries.size(), static_cast<size_t>(row - 1)));
    }
    // Also undoes a direction click on a row without a column, since its buttons are unchecked
    // again.
    ShowRows();
}

// Maps each control id back to its row, so both direction buttons and the column list of a row
// reach the same handler.
bool COVFrListSortOrderDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    for (uint32_t row = 1; row <= 3; ++row) {
        const bool list = id == OVIDC_SORT_COLUMN + row && code == ovui::CBN_SELCHANGE;
        const bool button = (id == OVIDC_SORT_ASCENDING + row || id == OVIDC_SORT_DESCENDING + row) && code == ovui::BN_CLICKED;
        if (!list && !button) continue;
        switch (row) {
        case 1: OnSelectCol1(); break;
        case 2: OnSelectCol2(); break;
        default: OnSelectCol3(); break;
        }
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

// Draws an etched line beside each row label, a shadow line with a light one right below it. It
// ends as far from the right edge as the label starts from the left: in a width of 300, a label
// from 10 to 60 gets a line from 60 to 290.
void COVFrListSortOrderDlg::onPaint(ovui::Painter& painter) {
    ovui::Dialog::onPaint(painter);
    const int width = clientRect().width();
    const ovui::Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    const ovui::Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    for (uint32_t row = 1; row <= 3; ++row) {
        ovui::Window* label = getDlgItem(OVIDC_SORT_LABEL + row);
        if (!label) continue;
        const ovui::Rect r = screenToClient(label->windowRect());
        const int y = r.top + r.height() * 2 / 3;
        // Keeps the painter's previous pen so that it can be put back after both lines.
        const ovui::Pen old = painter.selectPen({shadow});
        painter.moveTo(r.right, y);
        painter.lineTo(width - r.left, y);
        painter.selectPen({light});
        painter.moveTo(r.right, y + 1);
        painter.lineTo(width - r.left, y + 1);
        painter.selectPen(old);
    }
}
