// The telephony bars until their own library plugs in: the main window's "CTI" toolbar, and a
// tool window holding a second toolbar made from its buttons.
#include "client/cti_bars.h"

#include <cstdio>

#include "client/command_registry.h"
#include "outside/ctimgr/ctimgr.h"
#include "platform/core/resource.h"
#include "platform/ui/window.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/toolbar.h"

namespace {

constexpr uint16_t kStrFloatBarTitle = 25009;
constexpr uint32_t kFloatToolBarId = 1;
constexpr int kFloatMargin = 4;

// Each command button of the bar takes the device manager's tip, when it gives one.
void TipsFromManager(COVToolBar& bar, CTIDeviceManager& manager) {
    // Separators and buttons outside 11150 to 11349 keep their tips, and so does a button for
    // which the manager gives an empty text. The bar's tips are refreshed once, after the loop.
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        COVToolBarBtn* button = bar.GetButton(i);
        if (!button || button->IsSeparator()) continue;
        if (button->m_nID < kFirstCTICommand || button->m_nID > kLastCTICommand) continue;
        std::string tip;
        manager.GetCommandTip(button->m_nID, tip);
        if (!tip.empty()) button->m_strToolTip = tip;
    }
    bar.UpdateToolTips();
}

// The floating toolbar keeps its buttons' states itself: it is no bar of the main window.
class COVCTIFloatToolBar : public COVToolBar {
public:
    COVCTIFloatToolBar(const char* name, COVFrameMgr* frameMgr, ovui::Window* owner)
        : COVToolBar(name, frameMgr), m_pOwner(owner) {}

protected:
    intptr_t onMessage(const ovui::Message& msg) override {
        // The frame manager's idle message triggers the update of the button states against the
        // owner, where the commands are handled. A hidden bar skips this work.
        if (msg.message == COVFrameMgr::kMsgIdle && m_pOwner && isVisible()) onUpdateCmdUI(m_pOwner, true);
        return COVToolBar::onMessage(msg);
    }

private:
    ovui::Window* m_pOwner;
};

// The tool window: its close box hides it.
class COVCTIFloatFrame : public ovui::Window {
public:
    // Placed by its rectangle on the screen; an owned window's place counts from its owner.
    void MoveOnScreen(const ovui::Rect& screen) {
        // With the owner's client area starting at (100, 80) on the screen, a wanted left, top of
        // (300, 200) becomes (200, 120). Without an owner the origin is (0, 0) and the rectangle
        // is used as it is.
        const ovui::Point origin = parent() ? parent()->clientToScreen(ovui::Point{0, 0}) : ovui::Point{0, 0};
        moveWindow(screen.offset(-origin.x, -origin.y));
    }

protected:
    // Hiding instead of destroying keeps the toolbar and its buttons, so Show can bring the same
    // window back.
    void onClose() override { show(ovui::SW_HIDE); }
};

}  // namespace

// --- The docked bar ------------------------------------------------------------------------------

void COVCTIToolBarLink::SetDeviceManager(CTIDeviceManager* manager) {
    // Null only forgets the manager: the buttons keep the tips they have. The bar is handed over
    // as edit window only once it has a window.
    m_pManager = manager;
    if (!manager || !m_pBar) return;
    if (m_pBar->id()) manager->SetEditWindow(m_pBar);
    TipsFromManager(*m_pBar, *manager);
}

// Switching off also clears the seconds, so an old duration does not linger; the button id is
// kept.
void COVCTIToolBarLink::SetBlinking(int on, int seconds) { m_blink.on = on ? 1 : 0, m_blink.seconds = on ? seconds : 0; }

void COVCTIToolBarLink::GetBtnInfo(CCTIBtnInfoArray& buttons) const {
    // Emptied first, so a link without a bar yields an empty list and repeated calls do not pile
    // up. Separators are listed too, in the bar's order, so the floating bar can repeat the
    // layout.
    buttons.clear();
    if (!m_pBar) return;
    for (int i = 0; i < m_pBar->GetButtonCount(); ++i) {
        const COVToolBarBtn* button = m_pBar->GetButton(i);
        CTIBtnInfo info;
        info.separator = button->IsSeparator();
        info.command = button->m_strCommand;
        info.bitmap = button->m_strBitmap;
        info.caption = button->m_strCaption;
        info.toolTip = button->m_strToolTip;
        info.shortcut = button->m_strShortcut;
        info.id = button->m_nID;
        info.helpId = button->m_nHelpID;
        buttons.push_back(std::move(info));
    }
}

void COVCTIToolBarLink::RefreshToolTips() {
    if (!m_pBar) return;
    if (m_pManager) TipsFromManager(*m_pBar, *m_pManager);
    else m_pBar->UpdateToolTips();
}

void COVCTIToolBarLink::SetShowToolTips(int show) {
    if (m_pBar) m_pBar->SetShowToolTips(show);
}

ovui::ControlBar* COVCTIToolBarLink::GetControlBar() { return m_pBar; }

// --- The floating bar ----------------------------------------------------------------------------

struct COVCTIToolWindow::Impl {
    std::unique_ptr<COVCTIFloatFrame> frame;
    std::unique_ptr<COVCTIFloatToolBar> bar;
};

