// The log replay: the transaction log's entries applied, in commit order, to a copy of the
// database as it was before they were written, as a synchronisation would repeat them. An insert
// writes the row with its logged values and system columns; an update first finds the row as its
// old values say and writes the new ones with the logged modification number, time and user; a
// delete removes its row by its id (a delete takes no modification number, so its old values are
// the row as the deleting session read it) with its extension rows, and its cascades ("F") remove
// or clear the rows that named it; a set-based statement ("E", "V") runs with its bind
// variables. The copy must then equal the database, table by table and row by row.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/soak/txn_log.h"

struct sqlite3;

namespace soak {

// A row as texts by column (NULL as absent).
using Row = std::map<std::string, std::string>;

class Replayer {
public:
    // extensions: the extension tables of each base table, whose rows go with their base row,
    // as the synchronisation knows from the repository's tables (the log has no entry for them).
    explicit Replayer(std::map<std::string, std::vector<std::string>> extensions = {})
        : m_extensions(std::move(extensions)) {}
    ~Replayer();
    // Opens copy, made anew from before. False with error.
    bool Open(const std::string& before, const std::string& copy, std::string& error);
    // Applies one entry; false with problem when it does not apply as logged (its row missing,
    // its old values not the row's, its statement refused).
    bool Apply(const LogEntry& entry, std::string& problem);
    // The row of table whose column holds value; false when there is none.
    bool ReadRow(const std::string& table, const std::string& column, const std::string& value, Row& row);

private:
    bool Run(const std::string& sql, const std::vector<std::string>& values, const std::vector<bool>& nulls,
             int& changes, std::string& problem);
    sqlite3* m_db = nullptr;
    std::map<std::string, std::vector<std::string>> m_extensions;
    std::set<std::pair<std::string, std::string>> m_deleted;
};

// The tables of the log's entries (those a delete's cascades and set-based statements name too).
std::vector<std::string> TablesOf(const std::vector<LogEntry>& entries);

// The differences between the tables of two database files, row by row (by ROW_ID) and column by
// column; at most limit of them.
bool CompareTables(const std::string& left, const std::string& right, const std::vector<std::string>& tables,
                   std::vector<std::string>& differences, std::string& error, size_t limit = 20);

// Reads the rows of a statement from a database file, each as texts by column name.
bool QueryRows(const std::string& database, const std::string& sql, std::vector<Row>& rows, std::string& error);

}  // namespace soak
