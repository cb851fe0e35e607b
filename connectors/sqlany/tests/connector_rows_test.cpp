// The SQL object's query and row list on a copy of the built sample database, through the
// sample's data source and the connector: the Account component's own statement, a walk forward
// and back (the reversed statement included), positions by id and by row number.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/tests/test_messages.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/sample_session_test_util.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

// The seed accounts in the component's sort order (by name), with their ids.
const std::vector<std::pair<std::string, std::string>> kAccounts = {
    {"0-ACC3", "Blue Fern Studio"}, {"0-ACC1", "Harbour Supplies"}, {"0-ACC2", "Kettleby Mills"}};

// The session on a copy of the sample database, logged in as the sample's user.
class SampleRowsTest : public conntest::SampleSessionTest {
protected:
    void SetUp() override {
        conntest::SampleSessionTest::SetUp();
        if (!HasFatalFailure()) LogOn();
    }

    using SqlObjPtr = conntest::PooledObj;
    SqlObjPtr NewAccounts() { return BusComp("Account", 1); }
    static std::string Value(COVSqlObj& obj, COVRecord* record, const char* field) {
        std::string value;
        EXPECT_EQ(obj.FieldValue(record, field, value), 0) << FirstMessageText(obj);
        return value;
    }
};

TEST_F(SampleRowsTest, TheAccountStatementPreparesAndReturnsTheSeedRows) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->GetSqlStyle(), 1);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts) << accounts->GetSqlText();
    EXPECT_NE(accounts->GetSqlText().find("LEFT OUTER JOIN"), std::string::npos) << accounts->GetSqlText();
    COVRecord record;
    ASSERT_EQ(accounts->Home(&record), 0) << FirstMessageText(*accounts);
    std::vector<std::pair<std::string, std::string>> seen;
    do {
        seen.emplace_back(Value(*accounts, &record, "Id"), Value(*accounts, &record, "Name"));
    } while (accounts->NextRecord(&record) == 0);
    EXPECT_EQ(seen, kAccounts);
    EXPECT_EQ(accounts->GetErrorCode(), OVMSG_ROWS_AT_END);
    long rows = 0;
    EXPECT_EQ(accounts->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 3);
}

TEST_F(SampleRowsTest, WalksTheAccountsForwardAndBackAndPositionsByIdAndRowNumber) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts) << accounts->GetSqlText();
    const std::vector<std::string> names = {"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"};
    COVRecord record;
    // The connector's fetch buffer shows the end within the threshold: End stays forward.
    ASSERT_EQ(accounts->End(&record), 0) << conntest::AllText(*accounts);
    EXPECT_EQ(accounts->GetFillMode(), 1);
    std::vector<std::string> back{Value(*accounts, &record, "Name")};
    while (accounts->PriorRecord(&record) == 0) back.push_back(Value(*accounts, &record, "Name"));
    EXPECT_EQ(back, std::vector<std::string>(names.rbegin(), names.rend()));
    EXPECT_EQ(accounts->GetErrorCode(), OVMSG_ROWS_AT_START);
    long rowNumber = 0;
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, 1);

    // Reverse fill runs the statement with its order inverted on the database: End takes the
    // last row first and walking back fetches the others in front of it.
    accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->SetFillMode(2), 0) << conntest::AllText(*accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    EXPECT_NE(accounts->GetSqlText().find("T1.NAME DESC"), std::string::npos) << accounts->GetSqlText();
    ASSERT_EQ(accounts->End(&record), 0) << conntest::AllText(*accounts);
    EXPECT_EQ(Value(*accounts, &record, "Name"), names[2]);
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -1);
    back = {Value(*accounts, &record, "Name")};
    while (accounts->PriorRecord(&record) == 0) back.push_back(Value(*accounts, &record, "Name"));
    EXPECT_EQ(back, std::vector<std::string>(names.rbegin(), names.rend()));
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -3);
    std::vector<std::string> forward{Value(*accounts, &record, "Name")};
    while (accounts->NextRecord(&record) == 0) forward.push_back(Value(*accounts, &record, "Name"));
    EXPECT_EQ(forward, names);

    // By id from the index.
    int moved = 0;
    ASSERT_EQ(accounts->PositionById("0-ACC1", &record, moved, 1), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Value(*accounts, &record, "Name"), "Harbour Supplies");
    EXPECT_EQ(Value(*accounts, &record, "Location"), "Lisbon");
    EXPECT_EQ(Value(*accounts, &record, "Primary Contact Last Name"), "Moreira");

    // The whole result is in the list: Home stays in reverse fill, where row numbers count
    // from the end of the result.
    ASSERT_EQ(accounts->Home(&record), 0);
    EXPECT_EQ(accounts->GetFillMode(), 2);
    EXPECT_EQ(Value(*accounts, &record, "Name"), "Blue Fern Studio");
    ASSERT_EQ(accounts->PositionByRowNum(1, &record), 0);
    EXPECT_EQ(Value(*accounts, &record, "Id"), "0-ACC2");
    ASSERT_EQ(accounts->PositionByRowNum(2, &record), 0);
    EXPECT_EQ(Value(*accounts, &record, "Id"), "0-ACC1");
    ASSERT_EQ(accounts->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -2);
    EXPECT_EQ(accounts->PositionByRowNum(4, &record), OVMSG_ROWS_BEYOND_END);
    // An id the result does not hold.
    EXPECT_EQ(accounts->PositionById("0-NONE", &record, moved, 1), OVMSG_ROWS_AT_END);
}

