// The object manager's benchmark pair on a small database: the walk passes its checks, and a walk
// that reads one field fewer than the baseline fails its check instead of giving a ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/harness.h"
#include "bench/objmgr_pairs.h"

namespace {

// Reads every field but one.
class SkipFieldWalk : public bench::WalkEngine {
protected:
    std::vector<std::string> Fields() override {
        std::vector<std::string> fields = WalkEngine::Fields();
        fields.erase(std::remove(fields.begin(), fields.end(), "City"), fields.end());
        return fields;
    }
};

class ObjMgrPairsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bench::SetRows(300); }

    static bench::Outcome Run(bench::Pair pair) {
        pair.repetitions = 2;
        return bench::RunPair(pair, bench::Options(), nullptr);
    }
};

TEST_F(ObjMgrPairsTest, TheWalkPassesItsChecksAndAWalkThatSkipsAFieldFails) {
    struct Case {
        const char* what;
        bool skip;
        bool passes;
    };
    const Case cases[] = {{"every field", false, true}, {"one field fewer", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bench::Outcome o =
            Run(bench::WalkPair(c.skip ? std::make_unique<SkipFieldWalk>() : std::unique_ptr<bench::Side>()));
        EXPECT_EQ(o.error.empty(), c.passes) << o.error;
        if (c.passes) {
            EXPECT_EQ(o.repetitions, 2);
            EXPECT_GT(o.wall.median, 0);
        }
    }
}

}  // namespace
