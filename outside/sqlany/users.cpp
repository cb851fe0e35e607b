/*
 * Stores a salted password hash per user name in a SQLite table and checks logons against it.
 * SetUserPassword opens the database file on a connection of its own, while CheckLogon works on a
 * connection the caller already has, where the users' database is attached under a schema name.
 * Both make sure libsodium has started before they hash or verify. The remaining functions prepare
 * such connections: one refuses objects created in the main schema, one quotes names for SQL text,
 * and one moves a database to write-ahead logging.
 */
#include "outside/sqlany/users.h"

#include <sodium.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace esql {

namespace {

// sodium_init returns 1 when the library is already running, so calling this before each operation
// is fine and only a negative result is a failure.
bool SodiumReady(std::string& error) {
    if (sodium_init() < 0) {
        error = "the password library cannot start";
        return false;
    }
    return true;
}

// The limit counts bytes, not letters: "Zoë" is 4. Bytes of multi-byte UTF-8 characters are 0x80
// or more, so the control-character test leaves them alone.
bool ValidUserName(std::string_view user) {
    if (user.empty() || user.size() > 128 || !ov::IsValidUtf8(user)) return false;
    for (unsigned char c : user)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A hash of a password nobody knows, so that an unknown user costs one verification too.
const char* StandInHash() {
    static char hash[crypto_pwhash_STRBYTES];
    static std::once_flag once;
    // Made once per process; threads that arrive meanwhile wait for it. It uses the interactive
    // cost, so that verifying against it takes as long as verifying a hash made with
    // HashCost::interactive.
    std::call_once(once, [] {
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        if (crypto_pwhash_str(hash, reinterpret_cast<const char*>(secret), sizeof secret,
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            hash[0] = '\0';
        // Unlike a plain memset, this wipe is not dropped by the optimiser.
        sodium_memzero(secret, sizeof secret);
    });
    return hash;
}

// Both holders may be destroyed while still null, since SQLite ignores a null handle in close and
// finalize. That lets a function return early at any step.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

struct Stmt {
    sqlite3_stmt* stmt = nullptr;
    ~Stmt() { sqlite3_finalize(stmt); }
};

}  // namespace

// For these actions SQLite passes the schema name as the fifth argument. Temporary objects have
// action codes of their own and reach the default. SetUserPassword creates its table in main, so
// this authorizer must not be set on its connection.
int AuthorizeOwnerTables(void*, int action, const char*, const char*, const char* database, const char*) {
    switch (action) {
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VTABLE:
            return database && std::strcmp(database, "main") == 0 ? SQLITE_DENY : SQLITE_OK;
        default: return SQLITE_OK;
    }
}

// For example, a"b becomes "a""b", so a quote inside a name cannot end the identifier early.
std::string QuoteName(std::string_view name) { return "\"" + ov::ReplaceAll(name, "\"", "\"\"") + "\""; }

bool UseWriteAheadLog(sqlite3* db, const std::string& schema, int busyWaitMs, std::string& error) {
    const std::string pragma = "PRAGMA " + QuoteName(schema) + ".journal_mode";
    std::string mode;
    {
        // The block finalizes this statement before the mode is changed below: SQLite does not
        // switch to the write-ahead log while a statement is still reading.
        Stmt stmt;
        sqlite3_busy_timeout(db, busyWaitMs);
        int rc = sqlite3_prepare_v2(db, pragma.c_str(), -1, &stmt.stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt.stmt);
        if (rc != SQLITE_ROW) {
            error = sqlite3_errmsg(db);
            return false;
        }
        // Copied, because SQLite's text is gone once the statement is finalized.
        mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt.stmt, 0));
    }
    // The log's files are made beside the database file.
    const char* file = sqlite3_db_filename(db, schema.c_str());
    // Nothing to do when the log is already on, or when the schema is read-only or unknown. An
    // in-memory or temporary database has an empty file name.
    if (ov::EqualsNoCase(mode, "wal") || sqlite3_db_readonly(db, schema.c_str()) != 0 || !file || !*file ||
        access(ov::DirName(file).c_str(), W_OK) != 0)
        return true;
    // With no timeout the switch gives up at once if another connection is in the way. Its result
    // is ignored because the old journal mode still works. The timeout belongs to the connection,
    // so it has to be put back afterwards.
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, (pragma + " = WAL").c_str(), nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, busyWaitMs);
    return true;
}

