#include "bench/harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <regex>
#include <sstream>
#include <thread>

namespace bench {
namespace {

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string Fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

std::string Figure(double v, bool bytes) {
    if (bytes) return Fixed(v / (1024.0 * 1024.0), 1) + " MB";
    if (v >= 1.0) return Fixed(v, 2) + " s";
    if (v >= 1e-3) return Fixed(v * 1e3, 1) + " ms";
    return Fixed(v * 1e6, 1) + " us";
}

std::string Times(double ratio, int digits = 2) { return Fixed(ratio, digits) + "x"; }

Ratio RatioOf(const std::vector<double>& ratios) {
    return {Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end())};
}

// One run of a side, checked; digest receives what the check found.
std::string RunOnce(Side& side, int iterations, Stopwatch& watch, std::string& digest) {
    if (std::string e = side.Prepare(); !e.empty()) return "before the run: " + e;
    if (std::string e = side.Run(iterations, watch); !e.empty()) return "run: " + e;
    if (std::string e = side.Check(digest); !e.empty()) return "check: " + e;
    if (digest.empty()) digest = "(nothing)";
    return {};
}

}  // namespace

void Stopwatch::Start() {
    m_wallStart = WallSeconds();
    m_cpuStart = CpuSeconds();
}

void Stopwatch::Stop() {
    m_cpu += CpuSeconds() - m_cpuStart;
    m_wall += WallSeconds() - m_wallStart;
}

Side::~Side() = default;
std::string Side::Setup() { return {}; }
std::string Side::Prepare() { return {}; }

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const std::string& prefix, std::string& out) {
            if (arg.rfind(prefix, 0) != 0) return false;
            out = arg.substr(prefix.size());
            return true;
        };
        std::string text;
        if (value("--benchmark_filter=", text)) {
            try {
                std::regex check(text);
            } catch (const std::regex_error&) {
                error = "not a regular expression: " + text;
                return false;
            }
            options.filter = text;
        } else if (value("--benchmark_repetitions=", text)) {
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end || n < 1 || n > 1000) {
                error = "--benchmark_repetitions takes a number from 1 to 1000";
                return false;
            }
            options.repetitions = static_cast<int>(n);
        } else {
            error = "unknown argument " + arg + " (the program takes --benchmark_filter=REGEX and --benchmark_repetitions=N)";
            return false;
        }
    }
    return true;
}

bool Selected(const Options& options, const std::string& name) {
    return options.filter.empty() || std::regex_search(name, std::regex(options.filter));
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(in >> one >> five >> fifteen)) return "unknown";
    char text[80];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Outcome RunPair(Pair& pair, const Options& options, std::ostream* progress) {
    Outcome o;
    o.name = pair.name;
    o.what = pair.what;
    o.goal = pair.goal;
    o.byCpu = pair.byCpu;
    struct Named {
        const char* label;
        Side* side;
    };
    const Named sides[] = {{"engine", pair.engine.get()}, {"baseline", pair.baseline.get()}};
    for (const Named& s : sides) {
        std::string e = s.side ? s.side->Setup() : "no side";
        if (!e.empty()) {
            o.error = std::string(s.label) + " set-up: " + e;
            return o;
        }
    }
    // Every result must be the baseline's first; the engine runs first, so its result waits for
    // the baseline's run that follows it.
    std::string reference;
    std::string engineDigest;
    auto runOnce = [&](const Named& s, int iterations, Stopwatch& watch) {
        const bool engine = s.side == pair.engine.get();
        std::string digest;
        std::string e = RunOnce(*s.side, iterations, watch, digest);
        if (e.empty() && engine) engineDigest = digest;
        if (e.empty() && !engine) {
            if (reference.empty()) reference = digest;
            if (digest != reference)
                e = "check: the result (" + digest + ") differs from its first run's (" + reference + ")";
            else if (engineDigest != reference)
                o.error = "engine check: the result (" + engineDigest + ") differs from the baseline's (" + reference + ")";
        }
        if (!e.empty()) o.error = std::string(s.label) + " " + e;
        return o.error.empty();
    };
    o.iterations = 1;
    if (pair.seconds > 0) {
        double sum = 0;
        for (const Named& s : sides) {
            Stopwatch watch;
            if (!runOnce(s, 1, watch)) return o;
            sum += watch.Wall();
        }
        const double each = std::max(sum / 2, 1e-9);
        o.iterations = static_cast<int>(std::clamp(std::ceil(pair.seconds / each), 1.0, 1e7));
    }
    o.repetitions = options.repetitions ? std::max(options.repetitions, kMinRepetitions) : pair.repetitions;
    std::vector<double> wallRatios, cpuRatios, engineWall, baselineWall, engineCpu, baselineCpu;
    for (int r = 0; r < o.repetitions; ++r) {
        Stopwatch watches[2];
        for (int i = 0; i < 2; ++i)
            if (!runOnce(sides[i], o.iterations, watches[i])) return o;
        const Stopwatch& e = watches[0];
        const Stopwatch& b = watches[1];
        if (b.Wall() <= 0 || b.Cpu() <= 0 || e.Wall() <= 0 || e.Cpu() <= 0) {
            o.error = "a run took no measurable time";
            return o;
        }
        wallRatios.push_back(e.Wall() / b.Wall());
        cpuRatios.push_back(e.Cpu() / b.Cpu());
        engineWall.push_back(e.Wall() / o.iterations);
        baselineWall.push_back(b.Wall() / o.iterations);
        engineCpu.push_back(e.Cpu() / o.iterations);
        baselineCpu.push_back(b.Cpu() / o.iterations);
        if (progress) {
            *progress << std::left << std::setw(10) << pair.name << " repetition " << (r + 1) << "/" << o.repetitions
                      << " (" << o.iterations << " iterations): engine " << Figure(engineWall.back(), false)
                      << ", baseline " << Figure(baselineWall.back(), false) << ", ratio " << Times(wallRatios.back());
            if (pair.byCpu)
                *progress << "; CPU engine " << Figure(engineCpu.back(), false) << ", baseline "
                          << Figure(baselineCpu.back(), false) << ", ratio " << Times(cpuRatios.back());
            *progress << std::endl;
        }
    }
    o.wall = RatioOf(wallRatios);
    o.cpu = RatioOf(cpuRatios);
    o.engineWall = Median(engineWall);
    o.baselineWall = Median(baselineWall);
    o.engineCpu = Median(engineCpu);
    o.baselineCpu = Median(baselineCpu);
    return o;
}

