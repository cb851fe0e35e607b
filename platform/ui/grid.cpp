/*
 * Keeps the grid's model (columns, rows of cells, data pointer, cursor, leftmost column and look)
 * and carries out its owners' calls on it. A call first turns a row or column address into an
 * index through Data::rowIndex and Data::columnIndex, then reads or changes the model and, where
 * the picture depends on the change, asks for a repaint. Record and cell-text calls work at the
 * data pointer, so setPointer goes before them, and a grid needs columns before it takes records.
 * The unchecked indexing relies on each row holding exactly one cell per column, so a change to
 * the columns must change the rows with it.
 */
#include "platform/ui/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/text.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/grid_internal.h"

namespace ovui {
namespace {

// One flag for the whole process rather than a field of Data; it is private to this source and
// read through dataTblRtl.
bool g_dataTblRtl = false;

// Reads the colours at the time of the call, so a set made here does not follow a later change of
// the system colours. The alternate background equals the plain one, so alternating rows look
// alike until an owner gives a set with a different one.
ColorSet gridSysColors(int background, int text, int markedBackground, int markedText) {
    return {System::sysColor(background), System::sysColor(text), System::sysColor(markedBackground),
            System::sysColor(markedText), System::sysColor(background)};
}

}  // namespace

bool DataTblLoadLib() { return true; }
void DataTblUnloadLib() {}
void SetupDataTblRTL(int on) { g_dataTblRtl = on != 0; }
bool dataTblRtl() { return g_dataTblRtl; }

// Cuts a text at its first NUL, then to the slot's bytes less one for the ending NUL, dropping a
// character that would not fit whole. "aé" is three bytes: a slot of 4 keeps it, a slot of 3
// leaves room for two and gives "a". A slot of 1 or less gives an empty text.
std::string gridFitSlot(std::string_view text, int slot) {
    text = text.substr(0, text.find('\0'));
    const size_t room = slot > 1 ? size_t(slot - 1) : 0;
    size_t end = 0;
    while (end < text.size()) {
        // The end moves only by whole characters, so the cut never leaves half of a multi-byte
        // one.
        const size_t next = ov::NextChar(text, end);
        if (next > room) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

// ---- the model's reading of addresses, fonts and colours

CDataTbl::Data::Data(const CDataTbl* owner)
    : self(owner),
      gridColors(gridSysColors(COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT)),
      titleColors(gridSysColors(COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_BTNTEXT)) {}

// Turns a row address into an index, or -1 when no data row has it. LastRow in an empty grid gives
// 0 - 1, the same -1, so callers need no separate test for it. AppendRow and TitleRow also give
// -1; callers that accept them test for them first.
int CDataTbl::Data::rowIndex(int row) const {
    const int n = int(rows.size());
    if (row == LastRow) return n - 1;
    return row >= 0 && row < n ? row : -1;
}

// Works as rowIndex does, with LastColumn as the code for the last one; RowHeader and AppendColumn
// fall outside the range and give -1 unless the grid really has that many columns.
int CDataTbl::Data::columnIndex(int column) const {
    const int n = int(columns.size());
    if (column == LastColumn) return n - 1;
    return column >= 0 && column < n ? column : -1;
}

const Font& CDataTbl::Data::gridFont() const { return self->font() ? *self->font() : System::defaultFont(); }

const Font& CDataTbl::Data::fontOf(const GridColumn& column) const {
    return column.font ? *column.font : gridFont();
}

// Takes the cell's own font, else the column's, else the window's, else the system default. Both
// arguments must be indexes already resolved and in range, as nothing is checked here; the address
// codes would index out of the vectors.
const Font& CDataTbl::Data::cellFont(int column, int row) const {
    const GridCell& cell = rows[size_t(row)].cells[size_t(column)];
    return cell.font ? *cell.font : fontOf(columns[size_t(column)]);
}

// Sets replace one another whole: a column with its own set takes none of its colours from the
// grid's.
ColorSet CDataTbl::Data::columnSet(int column) const {
    const GridColumn& c = columns[size_t(column)];
    return c.colors ? *c.colors : gridColors;
}

ColorSet CDataTbl::Data::cellSet(int column, int row) const {
    const GridCell& cell = rows[size_t(row)].cells[size_t(column)];
    return cell.colors ? *cell.colors : columnSet(column);
}

ColorSet CDataTbl::Data::headerSet() const { return headerColors ? *headerColors : titleColors; }

// The width is fixed in pixels from the font in use now, and a later font change leaves it alone:
// an average character width of 6 gives 60 pixels.
GridColumn CDataTbl::Data::newColumn() const {
    GridColumn c;
    c.width = 10 * gridFont().metrics().avgCharWidth;
    return c;
}

// Brings the cursor and the first shown column and row back into range after columns or rows went
// away. With the cursor on row 4 of five, deleting one moves it to 3. The inner max keeps the
// upper bound at 0 for an empty grid, since std::clamp must not get a bound below the lower one.
// The data pointer is not touched; it is checked again at each use.
void CDataTbl::Data::clampPositions() {
    const int nc = int(columns.size()), nr = int(rows.size());
    cursorColumn = std::clamp(cursorColumn, 0, std::max(0, nc - 1));
    cursorRow = std::clamp(cursorRow, 0, std::max(0, nr - 1));
    left = std::clamp(left, 0, std::max(0, nc - 1));
    top = std::clamp(top, 0, std::max(0, nr - 1));
}

// ---- the window

CDataTbl::CDataTbl() : m_data(std::make_unique<Data>(this)) {}
// The window is destroyed here, in the body, while m_data still exists and the object is still a
// CDataTbl, so a handler that runs during it finds the model.
CDataTbl::~CDataTbl() { destroy(); }

bool CDataTbl::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    return createControl(*this, kClassName, "", style, 0, rect, parent, controlId, nullptr);
}

void CDataTbl::onSize(int cx, int cy) {
    // Right-to-left positions depend on the width.
    invalidate();
    Window::onSize(cx, cy);
}

// ---- the grid

GridStyle CDataTbl::gridStyle() const { return m_data->style; }

void CDataTbl::setGridStyle(const GridStyle& style) {
    m_data->style = style;
    // Without tracking no cell counts as being under the pointer, so the remembered one is dropped
    // at once.
    if (!style.activeCellTracking) m_data->input.hoverColumn = m_data->input.hoverRow = NoCell;
    invalidate();
}

int CDataTbl::columnCount() const { return int(m_data->columns.size()); }

// Only fills a grid that has no columns: asking for 5 when there are 3 changes nothing and answers
// 3, and 0 removes none.
int CDataTbl::setColumnCount(int count) {
    Data& d = *m_data;
    if (count < 0) return Failed;
    if (d.columns.empty() && count > 0) {
        d.columns.assign(size_t(count), d.newColumn());
        // Rows can outlive the columns, as deleteColumn may take the last column and leave them,
        // so they get their cells here.
        for (GridRow& r : d.rows) r.cells.resize(size_t(count));
        // The generation goes up each time columns or rows are added or removed, not when their
        // contents change.
        ++d.generation;
        d.clampPositions();
        invalidate();
    }
    return columnCount();
}

// ---- columns

namespace {

// The column of an address, or the answer for one that is not there.
template <typename D>
auto* gridColumnAt(D& d, int column, int& answer) {
    // Set before the lookup and left so on success too, so callers may read it only when the
    // pointer is null. The template serves a const and a changeable Data alike. The pointer lasts
    // only until columns are inserted or erased.
    answer = d.columns.empty() ? CDataTbl::NoGrid : CDataTbl::Failed;
    const int i = d.columnIndex(column);
    return i < 0 ? nullptr : &d.columns[size_t(i)];
}

template <typename V>
std::optional<V> gridReadColumn(const CDataTbl::Data& d, int column, V GridColumn::*field) {
    // Both failures become an empty optional, so a caller cannot tell a grid without columns from
    // a wrong address.
    int answer;
    const GridColumn* c = gridColumnAt(d, column, answer);
    return c ? std::optional<V>(c->*field) : std::nullopt;
}

// Sets a column's field and repaints the grid.
template <typename V>
int gridWriteColumn(CDataTbl& g, int column, V GridColumn::*field, V value) {
    int answer;
    GridColumn* c = gridColumnAt(g.data(), column, answer);
    if (!c) return answer;
    c->*field = std::move(value);
    g.invalidate();
    return 0;
}

}  // namespace

std::optional<ColumnState> CDataTbl::columnState(int column) const {
    // The row header has no entry in the columns, so its code is tested before the lookup; this
    // also works in a grid without columns.
    if (column == RowHeader) return m_data->headerState;
    return gridReadColumn(*m_data, column, &GridColumn::state);
}

int CDataTbl::setColumnState(int column, const ColumnState& state) {
    if (column != RowHeader) return gridWriteColumn(*this, column, &GridColumn::state, state);
    m_data->headerState = state;
    return 0;
}

int CDataTbl::columnDataLength(int column) const {
    int answer;
    const GridColumn* c = gridColumnAt(*m_data, column, answer);
    return c ? c->dataLength : answer;
}

int CDataTbl::setColumnDataLength(int column, int bytes) {
    Data& d = *m_data;
    const int i = d.columnIndex(column);
    // The length is judged only for a column that exists, so that a wrong address gets its own
    // answer, NoGrid or Failed, from the write below.
    if (i >= 0 && bytes < 1) return Failed;
    const int answer = gridWriteColumn(*this, column, &GridColumn::dataLength, bytes);
    // An answer of 0 means the column was found, so i is a real index here. The cut is lasting: a
    // longer slot set later does not bring the lost text back.
    if (answer == 0)
        for (GridRow& r : d.rows) r.cells[size_t(i)].text = gridFitSlot(r.cells[size_t(i)].text, bytes);
    return answer;
}

int CDataTbl::columnWidthChars(int column) const {
    int answer;
    const GridColumn* c = gridColumnAt(*m_data, column, answer);
    if (!c) return answer;
    // A font reporting a zero average width would otherwise divide by zero. A width of 65 pixels
    // at 6 per character is 10.83 and reads as 11.
    const int avg = std::max(1, m_data->fontOf(*c).metrics().avgCharWidth);
    return int(std::lround(double(c->width) / avg));
}

int CDataTbl::setColumnWidthChars(int column, int chars) {
    int answer;
    const GridColumn* c = gridColumnAt(*m_data, column, answer);
    if (!c) return answer;
    if (chars < 0) return Failed;
    // Writes whole characters in pixels, so reading and writing back can change the width: 65
    // pixels read as 11 characters at 6 each come back as 66.
    return setColumnWidth(column, chars * m_data->fontOf(*c).metrics().avgCharWidth);
}

int CDataTbl::columnWidth(int column) const {
    int answer;
    const GridColumn* c = gridColumnAt(*m_data, column, answer);
    return c ? c->width : answer;
}

int CDataTbl::setColumnWidth(int column, int pixels) {
    // As with the data length, a negative width fails only for a column that exists; a missing one
    // gets its answer from the write.
    if (m_data->columnIndex(column) >= 0 && pixels < 0) return Failed;
    return gridWriteColumn(*this, column, &GridColumn::width, pixels);
}

std::optional<ColumnFormat> CDataTbl::columnFormat(int column) const {
    return gridReadColumn(*m_data, column, &GridColumn::format);
}

int CDataTbl::setColumnFormat(int column, const ColumnFormat& format) {
    return gridWriteColumn(*this, column, &GridColumn::format, format);
}

std::optional<std::string> CDataTbl::columnTitle(int column) const {
    return gridReadColumn(*m_data, column, &GridColumn::title);
}

int CDataTbl::setColumnTitle(int column, const std::string& title) {
    // Titles are cut at a NUL but not to the column's data length, which limits the cell texts
    // only.
    return gridWriteColumn(*this, column, &GridColumn::title, title.substr(0, title.find('\0')));
}

std::optional<uint32_t> CDataTbl::columnTitleStyle(int column) const {
    return gridReadColumn(*m_data, column, &GridColumn::titleStyle);
}

int CDataTbl::setColumnTitleStyle(int column, uint32_t style) {
    return gridWriteColumn(*this, column, &GridColumn::titleStyle, style);
}

std::optional<uint32_t> CDataTbl::columnFlags(int column) const {
    return gridReadColumn(*m_data, column, &GridColumn::flags);
}

int CDataTbl::setColumnFlags(int column, uint32_t flags) {
    return gridWriteColumn(*this, column, &GridColumn::flags, flags);
}

// The new column goes before the one at the pointer. In a grid of three, LastColumn gives index 2
// and the old last column becomes 3, while AppendColumn gives 3. The pointer keeps its value, so
// an index in it now names the new column.
int CDataTbl::insertColumn() {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int at = d.pointerColumn == AppendColumn ? int(d.columns.size()) : d.columnIndex(d.pointerColumn);
    if (at < 0) return Failed;
    d.columns.insert(d.columns.begin() + at, d.newColumn());
    // Each row gets its empty cell at the same index, or the texts after it would show under the
    // wrong columns.
    for (GridRow& r : d.rows) r.cells.insert(r.cells.begin() + at, GridCell{});
    ++d.generation;
    invalidate();
    return at;
}

// Nothing is deleted for AppendColumn or RowHeader, which resolve to no column. Deleting the last
// remaining column leaves the rows, now without cells; record calls then answer NoGrid although
// rowCount still counts them.
int CDataTbl::deleteColumn() {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int at = d.columnIndex(d.pointerColumn);
    if (at < 0) return Failed;
    d.columns.erase(d.columns.begin() + at);
    for (GridRow& r : d.rows) r.cells.erase(r.cells.begin() + at);
    ++d.generation;
    d.clampPositions();
    invalidate();
    return 0;
}

// ---- records

int CDataTbl::rowCount() const { return int(m_data->rows.size()); }
int CDataTbl::pointerRow() const { return m_data->pointerRow; }
int CDataTbl::pointerColumn() const { return m_data->pointerColumn; }

// Checks the address now but stores it as given, so a code such as LastRow is resolved afresh by
// each later call and follows rows that are added. LastRow is accepted even without rows; reading
// there then fails. A plain index may also go out of range after a deletion, and the calls using
// it then answer Failed. A refused address leaves the old pointer.
int CDataTbl::setPointer(int column, int row) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const bool columnOk = column == RowHeader || column == AppendColumn || d.columnIndex(column) >= 0;
    const bool rowOk = row == LastRow || row == AppendRow || row == TitleRow || d.rowIndex(row) >= 0;
    if (!columnOk || !rowOk) return Failed;
    d.pointerColumn = column;
    d.pointerRow = row;
    return 0;
}

int CDataTbl::readRecord(std::vector<std::string>& texts) const {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    // From here on the caller's old texts are gone, even when the row turns out not to exist; only
    // the NoGrid answer leaves them alone.
    texts.clear();
    if (d.pointerRow == TitleRow) {
        for (const GridColumn& c : d.columns) texts.push_back(c.title);
        return 0;
    }
    const int r = d.rowIndex(d.pointerRow);
    if (r < 0) return Failed;
    for (const GridCell& cell : d.rows[size_t(r)].cells) texts.push_back(cell.text);
    return 0;
}

int CDataTbl::replaceRecord(const std::vector<std::string>& texts) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    // Gives views into the caller's strings and an empty one past their end, so a short list
    // clears the remaining cells instead of keeping their old texts.
    const auto textAt = [&](size_t i) { return i < texts.size() ? std::string_view(texts[i]) : std::string_view(); };
    if (d.pointerRow == TitleRow) {
        for (size_t i = 0; i < d.columns.size(); ++i) {
            const std::string_view t = textAt(i);
            d.columns[i].title = std::string(t.substr(0, t.find('\0')));
        }
        invalidate();
        return 0;
    }
    const int r = d.rowIndex(d.pointerRow);
    if (r < 0) return Failed;
    GridRow& row = d.rows[size_t(r)];
    // Runs over the columns, not the given texts, and relies on the row having a cell for each of
    // them.
    for (size_t i = 0; i < d.columns.size(); ++i) row.cells[i].text = gridFitSlot(textAt(i), d.columns[i].dataLength);
    invalidate();
    return 0;
}

