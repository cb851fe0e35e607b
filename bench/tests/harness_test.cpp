// The engine's benchmark harness on a small database: every pair passes its checks whatever its
// repetitions and the filter; an engine side that does less than the baseline (a fetch that
// skips a column, an update that writes nothing) fails its check instead of giving a ratio; the
// table says met only when the median is within the goal.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "bench/heap_count.h"
#include "bench/engine_pairs.h"
#include "bench/harness.h"
#include "bench/sqlite_probe.h"
#include "bench/tests/first_run_only.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"

namespace {

// The middle row lies past the rows a limited search compares and the 19 after them.
constexpr int kTestRows = 600;

// Fetches every field but one.
class SkipColumnFetch : public bench::FetchEngine {
protected:
    bench::Session::SqlObjPtr MakeObj(std::string& error) override { return bench::FullObj(error, "City"); }
};

// Writes the status the row holds already: the engine writes nothing and answers success.
class UnchangedUpdate : public bench::UpdateEngine {
protected:
    uint16_t UpdateRow(COVSqlObj& obj, COVRecord& record, const std::string&) override {
        std::string current;
        if (uint16_t status = obj.FieldValue(&record, "Status", current)) return status;
        return UpdateEngine::UpdateRow(obj, record, current);
    }
};

// Writes in its first run only, then as UnchangedUpdate.
class FirstRunOnlyUpdate : public UnchangedUpdate {
public:
    std::string Prepare() override {
        ++m_runs;
        return UnchangedUpdate::Prepare();
    }

protected:
    uint16_t UpdateRow(COVSqlObj& obj, COVRecord& record, const std::string& value) override {
        return m_runs == 1 ? UpdateEngine::UpdateRow(obj, record, value) : UnchangedUpdate::UpdateRow(obj, record, value);
    }

private:
    int m_runs = 0;
};

// Fetches in its first run only: the later runs hand out the rows it kept. The row changed
// before each run shows it.
using CachedFetch = benchtest::FirstRunOnly<bench::FetchEngine>;

// The same, but its check fetches the data as it is now outside the timed run: the result is
// right, and only the count of its run's statement steps shows that the run did nothing.
class UntimedFetch : public CachedFetch {
public:
    std::string Check(std::string& digest) override {
        bench::Stopwatch untimed;
        if (std::string e = FetchEngine::Run(1, untimed); !e.empty()) return e;
        return FetchEngine::Check(digest);
    }
};

class BenchHarnessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bench::InstallSqliteCounting();
        ASSERT_TRUE(bench::InstallSqliteProbe());
        bench::SetRows(kTestRows);
    }

    // The pair with two repetitions of short runs.
    static bench::Outcome Run(bench::Pair pair) {
        pair.repetitions = 2;
        if (pair.seconds > 0) pair.seconds = 0.002;
        return bench::RunPair(pair, bench::Options(), nullptr);
    }

    static std::string Table(const std::vector<bench::Outcome>& outcomes) {
        std::ostringstream out;
        bench::PrintTable(out, outcomes);
        return out.str();
    }
};

TEST_F(BenchHarnessTest, EveryPairPassesItsChecks) {
    auto pairs = bench::EnginePairs();
    for (bench::Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const bool limit = pair.limit != nullptr;
        const bool counted = static_cast<bool>(pair.counted);
        const bool defaultCache = pair.defaultCacheToo;
        const bench::Outcome o = Run(std::move(pair));
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.repetitions, 2);
        EXPECT_GT(o.wall.median, 0);
        EXPECT_LE(o.wall.low, o.wall.median);
        EXPECT_GE(o.wall.high, o.wall.median);
        EXPECT_GT(o.cpu.median, 0);
        // The limit, the steps and the default cache's figures where the pair has them.
        EXPECT_EQ(o.hasLimit, limit);
        if (limit) {
            EXPECT_GT(o.limit.median, 0);
        }
        EXPECT_EQ(o.steps > 0, counted);
        EXPECT_EQ(o.hasDefaultCache, defaultCache);
        if (defaultCache) {
            EXPECT_GT(o.defaultCache.median, 0);
        }
    }
    // The read pairs have all three.
    for (const bench::Pair& pair : bench::EnginePairs()) {
        if (pair.name != "Fetch" && pair.name != "Position") continue;
        EXPECT_TRUE(pair.limit && pair.counted && pair.change && pair.defaultCacheToo) << pair.name;
    }
}

