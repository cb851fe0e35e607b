// Queries of deals seen by their sales team, through the connector on a real SQLite file: the
// visibility join of the team's primary position is left out with its fields when visibility
// does not apply, and a deal's parent value on a date link is bound as a date each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/file_session.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"

namespace {

// Alpha and Gamma close on the second of April, Beta on the third; Alpha and Beta are Acme's.
// Alpha's team is the northern lead, Beta's both leads with the southern one primary.
std::string MakeTeamDealsDatabaseIn(const std::string& folder) {
    const std::string sys = conntest::kSystemColumns;
    const std::vector<std::string> statements = {
        "CREATE TABLE ORV.V_DEAL (" + sys + ", NAME VARCHAR(50), CLOSE_DT TEXT, ACCOUNT_ID VARCHAR(15),"
        " PR_POSTN_ID VARCHAR(15))",
        "CREATE TABLE ORV.V_POSTN (" + sys + ", NAME VARCHAR(50))",
        "CREATE TABLE ORV.V_DEAL_POSTN (" + sys + ", DEAL_ID VARCHAR(15), POSTN_ID VARCHAR(15))",
        "CREATE TABLE ORV.V_POSTN_RPT (" + sys + ", POSITION_ID VARCHAR(15), PAR_POSITION_ID VARCHAR(15))",
        "CREATE TABLE ORV.V_ACCOUNT (" + sys + ", NAME VARCHAR(50), REVIEW_DT TEXT)",
        "INSERT INTO ORV.V_DEAL (ROW_ID, MODIFICATION_NUM, NAME, CLOSE_DT, ACCOUNT_ID, PR_POSTN_ID)"
        " VALUES ('D1', 0, 'Alpha', '2021-04-02', 'A1', 'P1')",
        "INSERT INTO ORV.V_DEAL (ROW_ID, MODIFICATION_NUM, NAME, CLOSE_DT, ACCOUNT_ID, PR_POSTN_ID)"
        " VALUES ('D2', 0, 'Beta', '2021-04-03', 'A1', 'P2')",
        "INSERT INTO ORV.V_DEAL (ROW_ID, MODIFICATION_NUM, NAME, CLOSE_DT, ACCOUNT_ID, PR_POSTN_ID)"
        " VALUES ('D3', 0, 'Gamma', '2021-04-02', 'A2', 'P1')",
        "INSERT INTO ORV.V_POSTN (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('P1', 0, 'North Lead')",
        "INSERT INTO ORV.V_POSTN (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('P2', 0, 'South Lead')",
        "INSERT INTO ORV.V_DEAL_POSTN (ROW_ID, MODIFICATION_NUM, DEAL_ID, POSTN_ID) VALUES ('R1', 0, 'D1', 'P1')",
        "INSERT INTO ORV.V_DEAL_POSTN (ROW_ID, MODIFICATION_NUM, DEAL_ID, POSTN_ID) VALUES ('R2', 0, 'D2', 'P2')",
        "INSERT INTO ORV.V_DEAL_POSTN (ROW_ID, MODIFICATION_NUM, DEAL_ID, POSTN_ID) VALUES ('R3', 0, 'D2', 'P1')",
        "INSERT INTO ORV.V_DEAL_POSTN (ROW_ID, MODIFICATION_NUM, DEAL_ID, POSTN_ID) VALUES ('R4', 0, 'D3', 'P1')",
    };
    return conntest::MakeDatabaseFile(folder, "team_deals.db", statements);
}

class TeamDealsSession : public conntest::FileSession {
public:
    explicit TeamDealsSession(const std::string& configFile) : FileSession(configFile, "team_deals") {}
};

class TeamDealsSqliteTest : public conntest::FileTest {
protected:
    std::string MakeDatabase(const std::string& folder) override { return ::MakeTeamDealsDatabaseIn(folder); }
    // The repository has no system preferences: the visibility join reads none.
    void SetUp() override {
        conntest::FileTest::SetUp();
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow&, COVObjectBase*&) -> uint16_t { return 0; });
    }
    void TearDown() override {
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        conntest::FileTest::TearDown();
    }

    // The value of field for every row of the executed object, in its order.
    static std::vector<std::string> Column(COVSqlObj& obj, const std::string& field) {
        std::vector<std::string> values;
        COVRecord record;
        for (uint16_t status = obj.Home(&record); !status; status = obj.NextRecord(&record)) {
            std::string value;
            EXPECT_EQ(obj.FieldValue(&record, field, value), 0) << field << conntest::AllText(obj);
            values.push_back(value);
        }
        return values;
    }
};

