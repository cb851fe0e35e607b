// The transposed list's rows, set-up, display, query state, grid codes, clicks, resizing, the
// synchronisation with an attached list and its bookmark.
#include "uiframe/applets/frame_vert_list.h"

#include <algorithm>
#include <charconv>

#include "common/string_utils.h"
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/archive.h"
#include "platform/core/text.h"
#include "platform/ui/font.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/system.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/list_grid_wnd.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/alpha_tab_bar.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/view_bookmark.h"

// Shows the records of a business component as a transposed grid: each field is a row, each record
// a column, and grid column 0 holds the captions. DeclareFrame builds the rows from the
// definition, InitializeFrame creates the grid and its bars, and the Notify methods then refill
// the cells by walking the work set from its first record. Record numbers count from 0, so record
// r stands in grid column r + 1, and in a query column 1 holds the search specifications instead.
// Grid codes reach onCommand, which hands them to the click, position and resize handlers. The
// rows, their numbers in m_nColumn and the drill-down sequence must agree after any reordering,
// and m_bSynchronizePending tells Synchronize that an attached list has to be lined up again.
OV_IMPLEMENT_DYNCREATE(COVFrameVertList, COVFrame)
OV_IMPLEMENT_SERIAL(COVFrameVertListBookmark, COVFrameBookmark, 0)

namespace {

// Item types for the two bars. DeclareFrame adds the items with these types and InitializeFrame
// recognises them by the same values to create the windows.
constexpr int kVlTabBarItem = 1, kVlScrollBarItem = 26;
constexpr uint16_t kVlMsgControlNotCreated = 21483;
constexpr uint16_t kVlTabLetters = 20514, kVlTabLabels = 20516, kColumnsKey = 20659;
constexpr uint16_t kVlPositionCurrency = 25645, kVlExchangeDate = 25773;
constexpr unsigned kVlFirstTabId = 11000, kVlLastTabId = 11099, kVlAllTabId = 11350;
constexpr const char* kVlGridControl = "List";
constexpr uint16_t kBookmarkSchema = 0;

COVPrfVelmor* VlPrefs(COVFrameMgr* mgr) { return mgr ? mgr->GetPrefs() : nullptr; }

// The types whose display value follows the current record.
bool FollowsRecord(int type) {
    // Check boxes, combo boxes and radio items fall to the default. ChangeCurrentRecord still
    // stores a value for combo boxes and radio items, but without converting it to display form.
    switch (type) {
    case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_DETAIL: case OV_FIELD_TEXTBOX: case OV_FIELD_MULTILINE:
    case OV_ITEM_MULTIVALUE: case OV_ITEM_NUMBER: case OV_ITEM_PICKLIST: case OV_ITEM_TIME:
        return true;
    default:
        return false;
    }
}

}  // namespace

COVFrameVertList::COVFrameVertList() { m_bAttachedHost = 1; }

COVFrameVertList::~COVFrameVertList() {
    // Leaving the idle list comes first, so that the frame manager holds no pointer to a frame
    // that is being torn down. The grid pointer is only dropped here, not deleted, because the
    // grid was created with auto-delete on.
    if (m_pFrameMgr) m_pFrameMgr->UnregisterForIdle(this);
    m_pGrid = nullptr;
    delete m_pSpareItem;
    m_pSpareItem = nullptr;
    RemoveColumnAll();
}

// Reads blanks, an optional sign and then digits, stopping at the first other character, and keeps
// the result between 1 and kMaxRecordColumns. "5x" gives 5, "abc" and "0" give 1, and "-3" gives
// the maximum.
uint32_t COVFrameVertList::ParseRecordColumns(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > kMaxRecordColumns) overflow = true;
        // Once the limit is passed the value is pinned just above it, so that a long run of digits
        // can't wrap round 64 bits and come out small.
        if (overflow) value = kMaxRecordColumns + 1;
    }
    // A negative number read as unsigned is huge.
    if (negative && value != 0) return kMaxRecordColumns;
    // At least one record column must remain. An empty text, a text with no leading number and
    // "-0" also end here.
    if (value == 0) return 1;
    return value > kMaxRecordColumns ? kMaxRecordColumns : static_cast<uint32_t>(value);
}

// --- Rows ----------------------------------------------------------------------------------------

void COVFrameVertList::AddColRow(COVUdfField* def) {
    // The item is owned by m_rows and freed in RemoveColumnAll; m_rowMap only borrows the pointer.
    auto* item = new COVFieldItem(this, def, FIELDITEM_LIST);
    if (item->m_nItemType == OV_FIELD_OTHER) {
        item->m_nItemType = OV_FIELD_TEXTBOX;
        // The type has just changed from OV_FIELD_OTHER to a text box, so an item that takes its
        // type from the field has its field attributes loaded again after the change.
        if (item->m_bTypeByField) item->LoadBCFieldAttrs();
    }
    // The number is taken before the push, so it equals the index the item is about to get. For
    // the fourth row the vector holds three items and the number is 3.
    item->m_nColumn = static_cast<int>(m_rows.size());
    // When two rows show the same field the later one replaces the earlier in the map, so a lookup
    // by field name finds only the last. Items without a field are reachable by row number alone.
    if (!item->m_strFieldName.empty()) m_rowMap[item->m_strFieldName] = item;
    m_rows.push_back(item);
}

COVFieldItem* COVFrameVertList::GetColumn(const char* field) const {
    if (!field) return nullptr;
    auto it = m_rowMap.find(field);
    return it == m_rowMap.end() ? nullptr : it->second;
}

COVFieldItem* COVFrameVertList::GetNotifyColumn(int row) const {
    if (row == kNoItemRow) return nullptr;
    // A row outside the vector yields the spare item rather than null, so only kNoItemRow, or a
    // call made before DeclareFrame has created the spare item, gives the caller a null pointer.
    return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : m_pSpareItem;
}

