// The list applet's columns, record buffers and grid: declaration of the columns (from the
// definition or the component's active fields), the grid, its scroll bar and tab bar, the set-up
// from the preferences, the record buffer built from a row, the current-record marker, the fit
// to the applet's size and the work-set size, and the check-box cells it paints itself.
#include "uiframe/applets/frame_list.h"

#include <algorithm>
#include <cstring>

#include "common/bool_value.h"
#include "common/datum.h"
#include "common/string_utils.h"
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/font.h"
#include "platform/ui/grid.h"
#include "platform/ui/painter.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/system.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/alpha_tab_bar.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

OV_IMPLEMENT_DYNCREATE(COVFrameList, COVFrame)

namespace {

// DeclareFrame adds the two bars under these item numbers, and InitializeFrame tells them apart by
// the same numbers when it creates the windows.
constexpr int kTabBarItem = 1, kScrollBarItem = 26;
constexpr uint16_t kMsgListNotCreated = 21483;
constexpr uint16_t kTabLetters = 20514, kTabLabels = 20516;
constexpr uint16_t kPositionCurrency = 25645, kExchangeDate = 25773;
constexpr unsigned kFirstTabId = 11000, kLastTabId = 11099, kAllTabId = 11350;
constexpr const char* kButtonIcons = "Button Icons";
constexpr const char* kGridControl = "List";
const ovui::Color kQueryEmptyGrey = ovui::Color::rgb(192, 192, 192);

ovui::Rect GridRect(const OVRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The types whose display text the columns cache for the current row.
bool CachesDisplay(int type) {
    // Combo boxes and radio items are missing here on purpose of the caller: ChangeCurrentRecord
    // tests for those two types itself before it asks this function.
    switch (type) {
    case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_DETAIL: case OV_FIELD_TEXTBOX: case OV_FIELD_MULTILINE:
    case OV_ITEM_MULTIVALUE: case OV_ITEM_NUMBER: case OV_ITEM_PICKLIST: case OV_ITEM_TIME:
        return true;
    default:
        return false;
    }
}

COVPrfVelmor* ListPrefs(COVFrameMgr* mgr) { return mgr ? mgr->GetPrefs() : nullptr; }

// Without preferences the fallback stands in, so callers can pass a colour they have already
// looked up and so chain one default to another.
ovui::Color ListPref(COVPrfVelmor* prefs, COLORREF (COVPrfVelmor::*get)(int), ovui::Color fallback) {
    return prefs ? ovui::Color{(prefs->*get)(0)} : fallback;
}

}  // namespace

COVFrameList::COVFrameList() = default;

// The row header item and the spare item never enter m_columns, so RemoveColumnAll would not free
// them and they are deleted here. Clearing m_pGrid before the columns go keeps the later steps
// away from the window.
COVFrameList::~COVFrameList() {
    delete m_pRowHeaderItem;
    m_pRowHeaderItem = nullptr;
    delete m_pSpareItem;
    m_pSpareItem = nullptr;
    // The grid window goes with the applet's windows; the object is not touched afterwards.
    m_pGrid = nullptr;
    RemoveColumnAll();
    if (m_pFrameMgr) m_pFrameMgr->UnregisterForIdle(this);
}

// --- Columns -------------------------------------------------------------------------------------

void COVFrameList::GetDefaultFields(CStringArray& names) {
    names.clear();
    if (m_pBusComp) m_pBusComp->GetActiveFieldArray(names);
}

void COVFrameList::InsertColumnAt(unsigned index, COVUdfField* def) {
    // An index past the end becomes an append: with 3 columns, index 9 is taken as 3.
    index = std::min<unsigned>(index, static_cast<unsigned>(m_columns.size()));
    auto* column = new COVFieldItem(this, def, FIELDITEM_LIST);
    // A column whose definition names no kind shows and edits text.
    if (column->m_nItemType == OV_FIELD_OTHER) {
        column->m_nItemType = OV_FIELD_TEXTBOX;
        // The attributes are loaded again because the item type has just changed to a text box.
        if (column->m_bTypeByField) column->LoadBCFieldAttrs();
    }
    // The definition's width is in pixels; the width in characters serves when it is 0.
    column->m_nDefWidth = kDefaultChars;
    m_columns.insert(m_columns.begin() + index, column);
    // The columns from the insertion point on have moved one place, and m_nColumn must equal the
    // place in m_columns because the grid is addressed by it.
    for (size_t i = index; i < m_columns.size(); ++i) m_columns[i]->m_nColumn = static_cast<int>(i);
    // When two columns show the same field, the one inserted last holds the map entry. The code
    // that erases entries therefore checks that the entry is really its own column's.
    if (!column->m_strFieldName.empty()) m_columnMap[column->m_strFieldName] = column;
    // Before the grid is ready the column is only recorded; ReInitializeFrame later gives the grid
    // its column count and configures the whole list.
    if (m_bLiveColumns && m_bGridReady && m_pGrid) {
        m_pGrid->setPointer(static_cast<int>(index), ovui::CDataTbl::LastRow);
        if (static_cast<int>(index) >= m_pGrid->columnCount()) m_pGrid->setPointer(ovui::CDataTbl::AppendColumn, ovui::CDataTbl::LastRow);
        m_pGrid->insertColumn();
        ConfigureColumn(column);
        // An appended column has no slot yet, so ConfigureColumn leaves the buffers alone and this
        // call lays them out for the new set of columns.
        AllocateBuffers();
    }
}

void COVFrameList::RemoveColumnAt(unsigned index, unsigned count) {
    if (index >= m_columns.size()) return;
    // The range is cut at the last column: with 4 columns, index 2 and count 3 give an end of 4,
    // and columns 3 and 2 are removed.
    const unsigned end = std::min<unsigned>(index + count, static_cast<unsigned>(m_columns.size()));
    // The walk goes from the back so that erasing a column does not shift the ones still to be
    // visited.
    for (unsigned i = end; i-- > index;) {
        COVFieldItem* column = m_columns[i];
        // The active column lets go first; one that refuses stays.
        if (column == m_pActiveItem && !SetFieldActive(nullptr)) continue;
        m_nRecordLength -= SlotLength(*column);
        if (m_bLiveColumns && m_bGridReady && m_pGrid) {
            // The grid column is deleted by its place in m_columns, so the grid and the vector
            // must hold the columns in the same order at this point.
            m_pGrid->setPointer(static_cast<int>(i), ovui::CDataTbl::LastRow);
            m_pGrid->deleteColumn();
            const int cursor = m_pGrid->cursorColumn();
            // A cursor at or to the right of the removed place goes one column left, from 4 to 3
            // when column 2 is deleted; a cursor in column 0 stays.
            if (cursor > 0 && cursor >= static_cast<int>(i)) m_pGrid->moveCursor(cursor - 1, m_pGrid->cursorRow());
        }
        auto it = m_columnMap.find(column->m_strFieldName);
        // The entry goes only if it points to this column, since another column of the same field
        // may have taken it over.
        if (it != m_columnMap.end() && it->second == column) m_columnMap.erase(it);
        m_columns.erase(m_columns.begin() + i);
        delete column;
    }
    // Renumbering waits until the loop is over, because a column that refused to let go may remain
    // in the middle of the range.
    for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i]->m_nColumn = static_cast<int>(i);
    if (m_bLiveColumns && m_bGridReady) AllocateBuffers();
}

