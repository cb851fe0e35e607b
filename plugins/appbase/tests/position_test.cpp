// Positions through COVBCPosition on the second fixture: a position is never its own parent, the
// hierarchy flag refuses structural changes, and every write and delete keeps OV_POSITION_RPT in
// step, read back from the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "platform/core/text.h"
#include "plugins/appbase/bc_position.h"
#include "plugins/appbase/tests/states_fixture.h"

namespace {

using abtest::StatesTest;
using omtest::Value;
using Lines = std::vector<std::string>;

// Hierarchy maintenance allowed.
class PositionTest : public StatesTest {
protected:
    int CredentialsFlag() const override { return 0; }
    Lines Relations(const std::string& position) const {
        return Sql("SELECT MANAGER_POSTN_ID, RELATION_TYPE FROM OV_POSITION_RPT WHERE POSITION_ID = '" + position +
                   "' ORDER BY MANAGER_POSTN_ID");
    }
};
class LockedPositionTest : public StatesTest {};

TEST_F(PositionTest, APositionCannotReportToItself) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->SetFieldValue("Parent Position Id", "0-POS1", 0, 0), 27621);
    EXPECT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0) << storetest::FirstMessage(*position);
}

TEST_F(PositionTest, WritesAndDeletesKeepTheReportingTableInStep) {
    COVBusComp* position = Open("ST Position", "ST Position");
    ASSERT_TRUE(dynamic_cast<COVBCPosition*>(position));
    ASSERT_EQ(position->NewRecord(0), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->SetFieldValue("Name", "Porto Sales Lead", 0, 0), 0);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS2", 0, 0), 0);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    const std::string id = Id(position);
    EXPECT_EQ(Relations(id), (Lines{"0-POS2|Direct", "0-POS3|Indirect"}));

    // A new parent: the chain above it; the old one goes.
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Relations(id), (Lines{"0-POS3|Direct"}));

    ASSERT_EQ(position->DeleteRecord(0), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Relations(id), Lines{});
    EXPECT_EQ(Count("OV_POSITION", "ROW_ID = '" + id + "'"), 0);
    // The others keep theirs.
    EXPECT_EQ(Relations("0-POS1"), (Lines{"0-POS1|Self", "0-POS2|Direct", "0-POS3|Indirect"}));
}

// The flag refuses a new position, a deleted one and a change of the parent's name; other fields
// may change.
TEST_F(LockedPositionTest, TheHierarchyFlagRefusesStructuralChanges) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->CanInsert(1), 0);
    EXPECT_NE(position->NewRecord(0), 0);
    EXPECT_EQ(position->CanDelete(), 0);
    EXPECT_EQ(position->CanUpdate("Parent Position Name"), 0);
    EXPECT_EQ(position->CanUpdate("Name"), 1);
    ASSERT_EQ(position->SetFieldValue("Name", "Lisbon Sales Head", 0, 0), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Column("OV_POSITION", "NAME", "0-POS1"), "Lisbon Sales Head");
}

// The same with the hierarchy flag's refusal: after the undo the record is the stored row, so
// the same parent set again is a change, and its write is refused again rather than dropped.
TEST_F(LockedPositionTest, AfterARefusedWriteAndUndoTheSameChangeIsWrittenAgain) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0);
    EXPECT_EQ(position->WriteRecord(), 27335);
    ASSERT_EQ(position->UndoRecord(0), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Value(position, "Parent Position Id"), "0-POS2");
    ASSERT_EQ(position->NextRecord(), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->PriorRecord(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Value(position, "Parent Position Id"), "0-POS2");
    std::vector<std::string>& traced = omtest::TracedSql();
    traced.clear();
    m_model->SetSqlTextCallback(omtest::TraceSql);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0);
    EXPECT_EQ(position->WriteRecord(), 27335);
    m_model->SetSqlTextCallback(nullptr);
    EXPECT_TRUE(std::any_of(traced.begin(), traced.end(),
                            [](const std::string& line) { return line.find("UPDATE") != std::string::npos; }));
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS1"), "0-POS2");
}

TEST_F(PositionTest, WithoutTheFlagEverythingMayChange) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->CanInsert(1), 1);
    EXPECT_EQ(position->CanDelete(), 1);
}

