// Execute of the SQL object on the recording connector: which calls reach the connector when the
// statement is rebuilt, run again, kept or taken from a cache, after a reconnect and a lost
// connection; fill, forward-only and no-query modes; the trace; the row-cache entries.
#include "datamgr/sql/sql_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

// A status the recording connector is told to fail with.
constexpr uint16_t kRefused = 27390;

class ExecuteTest : public sqlobjtest::SqlObjTest {
protected:
    // The statement an object of "Order" builds after prepare, from a scratch object.
    std::string StatementOf(const std::function<void(COVSqlObj&)>& prepare = {}) {
        SqlObjPtr scratch = NewObj("Order");
        if (prepare) prepare(*scratch);
        EXPECT_EQ(scratch->Execute(1, 0, 0), 0) << FirstMessageText(*scratch);
        std::string sql = scratch->GetSqlText();
        scratch.reset();
        Script().TakeCalls();
        return sql;
    }
    // The calls since the last take, each with the statement text replaced by S.
    CStringArray Calls(const std::string& sql) {
        CStringArray calls = Script().TakeCalls();
        for (std::string& call : calls)
            for (size_t at = call.find(sql); at != std::string::npos; at = call.find(sql, at + 1))
                call.replace(at, sql.size(), "S");
        return calls;
    }
    static std::vector<RecConnScript::Row> Rows(std::initializer_list<const char*> ids) {
        std::vector<RecConnScript::Row> rows;
        for (const char* id : ids) rows.push_back({id});
        return rows;
    }
};

TEST_F(ExecuteTest, ANewParentValueRunsTheSameStatementAgain) {
    auto link = [](COVSqlObj& obj) { obj.SetLinkSpec("Account/Order", "1-A", nullptr, 0); };
    const std::string sql = StatementOf(link);
    SqlObjPtr obj = NewObj("Order");
    link(*obj);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    EXPECT_EQ(Calls(sql), (CStringArray{"create cursor S", "prepare S", "execute S [1-A]"}));
    ASSERT_EQ(obj->SetLinkSpec("Account/Order", "1-B", nullptr, 0), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    EXPECT_EQ(obj->GetSqlText(), sql);
    EXPECT_EQ(Calls(sql), (CStringArray{"close S", "execute S [1-B]"}));
    // Another link changes the statement: it is built and prepared anew.
    ASSERT_EQ(obj->SetLinkSpec("Contact/Order", "1-C", nullptr, 0), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    EXPECT_NE(obj->GetSqlText(), sql);
    const CStringArray calls = Calls(obj->GetSqlText());
    EXPECT_EQ(calls.back(), "execute S [1-C]");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "prepare S"), calls.end());
}

TEST_F(ExecuteTest, ACachedDataSetIsNotExecutedAgain) {
    COVSqlBCDef& def = Def("Order");
    def.m_bCacheCursors = 1;
    const std::string sql = StatementOf();
    Script().AddRows(sql, Rows({"1-A", "1-B"}));
    SqlObjPtr first = NewObj("Order");
    ASSERT_EQ(first->Execute(0, 0, 0), 0);
    EXPECT_EQ(Calls(sql), (CStringArray{"create cursor S", "prepare S", "execute S"}));
    // Unchanged, the same object keeps its rows.
    ASSERT_EQ(first->Execute(0, 0, 0), 0);
    EXPECT_TRUE(Calls(sql).empty());
    first.reset();
    // Another object of the component finds the data set: nothing is prepared or executed.
    SqlObjPtr second = NewObj("Order");
    ASSERT_EQ(second->Execute(0, 0, 0), 0);
    EXPECT_TRUE(Calls(sql).empty());
    int complete = 0;
    ASSERT_EQ(second->FillList(-1, complete), 0);
    EXPECT_EQ(second->m_pDataList->GetNumRows(), 2);
    Script().TakeCalls();
    // Forward-only reads from a cursor of its own: the statement runs again.
    ASSERT_EQ(second->Execute(0, 1, 0), 0);
    const CStringArray calls = Calls(sql);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "execute S"), 1);
    def.m_bCacheCursors = 0;
}