// Unlike RemoveColumnAt, this does not ask the active column to let go and leaves the grid and the
// slots as they are. The active pointer is tested before the deletes, because IsOnColumn needs the
// columns still in the vector and the pointer would otherwise dangle.
void COVFrameList::RemoveColumnAll() {
    if (m_pActiveItem && IsOnColumn(m_pActiveItem)) m_pActiveItem = nullptr;
    for (COVFieldItem* column : m_columns) delete column;
    m_columns.clear();
    m_columnMap.clear();
}

COVFieldItem* COVFrameList::GetColumn(const char* field) const {
    if (!field) return nullptr;
    auto it = m_columnMap.find(field);
    return it == m_columnMap.end() ? nullptr : it->second;
}

// An index beyond the columns yields the spare item, so a notification for a place without a
// column still gets an item once DeclareFrame has created it.
COVFieldItem* COVFrameList::GetNotifyColumn(uint16_t column) const {
    if (column == kRowHeaderColumn) return m_pRowHeaderItem;
    return column < m_columns.size() ? m_columns[column] : m_pSpareItem;
}

void COVFrameList::RemapColumn(COVFieldItem* column, const char* field) {
    if (!column || !field || !m_pBusComp) return;
    // The old entry must go before m_strFieldName changes, because the old name is the key it is
    // found by.
    auto it = m_columnMap.find(column->m_strFieldName);
    if (it != m_columnMap.end() && it->second == column) m_columnMap.erase(it);
    column->m_strFieldName = field;
    m_columnMap[column->m_strFieldName] = column;
    // A failed activation is reported, but the column keeps the new field name and its attributes
    // are still loaded from it.
    if (m_pBusComp->ActivateField(field, column->m_strCaption, column->m_strDisplayFormat) != 0 && m_pFrameMgr)
        m_pFrameMgr->ProcessError(m_pBusComp);
    column->LoadBCFieldAttrs();
}

// The pointer is compared and not followed, so an item that is not a column simply gives false.
bool COVFrameList::IsOnColumn(const COVFieldItem* item) const {
    return item && std::find(m_columns.begin(), m_columns.end(), item) != m_columns.end();
}

void COVFrameList::AddDefaultColumns(int chars, bool editorByField) {
    CStringArray names;
    GetDefaultFields(names);
    // The map is sized for about a fifth more than the names: 10 fields ask for a prime near 10 *
    // 12 / 10 + 1 = 13.
    m_columnMap.reserve(GetNearPrime(static_cast<unsigned>(names.size() * 12 / 10 + 1)));
    for (const std::string& name : names) {
        COVField* field = nullptr;
        // A field that fails validation is left out and its error message cleared, so one bad name
        // neither stops the others nor leaves an error behind.
        if (!m_pBusComp || m_pBusComp->ValidateFieldDef(name, field) != 0 || !field) {
            if (m_pBusComp) m_pBusComp->ClearErrorMsg();
            continue;
        }
        auto def = std::make_unique<COVUdfField>();
        def->m_name = name;
        def->m_fieldName = name;
        def->m_caption = field->GetDisplayName();
        def->m_readOnly = field->IsReadOnly();
        def->m_type = OV_FIELD_TEXTBOX;
        def->m_popupEditor = editorByField ? 1 : 0;
        // With the editor chosen by field, notes and texts longer than 99 get the multi-line type;
        // a length of exactly 99 stays a text box.
        if (editorByField && (field->GetDataType() == DTYPE_NOTE || field->GetTextLength() > 99)) def->m_type = OV_FIELD_MULTILINE;
        // A pixel width of 0 makes ConfigureColumn use the width in characters, which is how a
        // caller's chars takes effect.
        def->m_width = chars > 0 ? 0 : kDefaultPixels;
        AddColumn(def.get());
        // This has to follow AddColumn, since InsertColumnAt sets m_nDefWidth to kDefaultChars. It
        // relies on the new column being the last one.
        m_columns.back()->m_nDefWidth = chars > 0 ? chars : kDefaultChars;
        // The column was built from this definition's address, so ownership moves to m_defaultDefs
        // and the definition outlives the loop.
        m_defaultDefs.push_back(std::move(def));
    }
    m_bDefaultColumns = 1;
}

// --- Declaration and initialisation ----------------------------------------------------------------

