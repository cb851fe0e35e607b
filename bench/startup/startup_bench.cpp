// Speed of the client's start-up against plain Qt and SQLite, offscreen: the pair of
// startup_pairs.h run interleaved on a copy of the sample, then the table of median ratios with
// their spread and goal, and where the client's time goes. --benchmark_filter=REGEX picks pairs
// by name, --benchmark_repetitions=N sets the repetitions (at least 5). The program fails when a
// check fails.
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <iostream>

#include "bench/harness.h"
#include "bench/startup/startup_pairs.h"

namespace {

// The offscreen platform's remark at every window a start makes ("This plugin does not support
// ...") would bury the figures; the rest goes to standard error as usual.
void QuietPlatform(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietPlatform);
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    if (const std::string error = bench::StartupSessionError(); !error.empty()) {
        std::cerr << "the sample copy: " << error << "\n";
        return 1;
    }
    std::cout << "the sample's database, its user's password hashed at the least cost; offscreen at 1280 x 1024" << std::endl;
    auto pairs = bench::StartupPairs();
    auto outcomes = bench::RunPairs(pairs, options, &std::cout);
    const std::string phases = bench::StartupPhases();
    bench::EndStartupSession();
    const int status = bench::FinishProgram(std::cout, outcomes);
    if (!phases.empty()) std::cout << phases << std::endl;
    return status;
}
