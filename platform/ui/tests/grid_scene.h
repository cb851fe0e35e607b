// A grid inside a top-level window, an owner that answers the grid's notifications by a script,
// and the parts of its dump that tests compare.
#pragma once
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/grid.h"
#include "platform/ui/painter.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/canvas.h"

namespace ovui::test {

struct GridScene {
    Canvas top;
    CDataTbl grid;
    // A visible grid of that many columns at rect.
    bool build(int columns, Rect rect = {0, 0, 360, 200}) {
        return top.make({0, 0, rect.right + 10, rect.bottom + 10}) &&
               grid.create(WS_VISIBLE | WS_TABSTOP, rect, &top, 4100) && grid.setColumnCount(columns) == columns;
    }
};

// The grid's parent: each notification is written down as the grid's queries answer it then, the
// script's action for its code runs inside it, and the script's answer for the code goes back.
class GridOwner : public Window {
public:
    CDataTbl grid;
    std::map<uint32_t, int> answers;                    // by code; 0 when absent
    std::map<uint32_t, std::function<void()>> actions;  // by code, inside the notification
    std::vector<std::string> seen;
    bool nested = false;  // a notification arrived while another was being handled

    // A visible owner with a grid of that many columns at rect.
    bool build(int columns, Rect rect = {0, 0, 360, 200}, uint32_t gridStyle = 0) {
        CreateParams p;
        p.rect = {0, 0, rect.right + 10, rect.bottom + 10};
        p.style = WS_VISIBLE;
        return create(p) && grid.create(WS_VISIBLE | WS_TABSTOP | gridStyle, rect, this, 4100) &&
               grid.setColumnCount(columns) == columns;
    }
    // "code": the click, the cursor, the leftmost column and top row; more for some codes.
    std::string describe(uint32_t code) const {
        const CDataTbl& g = grid;
        std::string line = std::to_string(code);
        auto add = [&](const std::string& s) { line += " " + s; };
        switch (code) {
        case DTN_POSCHANGED: add("cursor " + cell(g.cursorColumn(), g.cursorRow())); break;
        case DTN_KEYDOWN:
            add("key " + std::to_string(g.lastKey()) + " flags " + std::to_string(g.keyFlags()));
            break;
        case DTN_SCROLLED:
        case DTN_PREHSCROLL:
            add("left " + std::to_string(g.leftColumn()) + " top " + std::to_string(topRow()));
            if (g.paintContext()) add("painting");
            break;
        case DTN_COLRESIZED:
            add("column " + std::to_string(g.clickColumn()) + " width " +
                std::to_string(g.columnWidth(g.clickColumn())));
            break;
        case DTN_COLDRAGGED:
            add("column " + std::to_string(g.clickColumn()) + " to " + std::to_string(g.columnDragTarget()));
            break;
        default:
            add("at " + cell(g.clickColumn(), g.clickRow()) + " area " + std::to_string(g.clickArea()) + " cursor " +
                cell(g.cursorColumn(), g.cursorRow()));
            break;
        }
        return line;
    }
    std::string seenText() const {
        std::string out;
        for (const std::string& s : seen) out += (out.empty() ? "" : "; ") + s;
        return out;
    }
    int topRow() const {
        const std::string d = grid.dump();
        const size_t at = d.find(" top ");
        return at == std::string::npos ? -1 : std::stoi(d.substr(at + 5));
    }
    static std::string cell(int column, int row) { return std::to_string(column) + "," + std::to_string(row); }

protected:
    bool onCommand(uint32_t id, uint32_t code, Window* control) override {
        if (control != &grid) return Window::onCommand(id, code, control);
        if (m_depth > 0) nested = true;
        ++m_depth;
        seen.push_back(describe(code));
        if (auto it = actions.find(code); it != actions.end()) it->second();
        if (auto it = answers.find(code); it != answers.end()) grid.setNotifyResult(it->second);
        --m_depth;
        return true;
    }

private:
    int m_depth = 0;
};

// A grid that records each paint's clip box.
class PaintLogGrid : public CDataTbl {
public:
    std::vector<Rect> painted;

    // Visible in top, both 300 by 200, with that many columns.
    bool build(Canvas& top, int columns) {
        return top.make({0, 0, 300, 200}) && create(WS_VISIBLE, {0, 0, 300, 200}, &top, 4100) &&
               setColumnCount(columns) == columns;
    }

protected:
    void onPaint(Painter& painter) override {
        painted.push_back(painter.clipBox());
        CDataTbl::onPaint(painter);
    }
};

// A left-button drag: press at from, move through the points, release at the last one.
inline void dragThrough(Env& env, Window& window, Point from, const std::vector<Point>& through) {
    env.press(window, from);
    for (const Point& p : through) env.move(window, p);
    env.release(window, through.empty() ? from : through.back());
}

// The dump's lines that begin with one of the prefixes, in order.
inline std::string dumpLines(const std::string& dump, const std::vector<std::string>& prefixes) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line)) {
        for (const std::string& p : prefixes) {
            if (line.rfind(p, 0) == 0) {
                out += line + "\n";
                break;
            }
        }
    }
    return out;
}

// The cursor, the pointer and the rows.
inline std::string recordLines(const CDataTbl& grid) { return dumpLines(grid.dump(), {"cursor ", "pointer ", "row "}); }

}  // namespace ovui::test
