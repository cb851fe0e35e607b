// The soak's checks: the workers' journals against the database (read with plain SQLite) and the
// transaction log the engine wrote into it.
//
// - The log replayed onto the database as it was before gives the database, table by table and
//   row by row, every entry applying as logged (its row there, its old values the row's).
// - Every write a worker was told is written is in the log (its row, its modification number,
//   the values it shows after the write); every group of log rows (one write) belongs to a write
//   some worker was told is written; no value of an operation told it failed, was refused, was
//   undone or killed is in the log.
// - No lost update: each update of a row raises its modification number by exactly one, so a
//   write told written was written over the row as the worker read it; a write refused as a
//   conflict (27535) met a row that another write changed or deleted between the worker's read
//   of it and its write (the modification numbers read before and after, and the log's order).
// - Every refused or failed write has its cause: a planned fault that fired, a conflict, a row
//   another write deleted, or a rule the model predicts (a required field left empty).
// - A contact shown under an account, or made under it, is that account's.
// - Referential state: no contact of an account that is not there, no intersection or extension
//   row naming nothing, every primary id an existing associated row (or the no-match marker); a
//   primary id naming a row that is no longer there counts as none, as the engine shows it until
//   it picks a new primary when the group is read; only what the soak made wrong counts, not what
//   the seed data holds already.
// - Every text in those tables is UTF-8; no worker saw a fault of its own (X lines), every
//   operation that began ended or was killed.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/soak/journal.h"

namespace soak {

struct Failure {
    int worker = 0;  // 0: none known
    int op = 0;
    std::string text;
};

struct CheckSummary {
    int operations = 0;
    int acted = 0;         // operations that acted: ended well, wrote or tried to, or queried
    int writes = 0;        // told written
    int refused = 0;       // ended with a status other than 0
    int conflicts = 0;     // 27535
    int faultsPlanned = 0;
    int faultsFired = 0;
    int kills = 0;
    int logEntries = 0;    // replayed
    std::vector<Failure> failures;
};

struct CheckInput {
    std::string database;  // the database after the soak
    std::string before;    // the database before it
    std::string replayed;  // where the replayed copy is made
    std::vector<std::string> journals;  // worker n's journal at index n - 1
};

// Runs every check; false with error when the files cannot be read at all.
bool CheckSoak(const CheckInput& input, CheckSummary& summary, std::string& error);

// The replay check alone: the log of database replayed onto before, compared with database.
bool CheckReplay(const std::string& database, const std::string& before, const std::string& replayed,
                 CheckSummary& summary, std::string& error);

// The journal lines of worker around op: its own lines and context lines before and after.
std::vector<std::string> JournalAround(const std::string& journal, int op, int context);

// The interleaving around worker's op: the other workers' operations that ran while it ran (by
// the journals' times), each with its kind, its end status and when it began and ended.
std::vector<std::string> InterleavingAround(const std::vector<std::string>& journals, int worker, int op);

}  // namespace soak
