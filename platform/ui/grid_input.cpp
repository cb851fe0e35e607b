// The grid's input: presses, releases, moves and keys become its notifications in the order
// grid.h gives, with the grid's own defaults (cursor moves, scrolling, column resizing), and the
// queries that answer them.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/ui/controls_internal.h"
#include "platform/ui/grid.h"
#include "platform/ui/grid_internal.h"

namespace ovui {

// Turns window messages into owner notifications followed by default actions the owner can refuse.
// Presses, moves, left releases and key-downs run inside a GridEvent, which notes the cursor when
// the outermost one opens and reports a change when it closes. The state in Data::input links the
// messages: a left press chooses a gesture, moves advance it, and the release or a loss of capture
// ends it. Owner code runs inside gridNotify and may destroy the grid, so a false result means the
// caller must leave the grid's data alone.
bool gridNotify(CDataTbl& grid, uint32_t code, int& answer) {
    GridInput& in = grid.data().input;
    const WindowId self = grid.id();
    // Notifications nest, so the outer answer is set aside and this one starts at 0. If the outer
    // handler had answered 1 and an inner notice gets 0, the inner caller sees 0 and the 1 is put
    // back afterwards.
    const int outer = std::exchange(in.answer, 0);
    // While the count is above zero, setNotifyResult accepts an answer and NotePosition holds its
    // notice back.
    ++in.notifying;
    notifyParent(grid, code);
    --in.notifying;
    answer = std::exchange(in.answer, outer);
    return Window::isWindow(self);
}

namespace {

// One input event's handling; at its end the position notice, when the cursor moved meanwhile.
class GridEvent {
public:
    GridEvent(CDataTbl& grid, uint32_t keyFlags) : m_grid(grid), m_self(grid.id()) {
        GridInput& in = grid.data().input;
        in.keyFlags = keyFlags;
        // A nested event raises the depth from 1 to 2 and leaves the noted cursor alone, so the
        // outermost event compares against where the cursor stood before any of it.
        if (in.depth++ == 0) {
            in.beforeRow = grid.cursorRow();
            in.beforeColumn = grid.cursorColumn();
        }
    }
    ~GridEvent() {
        // A notification sent during the event may have destroyed the window, and then the grid
        // must not be touched, not even to lower the depth.
        if (!Window::isWindow(m_self)) return;
        if (--m_grid.data().input.depth > 0) return;
        NotePosition();
    }
    // The outermost event's DTN_POSCHANGED for the moves made so far; the event's end then sends
    // one only for later moves. False when the grid went meanwhile.
    bool NotePosition() {
        if (!Window::isWindow(m_self)) return false;
        CDataTbl::Data& d = m_grid.data();
        GridInput& in = d.input;
        // The depth is 1 when a handler calls this mid-event and 0 when the destructor does, so
        // both pass, while a nested event sees 2 and leaves the notice to the outer one. True here
        // means only that the window still exists.
        if (in.depth > 1 || in.notifying > 0 || in.inPositionChange) return true;
        // A change of column alone counts only with single column marking: going from column 1 to
        // column 3 in the same row otherwise sends nothing.
        const bool moved = m_grid.cursorRow() != in.beforeRow ||
                           (d.style.singleColumnMarking && m_grid.cursorColumn() != in.beforeColumn);
        if (!moved) return true;
        in.inPositionChange = true;
        int answer = 0;
        gridNotify(m_grid, DTN_POSCHANGED, answer);
        if (!Window::isWindow(m_self)) return false;
        in.inPositionChange = false;
        // Takes the cursor as the owner left it, not as it was announced. If the owner moved it
        // from row 5 back to row 3, row 3 is the new base and the event's end sends nothing more.
        in.beforeRow = m_grid.cursorRow();
        in.beforeColumn = m_grid.cursorColumn();
        return true;
    }
    // A copy would run the destructor twice and lower the depth once too often.
    GridEvent(const GridEvent&) = delete;
    GridEvent& operator=(const GridEvent&) = delete;

private:
    CDataTbl& m_grid;
    WindowId m_self;
};

uint32_t gridMouseFlags(uint32_t flags) {
    return (flags & MK_SHIFT ? CDataTbl::KeyShift : 0) | (flags & MK_CONTROL ? CDataTbl::KeyCtrl : 0);
}

// Key messages carry no modifier bits, unlike mouse messages, so the key state is asked for; a
// negative value means the key is down.
uint32_t gridKeyFlags() {
    const System& sys = system();
    return (sys.keyState(VK_SHIFT) < 0 ? CDataTbl::KeyShift : 0) |
           (sys.keyState(VK_CONTROL) < 0 ? CDataTbl::KeyCtrl : 0);
}

// The distance must exceed the metric on one axis: with a metric of 4, a move of 4 pixels is still
// a click and 5 starts a drag.
bool gridBeyondDrag(Point from, Point to) {
    const System& sys = system();
    return std::abs(to.x - from.x) > sys.metric(SM_CXDRAG) || std::abs(to.y - from.y) > sys.metric(SM_CYDRAG);
}

// The release acts on these fields instead of testing its own point, so a click belongs to the
// cell that was pressed.
void gridRecordClick(GridInput& in, const GridHit& hit) {
    in.clickColumn = hit.column;
    in.clickRow = hit.row;
    in.clickArea = hit.area();
}

// Sends code when the grid itself scrolled (its top row or leftmost column changed since).
bool gridNoteScroll(CDataTbl& g, int top, int left) {
    const CDataTbl::Data& d = g.data();
    if (d.top == top && d.left == left) return true;
    int answer = 0;
    return gridNotify(g, DTN_SCROLLED, answer);
}

// The grid's own cursor move: the markers follow and the cell comes into view.
bool gridMoveTo(CDataTbl& g, int column, int row) {
    CDataTbl::Data& d = g.data();
    // Without this, the clamps below would get an upper bound of -1 under a lower bound of 0,
    // which std::clamp does not allow.
    if (d.rows.empty() || d.columns.empty()) return true;
    const int oldRow = d.cursorRow;
    d.cursorColumn = std::clamp(column, 0, int(d.columns.size()) - 1);
    d.cursorRow = std::clamp(row, 0, int(d.rows.size()) - 1);
    if (d.cursorRow != oldRow) {
        g.repaintCell(CDataTbl::RowHeader, oldRow);
        g.repaintCell(CDataTbl::RowHeader, d.cursorRow);
    }
    const int top = d.top, left = d.left;
    g.scrollIntoView(d.cursorColumn, d.cursorRow);
    return gridNoteScroll(g, top, left);
}

bool gridScrolls(const GridColumn& c) { return !c.state.locked && !c.state.hidden; }

// The leftmost column one step towards the last (forward) or the first column, -1 when the grid
// cannot scroll that way: forward only while a scrolled column is cut off or out of view.
int gridStepLeft(const CDataTbl::Data& d, Size client, bool forward) {
    const int n = int(d.columns.size());
    // The stored leftmost column may itself be locked or hidden, so the search starts from the
    // first one at or after it that scrolls.
    int first = d.left;
    while (first < n && !gridScrolls(d.columns[size_t(first)])) ++first;
    if (first >= n) return -1;
    if (!forward) {
        for (int i = first - 1; i >= 0; --i)
            if (gridScrolls(d.columns[size_t(i)])) return i;
        return -1;
    }
    const GridLayout l = d.layout(client);
    bool cut = false;
    for (int i = first; i < n && !cut; ++i) {
        if (!gridScrolls(d.columns[size_t(i)])) continue;
        // A column missing from the layout lies past the right edge. One spanning 150 to 230 in an
        // area 200 wide is cut off; either case allows a step forward.
        const GridSpan* s = l.column(i);
        cut = !s || s->to > l.area.cx;
    }
    if (!cut) return -1;
    for (int i = first + 1; i < n; ++i)
        if (gridScrolls(d.columns[size_t(i)])) return i;
    return -1;
}

// One step of a scroll arrow.
void gridArrow(CDataTbl& g, GridHit::Part part) {
    CDataTbl::Data& d = g.data();
    const Size client = g.clientRect().size();
    const int top = d.top, left = d.left;
    if (part == GridHit::Left || part == GridHit::Right) {
        const bool forward = part == GridHit::Right;
        // Tested before the notice goes out, so the owner hears DTN_PREHSCROLL only when a step is
        // possible.
        if (gridStepLeft(d, client, forward) < 0) return;
        int answer = 0;
        if (!gridNotify(g, DTN_PREHSCROLL, answer)) return;
        // From where the owner left it.
        const int next = gridStepLeft(d, client, forward);
        if (next < 0) return;
        d.left = next;
    } else {
        const int n = int(d.rows.size());
        if (part == GridHit::Up) {
            if (d.top == 0) return;
            --d.top;
        } else {
            const GridLayout l = d.layout(client);
            const GridSpan* last = n > 0 ? l.row(n - 1) : nullptr;
            // Stops once the last row's end fits: in an area 100 high, an end at 100 stops the
            // arrow and 101 still scrolls. A null span means the last row is below the view, so
            // scrolling goes on.
            if (n == 0 || (last && last->to <= l.area.cy)) return;
            ++d.top;
        }
    }
    g.invalidate();
    gridNoteScroll(g, top, left);
}

// Where a column dropped at a point goes: before the column whose leading half holds it.
int gridDropTarget(const CDataTbl::Data& d, Point point, Size client) {
    const GridLayout l = d.layout(client);
    // Spans are kept left to right, so a right-to-left point is mirrored first: in a client 300
    // wide, x 0 becomes 299.
    const int x = l.rtl ? client.cx - 1 - point.x : point.x;
    if (l.columns.empty()) return int(d.columns.size());
    if (x < l.columns.front().from) return l.columns.front().index;
    // For column 2 spanning 100 to 180 the middle is 140: a drop at 130 gives 2, before it, and
    // one at 150 gives 3, after it.
    for (const GridSpan& s : l.columns)
        if (x < s.to) return x < (s.from + s.to) / 2 ? s.index : s.index + 1;
    return int(d.columns.size());
}

// The next column not hidden from column, by index, or column itself.
int gridShownColumn(const CDataTbl::Data& d, int column, int step) {
    const int n = int(d.columns.size());
    // The search begins one step away from column, so -1 with step 1 finds the first shown column
    // and the count with step -1 the last. If all are hidden the starting value comes back, and
    // gridMoveTo clamps it.
    for (int i = column + step; i >= 0 && i < n; i += step)
        if (!d.columns[size_t(i)].state.hidden) return i;
    return column;
}

// The grid's own answer to a key: the cursor moves. False for a key it does not move by.
bool gridKeyMove(CDataTbl& g, uint32_t vk) {
    CDataTbl::Data& d = g.data();
    if (d.rows.empty() || d.columns.empty()) return false;
    const bool ctrl = d.input.keyFlags & CDataTbl::KeyCtrl;
    const int n = int(d.rows.size()), last = int(d.columns.size());
    // At least one row, so the page keys still move the cursor when rowsInView gives 0.
    const int page = std::max(1, g.rowsInView());
    int row = d.cursorRow, column = d.cursorColumn;
    switch (vk) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    case VK_LEFT:
    // The arrows follow the screen: under right-to-left, VK_RIGHT steps to a lower index and
    // VK_LEFT to a higher one.
    case VK_RIGHT: column = gridShownColumn(d, column, (vk == VK_RIGHT) != dataTblRtl() ? 1 : -1); break;
    case VK_HOME:
        if (ctrl) row = 0;
        else column = gridShownColumn(d, -1, 1);
        break;
    case VK_END:
        if (ctrl) row = n - 1;
        else column = gridShownColumn(d, last, -1);
        break;
    default: return false;
    }
    // The key counts as handled even when the cursor is already at the edge. The move's result can
    // be dropped because onKeyDown returns on true and GridEvent checks the window itself.
    gridMoveTo(g, column, std::clamp(row, 0, n - 1));
    return true;
}

void gridTrackHover(CDataTbl& g, Point point) {
    CDataTbl::Data& d = g.data();
    if (!d.style.activeCellTracking) return;
    const GridHit hit = d.hitTest(point, g.clientRect().size());
    const bool cell = hit.part == GridHit::Cell;
    const int column = cell ? hit.column : CDataTbl::NoCell, row = cell ? hit.row : CDataTbl::NoCell;
    GridInput& in = d.input;
    // Moves within one cell stop here, so repainting happens only when the pointer enters or
    // leaves a cell. Titles and headers count as no cell.
    if (column == in.hoverColumn && row == in.hoverRow) return;
    g.repaintCell(in.hoverColumn, in.hoverRow);
    in.hoverColumn = column;
    in.hoverRow = row;
    g.repaintCell(column, row);
}

bool gridIsArrow(GridHit::Part part) {
    return part == GridHit::Up || part == GridHit::Down || part == GridHit::Left || part == GridHit::Right;
}

}  // namespace

