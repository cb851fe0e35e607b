/*
 * Watches the input after a mouse press until it can tell a drag from a click. begin() stores the
 * press, puts its own input hook in place, captures the mouse and starts a timer. The hook or the
 * timer then calls decide(), which undoes all of this through end() before it gives the answer.
 */
#include "platform/ui/drag_start.h"

#include <cstdlib>

#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {
namespace {

constexpr uintptr_t kDragDelayTimer = 1;

// A hidden window of the detector's own, for the drag delay's timer.
class DelayWindow : public Window {
public:
    std::function<void()> elapsed;

protected:
    void onTimer(uintptr_t id) override {
        if (id == kDragDelayTimer && elapsed) elapsed();
    }
};

bool isButton(uint32_t message) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

}  // namespace

struct DragStartDetector::Impl {
    DelayWindow delay;
    bool active = false;
    WindowId window = 0;
    Point pressScreen;
    InputHook previous;
    Answer answer;

    // Puts back what the press took; true when a detection was running.
    bool end() {
        if (!active) return false;
        active = false;
        delay.killTimer(kDragDelayTimer);
        // Looked up by id, since the window may be gone by now; a capture that another window has
        // taken meanwhile is left alone.
        if (Window* w = Window::fromId(window); w && ui().capture == w) Window::releaseCapture();
        // This may replace the hook being called: nothing of it is touched after.
        setInputHook(std::move(previous));
        previous = nullptr;
        return true;
    }
    void decide(DragStart outcome) {
        // The answer may start a new detection or destroy the detector, so it is moved to a local
        // first and called last.
        Answer done = std::move(answer);
        answer = nullptr;
        if (end() && done) done(outcome);
    }
    bool onInput(Message& msg) {
        if (msg.message == WM_MOUSEMOVE) {
            const System& sys = system();
            // One axis is enough, and the distance must exceed the metric: with a metric of 4, a
            // move of 4 still waits and 5 starts the drag.
            if (std::abs(msg.pt.x - pressScreen.x) > sys.metric(SM_CXDRAG) ||
                std::abs(msg.pt.y - pressScreen.y) > sys.metric(SM_CYDRAG))
                decide(DragStart::Started);
            return true;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            decide(DragStart::Cancelled);
            return true;
        }
        // Copied before decide(), which clears previous and whose answer may destroy this object;
        // the earlier hook still gets the button message.
        InputHook next = previous;
        if (isButton(msg.message)) decide(DragStart::Stopped);
        return next ? next(msg) : false;
    }
};

DragStartDetector::DragStartDetector() : m_impl(std::make_unique<Impl>()) {
    m_impl->delay.elapsed = [impl = m_impl.get()] { impl->decide(DragStart::Started); };
}

DragStartDetector::~DragStartDetector() {
    m_impl->end();
    if (m_impl->delay.id()) m_impl->delay.destroy();
}

bool DragStartDetector::detecting() const { return m_impl->active; }

void DragStartDetector::begin(Window& window, Point pressPoint, Answer answer) {
    Impl& d = *m_impl;
    // Must come before previous is read below, or the detector would save its own hook as the
    // earlier one.
    d.end();
    if (!d.delay.id()) {
        CreateParams p;
        p.text = "drag delay";
        d.delay.create(p);
    }
    d.active = true;
    d.window = window.id();
    d.pressScreen = window.clientToScreen(pressPoint);
    d.answer = std::move(answer);
    d.previous = ui().inputHook;
    setInputHook([impl = &d](Message& msg) { return impl->onInput(msg); });
    window.setCapture();
    d.delay.setTimer(kDragDelayTimer, system().dragDelay());
}

}  // namespace ovui