void COVFrameVertList::RemoveColumnAll() {
    // The active item is cleared while the rows still exist, as it would otherwise point at a
    // deleted item. An active item that isn't a row, such as a form item, is kept.
    if (m_pActiveItem && std::find(m_rows.begin(), m_rows.end(), m_pActiveItem) != m_rows.end()) m_pActiveItem = nullptr;
    for (COVFieldItem* item : m_rows) delete item;
    m_rows.clear();
    m_rowMap.clear();
}

// Restores the rule that m_nColumn is the item's index in m_rows. It must run after any change of
// order, since cell writes and cursor moves take their row from m_nColumn.
void COVFrameVertList::Renumber() {
    for (size_t i = 0; i < m_rows.size(); ++i) m_rows[i]->m_nColumn = static_cast<int>(i);
}

int COVFrameVertList::BuildHeaderArray(CStringArray& texts) {
    texts.clear();
    for (COVFieldItem* item : m_rows) texts.push_back(item->m_strCaption);
    return 1;
}

// Builds the texts of one grid column, one per row in row order. With fromWorkSet set the values
// come from the record the work set walk stands on, so the caller must have positioned it first.
// Check box values stay raw; the others are converted for display unless empty.
int COVFrameVertList::BuildColumnArray(int fromWorkSet, CStringArray& texts) {
    texts.clear();
    for (COVFieldItem* item : m_rows) {
        std::string text;
        FieldValue(item, text, fromWorkSet);
        if (!text.empty() && item->m_nItemType != OV_FIELD_CHECKBOX) item->ToDisplay(text, fromWorkSet);
        texts.push_back(std::move(text));
    }
    return 1;
}

// Applies the saved order, widths and hidden flags. Rows named in the states move to the front in
// the order of the states, and the rest follow in their old order: rows A, B, C, D with states C,
// A become C, A, B, D. States whose control no longer exists are skipped.
void COVFrameVertList::SetColumnProfile(const COVFLColStateArray* states) {
    if (!states) return;
    std::vector<COVFieldItem*> front;
    for (const auto& state : states->m_states) {
        if (!state) continue;
        auto it = std::find_if(m_rows.begin(), m_rows.end(),
                               [&](COVFieldItem* item) { return item->m_strControlName == state->m_strColName; });
        if (it == m_rows.end()) continue;
        (*it)->m_bHidden = state->m_bHidden;
        (*it)->m_nWidth = state->m_nWidth;
        front.push_back(*it);
        // Taking the row out of m_rows means a second state with the same name can't find it
        // again, so no item is ever put into the front list twice.
        m_rows.erase(it);
    }
    // The map needs no update, because it holds item pointers and not row numbers; only the
    // numbers are renewed.
    m_rows.insert(m_rows.begin(), front.begin(), front.end());
    Renumber();
}

// --- Declaration and set-up ----------------------------------------------------------------------

int COVFrameVertList::DeclareFrame(COVUdfFrame* def) {
    if (!COVFrame::DeclareFrame(def) || !m_pBusComp) return 0;
    // Asks for about a fifth more buckets than there are columns: 20 columns pass 24 to
    // GetNearPrime.
    m_rowMap.reserve(GetNearPrime(static_cast<unsigned>(def->m_listColumns.size() * 12 / 10)));
    const bool multiCurrency = m_pFrameMgr && m_pFrameMgr->m_pProductConfig && m_pFrameMgr->m_pProductConfig->m_bMultiCurrency;
    auto prop = def->m_userProps.find("MultiCurrency");
    const bool appletCurrency = prop != def->m_userProps.end() && prop->second == "Y";
    const std::string& position = GetLocalString(kVlPositionCurrency);
    const std::string& exchange = GetLocalString(kVlExchangeDate);
    for (const auto& control : def->m_listColumns) {
        const std::string& field = control->m_fieldName;
        // A column counts as a currency column when its field name contains either local string.
        // The tests for empty matter, because find with an empty string succeeds at position 0 and
        // every column would match.
        const bool currency = (!position.empty() && field.find(position) != std::string::npos) ||
                              (!exchange.empty() && field.find(exchange) != std::string::npos);
        // Currency columns are left out unless the product is multi-currency or the applet's own
        // property is exactly "Y". A missing frame manager or product configuration counts as not
        // multi-currency.
        if (!multiCurrency && currency && !appletCurrency) continue;
        AddColRow(control.get());
    }
    if (COVPrfVelmor* prefs = VlPrefs(m_pFrameMgr)) m_bkColor = ovui::Color{prefs->GetFrameOtherBkColor(0)};
    // The spare item is built on an empty definition. This object keeps that definition for it, so
    // the definition must outlive the item, which the destructor deletes explicitly before the
    // members go.
    m_spareDef = std::make_unique<COVUdfField>();
    m_pSpareItem = new COVFieldItem(this, m_spareDef.get(), FIELDITEM_LIST);
    m_pScrollBarItem = AddBarItem(kVlScrollBarItem, "List Scroll Bar");
    if (!def->m_alphaTabField.empty()) AddBarItem(kVlTabBarItem, "List Alpha Tab");
    // The drill-downs are bound to row items, so this has to wait until the rows exist.
    RebindDrillDowns(def, m_rows);
    return 1;
}

int COVFrameVertList::TextHeight() const {
    const ovui::Font* font = m_pFrameMgr ? m_pFrameMgr->GetFont(m_pFrameMgr->GetFontSizeIndex(), 0) : nullptr;
    // Falls back to a height of 16 when there is no frame manager or no font, so the row spacing
    // can still be worked out.
    return font ? font->textExtent("Ay").cy : 16;
}

