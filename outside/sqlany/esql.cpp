#include "outside/sqlany/esql.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/sqlany/dialect.h"
#include "outside/sqlany/log_index.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/short_copy.h"
#include "platform/core/text.h"

namespace {

using Value = std::optional<std::string>;

struct Statement {
    esql::Translation translation;
    sqlite3_stmt* stmt = nullptr;  // none for the variable statements
    bool cursorOpen = false;       // an open cursor steps stmt
    bool pragma = false;           // may change the file's journal mode when a cursor runs it
    bool change = false;           // INSERT, UPDATE, DELETE or REPLACE: tells the rows it changed
    ~Statement() { sqlite3_finalize(stmt); }
};

struct Cursor {
    int32_t statement = 0;
    sqlite3_stmt* stmt = nullptr;
    bool ownStmt = false;  // a copy prepared because the statement's own was in use
    bool open = false;
    bool done = false;
    bool hasCurrent = false;  // stmt stands on the last row fetched, whose pieces can be read
    // Read to its end so that the connection could begin a write (ReadAhead): the rows are
    // handed out from here, current the last one fetched.
    bool readAhead = false;
    std::vector<std::vector<Value>> ahead;
    size_t nextAhead = 0;
    std::vector<Value> current;
    std::string aheadFailure;  // why the rows after those read ahead could not be read
    // A fetch into a sink: the values of a row, and the room for their numbers' texts and shown
    // forms.
    std::vector<EsqlValue> values;
    std::vector<char> room;
    std::vector<size_t> shownAt;
    std::vector<int> shownColumns;  // the columns that ask for a shown form
};

// The shown forms of the date options' formats, by kind - 1.
std::vector<esql::ShownForm> ShownFormsOf(const esql::DateOptions& options) {
    return {esql::ShownForm(esql::DateKind::date, options.date), esql::ShownForm(esql::DateKind::time, options.time),
            esql::ShownForm(esql::DateKind::timestamp, options.timestamp)};
}

struct Connection {
    sqlite3* db = nullptr;
    std::string owner;
    bool lost = false;
    int32_t nextStatement = 1;
    std::map<int32_t, std::unique_ptr<Statement>> statements;
    std::map<std::string, Cursor, ov::NoCaseLess> cursors;
    std::map<std::string, Value, ov::NoCaseLess> variables;
    std::map<std::string, std::string, ov::NoCaseLess> options;
    esql::DateOptions dates;
    std::vector<esql::ShownForm> shown = ShownFormsOf(dates);  // made again by every option set
    // The statements that begin and commit a change, prepared on first use.
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    // Whether the file is in the write-ahead log (asked again until it is, and after a cursor
    // runs a PRAGMA), and the statement that asks.
    enum class Journal { unknown, log, other } journal = Journal::unknown;
    sqlite3_stmt* journalMode = nullptr;
    sqlite3_file* file = nullptr;  // the attached file, which maps the log's index
    // The file's version when the open cursors began reading (FileVersion).
    std::optional<esql::LogIndexHeader> seenVersion;

    ~Connection() {
        for (auto& [name, cursor] : cursors)
            if (cursor.ownStmt) sqlite3_finalize(cursor.stmt);
        cursors.clear();
        statements.clear();
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_finalize(journalMode);
        sqlite3_close_v2(db);
    }
};

// How long a statement waits for another connection's write to end.
constexpr int kBusyWaitMs = 5000;

struct State {
    std::unique_ptr<Connection> conn;
    std::string error;
    std::string converted;  // the text of the last date conversion, its room reused
};

State* StateOf(const EsqlArea* area) { return area ? static_cast<State*>(area->state) : nullptr; }

// Starts a call: clears what the last call left in the area.
State* Begin(EsqlArea* area) {
    if (!area) return nullptr;
    area->code = ESQL_OK;
    area->argLength = 0;
    area->arg[0] = '\0';
    std::memset(area->diag, 0, sizeof area->diag);
    State* state = StateOf(area);
    if (!state) area->code = ESQL_NOT_CONNECTED;
    return state;
}

void Fail(EsqlArea* area, int32_t code, std::string text) {
    area->code = code;
    if (State* state = StateOf(area)) state->error = std::move(text);
}

// The connection of a call, or null with ESQL_NOT_CONNECTED.
Connection* Connected(EsqlArea* area) {
    State* state = Begin(area);
    if (!state) return nullptr;
    if (!state->conn || state->conn->lost) {
        Fail(area, ESQL_NOT_CONNECTED, "not connected to a database");
        return nullptr;
    }
    return state->conn.get();
}

void SetArg(EsqlArea* area, const std::string& arg) {
    size_t n = std::min(arg.size(), sizeof area->arg - 1);
    std::memcpy(area->arg, arg.data(), n);
    area->arg[n] = '\0';
    area->argLength = static_cast<int32_t>(n);
}

std::vector<esql::IndexColumns> UniqueIndexes(Connection& c, const std::string& table) {
    std::vector<esql::IndexColumns> out;
    const char* sql =
        "SELECT il.name, il.origin = 'pk', ii.name FROM pragma_index_list(?1, ?2) AS il,"
        " pragma_index_info(il.name, ?2) AS ii WHERE il.\"unique\" ORDER BY il.seq, ii.seqno";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c.db, sql, -1, &stmt, nullptr) != SQLITE_OK) return out;
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, c.owner.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (out.empty() || out.back().name != name) out.push_back({name, sqlite3_column_int(stmt, 1) != 0, {}});
        if (const unsigned char* column = sqlite3_column_text(stmt, 2))
            out.back().columns.emplace_back(reinterpret_cast<const char*>(column));
    }
    sqlite3_finalize(stmt);
    return out;
}

// Puts SQLite's failure rc into the area by the codes of the layer.
void FailSqlite(EsqlArea* area, Connection& c, int rc) {
    const std::string message = sqlite3_errmsg(c.db);
    const int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        std::string table;
        std::vector<std::string> columns;
        std::string index = message;
        if (esql::ParseUniqueFailure(message, table, columns))
            index = esql::DuplicateIndexName(table, columns, UniqueIndexes(c, table));
        SetArg(area, index);
        Fail(area, ESQL_DUPLICATE_KEY, "a duplicate key in index " + index);
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        Fail(area, ESQL_BUSY, "the database is in use by another connection: " + message);
    } else if (primary == SQLITE_IOERR || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ||
               primary == SQLITE_CANTOPEN) {
        c.lost = true;
        Fail(area, ESQL_LOST, "the database file can no longer be used: " + message);
    } else if (primary == SQLITE_AUTH) {
        Fail(area, ESQL_ERROR, message + ": a table, index or view is made under the owner's name (" + c.owner + ".NAME)");
    } else {
        Fail(area, ESQL_ERROR, message);
    }
}