// ---- the mouse

void CDataTbl::onMouseMove(uint32_t flags, Point point) {
    GridEvent event(*this, gridMouseFlags(flags));
    Data& d = *m_data;
    GridInput& in = d.input;
    gridTrackHover(*this, point);
    // A move without the left button means the press is over although its release was not handled
    // here, so the gesture is dropped.
    if (!(flags & MK_LBUTTON)) in.gesture = GridGesture::None;
    switch (in.gesture) {
    case GridGesture::Resize: {
        const int dx = dataTblRtl() ? in.pressAt.x - point.x : point.x - in.pressAt.x;
        // Measured from the width at the press, so successive moves do not add up: from 80,
        // offsets of 5 and then 8 give 85 and 88. The width never goes below 1.
        const int width = std::max(1, in.resizeFrom + dx);
        if (width != columnWidth(in.resizeColumn)) setColumnWidth(in.resizeColumn, width);
        break;
    }
    case GridGesture::TitlePress:
        if (gridBeyondDrag(in.pressAt, point)) in.gesture = GridGesture::ColumnDrag;
        break;
    case GridGesture::Press:
        if (gridBeyondDrag(in.pressAt, point)) {
            // Set before any notice goes out, so moves handled meanwhile cannot start a second
            // drag and the release sends no click.
            in.gesture = GridGesture::Dragged;
            // A drag from a row other than the cursor's drags that row: it becomes current
            // first, and when its owner refuses the move nothing is dragged.
            const bool row = in.clickArea == AreaCell || in.clickArea == AreaLink || in.clickArea == AreaRowSelector;
            if (row && in.clickRow >= 0 && in.clickRow != d.cursorRow) {
                gridMoveTo(*this, in.clickArea == AreaRowSelector ? d.cursorColumn : in.clickColumn, in.clickRow);
                // The owner must hear of the new row before DTN_BEGINDRAG; left to the event's
                // end, the position notice would come after it.
                if (!event.NotePosition()) return;
                if (d.cursorRow != in.clickRow) break;
            }
            int answer = 0;
            gridNotify(*this, DTN_BEGINDRAG, answer);
        }
        break;
    default: break;
    }
}

