// The threads of platform/core/process.cpp: a program nobody waits for is collected by a detached
// thread of its own (ReapLater), from every road that leaves one behind (started to be
// collected, a run whose wait timed out, a child process given up while it runs), many at once
// from several threads, so that no finished program stays behind as a zombie.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/tests/fifo.h"
#include "platform/core/tests/test_folder.h"

namespace {

// Whether the program of that id has been collected: a zombie still answers a signal 0.
bool Collected(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Waits until every program has been collected, at most a bounded time; the ones left.
std::vector<int> LeftUncollected(const std::vector<int>& pids) {
    std::vector<int> left = pids;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::erase_if(left, Collected);
        if (!left.empty()) std::this_thread::yield();
    }
    return left;
}

TEST(ProcessReaperTest, ProgramsNobodyWaitsForAreCollectedFromManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 8;
    std::vector<std::vector<int>> started(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&started, t] {
            for (int i = 0; i < kEach; ++i) {
                ov::ProcessResult r = ov::StartProcess({"true"}, true);
                if (r.started) started[static_cast<size_t>(t)].push_back(r.pid);
            }
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<int> pids;
    for (const std::vector<int>& some : started) pids.insert(pids.end(), some.begin(), some.end());
    ASSERT_EQ(pids.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_TRUE(LeftUncollected(pids).empty());
}

// A run whose wait ends before the program, and a child process given up while it runs: each
// program is held on a named pipe until the test lets it go, then collected by its reaper.
TEST(ProcessReaperTest, ProgramsLeftRunningAreCollectedWhenTheyEnd) {
    const std::string folder = ov::test::FreshTestFolder();
    struct Case {
        const char* what;
        int (*start)(const std::string& fifo);  // the program's process id, 0 when it did not start
    };
    const Case cases[] = {
        {"a run whose wait timed out",
         [](const std::string& fifo) {
             ov::ProcessResult r = ov::RunProcess({"/bin/sh", "-c", "read line < \"$0\"", fifo},
                                                  std::chrono::milliseconds(0));
             EXPECT_TRUE(r.timedOut);
             return r.started ? r.pid : 0;
         }},
        {"a child process given up while it runs",
         [](const std::string& fifo) {
             std::string error;
             auto child = ov::ChildProcess::Start("/bin/sh", {"sh", "-c", "read line < \"$0\"", fifo}, error);
             EXPECT_TRUE(child) << error;
             return child ? child->pid() : 0;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fifo = ov::JoinPath(folder, "hold" + std::to_string(++n));
        ASSERT_TRUE(ov::test::MakeFifo(fifo));
        const int pid = c.start(fifo);
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(Collected(pid));
        // Opening the pipe waits for the program to open it; closing it lets the program end.
        { std::ofstream(fifo) << "go\n"; }
        EXPECT_TRUE(LeftUncollected({pid}).empty());
    }
}

}  // namespace
