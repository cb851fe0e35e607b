// The throttle lock between threads, each with a record of its own (the records' locks are the
// files' own, so they exclude each other as records of other processes do).
#include "connectors/sqlany/utllock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

using namespace std::chrono_literals;

class UtlLockThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string locks = ov::JoinPath(ov::test::FreshTestFolder(), "locks");
        setenv("ORVANE_LOCK_DIR", locks.c_str(), 1);
    }
    void TearDown() override { unsetenv("ORVANE_LOCK_DIR"); }
};

// Shared operations run in a loop on several threads while one thread takes the exclusive side
// again and again: it is had only once no shared operation runs, and none begins while it is held.
// Each kind of acquire is taken both ways: waiting without limit and with a time limit.
TEST_F(UtlLockThreadsTest, TheExclusiveSideWaitsForAndKeepsOutSharedOperations) {
    const char* name = "Threads\\Sample\\throttle";
    constexpr int kSharedThreads = 4;
    constexpr int kExclusiveTurns = 40;
    std::atomic<int> inShared{0};
    std::atomic<bool> exclusiveIn{false};
    std::atomic<bool> done{false};
    std::atomic<int> sharedOps{0};
    std::atomic<int> sharedDuringExclusive{0};
    std::atomic<int> exclusiveWithShared{0};
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kSharedThreads; ++t) {
        threads.emplace_back([&, t] {
            utl_lock* lock = utl_lock_create(name, 1, 1);
            if (!lock) {
                ++failures;
                return;
            }
            for (int i = 0; !done.load(); ++i) {
                if (utl_lock_shared(lock, (i + t) % 2 ? -1 : 2000) != 1) {
                    ++failures;
                    break;
                }
                ++inShared;
                if (exclusiveIn.load()) ++sharedDuringExclusive;
                std::this_thread::sleep_for(50us);
                if (exclusiveIn.load()) ++sharedDuringExclusive;
                --inShared;
                ++sharedOps;
                if (utl_lock_release(lock) != 1) ++failures;
                std::this_thread::sleep_for(200us);
            }
            utl_lock_free(lock);
        });
    }
    threads.emplace_back([&] {
        utl_lock* lock = utl_lock_create(name, 1, 1);
        if (!lock) {
            ++failures;
            done = true;
            return;
        }
        for (int turn = 0; turn < kExclusiveTurns; ++turn) {
            if (utl_lock_exclusive(lock, turn % 2 ? -1 : 20000) != 1) {
                ++failures;
                break;
            }
            exclusiveIn = true;
            if (inShared.load() != 0) ++exclusiveWithShared;
            std::this_thread::sleep_for(1ms);
            if (inShared.load() != 0) ++exclusiveWithShared;
            exclusiveIn = false;
            if (utl_lock_release(lock) != 1) ++failures;
            std::this_thread::sleep_for(1ms);
        }
        done = true;
        utl_lock_free(lock);
    });
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(exclusiveWithShared.load(), 0) << "the exclusive side was had beside a shared operation";
    EXPECT_EQ(sharedDuringExclusive.load(), 0) << "a shared operation ran while the exclusive side was held";
    EXPECT_GT(sharedOps.load(), kSharedThreads) << "the shared operations hardly ran";
}

// A record freed while it holds the exclusive side, or a holder that is gone, leaves the next
// shared acquire free to go; it still waits for a live holder.
TEST_F(UtlLockThreadsTest, AFreedExclusiveHolderLeavesTheSharedSideFree) {
    const char* name = "Threads\\Freed\\throttle";
    utl_lock* holder = utl_lock_create(name, 1, 1);
    utl_lock* other = utl_lock_create(name, 1, 1);
    ASSERT_TRUE(holder && other);
    ASSERT_EQ(utl_lock_exclusive(holder, 0), 1);
    EXPECT_EQ(utl_lock_shared(other, 0), 0);
    // A shared acquire that waits goes on once the holder lets go on another thread.
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        released = true;
        utl_lock_free(holder);
    });
    EXPECT_EQ(utl_lock_shared(other, 10000), 1);
    EXPECT_TRUE(released.load());
    releaser.join();
    EXPECT_EQ(utl_lock_release(other), 1);
    // Again and again, each time without waiting.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(utl_lock_shared(other, 0), 1);
        EXPECT_EQ(utl_lock_release(other), 1);
    }
    utl_lock_free(other);
}

}  // namespace
