// The row list of the SQL object on the recording connector: forward and reverse fill with the
// threshold, MaxCursorSize, dropped duplicates, positions by id and row number, a failed fetch,
// forward-only counting, locate specifications, in-memory searches; and field values: cached
// calculated values and their invalidation, date-time columns read as dates and times, the
// expression forms and system values.
#include "datamgr/sql/sql_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "common/tests/test_messages.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_eval.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/stored_value.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;
using Row = RecConnScript::Row;

// A status the recording connector fails a fetch with.
constexpr uint16_t kFetchRefused = 27390;

class RowsTest : public sqlobjtest::SqlObjTest {
protected:
    std::string Repository() const override { return "sql_rows"; }

    // The statement an "Item" object runs in that fill mode.
    std::string StatementOf(uint16_t fillMode = 1) {
        SqlObjPtr scratch = NewObj("Item");
        if (fillMode != 1) {
            EXPECT_EQ(scratch->SetFillMode(fillMode), 0);
        }
        EXPECT_EQ(scratch->Execute(1, 0, 0), 0) << FirstMessageText(*scratch);
        std::string sql = scratch->GetSqlText();
        scratch.reset();
        Script().TakeCalls();
        return sql;
    }
    // A row of the select list with these field values.
    Row RowOf(const std::map<std::string, std::string>& values) {
        SqlObjPtr scratch = NewObj("Item");
        EXPECT_EQ(scratch->Execute(1, 0, 0), 0);
        Row row;
        for (const auto& [name, value] : values) {
            COVSqlField* field = nullptr;
            EXPECT_EQ(scratch->GetSqlField(name, field), 0) << name;
            if (!field || field->m_nColumn < 0) continue;
            if (row.size() <= static_cast<size_t>(field->m_nColumn)) row.resize(static_cast<size_t>(field->m_nColumn) + 1);
            row[static_cast<size_t>(field->m_nColumn)] = value;
        }
        return row;
    }
    static std::string IdOf(int i) {
        char id[16];
        std::snprintf(id, sizeof id, "1-%03d", i);
        return id;
    }
    // Items 1..n in result order, each with its id, name and amount.
    std::vector<Row> Items(int n) {
        std::vector<Row> rows;
        for (int i = 1; i <= n; ++i) rows.push_back(RowOf({{"Id", IdOf(i)}, {"Name", "Item " + IdOf(i)}, {"Amount", std::to_string(i)}}));
        return rows;
    }
    // The forward statement answers rows, the reversed one the same rows from the end.
    void ScriptBothWays(const std::vector<Row>& rows) {
        Script().AddRows(StatementOf(1), rows);
        Script().AddRows(StatementOf(2), std::vector<Row>(rows.rbegin(), rows.rend()));
    }
    static std::string Value(COVSqlObj& obj, COVRecord* record, const std::string& field) {
        std::string value;
        EXPECT_EQ(obj.FieldValue(record, field, value), 0) << FirstMessageText(obj);
        return value;
    }
    static std::string CurrentId(COVSqlObj& obj) { return Value(obj, nullptr, "Id"); }
    // The records registered with obj, by id.
    static std::map<std::string, COVRecord*> Registered(COVSqlObj& obj) {
        std::map<std::string, COVRecord*> held;
        std::string id;
        COVRecord* record = nullptr;
        size_t position = 0;
        for (int more = obj.EnumRegRecords(1, id, record, position); more; more = obj.EnumRegRecords(0, id, record, position))
            held[id] = record;
        return held;
    }
    // An "Item" object on items 1..n, on the first, which record holds.
    SqlObjPtr OnItems(int n, COVRecord& record) {
        ScriptBothWays(Items(n));
        SqlObjPtr obj = NewObj("Item");
        EXPECT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->Home(&record), 0) << FirstMessageText(*obj);
        return obj;
    }
    // An "Item" object on its one row (amount 10, extra 5), which record holds.
    SqlObjPtr OnOneItem(COVRecord& record) {
        Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Amount", "10"}, {"Extra", "5"}})});
        SqlObjPtr obj = NewObj("Item");
        EXPECT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->Home(&record), 0) << FirstMessageText(*obj);
        return obj;
    }
};

TEST_F(RowsTest, TheThresholdDecidesBetweenFetchingOnAndRunningTheQueryReversed) {
    COVSqlBCDef& def = Def("Item");
    def.m_reverseFillThreshold = 3;
    ScriptBothWays(Items(5));

    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(1));
    // Five rows are more than the threshold: End runs the query again from the end.
    ASSERT_EQ(obj->End(&record), 0) << FirstMessageText(*obj);
    EXPECT_EQ(obj->GetFillMode(), 2);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(5));
    EXPECT_EQ(obj->m_pDataList->GetNumRows(), 1);
    long rowNumber = 0;
    ASSERT_EQ(obj->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, -1);
    // Walking back inserts each fetched row in front; the list stays in result order.
    for (int i = 4; i >= 1; --i) {
        ASSERT_EQ(obj->PriorRecord(&record), 0) << i;
        EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(i));
        ASSERT_EQ(obj->GetRowNum(&record, rowNumber), 0);
        EXPECT_EQ(rowNumber, i - 6);
        EXPECT_EQ(obj->m_pDataList->GetCurrentRowIndex(), 0);
    }
    EXPECT_EQ(obj->PriorRecord(&record), OVMSG_ROWS_AT_START);
    long rows = 0;
    EXPECT_EQ(obj->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 5);
    // In reverse fill row number 1 is the result's last row.
    ASSERT_EQ(obj->PositionByRowNum(1, &record), 0);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(5));
    // Home in reverse fill on a result no longer than the threshold stays there.
    def.m_reverseFillThreshold = 10;
    ASSERT_EQ(obj->Home(&record), 0);
    EXPECT_EQ(obj->GetFillMode(), 2);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(1));
}

TEST_F(RowsTest, EndStaysForwardWhenTheConnectorShowsTheEndWithinTheThreshold) {
    COVSqlBCDef& def = Def("Item");
    def.m_reverseFillThreshold = 3;
    Script().SetRowsLeftKnown(1);
    ScriptBothWays(Items(3));
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->End(&record), 0);
    EXPECT_EQ(obj->GetFillMode(), 1);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(3));
    long rowNumber = 0;
    ASSERT_EQ(obj->GetRowNum(&record, rowNumber), 0);
    EXPECT_EQ(rowNumber, 3);
    EXPECT_EQ(obj->NextRecord(&record), OVMSG_ROWS_AT_END);
}

TEST_F(RowsTest, MaxCursorSizeCutsTheResultAndTheCountSaysSo) {
    COVSqlBCDef& def = Def("Item");
    def.m_maxCursorSize = 3;
    ScriptBothWays(Items(5));
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    ASSERT_EQ(obj->NextRecord(&record), 0);
    ASSERT_EQ(obj->NextRecord(&record), 0);
    EXPECT_EQ(obj->NextRecord(&record), OVMSG_ROWS_PAST_MAX);
    EXPECT_EQ(obj->HasDiscardedResults(), 1);
    long rows = 0;
    EXPECT_EQ(obj->GetNumRows(rows), 0);
    EXPECT_EQ(rows, 3);
    // Ignoring the limit gives the whole result.
    ASSERT_EQ(obj->Execute(0, 0, 1), 0);
    int complete = 0;
    ASSERT_EQ(obj->FillList(-1, complete), 0);
    EXPECT_EQ(obj->GetNumRows(rows), 1);
    EXPECT_EQ(rows, 5);
}

