/*
 * Lays out and styles a grid for a list turned on its side, translating between packed style words
 * and the grid's named flags. Colours, settings and fonts are only stored when they are given;
 * ApplySettings and the layout methods read them later, so a change shows after the next of those
 * calls. SetDimensions compares each request with the last one, adjusts the columns and rows, and
 * has SetupColumn dress every column. ComputeRecordColumns works the other way, turning a resized
 * column into a column count and keeping the new caption width for the next layout. Cell and row
 * access moves the grid's cursor and leaves it moved.
 */
#include "uiframe/applets/list_grid_wnd.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/ui/font.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace {

using GridFlag = bool ovui::GridStyle::*;

// The grid bits of the style words and the flags they stand for; a bit without a flag is kept in
// the word only.
struct GridBit {
    uint32_t bit;
    GridFlag flag;
};
constexpr GridBit kGridBits[] = {
    {COVListGridWnd::kGridMultiLine, &ovui::GridStyle::multiLineRows},
    {COVListGridWnd::kGridTitles, &ovui::GridStyle::titlesShown},
    {COVListGridWnd::kGridColumnDrag, &ovui::GridStyle::columnDragging},
    {COVListGridWnd::kGridRowHeader, nullptr},
    {COVListGridWnd::kGridHorzLines, &ovui::GridStyle::horizontalLines},
    {COVListGridWnd::kGridVertLines, &ovui::GridStyle::verticalLines},
    {COVListGridWnd::kGridSingleColumnMark, &ovui::GridStyle::singleColumnMarking},
    {COVListGridWnd::kGridFlat, nullptr},
    {COVListGridWnd::kGrid3d, &ovui::GridStyle::look3d},
    {COVListGridWnd::kGridActiveCells, &ovui::GridStyle::activeCellTracking},
};
// The low 16 bits of a style word belong to the grid and the rest to the window. kWindowStyle
// 0x042114FC therefore splits into 0x04210000 for the window and 0x14FC for the grid.
constexpr uint32_t kGridPart = 0xFFFF;

using StateFlag = bool ovui::ColumnState::*;
struct ColumnBit {
    uint32_t bit;
    StateFlag flag;
};
constexpr ColumnBit kColumnBits[] = {
    {COVListGridWnd::kColEditable, &ovui::ColumnState::editable},
    {COVListGridWnd::kColReadOnly, &ovui::ColumnState::readOnly},
    {COVListGridWnd::kColLocked, &ovui::ColumnState::locked},
};

}  // namespace

COVListGridWnd::COVListGridWnd() = default;

COVListGridWnd::~COVListGridWnd() {
    m_colors.clear();
    m_settings.clear();
}

// The grid part of the style is kept out of the window style and applied once the window exists.
// With 0x14FC, every flag in the table starts on except activeCellTracking.
bool COVListGridWnd::Create(const ovui::Rect& rect, ovui::Window* parent, uint32_t controlId) {
    if (!create(ovui::WS_CHILD | ovui::WS_VISIBLE | WindowStyleOf(kWindowStyle), rect, parent, controlId)) return false;
    setGridStyle(GridStyleOf(kWindowStyle & kGridPart, gridStyle()));
    return true;
}

// Each flag in the table is overwritten, set or cleared, by its bit in the word. Style fields that
// the table does not name keep the value they have in base, which is why ApplySettings passes the
// current style.
ovui::GridStyle COVListGridWnd::GridStyleOf(uint32_t word, const ovui::GridStyle& base) {
    ovui::GridStyle style = base;
    for (const GridBit& b : kGridBits)
        if (b.flag) style.*b.flag = (word & b.bit) != 0;
    return style;
}

// Not an exact inverse of GridStyleOf: kGridRowHeader has no flag, so it is missing from the
// result even when it was in the word that made the style.
uint32_t COVListGridWnd::GridWordOf(const ovui::GridStyle& style) {
    uint32_t word = 0;
    for (const GridBit& b : kGridBits)
        if (b.flag && style.*b.flag) word |= b.bit;
    // The flat look is the absence of the raised one.
    if (!style.look3d) word |= kGridFlat;
    return word;
}

