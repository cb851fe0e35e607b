// Speed of the object manager against plain SQLite on the generated database of the engine's
// benchmarks: the pairs of objmgr_pairs.h run interleaved, then the table of median ratios with
// their spread and goals. --benchmark_filter=REGEX picks pairs by name (Load, Walk),
// --benchmark_repetitions=N sets every pair's repetitions (at least 5). The program fails when a
// check fails.
#include <iostream>
#include <string>

#include "bench/engine_fixture.h"
#include "bench/harness.h"
#include "bench/objmgr_pairs.h"
#include "bench/sqlite_probe.h"

int main(int argc, char** argv) {
    // Before SQLite's first use.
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
    auto pairs = bench::ObjMgrPairs();
    auto outcomes = bench::RunPairs(pairs, options, &std::cout);
    return bench::FinishProgram(std::cout, outcomes);
}
