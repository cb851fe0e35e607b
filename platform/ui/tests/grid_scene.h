// A grid inside a top-level window, and the parts of its dump that tests compare.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/grid.h"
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
