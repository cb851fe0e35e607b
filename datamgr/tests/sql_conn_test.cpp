// Connections and cursors of the engine's base classes, run on the recording test connector: the
// calls the engine makes, the statement and data-set caches, the reconnect generation, dirty
// reads and transactions.
#include "datamgr/sql/db_conn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/engine_test_util.h"

namespace {

using enginetest::Session;

const char* const kSelect = "SELECT T1.NAME FROM SALES.OV_ACCOUNT T1 WHERE T1.NAME LIKE :1";

class ConnTest : public ::testing::Test {
protected:
    // A session whose data source caches at most maxCursors statements and maxDataSets data
    // sets, and an SQL object of a component that does not allow dirty reads.
    void Start(int maxCursors, int maxDataSets, int dirtyReads = 0) {
        m_session = std::make_unique<Session>("MaxCachedCursors = " + std::to_string(maxCursors) +
                                              "\nMaxCachedDataSets = " + std::to_string(maxDataSets) + "\n");
        m_def = enginetest::BusComp("Account", "OV_ACCOUNT", {{"Name", "NAME"}});
        m_def->m_bDirtyReads = dirtyReads;
        m_obj = m_session->NewSqlObj(*m_def);
        ASSERT_NE(m_obj, nullptr);
        ASSERT_EQ(m_obj->GetDbConn(), &m_session->Conn());
        Script().AddRows(kSelect, {{"Alpha"}, {"Aloe"}});
        Script().TakeCalls();
    }
    void TearDown() override {
        delete m_obj;
        m_obj = nullptr;
        m_session.reset();
    }
    RecConnScript& Script() { return m_session->Script(); }
    COVDbConn& Conn() { return m_session->Conn(); }

    // A new, prepared cursor for sql.
    COVSqlCursor* NewCursor(const std::string& sql) {
        COVSqlCursor* cursor = nullptr;
        m_obj->CreateSqlCursor(sql.c_str(), cursor);
        EXPECT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->Prepare(), 0);
        return cursor;
    }
    // Executes with one bind value and fetches every row into the row cache.
    static void RunToEnd(COVSqlCursor& cursor, const std::string& bind) {
        COVBindVarArray binds;
        binds.AddBindVar(bind, nullptr, ":1");
        ASSERT_EQ(cursor.Execute(&binds), 0);
        while (cursor.NextRecord() == 1) {
            cursor.GetDataList()->AppendRow(1);
            cursor.GetDataList()->SetDataValue(0, cursor.GetColValue(0));
        }
    }
    // A cursor of sql as the statement cache gets it (executed, fetched to the end).
    COVSqlCursor* FetchedCursor(const std::string& sql) {
        COVSqlCursor* cursor = NewCursor(sql);
        RunToEnd(*cursor, "A%");
        return cursor;
    }

    std::unique_ptr<Session> m_session;
    std::unique_ptr<COVSqlBCDef> m_def;
    COVSqlObj* m_obj = nullptr;
};

TEST_F(ConnTest, ACachedStatementIsExecutedAgainWithoutAPrepare) {
    Start(2, 0);
    const std::string s = kSelect;
    COVSqlCursor* cursor = FetchedCursor(s);
    ASSERT_EQ(Conn().CacheSqlCursor(cursor), 0);
    COVSqlCursor* again = nullptr;
    ASSERT_EQ(Conn().GetSqlCursor(s, again), 1);
    EXPECT_EQ(again, cursor);
    EXPECT_EQ(again->m_strSql, s);
    EXPECT_EQ(again->GetDataList()->GetNumRows(), 0);  // the statement cache keeps no rows
    again->SetSqlObj(m_obj);
    RunToEnd(*again, "B%");
    delete again;
    const CStringArray want = {
        "create cursor " + s,
        "prepare " + s,
        "dirty reads off",
        "execute " + s + " [A%]",
        "fetch " + s + " -> 1",
        "fetch " + s + " -> 1",
        "fetch " + s + " -> 0",
        "dirty reads on",  // the end of the data closes the cursor
        "close " + s,
        "close " + s,      // given to the statement cache
        "dirty reads off",
        "execute " + s + " [B%]",
        "fetch " + s + " -> 1",
        "fetch " + s + " -> 1",
        "fetch " + s + " -> 0",
        "dirty reads on",
        "close " + s,
        "delete cursor " + s,
    };
    EXPECT_EQ(Script().TakeCalls(), want);
}