std::vector<Outcome> RunPairs(std::vector<Pair>& pairs, const Options& options, std::ostream* progress) {
    std::vector<Outcome> outcomes;
    for (Pair& pair : pairs) {
        if (!Selected(options, pair.name)) continue;
        outcomes.push_back(RunPair(pair, options, progress));
        // What the sides hold (statements, cursors standing in a result) goes before the next pair.
        pair.engine.reset();
        pair.baseline.reset();
    }
    return outcomes;
}

void PrintTable(std::ostream& out, const std::vector<Outcome>& outcomes) {
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
    out << "\nengine against its baseline, " << date
        << ": median ratio of the interleaved repetitions, their spread lowest-highest\n"
        << std::left << std::setw(46) << "benchmark" << std::setw(12) << "engine" << std::setw(12) << "baseline"
        << std::setw(8) << "ratio" << std::setw(14) << "spread" << std::setw(10) << "goal" << "\n";
    auto line = [&](const std::string& what, const Outcome& o, bool cpu, bool judged) {
        const Ratio& r = cpu ? o.cpu : o.wall;
        out << std::setw(46) << what << std::setw(12) << Figure(cpu ? o.engineCpu : o.engineWall, o.bytes)
            << std::setw(12) << Figure(cpu ? o.baselineCpu : o.baselineWall, o.bytes) << std::setw(8)
            << Times(r.median, 3) << std::setw(14) << (o.bytes ? std::string("-") : Times(r.low) + "-" + Times(r.high));
        if (judged && !o.goal.text.empty()) {
            out << std::setw(10) << o.goal.text << (o.goal.Met(r.median) ? "met" : "MISSED");
        } else {
            out << std::setw(10) << "-" << "reported";
        }
        out << "\n";
    };
    for (const Outcome& o : outcomes) {
        const std::string what = o.what + (o.byCpu ? " (CPU)" : "");
        if (!o.error.empty()) {
            out << std::setw(46) << what << "FAILED, no figure: " << o.error << "\n";
            continue;
        }
        line(what, o, o.byCpu, true);
        if (o.byCpu) line("  the same, elapsed time", o, false, false);
        if (!o.note.empty()) out << "  " << o.note << "\n";
    }
}

bool StartProgram(int argc, char** argv, Options& options, std::ostream& out, std::ostream& errors) {
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        errors << error << "\n";
        return false;
    }
    out << "machine: " << std::thread::hardware_concurrency() << " cores, load average " << LoadAverage()
        << " at the start" << std::endl;
    return true;
}

int FinishProgram(std::ostream& out, const std::vector<Outcome>& outcomes) {
    PrintTable(out, outcomes);
    out << "machine: load average " << LoadAverage() << " at the end" << std::endl;
    for (const Outcome& o : outcomes)
        if (!o.error.empty()) return 1;
    return 0;
}

}  // namespace bench
