// COVWndFlipAnim, a small child window that flips through bitmaps on a timer, like a busy
// indicator. The bitmaps form equal groups, the animations; while it runs it cycles through the
// frames of the current one, and the caller switches between them. Its timer comes from the frame
// manager's window-timer table; it shows its parent's tips and posts its command to the parent on
// a double click. The owner creates the window (Window::create) and owns the object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

class COVBitmap;
class COVControlEnv;

class COVWndFlipAnim : public ovui::Window {
public:
    static constexpr uint16_t kFailed = 0xFFFF;

    // The bitmaps (resources by id) are loaded and tips enabled only for a valid set: ids given,
    // animations above 0 of more than one frame each, the ids a whole number of animations and a
    // positive interval (ms); otherwise the window has no bitmaps and every operation fails.
    COVWndFlipAnim(const std::vector<unsigned>* bitmapIds, int interval, COVControlEnv* env, int animations,
                   unsigned commandId);
    ~COVWndFlipAnim() override;

    // Each answers 0, or kFailed. Start takes a timer (refused when running, without a frame
    // manager or with its table full) and shows the window; Finish stops and hides it.
    uint16_t Start();
    uint16_t Finish();
    // The animation shown while running, else -1.
    int GetCurrAnim() const;
    // The first frame of animation n.
    uint16_t GotoNthAnim(int n);
    // The next frame of the current animation, from its last back to its first, painted at once.
    uint16_t FlipToNextBm();

protected:
    bool onCreate() override;
    void onPaint(ovui::Painter& painter) override;
    void onTimer(uintptr_t id) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;
    // The parent's tool at the point, made to cover this whole window.
    ovui::ToolHit onToolHitTest(ovui::Point point) override;
    bool onToolTipText(const ovui::ToolHit& hit, std::string& text) override;

private:
    bool HasBitmaps() const { return !m_bitmaps.empty(); }

    std::vector<std::unique_ptr<COVBitmap>> m_bitmaps;
    int m_nFrame = 0;
    bool m_bRunning = false;
    int m_nFramesPerAnim = 0;
    int m_nInterval;
    COVControlEnv* m_pEnv;
    unsigned m_nCommandId;
};