void CDataTbl::onLButtonDown(uint32_t flags, Point point) {
    GridEvent event(*this, gridMouseFlags(flags));
    Data& d = *m_data;
    GridInput& in = d.input;
    const GridHit hit = d.hitTest(point, clientRect().size());
    gridRecordClick(in, hit);
    in.gesture = GridGesture::None;
    // Arrows act on the press itself. No gesture or capture follows, so the release sends nothing.
    if (gridIsArrow(hit.part)) {
        gridArrow(*this, hit.part);
        return;
    }
    if (hit.part == GridHit::Strip) return;
    in.pressAt = point;
    if (hit.part == GridHit::Grip) {
        in.gesture = GridGesture::Resize;
        in.resizeColumn = hit.column;
        // This width is the base for the drag, the value the release compares with, and the one
        // restored if capture is lost.
        in.resizeFrom = columnWidth(hit.column);
    } else {
        const bool titleDrag = hit.part == GridHit::Title && hit.column != RowHeader && d.style.columnDragging;
        in.gesture = titleDrag ? GridGesture::TitlePress : GridGesture::Press;
    }
    // Keeps moves and the release coming here when the pointer leaves the window.
    setCapture();
}

void CDataTbl::onLButtonUp(uint32_t flags, Point point) {
    GridEvent event(*this, gridMouseFlags(flags));
    Data& d = *m_data;
    GridInput& in = d.input;
    // The gesture is cleared before capture is released, because the release leads to
    // onCaptureChanged, which would take a live Resize for an interrupted one and put the old
    // width back.
    const GridGesture gesture = std::exchange(in.gesture, GridGesture::None);
    const WindowId self = id();
    if (capture() == this) releaseCapture();
    if (!Window::isWindow(self)) return;
    int answer = 0;
    switch (gesture) {
    case GridGesture::Press:
    case GridGesture::TitlePress: {
        // A nonzero answer from the owner suppresses the cursor move.
        if (!gridNotify(*this, DTN_CLICK, answer) || answer != 0) return;
        if (in.clickArea == AreaCell || in.clickArea == AreaLink) gridMoveTo(*this, in.clickColumn, in.clickRow);
        else if (in.clickArea == AreaRowSelector) gridMoveTo(*this, d.cursorColumn, in.clickRow);
        break;
    }
    case GridGesture::Resize:
        // Compares the end with the start: a column dragged from 80 to 95 and back to 80 sends
        // nothing.
        if (columnWidth(in.resizeColumn) != in.resizeFrom) gridNotify(*this, DTN_COLRESIZED, answer);
        break;
    case GridGesture::ColumnDrag:
        // Stored before the notice so that the owner can read it through columnDragTarget; the
        // column order is not changed here.
        in.dragTarget = gridDropTarget(d, point, clientRect().size());
        gridNotify(*this, DTN_COLDRAGGED, answer);
        break;
    default: break;
    }
}

