/*
 * Shows one frame of a flat list of bitmaps and moves on at each timer tick. Animation n owns the
 * frames from n * m_nFramesPerAnim up to the start of the next, and m_nFrame indexes the whole
 * list. The constructor either fills the list or leaves it empty, which is what the operations
 * test. Start takes the timer, onTimer advances the frame and repaints, and Finish or the
 * destructor gives the timer back.
 */
#include "uiframe/controls/flip_anim.h"

#include "platform/ui/painter.h"
#include "uiframe/controls/control_env.h"
#include "uiframe/controls/dib.h"

// The file's own names, apart from those of the files batched with it.
namespace flip_anim_local {
namespace {
constexpr ovui::Color kLightGrey = ovui::Color::rgb(192, 192, 192);
}
}  // namespace flip_anim_local

COVWndFlipAnim::COVWndFlipAnim(const std::vector<unsigned>* bitmapIds, int interval, COVControlEnv* env,
                               int animations, unsigned commandId)
    : m_nInterval(interval), m_pEnv(env), m_nCommandId(commandId) {
    const int count = bitmapIds ? int(bitmapIds->size()) : 0;
    if (animations > 0) m_nFramesPerAnim = count / animations;
    // Twelve ids in 3 animations give 4 frames each. Thirteen also divide to 4, but the remainder
    // of 1 turns them away.
    if (count == 0 || m_nFramesPerAnim <= 1 || count % m_nFramesPerAnim != 0 || interval <= 0) return;
    for (unsigned id : *bitmapIds) {
        // A bitmap that is not there leaves its frame grey.
        auto bitmap = std::make_unique<COVBitmap>();
        bitmap->LoadBitmap(id);
        m_bitmaps.push_back(std::move(bitmap));
    }
}

// The tips belong to the window, so they start once it exists.
bool COVWndFlipAnim::onCreate() {
    if (HasBitmaps()) enableToolTips(true);
    return Window::onCreate();
}

COVWndFlipAnim::~COVWndFlipAnim() {
    // The timer was started for this object, so it must stop before the object is gone.
    if (m_bRunning && m_pEnv) m_pEnv->StopControlTimer(this);
}

uint16_t COVWndFlipAnim::Start() {
    if (!HasBitmaps() || m_bRunning || !m_pEnv) return kFailed;
    // The running mark is set only once the timer is granted, so Finish and the destructor stop no
    // timer that was refused.
    if (!m_pEnv->StartControlTimer(this, uint32_t(m_nInterval))) return kFailed;
    m_bRunning = true;
    show(ovui::SW_SHOW);
    return 0;
}

uint16_t COVWndFlipAnim::Finish() {
    if (!HasBitmaps()) return kFailed;
    if (m_bRunning) {
        // No null test is needed, as only Start sets m_bRunning and it refuses a null m_pEnv.
        m_pEnv->StopControlTimer(this);
        m_bRunning = false;
    }
    show(ovui::SW_HIDE);
    return 0;
}

int COVWndFlipAnim::GetCurrAnim() const {
    if (!m_bRunning || !HasBitmaps() || m_nFramesPerAnim <= 1) return -1;
    return m_nFrame / m_nFramesPerAnim;
}

uint16_t COVWndFlipAnim::GotoNthAnim(int n) {
    // With 12 bitmaps in groups of 4, animation 2 starts at frame 8 and is accepted; 3 would start
    // at 12, past the last index 11.
    if (n < 0 || !HasBitmaps() || n * m_nFramesPerAnim > int(m_bitmaps.size()) - 1) return kFailed;
    m_nFrame = n * m_nFramesPerAnim;
    invalidate();
    return 0;
}

uint16_t COVWndFlipAnim::FlipToNextBm() {
    if (!HasBitmaps()) return kFailed;
    const int f = m_nFramesPerAnim;
    // In groups of 4, frame 5 goes to 6, but frame 7 is the last of its group and goes back to 4.
    m_nFrame = m_nFrame % f == f - 1 ? m_nFrame - f + 1 : m_nFrame + 1;
    invalidate();
    updateWindow();
    return 0;
}

void COVWndFlipAnim::onTimer(uintptr_t) { FlipToNextBm(); }

void COVWndFlipAnim::onPaint(ovui::Painter& painter) {
    Window::onPaint(painter);
    // Also covers the empty list, where frame 0 already equals the size.
    if (m_nFrame < 0 || m_nFrame >= int(m_bitmaps.size())) return;
    const ovui::Rect r = clientRect();
    // Filled first, so grey shows wherever the bitmap does not reach.
    painter.fillRect({0, 0, r.width() + 1, r.height() + 1}, flip_anim_local::kLightGrey);
    m_bitmaps[size_t(m_nFrame)]->Draw(painter, 0, 0);
}

void COVWndFlipAnim::onLButtonDblClk(uint32_t, ovui::Point) {
    if (m_nCommandId == 0) return;
    // Posted rather than sent, so the parent acts on it after this handler has returned.
    if (ovui::Window* p = parent()) p->postMessage(ovui::WM_COMMAND, m_nCommandId, 0);
}

ovui::ToolHit COVWndFlipAnim::onToolHitTest(ovui::Point point) { return parentToolHitTest(point); }

bool COVWndFlipAnim::onToolTipText(const ovui::ToolHit& hit, std::string& text) {
    ovui::Window* p = parent();
    return p ? p->toolTipText(hit, text) : Window::onToolTipText(hit, text);
}