int COVFrameList::DeclareFrame(COVUdfFrame* def) {
    if (!COVFrame::DeclareFrame(def) || !m_pBusComp) return 0;
    if (def->m_listColumns.empty()) {
        AddDefaultColumns(0, false);
    } else {
        m_columnMap.reserve(GetNearPrime(static_cast<unsigned>(def->m_listColumns.size() * 12 / 10 + 1)));
        // Either the product configuration or the definition's own user property turns
        // multi-currency on; the property must be exactly "Y".
        const bool multiCurrency = (m_pFrameMgr && m_pFrameMgr->m_pProductConfig && m_pFrameMgr->m_pProductConfig->m_bMultiCurrency) ||
                                   [&] {
                                       auto prop = def->m_userProps.find("MultiCurrency");
                                       return prop != def->m_userProps.end() && prop->second == "Y";
                                   }();
        const std::string& position = GetLocalString(kPositionCurrency);
        const std::string& exchange = GetLocalString(kExchangeDate);
        for (const auto& column : def->m_listColumns) {
            const std::string& field = column->m_fieldName;
            // The match is on part of the field name. The tests for an empty string matter,
            // because an empty text is found in every name and would drop all the columns when
            // multi-currency is off.
            const bool currencyOnly = (!position.empty() && field.find(position) != std::string::npos) ||
                                      (!exchange.empty() && field.find(exchange) != std::string::npos);
            if (currencyOnly && !multiCurrency) continue;
            AddColumn(column.get());
        }
    }
    // The applet base found no hot field among its controls: the columns hold them.
    RebindDrillDowns(def, m_columns);
    // These two items have no definition and stay outside m_columns: GetNotifyColumn hands them
    // out for the row header and for places without a column. The destructor owns them.
    m_pRowHeaderItem = new COVFieldItem(this, nullptr, FIELDITEM_LIST);
    m_pSpareItem = new COVFieldItem(this, nullptr, FIELDITEM_LIST);
    // The bars are added after the base has declared its items. InitializeFrame takes the items in
    // order and fails on a bar that comes before the grid.
    m_pScrollBarItem = AddBarItem(kScrollBarItem, "List Scroll Bar");
    if (!def->m_alphaTabField.empty()) AddBarItem(kTabBarItem, "List Alpha Tab");
    m_bMultiLineRows = def->m_multiLineRows;
    m_bTotalsAvailable = def->m_totalsAllowed;
    m_bTotalsShown = def->m_showTotals;
    if (COVPrfVelmor* prefs = ListPrefs(m_pFrameMgr)) m_bkColor = ovui::Color{prefs->GetFrameOtherBkColor(0)};
    return 1;
}

// Index 0 gives 2, index 2 half the text height and any other index a third, rounded up. A height
// of 16 gives 8 for index 2 and 5 for index 1. A result below 2 is raised to 2.
int COVFrameList::RowSpacing(int spacingIndex, int textHeight) {
    int spacing = spacingIndex == 0 ? 2 : spacingIndex == 2 ? (textHeight + 1) / 2 : (textHeight + 1) / 3;
    return spacing <= 1 ? 2 : spacing;
}

int COVFrameList::TextHeight() const {
    const ovui::Font* font = m_pFrameMgr ? m_pFrameMgr->GetDataFont(m_pFrameMgr->GetFontSizeIndex()) : nullptr;
    // The height falls back to 16 when there is no frame manager or no data font.
    return font ? font->textExtent("Ay").cy : 16;
}

int COVFrameList::InitializeFrame() {
    ovui::Window::clearFocus();
    auto fail = [&](const std::string& name) {
        if (m_pFrameMgr) m_pFrameMgr->SetErrorMsg(kMsgListNotCreated, name.c_str());
        return 0;
    };
    // The grid's item must come before those of the tab bar and the scroll bar, which take their
    // rectangles from m_gridFull and fail the applet when there is no grid.
    for (COVFieldItem* item : m_fieldItems) {
        if (item->m_nItemType == OV_FIELD_LIST) {
            // The first list item creates the grid; a further one is skipped, so m_pGrid and
            // m_nGridId keep referring to the same window.
            if (m_pGrid) continue;
            auto* grid = new ovui::CDataTbl;
            grid->setAutoDelete(true);
            m_gridFull = GridRect(item->m_rect);
            if (!grid->create(ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_TABSTOP, m_gridFull, this, item->m_nControlId)) {
                delete grid;
                return fail(kGridControl);
            }
            m_pGrid = grid;
            m_nGridId = item->m_nControlId;
        } else if (item->m_nItemType == kTabBarItem) {
            if (!m_pGrid) return fail(kGridControl);
            // The bar is given the address of m_bkColor and not its value, so the member has to
            // stay in place as long as the bar may read it.
            auto* bar = new COVAlphaTabBar(m_pFrameMgr, &m_bkColor, kFirstTabId, kLastTabId, kAllTabId);
            // Auto-delete is off until the tabs exist, so a failed creation is cleaned up by the
            // delete below; afterwards the object goes with its window.
            bar->setAutoDelete(false);
            // The bar starts over the lowest kTabBarHeight pixels of the grid; PlaceGrid later
            // shrinks the grid and moves the bar beneath it.
            const ovui::Rect r{m_gridFull.left, m_gridFull.bottom - kTabBarHeight, m_gridFull.right, m_gridFull.bottom};
            if (!bar->CreateTabs(kTabLetters, kTabLabels, ovui::WS_CHILD | ovui::WS_VISIBLE, r, this, item->m_nControlId)) {
                delete bar;
                return fail(item->m_strControlName);
            }
            bar->setAutoDelete(true);
            if (m_pFrameMgr) bar->SetFont(m_pFrameMgr->GetFont(1, 0));
            m_pAlphaTabBar = bar;
            item->m_rect = {r.left, r.top, r.right, r.bottom};
        } else if (item->m_nItemType == kScrollBarItem) {
            if (!m_pGrid) return fail(kGridControl);
            auto* bar = new ovui::ScrollBar;
            bar->setAutoDelete(true);
            const int w = ovui::system().metric(ovui::SM_CXVSCROLL);
            const ovui::Rect r{m_gridFull.right - w, m_gridFull.top, m_gridFull.right, m_gridFull.bottom};
            if (!bar->create(ovui::SBS_VERT | ovui::WS_CHILD | ovui::WS_VISIBLE, r, this, item->m_nControlId)) {
                delete bar;
                return fail(item->m_strControlName);
            }
            item->m_rect = {r.left, r.top, r.right, r.bottom};
        }
    }
    // This catches a definition without a list item, where the loop ends without having failed.
    if (!m_pGrid) return fail(kGridControl);
    COVPrfVelmor* prefs = ListPrefs(m_pFrameMgr);
    m_pGrid->setRowSpacing(RowSpacing(prefs ? prefs->GetListSpacingIndex() : 1, TextHeight()), 2, 4);
    if (prefs && prefs->GetActiveLists() && m_pFrameMgr) m_pFrameMgr->RegisterForIdle(this);
    // The columns and colours are set before the base initialises, and the grid is placed last,
    // when the column widths can decide whether scroll arrows are needed.
    ReInitializeFrame();
    if (!COVFrame::InitializeFrame()) return 0;
    PlaceGrid();
    return 1;
}