void CDataTbl::onLButtonDblClk(uint32_t flags, Point point) {
    Data& d = *m_data;
    const GridHit hit = d.hitTest(point, clientRect().size());
    if (hit.part == GridHit::Grip || gridIsArrow(hit.part)) {
        // A quick second press on an edge or an arrow is one more press there.
        onLButtonDown(flags, point);
        return;
    }
    GridEvent event(*this, gridMouseFlags(flags));
    GridInput& in = d.input;
    gridRecordClick(in, hit);
    in.gesture = GridGesture::None;
    if (hit.part == GridHit::Strip) return;
    in.gesture = GridGesture::Double;
    setCapture();
    int answer = 0;
    gridNotify(*this, DTN_DBLCLICK, answer);
}

namespace {

void gridRightPress(CDataTbl& g, uint32_t flags, Point point, uint32_t code) {
    GridEvent event(g, gridMouseFlags(flags));
    CDataTbl::Data& d = g.data();
    const GridHit hit = d.hitTest(point, g.clientRect().size());
    gridRecordClick(d.input, hit);
    // Cleared before the early return and the notice, so an answer to an earlier press cannot
    // suppress this one's context menu.
    d.input.menuTaken = false;
    if (gridIsArrow(hit.part) || hit.part == GridHit::Strip) return;
    int answer = 0;
    if (gridNotify(g, code, answer)) d.input.menuTaken = answer != 0;
}

}  // namespace

