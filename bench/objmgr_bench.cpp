// Speed of the object manager against plain SQLite on the generated database of the engine's
// benchmarks: the pairs of objmgr_pairs.h run interleaved, then the table of median ratios with
// their spread and goals. --benchmark_filter=REGEX picks pairs by name (Load, Walk),
// --benchmark_repetitions=N sets every pair's repetitions (at least 5). The program fails when a
// check fails.
#include <iostream>
#include <string>
#include <thread>

#include "bench/engine_fixture.h"
#include "bench/harness.h"
#include "bench/objmgr_pairs.h"

int main(int argc, char** argv) {
    bench::Options options;
    std::string error;
    if (!bench::ParseOptions(argc, argv, options, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::cout << "machine: " << std::thread::hardware_concurrency() << " cores, load average "
              << bench::LoadAverage() << " at the start" << std::endl;
    const bench::Database& db = bench::TheDatabase();
    std::cout << "database: " << bench::Rows() << " rows in " << (db.error.empty() ? db.file : db.error) << std::endl;
    auto pairs = bench::ObjMgrPairs();
    auto outcomes = bench::RunPairs(pairs, options, &std::cout);
    bench::PrintTable(std::cout, outcomes);
    std::cout << "machine: load average " << bench::LoadAverage() << " at the end" << std::endl;
    for (const bench::Outcome& o : outcomes)
        if (!o.error.empty()) return 1;
    return 0;
}