// The row goes before the one at the pointer: with LastRow in a grid of three rows it becomes row
// 2 and the old last one row 3. An empty grid takes its first row only through AppendRow, since
// LastRow finds nothing there. TitleRow fails.
int CDataTbl::insertRecord(const std::vector<std::string>& texts) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int at = d.pointerRow == AppendRow ? int(d.rows.size()) : d.rowIndex(d.pointerRow);
    if (at < 0) return Failed;
    GridRow row;
    // All cells are made first, so columns beyond the given texts still have an empty one.
    row.cells.resize(d.columns.size());
    for (size_t i = 0; i < d.columns.size() && i < texts.size(); ++i)
        row.cells[i].text = gridFitSlot(texts[i], d.columns[i].dataLength);
    d.rows.insert(d.rows.begin() + at, std::move(row));
    ++d.generation;
    invalidate();
    return at;
}

// With the pointer at LastRow, repeated calls take rows from the end until none is left and the
// answer is Failed.
int CDataTbl::deleteRecord() {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int r = d.rowIndex(d.pointerRow);
    if (r < 0) return Failed;
    d.rows.erase(d.rows.begin() + r);
    ++d.generation;
    d.clampPositions();
    invalidate();
    return 0;
}

int CDataTbl::cellText(std::string& text) const {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int c = d.columnIndex(d.pointerColumn);
    const int r = d.pointerRow == TitleRow ? TitleRow : d.rowIndex(d.pointerRow);
    // The row is compared with -1 and not tested for being negative, because TitleRow is itself
    // negative (-4) and valid here.
    if (c < 0 || r == -1) return Failed;
    text = r == TitleRow ? d.columns[size_t(c)].title : d.rows[size_t(r)].cells[size_t(c)].text;
    return 0;
}