uint32_t COVListGridWnd::WindowStyleOf(uint32_t word) { return word & ~kGridPart; }

uint32_t COVListGridWnd::GetColumnStyle(int column) const {
    return column == RowHeader ? m_nRowHeaderStyle : columnFlags(column).value_or(0);
}

// A negative result from the grid is returned before anything else changes. On success the word
// also drives the column's state, so that the two agree.
int COVListGridWnd::SetColumnStyle(int column, uint32_t word) {
    // The grid keeps no flags word for its row header: the window does.
    const int result = column == RowHeader ? 0 : setColumnFlags(column, word);
    if (result < 0) return result;
    if (column == RowHeader) m_nRowHeaderStyle = word;
    // The state is written back only when one of the three flags differs. For kRecordColumnStyle,
    // 0x0408, readOnly becomes true while editable and locked become false.
    if (std::optional<ovui::ColumnState> state = columnState(column)) {
        ovui::ColumnState want = *state;
        for (const ColumnBit& b : kColumnBits) want.*b.flag = (word & b.bit) != 0;
        if (!(want == *state)) setColumnState(column, want);
    }
    return result;
}

// --- Names -------------------------------------------------------------------------------------

void COVListGridWnd::SetColor(const char* name, ovui::Color value) {
    if (name && *name) m_colors[name] = value;
}

// A null name takes the same path as an unknown one and gives a default-constructed colour.
ovui::Color COVListGridWnd::GetColor(const char* name) const {
    auto it = name ? m_colors.find(name) : m_colors.end();
    return it == m_colors.end() ? ovui::Color{} : it->second;
}

// Only the stored value changes here; the grid follows when ApplySettings runs.
void COVListGridWnd::SetSetting(const char* name, int value) {
    if (name && *name) m_settings[name] = value;
}

int COVListGridWnd::GetSetting(const char* name) const {
    auto it = name ? m_settings.find(name) : m_settings.end();
    return it == m_settings.end() ? 0 : it->second;
}

// Only the pointer is kept, so the font must live as long as this window may use it. A nonzero
// caption picks the caption font, zero the record font.
void COVListGridWnd::SetGridFont(const ovui::Font* font, int caption) { (caption ? m_pCaptionFont : m_pRecordFont) = font; }

ovui::ColorSet COVListGridWnd::NamedSet(const char* a, const char* b, const char* c, const char* d, const char* e) const {
    return {GetColor(a), GetColor(b), GetColor(c), GetColor(d), GetColor(e)};
}

// --- Settings ----------------------------------------------------------------------------------

