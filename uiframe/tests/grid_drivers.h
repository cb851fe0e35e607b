// What the grid applets' tests read and drive: the component's active row and values, a cell's
// centre, and the codes a grid sent its applet.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/grid.h"
#include "platform/ui/message.h"
#include "platform/ui/testing/env.h"

namespace uiframe::test {

// The active row of the component's window for the registration, -1 for none.
inline int ActiveWorkSetRow(COVBusComp& bc, uint16_t registration) {
    uint16_t row = 0xFFFF;
    bc.GetActiveRow(registration, row);
    return row == 0xFFFF ? -1 : row;
}

inline std::string CurrentValue(COVBusComp& bc, const char* field) {
    std::string value;
    bc.FieldValue(field, value);
    return value;
}

// A cell's centre in grid coordinates.
inline ovui::Point CellCentre(const ovui::CDataTbl& grid, int column, int row) {
    ovui::Rect cell;
    EXPECT_EQ(grid.cellRect(column, row, cell), 0) << column << "," << row;
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

// The codes the grid sent the applet window, in order, its painting codes left out.
inline std::vector<uint32_t> SentGridCodes(const ovui::test::Log& log, const ovui::Window& applet, const ovui::CDataTbl& grid) {
    std::vector<uint32_t> out;
    for (const auto& e : log.entries())
        if (e.kind == ovui::test::Log::Entry::Sent && e.message == ovui::WM_COMMAND && e.hwnd == applet.id() &&
            ovui::loWord(e.wParam) == grid.controlId() && ovui::hiWord(e.wParam) != ovui::DTN_PAINTCELL &&
            ovui::hiWord(e.wParam) != ovui::DTN_PAINTLATE)
            out.push_back(ovui::hiWord(e.wParam));
    return out;
}

}  // namespace uiframe::test
