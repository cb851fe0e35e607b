/*
 * Rebuilds a database from its transaction log and compares the result with the real one.
 * Replayer::Open makes a working copy of the earlier snapshot, and Apply then turns one log entry
 * at a time into SQL on that copy through Run. The entries must come in the order in which they
 * were committed, because updates check the old values against what earlier entries left and
 * deletes remember the rows already taken. TablesOf names the tables the log touched, and
 * CompareTables reads those from both databases and lists where they differ. A NULL is held as a
 * column absent from its Row throughout.
 */
#include "tools/soak/replay.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tools/soak/soak_folder.h"

namespace soak {

namespace {

// Stands before table names in the logged clauses of set-based statements; Apply cuts it out,
// since the copy's tables have no owner prefix.
const char kOwnerMark[] = "&Table_Owner.";

// A table or column name that the log gives, taken into a statement only when it is a plain one.
bool PlainName(const std::string& name) {
    // SQLite can bind values but not names, so names are joined into the statement text and have
    // to be checked first. Letters, digits and underscores pass, up to 64 characters and not
    // starting with a digit: "ROW_ID" passes, "1A" and "A B" do not.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return !std::isdigit(static_cast<unsigned char>(name[0]));
}

// The type is asked for before the text because sqlite3_column_text may convert the value, after
// which the type is undefined. The length is taken from SQLite after the text call, so a zero byte
// inside the value does not cut it short.
std::string ColumnText(sqlite3_stmt* stmt, int column, bool& null) {
    null = sqlite3_column_type(stmt, column) == SQLITE_NULL;
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Adds the result's rows to rows, which is not cleared first. When a step fails part of the way,
// the rows read up to then stay in it, so a caller should use them only on true.
bool ReadAll(sqlite3* db, const std::string& sql, const std::vector<std::string>& values, std::vector<Row>& rows,
             std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    // Parameters count from 1 in SQLite while the vector counts from 0. SQLITE_TRANSIENT makes
    // SQLite take its own copy of the text.
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            bool null = false;
            std::string text = ColumnText(stmt, c, null);
            // A NULL is left out of the map, which is how Show and the comparisons tell it from an
            // empty text.
            if (!null) row[sqlite3_column_name(stmt, c)] = text;
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, so only SQLITE_DONE means that all rows were read. The
    // message is fetched before the statement is finalized, while it still belongs to this
    // failure.
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return ok;
}

// NULL is shown without quotes and a text with them, so a column holding the word NULL shows
// differently from one that is NULL. CompareTables relies on this when it compares the shown
// forms.
std::string Show(const Row& row, const std::string& column) {
    auto it = row.find(column);
    return it == row.end() ? "NULL" : "\"" + it->second + "\"";
}

}  // namespace

Replayer::~Replayer() {
    if (m_db) sqlite3_close(m_db);
}

// The snapshot itself is only the source; all the replay's writes go to copy. Has to be called
// before Apply.
bool Replayer::Open(const std::string& before, const std::string& copy, std::string& error) {
    if (!SnapshotDatabase(before, copy, error)) return false;
    if (sqlite3_open_v2(copy.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite normally gives a handle even when opening fails; it carries the message here and
        // the destructor closes it.
        error = copy + ": " + sqlite3_errmsg(m_db);
        return false;
    }
    // The replay's statements need no durability of their own.
    sqlite3_exec(m_db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return true;
}

// Runs one statement that returns no rows, its values bound in the order of the question marks.
// changes is set only on success, and problem gets the statement with SQLite's message.
bool Replayer::Run(const std::string& sql, const std::vector<std::string>& values, const std::vector<bool>& nulls,
                   int& changes, std::string& problem) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        problem = sql + ": " + sqlite3_errmsg(m_db);
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // nulls may be shorter than values, and a value beyond its end is bound as text. That is
        // why the deletes can pass an empty list.
        if (i < nulls.size() && nulls[i]) sqlite3_bind_null(stmt, static_cast<int>(i + 1));
        else sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    // One step carries a writing statement to its end, so any result but SQLITE_DONE is a failure.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        problem = sql + ": " + sqlite3_errmsg(m_db);
        return false;
    }
    changes = sqlite3_changes(m_db);
    return true;
}

// False covers a name that is not plain, a failing query and a missing row alike. Only the first
// matching row is handed back.
bool Replayer::ReadRow(const std::string& table, const std::string& column, const std::string& value, Row& row) {
    if (!PlainName(table) || !PlainName(column)) return false;
    std::vector<Row> rows;
    std::string error;
    if (!ReadAll(m_db, "SELECT * FROM " + table + " WHERE " + column + " = ?1", {value}, rows, error) || rows.empty())
        return false;
    row = rows.front();
    return true;
}

// Applies one log entry to the copy; false with problem when it does not fit the rows there or its
// statement fails. The names are checked before the switch, so no statement is built from a bad
// one.
bool Replayer::Apply(const LogEntry& entry, std::string& problem) {
    const std::string& table = entry.table;
    if (!PlainName(table)) {
        problem = "the log names the table \"" + table + "\"";
        return false;
    }
    for (size_t i = 0; i < entry.columns.size(); ++i)
        if (!PlainName(entry.columns[i])) {
            problem = "the log names the column \"" + entry.columns[i] + "\"";
            return false;
        }
    // The log's text and the database's can differ in form for one value, so values go through
    // StoredForm with the column's type before they are bound or compared.
    auto value = [&](size_t i, const std::vector<std::string>& from) { return StoredForm(entry.types[i], from[i]); };
    // The row as the old values say it is.
    auto checkOld = [&]() {
        // An entry without old values has nothing to compare, and the row is then not looked up
        // here.
        if (entry.oldValues.empty()) return true;
        Row row;
        if (!ReadRow(table, "ROW_ID", entry.rowId, row)) {
            problem = table + " " + entry.rowId + " is not there";
            return false;
        }
        for (size_t i = 0; i < entry.columns.size(); ++i) {
            const std::string old = value(i, entry.oldValues);
            auto it = row.find(entry.columns[i]);
            // NULL counts as empty text here, because an empty value in the log is written as
            // NULL. An old value of "" therefore matches a column that is NULL.
            const std::string now = it == row.end() ? "" : it->second;
            if (now != old) {
                problem = table + " " + entry.rowId + " holds " + Show(row, entry.columns[i]) + " in " +
                          entry.columns[i] + ", the log's old value is \"" + old + "\"";
                return false;
            }
        }
        return true;
    };
    int changes = 0;
    switch (entry.operation) {
        case 'I': {
            // The log keeps these seven columns in the entry's own members rather than in its
            // column list, so they are put in front. A new row's creation and last update share
            // one time and one user.
            std::vector<std::string> names = {"ROW_ID", "CREATED", "CREATED_BY", "LAST_UPD", "LAST_UPD_BY",
                                              "MODIFICATION_NUM", "CONFLICT_ID"};
            const std::string when = StoredForm('S', entry.updated);
            std::vector<std::string> values = {entry.rowId, when, entry.updatedBy, when, entry.updatedBy, entry.modId,
                                               entry.conflictId};
            std::vector<bool> nulls(values.size(), false);
            for (size_t i = 0; i < entry.columns.size(); ++i) {
                names.push_back(entry.columns[i]);
                values.push_back(value(i, entry.newValues));
                // An empty new value means NULL. The three lists grow together, since names,
                // values and nulls are matched by position.
                nulls.push_back(entry.newValues[i].empty());
            }
            std::string sql = "INSERT INTO " + table + " (";
            for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + names[i];
            sql += ") VALUES (";
            // One question mark for each name: an entry with two columns of its own gives 7 + 2 =
            // 9.
            for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", ?" : "?");
            sql += ")";
            return Run(sql, values, nulls, changes, problem);
        }
        case 'U': {
            // The check has to come before the UPDATE, which overwrites the very values it looks
            // at. A mismatch shows that the copy has already drifted from the log.
            if (!checkOld()) return false;
            std::string sql = "UPDATE " + table + " SET MODIFICATION_NUM = ?, LAST_UPD = ?, LAST_UPD_BY = ?";
            std::vector<std::string> values = {entry.modId, StoredForm('S', entry.updated), entry.updatedBy};
            // An update that does not write the conflict id leaves it.
            if (!entry.conflictId.empty()) {
                sql += ", CONFLICT_ID = ?";
                values.push_back(entry.conflictId);
            }
            std::vector<bool> nulls(values.size(), false);
            for (size_t i = 0; i < entry.columns.size(); ++i) {
                sql += ", " + entry.columns[i] + " = ?";
                values.push_back(value(i, entry.newValues));
                nulls.push_back(entry.newValues[i].empty());
            }
            sql += " WHERE ROW_ID = ?";
            // The row id is added last because its question mark stands in the WHERE clause, after
            // all those of the SET list.
            values.push_back(entry.rowId);
            nulls.push_back(false);
            if (!Run(sql, values, nulls, changes, problem)) return false;
            // SQLite reports success for an update that matches nothing, so the count is needed to
            // notice a missing row.
            if (changes != 1) {
                problem = "the update of " + table + " " + entry.rowId + " finds no row";
                return false;
            }
            return true;
        }
        case 'D': {
            // A row that two sessions deleted is deleted once.
            if (m_deleted.count({table, entry.rowId})) return true;
            // A delete is not guarded by the modification number: its old values are the row as
            // the deleting session read it, which another session may have changed since.
            // A row an earlier cascade or set-based delete took is gone already.
            if (!Run("DELETE FROM " + table + " WHERE ROW_ID = ?", {entry.rowId}, {}, changes, problem)) return false;
            // Remembered only after the DELETE succeeded; a later delete of the same row then
            // returns early and leaves the extension tables alone too.
            m_deleted.insert({table, entry.rowId});
            // Extension rows point to their parent through PAR_ROW_ID and go with it. A table that
            // m_extensions does not list has none to remove.
            if (auto it = m_extensions.find(table); it != m_extensions.end())
                for (const std::string& extension : it->second)
                    if (!Run("DELETE FROM " + extension + " WHERE PAR_ROW_ID = ?", {entry.rowId}, {}, changes, problem))
                        return false;
            return true;
        }
        case 'F': {
            // The entry's row id is the parent's; the tables changed are those the cascades name,
            // in their order. Kind 'C' clears the reference and keeps the child row, and any other
            // kind deletes the child. No match is fine, as a parent need not have children.
            for (const LogCascade& cascade : entry.cascades) {
                if (!PlainName(cascade.table) || !PlainName(cascade.column)) {
                    problem = "a cascade names " + cascade.table + "." + cascade.column;
                    return false;
                }
                const std::string sql = cascade.kind == 'C'
                                            ? "UPDATE " + cascade.table + " SET " + cascade.column + " = NULL WHERE " +
                                                  cascade.column + " = ?"
                                            : "DELETE FROM " + cascade.table + " WHERE " + cascade.column + " = ?";
                if (!Run(sql, {entry.rowId}, {}, changes, problem)) return false;
            }
            return true;
        }
        case 'E':
        case 'V': {
            // The log keeps a set-based statement's clauses on the entry's table: a delete's WHERE
            // clause (empty: every row), an update's SET and WHERE clauses.
            std::string sql = (entry.operation == 'E' ? "DELETE FROM " : "UPDATE ") + table + " " + entry.sql;
            // The search goes on from the same position because the text after the mark has moved
            // up to it. "&Table_Owner.T" becomes "T"; the 1 taken off the size is the string's
            // closing zero.
            for (size_t at = sql.find(kOwnerMark); at != std::string::npos; at = sql.find(kOwnerMark, at))
                sql.erase(at, sizeof kOwnerMark - 1);
            std::vector<std::string> values;
            std::vector<bool> nulls;
            // The binds must stay in the log's order, which has to match the question marks in the
            // clauses. The number of changed rows is not checked, since a set-based statement may
            // match none.
            for (const LogBind& bind : entry.binds) {
                values.push_back(StoredForm(bind.type, bind.value));
                nulls.push_back(bind.value.empty());
            }
            return Run(sql, values, nulls, changes, problem);
        }
        default:
            problem = std::string("an unknown operation ") + entry.operation;
            return false;
    }
}

// The set gives each table once and in alphabetical order, so the comparison reports them in a
// fixed order.
std::vector<std::string> TablesOf(const std::vector<LogEntry>& entries) {
    std::set<std::string> tables;
    for (const LogEntry& entry : entries) {
        tables.insert(entry.table);
        for (const LogCascade& cascade : entry.cascades) tables.insert(cascade.table);
        for (const LogBind& bind : entry.binds) tables.insert(bind.table);
    }
    // An entry or bind without a table would have added an empty name, which CompareTables would
    // report as a difference.
    tables.erase("");
    return {tables.begin(), tables.end()};
}

// Opens the database read-only for this one query, so comparing cannot change either side.
bool QueryRows(const std::string& database, const std::string& sql, std::vector<Row>& rows, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = database + ": " + sqlite3_errmsg(db);
        // A handle from a failed open must still be closed, and only after its message has been
        // read.
        sqlite3_close(db);
        return false;
    }
    const bool ok = ReadAll(db, sql, {}, rows, error);
    if (!ok) error = database + ": " + error;
    sqlite3_close(db);
    return ok;
}