void CDataTbl::onRButtonDown(uint32_t flags, Point point) { gridRightPress(*this, flags, point, DTN_RCLICK); }
void CDataTbl::onRButtonDblClk(uint32_t flags, Point point) { gridRightPress(*this, flags, point, DTN_RDBLCLICK); }

void CDataTbl::onRButtonUp(uint32_t, Point point) {
    if (std::exchange(m_data->input.menuTaken, false)) return;
    const Point screen = clientToScreen(point);
    sendMessage(WM_CONTEXTMENU, id(), makeLParam(screen.x, screen.y));
}

void CDataTbl::onCaptureChanged(Window* newCapture) {
    GridInput& in = m_data->input;
    // An ordinary release has already set the gesture to None and stops here; only a gesture still
    // in progress is undone.
    if (newCapture == this || in.gesture == GridGesture::None) return;
    // Taken away mid-gesture: a resize goes back, nothing is sent.
    if (in.gesture == GridGesture::Resize) setColumnWidth(in.resizeColumn, in.resizeFrom);
    in.gesture = GridGesture::None;
}

// ---- keys

void CDataTbl::onKeyDown(uint32_t vk, uint32_t, uint32_t) {
    GridEvent event(*this, gridKeyFlags());
    // Stored before the notice, so lastKey gives this key while the owner handles it.
    m_data->input.key = vk;
    int answer = 0;
    if (!gridNotify(*this, DTN_KEYDOWN, answer) || answer != 0) return;
    if (gridKeyMove(*this, vk)) return;
    // By convention -1, -1 marks a menu asked for from the keyboard, with no pointer position.
    if (vk == VK_APPS) sendMessage(WM_CONTEXTMENU, id(), makeLParam(-1, -1));
}