// ---- Descriptors ---------------------------------------------------------------------------

bool IsStringVar(const EsqlVar& v) { return v.type == ESQL_STRING && v.data && v.length >= 0; }
bool IsFetchVar(const EsqlVar& v) {
    return (v.type == ESQL_STRING || (v.type >= ESQL_SHOWN_DATE && v.type <= ESQL_SHOWN_TIMESTAMP)) && v.data &&
           v.length >= 0;
}

// The first variable of a one-variable descriptor, or null with ESQL_BAD_CALL.
EsqlVar* FirstVar(EsqlArea* area, const EsqlDescriptor* d) {
    if (!d || d->used < 1 || !IsStringVar(d->var[0])) {
        Fail(area, ESQL_BAD_CALL, "a descriptor of one text variable is needed");
        return nullptr;
    }
    return &d->var[0];
}

Value VarValue(const EsqlVar& v) {
    if (v.indicator && *v.indicator < 0) return std::nullopt;
    return std::string(v.data, strnlen(v.data, static_cast<size_t>(v.length)));
}

// A column's value as the layer hands it out: NULL, or its text (a number's text kept in number).
struct ColumnText {
    bool null = true;
    std::string_view text;
    char number[esql::kNumberTextRoom];
};
static_assert(esql::kNumberTextRoom >= esql::kIntegerTextRoom);

// Copies the value from offset on into v, cut to its length; the indicator tells NULL or the
// full length of a cut value. The bytes copied.
inline size_t PutValue(EsqlVar& v, const ColumnText& value, size_t offset = 0) {
    int32_t indicator = 0;
    size_t n = 0;
    if (value.null) {
        indicator = -1;
    } else {
        size_t rest = offset < value.text.size() ? value.text.size() - offset : 0;
        n = std::min(rest, static_cast<size_t>(v.length));
        OVCopyShort(v.data, value.text.data() + offset, n);
        if (n < rest) indicator = static_cast<int32_t>(value.text.size());
    }
    v.data[n] = '\0';
    v.filled = static_cast<int32_t>(n);
    if (v.indicator) *v.indicator = indicator;
    return n;
}

// The general conversion of a date's shown form into out (size bytes) for ShownInto, for a
// value that is not in its exact stored form or whose shown form does not fit as it is: kept out
// of the fetch's loop.
[[gnu::noinline]] int PutOtherDate(char* out, size_t size, std::string_view text, const esql::ShownForm& form,
                                   const Connection& c) {
    std::string error;
    return esql::FromStoredDate(form, text, c.dates, out, size, error);
}

// The shown form of a date, time or timestamp (by type, an ESQL_SHOWN_ type) of text into out
// (length + 1 bytes), where text is not empty, is at most length bytes and reads as a stored
// value of the kind, and the form fits: its length, else -1. Inline in the fetch's loops, whose
// registers are saved already.
[[gnu::always_inline]] inline int ShownInto(std::string_view text, int16_t type, int32_t length, char* out,
                                            const Connection& c) {
    if (text.empty() || text.size() > static_cast<size_t>(length)) return -1;
    const esql::ShownForm& form = c.shown[static_cast<size_t>(type - ESQL_SHOWN_DATE)];
    const size_t size = static_cast<size_t>(length) + 1;
    const int n = form.PutExact(text, out, size);
    return n >= 0 ? n : PutOtherDate(out, size, text, form, c);
}

// A date's shown form into v, which asks for it, where the value (not NULL) gives it (ShownInto);
// false, nothing put, otherwise.
inline bool PutShownDate(EsqlVar& v, bool null, std::string_view text, const Connection& c) {
    v.shown = 0;
    const int n = null ? -1 : ShownInto(text, v.type, v.length, v.data, c);
    if (n < 0) return false;
    v.filled = n;
    v.shown = 1;
    if (v.indicator) *v.indicator = 0;
    return true;
}

// PutValue of a fetched value, a date's shown form into a variable that asks for it; 1 when the
// value was cut, else 0.
inline int32_t PutFetched(EsqlVar& v, const ColumnText& value, const Connection& c) {
    if (v.type != ESQL_STRING && PutShownDate(v, value.null, value.text, c)) return 0;
    const size_t n = PutValue(v, value);
    return !value.null && n < value.text.size() ? 1 : 0;
}

// ---- Statements ----------------------------------------------------------------------------

// The column's value of the row stmt stands on; the text stays valid until the next step. A
// number's text is written here, the same as SQLite's text of it, without SQLite's conversion of
// the value.
inline void ReadColumn(sqlite3_stmt* stmt, int column, ColumnText& out) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    out.null = false;
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            out.null = true;
            out.text = {};
            return;
        case SQLITE_FLOAT:
            out.text = {out.number, esql::NumberText(sqlite3_value_double(value), out.number)};
            return;
        case SQLITE_INTEGER:
            out.text = {out.number, esql::IntegerText(sqlite3_value_int64(value), out.number)};
            return;
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            out.text = text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value)))
                            : std::string_view();
        }
    }
}

// ReadColumn for a sink: the value as SQLite holds it (a number's text written into number, of
// kNumberTextRoom bytes), each read once (a connection serves one caller at a time, so the
// value needs no protection).
[[gnu::always_inline]] inline EsqlValue StepValue(sqlite3_stmt* stmt, int column, char* number) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return {nullptr, 0, 0};
        case SQLITE_FLOAT:
            return {number, static_cast<int32_t>(esql::NumberText(sqlite3_value_double(value), number)), 0};
        case SQLITE_INTEGER:
            return {number, static_cast<int32_t>(esql::IntegerText(sqlite3_value_int64(value), number)), 0};
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            if (!text) return {"", 0, 0};
            return {text, sqlite3_value_bytes(value), 0};
        }
    }
}

// A value read ahead as the layer hands it out.
const ColumnText& TextOf(const Value& v, ColumnText& out) {
    out.null = !v;
    out.text = v ? std::string_view(*v) : std::string_view();
    return out;
}

Value ColumnValue(sqlite3_stmt* stmt, int column) {
    ColumnText text;
    ReadColumn(stmt, column, text);
    return text.null ? Value() : Value(std::string(text.text));
}

