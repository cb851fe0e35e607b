// Fakes of the window system's services for tests: a fixed screen and metrics, a virtual clock,
// recorded help and beeps, scripted message boxes and modal loops answered without a nested loop
// (each delivering what was posted meanwhile, as the platform's loop does, when told).
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/timer.h"

namespace ovui::test {

class FakeSystem : public System {
public:
    FakeSystem();
    Size screenSize() const override { return m_screen; }
    int metric(SystemMetric which) const override;
    uint32_t doubleClickTime() const override { return m_doubleClickTime; }
    uint32_t dragDelay() const override { return m_dragDelay; }
    Point cursorPos() const override { return m_cursorPos; }
    int userPrimaryLanguage() const override { return m_language; }
    Cursor setCursor(Cursor cursor) override;
    void setCursorImage(const CursorImage& cursor) override { m_image = cursor; }

    void setScreenSize(Size s);
    void setMetric(SystemMetric which, int value) { m_metrics[which] = value; }
    void setDoubleClickTime(uint32_t ms) { m_doubleClickTime = ms; }
    void setDragDelay(uint32_t ms) { m_dragDelay = ms; }
    void setCursorPos(Point p) { m_cursorPos = p; }
    void setUserPrimaryLanguage(int language) { m_language = language; }
    Cursor cursor() const { return m_cursor; }
    // The image cursor shown; null once a shape is shown again.
    const CursorImage& imageCursor() const { return m_image; }

private:
    Size m_screen{1280, 1024};
    std::map<int, int> m_metrics;
    uint32_t m_doubleClickTime = 500;
    uint32_t m_dragDelay = 200;
    Point m_cursorPos{0, 0};
    int m_language = 0;
    Cursor m_cursor = Cursor::Arrow;
    CursorImage m_image;
};

// Time moves only by advance(): timers fire at their deadlines in order and the posted queue is
// drained after each.
class VirtualClock : public Clock {
public:
    uint64_t elapsed() const override { return m_elapsed; }
    uint32_t tickCount() const override { return uint32_t(m_tickBase + m_elapsed); }
    std::chrono::system_clock::time_point now() const override {
        return m_date + std::chrono::milliseconds(m_elapsed);
    }
    void schedule(uint64_t) override {}

    void advance(uint32_t ms);
    // Time a handler takes: the clock moves on without firing anything.
    void spend(uint32_t ms) { m_elapsed += ms; }
    void setTickCount(uint32_t ticks) { m_tickBase = uint32_t(ticks - uint32_t(m_elapsed)); }
    void setNow(std::chrono::system_clock::time_point date) {
        m_date = date - std::chrono::milliseconds(m_elapsed);
    }

private:
    uint64_t m_elapsed = 1000;  // deadlines are never 0
    uint32_t m_tickBase = 0;
    std::chrono::system_clock::time_point m_date =
        std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));  // 2026-01-01
};

class FakeHelp : public Help {
public:
    void showContext(uint32_t context) override { contexts.push_back(context); }
    std::vector<uint32_t> contexts;
};

class FakePrompt : public Prompt {
public:
    void beep(uint32_t type) override { beeps.push_back(type); }
    // Answers from the script in order; an unscripted box fails the test.
    int messageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t type) override;
    void script(int answer) { m_answers.push_back(answer); }
    // With on, each box delivers what was posted before it answers, as the platform's loop
    // delivers it while the box is open; off (the default), it answers at once.
    void deliverPosted(bool on) { m_deliverPosted = on; }

    struct Box {
        std::string text, caption;
        uint32_t type;
    };
    std::vector<uint32_t> beeps;
    std::vector<Box> boxes;

private:
    std::deque<int> m_answers;
    bool m_deliverPosted = false;
};

// Answers each modal request from the handler given for its kind and key, after delivering what
// was posted so far (the production loop delivers it while the modal window is open).
class FakeModalRunner : public ModalRunner {
public:
    using Handler = std::function<intptr_t(ModalRequest&)>;
    intptr_t run(ModalRequest& request) override;
    void answer(ModalKind kind, const std::string& key, Handler handler) {
        m_handlers[{kind, key}] = std::move(handler);
    }
    struct Seen {
        ModalKind kind;
        std::string key;
    };
    std::vector<Seen> requests;

private:
    std::map<std::pair<ModalKind, std::string>, Handler> m_handlers;
};

}  // namespace ovui::test
