// An applet's script: its script object and compiled script loaded into the Basic engine, the
// four script events and the embedded controls' events; and the base of the drag-and-drop hooks,
// which accepts nothing.
#include <cstring>
#include <memory>
#include <string>

#include "datamgr/model/product_config.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "platform/ui/data_transfer.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/script_objects.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint16_t kNoEngine = 0xFFFF;
constexpr int kEveryEvent = 15;
constexpr const char* kNoObjectType = "NonQvtObject";

// The window system's drop target of an applet, handing each call to the applet.
class COVFrameDropTarget : public ovui::DropTarget {
public:
    explicit COVFrameDropTarget(COVFrame& frame) : m_frame(frame) {}
    uint32_t onDragEnter(ovui::DataObject& data, uint32_t keyState, ovui::Point point) override {
        return m_frame.OnDragEnter(&data, keyState, point);
    }
    uint32_t onDragOver(uint32_t keyState, ovui::Point point) override { return m_frame.OnDragOver(keyState, point); }
    void onDragLeave() override { m_frame.OnDragLeave(); }
    uint32_t onDrop(ovui::DataObject& data, uint32_t keyState, ovui::Point point) override {
        return m_frame.OnDrop(&data, keyState, point);
    }

private:
    COVFrame& m_frame;
};

}  // namespace

// --- The script -------------------------------------------------------------------------------------

void COVFrame::SetELImpl(COVELAppletImpl* impl) {
    m_pELImpl = impl;
    m_nScriptEventMask = impl ? kEveryEvent : 0;
}

void COVFrame::ELMechChanged() {
    m_nScriptEventMask = kEveryEvent;
    for (COVFieldItem* item : m_fieldItems) item->ELMechChanged();
}

uint16_t COVFrame::SetupScript() {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    COVProductConfig* config = model ? model->GetProductConfig() : nullptr;
    if (!config || !config->m_bEnableBasic) return 0;
    // A failure goes to the frame manager, which the applet's creation shows.
    auto fail = [&](uint16_t status) {
        if (model->HasErrorMsg())
            m_pFrameMgr->CopyErrorMsg(model);
        else
            m_pFrameMgr->SetErrorMsg(status);
        return status;
    };
    if (uint16_t status = model->InitELBasic()) return fail(status);
    COVELAppletImpl* impl = COVELAppletImpl::Of(this);
    const auto kind = static_cast<ELMechType>(model->GetScriptMechtype());
    COVELMechInst* inst = impl->GetMechInst(kind);
    if (!inst) {
        COVELMechanism* mech = COVELMechanism::GetMechanism(kind);
        inst = mech ? mech->CreateMechInst(impl) : nullptr;
    }
    if (!inst) return fail(kNoEngine);
    std::string script;
    if (uint16_t status = model->LoadBLOB(m_strName, "Applet Script", script)) return fail(status);
    if (uint16_t status = inst->SetCompiledData(reinterpret_cast<unsigned char*>(script.data()),
                                                static_cast<int>(script.size()))) {
        m_pFrameMgr->SetErrorMsg(status, nullptr, inst);
        return status;
    }
    return 0;
}

template <class Raise>
int COVFrame::RaiseScriptEvent(int bit, Raise raise) {
    if (!m_pELImpl || !(m_nScriptEventMask & bit)) return 1;
    COVELAppletImpl* impl = m_pELImpl;
    switch (raise(*impl)) {
    case ELEventError:
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(impl);
        return 0;
    case ELEventCancel:
    case ELEventStop:
        return 0;
    case ELEventNoHandler:
        m_nScriptEventMask &= ~bit;
        return 1;
    default:
        return 1;
    }
}

int COVFrame::EventGotFocus() {
    return RaiseScriptEvent(kEventGotFocus, [](COVELAppletImpl& impl) { return impl.OnGotFocus(); });
}

int COVFrame::EventLostFocus() {
    return RaiseScriptEvent(kEventLostFocus, [](COVELAppletImpl& impl) { return impl.OnLostFocus(); });
}

int COVFrame::EventPreInvoke(const std::string& method, CStringArray& args) {
    return RaiseScriptEvent(kEventPreInvoke, [&](COVELAppletImpl& impl) { return impl.OnPreInvoke(method, args); });
}

int COVFrame::EventInvoke(const std::string& method, CStringArray& args) {
    return RaiseScriptEvent(kEventInvoke, [&](COVELAppletImpl& impl) { return impl.OnInvoke(method, args); });
}

int COVFrame::EventActiveX(const std::string& event, CStringArray& args, ovui::Window* control) {
    COVFieldItem* item = GetFieldItem(control);
    if (!item || !m_pELImpl) return 0;
    COVELAppletImpl* impl = m_pELImpl;
    if (impl->OnActiveXEvent(item->m_strControlName, event, args) != ELEventError) return 1;
    if (m_pFrameMgr) m_pFrameMgr->ProcessError(impl);
    return 0;
}

// --- Drag and drop ----------------------------------------------------------------------------------

int COVFrame::RegisterDropTarget(ovui::Window* window) {
    if (m_bDropTargetRegistered) return 1;
    if (!window) return 0;
    if (!m_pDropTarget) m_pDropTarget = std::make_unique<COVFrameDropTarget>(*this);
    if (!ovui::registerDropTarget(*window, m_pDropTarget.get())) return 0;
    m_bDropTargetRegistered = 1;
    m_pDropWindow = window;
    m_nDropWindowId = window->id();
    return 1;
}

void COVFrame::RevokeDropTarget() {
    m_bDropTargetRegistered = 0;
    // A window that is gone has revoked its target with itself.
    if (m_pDropWindow && ovui::Window::isWindow(m_nDropWindowId)) ovui::revokeDropTarget(*m_pDropWindow);
    m_pDropWindow = nullptr;
    m_nDropWindowId = 0;
}

int COVFrame::IsDragObject(const char* name, const char* wanted) {
    if (!name || !wanted) return 0;
    if (std::strcmp(name, wanted) == 0 || std::strcmp(wanted, "OrvaneDragObject") == 0) return 1;
    const char* dot = std::strchr(name, '.');
    return dot && std::strcmp(dot + 1, wanted) == 0 ? 1 : 0;
}

int COVFrame::HasValidDragData(ovui::DataObject* data, int index, ovui::Point point) {
    // The object types of dropped bookmark files are read by the drag-drop manager; without it
    // every item is of no known type.
    return AcceptDragObject(kNoObjectType, index, data, point);
}

uint32_t COVFrame::OnDragEnter(ovui::DataObject* data, uint32_t keyState, ovui::Point point) {
    m_bDropAccepted = HasValidDragData(data, 0, point) ? 1 : 0;
    return OnDragOver(keyState, point);
}

uint32_t COVFrame::OnDragOver(uint32_t, ovui::Point) {
    return m_bDropAccepted ? ovui::DROPEFFECT_COPY : ovui::DROPEFFECT_NONE;
}

uint32_t COVFrame::OnDrop(ovui::DataObject*, uint32_t, ovui::Point point) {
    OnDragLeave();
    const int here = AcceptDropHere(point, nullptr);
    m_bDropAccepted = 0;
    if (!here) return ovui::DROPEFFECT_NONE;
    // The dropped objects are read and pasted through the drag-drop manager, which the frame
    // manager does not hold yet: nothing is dropped.
    return ovui::DROPEFFECT_NONE;
}