// Binds the caller's values to ?1.. and the variables after them.
bool Bind(EsqlArea* area, Connection& c, sqlite3_stmt* stmt, const esql::Translation& t, const EsqlDescriptor* binds) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const int given = binds ? binds->used : 0;
    if (given != t.markers) {
        Fail(area, ESQL_BAD_CALL, ov::Format("the statement has %d markers but %d values were given", t.markers, given));
        return false;
    }
    int index = 0;
    auto bindText = [&](const std::string* v) {
        ++index;
        int rc = v ? sqlite3_bind_text(stmt, index, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT)
                   : sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK) FailSqlite(area, c, rc);
        return rc == SQLITE_OK;
    };
    for (int i = 0; i < given; ++i) {
        const EsqlVar& var = binds->var[i];
        if (!IsStringVar(var) && !(var.type == ESQL_NUMBER && var.data && var.length >= 0)) {
            Fail(area, ESQL_BAD_CALL, ov::Format("value %d is neither a text nor a number variable", i + 1));
            return false;
        }
        // The variable's own bytes, which SQLite copies.
        const bool null = var.indicator && *var.indicator < 0;
        const std::string_view value(var.data, null ? 0 : strnlen(var.data, static_cast<size_t>(var.length)));
        esql::MarkerNumber number;
        if (var.type == ESQL_NUMBER && !null && esql::ReadMarkerNumber(value, number)) {
            ++index;
            const int rc = number.integer ? sqlite3_bind_int64(stmt, index, number.whole)
                                          : sqlite3_bind_double(stmt, index, number.real);
            if (rc != SQLITE_OK) {
                FailSqlite(area, c, rc);
                return false;
            }
            continue;
        }
        ++index;
        const int rc = null ? sqlite3_bind_null(stmt, index)
                            : sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            FailSqlite(area, c, rc);
            return false;
        }
    }
    for (const std::string& name : t.variables) {
        auto it = c.variables.find(name);
        if (it == c.variables.end()) {
            Fail(area, ESQL_ERROR, "there is no variable " + name);
            return false;
        }
        if (!bindText(it->second ? &*it->second : nullptr)) return false;
    }
    return true;
}

bool IsChange(const esql::Translation& t) {
    std::string_view sql = ov::TrimLeft(t.sql);
    for (std::string_view word : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
        if (ov::StartsWithNoCase(sql, word)) return true;
    return false;
}

// Runs one of the connection's kept statements (begin, commit), preparing it on first use.
int RunKept(Connection& c, sqlite3_stmt*& kept, const char* sql) {
    int rc = kept ? SQLITE_OK : sqlite3_prepare_v2(c.db, sql, -1, &kept, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(kept);
    sqlite3_reset(kept);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads the rest of every open cursor into the cursor and resets its statement, which ends the
// connection's reading of the file as it stood when the cursors began. The cursors then go on
// with the rows they would have read.
void ReadAhead(Connection& c) {
    for (auto& entry : c.cursors) {
        Cursor& k = entry.second;
        if (!k.open || k.readAhead) continue;
        k.readAhead = true;
        const int columns = sqlite3_column_count(k.stmt);
        auto row = [&] {
            std::vector<Value> values;
            values.reserve(static_cast<size_t>(columns));
            for (int col = 0; col < columns; ++col) values.push_back(ColumnValue(k.stmt, col));
            return values;
        };
        if (k.hasCurrent) k.current = row();
        while (!k.done) {
            const int rc = sqlite3_step(k.stmt);
            if (rc == SQLITE_ROW) {
                k.ahead.push_back(row());
                continue;
            }
            if (rc != SQLITE_DONE)
                k.aheadFailure = std::string("the rest of the rows could not be read: ") + sqlite3_errmsg(c.db);
            break;
        }
        sqlite3_reset(k.stmt);
    }
}

// The file's journal mode as the connection uses it now.
Connection::Journal JournalOf(Connection& c) {
    if (!c.journalMode) {
        const std::string sql = "PRAGMA " + esql::QuoteName(c.owner) + ".journal_mode";
        if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &c.journalMode, nullptr) != SQLITE_OK) return Connection::Journal::unknown;
    }
    Connection::Journal journal = Connection::Journal::unknown;
    if (sqlite3_step(c.journalMode) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(c.journalMode, 0));
        journal = mode && ov::EqualsNoCase(mode, "wal") ? Connection::Journal::log : Connection::Journal::other;
    }
    sqlite3_reset(c.journalMode);
    return journal;
}

// The file's version: in the write-ahead log, the header of the log's index, which every commit
// of any connection (this one's included) writes anew; read without a transaction or a lock.
// Outside the log it stays the same, since a reader then holds off other connections' commits.
// Empty when it cannot be read.
std::optional<esql::LogIndexHeader> FileVersion(Connection& c) {
    // No other connection can take the file out of the log while this one uses it.
    if (c.journal != Connection::Journal::log) c.journal = JournalOf(c);
    if (c.journal == Connection::Journal::other) return esql::LogIndexHeader{};
    if (c.journal != Connection::Journal::log) return std::nullopt;
    if (!c.file && (sqlite3_file_control(c.db, c.owner.c_str(), SQLITE_FCNTL_FILE_POINTER, &c.file) != SQLITE_OK || !c.file))
        return std::nullopt;
    const sqlite3_io_methods* io = c.file->pMethods;
    void volatile* region = nullptr;
    if (!io || io->iVersion < 2 || !io->xShmMap ||
        io->xShmMap(c.file, 0, esql::kLogIndexRegionBytes, 0, &region) != SQLITE_OK || !region)
        return std::nullopt;
    return esql::ReadLogIndexHeader(region);
}

// Whether a cursor of the connection stands inside its rows, reading the file as it was then.
bool CursorsReading(const Connection& c) {
    for (const auto& entry : c.cursors) {
        const Cursor& k = entry.second;
        if (k.open && !k.readAhead && !k.done && k.hasCurrent) return true;
    }
    return false;
}

// Called as a query opens: when the open cursors read the file as it stood before another
// connection's commit, they are read ahead, so that the new query reads the file as it is now.
// A change in progress reads the file as it is already.
void StartReading(Connection& c) {
    if (!sqlite3_get_autocommit(c.db)) return;
    const std::optional<esql::LogIndexHeader> now = FileVersion(c);
    if (CursorsReading(c) && (!now || now != c.seenVersion)) ReadAhead(c);
    c.seenVersion = now;
}

