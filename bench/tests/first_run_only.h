// A side that does its work in its first run only: the later runs say they did what the first
// one did (the kind of side a review found far below its baseline). The harness must fail it.
#pragma once
#include <string>

#include "bench/harness.h"

namespace benchtest {

template <typename Side>
class FirstRunOnly : public Side {
public:
    std::string Run(int iterations, bench::Stopwatch& watch) override {
        if (m_runs++ == 0) return Side::Run(iterations, watch);
        watch.Start();
        watch.Stop();
        return {};
    }

private:
    int m_runs = 0;
};

}  // namespace benchtest
