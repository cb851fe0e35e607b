/*
 * Runs the component's query when Populate finds it not yet executed, and calls Home only after
 * Execute returns 0.
 */
#include "uiframe/testing/trail_frame.h"

#include "objmgr/buscomp/bus_comp.h"

OV_IMPLEMENT_DYNCREATE(COVTestTrailFrame, COVFrame)

void COVTestTrailFrame::Populate() {
    if (!m_pBusComp || m_pBusComp->IsExecuted()) return;
    if (m_pBusComp->Execute(0, 0, 0) == 0) m_pBusComp->Home();
}

namespace uiframe::test {
void LinkTrailFrame() {}
}  // namespace uiframe::test
