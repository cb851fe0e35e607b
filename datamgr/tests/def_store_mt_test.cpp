// The store in multi-thread mode: every thread has its session model, whose error objects take
// the store's and the repository reader's messages. The mode is process-wide and never cleared,
// so each case runs in a child process of its own (a death test that expects a clean exit).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/tests/mt_test_util.h"
#include "datamgr/tests/store_test_util.h"

namespace {

using mttest::InMultiThreadMode;
using mttest::OnThreads;
using storetest::Config;
using storetest::FirstMessage;
using storetest::Fixture;

TEST(DefStoreMultiThreadTest, ThreadsAskingAtOnceShareOneDefinition) {
    InMultiThreadMode([] {
        COVDefStore store;
        if (store.Load(*Config("Test App"), nullptr, Fixture("ui_app")) != 0) return false;
        constexpr int kThreads = 8;
        std::vector<const void*> views(kThreads), screens(kThreads), classes(kThreads);
        std::atomic<int> failures{0};
        OnThreads(kThreads, [&](int t, COVModelPhysDef&) {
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
        if (failures != 0) return false;
        for (int t = 1; t < kThreads; ++t)
            if (views[t] != views[0] || screens[t] != screens[0] || classes[t] != classes[0]) return false;
        return views[0] != nullptr;
    });
}

TEST(DefStoreMultiThreadTest, EachThreadReadsItsOwnFailures) {
    InMultiThreadMode([] {
        COVDefStore store;
        if (store.Load(*Config("Test App"), nullptr, Fixture("ui_app")) != 0) return false;
        constexpr int kThreads = 8;
        std::atomic<int> wrong{0};
        OnThreads(kThreads, [&](int t, COVModelPhysDef& model) {
            const std::string name = "Missing View " + std::to_string(t);
            for (int i = 0; i < 20; ++i) {
                COVUdfView* view = nullptr;
                if (store.GetViewDef(name, view) == 0) ++wrong;
                // The store's message is this thread's, on this thread's model.
                if (FirstMessage(*model.GetStoreErrorObj()).find(name) == std::string::npos) ++wrong;
                if (FirstMessage(store).find(name) == std::string::npos) ++wrong;
            }
        });
        return wrong == 0;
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
