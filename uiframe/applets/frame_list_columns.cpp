// The list applet's column layouts and selection: rearranging, dragging and sizing columns, the
// layout kept in the session per view and applet, locked columns, the selection marks, rows as
// drag sources and drop points, the context menu's entries and the list's methods.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "objmgr/model/service.h"
#include "platform/core/object.h"
#include "platform/core/text.h"
#include "platform/ui/command.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/dialogs/list_dlgs.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/view_bookmark.h"

namespace {

constexpr uint16_t kLayoutKey = 20659, kDropIdField = 26723;
constexpr uint16_t kTextColumnsEntry = 21927, kTextSortEntry = 21957, kMsgNoExportService = 21582;
constexpr unsigned kCmdColumnsEntry = 11356, kCmdSortEntry = 11357;
constexpr const char* kQueryExportService = "COVQueryExporter";
constexpr const char* kTreeAppletClass = "COVFrameTree";

bool IsListMethod(const char* name, const char* method) { return ov::EqualsNoCase(name, method); }
void LayoutBeep() { ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION); }

// The getter is passed as a member pointer and called with 0, so one helper serves each list
// colour; without preferences the fallback is used.
ovui::Color LayoutColor(COVPrfVelmor* prefs, COLORREF (COVPrfVelmor::*get)(int), ovui::Color fallback) {
    return prefs ? ovui::Color{(prefs->*get)(0)} : fallback;
}

}  // namespace

// --- Reading the layout ------------------------------------------------------------------------------

int COVFrameList::CanRearrangeCols() {
    // Live columns, default columns and query state each rule out a new order. With no component
    // the query test counts as passed, so callers that need a component check for it themselves.
    return !m_bLiveColumns && !m_bDefaultColumns && !(m_pBusComp && m_pBusComp->IsInQueryState()) ? 1 : 0;
}

// Prefers the grid's width, which follows the user's sizing. The item's own m_nWidth answers when
// there is no grid or its column number lies outside the grid's present columns.
int COVFrameList::ColumnPixels(const COVFieldItem* column) const {
    if (m_pGrid && column->m_nColumn >= 0 && column->m_nColumn < m_pGrid->columnCount())
        return m_pGrid->columnWidth(column->m_nColumn);
    return column->m_nWidth;
}

CStringArray COVFrameList::VisibleCaptions() const {
    CStringArray captions;
    for (const COVFieldItem* column : m_columns)
        if (!column->m_bHidden) captions.push_back(column->m_strCaption);
    return captions;
}

// The view name is part of the key, so the same applet keeps a separate layout in each view.
// Without a frame manager the key starts with an empty view name.
std::string COVFrameList::ColumnProfileKey() const {
    return (m_pFrameMgr ? m_pFrameMgr->m_strViewName : std::string()) + GetLocalString(kLayoutKey) + m_strName;
}

// The position in the array is the only record of the column order, so hidden columns are appended
// as well. States already in the array stay in front.
int COVFrameList::GetColumnProfile(COVFLColStateArray* states) {
    if (!states) return 0;
    for (const COVFieldItem* column : m_columns) {
        auto state = std::make_unique<COVFLColState>();
        state->m_bHidden = column->m_bHidden;
        state->m_strColName = column->m_strControlName;
        state->m_nWidth = ColumnPixels(column);
        states->m_states.push_back(std::move(state));
    }
    return 1;
}

// Takes over hidden flags, widths and order by control name. Each match leaves rest, so a repeated
// name cannot place one column twice, and columns without a state follow in their old order: A, B,
// C with states C, A becomes C, A, B. Only the items change here; the grid shows the result once
// it is set up from them.
int COVFrameList::SetColumnProfile(COVFLColStateArray* states) {
    if (!states) return 0;
    std::vector<COVFieldItem*> ordered, rest = m_columns;
    for (const auto& state : states->m_states) {
        if (!state) continue;
        auto it = std::find_if(rest.begin(), rest.end(), [&](COVFieldItem* c) { return c->m_strControlName == state->m_strColName; });
        if (it == rest.end()) continue;
        (*it)->m_bHidden = state->m_bHidden;
        // A saved width is the user's; one no screen shows (a damaged or foreign session file)
        // leaves the column's own.
        const long widest = 4L * ovui::system().screenSize().cx;
        // On a screen 1920 pixels wide the limit is 7680: 7680 is taken, while 7681 or -1 leaves
        // the width alone. The state's hidden flag and position count in either case.
        if (state->m_nWidth >= 0 && state->m_nWidth <= widest) (*it)->m_nWidth = state->m_nWidth;
        ordered.push_back(*it);
        rest.erase(it);
    }
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    m_columns = ordered;
    // m_nColumn has to equal the index in m_columns, because grid calls use the number and
    // GetColumn uses the index for the same column.
    for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i]->m_nColumn = static_cast<int>(i);
    m_bTotalsStale = 1;
    return 1;
}

