// The soak's run: the folder made from the built sample, the workers started as processes of this
// program, watched through their progress lines (each operation bounded in time), one of them
// killed in the middle of a write and started again on the same database, and at the end every
// check. Prints a progress line now and then and a summary; a failure names the seed, the
// worker and the operation, with the journal lines around it.
#pragma once
#include <cstdint>
#include <string>

namespace soak {

struct RunOptions {
    std::string folder;        // made afresh
    std::string sampleDir;     // the built sample
    std::string passwordFile;  // the sample user's password
    int workers = 2;
    int ops = 3000;            // in all, shared among the workers; per round with minutes
    uint64_t seed = 1;
    double minutes = 0;        // above 0: rounds of ops until the time is up
    int faultPercent = 6;
    bool kill = true;          // one kill per round
    int opTimeoutSeconds = 120;
    bool trace = false;        // each worker's SQL statements into <journal>.sql
    std::string plant;         // a fault every worker plants (faults.h), for a test of the checks
};

// The exit code: 0 when every check passed.
int RunSoak(const RunOptions& options);

}  // namespace soak