int CDataTbl::setCellText(const std::string& text) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int c = d.columnIndex(d.pointerColumn);
    const int r = d.pointerRow == TitleRow ? TitleRow : d.rowIndex(d.pointerRow);
    if (c < 0 || r == -1) return Failed;
    // A title has no slot, so it takes the title path, which cuts at a NUL only and repaints the
    // whole grid; a data cell is cut to its slot and repainted alone.
    if (r == TitleRow) return setColumnTitle(c, text);
    d.rows[size_t(r)].cells[size_t(c)].text = gridFitSlot(text, d.columns[size_t(c)].dataLength);
    repaintCell(c, r);
    return 0;
}

int CDataTbl::endEdit(bool) { return 0; }

// ---- the cursor and scrolling

int CDataTbl::cursorRow() const { return m_data->rows.empty() ? NoCursor : m_data->cursorRow; }
int CDataTbl::cursorColumn() const { return m_data->columns.empty() ? NoCursor : m_data->cursorColumn; }

int CDataTbl::moveCursor(int column, int row) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    // Both addresses are resolved before either is stored, so a failed move leaves the cursor
    // where it was. Unlike the pointer, the cursor keeps the resolved index: moved to LastRow of
    // five rows it stays at 4 when a sixth comes.
    const int c = d.columnIndex(column), r = d.rowIndex(row);
    if (c < 0 || r < 0) return Failed;
    d.cursorColumn = c;
    d.cursorRow = r;
    return 0;
}