// Live columns ignore the session's layout, and when the session has none the columns stay as they
// are.
void COVFrameList::ApplySavedProfile() {
    COVSession* session = m_pFrameMgr ? m_pFrameMgr->GetSession() : nullptr;
    if (!session || m_bLiveColumns) return;
    COVFLColStateArray* states = nullptr;
    session->GetFLColStateArray(ColumnProfileKey().c_str(), states);
    if (states) SetColumnProfile(states);
}

void COVFrameList::SaveFramePreference() {
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    COVSession* session = m_pFrameMgr ? m_pFrameMgr->GetSession() : nullptr;
    if (m_bColumnsChanged && prefs && prefs->GetColumnSaveFlag() && session) {
        auto states = std::make_unique<COVFLColStateArray>();
        GetColumnProfile(states.get());
        // An array without states is passed as null, the same value RearrangeColumns uses to drop
        // a stored layout. Otherwise the array is moved into the call and states must not be used
        // afterwards.
        session->SetFLColStateArray(ColumnProfileKey().c_str(), states->m_states.empty() ? nullptr : std::move(states));
    }
    // Cleared even when nothing was stored, so a change made while the preference is off is not
    // saved by a later call.
    m_bColumnsChanged = 0;
}

// --- Changing the layout ----------------------------------------------------------------------------

void COVFrameList::RearrangeColumns(CStringArray& captions) {
    if (!m_pGrid) return;
    // Marks the layout for SaveFramePreference, which stores nothing without this flag.
    m_bColumnsChanged = 1;
    m_bGridReady = 0;
    // The active field and the floating editor belong to a cell whose column is about to be
    // deleted, so they are let go before the grid is touched; the applet itself then takes the
    // focus.
    SetFieldActive(nullptr);
    m_pActiveItem = nullptr;
    DeleteDynUIField();
    setFocus();
    // The stored layout is dropped before the grid is set up again, since ApplySavedProfile would
    // otherwise find it and put the old order back.
    if (COVSession* session = m_pFrameMgr ? m_pFrameMgr->GetSession() : nullptr)
        session->SetFLColStateArray(ColumnProfileKey().c_str(), nullptr);

    CStringArray wanted = captions;
    if (wanted.empty()) {
        // The definition's visible columns in its order, at its widths.
        COVUdfFrame* def = nullptr;
        COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
        // A zero status means the definition was found. Its columns are matched by control name
        // and passed on as captions, because the ordering step below works on captions for both
        // cases.
        if (model && !model->GetFrameDef(m_strName, def) && def)
            for (const auto& field : def->m_listColumns) {
                auto it = std::find_if(m_columns.begin(), m_columns.end(),
                                       [&](COVFieldItem* c) { return c->m_strControlName == field->m_name; });
                if (it == m_columns.end()) continue;
                (*it)->m_nWidth = field->m_width;
                if (!field->m_hidden) wanted.push_back((*it)->m_strCaption);
            }
    } else {
        // The widths must be read while the grid still has its columns; after the deletion below
        // ColumnPixels could only return the older m_nWidth.
        for (COVFieldItem* column : m_columns) column->m_nWidth = ColumnPixels(column);
    }
    // Everything starts hidden, and only the columns found for a wanted caption are shown again.
    for (COVFieldItem* column : m_columns) column->m_bHidden = 1;
    EmptyGrid();
    m_pGrid->setPointer(ovui::CDataTbl::LastColumn, ovui::CDataTbl::LastRow);
    // The loop also stops when deleteColumn answers a negative value, so a refused deletion cannot
    // keep it running forever.
    while (m_pGrid->columnCount() > 0 && m_pGrid->deleteColumn() >= 0) {
    }
    m_bTotalRowShown = 0;

    // Wanted columns come first and the others follow, still hidden: A, B, C, D with the captions
    // C, A becomes C, A, B, D. A caption that occurs twice takes the next column bearing it, and
    // an unknown caption is passed over.
    std::vector<COVFieldItem*> ordered, rest = m_columns;
    for (const std::string& caption : wanted) {
        auto it = std::find_if(rest.begin(), rest.end(), [&](COVFieldItem* c) { return c->m_strCaption == caption; });
        if (it == rest.end()) continue;
        (*it)->m_bHidden = 0;
        ordered.push_back(*it);
        rest.erase(it);
    }
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    m_columns = ordered;
    for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i]->m_nColumn = static_cast<int>(i);
    // The set-up reads m_columns, so it has to follow the new order and numbers. The rows were
    // emptied above, hence the refill after it, with query specifications in query state and
    // records otherwise.
    ReInitializeFrame();
    m_bTotalsStale = 1;
    if (m_pBusComp && m_pBusComp->IsInQueryState())
        NotifyNewQuerySpec();
    else
        NotifyNewData();
}

