// The grid control (class "DATATBL"): rows of records, one NUL-ended UTF-8 text slot per column,
// read and written through a data pointer; a cursor its owner moves; colour sets, fonts and mouse
// cursors per column and per cell; and the painting of the title row, the row-header column (a
// marker on the cursor row), the cells and the grid lines. The grid has no in-cell editor of its
// own: owners float their field editors over its cells.
//
// Addresses: row -1 is the last row, -2 the place after the last, -4 the title row; column 0xFFFF
// is the last column, 0xFFFB the row-header column, 0xFFFE the place after the last. Answers: 0
// or a positive value on success, -2 for a grid without columns ("no grid"), -1 for any other
// failure. The cursor reads -3 for its row while there are no rows, for its column while there
// are no columns.
//
// Layout: the row-header column at the left edge, then the locked columns, then the other
// columns from the leftmost visible one; hidden columns take no room. Under right-to-left
// (SetupDataTblRTL) every position is mirrored: the row header sits at the right edge, columns
// run leftwards, and left-justified texts are drawn right-aligned with right-to-left reading.
// The vertical scroll bar (WS_VSCROLL) takes a strip at the right edge, the horizontal scroll
// arrows (enableScrollArrows) a strip at the bottom; rows and columns are laid out in the rest.
//
// Notifications: WM_COMMAND to the parent, sent, with the control id and a DTN_ code; the parent
// answers during the call with setNotifyResult (0 unless it does). An answer of 1 means the owner
// dealt with the event and the grid skips its own default. Each input event is handled so:
//   - left press: recorded at once (clickRow/clickColumn/clickArea answer it); nothing is sent.
//     A press on a title edge starts a resize, on an arrow scrolls, else a press gesture begins.
//   - a move beyond SM_CXDRAG or SM_CYDRAG pixels before the release: DTN_BEGINDRAG, and no click
//     follows; for a title press with column dragging on, a column drag instead. A press on a
//     row other than the cursor's moves the cursor there first (DTN_POSCHANGED at once); when the
//     owner puts it back meanwhile, no DTN_BEGINDRAG is sent.
//   - release within the distance: DTN_CLICK; answered 0, the grid moves its cursor to the cell
//     (to the row, keeping the column, for the row selector) and scrolls it into view.
//   - a second press within the double-click time and rectangle: DTN_DBLCLICK (no second click).
//   - right press: DTN_RCLICK (a double one DTN_RDBLCLICK); answered 0, the release asks for the
//     window's context menu as any window does.
//   - key down: DTN_KEYDOWN; answered 0, the grid moves its cursor itself: arrows, Page Up and
//     Down (by the rows in view), Home and End (first and last column; with Ctrl first and last
//     row).
//   - a title-edge drag (with capture): the width follows the pointer; DTN_COLRESIZED at the
//     release when it changed. DTN_COLRESIZED2 is never sent.
//   - a column drag: DTN_COLDRAGGED at the release; columnDragTarget is where it goes (before
//     that column; the column count: after the last). The grid moves no column itself.
//   - a horizontal arrow: DTN_PREHSCROLL before the leftmost column changes (its answer does not
//     stop the scroll), then the scroll.
//   - DTN_SCROLLED after the grid scrolled its own rows or columns (arrows, keys, clicks), never
//     for the owner's scrollIntoView or setLeftColumn. No cell is being painted then.
//   - DTN_POSCHANGED once at the end of an input event whose handling changed the cursor row (by
//     the grid, or by the owner inside a notification); with single-column marking, whose records
//     are columns, a change of the cursor column counts too. It is sent after every other
//     notification of the event has returned, never nested in one, and moves made while it is
//     handled send no other. Cursor moves outside input handling send nothing.
//   - painting: DTN_PAINTCELL before each cell of a check-box or owner-painted column, and of a
//     row with style bit 0x800 outside column 0 (title row excluded), with paintContext giving the
//     painter, the cell rectangle and the cell; answered 1 the grid paints nothing of that cell but
//     its lines. Then DTN_PAINTLATE once per title cell painted, the click queries reading row -4
//     and that column meanwhile.
// Owner painting happens only on DTN_PAINTCELL; DTN_SCROLLED means rows or columns scrolled (the
// event on which an editor floated over a cell goes). No notification carries data: texts reach
// the owner through the cell queries.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ovui {

