/*
 * Times an engine against its baseline in interleaved rounds and turns the timings into median
 * ratios, which are held against goals and printed as a table. RunPairs hands each selected pair
 * to RunPair, which sets up the sides, sizes the iterations from a trial round and then repeats
 * rounds. Each round goes through Rounds, which compares the sides' digests and statement steps
 * with the baseline's; the first failure ends the pair, its text in the outcome's error. A program
 * calls StartProgram, then RunPairs, then FinishProgram, whose result is the exit code.
 */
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

#include "bench/sqlite_probe.h"

namespace bench {
namespace {

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process: waiting, for a disk flush for instance, adds next to
// nothing.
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

}  // namespace

// The wall clock is read first here and last in Stop, so the CPU stretch lies within the wall
// stretch.
void Stopwatch::Start() {
    m_wallStart = WallSeconds();
    m_cpuStart = CpuSeconds();
}

// Adds to the totals, so that a side can leave work out of its figures by stopping and starting
// again within a run.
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
                // Compiled only to reject a bad pattern here, as Selected compiles it again
                // without catching anything.
                std::regex check(text);
            } catch (const std::regex_error&) {
                error = "not a regular expression: " + text;
                return false;
            }
            options.filter = text;
        } else if (value("--benchmark_repetitions=", text)) {
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            // An empty text is tested apart because strtol stops at its terminator just as it does
            // after a good number; 5x stops at the x. A number too large for long comes back as
            // the largest long and fails the upper bound.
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

// The filter may match anywhere in the name: ag selects Page. Without a filter every pair runs.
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

// Takes its own copy, as sorting must not disturb the caller's order. An even count averages the
// middle two: 4, 1, 3, 2 gives 2.5. The values must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

// The sides of a pair in the order they run.
struct Named {
    const char* label;
    Side* side;
};

// What a run of a side gave.
struct Run {
    Stopwatch watch;
    std::string digest;
    long long steps = 0;
};

std::string Plural(long long n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// Runs the pair's rounds: before each the row changed, then each side once, each run checked
// and its statement steps counted; every side's result must be the baseline's of the round, and
// the baseline's must follow the changed row.
class Rounds {
public:
    Rounds(Pair& pair, Outcome& o, std::vector<Named> sides) : m_pair(pair), m_o(o), m_sides(std::move(sides)) {}

    bool Setup() {
        for (const Named& s : m_sides) {
            const std::string e = s.side ? s.side->Setup() : "no side";
            if (!e.empty()) return Fail(s, "set-up: " + e);
        }
        // Asked once, after every side is set up; the list then stays fixed for all rounds, and an
        // empty one turns step counting off.
        if (m_pair.counted) m_counted = m_pair.counted();
        return true;
    }

    // One round of iterations each; runs receives each side's run.
    bool Round(int iterations, std::vector<Run>& runs) {
        runs.assign(m_sides.size(), Run());
        if (m_pair.change)
            if (std::string e = m_pair.change(); !e.empty()) return Fail(m_sides[1], "change of a row: " + e);
        // The change emptied every other connection's page cache: each side meets its own full again.
        if (m_pair.change && !m_counted.empty()) ReadThroughEveryConnection(m_counted);
        for (size_t i = 0; i < m_sides.size(); ++i)
            if (!RunOnce(m_sides[i], iterations, runs[i])) return false;
        const std::string& reference = runs[1].digest;
        // An unchanged result after a change would mean that the sides could agree on stale rows,
        // so the round fails even when they match.
        if (m_pair.change && !m_lastBaseline.empty() && reference == m_lastBaseline)
            return Fail(m_sides[1], "check: the result (" + reference + ") did not change with the changed row");
        if (!m_pair.change && !m_lastBaseline.empty() && reference != m_lastBaseline)
            return Fail(m_sides[1], "check: the result (" + reference + ") differs from its first run's (" +
                                        m_lastBaseline + ")");
        if (m_pair.change || m_lastBaseline.empty()) m_lastBaseline = reference;
        for (size_t i = 0; i < m_sides.size(); ++i) {
            if (i != 1 && runs[i].digest != reference)
                return Fail(m_sides[i], "check: the result (" + runs[i].digest + ") differs from the baseline's (" +
                                            reference + ")");
            if (m_counted.empty()) continue;
            const long long each = runs[i].steps / std::max(iterations, 1);
            // The first baseline run fixes the steps expected of an iteration in all later rounds;
            // -1 marks that they are not known yet.
            if (m_reference < 0 && i == 1) {
                if (each <= 0) return Fail(m_sides[i], "check: no step of its statements was counted");
                m_reference = each;
                m_o.steps = each;
            }
        }
        // A loop of its own because the engine stands before the baseline, so in the first round
        // the reference is not yet known when the loop above passes the engine. More steps than
        // the reference are accepted: at 201 steps and 10 iterations, 2010 or more pass.
        for (size_t i = 0; i < m_sides.size() && !m_counted.empty(); ++i)
            if (runs[i].steps < m_reference * iterations)
                return Fail(m_sides[i], "check: it stepped its statements " +
                                            Plural(runs[i].steps / std::max(iterations, 1), "time") +
                                            " an iteration, fewer than the baseline's first run (" +
                                            Plural(m_reference, "time") + ")");
        return true;
    }

private:
    // The steps counted up to the end of Prepare are taken and dropped, and the run's are taken
    // before Check, so neither preparing nor checking is credited to the run.
    bool RunOnce(const Named& s, int iterations, Run& run) {
        if (std::string e = s.side->Prepare(); !e.empty()) return Fail(s, "before the run: " + e);
        if (!m_counted.empty()) TakeStatementSteps(m_counted);
        if (std::string e = s.side->Run(iterations, run.watch); !e.empty()) return Fail(s, "run: " + e);
        if (!m_counted.empty()) run.steps = TakeStatementSteps(m_counted);
        if (std::string e = s.side->Check(run.digest); !e.empty()) return Fail(s, "check: " + e);
        // An empty digest would leave m_lastBaseline empty, which Round reads as no round so far,
        // and the comparison between rounds would be skipped.
        if (run.digest.empty()) run.digest = "(nothing)";
        return true;
    }

    bool Fail(const Named& s, const std::string& e) {
        m_o.error = std::string(s.label) + " " + e;
        return false;
    }

    Pair& m_pair;
    Outcome& m_o;
    std::vector<Named> m_sides;
    std::vector<std::string> m_counted;
    long long m_reference = -1;
    std::string m_lastBaseline;
};

}  // namespace

// A failure at any stage returns the outcome as far as it is filled, with the error set;
// PrintTable then prints no figures for it.
Outcome RunPair(Pair& pair, const Options& options, std::ostream* progress) {
    Outcome o;
    o.name = pair.name;
    o.what = pair.what;
    o.goal = pair.goal;
    o.byCpu = pair.byCpu;
    // The positions matter: Rounds and the ratios below take 0 for the engine, 1 for the baseline
    // and 2 for the limit.
    std::vector<Named> sides = {{"engine", pair.engine.get()}, {"baseline", pair.baseline.get()}};
    if (pair.limit) sides.push_back({"limit", pair.limit.get()});
    o.hasLimit = pair.limit != nullptr;
    HoldPages(options.cachePages);
    Rounds rounds(pair, o, sides);
    if (!rounds.Setup()) return o;
    std::vector<Run> runs;
    o.iterations = 1;
    if (pair.seconds > 0) {
        if (!rounds.Round(1, runs)) return o;
        double sum = 0;
        for (const Run& r : runs) sum += r.watch.Wall();
        // The average of the sides' trial runs sizes the iterations: 10 ms and 30 ms average 20
        // ms, and 0.25 / 0.02 = 12.5 gives 13. The floor of a nanosecond avoids a division by
        // zero, and the clamp keeps the count within int. The trial's times enter no ratio, but
        // its digest and steps serve the checks of the rounds that follow.
        const double each = std::max(sum / static_cast<double>(runs.size()), 1e-9);
        o.iterations = static_cast<int>(std::clamp(std::ceil(pair.seconds / each), 1.0, 1e7));
    }
    // Zero repetitions in the options means none were asked for, so the pair's own count holds; a
    // count given is raised to kMinRepetitions if lower.
    o.repetitions = options.repetitions ? std::max(options.repetitions, kMinRepetitions) : pair.repetitions;
    // The judged time of a run, per iteration.
    auto judged = [&](const Run& r) { return (pair.byCpu ? r.watch.Cpu() : r.watch.Wall()) / o.iterations; };
    // Repetitions of rounds: the ratios of the engine to the baseline and to the limit.
    auto repeat = [&](int repetitions, const char* label, std::vector<double>& wallRatios, std::vector<double>& cpuRatios,
                      std::vector<double>& limitRatios, std::vector<std::vector<double>>& wall,
                      std::vector<std::vector<double>>& cpu) {
        wall.assign(sides.size(), {});
        cpu.assign(sides.size(), {});
        for (int r = 0; r < repetitions; ++r) {
            if (!rounds.Round(o.iterations, runs)) return false;
            // A zero would make a ratio infinite or undefined. CPU time moves in ticks of
            // std::clock, so a very short run can read as zero; the pair then fails instead of
            // giving a figure.
            for (const Run& run : runs)
                if (run.watch.Wall() <= 0 || run.watch.Cpu() <= 0) {
                    o.error = "a run took no measurable time";
                    return false;
                }
            const Stopwatch& e = runs[0].watch;
            const Stopwatch& b = runs[1].watch;
            // Both sides ran the same number of iterations in this round, so their totals divide
            // directly. Each ratio pairs runs made one after the other, so a slow spell of the
            // machine tends to weigh on both.
            wallRatios.push_back(e.Wall() / b.Wall());
            cpuRatios.push_back(e.Cpu() / b.Cpu());
            if (runs.size() > 2) limitRatios.push_back(judged(runs[0]) / judged(runs[2]));
            for (size_t i = 0; i < runs.size(); ++i) {
                wall[i].push_back(runs[i].watch.Wall() / o.iterations);
                cpu[i].push_back(runs[i].watch.Cpu() / o.iterations);
            }
            if (progress) {
                *progress << std::left << std::setw(10) << pair.name << label << " repetition " << (r + 1) << "/"
                          << repetitions << " (" << o.iterations << " iterations): engine " << Figure(wall[0].back(), false)
                          << ", baseline " << Figure(wall[1].back(), false) << ", ratio " << Times(wallRatios.back());
                if (pair.byCpu)
                    *progress << "; CPU engine " << Figure(cpu[0].back(), false) << ", baseline "
                              << Figure(cpu[1].back(), false) << ", ratio " << Times(cpuRatios.back());
                if (runs.size() > 2) *progress << "; limit " << Figure(judged(runs[2]), false);
                *progress << std::endl;
            }
        }
        return true;
    };
    std::vector<double> wallRatios, cpuRatios, limitRatios;
    std::vector<std::vector<double>> wall, cpu;
    if (!repeat(o.repetitions, "", wallRatios, cpuRatios, limitRatios, wall, cpu)) return o;
    o.wall = RatioOf(wallRatios);
    o.cpu = RatioOf(cpuRatios);
    // These medians must be taken before the default-cache pass below, which reuses wall and cpu.
    o.engineWall = Median(wall[0]);
    o.baselineWall = Median(wall[1]);
    o.engineCpu = Median(cpu[0]);
    o.baselineCpu = Median(cpu[1]);
    if (o.hasLimit) {
        o.limit = RatioOf(limitRatios);
        o.limitTime = Median(pair.byCpu ? cpu[2] : wall[2]);
    }
    if (pair.defaultCacheToo) {
        // SQLite's own cache size, which reads pages again where the database outgrows it.
        HoldPages(0);
        std::vector<double> defaultWall, defaultCpu, unused;
        const bool ok = repeat(kMinRepetitions, " (default page cache)", defaultWall, defaultCpu, unused, wall, cpu);
        // Put back before ok is looked at, so that a failed pass does not leave the default size
        // set for whatever runs next.
        HoldPages(options.cachePages);
        if (!ok) return o;
        o.hasDefaultCache = true;
        o.defaultCache = RatioOf(pair.byCpu ? defaultCpu : defaultWall);
        o.defaultEngine = Median(pair.byCpu ? cpu[0] : wall[0]);
        o.defaultBaseline = Median(pair.byCpu ? cpu[1] : wall[1]);
    }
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
        pair.limit.reset();
    }
    return outcomes;
}

