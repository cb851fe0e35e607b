// The grid's model and its layout, shared by the model's operations (grid.cpp) and its painting
// and pointer handling (grid_paint.cpp).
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
    bool rtl = false;
    std::vector<GridSpan> columns;  // in layout order, up to the client's right edge
    std::vector<GridSpan> rows;     // from the top row, up to the client's bottom

    // A left-to-right rectangle as it is placed (mirrored under right-to-left).
    Rect place(int left, int top, int right, int bottom) const;
    Rect cell(const GridSpan& column, const GridSpan& row) const;
    Rect title(const GridSpan& column) const;
    Rect header(const GridSpan& row) const;
    Rect corner() const;  // where the title row meets the row-header column
    const GridSpan* column(int index) const;
    const GridSpan* row(int index) const;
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
    // The data cell under a client point.
    bool cellAt(Point point, Size client, int& column, int& row) const;
    // A column as made: ten characters of the grid's font wide.
    GridColumn newColumn() const;
    // Keeps the cursor, the leftmost column and the top row within what exists.
    void clampPositions();
};

// text up to its first NUL, cut to fit a slot of slot bytes (its NUL included) at a character
// boundary.
std::string gridFitSlot(std::string_view text, int slot);
bool dataTblRtl();

}  // namespace ovui
