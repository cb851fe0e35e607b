// Translated codes through the connector on a real SQLite file: a search on the value shown for
// a code finds the rows whose code means that value in the field's own list type, when the same
// code means something else in another type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/file_session.h"
#include "datamgr/sql/record.h"

namespace {

// Tasks of the "bc_setup" repository, whose kinds are codes of the list type TASK_KIND; the
// codes OPEN and HOLD are ticket statuses too, OPEN with another value.
std::string MakeTransCodeDatabaseIn(const std::string& folder) {
    const std::string sys = conntest::kSystemColumns;
    const std::vector<std::string> statements = {
        "CREATE TABLE ORV.O_TASK (" + sys + ", SUBJECT VARCHAR(100), KIND VARCHAR(30))",
        "CREATE TABLE ORV.O_LST_OF_VAL (" + sys +
            ", TYPE VARCHAR(30), NAME VARCHAR(30), VAL VARCHAR(50), LANG_ID VARCHAR(15), ACTIVE_FLG CHAR(1))",
        "INSERT INTO ORV.O_TASK (ROW_ID, MODIFICATION_NUM, SUBJECT, KIND) VALUES ('T1', 0, 'Call', 'OPEN')",
        "INSERT INTO ORV.O_TASK (ROW_ID, MODIFICATION_NUM, SUBJECT, KIND) VALUES ('T2', 0, 'Visit', 'DONE')",
        "INSERT INTO ORV.O_TASK (ROW_ID, MODIFICATION_NUM, SUBJECT, KIND) VALUES ('T3', 0, 'Mail', 'HOLD')",
        "INSERT INTO ORV.O_LST_OF_VAL (ROW_ID, MODIFICATION_NUM, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG) VALUES"
        " ('L1', 0, 'TASK_KIND', 'OPEN', 'To do', 'ENU', 'Y'),"
        " ('L2', 0, 'TASK_KIND', 'DONE', 'Finished', 'ENU', 'Y'),"
        " ('L3', 0, 'TASK_KIND', 'HOLD', 'Waiting', 'ENU', 'Y'),"
        " ('L4', 0, 'TICKET_STATUS', 'OPEN', 'Finished', 'ENU', 'Y'),"
        " ('L5', 0, 'TICKET_STATUS', 'HOLD', 'Waiting', 'ENU', 'Y')",
    };
    return conntest::MakeDatabaseFile(folder, "trans_codes.db", statements);
}

class TransCodeSqliteTest : public conntest::FileTest {
protected:
    std::string MakeDatabase(const std::string& folder) override { return ::MakeTransCodeDatabaseIn(folder); }
};

TEST_F(TransCodeSqliteTest, ASearchOnTheShownValueFindsTheCodesOfTheFieldsOwnListType) {
    conntest::FileSession session(m_config, "bc_setup");
    COVSqlObj& tasks = session.Obj("Task");
    struct Case { const char* search; std::vector<std::string> subjects; };
    const Case cases[] = {
        {"[Kind] = 'Finished'", {"Visit"}},  // OPEN means "Finished" only as a ticket status
        {"[Kind] = 'To do'", {"Call"}},
        {"[Kind] = 'Waiting'", {"Mail"}},     // a code that means the same in both types
        {"", {"Call", "Mail", "Visit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        ASSERT_EQ(tasks.SetSearchSpec(c.search), 0) << conntest::AllText(tasks);
        ASSERT_EQ(tasks.SetSortSpec("Subject"), 0) << conntest::AllText(tasks);
        ASSERT_EQ(tasks.Execute(0, 0, 0), 0) << conntest::AllText(tasks) << tasks.GetSqlText();
        std::vector<std::string> seen;
        COVRecord record;
        for (uint16_t moved = tasks.Home(&record); moved == 0; moved = tasks.NextRecord(&record))
            seen.push_back(conntest::RecordValue(tasks, record, "Subject"));
        EXPECT_EQ(seen, c.subjects) << tasks.GetSqlText();
    }
}

}  // namespace
