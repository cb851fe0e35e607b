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
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ovui {

class Font;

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

class CDataTbl : public Window {
public:
    static constexpr int LastRow = -1, AppendRow = -2, NoCursor = -3, TitleRow = -4;
    static constexpr int LastColumn = 0xFFFF, RowHeader = 0xFFFB, AppendColumn = 0xFFFE;
    static constexpr int NoGrid = -2, Failed = -1;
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

private:
    std::unique_ptr<Data> m_data;
};

// The library's entries: nothing to load, the program's start and exit call them.
bool DataTblLoadLib();
void DataTblUnloadLib();
// Process-wide: non-zero lays every grid out right to left.
void SetupDataTblRTL(int on);

}  // namespace ovui