class Font;
class Painter;

// A colour set, in the order owners hand it over; each a 0x00BBGGRR colour value.
struct ColorSet {
    Color background;
    Color text;
    Color markedBackground;
    Color markedText;
    Color alternateBackground;  // every second data row, while alternating rows are on
    friend bool operator==(const ColorSet&, const ColorSet&) = default;
};

struct GridStyle {
    bool activeCellTracking = false;  // the cell under the pointer is tracked
    bool horizontalLines = true;
    bool verticalLines = true;
    bool look3d = false;  // raised title and row-header cells
    bool columnDragging = false;
    bool titlesShown = true;
    bool multiLineRows = false;  // cell texts wrap
    bool singleColumnMarking = false;
    friend bool operator==(const GridStyle&, const GridStyle&) = default;
};

struct ColumnState {
    bool editable = false;
    bool readOnly = false;
    bool checkBox = false;
    bool hidden = false;  // takes no room
    bool locked = false;  // shown before the scrolled columns
    bool multiLineEdit = false;
    bool multiValue = false;
    bool ownerPainted = false;
    friend bool operator==(const ColumnState&, const ColumnState&) = default;
};

enum class Justify { Left, Center, Right };

// How a column shows its texts; the text is the owner's display format, kept for it.
struct ColumnFormat {
    Justify justify = Justify::Left;
    std::string text;
    friend bool operator==(const ColumnFormat&, const ColumnFormat&) = default;
};

struct GridMetrics {
    int rowHeight = 0;       // the tallest of the grid's and the columns' fonts, plus the spacing
    int titleHeight = 0;     // the title font plus the title spacing; 0 without titles
    int rowHeaderWidth = 0;  // the row-header column
    friend bool operator==(const GridMetrics&, const GridMetrics&) = default;
};

// A mouse cursor of a column: the grid's own (the arrow), one of the layer's shapes, or a
// resource cursor (shown from its image; the shape stands in when no entered table holds it).
struct GridCursor {
    Cursor shape = Cursor::Arrow;
    uint16_t resourceId = 0;
    static GridCursor own() { return {}; }
    static GridCursor iBeam() { return {Cursor::IBeam, 0}; }
    static GridCursor resource(uint16_t id) { return {Cursor::Arrow, id}; }
    bool isOwn() const { return shape == Cursor::Arrow && resourceId == 0; }
    friend bool operator==(const GridCursor&, const GridCursor&) = default;
};

// The cursor resource of links.
inline constexpr uint16_t kLinkCursorId = 11699;

// Notification codes, WM_COMMAND's high word (the low word is the grid's control id).
inline constexpr uint32_t DTN_COLRESIZED = 6, DTN_SCROLLED = 7, DTN_DBLCLICK = 11, DTN_POSCHANGED = 15,
                          DTN_CLICK = 18, DTN_COLRESIZED2 = 20, DTN_RCLICK = 26, DTN_RDBLCLICK = 27,
                          DTN_PAINTCELL = 30, DTN_KEYDOWN = 35, DTN_BEGINDRAG = 89, DTN_PAINTLATE = 90,
                          DTN_PREHSCROLL = 91, DTN_COLDRAGGED = 100;

// The cell being painted during DTN_PAINTCELL and DTN_PAINTLATE: the painter (clipped to the
// cell), the cell's rectangle in client coordinates, its column and its row (-4: a title cell).
struct GridPaintContext {
    Painter& painter;
    Rect rect;
    int column;
    int row;
};

class CDataTbl : public Window {
public:
    static constexpr int LastRow = -1, AppendRow = -2, NoCursor = -3, TitleRow = -4;
    static constexpr int LastColumn = 0xFFFF, RowHeader = 0xFFFB, AppendColumn = 0xFFFE;
    static constexpr int NoGrid = -2, Failed = -1;
    // What a click's area reads; a row or column that no cell holds; rowAt's none.
    static constexpr int AreaNone = 0, AreaTitle = 1, AreaLink = 3, AreaCell = 4, AreaRowSelector = 5;
    static constexpr int NoCell = -5, NoRowAt = 0xFFFF;
    // keyFlags bits.
    static constexpr uint32_t KeyShift = 4, KeyCtrl = 8;
    // The window class (local string 23373 names it too).
    static constexpr const char* kClassName = "DATATBL";

