// Speed of the quote item component's pricing against the same work on plain SQLite: the pair
// of quote_pairs.h ("UpdatePriceAll" over a generated quote of a copy of the sample) run
// interleaved, then its median ratio with its spread and goal. --benchmark_repetitions=N as in
// the other programs. The program fails when a check fails.
#include <iostream>
#include <vector>

#include "bench/harness.h"
#include "bench/quote_pairs.h"

int main(int argc, char** argv) {
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    std::vector<bench::Pair> pairs;
    pairs.push_back(bench::QuotePricePair());
    const auto outcomes = bench::RunPairs(pairs, options, &std::cout);
    bench::EndQuoteSession();
    return bench::FinishProgram(std::cout, outcomes);
}
