// The database's users. SQLite has no logins, so a table of user names and salted, slow password
// hashes (Argon2id through libsodium) stands for them; a logon compares in constant time.
#pragma once
#include <string>
#include <string_view>

struct sqlite3;

namespace esql {

// The users table: LOGIN_NAME (compared without regard to case) and PASSWORD_HASH.
inline constexpr const char* kUsersTable = "OV_DB_LOGIN";

// How much work a hash costs: interactive for real users; minimal only where tests make many.
enum class HashCost { interactive, minimal };

// Sets user's password in the database file, making the users table when it is missing. The user
// name must be 1 to 128 bytes of UTF-8 without control characters; the password must not be
// empty. False with error (which never holds the password).
bool SetUserPassword(const std::string& databaseFile, std::string_view user, std::string_view password,
                     HashCost cost, std::string& error);

enum class LogonResult { accepted, refused, failed };

// Checks user and password against the users table of the database attached as schema. An
// unknown user costs as much as a wrong password and answers the same. failed: the table cannot
// be read (error says why).
LogonResult CheckLogon(sqlite3* db, const std::string& schema, std::string_view user, std::string_view password,
                       std::string& error);

// The connection's authorizer (sqlite3_set_authorizer): tables live in the database file, under
// the owner's name; the connection's own main database is empty and stays so, so that a table,
// index, view or trigger made without the owner is refused, not lost.
int AuthorizeOwnerTables(void* unused, int action, const char* name, const char* detail, const char* database,
                         const char* trigger);

// "name" with each double quote doubled, in double quotes: a schema or table name in SQL.
std::string QuoteName(std::string_view name);

// Puts the database file attached as schema in the write-ahead-log mode, which stays in the
// file, so that its readers never hold up a writer. A file that cannot be written, or that
// another connection uses in another mode now, is left as it is, without waiting; then db waits
// busyWaitMs for other connections, as it does when this returns. False with error only when
// the file does not read as a database.
bool UseWriteAheadLog(sqlite3* db, const std::string& schema, int busyWaitMs, std::string& error);

}  // namespace esql