int CDataTbl::leftColumn() const { return m_data->columns.empty() ? NoGrid : m_data->left; }

int CDataTbl::setLeftColumn(int column) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int c = d.columnIndex(column);
    if (c < 0) return Failed;
    d.left = c;
    invalidate();
    return 0;
}

// ---- marks

int CDataTbl::isRowMarked(int row) const {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int r = d.rowIndex(row);
    // The failures are non-zero too (-1 and -2), so callers should compare with 1 rather than use
    // the answer as a truth value.
    return r < 0 ? Failed : d.rows[size_t(r)].marked ? 1 : 0;
}

int CDataTbl::markRow(int row, bool on) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int r = d.rowIndex(row);
    if (r < 0) return Failed;
    // Repaints only on a real change, so marking a row again costs nothing. Any number of rows may
    // be marked, unlike columns.
    if (d.rows[size_t(r)].marked != on) {
        d.rows[size_t(r)].marked = on;
        invalidate();
    }
    return 0;
}

int CDataTbl::isColumnMarked(int column) const {
    int answer;
    const GridColumn* c = gridColumnAt(*m_data, column, answer);
    return c ? (c->marked ? 1 : 0) : answer;
}

int CDataTbl::markColumn(int column, bool on) {
    int answer;
    GridColumn* c = gridColumnAt(*m_data, column, answer);
    if (!c) return answer;
    // Marking clears every column, this one included, before setting it, which keeps at most one
    // marked. Unmarking touches only the column named.
    if (on)
        for (GridColumn& other : m_data->columns) other.marked = false;
    c->marked = on;
    invalidate();
    return 0;
}