// A component whose rows are kept keeps only a result that ran and still holds every row: a
// no-query execution runs nothing, and one after a fetch lets the fetched rows go. The next
// execution runs the statement, and the data set the connection then keeps holds every row.
TEST_F(ExecuteTest, ACachedComponentKeepsOnlyAResultThatRanWithAllItsRows) {
    COVSqlBCDef& def = Def("Order");
    def.m_bCacheCursors = 1;
    const std::string sql = StatementOf();
    Script().AddRows(sql, Rows({"1-A", "1-B"}));
    auto ids = [](COVSqlObj& obj) {
        std::string walked;
        for (uint16_t status = obj.Home(nullptr); !status; status = obj.NextRecord(nullptr)) {
            std::string id;
            EXPECT_EQ(obj.FieldValue(nullptr, "Id", id), 0);
            walked += (walked.empty() ? "" : " ") + id;
        }
        return walked;
    };
    enum Before { kNothing, kFetched, kStatementCached };
    struct Case {
        const char* about;
        Before before;
    };
    const Case cases[] = {{"no query, then a query", kNothing},
                          {"a query and a fetch, no query, a query", kFetched},
                          {"the statement's cursor from the connection, no query, a query", kStatementCached}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        Conn().ClearDataSqlCursor("");
        if (c.before == kStatementCached) {
            // An object that keeps no rows gives its executed cursor to the statement cache.
            def.m_bCacheCursors = 0;
            SqlObjPtr plain = NewObj("Order");
            ASSERT_EQ(plain->Execute(0, 0, 0), 0);
            ASSERT_EQ(plain->Home(nullptr), 0);
            plain.reset();
            def.m_bCacheCursors = 1;
            ASSERT_EQ(Conn().GetNumCachedCursors(), 1);
        }
        SqlObjPtr obj = NewObj("Order");
        if (c.before == kFetched) {
            ASSERT_EQ(obj->Execute(0, 0, 0), 0);
            ASSERT_EQ(obj->Home(nullptr), 0);
        }
        ASSERT_EQ(obj->Execute(1, 0, 0), 0);
        Script().TakeCalls();
        ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        const CStringArray calls = Calls(sql);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "execute S"), 1);
        EXPECT_EQ(ids(*obj), "1-A 1-B");
        obj.reset();
        for (int other = 0; other < 2; ++other) {
            SqlObjPtr next = NewObj("Order");
            ASSERT_EQ(next->Execute(0, 0, 0), 0) << FirstMessageText(*next);
            EXPECT_EQ(ids(*next), "1-A 1-B") << other;
        }
    }
    def.m_bCacheCursors = 0;
}

// The data set is kept under the fill mode its rows were fetched in, whoever made the cursor: a
// forward sort that reads as the reversed sort of another runs that one's statement cursor, and
// the reverse fill finds its own rows again, in its order.
TEST_F(ExecuteTest, ADataSetIsKeptUnderTheFillModeItsRowsWereFetchedIn) {
    COVSqlBCDef& def = Def("Order");
    def.m_bCacheCursors = 1;
    auto descending = [](COVSqlObj& obj) { ASSERT_EQ(obj.SetSortSpec("Name (DESC), Ordered"), 0); };
    auto reversed = [](COVSqlObj& obj) { ASSERT_EQ(obj.SetFillMode(2), 0); };
    const std::string sql = StatementOf(reversed);
    ASSERT_EQ(StatementOf(descending), sql);
    // The statement answers the rows from the end of the definition's order.
    Script().AddRows(sql, Rows({"1-C", "1-B", "1-A"}));
    // An object readied by prepare, executed and filled to the end, then given back: its fill
    // mode and the first id of its list.
    auto run = [&](const std::function<void(COVSqlObj&)>& prepare) {
        SqlObjPtr obj = NewObj("Order");
        prepare(*obj);
        EXPECT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        int complete = 0;
        EXPECT_EQ(obj->FillList(-1, complete), 0) << FirstMessageText(*obj);
        std::string first;
        EXPECT_EQ(obj->Home(nullptr), 0);
        EXPECT_EQ(obj->FieldValue(nullptr, "Id", first), 0);
        return std::to_string(obj->GetFillMode()) + " " + first;
    };
    // Reverse fill: the list holds the rows in the definition's order. Given back complete, its
    // rows go to the data sets and its statement cursor to the statement cache.
    EXPECT_EQ(run(reversed), "2 1-A");
    // The descending sort in forward fill runs that statement cursor; the reverse fill then
    // finds its own data set.
    EXPECT_EQ(run(descending), "1 1-C");
    EXPECT_EQ(run(reversed), "2 1-A");
    def.m_bCacheCursors = 0;
}

