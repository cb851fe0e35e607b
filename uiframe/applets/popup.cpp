/*
 * Runs the common life of the popup editor windows, from creation to destruction. A concrete
 * kind's constructor calls Open, which makes the window, lets the kind's onCreate fill and place
 * it, and then activates it. Owner, source field and key target are held as window ids and looked
 * up at each use, so one that has gone reads as null. Finish defers the ending to the frame
 * manager or to a posted close; DestroyPopup and onClose carry it out, and Unlink clears the back
 * pointers on the way.
 */
#include "uiframe/applets/popup.h"

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/resource.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/view.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/applets/undo_popup.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

// The first and last keyboard messages.
constexpr uint32_t kFirstKeyMessage = ovui::WM_KEYDOWN, kLastKeyMessage = ovui::WM_SYSCHAR;

// Tests the whole range of keyboard messages, so key-ups and the system-key forms of Tab count
// too.
bool IsTabMessage(const ovui::Message& msg) {
    if (msg.message < kFirstKeyMessage || msg.message > kLastKeyMessage) return false;
    return msg.wParam == ovui::VK_TAB;  // the key's code and the tab character are both 9
}

}  // namespace

// The frame manager comes from the owner, and from the source's frame only when the owner gave
// none. The field name is copied now, because the owner's active item can change while the popup
// is open.
COVPopup::COVPopup(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect) : m_rectField(fieldRect) {
    setAutoDelete(true);
    if (owner) {
        m_nOwnerId = owner->id();
        m_pFrameMgr = owner->GetFrameMgr();
        if (COVFieldItem* active = owner->GetActiveFieldItem()) m_strFieldName = active->m_strFieldName;
        owner->SetPopup(this);
    }
    if (source) {
        m_nSourceId = source->id();
        if (!m_pFrameMgr)
            if (COVFrame* frame = source->GetFrame()) m_pFrameMgr = frame->GetFrameMgr();
    }
}

COVPopup::~COVPopup() { Unlink(); }

COVFrame* COVPopup::GetOwner() const { return dynamic_cast<COVFrame*>(ovui::Window::fromId(m_nOwnerId)); }

COVUIField* COVPopup::GetSource() const { return dynamic_cast<COVUIField*>(ovui::Window::fromId(m_nSourceId)); }

ovui::Window* COVPopup::GetKeyTarget() const { return ovui::Window::fromId(m_nKeyTargetId); }

void COVPopup::SetKeyTarget(ovui::Window* target) { m_nKeyTargetId = target ? target->id() : 0; }

// Each link is cleared only if it still points here, so a newer popup held by the same owner or
// field is left alone. This also lets DestroyPopup, onDestroy and the destructor call it in turn.
void COVPopup::Unlink() {
    if (COVFrame* owner = GetOwner(); owner && owner->GetPopup() == this) owner->SetPopup(nullptr);
    if (COVUIField* source = GetSource(); source && source->GetPopup() == this) source->SetPopup(nullptr);
}

void COVPopup::Discard(COVPopup* popup) {
    if (!popup) return;
    if (popup->id() && ovui::Window::isWindow(popup->id())) {
        popup->destroy();  // the object goes with its window
        return;
    }
    // With no window there is no window's end to free the object.
    delete popup;
}

// A key-down is filtered by virtual key: F4 (0x73) passes, Num Lock (0x90) does not. WM_CHAR
// carries a character code instead, so the filter does not apply to it.
bool COVPopup::IsKeyTargetMessage(const ovui::Message& msg) {
    if (msg.message == ovui::WM_CHAR) return true;
    return msg.message == ovui::WM_KEYDOWN && IsKeyTargetKey(msg.wParam);
}

void COVPopup::Beep() { ovui::Prompt::instance().beep(ovui::MB_OK); }

bool COVPopup::ShiftHeld() { return ovui::system().keyState(ovui::VK_SHIFT) < 0; }

ovui::Workspace* COVPopup::MdiClient() const {
    auto* main = dynamic_cast<ovui::MainFrame*>(OVFrameMainWindow());
    return main ? main->clientArea() : nullptr;
}

int COVPopup::CreateOurWindow(uint32_t style) {
    ovui::Workspace* workspace = MdiClient();
    if (!workspace) return 0;
    uint32_t exStyle = 0;
    if (m_pFrameMgr && m_pFrameMgr->m_bRightToLeft) exStyle |= ovui::WS_EX_RIGHT | ovui::WS_EX_RTLREADING;
    const ovui::Rect start{0, 0, 100, 100};
    // The object stays the creator's until its window exists.
    setAutoDelete(false);
    if (!create(workspace, "", style | ovui::WS_CHILD, &start, exStyle)) return 0;
    setAutoDelete(true);
    // Neither call moves, sizes or activates the window; activation is left to ActivateOurWindow.
    setWindowPos(ovui::InsertAfter::Topmost, {},
                 ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOREDRAW | ovui::SWP_NOACTIVATE);
    setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
    show(ovui::SW_SHOW);
    updateWindow();
    COVUndoPopup::Record(this, 1);
    const ovui::Bitmap icon = ovui::Resources::loadIcon(kProgramIcon);
    if (!icon.isNull()) setIcon(icon);
    // A caption set by the kind's onCreate is kept. Otherwise the configuration's prefix is used,
    // and the resource string when that is empty.
    if (text().empty()) {
        std::string caption = m_pFrameMgr && m_pFrameMgr->m_pProductConfig ? m_pFrameMgr->m_pProductConfig->m_captionPrefix : "";
        if (caption.empty()) ov::LoadString(kDefaultCaption, caption);
        setText(caption);
    }
    return 1;
}