TEST_F(RowsTest, ADuplicateIdIsDroppedAndNotCounted) {
    std::vector<Row> rows = Items(3);
    rows.insert(rows.begin() + 1, rows[1]);
    Script().AddRows(StatementOf(), rows);
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    std::string walked = CurrentId(*obj);
    while (obj->NextRecord(&record) == 0) walked += " " + CurrentId(*obj);
    EXPECT_EQ(walked, IdOf(1) + " " + IdOf(2) + " " + IdOf(3));
    long count = 0;
    EXPECT_EQ(obj->GetNumRows(count), 1);
    EXPECT_EQ(count, 3);
}

TEST_F(RowsTest, ARowBeyondTheLimitedSearchIsReadDirectlyAndNotFetchedTwice) {
    const std::vector<Row> rows = Items(250);
    Script().AddRows(StatementOf(), rows);
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    int moved = 0;
    // Within 200 rows the search finds the row.
    ASSERT_EQ(obj->PositionById(IdOf(150), &record, moved, 1), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Value(*obj, &record, "Name"), "Item " + IdOf(150));
    // From the id index again: no move.
    ASSERT_EQ(obj->PositionById(IdOf(150), &record, moved, 1), 0);
    EXPECT_EQ(moved, 0);

    // Row 240 lies beyond 200 rows from the start: it is read by its own statement, with the id
    // bound. The first try shows that statement (the database has no such row yet).
    SqlObjPtr probe = NewObj("Item");
    ASSERT_EQ(probe->Execute(0, 0, 0), 0);
    Script().TakeCalls();
    EXPECT_EQ(probe->PositionById(IdOf(240), &record, moved, 1), OVMSG_ROWS_AT_END);
    std::string direct;
    for (const std::string& call : Script().TakeCalls())
        if (call.rfind("prepare ", 0) == 0) direct = call.substr(8);
    ASSERT_NE(direct.find("(T1.ROW_ID = "), std::string::npos) << direct;
    EXPECT_EQ(direct.find(IdOf(240)), std::string::npos) << direct;
    Script().AddRows(direct, {IdOf(240)}, {rows[239]});

    SqlObjPtr obj2 = NewObj("Item");
    ASSERT_EQ(obj2->Execute(0, 0, 0), 0);
    ASSERT_EQ(obj2->PositionById(IdOf(240), &record, moved, 1), 0) << FirstMessageText(*obj2);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Value(*obj2, &record, "Name"), "Item " + IdOf(240));
    int complete = 0;
    ASSERT_EQ(obj2->FillList(-1, complete), 0);
    long count = 0;
    EXPECT_EQ(obj2->GetNumRows(count), 1);
    EXPECT_EQ(count, 250);
    // A later direct read takes the statement's cursor that the connection kept: no new prepare.
    Script().AddRows(direct, {IdOf(245)}, {rows[244]});
    SqlObjPtr obj4 = NewObj("Item");
    ASSERT_EQ(obj4->Execute(0, 0, 0), 0);
    Script().TakeCalls();
    ASSERT_EQ(obj4->PositionById(IdOf(245), &record, moved, 1), 0) << FirstMessageText(*obj4);
    EXPECT_EQ(Value(*obj4, &record, "Name"), "Item " + IdOf(245));
    for (const std::string& call : Script().TakeCalls()) EXPECT_NE(call.rfind("prepare ", 0), 0u) << call;
    // Unlimited, the search goes on to the row.
    SqlObjPtr obj3 = NewObj("Item");
    ASSERT_EQ(obj3->Execute(0, 0, 0), 0);
    ASSERT_EQ(obj3->PositionById(IdOf(240), &record, moved, 0), 0);
    EXPECT_EQ(Value(*obj3, &record, "Name"), "Item " + IdOf(240));
}

// A row the query did not return (another session added it) is read directly by its id, and
// still passes the search: the statement carries the search's SQL part with its own bind
// values, and the search's in-memory part judges the row read.
TEST_F(RowsTest, ARowReadDirectlyByItsIdPassesTheSearch) {
    const std::vector<Row> added = Items(240);
    // The searches share their SQL part, so one statement reads the row for each; the database
    // has the row for the id and the search's value bound after it.
    const std::string part = "[Amount] > 100";
    std::string direct;
    {
        SqlObjPtr probe = NewObj("Item");
        ASSERT_EQ(probe->SetSearchSpec(part), 0);
        ASSERT_EQ(probe->Execute(0, 0, 0), 0) << FirstMessageText(*probe);
        Script().TakeCalls();
        COVRecord record;
        int moved = 0;
        EXPECT_EQ(probe->PositionById(IdOf(240), &record, moved, 1), OVMSG_ROWS_AT_END);
        for (const std::string& call : Script().TakeCalls())
            if (call.rfind("prepare ", 0) == 0) direct = call.substr(8);
    }
    ASSERT_NE(direct.find("(T1.ROW_ID = "), std::string::npos) << direct;
    Script().AddRows(direct, {IdOf(240), "100"}, {added[239]});

    struct Case { std::string search; bool found; };
    const Case cases[] = {
        {part, true},
        {part + " AND Left([Name], 8) <> 'Item 1-1'", true},
        {part + " AND Left([Name], 8) = 'Item 1-0'", false},  // the part in memory refuses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        SqlObjPtr obj = NewObj("Item");
        ASSERT_EQ(obj->SetSearchSpec(c.search), 0);
        ASSERT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
        Script().AddRows(obj->GetSqlText(), Items(3));
        ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        int complete = 0;
        ASSERT_EQ(obj->FillList(-1, complete), 0);
        const int before = obj->m_pDataList->GetNumRows();
        ASSERT_EQ(before, 3);
        COVRecord record;
        ASSERT_EQ(obj->PositionByRowNum(2, &record), 0);
        int moved = 0;
        const uint16_t status = obj->PositionById(IdOf(240), &record, moved, 1);
        int index = -1;
        if (c.found) {
            ASSERT_EQ(status, 0) << FirstMessageText(*obj);
            EXPECT_EQ(Value(*obj, &record, "Name"), "Item " + IdOf(240));
            EXPECT_EQ(obj->m_pDataList->GetNumRows(), before + 1);
            EXPECT_TRUE(obj->m_pDataList->GetIdIndex(IdOf(240), index));
        } else {
            EXPECT_EQ(status, OVMSG_ROWS_AT_END) << FirstMessageText(*obj);
            EXPECT_EQ(obj->m_pDataList->GetNumRows(), before);
            EXPECT_FALSE(obj->m_pDataList->GetIdIndex(IdOf(240), index));
            // The record keeps the row it held; the object is on a row of the list.
            EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(2));
            EXPECT_NE(CurrentId(*obj), IdOf(240));
        }
    }
}