TEST_F(ConnTest, AnUncachedStatementIsPreparedAgain) {
    Start(0, 0, 1);  // no statement cache; the component allows dirty reads
    const std::string s = kSelect;
    ASSERT_EQ(Conn().CacheSqlCursor(FetchedCursor(s)), 0);
    COVSqlCursor* again = nullptr;
    EXPECT_EQ(Conn().GetSqlCursor(s, again), 0);
    delete FetchedCursor(s);
    const CStringArray once = {
        "create cursor " + s,
        "prepare " + s,
        "execute " + s + " [A%]",
        "fetch " + s + " -> 1",
        "fetch " + s + " -> 1",
        "fetch " + s + " -> 0",
        "close " + s,
    };
    CStringArray want = once;
    want.push_back("close " + s);
    want.push_back("delete cursor " + s);
    want.insert(want.end(), once.begin(), once.end());
    want.push_back("delete cursor " + s);
    EXPECT_EQ(Script().TakeCalls(), want);
}

TEST_F(ConnTest, TheStatementCacheKeepsTheMostRecentlyCached) {
    struct Case {
        const char* what;
        int max;
        std::vector<const char*> offered;  // statement texts, in the order they are cached
        std::vector<const char*> kept;     // found again afterwards
        std::vector<const char*> deleted;  // cursors deleted while caching, in order
    };
    const Case cases[] = {
        {"MaxCachedCursors 0 deletes every cursor", 0, {"A", "B"}, {}, {"A", "B"}},
        {"two fit", 2, {"A", "B"}, {"A", "B"}, {}},
        {"a third evicts the one cached first", 2, {"A", "B", "C"}, {"B", "C"}, {"A"}},
        {"the same text replaces its entry", 2, {"A", "A"}, {"A"}, {"A"}},
        // Full when offered: the entry of the same text goes, and so does the least recently
        // cached of the others, leaving one below the maximum.
        {"the same text in a full cache", 2, {"A", "B", "B"}, {"B"}, {"B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.max, 0);
        for (const char* sql : c.offered) {
            COVSqlCursor* cursor = nullptr;
            m_obj->CreateSqlCursor(sql, cursor);
            ASSERT_EQ(Conn().CacheSqlCursor(cursor), 0);
        }
        CStringArray deleted;
        for (const std::string& call : Script().TakeCalls())
            if (call.rfind("delete cursor ", 0) == 0) deleted.push_back(call.substr(14));
        EXPECT_EQ(deleted, CStringArray(c.deleted.begin(), c.deleted.end()));
        EXPECT_EQ(Conn().GetNumCachedCursors(), static_cast<int>(c.kept.size()));
        for (const char* sql : c.kept) {
            COVSqlCursor* found = nullptr;
            EXPECT_EQ(Conn().GetSqlCursor(sql, found), 1) << sql;
            delete found;
        }
        TearDown();
    }
}

TEST_F(ConnTest, DataSetsAreKeptByStatementBindValuesAndFillMode) {
    Start(4, 4);
    // Each cursor carries its key's bind values as its one row.
    auto offer = [&](const std::string& sql, const CStringArray& values, int fillMode) {
        COVSqlCursor* cursor = nullptr;
        m_obj->CreateSqlCursor(sql.c_str(), cursor);
        cursor->m_bDataOnly = 1;
        cursor->m_nFillMode = fillMode;
        cursor->GetDataList()->AppendRow(0);
        for (size_t i = 0; i < values.size(); ++i) cursor->GetDataList()->SetDataValue(static_cast<int>(i), values[i]);
        COVBindVarArray binds;
        for (const std::string& v : values) binds.AddBindVar(v, nullptr, "?");
        EXPECT_EQ(Conn().CacheDataSqlCursor(cursor, &binds), 0);
    };
    offer("S", {"ab", "c"}, 1);
    offer("S", {"x"}, 1);
    offer("S", {"x"}, 2);  // reverse fill: a third key
    EXPECT_EQ(Conn().GetNumCachedDataSets(), 3);

    struct Case { const char* what; const char* sql; CStringArray binds; uint16_t fillMode; const char* row; };
    const Case cases[] = {
        {"values split elsewhere are another key", "S", {"a", "bc"}, 1, nullptr},
        {"joined values are another key", "S", {"abc"}, 1, nullptr},
        {"the values of the key", "S", {"ab", "c"}, 1, "ab|c"},
        {"forward fill", "S", {"x"}, 1, "x"},
        {"reverse fill only in reverse fill", "S", {"x"}, 2, "x"},
        {"taken entries are gone", "S", {"x"}, 2, nullptr},
        {"another statement", "S2", {"x"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBindVarArray binds;
        for (const std::string& v : c.binds) binds.AddBindVar(v, nullptr, "?");
        COVSqlCursor* found = nullptr;
        EXPECT_EQ(Conn().GetDataSqlCursor(c.sql, &binds, c.fillMode, found), c.row ? 1 : 0);
        if (found && c.row) {
            std::string first, second;
            found->GetDataList()->SetCurrentRowIndex(0);
            found->GetDataList()->GetDataValue(0, first);
            found->GetDataList()->GetDataValue(1, second);
            EXPECT_EQ(second.empty() ? first : first + "|" + second, c.row);
        }
        delete found;
    }

    // Keys are unambiguous whatever the texts hold.
    struct KeyCase { CStringArray a; CStringArray b; };
    const KeyCase keys[] = {
        {{"ab", "c"}, {"a", "bc"}}, {{"a:", "b"}, {"a", ":b"}}, {{"1:a"}, {"1", "a"}}, {{""}, {}}, {{";"}, {}},
    };
    for (const KeyCase& k : keys) {
        COVBindVarArray a, b;
        for (const std::string& v : k.a) a.AddBindVar(v, nullptr, "?");
        for (const std::string& v : k.b) b.AddBindVar(v, nullptr, "?");
        EXPECT_NE(COVDbConn::DataSetKey("S", &a, 1), COVDbConn::DataSetKey("S", &b, 1));
    }
    EXPECT_NE(COVDbConn::DataSetKey("S", nullptr, 2), COVDbConn::DataSetKey("S;", nullptr, 1));
    EXPECT_EQ(COVDbConn::DataSetKey("S", nullptr, 2).back(), ';');
}

TEST_F(ConnTest, AFetchedStatementIsSplitIntoItsRowsAndItsStatement) {
    Start(2, 2);
    const std::string s = kSelect;
    COVBindVarArray binds;
    binds.AddBindVar("A%", nullptr, ":1");
    COVSqlCursor* cursor = FetchedCursor(s);
    Script().TakeCalls();
    ASSERT_EQ(Conn().CacheDataSqlCursor(cursor, &binds), 0);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"create cursor " + s, "close " + s}));
    EXPECT_EQ(Conn().GetNumCachedCursors(), 1);
    EXPECT_EQ(Conn().GetNumCachedDataSets(), 1);

    COVSqlCursor* rows = nullptr;
    ASSERT_EQ(Conn().GetDataSqlCursor(s, &binds, 1, rows), 1);
    EXPECT_NE(rows, cursor);
    EXPECT_EQ(rows->m_bDataOnly, 1);
    EXPECT_EQ(rows->m_bEndOfData, 1);
    EXPECT_EQ(rows->GetDataList()->GetNumRows(), 2);
    COVSqlCursor* statement = nullptr;
    ASSERT_EQ(Conn().GetSqlCursor(s, statement), 1);
    EXPECT_EQ(statement, cursor);
    EXPECT_EQ(statement->GetDataList()->GetNumRows(), 0);

    // Edited rows are never kept as a data set; the statement still is.
    statement->SetSqlObj(m_obj);
    RunToEnd(*statement, "A%");
    statement->m_bDataChanged = 1;
    delete rows;
    Script().TakeCalls();
    ASSERT_EQ(Conn().CacheDataSqlCursor(statement, &binds), 0);
    EXPECT_EQ(Conn().GetNumCachedDataSets(), 0);
    EXPECT_EQ(Conn().GetNumCachedCursors(), 1);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"create cursor " + s, "close " + s, "delete cursor " + s}));

    // Clearing a table's data sets leaves the others.
    auto keep = [&](const char* sql, const char* table) {
        COVSqlCursor* c = nullptr;
        m_obj->CreateSqlCursor(sql, c);
        c->m_bDataOnly = 1;
        c->m_strBaseTable = table;
        ASSERT_EQ(Conn().CacheDataSqlCursor(c, nullptr), 0);
    };
    keep("S1", "OV_ACCOUNT");
    keep("S2", "OV_CONTACT");
    Conn().ClearDataSqlCursor("OV_ACCOUNT");
    COVSqlCursor* left = nullptr;
    EXPECT_EQ(Conn().GetDataSqlCursor("S1", nullptr, 1, left), 0);
    EXPECT_EQ(Conn().GetDataSqlCursor("S2", nullptr, 1, left), 1);
    delete left;
}

