// Speed of the user interface against plain Qt, offscreen: the pairs of ui_pairs.h (ListView,
// Scroll) run interleaved on a copy of the sample with generated accounts, then the table of
// median ratios with their spread and goals. --benchmark_filter=REGEX picks pairs by name,
// --benchmark_repetitions=N sets every pair's repetitions (at least 5). The program fails when a
// check fails.
#include <iostream>

#include "bench/harness.h"
#include "bench/ui/ui_pairs.h"

int main(int argc, char** argv) {
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    if (const std::string error = bench::UiSessionError(); !error.empty()) {
        std::cerr << "the session: " << error << "\n";
        return 1;
    }
    std::cout << "database: " << bench::Accounts() << " generated accounts and the sample's; offscreen at 1280 x 1024" << std::endl;
    auto pairs = bench::UiPairs();
    auto outcomes = bench::RunPairs(pairs, options, &std::cout);
    bench::EndUiSession();
    return bench::FinishProgram(std::cout, outcomes);
}
