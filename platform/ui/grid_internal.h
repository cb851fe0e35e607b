// The grid's model, its layout and its input state, shared by the model's operations (grid.cpp),
// the layout, painting and hit tests (grid_paint.cpp) and the input handling (grid_input.cpp).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/grid.h"
#include "platform/ui/resources.h"

namespace ovui {

struct GridCell {
    std::string text;
    std::optional<ColorSet> colors;
    std::optional<Font> font;
};

struct GridRow {
    std::vector<GridCell> cells;  // one per column
    bool marked = false;
    int height = 0;  // 0: the common row height
    uint32_t style = 0;
};

struct GridColumn {
    std::string title;
    int width = 0;
    int dataLength = 256;
    ColumnState state;
    ColumnFormat format;
    uint32_t titleStyle = 0;
    uint32_t flags = 0;
    std::optional<ColorSet> colors;
    std::optional<Font> font;
    GridCursor cellCursor;
    GridCursor linkCursor;
    bool marked = false;
};

// A shown column or row: its index and its span, in left-to-right coordinates for columns.
struct GridSpan {
    int index = 0;
    int from = 0;
    int to = 0;
};

struct GridLayout {
    GridMetrics metrics;
    Size client;
    Size area;  // where rows and columns go: the client less the scroll strips
    bool rtl = false;
    int vbar = 0;    // the vertical scroll bar's width (0: none)
    int hbar = 0;    // the horizontal arrows' strip height (0: none)
    int hArrow = 0;  // an arrow's width in that strip
    std::vector<GridSpan> columns;  // in layout order, up to the area's right edge
    std::vector<GridSpan> rows;     // from the top row, up to the area's bottom

    // A left-to-right rectangle as it is placed (mirrored under right-to-left).
    Rect place(int left, int top, int right, int bottom) const;
    Rect cell(const GridSpan& column, const GridSpan& row) const;
    Rect title(const GridSpan& column) const;
    Rect header(const GridSpan& row) const;
    Rect corner() const;  // where the title row meets the row-header column
    Rect data() const;    // the area, placed
    // The scroll strips and their arrows, placed; empty without them.
    Rect vStrip() const;
    Rect upArrow() const;
    Rect downArrow() const;
    Rect hStrip() const;
    Rect leftArrow() const;   // scrolls towards the first column (mirrored: at the right)
    Rect rightArrow() const;  // towards the last
    const GridSpan* column(int index) const;
    const GridSpan* row(int index) const;
};

// What lies under a client point.
struct GridHit {
    enum Part { None, Title, Header, Cell, Grip, Up, Down, Left, Right, Strip } part = None;
    int column = CDataTbl::NoCell;  // Title: a column or RowHeader; Grip: the column to resize
    int row = CDataTbl::NoCell;
    bool link = false;  // a Cell's painted text in an underlined font
    int area() const;   // the click area it makes
};

// A left press being followed until its release.
enum class GridGesture {
    None,
    Press,       // may still become a click
    Dragged,     // the begin-drag notice went: nothing follows
    Resize,      // a title edge
    TitlePress,  // a title with column dragging on: a click or a column drag
    ColumnDrag,
    Double,      // the second press of a double click: its release sends nothing
};

struct GridInput {
    int clickColumn = CDataTbl::NoCell, clickRow = CDataTbl::NoCell, clickArea = CDataTbl::AreaNone;
    uint32_t key = 0;
    uint32_t keyFlags = 0;
    int hoverColumn = CDataTbl::NoCell, hoverRow = CDataTbl::NoCell;
    int dragTarget = -1;
    GridGesture gesture = GridGesture::None;
    Point pressAt;
    int resizeColumn = 0, resizeFrom = 0;  // the column and its width at the press
    bool menuTaken = false;  // the right press was answered 1: no context menu at its release
    // One input event: its depth (input handled inside a notification nests) and the cursor
    // before it; the position notice is being handled.
    int depth = 0;
    int beforeRow = 0, beforeColumn = 0;
    bool inPositionChange = false;
    // Notifications being handled and the answer of the innermost.
    int notifying = 0;
    int answer = 0;
    const GridPaintContext* paint = nullptr;
};

struct CDataTbl::Data {
    const CDataTbl* self = nullptr;  // whose window font the rows use
    GridStyle style;
    std::vector<GridColumn> columns;
    std::vector<GridRow> rows;
    int pointerColumn = 0;
    int pointerRow = AppendRow;
    int cursorColumn = 0;  // indexes, kept within the columns and rows there are
    int cursorRow = 0;
    int coveredColumn = -1;  // indexes of the cell an editor covers, -1: none
    int coveredRow = -1;
    int left = 0;  // the first scrolled column shown
    int top = 0;   // the first row shown
    ColorSet gridColors;
    ColorSet titleColors;
    std::optional<ColorSet> headerColors;
    ColumnState headerState;
    std::optional<Font> titleFont;
    int rowExtra = 2;
    int textInset = 2;
    int titleExtra = 4;
    bool alternating = false;
    std::map<uint16_t, CursorImage> cursorImages;  // resource cursors, loaded on first use
    bool scrollArrows = false;
    // Bumped whenever rows or columns are added or removed: a paint that handed control to the
    // owner stops when it changed.
    unsigned generation = 0;
    GridInput input;

    explicit Data(const CDataTbl* owner);
    // An existing row or column of an address (the last-row and last-column codes included),
    // else -1.
    int rowIndex(int row) const;
    int columnIndex(int column) const;
    const Font& gridFont() const;
    const Font& fontOf(const GridColumn& column) const;
    const Font& cellFont(int column, int row) const;
    ColorSet columnSet(int column) const;
    ColorSet cellSet(int column, int row) const;
    ColorSet headerSet() const;
    GridMetrics metrics() const;
    GridLayout layout(Size client) const;
    // The rectangle of a data, title (row -4) or row-header (column 0xFFFB) cell as shown; empty
    // when it is out of view.
    Rect cellRect(int column, int row, Size client) const;
    GridHit hitTest(Point point, Size client) const;
    // Where a cell's text is drawn (empty for no text), within the cell rectangle r.
    Rect textBox(int column, int row, const Rect& r, bool rtl) const;
    // Whether the owner is asked to paint a data cell.
    bool ownerPaints(int column, int row) const;
    // A column as made: ten characters of the grid's font wide.
    GridColumn newColumn() const;
    // Keeps the cursor, the leftmost column and the top row within what exists.
    void clampPositions();
};

// text up to its first NUL, cut to fit a slot of slot bytes (its NUL included) at a character
// boundary.
std::string gridFitSlot(std::string_view text, int slot);
bool dataTblRtl();
// Sends a notification to the grid's parent and gives its answer; false when the window went
// meanwhile.
bool gridNotify(CDataTbl& grid, uint32_t code, int& answer);

}  // namespace ovui
