/*
 * Runs a seeded soak: worker processes work through numbered operations in rounds, and the run
 * ends with a check of the database and their journals. Run prepares the folder, RunRound starts
 * one process per worker and waits on them, and Serve turns each worker's output lines into
 * progress counts, a kill or a failure. Failures seen while the workers run gather in m_failures,
 * and Check puts them in the same summary that CheckSoak gets. The folder must be prepared before
 * a worker starts, and the check comes after the last round.
 */
#include "tools/soak/controller.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/library.h"
#include "platform/core/process.h"
#include "tools/soak/checker.h"
#include "tools/soak/dice.h"
#include "tools/soak/soak_folder.h"

namespace soak {

namespace {

using Clock = std::chrono::steady_clock;

// One worker's state within a round. It outlives the process in child, which is replaced when the
// worker is killed and started again.
struct Running {
    int worker = 0;
    int first = 0;
    int last = 0;
    int done = 0;  // the last op reported
    // This and faults hold the totals the current process last reported, so that Serve can add
    // just the difference to the run's counts.
    int conflicts = 0;
    int faults = 0;
    std::unique_ptr<ov::ChildProcess> child;
    std::string pending;  // output not yet a whole line
    // When output last came, or when the process was started; the hang timeout counts from here.
    Clock::time_point heard;
    bool finished = false;
};

class Controller {
public:
    explicit Controller(const RunOptions& options) : m_o(options), m_folder{options.folder} {}

