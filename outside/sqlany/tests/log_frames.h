// The tests' look at a write-ahead log from a plain SQLite connection.
#pragma once
#include <sqlite3.h>

namespace esqltest {

// Copies what it can of db's write-ahead log into the file; the frames the log holds, or -1.
inline int LogFrames(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int frames = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(PASSIVE)", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        frames = sqlite3_column_int(stmt, 1);
    sqlite3_finalize(stmt);
    return frames;
}

}  // namespace esqltest