int COVFrameList::OnColumnDrag() {
    if (!m_pGrid) return 0;
    m_bColumnsChanged = 1;
    const int dragged = m_pGrid->clickColumn(), target = m_pGrid->columnDragTarget();
    // The target is the column before which the dragged one is dropped, so dropping column 2 on 2
    // or on 3 leaves the order as it is.
    if (dragged == target || target == dragged + 1) return 1;
    CStringArray captions;
    int from = -1, to = -1;
    for (COVFieldItem* column : m_columns) {
        // Noted before the hidden test, so a hidden target stands for the place of the next
        // visible column. Both from and to count visible columns only, unlike the grid's column
        // numbers.
        if (column->m_nColumn == target) to = static_cast<int>(captions.size());
        if (column->m_bHidden) continue;
        if (column->m_nColumn == dragged) from = static_cast<int>(captions.size());
        captions.push_back(column->m_strCaption);
    }
    // No visible column was dragged, so there is no caption to move.
    if (from < 0) {
        LayoutBeep();
        return 1;
    }
    if (to < 0) to = static_cast<int>(captions.size());
    const std::string caption = captions[static_cast<size_t>(from)];
    captions.erase(captions.begin() + from);
    // Taking the caption out moves the later ones down by one. With A, B, C, D and A dropped on D,
    // from is 0 and to is 3; after the removal to becomes 2, which gives B, C, A, D.
    if (to > from) --to;
    captions.insert(captions.begin() + std::min<int>(to, static_cast<int>(captions.size())), caption);
    // RearrangeColumns deletes and rebuilds all grid columns, so the horizontal scroll position is
    // kept here and set again afterwards.
    const int left = m_pGrid->leftColumn();
    RearrangeColumns(captions);
    m_pGrid->setLeftColumn(left);
    return 1;
}

int COVFrameList::OnColResized() {
    if (!m_pGrid) return 0;
    // Sizes that change before the view is ready do not count as a change of layout to be saved.
    // Without a frame manager every sizing counts.
    if (!m_pFrameMgr || m_pFrameMgr->m_bViewReady) m_bColumnsChanged = 1;
    for (COVFieldItem* column : m_columns) column->m_nWidth = ColumnPixels(column);
    if (m_bDefaultColumns) SaveFramePreference();
    int total = 0;
    for (const COVFieldItem* column : m_columns)
        if (!column->m_bHidden) total += m_pGrid->columnWidth(column->m_nColumn);
    // With a client width of 400 the limit is 396, so two columns of 200 and 196 already bring the
    // arrows. A grid that is scrolled to the right keeps them even if its columns would now fit,
    // so the user can get back.
    const bool arrows = (m_columns.size() >= 2 && total >= m_pGrid->clientRect().width() - 4) || m_pGrid->leftColumn() > 0;
    // The grid's parts are placed again only when the arrows appear or go, not at every sizing.
    if (arrows != m_pGrid->scrollArrowsEnabled()) {
        m_pGrid->enableScrollArrows(arrows);
        PlaceGrid();
    }
    return 1;
}

