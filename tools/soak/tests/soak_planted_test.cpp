// Each check of the soak catches the fault it exists for: a short run of the soak with one fault
// planted into the engine (through the soak's fault hook: the embedded-SQL layer's table of
// calls, and the engine's own planted-fault switch) must fail with that check's message; the same
// run without a fault passes every check.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/run_loop.h"
#include "platform/core/tests/saved_env.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

struct SoakRun {
    std::unique_ptr<ov::ChildProcess> child;
    std::string output;
};

// A soak run of two workers, no planned faults and no kill, with fault planted (none when empty).
SoakRun StartSoak(const std::string& folder, const std::string& fault, int ops) {
    std::vector<std::string> argv = {"soak",     "run",      "--workers",
                                     "2",        "--ops",    std::to_string(ops),
                                     "--seed",   "7",        "--faults",
                                     "0",        "--kill",   "0",
                                     "--folder", folder,     "--sample",
                                     ov::test::SampleDir(), "--password-file",
                                     ov::JoinPath(ov::test::SourceDir(), "sample/data/sample-password.txt")};
    if (!fault.empty()) argv.insert(argv.end(), {"--plant", fault});
    SoakRun run;
    std::string error;
    run.child = ov::ChildProcess::StartWithOutput(ov::JoinPath(ov::test::BinDir(), "soak"), argv, error);
    EXPECT_TRUE(run.child) << error;
    return run;
}

// Reads the run's output until it has ended.
void Finish(SoakRun& run) {
    while (run.child && run.child->outputDescriptor() >= 0) {
        ov::WaitReadable({run.child->outputDescriptor()}, std::chrono::seconds(5));
        if (!run.child->ReadOutput(run.output)) break;
    }
    if (run.child) run.child->Wait();
    run.child.reset();
}

struct Case {
    const char* fault;
    const char* says;  // the checker's message; messages separated by "|" are each enough
    int ops;           // enough for the fault to show (a kept refused change shows only when a
                       // later move writes it, after a conflict)
};

class SoakPlantedFaultTest : public testing::TestWithParam<Case> {};

TEST_P(SoakPlantedFaultTest, FailsItsCheck) {
    const Case& c = GetParam();
    const std::string folder = ov::test::FreshTestFolder();
    // The run's locks in a folder of the test's own, not the user's.
    ov::test::SavedEnvironment saved{"ORVANE_LOCK_DIR"};
    const std::string locks = ov::JoinPath(folder, "locks");
    std::string error;
    ASSERT_TRUE(ov::MakeFolders(locks, error)) << error;
    setenv("ORVANE_LOCK_DIR", locks.c_str(), 1);
    SoakRun run = StartSoak(ov::JoinPath(folder, "run"), c.fault, c.ops);
    Finish(run);
    const std::string& output = run.output;
    bool said = false;
    std::string says = c.says;
    for (size_t from = 0, bar; from <= says.size(); from = bar + 1) {
        bar = says.find('|', from);
        if (bar == std::string::npos) bar = says.size();
        said = said || output.find(says.substr(from, bar - from)) != std::string::npos;
    }
    EXPECT_TRUE(said) << c.says << "\n" << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    if (*c.fault) {
        EXPECT_NE(output.find("soak: FAILED"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SoakPlantedFaultTest,
    testing::Values(Case{"", "every check passed", 800}, Case{"dropped-log-row", "told written, but the log has no", 800},
                    Case{"guard-always-true", "lost update", 800},
                    Case{"refused-change-kept",
                         "which was not told it is written|were written by no write a worker was told is written", 1500},
                    Case{"false-conflict", "which no write of that row committed between the worker's read and its write", 800},
                    Case{"write-outage", "a write refused or failed without a cause", 800},
                    Case{"child-on-old-parent", ", shown under the account ", 800}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = *info.param.fault ? info.param.fault : "none";
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