COVCTIToolWindow::COVCTIToolWindow(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr), m_impl(std::make_unique<Impl>()) {}

COVCTIToolWindow::~COVCTIToolWindow() {
    // The toolbar's window goes with the frame's; the objects after.
    if (m_impl->frame && m_impl->frame->id()) m_impl->frame->destroy();
    m_impl->bar.reset();
    m_impl->frame.reset();
}

int COVCTIToolWindow::Create(const CCTIBtnInfoArray& buttons, ovui::Window* owner, int /*variant*/) {
    // Works once per object: a second call returns 0 and leaves the existing window alone.
    if (m_impl->frame) return 0;
    auto bar = std::make_unique<COVCTIFloatToolBar>("CTI", m_pFrameMgr, owner);
    for (const CTIBtnInfo& b : buttons) {
        if (b.separator) bar->AddSeparator();
        else bar->AddButton(b.command.c_str(), b.id, b.bitmap.c_str(), b.caption.c_str(), b.toolTip.c_str(),
                            b.shortcut.c_str(), b.helpId);
    }
    auto frame = std::make_unique<COVCTIFloatFrame>();
    ovui::CreateParams p;
    ov::LoadString(kStrFloatBarTitle, p.text);
    p.style = ovui::WS_POPUP | ovui::WS_CAPTION | ovui::WS_SYSMENU;
    p.rect = {0, 0, 200, 40};
    p.parent = owner;
    if (!frame->create(p)) return 0;
    // The frame and bar are still local here, so a failure leaves the members empty and Create can
    // be called again.
    if (!bar->Create(frame.get(), kFloatToolBarId)) {
        frame->destroy();
        return 0;
    }
    // The window fits the buttons, with the gripper before them.
    bar->LayoutAll(1);
    const ovui::Size thickness = bar->calcFixedLayout(false, true);
    // With buttons starting at 10 and 180 wide in total, the width is 10 + 180 + 2 * 4 = 198.
    const int width = bar->GetButtonsRect().left + bar->GetTotalWidth() + 2 * kFloatMargin, height = thickness.cy;
    bar->moveWindow({0, 0, width, height});
    // The difference between the outer and the client rectangle is the caption and border. If it
    // is 6 across, a bar 198 wide needs a frame 204 wide, and the top left corner stays where it
    // was.
    const ovui::Rect outer = frame->windowRect(), inner = frame->clientRect();
    frame->MoveOnScreen({outer.left, outer.top, outer.left + width + outer.width() - inner.width(),
                         outer.top + height + outer.height() - inner.height()});
    // Stored only now that both windows exist; the other methods take a frame with a window as the
    // sign that the bar is ready.
    m_impl->frame = std::move(frame);
    m_impl->bar = std::move(bar);
    return 1;
}

int COVCTIToolWindow::HasWindow() const { return m_impl->frame && m_impl->frame->id() ? 1 : 0; }

void COVCTIToolWindow::SetDeviceManager(CTIDeviceManager* manager) {
    m_pManager = manager;
    // Before Create there is no toolbar, so the manager is only remembered. Call this after Create
    // for the edit window and the tips to be set.
    if (!manager || !m_impl->bar) return;
    if (m_impl->bar->id()) manager->SetEditWindow(m_impl->bar.get());
    TipsFromManager(*m_impl->bar, *manager);
}

void COVCTIToolWindow::SetBlinking(int on, int seconds) { m_blink.on = on ? 1 : 0, m_blink.seconds = on ? seconds : 0; }

void COVCTIToolWindow::SetShowToolTips(int show) {
    if (m_impl->bar) m_impl->bar->SetShowToolTips(show);
}

std::string COVCTIToolWindow::GetStateData() const {
    if (!HasWindow()) return {};
    const ovui::Rect r = m_impl->frame->windowRect();
    return std::to_string(r.left) + "," + std::to_string(r.top);
}

void COVCTIToolWindow::SetStateData(const std::string& state) {
    int left = 0, top = 0;
    // Both numbers must be read: "120,45" moves the window, while "120" or an empty text leaves it
    // in place.
    if (!HasWindow() || std::sscanf(state.c_str(), "%d,%d", &left, &top) != 2) return;
    // Only the position is restored; the size stays the one Create fitted to the buttons.
    const ovui::Rect r = m_impl->frame->windowRect();
    m_impl->frame->MoveOnScreen({left, top, left + r.width(), top + r.height()});
}

void COVCTIToolWindow::Show(int show) {
    if (!HasWindow()) return;
    // SW_SHOWNA shows the window without activating it, so the keyboard focus stays where the user
    // is working.
    m_impl->frame->show(show ? ovui::SW_SHOWNA : ovui::SW_HIDE);
    // Above its owner, as an owned window stays.
    if (show)
        m_impl->frame->setWindowPos(ovui::InsertAfter::Top, {},
                                    ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOACTIVATE);
}

int COVCTIToolWindow::IsVisible() const {
    return HasWindow() && (m_impl->frame->style() & ovui::WS_VISIBLE) ? 1 : 0;
}

ovui::Window* COVCTIToolWindow::GetWindow() const { return m_impl->frame.get(); }

COVToolBar* COVCTIToolWindow::GetToolBar() const { return m_impl->bar.get(); }