// The page caches hold a database whole while a pair runs with the pages asked for, and SQLite's
// default size while it runs with none.
TEST_F(BenchHarnessTest, ThePageCacheHoldsWhatThePairAsksFor) {
    bench::Options options;
    options.cachePages = bench::PagesToHold(bench::TheDatabase().file);
    EXPECT_GT(options.cachePages, 0);
    for (int pages : {options.cachePages, 0}) {
        options.cachePages = pages;
        bench::Pair pair = bench::SearchPair();
        pair.repetitions = 2;
        pair.seconds = 0;
        EXPECT_EQ(bench::RunPair(pair, options, nullptr).error, "");
        EXPECT_EQ(bench::HeldPages(), pages);
    }
}

// A row changed through one connection empties the page cache of another, which reads its
// pages again on its next pass; read through after the change, its pass finds every page.
TEST_F(BenchHarnessTest, AReadThroughAfterAChangeRefillsEveryConnectionsCache) {
    bench::HoldPages(bench::PagesToHold(bench::TheDatabase().file));
    bench::RawConnection reader;
    ASSERT_EQ(reader.Error(), "");
    const std::string text = std::string("SELECT * FROM ") + bench::kOwner + "." + bench::kTable;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader.Db(), text.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    // The pages the reader missed in one pass of the table.
    auto missed = [&] {
        int current = 0, highest = 0;
        sqlite3_db_status(reader.Db(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
        sqlite3_reset(stmt);
        EXPECT_EQ(rows, kTestRows);
        sqlite3_db_status(reader.Db(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        return current;
    };
    auto change = bench::CityChange([] { return bench::RowId(kTestRows / 2); });
    missed();
    EXPECT_EQ(missed(), 0);
    ASSERT_EQ(change(), "");
    EXPECT_GT(missed(), 0);
    ASSERT_EQ(change(), "");
    EXPECT_GE(bench::ReadThroughEveryConnection({text, "SELECT * FROM NO_SUCH_TABLE"}), 1);
    EXPECT_EQ(missed(), 0);
    sqlite3_finalize(stmt);
    bench::HoldPages(0);
}

TEST_F(BenchHarnessTest, AnEngineSideDoingLessFailsItsCheck) {
    struct Case {
        const char* what;
        std::function<bench::Pair()> pair;
        const char* error;
    };
    const Case cases[] = {
        {"a fetch without one column", [] { return bench::FetchPair(std::make_unique<SkipColumnFetch>()); },
         "engine check: the result"},
        {"an update of the value the row holds", [] { return bench::UpdatePair(std::make_unique<UnchangedUpdate>()); },
         "rows were not written once"},
        // The first run writes; the second would be counted without writing a row.
        {"an update that writes in its first run only",
         [] { return bench::UpdatePair(std::make_unique<FirstRunOnlyUpdate>()); }, "rows were not written once"},
        {"a fetch that serves its later runs from the rows it kept",
         [] { return bench::FetchPair(std::make_unique<CachedFetch>()); }, "engine check: the result"},
        {"a fetch that does its work outside its timed run",
         [] { return bench::FetchPair(std::make_unique<UntimedFetch>()); },
         "engine check: it stepped its statements 0 times an iteration, fewer than the baseline's first run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bench::Outcome o = Run(c.pair());
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        EXPECT_EQ(o.wall.median, 0);
        const std::string table = Table({o});
        EXPECT_NE(table.find("FAILED, no figure"), std::string::npos) << table;
        EXPECT_EQ(table.find("met"), std::string::npos) << table;
    }
}

TEST_F(BenchHarnessTest, RepetitionsAndFilterChooseRunsNotChecks) {
    struct Case {
        const char* filter;
        int repetitions;
        std::vector<std::string> ran;
        std::vector<bool> failed;
    };
    const Case cases[] = {
        {"Update", 1, {"Update"}, {true}},      // asked for one repetition: five, each checked
        {"Fetch|Update", 0, {"Fetch", "Update"}, {false, true}},
        {"Engine", 0, {}, {}},                  // a filter picks pairs, never one side of them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<bench::Pair> pairs;
        pairs.push_back(bench::FetchPair());
        pairs.push_back(bench::UpdatePair(std::make_unique<FirstRunOnlyUpdate>()));
        for (bench::Pair& p : pairs) {
            p.repetitions = 2;
            if (p.seconds > 0) p.seconds = 0.002;
        }
        bench::Options options;
        options.filter = c.filter;
        options.repetitions = c.repetitions;
        const auto outcomes = bench::RunPairs(pairs, options, nullptr);
        ASSERT_EQ(outcomes.size(), c.ran.size());
        for (size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].name, c.ran[i]);
            EXPECT_EQ(!outcomes[i].error.empty(), c.failed[i]) << outcomes[i].error;
            if (c.repetitions && !c.failed[i]) {
                EXPECT_EQ(outcomes[i].repetitions, bench::kMinRepetitions);
            }
        }
        // A pair that ran gave up what its sides held.
        for (const bench::Pair& p : pairs) {
            const bool ran = std::find(c.ran.begin(), c.ran.end(), p.name) != c.ran.end();
            EXPECT_EQ(p.engine || p.baseline, !ran) << p.name;
        }
    }
}

TEST_F(BenchHarnessTest, TheTableSaysMetOnlyWithinTheGoal) {
    struct Case {
        double median;
        bench::Goal goal;
        bool byCpu;
        const char* verdict;
    };
    const Case cases[] = {
        {1.15, {"<= 1.15x", 1.15, false}, false, "met"},     // at the limit
        {1.16, {"<= 1.15x", 1.15, false}, false, "MISSED"},
        {0.60, {"< 0.6x", 0.6, true}, false, "MISSED"},      // strict: the limit itself misses
        {0.59, {"< 0.6x", 0.6, true}, false, "met"},
        {1.10, {"<= 1.2x", 1.2, true}, true, "met"},         // judged by the CPU time
        {1.40, {}, false, "reported"},                       // no goal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.median);
        bench::Outcome o;
        o.name = o.what = "pair";
        o.goal = c.goal;
        o.byCpu = c.byCpu;
        o.repetitions = 5;
        o.engineWall = o.engineCpu = c.median;
        o.baselineWall = o.baselineCpu = 1;
        const bench::Ratio judged{c.median, c.median - 0.05, c.median + 0.07};
        // The other time's ratio would miss every goal: only the judged one counts.
        (c.byCpu ? o.cpu : o.wall) = judged;
        (c.byCpu ? o.wall : o.cpu) = {9, 9, 9};
        std::istringstream lines(Table({o}));
        std::string line;
        while (std::getline(lines, line) && line.rfind("pair", 0) != 0) {
        }
        std::ostringstream spread;
        spread.precision(2);
        spread << std::fixed << judged.low << "x-" << judged.high << "x";
        EXPECT_NE(line.find(spread.str()), std::string::npos) << line;
        EXPECT_NE(line.find(c.goal.text.empty() ? "-" : c.goal.text), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.verdict) << line;
    }
}

TEST_F(BenchHarnessTest, MediansAndOptions) {
    EXPECT_EQ(bench::Median({3, 1, 2}), 2);
    EXPECT_EQ(bench::Median({4, 1, 3, 2}), 2.5);
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string filter;
        int repetitions;
    };
    const Case cases[] = {
        {{}, true, "", 0},
        {{"--benchmark_filter=Fetch|Page", "--benchmark_repetitions=9"}, true, "Fetch|Page", 9},
        {{"--benchmark_repetitions=0"}, false, "", 0},
        {{"--benchmark_repetitions=x"}, false, "", 0},
        {{"--benchmark_filter=("}, false, "", 0},
        {{"--benchmark_min_time=2"}, false, "", 0},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("ov_bench_engine")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        bench::Options options;
        std::string error;
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
        EXPECT_EQ(bench::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.ok) << error;
        if (!c.ok) continue;
        EXPECT_EQ(options.filter, c.filter);
        EXPECT_EQ(options.repetitions, c.repetitions);
    }
}

TEST_F(BenchHarnessTest, MemoryFiguresComeFromACheckedFetch) {
    if (!bench::CountingAvailable()) GTEST_SKIP() << "this build leaves the allocator to a sanitizer";
    const auto outcomes = bench::MeasureMemory();
    ASSERT_EQ(outcomes.size(), 2u);
    for (const bench::Outcome& o : outcomes) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(o.error, "");
        EXPECT_TRUE(o.bytes);
        EXPECT_GT(o.engineWall, 0);
        EXPECT_GT(o.baselineWall, 0);
    }
    // The rows stay in the row cache: it holds at least the text of the data.
    EXPECT_GE(outcomes[0].wall.median, 1.0);
    // Measured again after a fetch of the same statement (whose cursor the connection keeps), the
    // row cache is counted whole again: nothing it takes was allocated before the count.
    const auto again = bench::MeasureMemory();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].error, "");
    EXPECT_NEAR(again[0].engineWall, outcomes[0].engineWall, 0.02 * outcomes[0].engineWall);
    EXPECT_GE(again[0].wall.median, 1.0);
}

}  // namespace