// Creates the grid first and then the bars, which are placed along the bottom of m_gridRect. The
// item list must therefore hold the list item before the bars; a bar met while there is no grid
// makes the whole set-up fail. Saved settings are applied before the base class initialises.
int COVFrameVertList::InitializeFrame() {
    auto fail = [&](const std::string& name) {
        if (m_pFrameMgr) m_pFrameMgr->SetErrorMsg(kVlMsgControlNotCreated, name.c_str());
        return 0;
    };
    size_t position = 0;
    std::string name, value;
    for (int restart = 1; EnumUserProps(restart, name, value, position); restart = 0)
        if (ov::EqualsNoCase(name, "Number Of Columns")) m_nRecordColumns = ParseRecordColumns(value);
    for (COVFieldItem* item : m_fieldItems) {
        if (item->m_nItemType == OV_FIELD_LIST) {
            // Only the first list item gets a grid; further ones are passed over.
            if (m_pGrid) continue;
            auto* grid = new COVListGridWnd;
            grid->setAutoDelete(true);
            m_gridRect = {item->m_rect.left, item->m_rect.top, item->m_rect.right, item->m_rect.bottom};
            if (!grid->Create(m_gridRect, this, item->m_nControlId)) {
                delete grid;
                return fail(kVlGridControl);
            }
            m_pGrid = grid;
            m_nGridId = item->m_nControlId;
        } else if (item->m_nItemType == kVlScrollBarItem) {
            if (!m_pGrid) return fail(kVlGridControl);
            auto* bar = new ovui::ScrollBar;
            bar->setAutoDelete(true);
            const int h = ovui::system().metric(ovui::SM_CXVSCROLL);
            // The scroll bar lies over the bottom strip of the grid's rectangle and runs its full
            // width, since the records extend sideways.
            const ovui::Rect r{m_gridRect.left, m_gridRect.bottom - h, m_gridRect.right, m_gridRect.bottom};
            if (!bar->create(ovui::SBS_HORZ | ovui::WS_CHILD | ovui::WS_VISIBLE, r, this, item->m_nControlId)) {
                delete bar;
                return fail(item->m_strControlName);
            }
            item->m_rect = {r.left, r.top, r.right, r.bottom};
        } else if (item->m_nItemType == kVlTabBarItem) {
            if (!m_pGrid) return fail(kVlGridControl);
            auto* bar = new COVAlphaTabBar(m_pFrameMgr, &m_bkColor, kVlFirstTabId, kVlLastTabId, kVlAllTabId);
            // Auto-delete stays off until the tabs exist, so that the delete on the failure path
            // below is the only one. It is turned on after CreateTabs succeeds, and the window
            // then frees itself.
            bar->setAutoDelete(false);
            const ovui::Rect r{m_gridRect.left, m_gridRect.bottom - kTabBarHeight, m_gridRect.right, m_gridRect.bottom};
            if (!bar->CreateTabs(kVlTabLetters, kVlTabLabels, ovui::WS_CHILD | ovui::WS_VISIBLE, r, this, item->m_nControlId)) {
                delete bar;
                return 0;
            }
            bar->setAutoDelete(true);
            if (m_pFrameMgr) bar->SetFont(m_pFrameMgr->GetFont(1, 0));
            m_pAlphaTabBar = bar;
            item->m_rect = {r.left, r.top, r.right, r.bottom};
            // The tab strip takes its height from the bottom of the grid, and the scroll bar moves
            // up by the same amount. If a strip were 20 high, a grid ending at 300 would end at
            // 280. The order of the two bars doesn't matter: a scroll bar created later is placed
            // from the already reduced rectangle, which overwrites the item's shifted one.
            m_gridRect.bottom -= kTabBarHeight;
            m_pGrid->moveWindow(m_gridRect, true);
            if (m_pScrollBarItem) {
                OVRect& sr = m_pScrollBarItem->m_rect;
                sr.top -= kTabBarHeight;
                sr.bottom -= kTabBarHeight;
                if (ovui::ScrollBar* sb = ScrollBarWindow()) sb->moveWindow({sr.left, sr.top, sr.right, sr.bottom}, true);
            }
        }
    }
    if (!m_pGrid) return fail(kVlGridControl);
    // The list item's rectangle is written only now, because the tab bar may have shortened the
    // grid after the item was handled.
    for (COVFieldItem* item : m_fieldItems)
        if (item->m_nItemType == OV_FIELD_LIST && item->m_nControlId == m_nGridId)
            item->m_rect = {m_gridRect.left, m_gridRect.top, m_gridRect.right, m_gridRect.bottom};
    COVPrfVelmor* prefs = VlPrefs(m_pFrameMgr);
    m_pGrid->SetSetting("RowExtra", COVFrameList::RowSpacing(prefs ? prefs->GetListSpacingIndex() : 1, TextHeight()));
    if (prefs && prefs->GetActiveLists() && m_pFrameMgr) m_pFrameMgr->RegisterForIdle(this);
    ReInitializeFrame();
    if (!COVFrame::InitializeFrame()) return 0;
    return 1;
}

// Reapplies the saved column state, the preferences and the colours to an existing grid. It can be
// called again after the first set-up, and does nothing without a grid.
void COVFrameVertList::ReInitializeFrame() {
    if (!m_pGrid) return;
    if (COVSession* session = m_pFrameMgr ? m_pFrameMgr->GetSession() : nullptr) {
        COVFLColStateArray* states = nullptr;
        // The state is looked up under the view name, a local string and the applet name joined
        // together, so the same applet keeps a separate layout in each view. The pointer starts as
        // null, which SetColumnProfile accepts as no saved state.
        session->GetFLColStateArray((m_pFrameMgr->m_strViewName + GetLocalString(kColumnsKey) + m_strName).c_str(), states);
        SetColumnProfile(states);
        Renumber();
    }
    if (COVPrfVelmor* prefs = VlPrefs(m_pFrameMgr)) {
        m_pGrid->SetSetting("ActiveLists", prefs->GetActiveLists());
        m_pGrid->SetSetting("HorizontalListGrid", prefs->GetHorizontalListGrid());
        m_pGrid->SetSetting("VerticalListGrid", prefs->GetVerticalListGrid());
        m_pGrid->SetSetting("List3DStyle", prefs->GetList3DStyle());
        m_pGrid->SetSetting("ListAlternatingBks", prefs->GetListAlternatingBks());
#define OV_GRID_COLOR(name) m_pGrid->SetColor(#name, ovui::Color{prefs->Get##name(0)})
        OV_GRID_COLOR(ListAltBackColor);
        OV_GRID_COLOR(ListBackColor);
        OV_GRID_COLOR(ListTextColor);
        OV_GRID_COLOR(HyperLinkColor);
        OV_GRID_COLOR(ListTitleColor);
        OV_GRID_COLOR(ListTitleTextColor);
        OV_GRID_COLOR(ListChevronColor);
        OV_GRID_COLOR(FrameButtonFaceColor);
        OV_GRID_COLOR(FrameButtonTextColor);
        OV_GRID_COLOR(RowSelectionColor);
#undef OV_GRID_COLOR
    }
    m_pGrid->ApplySettings();
    // The profile may have moved rows, so each drill-down's sequence is set again to the current
    // index of its hot item. It becomes -1 when there is no hot item or it isn't one of the rows.
    for (COVDrillDownField* drillDown : m_drillDowns) {
        auto it = std::find(m_rows.begin(), m_rows.end(), drillDown->m_pHotItem);
        drillDown->m_nSequence = drillDown->m_pHotItem && it != m_rows.end() ? static_cast<int>(it - m_rows.begin()) : -1;
    }
}