// Creates no windows, so it can run again on an existing grid to take over changed preferences and
// columns.
void COVFrameList::ReInitializeFrame() {
    if (!m_pGrid) return;
    COVPrfVelmor* prefs = ListPrefs(m_pFrameMgr);
    if (prefs) m_bHyperLinks = prefs->GetListHyperLinks();
    ovui::GridStyle style = m_pGrid->gridStyle();
    // Without preferences the grid lines are shown, while cell tracking and the 3-D look stay off.
    style.activeCellTracking = prefs && prefs->GetActiveLists();
    style.horizontalLines = !prefs || prefs->GetHorizontalListGrid();
    style.verticalLines = !prefs || prefs->GetVerticalListGrid();
    style.look3d = prefs && prefs->GetList3DStyle();
    style.columnDragging = CanRearrangeCols() != 0;
    style.multiLineRows = m_bMultiLineRows != 0;
    m_pGrid->setGridStyle(style);
    // Columns inserted before the grid was ready reach it here for the first time.
    m_pGrid->setColumnCount(static_cast<int>(m_columns.size()));

    const ovui::Color back = ListPref(prefs, &COVPrfVelmor::GetListBackColor, ovui::Color::rgb(255, 255, 255));
    // The fallbacks build on each other: without preferences the alternate rows take the plain
    // background, and the title text and the chevron take the list's text colour.
    const ovui::Color alt = ListPref(prefs, &COVPrfVelmor::GetListAltBackColor, back);
    const ovui::Color text = ListPref(prefs, &COVPrfVelmor::GetListTextColor, ovui::Color::rgb(0, 0, 0));
    const ovui::Color title = ListPref(prefs, &COVPrfVelmor::GetListTitleColor, ovui::Color::rgb(192, 192, 192));
    const ovui::Color titleText = ListPref(prefs, &COVPrfVelmor::GetListTitleTextColor, text);
    const ovui::Color selection = ListPref(prefs, &COVPrfVelmor::GetRowSelectionColor, ovui::Color::rgb(0, 0, 128));
    const ovui::Color chevron = ListPref(prefs, &COVPrfVelmor::GetListChevronColor, text);
    m_pGrid->setGridColors({back, text, selection, text, alt});
    m_pGrid->setTitleColors({title, titleText, title, titleText, title});
    if (style.look3d) {
        const ovui::Color face = ListPref(prefs, &COVPrfVelmor::GetFrameButtonFaceColor, title);
        const ovui::Color faceText = ListPref(prefs, &COVPrfVelmor::GetFrameButtonTextColor, text);
        m_pGrid->setColumnColors(kRowHeaderColumn, {face, faceText, title, chevron, face});
    } else {
        m_pGrid->setColumnColors(kRowHeaderColumn, {back, text, title, chevron, alt});
    }
    m_pGrid->setAlternatingRows(prefs && prefs->GetListAlternatingBks());

    // The grid stays hidden until the columns and buffers agree again, so half-configured columns
    // are not shown.
    m_pGrid->show(ovui::SW_HIDE);
    ApplySavedProfile();
    // Emptying the slots keeps ConfigureColumn from laying out the buffers once per column in the
    // loop below; the single AllocateBuffers after it does the work.
    ResetBuffers();
    // A drill-down is numbered by the column of its hot item, or -1 without one. The number is a
    // copy, taken here after the saved profile has been applied.
    for (COVDrillDownField* drillDown : m_drillDowns)
        drillDown->m_nSequence = drillDown->m_pHotItem ? drillDown->m_pHotItem->m_nColumn : -1;
    for (COVFieldItem* column : m_columns) ConfigureColumn(column);
    AllocateBuffers();
    m_pGrid->show(ovui::SW_SHOW);
    if (m_pFrameMgr)
        if (const ovui::Font* font = m_pFrameMgr->GetFont(m_pFrameMgr->GetFontSizeIndex(), 0)) m_pGrid->setTitleFont(*font);
    FitColumns();
    m_pGrid->setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    // From here on InsertColumnAt and RemoveColumnAt may change the grid directly, provided the
    // columns are live; set earlier, it would let them touch a grid that is not yet configured.
    m_bGridReady = 1;
}

int COVFrameList::SlotLength(const COVFieldItem& column) const {
    // The field's length is capped at kMaxLength, but for a query a bound column gets at least
    // kQueryLength, since a criterion may be longer than the value. The extra byte holds the
    // terminating zero, so a length of 30 takes 31 bytes outside query mode.
    int length = std::min(column.m_nMaxLength, kMaxLength);
    if (m_bQueryColumns) length = column.m_strFieldName.empty() ? kUnboundQueryLength : std::max(length, kQueryLength);
    return length + 1;
}