    CDataTbl();
    ~CDataTbl() override;
    // A child window with the window style word (WS_ bits); the grid's own style is gridStyle.
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);

    // ---- the grid
    GridStyle gridStyle() const;
    void setGridStyle(const GridStyle& style);
    int columnCount() const;
    // A grid without columns takes count as its columns; one with columns keeps them. Answers
    // the column count.
    int setColumnCount(int count);

    // ---- columns (an index, 0xFFFF the last; the row-header column where said)
    std::optional<ColumnState> columnState(int column) const;  // also of the row header
    int setColumnState(int column, const ColumnState& state);  // also of the row header
    // Bytes per slot, its NUL included (at least 1); a shorter slot cuts the column's texts.
    int columnDataLength(int column) const;
    int setColumnDataLength(int column, int bytes);
    // One width: in characters it is the pixel width over the column font's average character
    // width, rounded.
    int columnWidthChars(int column) const;
    int setColumnWidthChars(int column, int chars);
    int columnWidth(int column) const;
    int setColumnWidth(int column, int pixels);
    std::optional<ColumnFormat> columnFormat(int column) const;
    int setColumnFormat(int column, const ColumnFormat& format);
    std::optional<std::string> columnTitle(int column) const;
    int setColumnTitle(int column, const std::string& title);
    // The owners' title style and column flags words, kept as given.
    std::optional<uint32_t> columnTitleStyle(int column) const;
    int setColumnTitleStyle(int column, uint32_t style);
    std::optional<uint32_t> columnFlags(int column) const;
    int setColumnFlags(int column, uint32_t flags);
    // At the data pointer's column (0xFFFE: after the last): the new column's index; later
    // columns shift up. Deleting shifts them down.
    int insertColumn();
    int deleteColumn();

    // ---- records
    int rowCount() const;
    int pointerRow() const;     // as set: an index or a row code
    int pointerColumn() const;  // as set: an index or a column code
    int setPointer(int column, int row);
    // The record at the pointer's row (the title row: the titles), one text per column.
    int readRecord(std::vector<std::string>& texts) const;
    // Texts beyond the columns are ignored, missing ones are empty; each is cut to its slot.
    int replaceRecord(const std::vector<std::string>& texts);
    // At the pointer's row (-2: appended): the new row.
    int insertRecord(const std::vector<std::string>& texts = {});
    // The row at the pointer; fails when there is no such row (none left).
    int deleteRecord();
    // The cell at the pointer (in the title row: the column's title).
    int cellText(std::string& text) const;
    int setCellText(const std::string& text);
    // Ends the grid's own edit, keeping or dropping its text: there is none, so it returns at
    // once with 0.
    int endEdit(bool keep);

    // ---- the cursor and scrolling
    int cursorRow() const;
    int cursorColumn() const;
    // Moves the cursor; the marker shows at its row once the row-header cells are repainted.
    int moveCursor(int column, int row);
    // 0 when the cell is (now) in view, non-zero when the grid cannot show it.
    int scrollIntoView(int column, int row);
    int leftColumn() const;  // the first column shown after the locked ones
    int setLeftColumn(int column);
    int rowsInView() const;  // rows wholly shown

    // ---- marks
    int isRowMarked(int row) const;  // 1, 0, or negative
    int markRow(int row, bool on);
    // At most one column is marked: marking one unmarks the other.
    int isColumnMarked(int column) const;
    int markColumn(int column, bool on);

    // ---- look
    GridMetrics metrics() const;
    ColorSet gridColors() const;
    void setGridColors(const ColorSet& colors);
    ColorSet titleColors() const;
    void setTitleColors(const ColorSet& colors);
    // A column's own set, else the grid's (the row header's: its own, else the title row's).
    std::optional<ColorSet> columnColors(int column) const;
    int setColumnColors(int column, const ColorSet& colors);
    // A cell's own set, else its column's.
    std::optional<ColorSet> cellColors(int column, int row) const;
    int setCellColors(int column, int row, const ColorSet& colors);
    // Fonts are shared handles; an underlined one makes links.
    void setTitleFont(const Font& font);
    int setColumnFont(int column, const Font& font);
    int setCellFont(int column, int row, const Font& font);
    // A row's own height (0 gives back the common row height).
    int rowHeight(int row) const;
    int setRowHeight(int row, int height);
    // The extra row height over the font, the inset of texts from the cell's sides and the extra
    // height of the title row over its font.
    void setRowSpacing(int extra, int textInset, int titleExtra);
    bool alternatingRows() const;
    void setAlternatingRows(bool on);
    // The owners' row style bits, kept as given.
    std::optional<uint32_t> rowStyle(int row) const;
    int setRowStyle(int row, uint32_t bits);
    // The cursor over the column's cells, and over its link cells (an underlined font; own: the
    // cell cursor serves).
    int setColumnCursors(int column, GridCursor cell, GridCursor link);
    // Invalidates one cell: a data cell, a title cell (row -4) or a row-header cell (0xFFFB).
    int repaintCell(int column, int row);
    // The data cell an owner's editor floats over, painted without its text so that none shows
    // beside the editor; NoCursor for the column or the row: none. The cells it leaves and takes
    // are painted again.
    int coverCell(int column, int row);

    // ---- input and notifications
    // The last left or right press: its row (-4 on a title), column (0xFFFB on the row header)
    // and area (AreaTitle, AreaLink: the painted text of a cell in an underlined font, AreaCell,
    // AreaRowSelector; AreaNone elsewhere, with NoCell).
    int clickRow() const;
    int clickColumn() const;
    int clickArea() const;
    uint32_t lastKey() const;   // the virtual key of the last key down
    uint32_t keyFlags() const;  // KeyCtrl, KeyShift as they were at the last input event
    // The data cell under the pointer while active cell tracking is on, else NoCell.
    int hoverColumn() const;
    int hoverRow() const;
    // Forgets the cell under the pointer and repaints it.
    void endHover();
    // The data row at a client point (any x), NoRowAt for none.
    int rowAt(Point point) const;
    // Where the last column drag goes: before that column, the column count for after the last;
    // -1 before any.
    int columnDragTarget() const;
    // A data, title (row -4) or row-header (0xFFFB) cell in client coordinates; -1 (rect empty)
    // for a cell out of view.
    int cellRect(int column, int row, Rect& rect) const;
    // The answer to the notification being handled; ignored outside one.
    void setNotifyResult(int answer);
    // The cell being painted, during DTN_PAINTCELL and DTN_PAINTLATE only.
    const GridPaintContext* paintContext() const;
    void enableScrollArrows(bool on);
    bool scrollArrowsEnabled() const;

    // Takes the focus on a click.
    bool isControl() const override { return true; }
    bool paintsWholeArea() const override { return true; }

    // The model, for tests: columns, cursor, pointer, leftmost column and rows with their cells,
    // marks, own heights and style bits.
    std::string dump() const;

    // The model and its layout (grid_internal.h).
    struct Data;
    Data& data() const { return *m_data; }

protected:
    bool onEraseBkgnd(Painter& painter) override;
    void onPaint(Painter& painter) override;
    bool onSetCursor(Window* over, uint32_t hitTest, uint32_t message) override;
    void onSize(int cx, int cy) override;
    void onMouseMove(uint32_t flags, Point point) override;
    void onLButtonDown(uint32_t flags, Point point) override;
    void onLButtonUp(uint32_t flags, Point point) override;
    void onLButtonDblClk(uint32_t flags, Point point) override;
    void onRButtonDown(uint32_t flags, Point point) override;
    void onRButtonUp(uint32_t flags, Point point) override;
    void onRButtonDblClk(uint32_t flags, Point point) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onCaptureChanged(Window* newCapture) override;
    // Arrow keys reach the grid inside dialogs.
    intptr_t onGetDlgCode() override;

private:
    std::unique_ptr<Data> m_data;
};

// The library's entries: nothing to load, the program's start and exit call them.
bool DataTblLoadLib();
void DataTblUnloadLib();
// Process-wide: non-zero lays every grid out right to left.
void SetupDataTblRTL(int on);

}  // namespace ovui