ovui::ScrollBar* COVFrameVertList::ScrollBarWindow() const {
    return m_pScrollBarItem ? dynamic_cast<ovui::ScrollBar*>(GetFieldItemWnd(m_pScrollBarItem)) : nullptr;
}

// --- Display -------------------------------------------------------------------------------------

void COVFrameVertList::LayoutGrid(int records, bool query) {
    if (!m_pGrid) return;
    if (m_pFrameMgr) {
        m_pGrid->SetGridFont(m_pFrameMgr->GetFont(m_pFrameMgr->GetFontSizeIndex(), 0), 1);
        m_pGrid->SetGridFont(m_pFrameMgr->GetDataFont(m_pFrameMgr->GetFontSizeIndex()), 0);
    }
    // One column is added for the captions in column 0, both to the displayed columns and to the
    // records: three records make four grid columns.
    m_pGrid->SetDimensions(static_cast<int>(m_nRecordColumns) + 1, query ? -1 : records + 1, static_cast<int>(m_rows.size()));
}

void COVFrameVertList::SetRowAttributes() {
    for (COVFieldItem* item : m_rows) {
        const int row = item->m_nColumn;
        const bool check = item->m_nItemType == OV_FIELD_CHECKBOX;
        // Hyperlinks are switched off in query mode, where a click must open the cell for a search
        // specification instead of navigating.
        const bool link = item->m_bDrillDown && m_bHyperLinks && !IsInQueryMode();
        m_pGrid->SetRowAttribute(row, kRowCheckBox, check);
        m_pGrid->SetRowLink(row, link);
        m_pGrid->SetRowAttribute(row, kRowShown, 1);
        if (!check) m_pGrid->SetRowAttribute(row, kRowText | (link ? kRowLink : 0), 1);
    }
}

void COVFrameVertList::NotifyNewData() {
    ovui::Window* focus = ovui::Window::focus();
    // The focus is remembered by window id rather than by pointer, because the refresh may destroy
    // the focused window. The lookup at the end then gives null and the focus is left alone.
    const ovui::WindowId focusId = focus ? focus->id() : 0;
    if (m_bVisible && m_pBusComp && m_pGrid) {
        // Notifications are held off while the work set is resized, since the change could
        // otherwise call back into this refresh. They are turned on again only if they were on
        // before, so a caller that had disabled them keeps that state.
        const int wasOn = m_pBusComp->IsNotifyEnabled();
        if (wasOn) m_pBusComp->DisableNotify();
        m_pBusComp->SetWorkSetSize(m_nRegistration, static_cast<uint16_t>(m_nRecordColumns), 1);
        if (wasOn) m_pBusComp->EnableNotify();
        m_pBusComp->ClearErrorMsg();
        int records = 0;
        // Counts the records by walking the work set, up to the number of columns shown. The walk
        // normally ends on a nonzero status, so the error message is cleared afterwards and isn't
        // reported as a real failure.
        for (uint16_t s = m_pBusComp->WSHome(m_nRegistration); s == 0 && records < static_cast<int>(m_nRecordColumns);
             s = m_pBusComp->WSNextRecord(m_nRegistration))
            ++records;
        m_pBusComp->ClearErrorMsg();
        LayoutGrid(records, false);
        uint16_t active = kNoRecord;
        if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
            if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
            UpdateTrackText(2);
        } else if (active == kNoRecord) {
            m_pActiveItem = nullptr;
            setFocus();
            UpdateTrackText(2);
        } else {
            CStringArray texts;
            BuildHeaderArray(texts);
            m_pGrid->SetColumnTexts(0, texts);
            int column = 1;
            // The second walk fills the columns: the first record goes to column 1, the next to
            // column 2. It stops at the counted number, because the grid was laid out for exactly
            // that many.
            for (uint16_t s = m_pBusComp->WSHome(m_nRegistration); s == 0 && column <= records;
                 s = m_pBusComp->WSNextRecord(m_nRegistration), ++column) {
                BuildColumnArray(1, texts);
                m_pGrid->SetColumnTexts(column, texts);
            }
            m_pBusComp->ClearErrorMsg();
            SetRowAttributes();
            UpdateTrackText(m_bActive ? 2 : 1);
            // Active record 2 puts the cursor in column 3, after the captions. The cursor keeps
            // its row, or takes row 0 if it had none.
            m_pGrid->moveCursor(active + 1, std::max(0, m_pGrid->cursorRow()));
            ChangeCurrentRecord(active);
            m_bSynchronizePending = 1;
        }
    }
    COVFrame::NotifyNewData();
    if (ovui::Window* back = focusId ? ovui::Window::fromId(focusId) : nullptr) back->setFocus();
}