void COVFrameList::ResetBuffers() {
    m_nRecordLength = 3;
    m_nLargestSlot = 0;
    m_slots.clear();
}

// The slots lie end to end from offset 0, and the record is 3 bytes longer than their sum. Lengths
// of 30 and 10 outside query mode give slots {0, 31} and {31, 11} and a record of 45 bytes. The
// record and total buffers are zeroed, so their contents must be built again afterwards.
void COVFrameList::AllocateBuffers() {
    m_slots.assign(m_columns.size(), {});
    int offset = 0;
    m_nLargestSlot = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int size = SlotLength(*m_columns[i]);
        m_slots[i] = {offset, size};
        offset += size;
        m_nLargestSlot = std::max(m_nLargestSlot, size);
    }
    m_nRecordLength = 3 + offset;
    m_recordBuffer.assign(static_cast<size_t>(m_nRecordLength), 0);
    m_totalBuffer.assign(static_cast<size_t>(m_nRecordLength), 0);
    // A list without columns still gets a buffer of one byte.
    m_cellBuffer.assign(static_cast<size_t>(std::max(1, m_nLargestSlot)), 0);
}

// Brings one grid column in line with its item. m_nColumn must be current, because it is the only
// link between the two; the width, font, colours and state are all set through it.
void COVFrameList::ConfigureColumn(COVFieldItem* column) {
    if (!m_pGrid || !column) return;
    const int i = column->m_nColumn;
    const bool rtl = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft;
    const bool query = m_bQueryColumns != 0;
    // Links are switched off in query mode, where the cell has to take a typed criterion.
    const bool link = column->m_bDrillDown && m_bHyperLinks && !query;
    const bool check = column->m_nItemType == OV_FIELD_CHECKBOX;
    // Width: the pixel width, else the characters at 4.5 pixels each.
    m_pGrid->setColumnWidth(i, column->m_nWidth ? column->m_nWidth : column->m_nDefWidth * 45 / 10);
    ovui::ColumnFormat format;
    // Justification 1 is centred and 2 is right; any other value follows the reading direction.
    format.justify = column->m_nJustification == 1   ? ovui::Justify::Center
                     : column->m_nJustification == 2 ? ovui::Justify::Right
                     : rtl                            ? ovui::Justify::Right
                                                      : ovui::Justify::Left;
    format.text = column->m_strDisplayFormat;
    m_pGrid->setColumnFormat(i, format);
    const int room = m_pGrid->clientRect().width() - m_pGrid->metrics().rowHeaderWidth;
    // A column wider than the room beside the row header is cut and the result kept as its pixel
    // width. With a client width of 400 and a header of 20, a width of 500 becomes 379. A room of
    // 1 or less, as before the grid has a size, changes nothing.
    if (room > 1 && m_pGrid->columnWidth(i) > room) {
        m_pGrid->setColumnWidth(i, room - 1);
        column->m_nWidth = m_pGrid->columnWidth(i);
    }
    if (m_pFrameMgr)
        if (const ovui::Font* data = m_pFrameMgr->GetDataFont(m_pFrameMgr->GetFontSizeIndex())) {
            // The font is copied and set whether or not the column is a link, so a column that
            // stops being one loses its underline.
            ovui::FontSpec spec = data->spec();
            spec.underline = link;
            m_pGrid->setColumnFont(i, ovui::Font(spec));
        }
    m_pGrid->setColumnCursors(i, check ? ovui::GridCursor::own() : ovui::GridCursor::iBeam(),
                              link ? ovui::GridCursor::resource(ovui::kLinkCursorId) : ovui::GridCursor::own());
    ovui::ColumnState state;
    state.hidden = column->m_bHidden != 0;
    // A check box is not edited as text. In query mode the other columns are all editable, even
    // those that are read-only for data.
    const bool editable = !check && (query || column->m_bEditable);
    state.editable = editable;
    state.readOnly = !editable;
    state.checkBox = check;
    state.multiLineEdit = column->m_nItemType == OV_FIELD_MULTILINE;
    state.multiValue = column->m_nItemType == OV_ITEM_MULTIVALUE;
    m_pGrid->setColumnState(i, state);
    // A check-box column with a default text gets an empty title, because OnPaintLate draws the
    // picture of that name in the title cell.
    m_pGrid->setColumnTitle(i, check && !column->m_strDefText.empty() ? std::string() : column->m_strCaption);
    COVPrfVelmor* prefs = ListPrefs(m_pFrameMgr);
    const ovui::Color back = ListPref(prefs, &COVPrfVelmor::GetListBackColor, ovui::Color::rgb(255, 255, 255));
    const ovui::Color text = link ? ListPref(prefs, &COVPrfVelmor::GetHyperLinkColor, ovui::Color::rgb(0, 0, 255))
                                  : ListPref(prefs, &COVPrfVelmor::GetListTextColor, ovui::Color::rgb(0, 0, 0));
    const bool multi = m_pBusComp && m_pBusComp->IsInMultiSelMode();
    const ovui::Color selection = multi ? ListPref(prefs, &COVPrfVelmor::GetMultiRowSelectionColor, ovui::Color::rgb(0, 0, 128))
                                        : ListPref(prefs, &COVPrfVelmor::GetRowSelectionColor, ovui::Color::rgb(0, 0, 128));
    m_pGrid->setColumnColors(i, {back, text, selection, text, ListPref(prefs, &COVPrfVelmor::GetListAltBackColor, back)});
    m_pGrid->setColumnDataLength(i, SlotLength(*column));
    // The slot length may have changed, which shifts the slots behind it, so the whole layout is
    // redone. This also clears the record buffer. Without a slot for the column the caller lays
    // out the buffers itself.
    if (static_cast<size_t>(i) < m_slots.size()) AllocateBuffers();
}

