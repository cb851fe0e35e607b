// The SQLite schema of a compiled repository's tables, read through the data manager's own table
// reader so that the database and the engine see the same definitions: every table gets the
// standard columns (ROW_ID, CREATED, CREATED_BY, LAST_UPD, LAST_UPD_BY, MODIFICATION_NUM,
// CONFLICT_ID), an extension table its PAR_ROW_ID, the list-of-values table its list columns;
// text columns compare without regard to case; dates and times are ISO 8601 text; indexes come
// from the tables' Index definitions.
#pragma once
#include <string>

namespace repoc {

// Writes the DDL of every table of the compiled file into sql; false with error set when a table
// cannot be read or does not make a valid schema (unknown physical type, index on an unknown
// column, extension table without definition, index name used twice, names SQLite does not tell
// apart because they differ only in case, an index named like a table, a word SQLite reserves
// or a name it otherwise refuses).
bool WriteSqliteDdl(const std::string& repositoryFile, std::string& sql, std::string& error);

}  // namespace repoc
