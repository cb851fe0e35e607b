/*
 * Reads the transaction log table of a SQLite file into LogEntry records. ReadTxnLog walks the
 * rows, copies the plain columns, has JoinLogData rebuild the log data and passes it to
 * DecodeLogData, which cuts it up with SplitItems and sorts the items into the entry. The
 * operation letter must be set before decoding, because it picks the layout. Failures return false
 * with a text in error, and ReadTxnLog adds the row it was at. StoredForm stands apart: entries
 * keep their values as logged until a caller converts them.
 */
#include "tools/soak/txn_log.h"

#include <sqlite3.h>

#include <cstdlib>

#include "tools/soak/generator.h"

namespace soak {

namespace {

// The byte length of the first count characters of text from start.
size_t BytesOfChars(const std::string& text, size_t start, size_t count) {
    size_t i = start;
    while (count > 0 && i < text.size()) {
        // One step takes a character's first byte, then the loop below takes its UTF-8
        // continuation bytes (10xxxxxx), so "東京" counts as 2 characters and 6 bytes.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        --count;
    }
    // A count still above zero means the text ended too early; npos keeps that apart from a true
    // length of 0.
    return count == 0 ? i - start : std::string::npos;
}

// A header item: its letter and count.
bool Header(const std::string& item, char letter, size_t& count) {
    // "C12" gives 12, while a bare "C" or "C1a" is no header and leaves count untouched.
    if (item.size() < 2 || item[0] != letter) return false;
    for (size_t i = 1; i < item.size(); ++i)
        if (item[i] < '0' || item[i] > '9') return false;
    count = static_cast<size_t>(std::atol(item.c_str() + 1));
    return true;
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    // The bytes are asked for after the text, so they are the length of the UTF-8 form just
    // fetched. SQL NULL and empty text both come out as an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

}  // namespace

// Columns and values are matched by index. An entry without new values gives nullptr, while a
// value logged as empty gives a pointer to an empty string. The pointer refers into this entry and
// lasts only as long as its newValues stay unchanged.
const std::string* LogEntry::NewValue(const std::string& column) const {
    for (size_t i = 0; i < columns.size() && i < newValues.size(); ++i)
        if (columns[i] == column) return &newValues[i];
    return nullptr;
}

const std::string* LogEntry::OldValue(const std::string& column) const {
    for (size_t i = 0; i < columns.size() && i < oldValues.size(); ++i)
        if (columns[i] == column) return &oldValues[i];
    return nullptr;
}

// The length in front decides where an item ends, so its text may itself hold digits or stars:
// "2*C13*Nam" gives "C1" and "Nam", and "0*" gives an empty item. Items read before an error stay
// in the vector.
bool SplitItems(const std::string& data, std::vector<std::string>& items, std::string& error) {
    size_t at = 0;
    while (at < data.size()) {
        size_t star = at;
        while (star < data.size() && data[star] >= '0' && data[star] <= '9') ++star;
        // Refuses a missing length, digits that run to the end of the data, and a length followed
        // by anything but a star.
        if (star == at || star >= data.size() || data[star] != '*') {
            error = "log data without an item's length at character " + std::to_string(CharCount(data.substr(0, at)));
            return false;
        }
        const size_t chars = static_cast<size_t>(std::atol(data.substr(at, star - at).c_str()));
        const size_t bytes = BytesOfChars(data, star + 1, chars);
        if (bytes == std::string::npos) {
            error = "log data ends inside an item of " + std::to_string(chars) + " characters";
            return false;
        }
        items.push_back(data.substr(star + 1, bytes));
        at = star + 1 + bytes;
    }
    return true;
}

// Appends to the entry's vectors without clearing them, so it needs a fresh entry; after a failure
// the entry may be partly filled.
bool DecodeLogData(const std::string& data, LogEntry& entry, std::string& error) {
    std::vector<std::string> items;
    if (!SplitItems(data, items, error)) return false;
    size_t i = 0;
    // Hands out the next item and steps past it; false once the items are used up.
    auto take = [&](std::string& out) {
        if (i >= items.size()) return false;
        out = items[i++];
        return true;
    };
    if (entry.operation == 'E' || entry.operation == 'V') {
        size_t binds = 0;
        // The order of the tests matters: the bound is checked before items[i++] reads the header.
        if (!take(entry.sql) || i >= items.size() || !Header(items[i++], 'B', binds)) {
            error = "a set-based statement without its bind variables";
            return false;
        }
        for (size_t b = 0; b < binds; ++b) {
            LogBind bind;
            std::string column;
            // Each bind is three items: table, type letter joined to column name, value. The
            // column must not be empty since its first character is the type; the value may be.
            if (!take(bind.table) || !take(column) || column.empty() || !take(bind.value)) {
                error = "a bind variable cut short";
                return false;
            }
            bind.type = column[0];
            bind.column = column.substr(1);
            entry.binds.push_back(bind);
        }
    } else {
        size_t count = 0;
        if (i >= items.size() || !Header(items[i++], 'C', count)) {
            error = "log data without its columns";
            return false;
        }
        // The type letter leads the name: "CNAME" becomes type C and column NAME.
        for (size_t c = 0; c < count; ++c) {
            std::string column;
            if (!take(column) || column.empty()) {
                error = "a column cut short";
                return false;
            }
            entry.types.push_back(column[0]);
            entry.columns.push_back(column.substr(1));
        }
        // Sections are told apart by their header letter, so they may come in any order or be
        // absent.
        while (i < items.size()) {
            const std::string& head = items[i++];
            size_t n = 0;
            if (Header(head, 'N', n) || Header(head, 'O', n)) {
                std::vector<std::string>& values = head[0] == 'N' ? entry.newValues : entry.oldValues;
                // A differing count would break the index match between columns and values that
                // NewValue and OldValue rely on.
                if (n != count) {
                    error = "a section of " + std::to_string(n) + " values for " + std::to_string(count) + " columns";
                    return false;
                }
                for (size_t v = 0; v < n; ++v) {
                    std::string value;
                    if (!take(value)) {
                        error = "values cut short";
                        return false;
                    }
                    values.push_back(value);
                }
            } else if (Header(head, 'F', n)) {
                // A cascade takes two items: the kind letter joined to the table, then the column.
                for (size_t c = 0; c < n; ++c) {
                    LogCascade cascade;
                    std::string kindTable;
                    if (!take(kindTable) || kindTable.empty() || !take(cascade.column)) {
                        error = "a cascade cut short";
                        return false;
                    }
                    cascade.kind = kindTable[0];
                    cascade.table = kindTable.substr(1);
                    entry.cascades.push_back(cascade);
                }
            } else {
                error = "an unknown section " + head;
                return false;
            }
        }
    }
    // Only a set-based statement can fail here, as the section loop above runs until no item is
    // left.
    if (i != items.size()) {
        error = "items left over";
        return false;
    }
    return true;
}

// An item may straddle two fields, so joining has to come before splitting: "2*C1x", "3*Nx" and
// the long field "am" give "2*C13*Nam". The first empty field ends the run, and the long field is
// added whole.
std::string JoinLogData(const std::vector<std::string>& fields, const std::string& longField) {
    std::string data;
    for (const std::string& field : fields) {
        if (field.empty()) break;
        data += field.substr(0, field.size() - 1);
    }
    return data + longField;
}

bool ReadTxnLog(const std::string& database, std::vector<LogEntry>& entries, std::string& error) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // The statement is prepared only if the file opened. Read-only mode neither creates a missing
    // file nor changes the log.
    bool ok = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "SELECT rowid, ROW_ID, ITEM, OPERATION, TXN_ROW_ID, TXN_MOD_ID, TXN_CONFLICT_ID, TXN_UPD,"
                                 " TXN_UPD_BY, PARENT_ROW_ID, LOG_DATA1, LOG_DATA2, LOG_DATA3, LOG_DATA4, LOG_DATA_LONG,"
                                 " LOG_DATA_LONG_LEN FROM OV_TXN_LOG ORDER BY rowid",
                                 -1, &stmt, nullptr) == SQLITE_OK;
    if (!ok) error = database + ": the transaction log cannot be read: " + (db ? sqlite3_errmsg(db) : "");
    // Rows already appended stay in entries when a later one fails.
    while (ok) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            error = database + ": " + sqlite3_errmsg(db);
            ok = false;
            break;
        }
        LogEntry entry;
        entry.sequence = sqlite3_column_int64(stmt, 0);
        entry.logRowId = Text(stmt, 1);
        entry.table = Text(stmt, 2);
        const std::string operation = Text(stmt, 3);
        // Anything but a single letter becomes '?', which DecodeLogData reads in the column
        // layout.
        entry.operation = operation.size() == 1 ? operation[0] : '?';
        entry.rowId = Text(stmt, 4);
        entry.modId = Text(stmt, 5);
        entry.conflictId = Text(stmt, 6);
        entry.updated = Text(stmt, 7);
        entry.updatedBy = Text(stmt, 8);
        entry.parent = Text(stmt, 9);
        const std::string longField = Text(stmt, 14);
        const std::string longLength = Text(stmt, 15);
        // Compared in characters, not bytes, and only when the long field holds text; a mismatch
        // stops the reading before the data is decoded.
        if (!longField.empty() && longLength != std::to_string(CharCount(longField))) {
            error = "log row " + entry.logRowId + ": its long field holds " + std::to_string(CharCount(longField)) +
                    " characters, its length says " + longLength;
            ok = false;
            break;
        }
        const std::string data = JoinLogData({Text(stmt, 10), Text(stmt, 11), Text(stmt, 12), Text(stmt, 13)}, longField);
        std::string why;
        if (!DecodeLogData(data, entry, why)) {
            error = "log row " + entry.logRowId + " (" + entry.table + " " + operation + " " + entry.rowId + "): " + why;
            ok = false;
            break;
        }
        entries.push_back(std::move(entry));
    }
    // Failed opens and prepares come through here too, since both calls accept null. The statement
    // goes first, because sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

std::string StoredForm(char type, const std::string& value) {
    auto digits = [&](size_t at, size_t n) {
        // The bound check lets short values fail the pattern instead of being read past their end.
        if (at + n > value.size()) return false;
        for (size_t i = at; i < at + n; ++i)
            if (value[i] < '0' || value[i] > '9') return false;
        return true;
    };
    // MM/DD/YYYY, and MM/DD/YYYY HH:MM:SS.
    const bool date = value.size() >= 10 && digits(0, 2) && value[2] == '/' && digits(3, 2) && value[5] == '/' &&
                      digits(6, 4);
    if ((type == 'D' || type == 'S') && date) {
        std::string out = value.substr(6, 4) + "-" + value.substr(0, 2) + "-" + value.substr(3, 2);
        // Type S keeps what follows the date, so "03/09/2024 14:05:00" becomes "2024-03-09
        // 14:05:00"; type D keeps the date alone.
        if (type == 'S' && value.size() > 10) out += value.substr(10);
        return out;
    }
    return value;
}

}  // namespace soak
