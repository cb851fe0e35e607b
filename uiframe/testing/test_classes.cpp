// Classes the repository fixture names: a component that refuses observers, one that records its
// methods, an applet that cannot make the window of its control "Refused", one that gives text
// boxes and lists plain windows, and the recording applet.
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/static_control.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/testing/method_bus_comp.h"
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

uint16_t COVTestMethodBusComp::DoInvokeMethod(const char* name, CStringArray&, std::string&) {
    s_invoked.push_back(name ? name : "");
    if (name && std::string(name) == "Burn") {
        SetErrorMsg(kBurnRefused);
        return kBurnRefused;
    }
    return 0;
}
OV_IMPLEMENT_DYNCREATE(COVTestMethodBusComp, COVBusComp)

// The editors' and the list's windows are not made by the applet base: here each is a plain
// frameless static, so the sizing of every control kind can be seen.
class COVTestWindowedFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestWindowedFrame)

protected:
    ovui::Window* CreateItemWindow(COVFieldItem& item, uint32_t exStyle, bool& failed) override {
        if (item.m_nItemType != OV_FIELD_TEXTBOX && item.m_nItemType != OV_FIELD_LIST)
            return COVFrame::CreateItemWindow(item, exStyle, failed);
        auto* window = new ovui::Static;
        window->setAutoDelete(true);
        const OVRect& r = item.m_rect;
        if (!window->create(item.m_strControlName, ovui::WS_CHILD | ovui::WS_VISIBLE, {r.left, r.top, r.right, r.bottom}, this,
                            item.m_nControlId)) {
            delete window;
            failed = true;
            return nullptr;
        }
        return window;
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestWindowedFrame, COVFrame)

int COVTestRecordingFrame::SetFrameActive(int active, COVFrame* other) {
    if (!active && s_refuseDeactivation) return 0;
    return COVFrame::SetFrameActive(active, other);
}
OV_IMPLEMENT_DYNCREATE(COVTestRecordingFrame, COVFrame)

namespace uiframe::test {
void LinkTestClasses() {}
}  // namespace uiframe::test