// ---- look

ColorSet CDataTbl::gridColors() const { return m_data->gridColors; }

void CDataTbl::setGridColors(const ColorSet& colors) {
    m_data->gridColors = colors;
    invalidate();
}

ColorSet CDataTbl::titleColors() const { return m_data->titleColors; }

void CDataTbl::setTitleColors(const ColorSet& colors) {
    m_data->titleColors = colors;
    invalidate();
}

// Answers the colours in effect, not just the column's own. Writing them back with setColumnColors
// makes them its own, and the column then no longer follows the grid's set.
std::optional<ColorSet> CDataTbl::columnColors(int column) const {
    if (column == RowHeader) return m_data->headerSet();
    const int c = m_data->columnIndex(column);
    return c < 0 ? std::nullopt : std::optional<ColorSet>(m_data->columnSet(c));
}

int CDataTbl::setColumnColors(int column, const ColorSet& colors) {
    if (column == RowHeader) {
        m_data->headerColors = colors;
        invalidate();
        return 0;
    }
    // The value is wrapped because gridWriteColumn takes its type from the field and the value
    // together; a bare ColorSet would not match the optional field.
    return gridWriteColumn(*this, column, &GridColumn::colors, std::optional<ColorSet>(colors));
}

namespace {

// The cell of an address, or the answer for one that is not there.
GridCell* gridCellAt(CDataTbl::Data& d, int column, int row, int& answer) {
    // Works like gridColumnAt: the answer counts only with a null pointer, which lasts until rows
    // or columns change. Title and row-header addresses resolve to no cell here.
    answer = d.columns.empty() ? CDataTbl::NoGrid : CDataTbl::Failed;
    const int c = d.columnIndex(column), r = d.rowIndex(row);
    return c < 0 || r < 0 ? nullptr : &d.rows[size_t(r)].cells[size_t(c)];
}

}  // namespace

