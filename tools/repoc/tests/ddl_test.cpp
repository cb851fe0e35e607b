#include "tools/repoc/ddl.h"

#include <gtest/gtest.h>

#include "common/commonlib.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "tools/repoc/rdef.h"

namespace {

class DdlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    // Compiles source text into name (in the working folder) and writes its schema.
    static bool Schema(const std::string& text, std::string& sql, std::string& error,
                       const std::string& name = "schema.rep") {
        repoc::Source source;
        source.Parse("test.rdef", text);
        EXPECT_TRUE(source.Errors().empty()) << (source.Errors().empty() ? "" : source.Errors()[0].Text());
        std::string writeError;
        EXPECT_TRUE(source.Write(name, {}, writeError)) << writeError;
        return repoc::WriteSqliteDdl(name, sql, error);
    }
};

TEST_F(DdlTest, WritesTheSchemaOfTheTables) {
    std::string text, error, sql;
    auto source = ov::ReadFileBytes(ov::test::SourceDir() + "/tools/repoc/tests/ddl/schema.rdef", error);
    ASSERT_TRUE(source) << error;
    ASSERT_TRUE(Schema(*source, sql, error)) << error;
    auto golden = ov::ReadFileBytes(ov::test::SourceDir() + "/tools/repoc/tests/ddl/schema.sql", error);
    ASSERT_TRUE(golden) << error;
    EXPECT_EQ(sql, *golden);
}

TEST_F(DdlTest, RefusesWhatMakesNoSchema) {
    struct Case { const char* what; const char* source; const char* error; };
    const Case cases[] = {
        {"unknown physical type", "Table \"T\"\n  Column \"C\"\n    Physical Type = B\n",
         "column C of table T has the physical type \"B\""},
        {"no physical type", "Table \"T\"\n  Column \"C\"\n", "column C of table T has the physical type none"},
        {"index on an unknown column", "Table \"T\"\n  Index \"T_I\"\n    Index Column \"NOPE\"\n",
         "names the column NOPE"},
        {"index without columns", "Table \"T\"\n  Index \"T_I\"\n", "has no columns"},
        {"index name twice", "Table \"A\"\n  Index \"I\"\n    Index Column \"ROW_ID\"\n"
                             "Table \"B\"\n  Index \"I\"\n    Index Column \"ROW_ID\"\n", "is used twice"},
        {"extension table not defined", "Table \"T\"\nExtension Table \"T_X\"\n  Base Table = T\n",
         "the extension table T_X of T is not defined"},
        {"base table not defined", "Table \"T_X\"\nExtension Table \"T_X\"\n  Base Table = T\n",
         "but T is not defined"},
        {"name that is not a database name", "Table \"T; DROP TABLE X\"\n", "is not a valid database name"},
        {"column name that is not a database name", "Table \"T\"\n  Column \"A B\"\n    Physical Type = V\n",
         "\"A B\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string sql, error;
        EXPECT_FALSE(Schema(c.source, sql, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