// With the component's rows kept between objects, a no-query execution before the query (as a
// new record is started without reading) leaves every later object all the rows; so does a query
// whose first row was fetched before the no-query execution.
TEST_F(SampleRowsTest, KeptRowsOfAComponentStayWholeAfterANoQueryExecution) {
    auto names = [](COVSqlObj& obj) {
        std::vector<std::string> seen;
        COVRecord record;
        for (uint16_t status = obj.Home(&record); !status; status = obj.NextRecord(&record))
            seen.push_back(Value(obj, &record, "Name"));
        return seen;
    };
    std::vector<std::string> want;
    {
        auto all = BusComp("Position");
        ASSERT_TRUE(all);
        ASSERT_EQ(all->Execute(0, 0, 0), 0) << conntest::AllText(*all);
        want = names(*all);
        ASSERT_EQ(want.size(), 3u);
    }
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Position", def, 1, 1), 0) << conntest::AllText(*m_model);
    def->m_bCacheCursors = 1;
    for (bool fetchedFirst : {false, true}) {
        SCOPED_TRACE(fetchedFirst ? "fetched first" : "no query first");
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            auto positions = BusComp("Position");
            ASSERT_TRUE(positions);
            if (fetchedFirst && i == 0) {
                // The rows kept by the case before are let go: this object runs the statement.
                positions->m_pDbConn->ClearDataSqlCursor("");
                ASSERT_EQ(positions->Execute(0, 0, 0), 0) << conntest::AllText(*positions);
                ASSERT_EQ(positions->Home(nullptr), 0) << conntest::AllText(*positions);
            }
            ASSERT_EQ(positions->Execute(1, 0, 0), 0) << conntest::AllText(*positions);
            ASSERT_EQ(positions->Execute(0, 0, 0), 0) << conntest::AllText(*positions);
            EXPECT_EQ(names(*positions), want) << conntest::AllText(*positions);
        }
    }
    def->m_bCacheCursors = 0;
}