std::optional<ColorSet> CDataTbl::cellColors(int column, int row) const {
    const int c = m_data->columnIndex(column), r = m_data->rowIndex(row);
    return c < 0 || r < 0 ? std::nullopt : std::optional<ColorSet>(m_data->cellSet(c, r));
}

int CDataTbl::setCellColors(int column, int row, const ColorSet& colors) {
    int answer;
    GridCell* cell = gridCellAt(*m_data, column, row, answer);
    if (!cell) return answer;
    cell->colors = colors;
    repaintCell(column, row);
    return 0;
}

void CDataTbl::setTitleFont(const Font& font) {
    m_data->titleFont = font;
    invalidate();
}

int CDataTbl::setColumnFont(int column, const Font& font) {
    return gridWriteColumn(*this, column, &GridColumn::font, std::optional<Font>(font));
}

int CDataTbl::setCellFont(int column, int row, const Font& font) {
    int answer;
    GridCell* cell = gridCellAt(*m_data, column, row, answer);
    if (!cell) return answer;
    cell->font = font;
    repaintCell(column, row);
    return 0;
}

int CDataTbl::rowHeight(int row) const {
    const Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int r = d.rowIndex(row);
    if (r < 0) return Failed;
    const int own = d.rows[size_t(r)].height;
    // A stored height of 0 means none of its own, so the row follows the common height as fonts
    // and spacing change.
    return own > 0 ? own : d.metrics().rowHeight;
}

int CDataTbl::setRowHeight(int row, int height) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int r = d.rowIndex(row);
    if (r < 0 || height < 0) return Failed;
    d.rows[size_t(r)].height = height;
    invalidate();
    return 0;
}

void CDataTbl::setRowSpacing(int extra, int textInset, int titleExtra) {
    Data& d = *m_data;
    // Negative values count as 0, so spacing never makes a row lower than its font.
    d.rowExtra = std::max(0, extra);
    d.textInset = std::max(0, textInset);
    d.titleExtra = std::max(0, titleExtra);
    invalidate();
}

bool CDataTbl::alternatingRows() const { return m_data->alternating; }

void CDataTbl::setAlternatingRows(bool on) {
    m_data->alternating = on;
    invalidate();
}

std::optional<uint32_t> CDataTbl::rowStyle(int row) const {
    // The columns are checked first because rows can remain after the last column is deleted, and
    // the grid then answers as one without rows.
    const int r = m_data->columns.empty() ? -1 : m_data->rowIndex(row);
    return r < 0 ? std::nullopt : std::optional<uint32_t>(m_data->rows[size_t(r)].style);
}

int CDataTbl::setRowStyle(int row, uint32_t bits) {
    Data& d = *m_data;
    if (d.columns.empty()) return NoGrid;
    const int r = d.rowIndex(row);
    if (r < 0) return Failed;
    d.rows[size_t(r)].style = bits;
    invalidate();
    return 0;
}