void PrintTable(std::ostream& out, const std::vector<Outcome>& outcomes) {
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
    // std::left stays set on the stream for every line below, while setw holds for the next item
    // only and is repeated.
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
    // A line that is reported beside a pair's: its figures and ratio, no goal.
    auto reported = [&](const std::string& what, double engine, double other, const Ratio& r) {
        out << std::setw(46) << what << std::setw(12) << Figure(engine, false) << std::setw(12) << Figure(other, false)
            << std::setw(8) << Times(r.median, 3) << std::setw(14) << (Times(r.low) + "-" + Times(r.high))
            << std::setw(10) << "-" << "reported\n";
    };
    for (const Outcome& o : outcomes) {
        const std::string what = o.what + (o.byCpu ? " (CPU)" : "");
        // A failed pair may carry only some of its figures, so none is printed.
        if (!o.error.empty()) {
            out << std::setw(46) << what << "FAILED, no figure: " << o.error << "\n";
            continue;
        }
        line(what, o, o.byCpu, true);
        if (o.byCpu) line("  the same, elapsed time", o, false, false);
        if (o.hasLimit)
            reported("  against the cheapest read (the limit)", o.byCpu ? o.engineCpu : o.engineWall, o.limitTime, o.limit);
        if (o.hasDefaultCache)
            reported("  with SQLite's default page cache", o.defaultEngine, o.defaultBaseline, o.defaultCache);
        if (o.steps) out << "  " << o.steps << " statement steps an iteration on each side at least\n";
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

// Only a failed pair makes the exit code 1: a missed goal is shown in the table but leaves it 0,
// so a script has to read the table to notice one.
int FinishProgram(std::ostream& out, const std::vector<Outcome>& outcomes) {
    PrintTable(out, outcomes);
    out << "machine: load average " << LoadAverage() << " at the end" << std::endl;
    for (const Outcome& o : outcomes)
        if (!o.error.empty()) return 1;
    return 0;
}

}  // namespace bench
