/*
 * Keeps a progress control and a flip animation placed over two panes of the status bar, and
 * paints the workspace background. The first onSize that finds both panes creates the children,
 * and each later one moves them. A double-click is posted to the bar as a command, which onCommand
 * passes to the parent frame. Tips are asked for by pane: the progress control forwards to its
 * parent, and the bar takes the texts of its two special panes from the main window. The workspace
 * colour is settled at the first erase and kept until SetColor changes it.
 */
#include "client/status_bar.h"

#include <vector>

#include "client/main_window.h"
#include "client/velmor_app.h"
#include "platform/core/resource.h"
#include "platform/ui/colors.h"
#include "platform/ui/painter.h"
#include "uiframe/controls/flip_anim.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

// The animation: picture 0 flips between the first two bitmaps, picture 1 between the others.
const std::vector<unsigned> kFlipBitmaps = {15005, 15006, 15003, 15004};
constexpr int kFlipInterval = 500, kFlipPictures = 2;

// One pixel off each side: {10, 2, 60, 20} becomes {11, 3, 59, 19}.
ovui::Rect Shrunk(const ovui::Rect& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

}  // namespace

// ---- the progress control

ovui::ToolHit COVProgressCtrl::onToolHitTest(ovui::Point point) { return parentToolHitTest(point); }

// The control covers its pane, so the parent has to supply the tip.
bool COVProgressCtrl::onToolTipText(const ovui::ToolHit& hit, std::string& text) {
    ovui::Window* p = parent();
    return p && p->toolTipText(hit, text);
}

// ---- the status bar

COVStatusBar::COVStatusBar() = default;

COVStatusBar::~COVStatusBar() {
    // The children's windows go before the bar's own.
    if (m_progress && m_progress->id()) m_progress->destroy();
    if (m_flipAnim && m_flipAnim->id()) m_flipAnim->destroy();
}

void COVStatusBar::onSize(int cx, int cy) {
    ovui::StatusBar::onSize(cx, cy);
    const int progressIndex = commandToIndex(kProgressPane), syncIndex = commandToIndex(kSyncPane);
    // Without both panes there is nothing to place the children on, so creation waits for a later
    // size.
    if (progressIndex < 0 || syncIndex < 0) return;
    if (!m_progress) {
        auto progress = std::make_unique<COVProgressCtrl>();
        // Nothing is stored yet, so a failure leaves the members null and the next size tries
        // again.
        if (!progress->create(ovui::WS_CHILD, {0, 0, 50, 50}, this, kProgressId)) return;
        progress->setRange(0, 100);
        progress->setStep(5);
        progress->setPos(0);
        auto anim = std::make_unique<COVWndFlipAnim>(&kFlipBitmaps, kFlipInterval, OVGetFrameMgr(), kFlipPictures,
                                                     kSyncTip);
        ovui::CreateParams p;
        p.text = "foo1";
        p.style = ovui::WS_CHILD;
        p.parent = this;
        p.controlId = kFlipAnimId;
        if (!anim->create(p)) return;
        // Stored only after both windows exist, so m_progress alone tells whether the pair is
        // there. The raw pointers lead to the same objects and own nothing.
        m_progress = std::move(progress);
        m_flipAnim = std::move(anim);
        m_pProgressCtrl = m_progress.get();
        m_pFlipAnim = m_flipAnim.get();
    }
    const ovui::Rect bar = getItemRect(progressIndex);
    m_progress->moveWindow({bar.left, bar.top, bar.right - 1, bar.bottom - 1}, true);
    m_flipAnim->moveWindow(Shrunk(getItemRect(syncIndex)), true);
}

int COVStatusBar::PaneAt(ovui::Point point) const {
    for (int i = 0; i < paneCount(); ++i)
        if (getItemRect(i).contains(point)) return i;
    return -1;
}

void COVStatusBar::onLButtonDblClk(uint32_t, ovui::Point point) {
    const int index = PaneAt(point);
    if (index < 0) return;
    uint32_t paneId = 0, style = 0;
    int width = 0;
    getPaneInfo(index, paneId, style, width);
    // Posted to the bar itself with no control, which is how onCommand recognises a pane command.
    postMessage(ovui::WM_COMMAND, paneId, 0);
}

bool COVStatusBar::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // Commands from a child control keep the base handling; only those without one go to the
    // frame.
    if (control) return ovui::StatusBar::onCommand(id, code, control);
    ovui::Window* frame = parent();
    if (!frame) return false;
    frame->sendMessage(ovui::WM_COMMAND, id, 0);
    return true;
}

ovui::ToolHit COVStatusBar::onToolHitTest(ovui::Point point) {
    const int index = PaneAt(point);
    if (index < 0) return ovui::StatusBar::onToolHitTest(point);
    uint32_t paneId = 0, style = 0;
    int width = 0;
    getPaneInfo(index, paneId, style, width);
    ovui::Rect rect = getItemRect(index);
    // While the animation shows, the tip area of both special panes shrinks by one pixel a side,
    // and a point on that border gets no tip.
    if (m_pFlipAnim && m_pFlipAnim->isVisible() && (paneId == kSyncPane || paneId == kProgressPane)) {
        rect = Shrunk(rect);
        if (!rect.contains(point)) return {};
    }
    ovui::ToolHit hit{paneId, this, rect};
    std::string text;
    // A pane without text reports no hit, so no empty tip appears.
    if (!onToolTipText(hit, text)) return {};
    return hit;
}

// The result tells whether there is text. The progress pane has its own tip only while its control
// is visible; otherwise it is treated like the ordinary panes.
bool COVStatusBar::onToolTipText(const ovui::ToolHit& hit, std::string& text) {
    text.clear();
    auto* frame = dynamic_cast<COVMainWindow*>(parent());
    if (hit.id == kSyncPane) {
        // The current action's status, else the command's text.
        if (frame) text = frame->SyncPaneTip();
        else ov::LoadString(kSyncTip, text);
    } else if (hit.id == kProgressPane && m_pProgressCtrl && m_pProgressCtrl->isVisible()) {
        // The remaining time, while a synchronisation session runs.
        if (frame) text = frame->ProgressPaneTip();
    } else if (!ovui::StatusBar::onToolTipText(hit, text)) {
        text.clear();
    }
    return !text.empty();
}

// ---- the workspace

void COVMDIClientWnd::SetColor(uint32_t color) {
    if (color == m_color) return;
    m_color = color;
    // From now on the erase handler no longer asks the preferences, even after the brush is
    // dropped.
    m_bExplicitColor = 1;
    m_bHasBrush = false;
}

bool COVMDIClientWnd::onEraseBkgnd(ovui::Painter& painter) {
    const ovui::Rect box = painter.clipBox();
    if (box.isEmpty()) return true;
    if (!m_bHasBrush) {
        if (!m_bExplicitColor) {
            COVFrameMgr* mgr = OVGetFrameMgr();
            COVPrfVelmor* prefs = mgr ? mgr->GetPrefs() : nullptr;
            // Without preferences the system's button face colour is used.
            m_color = prefs ? prefs->GetFrameGuttersColor(0) : ovui::System::sysColor(ovui::COLOR_BTNFACE).value;
        }
        // Set for either source, so the preferences are not read again at each erase.
        m_bHasBrush = true;
    }
    painter.fillRect(box, ovui::Brush(ovui::Color{m_color}));
    return true;
}