TEST_F(RowsTest, AFetchFailureOnTheThirdBlockIsReportedAndTheCountIsNotComplete) {
    COVSqlBCDef& def = Def("Item");
    def.m_prefetchSize = 2;
    Script().AddRows(StatementOf(), Items(8));
    Script().FailFetchAfter(4, kFetchRefused);
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    int complete = 0;
    ASSERT_EQ(obj->FillList(4, complete), 0);
    EXPECT_EQ(obj->FillList(6, complete), kFetchRefused);
    EXPECT_EQ(complete, 0);
    EXPECT_EQ(obj->GetErrorCode(), kFetchRefused);
    // The rows fetched so far stay; the failure is no end of the data.
    EXPECT_EQ(obj->m_pDataList->GetNumRows(), 4);
    long rows = 0;
    EXPECT_EQ(obj->GetNumRows(rows), 0);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(obj->m_pCursor->m_bEndOfData, 0);
    COVRecord record;
    ASSERT_EQ(obj->PositionByRowNum(4, &record), 0);
    EXPECT_EQ(obj->NextRecord(&record), kFetchRefused);
    EXPECT_EQ(obj->End(&record), kFetchRefused);
    Script().FailFetchAfter(-1, 0);
    def.m_prefetchSize = -1;
}

TEST_F(RowsTest, ForwardOnlyCountsTheDroppedRowsAndRefusesToGoBack) {
    Script().AddRows(StatementOf(), Items(4));
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 1, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    ASSERT_EQ(obj->NextRecord(&record), 0);
    ASSERT_EQ(obj->NextRecord(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(3));
    long rows = 0;
    obj->GetNumRows(rows);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(obj->m_pDataList->GetNumRows(), 1);
    EXPECT_EQ(obj->Home(&record), OVMSG_SQLOBJ_FORWARD_ONLY);
    EXPECT_EQ(obj->End(&record), OVMSG_SQLOBJ_FORWARD_ONLY);
    EXPECT_EQ(obj->PriorRecord(&record), OVMSG_SQLOBJ_FORWARD_ONLY);
    EXPECT_EQ(obj->PositionByRowNum(1, &record), OVMSG_SQLOBJ_FORWARD_ONLY);
}

TEST_F(RowsTest, MovesBeforeAQueryAndOnAnEmptyResultAreRefused) {
    Script().AddRows(StatementOf(), {});
    SqlObjPtr obj = NewObj("Item");
    COVRecord record;
    int moved = 0;
    EXPECT_EQ(obj->PositionById("1-X", &record, moved, 0), OVMSG_SQLOBJ_NOT_QUERIED);
    EXPECT_EQ(obj->CurrentRecord(&record), OVMSG_SQLOBJ_NOT_QUERIED);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    EXPECT_EQ(obj->Home(&record), OVMSG_ROWS_NONE);
    EXPECT_EQ(obj->End(&record), OVMSG_ROWS_NONE);
    EXPECT_EQ(obj->CurrentRecord(&record), OVMSG_ROWS_AT_END);
    EXPECT_EQ(obj->PositionByRowNum(1, &record), OVMSG_ROWS_BEYOND_END);
    EXPECT_EQ(obj->PositionByFldValue("x", "No Such Field", &record, moved, -1), OVMSG_QUERY_NOT_BC_FIELD);
    std::string value;
    EXPECT_EQ(obj->FieldValue(nullptr, "Name", value), OVMSG_FIELD_NO_ROWS);
    ASSERT_EQ(obj->Execute(1, 0, 0), 0);
    EXPECT_EQ(obj->Home(&record), OVMSG_SQLOBJ_NO_QUERY_MODE);
}

TEST_F(RowsTest, LocateFindsTheFirstRowMatchingEverySpecification) {
    std::vector<Row> rows;
    const char* names[] = {"Ash", "Birch", "Ash", "Ash", ""};
    const char* amounts[] = {"1", "2", "2", "2", "9"};
    for (int i = 0; i < 5; ++i) rows.push_back(RowOf({{"Id", IdOf(i + 1)}, {"Name", names[i]}, {"Amount", amounts[i]}}));
    Script().AddRows(StatementOf(), rows);
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->SetLocateSpec("Name", "Ash", 1), 0);
    ASSERT_EQ(obj->SetLocateSpec("Amount", "2", 1), 0);
    ASSERT_EQ(obj->Locate(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(3));
    int matches = 0;
    ASSERT_EQ(obj->CheckLocateMatch(&record, matches), 0);
    EXPECT_EQ(matches, 1);
    ASSERT_EQ(obj->LocateNext(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(4));
    EXPECT_EQ(obj->LocateNext(&record), OVMSG_ROWS_AT_END);
    // An empty value kept with removeWhenEmpty 0 locates the row whose name is empty.
    obj->ClearLocateSpec();
    ASSERT_EQ(obj->SetLocateSpec("Name", "", 0), 0);
    ASSERT_EQ(obj->Locate(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(5));
    ASSERT_EQ(obj->SetLocateSpec("Name", "", 1), 0);
    ASSERT_EQ(obj->CheckLocateMatch(&record, matches), 0);
    EXPECT_EQ(matches, 0);
    EXPECT_EQ(obj->SetLocateSpec("Nothing", "x", 1), OVMSG_QUERY_NOT_BC_FIELD);
}

TEST_F(RowsTest, ASearchEvaluatedInMemoryDropsTheRowsItRejects) {
    struct Case { const char* search; long rows; int first; };
    const Case cases[] = {
        // A function other than IfNull cannot be written as SQL: the whole condition is marked.
        {"Left([Amount], 1) > '2'", 3, 3},
        // The row's number counts the rows kept so far.
        {"RowNumber () <= 2", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const std::string sql = [&] {
            SqlObjPtr scratch = NewObj("Item");
            EXPECT_EQ(scratch->SetSearchSpec(c.search), 0);
            EXPECT_EQ(scratch->Execute(1, 0, 0), 0) << FirstMessageText(*scratch);
            return scratch->GetSqlText();
        }();
        // The connector answers every row; the condition marked for memory removes the others.
        Script().AddRows(sql, Items(5));
        SqlObjPtr obj = NewObj("Item");
        ASSERT_EQ(obj->SetSearchSpec(c.search), 0);
        ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->GetSqlText().find("WHERE"), std::string::npos) << obj->GetSqlText();
        int complete = 0;
        ASSERT_EQ(obj->FillList(-1, complete), 0) << FirstMessageText(*obj);
        long rows = 0;
        obj->GetNumRows(rows);
        EXPECT_EQ(rows, c.rows);
        COVRecord record;
        ASSERT_EQ(obj->Home(&record), 0);
        EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(c.first));
    }
}

// A move that finds only rows the in-memory search rejects fails and leaves the record with the
// row it held; a result the search rejects whole leaves it empty. (Each kept row registers the
// record.)
TEST_F(RowsTest, AMoveThatFindsOnlyRejectedRowsLeavesTheRecordWithItsRow) {
    // The last two rows are rejected by the first search, every row by the second.
    std::vector<Row> answered = Items(5);
    for (int i : {6, 7})
        answered.push_back(RowOf({{"Id", IdOf(i)}, {"Name", "Item " + IdOf(i)}, {"Amount", std::to_string(i - 5)}}));
    struct Case {
        const char* search;
        int moves;  // Home, then NextRecord
        uint16_t last;
        const char* id;
    };
    const Case cases[] = {{"Left([Amount], 1) > '2'", 4, OVMSG_ROWS_AT_END, "1-005"},
                          {"Left([Amount], 1) > '8'", 1, OVMSG_ROWS_NONE, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        SqlObjPtr moving = NewObj("Item");
        ASSERT_EQ(moving->SetSearchSpec(c.search), 0);
        ASSERT_EQ(moving->Execute(1, 0, 0), 0);
        Script().AddRows(moving->GetSqlText(), answered);
        ASSERT_EQ(moving->Execute(0, 0, 0), 0);
        COVRecord moved;
        uint16_t status = 0;
        for (int move = 0; move < c.moves; ++move) status = move ? moving->NextRecord(&moved) : moving->Home(&moved);
        EXPECT_EQ(status, c.last);
        // The record holds the current row, or nothing without one.
        for (const char* field : {"Id", "Name", "Amount"}) {
            std::string held;
            EXPECT_EQ(moving->GetRecordValue(&moved, field, held, 0), 0) << field;
            std::string current;
            if (*c.id) {
                EXPECT_EQ(moving->FieldValue(nullptr, field, current), 0) << field;
            }
            EXPECT_EQ(held, current) << field;
        }
        EXPECT_EQ(Value(*moving, &moved, "Id"), c.id);
        // Registered as before the move: by the row it holds, not by a refused one.
        EXPECT_EQ(moved.m_strRegisteredId, c.id);
        COVRecord* registered = nullptr;
        EXPECT_FALSE(moving->FindRegRecord(IdOf(7), registered));
    }
}

TEST_F(RowsTest, ACalculatedValueIsCachedUntilAFieldItUsesChanges) {
    COVRecord record;
    SqlObjPtr obj = OnOneItem(record);
    EXPECT_EQ(Value(*obj, &record, "Total"), "15");
    COVSqlField* amount = nullptr;
    COVSqlField* total = nullptr;
    ASSERT_EQ(obj->GetSqlField("Amount", amount), 0);
    ASSERT_EQ(obj->GetSqlField("Total", total), 0);
    const std::string* cached = nullptr;
    record.GetFieldData(total->m_nSlot, cached);
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, "15");
    const std::string changed = "20";
    record.SetFieldData(amount->m_nSlot, &changed);
    // Still the cached value until the change is announced.
    EXPECT_EQ(Value(*obj, &record, "Total"), "15");
    ASSERT_EQ(obj->InvalCalcs(amount, &record), 0);
    EXPECT_EQ(Value(*obj, &record, "Total"), "25");
    // Without a record the expression is evaluated on the current row every time.
    EXPECT_EQ(Value(*obj, nullptr, "Total"), "15");
}

// A calculated value that reads itself other than through a field reference (the search
// language's FieldValue, a pre-default's Field: or Expr: form) is refused when it is computed,
// naming the fields of the cycle, on a record and on the current row alike.
TEST_F(RowsTest, AValueThatReadsItselfIsRefusedInsteadOfComputedForever) {
    COVRecord record;
    SqlObjPtr obj = OnOneItem(record);
    struct Case { const char* field; const char* message; };
    const Case cases[] = {
        {"Self Read", "The value of the field Self Read depends on itself through Self Read."},
        {"Ping", "The value of the field Ping depends on itself through Pong."},
        {"Pong", "The value of the field Pong depends on itself through Ping."},
        {"Via Field", "The value of the field Via Field depends on itself through Via Field Back."},
        {"Via Expr", "The value of the field Via Expr depends on itself through Via Expr."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        for (COVRecord* from : {&record, static_cast<COVRecord*>(nullptr)}) {
            std::string value;
            EXPECT_EQ(obj->FieldValue(from, c.field, value), OVMSG_FIELD_DEPENDENCY_CYCLE);
            EXPECT_EQ(FirstMessageText(*obj), c.message);
        }
    }
    // The object reads its other values as before.
    EXPECT_EQ(Value(*obj, &record, "Total"), "15");
}

TEST_F(RowsTest, ADateTimeColumnReadsAsDateOrTimeByTheFieldsType) {
    struct Case { const char* stored; const char* date; const char* time; const char* dateTime; };
    const Case cases[] = {
        {"03/05/2024 10:20:30", "03/05/2024", "10:20:30", "03/05/2024 10:20:30"},
        {" 10:20:30", " 10:20:30", " 10:20:30", " 10:20:30"},  // a leading blank keeps the text whole
        {"03/05/2024", "03/05/2024", "03/05/2024", "03/05/2024"},
        {"", "", "", ""},
    };
    // Styles 2, 3 and 5 select every date column as a date-time; the row and a record filled
    // from it read alike.
    for (uint16_t style : {1, 2, 3, 5}) {
        SCOPED_TRACE(style);
        Script().SetSqlStyle(style);
        std::vector<Row> rows;
        for (size_t i = 0; i < std::size(cases); ++i) rows.push_back(RowOf({{"Id", IdOf(static_cast<int>(i))},
                                  {"Start", cases[i].stored},
                                  {"Start Date", cases[i].stored},  // the same column, selected for each field
                                  {"Start Time", cases[i].stored}}));
        Script().AddRows(StatementOf(), rows);
        SqlObjPtr obj = NewObj("Item");
        ASSERT_EQ(obj->Execute(0, 0, 0), 0);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].stored);
            COVRecord record;
            ASSERT_EQ(obj->PositionByRowNum(static_cast<long>(i) + 1, &record), 0);
            for (COVRecord* from : {static_cast<COVRecord*>(nullptr), &record}) {
                EXPECT_EQ(Value(*obj, from, "Start Date"), cases[i].date);
                EXPECT_EQ(Value(*obj, from, "Start Time"), cases[i].time);
                EXPECT_EQ(Value(*obj, from, "Start"), cases[i].dateTime);
            }
        }
    }
}

