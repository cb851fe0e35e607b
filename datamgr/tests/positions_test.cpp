// Positions on the recording connector: manager positions, the reporting relationships of a
// hierarchy with a cycle, the rebuild in one transaction, the chain of one position kept up to
// date with its ids bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/tests/session_test_util.h"

namespace {

using sessiontest::TableRow;
using Rel = COVModelPhysDef::PosRptRel;
using Rels = std::vector<Rel>;

class PositionsTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Model().SetNewRowIdSource([this](std::string& id) -> uint16_t {
            id = "9-" + std::to_string(++m_nextId);
            return 0;
        });
    }
    std::string Statement(const std::string& busComp, const CStringArray& fields, const std::string& search) {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(State().GetDefStore()->GetSqlBCDef(busComp, def, 1, 0), 0);
        return def ? sessiontest::StatementOf(*m_session, *def, fields, search, "") : std::string();
    }
    // The write and finish calls since the last take; with transactions, the connection's begin,
    // commit and rollback too.
    CStringArray Writes(bool transactions = false) {
        CStringArray out;
        for (const std::string& call : Script().TakeCalls())
            if (call.rfind("write ", 0) == 0 || call.rfind("finish ", 0) == 0 ||
                (transactions && (call == "begin" || call == "commit" || call == "rollback")))
                out.push_back(call);
        return out;
    }
    static Rels Sorted(Rels rels) {
        std::sort(rels.begin(), rels.end());
        return rels;
    }
    int m_nextId = 0;
};