// Moves the stored current record and reloads the display values of the rows that depend on it.
// The same record returns at once, so calling it after every cursor move is cheap.
void COVFrameVertList::ChangeCurrentRecord(uint16_t record) {
    if (record == m_nCurrentRecord) return;
    if (m_pGrid) {
        if (m_nCurrentRecord != kNoRecord) m_pGrid->repaintCell(ovui::CDataTbl::RowHeader, m_nCurrentRecord);
        if (record != kNoRecord) m_pGrid->repaintCell(ovui::CDataTbl::RowHeader, record);
    }
    m_nCurrentRecord = record;
    if (record == kNoRecord) return;
    for (COVFieldItem* item : m_rows) {
        const int type = item->m_nItemType;
        if (type != OV_FIELD_COMBOBOX && type != OV_ITEM_RADIO && !FollowsRecord(type)) continue;
        std::string text;
        // Reads the active record and not the work set walk, hence the 0; the business component's
        // active row must already be the new record.
        FieldValue(item, text, 0);
        if (FollowsRecord(type) && !text.empty()) item->ToDisplay(text, 0);
        item->m_strDisplayValue = text;
    }
}

std::string COVFrameVertList::CellText(int column, int row) const {
    std::string text;
    if (!m_pGrid) return text;
    // Reading a cell moves the grid's pointer, so the old position is saved and put back for
    // callers that depend on it.
    const int oldColumn = m_pGrid->pointerColumn(), oldRow = m_pGrid->pointerRow();
    m_pGrid->GetCellText(column, row, text);
    m_pGrid->setPointer(oldColumn, oldRow);
    return text;
}

// Refreshes a single row in the active record's column. Items that aren't rows, and calls that
// come while the frame can't show data, go to the base class.
void COVFrameVertList::NotifyNewData(COVFieldItem* item) {
    if (!m_bVisible || !m_pBusComp || !m_pGrid || !item || std::find(m_rows.begin(), m_rows.end(), item) == m_rows.end()) {
        COVFrame::NotifyNewData(item);
        return;
    }
    uint16_t active = kNoRecord;
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0 || active == kNoRecord) return;
    std::string text;
    FieldValue(item, text, 0);
    if (!text.empty() && item->m_nItemType != OV_FIELD_CHECKBOX) item->ToDisplay(text, 0);
    const int oldRow = m_pGrid->pointerRow();
    // The cell is written only when its text differs, which avoids a needless repaint.
    if (CellText(active + 1, item->m_nColumn) != text) m_pGrid->SetCellText(active + 1, item->m_nColumn, text);
    if (item->m_nItemType != OV_FIELD_CHECKBOX) item->m_strDisplayValue = text;
    m_pGrid->setPointer(m_pGrid->pointerColumn(), oldRow);
    // An editor open on this item lies over the cell, so it must get the new text too or it would
    // go on showing the old value.
    if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == item) m_pFloatingEditor->setText(text);
}

void COVFrameVertList::NotifyNewData(const char* field) {
    if (!m_bVisible || !field) return;
    if (COVFieldItem* item = GetColumn(field)) NotifyNewData(item);
    COVFrame::NotifyNewData(field);
}

void COVFrameVertList::NotifyNewRecord(int) { NotifyNewData(); }
void COVFrameVertList::NotifyScrollData(int) { NotifyNewData(); }
void COVFrameVertList::NotifyNewFieldList() { NotifyNewData(); }

void COVFrameVertList::NotifyDeleteRecord(int announce, int) {
    // Only an announce value of 0 leads to a refresh; other values are ignored here.
    if (announce == 0) NotifyNewData();
}

void COVFrameVertList::NotifyNewActiveRow() {
    if (!m_bVisible) return;
    if (m_pBusComp && m_pGrid) {
        uint16_t active = kNoRecord;
        if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
            if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        } else {
            // Without an active record the cursor column is taken away but the row is kept, so the
            // next record is entered on the same field.
            m_pGrid->moveCursor(active == kNoRecord ? ovui::CDataTbl::NoCursor : active + 1, m_pGrid->cursorRow());
            ChangeCurrentRecord(active);
            m_pGrid->updateWindow();
            UpdateTrackText(m_bActive ? 2 : 1);
        }
    }
    COVFrame::NotifyNewActiveRow();
}

// --- Query state ---------------------------------------------------------------------------------

void COVFrameVertList::NotifyBeginQuery() {
    ClearFrame();
    int row = 0;
    // The query starts on the row the user was working in, if the active item is a row of this
    // active applet, and otherwise on row 0.
    if (m_bActive && m_pActiveItem && m_pActiveItem->m_nKind == FIELDITEM_LIST) row = std::max(0, m_pActiveItem->m_nColumn);
    if (ovui::ScrollBar* bar = ScrollBarWindow()) bar->enable(false);
    // A query needs a single record column. The layout must precede the cursor move and the cell
    // activation below, both of which aim at column 1.
    LayoutGrid(1, true);
    if (m_pGrid) SetRowAttributes();
    COVFrame::NotifyBeginQuery();
    if (!m_pGrid) return;
    m_pGrid->moveCursor(1, row);
    SetCellActive(1, row, 1);
}

void COVFrameVertList::NotifyNewQuerySpec() {
    if (!m_bVisible || !m_pBusComp || !m_pGrid) return;
    ClearFrame();
    CStringArray specs;
    for (COVFieldItem* item : m_rows) {
        std::string spec;
        GetSearchSpec(item, spec);
        if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == item) m_pFloatingEditor->setText(spec);
        specs.push_back(spec);
    }
    // All specifications go into column 1 in row order, so the array needs one entry per row, even
    // where the specification is empty.
    m_pGrid->SetColumnTexts(1, specs);
    if (m_bActive && m_pActiveItem && m_pActiveItem->m_nKind == FIELDITEM_LIST && m_pGrid->cursorColumn() > 0)
        SetCellActive(m_pGrid->cursorColumn(), m_pActiveItem->m_nColumn, 1);
}