// A change of the parent under the flag: the record is written, the reporting table refuses, and
// both are rolled back; the record stays modified.
TEST_F(LockedPositionTest, ARefusedReportingUpdateRollsTheWriteBack) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    ASSERT_EQ(position->SetFieldValue("Name", "Lisbon Sales Head", 0, 0), 0);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0);
    EXPECT_EQ(position->WriteRecord(), 27335);
    EXPECT_EQ(Column("OV_POSITION", "NAME", "0-POS1"), "Lisbon Sales Lead");
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS1"), "0-POS2");
    EXPECT_EQ(position->IsCommitPending(), 1);
    EXPECT_EQ(omtest::Value(position, "Name"), "Lisbon Sales Head");
    EXPECT_EQ(omtest::Value(position, "Parent Position Id"), "0-POS3");
}

// A write refused after the record's own UPDATE ran (the reporting rows find no row id), then
// undone: the record, also read again after moving away and back, is the stored row, and
// writing the parent again once ids can be had stores it for good.
TEST_F(PositionTest, AfterARefusedWriteAndUndoTheStoredRowIsShownAndARetryWrites) {
    const Lines counter = Sql("SELECT ROW_ID, CORP_PREFIX, NEXT_PREFIX, NEXT_SUFFIX, NEXT_FILE_SUFFIX FROM OV_ID_GENERATOR");
    ASSERT_EQ(counter.size(), 1u);
    const Lines before = Relations("0-POS1");
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    ASSERT_EQ(m_model->GetSqlId()->GetNumCachedSuffixes(), 0);
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->SetFieldValue("Name", "Lisbon Sales Head", 0, 0), 0);
    // Without the counter row no id can be reserved.
    Sql("DELETE FROM OV_ID_GENERATOR");
    EXPECT_EQ(position->WriteRecord(), OVMSG_SQLID_FAILED);
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS1"), "0-POS2");
    EXPECT_EQ(Relations("0-POS1"), before);
    ASSERT_EQ(position->UndoRecord(0), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Value(position, "Parent Position Id"), "0-POS2");
    EXPECT_EQ(Value(position, "Name"), "Lisbon Sales Lead");
    ASSERT_EQ(position->NextRecord(), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(position->PriorRecord(), 0) << storetest::FirstMessage(*position);
    ASSERT_EQ(Id(position), "0-POS1");
    EXPECT_EQ(Value(position, "Parent Position Id"), "0-POS2");
    EXPECT_EQ(Value(position, "Name"), "Lisbon Sales Lead");

    const CStringArray values = ov::Split(counter.front(), '|');
    ASSERT_EQ(values.size(), 5u);
    Sql("INSERT INTO OV_ID_GENERATOR (ROW_ID, CORP_PREFIX, NEXT_PREFIX, NEXT_SUFFIX, NEXT_FILE_SUFFIX) VALUES ('" +
        values[0] + "', '" + values[1] + "', '" + values[2] + "', '" + values[3] + "', '" + values[4] + "')");
    ASSERT_EQ(position->SetFieldValue("Parent Position Id", "0-POS3", 0, 0), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    m_model.reset();
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS1"), "0-POS3");
    EXPECT_EQ(Column("OV_POSITION", "NAME", "0-POS1"), "Lisbon Sales Lead");
    EXPECT_EQ(Relations("0-POS1"), (Lines{"0-POS1|Self", "0-POS3|Direct"}));
}

TEST_F(PositionTest, TheReportingTableIsRebuilt) {
    Sql("DELETE FROM OV_POSITION_RPT");
    auto* position = dynamic_cast<COVBCPosition*>(Open("ST Position", "ST Position"));
    ASSERT_TRUE(position);
    ASSERT_EQ(position->GenRptRelTable(), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Sql("SELECT POSITION_ID, MANAGER_POSTN_ID, RELATION_TYPE FROM OV_POSITION_RPT ORDER BY 1, 2"),
              (Lines{"0-POS1|0-POS2|Direct", "0-POS1|0-POS3|Indirect", "0-POS2|0-POS2|Self", "0-POS2|0-POS3|Direct",
                     "0-POS3|0-POS3|Self"}));
}

// A rebuild of more rows than one block of ids and one batch of statements: the rows built after
// the first batch ran take their ids inside the rebuild's own transaction.
TEST_F(PositionTest, ALargeReportingTableIsRebuiltInOneTransaction) {
    Sql("INSERT INTO OV_POSITION (ROW_ID, NAME, PAR_POSTN_ID) WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL "
        "SELECT k + 1 FROM n WHERE k < 20) SELECT printf('1-PC%02d', k), printf('Chain %02d', k), "
        "CASE WHEN k = 1 THEN NULL ELSE printf('1-PC%02d', k - 1) END FROM n");
    Sql("DELETE FROM OV_POSITION_RPT");
    auto* position = dynamic_cast<COVBCPosition*>(Open("ST Position", "ST Position"));
    ASSERT_TRUE(position);
    ASSERT_EQ(position->GenRptRelTable(), 0) << storetest::FirstMessage(*position);
    // The three positions' five rows; 190 pairs in the chain of twenty and a self row for each
    // of its nineteen managers.
    EXPECT_EQ(Count("OV_POSITION_RPT", "1 = 1"), 5 + 190 + 19);
    EXPECT_EQ(Count("OV_POSITION_RPT", "POSITION_ID = '1-PC20'"), 19);
    EXPECT_EQ(Sql("SELECT COUNT(DISTINCT ROW_ID) FROM OV_POSITION_RPT"), Lines{"214"});
    EXPECT_EQ(m_model->GetTrxDbConn(), nullptr);
}

// A parent change of a stored position needs ids for its reporting rows while its write holds
// the database: each comes from that write's own transaction, so none waits for it. The three
// writes are the session's first (no id held), and one after the session took a whole block of
// ids inside one transaction. The bound is far below the database's wait for a lock.
TEST_F(PositionTest, AParentChangeTakesItsIdsInsideItsOwnTransaction) {
    using Clock = std::chrono::steady_clock;
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    COVSqlId* ids = m_model->GetSqlId();
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->GetNumCachedSuffixes(), 0) << "the session must hold no ids yet";
    auto changeParent = [&](const char* id, const char* parent) {
        SCOPED_TRACE(std::string(id) + " under " + parent);
        ASSERT_EQ(position->PositionById(id, 0), 0) << storetest::FirstMessage(*position);
        ASSERT_EQ(position->SetFieldValue("Parent Position Id", parent, 0, 0), 0) << storetest::FirstMessage(*position);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    };
    changeParent("0-POS1", "0-POS3");
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS1"), "0-POS3");
    EXPECT_EQ(Relations("0-POS1"), (Lines{"0-POS1|Self", "0-POS3|Direct"}));

    // One transaction holding a change: a block's worth of ids taken, more than the session
    // held, so that a block is reserved inside it; then a parent change joins it.
    COVSqlObj* sqlObj = nullptr;
    position->GetSqlObj(sqlObj);
    ASSERT_EQ(m_model->BeginTransaction(sqlObj), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(position->PositionById("0-POS3", 0), 0);
    ASSERT_EQ(position->SetFieldValue("Name", "Sales Director West", 0, 0), 0);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    const int held = ids->GetNumCachedSuffixes();
    ASSERT_LT(held, COVSqlId::kBlockSize);
    std::vector<std::string> taken;
    for (int i = 0; i < COVSqlId::kBlockSize; ++i) {
        std::string id;
        ASSERT_EQ(ids->GetNextRowId(id), 0) << storetest::FirstMessage(*ids);
        taken.push_back(id);
    }
    EXPECT_EQ(ids->GetNumTransactionSuffixes(), COVSqlId::kBlockSize - (COVSqlId::kBlockSize - held));
    changeParent("0-POS2", "0-POS1");
    ASSERT_EQ(m_model->EndTransaction(0), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(Column("OV_POSITION", "PAR_POSTN_ID", "0-POS2"), "0-POS1");
    EXPECT_EQ(Relations("0-POS2"), (Lines{"0-POS1|Direct", "0-POS2|Self", "0-POS3|Indirect"}));
    // Every id handed out is unique, and none of them is a row's id already.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
    for (const std::string& id : taken) EXPECT_EQ(Count("OV_POSITION_RPT", "ROW_ID = '" + id + "'"), 0) << id;
}

// Ids reserved inside a transaction that is rolled back are no longer reserved: the generator
// drops them with it and takes the same suffixes again, committed this time.
TEST_F(PositionTest, IdsOfARolledBackTransactionAreDropped) {
    COVBusComp* position = OpenOn("ST Position", "ST Position", "0-POS1");
    ASSERT_TRUE(position);
    COVSqlId* ids = m_model->GetSqlId();
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->GetNumCachedSuffixes(), 0);
    COVSqlObj* sqlObj = nullptr;
    position->GetSqlObj(sqlObj);
    const std::string counter = Column("OV_ID_GENERATOR", "NEXT_SUFFIX", "0-IDG1");
    ASSERT_EQ(m_model->BeginTransaction(sqlObj), 0) << storetest::FirstMessage(*m_model);
    // The transaction holds a change, so the block is reserved inside it.
    ASSERT_EQ(position->SetFieldValue("Name", "Lisbon Sales Head", 0, 0), 0);
    ASSERT_EQ(position->WriteRecord(), 0) << storetest::FirstMessage(*position);
    std::string inside;
    ASSERT_EQ(ids->GetNextRowId(inside), 0) << storetest::FirstMessage(*ids);
    EXPECT_EQ(ids->GetNumTransactionSuffixes(), COVSqlId::kBlockSize - 1);
    ASSERT_EQ(m_model->EndTransaction(1), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(ids->GetNumTransactionSuffixes(), 0);
    EXPECT_LE(ids->GetNumCachedSuffixes(), 0);
    EXPECT_EQ(Column("OV_ID_GENERATOR", "NEXT_SUFFIX", "0-IDG1"), counter);
    std::string outside;
    ASSERT_EQ(ids->GetNextRowId(outside), 0) << storetest::FirstMessage(*ids);
    EXPECT_EQ(outside, inside);
    EXPECT_NE(Column("OV_ID_GENERATOR", "NEXT_SUFFIX", "0-IDG1"), counter);
    EXPECT_EQ(Column("OV_POSITION", "NAME", "0-POS1"), "Lisbon Sales Lead");
}

// A change left open on another connection of the session holds the database: an id that would
// be reserved outside it would wait for it. The reservation is refused at once, naming the
// operation that asked; once the change ends, ids come again.
TEST_F(PositionTest, AReservationThatWouldWaitForItsOwnSessionFailsAtOnce) {
    using Clock = std::chrono::steady_clock;
    COVBusComp* position = Open("ST Position", "ST Position");
    ASSERT_TRUE(position);
    ASSERT_EQ(m_model->GetSqlId()->GetNumCachedSuffixes(), 0);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
    COVDbConn* other = nullptr;
    ASSERT_EQ(def->GetNewDbConn(m_model.get(), other), 0) << storetest::FirstMessage(*def);
    COVSqlObj* accounts = nullptr;
    ASSERT_EQ(m_model->CreateSqlObj(def, accounts), 0) << storetest::FirstMessage(*m_model);
    accounts->m_pDbConn = other;
    COVRecord record;
    COVSqlStmtArray batch;
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->Home(&record), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->UpdateRecord(&record), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->SetFieldValue("Name", "Harbour Supplies Held"), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->WriteRecord(&batch, 1), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->WriteRecordArray(batch), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(m_model->GetOpenChangeDbConn(), other);

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(position->NewRecord(0), OVMSG_SQLID_SELF_WAIT);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    const std::string message = storetest::FirstMessage(*position);
    EXPECT_NE(message.find("COVSqlObj::NewRecord"), std::string::npos) << message;
    EXPECT_EQ(position->IsNewRecordPending(), 0);

    ASSERT_EQ(accounts->DoFinishWriteRecord(1), 0) << storetest::FirstMessage(*accounts);
    EXPECT_EQ(m_model->GetOpenChangeDbConn(), nullptr);
    accounts->UndoRecord();
    accounts->UnRegisterRecord(&record);
    accounts->Release();
    EXPECT_EQ(position->NewRecord(0), 0) << storetest::FirstMessage(*position);
    EXPECT_EQ(Count("OV_ACCOUNT", "NAME = 'Harbour Supplies Held'"), 0);
}

}  // namespace
