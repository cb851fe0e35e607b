// The user interface's benchmark pairs, offscreen on the test environment's screen of 1280 x
// 1024, on a copy of the built sample whose database holds generated accounts (Accounts() of
// them, named in their sort order), in a temporary folder of its own:
//   ListView: "Account List View" built through the frame manager, its list filled from the
//             database, and the main window drawn; against a plain QTableView over a small table
//             model filled by sqlite3_step of the statement the Account component runs (taken
//             from the SQL trace, prepared once) for the list's first page, drawn the same way.
//   Scroll:   Steps() rows scrolled through the list one row at a time, each step drawn; against
//             the QTableView moving its current row down as often over rows stepped from the
//             same statement, each step drawn.
// Both check, outside their timed parts, the texts of the rows shown (the grid's cells, the
// view's visible rows) with the picture's size, Scroll also the steps taken; before each run one
// account shown changes its location, so a side that keeps what an earlier run read fails.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bench/harness.h"

class COVFrameList;

namespace bench {

inline constexpr int kDefaultAccounts = 100000;
inline constexpr int kDefaultSteps = 1000;
// Set before the session's first use (the tests run on a small one).
void SetAccounts(int accounts);
int Accounts();
void SetSteps(int steps);
int Steps();

// The session of the run, made on first use: its error, empty when it is ready.
std::string UiSessionError();
// Ends the session (the windows, the frame manager, the libraries) and removes its folder.
void EndUiSession();

// The list's side of the view: the view built and the main window drawn.
class ListViewEngine : public Side {
public:
    std::string Setup() override;
    std::string Prepare() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    // After each build, before the drawing: what the view shows may be changed here.
    virtual void Shape(COVFrameList&) {}

private:
    int m_width = 0, m_height = 0;
};

// The list's side of the scroll: the steps down from the first account, each drawn.
class ScrollEngine : public Side {
public:
    std::string Setup() override;
    std::string Prepare() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    virtual void Shape(COVFrameList&) {}

private:
    int m_steps = 0, m_width = 0, m_height = 0;
};

Pair ListViewPair(std::unique_ptr<Side> engine = nullptr);
Pair ScrollPair(std::unique_ptr<Side> engine = nullptr);
std::vector<Pair> UiPairs();

}  // namespace bench
