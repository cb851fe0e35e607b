// The list applets' tests on a copy of the sample with fixtures/lists.rdef: the crates, read
// through the grid's dump, the business component's own window and the drivers at cell centres.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/text.h"
#include "platform/ui/grid.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/testing/list_test_classes.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/tests/grid_drivers.h"

namespace uiframe::test {

// The crates by name, as the component sorts them.
inline const std::vector<std::string> kCrates = {"Amber", "Birch", "Bronze", "Cedar", "cobalt",
                                                 "Delta", "Ember", "Fjord",  "Garnet"};

// The text of each row's cell of a grid's column.
inline std::vector<std::string> GridColumn(ovui::CDataTbl& grid, int column) {
    std::vector<std::string> out;
    for (int row = 0; row < grid.rowCount(); ++row) {
        grid.setPointer(column, row);
        std::string text;
        grid.cellText(text);
        out.push_back(text);
    }
    return out;
}

class ListSession : public UiSampleSession {
protected:
    ListSession() : UiSampleSession("lists", "Orvane Lists Test") {}
    void SetUp() override {
        COVTestGuardedBusComp::Reset();
        UiSampleSession::SetUp();
    }
    void TearDown() override {
        COVTestGuardedBusComp::Reset();
        UiSampleSession::TearDown();
    }

    // The view's first applet, or the one named.
    COVFrameList* List(const char* view, const char* applet = nullptr) {
        list = dynamic_cast<COVFrameList*>(Build(view));
        if (applet) list = dynamic_cast<COVFrameList*>(Frame(applet));
        grid = list ? list->GetGrid() : nullptr;
        bc = list ? list->GetBusComp() : nullptr;
        return list;
    }
    // The dump's lines that begin with what ("row", "column", "cursor").
    std::vector<std::string> Dumped(const std::string& what) const {
        std::vector<std::string> out;
        for (const std::string& line : ov::Split(grid->dump(), '\n'))
            if (line.rfind(what + " ", 0) == 0) out.push_back(line);
        return out;
    }
    std::vector<std::string> Column(int column) const { return GridColumn(*grid, column); }
    // The names of the rows of the component's window onto its cache, in order.
    std::vector<std::string> WorkSetNames() const {
        std::vector<std::string> out;
        const uint16_t reg = list->GetRegistration();
        for (uint16_t s = bc->WSHome(reg); s == 0; s = bc->WSNextRecord(reg)) {
            std::string name;
            bc->WSFieldValue("Name", name, reg);
            out.push_back(name);
        }
        bc->ClearErrorMsg();
        return out;
    }
    int ActiveRow() const { return ActiveWorkSetRow(*bc, list->GetRegistration()); }
    std::string Value(const char* field) const { return CurrentValue(*bc, field); }
    // A cell's centre in grid coordinates.
    ovui::Point Centre(int column, int row) const { return CellCentre(*grid, column, row); }
    void ClickCell(int column, int row) { env.click(*grid, Centre(column, row)); }
    // The component's window of n rows, shown again.
    void WorkSet(uint16_t n) {
        ASSERT_EQ(bc->SetWorkSetSize(list->GetRegistration(), n, 0), 0);
        list->NotifyNewData();
    }
    // The codes the grid sent its applet, in order.
    std::vector<uint32_t> GridCodes() { return SentGridCodes(env.log(), *list, *grid); }

    COVFrameList* list = nullptr;
    ovui::CDataTbl* grid = nullptr;
    COVBusComp* bc = nullptr;
};

}  // namespace uiframe::test
