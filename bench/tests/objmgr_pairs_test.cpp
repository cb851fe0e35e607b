// The object manager's benchmark pairs on a small database and a small generated repository: each
// passes its checks, and an engine side that does less than the baseline (a load that reads
// another view, a walk that reads one field fewer) fails its check instead of giving a ratio. The
// load runs first, as in the program: a model of its own where no other is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/harness.h"
#include "bench/objmgr_pairs.h"
#include "bench/sqlite_probe.h"
#include "bench/tests/first_run_only.h"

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

// Walks in its first run only: the later runs say they read what the first one read.
using CachedWalk = benchtest::FirstRunOnly<bench::WalkEngine>;

// Reads the definitions of a view with its applet's fields, but of the first unit.
class OtherViewLoad : public bench::LoadEngine {
protected:
    std::string ReadView(COVModel& model, std::string& description) override {
        const std::string e = LoadEngine::ReadView(model, description);
        const size_t colon = description.find(':');
        if (e.empty() && colon != std::string::npos) description = "Generated 0 View" + description.substr(colon);
        return e;
    }
};

class ObjMgrPairsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(bench::InstallSqliteProbe());
        bench::SetRows(300);
        bench::SetGeneratedUnits(40);
    }

    static bench::Outcome Run(bench::Pair pair) {
        pair.repetitions = 2;
        return bench::RunPair(pair, bench::Options(), nullptr);
    }
};

TEST_F(ObjMgrPairsTest, EachPairPassesItsChecksAndAnEngineThatDoesLessFails) {
    struct Case {
        const char* what;
        std::function<bench::Pair()> pair;
        bool passes;
    };
    // In the program's order: the load first.
    const Case cases[] = {
        {"the load", [] { return bench::LoadPair(); }, true},
        {"a load of another view", [] { return bench::LoadPair(std::make_unique<OtherViewLoad>()); }, false},
        {"the walk", [] { return bench::WalkPair(); }, true},
        {"a walk that skips a field", [] { return bench::WalkPair(std::make_unique<SkipFieldWalk>()); }, false},
        // The row changed before each run and the steps its run counted show it.
        {"a walk that serves its later runs from its first", [] { return bench::WalkPair(std::make_unique<CachedWalk>()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench::Pair pair = c.pair();
        pair.seconds = 0;
        const bench::Outcome o = Run(std::move(pair));
        EXPECT_EQ(o.error.empty(), c.passes) << o.error;
        if (c.passes) {
            EXPECT_EQ(o.repetitions, 2);
            EXPECT_GT(o.wall.median, 0);
        }
    }
}

}  // namespace