TEST_F(ExecuteTest, AReconnectDiscardsTheCursorsOfTheOldConnection) {
    const std::string sql = StatementOf();
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    Script().TakeCalls();
    ASSERT_EQ(Conn().ReConnect(), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    EXPECT_EQ(Calls(sql),
              (CStringArray{"reconnect", "delete cursor S", "create cursor S", "prepare S", "execute S"}));
}

TEST_F(ExecuteTest, ALostConnectionIsRetriedExactlyOnce) {
    const std::string sql = StatementOf();
    for (int supported : {1, 0}) {
        SCOPED_TRACE(supported);
        Script().SetReconnectSupported(supported);
        Script().LoseConnectionOn("execute", kRefused);
        SqlObjPtr obj = NewObj("Order");
        EXPECT_EQ(obj->Execute(0, 0, 0), kRefused);
        const CStringArray calls = Calls(sql);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "execute S"), 2);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "reconnect"), supported);
        // The call after the failed one starts with the lost connection and reconnects.
        Script().LoseConnectionOn("execute", 0);
        EXPECT_EQ(obj->Execute(0, 0, 0), 0);
        const CStringArray again = Calls(sql);
        EXPECT_EQ(std::count(again.begin(), again.end(), "execute S"), 1);
        EXPECT_EQ(std::count(again.begin(), again.end(), "reconnect"), supported);
        Conn().m_bConnected = 1;
    }
}

TEST_F(ExecuteTest, AFailedPrepareLeavesNoCursor) {
    const std::string sql = StatementOf();
    SqlObjPtr obj = NewObj("Order");
    Script().FailCall("prepare", kRefused);
    EXPECT_EQ(obj->Execute(0, 0, 0), kRefused);
    EXPECT_EQ(obj->GetCursor(), nullptr);
    EXPECT_EQ(Calls(sql), (CStringArray{"create cursor S", "prepare S", "delete cursor S"}));
    Script().FailCall("prepare", 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    EXPECT_EQ(Calls(sql), (CStringArray{"create cursor S", "prepare S", "execute S"}));
}

TEST_F(ExecuteTest, NoQueryPreparesAndRunsNothing) {
    const std::string sql = StatementOf();
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->Execute(1, 0, 0), 0);
    EXPECT_EQ(Calls(sql), (CStringArray{"create cursor S"}));
    EXPECT_TRUE(obj->IsExecuted());
    // Before anything ran, there is no cursor to validate.
    SqlObjPtr fresh = NewObj("Order");
    EXPECT_EQ(fresh->ValidateSqlCursor(), OVMSG_SQLOBJ_NOT_QUERIED);
}

