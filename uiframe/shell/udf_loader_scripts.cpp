// The scripts' user-interface requests to the client's application model: the active view,
// applet and control, going to views and applets, message and input boxes, the status text, and
// a script object's errors shown.
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/input_box_dlg.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/script_errors.h"
#include "uiframe/shell/script_objects.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Internal numbers handed to ELRefuse. kGone covers more than a missing frame manager: a script
// object whose frame or business object can no longer be reached is refused with it too.
constexpr uint16_t kGone = 27051;
constexpr uint16_t kNotLoaded = 27025;
constexpr uint16_t kNotInView = 27026;
constexpr uint16_t kNoAppletName = 27039;
constexpr uint16_t kNoViewName = 27047;
constexpr uint16_t kNoSuchApplet = 27054;
constexpr uint16_t kNoView = 27057;

// The box's title: the given one, else the client's name.
std::string TitleOr(const std::string& title, COVProductConfig* config) {
    // Without a configuration an empty title stays empty, so callers may pass a null config.
    return !title.empty() || !config ? title : config->m_clientName;
}

}  // namespace

// The pattern of these requests: the out value is reset before the first test, so a refusal never
// leaves the caller a stale object, and the model's error is cleared once the tests have passed.
uint16_t COVUdfLoader::ELActiveApplet(COVELAppletIface*& applet) {
    applet = nullptr;
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    applet = COVELAppletImpl::Of(m_pFrameMgr->GetActiveFrame());
    return 0;
}

uint16_t COVUdfLoader::ELActiveControl(COVELControlIface*& control) {
    control = nullptr;
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    // Having no active applet is a normal state, not an error: the script gets null with status 0.
    COVFrame* active = m_pFrameMgr->GetActiveFrame();
    if (!active) return 0;
    COVELAppletImpl::Of(active);
    control = COVELControlImpl::Of(active->GetActiveFieldItem());
    return 0;
}

uint16_t COVUdfLoader::ELActiveBusObject(COVELBusObjIface*& busObj) {
    busObj = nullptr;
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    COVFrame* active = m_pFrameMgr->GetActiveFrame();
    // The business object is reached through the active applet's business component, so an applet
    // without one yields null and 0.
    if (COVBusComp* bc = active ? active->GetBusComp() : nullptr) busObj = OVScriptBusObj(bc->GetBusObj());
    return 0;
}

uint16_t COVUdfLoader::ELActiveBusComp(COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    COVFrame* active = m_pFrameMgr->GetActiveFrame();
    if (active) busComp = OVScriptBusComp(active->GetBusComp());
    return 0;
}

uint16_t COVUdfLoader::ELActiveViewName(std::string& name) {
    name.clear();
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    // The name is given only while an applet is active; otherwise it stays empty, even if the
    // frame manager still holds a view name.
    if (m_pFrameMgr->GetActiveFrame()) name = m_pFrameMgr->m_strViewName;
    return 0;
}

uint16_t COVUdfLoader::ELFindApplet(const std::string& name, COVELAppletIface*& applet) {
    applet = nullptr;
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    if (name.empty()) return ELRefuse(*this, kNoAppletName);
    // The lookup is by exact name in the frame map. An entry with a null frame counts as not
    // found, so the script object is never asked for without a frame.
    auto it = m_pFrameMgr->m_frameMap.find(name);
    if (it == m_pFrameMgr->m_frameMap.end() || !it->second) return ELRefuse(*this, kNoSuchApplet, {name});
    ClearErrorMsg();
    applet = COVELAppletImpl::Of(it->second);
    return 0;
}

uint16_t COVUdfLoader::ELGetCTIService(COVELCTIServiceIface*& service) {
    service = nullptr;
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    return 0;
}

uint16_t COVUdfLoader::ELGetName(std::string& name) {
    name.clear();
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    // The application name, not the client name that titles the boxes. Without a configuration the
    // answer is empty with status 0.
    if (COVProductConfig* config = GetProductConfig()) name = config->m_applicationName;
    return 0;
}