int COVListGridWnd::ApplySettings() {
    setRowSpacing(GetSetting("RowExtra"), 2, 4);
    // The word starts from the grid's present style, so the bits not touched below, such as titles
    // and column dragging, carry over unchanged.
    uint32_t word = GridWordOf(gridStyle());
    auto put = [&](uint32_t bits, bool on) { word = on ? (word | bits) : (word & ~bits); };
    put(kGridActiveCells, GetSetting("ActiveLists") != 0);
    // Multi-line rows are switched off whatever the settings say, although Create starts with them
    // on.
    put(kGridMultiLine, false);
    put(kGridHorzLines, GetSetting("HorizontalListGrid") != 0);
    put(kGridVertLines, GetSetting("VerticalListGrid") != 0);
    const bool look3d = GetSetting("List3DStyle") != 0;
    // Of these two bits only kGrid3d has a flag in the table, so it alone decides the look that
    // setGridStyle receives.
    if (look3d) {
        put(kGridFlat | kGrid3d, true);
    } else {
        put(kGridFlat, true);
        put(kGrid3d, false);
    }
    setGridStyle(GridStyleOf(word, gridStyle()));
    // Only these three header bits change; any others already stored for the row header are kept.
    SetColumnStyle(RowHeader, (GetColumnStyle(RowHeader) & ~(kColHeaderMovable | kColHeaderSizable)) | kColHeaderArrow);
    setGridColors(NamedSet("ListBackColor", "ListTextColor", "ListBackColor", "ListTextColor", "ListAltBackColor"));
    setPointer(0, TitleRow);
    setTitleColors(NamedSet("ListTitleColor", "ListTitleTextColor", "ListTitleColor", "ListTitleTextColor", "ListTitleColor"));
    setPointer(RowHeader, pointerRow());
    if (look3d)
        setColumnColors(RowHeader, NamedSet("FrameButtonFaceColor", "FrameButtonTextColor", "ListTitleColor", "ListChevronColor",
                                            "FrameButtonFaceColor"));
    else
        setColumnColors(RowHeader, NamedSet("ListBackColor", "ListTextColor", "ListBackColor", "ListChevronColor", "ListBackColor"));
    setAlternatingRows(GetSetting("ListAlternatingBks") != 0);
    show(ovui::SW_SHOW);
    // The titles use the record font, not the caption font, and keep their present font when none
    // was given.
    if (m_pRecordFont) {
        setPointer(0, TitleRow);
        setTitleFont(*m_pRecordFont);
    }
    invalidate();
    setPointer(0, AppendRow);
    // Brings the window to the top of its siblings without moving, resizing or activating it.
    setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    return 1;
}

// The cursor is made at the first call and then shared by all windows of this class, so the
// reference stays valid for callers.
const ovui::GridCursor& COVListGridWnd::IBeamCursor() {
    static const ovui::GridCursor cursor = ovui::GridCursor::iBeam();
    return cursor;
}

const ovui::GridCursor& COVListGridWnd::LinkCursor() {
    static const ovui::GridCursor cursor = ovui::GridCursor::resource(ovui::kLinkCursorId);
    return cursor;
}

// --- Layout ------------------------------------------------------------------------------------

ovui::Rect COVListGridWnd::GridClient() const {
    ovui::Rect client = clientRect();
    // The strip is capped at the client width, so a very narrow window gives an empty width and
    // not a negative one.
    if (style() & ovui::WS_VSCROLL) client.right -= std::min(client.width(), ovui::system().metric(ovui::SM_CXVSCROLL));
    return client;
}

void COVListGridWnd::SetDimensions(int requested, int columns, int rows) {
    // Both shared cursors are made here, even when the call then returns early because nothing
    // changed.
    IBeamCursor();
    LinkCursor();
    // A negative count asks for the query layout, which always has two columns: the caption and
    // one record column.
    const bool query = columns < 0;
    if (query) columns = 2;
    const ovui::Rect client = GridClient();
    const bool rowsChange = rows != m_nLastRows;
    // A query layout always counts as a change, and so does the first layout after one, because it
    // is remembered as -1. The editable column 1 is thus set up afresh each time.
    const bool columnsChange = query || m_nLastColumns < 0 || columns != m_nLastColumns;
    const bool geometryChange = !(client == m_lastClient) || requested != m_nLastRequested;
    if (!rowsChange && !columnsChange && !geometryChange) return;
    // IsSettingUp is true until this scope ends. It is a count and not a flag because SetupColumn
    // raises it again, and its return must not end the outer setup.
    Counter counter(m_nSettingUp);
    ++m_nLayouts;
    if (columnsChange) {
        int have = columnCount();
        // Surplus columns go from the right, so the caption column and the first records stay in
        // place. A failed delete leaves the loop, which would otherwise never end.
        while (have > columns) {
            setPointer(have - 1, pointerRow());
            if (deleteColumn() < 0) break;
            --have;
        }
        // Appending needs at least one column to exist; an empty grid gets its columns from
        // setColumnCount below.
        while (have > 0 && have < columns) {
            setPointer(AppendColumn, pointerRow());
            if (insertColumn() < 0) break;
            ++have;
        }
        setColumnCount(columns);
    }
    for (int c = 0; c < columns; ++c) SetupColumn(requested, c);
    // Must follow the loop above, since SetupColumn has just made column 1 read-only.
    if (query) SetColumnStyle(1, (GetColumnStyle(1) | kColEditable) & ~kColReadOnly);
    // The rows are rebuilt only when their number changes; a new width or column count alone
    // leaves them standing.
    if (rowsChange) {
        DeleteAllRows();
        for (int r = 0; r < rows; ++r) {
            setPointer(0, AppendRow);
            insertRecord();
        }
    }
    // Stored at the end, for the comparison at the top of the next call.
    m_nLastRequested = requested;
    m_nLastColumns = query ? -1 : columns;
    m_nLastRows = rows;
    m_lastClient = client;
}