void COVFrameList::LockColumns(int clicked) {
    // A negative column turns into a huge unsigned index, so it finds no item and the call ends,
    // as it does for codes beyond the columns.
    COVFieldItem* target = GetColumn(static_cast<unsigned>(clicked));
    if (!m_pGrid || !target) return;
    // The clicked column alone decides the direction: if it is locked, lock is false and the loop
    // unlocks every column.
    const bool lock = !m_pGrid->columnState(clicked).value_or(ovui::ColumnState{}).locked;
    // The grid stays hidden until the last line shows it again, so a return added in between must
    // show it too.
    m_pGrid->show(ovui::SW_HIDE);
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    const ovui::Color back = LayoutColor(prefs, &COVPrfVelmor::GetListBackColor, ovui::Color::rgb(255, 255, 255));
    const ovui::Color locked = LayoutColor(prefs, &COVPrfVelmor::GetListLockColsColor, ovui::Color::rgb(224, 224, 224));
    const ovui::Color alt = LayoutColor(prefs, &COVPrfVelmor::GetListAltBackColor, back);
    const bool multi = m_pBusComp && m_pBusComp->IsInMultiSelMode();
    const ovui::Color selection = multi ? LayoutColor(prefs, &COVPrfVelmor::GetMultiRowSelectionColor, ovui::Color::rgb(0, 0, 128))
                                        : LayoutColor(prefs, &COVPrfVelmor::GetRowSelectionColor, ovui::Color::rgb(0, 0, 128));
    const int first = m_pGrid->leftColumn();
    for (COVFieldItem* column : m_columns) {
        const int i = column->m_nColumn;
        // Locking starts at the leftmost column in view, not at column 0: with column 2 leftmost,
        // a double click on 4 locks 2, 3 and 4 and leaves 0 and 1 unlocked.
        const bool on = lock && i >= first && i <= clicked && !column->m_bHidden;
        ovui::ColumnState state = m_pGrid->columnState(i).value_or(ovui::ColumnState{});
        state.locked = on;
        m_pGrid->setColumnState(i, state);
        const bool link = column->m_bDrillDown && m_bHyperLinks && !IsInQueryMode();
        const ovui::Color text = link ? LayoutColor(prefs, &COVPrfVelmor::GetHyperLinkColor, ovui::Color::rgb(0, 0, 255))
                                      : LayoutColor(prefs, &COVPrfVelmor::GetListTextColor, ovui::Color::rgb(0, 0, 0));
        // A locked column gets the lock colour as its alternate background too, so it shows no row
        // striping.
        m_pGrid->setColumnColors(i, {on ? locked : back, text, selection, text, on ? locked : alt});
    }
    m_pGrid->show(ovui::SW_SHOW);
}

// --- The selection marks ---------------------------------------------------------------------------

void COVFrameList::NotifyChangeSelection() {
    if (!m_pBusComp || !m_bActive || !m_pGrid || m_pBusComp->IsInQueryState()) return;
    ShowSelection();
}

void COVFrameList::ShowSelection() {
    if (!m_pBusComp || !m_pGrid || m_pBusComp->IsInQueryState()) return;
    int row = 0;
    // Grid row n stands for record n of the work set, so both advance together until the records
    // or the data rows run out. The walk moves the work set's current row, on which the selection
    // test depends.
    for (uint16_t s = m_pBusComp->WSHome(m_nRegistration); s == 0 && row < DataRows(); s = m_pBusComp->WSNextRecord(m_nRegistration), ++row)
        m_pGrid->markRow(row, m_pBusComp->IsCurWSRecSelected(m_nRegistration) != 0);
    // The walk can end on a status of the component, and its message must not be left to be
    // reported as an error.
    m_pBusComp->ClearErrorMsg();
}

void COVFrameList::NotifyNewSelection(int selected) {
    if (!m_bActive || !m_pBusComp || !m_pGrid) return;
    uint16_t active = kNoRow;
    // Only the active row's mark changes. A row number beyond the data rows is ignored, so the
    // total row is not marked.
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) == 0 && active != kNoRow && active < DataRows())
        m_pGrid->markRow(active, selected != 0);
}