TEST_F(ExecuteTest, FillModesReverseTheSortAndRunTheQueryAgain) {
    SqlObjPtr obj = NewObj("Order");
    EXPECT_EQ(obj->SetFillMode(1), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    const std::string forward = obj->GetSqlText();
    Script().TakeCalls();
    ASSERT_EQ(obj->SetFillMode(2), 0);
    const std::string reverse = obj->GetSqlText();
    const std::string reversedSort = "ORDER BY\n      T1.NAME DESC, T1.ORDER_DT";
    EXPECT_EQ(reverse.substr(reverse.size() - reversedSort.size()), reversedSort) << reverse;
    const CStringArray calls = Calls(reverse);
    EXPECT_EQ(calls.back(), "execute S");

    SqlObjPtr forwardOnly = NewObj("Order");
    ASSERT_EQ(forwardOnly->Execute(0, 1, 0), 0);
    EXPECT_EQ(forwardOnly->SetFillMode(2), OVMSG_SQLOBJ_FORWARD_ONLY);
    SqlObjPtr unsorted = NewObj("Order");
    unsorted->EnableBCDefSortSpec(0);
    ASSERT_EQ(unsorted->Execute(0, 0, 0), 0);
    EXPECT_TRUE(unsorted->HasNoOrderBy());
    EXPECT_EQ(unsorted->SetFillMode(2), OVMSG_SQLOBJ_NO_ORDER_BY);
    // A cursor at its end of data keeps its mode.
    int complete = 0;
    ASSERT_EQ(unsorted->FillList(-1, complete), 0);
    EXPECT_EQ(unsorted->SetFillMode(2), 0);
    EXPECT_EQ(unsorted->GetFillMode(), 1);
}

TEST_F(ExecuteTest, UndoQueryGoesBackToTheLastSuccessfulSearch) {
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->SetSearchSpec("[Status] = 'Open'"), 0);
    ASSERT_EQ(obj->SetSortSpec("Amount"), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    std::string executed;
    ASSERT_EQ(obj->GetSearchSpec(executed), 0);
    ASSERT_EQ(obj->SetSearchSpec("[Status] = 'Closed'"), 0);
    ASSERT_EQ(obj->SetSortSpec("Name"), 0);
    Script().FailCall("execute", kRefused);
    EXPECT_EQ(obj->Execute(0, 0, 0), kRefused);
    Script().FailCall("execute", 0);
    ASSERT_EQ(obj->UndoQuery(), 0);
    std::string text;
    ASSERT_EQ(obj->GetSearchSpec(text), 0);
    EXPECT_EQ(text, executed);
    obj->GetSortSpec(text);
    EXPECT_EQ(text, "Amount");
}

// Receives the trace of the session.
class TraceLog : public COVExternalSqlLog {
public:
    uint16_t LogStmt(const std::string& sql, COVBindVarArray* binds, const std::string& label) override {
        std::string entry = label + ": " + sql;
        for (int i = 0; binds && i < binds->GetNumBindVars(); ++i) entry += " [" + binds->GetBindVar(i)->m_strValue + "]";
        m_entries.push_back(entry);
        return 0;
    }
    uint16_t LogExecuteTime(long milliseconds) override {
        m_entries.push_back(milliseconds >= 0 ? "time" : "negative time");
        return 0;
    }
    CStringArray m_entries;
};

TEST_F(ExecuteTest, EveryStatementAndExecutionIsTraced) {
    TraceLog log;
    m_session->Model().SetExternalSqlLog(&log);
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->SetLinkSpec("Account/Order", "1-A", nullptr, 0), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    ASSERT_EQ(obj->SetLinkSpec("Account/Order", "1-B", nullptr, 0), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    const std::string sql = obj->GetSqlText();
    EXPECT_EQ(log.m_entries, (CStringArray{"SELECT statement: " + sql + " [1-A]", "time",
                                           "SELECT statement: " + sql + " [1-B]", "time"}));
    m_session->Model().SetExternalSqlLog(nullptr);
}

TEST_F(ExecuteTest, PrefetchAndMaxCursorSizeBoundTheFetchedRows) {
    COVSqlBCDef& def = Def("Order");
    const std::string sql = StatementOf();
    Script().AddRows(sql, Rows({"1-A", "1-B", "1-B", "1-C", "1-D"}));
    def.m_prefetchSize = 2;
    SqlObjPtr prefetched = NewObj("Order");
    ASSERT_EQ(prefetched->Execute(0, 0, 0), 0);
    EXPECT_EQ(prefetched->m_pDataList->GetNumRows(), 2);
    def.m_prefetchSize = -1;

    def.m_maxCursorSize = 3;
    SqlObjPtr capped = NewObj("Order");
    ASSERT_EQ(capped->Execute(0, 0, 0), 0);
    int complete = 0;
    ASSERT_EQ(capped->FillList(-1, complete), 0);
    // The duplicate id is dropped; the list stops at three rows and the cursor is closed.
    EXPECT_EQ(capped->m_pDataList->GetNumRows(), 3);
    EXPECT_EQ(capped->HasDiscardedResults(), 1);
    ASSERT_EQ(capped->Execute(0, 0, 1), 0);
    ASSERT_EQ(capped->FillList(-1, complete), 0);
    EXPECT_EQ(capped->m_pDataList->GetNumRows(), 4);
    EXPECT_EQ(capped->HasDiscardedResults(), 0);
    def.m_maxCursorSize = -1;

    SqlObjPtr forwardOnly = NewObj("Order");
    ASSERT_EQ(forwardOnly->Execute(0, 1, 0), 0);
    ASSERT_EQ(forwardOnly->FillList(-1, complete), 0);
    EXPECT_EQ(forwardOnly->m_pDataList->GetNumRows(), 1);
    EXPECT_EQ(forwardOnly->m_pDataList->m_nDiscarded, 4);
}

// A statement of one table cannot give an id twice: its fetched rows leave their ids for the row
// cache to index when a look-up first needs them, which then finds each at its row. A statement
// with joins indexes each id as its row comes, and drops a row whose id came before.
TEST_F(ExecuteTest, AFetchOfOneTableIndexesItsIdsWhenFirstLookedUp) {
    struct Case {
        const char* component;
        bool later;  // nothing is indexed until the look-up
        const char* order;
    };
    const Case cases[] = {{"Account", true, "A B C D"}, {"Order", false, "A B C D"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        SqlObjPtr scratch = NewObj(c.component);
        ASSERT_EQ(scratch->Execute(1, 0, 0), 0) << FirstMessageText(*scratch);
        const std::string sql = scratch->GetSqlText();
        scratch.reset();
        // The joined statement's duplicate is its own: a table's keys do not repeat.
        Script().AddRows(sql, c.later ? Rows({"1-A", "1-B", "1-C", "1-D"}) : Rows({"1-A", "1-B", "1-B", "1-C", "1-D"}));
        SqlObjPtr obj = NewObj(c.component);
        ASSERT_EQ(obj->Execute(0, 0, 0), 0);
        int complete = 0;
        ASSERT_EQ(obj->FillList(-1, complete), 0);
        COVDataList& list = *obj->m_pDataList;
        EXPECT_EQ(list.TakesIdsLater(), c.later);
        COVSqlField* id = nullptr;
        ASSERT_EQ(obj->GetIdField(id), 0);
        std::string order;
        for (int row = 0; row < list.GetNumRows(); ++row) {
            ASSERT_EQ(list.SetCurrentRowIndex(row), 0);
            order += (order.empty() ? "" : " ") + std::string(list.DataView(id->m_nColumn).substr(2));
        }
        EXPECT_EQ(order, c.order);
        // A record on a row whose id waits is found on it without the index.
        COVRecord record;
        ASSERT_EQ(obj->Home(&record), 0);
        int moved = -1;
        ASSERT_EQ(obj->PositionOnRec(&record, moved), 0) << FirstMessageText(*obj);
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(list.GetCurrentRowIndex(), 0);
        EXPECT_EQ(list.TakesIdsLater(), c.later);
        ASSERT_EQ(obj->PositionById("1-C", &record, moved, 0), 0) << FirstMessageText(*obj);
        EXPECT_EQ(list.GetCurrentRowIndex(), 2);
        EXPECT_FALSE(list.TakesIdsLater());
        EXPECT_EQ(obj->HasIdValue("1-D"), 1);
        EXPECT_EQ(obj->HasIdValue("1-E"), 0);
    }
}

TEST_F(ExecuteTest, RecordRowsGoWhereTheirPositionSays) {
    const std::string sql = StatementOf();
    Script().AddRows(sql, Rows({"1-A", "1-B", "1-C"}));
    // Position 0 and beyond the end append; 1 puts the row first; -1 behind the row before the
    // last; far below the start in front of the first.
    struct Case { int position; const char* order; };
    const Case cases[] = {{0, "A B C new"}, {4, "A B C new"}, {9, "A B C new"}, {1, "new A B C"},
                          {3, "A B new C"}, {-1, "A B new C"}, {-3, "new A B C"}, {-9, "new A B C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        SqlObjPtr obj = NewObj("Order");
        ASSERT_EQ(obj->Execute(0, 0, 0), 0);
        int complete = 0;
        ASSERT_EQ(obj->FillList(-1, complete), 0);
        COVSqlField* id = nullptr;
        ASSERT_EQ(obj->GetIdField(id), 0);
        COVRecord record;
        const std::string newId = "1-new";
        record.SetFieldData(id->m_nSlot, &newId);
        ASSERT_EQ(obj->AddRecListRow(&record, c.position), 0);
        std::string order;
        COVDataList& list = *obj->m_pDataList;
        for (int row = 0; row < list.GetNumRows(); ++row) {
            std::string value;
            ASSERT_EQ(list.SetCurrentRowIndex(row), 0);
            ASSERT_EQ(list.GetDataValue(id->m_nColumn, value), 0);
            order += (order.empty() ? "" : " ") + value.substr(2);
        }
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