void COVFrameVertList::NotifyNewQuerySpec(COVFieldItem* item) {
    if (!m_pGrid || !item || std::find(m_rows.begin(), m_rows.end(), item) == m_rows.end()) {
        COVFrame::NotifyNewQuerySpec(item);
        return;
    }
    // Only the one cell in column 1 and an editor open on the item are updated; the other
    // specifications stay as they are.
    std::string spec;
    GetSearchSpec(item, spec);
    const int oldRow = m_pGrid->pointerRow();
    m_pGrid->SetCellText(1, item->m_nColumn, spec);
    m_pGrid->setPointer(m_pGrid->pointerColumn(), oldRow);
    if (m_pFloatingEditor && m_pFloatingEditor->GetFieldItem() == item) m_pFloatingEditor->setText(spec);
}

void COVFrameVertList::NotifyNewQuerySpec(const char* field) {
    if (!m_bVisible || !field) return;
    if (COVFieldItem* item = GetColumn(field)) NotifyNewQuerySpec(item);
    COVFrame::NotifyNewQuerySpec(field);
}

void COVFrameVertList::ClearFrame() {
    if (m_pGrid) m_pGrid->setPointer(0xFFFE, m_pGrid->cursorRow());
    COVFrame::ClearFrame();
}

// --- Grid codes, clicks and selection ------------------------------------------------------------

bool COVFrameVertList::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // Only codes from the grid itself are handled, and the handler's answer is handed back to the
    // grid through NotifyResult. Codes without a case answer 0.
    if (m_pGrid && id == m_nGridId && control == m_pGrid) {
        int answer = 0;
        switch (code) {
        case ovui::DTN_COLRESIZED: case ovui::DTN_COLRESIZED2: answer = OnColResized(); break;
        case ovui::DTN_SCROLLED: DeleteDynUIField(); break;
        case ovui::DTN_POSCHANGED: answer = OnPositionChange(); break;
        case ovui::DTN_CLICK: answer = OnClick(); break;
        case ovui::DTN_PAINTCELL: answer = OnPaintCell(); break;
        case ovui::DTN_KEYDOWN: answer = OnKeyDown(); break;
        case ovui::DTN_PAINTLATE: answer = OnPaintLate(); break;
        default: break;
        }
        NotifyResult(answer);
        return true;
    }
    // The grid's id is kept when onDestroy clears the pointer, so late codes from a grid that is
    // going away are swallowed here and don't reach the base class.
    if (m_nGridId && id == m_nGridId && !m_pGrid) return true;
    if (control && m_pFloatingEditor && control == m_pFloatingEditor) return true;
    return COVFrame::onCommand(id, code, control);
}

void COVFrameVertList::NotifyResult(int answer) {
    if (m_bVisible && m_pGrid) m_pGrid->setNotifyResult(answer);
}

int COVFrameVertList::CanRearrangeCols() { return m_pBusComp && m_pBusComp->IsInQueryState() ? 0 : 1; }

void COVFrameVertList::OnSortOrder() {
    if (CanSort() == 1) OnActionsSortDlg();
}

int COVFrameVertList::CanSort() {
    if (!m_pBusComp || m_pBusComp->IsInQueryState() || !m_pGrid) return 0;
    // The field to sort by belongs to the cursor's row, because fields run down the grid. The row
    // is raised to 0 only for the unsigned lookup; a missing cursor is still refused on the next
    // line.
    COVFieldItem* item = GetColumn(static_cast<unsigned>(std::max(0, m_pGrid->cursorRow())));
    if (m_pGrid->cursorRow() < 0 || !item || item->m_strFieldName.empty()) return 0;
    return m_pBusComp->CanSort(item->m_strFieldName.c_str());
}

void COVFrameVertList::EndEdit() {
    if (m_pGrid) m_pGrid->endEdit(true);
}

void COVFrameVertList::FloatingEditorClosed() {
    if (m_pGrid) m_pGrid->coverCell(ovui::CDataTbl::NoCursor, ovui::CDataTbl::NoCursor);
}

int COVFrameVertList::PostChangesToBC(int commit) {
    // The grid's edit is ended first, so that text still in an open editor is taken over before
    // the base class posts the changes.
    EndEdit();
    return COVFrame::PostChangesToBC(commit);
}

// Links navigate, cells are activated for editing, and any other area gives up the active field.
// If the old field can't be left, the click ends there with answer 1.
int COVFrameVertList::OnClick() {
    if (!m_pBusComp || !m_bActive || !m_pGrid) return 0;
    const int c = m_pGrid->clickColumn(), r = m_pGrid->clickRow(), area = m_pGrid->clickArea();
    // The cursor column is taken before any activation, which can move the cursor. The later
    // comparisons need to know whether the click fell in the column that was current before it.
    const int cursorColumn = m_pGrid->cursorColumn();
    int answer = 0;
    if (area == ovui::CDataTbl::AreaLink || area == ovui::CDataTbl::AreaCell) {
        answer = 1;
        m_bSelectOnActivation = 1;
        COVFieldItem* item = GetNotifyColumn(r);
        if (m_bHyperLinks && area == ovui::CDataTbl::AreaLink && !IsInQueryMode() && item && item->m_bDrillDown) {
            if (!SetCellActive(c, r, 0)) return 1;
            for (COVDrillDownField* drillDown : m_drillDowns)
                if (drillDown->m_pHotItem == item) {
                    Navigate(drillDown, 1);
                    break;
                }
        } else {
            m_pGrid->setPointer(c, r);
            if (!SetCellActive(c, r, 1)) return 1;
            SelectCurrentField();
            // A check box toggles only when its record was already current. The first click on
            // another record just goes there and changes no value.
            if (item && item->m_nItemType == OV_FIELD_CHECKBOX && c == cursorColumn && CanUpdate(item)) ToggleCheckField(item);
        }
    } else {
        if (!SetFieldActive(nullptr)) return 1;
        // Choosing another record by its selector posts pending changes first; if that fails, the
        // move is abandoned.
        if (area == ovui::CDataTbl::AreaRowSelector && c != cursorColumn && !PostChangesToBC(1)) return 1;
    }
    // A click in the current column doesn't move the cursor, so OnPositionChange can't make the
    // selection and it is done here. The Ctrl and Shift states are passed on for multiple
    // selection. Column 3 selects record 2; column 0 holds captions and is excluded.
    if (c == cursorColumn && c > 0) {
        const uint32_t keys = m_pGrid->keyFlags();
        if (m_pBusComp->SelectRow(m_nRegistration, static_cast<uint16_t>(c - 1), (keys & ovui::CDataTbl::KeyCtrl) != 0,
                                  (keys & ovui::CDataTbl::KeyShift) != 0, 0) != 0 &&
            m_pFrameMgr)
            m_pFrameMgr->ProcessError(m_pBusComp);
    }
    return answer;
}

