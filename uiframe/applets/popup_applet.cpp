/*
 * Puts a form applet in a popup window and ties their endings together. The host's constructor
 * opens the window, and its onCreate makes the applet from the named definition, gives it the
 * owner's component and sizes the window around it. Host and applet know each other only by window
 * id. Return, Cancel and a move to another applet reach the host through that id, and the host's
 * DestroyPopup cuts the link before the windows go.
 */
#include "uiframe/applets/popup_applet.h"

#include "common/commonlib.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/object.h"
#include "platform/ui/document.h"
#include "platform/ui/message.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"

// Lets MakeHostedApplet create the applet from its class name. That runs the default constructor,
// so the host has to be set afterwards with SetHost.
OV_IMPLEMENT_DYNCREATE(COVFramePopup, COVFrame)

// --- The popup applet ----------------------------------------------------------------------------

COVFramePopup::COVFramePopup() {
    m_bDragSourceOn = 0;
    // The owner's undo list goes on in the popup, whose opening is its newest action.
    m_bClearUndoOnActivation = 0;
}

COVFramePopup::COVFramePopup(COVPopup* host) : COVFramePopup() { SetHost(host); }

COVFramePopup::~COVFramePopup() { RemoveBusComp(0); }

COVPopup* COVFramePopup::GetHost() const { return dynamic_cast<COVPopup*>(ovui::Window::fromId(m_nHostId)); }

// The definition is looked up here for its title, which the host later uses as its caption. The
// applet is then fitted to its content, because the host takes its own client size from this
// window.
int COVFramePopup::Create(COVBusComp* busComp, ovui::Window* parent, std::string& appletName, COVFrameMgr* frameMgr) {
    m_pBusComp = busComp;
    if (appletName.empty()) return 0;
    COVModel* model = frameMgr ? frameMgr->GetModel() : nullptr;
    COVUdfFrame* def = nullptr;
    if (!model || model->GetFrameDef(appletName, def) || !def) {
        if (model && frameMgr) frameMgr->ProcessError(model);
        return 0;
    }
    m_strDefTitle = def->m_title;
    if (!COVFrame::Create(appletName.c_str(), parent, frameMgr)) return 0;
    ovui::Size size = clientRect().size();
    SizeToFit(size, 1, 0);
    moveWindow({0, 0, size.cx, size.cy}, true);
    return 1;
}

// Return counts as OK only while a window has the focus; otherwise the base handles it like other
// messages.
int COVFramePopup::CheckDialogMessage(ovui::Message* msg) {
    if (msg && msg->message == ovui::WM_KEYDOWN && msg->wParam == ovui::VK_RETURN && ovui::Window::focus()) {
        OnOK();
        return 1;
    }
    return COVFrame::CheckDialogMessage(msg);
}

// A refused post leaves the popup open. Without the host's commit flag nothing is posted here.
void COVFramePopup::OnOK() {
    COVPopup* host = GetHost();
    if (!host) return;
    if (host->GetCommit() && !PostChangesToBC(1)) return;
    host->Finish();
}

void COVFramePopup::OnCancel() { COVPopup::CancelHosted(this, GetHost()); }

int COVFramePopup::SetFrameActive(int active, COVFrame* other) {
    if (!COVFrame::SetFrameActive(active, other)) return 0;
    if (active) {
        if (!m_pActiveItem) SetFirstEditableControlFocus();
        return 1;
    }
    // Moving into an applet this applet's own popup hosts keeps the host open.
    if (other && m_pPopup && m_pPopup->GetHostedFrame() == other) return 1;
    if (!COVPopup::LeaveHost(GetHost(), other)) {
        // The base has already accepted the deactivation, so the owner's refusal has to put the
        // active flag back.
        m_bActive = 1;
        return 0;
    }
    // With no active item, the next activation puts the focus on the first editable control.
    m_pActiveItem = nullptr;
    return 1;
}

void COVFramePopup::onDestroy() {
    // The applet's document goes with its last view.
    ovui::Document* doc = document();
    COVFrame::onDestroy();
    if (doc && doc->views().empty()) doc->onCloseDocument();
}

// --- The host ----------------------------------------------------------------------------------

COVPopupApplet::COVPopupApplet(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created,
                               const char* appletName)
    : COVPopup(source, owner, fieldRect) {
    // The name must be set before Open, whose onCreate looks the applet up by it. An empty but
    // non-null argument counts as a name; only null turns to the source's item.
    if (appletName) {
        m_strAppletName = appletName;
    } else if (COVFieldItem* item = source ? source->GetFieldItem() : nullptr) {
        m_strAppletName = item->m_strDetailApplet;
    }
    created = Open(ovui::WS_CHILD | ovui::WS_CAPTION | ovui::WS_SYSMENU, kMsgAppletFrame);
}

COVPopupApplet::~COVPopupApplet() = default;

COVFrame* COVPopupApplet::GetHostedFrame() const { return dynamic_cast<COVFrame*>(ovui::Window::fromId(m_nAppletId)); }

void COVPopupApplet::DestroyPopup() {
    // Tested here as well as in the base, so that a popup that has to stay keeps its link with the
    // applet.
    if (!IsClosable()) return;
    // The applet no longer posts to this popup.
    if (auto* applet = dynamic_cast<COVFramePopup*>(GetHostedFrame())) applet->SetHost(nullptr);
    COVPopup::DestroyPopup();
}

void COVPopupApplet::Fail(uint16_t message, const CStringArray& parameters) {
    // Keeps Open from adding its general message to this specific one.
    m_bFailureShown = true;
    if (COVFrameMgr* mgr = GetFrameMgr()) {
        mgr->SetErrorMsg(message, parameters);
        mgr->ProcessError();
    }
}

COVFramePopup* COVPopupApplet::MakeApplet() {
    COVUdfFrame* def = nullptr;
    ov::Object* object = nullptr;
    if (!MakeHostedApplet(m_strAppletName, OV_RUNTIME_CLASS(COVFramePopup), kRequiredBase, def, object,
                          [this](uint16_t message, const CStringArray& parameters) { Fail(message, parameters); }))
        return nullptr;
    if (!object) return new COVFramePopup(this);
    auto* applet = dynamic_cast<COVFramePopup*>(object);
    if (!applet) {
        delete object;
        Fail(kMsgNoDefinition, CStringArray{m_strAppletName});
        return nullptr;
    }
    applet->SetHost(this);
    return applet;
}

bool COVPopupApplet::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVFramePopup* applet = MakeApplet();
    if (!applet) return false;
    COVFrame* owner = GetOwner();
    std::string name = m_strAppletName;
    // A failed creation has removed the applet already.
    if (!applet->Create(owner ? owner->GetBusComp() : nullptr, this, name, GetFrameMgr())) {
        Fail(kMsgNoDefinition, CStringArray{m_strAppletName});
        return false;
    }
    // Set only after Create has succeeded, so GetHostedFrame gives null until then.
    m_nAppletId = applet->id();
    COVUIField* source = GetSource();
    COVFieldItem* item = source ? source->GetFieldItem() : nullptr;
    std::string caption = applet->GetDefinitionTitle();
    if (caption.empty() && item) caption = item->m_strCaption.empty() ? item->m_strFieldName : item->m_strCaption;
    setText(caption);
    // Once a list item's field is forgotten, GetSource gives null and Unlink leaves that field's
    // popup pointer alone.
    if (item && item->m_nKind == FIELDITEM_LIST) ForgetSource();
    // The popup's activation reaches the applet.
    setActiveView(applet, false);
    SizeOurWindow(applet->windowRect().size());
    applet->SetVisible(1);
    applet->Populate();
    return true;
}