// The record the fetch fills row by row (Home, then NextRecord) takes each date or time field's
// part of a date-time column, its slot's string reused from the row before whatever the part's
// length, and the date-time field the whole text.
TEST_F(RowsTest, TheFetchedRecordTakesTheDateAndTimePartsOfEachRow) {
    struct Case { const char* stored; const char* date; const char* time; };
    const Case cases[] = {
        {"03/05/2024 10:20:30", "03/05/2024", "10:20:30"},
        {"1/2/2024 9:05", "1/2/2024", "9:05"},
        {"", "", ""},
        {"12/31/2023 23:59:59.500", "12/31/2023", "23:59:59.500"},
        {"03/05/2024", "03/05/2024", "03/05/2024"},
        {" 10:20:30", " 10:20:30", " 10:20:30"},
    };
    for (uint16_t style : {1, 2}) {
        SCOPED_TRACE(style);
        Script().SetSqlStyle(style);
        std::vector<Row> rows;
        for (size_t i = 0; i < std::size(cases); ++i)
            rows.push_back(RowOf({{"Id", IdOf(static_cast<int>(i))},
                                  {"Start", cases[i].stored},
                                  {"Start Date", cases[i].stored},
                                  {"Start Time", cases[i].stored}}));
        Script().AddRows(StatementOf(), rows);
        SqlObjPtr obj = NewObj("Item");
        ASSERT_EQ(obj->Execute(0, 0, 0), 0);
        COVRecord record;
        uint16_t status = obj->Home(&record);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].stored);
            ASSERT_EQ(status, 0) << FirstMessageText(*obj);
            const std::pair<const char*, std::string> wanted[] = {{"Start Date", cases[i].date},
                                                                  {"Start Time", cases[i].time},
                                                                  {"Start", cases[i].stored},
                                                                  {"Id", IdOf(static_cast<int>(i))}};
            for (const auto& [name, want] : wanted) {
                EXPECT_EQ(Value(*obj, &record, name), want) << name;
                // The record's own slot, as the fill left it.
                COVSqlField* field = nullptr;
                ASSERT_EQ(obj->GetSqlField(name, field), 0);
                const std::string* held = nullptr;
                record.GetFieldData(field->m_nSlot, held);
                ASSERT_NE(held, nullptr) << name;
                EXPECT_EQ(*held, want) << name;
            }
            status = obj->NextRecord(&record);
        }
        EXPECT_EQ(status, OVMSG_ROWS_AT_END);
    }
}

