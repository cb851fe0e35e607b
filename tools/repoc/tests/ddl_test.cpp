/*
 * Checks the schema writer from end to end: source text is parsed, written as a compiled file,
 * turned into DDL and run on a real SQLite database. The fixture's Schema makes that trip for all
 * the tests, which then compare the result with a stored schema, expect particular refusals, or
 * hold the writer against SQLite's own keyword list. The compiled files have fixed names in the
 * working folder and are written again by the next call, so two runs in the same folder would
 * disturb each other.
 */
#include "tools/repoc/ddl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

#include "common/commonlib.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "tools/repoc/rdef.h"

namespace {

// Runs sql on a new in-memory database; false with error set when SQLite refuses a statement.
bool LoadIntoSqlite(const std::string& sql, std::string& error) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK;
    char* message = nullptr;
    if (ok) ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    // message stays null when opening failed, and the connection then supplies the text. It has to
    // be copied before the two calls below release its memory.
    if (!ok) error = message ? message : sqlite3_errmsg(db);
    // Freeing a null message and closing a null handle do nothing, so both failure paths can share
    // this end.
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

// The common library is opened once for the suite and shared by its tests. Schema is static and
// keeps nothing between calls but the file it writes.
class DdlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    // Compiles source text into name (in the working folder) and writes its schema.
    static bool Schema(const std::string& text, std::string& sql, std::string& error,
                       const std::string& name = "schema.rep") {
        repoc::Source source;
        // No file of this name has to exist, since the text is passed in; the name appears in
        // messages.
        source.Parse("test.rdef", text);
        // The source must parse without errors even in the tests of refusals, so that a refusal
        // comes from the schema writer and not from the parser. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(source.Errors().empty()) << (source.Errors().empty() ? "" : source.Errors()[0].Text());
        std::string writeError;
        // Default options mean a compile time of 0 and empty texts, so the compiled file does not
        // depend on the clock.
        EXPECT_TRUE(source.Write(name, {}, writeError)) << writeError;
        // A refusal is no test failure here; the caller decides whether it was expected.
        if (!repoc::WriteSqliteDdl(name, sql, error)) return false;
        // Every schema written is one SQLite takes.
        std::string loadError;
        EXPECT_TRUE(LoadIntoSqlite(sql, loadError)) << loadError << "\n" << sql;
        return true;
    }
};