// The team's primary position is joined only while the visibility rule applies. Without it
// (switched off, or under a link whose rule leaves visibility out) the join is left out, and so
// are its fields: none is selected or sorted on, each reads empty, and the team's value comes
// from the group itself where the field reads through it.
TEST_F(TeamDealsSqliteTest, AVisibilityJoinLeftOutTakesItsFieldsWithIt) {
    TeamDealsSession session(m_config);
    struct Case {
        const char* about;
        std::function<uint16_t(COVSqlObj&)> prepare;
        bool joined;
        std::vector<std::string> names;
        std::vector<std::string> team;  // the team's value per row; empty: not compared
    };
    const Case cases[] = {
        {"visibility on", [](COVSqlObj&) -> uint16_t { return 0; }, true, {"Alpha", "Beta", "Gamma"},
         {"North Lead", "South Lead", "North Lead"}},
        {"visibility switched off after the sort",
         [](COVSqlObj& obj) -> uint16_t {
             if (uint16_t status = obj.SetSortSpec("Team Position")) return status;
             obj.EnableMVGVisibility(0);
             return 0;
         },
         false, {"Alpha", "Beta", "Gamma"}, {"North Lead", "South Lead", "North Lead"}},
        {"a link of the default rule",
         [](COVSqlObj& obj) -> uint16_t {
             if (uint16_t status = obj.SetLinkSpec("Account/Deal", "A1", nullptr, 0)) return status;
             return obj.SetSortSpec("Team Position");
         },
         false, {"Alpha", "Beta"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        COVSqlObj& deals = session.Obj("Deal");
        ASSERT_EQ(c.prepare(deals), 0) << conntest::AllText(deals);
        ASSERT_EQ(deals.Execute(0, 0, 0), 0) << conntest::AllText(deals) << "\n" << deals.GetSqlText();
        const std::string sql = deals.GetSqlText();
        EXPECT_EQ(sql.find("V_POSTN ") != std::string::npos, c.joined) << sql;
        EXPECT_EQ(sql.find("ORV.V_POSTN."), std::string::npos) << sql;
        EXPECT_EQ(sql.find(" ."), std::string::npos) << sql;
        std::vector<std::string> names = Column(deals, "Name");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        if (!c.team.empty()) {
            EXPECT_EQ(Column(deals, "Team Position"), c.team);
        }
        if (c.joined) continue;
        COVSqlField* team = nullptr;
        ASSERT_EQ(deals.GetSqlField("Team Position", team), 0);
        COVSqlField* joined = nullptr;
        ASSERT_EQ(team->GetSurrogateField(joined), 0);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->m_nColumn, -1);
        EXPECT_EQ(Column(deals, joined->GetFieldName()), std::vector<std::string>(c.names.size()));
    }
}

// Sorted by the team's position while the session has a position: the restriction that goes with
// sorting on the visibility join follows visibility as it is when the statement is written,
// whatever came first. Each order of calls gives the statement and the rows of the same state
// set up before the sort.
TEST_F(TeamDealsSqliteTest, TheSortsVisibilityRestrictionFollowsVisibilityWhenTheStatementIsWritten) {
    TeamDealsSession session(m_config);
    using Step = std::function<uint16_t(COVSqlObj&)>;
    const Step sort = [](COVSqlObj& obj) { return obj.SetSortSpec("Team Position"); };
    const Step off = [](COVSqlObj& obj) -> uint16_t {
        obj.EnableMVGVisibility(0);
        return 0;
    };
    const Step on = [](COVSqlObj& obj) -> uint16_t {
        obj.EnableMVGVisibility(1);
        return 0;
    };
    const Step link = [](COVSqlObj& obj) { return obj.SetLinkSpec("Account/Deal", "A1", nullptr, 0); };
    const Step run = [](COVSqlObj& obj) { return obj.Execute(0, 0, 0); };
    struct Case {
        const char* about;
        std::vector<Step> steps;     // the order under test
        std::vector<Step> settled;   // the same state, the sort last
        std::vector<std::string> names;
        bool restricted;
    };
    const Case cases[] = {
        {"sorted, then visibility off", {sort, off}, {off, sort}, {"Alpha", "Beta", "Gamma"}, false},
        {"sorted, then a link of the default rule", {sort, link}, {link, sort}, {"Alpha", "Beta"}, false},
        {"sorted and run, then visibility off", {sort, run, off}, {off, sort}, {"Alpha", "Beta", "Gamma"}, false},
        {"visibility off, sorted, then on again", {off, sort, on}, {sort}, {"Alpha", "Beta", "Gamma"}, true},
        {"visibility off and run, then on and sorted", {off, run, on, sort}, {sort}, {"Alpha", "Beta", "Gamma"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        std::string statements[2];
        std::vector<std::string> names[2];
        int n = 0;
        for (const std::vector<Step>* steps : {&c.steps, &c.settled}) {
            COVSqlObj& deals = session.Obj("Deal");
            ASSERT_EQ(deals.SetMvgVisibilityId("P1"), 0);
            for (const Step& step : *steps) ASSERT_EQ(step(deals), 0) << conntest::AllText(deals);
            ASSERT_EQ(deals.Execute(0, 0, 0), 0) << conntest::AllText(deals) << "\n" << deals.GetSqlText();
            statements[n] = deals.GetSqlText();
            names[n] = Column(deals, "Name");
            std::sort(names[n].begin(), names[n].end());
            ++n;
        }
        EXPECT_EQ(statements[0], statements[1]);
        EXPECT_EQ(statements[0].find(".NAME >= ?") != std::string::npos, c.restricted) << statements[0];
        EXPECT_EQ(names[0], c.names);
        EXPECT_EQ(names[1], c.names);
    }
}

// A deal's close date is its link's destination: each new review date is bound as a date,
// converted to the stored form, not only the first.
TEST_F(TeamDealsSqliteTest, EachParentValueOfADateLinkIsBoundAsADate) {
    TeamDealsSession session(m_config);
    COVSqlObj& deals = session.Obj("Deal");
    struct Case {
        const char* reviewDate;
        std::vector<std::string> names;
    };
    const Case cases[] = {{"04/02/2021", {"Alpha", "Gamma"}}, {"04/03/2021", {"Beta"}}, {"04/04/2021", {}},
                          {"04/02/2021", {"Alpha", "Gamma"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reviewDate);
        ASSERT_EQ(deals.SetLinkSpec("Account Review/Deal", c.reviewDate, nullptr, 0), 0) << conntest::AllText(deals);
        ASSERT_EQ(deals.Execute(0, 0, 0), 0) << conntest::AllText(deals);
        EXPECT_EQ(Column(deals, "Name"), c.names);
    }
}

}  // namespace
