// The engine's benchmarks as pairs: the engine's side and a baseline side doing the same work,
// run interleaved (engine, baseline, engine, baseline ...) so that both meet the same load of a
// shared machine, each run checked outside its timed part. A pair's figure is the median of the
// ratios of its repetitions (engine time over baseline time of the same repetition) with their
// spread, the lowest and the highest ratio; a run whose check fails ends its pair without a
// figure.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kMinRepetitions = 5;

// The time of a run's timed parts, summed between Start and Stop: elapsed, and the process's CPU
// time (std::clock, microseconds).
class Stopwatch {
public:
    void Start();
    void Stop();
    double Wall() const { return m_wall; }  // seconds
    double Cpu() const { return m_cpu; }

private:
    double m_wall = 0;
    double m_cpu = 0;
    double m_wallStart = 0;
    double m_cpuStart = 0;
};

// One side of a pair. Each call answers an empty text, or what went wrong.
class Side {
public:
    virtual ~Side();
    // Once, before the first run; not timed.
    virtual std::string Setup();
    // Before each run; not timed.
    virtual std::string Prepare();
    // iterations passes of the side's work; the side starts and stops the watch around what is
    // timed.
    virtual std::string Run(int iterations, Stopwatch& watch) = 0;
    // After each run, not timed: checks what the run did. digest receives the description of the
    // result, which must be the same on both sides and in every run.
    virtual std::string Check(std::string& digest) = 0;
};

// A goal: the ratio at or below limit (below when strict); none (reported only) when text is empty.
struct Goal {
    std::string text;
    double limit = 0;
    bool strict = false;
    bool Met(double ratio) const { return strict ? ratio < limit : ratio <= limit; }
};

struct Pair {
    std::string name;  // what the filter matches
    std::string what;  // the table's label
    Goal goal;
    bool byCpu = false;     // the goal is of the CPU time (else of the elapsed time)
    int repetitions = kMinRepetitions;
    // A run's length: the iterations of every run are set from a first run of each side so that
    // a run lasts about this long; 0 runs one iteration.
    double seconds = 0;
    std::unique_ptr<Side> engine;
    std::unique_ptr<Side> baseline;
    // The cheapest read of the same texts, run beside the other two and reported as the limit
    // (may be null).
    std::unique_ptr<Side> limit;
    // The texts of the statements whose steps are counted (after the sides' set-up): every run
    // must step them at least as often an iteration as the baseline's first run did (none: not
    // counted).
    std::function<std::vector<std::string>()> counted;
    // Before each repetition and the first runs (not timed): changes a row the pair reads, so
    // that a side serving a run from what it kept of an earlier one fails its check; the
    // baseline's result must change with it. Empty: nothing changes.
    std::function<std::string()> change;
    // The repetitions are run again with SQLite's default page cache, reported beside.
    bool defaultCacheToo = false;
};

// The median ratio and its spread.
struct Ratio {
    double median = 0;
    double low = 0;
    double high = 0;
};

struct Outcome {
    std::string name;
    std::string what;
    Goal goal;
    bool byCpu = false;
    bool bytes = false;      // the figures are heap bytes, not seconds
    std::string error;       // setup, run or check failed: no figure
    int repetitions = 0;
    int iterations = 0;
    Ratio wall;
    Ratio cpu;
    // The medians of the sides' runs, per iteration (or bytes).
    double engineWall = 0;
    double baselineWall = 0;
    double engineCpu = 0;
    double baselineCpu = 0;
    // The engine against the limit (when the pair has one): the ratio of the judged time, the
    // limit's median.
    bool hasLimit = false;
    Ratio limit;
    double limitTime = 0;
    // The engine against the baseline with SQLite's default page cache (defaultCacheToo).
    bool hasDefaultCache = false;
    Ratio defaultCache;
    double defaultEngine = 0;
    double defaultBaseline = 0;
    // The statement steps an iteration of the baseline's first run (0: not counted).
    long long steps = 0;
    std::string note;        // printed after the line

    const Ratio& Judged() const { return byCpu ? cpu : wall; }
    bool Met() const { return error.empty() && !goal.text.empty() && goal.Met(Judged().median); }
};

struct Options {
    std::string filter;   // a regular expression searched in each pair's name; empty: every pair
    int repetitions = 0;  // 0: each pair's own; else this many, at least kMinRepetitions
    // The pages every SQLite page cache holds while the pairs run (sqlite_probe.h: the database
    // whole); 0 leaves SQLite's default.
    int cachePages = 0;
};

// Reads --benchmark_filter=REGEX and --benchmark_repetitions=N; false with error for anything
// else.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
bool Selected(const Options& options, const std::string& name);

// Runs the pair: its sides set up; with seconds a first run of each side (checked) sets the
// iterations; then the repetitions, each an engine run, a baseline run and a limit run, each
// checked, with the row changed before; the same with SQLite's default page cache when the pair
// asks. Each run's figures go to progress when given.
Outcome RunPair(Pair& pair, const Options& options, std::ostream* progress);
// The selected pairs in order, each pair's sides destroyed once it ran.
std::vector<Outcome> RunPairs(std::vector<Pair>& pairs, const Options& options, std::ostream* progress);

// The machine's load average over the last minute, five and fifteen, as the kernel reports it.
std::string LoadAverage();

// A program's start: reads the options (false, the error written to errors, when they do not
// read) and prints the machine's cores and load.
bool StartProgram(int argc, char** argv, Options& options, std::ostream& out, std::ostream& errors);
// A program's end: the table and the load; its exit status, 1 when a pair has no figure.
int FinishProgram(std::ostream& out, const std::vector<Outcome>& outcomes);

// The median of values, which must not be empty.
double Median(std::vector<double> values);

// The table: per pair the engine's and the baseline's median, the median ratio, its spread, the
// goal and met, MISSED, reported, or the failure.
void PrintTable(std::ostream& out, const std::vector<Outcome>& outcomes);

}  // namespace bench
