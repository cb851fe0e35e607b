#include "platform/ui/testing/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/application.h"

namespace ovui::test {

FakeSystem::FakeSystem() {
    m_metrics = {{SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CXHSCROLL, 16}, {SM_CXHTHUMB, 16},
                 {SM_CYMENU, 19},    {SM_CYCAPTION, 18}, {SM_CXBORDER, 1},   {SM_CXEDGE, 2},
                 {SM_CXFRAME, 4},    {SM_CXMIN, 112},    {SM_CYMIN, 27},     {SM_CXDOUBLECLK, 4},
                 {SM_CYDOUBLECLK, 4}, {SM_CXDRAG, 4},    {SM_CYDRAG, 4}};
}

int FakeSystem::metric(SystemMetric which) const {
    if (which == SM_CXSCREEN) return m_screen.cx;
    if (which == SM_CYSCREEN) return m_screen.cy;
    auto it = m_metrics.find(which);
    return it == m_metrics.end() ? 0 : it->second;
}

void FakeSystem::setScreenSize(Size s) { m_screen = s; }

Cursor FakeSystem::setCursor(Cursor cursor) {
    Cursor previous = m_cursor;
    m_cursor = cursor;
    m_image = {};
    return previous;
}

void VirtualClock::advance(uint32_t ms) {
    TimerService& timers = TimerService::instance();
    const uint64_t target = m_elapsed + ms;
    for (;;) {
        const uint64_t next = timers.nextDeadline();
        if (next == 0 || next > target) break;
        if (next > m_elapsed) m_elapsed = next;
        timers.fireDue();
        drainPostedMessages();
    }
    m_elapsed = std::max(m_elapsed, target);  // handlers may have spent past it
    drainPostedMessages();
}

int FakePrompt::messageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t type) {
    boxes.push_back({text, caption, type});
    ModalRequest request;
    request.kind = ModalKind::MessageBox;
    request.key = text;
    request.owner = owner;
    request.caller = owner;
    request.run = [this, text]() -> intptr_t {
        if (m_deliverPosted) drainPostedMessages();
        if (m_answers.empty()) {
            ADD_FAILURE() << "message box without a scripted answer: " << text;
            return 0;
        }
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    };
    // The box is modal as production's is (owner disabled, capture released, no idle), answered
    // from the script rather than by the modal runner's handlers.
    struct Script : ModalRunner {
        intptr_t run(ModalRequest& r) override { return r.run(); }
    } script;
    return int(runModal(std::move(request), script));
}

intptr_t FakeModalRunner::run(ModalRequest& request) {
    requests.push_back({request.kind, request.key});
    // What was posted before the modal window opened reaches it, as the platform's loop delivers
    // it while the window is open.
    drainPostedMessages();
    auto it = m_handlers.find({request.kind, request.key});
    if (it == m_handlers.end()) {
        ADD_FAILURE() << "modal request without a handler: " << request.key;
        return 0;
    }
    return it->second(request);
}

}  // namespace ovui::test