// Whether a cursor of the connection still steps its statement, which holds a read of the file.
bool CursorsStepping(const Connection& c) {
    for (const auto& entry : c.cursors)
        if (entry.second.open && !entry.second.readAhead) return true;
    return false;
}

// Begins the transaction that lasts until commit or rollback, unless one is open. A cursor still
// reading the file as it was before another connection's commit keeps a write from beginning,
// and one reading at all keeps it from waiting for another connection's write (SQLite does not
// wait inside a read): the cursors are read ahead and the write begins on the file as it is now,
// waiting as long as any write does.
bool BeginChange(EsqlArea* area, Connection& c) {
    if (!sqlite3_get_autocommit(c.db)) return true;
    int rc = RunKept(c, c.begin, "BEGIN IMMEDIATE");
    if (rc == SQLITE_BUSY_SNAPSHOT || (rc == SQLITE_BUSY && CursorsStepping(c))) {
        ReadAhead(c);
        rc = RunKept(c, c.begin, "BEGIN IMMEDIATE");
    }
    if (rc != SQLITE_OK) FailSqlite(area, c, rc);
    return rc == SQLITE_OK;
}

void Run(EsqlArea* area, Connection& c, Statement& s, const EsqlDescriptor* binds) {
    const esql::Translation& t = s.translation;
    if (t.kind == esql::StatementKind::createVariable) {
        if (!c.variables.emplace(t.variable, std::nullopt).second)
            Fail(area, ESQL_ERROR, "the variable " + t.variable + " exists already");
        return;
    }
    if (t.kind == esql::StatementKind::dropVariable) {
        if (c.variables.erase(t.variable) == 0) Fail(area, ESQL_ERROR, "there is no variable " + t.variable);
        return;
    }
    if (s.cursorOpen) {
        Fail(area, ESQL_BAD_CALL, "the statement is open as a cursor");
        return;
    }
    auto target = c.variables.end();
    if (t.kind == esql::StatementKind::setVariable) {
        target = c.variables.find(t.variable);
        if (target == c.variables.end()) {
            Fail(area, ESQL_ERROR, "there is no variable " + t.variable);
            return;
        }
    }
    if (!Bind(area, c, s.stmt, t, binds)) return;
    if (!sqlite3_stmt_readonly(s.stmt) && !BeginChange(area, c)) return;
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        if (first && target != c.variables.end()) target->second = ColumnValue(s.stmt, 0);
        first = false;
    }
    if (rc != SQLITE_DONE) {
        FailSqlite(area, c, rc);
        sqlite3_reset(s.stmt);
        return;
    }
    if (s.change) {
        area->diag[2] = static_cast<int32_t>(sqlite3_changes64(c.db));
        if (area->diag[2] == 0) area->code = ESQL_NO_ROW;
    }
    sqlite3_reset(s.stmt);
}

// Prepares text into a new statement; its number, or 0 after a failure.
int32_t Prepare(EsqlArea* area, Connection& c, const char* sql) {
    if (!sql) {
        Fail(area, ESQL_BAD_CALL, "no statement");
        return 0;
    }
    auto s = std::make_unique<Statement>();
    std::string error;
    auto isVariable = [&c](std::string_view name) { return c.variables.count(std::string(name)) > 0; };
    if (!esql::TranslateStatement(sql, isVariable, s->translation, error)) {
        Fail(area, ESQL_ERROR, error);
        return 0;
    }
    if (s->translation.kind == esql::StatementKind::sql || s->translation.kind == esql::StatementKind::setVariable) {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(c.db, s->translation.sql.c_str(), -1, &s->stmt, &tail);
        if (rc != SQLITE_OK) {
            FailSqlite(area, c, rc);
            return 0;
        }
        if (!s->stmt || (tail && !ov::Trim(tail).empty())) {
            Fail(area, ESQL_ERROR, s->stmt ? "one statement at a time" : "no statement");
            return 0;
        }
        s->pragma = ov::StartsWithNoCase(ov::TrimLeft(s->translation.sql), "PRAGMA");
        s->change = IsChange(s->translation);
    }
    int32_t number = c.nextStatement++;
    c.statements[number] = std::move(s);
    return number;
}

Statement* FindStatement(EsqlArea* area, Connection& c, int32_t number) {
    auto it = c.statements.find(number);
    if (it == c.statements.end()) {
        Fail(area, ESQL_BAD_CALL, ov::Format("there is no statement %d", number));
        return nullptr;
    }
    return it->second.get();
}

Cursor* FindCursor(EsqlArea* area, Connection& c, const char* name, bool mustBeOpen) {
    auto it = name ? c.cursors.find(name) : c.cursors.end();
    if (it == c.cursors.end() || (mustBeOpen && !it->second.open)) {
        Fail(area, ESQL_BAD_CALL, std::string("the cursor ") + (name ? name : "") + " is not open");
        return nullptr;
    }
    return &it->second;
}

void CloseCursor(Connection& c, std::map<std::string, Cursor, ov::NoCaseLess>::iterator it) {
    Cursor& cursor = it->second;
    if (cursor.ownStmt) {
        sqlite3_finalize(cursor.stmt);
    } else if (cursor.open) {
        sqlite3_reset(cursor.stmt);
        sqlite3_clear_bindings(cursor.stmt);
        if (auto s = c.statements.find(cursor.statement); s != c.statements.end()) s->second->cursorOpen = false;
    }
    c.cursors.erase(it);
}

// ---- Connection parameters -------------------------------------------------------------------

struct Parameters {
    std::map<std::string, std::string, ov::NoCaseLess> values;
    ~Parameters() {
        for (auto& [key, value] : values) sodium_memzero(value.data(), value.size());
    }
};

