// The start-up's benchmark pair on the sample: it passes its checks, and a baseline whose form
// shows one field fewer fails its check instead of giving a ratio.
#include <gtest/gtest.h>

#include <functional>

#include "bench/harness.h"
#include "bench/tests/pair_cases.h"
#include "bench/startup/startup_pairs.h"

namespace {

class OneFieldFewer : public bench::StartupQt {
protected:
    int FormFields() const override { return StartupQt::FormFields() - 1; }
};

class StartupPairTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(bench::StartupSessionError(), ""); }
    static void TearDownTestSuite() { bench::EndStartupSession(); }
};

TEST_F(StartupPairTest, ThePairPassesItsChecksAndAFormOfOneFieldFewerFails) {
    benchtest::ExpectPairCases({
        {"the start-up", [] { return bench::StartupPair(); }, true},
        {"one form field fewer", [] { return bench::StartupPair(std::make_unique<OneFieldFewer>()); }, false},
    });
    EXPECT_NE(bench::StartupPhases(), "");
}

}  // namespace
