/*
 * Builds the folder a soak runs in, from the sample's files to a ready database, a snapshot of it
 * and one client root per worker. PrepareFolder does the work in a fixed order: the shared
 * database is finished first, then copied as the state to replay from, and the roots come last
 * with configurations naming that database. Every step reports through a bool and an error text,
 * and the first failure stops the rest, leaving the folder half made.
 */
#include "tools/soak/soak_folder.h"

#include <sqlite3.h>

#include <filesystem>
#include <optional>

#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace soak {

namespace {

// The whole file is read into memory and written out again, so this suits files nobody is writing;
// a database in use needs SnapshotDatabase.
bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
    auto bytes = ov::ReadFileBytes(from, error);
    return bytes && ov::WriteFileBytes(to, *bytes, error);
}

// Runs statement on the database file; changes receives the rows it changed.
bool RunSql(const std::string& database, const std::string& statement, int& changes, std::string& error) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    // SQLite's own message is preferred, then the handle's last error; a null handle, left when
    // SQLite cannot even allocate one, gets the fixed text.
    if (!ok) error = database + ": " + (message ? message : db ? sqlite3_errmsg(db) : "cannot be opened");
    changes = ok ? sqlite3_changes(db) : 0;
    sqlite3_free(message);
    // SQLite wants the handle closed even when opening it failed, so there is no early return
    // above.
    sqlite3_close(db);
    return ok;
}

}  // namespace

bool EnableLogging(const std::string& database, std::string& error) {
    int changes = 0;
    if (!RunSql(database, "UPDATE OV_SYSTEM_PREF SET VAL = 'TRUE' WHERE NAME = 'Mobile:Log Transactions'", changes,
                error))
        return false;
    // An UPDATE that matches no row still succeeds in SQLite, so only the count shows that the
    // preference row is missing.
    if (changes != 1) {
        error = database + ": the database has no preference for the transaction log";
        return false;
    }
    return true;
}

bool SnapshotDatabase(const std::string& database, const std::string& copy, std::string& error) {
    // VACUUM INTO refuses a target that already has content, so an old copy goes first; a copy
    // that is not there is no error.
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK &&
         sqlite3_bind_text(stmt, 1, copy.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_DONE;
    // The message is read before the statement and the handle are released, as it belongs to the
    // handle.
    if (!ok) error = database + ": cannot be copied: " + (db ? sqlite3_errmsg(db) : "cannot be opened");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

bool PrepareFolder(const SoakFolder& soak, const std::string& sampleDir, const std::string& passwordFile, int workers,
                   std::string& error) {
    // The database is named in the connect string, whose words are blank-separated.
    if (soak.folder.find_first_of(" \t;\"") != std::string::npos) {
        error = soak.folder + ": the soak's folder must have no blank, semicolon or quote in its path";
        return false;
    }
    std::error_code failed;
    // Whatever the folder held is deleted, the journals of an earlier run too.
    std::filesystem::remove_all(soak.folder, failed);
    if (failed) {
        error = soak.folder + ": " + failed.message();
        return false;
    }
    if (!ov::MakeFolders(soak.folder, error) || !ov::MakeFolders(soak.Locks(), error)) return false;
    auto password = ov::ReadFileBytes(passwordFile, error);
    if (!password) return false;
    // The snapshot comes last, so that before.db already holds the logging preference and the new
    // password and is the state the workers start from.
    if (!CopyFile(ov::JoinPath(sampleDir, "orvane.db"), soak.Database(), error) || !EnableLogging(soak.Database(), error) ||
        !esql::SetUserPassword(soak.Database(), "ORVDEMO", ov::Trim(*password), esql::HashCost::minimal, error) ||
        !SnapshotDatabase(soak.Database(), soak.Before(), error))
        return false;
    auto sampleConfig = ov::ReadFileBytes(ov::JoinPath(sampleDir, "ORVANE.CFG"), error);
    if (!sampleConfig) return false;
    for (int w = 1; w <= workers; ++w) {
        const std::string root = soak.Root(w);
        for (const char* sub : {"BIN", "HELP", "MSGTEMPL", "OBJECTS", "REPORTS/ENU", "TEMP"})
            if (!ov::MakeFolders(ov::JoinPath(root, sub), error)) return false;
        if (!CopyFile(ov::JoinPath(sampleDir, "OBJECTS/orvane.rep"), ov::JoinPath(root, "OBJECTS/orvane.rep"), error))
            return false;
        // The worker's own configuration: the shared database, a mobile user's local one.
        ov::Profile config = ov::Profile::Parse(*sampleConfig);
        if (!config.Set("Sample", "ConnectString", soak.Database()) || !config.Set("Sample", "Docked", "TRUE") ||
            !config.Set("Reports", "ConnectString", soak.Database()) ||
            !ov::WriteFileBytes(ov::JoinPath(root, "ORVANE.CFG"), config.Text(), error)) {
            if (error.empty()) error = root + ": the configuration cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace soak
