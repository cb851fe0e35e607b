// When chart applets compute again: two charts of one view on one component, the component
// changed while one computes, field changes before the first compute, execute, new and deleted
// records in both modes, and the methods by name.
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "plugins/charts/tests/chart_session.h"
#include "plugins/charts/tests/plugins/recording_chart.h"

namespace {

class ChartScheduling : public charttest::ChartSession {
protected:
    void Build(const char* view, bool rows = true) {
        ASSERT_EQ(mgr->BuildView(view, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1) << view;
        region = dynamic_cast<COVTestChartFrame*>(mgr->GetFrame("Deals By Region Chart"));
        stage = dynamic_cast<COVTestChartFrame*>(mgr->GetFrame("Deals By Stage Chart"));
        COVTestChartFrame* any = region ? region : stage;
        ASSERT_NE(any, nullptr);
        if (!rows) return;
        // The component's query answers three deals; the view's applets hear of them.
        COVBusComp* deals = any->GetBusComp();
        ScriptRows(deals, {{{"Id", "1-HD1"}, {"Region", "North"}, {"Stage", "Won"}, {"Amount", "100"}},
                           {{"Id", "1-HD2"}, {"Region", "North"}, {"Stage", "Lost"}, {"Amount", "30"}},
                           {{"Id", "1-HD3"}, {"Region", "South"}, {"Stage", "Won"}, {"Amount", "70"}}});
        ASSERT_EQ(deals->Execute(0, 0, 0), 0);
        ASSERT_EQ(deals->Home(), 0);
    }
    COVTestChartFrame* region = nullptr;
    COVTestChartFrame* stage = nullptr;
};

TEST_F(ChartScheduling, TwoChartsOfOneViewAndAChangeWhileOneComputes) {
    Build("Harbour Charts View");
    ASSERT_NE(region, nullptr);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(region->GetBusComp(), stage->GetBusComp());
    COVBusComp* deals = region->GetBusComp();
    // The view's first data computed each chart once; the first compute is done.
    EXPECT_EQ(region->computes, 1);
    EXPECT_EQ(stage->computes, 1);
    EXPECT_EQ(region->IsFirstComputePending(), 0);

    // The component runs its query again while the region chart computes: the stage chart,
    // told of it then, does not compute; told of it later, it does.
    region->duringCompute = [&] {
        EXPECT_EQ(COVFrameChartCmn::m_bComputing, 1);
        ASSERT_EQ(deals->Execute(0, 0, 0), 0);
        stage->NotifyExecute();
    };
    region->NotifyExecute();
    EXPECT_EQ(region->computes, 2);
    EXPECT_EQ(stage->computes, 1);
    EXPECT_EQ(COVFrameChartCmn::m_bComputing, 0);
    stage->NotifyExecute();
    EXPECT_EQ(stage->computes, 2);
}

TEST_F(ChartScheduling, AFieldChangeBeforeTheFirstComputeOnlyMarksTheChart) {
    // No records yet: the chart's first compute is still pending.
    Build("Harbour Current Chart View", false);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->IsCurrentRecordOnly(), 1);
    ASSERT_EQ(stage->IsFirstComputePending(), 1);
    ASSERT_EQ(stage->computes, 0);
    // Even in current-record mode a field change only marks the chart, and execute waits.
    stage->NotifyNewData("Amount");
    EXPECT_EQ(stage->IsRecomputeNeeded(), 1);
    stage->NotifyExecute();
    EXPECT_EQ(stage->computes, 0);
    // Not a field of the chart: not even marked.
    stage->DoCompute();
    EXPECT_EQ(stage->IsRecomputeNeeded(), 0);
    stage->NotifyNewData("Nowhere");
    EXPECT_EQ(stage->IsRecomputeNeeded(), 0);
    // A chart that is not right computes nothing on its data either.
    stage->everythingOK = 0;
    const int before = stage->computes;
    stage->NotifyExecute();
    stage->NotifyNewData();
    EXPECT_EQ(stage->computes, before);
}

TEST_F(ChartScheduling, ExecuteNewAndDeletedRecordsInBothModes) {
    Build("Harbour Charts View");
    ASSERT_NE(region, nullptr);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(region->IsCurrentRecordOnly(), 0);
    ASSERT_EQ(stage->IsCurrentRecordOnly(), 1);
    const int r0 = region->computes, s0 = stage->computes;

    // A field of the chart changed: all records mode only marks, current-record mode computes.
    region->NotifyNewData("Amount");
    stage->NotifyNewData("Amount");
    EXPECT_EQ(region->computes, r0);
    EXPECT_EQ(region->IsRecomputeNeeded(), 1);
    EXPECT_EQ(stage->computes, s0 + 1);
    EXPECT_EQ(stage->IsRecomputeNeeded(), 0);

    // A new record: all records mode is marked for later.
    stage->NotifyNewRecord(0);
    EXPECT_EQ(stage->IsRecomputeNeeded(), 0);
    region->NotifyNewRecord(0);
    EXPECT_EQ(region->IsRecomputeNeeded(), 1);

    // A deleted record: marked in all records mode, no compute.
    const int r1 = region->computes;
    region->NotifyDeleteRecord(0, 0);
    EXPECT_EQ(region->computes, r1);
    EXPECT_EQ(region->IsRecomputeNeeded(), 1);

    // In current-record mode a deleted record is shown at once: the base's new data computes.
    const int s1 = stage->computes;
    stage->NotifyDeleteRecord(0, 0);
    EXPECT_EQ(stage->computes, s1 + 1);

    // Execute computes and clears the mark.
    region->NotifyExecute();
    EXPECT_EQ(region->computes, r1 + 1);
    EXPECT_EQ(region->IsRecomputeNeeded(), 0);
}

TEST_F(ChartScheduling, MethodsByName) {
    Build("Harbour Chart View");
    ASSERT_NE(region, nullptr);
    CStringArray none, one{"Sum"}, two{"Sum", "Count"};
    std::string result;
    EXPECT_EQ(region->InvokeMethod("PickChartFunction", one, result), 0);
    // Another number of arguments is not the chart's: the applet base does not know it.
    EXPECT_NE(region->InvokeMethod("PickChartFunction", two, result), 0);
    EXPECT_NE(region->InvokeMethod("PickChartFunction", none, result), 0);
    EXPECT_EQ(region->picked, std::vector<std::string>{"Sum recompute"});
    EXPECT_EQ(region->IsMaximized(), 0);
    EXPECT_EQ(region->InvokeMethod("RestoreChart", none, result), 0);
    EXPECT_EQ(region->IsMaximized(), 0);
    EXPECT_EQ(region->InvokeMethod("MaximizeChart", none, result), 0);
    EXPECT_EQ(region->IsMaximized(), 1);
    EXPECT_EQ(region->InvokeMethod("MaximizeChart", none, result), 0);
    EXPECT_EQ(region->IsMaximized(), 1);
    EXPECT_EQ(region->InvokeMethod("RestoreChart", none, result), 0);
    EXPECT_EQ(region->IsMaximized(), 0);
}

}  // namespace