// Must be called from the constructor of the class that overrides onCreate, or of one derived from
// it: during a base constructor the virtual call would not reach the override.
int COVPopup::Open(uint32_t style, uint16_t failure) {
    if (!CreateOurWindow(style)) {
        if (!m_bFailureShown) ShowError(failure);
        return 0;
    }
    ActivateOurWindow();
    return 1;
}

void COVPopup::ActivateOurWindow() {
    ovui::Workspace* workspace = MdiClient();
    if (!workspace || !id()) return;
    if (workspace->activeChild() != this) {
        workspace->mdiActivate(this);
        return;
    }
    // Made active while its content was made (a control took the focus): its view, now set,
    // hears of the activation.
    if (ovui::View* view = activeView()) view->onActivateView(true, view, view);
}

// Right edges are aligned first, then left, bottom and top are corrected in that order, so the top
// wins in a low client area. With a client area {0,0,800,600} and a 150 by 100 window, the field
// {300,200,400,220} gives {250,220,400,320}. A field whose right edge is 100 would give a left of
// -50, which becomes 20. A field from 540 down to 560 would put the bottom at 660, so the window
// goes above it, from 440 to 540.
ovui::Rect COVPopup::Place(const ovui::Rect& field, ovui::Size window, const ovui::Rect& mdiClient) {
    ovui::Rect r{field.right - window.cx, field.bottom, field.right, field.bottom + window.cy};
    if (r.left - kEdgeRoom < mdiClient.left) {
        r.left = mdiClient.left + kEdgeRoom;
        r.right = r.left + window.cx;
    }
    if (r.bottom + kEdgeRoom > mdiClient.bottom) {
        r.bottom = field.top;
        r.top = r.bottom - window.cy;
    }
    if (r.top < mdiClient.top) {
        r.top = mdiClient.top;
        r.bottom = r.top + window.cy;
    }
    return r;
}

// Placement is worked out in screen coordinates and turned back into the workspace's, in which a
// child window is positioned. If a width of 80 was asked for and the system gave 112, the second
// pass places the window for 112, which lines its right edge up with the field again.
void COVPopup::SizeOurWindow(const ovui::Size& clientSize) {
    ovui::Workspace* workspace = MdiClient();
    if (!workspace || !id()) return;
    const ovui::Rect mdi = workspace->clientToScreen(workspace->clientRect());
    ovui::Size wanted = clientSize;
    // A second pass when the system made the window wider than asked (its minimum width).
    for (int pass = 0; pass < 2; ++pass) {
        const ovui::Rect outer = windowRect(), inner = clientRect();
        const ovui::Size window{wanted.cx + outer.width() - inner.width(), wanted.cy + outer.height() - inner.height()};
        moveWindow(workspace->screenToClient(Place(m_rectField, window, mdi)), true);
        const int actual = clientRect().width();
        if (actual == wanted.cx) break;
        wanted.cx = actual;
    }
}

// The flag is set even without a frame manager, so that Open does not report the same failure
// again.
void COVPopup::ShowError(uint16_t message) {
    m_bFailureShown = true;
    if (!m_pFrameMgr) return;
    m_pFrameMgr->SetErrorMsg(message);
    m_pFrameMgr->ProcessError();
}

// Both endings are deferred, so the handler that calls this can return before the window and its
// object go.
void COVPopup::Finish() {
    m_bClosable = 1;
    COVFrame* owner = GetOwner();
    if (owner && m_pFrameMgr) {
        m_pFrameMgr->ActivateFrameAsync(owner);
        return;
    }
    postMessage(ovui::WM_CLOSE);
}

// The owner is asked before the close is posted, so its refusal leaves the popup open.
int COVPopup::LeaveHost(COVPopup* host, COVFrame* other) {
    COVFrame* owner = host ? host->GetOwner() : nullptr;
    if (owner && owner != other && !owner->SetFrameActive(0, other)) return 0;
    if (host) host->postMessage(ovui::WM_CLOSE);
    return 1;
}