bool SetUserPassword(const std::string& databaseFile, std::string_view user, std::string_view password,
                     HashCost cost, std::string& error) {
    if (!ValidUserName(user)) {
        error = "a user name is 1 to 128 characters without control characters";
        return false;
    }
    if (password.empty()) {
        error = "a password is needed";
        return false;
    }
    // An absolute path never reads as a URI.
    const std::string path = ov::NormalisePath(databaseFile);
    if (!ov::FileExists(path)) {
        error = "the database file " + path + " does not exist";
        return false;
    }
    if (!SodiumReady(error)) return false;
    char hash[crypto_pwhash_STRBYTES];
    const bool minimal = cost == HashCost::minimal;
    // The resulting string carries its salt and cost settings, so CheckLogon can verify either
    // cost without being told which was used. This slow step runs before the database is opened,
    // so no lock is held meanwhile.
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        error = "the password hash cannot be made (out of memory)";
        return false;
    }
    Db db;
    const std::string table = QuoteName(kUsersTable);
    const std::string create = "CREATE TABLE IF NOT EXISTS " + table +
                               " (LOGIN_NAME VARCHAR(128) NOT NULL PRIMARY KEY COLLATE NOCASE,"
                               " PASSWORD_HASH TEXT NOT NULL)";
    // The key ignores the case of ASCII letters: setting "Anna" and then "ANNA" leaves one row,
    // with the new hash and the first spelling.
    const std::string upsert = "INSERT INTO " + table +
                               " (LOGIN_NAME, PASSWORD_HASH) VALUES (?1, ?2)"
                               " ON CONFLICT (LOGIN_NAME) DO UPDATE SET PASSWORD_HASH = excluded.PASSWORD_HASH";
    // Declared after db, so it is finalized before the connection closes.
    Stmt stmt;
    // The order matters: the upsert can only be prepared once the table exists. The first step
    // that fails stops the chain, and SQLITE_DONE means the row was committed, as no transaction
    // was opened.
    bool ok = sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              UseWriteAheadLog(db.db, "main", 5000, error) &&
              sqlite3_exec(db.db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db.db, upsert.c_str(), -1, &stmt.stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt.stmt, 1, user.data(), static_cast<int>(user.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_text(stmt.stmt, 2, hash, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(stmt.stmt) == SQLITE_DONE;
    // A failed open normally still leaves a handle that holds the message; it is null only when
    // SQLite had no memory for one.
    if (!ok) error = std::string("the password cannot be stored: ") + (db.db ? sqlite3_errmsg(db.db) : "no database");
    return ok;
}

LogonResult CheckLogon(sqlite3* db, const std::string& schema, std::string_view user, std::string_view password,
                       std::string& error) {
    if (!SodiumReady(error)) return LogonResult::failed;
    // The comparison takes the column's NOCASE collation, so "ANNA" finds the row of "Anna".
    const std::string sql =
        "SELECT PASSWORD_HASH FROM " + QuoteName(schema) + "." + QuoteName(kUsersTable) + " WHERE LOGIN_NAME = ?1";
    Stmt stmt;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr) != SQLITE_OK) {
        error = "the database has no users table (" + std::string(kUsersTable) +
                "): give it a user with tools/ovpasswd";
        return LogonResult::failed;
    }
    sqlite3_bind_text(stmt.stmt, 1, user.data(), static_cast<int>(user.size()), SQLITE_TRANSIENT);
    // Zero-filled, and at most one byte less than its size is copied in, so the hash stays
    // terminated.
    char hash[crypto_pwhash_STRBYTES] = {};
    bool known = false;
    int rc = sqlite3_step(stmt.stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt.stmt, 0);
        // Asked after sqlite3_column_text, which may convert the value and so change its length.
        const int bytes = sqlite3_column_bytes(stmt.stmt, 0);
        // A null, empty or overlong value leaves known false, and the logon is refused like that
        // of an unknown user.
        if (text && bytes > 0 && static_cast<size_t>(bytes) < sizeof hash) {
            std::memcpy(hash, text, static_cast<size_t>(bytes));
            known = true;
        }
    } else if (rc != SQLITE_DONE) {
        error = std::string("the users table cannot be read: ") + sqlite3_errmsg(db);
        return LogonResult::failed;
    }
    const char* against = known ? hash : StandInHash();
    const bool match = crypto_pwhash_str_verify(against, password.data(), password.size()) == 0;
    return known && match ? LogonResult::accepted : LogonResult::refused;
}

}  // namespace esql
