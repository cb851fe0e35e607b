// The sample user's password hashed again at the hash's least cost in a copy of the sample's
// database. The sample's own hash makes each logon's check take 64 MB and most of a short test's
// time; a copy's logon is checked the same way against the cheaper hash. Programs that include
// this link SQLite and libsodium.
#pragma once
#include <sodium.h>
#include <sqlite3.h>

#include <string>

namespace storetest {

inline bool HashSamplePasswordCheaply(const std::string& dbFile, const std::string& password, std::string& error) {
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 || crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                                               crypto_pwhash_MEMLIMIT_MIN) != 0) {
        error = "the password hash cannot be made";
        return false;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "UPDATE OV_DB_LOGIN SET PASSWORD_HASH = ?1 WHERE LOGIN_NAME = 'ORVDEMO'", -1,
                                 &stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt, 1, hash, -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE &&
              sqlite3_changes(db) == 1;
    if (!ok) error = dbFile + ": the sample user's password cannot be set: " + (db ? sqlite3_errmsg(db) : "no database");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

}  // namespace storetest