int COVFrameVertList::OnPositionChange() {
    if (!m_pBusComp || !m_pGrid || IsInQueryMode()) return 1;
    uint16_t active = kNoRecord;
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0) {
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(m_pBusComp);
        return 1;
    }
    // A cursor in the caption column gives -1 and selects nothing. The same record is also
    // skipped, but the marks are renewed in either case.
    const int record = m_pGrid->cursorColumn() - 1;
    if (record >= 0 && record != active && m_pBusComp->CanSetActiveRow(m_nRegistration, record)) {
        ovui::WaitCursor wait;
        const uint32_t keys = m_pGrid->keyFlags();
        if (m_pBusComp->SelectRow(m_nRegistration, static_cast<uint16_t>(record), (keys & ovui::CDataTbl::KeyCtrl) != 0,
                                  (keys & ovui::CDataTbl::KeyShift) != 0, 1) != 0 &&
            m_pFrameMgr)
            m_pFrameMgr->ProcessError(m_pBusComp);
    }
    NotifyChangeSelection();
    return 1;
}

void COVFrameVertList::NotifyChangeSelection() {
    if (!m_pBusComp || m_pBusComp->IsInQueryState() || !m_pGrid || m_pGrid->columnCount() <= 1) return;
    // Column 1 is cleared before the walk, because an empty work set makes no step and would leave
    // an old mark there. The walk then sets the mark of each shown record on or off.
    m_pGrid->markColumn(1, false);
    int column = 1;
    for (uint16_t s = m_pBusComp->WSHome(m_nRegistration); s == 0 && column <= static_cast<int>(m_nRecordColumns);
         s = m_pBusComp->WSNextRecord(m_nRegistration), ++column)
        if (column < m_pGrid->columnCount()) m_pGrid->markColumn(column, m_pBusComp->IsCurWSRecSelected(m_nRegistration) != 0);
    m_pBusComp->ClearErrorMsg();
}

int COVFrameVertList::OnColResized() {
    // Width changes made during the grid's own set-up are ignored, as they aren't the user's.
    // Query mode is skipped too, since its single column says nothing about the number of records.
    if (!m_pGrid || m_pGrid->IsSettingUp() || (m_pBusComp && m_pBusComp->IsInQueryState())) return 1;
    const int n = m_pGrid->ComputeRecordColumns();
    if (n > 0) {
        // The new widths decide how many records fit. The count is capped, and the refresh then
        // resizes the work set to match.
        m_nRecordColumns = std::min<uint32_t>(static_cast<uint32_t>(n), kMaxRecordColumns);
        m_bSynchronizePending = 1;
        NotifyNewData();
    }
    return 1;
}

// Records run across this grid, so its horizontal bar does what the vertical bar does in an
// ordinary list and is passed to that handler.
void COVFrameVertList::onHScroll(uint32_t code, int pos, ovui::Window* bar) { COVFrame::onVScroll(code, pos, bar); }

void COVFrameVertList::onDestroy() {
    // Both windows delete themselves when destroyed, so the pointers are dropped beforehand and
    // nothing reaches them during the base class's teardown.
    m_pGrid = nullptr;
    m_pAlphaTabBar = nullptr;
    COVFrame::onDestroy();
}

// --- The attached list ---------------------------------------------------------------------------

int COVFrameVertList::Synchronize(COVFrame* other, int both) {
    // With both set, the work is done only if a refresh or resize has marked it as due; with 0 it
    // is always attempted. The mark is cleared only once the attached grid has been found, so a
    // failed attempt stays due.
    if (both && !m_bSynchronizePending) return 0;
    auto* list = dynamic_cast<COVFrameList*>(other);
    long n = 0;
    if (!list || !m_pBusComp || !m_pGrid || m_pBusComp->GetRowNum(n) != 0) {
        if (m_pBusComp) m_pBusComp->ClearErrorMsg();
        return 0;
    }
    ovui::CDataTbl* attached = list->GetGrid();
    if (!attached) return 0;
    m_bSynchronizePending = 0;
    attached->setColumnFlags(0, attached->columnFlags(0).value_or(0) | COVListGridWnd::kColLocked);
    const int c = m_pGrid->cursorColumn();
    // Each record column here matches two columns in the attached list, which follow its locked
    // column 0. With row number 5 and the cursor in column 2 the leftmost is 2 * (5 - 2) + 1 = 7,
    // so record column 1 covers columns 7 and 8, and record column 2 covers 9 and 10.
    const int leftmost = static_cast<int>(2 * (n - c) + 1);
    const bool failed = attached->setLeftColumn(leftmost) < 0;
    for (int i = 0; i < m_pGrid->columnCount(); ++i) {
        const int w = m_pGrid->columnWidth(i);
        if (i == 0) {
            // The attached list has a row header beside its column 0, so that width is subtracted
            // to make the two grids' record columns start at the same place.
            attached->setColumnWidth(0, w - attached->metrics().rowHeaderWidth);
        } else {
            attached->setColumnWidth(leftmost + 2 * i - 2, w / 2);
            attached->setColumnWidth(leftmost + 2 * i - 1, w / 2);
        }
    }
    // If the list couldn't scroll to the wanted column, its columns from the current left one
    // onwards are set to zero width instead of standing under the wrong records.
    if (failed)
        for (int i = std::max(0, attached->leftColumn()); i < attached->columnCount(); ++i) attached->setColumnWidth(i, 0);
    return 0;
}