TEST_F(ConnTest, AReconnectRetiresEveryCursorMadeBefore) {
    Start(4, 4);
    auto make = [&](const char* sql) {
        COVSqlCursor* c = nullptr;
        m_obj->CreateSqlCursor(sql, c);
        return c;
    };
    ASSERT_EQ(Conn().CacheSqlCursor(make("A")), 0);
    COVSqlCursor* data = make("D");
    data->m_bDataOnly = 1;
    ASSERT_EQ(Conn().CacheDataSqlCursor(data, nullptr), 0);
    COVSqlCursor* held = make("H");  // made before, given back after
    const int before = Conn().GetGeneration();
    ASSERT_EQ(Conn().ReConnect(), 0);
    EXPECT_EQ(Conn().GetGeneration(), before + 1);
    Script().TakeCalls();

    COVSqlCursor* found = nullptr;
    EXPECT_EQ(Conn().GetSqlCursor("A", found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(Conn().GetDataSqlCursor("D", nullptr, 1, found), 0);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"delete cursor A", "delete cursor D"}));  // deleted when met
    EXPECT_EQ(Conn().CacheSqlCursor(held), 0);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"delete cursor H"}));  // never closed, never kept
    EXPECT_EQ(Conn().GetNumCachedCursors(), 0);
    ASSERT_EQ(Conn().CacheSqlCursor(make("N")), 0);  // a cursor of the new generation is kept
    EXPECT_EQ(Conn().GetNumCachedCursors(), 1);
}