// Asks a dialog to leave the arrow keys to the grid instead of moving the focus with them.
intptr_t CDataTbl::onGetDlgCode() { return DLGC_WANTARROWS; }

// ---- queries

int CDataTbl::clickRow() const { return m_data->input.clickRow; }
int CDataTbl::clickColumn() const { return m_data->input.clickColumn; }
int CDataTbl::clickArea() const { return m_data->input.clickArea; }
uint32_t CDataTbl::lastKey() const { return m_data->input.key; }
uint32_t CDataTbl::keyFlags() const { return m_data->input.keyFlags; }
// With tracking off the stored hover cell is no longer updated, so it is masked instead of being
// reported stale.
int CDataTbl::hoverColumn() const { return m_data->style.activeCellTracking ? m_data->input.hoverColumn : NoCell; }
int CDataTbl::hoverRow() const { return m_data->style.activeCellTracking ? m_data->input.hoverRow : NoCell; }

void CDataTbl::endHover() {
    GridInput& in = m_data->input;
    // Emptied before the repaint, so that the cell is drawn as no longer hovered.
    const int column = std::exchange(in.hoverColumn, NoCell), row = std::exchange(in.hoverRow, NoCell);
    repaintCell(column, row);
}

int CDataTbl::rowAt(Point point) const {
    const GridLayout l = m_data->layout(clientRect().size());
    // Points in the strip below the rows are ruled out first, since the last row's span may reach
    // past the area. Spans are half open: a row from 20 to 40 holds 20 but not 40.
    if (point.y >= l.area.cy) return NoRowAt;
    for (const GridSpan& s : l.rows)
        if (point.y >= s.from && point.y < s.to) return s.index;
    return NoRowAt;
}

int CDataTbl::columnDragTarget() const { return m_data->input.dragTarget; }

int CDataTbl::cellRect(int column, int row, Rect& rect) const {
    const Data& d = *m_data;
    rect = {};
    if (d.columns.empty()) return NoGrid;
    // The row-header column and the title row are not in the model, so they skip the index
    // lookups. An unknown address and a cell out of view both give Failed, with rect left empty.
    if ((column != RowHeader && d.columnIndex(column) < 0) || (row != TitleRow && d.rowIndex(row) < 0)) return Failed;
    rect = d.cellRect(column, row, clientRect().size());
    return rect.isEmpty() ? Failed : 0;
}

void CDataTbl::setNotifyResult(int answer) {
    // The answer goes to the innermost notification being handled; a call outside one is ignored.
    if (m_data->input.notifying > 0) m_data->input.answer = answer;
}

const GridPaintContext* CDataTbl::paintContext() const { return m_data->input.paint; }

void CDataTbl::enableScrollArrows(bool on) {
    m_data->scrollArrows = on;
    invalidate();
}

bool CDataTbl::scrollArrowsEnabled() const { return m_data->scrollArrows; }

}  // namespace ovui