// --- Sizing --------------------------------------------------------------------------------------

void COVFrameVertList::SizeToFit(ovui::Size& size, int keep, int toDefinition) {
    const ovui::Size before = clientRect().size();
    COVFrame::SizeToFit(size, keep, toDefinition);
    if (!m_pGrid || !ovui::Window::isWindow(m_pGrid->id()) || before == size) return;
    m_pGrid->modifyStyle(0, ovui::WS_VSCROLL);
    ovui::Rect windowRect, fitted;
    m_pGrid->FitRows(windowRect, fitted);
    m_pGrid->moveWindow(fitted, true);
    // The height the grid gave up when it was fitted to its rows. The scroll bar goes one pixel
    // below the fitted grid, and the tab bar moves by the bar's height less this loss: 200 fitted
    // to 188 with a bar of 16 moves the tabs down by 4.
    const int lost = windowRect.height() - fitted.height();
    const int h = ovui::system().metric(ovui::SM_CYHSCROLL);
    if (ovui::ScrollBar* bar = ScrollBarWindow())
        bar->moveWindow({fitted.left, fitted.bottom + 1, fitted.right - ovui::system().metric(ovui::SM_CXVSCROLL), fitted.bottom + 1 + h}, true);
    if (m_pAlphaTabBar) {
        ovui::Rect r = screenToClient(m_pAlphaTabBar->windowRect());
        r.top += h - lost;
        r.bottom += h - lost;
        m_pAlphaTabBar->moveWindow(r, true);
    }
}

// --- Bookmarks -----------------------------------------------------------------------------------

void COVFrameVertList::CreateBookmark(std::unique_ptr<COVFrameBookmark>& bookmark) {
    // The caller may pass a bookmark it already has. The column count is stored only if that
    // object is of this applet's kind, which makes the cast below valid.
    if (!bookmark) bookmark = std::make_unique<COVFrameVertListBookmark>();
    COVFrame::CreateBookmark(bookmark);
    if (bookmark->IsKindOf(OV_RUNTIME_CLASS(COVFrameVertListBookmark)))
        static_cast<COVFrameVertListBookmark*>(bookmark.get())->m_nRecordColumns = m_nRecordColumns;
}

void COVFrameVertList::GotoBookmark(COVFrameBookmark* bookmark) {
    if (!bookmark || !bookmark->m_bIsActive) return;
    if (bookmark->IsKindOf(OV_RUNTIME_CLASS(COVFrameVertListBookmark))) {
        const uint32_t n = static_cast<COVFrameVertListBookmark*>(bookmark)->m_nRecordColumns;
        if (n != m_nRecordColumns) {
            // The count may come from an archive, where Serialize doesn't check its range, so it
            // is limited here: a stored 0 becomes 1. The refresh must come before the cell is
            // activated below, as it lays the grid out again.
            m_nRecordColumns = std::clamp<uint32_t>(n, 1, kMaxRecordColumns);
            NotifyNewData();
        }
    }
    if (m_pFrameMgr) m_pFrameMgr->FrameHasFocus(this);
    const std::string& name = bookmark->m_strActiveFieldItemName;
    if (name.empty()) return;
    // A form item has its own window to take the focus. A row has only a cell, so it is activated
    // in the cursor's present column; a name that matches no row is ignored.
    if (bookmark->m_nActiveFieldItemType == FIELDITEM_FORM) {
        if (ovui::Window* window = GetFieldItemWnd(name.c_str())) window->setFocus();
    } else if (COVFieldItem* item = GetColumn(name.c_str()); item && m_pGrid) {
        SetCellActive(m_pGrid->cursorColumn(), item->m_nColumn, 0);
    }
}

COVFrameVertListBookmark::COVFrameVertListBookmark() = default;
COVFrameVertListBookmark::~COVFrameVertListBookmark() = default;

void COVFrameVertListBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kBookmarkSchema);
        ar.WriteDWord(m_nRecordColumns);
        ar.WriteDWord(m_nReserved);
        return;
    }
    // The schema word is read only to step past it. Reading must keep the order used in storing:
    // word, column count, reserved value.
    ar.ReadWord();
    const uint32_t n = ar.ReadDWord();
    const uint32_t reserved = ar.ReadDWord();
    // The values are held in locals until the whole read has succeeded, so a short or bad archive
    // leaves the bookmark unchanged.
    if (!ar.ok()) return;
    m_nRecordColumns = n;
    m_nReserved = reserved;
}

std::unique_ptr<COVFrameBookmark> COVFrameVertListBookmark::Clone() const {
    auto copy = std::make_unique<COVFrameVertListBookmark>();
    // The cast picks the assignment that takes a base reference. It is virtual and so runs this
    // class's version, which copies the common part and the column count.
    static_cast<COVFrameBookmark&>(*copy) = *this;
    return copy;
}

COVFrameBookmark& COVFrameVertListBookmark::operator=(const COVFrameBookmark& other) {
    COVFrameBookmark::operator=(other);
    // A bookmark of another kind is accepted, but only its common part is copied and the column
    // count here stays as it was.
    if (other.IsKindOf(OV_RUNTIME_CLASS(COVFrameVertListBookmark))) {
        const auto& mine = static_cast<const COVFrameVertListBookmark&>(other);
        m_nRecordColumns = mine.m_nRecordColumns;
        m_nReserved = mine.m_nReserved;
    }
    return *this;
}

// --- Methods -------------------------------------------------------------------------------------

uint16_t COVFrameVertList::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Method names are compared without regard to case, and 0 is returned once the command has
    // run. A null name or any other method goes to the base class.
    if (name && ov::EqualsNoCase(name, "ColumnsDisplayed")) {
        OnColsDisplayed();
        return 0;
    }
    if (name && ov::EqualsNoCase(name, "SortOrder")) {
        OnSortOrder();
        return 0;
    }
    return COVFrame::DoInvokeMethod(name, args, result);
}