TEST_F(RowsTest, FieldExpressionsAndSystemValues) {
    COVSqlObj::SetSessionValueReader([](COVModelPhysDef*, int which, std::string& text) {
        const std::map<int, std::string> values = {
            {COVQueryRecordSource::kLoginName, "TESTER"}, {COVQueryRecordSource::kLoginId, "0-EMP1"},
            {COVQueryRecordSource::kLastName, "Okafor"},  {COVQueryRecordSource::kPositionName, "Buyer"},
            {COVQueryRecordSource::kDivisionId, "0-DIV"}, {COVQueryRecordSource::kOrganizationName, "Norhaven"},
        };
        auto it = values.find(which);
        if (it == values.end()) return 0;
        text = it->second;
        return 1;
    });
    Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Name", "Ash"}, {"Amount", "10"}, {"Extra", "5"}})});
    SqlObjPtr obj = NewObj("Item");
    const std::map<std::string, std::string> linkValues = {{"Holder.Title", "Main Store"}, {"Holder.Empty", ""}};
    ASSERT_EQ(obj->SetLinkFldVals(&linkValues), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    COVSqlField* total = nullptr;
    ASSERT_EQ(obj->GetSqlField("Total", total), 0);
    struct Case { const char* expression; const char* want; };
    const Case cases[] = {
        {"", ""},
        {"plain words", "plain words"},                        // no keyword: the text itself
        {"Field: Name", "Ash"},
        {"field: \"Total\"", "15"},                              // keywords in any case, names unquoted
        {"Expr: \"[Amount] * 3\"", "30"},
        {"Parent: \"Holder.Title\"", "Main Store"},
        {"Parent: \"Holder.Empty\" Else \"Holder.Title\"", "Main Store"},
        {"Parent: \"Holder.Nothing\"", ""},                     // no candidate: empty, no error
        {"System: LoginName", "TESTER"},
        {"System: loginid", "0-EMP1"},
        {"System: LastName", "Okafor"},
        {"System: PositionName", "Buyer"},
        {"System: DivisionId", "0-DIV"},
        {"System: OrganizationName", "Norhaven"},
        {"System: FirstName", ""},                              // known, but the session has none
        {"System: NoSuchValue", "System: NoSuchValue"},         // unknown: the text stays
        {"Parent: \"Holder.Nothing\" System: LoginName", "TESTER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        std::string text = c.expression;
        ASSERT_EQ(obj->EvalFieldExpr(&record, total, text), 0) << FirstMessageText(*obj);
        EXPECT_EQ(text, c.want);
    }
    // The parsed expression is kept with the field.
    EXPECT_EQ(total->m_mapExprQueries.count("[Amount] * 3"), 1u);
    // Today and now are dates of this day.
    std::string today = "System: Today";
    std::string now = "System: Now";
    ASSERT_EQ(obj->EvalFieldExpr(&record, total, today), 0);
    ASSERT_EQ(obj->EvalFieldExpr(&record, total, now), 0);
    EXPECT_FALSE(today.empty());
    EXPECT_EQ(now.rfind(today, 0), 0u) << now << " / " << today;
    // A failing part names the whole expression.
    std::string bad = "Field: Nothing";
    EXPECT_EQ(obj->EvalFieldExpr(&record, total, bad), OVMSG_FIELD_EXPR_FAILED);
    EXPECT_NE(FirstMessageText(*obj).find("Field: Nothing"), std::string::npos) << FirstMessageText(*obj);
    COVSqlObj::SetSessionValueReader(nullptr);
}

TEST_F(RowsTest, APendingNewRecordFillsEmptyAndTheRowListTakesItsEdits) {
    Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Name", "Ash"}, {"Amount", "10"}})});
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord pending;
    obj->m_pEditRecord = &pending;
    obj->m_nUpdateState = 1;
    ASSERT_EQ(obj->Home(&pending), 0);
    const std::string* value = nullptr;
    COVSqlField* name = nullptr;
    ASSERT_EQ(obj->GetSqlField("Name", name), 0);
    pending.GetFieldData(name->m_nSlot, value);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "");
    // An edited value goes into the current row.
    obj->m_nUpdateState = 0;
    ASSERT_EQ(obj->CurrentRecord(&pending), 0);
    pending.InitNewFieldData();
    const std::string edited = "Birch";
    pending.SetNewFieldData(name->m_nSlot, &edited);
    ASSERT_EQ(obj->UpdateListRow(1), 0);
    obj->m_pEditRecord = nullptr;
    EXPECT_EQ(Value(*obj, nullptr, "Name"), "Birch");
    EXPECT_EQ(Value(*obj, nullptr, "Amount"), "10");
}

TEST_F(RowsTest, UnderStyleFiveAnExtensionValueIsReadByItsOwnStatement) {
    Script().SetSqlStyle(5);
    // The set-up marks the fields of the extension table, its row id among them.
    Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Name", "Ash"}}), RowOf({{"Id", "1-B"}, {"Name", "Birch"}})});
    const std::string ext = "SELECT COLOUR, SIZE_CODE, ROW_ID FROM ORV.R_ITEM_X WHERE PAR_ROW_ID = :1";
    Script().AddRows(ext, {"1-A"}, {{"Red", "L", "1-X"}});
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->GetExtensionType(), 2);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord first;
    ASSERT_EQ(obj->Home(&first), 0);
    Script().TakeCalls();
    EXPECT_EQ(Value(*obj, &first, "Colour"), "Red");
    EXPECT_EQ(Value(*obj, &first, "Size"), "L");
    // One statement, prepared and executed once with the row's id; the record keeps both values.
    const CStringArray calls = Script().TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "prepare " + ext), 1) << ::testing::PrintToString(calls);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind("execute " + ext, 0) == 0; }), 1);
    // A row without an extension row reads empty values.
    COVRecord second;
    ASSERT_EQ(obj->NextRecord(&second), 0);
    EXPECT_EQ(Value(*obj, &second, "Colour"), "");
    // Without a record the current row's id decides; the same id executes nothing again.
    EXPECT_EQ(Value(*obj, nullptr, "Size"), "");
    Script().TakeCalls();
    EXPECT_EQ(Value(*obj, nullptr, "Size"), "");
    for (const std::string& call : Script().TakeCalls()) EXPECT_NE(call.rfind("execute", 0), 0u) << call;
    ASSERT_EQ(obj->PriorRecord(nullptr), 0);
    EXPECT_EQ(Value(*obj, nullptr, "Colour"), "Red");
}

TEST_F(RowsTest, TypedValuesAreReadInTheFieldsClass) {
    Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Amount", "12.5"}, {"Extra", "0.5"}, {"Start", "03/05/2024 10:20:30"}, {"Start Date", "03/05/2024 10:20:30"}})});
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    COVNumber amount;
    ASSERT_EQ(obj->FieldValue(&record, "Total", amount), 0) << FirstMessageText(*obj);
    EXPECT_DOUBLE_EQ(static_cast<double>(amount), 13.0);
    // A value of another class receives the field's value converted.
    COVString text;
    ASSERT_EQ(obj->FieldValue(&record, "Amount", text), 0);
    std::string shown;
    text.GetAsString(shown);
    EXPECT_EQ(shown, "12.5");
    COVDate date;
    ASSERT_EQ(obj->FieldValue(&record, "Start Date", date), 0) << FirstMessageText(*obj);
    date.GetAsString(shown);
    EXPECT_EQ(shown, "03/05/2024");
    COVNumber unknown;
    EXPECT_EQ(obj->FieldValue(&record, "Nothing", unknown), OVMSG_QUERY_NOT_BC_FIELD);
}