// Clears the grid's marks only; the component keeps its selection, from which ShowSelection can
// draw the marks again.
void COVFrameList::HideSelection() {
    if (!m_pGrid || IsInQueryMode()) return;
    for (int row = 0; row < DataRows(); ++row)
        if (m_pGrid->isRowMarked(row) == 1) m_pGrid->markRow(row, false);
}

void COVFrameList::NotifySelModeChange(int multi) {
    if (m_pGrid) {
        COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
        const ovui::Color selection = multi ? LayoutColor(prefs, &COVPrfVelmor::GetMultiRowSelectionColor, ovui::Color::rgb(0, 0, 128))
                                            : LayoutColor(prefs, &COVPrfVelmor::GetRowSelectionColor, ovui::Color::rgb(0, 0, 128));
        for (COVFieldItem* column : m_columns) {
            // The present colours are read back and only the marked background is replaced, so the
            // colours of locked columns and links survive the change of mode.
            ovui::ColorSet colors = m_pGrid->columnColors(column->m_nColumn).value_or(m_pGrid->gridColors());
            colors.markedBackground = selection;
            m_pGrid->setColumnColors(column->m_nColumn, colors);
        }
    }
    NotifyChangedRow();
}

// --- Drag and drop ----------------------------------------------------------------------------------

int COVFrameList::AllowBeginDrag() {
    if (!m_pGrid) return 0;
    const COVFieldItem* column = GetNotifyColumn(static_cast<uint16_t>(m_pGrid->clickColumn()));
    if (!column) return 0;
    if (!m_bHyperLinks) return 1;
    // A press on a link in a drill-down column belongs to the link and starts no drag. With
    // hyperlinks off, any column with an item can start one.
    return m_pGrid->clickArea() == ovui::CDataTbl::AreaLink && column->m_bDrillDown ? 0 : 1;
}

int COVFrameList::OnBeginDragDrop() {
    if (m_pFrameMgr) m_pFrameMgr->NotifyDragDrop();
    return 1;
}

uint32_t COVFrameList::OnDragOver(uint32_t keyState, ovui::Point point) {
    if (m_bDropHighlight && m_pGrid) {
        // The point comes in the applet's coordinates and the grid sits at its own offset inside
        // it, so it is converted by way of the screen.
        const ovui::Point at = m_pGrid->screenToClient(clientToScreen(point));
        const int row = m_pGrid->rowAt(at);
        const uint16_t now = row == ovui::CDataTbl::NoRowAt || row >= DataRows() ? kNoRow : static_cast<uint16_t>(row);
        // Marks are touched only when the pointer reaches another row. The old row is checked
        // against DataRows again, as the grid may have lost rows since it was marked.
        if (now != m_nDropRow) {
            if (m_nDropRow != kNoRow && m_nDropRow < DataRows()) m_pGrid->markRow(m_nDropRow, false);
            if (now != kNoRow) m_pGrid->markRow(now, true);
            m_nPrevDropRow = m_nDropRow;
            m_nDropRow = now;
        }
    }
    return COVFrame::OnDragOver(keyState, point);
}

void COVFrameList::OnDragLeave() {
    if (m_pGrid && m_nDropRow != kNoRow && m_nDropRow < DataRows()) m_pGrid->markRow(m_nDropRow, false);
    m_nPrevDropRow = m_nDropRow = kNoRow;
    COVFrame::OnDragLeave();
}

int COVFrameList::GetDropPointDetails(ovui::Point point, COVBusComp*& busComp, std::string& id) {
    busComp = nullptr;
    id.clear();
    if (!m_pGrid || !m_pBusComp) return -1;
    const int row = m_pGrid->rowAt(point);
    if (row == ovui::CDataTbl::NoRowAt || row >= DataRows()) return -1;
    uint16_t current = 0;
    m_pBusComp->WSGetCurrRow(m_nRegistration, current);
    // The field value is read from the work set's current row, so the row under the point has to
    // be made current first.
    uint16_t status = m_pBusComp->WSSetCurrRow(m_nRegistration, static_cast<uint16_t>(row));
    if (status != 0) return status;
    // Set before the Id is read, so busComp can be filled although the answer is not 0; callers go
    // by the answer.
    busComp = m_pBusComp;
    status = m_pBusComp->WSFieldValue(GetLocalString(kDropIdField), id, m_nRegistration);
    if (!id.empty()) m_pBusComp->WSSetCurrRow(m_nRegistration, current);
    if (status != 0) return status;
    return id.empty() ? -1 : 0;
}