bool ParseParameters(std::string_view text, Parameters& p, std::string& error) {
    static constexpr std::string_view kKeys[] = {"UID", "PWD", "DBF", "OWNER", "START"};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ';' || ov::IsAsciiSpace(text[i])) {
            ++i;
            continue;
        }
        size_t eq = text.find('=', i);
        size_t semi = text.find(';', i);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            error = "a connection parameter has no \"=\"";
            return false;
        }
        std::string_view key = ov::Trim(text.substr(i, eq - i));
        const std::string_view* known = nullptr;
        for (const std::string_view& k : kKeys)
            if (ov::EqualsNoCase(key, k)) known = &k;
        if (!known) {
            error = "unknown connection parameter (the layer takes UID, PWD, DBF, OWNER and START)";
            return false;
        }
        if (p.values.count(std::string(*known))) {
            error = "the connection parameter " + std::string(*known) + " is given twice";
            return false;
        }
        // Room for the whole text at once, so no copy of a password is left behind by growth.
        std::string value;
        value.reserve(text.size());
        i = eq + 1;
        if (i < text.size() && text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    error = "a quoted connection parameter is not closed";
                    return false;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        value += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            while (i < text.size() && ov::IsAsciiSpace(text[i])) ++i;
            if (i < text.size() && text[i] != ';') {
                error = "text follows a quoted connection parameter";
                return false;
            }
        } else {
            while (i < text.size() && text[i] != ';') value += text[i++];
        }
        p.values.emplace(std::string(*known), std::move(value));
    }
    return true;
}

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || ov::IsAsciiDigit(name[0])) return false;
    for (char c : name)
        if (!ov::IsAsciiAlpha(c) && !ov::IsAsciiDigit(c) && c != '_') return false;
    return !ov::EqualsNoCase(name, "main") && !ov::EqualsNoCase(name, "temp");
}

const std::string* Param(const Parameters& p, const char* key) {
    auto it = p.values.find(key);
    return it == p.values.end() ? nullptr : &it->second;
}

// Why the database file cannot be opened, named as SQLite gives the cause: the file is no
// database, its folder or its file system cannot be written (the write-ahead log's files are made
// beside it), or the disk is full; SQLite's own words follow.
std::string OpenFailure(sqlite3* db, const std::string& path, const std::string& walError) {
    const int code = sqlite3_extended_errcode(db);
    const int primary = code & 0xFF;
    const int system = sqlite3_system_errno(db);
    std::string said = sqlite3_errmsg(db);
    if (primary == SQLITE_OK && !walError.empty()) said = walError;
    const std::string folder = ov::DirName(path);
    std::string cause;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return "the file " + path + " is not a database: " + said;
    if (primary == SQLITE_FULL || system == ENOSPC)
        cause = "the disk that holds it is full";
    else if (system == EROFS || ov::IsOnReadOnlyFileSystem(folder))
        cause = "the file system that holds it is mounted read-only";
    else if (code == SQLITE_READONLY_DIRECTORY || ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) &&
                                                   (system == EACCES || system == EPERM)))
        cause = "its folder " + folder + " cannot be written (the database keeps its log files beside it)";
    else if (primary == SQLITE_READONLY)
        cause = "the file cannot be written";
    else
        cause = "the database library cannot read it";
    return "the database file " + path + " cannot be opened: " + cause + " (SQLite: " + said + ")";
}