TEST_F(ConnTest, DirtyReadsAreSwitchedOnceForNestedUsers) {
    Start(0, 0);
    struct Step { int on; uint16_t status; const char* call; int count; };
    const Step steps[] = {
        {1, 0, nullptr, 0},             // nothing to give back
        {0, 0, "dirty reads off", 1},
        {0, 0, nullptr, 2},             // already off
        {1, 0, nullptr, 1},
        {1, 0, "dirty reads on", 0},
        {1, 0, nullptr, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Conn().SetDirtyReads(s.on), s.status);
        const CStringArray calls = Script().TakeCalls();
        EXPECT_EQ(calls, s.call ? CStringArray{s.call} : CStringArray{});
        EXPECT_EQ(Conn().GetDirtyReadsOffCount(), s.count);
    }
    // A switch the connector refuses counts no user, so the next one tries again.
    Script().FailCall("dirty", 27560);
    EXPECT_EQ(Conn().SetDirtyReads(0), 27560);
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 0);
    Script().FailCall("dirty", 0);
    EXPECT_EQ(Conn().SetDirtyReads(0), 0);
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 1);
    Script().TakeCalls();
    // An executing cursor holds committed reads until it is closed, or deleted.
    COVSqlCursor* cursor = NewCursor(kSelect);
    RunToEnd(*cursor, "A%");
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 1);
    COVBindVarArray binds;
    ASSERT_EQ(cursor->Execute(&binds), 0);
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 2);
    ASSERT_EQ(cursor->Execute(&binds), 0);  // executed again while open: still one hold
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 2);
    delete cursor;
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 1);
}