// A no-query execution after a query read only in part has no rows: none of the discarded
// result counts, though the connector fetched them already; a new record is the one row, and a
// query after it finds the whole result again.
TEST_F(SampleRowsTest, ANoQueryExecutionCountsNoRowOfTheResultBefore) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    COVRecord record;
    ASSERT_EQ(accounts->Home(&record), 0) << conntest::AllText(*accounts);
    long rows = -1;
    EXPECT_EQ(accounts->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 3) << "the connector's rows count while the result is the object's";

    ASSERT_EQ(accounts->Execute(1, 0, 0), 0) << conntest::AllText(*accounts);
    rows = -1;
    EXPECT_EQ(accounts->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(accounts->Home(&record), OVMSG_SQLOBJ_NO_QUERY_MODE);
    ASSERT_EQ(accounts->NewRecord(&record, 0, "0-ACC7"), 0) << conntest::AllText(*accounts);
    rows = -1;
    EXPECT_EQ(accounts->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(accounts->UndoRecord(), 0);

    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    ASSERT_EQ(accounts->Home(&record), 0) << conntest::AllText(*accounts);
    rows = -1;
    EXPECT_EQ(accounts->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 3);
}

// Accounts written after the query are read by their ids with the query's search: its value is
// bound in that statement too, and an account the search leaves out, in SQL or in memory, is not
// found.
TEST_F(SampleRowsTest, AnAccountAddedAfterTheQueryIsReadByItsIdWithTheSearch) {
    const std::string search = "[Location] = \"Lisbon\"";
    auto lisbon = NewAccounts();
    auto named = NewAccounts();
    ASSERT_TRUE(lisbon && named);
    ASSERT_EQ(lisbon->SetSearchSpec(search), 0);
    ASSERT_EQ(named->SetSearchSpec(search + " AND Left([Name], 1) = \"H\""), 0);
    COVRecord record;
    for (COVSqlObj* obj : {lisbon.get(), named.get()}) {
        ASSERT_EQ(obj->Execute(0, 0, 0), 0) << conntest::AllText(*obj);
        ASSERT_EQ(obj->Home(&record), 0) << conntest::AllText(*obj);
        EXPECT_EQ(Value(*obj, &record, "Name"), "Harbour Supplies");
    }
    {
        auto writer = NewAccounts();
        const std::string insert = "INSERT INTO ORVSALES.OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES (?, ?, ?)";
        for (const auto& [id, name, location] : {std::tuple{"0-ACC8", "Cork Lane", "Lisbon"}, {"0-ACC9", "Larch Yard", "Ghent"}})
            ASSERT_EQ(conntest::Write(*writer, insert, {{nullptr, id}, {"Name", name}, {"Location", location}}).status, 0)
                << conntest::AllText(*writer);
        ASSERT_EQ(writer->FinishWriteRecord(0), 0);
    }
    int moved = 0;
    ASSERT_EQ(lisbon->PositionById("0-ACC8", &record, moved, 1), 0) << conntest::AllText(*lisbon);
    EXPECT_EQ(Value(*lisbon, &record, "Name"), "Cork Lane");
    EXPECT_EQ(lisbon->PositionById("0-ACC9", &record, moved, 1), OVMSG_ROWS_AT_END) << conntest::AllText(*lisbon);
    EXPECT_EQ(named->PositionById("0-ACC8", &record, moved, 1), OVMSG_ROWS_AT_END) << conntest::AllText(*named);
    EXPECT_EQ(Value(*named, nullptr, "Name"), "Harbour Supplies");
}

TEST_F(SampleRowsTest, SystemValuesAreTheLoggedInSessions) {
    auto accounts = NewAccounts();
    ASSERT_TRUE(accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << conntest::AllText(*accounts);
    COVRecord record;
    ASSERT_EQ(accounts->Home(&record), 0);
    struct Case { const char* expression; std::string want; };
    const Case cases[] = {
        {"System: LoginName", "ORVDEMO"},
        {"System: PositionName", "Northern Accounts Manager"},
        {"System: PositionId", m_model->GetPositionId()},
        {"System: LastName", m_model->GetLastName()},
        {"Field: Location", "Utrecht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        std::string text = c.expression;
        ASSERT_EQ(accounts->EvalFieldExpr(&record, nullptr, text), 0) << conntest::AllText(*accounts);
        EXPECT_EQ(text, c.want);
        EXPECT_FALSE(text.empty());
    }
}

}  // namespace