void Connect(EsqlArea* area, State& state, const char* text) {
    if (state.conn) {
        Fail(area, ESQL_BAD_CALL, "the area is connected already");
        return;
    }
    Parameters p;
    std::string error;
    if (!ParseParameters(text ? text : "", p, error)) {
        Fail(area, ESQL_BAD_PARAMETERS, error);
        return;
    }
    const std::string* user = Param(p, "UID");
    const std::string* file = Param(p, "DBF");
    const std::string* owner = Param(p, "OWNER");
    const std::string empty;
    const std::string* password = Param(p, "PWD");
    if (!password) password = &empty;
    if (!user || !file || file->empty()) {
        Fail(area, ESQL_BAD_PARAMETERS, "the connection parameters name no user (UID) or no database file (DBF)");
        return;
    }
    if (!owner || owner->empty()) {
        Fail(area, ESQL_BAD_PARAMETERS,
             "the data source names no table owner (TableOwner): the database file is reached under that name");
        return;
    }
    if (!IsPlainName(*owner)) {
        Fail(area, ESQL_BAD_PARAMETERS,
             "the table owner is not a plain name (letters, digits and \"_\"; not main or temp)");
        return;
    }
    // An absolute path never reads as a URI, whatever the text says.
    const std::string path = ov::NormalisePath(*file);
    if (!ov::FileExists(path)) {
        Fail(area, ESQL_NO_DATABASE, "the database file " + path + " does not exist");
        return;
    }
    auto c = std::make_unique<Connection>();
    c->owner = *owner;
    // A connection serves one caller at a time (the layer's own state has no lock either), so
    // SQLite's lock around every call of the connection is left out.
    if (sqlite3_open_v2(":memory:", &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Fail(area, ESQL_ERROR, "the database library cannot start");
        return;
    }
    sqlite3_extended_result_codes(c->db, 1);
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_enable_load_extension(c->db, 0);
    sqlite3_busy_timeout(c->db, kBusyWaitMs);
    if (!esql::AddFunctions(c->db)) {
        Fail(area, ESQL_ERROR, "the database library cannot start");
        return;
    }
    const std::string attach = "ATTACH DATABASE ?1 AS " + esql::QuoteName(c->owner);
    const std::string check = "SELECT count(*) FROM " + esql::QuoteName(c->owner) + ".sqlite_master";
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(c->db, attach.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    // A reader never holds up a writer; a file in another mode is switched without waiting.
    ok = ok && esql::UseWriteAheadLog(c->db, c->owner, kBusyWaitMs, error);
    ok = ok && sqlite3_exec(c->db, check.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        Fail(area, ESQL_NO_DATABASE, OpenFailure(c->db, path, error));
        return;
    }
    switch (esql::CheckLogon(c->db, c->owner, *user, *password, error)) {
        case esql::LogonResult::accepted: break;
        case esql::LogonResult::refused:
            Fail(area, ESQL_BAD_LOGON, "the user name or the password is not right");
            return;
        case esql::LogonResult::failed:
            Fail(area, ESQL_BAD_LOGON, error);
            return;
    }
    sqlite3_set_authorizer(c->db, esql::AuthorizeOwnerTables, nullptr);
    state.conn = std::move(c);
}

bool IsKnownOption(std::string_view name) {
    for (std::string_view o : {"Date_order", "Date_format", "Time_format", "Timestamp_format", "Row_counts", "Non_keywords"})
        if (ov::EqualsNoCase(name, o)) return true;
    return false;
}

void Convert(EsqlArea* area, int32_t kind, const char* value, char* out, int32_t size, bool toStored) {
    State* state = Begin(area);
    if (!state) return;
    if (kind < ESQL_DATE || kind > ESQL_TIMESTAMP || !out || size < 1) {
        Fail(area, ESQL_BAD_CALL, "a date kind and an output buffer are needed");
        return;
    }
    static const esql::DateOptions defaults;
    static const std::vector<esql::ShownForm> defaultShown = ShownFormsOf(defaults);
    const esql::DateOptions& options = state->conn ? state->conn->dates : defaults;
    std::string error;
    auto k = static_cast<esql::DateKind>(kind);
    const char* text = value ? value : "";
    const size_t length = std::strlen(text);
    // Every fetched date comes this way: written straight into out unless the two overlap.
    const auto from = reinterpret_cast<uintptr_t>(text);
    const auto to = reinterpret_cast<uintptr_t>(out);
    if (!toStored && (from + length < to || from >= to + static_cast<uintptr_t>(size))) {
        const auto& shown = state->conn ? state->conn->shown : defaultShown;
        const int written = esql::FromStoredDate(shown[static_cast<size_t>(kind) - 1], std::string_view(text, length),
                                                 options, out, static_cast<size_t>(size), error);
        if (written == -1) Fail(area, ESQL_BAD_VALUE, error);
        if (written == -2) Fail(area, ESQL_BAD_CALL, "the output buffer is too small");
        if (written >= 0) area->diag[2] = written;
        return;
    }
    std::string& converted = state->converted;
    bool ok = toStored ? esql::ToStoredDate(k, text, options, converted, error)
                       : esql::FromStoredDate(k, text, options, converted, error);
    out[0] = '\0';
    if (!ok) {
        Fail(area, ESQL_BAD_VALUE, error);
    } else if (converted.size() >= static_cast<size_t>(size)) {
        Fail(area, ESQL_BAD_CALL, "the output buffer is too small");
    } else {
        std::memcpy(out, converted.c_str(), converted.size() + 1);
        area->diag[2] = static_cast<int32_t>(converted.size());
    }
}

// Moves the cursor on through up to rows rows, the rows it read ahead or SQLite's, calling
// row(n) once the n-th of them (from 0) is current: diag[2] the rows fetched, code 100 when the
// end came first; a failure stops it with the rows fetched before.
template <typename Row>
void FetchLoop(EsqlArea* area, Connection& c, Cursor& k, int32_t rows, Row&& row) {
    int32_t fetched = 0;
    while (fetched < rows && !k.done) {
        if (k.readAhead) {
            if (k.nextAhead == k.ahead.size()) {
                k.done = true;
                k.hasCurrent = false;
                if (!k.aheadFailure.empty()) {
                    Fail(area, ESQL_ERROR, k.aheadFailure);
                    area->diag[2] = fetched;
                    return;
                }
                break;
            }
            k.current = std::move(k.ahead[k.nextAhead++]);
        } else {
            const int rc = sqlite3_step(k.stmt);
            if (rc == SQLITE_DONE) {
                k.done = true;
                k.hasCurrent = false;
                break;
            }
            if (rc != SQLITE_ROW) {
                k.hasCurrent = false;
                FailSqlite(area, c, rc);
                area->diag[2] = fetched;
                return;
            }
        }
        k.hasCurrent = true;
        row(fetched);
        ++fetched;
    }
    area->diag[2] = fetched;
    if (fetched < rows) area->code = ESQL_NO_ROW;
}

// The buffers of a descriptor's variables, back to back in one block.
struct Buffers {
    std::vector<char> data;
    std::vector<int32_t> indicators;
};

}  // namespace

extern "C" {

int esql_init(EsqlArea* area) {
    if (!area) return 0;
    std::memset(area, 0, sizeof *area);
    std::memcpy(area->id, "ESQLAREA", 8);
    area->size = sizeof *area;
    if (sodium_init() < 0) return 0;
    area->state = std::make_unique<State>().release();
    return 1;
}

void esql_fini(EsqlArea* area) {
    if (!area) return;
    std::unique_ptr<State> state(StateOf(area));
    area->state = nullptr;
    if (state && state->conn && !state->conn->lost && !sqlite3_get_autocommit(state->conn->db))
        sqlite3_exec(state->conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void esql_connect(EsqlArea* area, const char* parameters) {
    if (State* state = Begin(area)) Connect(area, *state, parameters);
}

void esql_disconnect(EsqlArea* area) {
    State* state = Begin(area);
    if (!state) return;
    if (!state->conn) {
        Fail(area, ESQL_NOT_CONNECTED, "not connected to a database");
        return;
    }
    if (!state->conn->lost && !sqlite3_get_autocommit(state->conn->db))
        sqlite3_exec(state->conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
    state->conn.reset();
}

int32_t esql_quote_parameter(const char* value, char* out, int32_t size) {
    // Straight into out, so that no other copy of a password is made.
    const char* text = value ? value : "";
    size_t length = 2;
    for (const char* c = text; *c; ++c) length += *c == '"' ? 2 : 1;
    if (out && size > 0) {
        if (length < static_cast<size_t>(size)) {
            char* to = out;
            *to++ = '"';
            for (const char* c = text; *c; ++c) {
                if (*c == '"') *to++ = '"';
                *to++ = *c;
            }
            *to++ = '"';
            *to = '\0';
        } else {
            out[0] = '\0';
        }
    }
    return static_cast<int32_t>(length);
}

void esql_set_option(EsqlArea* area, const char* name, const EsqlDescriptor* value) {
    Connection* c = Connected(area);
    if (!c) return;
    EsqlVar* v = FirstVar(area, value);
    if (!v) return;
    if (!name || !IsKnownOption(name)) {
        Fail(area, ESQL_ERROR, std::string("unknown database option ") + (name ? name : ""));
        return;
    }
    const std::string text = VarValue(*v).value_or("");
    if (ov::EqualsNoCase(name, "Date_order")) {
        if (!esql::IsDateOrder(text)) {
            Fail(area, ESQL_ERROR, "Date_order is MDY, DMY or YMD");
            return;
        }
        c->dates.order = ov::ToUpper(text);
    } else if (ov::EqualsNoCase(name, "Date_format")) {
        c->dates.date = text;
    } else if (ov::EqualsNoCase(name, "Time_format")) {
        c->dates.time = text;
    } else if (ov::EqualsNoCase(name, "Timestamp_format")) {
        c->dates.timestamp = text;
    }
    c->shown = ShownFormsOf(c->dates);
    c->options[name] = text;
}

void esql_get_option(EsqlArea* area, const char* name, char* out, int32_t size) {
    Connection* c = Connected(area);
    if (!c) return;
    if (!out || size < 1) {
        Fail(area, ESQL_BAD_CALL, "an output buffer is needed");
        return;
    }
    out[0] = '\0';
    auto it = name ? c->options.find(name) : c->options.end();
    if (it == c->options.end()) {
        area->code = ESQL_NO_ROW;
        return;
    }
    if (it->second.size() >= static_cast<size_t>(size)) {
        Fail(area, ESQL_BAD_CALL, "the output buffer is too small");
        return;
    }
    std::memcpy(out, it->second.c_str(), it->second.size() + 1);
}

void esql_prepare(EsqlArea* area, const char* sql, int32_t* statement) {
    if (statement) *statement = 0;
    Connection* c = Connected(area);
    if (!c) return;
    int32_t number = Prepare(area, *c, sql);
    if (statement) *statement = number;
}

void esql_execute(EsqlArea* area, int32_t statement, const EsqlDescriptor* binds) {
    Connection* c = Connected(area);
    if (!c) return;
    if (Statement* s = FindStatement(area, *c, statement)) Run(area, *c, *s, binds);
}

void esql_execute_immediate(EsqlArea* area, const char* sql) {
    Connection* c = Connected(area);
    if (!c) return;
    int32_t number = Prepare(area, *c, sql);
    if (!number) return;
    Run(area, *c, *c->statements[number], nullptr);
    c->statements.erase(number);
}

void esql_drop(EsqlArea* area, int32_t statement) {
    Connection* c = Connected(area);
    if (!c || !FindStatement(area, *c, statement)) return;
    for (auto it = c->cursors.begin(); it != c->cursors.end();) {
        auto next = std::next(it);
        if (it->second.statement == statement) CloseCursor(*c, it);
        it = next;
    }
    c->statements.erase(statement);
}

void esql_declare(EsqlArea* area, const char* cursor, int32_t statement) {
    Connection* c = Connected(area);
    if (!c) return;
    Statement* s = FindStatement(area, *c, statement);
    if (!s) return;
    if (!cursor || !*cursor || s->translation.kind != esql::StatementKind::sql || sqlite3_column_count(s->stmt) == 0) {
        Fail(area, ESQL_BAD_CALL, "a cursor needs a name and a query");
        return;
    }
    if (auto it = c->cursors.find(cursor); it != c->cursors.end()) {
        if (it->second.open) {
            Fail(area, ESQL_BAD_CALL, std::string("the cursor ") + cursor + " is open");
            return;
        }
        c->cursors.erase(it);
    }
    c->cursors[cursor].statement = statement;
}

void esql_open(EsqlArea* area, const char* cursor, const EsqlDescriptor* binds) {
    Connection* c = Connected(area);
    if (!c) return;
    Cursor* k = FindCursor(area, *c, cursor, false);
    if (!k) return;
    if (k->open) {
        Fail(area, ESQL_BAD_CALL, std::string("the cursor ") + cursor + " is open");
        return;
    }
    Statement* s = FindStatement(area, *c, k->statement);
    if (!s) return;
    StartReading(*c);
    if (s->pragma) c->journal = Connection::Journal::unknown;
    if (s->cursorOpen) {
        int rc = sqlite3_prepare_v2(c->db, s->translation.sql.c_str(), -1, &k->stmt, nullptr);
        if (rc != SQLITE_OK) {
            FailSqlite(area, *c, rc);
            return;
        }
        k->ownStmt = true;
    } else {
        k->stmt = s->stmt;
        s->cursorOpen = true;
    }
    k->open = true;
    k->done = false;
    k->hasCurrent = false;
    if (!Bind(area, *c, k->stmt, s->translation, binds)) CloseCursor(*c, c->cursors.find(cursor));
}

void esql_fetch(EsqlArea* area, const char* cursor, EsqlDescriptor* into, int32_t rows) {
    Connection* c = Connected(area);
    if (!c) return;
    Cursor* k = FindCursor(area, *c, cursor, true);
    if (!k) return;
    const int columns = sqlite3_column_count(k->stmt);
    int perRow = 0;
    if (rows < 1 || (into && into->used % rows != 0)) {
        Fail(area, ESQL_BAD_CALL, "a fetch needs a row count and a descriptor of whole rows");
        return;
    }
    if (into) {
        perRow = into->used / rows;
        if (perRow > columns) {
            Fail(area, ESQL_BAD_CALL, ov::Format("the descriptor has %d variables a row; the query has %d columns", perRow, columns));
            return;
        }
        for (int i = 0; i < into->used; ++i)
            if (!IsFetchVar(into->var[i])) {
                Fail(area, ESQL_BAD_CALL, ov::Format("variable %d is not a text variable", i + 1));
                return;
            }
    }
    int32_t cut = 0;
    ColumnText value;
    FetchLoop(area, *c, *k, rows, [&](int32_t fetched) {
        EsqlVar* row = into ? into->var + fetched * perRow : nullptr;
        for (int col = 0; col < perRow; ++col) {
            if (k->readAhead)
                TextOf(k->current[static_cast<size_t>(col)], value);
            else
                ReadColumn(k->stmt, col, value);
            cut += PutFetched(row[col], value, *c);
        }
    });
    area->diag[3] = cut;
}

void esql_fetch_rows(EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count, int32_t rows,
                     EsqlRowSink sink, void* context) {
    Connection* c = Connected(area);
    if (!c) return;
    Cursor* k = FindCursor(area, *c, cursor, true);
    if (!k) return;
    if (rows < 1 || count < 0 || count > sqlite3_column_count(k->stmt)) {
        Fail(area, ESQL_BAD_CALL, "a fetch needs a row count and at most the query's columns");
        return;
    }
    // Each column has room for a number's text, and a shown column for its shown form.
    k->values.resize(static_cast<size_t>(count));
    k->shownAt.clear();
    k->shownColumns.clear();
    size_t room = static_cast<size_t>(count) * esql::kNumberTextRoom;
    for (int col = 0; columns && col < count; ++col) {
        const EsqlColumn& column = columns[col];
        if (column.type == ESQL_STRING) continue;
        if (column.type < ESQL_SHOWN_DATE || column.type > ESQL_SHOWN_TIMESTAMP || column.length < 0) {
            Fail(area, ESQL_BAD_CALL, ov::Format("column %d is neither a text nor a date column", col + 1));
            return;
        }
        k->shownColumns.push_back(col);
        k->shownAt.push_back(room);
        room += static_cast<size_t>(column.length) + 1;
    }
    if (k->room.size() < room) k->room.resize(room);
    EsqlValue* values = k->values.data();
    char* numbers = k->room.data();
    const size_t* shownAt = k->shownAt.data();
    const int* shownColumns = k->shownColumns.data();
    const size_t shownCount = k->shownColumns.size();
    FetchLoop(area, *c, *k, rows, [&](int32_t) {
        if (k->readAhead) {
            for (int col = 0; col < count; ++col) {
                const Value& v = k->current[static_cast<size_t>(col)];
                values[col] = v ? EsqlValue{v->c_str(), static_cast<int32_t>(v->size()), 0} : EsqlValue{nullptr, 0, 0};
            }
        } else {
            for (int col = 0; col < count; ++col)
                values[col] = StepValue(k->stmt, col, numbers + static_cast<size_t>(col) * esql::kNumberTextRoom);
        }
        for (size_t i = 0; i < shownCount; ++i) {
            const int col = shownColumns[i];
            EsqlValue& v = values[col];
            if (!v.data) continue;
            char* shown = numbers + shownAt[i];
            const int n = ShownInto({v.data, static_cast<size_t>(v.bytes)}, columns[col].type, columns[col].length, shown, *c);
            if (n >= 0) v = {shown, n, 1};
        }
        if (sink) sink(context, values, count);
        // The sink may convert dates with the area: the fetch's own answer is set after it.
        area->code = ESQL_OK;
    });
}

void esql_get_piece(EsqlArea* area, const char* cursor, int32_t column, int32_t offset, EsqlDescriptor* into) {
    Connection* c = Connected(area);
    if (!c) return;
    Cursor* k = FindCursor(area, *c, cursor, true);
    if (!k) return;
    EsqlVar* v = FirstVar(area, into);
    if (!v) return;
    if (!k->hasCurrent || column < 0 || column >= sqlite3_column_count(k->stmt) || offset < 0) {
        Fail(area, ESQL_BAD_CALL, "no such column of a current row, or a negative offset");
        return;
    }
    ColumnText value;
    if (k->readAhead) {
        TextOf(k->current[static_cast<size_t>(column)], value);
    } else {
        ReadColumn(k->stmt, column, value);
    }
    area->diag[2] = static_cast<int32_t>(PutValue(*v, value, static_cast<size_t>(offset)));
    if (!value.null && static_cast<size_t>(offset) >= value.text.size()) area->code = ESQL_NO_ROW;
}

void esql_close(EsqlArea* area, const char* cursor) {
    Connection* c = Connected(area);
    if (!c || !FindCursor(area, *c, cursor, true)) return;
    CloseCursor(*c, c->cursors.find(cursor));
}

void esql_commit(EsqlArea* area) {
    Connection* c = Connected(area);
    if (!c || sqlite3_get_autocommit(c->db)) return;
    int rc = RunKept(*c, c->commit, "COMMIT");
    if (rc != SQLITE_OK) {
        FailSqlite(area, *c, rc);
        return;
    }
    // The open cursors go on reading the file with this commit in it.
    c->seenVersion = FileVersion(*c);
}

void esql_rollback(EsqlArea* area) {
    Connection* c = Connected(area);
    if (!c || sqlite3_get_autocommit(c->db)) return;
    int rc = sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) FailSqlite(area, *c, rc);
}

EsqlDescriptor* esql_alloc_descriptor(int32_t count) {
    if (count < 0 || count > 1000000) return nullptr;
    // The header and its variables in one block; calloc zeroes both.
    void* block = std::calloc(1, sizeof(EsqlDescriptor) + sizeof(EsqlVar) * static_cast<size_t>(count));
    if (!block) return nullptr;
    auto* d = static_cast<EsqlDescriptor*>(block);
    std::memcpy(d->id, "ESQLDESC", 8);
    d->size = sizeof(EsqlDescriptor);
    d->allocated = d->used = count;
    d->var = reinterpret_cast<EsqlVar*>(d + 1);
    return d;
}

int esql_fill_descriptor(EsqlDescriptor* d) {
    if (!d || d->used < 0 || d->used > d->allocated) return 0;
    size_t bytes = 0;
    for (int i = 0; i < d->used; ++i) {
        if (d->var[i].length < 0) {
            delete static_cast<Buffers*>(d->buffers);
            d->buffers = nullptr;
            return 0;
        }
        bytes += static_cast<size_t>(d->var[i].length) + 1;
    }
    // A descriptor filled before keeps its buffers' room.
    if (!d->buffers) d->buffers = new Buffers;
    auto* buffers = static_cast<Buffers*>(d->buffers);
    buffers->indicators.assign(static_cast<size_t>(d->used), 0);
    buffers->data.assign(bytes, '\0');
    size_t at = 0;
    for (int i = 0; i < d->used; ++i) {
        EsqlVar& v = d->var[i];
        v.data = buffers->data.data() + at;
        v.indicator = &buffers->indicators[static_cast<size_t>(i)];
        at += static_cast<size_t>(v.length) + 1;
    }
    return 1;
}

void esql_free_descriptor(EsqlDescriptor* d) {
    if (!d) return;
    std::unique_ptr<Buffers> buffers(static_cast<Buffers*>(d->buffers));
    std::free(d);
}

void esql_error_text(const EsqlArea* area, char* buffer, int32_t size) {
    if (!buffer || size < 1) return;
    const State* state = StateOf(area);
    const std::string& text = state ? state->error : std::string();
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void esql_to_stored(EsqlArea* area, int32_t kind, const char* value, char* out, int32_t size) {
    Convert(area, kind, value, out, size, true);
}

void esql_from_stored(EsqlArea* area, int32_t kind, const char* value, char* out, int32_t size) {
    Convert(area, kind, value, out, size, false);
}

const EsqlApi* esql_api() {
    static const EsqlApi api = {
        esql_init,     esql_fini,          esql_connect,        esql_disconnect,      esql_quote_parameter,
        esql_set_option, esql_get_option,  esql_prepare,        esql_execute,         esql_execute_immediate,
        esql_drop,     esql_declare,       esql_open,           esql_fetch,           esql_get_piece,
        esql_close,    esql_commit,        esql_rollback,       esql_alloc_descriptor, esql_fill_descriptor,
        esql_free_descriptor, esql_error_text, esql_to_stored,  esql_from_stored, esql_fetch_rows,
    };
    return &api;
}

}  // extern "C"
