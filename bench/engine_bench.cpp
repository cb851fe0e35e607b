// Speed of the data engine against plain SQLite on a generated database of 100 000 rows of the
// bench business component: the pairs of engine_pairs.h run interleaved, then the memory figures,
// then the table of median ratios with their spread and goals. --benchmark_filter=REGEX picks
// pairs by name (Fetch, Search, Page, Position, Update, Memory), --benchmark_repetitions=N sets
// every pair's repetitions (at least 5); neither changes what a run checks. The program fails
// when a check fails.
#include <iostream>
#include <string>

#include "bench/heap_count.h"
#include "bench/engine_pairs.h"
#include "bench/harness.h"
#include "bench/sqlite_probe.h"

int main(int argc, char** argv) {
    // Before SQLite's first use.
    bench::InstallSqliteCounting();
    const bool probed = bench::InstallSqliteProbe();
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    const bench::Database& db = bench::TheDatabase();
    std::cout << "database: " << bench::Rows() << " rows in " << (db.error.empty() ? db.file : db.error) << std::endl;
    if (!probed) {
        std::cerr << "SQLite refused the benchmarks' page cache or their count of statement steps\n";
        return 1;
    }
    // Every page cache holds the whole database, on both sides.
    options.cachePages = bench::PagesToHold(db.file);
    std::cout << "page caches: " << options.cachePages << " pages (SQLite's default beside it where reported)" << std::endl;
    auto pairs = bench::EnginePairs();
    auto outcomes = bench::RunPairs(pairs, options, &std::cout);
    if (bench::Selected(options, "Memory"))
        for (bench::Outcome& o : bench::MeasureMemory()) outcomes.push_back(std::move(o));
    return bench::FinishProgram(std::cout, outcomes);
}
