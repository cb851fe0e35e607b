// The transaction log and cached updates on the recording connector: the log-data encodings of
// each kind of change, their spreading over the log-data fields, the log rows written at write
// points inside and outside a transaction, the merging of cached-update requests, their replay in
// batches with one commit, and a released SQL object taken back from the pool.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/datum.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_log.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/engine_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"
#include "datamgr/tests/store_test_util.h"

namespace {

using Calls = CStringArray;

using sqlobjtest::Preferences;
using sqlobjtest::SqlObjPtr;

// The calls that begin with prefix.
Calls Only(const Calls& calls, const std::string& prefix) {
    Calls out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

class TxnLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences() = {{"Mobile:Log Transactions", "TRUE"}};
        COVDataMgrState::SetSystemPreferenceReader(
            [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow& row, COVObjectBase*&) -> uint16_t {
                for (const auto& [name, value] : Preferences()) row(name, value);
                return 0;
            });
        m_session = std::make_unique<enginetest::Session>("TableOwner = ORV\n", "txn_log");
        COVSqlBCDef::SetDataSourceFinder(
            [this](const std::string&) -> const COVDataSource* { return &m_session->DataSource(); });
        m_session->Script().SetRecordBatches(1);
    }
    void TearDown() override {
        m_log.reset();
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        m_session.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
    }

    COVSqlBCDef& Def(const std::string& name) {
        COVSqlBCDef* def = nullptr;
        COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
        EXPECT_EQ(store->GetSqlBCDef(name, def, 1, 0), 0) << storetest::FirstMessage(*store);
        return *def;
    }
    SqlObjPtr NewObj(const std::string& name) { return SqlObjPtr(m_session->NewSqlObj(Def(name))); }

    // The session's log writer, its row ids "9-L1", "9-L2", ...
    COVSqlLog& Log() {
        if (!m_log) {
            m_log = std::make_unique<COVSqlLog>(&m_session->Model());
            EXPECT_EQ(m_log->Create(&Def("Transaction Log"), &m_session->Model()), 0)
                << storetest::FirstMessage(*m_log);
            m_log->SetRowIdSource([this](COVDbConn*, int count, CStringArray& ids, COVObjectBase*&) -> uint16_t {
                while (count-- > 0) ids.push_back("9-L" + std::to_string(++m_nextRowId));
                return 0;
            });
            m_log->SetLoginId("TESTER");
        }
        return *m_log;
    }
    Calls TakeCalls() { return m_session->Script().TakeCalls(); }
    // Saves a change of the name of the part rowId.
    static void SaveNameChange(COVSqlLog& log, const char* rowId) {
        log.SetTable("O_PART");
        log.SetRowId(rowId);
        log.AddUpdateInfo("NAME", DTYPE_TEXT, "new", "old");
        ASSERT_EQ(log.SaveStatement(), 0);
    }

    std::unique_ptr<enginetest::Session> m_session;
    std::unique_ptr<COVSqlLog> m_log;
    int m_nextRowId = 0;
};

// --- Encodings --------------------------------------------------------------------------------