// --- The context menu and the methods ------------------------------------------------------------------

void COVFrameList::PrepareContextMenu(ovui::Menu& menu) {
    COVFrame::PrepareContextMenu(menu);
    // The separator is added only if the base class put entries in the menu, so the menu never
    // opens with one.
    if (menu.getMenuItemCount() > 0) menu.appendMenu(ovui::MF_SEPARATOR, 0);
    const bool query = m_pBusComp && m_pBusComp->IsInQueryState();
    // The component is tested here as well because CanRearrangeCols answers 1 without one.
    menu.appendMenu(ovui::MF_STRING | (m_pBusComp && CanRearrangeCols() ? ovui::MF_ENABLED : ovui::MF_GRAYED), kCmdColumnsEntry,
                    GetLocalString(kTextColumnsEntry));
    menu.appendMenu(ovui::MF_STRING | (m_pBusComp && !query ? ovui::MF_ENABLED : ovui::MF_GRAYED), kCmdSortEntry,
                    GetLocalString(kTextSortEntry));
}

bool COVFrameList::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    if (id != kCmdColumnsEntry && id != kCmdSortEntry) return COVFrame::handleCmdMsg(id, code, cmdUI);
    // This code only asks whether a handler exists, so it is answered before anything runs. The
    // update code sets the entry's state, and any other code carries out the command.
    if (code == ovui::CN_HAS_HANDLER) return true;
    if (code == ovui::CN_UPDATE_COMMAND_UI) {
        if (!cmdUI) return true;
        cmdUI->enable((id == kCmdColumnsEntry ? CanUpdateColsDisplayed() : CanUpdateSortOrder()) != 0);
        return true;
    }
    if (id == kCmdColumnsEntry)
        OnColsDisplayed();
    else
        OnSortOrder();
    return true;
}

int COVFrameList::CanUpdateColsDisplayed() {
    return m_pBusComp && !m_pBusComp->IsInQueryState() && CanRearrangeCols() ? 1 : 0;
}

void COVFrameList::OnColsDisplayed() {
    // Pending edits are posted first, since RearrangeColumns discards the editor; if posting fails
    // the dialog does not open.
    if (!PostChangesToBC(1) || !CanRearrangeCols()) return;
    COVFrListColsDisplayedDlg dialog(this, this);
    if (dialog.doModal() != ovui::IDOK) return;
    CStringArray captions;
    dialog.GetDisplayedCols(captions);
    // An empty list from the dialog brings back the definition's layout, as RearrangeColumns reads
    // it that way.
    RearrangeColumns(captions);
}

int COVFrameList::CanInvokeMethod(const char* name) {
    if (name && IsListMethod(name, "ColumnsDisplayed")) return CanRearrangeCols();
    if (name && IsListMethod(name, "ExportQuery")) {
        // The tree class is looked up by name at run time. If it is not registered, the applet
        // counts as no tree and the export depends on the component alone.
        const ov::RuntimeClass* tree = ov::FindClassExact(kTreeAppletClass);
        return m_pBusComp && !(tree && IsKindOf(tree)) ? 1 : 0;
    }
    if (name && IsListMethod(name, "SortOrder")) return CanSort();
    return COVFrame::CanInvokeMethod(name);
}

// The three list methods answer 0 even when the export service cannot be had; that failure is
// reported through the frame manager instead. They leave args and result untouched, and other
// names go to the base class.
uint16_t COVFrameList::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (name && IsListMethod(name, "ColumnsDisplayed")) {
        OnColsDisplayed();
    } else if (name && IsListMethod(name, "ExportQuery")) {
        COVService* service = nullptr;
        COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
        if (model && model->GetService(kQueryExportService, service) == 0 && service) {
            service->Start("");
        } else if (m_pFrameMgr) {
            m_pFrameMgr->SetErrorMsg(kMsgNoExportService, kQueryExportService);
            m_pFrameMgr->ProcessError();
        }
    } else if (name && IsListMethod(name, "SortOrder")) {
        OnSortOrder();
    } else {
        return COVFrame::DoInvokeMethod(name, args, result);
    }
    return 0;
}