// Asks for no repaint, as mouse cursors are no part of the painted grid.
int CDataTbl::setColumnCursors(int column, GridCursor cell, GridCursor link) {
    int answer;
    GridColumn* c = gridColumnAt(*m_data, column, answer);
    if (!c) return answer;
    c->cellCursor = cell;
    c->linkCursor = link;
    return 0;
}

// ---- the dump

namespace {

std::string gridHex(Color c) {
    char buf[16];
    // The digits come out as blue, green, red, as the value holds them: Color::rgb(255, 0, 0)
    // prints 0000FF.
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c.value));
    return buf;
}

std::string gridBits(uint32_t bits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", unsigned(bits));
    return buf;
}

std::string gridColorsText(const ColorSet& s) {
    return gridHex(s.background) + "," + gridHex(s.text) + "," + gridHex(s.markedBackground) + "," +
           gridHex(s.markedText) + "," + gridHex(s.alternateBackground);
}

std::string gridStateText(const ColumnState& s) {
    // The names follow this fixed order whatever order the owner set them in, so equal states give
    // equal texts.
    const std::pair<bool, const char*> flags[] = {
        {s.editable, "editable"}, {s.readOnly, "read-only"}, {s.checkBox, "check-box"},
        {s.hidden, "hidden"},     {s.locked, "locked"},      {s.multiLineEdit, "multi-line-edit"},
        {s.multiValue, "multi-value"}, {s.ownerPainted, "owner-painted"},
    };
    std::string out;
    for (const auto& [on, name] : flags) {
        if (!on) continue;
        if (!out.empty()) out += ",";
        out += name;
    }
    // A dash stands for no state, so the place after "state" is never empty.
    return out.empty() ? "-" : out;
}

std::string gridCursorText(const GridCursor& c) {
    // The resource goes first because its shape is the plain arrow and would say nothing about it.
    if (c.resourceId) return std::to_string(c.resourceId);
    return c.shape == Cursor::IBeam ? "ibeam" : c.isOwn() ? "own" : "shape" + std::to_string(int(c.shape));
}

}  // namespace

// Writes the columns, the cursor and pointer, then the rows, a line each, and leaves most optional
// parts out when they are unset. Fonts and cells' own colours do not appear, so a change to them
// alone leaves the text the same.
std::string CDataTbl::dump() const {
    const Data& d = *m_data;
    // Indexed by the value of Justify, so the names must stay in the order of that enumeration.
    static const char* const kJustify[] = {"left", "center", "right"};
    std::string out = "columns " + std::to_string(d.columns.size()) + " left " + std::to_string(d.left) +
                      " top " + std::to_string(d.top) + "\n";
    for (size_t i = 0; i < d.columns.size(); ++i) {
        const GridColumn& c = d.columns[i];
        out += "column " + std::to_string(i) + " \"" + c.title + "\" width " + std::to_string(c.width) + " chars " +
               std::to_string(columnWidthChars(int(i))) + " length " + std::to_string(c.dataLength) + " " +
               kJustify[int(c.format.justify)] + " state " + gridStateText(c.state);
        if (!c.format.text.empty()) out += " format \"" + c.format.text + "\"";
        if (c.titleStyle) out += " title-style " + gridBits(c.titleStyle);
        if (c.flags) out += " flags " + gridBits(c.flags);
        if (c.colors) out += " colors " + gridColorsText(*c.colors);
        if (!c.cellCursor.isOwn() || !c.linkCursor.isOwn())
            out += " cursors " + gridCursorText(c.cellCursor) + "/" + gridCursorText(c.linkCursor);
        if (c.marked) out += " marked";
        out += "\n";
    }
    // The cursor goes through the accessors and reads -3 where there is none, while the pointer is
    // written raw, so its codes show as set, such as -1 for the last row.
    out += "cursor " + std::to_string(cursorColumn()) + " " + std::to_string(cursorRow()) + "\n";
    out += "pointer " + std::to_string(d.pointerColumn) + " " + std::to_string(d.pointerRow) + "\n";
    for (size_t r = 0; r < d.rows.size(); ++r) {
        const GridRow& row = d.rows[r];
        out += "row " + std::to_string(r);
        for (const GridCell& cell : row.cells) out += " \"" + cell.text + "\"";
        if (row.marked) out += " marked";
        if (row.height) out += " height " + std::to_string(row.height);
        if (row.style) out += " style " + gridBits(row.style);
        out += "\n";
    }
    return out;
}

}  // namespace ovui
