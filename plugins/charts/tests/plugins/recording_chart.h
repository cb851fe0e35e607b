// The chart applet of the tests: it counts its computes and can run a hook while it computes
// (a change of the component made then), so that the scheduling of the base shows.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "plugins/charts/frame_chart_cmn.h"

class COVTestChartFrame : public COVFrameChartCmn {
    OV_DECLARE_DYNCREATE(COVTestChartFrame)

public:
    int Compute() override;
    int IsEverythingOK() override { return everythingOK; }
    void OnPickFunctionChange(const std::string* value, int recompute) override {
        picked.push_back((value ? *value : std::string("<null>")) + (recompute ? " recompute" : ""));
    }

    int computes = 0;
    int everythingOK = 1;
    int answer = 1;
    // Run once inside the next compute.
    std::function<void()> duringCompute;
    std::vector<std::string> picked;
};