TEST_F(PositionsTest, TheHierarchyGivesSelfDirectAndIndirectRecords) {
    struct Case {
        const char* about;
        std::map<std::string, std::string> parents;
        int self;
        Rels want;
    };
    const Case cases[] = {
        {"Z reports to Y, Y to X, with self records",
         {{"X", ""}, {"Y", "X"}, {"Z", "Y"}},
         1,
         {{"X", "X", "Self"}, {"Y", "Y", "Self"}, {"Z", "Z", "Self"}, {"Y", "X", "Direct"}, {"Z", "Y", "Direct"},
          {"Z", "X", "Indirect"}}},
        {"without self records only managers get one",
         {{"Z", "Y"}, {"Y", "X"}, {"X", ""}},
         0,
         {{"X", "X", "Self"}, {"Y", "Y", "Self"}, {"Y", "X", "Direct"}, {"Z", "Y", "Direct"}, {"Z", "X", "Indirect"}}},
        {"a parent that is no position ends the walk",
         {{"A", "GONE"}, {"B", "A"}},
         0,
         {{"A", "A", "Self"}, {"B", "A", "Direct"}}},
        {"a cycle ends each walk at the repetition",
         {{"X", "Y"}, {"Y", "X"}},
         1,
         {{"X", "X", "Self"}, {"Y", "Y", "Self"}, {"X", "Y", "Direct"}, {"Y", "X", "Direct"}}},
        {"a position that is its own parent", {{"S", "S"}}, 1, {{"S", "S", "Self"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        EXPECT_EQ(Sorted(Model().BuildPosRptRels(c.parents, c.self)), Sorted(c.want));
    }
}

TEST_F(PositionsTest, TheRebuildIsOneTransactionAndAFailureLeavesTheOldTable) {
    // The rows' ids are the first system column.
    const std::string positions = Statement("Position", {"Id", "Parent Position Id"}, "");
    Script().AddRows(positions, {{"Z", "0", "U", "U", "", "", "0", "Y"},
                                 {"Y", "0", "U", "U", "", "", "0", "X"},
                                 {"X", "0", "U", "U", "", "", "0", ""}});
    EXPECT_EQ(Model().GenPosRptRelTable("Position", "Position Id", "Parent Position Id", "Position Reporting", 1), 0)
        << FirstMessageText(Model());
    // One transaction of the session: the old records' statement, the new records as the SQL
    // object writes them, one commit.
    const CStringArray calls = Writes(true);
    ASSERT_EQ(calls.size(), 9u) << ::testing::PrintToString(calls);
    EXPECT_EQ(calls[0], "begin");
    EXPECT_EQ(calls[1], "write DELETE FROM ORV.O_POSTN_RPT ");
    EXPECT_EQ(calls.back(), "commit");
    EXPECT_EQ(Model().GetTrxDbConn(), nullptr);
    Rels written;
    std::set<std::string> ids;
    for (size_t i = 2; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].rfind("write \n INSERT INTO ORV.O_POSTN_RPT ", 0), 0u) << calls[i];
        auto row = enginetest::InsertedRow(calls[i]);
        written.push_back({row["POSTN_ID"], row["MGR_POSTN_ID"], row["REL_TYPE"]});
        ids.insert(row["ROW_ID"]);
        EXPECT_EQ(row["CREATED_BY"], "TESTER");
    }
    EXPECT_EQ(Sorted(written), Sorted({{"X", "X", "Self"}, {"Y", "Y", "Self"}, {"Z", "Z", "Self"}, {"Y", "X", "Direct"},
                                       {"Z", "Y", "Direct"}, {"Z", "X", "Indirect"}}));
    EXPECT_EQ(ids, (std::set<std::string>{"9-1", "9-2", "9-3", "9-4", "9-5", "9-6"}));

    // A write that fails: rolled back, nothing committed.
    Script().FailCall("write", 27390);
    EXPECT_EQ(Model().GenPosRptRelTable("Position", "Position Id", "Parent Position Id", "Position Reporting", 1),
              27390);
    EXPECT_EQ(Writes(true), (CStringArray{"begin", "write DELETE FROM ORV.O_POSTN_RPT ", "rollback"}));
    Script().FailCall("write", 0);
    // Without row ids nothing is deleted either.
    Model().SetNewRowIdSource(nullptr);
    EXPECT_EQ(Model().GenPosRptRelTable("Position", "Position Id", "Parent Position Id", "Position Reporting", 1),
              27970);
    EXPECT_EQ(Writes(true), (CStringArray{"begin", "rollback"}));
    EXPECT_EQ(Model().GetTrxDbConn(), nullptr);
}

// A new position under Y, who reports to X: the self records of its first manager and of itself
// are written and committed each alone, then its relations to the managers in one batch.
TEST_F(PositionsTest, ANewPositionsChainIsWrittenThroughTheReportingObject) {
    for (const auto& [position, parent] : {std::pair<const char*, const char*>{"Y", "X"}, {"X", ""}}) {
        const std::string sql = Statement("Position", {"Parent Position Id"}, sessiontest::SearchText({{"Id", "=", position}}));
        Script().AddRows(sql, {position}, {TableRow({parent})});
    }
    EXPECT_EQ(Model().UpdPosRptRelTable("N", 0, "", "Y", "Position Id", "Parent Position Id", "", "", "",
                                        "Position Reporting", "Position", 1),
              0)
        << FirstMessageText(Model());
    Rels written;
    CStringArray steps;
    for (const std::string& call : Writes()) {
        if (call.rfind("finish ", 0) == 0) {
            steps.push_back(call);
            continue;
        }
        EXPECT_EQ(call.rfind("write \n INSERT INTO ORV.O_POSTN_RPT ", 0), 0u) << call;
        auto row = enginetest::InsertedRow(call);
        written.push_back({row["POSTN_ID"], row["MGR_POSTN_ID"], row["REL_TYPE"]});
        steps.push_back("insert");
    }
    EXPECT_EQ(written, (Rels{{"Y", "Y", "Self"}, {"N", "N", "Self"}, {"N", "Y", "Direct"}, {"N", "X", "Indirect"}}));
    EXPECT_EQ(steps, (CStringArray{"insert", "finish commit", "insert", "finish commit", "insert", "insert",
                                   "finish commit"}));
}

// The first manager has others under it already: its self record is there, and the duplicate
// write leaves it out while the chain is written.
TEST_F(PositionsTest, AManagersSelfRecordThatIsThereAlreadyDoesNotEndTheChain) {
    for (const auto& [position, parent] : {std::pair<const char*, const char*>{"Y", "X"}, {"X", ""}}) {
        const std::string sql = Statement("Position", {"Parent Position Id"}, sessiontest::SearchText({{"Id", "=", position}}));
        Script().AddRows(sql, {position}, {TableRow({parent})});
    }
    for (uint16_t duplicate : {uint16_t{27346}, uint16_t{27347}}) {
        SCOPED_TRACE(duplicate);
        Script().FailNthCall("write", 1, duplicate);
        EXPECT_EQ(Model().UpdPosRptRelTable("N", 0, "", "Y", "Position Id", "Parent Position Id", "", "", "",
                                            "Position Reporting", "Position", 0),
                  0)
            << FirstMessageText(Model());
        Rels written;
        for (const std::string& call : Writes()) {
            if (call.rfind("write \n INSERT INTO ORV.O_POSTN_RPT ", 0) != 0) continue;
            auto row = enginetest::InsertedRow(call);
            written.push_back({row["POSTN_ID"], row["MGR_POSTN_ID"], row["REL_TYPE"]});
        }
        EXPECT_EQ(written, (Rels{{"Y", "Y", "Self"}, {"N", "Y", "Direct"}, {"N", "X", "Indirect"}}));
    }
}

TEST_F(PositionsTest, ManagerPositionsAreCached) {
    const std::string sql = Statement("Position", {"Id"}, sessiontest::SearchText({{"Parent Position Id", "=", "X"}}));
    Script().AddRows(sql, {"X"}, {TableRow({})});
    int manager = -1;
    EXPECT_EQ(Model().IsManagerPosition("X", manager), 0) << FirstMessageText(Model());
    EXPECT_EQ(manager, 1);
    EXPECT_EQ(Model().IsManagerPosition("Z", manager), 0);
    EXPECT_EQ(manager, 0);
    Script().TakeCalls();
    EXPECT_EQ(Model().IsManagerPosition("X", manager), 0);
    EXPECT_EQ(manager, 1);
    EXPECT_TRUE(Script().TakeCalls().empty());
}

TEST_F(PositionsTest, ADeletedChainBindsThePosition) {
    const std::string odd = "1' OR '1'='1";
    EXPECT_EQ(Model().UpdPosRptRelTable(odd, 2, "", "", "Position Id", "Parent Position Id", "", "", "",
                                        "Position Reporting", "Position", 1),
              0)
        << FirstMessageText(Model());
    const CStringArray calls = Writes();
    ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
    EXPECT_EQ(calls[0],
              "write DELETE FROM ORV.O_POSTN_RPT WHERE\n   MGR_POSTN_ID IN (\n      SELECT MGR_POSTN_ID FROM "
              "ORV.O_POSTN_RPT\n         WHERE POSTN_ID = :1) AND\n   POSTN_ID IN (\n      SELECT POSTN_ID FROM "
              "ORV.O_POSTN_RPT\n         WHERE MGR_POSTN_ID = :2) [" + odd + ", " + odd + "]");
    EXPECT_EQ(calls[1], "write DELETE FROM ORV.O_POSTN_RPT WHERE\n   POSTN_ID = :1 AND MGR_POSTN_ID <> :2 [" + odd +
                            ", " + odd + "]");
    EXPECT_EQ(calls[2], "finish commit");
    // Equal parents change nothing; an unknown change type neither.
    EXPECT_EQ(Model().UpdPosRptRelTable("P", 1, "A", "A", "Position Id", "Parent Position Id", "", "", "",
                                        "Position Reporting", "Position", 1),
              0);
    EXPECT_EQ(Model().UpdPosRptRelTable("P", 7, "A", "B", "Position Id", "Parent Position Id", "", "", "",
                                        "Position Reporting", "Position", 1),
              0);
    EXPECT_TRUE(Writes().empty());
}

}  // namespace