TEST_F(DdlTest, WritesTheSchemaOfTheTables) {
    std::string text, error, sql;
    auto source = ov::ReadFileBytes(ov::test::SourceDir() + "/tools/repoc/tests/ddl/schema.rdef", error);
    ASSERT_TRUE(source) << error;
    ASSERT_TRUE(Schema(*source, sql, error)) << error;
    auto golden = ov::ReadFileBytes(ov::test::SourceDir() + "/tools/repoc/tests/ddl/schema.sql", error);
    ASSERT_TRUE(golden) << error;
    // Compared byte for byte, so an intended change of the DDL needs schema.sql changed with it.
    EXPECT_EQ(sql, *golden);

    // A database file made from the schema keeps the write-ahead log, so that its readers never
    // hold up a writer.
    const std::string file = "schema.db";
    // A database left by an earlier run would already hold the tables.
    std::remove(file.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // Opened a second time to show that the journal mode is stored in the file and not just set on
    // the first connection. The in-memory load in Schema cannot show this, as such a database has
    // no write-ahead log.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(DdlTest, RefusesWhatMakesNoSchema) {
    // error is a part of the expected message, enough to tell that the intended check refused the
    // source and not another one.
    struct Case { const char* what; const char* source; const char* error; };
    // The order inside a source can matter: in "index named like a table" the index b stands
    // before the table B it collides with, so comparing it with earlier tables alone would miss
    // the clash.
    const Case cases[] = {
        {"unknown physical type", "Table \"T\"\n  Column \"C\"\n    Physical Type = B\n",
         "column C of table T has the physical type \"B\""},
        {"no physical type", "Table \"T\"\n  Column \"C\"\n", "column C of table T has the physical type none"},
        {"index on an unknown column", "Table \"T\"\n  Index \"T_I\"\n    Index Column \"NOPE\"\n",
         "names the column NOPE"},
        {"index without columns", "Table \"T\"\n  Index \"T_I\"\n", "has no columns"},
        {"index name twice", "Table \"A\"\n  Index \"I\"\n    Index Column \"ROW_ID\"\n"
                             "Table \"B\"\n  Index \"I\"\n    Index Column \"ROW_ID\"\n", "is used twice"},
        {"extension table not defined", "Table \"T\"\nExtension Table \"T_EXTRA\"\n  Base Table = T\n",
         "the extension table T_EXTRA of T is not defined"},
        {"base table not defined", "Table \"T_EXTRA\"\nExtension Table \"T_EXTRA\"\n  Base Table = T\n",
         "but T is not defined"},
        {"name that is not a database name", "Table \"T; DROP TABLE X\"\n", "is not a valid database name"},
        {"column name that is not a database name", "Table \"T\"\n  Column \"A B\"\n    Physical Type = V\n",
         "\"A B\""},
        // Names SQLite does not tell apart, or keeps for itself.
        {"table names that differ only in case", "Table \"OV_NOTE\"\nTable \"Ov_Note\"\n",
         "table Ov_Note differs from table OV_NOTE only in case"},
        {"column names that differ only in case",
         "Table \"T\"\n  Column \"NAME\"\n    Physical Type = V\n  Column \"Name\"\n    Physical Type = V\n",
         "column Name of table T differs from column NAME only in case"},
        {"column name that differs from a standard column only in case",
         "Table \"T\"\n  Column \"Row_Id\"\n    Physical Type = V\n", "column Row_Id of table T differs from column ROW_ID"},
        {"index names that differ only in case",
         "Table \"A\"\n  Index \"I\"\n    Index Column \"ROW_ID\"\nTable \"B\"\n  Index \"i\"\n    Index Column \"ROW_ID\"\n",
         "index i of table B differs from index I only in case"},
        {"index named like a table",
         "Table \"A\"\n  Index \"b\"\n    Index Column \"ROW_ID\"\nTable \"B\"\n", "index b of table A has the name of table B"},
        {"reserved word as a table name", "Table \"ORDER\"\n", "table ORDER: ORDER is a word SQLite reserves"},
        {"reserved word as a column name", "Table \"T\"\n  Column \"Group\"\n    Physical Type = V\n",
         "column Group of table T: Group is a word SQLite reserves"},
        {"reserved word as an index name", "Table \"T\"\n  Index \"UNIQUE\"\n    Index Column \"ROW_ID\"\n",
         "index UNIQUE of table T: UNIQUE is a word SQLite reserves"},
        {"a character SQLite takes in no name", "Table \"OV_A#1\"\n", "table OV_A#1: SQLite takes no \"#\" in a name"},
        {"a name SQLite keeps for its own tables", "Table \"sqlite_notes\"\n",
         "table sqlite_notes: names beginning with sqlite_ are SQLite's own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string sql, error;
        // The message is looked at as well, since a source refused for another reason would pass
        // this line.
        EXPECT_FALSE(Schema(c.source, sql, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(DdlTest, RefusesExactlyTheWordsSQLiteKeepsForItself) {
    // Each keyword of the library stands as a table, a column, a column of an index, the table an
    // extension table refers to and (apart, as tables and indexes share names) an index; the
    // schemas are written exactly when SQLite takes the word in all of these places.
    for (int i = 0; i < sqlite3_keyword_count(); ++i) {
        // The words come from the SQLite library in use, so one that reserves a further word makes
        // this test fail until the schema writer refuses it too.
        const char* text = nullptr;
        int length = 0;
        ASSERT_EQ(sqlite3_keyword_name(i, &text, &length), SQLITE_OK);
        // SQLite gives the keyword without a terminating zero, so the string has to be built from
        // the length.
        const std::string w(text, static_cast<size_t>(length));
        SCOPED_TRACE(w);
        struct Use {
            std::string ddl;     // the same use written by hand
            std::string source;
        };
        // The word stands unquoted in the handwritten DDL; in quotes SQLite would take it and the
        // comparison would show nothing. ORDER, for example, already fails at CREATE TABLE ORDER.
        // The second use has the plain table X, so that the word names nothing but the index.
        const Use uses[] = {
            {"CREATE TABLE " + w + " (ROW_ID TEXT, " + w + " TEXT);\nCREATE INDEX X_I ON " + w + " (" + w +
                 ", ROW_ID);\nCREATE TABLE X (PAR_ROW_ID TEXT REFERENCES " + w + " (ROW_ID));\n",
             "Table \"" + w + "\"\n  Column \"" + w + "\"\n    Physical Type = V\n  Index \"X_I\"\n    Index Column \"" +
                 w + "\"\n    Index Column \"ROW_ID\"\nTable \"X\"\nExtension Table \"X\"\n  Base Table = " + w + "\n"},
            {"CREATE TABLE X (ROW_ID TEXT);\nCREATE INDEX " + w + " ON X (ROW_ID);\n",
             "Table \"X\"\n  Index \"" + w + "\"\n    Index Column \"ROW_ID\"\n"},
        };
        // A word SQLite refuses in one place is refused in every place.
        std::string loadError;
        bool sqliteTakes = true;
        // The load stands to the left of && so that it runs for both uses; the other way round, a
        // first refusal would skip the second. One refusal is enough to make the result false.
        for (const Use& use : uses) sqliteTakes = LoadIntoSqlite(use.ddl, loadError) && sqliteTakes;
        for (const Use& use : uses) {
            std::string sql, error;
            // Compares in both directions: refusing a word SQLite takes fails the test just as
            // accepting one it refuses.
            EXPECT_EQ(Schema(use.source, sql, error, "keyword.rep"), sqliteTakes) << loadError << error;
            if (!sqliteTakes) {
                // Asks for the reserved-word message with the word itself, so that a refusal on
                // other grounds does not count.
                EXPECT_NE(error.find(w + " is a word SQLite reserves"), std::string::npos) << error;
            }
        }
    }
}

}  // namespace