TEST_F(RowsTest, ALimitedSearchByValueComparesThatManyRows) {
    Script().AddRows(StatementOf(), Items(6));
    struct Case { int maxRows; int row; uint16_t status; };
    const Case cases[] = {
        {-1, 6, 0},                     // no limit
        {6, 6, 0},                      // the start row counts
        {5, 6, OVMSG_ROWS_AT_END},      // one row short
        {1, 1, 0},                      // the start row itself
        {1, 2, OVMSG_ROWS_AT_END},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxRows << " rows for row " << c.row);
        SqlObjPtr obj = NewObj("Item");
        ASSERT_EQ(obj->Execute(0, 0, 0), 0);
        COVRecord record;
        int moved = 0;
        EXPECT_EQ(obj->PositionByFldValue("Item " + IdOf(c.row), "Name", &record, moved, c.maxRows), c.status);
        if (!c.status) {
            EXPECT_EQ(Value(*obj, &record, "Id"), IdOf(c.row));
        }
    }
}

TEST_F(RowsTest, ActivationAfterDeactivationTellsWhetherTheQueryMustRunAgain) {
    SqlObjPtr obj = NewObj("Item");
    // A query of two base-table fields (and the system fields).
    obj->DeactivateFields(1);
    ASSERT_EQ(obj->ActivateField("Name", 0), 0);
    ASSERT_EQ(obj->ActivateField("Amount", 0), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVSqlField* amount = nullptr;
    ASSERT_EQ(obj->GetSqlField("Amount", amount), 0);
    int needed = -1;
    // Fewer fields of the base table: the result holds their columns, no new query.
    obj->DeactivateFields(1);
    ASSERT_EQ(obj->ActivateField("Name", 0), 0);
    EXPECT_EQ(amount->IsInactive(4), 1);
    obj->CheckActivation(needed);
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(amount->IsInactive(4), 0);
    // A field the query did not select, or one of a join, needs the query again.
    for (const char* name : {"Extra", "Colour"}) {
        SCOPED_TRACE(name);
        obj->DeactivateFields(1);
        ASSERT_EQ(obj->ActivateField(name, 0), 0);
        obj->CheckActivation(needed);
        EXPECT_EQ(needed, 1);
    }
}

// The user key's fields in key order (the active ones, or all), nothing for another table; the
// registered records with their ids.
// A record's value is its own, whichever row the object is on: the current value, the new value
// while the record is written (also for the current row read without a record); an unavailable field and a slot without value read empty, an
// unknown field fails, a calculated field is computed again once its cache is cleared.
TEST_F(RowsTest, ARecordReadsItsOwnValuesByTheFieldsKind) {
    Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Name", "Ash"}, {"Amount", "10"}, {"Extra", "5"}}),
                                     RowOf({{"Id", "1-B"}, {"Name", "Birch"}, {"Amount", "20"}, {"Extra", "1"}})});
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord first;
    COVRecord second;
    ASSERT_EQ(obj->Home(&first), 0);
    ASSERT_EQ(obj->NextRecord(&second), 0);
    COVSqlField* name = nullptr;
    COVSqlField* total = nullptr;
    ASSERT_EQ(obj->GetSqlField("Name", name), 0);
    ASSERT_EQ(obj->GetSqlField("Total", total), 0);
    struct Case { COVRecord* record; const char* field; const char* want; };
    const Case onRows[] = {
        {&first, "Name", "Ash"}, {&first, "Id", "1-A"}, {&first, "Total", "15"},
        {&second, "Name", "Birch"}, {&second, "Total", "21"}, {nullptr, "Name", "Birch"},
    };
    for (const Case& c : onRows) EXPECT_EQ(Value(*obj, c.record, c.field), c.want) << c.field;

    first.InitNewFieldData();
    const std::string edited = "Aspen";
    first.SetNewFieldData(name->m_nSlot, &edited);
    obj->m_pEditRecord = &first;
    EXPECT_EQ(Value(*obj, &first, "Name"), "Aspen");
    EXPECT_EQ(Value(*obj, &second, "Name"), "Birch");
    EXPECT_EQ(Value(*obj, nullptr, "Name"), "Birch");
    // Without a record the current row reads through the record being written when it holds it.
    second.InitNewFieldData();
    const std::string beech = "Beech";
    second.SetNewFieldData(name->m_nSlot, &beech);
    obj->m_pEditRecord = &second;
    EXPECT_EQ(Value(*obj, nullptr, "Name"), "Beech");
    obj->m_pEditRecord = nullptr;
    EXPECT_EQ(Value(*obj, &first, "Name"), "Ash");
    EXPECT_EQ(Value(*obj, nullptr, "Name"), "Birch");

    name->m_bUnavailable = 1;
    EXPECT_EQ(Value(*obj, &first, "Name"), "");
    EXPECT_EQ(Value(*obj, nullptr, "Name"), "");
    name->m_bUnavailable = 0;
    second.SetFieldData(name->m_nSlot, nullptr);
    EXPECT_EQ(Value(*obj, &second, "Name"), "");
    second.SetFieldData(total->m_nSlot, nullptr);
    EXPECT_EQ(Value(*obj, &second, "Total"), "21");
    std::string unknown = "left over";
    EXPECT_EQ(obj->FieldValue(&first, "Nothing", unknown), OVMSG_QUERY_NOT_BC_FIELD);
    EXPECT_EQ(unknown, "");
}

