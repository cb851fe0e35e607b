// Speed of implode and explode, reported against baselines from the same run: explode against a
// plain copy of the bytes it produces, implode against explode of the same data. Each is run
// for the three dictionary sizes over incompressible, run-heavy and text-like data.
#include "platform/core/pkware.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr size_t kSize = 64 * 1024;
const char* const kKindNames[] = {"random", "runs", "text"};
const unsigned kDictionaries[] = {1024, 2048, 4096};

const std::vector<uint8_t>& Data(int kind) {
    static const auto samples = [] {
        std::vector<std::vector<uint8_t>> all(3);
        std::mt19937 rng(2024);
        static const char* const words[] = {"account", "contact", "the", "of", "opportunity", "and",
                                            "service", "request", "Name", "Status", "\r\n", ", "};
        while (all[0].size() < kSize) all[0].push_back(static_cast<uint8_t>(rng()));
        while (all[1].size() < kSize) all[1].insert(all[1].end(), 1 + rng() % 600, static_cast<uint8_t>(rng() % 3));
        while (all[2].size() < kSize) {
            for (const char* w = words[rng() % std::size(words)]; *w; ++w) all[2].push_back(static_cast<uint8_t>(*w));
            all[2].push_back(' ');
        }
        for (auto& d : all) d.resize(kSize);
        return all;
    }();
    return samples[static_cast<size_t>(kind)];
}

std::vector<uint8_t> Packed(int kind, unsigned dict) {
    std::vector<uint8_t> packed;
    if (!ov::pkware::Implode(Data(kind), ov::pkware::Mode::binary, dict, packed)) packed.clear();
    return packed;
}

void BM_Memcpy(benchmark::State& state) {
    const auto& src = Data(static_cast<int>(state.range(0)));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void BM_Explode(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const auto packed = Packed(kind, static_cast<unsigned>(state.range(1)));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (ov::pkware::Explode(packed, out, kSize) != ov::pkware::ExplodeResult::ok) {
            state.SkipWithError("explode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["packed_per_byte"] = static_cast<double>(packed.size()) / kSize;
}

void BM_Implode(benchmark::State& state) {
    const auto& src = Data(static_cast<int>(state.range(0)));
    const auto dict = static_cast<unsigned>(state.range(1));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!ov::pkware::Implode(src, ov::pkware::Mode::binary, dict, out)) {
            state.SkipWithError("implode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void KindsAndDictionaries(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind)
        for (unsigned dict : kDictionaries) b->Args({kind, static_cast<int64_t>(dict)});
}

BENCHMARK(BM_Memcpy)->DenseRange(0, 2);
BENCHMARK(BM_Explode)->Apply(KindsAndDictionaries);
BENCHMARK(BM_Implode)->Apply(KindsAndDictionaries);

// Prints the usual table, then the ratios of each codec run to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto& t = m_times[r.benchmark_name()];
            t.first += r.real_accumulated_time / static_cast<double>(r.iterations);
            t.second += 1;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& os = GetOutputStream();
        os << "\ntime relative to baseline (same run)\n"
           << std::left << std::setw(8) << "data" << std::setw(6) << "dict" << std::setw(20)
           << "explode/memcpy" << "implode/explode\n";
        for (int kind = 0; kind < 3; ++kind) {
            const double copy = Mean("BM_Memcpy/" + std::to_string(kind));
            for (unsigned dict : kDictionaries) {
                const std::string args = std::to_string(kind) + "/" + std::to_string(dict);
                const double explode = Mean("BM_Explode/" + args);
                const double implode = Mean("BM_Implode/" + args);
                os << std::setw(8) << kKindNames[kind] << std::setw(6) << dict << std::setw(20)
                   << Ratio(explode, copy) << Ratio(implode, explode) << "\n";
            }
        }
    }

private:
    double Mean(const std::string& name) const {
        const auto it = m_times.find(name);
        return it == m_times.end() || it->second.second == 0 ? 0.0 : it->second.first / it->second.second;
    }
    static std::string Ratio(double a, double b) {
        if (a <= 0 || b <= 0) return "-";
        std::ostringstream s;
        s << std::fixed << std::setprecision(1) << a / b << "x";
        return s.str();
    }

    std::map<std::string, std::pair<double, int>> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
