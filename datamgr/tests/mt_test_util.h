// Helpers of the multi-thread tests. The multi-thread mode is process-wide and never cleared, so
// each case runs in a child process of its own (a death test that expects a clean exit).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"

namespace mttest {

// Runs check in a child process with the data manager started and a multi-thread model on the
// calling thread; the child exits with 0 when it holds.
inline void InMultiThreadMode(bool (*check)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (QRXUtilDLLInit("ENU") != 0) std::_Exit(2);
            bool ok = false;
            {
                COVModelPhysDef model(1, 0);
                ok = COVModelPhysDef::IsMultiThreaded() && check();
            }
            QRXUtilDLLExit();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs body (thread number, the thread's model) on count threads, each with its own session
// model, all starting together so that they meet in the shared objects.
inline void OnThreads(int count, const std::function<void(int, COVModelPhysDef&)>& body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            COVModelPhysDef model(1, 0);
            ++ready;
            while (ready < count) std::this_thread::yield();
            body(t, model);
        });
    for (auto& thread : threads) thread.join();
}

}  // namespace mttest
