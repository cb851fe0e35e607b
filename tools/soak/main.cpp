// soak: many sessions of random work on one database, with faults and kills, checked for what
// the engine and the object manager promise. See README.md.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "tools/soak/checker.h"
#include "tools/soak/controller.h"
#include "tools/soak/soak_folder.h"
#include "tools/soak/txn_log.h"
#include "tools/soak/worker.h"

namespace {

// Returns 2 so that a caller can tell a wrong command line from a run that failed, which ends with
// 1 in the commands handled here.
int Usage() {
    std::fprintf(stderr,
                 "usage: soak run --password-file FILE [--workers N] [--ops N] [--seed N] [--minutes M]\n"
                 "                [--faults PERCENT] [--kill 0|1] [--folder F] [--sample DIR] [--plant FAULT]\n"
                 "       soak check --folder F [--workers N]\n"
                 "       soak replay --database DB --before DB [--replayed DB]\n"
                 "       soak log --database DB\n"
                 "       soak prepare --folder F --sample DIR --password-file FILE [--workers N]\n"
                 "       soak worker --root DIR --journal FILE --password-file FILE --worker N --seed S\n"
                 "                   --first N --last N [--faults PERCENT] [--kill-op N] [--kill-at commit|statement]\n"
                 "                   [--plant FAULT]\n");
    return 2;
}

// Reads a whole decimal number, with a sign if there is one.
bool Number(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    // The text must be used up to its end and hold at least one digit: "12" passes, while "12x"
    // and "" do not.
    return end && *end == 0 && end != text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::vector<std::pair<std::string, std::string>> args;
    for (int i = 2; i < argc; ++i) {
        std::string key = argv[i];
        // Options come strictly in pairs of a key and a value, so a key at the end of the line
        // without its value is refused. The key is kept without its two dashes, and the value may
        // itself begin with dashes.
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) return Usage();
        args.emplace_back(key.substr(2), argv[++i]);
    }
    // The first pair with the key wins when an option is given twice. Values are looked up by the
    // name without dashes.
    auto get = [&](const char* key, const std::string& def = "") {
        for (const auto& [k, v] : args)
            if (k == key) return v;
        return def;
    };
    // An option that is absent or empty takes the default and counts as good; false means only
    // that a text was given that is no number. The callers chain these calls with || so that the
    // first bad option ends in the usage text.
    auto number = [&](const char* key, long long def, long long& value) {
        const std::string text = get(key);
        if (text.empty()) {
            value = def;
            return true;
        }
        return Number(text.c_str(), value);
    };
    // The default sample folder is looked for beside the program's folder, not in the current
    // directory, so the tool can be started from anywhere.
    const std::string sample = ov::JoinPath(ov::DirName(ov::ProgramFolder()), "sample");
    if (command == "run") {
        soak::RunOptions o;
        long long workers = 2, ops = 3000, seed = 0, faults = 6, kill = 1;
        // The ranges are tested after the parsing in the same chain, so they see the values just
        // read. Workers must lie in 1 to 16 and there must be at least one operation.
        if (!number("workers", 2, workers) || !number("ops", 3000, ops) || !number("seed", 0, seed) ||
            !number("faults", 6, faults) || !number("kill", 1, kill) || workers < 1 || workers > 16 || ops < 1)
            return Usage();
        o.workers = static_cast<int>(workers);
        o.ops = static_cast<int>(ops);
        o.seed = static_cast<uint64_t>(seed);
        o.faultPercent = static_cast<int>(faults);
        o.kill = kill != 0;
        o.trace = get("trace", "0") == "1";
        o.plant = get("plant");
        // Minutes may be a fraction, such as 0.5, which is why they do not go through the
        // whole-number reader. A text that is no number gives 0, the same as leaving the option
        // out.
        o.minutes = std::atof(get("minutes", "0").c_str());
        o.folder = get("folder", ov::JoinPath(ov::UserTempFolder(), "orvane-soak"));
        o.sampleDir = get("sample", sample);
        o.passwordFile = get("password-file");
        // The password file has no default, so a run without one stops here before any work
        // begins.
        if (o.passwordFile.empty()) return Usage();
        if (!ov::IsAbsolutePath(o.folder)) o.folder = ov::NormalisePath(o.folder);
        return soak::RunSoak(o);
    }
    if (command == "replay") {
        const std::string database = get("database"), before = get("before");
        if (database.empty() || before.empty()) return Usage();
        soak::CheckSummary summary;
        std::string error;
        // Without a path for the replayed copy it is put next to the database: "x.db" gives
        // "x.db.replayed". False means that the check could not be carried out; differences that
        // it found are in summary.failures instead.
        if (!soak::CheckReplay(database, before, get("replayed", database + ".replayed"), summary, error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 1;
        }
        std::printf("soak: %d log entries replayed\n", summary.logEntries);
        for (const soak::Failure& f : summary.failures) std::printf("FAILED: %s\n", f.text.c_str());
        if (summary.failures.empty()) std::printf("soak: the replayed copy equals the database\n");
        // Differences give exit code 1 just as an error does, so a script needs to test only for
        // zero.
        return summary.failures.empty() ? 0 : 1;
    }
    if (command == "log") {
        // The transaction log decoded, a line a row in commit order, for reading a failure.
        std::vector<soak::LogEntry> entries;
        std::string error;
        if (get("database").empty()) return Usage();
        if (!soak::ReadTxnLog(get("database"), entries, error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 1;
        }
        for (const soak::LogEntry& e : entries) {
            // The row's own number and its parent come first, then the operation, the table, the
            // row id and the modification number. The parts that only some entries have follow
            // below.
            std::string line = e.logRowId + " " + e.parent + " " + std::string(1, e.operation) + " " + e.table + " " +
                               e.rowId + " mod " + e.modId;
            // The value lists can be shorter than the column list, so each index is tested. A
            // column with both values prints as "NAME=New (was Old)", one without an old value as
            // "NAME=New".
            for (size_t i = 0; i < e.columns.size(); ++i)
                line += " " + e.columns[i] + "=" + (i < e.newValues.size() ? e.newValues[i] : "") +
                        (i < e.oldValues.size() ? " (was " + e.oldValues[i] + ")" : "");
            for (const soak::LogCascade& c : e.cascades) line += " cascade " + std::string(1, c.kind) + " " + c.table + "." + c.column;
            if (!e.sql.empty()) line += " sql " + e.sql;
            for (const soak::LogBind& b : e.binds) line += " bind " + b.column + "=" + b.value;
            std::printf("%s\n", line.c_str());
        }
        return 0;
    }
    if (command == "prepare") {
        long long workers = 2;
        if (!number("workers", 2, workers)) return Usage();
        std::string error;
        soak::SoakFolder folder{get("folder")};
        if (!soak::PrepareFolder(folder, get("sample", sample), get("password-file"), static_cast<int>(workers), error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "worker") {
        soak::WorkerOptions o;
        long long worker = 1, seed = 1, first = 1, last = 100, faults = 0, kill = 0;
        // The numbers are only parsed here. With the defaults a worker does operations 1 to 100
        // with a fault percentage of 0 and a kill operation of 0.
        if (!number("worker", 1, worker) || !number("seed", 1, seed) || !number("first", 1, first) ||
            !number("last", 100, last) || !number("faults", 0, faults) || !number("kill-op", 0, kill))
            return Usage();
        o.root = get("root");
        o.journal = get("journal");
        o.passwordFile = get("password-file");
        o.worker = static_cast<int>(worker);
        o.seed = static_cast<uint64_t>(seed);
        o.firstOp = static_cast<int>(first);
        o.lastOp = static_cast<int>(last);
        o.faultPercent = static_cast<int>(faults);
        o.killOp = static_cast<int>(kill);
        // Any text other than "commit" clears the flag, so "statement" is not compared by name.
        o.killAtCommit = get("kill-at", "commit") == "commit";
        o.trace = get("trace");
        o.plant = get("plant");
        // These three have no defaults, and the test comes before RunWorker so that a worker
        // lacking one of them does nothing at all.
        if (o.root.empty() || o.journal.empty() || o.passwordFile.empty()) return Usage();
        return soak::RunWorker(o);
    }
    if (command == "check") {
        long long workers = 2;
        if (!number("workers", 2, workers)) return Usage();
        soak::SoakFolder folder{get("folder")};
        // All the paths come from the folder's layout, so a check can be repeated later on a
        // folder that a run left behind. The journals are added below.
        soak::CheckInput input{folder.Database(), folder.Before(), folder.Replayed(), {}};
        // Journals are numbered from 1, so --workers should be the count the run used: with 3,
        // journals 1, 2 and 3 are read. The default matches that of run.
        for (int w = 1; w <= workers; ++w) input.journals.push_back(folder.Journal(w));
        soak::CheckSummary summary;
        std::string error;
        if (!soak::CheckSoak(input, summary, error)) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 1;
        }
        std::printf("%d operations (%d acted), %d writes, %d conflicts, %d faults fired, %d kills, %d log entries replayed\n",
                    summary.operations, summary.acted, summary.writes, summary.conflicts, summary.faultsFired, summary.kills,
                    summary.logEntries);
        for (const soak::Failure& f : summary.failures)
            std::printf("FAILED worker %d op %d: %s\n", f.worker, f.op, f.text.c_str());
        // The counts are printed whether or not the check passed, and a single failure is enough
        // for exit code 1.
        return summary.failures.empty() ? 0 : 1;
    }
    // Reached only when the command is none of those above.
    return Usage();
}