void COVPopup::CancelHosted(COVFrame* applet, COVPopup* host) {
    ovui::WaitCursor wait;
    // The steps below can destroy either window, so both ids are taken first and tested before
    // host is used again.
    const ovui::WindowId me = applet->id();
    const ovui::WindowId hostId = host ? host->id() : 0;
    applet->DeletePopup();
    applet->DeleteDynUIField();
    COVBusComp* bc = applet->GetBusComp();
    if (bc && bc->UndoRecord(0) != 0 && applet->GetFrameMgr()) applet->GetFrameMgr()->ProcessError(bc);
    if (!ovui::Window::isWindow(me) || !hostId || !ovui::Window::isWindow(hostId)) return;
    host->Finish();
}

void COVPopup::DestroyPopup() {
    if (!m_bClosable || m_bEnding || !id()) return;
    // Marked and unlinked first, so that calls set off by the steps below find the popup already
    // ending.
    m_bEnding = true;
    Unlink();
    if (COVFrame* hosted = GetHostedFrame()) {
        // The manager must not keep a pointer to an applet that is about to go.
        if (m_pFrameMgr && m_pFrameMgr->m_pActiveFrame == hosted) m_pFrameMgr->m_pActiveFrame = nullptr;
        hosted->RemoveBusComp(1);
    }
    // Hiding can run handlers that end the window, so the id is kept in a local and tested. After
    // destroy the object may be gone, and no member may be touched.
    const ovui::WindowId me = id();
    show(ovui::SW_HIDE);
    if (ovui::Window::isWindow(me)) destroy();
}

bool COVPopup::preTranslateMessage(ovui::Message& msg) {
    if (ovui::Application::contextHelpMode()) return ovui::ChildFrame::preTranslateMessage(msg);
    if (ovui::Window* target = GetKeyTarget()) {
        // The keys typed while the popup frame itself has the focus go to its content.
        if (msg.hwnd == id() && IsKeyTargetMessage(msg)) {
            // Moving the focus can destroy the target, hence the test by id before the message is
            // sent on.
            const ovui::WindowId targetId = target->id();
            target->setFocus();
            if (ovui::Window::isWindow(targetId)) target->sendMessage(msg.message, msg.wParam, msg.lParam);
            return true;
        }
    } else if (msg.message == ovui::WM_KEYDOWN && msg.wParam == ovui::VK_ESCAPE) {
        COVFrame* hosted = GetHostedFrame();
        COVBusComp* bc = hosted ? hosted->GetBusComp() : nullptr;
        // In query mode the hosted applet's Escape cancels its query instead.
        if (!bc || !bc->IsInQueryState()) {
            const ovui::WindowId me = id();
            // Cancelling the record can close the popup by itself; Finish runs only if the window
            // is still there.
            if (m_bCommit && hosted) hosted->OnActionsCancelRecord();
            if (ovui::Window::isWindow(me)) Finish();
            return true;
        }
    }
    // A value editor swallows Tab here; with a hosted applet it goes on to the frame's own
    // handling.
    if (!GetHostedFrame() && IsTabMessage(msg)) return true;
    return ovui::ChildFrame::preTranslateMessage(msg);
}

void COVPopup::onClose() {
    // Closed directly: a value editor writes nothing back.
    if (COVFrame* hosted = GetHostedFrame(); hosted && !hosted->PostChangesToBC(m_bCommit)) return;
    destroy();
}

// Also reached when the window goes without DestroyPopup, as from onClose, so the links are
// cleared here too.
void COVPopup::onDestroy() {
    COVUndoPopup::Record(this, 0);
    Unlink();
    ovui::ChildFrame::onDestroy();
}

bool COVPopup::onEraseBkgnd(ovui::Painter& painter) {
    painter.fillRect(clientRect(), ovui::System::sysColor(ovui::COLOR_BTNFACE));
    return true;
}

// Each return of 0 follows one call of fail and leaves object null. GetFrameDef works the other
// way round: there a nonzero result counts as failure.
int COVPopup::MakeHostedApplet(const std::string& name, const ov::RuntimeClass* base, const char* baseName,
                               COVUdfFrame*& def, ov::Object*& object, const FailFn& fail) const {
    constexpr uint16_t kMsgNoDefinition = 21510, kMsgWrongBase = 21555, kMsgNoClass = 21759;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    def = nullptr;
    object = nullptr;
    if (!model || model->GetFrameDef(name, def) || !def) {
        fail(kMsgNoDefinition, {name});
        return 0;
    }
    if (def->m_className.empty()) return 1;
    // Comes before the lookup, so that a class living in that library can be found; whether the
    // load worked shows only in the lookup.
    model->LoadClassDll(def->m_className, 0);
    const ov::RuntimeClass* cls = QRXGetRuntimeClass(def->m_className.c_str());
    if (!cls) {
        fail(kMsgNoClass, {def->m_className, name});
        return 0;
    }
    // Only a class of the required base is made: another class of that name is refused before it exists.
    if (!QRXClassIsKindOf(cls, base)) {
        fail(kMsgWrongBase, {def->m_className, name, baseName});
        return 0;
    }
    object = cls->CreateObject();
    if (!object) {
        fail(kMsgNoDefinition, {name});
        return 0;
    }
    return 1;
}
