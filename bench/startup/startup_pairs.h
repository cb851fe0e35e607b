// The start-up's benchmark pair, offscreen on the test environment's screen of 1280 x 1024, on a
// copy of the built sample (its user's password hashed again at the hash's least cost, as the
// tests do) in a temporary folder of its own, one process:
//   Startup: the client's application object made and InitInstance run on the copy's
//            configuration (the logon with /U ORVDEMO /P -), the finish-start, "Account List
//            View" opened by its Screens command and the main window drawn; against plain Qt
//            and SQLite doing the same checked work: the same database copy opened, the
//            password checked against the users table's hash (libsodium), the accounts read in
//            the list's order, a QMainWindow with menu bar, toolbar, status bar and an MDI area
//            holding a QTableView of the accounts and a form of line edits with the first
//            one's fields, drawn once.
// Both check, outside their timed parts, the names the list shows in their order and the form's
// values; each run's windows are taken down outside its timed part.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bench/harness.h"

namespace bench {

// The copy of the sample, made on first use: its error, empty when it is ready.
std::string StartupSessionError();
// Removes the copy.
void EndStartupSession();
// Where the client's rounds spent their time, by phase (empty before a round).
std::string StartupPhases();

class StartupEngine : public Side {
public:
    StartupEngine();
    ~StartupEngine() override;
    std::string Setup() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

    struct State;

private:
    std::unique_ptr<State> m_state;
    std::string m_digest, m_error;
};

class StartupQt : public Side {
public:
    StartupQt();
    ~StartupQt() override;
    std::string Setup() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

    struct State;

protected:
    // The form's line edits, in the form's order; a side may leave some out.
    virtual int FormFields() const;

private:
    std::unique_ptr<State> m_state;
    std::string m_digest, m_error;
};

Pair StartupPair(std::unique_ptr<Side> baseline = nullptr);
std::vector<Pair> StartupPairs();

}  // namespace bench
