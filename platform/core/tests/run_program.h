// Runs a program of the build as a test runs a tool: its argument vector, its standard output
// read to the end, its exit code; a program still running after the time limit is killed and
// fails the test.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/core/process.h"

namespace ov::test {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

inline ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& argv,
                             std::chrono::seconds limit = std::chrono::seconds(60)) {
    ProgramRun run;
    std::string error;
    auto child = ChildProcess::StartWithOutput(path, argv, error);
    if (!child) {
        ADD_FAILURE() << error;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (child->ReadOutput(run.out)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || WaitReadable({child->outputDescriptor()}, left) < 0) {
            child->Kill();
            ADD_FAILURE() << path << " did not end within " << limit.count() << " s";
            return run;
        }
    }
    run.exitCode = child->Wait();
    return run;
}

}  // namespace ov::test