// Positioning on a record registers it under its row's id: on the current row without a move,
// on another row after moving there; a record of the same row takes the place of the one held,
// and a record recycled leaves its place to the next one registered.
TEST_F(RowsTest, PositioningOnARecordRegistersItUnderItsRowsId) {
    ScriptBothWays(Items(3));
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    auto registered = [&] { return Registered(*obj); };
    COVRecord first;
    COVRecord second;
    COVRecord again;
    ASSERT_EQ(obj->Home(&first), 0);
    ASSERT_EQ(obj->NextRecord(&second), 0);
    EXPECT_EQ(registered(), (std::map<std::string, COVRecord*>{}));
    int moved = -1;
    ASSERT_EQ(obj->PositionOnRec(&second, moved), 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(registered(), (std::map<std::string, COVRecord*>{{IdOf(2), &second}}));
    ASSERT_EQ(obj->PositionOnRec(&second, moved), 0);
    EXPECT_EQ(moved, 0);
    ASSERT_EQ(obj->PositionOnRec(&first, moved), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(CurrentId(*obj), IdOf(1));
    EXPECT_EQ(registered(), (std::map<std::string, COVRecord*>{{IdOf(1), &first}, {IdOf(2), &second}}));
    again.CopyRecord(first, 1);
    ASSERT_EQ(obj->PositionOnRec(&again, moved), 0);
    EXPECT_EQ(registered(), (std::map<std::string, COVRecord*>{{IdOf(1), &again}, {IdOf(2), &second}}));
    second.Recycle();
    EXPECT_EQ(registered(), (std::map<std::string, COVRecord*>{{IdOf(1), &again}}));
    ASSERT_EQ(obj->NextRecord(&second), 0);
    ASSERT_EQ(obj->NextRecord(&first), 0);
    ASSERT_EQ(obj->PositionOnRec(&second, moved), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Value(*obj, &first, "Id"), IdOf(3));
    EXPECT_EQ(registered(), (std::map<std::string, COVRecord*>{{IdOf(1), &again}, {IdOf(2), &second}}));
    ASSERT_EQ(obj->PositionOnRec(&first, moved), 0);
    EXPECT_EQ(registered(),
              (std::map<std::string, COVRecord*>{{IdOf(1), &again}, {IdOf(2), &second}, {IdOf(3), &first}}));
}

// A record found on its row is not looked up again while nothing changed; after each kind of
// change of the rows, the id index, the registrations or the record's id, positioning on it
// again finds its row (moving there) and registers it under that row's id, as the first time.
TEST_F(RowsTest, AfterEachKindOfChangePositioningOnARecordFindsItsRowAgain) {
    struct Case {
        const char* what;
        std::function<void(COVSqlObj&, COVRecord& first, COVRecord& other)> change;
        uint16_t status;
        int moved;
        const char* current;     // the current row's id after positioning
        const char* registered;  // the id the record is registered under (empty: none)
    };
    const std::string second = IdOf(2);
    const Case cases[] = {
        {"nothing", [](COVSqlObj&, COVRecord&, COVRecord&) {}, 0, 0, "1-001", "1-001"},
        {"the list moved on", [](COVSqlObj& obj, COVRecord&, COVRecord&) { ASSERT_EQ(obj.NextRecord(nullptr), 0); },
         0, 1, "1-001", "1-001"},
        {"another current row", [](COVSqlObj& obj, COVRecord&, COVRecord&) { ASSERT_EQ(obj.m_pDataList->SetCurrentRowIndex(2), 0); },
         0, 1, "1-001", "1-001"},
        {"a row inserted before it", [](COVSqlObj& obj, COVRecord&, COVRecord&) {
             obj.m_pDataList->InsertRow(3);
             ASSERT_EQ(obj.m_pDataList->AddIdValue("1-000"), 1);
         }, 0, 1, "1-001", "1-001"},
        {"its row renumbered", [](COVSqlObj& obj, COVRecord&, COVRecord&) { obj.m_pDataList->AdjustIdIndexes(0); },
         0, 1, "1-002", "1-002"},
        {"its row deleted", [](COVSqlObj& obj, COVRecord&, COVRecord&) {
             const std::string id = IdOf(1);
             obj.m_pDataList->DeleteIdValue(&id);
             ASSERT_EQ(obj.m_pDataList->DeleteRow(), 0);
         }, OVMSG_ROWS_AT_END, 1, "1-003", "1-001"},
        {"another record registered under its id", [](COVSqlObj& obj, COVRecord& first, COVRecord& other) {
             other.CopyRecord(first, 1);
             ASSERT_EQ(obj.RegisterRecord(&other), 0);
         }, 0, 0, "1-001", "1-001"},
        {"the record unregistered", [](COVSqlObj& obj, COVRecord& first, COVRecord&) { obj.UnRegisterRecord(&first); },
         0, 0, "1-001", "1-001"},
        {"the record's id changed", [&](COVSqlObj& obj, COVRecord& first, COVRecord&) {
             COVSqlField* id = nullptr;
             ASSERT_EQ(obj.GetSqlField("Id", id), 0);
             first.SetFieldData(id->m_nSlot, &second);
         }, 0, 1, "1-002", "1-002"},
        {"the record written with another id", [&](COVSqlObj& obj, COVRecord& first, COVRecord&) {
             COVSqlField* id = nullptr;
             ASSERT_EQ(obj.GetSqlField("Id", id), 0);
             first.InitNewFieldData();
             first.SetNewFieldData(id->m_nSlot, &second);
             obj.m_pEditRecord = &first;
         }, 0, 1, "1-002", "1-002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row read, the record on the first one.
        COVRecord first;
        COVRecord other;
        SqlObjPtr obj = OnItems(3, first);
        ASSERT_EQ(obj->NextRecord(nullptr), 0);
        ASSERT_EQ(obj->NextRecord(nullptr), 0);
        int moved = -1;
        ASSERT_EQ(obj->PositionOnRec(&first, moved), 0);
        EXPECT_EQ(moved, 1);
        ASSERT_EQ(obj->PositionOnRec(&first, moved), 0);
        EXPECT_EQ(moved, 0);
        ASSERT_NO_FATAL_FAILURE(c.change(*obj, first, other));
        moved = -1;
        EXPECT_EQ(obj->PositionOnRec(&first, moved), c.status);
        EXPECT_EQ(moved, c.moved);
        obj->m_pEditRecord = nullptr;
        EXPECT_EQ(CurrentId(*obj), c.current);
        std::map<std::string, COVRecord*> registered = Registered(*obj);
        EXPECT_EQ(registered[c.registered], &first);
        EXPECT_EQ(first.m_strRegisteredId, c.registered);
    }
}

// A record filled by the fetch of the row read last is found on that row without a look-up;
// after the id index changed, or with another id in the record, positioning on it finds the
// row its id has, as for any other record.
TEST_F(RowsTest, PositioningOnTheRecordFetchedLastFindsItsRowAfterEachChange) {
    struct Case {
        const char* what;
        std::function<void(COVSqlObj&, COVRecord& fetched)> change;
        int moved;
        const char* current;  // the current row's id after positioning
    };
    const std::string first = IdOf(1);
    const Case cases[] = {
        {"nothing", [](COVSqlObj&, COVRecord&) {}, 0, "1-003"},
        {"another current row", [](COVSqlObj& obj, COVRecord&) { ASSERT_EQ(obj.m_pDataList->SetCurrentRowIndex(0), 0); },
         1, "1-003"},
        {"a row inserted before it", [](COVSqlObj& obj, COVRecord&) {
             obj.m_pDataList->InsertRow(3);
             ASSERT_EQ(obj.m_pDataList->AddIdValue("1-000"), 1);
         }, 1, "1-003"},
        {"the record's id changed", [&](COVSqlObj& obj, COVRecord& fetched) {
             COVSqlField* id = nullptr;
             ASSERT_EQ(obj.GetSqlField("Id", id), 0);
             fetched.SetFieldData(id->m_nSlot, &first);
         }, 1, "1-001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVRecord home;
        SqlObjPtr obj = OnItems(3, home);
        COVRecord fetched;
        ASSERT_EQ(obj->NextRecord(nullptr), 0);
        ASSERT_EQ(obj->NextRecord(&fetched), 0);
        ASSERT_NO_FATAL_FAILURE(c.change(*obj, fetched));
        int moved = -1;
        ASSERT_EQ(obj->PositionOnRec(&fetched, moved), 0) << FirstMessageText(*obj);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(CurrentId(*obj), c.current);
        EXPECT_EQ(fetched.m_strRegisteredId, c.current);
        EXPECT_EQ(Registered(*obj)[c.current], &fetched);
    }
}

// Every move that registers its record registers it under the id its row holds, as the
// current row's id reads, also while the record is being written with another id.
TEST_F(RowsTest, EachMoveThatRegistersARecordUsesTheCurrentRowsId) {
    struct Case {
        const char* what;
        std::function<uint16_t(COVSqlObj&, COVRecord&)> move;
        const char* id;
        bool whileWritten;  // also run while the record is being written
    };
    const Case cases[] = {
        {"the last row", [](COVSqlObj& obj, COVRecord& record) { return obj.End(&record); }, "1-004", true},
        {"a listed row by its id", [](COVSqlObj& obj, COVRecord& record) {
             int moved = 0;
             EXPECT_EQ(obj.NextRecord(nullptr), 0);
             EXPECT_EQ(obj.NextRecord(nullptr), 0);
             return obj.PositionById(IdOf(2), &record, moved, 0);
         }, "1-002", true},
        {"a row not fetched yet by its id", [](COVSqlObj& obj, COVRecord& record) {
             int moved = 0;
             return obj.PositionById(IdOf(3), &record, moved, 0);
         }, "1-003", true},
        {"the row of a record filled elsewhere", [](COVSqlObj& obj, COVRecord& record) {
             int moved = 0;
             EXPECT_EQ(obj.NextRecord(&record), 0);
             EXPECT_EQ(obj.Home(nullptr), 0);
             // Positioning on a record being written looks for its new id instead.
             return obj.PositionOnRec(&record, moved);
         }, "1-002", false},
    };
    for (const bool writing : {false, true}) {
        for (const Case& c : cases) {
            if (writing && !c.whileWritten) continue;
            SCOPED_TRACE(std::string(c.what) + (writing ? ", the record being written" : ""));
            COVRecord first;
            SqlObjPtr obj = OnItems(4, first);
            // The record moved is being written with another id in its new values.
            COVRecord record;
            if (writing) {
                COVSqlField* id = nullptr;
                ASSERT_EQ(obj->GetSqlField("Id", id), 0);
                const std::string other = "1-XYZ";
                record.InitNewFieldData();
                record.SetNewFieldData(id->m_nSlot, &other);
                obj->m_pEditRecord = &record;
            }
            ASSERT_EQ(c.move(*obj, record), 0) << FirstMessageText(*obj);
            obj->m_pEditRecord = nullptr;
            EXPECT_EQ(CurrentId(*obj), c.id);
            EXPECT_EQ(record.m_strRegisteredId, c.id);
            EXPECT_EQ(record.m_pSqlObj, obj.get());
            EXPECT_EQ(Registered(*obj)[c.id], &record);
        }
    }
}

TEST_F(RowsTest, TheUserKeyFieldsAndTheRegisteredRecordsAreEnumerated) {
    SqlObjPtr obj = NewObj("Item");
    auto keyFields = [&](const std::string& table, int activeOnly) {
        std::vector<std::string> names;
        COVSqlField* field = nullptr;
        for (int more = obj->EnumPrimeKeyFields(1, table, activeOnly, field); more;
             more = obj->EnumPrimeKeyFields(0, table, activeOnly, field))
            names.push_back(field->GetFieldName());
        return names;
    };
    EXPECT_EQ(keyFields("", 1), (std::vector<std::string>{"Name", "Amount"}));
    EXPECT_EQ(keyFields("R_ITEM_X", 0), std::vector<std::string>{});
    obj->DeactivateFields(1);
    ASSERT_EQ(obj->ActivateField("Amount", 0), 0);
    EXPECT_EQ(keyFields("", 1), std::vector<std::string>{"Amount"});
    EXPECT_EQ(keyFields("", 0), (std::vector<std::string>{"Name", "Amount"}));

    ScriptBothWays(Items(3));
    SqlObjPtr items = NewObj("Item");
    ASSERT_EQ(items->Execute(0, 0, 0), 0);
    COVRecord first;
    COVRecord last;
    ASSERT_EQ(items->Home(&first), 0);
    ASSERT_EQ(items->RegisterRecord(&first), 0);
    ASSERT_EQ(items->End(&last), 0);
    EXPECT_EQ(Registered(*items), (std::map<std::string, COVRecord*>{{IdOf(1), &first}, {IdOf(3), &last}}));
}

// The short way reads a stored field's slot, the new value while the record is written; a
// calculated or unavailable field, an unknown one and a slot without value give nothing, and
// where it gives a value it is the one FieldValue reads.
TEST_F(RowsTest, TheStoredValueIsTheSlotOfAStoredFieldOnly) {
    COVRecord record;
    SqlObjPtr obj = OnOneItem(record);
    COVSqlField* amount = nullptr;
    COVSqlField* extra = nullptr;
    ASSERT_EQ(obj->GetSqlField("Amount", amount), 0);
    ASSERT_EQ(obj->GetSqlField("Extra", extra), 0);
    EXPECT_EQ(Value(*obj, &record, "Total"), "15");
    const std::string edited = "12";
    struct Case {
        const char* what;
        const char* field;
        std::function<void()> setup;
        const char* want;  // null: nothing
    };
    const Case cases[] = {
        {"a stored field", "Amount", [] {}, "10"},
        {"the id", "Id", [] {}, "1-A"},
        {"a calculated field with its value cached", "Total", [] {}, nullptr},
        {"an unknown field", "Nothing", [] {}, nullptr},
        {"a record being written", "Amount",
         [&] {
             record.InitNewFieldData();
             record.SetNewFieldData(amount->m_nSlot, &edited);
             obj->m_pEditRecord = &record;
         },
         "12"},
        {"an unavailable field", "Amount", [&] { amount->m_bUnavailable = 1; }, nullptr},
        {"a slot without value", "Extra", [&] { record.ClearFieldData(extra->m_nSlot); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        const std::string* held = OVStoredValue(*obj, &record, c.field);
        if (!c.want) {
            EXPECT_EQ(held, nullptr);
        } else {
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(*held, c.want);
            EXPECT_EQ(Value(*obj, &record, c.field), c.want);
        }
        obj->m_pEditRecord = nullptr;
        amount->m_bUnavailable = 0;
    }
}

// A recycled record that the next row fills takes back its strings, but a value cached in a
// slot the row does not fill (a calculated one) is gone: it is computed anew for the new row.
TEST_F(RowsTest, ARecycledRecordFilledAgainKeepsNoValueOfTheRowBefore) {
    Script().AddRows(StatementOf(), {RowOf({{"Id", "1-A"}, {"Name", "Ash"}, {"Amount", "10"}, {"Extra", "5"}}),
                                     RowOf({{"Id", "1-B"}, {"Name", "Birch"}, {"Amount", "20"}, {"Extra", "1"}})});
    SqlObjPtr obj = NewObj("Item");
    ASSERT_EQ(obj->Execute(0, 0, 0), 0);
    COVRecord record;
    ASSERT_EQ(obj->Home(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Total"), "15");
    COVSqlField* name = nullptr;
    ASSERT_EQ(obj->GetSqlField("Name", name), 0);
    const std::string* before = nullptr;
    record.GetFieldData(name->m_nSlot, before);
    record.Recycle();
    ASSERT_EQ(obj->NextRecord(&record), 0);
    EXPECT_EQ(Value(*obj, &record, "Name"), "Birch");
    EXPECT_EQ(Value(*obj, &record, "Id"), "1-B");
    EXPECT_EQ(Value(*obj, &record, "Total"), "21");
    const std::string* after = nullptr;
    record.GetFieldData(name->m_nSlot, after);
    EXPECT_EQ(after, before);
}

}  // namespace