    int Run() {
        std::printf("soak: seed %llu, %d workers, %d operations%s, faults in %d%% of them, %s; folder %s\n",
                    static_cast<unsigned long long>(m_o.seed), m_o.workers, m_o.ops,
                    m_o.minutes > 0 ? " a round" : "", m_o.faultPercent, m_o.kill ? "a kill a round" : "no kill",
                    m_o.folder.c_str());
        std::string error;
        if (!PrepareFolder(m_folder, m_o.sampleDir, m_o.passwordFile, m_o.workers, error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 1;
        }
        // Taken after the folder is prepared, so the preparation does not use up the minutes of
        // the run.
        m_start = Clock::now();
        int first = 1;
        int round = 0;
        bool ok = true;
        // At least one round runs, and exactly one when minutes is 0. The time is looked at
        // between rounds, so the last round may run past the limit.
        do {
            ok = RunRound(round++, first) && ok;
            // Operation numbers go on from round to round: with 125 per worker, the first round
            // has 1 to 125 and the second 126 to 250, so a number names one operation of a worker
            // in the whole run.
            first += PerWorker();
        } while (ok && m_o.minutes > 0 && Elapsed() < m_o.minutes * 60);
        Progress(true);
        return Check(ok);
    }

private:
    // The division drops the remainder: 100 operations on 8 workers give 12 each, 96 in all. The
    // lower bound of 1 keeps a round from being empty when there are more workers than operations.
    // Needs a worker count above 0.
    int PerWorker() const { return std::max(1, m_o.ops / m_o.workers); }
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    // Used both for a round's first start and for the restart after a kill. The end of the range
    // comes from r.last, so a restarted worker finishes the same range. A killOp of 0 means no
    // kill, as operations are numbered from 1.
    bool Start(Running& r, int first, int killOp, bool atCommit) {
        std::vector<std::string> argv = {"soak",
                                         "worker",
                                         "--root",
                                         m_folder.Root(r.worker),
                                         "--journal",
                                         m_folder.Journal(r.worker),
                                         "--password-file",
                                         m_o.passwordFile,
                                         "--worker",
                                         std::to_string(r.worker),
                                         "--seed",
                                         std::to_string(m_o.seed),
                                         "--first",
                                         std::to_string(first),
                                         "--last",
                                         std::to_string(r.last),
                                         "--faults",
                                         std::to_string(m_o.faultPercent),
                                         "--kill-op",
                                         std::to_string(killOp),
                                         "--kill-at",
                                         atCommit ? "commit" : "statement"};
        if (m_o.trace) argv.insert(argv.end(), {"--trace", m_folder.Journal(r.worker) + ".sql"});
        if (!m_o.plant.empty()) argv.insert(argv.end(), {"--plant", m_o.plant});
        std::string error;
        r.child = ov::ChildProcess::StartWithOutput(ov::ProgramPath(), argv, error);
        if (!r.child) {
            std::fprintf(stderr, "soak: worker %d cannot be started: %s\n", r.worker, error.c_str());
            return false;
        }
        // An unfinished line of the killed process must not be joined to the first output of the
        // new one.
        r.pending.clear();
        r.heard = Clock::now();
        return true;
    }

    bool RunRound(int round, int first) {
        // The 0 stands where no worker's number can, since workers count from 1; the round number
        // makes the draws differ between rounds.
        Dice dice = Dice::ForOp(m_o.seed, 0, round);
        const int per = PerWorker();
        // 0 matches no worker in the loop below, so nobody is given a kill operation.
        const int killWorker = m_o.kill ? 1 + dice.Pick(m_o.workers) : 0;
        // The kill falls around the middle of the range, leaving work before and after it. With
        // first 1 and 125 operations, it is 1 + 31 plus a draw bounded by 62.
        const int killOp = first + per / 4 + dice.Pick(std::max(1, per / 2));
        const bool atCommit = dice.Chance(50);
        std::vector<Running> running(static_cast<size_t>(m_o.workers));
        for (int w = 1; w <= m_o.workers; ++w) {
            Running& r = running[static_cast<size_t>(w - 1)];
            r.worker = w;
            r.first = first;
            r.last = first + per - 1;
            // Nothing is done yet, so the first report of operation first counts as one operation.
            r.done = first - 1;
            if (!Start(r, first, w == killWorker ? killOp : 0, atCommit)) return false;
        }
        bool ok = true;
        for (;;) {
            // Built anew on each pass, because a restart changes a worker's descriptor and
            // finished workers drop out. A worker whose restart failed has no child and is left
            // out too, which lets the loop end.
            std::vector<int> descriptors;
            std::vector<Running*> owners;
            for (Running& r : running)
                if (!r.finished && r.child) {
                    if (r.child->outputDescriptor() >= 0) {
                        descriptors.push_back(r.child->outputDescriptor());
                    } else {
                        // With no output left to wait for, the process's own descriptor is waited
                        // on instead.
                        descriptors.push_back(r.child->descriptor());
                    }
                    owners.push_back(&r);
                }
            if (owners.empty()) break;
            // The one-second limit matters for silent workers: without it, a hang of all of them
            // would never reach the timeout test in Serve.
            const int ready = ov::WaitReadable(descriptors, std::chrono::seconds(1));
            if (ready == -2) {
                std::fprintf(stderr, "soak: the wait for the workers failed\n");
                return false;
            }
            // Every worker is served, whether or not it had output, so that hangs are noticed.
            // Serve stands before the && because a failure of one worker must not stop the others
            // from being served.
            for (Running* r : owners) ok = Serve(*r) && ok;
            Progress(false);
        }
        return ok;
    }

    // Reads what a worker said, restarts it after its kill, and notices its end or its hang.
    bool Serve(Running& r) {
        std::string text;
        const bool open = r.child->ReadOutput(text);
        if (!text.empty()) r.heard = Clock::now();
        // A read may end inside a line: "P 12 1" followed by " 0" and a newline gives one report,
        // and whatever follows the newline waits for the next read.
        r.pending += text;
        for (size_t end = r.pending.find('\n'); end != std::string::npos; end = r.pending.find('\n')) {
            const std::string line = r.pending.substr(0, end);
            r.pending.erase(0, end + 1);
            if (line.rfind("P ", 0) == 0) {
                int op = 0, conflicts = 0, faults = 0;
                if (std::sscanf(line.c_str(), "P %d %d %d", &op, &conflicts, &faults) == 3) {
                    // Reports carry running totals, so differences are added. With done at 10 and
                    // conflicts at 1, "P 13 2 0" adds 3 operations and 1 conflict.
                    m_ops += op - r.done;
                    r.done = op;
                    m_conflicts += conflicts - r.conflicts;
                    m_faults += faults - r.faults;
                    r.conflicts = conflicts;
                    r.faults = faults;
                }
            } else if (line.rfind("K ", 0) == 0) {
                // In the middle of its write: killed, and started again after the op it was in.
                const int op = std::atoi(line.c_str() + 2);
                r.child->Kill();
                ++m_kills;
                // The killed operation is counted here, since the new process starts after it and
                // will not report it.
                ++m_ops;
                r.done = op;
                // The new process counts from zero; keeping the old totals would make the next
                // differences too small.
                r.conflicts = r.faults = 0;
                // Returns at once because the child is now another process: what is left of the
                // old one's output is dropped by Start. After "K 40" the worker goes on at 41,
                // with 0 as kill operation so that it is not killed again.
                return Start(r, op + 1, 0, true);
            }
        }
        if (!open || !r.child->Running()) {
            const int code = r.child->Wait();
            r.finished = true;
            if (code != 0) {
                std::fprintf(stderr, "soak: worker %d ended with exit code %d after op %d\n", r.worker, code, r.done);
                // The operation blamed is the one after the last reported, where the worker most
                // likely was: done at 57 gives 58.
                m_failures.push_back({r.worker, r.done + 1, "the worker ended with exit code " + std::to_string(code)});
                return false;
            }
            return true;
        }
        // Any output resets the clock, not just a progress report.
        if (Clock::now() - r.heard > std::chrono::seconds(m_o.opTimeoutSeconds)) {
            r.child->Kill();
            r.finished = true;
            m_failures.push_back({r.worker, r.done + 1,
                                  "the worker hangs: no operation ended in " + std::to_string(m_o.opTimeoutSeconds) + " s"});
            return false;
        }
        return true;
    }

    void Progress(bool last) {
        const auto now = Clock::now();
        // RunRound calls this on every pass, so lines are held to one in five seconds, except for
        // the final one.
        if (!last && now - m_lastProgress < std::chrono::seconds(5)) return;
        m_lastProgress = now;
        std::printf("soak: %6.0f s  %d operations, %d conflicts, %d faults, %d kills\n", Elapsed(), m_ops, m_conflicts,
                    m_faults, m_kills);
        // Output to a pipe or file is buffered in blocks, and progress would otherwise show up
        // late.
        std::fflush(stdout);
    }

    // Returns the exit code. The check is made even after a failed round, so that the journals can
    // help explain it.
    int Check(bool ran) {
        CheckInput input{m_folder.Database(), m_folder.Before(), m_folder.Replayed(), {}};
        for (int w = 1; w <= m_o.workers; ++w) input.journals.push_back(m_folder.Journal(w));
        CheckSummary summary;
        summary.failures = m_failures;
        std::string error;
        if (!CheckSoak(input, summary, error)) {
            std::fprintf(stderr, "soak: the check cannot be made: %s\n", error.c_str());
            return 1;
        }
        std::printf("soak: %d operations (%d acted; %d writes, %d refused or failed), %d conflicts, %d faults planned "
                    "and %d fired, %d kills, %d log entries replayed, in %.0f s\n",
                    summary.operations, summary.acted, summary.writes, summary.refused, summary.conflicts,
                    summary.faultsPlanned, summary.faultsFired, summary.kills, summary.logEntries, Elapsed());
        // ran is tested as well, because a worker that could not be started or a failed wait makes
        // the round fail without an entry in the list.
        if (ran && summary.failures.empty()) {
            std::printf("soak: every check passed (seed %llu)\n", static_cast<unsigned long long>(m_o.seed));
            return 0;
        }
        // The first failure of each kind, with the journal lines around it; how many there are of it.
        std::map<std::string, int> kinds;
        // Points into summary.failures, which must not change while these are in use.
        std::vector<const Failure*> firsts;
        for (const Failure& f : summary.failures) {
            std::string kind;
            // Digits are masked so that failures differing in their numbers fall together: exit
            // codes 3 and 4 both give "code #", while 12 gives "code ##" and is a kind of its own.
            for (char c : f.text.substr(0, 60)) kind += (c >= '0' && c <= '9') ? '#' : c;
            if (kinds[kind]++ == 0) firsts.push_back(&f);
        }
        const size_t shown = std::min<size_t>(firsts.size(), 24);
        for (size_t i = 0; i < shown; ++i) {
            const Failure& f = *firsts[i];
            std::string kind;
            // Must build the key exactly as above, or the lookup would miss the count.
            for (char c : f.text.substr(0, 60)) kind += (c >= '0' && c <= '9') ? '#' : c;
            if (kinds[kind] > 1) std::printf("(%d failures of this kind, the first:)\n", kinds[kind]);
            std::printf("FAILED (seed %llu, worker %d, op %d): %s\n", static_cast<unsigned long long>(m_o.seed), f.worker,
                        f.op, f.text.c_str());
            // Worker 0 means none is known, so there is no journal to quote.
            if (f.worker > 0) {
                for (const std::string& line : JournalAround(m_folder.Journal(f.worker), f.op, 3))
                    std::printf("    %s\n", line.c_str());
                // The interleaving: what the other workers did meanwhile.
                for (const std::string& line : InterleavingAround(input.journals, f.worker, f.op))
                    std::printf("    %s\n", line.c_str());
            }
        }
        if (firsts.size() > shown) std::printf("... and %zu kinds of failure more\n", firsts.size() - shown);
        std::printf("soak: %zu failures\n", summary.failures.size());
        std::printf("soak: FAILED; repeat with --seed %llu (the folder %s keeps the database and the journals)\n",
                    static_cast<unsigned long long>(m_o.seed), m_o.folder.c_str());
        return 1;
    }

    // A reference, so the options must outlive the controller.
    const RunOptions& m_o;
    SoakFolder m_folder;
    Clock::time_point m_start;
    Clock::time_point m_lastProgress;
    // These four counts feed the progress lines; the closing figures come from the check's
    // summary.
    int m_ops = 0;
    int m_conflicts = 0;
    int m_faults = 0;
    int m_kills = 0;
    std::vector<Failure> m_failures;
};

}  // namespace

// Gives 0 when the rounds ran and no failure was found, otherwise 1.
int RunSoak(const RunOptions& options) {
    Controller controller(options);
    return controller.Run();
}

}  // namespace soak