// Can be called again for a column already set up. The width comes from requested, not from the
// columns shown, so a few records do not stretch to fill the grid.
void COVListGridWnd::SetupColumn(int requested, int column) {
    Counter counter(m_nSettingUp);
    markColumn(column, false);
    setColumnTitleStyle(column, kTitleStyle);
    SetColumnStyle(column, column > 0 ? kRecordColumnStyle : kCaptionColumnStyle);
    setColumnDataLength(column, kDataLength + 1);  // and its NUL
    setColumnFormat(column, {});
    // Without a font the column keeps the one it has. The cursor is moved to the column first.
    if (const ovui::Font* font = column > 0 ? m_pRecordFont : m_pCaptionFont) {
        setPointer(column, 0);
        setColumnFont(column, *font);
    }
    ovui::Rect client = GridClient();
    client.left += metrics().rowHeaderWidth;
    if (column > 0) {
        setColumnCursors(column, IBeamCursor(), LinkCursor());
        setColumnColors(column, NamedSet("ListBackColor", "ListTextColor", "RowSelectionColor", "ListTextColor", "ListBackColor"));
        // With a right edge of 640, a row header of 20, a caption of 120 and requested 5, each
        // record column gets (640 - 120 - 20) / 4 = 125 pixels. Any remainder stays unused at the
        // right. A requested of 1 or less would divide by zero or less, so the width is then 0.
        const int width = requested > 1 ? (client.right - m_nCaptionWidth - client.left) / (requested - 1) : 0;
        setColumnWidth(column, width);
        m_nRecordWidth = width;
    } else {
        setColumnCursors(column, ovui::GridCursor::own(), ovui::GridCursor::own());
        setColumnColors(column, NamedSet("ListTitleColor", "ListTitleTextColor", "ListTitleColor", "ListTitleTextColor", "ListTitleColor"));
        setColumnWidth(column, m_nCaptionWidth);
    }
}

// Reads, changes and writes the row's style, so its other bits survive. A row without a style
// counts as 0.
void COVListGridWnd::SetRowAttribute(int row, uint32_t bits, int on) {
    setPointer(0, row);
    const uint32_t style = rowStyle(row).value_or(0);
    setRowStyle(row, on ? (style | bits) : (style & ~bits));
}

// Starts at column 1, so the caption keeps its look, and ends at the first column or row out of
// range or the first call that fails. A zero on leaves the row as it is.
void COVListGridWnd::SetRowLink(int row, int on) {
    if (!on) return;
    for (int column = 1;; ++column) {
        if (setPointer(column, row) < 0 || column >= columnCount() || row < 0 || row >= rowCount()) break;
        if (!cellColors(column, row)) break;
        // The same set as SetupColumn gives a record column, with HyperLinkColor in both places of
        // ListTextColor.
        if (setCellColors(column, row, NamedSet("ListBackColor", "HyperLinkColor", "RowSelectionColor", "HyperLinkColor", "ListBackColor")) < 0)
            break;
        if (m_pCaptionFont) {
            // The underline is set on a copy of the caption font's description, so the shared font
            // itself does not change.
            ovui::FontSpec spec = m_pCaptionFont->spec();
            spec.underline = true;
            if (setCellFont(column, row, ovui::Font(spec)) < 0) break;
        }
    }
}