// left is the replayed copy and right the database, and the messages depend on that order. False
// means that a table could not be read; differences alone still give true.
bool CompareTables(const std::string& left, const std::string& right, const std::vector<std::string>& tables,
                   std::vector<std::string>& differences, std::string& error, size_t limit) {
    for (const std::string& table : tables) {
        if (!PlainName(table)) {
            differences.push_back("the log names the table \"" + table + "\"");
            continue;
        }
        std::vector<Row> a, b;
        const std::string sql = "SELECT * FROM " + table + " ORDER BY ROW_ID";
        if (!QueryRows(left, sql, a, error) || !QueryRows(right, sql, b, error)) return false;
        std::map<std::string, const Row*> byId;
        // The map points into b, which must stay unchanged while byId is in use. A row without a
        // ROW_ID is filed under the empty id.
        for (const Row& row : b) byId[row.count("ROW_ID") ? row.at("ROW_ID") : ""] = &row;
        std::set<std::string> seen;
        for (const Row& row : a) {
            const std::string id = row.count("ROW_ID") ? row.at("ROW_ID") : "";
            seen.insert(id);
            auto it = byId.find(id);
            if (it == byId.end()) {
                differences.push_back(table + " " + id + ": in the replayed copy only");
                continue;
            }
            // The columns of both rows are joined, because a column that is NULL on one side is
            // absent from that row and would be missed by going through that row alone.
            std::set<std::string> columns;
            for (const auto& [c, v] : row) columns.insert(c);
            for (const auto& [c, v] : *it->second) columns.insert(c);
            for (const std::string& c : columns)
                if (Show(row, c) != Show(*it->second, c))
                    differences.push_back(table + " " + id + " " + c + ": replayed " + Show(row, c) + ", database " +
                                          Show(*it->second, c));
        }
        // What the first loop did not see exists only on the right side.
        for (const auto& [id, row] : byId)
            if (!seen.count(id)) differences.push_back(table + " " + id + ": in the database only");
        // The limit is tested after a whole table, so one table can overshoot it: with a limit of
        // 20, a first table with 50 differences ends the loop and the list is then cut to 20.
        if (differences.size() >= limit) break;
    }
    if (differences.size() > limit) differences.resize(limit);
    return true;
}

}  // namespace soak