// Tests everything that can be refused before it changes anything, then builds the view either
// later or at once. Only the immediate way can report build errors to the script.
uint16_t COVUdfLoader::ELGotoView(const std::string& view, COVELBusObjIface* busObjIface, int async) {
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    // 1.
    if (view.empty()) return ELRefuse(*this, kNoViewName);
    // 2.
    COVBusObj* busObj = nullptr;
    // A null interface gives a null impl and means that no business object was passed. An
    // interface of another class also gives null, but is refused below because busObjIface itself
    // is set.
    auto* impl = dynamic_cast<COVELBusObjImpl*>(busObjIface);
    if (busObjIface) {
        busObj = impl ? impl->GetBusObject() : nullptr;
        if (!busObj) return ELRefuse(*this, kGone);
        if (!impl->GetWasLoaded()) return ELRefuse(*this, kNotLoaded);
    }
    // 3. A view the user may not open is as unknown as one without a definition.
    COVUdfView* def = nullptr;
    // The tests run left to right: the definition is looked up only for an accessible view, and a
    // nonzero status or a null definition both end in the same refusal.
    if (!IsViewAccessible(view) || GetViewDef(view, def, 1) || !def) return ELRefuse(*this, kNoView, {view});
    ClearErrorMsg();
    // The business object goes to the view only now: refused, it stays the script's.
    if (impl) impl->SetWasLoaded(0);
    // 4.
    if (async) {
        // Status 0 here says only that the request was accepted; errors of the later build do not
        // reach this call.
        m_pFrameMgr->BuildViewAsync(view.c_str(), BUILDSCREEN_NAVIGATE, busObj, nullptr);
        return 0;
    }
    // 5.
    COVScriptErrorCollector errors(m_pFrameMgr);
    m_pFrameMgr->BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, busObj, nullptr);
    // With nothing to deliver, the model's error is cleared again, because the build ran after the
    // earlier clearing and may have left something there.
    if (!errors.Deliver(*this)) {
        ClearErrorMsg();
        return 0;
    }
    return ELExternal(errors.GetCode());
}

uint16_t COVUdfLoader::ELGotoApplet(COVELAppletIface* applet) {
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    // The applet object may outlive its frame, so two things are tested: that it still has a frame
    // (else 27051), and that the frame manager finds a frame of that name (else 27026).
    auto* impl = dynamic_cast<COVELAppletImpl*>(applet);
    COVFrame* frame = impl ? impl->GetFrame() : nullptr;
    if (!frame) return ELRefuse(*this, kGone);
    if (!m_pFrameMgr->GetFrame(frame->GetName().c_str())) return ELRefuse(*this, kNotInView);
    ClearErrorMsg();
    m_pFrameMgr->FrameHasFocus(frame);
    return 0;
}

uint16_t COVUdfLoader::ELInputBox(const std::string& prompt, const std::string& title, const std::string& initial, int x,
                                  int y, std::string& result) {
    result.clear();
    ovui::Window* main = m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr;
    if (!main) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    COVInputBoxDlg dialog(prompt, TitleOr(title, GetProductConfig()), initial, x, y, main);
    // The earlier state is remembered so that a window already disabled, for instance by an outer
    // modal box, is not enabled when this one closes.
    const bool wasEnabled = main->isEnabled();
    main->enable(false);
    const int answer = dialog.doModal();
    if (wasEnabled) main->enable(true);
    // The text is taken only on OK. Confirming an empty field also gives an empty result, so the
    // script cannot tell that from Cancel.
    if (answer == ovui::IDOK) result = dialog.GetEntered();
    return 0;
}

uint16_t COVUdfLoader::ELMsgBox(const std::string& text, unsigned int type, const std::string& title,
                                unsigned int& answer) {
    answer = 0;
    ovui::Window* main = m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr;
    if (!main) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    const int shown = ovui::Prompt::instance().messageBox(main, text, TitleOr(title, GetProductConfig()), type);
    // The script learns only the answer of a button the box shows.
    const ovui::MessageBoxSpec spec = ovui::messageBoxSpec(type);
    // Starts from the escape answer, or the default button where the type has none, and is
    // replaced only if the returned value is one of the box's buttons. With OK and Cancel shown, a
    // returned Cancel is kept as it is, while a value matching neither button becomes the
    // fallback.
    int kept = spec.escapeAnswer ? spec.escapeAnswer : spec.defaultButton;
    for (int button : spec.buttons)
        if (button == shown) kept = shown;
    answer = static_cast<unsigned int>(kept);
    return 0;
}

uint16_t COVUdfLoader::ELShowStatus(const std::string& text) {
    if (!m_pFrameMgr) return ELRefuse(*this, kGone);
    ClearErrorMsg();
    m_pFrameMgr->SetStatusBarText(text.c_str(), 0);
    return 0;
}

void COVUdfLoader::ProcessError(COVELIface* iface) {
    // Without a frame manager or an interface there is nothing to show, and the call does nothing.
    if (m_pFrameMgr && iface) m_pFrameMgr->ProcessError(iface);
}