void COVFrameList::SetHyperLinks(int on) {
    // The flag is set first because ConfigureColumn reads it; columns without a drill-down look
    // the same either way and are passed over.
    m_bHyperLinks = on;
    for (COVFieldItem* column : m_columns)
        if (column->m_bDrillDown) ConfigureColumn(column);
}

// --- Record buffers --------------------------------------------------------------------------------

std::string COVFrameList::CutToSlot(const std::string& text, int slot) {
    // Text after an embedded zero is dropped, since BufferTexts stops reading a slot at the first
    // zero anyway.
    const size_t nul = text.find('\0');
    const std::string_view whole(text.data(), nul == std::string::npos ? text.size() : nul);
    // One byte is kept for the terminating zero, and a slot of 0 or 1 has no room for text.
    const size_t room = slot > 1 ? static_cast<size_t>(slot - 1) : 0;
    size_t end = 0;
    // The text is cut between whole characters. Three characters of two bytes each in a slot of 6
    // leave room for 5 bytes: the ends 2 and 4 fit, 6 does not, and 4 bytes are kept.
    while (end < whole.size()) {
        const size_t next = ov::NextChar(whole, end);
        if (next > room) break;
        end = next;
    }
    return std::string(whole.substr(0, end));
}

void COVFrameList::PutInSlot(size_t column, const std::string& text) {
    if (column >= m_slots.size()) return;
    const Slot& slot = m_slots[column];
    const std::string cut = CutToSlot(text, slot.size);
    // Clearing the whole slot first removes the tail of a longer earlier text and supplies the
    // terminating zero, which the copy does not write.
    std::memset(m_recordBuffer.data() + slot.offset, 0, static_cast<size_t>(slot.size));
    std::memcpy(m_recordBuffer.data() + slot.offset, cut.data(), cut.size());
}

std::vector<std::string> COVFrameList::BufferTexts(const std::vector<char>& buffer) const {
    std::vector<std::string> texts;
    texts.reserve(m_slots.size());
    for (const Slot& slot : m_slots) {
        // A slot that does not fit the buffer yields an empty text instead of being skipped, so
        // the position in the result still matches the column.
        if (static_cast<size_t>(slot.offset + slot.size) > buffer.size()) {
            texts.emplace_back();
            continue;
        }
        const char* start = buffer.data() + slot.offset;
        texts.emplace_back(start, strnlen(start, static_cast<size_t>(slot.size)));
    }
    return texts;
}

std::vector<std::string> COVFrameList::GetRecordTexts() const { return BufferTexts(m_recordBuffer); }

void COVFrameList::BuildDataTableRecord(int fromWorkSet) {
    // The counts differ when columns were added or removed without a live grid; the layout is then
    // brought up to date before a value is written.
    if (m_slots.size() != m_columns.size()) AllocateBuffers();
    std::fill(m_recordBuffer.begin(), m_recordBuffer.end(), 0);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        COVFieldItem* column = m_columns[i];
        std::string text;
        FieldValue(column, text, fromWorkSet);
        // A check box keeps its raw value, because OnPaintCell turns the cell's text into a yes or
        // no itself.
        if (!text.empty() && column->m_nItemType != OV_FIELD_CHECKBOX) column->ToDisplay(text, fromWorkSet);
        PutInSlot(i, text);
    }
}

std::string COVFrameList::CellText(int column, int row) const {
    std::string text;
    if (!m_pGrid) return text;
    // The grid's pointer is shared state: it is put back after the read, so a caller that has set
    // it for its own work does not find it moved.
    const int oldColumn = m_pGrid->pointerColumn(), oldRow = m_pGrid->pointerRow();
    m_pGrid->setPointer(column, row);
    m_pGrid->cellText(text);
    m_pGrid->setPointer(oldColumn, oldRow);
    return text;
}

// --- The current-record marker ---------------------------------------------------------------------

bool COVFrameList::CursorOnCurrentRecord() const {
    // With nothing to compare, in a query or in an empty list, the cursor counts as being on the
    // current record.
    if (!m_pBusComp || !m_pGrid || m_pBusComp->IsInQueryState() || DataRows() == 0) return true;
    uint16_t active = kNoRow;
    // An unknown active row also counts as a match, and the error is cleared so that a mere
    // question leaves no message behind.
    if (m_pBusComp->GetActiveRow(m_nRegistration, active) != 0 || active == kNoRow) {
        m_pBusComp->ClearErrorMsg();
        return true;
    }
    return m_pGrid->cursorRow() == active;
}

void COVFrameList::ChangeCurrentRecord(uint16_t row) {
    if (!m_pGrid) return;
    // Only the header cells of the old and the new row are repainted, as the marker is drawn
    // there; kNoRow stands for no marker on either side.
    if (row != m_nCurrentRecordRow) {
        if (m_nCurrentRecordRow != kNoRow) m_pGrid->repaintCell(kRowHeaderColumn, m_nCurrentRecordRow);
        if (row != kNoRow) m_pGrid->repaintCell(kRowHeaderColumn, row);
        m_nCurrentRecordRow = row;
    }
    // When there is no such row the cached display values stay as they were. When there is one
    // they are read again even if the marker has not moved, because the row's contents may have
    // changed.
    if (row == kNoRow || row >= m_pGrid->rowCount()) return;
    for (COVFieldItem* column : m_columns) {
        const int type = column->m_nItemType;
        if (type == OV_FIELD_COMBOBOX || type == OV_ITEM_RADIO || CachesDisplay(type))
            column->m_strDisplayValue = CellText(column->m_nColumn, row);
    }
}

// --- Fitting and the work set ----------------------------------------------------------------------