// Deletes from the last row upwards and stops if a delete fails. The cursor ends on the append
// row, in the column where it was, or in column 0 if that was negative.
void COVListGridWnd::DeleteAllRows() {
    const int column = std::max(0, cursorColumn());
    setPointer(column, LastRow);
    while (rowCount() > 0 && deleteRecord() >= 0) setPointer(column, LastRow);
    setPointer(column, AppendRow);
}

// When the cell cannot be reached, text is left untouched and the negative result is returned.
int COVListGridWnd::GetCellText(int column, int row, std::string& text) {
    const int result = setPointer(column, row);
    if (result < 0) return result;
    return cellText(text);
}

int COVListGridWnd::SetCellText(int column, int row, const std::string& text) {
    const int result = setPointer(column, row);
    if (result < 0) return result;
    size_t end = 0;
    // Steps by whole characters, so the cut never falls inside one. A text of 1500 characters is
    // stored as its first 1024; a shorter one is stored whole.
    for (int n = 0; n < kMaxCellChars && end < text.size(); ++n) end = ov::NextChar(text, end);
    return setCellText(text.substr(0, end));
}

// Texts beyond the last row are dropped. The first failure stops the loop and is returned, with
// the earlier rows already written; an empty list gives 0.
int COVListGridWnd::SetColumnTexts(int column, const std::vector<std::string>& texts) {
    int result = 0;
    for (size_t row = 0; row < texts.size(); ++row) {
        if (static_cast<int>(row) >= rowCount()) break;
        result = SetCellText(column, static_cast<int>(row), texts[row]);
        if (result < 0) break;
    }
    return result;
}

void COVListGridWnd::FitRows(ovui::Rect& windowRect, ovui::Rect& fitted) {
    windowRect = parent() ? parent()->screenToClient(this->windowRect()) : this->windowRect();
    const ovui::GridMetrics m = metrics();
    const int h = clientRect().height();
    const int s = ovui::system().metric(ovui::SM_CXHSCROLL);
    // The part of a row left over at the bottom. With a client height of 300, titles of 20, a
    // scroll metric of 17 and rows of 18, 263 % 18 = 11. The height then shrinks by 11 + 17 = 28,
    // leaving 272 for the titles and 14 whole rows.
    const int spare = m.rowHeight > 0 ? (h - m.titleHeight - s) % m.rowHeight : 0;
    fitted = windowRect;
    fitted.bottom -= spare + s;
    const int room = windowRect.width() - m.rowHeaderWidth;
    for (int c = 0; c < columnCount(); ++c) {
        if (columnWidth(c) < room) continue;
        setColumnWidth(c, room - 1);
        // Kept in step because ComputeRecordColumns takes a width that differs from m_nRecordWidth
        // for a resize.
        if (c > 0) m_nRecordWidth = room - 1;
    }
}

int COVListGridWnd::ComputeRecordColumns() {
    int a = columnWidth(0);
    int b = m_nRecordWidth;
    bool differs = false;
    for (int c = 1; c < columnCount(); ++c) {
        const int w = columnWidth(c);
        // The first record column that differs from the laid-out width is taken as the resized
        // one; later ones are not looked at.
        if (w != m_nRecordWidth) {
            b = w;
            differs = true;
            break;
        }
    }
    if (a == m_nCaptionWidth && !differs) return 0;
    const int width = m_lastClient.width();
    // The caption is held between 10 pixels and half the width, and the record column between 20
    // and what the caption leaves. The upper limit wins when the two conflict.
    a = std::min(std::max(a, 10), width / 2);
    b = std::min(std::max(b, 20), width - a);
    m_nCaptionWidth = a;
    // Adding b / 2 rounds to the nearest count. With a width of 620, a caption of 120 and a column
    // dragged to 180, (500 + 90) / 180 gives 3, where plain division would give 2.
    return b > 0 ? (width - a + b / 2) / b : 0;
}
