// Classes the repository fixture names: a component that refuses observers, an applet that
// cannot make the window of its control "Refused", and the recording applet.
#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/session.h"

class COVTestRefusingBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestRefusingBusComp)

public:
    uint16_t RegNotifyObj(COVBusCompNotify*, uint16_t& registration) override {
        registration = 0;
        SetErrorMsg(uiframe::test::kRefusedRegistration);
        return uiframe::test::kRefusedRegistration;
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestRefusingBusComp, COVBusComp)

class COVTestRefusingFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestRefusingFrame)

protected:
    ovui::Window* CreateItemWindow(COVFieldItem& item, uint32_t exStyle, bool& failed) override {
        if (item.m_strControlName == "Refused") {
            failed = true;
            return nullptr;
        }
        return COVFrame::CreateItemWindow(item, exStyle, failed);
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestRefusingFrame, COVFrame)

int COVTestRecordingFrame::SetFrameActive(int active, COVFrame* other) {
    if (!active && s_refuseDeactivation) return 0;
    return COVFrame::SetFrameActive(active, other);
}
OV_IMPLEMENT_DYNCREATE(COVTestRecordingFrame, COVFrame)

namespace uiframe::test {
void LinkTestClasses() {}
}  // namespace uiframe::test