void COVFrameList::LayoutGridParts(const ovui::Rect& full) {
    // Divides the full rectangle among the grid, the scroll bar and the tab bar. A bar that does
    // not exist takes no room, and for right-to-left text the scroll bar goes to the left.
    if (!m_pGrid) return;
    const bool rtl = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft;
    ovui::ScrollBar* bar = ScrollBarWindow();
    const int barWidth = bar ? ovui::system().metric(ovui::SM_CXVSCROLL) : 0;
    const int tab = m_pAlphaTabBar ? kTabBarHeight : 0;
    ovui::Rect grid{full.left, full.top, full.right, full.bottom - tab};
    if (rtl)
        grid.left += barWidth;
    else
        grid.right -= barWidth;
    // Whole rows: what is left below the last row goes to the tab bar's side.
    const ovui::GridMetrics m = m_pGrid->metrics();
    const int arrows = m_pGrid->scrollArrowsEnabled() ? ovui::system().metric(ovui::SM_CYHSCROLL) : 0;
    const int rowHeight = m.rowHeight * (m_bMultiLineRows && ListPrefs(m_pFrameMgr) ? std::max(1, ListPrefs(m_pFrameMgr)->GetTextLinesPerRow()) : 1);
    // This is the height in pixels left for rows, not their number. A grid of 300 with a title of
    // 20, arrows of 16 and rows of 18 leaves 264; the remainder of 12 is taken off the bottom, so
    // that 14 whole rows show.
    const int rows = grid.height() - m.titleHeight - arrows;
    if (rowHeight > 0 && rows > 0) grid.bottom -= rows % rowHeight;
    m_pGrid->moveWindow(grid, true);
    // SizeToFit compares with this rectangle to see whether the base has moved the grid since.
    m_gridPlaced = grid;
    if (bar) {
        const int below = ovui::system().metric(ovui::SM_CYHSCROLL);
        // The bar ends above the strip as high as a horizontal scroll bar; the maximum keeps a
        // very low grid from giving it a negative height.
        const ovui::Rect r = rtl ? ovui::Rect{grid.left - barWidth, grid.top, grid.left, std::max(grid.top, grid.bottom - below)}
                                 : ovui::Rect{grid.right, grid.top, grid.right + barWidth, std::max(grid.top, grid.bottom - below)};
        bar->moveWindow(r, true);
    }
    if (m_pAlphaTabBar) m_pAlphaTabBar->moveWindow({full.left, grid.bottom, full.right, grid.bottom + kTabBarHeight}, true);
}

void COVFrameList::FitColumns() {
    if (!m_pGrid) return;
    const int client = m_pGrid->clientRect().width();
    const int room = client - m_pGrid->metrics().rowHeaderWidth;
    int total = 0;
    // The total counts visible columns only, while the width limit is applied to hidden ones as
    // well, so they fit when they are shown again.
    for (COVFieldItem* column : m_columns) {
        const int i = column->m_nColumn;
        if (room > 1 && m_pGrid->columnWidth(i) > room) {
            m_pGrid->setColumnWidth(i, room - 1);
            column->m_nWidth = m_pGrid->columnWidth(i);
        }
        if (!column->m_bHidden) total += m_pGrid->columnWidth(i);
    }
    // The arrows come on from 4 pixels below the client width: at 400, a total of 396 turns them
    // on and 395 does not. A single column never needs them, as it has been cut to the room above.
    m_pGrid->enableScrollArrows(m_columns.size() >= 2 && total >= client - 4);
}

void COVFrameList::SizeToFit(ovui::Size& size, int keep, int toDefinition) {
    COVFrame::SizeToFit(size, keep, toDefinition);
    if (!m_pGrid || !ovui::Window::isWindow(m_pGrid->id())) return;
    // The applet base placed the grid over its whole item when the size changed.
    const ovui::Rect now = screenToClient(m_pGrid->windowRect());
    // If the base left the grid alone, its rectangle is the one already reduced for the bars.
    // Taking that as the full area would shrink the grid again at each call.
    if (now == m_gridPlaced) return;
    m_gridFull = now;
    PlaceGrid();
}

void COVFrameList::PlaceGrid() {
    // The columns fit the grid's width, and the scroll arrows they ask for take from its height.
    LayoutGridParts(m_gridFull);
    const bool arrows = m_pGrid->scrollArrowsEnabled();
    FitColumns();
    // A second layout is needed only when the arrows have changed, because the first one reckoned
    // the whole rows with the old state.
    if (arrows != m_pGrid->scrollArrowsEnabled()) LayoutGridParts(m_gridFull);
}

void COVFrameList::CalculateAndSetWorkSetSize() {
    if (!m_pGrid || !m_pBusComp) return;
    const ovui::GridMetrics m = m_pGrid->metrics();
    const int arrows = m_pGrid->scrollArrowsEnabled() ? ovui::system().metric(ovui::SM_CYHSCROLL) : 0;
    COVPrfVelmor* prefs = ListPrefs(m_pFrameMgr);
    const int rowHeight = m.rowHeight * (m_bMultiLineRows && prefs ? std::max(1, prefs->GetTextLinesPerRow()) : 1);
    // A client height of 300 with a title of 20, no arrows and rows of 18 gives 280 / 18 = 15
    // rows, the part row being dropped; a shown totals line takes one more.
    int rows = rowHeight > 0 ? (m_pGrid->clientRect().height() - m.titleHeight - arrows) / rowHeight : 1;
    if (m_bTotalsAvailable && m_bTotalsShown) --rows;
    rows = std::max(rows, 1);
    uint16_t current = 0;
    // An unchanged size ends here, which spares the component a new work set and the list a
    // refresh.
    if (m_pBusComp->GetWorkSetSize(m_nRegistration, current) != 0 || current == rows) return;
    if (m_pBusComp->SetWorkSetSize(m_nRegistration, static_cast<uint16_t>(rows), 0) != 0 && m_pFrameMgr)
        m_pFrameMgr->ProcessError(m_pBusComp);
    // The component was quiet meanwhile: the rows are shown again.
    if (m_pBusComp->IsExecuted() && !m_pBusComp->IsInQueryState()) NotifyNewData();
}

