// Classes the repository fixtures name: a component that refuses observers, an applet that
// cannot make the window of its control "Refused", the recording applet, the desk applet and the
// report engine.
#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/report.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/testing/desk_session.h"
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

// The desk fixture's applet: it fills itself, makes new records and sets values through its
// business component, as the applets' data display, record actions and field editing do; a
// refusal goes to the frame manager.
class COVTestDeskFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestDeskFrame)

public:
    void Populate() override {
        if (!m_pBusComp || m_pBusComp->IsExecuted()) return;
        if (m_pBusComp->Execute(0, 0, 0) || m_pBusComp->Home()) m_pFrameMgr->ProcessError(m_pBusComp);
    }
    void OnActionsNewrecord() override {
        if (m_pBusComp && m_pBusComp->NewRecord(1)) m_pFrameMgr->ProcessError(m_pBusComp);
    }
    int CanUpdate(COVFieldItem* item) override {
        return item && m_pBusComp && !item->m_strFieldName.empty() && m_pBusComp->CanUpdate(item->m_strFieldName.c_str());
    }
    void SetFieldValue(COVFieldItem* item, const char* text, int& ok) override {
        if (!item || !m_pBusComp) return;
        if (m_pBusComp->SetFieldValue(item->m_strFieldName.c_str(), text, 0, 0)) {
            m_pFrameMgr->ProcessError(m_pBusComp);
            ok = 0;
        }
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestDeskFrame, COVFrame)

// The engine the sample's reports name, "Report Engine": the report base itself, made by that
// class name, with what a test reads of it.
class COVTestReportEngine : public uiframe::test::ReportEngine {
public:
    static ov::Object* Make() { return new COVTestReportEngine; }
    static const ov::RuntimeClass ov_runtimeClass;
    const ov::RuntimeClass* GetRuntimeClass() const override { return &ov_runtimeClass; }
};
const ov::RuntimeClass COVTestReportEngine::ov_runtimeClass = {
    "Report Engine", static_cast<int>(sizeof(COVTestReportEngine)), ov::kNoSchema, &COVTestReportEngine::Make,
    &COVReport::ov_runtimeClass};
static const ov::ClassRegistrar ov_registrar_COVTestReportEngine(&COVTestReportEngine::ov_runtimeClass);

namespace uiframe::test {
void LinkTestClasses() {}
}  // namespace uiframe::test
