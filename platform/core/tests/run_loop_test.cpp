/*
 * Exercises waiting on descriptors and running child programs through the same waits. A LoopSignal
 * offers a descriptor that turns ready when raised, and a ChildProcess offers one for its end and,
 * when started with output, another for its pipe. The waits take a list of descriptors and return
 * the index of a ready one, or -1 when the time runs out. WaitInLoop also runs posted calls while
 * it waits, and a hook can replace it altogether.
 */
#include "platform/core/run_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/process.h"

namespace {

TEST(RunLoopTest, WaitRunsPostedCallsUntilADescriptorIsReady) {
    ov::LoopSignal first, second;
    ASSERT_TRUE(first.valid() && second.valid());
    std::vector<int> order;
    ov::PostToLoop([&] { order.push_back(1); });
    // This call posts another from inside the loop. The wait has to run that one as well, because
    // only it raises the second signal; a loop that ran just the calls queued at its start would
    // never return.
    ov::PostToLoop([&] {
        order.push_back(2);
        ov::PostToLoop([&] {
            order.push_back(3);
            EXPECT_TRUE(second.Raise());
        });
    });
    EXPECT_EQ(ov::WaitInLoop({first.descriptor(), second.descriptor()}), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Both ready: the earlier one wins; cleared, only the other is left.
    EXPECT_TRUE(first.Raise());
    EXPECT_EQ(ov::WaitInLoop({first.descriptor(), second.descriptor()}), 0);
    first.Clear();
    EXPECT_EQ(ov::WaitInLoop({first.descriptor(), second.descriptor()}), 1);
    // Zero shows that the waits left no posted call behind.
    EXPECT_EQ(ov::RunPostedCalls(), 0u);
}

TEST(RunLoopTest, AHookTakesOverTheWait) {
    // Static, so the hook can store into it without a capture.
    static std::vector<int> seen;
    ov::SetLoopWaitHook([](const std::vector<int>& fds) {
        seen = fds;
        return -1;
    });
    // The numbers 7 and 9 need not be open descriptors, since the hook receives them in place of a
    // real wait. The -1 is the hook's own result passed through.
    EXPECT_EQ(ov::WaitInLoop({7, 9}), -1);
    // The hook outlives the test body, so it is taken out before the checks; the later tests need
    // the real wait.
    ov::SetLoopWaitHook(nullptr);
    EXPECT_EQ(seen, (std::vector<int>{7, 9}));
}

TEST(ChildProcessTest, AStartedProgramIsPolledAndCollected) {
    std::string error;
    auto child = ov::ChildProcess::Start("/bin/sh", {"sh", "-c", "exit 3"}, error);
    ASSERT_TRUE(child) << error;
    EXPECT_GT(child->pid(), 0);
    // Its descriptor becomes readable when it ends.
    EXPECT_EQ(ov::WaitInLoop({child->descriptor()}), 0);
    EXPECT_FALSE(child->Running());
    EXPECT_EQ(child->exitCode(), 3);
    // Asking again after the end was noticed still gives the same code.
    EXPECT_EQ(child->Wait(), 3);
}

TEST(ChildProcessTest, AProgramThatCannotStartGivesTheReason) {
    struct Case { const char* program; std::vector<std::string> argv; int errorNumber; };
    const Case cases[] = {
        {"/nonexistent/configurator", {"x"}, ENOENT},
        {"sh", {"sh", "-c", "true"}, ENOENT},  // never looked up in PATH
        {"/dev/null", {"null"}, EACCES},        // no program
        {"", {"x"}, EINVAL},
        {"/bin/sh", {}, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::string error;
        int errorNumber = 0;
        EXPECT_FALSE(ov::ChildProcess::Start(c.program, c.argv, error, &errorNumber));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(errorNumber, c.errorNumber);
        // Set back to zero so that the second way of starting has to report the reason itself.
        errorNumber = 0;
        EXPECT_FALSE(ov::ChildProcess::StartWithOutput(c.program, c.argv, error, &errorNumber));
        EXPECT_EQ(errorNumber, c.errorNumber);
    }
}

TEST(ChildProcessTest, AProgramIsFoundByNameInThePath) {
    const std::string sh = ov::FindProgram("sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(sh.front(), '/');
    // Only the last part is compared, as the folder differs between systems: "/usr/bin/sh" and
    // "/bin/sh" both give "/sh".
    EXPECT_EQ(sh.substr(sh.rfind('/')), "/sh");
    struct Case { const char* name; const char* want; };
    const Case cases[] = {
        {"/no/such/program", "/no/such/program"},  // a path is taken as it is
        {"./relative", "./relative"},
        {"no-such-program-of-ours", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ov::FindProgram(c.name), c.want);
    }
    EXPECT_FALSE(ov::DebuggerAttached());  // the tests run without one
}

TEST(ChildProcessTest, ItsOutputIsReadAsItComesAndToItsEnd) {
    std::string error;
    auto child = ov::ChildProcess::StartWithOutput("/bin/sh", {"sh", "-c", "echo one; echo two >&1; exit 4"}, error);
    ASSERT_TRUE(child) << error;
    ASSERT_GE(child->outputDescriptor(), 0);
    std::string text;
    // The output may arrive in pieces, so each read adds to the text and the wait comes between
    // reads. False means the end of the output, after which the descriptor is -1 and can no longer
    // be waited on.
    while (child->ReadOutput(text))
        ASSERT_EQ(ov::WaitReadable({child->outputDescriptor()}, std::chrono::seconds(30)), 0);
    EXPECT_EQ(text, "one\ntwo\n");
    EXPECT_EQ(child->outputDescriptor(), -1);
    EXPECT_EQ(child->Wait(), 4);
    // Without a pipe there is nothing to read.
    auto plain = ov::ChildProcess::Start("/bin/sh", {"sh", "-c", "exit 0"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->outputDescriptor(), -1);
    EXPECT_FALSE(plain->ReadOutput(text));
    EXPECT_EQ(plain->Wait(), 0);
}

TEST(ChildProcessTest, AKilledProgramEndsAtOnce) {
    std::string error;
    // It tells that it runs, then waits on its standard input's end, which never comes by itself.
    auto child = ov::ChildProcess::StartWithOutput("/bin/sh", {"sh", "-c", "echo up; exec sleep 600"}, error);
    ASSERT_TRUE(child) << error;
    std::string text;
    // Stops at the first line end rather than at the end of the output, because the pipe stays
    // open as long as sleep runs. The exec puts sleep in the shell's own process, so the kill
    // below reaches it directly.
    while (child->ReadOutput(text) && text.find('\n') == std::string::npos)
        ASSERT_EQ(ov::WaitReadable({child->outputDescriptor()}, std::chrono::seconds(30)), 0);
    EXPECT_EQ(text, "up\n");
    EXPECT_TRUE(child->Running());
    EXPECT_TRUE(child->Kill());
    EXPECT_FALSE(child->Running());
    // A killed program has no exit code of its own, which -1 stands for. A second kill finds
    // nothing to end and returns false.
    EXPECT_EQ(child->exitCode(), -1);
    EXPECT_FALSE(child->Kill());
}

TEST(ChildProcessTest, ATimedWaitEndsWithTheTimeOrTheFirstReadyDescriptor) {
    ov::LoopSignal first, second;
    ASSERT_TRUE(first.valid() && second.valid());
    // A time of zero only looks: neither signal is raised yet, so the answer is -1 at once.
    EXPECT_EQ(ov::WaitReadable({first.descriptor(), second.descriptor()}, std::chrono::milliseconds(0)), -1);
    EXPECT_TRUE(second.Raise());
    EXPECT_EQ(ov::WaitReadable({first.descriptor(), second.descriptor()}, std::chrono::seconds(30)), 1);
    // The second signal was never cleared, so both are ready now and the lower index, 0, is
    // returned.
    EXPECT_TRUE(first.Raise());
    EXPECT_EQ(ov::WaitReadable({first.descriptor(), second.descriptor()}, std::chrono::seconds(30)), 0);
}

}  // namespace