// Returns 1 only when the height really changed, so a caller can tell whether the row was touched.
int COVFrameList::SetRowHeight(int row) {
    if (!m_bMultiLineRows || !m_pGrid) return 0;
    COVPrfVelmor* prefs = ListPrefs(m_pFrameMgr);
    const int height = m_pGrid->metrics().rowHeight * std::max(1, prefs ? prefs->GetTextLinesPerRow() : 1);
    if (m_pGrid->rowHeight(row) == height) return 0;
    m_pGrid->setRowHeight(row, height);
    return 1;
}

ovui::ScrollBar* COVFrameList::ScrollBarWindow() const {
    return m_pScrollBarItem ? dynamic_cast<ovui::ScrollBar*>(GetFieldItemWnd(m_pScrollBarItem)) : nullptr;
}

// --- Painted cells -------------------------------------------------------------------------------------

int COVFrameList::OnPaintCell() {
    const ovui::GridPaintContext* ctx = m_pGrid ? m_pGrid->paintContext() : nullptr;
    // A return of 0 means that nothing was painted here; the title cells are dealt with in
    // OnPaintLate.
    if (!ctx || ctx->row == ovui::CDataTbl::TitleRow) return 0;
    COVFieldItem* column = GetColumn(static_cast<unsigned>(ctx->column));
    if (!column || column->m_nItemType != OV_FIELD_CHECKBOX) return 0;
    ovui::Painter& p = ctx->painter;
    ovui::Rect r = ctx->rect;
    const ovui::GridStyle style = m_pGrid->gridStyle();
    // The fill reaches the cell's edge where no grid line takes the last pixel.
    ovui::Rect fill{r.left, r.top, r.right - (style.verticalLines ? 1 : 0), r.bottom - (style.horizontalLines ? 1 : 0)};
    const std::string text = CellText(ctx->column, ctx->row);
    // In a query an empty cell means no criterion, which differs from a criterion of "no", so it
    // is shown grey instead of as an unchecked box.
    if (IsInQueryMode() && text.empty()) {
        p.fillRect(fill, kQueryEmptyGrey);
        return 1;
    }
    COVBool value;
    value.SetAsString(text.c_str());
    const bool checked = static_cast<int>(value) != 0;
    const bool cursorRow = ctx->row == m_pGrid->cursorRow();
    const bool active = m_pActiveItem == column && cursorRow;
    const bool hovered = m_pGrid->hoverColumn() == ctx->column && m_pGrid->hoverRow() == ctx->row;
    const bool editable = CanUpdate(column) != 0;
    const ovui::Color face = ListPref(ListPrefs(m_pFrameMgr), &COVPrfVelmor::GetFrameButtonFaceColor, ovui::System::sysColor(ovui::COLOR_BTNFACE));
    // The button appears only where a click could change the value: on the cursor's row, in a
    // column that may be updated, under the mouse or in the active cell.
    if (cursorRow && editable && (hovered || active)) {
        p.fillRect(fill, face);
        // The button is a centred square 4 pixels smaller than the shorter side, but at least 4. A
        // fill of 20 by 18 gives a side of 14, set 3 from the left and 2 from the top.
        const int side = std::max(4, std::min(fill.width(), fill.height()) - 4);
        const ovui::Rect button{fill.left + (fill.width() - side) / 2, fill.top + (fill.height() - side) / 2,
                                fill.left + (fill.width() - side) / 2 + side, fill.top + (fill.height() - side) / 2 + side};
        const ovui::Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
        const ovui::Color dark = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
        // Swapping the light and dark edges makes a checked button look pressed in.
        p.draw3dRect(button, checked ? dark : light, checked ? light : dark);
    } else if (active) {
        p.fillRect(fill, face);
    } else {
        const std::optional<ovui::ColorSet> colors = m_pGrid->cellColors(ctx->column, ctx->row);
        const ovui::ColorSet set = colors ? *colors : m_pGrid->gridColors();
        ovui::Color back = set.background;
        // A marked row wins over the alternating background, which falls on the odd rows.
        if (m_pGrid->isRowMarked(ctx->row) == 1)
            back = set.markedBackground;
        else if (m_pGrid->alternatingRows() && ctx->row % 2 == 1)
            back = set.alternateBackground;
        p.fillRect(fill, back);
    }
    if (checked) PaintCellGlyph(p, fill, column);
    return 1;
}

int COVFrameList::OnPaintLate() {
    const ovui::GridPaintContext* ctx = m_pGrid ? m_pGrid->paintContext() : nullptr;
    if (!ctx || ctx->row != ovui::CDataTbl::TitleRow) return 0;
    COVFieldItem* column = GetColumn(static_cast<unsigned>(ctx->column));
    // Without a default text ConfigureColumn has given the column its caption as title, so there
    // is no picture to paint.
    if (!column || column->m_nItemType != OV_FIELD_CHECKBOX || column->m_strDefText.empty()) return 0;
    PaintCellGlyph(ctx->painter, ctx->rect, column);
    return 1;
}

void COVFrameList::PaintCellGlyph(ovui::Painter& painter, const ovui::Rect& rect, COVFieldItem* column) {
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    // The default text of a check-box column serves as the name of its picture. A missing model,
    // name, bitmap or readable image leaves the cell without a glyph and reports nothing.
    if (!model || !column || column->m_strDefText.empty()) return;
    COVBitmapDef* def = nullptr;
    void* data = nullptr;
    int size = 0;
    if (!model->GetBitmapDef(kButtonIcons, column->m_strDefText, def) || !model->GetBitmapData(def, data, size) || !data) return;
    COVDIB glyph;
    if (!glyph.Load(data, size)) return;
    // The glyph is centred and not scaled: 16 pixels in a width of 20 start 2 from the left, and a
    // larger glyph starts outside the rectangle.
    glyph.DrawTransparent(painter, rect.left + (rect.width() - glyph.GetWidth()) / 2,
                          rect.top + (rect.height() - glyph.GetHeight()) / 2, kPictureTransparent);
}