TEST_F(TxnLogTest, EachKindOfChangeIsEncodedAsItsItems) {
    auto part = NewObj("Part");
    COVSqlField* nameField = nullptr;
    ASSERT_EQ(part->GetSqlField("Name", nameField), 0);
    struct Case {
        const char* name;
        std::function<void(COVSqlLog&)> drive;
        CStringArray operations;
        std::string data;
    };
    const Case cases[] = {
        {"update of one column, as the reader's own example",
         [](COVSqlLog& log) {
             log.SetTable("O_PART");
             log.AddUpdateInfo("NAME", DTYPE_TEXT, "B", "A");
         },
         {"U"},
         "2*C15*CNAME2*N11*B2*O11*A"},
        {"update of several columns; system columns are no column entries, a date-only date-time gets midnight",
         [](COVSqlLog& log) {
             log.SetTable("O_PART");
             log.SetRowId("1-P1");
             log.AddUpdateInfo("NAME", DTYPE_TEXT, "Bolt", "Nut");
             log.AddUpdateInfo("LAST_UPD", DTYPE_DATETIME, "03/02/2024 10:00:00", "03/01/2024 09:00:00");
             log.AddUpdateInfo("MADE_DT", DTYPE_DATE, "03/02/2024", "03/01/2024");
             log.AddUpdateInfo("MODIFICATION_NUM", DTYPE_INTEGER, "3", "2");
             log.AddUpdateInfo("CHECKED_TS", DTYPE_DATETIME, "03/02/2024", "03/01/2024 08:30:00");
         },
         {"U"},
         "2*C35*CNAME8*DMADE_DT11*SCHECKED_TS2*N34*Bolt10*03/02/202419*03/02/2024 00:00:00"
         "2*O33*Nut10*03/01/202419*03/01/2024 08:30:00"},
        {"insert: ROW_ID and the update columns left out, empty value kept",
         [](COVSqlLog& log) {
             log.SetTable("O_PART");
             log.AddInsertInfo("ROW_ID", DTYPE_ID, "1-P9");
             log.AddInsertInfo("CREATED", DTYPE_DATETIME, "03/02/2024 10:00:00");
             log.AddInsertInfo("LAST_UPD", DTYPE_DATETIME, "03/02/2024 10:00:00");
             log.AddInsertInfo("NAME", DTYPE_TEXT, "Washer");
             log.AddInsertInfo("MADE_DT", DTYPE_DATE, "");
         },
         {"I"},
         "2*C25*CNAME8*DMADE_DT2*N26*Washer0*"},
        {"delete with two cascades: saved twice, the second as F with the same data",
         [](COVSqlLog& log) {
             log.SetDeleteInfo("O_PART", "1-P2");
             log.AddDeleteInfo("NAME", DTYPE_TEXT, "Gear");
             log.AddCascadeInfo('D', "O_DRAWING", "PART_ID");
             log.AddCascadeInfo('C', "O_ORDER", "PART_ID");
         },
         {"D", "F"},
         "2*C15*CNAME2*O14*Gear2*F210*DO_DRAWING7*PART_ID8*CO_ORDER7*PART_ID"},
        {"lengths count characters",
         [](COVSqlLog& log) {
             log.SetTable("O_PART");
             log.AddUpdateInfo("NAME", DTYPE_TEXT, "Größe", "Maß");
         },
         {"U"},
         "2*C15*CNAME2*N15*Größe2*O13*Maß"},
        {"delete without cascades",
         [](COVSqlLog& log) {
             log.SetDeleteInfo("O_PART", "1-P3");
             log.AddDeleteInfo("MADE_DT", DTYPE_DATE, "03/01/2024");
         },
         {"D"},
         "2*C18*DMADE_DT2*O110*03/01/2024"},
        {"set-based statement: the owner marked outside quotes only, placeholders as ?, binds with and without field",
         [nameField](COVSqlLog& log) {
             log.SetTable("O_DRAWING");
             COVBindVarArray binds;
             binds.AddBindVar("Gear", nameField, ":1");
             binds.AddBindVar("1-P2", nullptr, ":2");
             log.SetSqlInfo('E', "WHERE PART_ID IN (SELECT ROW_ID FROM ORV.O_PART WHERE NAME = :1 OR NOTE = 'ORV.X')"
                                 " AND XORV.Y = :2",
                            &binds);
         },
         {"E"},
         "105*WHERE PART_ID IN (SELECT ROW_ID FROM &Table_Owner.O_PART WHERE NAME = ? OR NOTE = 'ORV.X') AND XORV.Y = ?"
         "2*B26*O_PART5*CNAME4*Gear9*O_DRAWING7*CROW_ID4*1-P2"},
        {"set-based update without bind variables",
         [](COVSqlLog& log) {
             log.SetTable("O_PART");
             log.SetSqlInfo('V', "SET NAME = NULL WHERE ORV.O_PART.NAME = 'x'", nullptr);
         },
         {"V"},
         "52*SET NAME = NULL WHERE &Table_Owner.O_PART.NAME = 'x'2*B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVSqlLog& log = Log();
        log.EmptySavedStatements(1);
        c.drive(log);
        EXPECT_TRUE(log.IsStmtInProgress());
        ASSERT_EQ(log.SaveStatement(), 0) << storetest::FirstMessage(log);
        EXPECT_FALSE(log.IsStmtInProgress());
        ASSERT_EQ(log.GetNumSavedStatements(), static_cast<int>(c.operations.size()));
        for (int i = 0; i < log.GetNumSavedStatements(); ++i) {
            EXPECT_EQ(log.GetSavedOperation(i), c.operations[static_cast<size_t>(i)]);
            EXPECT_EQ(log.GetSavedLogData(i), c.data);
        }
    }
}

TEST_F(TxnLogTest, AColumnGivenTwiceInOneStatementFailsAndLoggingOffRecordsNothing) {
    COVSqlLog& log = Log();
    log.SetTable("O_PART");
    ASSERT_EQ(log.AddInsertInfo("NAME", DTYPE_TEXT, "a"), 0);
    EXPECT_EQ(log.AddInsertInfo("NAME", DTYPE_TEXT, "b"), OVMSG_SQLLOG_INSERT_TWICE);
    log.ResetStatement();
    log.SetTable("O_PART");
    ASSERT_EQ(log.AddUpdateInfo("MODIFICATION_NUM", DTYPE_INTEGER, "2", "1"), 0);
    EXPECT_EQ(log.AddUpdateInfo("MODIFICATION_NUM", DTYPE_INTEGER, "3", "2"), OVMSG_SQLLOG_UPDATE_TWICE);
    log.ResetStatement();

    // The preference is read once, on first use: off means nothing is collected or written.
    Preferences()["Mobile:Log Transactions"] = "FALSE";
    COVDataMgrState::GetState()->ResetSystemPreferences();
    COVSqlLog off(&m_session->Model());
    ASSERT_EQ(off.Create(&Def("Transaction Log"), &m_session->Model()), 0);
    EXPECT_EQ(off.IsLoggingEnabled(), 0);
    off.SetTable("O_PART");
    off.AddUpdateInfo("NAME", DTYPE_TEXT, "B", "A");
    EXPECT_FALSE(off.IsStmtInProgress());
    EXPECT_EQ(off.SaveStatement(), 0);
    EXPECT_EQ(off.GetNumSavedStatements(), 0);
}

TEST_F(TxnLogTest, LogDataIsSpreadOverTheFieldsAndTheRestGoesLong) {
    const std::vector<unsigned> lengths = {12, 12, 12};
    struct Case {
        std::string data;
        CStringArray fields;
        std::string rest;
    };
    const std::string a(11, 'a'), b(11, 'b'), c(11, 'c');
    const Case cases[] = {
        {"", {"", "", ""}, ""},
        {"short", {"shortx", "", ""}, ""},
        {a + "bbb", {a + "x", "bbbx", ""}, ""},
        {a + b + c, {a + "x", b + "x", c + "x"}, ""},
        {a + b + c + "remainder", {a + "x", b + "x", c + "x"}, "remainder"},
        // A field's length is in bytes, as its column holds them: characters of several bytes
        // take their bytes and are never split, one that does not fit goes to the next field.
        {"Müller-Lüdenscheid GmbH", {"Müller-Lüx", "denscheid Gx", "mbHx"}, ""},
        {std::string(10, 'a') + "é" + b, {std::string(10, 'a') + "x", "é" + std::string(9, 'b') + "x", "bbx"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        CStringArray fields;
        EXPECT_EQ(COVSqlLog::SpreadLogData(k.data, lengths, fields), k.rest);
        EXPECT_EQ(fields, k.fields);
    }
    // The writer took the lengths from the log component's fields.
    EXPECT_EQ(Log().GetLogDataLengths(), lengths);
}

// --- Write points -------------------------------------------------------------------------------

TEST_F(TxnLogTest, AWritePointWritesOneLogRowPerEntryWithTheEntrysFields) {
    COVSqlLog& log = Log();
    log.SetTable("O_DRAWING");
    log.SetRowId("1-D1");
    log.AddUpdateInfo("FILE_NAME", DTYPE_TEXT, "plan-b.dwg", "plan-a.dwg");
    log.AddUpdateInfo("MODIFICATION_NUM", DTYPE_INTEGER, "4", "3");
    log.AddUpdateInfo("LAST_UPD_BY", DTYPE_ID, "0-U7", "0-U1");
    ASSERT_EQ(log.SaveStatement(), 0);
    const std::string data = log.GetSavedLogData(0);
    ASSERT_EQ(data, "2*C110*CFILE_NAME2*N110*plan-b.dwg2*O110*plan-a.dwg");
    TakeCalls();

    // No transaction open: the entries are written at once as a final batch, whose last row
    // takes the parent row id.
    ASSERT_EQ(log.WriteSavedStatements(0), 0) << storetest::FirstMessage(log);
    const Calls calls = TakeCalls();
    ASSERT_EQ(Only(calls, "batch"), (Calls{"batch 1"}));
    const Calls writes = Only(calls, "write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].substr(0, writes[0].find(" [")),
              "write \n INSERT INTO ORV.O_TXN_LOG  (\n      ROW_ID,\n      CREATED,\n      CREATED_BY,\n"
              "      LAST_UPD,\n      LAST_UPD_BY,\n      MODIFICATION_NUM,\n      CONFLICT_ID,\n      ITEM,\n"
              "      OPERATION,\n      TXN_ROW_ID,\n      TXN_MOD_ID,\n      TXN_UPD_BY,\n      PARENT_ROW_ID,\n"
              "      NODE_NUM,\n      FILE_FLG,\n      LOG_DATA1,\n      LOG_DATA2,\n      LOG_DATA3,\n      LOG_DATA_LONG,\n"
              "      LOG_DATA_LONG_LEN)\nVALUES ( :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15,"
              " :16, :17, :18, :19, :20)\n");
    const CStringArray values = enginetest::WrittenValues(writes[0]);
    ASSERT_EQ(values.size(), 20u);
    EXPECT_EQ(values[0], "9-L1");  // the parent row id, drawn first
    EXPECT_EQ(values[2], "TESTER");
    EXPECT_EQ(values[7], "O_DRAWING");
    EXPECT_EQ(values[8], "U");
    EXPECT_EQ(values[9], "1-D1");
    EXPECT_EQ(values[10], "4");
    EXPECT_EQ(values[11], "0-U7");
    EXPECT_EQ(values[12], "9-L1");
    EXPECT_EQ(values[13], "9");
    EXPECT_EQ(values[14], "Y");  // O_DRAWING is a file table
    EXPECT_EQ(values[15] + values[16] + values[17], data.substr(0, 11) + "x" + data.substr(11, 11) + "x" +
                                                        data.substr(22, 11) + "x");
    EXPECT_EQ(values[18], data.substr(33));
    EXPECT_EQ(values[19], std::to_string(data.size() - 33));
    EXPECT_EQ(log.GetNumSavedStatements(), 0);
    EXPECT_EQ(log.GetParentRowId(), "");
}

TEST_F(TxnLogTest, InsideATransactionRowsWaitForTheCommitOrTheBufferSize) {
    m_session->Config()->m_maxTxnBufferSize = 3;
    COVSqlLog& log = Log();
    ASSERT_EQ(m_session->Model().BeginTransaction(log.GetSqlObj()), 0) << storetest::FirstMessage(m_session->Model());
    auto save = [&log](const char* rowId) { SaveNameChange(log, rowId); };
    save("1-P1");
    save("1-P2");
    TakeCalls();
    // Fewer entries than the buffer holds: only the write point moves.
    ASSERT_EQ(log.WriteSavedStatements(0), 0);
    EXPECT_TRUE(Only(TakeCalls(), "write").empty());
    EXPECT_EQ(log.GetNumSavedStatements(), 2);
    EXPECT_EQ(log.GetNumSavedSinceWritePoint(), 0);

    // A write that is rolled back takes only its own entries with it, also when they filled
    // the buffer.
    save("1-P3");
    log.EmptySavedStatements(0);
    EXPECT_EQ(log.GetNumSavedStatements(), 2);

    // The buffer is full: the rows are written before the commit, none with the parent row id
    // as its own, since the transaction goes on.
    save("1-P4");
    ASSERT_EQ(log.WriteSavedStatements(0), 0);
    Calls writes = Only(TakeCalls(), "write");
    ASSERT_EQ(writes.size(), 3u);
    const char* rowIds[] = {"1-P1", "1-P2", "1-P4"};
    for (size_t i = 0; i < writes.size(); ++i) {
        auto row = enginetest::InsertedRow(writes[i]);
        EXPECT_EQ(row["TXN_ROW_ID"], rowIds[i]);
        EXPECT_EQ(row["FILE_FLG"], "N");
        EXPECT_NE(row["ROW_ID"], "9-L1");
        EXPECT_EQ(row["PARENT_ROW_ID"], "9-L1");
    }
    EXPECT_EQ(log.GetNumSavedStatements(), 0);

    // The commit writes the rest as the final batch: its last row is the parent.
    save("1-P5");
    ASSERT_EQ(log.WriteSavedStatements(1), 0);
    writes = Only(TakeCalls(), "write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(enginetest::InsertedRow(writes[0])["ROW_ID"], enginetest::InsertedRow(writes[0])["PARENT_ROW_ID"]);
    // A write discards the parent row id with the entries: this batch has its own.
    EXPECT_EQ(enginetest::InsertedRow(writes[0])["PARENT_ROW_ID"], "9-L5");

    // A rollback of the session's transaction discards everything.
    save("1-P6");
    log.EmptySavedStatements(1);
    EXPECT_EQ(log.GetNumSavedStatements(), 0);
    EXPECT_EQ(m_session->Model().EndTransaction(1), 0);
}

// A change on another connection than the one of the session's transaction writes its own log
// rows at once, as a final batch with a parent of its own; the transaction's entries wait for
// its commit, and a failed change there takes only its own entries with it.
TEST_F(TxnLogTest, AChangeOutsideTheSessionsTransactionWritesOnlyItsOwnRows) {
    COVSqlLog& log = Log();
    COVModelPhysDef& model = m_session->Model();
    COVDbConn* other = nullptr;
    ASSERT_EQ(Def("Part").GetNewDbConn(&model, other), 0) << storetest::FirstMessage(Def("Part"));
    ASSERT_NE(other, log.GetSqlObj()->GetDbConn());
    ASSERT_EQ(model.BeginTransaction(log.GetSqlObj()), 0) << storetest::FirstMessage(model);
    auto save = [&log](const char* rowId) { SaveNameChange(log, rowId); };
    save("1-P1");
    ASSERT_EQ(log.WriteSavedStatements(0), 0);
    save("1-P2");
    TakeCalls();
    ASSERT_EQ(log.WriteSavedStatements(0, other), 0) << storetest::FirstMessage(log);
    Calls writes = Only(TakeCalls(), "write");
    ASSERT_EQ(writes.size(), 1u);
    auto row = enginetest::InsertedRow(writes[0]);
    EXPECT_EQ(row["TXN_ROW_ID"], "1-P2");
    EXPECT_EQ(row["ROW_ID"], row["PARENT_ROW_ID"]);
    const std::string ownParent = row["PARENT_ROW_ID"];
    EXPECT_EQ(log.GetNumSavedStatements(), 1);

    save("1-P3");
    log.EmptySavedStatements(0);
    EXPECT_EQ(log.GetNumSavedStatements(), 1);

    // The session's commit writes the rest on its connection.
    model.SetTrxLog(&log);
    const uint16_t committed = model.EndTransaction(0);
    model.SetTrxLog(nullptr);
    ASSERT_EQ(committed, 0) << storetest::FirstMessage(model);
    writes = Only(TakeCalls(), "write");
    ASSERT_EQ(writes.size(), 1u);
    row = enginetest::InsertedRow(writes[0]);
    EXPECT_EQ(row["TXN_ROW_ID"], "1-P1");
    EXPECT_NE(row["PARENT_ROW_ID"], ownParent);
    EXPECT_EQ(log.GetNumSavedStatements(), 0);
}

// A delete of every row is logged as a set-based statement's WHERE clause like every other: here
// the empty one.
TEST_F(TxnLogTest, ADeleteOfEveryRowIsLoggedWithAnEmptyWhereClause) {
    auto part = NewObj("Part");
    part->SetSqlLog(&Log());
    TakeCalls();
    ASSERT_EQ(part->DeleteAllRecords(), 0) << storetest::FirstMessage(*part);
    const Calls calls = TakeCalls();
    const Calls writes = Only(calls, "write");
    ASSERT_EQ(writes.size(), 2u) << ::testing::PrintToString(calls);
    EXPECT_EQ(writes[0], "write DELETE FROM ORV.O_PART ");
    auto row = enginetest::InsertedRow(writes[1]);
    EXPECT_EQ(row["ITEM"], "O_PART");
    EXPECT_EQ(row["OPERATION"], "E");
    EXPECT_EQ(row["LOG_DATA1"], "0*2*B0x");
    EXPECT_EQ(Only(calls, "finish"), (Calls{"finish commit"}));
}

TEST_F(TxnLogTest, InsideTheSessionsTransactionOnlyTheSessionCommits) {
    COVModelPhysDef& model = m_session->Model();
    EXPECT_EQ(model.EndTransaction(0), 27462);
    auto part = NewObj("Part");
    COVSqlField* name = nullptr;
    ASSERT_EQ(part->GetSqlField("Name", name), 0);
    ASSERT_EQ(model.BeginTransaction(part.get()), 0) << storetest::FirstMessage(model);
    EXPECT_EQ(model.BeginTransaction(part.get()), 27522);
    EXPECT_TRUE(model.IsTrxDbConn(&m_session->Conn()));
    COVCachedUpdArray list;
    auto insert = std::make_unique<COVCachedUpdDesc>(kCachedUpdInsert, "O_PART", "1-P1", 0);
    insert->AddValue(name, "NAME", DTYPE_TEXT, "", "Bolt");
    list.AddDesc(std::move(insert));
    TakeCalls();
    ASSERT_EQ(part->WriteCachedUpdArray(&list), 0) << storetest::FirstMessage(*part);
    const Calls calls = TakeCalls();
    EXPECT_EQ(Only(calls, "write").size(), 1u);
    EXPECT_TRUE(Only(calls, "finish").empty());
    ASSERT_EQ(model.EndTransaction(0), 0) << storetest::FirstMessage(model);
    EXPECT_EQ(Only(TakeCalls(), "commit"), (Calls{"commit"}));
    EXPECT_FALSE(model.IsTrxDbConn(&m_session->Conn()));
}

TEST_F(TxnLogTest, ManyEntriesAreWrittenInBatchesOfAtMostOneHundredAndOne) {
    COVSqlLog& log = Log();
    for (int i = 0; i < 150; ++i) {
        log.SetTable("O_PART");
        log.SetRowId("1-P" + std::to_string(i));
        log.AddUpdateInfo("NAME", DTYPE_TEXT, "new", "old");
        ASSERT_EQ(log.SaveStatement(), 0);
    }
    TakeCalls();
    ASSERT_EQ(log.WriteSavedStatements(1), 0) << storetest::FirstMessage(log);
    const Calls calls = TakeCalls();
    EXPECT_EQ(Only(calls, "batch"), (Calls{"batch 101", "batch 49"}));
    const Calls writes = Only(calls, "write");
    ASSERT_EQ(writes.size(), 150u);
    // One parent for the whole write; the last row is the parent itself.
    EXPECT_EQ(enginetest::InsertedRow(writes.front())["PARENT_ROW_ID"], "9-L1");
    EXPECT_EQ(enginetest::InsertedRow(writes.back())["ROW_ID"], "9-L1");
    EXPECT_EQ(enginetest::InsertedRow(writes.back())["TXN_ROW_ID"], "1-P149");
}

TEST_F(TxnLogTest, AFailedWriteOfLogRowsKeepsTheEntries) {
    COVSqlLog& log = Log();
    log.SetTable("O_PART");
    log.AddUpdateInfo("NAME", DTYPE_TEXT, "new", "old");
    ASSERT_EQ(log.SaveStatement(), 0);
    m_session->Script().FailCall("write", 27537);
    EXPECT_EQ(log.WriteSavedStatements(0), 27537);
    EXPECT_EQ(log.GetNumSavedStatements(), 1);
    m_session->Script().FailCall("write", 0);
    EXPECT_EQ(log.WriteSavedStatements(0), 0);
    EXPECT_EQ(log.GetNumSavedStatements(), 0);
}

// --- Cached updates -------------------------------------------------------------------------------

std::unique_ptr<COVCachedUpdDesc> Desc(uint16_t type, const char* table, const char* rowId,
                                       std::initializer_list<std::array<const char*, 3>> values = {}) {
    auto desc = std::make_unique<COVCachedUpdDesc>(type, table, rowId, 1);
    for (const auto& v : values) desc->AddValue(nullptr, v[0], DTYPE_TEXT, v[1], v[2]);
    return desc;
}

// Each request as "type table row column=old>new ...".
CStringArray Listed(const COVCachedUpdArray& list) {
    CStringArray out;
    COVCachedUpdDesc* desc = nullptr;
    int pos = 0;
    for (int more = list.EnumDescs(1, desc, pos); more; more = list.EnumDescs(0, desc, pos)) {
        std::string line = std::to_string(desc->m_nType) + " " + desc->m_strTable + " " + desc->m_strRowId;
        for (const auto& v : desc->m_arrValues) line += " " + v->m_strColumn + "=" + v->m_strOldValue + ">" + v->m_strNewValue;
        out.push_back(line);
    }
    return out;
}

TEST(CachedUpdArrayTest, RequestsOfOneRowMergeAndDeletesDropOnlyTheirRowsRequests) {
    struct Case {
        const char* name;
        std::vector<std::function<std::unique_ptr<COVCachedUpdDesc>()>> added;
        CStringArray listed;
    };
    const Case cases[] = {
        {"updates of one row merge, the later value wins",
         {[] { return Desc(1, "T", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(1, "T", "1-A", {{"NAME", "b", "c"}, {"CITY", "x", "y"}}); }},
         {"1 T 1-A NAME=a>c CITY=x>y"}},
        {"a column set back to where it started disappears",
         {[] { return Desc(1, "T", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(1, "T", "1-A", {{"NAME", "b", "a"}}); }},
         {"1 T 1-A"}},
        {"an update merges into the row's insert; set back to empty it leaves the INSERT",
         {[] { return Desc(2, "T", "1-A", {{"NAME", "", "n"}, {"CITY", "", "c"}}); },
          [] { return Desc(1, "T", "1-A", {{"CITY", "c", ""}}); }},
         {"2 T 1-A NAME=>n"}},
        {"another table or row does not merge",
         {[] { return Desc(1, "T", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(1, "U", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(1, "T", "1-B", {{"NAME", "a", "b"}}); }},
         {"1 T 1-A NAME=a>b", "1 U 1-A NAME=a>b", "1 T 1-B NAME=a>b"}},
        {"a denormalised update merges only into a denormalised update",
         {[] { return Desc(1, "T", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(5, "T", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(5, "T", "1-A", {{"NAME", "b", "c"}}); }},
         {"1 T 1-A NAME=a>b", "5 T 1-A NAME=a>c"}},
        {"a delete of a row never written drops everything, itself too",
         {[] { return Desc(2, "T", "1-A", {{"NAME", "", "n"}}); },
          [] { return Desc(1, "T", "1-A", {{"NAME", "n", "m"}}); },
          [] { return Desc(4, "T", "1-A"); },
          [] { return Desc(3, "T", "1-A"); }},
         {}},
        {"a delete drops the row's requests in its table only and is kept",
         {[] { return Desc(1, "T", "1-A", {{"NAME", "a", "b"}}); },
          [] { return Desc(2, "T_X", "1-A", {{"REGION", "", "r"}}); },
          [] { return Desc(1, "T", "1-B", {{"NAME", "a", "b"}}); },
          [] { return Desc(3, "T", "1-A"); }},
         {"2 T_X 1-A REGION=>r", "1 T 1-B NAME=a>b", "3 T 1-A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVCachedUpdArray list;
        for (const auto& make : c.added) EXPECT_EQ(list.AddDesc(make()), 0);
        EXPECT_EQ(Listed(list), c.listed);
    }
}

TEST_F(TxnLogTest, CachedUpdatesRunInBatchesOfAHundredWithOneCommit) {
    auto part = NewObj("Part");
    COVSqlField* name = nullptr;
    ASSERT_EQ(part->GetSqlField("Name", name), 0);
    auto fill = [&](COVCachedUpdArray& list, int count) {
        for (int i = 0; i < count; ++i) {
            auto desc = std::make_unique<COVCachedUpdDesc>(kCachedUpdInsert, "O_PART", "1-N" + std::to_string(i), 0);
            desc->AddValue(name, "NAME", DTYPE_TEXT, "", "part " + std::to_string(i));
            list.AddDesc(std::move(desc));
        }
    };
    struct Case {
        int count;
        Calls batches;
    };
    const Case cases[] = {
        {250, {"batch 100", "batch 100", "batch 50", "finish commit"}},
        // A last batch that came out full still ends with the finish step.
        {200, {"batch 100", "batch 100", "finish commit"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        COVCachedUpdArray list;
        fill(list, c.count);
        ASSERT_EQ(part->BeginCachedUpdates(&list), 0);
        EXPECT_EQ(part->BeginCachedUpdates(&list), OVMSG_CACHED_UPD_ON);
        TakeCalls();
        ASSERT_EQ(part->WriteCachedUpdArray(&list), 0) << storetest::FirstMessage(*part);
        const Calls calls = TakeCalls();
        Calls steps;
        for (const std::string& call : calls)
            if (call.rfind("batch", 0) == 0 || call.rfind("finish", 0) == 0) steps.push_back(call);
        EXPECT_EQ(steps, c.batches);
        EXPECT_EQ(static_cast<int>(Only(calls, "write").size()), c.count);
        EXPECT_EQ(list.GetNumDescs(), 0);
        part->EndCachedUpdates();
        EXPECT_FALSE(part->IsCachingUpdates());
    }

    // A failing statement rolls the whole replay back and keeps the requests.
    COVCachedUpdArray list;
    fill(list, 150);
    m_session->Script().FailCall("write", 27537);
    TakeCalls();
    EXPECT_EQ(part->WriteCachedUpdArray(&list), 27537);
    const Calls calls = TakeCalls();
    EXPECT_EQ(Only(calls, "finish"), (Calls{"finish rollback"}));
    EXPECT_EQ(list.GetNumDescs(), 150);
}

TEST_F(TxnLogTest, EachRequestIsRebuiltAsItsStatementAndLogged) {
    auto part = NewObj("Part");
    part->SetSqlLog(&Log());
    COVSqlField* name = nullptr;
    COVSqlField* made = nullptr;
    ASSERT_EQ(part->GetSqlField("Name", name), 0);
    ASSERT_EQ(part->GetSqlField("Made", made), 0);
    COVCachedUpdArray list;
    auto update = std::make_unique<COVCachedUpdDesc>(kCachedUpdUpdate, "O_PART", "1-P1", 6);
    update->AddValue(name, "NAME", DTYPE_TEXT, "Nut", "Bolt");
    update->AddValue(made, "MADE_DT", DTYPE_DATE, "03/01/2024", "03/01/2024");
    list.AddDesc(std::move(update));
    auto insert = std::make_unique<COVCachedUpdDesc>(kCachedUpdInsert, "O_PART", "1-P2", 0);
    insert->AddValue(nullptr, "ROW_ID", DTYPE_ID, "", "1-P2");
    insert->AddValue(name, "NAME", DTYPE_TEXT, "", "Washer");
    insert->AddValue(made, "MADE_DT", DTYPE_DATE, "", "");
    list.AddDesc(std::move(insert));
    auto remove = std::make_unique<COVCachedUpdDesc>(kCachedUpdDelete, "O_PART", "1-P3", 0);
    remove->AddValue(name, "NAME", DTYPE_TEXT, "Gear", "");
    list.AddDesc(std::move(remove));
    list.AddDesc(std::make_unique<COVCachedUpdDesc>(kCachedUpdLock, "O_PART", "1-P4", 2));
    auto binds = std::make_unique<COVBindVarArray>();
    binds->AddBindVar("1-P3", nullptr, ":1");
    list.AddDesc(std::make_unique<COVCachedUpdDesc>(kCachedUpdMultiDelete, "O_DRAWING", "WHERE PART_ID = :1",
                                                    std::move(binds)));
    auto clears = std::make_unique<COVBindVarArray>();
    clears->AddBindVar("1-P3", nullptr, ":1");
    list.AddDesc(std::make_unique<COVCachedUpdDesc>(kCachedUpdMultiUpdate, "O_DRAWING",
                                                    "SET PART_ID = NULL WHERE PART_ID = :1", std::move(clears)));
    auto copies = std::make_unique<COVCachedUpdDesc>(kCachedUpdDenorm, "O_DRAWING", "1-P1", 0);
    copies->AddValue(name, "PART_NAME", DTYPE_TEXT, "Nut", "Bolt");
    copies->m_strSql = "\n   WHERE\n      PART_ID = :2";
    list.AddDesc(std::move(copies));
    TakeCalls();
    ASSERT_EQ(part->WriteCachedUpdArray(&list), 0) << storetest::FirstMessage(*part);
    const Calls calls = TakeCalls();
    const Calls expected = {
        "batch 7",
        "write \nUPDATE ORV.O_PART SET\n      NAME = :1,\n      MADE_DT = :2\n   WHERE\n      ROW_ID = :3 AND "
        "MODIFICATION_NUM = :4\n [Bolt, 03/01/2024 00:00:00, 1-P1, 6]",
        "write \n INSERT INTO ORV.O_PART  (\n      ROW_ID,\n      NAME,\n      MADE_DT)\nVALUES ( :1, :2, :3)\n"
        " [1-P2, Washer, ]",
        "write DELETE FROM ORV.O_PART \nWHERE ROW_ID = :1\n [1-P3]",
        "write \nUPDATE  ORV.O_PART  SET MODIFICATION_NUM = MODIFICATION_NUM\n   WHERE ROW_ID =:1 AND "
        "MODIFICATION_NUM = :2 [1-P4, 2]",
        "write DELETE FROM ORV.O_DRAWING \nWHERE PART_ID = :1\n [1-P3]",
        "write \nUPDATE ORV.O_DRAWING \nSET PART_ID = NULL WHERE PART_ID = :1\n [1-P3]",
        // The row id is bound after the copied values, where the recorded WHERE text names it.
        "write \nUPDATE ORV.O_DRAWING SET\n      PART_NAME = :1\n   WHERE\n      PART_ID = :2 [Bolt, 1-P1]",
    };
    ASSERT_GE(calls.size(), expected.size() + 3);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
    // Then the log rows of the five logged requests, in the same transaction, and one commit.
    const Calls tail(calls.begin() + static_cast<long>(expected.size()), calls.end());
    ASSERT_EQ(tail.size(), 7u);
    EXPECT_EQ(tail[0], "batch 5");
    const char* operations[] = {"U", "I", "D", "E", "V"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tail[i + 1].find("write \n INSERT INTO ORV.O_TXN_LOG"), 0u);
        EXPECT_EQ(enginetest::InsertedRow(tail[i + 1])["OPERATION"], operations[i]);
    }
    EXPECT_EQ(tail[6], "finish commit");
    EXPECT_EQ(list.GetNumDescs(), 0);
    EXPECT_EQ(Log().GetNumSavedStatements(), 0);
}

TEST_F(TxnLogTest, AFailedReplayDropsItsLogEntries) {
    auto part = NewObj("Part");
    part->SetSqlLog(&Log());
    COVSqlField* name = nullptr;
    ASSERT_EQ(part->GetSqlField("Name", name), 0);
    COVCachedUpdArray list;
    for (const char* id : {"1-P1", "1-P2"}) {
        auto update = std::make_unique<COVCachedUpdDesc>(kCachedUpdUpdate, "O_PART", id, 1);
        update->AddValue(name, "NAME", DTYPE_TEXT, "a", "b");
        list.AddDesc(std::move(update));
    }
    // The second row was changed by someone else: no row matches its modification number.
    m_session->Script().SetWriteRows(0);
    EXPECT_EQ(part->WriteCachedUpdArray(&list), OVMSG_ROW_NOT_UPDATED);
    EXPECT_EQ(Only(TakeCalls(), "finish"), (Calls{"finish rollback"}));
    EXPECT_EQ(Log().GetNumSavedStatements(), 0);
    EXPECT_EQ(list.GetNumDescs(), 2);
}

TEST_F(TxnLogTest, WhileCollectingAQueryKeepsItsCursorUntilAReconnect) {
    std::string sql;
    {
        auto probe = NewObj("Part");
        ASSERT_EQ(probe->Execute(0, 0, 0), 0);
        sql = probe->GetSqlText();
    }
    m_session->Script().AddRows(sql, {{"1-P1"}, {"1-P2"}});
    auto part = NewObj("Part");
    COVCachedUpdArray list;
    ASSERT_EQ(part->BeginCachedUpdates(&list), 0);
    auto runAndCount = [&](int& rows) {
        ASSERT_EQ(part->Execute(0, 0, 0), 0) << storetest::FirstMessage(*part);
        int complete = 0;
        ASSERT_EQ(part->FillList(-1, complete), 0);
        rows = part->m_pDataList ? part->m_pDataList->GetNumRows() : -1;
        ASSERT_EQ(part->CacheSqlCursor(nullptr), 0);
    };
    int rows = 0;
    runAndCount(rows);
    EXPECT_EQ(rows, 2);
    // Read to its end, the cursor gave its statement to the connection and kept its rows here.
    ASSERT_EQ(part->m_mapCachedUpdCursors.size(), 1u);
    EXPECT_EQ(part->m_mapCachedUpdCursors.begin()->second->m_bDataOnly, 1);
    COVSqlCursor* statement = nullptr;
    ASSERT_EQ(m_session->Conn().GetSqlCursor(sql, statement), 1);
    EXPECT_EQ(statement->m_bDataOnly, 0);
    ASSERT_EQ(m_session->Conn().CacheSqlCursor(statement), 0);
    TakeCalls();
    // The same statement and bind values: the kept cursor with its rows, nothing runs.
    runAndCount(rows);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(Only(TakeCalls(), "execute").empty());
    // After a reconnect the kept cursor is of the old connection: the query runs again.
    ASSERT_EQ(m_session->Conn().ReConnect(), 0);
    runAndCount(rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Only(TakeCalls(), "execute").size(), 1u);
    // The end of collecting gives the kept cursors back to the connection.
    EXPECT_EQ(part->m_mapCachedUpdCursors.size(), 1u);
    part->EndCachedUpdates();
    EXPECT_TRUE(part->m_mapCachedUpdCursors.empty());
}

// --- Release -----------------------------------------------------------------------------------

TEST_F(TxnLogTest, AReleasedSqlObjectComesBackFromThePoolClean) {
    COVSqlObj* obj = m_session->NewSqlObj(Def("Part"));
    ASSERT_NE(obj, nullptr);
    COVCachedUpdArray list;
    ASSERT_EQ(obj->BeginCachedUpdates(&list), 0);
    ASSERT_EQ(obj->SetSearchSpec("[Name] = 'Bolt'"), 0);
    ASSERT_EQ(obj->SetSortSpec("Name (DESC)"), 0);
    ASSERT_EQ(obj->SetNamedSearch("Mine", "[Name] LIKE 'B*'", 0), 0);
    ASSERT_EQ(obj->SetNamedSearch(OVSTR_SQLOBJ_BCDEF_SEARCH, "[Name] IS NOT NULL", 1), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << storetest::FirstMessage(*obj);
    obj->Release();
    EXPECT_EQ(COVDataMgrState::GetState()->GetNumPooled("Part"), 1u);
    // In the pool it keeps nothing of the session, which may end before the object is used again.
    EXPECT_EQ(obj->GetModel(), nullptr);
    EXPECT_EQ(obj->GetDbConn(), nullptr);

    COVSqlObj* again = nullptr;
    uint16_t status = 1;
    ASSERT_EQ(COVDataMgrState::GetState()->TakePooledSqlObj("Part", again, &m_session->Model(), status), 1);
    SqlObjPtr owned(again);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(again, obj);
    EXPECT_EQ(again->GetModel(), &m_session->Model());
    EXPECT_EQ(again->GetDbConn(), &m_session->Conn());
    EXPECT_FALSE(again->IsCachingUpdates());
    EXPECT_EQ(again->GetCachedUpdArray(), nullptr);
    EXPECT_EQ(again->IsExecuted(), 0);
    EXPECT_EQ(again->GetCursor(), nullptr);
    std::string text;
    ASSERT_EQ(again->GetSearchSpec(text), 0);
    EXPECT_EQ(text, "");
    again->GetSortSpec(text);
    EXPECT_EQ(text, "");
    again->GetNamedSearch("Mine", text);
    EXPECT_EQ(text, "");
    // The object's standing named search stays.
    again->GetNamedSearch(again->GetLocalString(OVSTR_SQLOBJ_BCDEF_SEARCH), text);
    EXPECT_NE(text, "");
}

// A write left pending (a delete without commit) goes with the use: the next user of the pooled
// object may change and delete its rows.
TEST_F(TxnLogTest, AReleasedSqlObjectForgetsAPendingWrite) {
    COVSqlObj* obj = m_session->NewSqlObj(Def("Part"));
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << storetest::FirstMessage(*obj);
    m_session->Script().AddRows(obj->GetSqlText(), {{"1-P1"}, {"1-P2"}});
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << storetest::FirstMessage(*obj);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0) << storetest::FirstMessage(*obj);
    ASSERT_EQ(obj->DeleteRecord(&record, 0), 0) << storetest::FirstMessage(*obj);
    ASSERT_EQ(obj->GetPendingWrite(), 2);
    obj->Release();

    COVSqlObj* again = nullptr;
    uint16_t status = 1;
    ASSERT_EQ(COVDataMgrState::GetState()->TakePooledSqlObj("Part", again, &m_session->Model(), status), 1);
    SqlObjPtr owned(again);
    ASSERT_EQ(again, obj);
    EXPECT_EQ(again->GetPendingWrite(), 0);
    ASSERT_EQ(again->Execute(0, 0, 0), 0) << storetest::FirstMessage(*again);
    COVRecord row;
    ASSERT_EQ(again->Home(&row), 0) << storetest::FirstMessage(*again);
    EXPECT_EQ(again->UpdateRecord(&row), 0) << storetest::FirstMessage(*again);
    ASSERT_EQ(again->UndoRecord(), 0);
    EXPECT_EQ(again->DeleteRecord(&row, 1), 0) << storetest::FirstMessage(*again);
}

}  // namespace
