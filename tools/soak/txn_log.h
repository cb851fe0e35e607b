// The mobile transaction log as the engine writes it into OV_TXN_LOG, read with plain SQLite in
// the order the rows were committed: each row's log data joined again from its fields (each
// field's text less the "x" that ends it, then the long field) and decoded from its items
// ("<length>*<text>", the length in characters): for inserts, updates and deletes the columns
// with their type letters, the new and the old values and a delete's cascades; for set-based
// statements ("E", "V") the statement and its bind variables.
#pragma once
#include <string>
#include <vector>

namespace soak {

struct LogBind {
    std::string table;
    char type = 'C';
    std::string column;
    std::string value;
};

struct LogCascade {
    char kind = 'D';  // D deletes the rows that name the deleted row, C clears their column
    std::string table;
    std::string column;
};

struct LogEntry {
    long long sequence = 0;  // the log row's place in commit order
    std::string logRowId;
    std::string table;
    char operation = 0;  // I U D F E V
    std::string rowId;
    std::string modId;
    std::string conflictId;
    std::string updated;
    std::string updatedBy;
    std::string parent;  // shared by the rows of one write
    std::vector<char> types;
    std::vector<std::string> columns;
    std::vector<std::string> newValues;
    std::vector<std::string> oldValues;
    std::vector<LogCascade> cascades;
    std::string sql;
    std::vector<LogBind> binds;

    // The new value of column, or nullptr when the entry does not give one.
    const std::string* NewValue(const std::string& column) const;
    const std::string* OldValue(const std::string& column) const;
};

// The items of log data; false with error when it does not read as items.
bool SplitItems(const std::string& data, std::vector<std::string>& items, std::string& error);
// Decodes log data of an entry whose operation and table are set.
bool DecodeLogData(const std::string& data, LogEntry& entry, std::string& error);
// The log data of a row, joined again from its fields.
std::string JoinLogData(const std::vector<std::string>& fields, const std::string& longField);

// Every row of OV_TXN_LOG in the database file, in commit order. False with error.
bool ReadTxnLog(const std::string& database, std::vector<LogEntry>& entries, std::string& error);

// A value of the log (canonical form: MM/DD/YYYY, HH:MM:SS) in the form the database stores
// (ISO 8601), by the column's type letter; other values as they are.
std::string StoredForm(char type, const std::string& value);

}  // namespace soak
