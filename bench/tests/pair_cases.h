// A table of pairs run for two repetitions each, without the first run: a case that passes gives
// a figure of both repetitions, one that does not fails its check instead of giving a ratio.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bench/harness.h"

namespace benchtest {

struct PairCase {
    const char* what;
    std::function<bench::Pair()> pair;
    bool passes;
};

inline void ExpectPairCases(const std::vector<PairCase>& cases) {
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        bench::Pair pair = c.pair();
        pair.seconds = 0;
        pair.repetitions = 2;
        const bench::Outcome o = bench::RunPair(pair, bench::Options(), nullptr);
        EXPECT_EQ(o.error.empty(), c.passes) << o.error;
        if (c.passes) {
            EXPECT_EQ(o.repetitions, 2);
            EXPECT_GT(o.wall.median, 0);
        }
    }
}

}  // namespace benchtest
