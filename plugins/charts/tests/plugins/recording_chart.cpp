/*
 * Counts each compute, runs the base's first-compute step, then fires a pending hook once, cleared
 * beforehand so that a compute started inside it cannot repeat it.
 */
#include "plugins/charts/tests/plugins/recording_chart.h"

OV_IMPLEMENT_DYNCREATE(COVTestChartFrame, COVFrameChartCmn)

int COVTestChartFrame::Compute() {
    ++computes;
    FirstCompute(GetUdfChart());
    if (duringCompute) {
        auto hook = std::move(duringCompute);
        duringCompute = nullptr;
        hook();
    }
    return answer;
}

extern "C" int16_t QRXDLLInit(const char*) { return 0; }
extern "C" void QRXDLLExit() {}
