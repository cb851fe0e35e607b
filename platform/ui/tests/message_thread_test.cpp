/*
 * Posts a hundred messages to a window from a second thread and checks that the pumping thread
 * receives them all in order.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/window_post.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

class Counter : public Window {
public:
    std::vector<uintptr_t> got;

protected:
    // Answers everything itself and never calls the base, so other messages leave no trace.
    intptr_t onMessage(const Message& msg) override {
        if (msg.message == 1127) got.push_back(msg.wParam);
        return 0;
    }
};

TEST(WindowMessagesThreads, PostsFromAnotherThreadArriveInOrder) {
    Env env;
    Counter w;
    CreateParams p;
    p.rect = {0, 0, 10, 10};
    ASSERT_TRUE(w.create(p));
    const WindowId id = w.id();
    // Captures the id by value, so the thread never touches the window object.
    std::thread poster([id] {
        for (uintptr_t i = 0; i < 100; ++i) ov::PostWindowMessage(id, 1127, i, 0);
    });
    // Joined before the pump, so all posts are already queued when it starts.
    poster.join();
    EXPECT_FALSE(ov::PostWindowMessage(id + 100000, 1127, 0, 0));
    env.pump();
    ASSERT_EQ(w.got.size(), 100u);
    for (uintptr_t i = 0; i < 100; ++i) EXPECT_EQ(w.got[i], i);
}

}  // namespace
}  // namespace ovui::test