TEST_F(ConnTest, TransactionsRollBackWhenTheEndFails) {
    Start(0, 0);
    struct Case { const char* what; const char* failing; int rollback; uint16_t status; CStringArray calls; };
    const Case cases[] = {
        {"commit", nullptr, 0, 0, {"dirty reads off", "begin", "dirty reads on", "commit"}},
        {"roll back", nullptr, 1, 0, {"dirty reads off", "begin", "dirty reads on", "rollback"}},
        {"a failed commit is rolled back", "commit", 0, 27561,
         {"dirty reads off", "begin", "dirty reads on", "commit", "rollback"}},
        {"a failed switch back rolls back too", "dirty", 0, 27561,
         {"dirty reads off", "begin", "dirty reads on", "rollback"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script().TakeCalls();
        ASSERT_EQ(Conn().BeginTransaction(), 0);
        if (c.failing) Script().FailCall(c.failing, 27561);
        EXPECT_EQ(Conn().EndTransaction(c.rollback), c.status);
        if (c.failing) Script().FailCall(c.failing, 0);
        EXPECT_EQ(Script().TakeCalls(), c.calls);
        EXPECT_EQ(Conn().GetErrorCode(), c.status);  // the failure, not the rollback's outcome
        if (Conn().GetDirtyReadsOffCount()) {
            EXPECT_EQ(Conn().SetDirtyReads(1), 0);
        }
        Conn().ClearErrorMsg();
    }
    // A begin the connector refuses gives the committed reads back.
    Script().FailCall("begin", 27562);
    EXPECT_EQ(Conn().BeginTransaction(), 27562);
    EXPECT_EQ(Conn().GetDirtyReadsOffCount(), 0);
    EXPECT_EQ(Conn().GetErrorCode(), 27562);
}

TEST_F(ConnTest, AWriteThatMustChangeARowAndChangesNoneFails) {
    Start(0, 0);
    COVSqlStmtArray batch;
    auto binds = std::make_unique<COVBindVarArray>();
    binds->AddBindVar("7", nullptr, ":1");
    batch.AddSqlStmt("UPDATE A", std::move(binds), "OV_A", 1);
    batch.AddSqlStmt("UPDATE B", nullptr, "OV_B", 0);
    EXPECT_EQ(m_obj->WriteRecordArray(batch), 0);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"write UPDATE A [7]", "write UPDATE B"}));

    Script().SetWriteRows(0);
    EXPECT_EQ(m_obj->WriteRecordArray(batch), OVMSG_ROW_NOT_UPDATED);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"write UPDATE A [7]"}));  // stops there

    Script().SetWriteRows(1);
    Script().FailCall("write", 27346);
    EXPECT_EQ(m_obj->WriteRecordArray(batch), 27346);
    EXPECT_EQ(Script().TakeCalls(), (CStringArray{"write UPDATE A [7]"}));
    EXPECT_NE(storetest::FirstMessage(*m_obj).find("recording connector"), std::string::npos);
    COVSqlStmtArray empty;
    EXPECT_EQ(m_obj->WriteRecordArray(empty), 0);
}

}  // namespace
