// The store in multi-thread mode. The mode is process-wide and never cleared, so each case runs
// in a child process of its own (a death test that expects a clean exit).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"

namespace {

using storetest::Config;
using storetest::Fixture;

// Runs check in a child process in multi-thread mode; the child exits with 0 when it holds.
void InMultiThreadMode(bool (*check)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QRXCommonDLLInit("ENU") != 0) std::_Exit(2);
            OVSetMultiThreadMode();
            bool ok = check();
            QRXCommonDLLExit();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DefStoreMultiThreadTest, ThreadsAskingAtOnceShareOneDefinition) {
    InMultiThreadMode([] {
        COVDefStore store;
        if (store.Load(*Config("Test App"), nullptr, Fixture("ui_app")) != 0) return false;
        constexpr int kThreads = 8;
        std::vector<const void*> views(kThreads), screens(kThreads), classes(kThreads);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                COVUdfView* view = nullptr;
                COVUdfScreen* screen = nullptr;
                COVClassDef* cls = nullptr;
                // Each thread asks in another order, so loads nest in every order.
                for (int i = 0; i < 3; ++i) {
                    switch ((t + i) % 3) {
                    case 0: failures += store.GetViewDef("Two Applet View", view) != 0; break;
                    case 1: failures += store.GetScreenDef("Screen Two", screen) != 0; break;
                    default: failures += store.GetClassDef("Thin Class", cls) != 0; break;
                    }
                }
                views[t] = view;
                screens[t] = screen;
                classes[t] = cls;
            });
        for (auto& thread : threads) thread.join();
        if (failures != 0) return false;
        for (int t = 1; t < kThreads; ++t)
            if (views[t] != views[0] || screens[t] != screens[0] || classes[t] != classes[0]) return false;
        return views[0] != nullptr;
    });
}

TEST(DefStoreMultiThreadTest, ASecondLoadSucceedsOnlyForTheSameSession) {
    InMultiThreadMode([] {
        COVDefStore store;
        if (store.Load(*Config("Test App"), nullptr, Fixture("ui_app")) != 0) return false;
        if (store.Load(*Config("Test App"), nullptr, Fixture("ui_app")) != 0) return false;
        if (store.Load(*Config("Plain App"), nullptr, Fixture("ui_app")) != 27476) return false;
        return store.Load(*Config("Test App"), nullptr, Fixture("ui_applets")) == 27476;
    });
}

}  // namespace
