// A soak worker: one process, logged on to the shared database through the application model
// (COVModel::Load and Login as the sample's user, on a client root of its own), running the
// seeded operations of its share on the sample's business objects and keeping the journal of
// what it was told. It reports on standard output, one line each: "P <op> <conflicts> <faults>"
// after every operation, "K <op>" when it stopped in the middle of a write to be killed, and
// "D" when its operations are done.
#pragma once
#include <cstdint>
#include <string>

namespace soak {

struct WorkerOptions {
    std::string root;          // the client root: ORVANE.CFG with OBJECTS beside it
    std::string journal;       // the journal file, appended to
    std::string passwordFile;  // the sample user's password, its first line
    int worker = 1;
    uint64_t seed = 1;
    int firstOp = 1;
    int lastOp = 100;          // inclusive
    int faultPercent = 0;      // operations that get a planned fault in the layer, in a hundred
    int killOp = 0;            // from this operation on, the first write stops to be killed (0: none)
    bool killAtCommit = true;  // at its commit, or right after its first statement
    std::string trace;         // when set, the session's SQL statements are appended to this file
    std::string plant;         // a fault planted for a test of the checks (faults.h), or empty
};

// Runs the worker; the process's exit code.
int RunWorker(const WorkerOptions& options);

}  // namespace soak
