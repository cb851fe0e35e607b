// Row ids, record editing and the write statements on the recording connector: the base-36
// increments and the reserved block, the exact INSERT and UPDATE texts (golden files), the
// optimistic lock on MODIFICATION_NUM, writes without changes, SetUpdated, the duplicate user
// key, required and validated fields, and a fault at each step of a write.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/cached_upd.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/query_eval_test_util.h"
#include "datamgr/tests/scripted_session_test_util.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

// A status the script hands back when a write or a commit is made to fail. The tests expect
// WriteRecord to return this same number, unlike 27346, which comes back as 27347 with the key
// fields named.
constexpr uint16_t kWriteRefused = 27390;

// Fixture of the write tests. The account object and the row id generator are members because an
// account may point at the generator while it edits. What ran is read from the scripted
// connector's journal: TakeCalls empties it, so a test calls it to drop earlier entries before it
// counts its own.
class WriteTest : public sqlobjtest::ScriptedSessionTest {
protected:
    WriteTest() : ScriptedSessionTest("writes") {}
    // The account goes first, since its m_pSqlId may still point at the generator in m_ids. Both
    // hold objects made by m_session, so they are released before the base class's teardown runs.
    void TearDown() override {
        m_account.reset();
        m_ids.reset();
        ScriptedSessionTest::TearDown();
    }

    // An executed object of the business component whose query answers rows (field to value).
    SqlObjPtr Queried(const std::string& name, const std::vector<std::map<std::string, std::string>>& rows = {},
                      const std::function<void(COVSqlObj&)>& prepare = {}) {
        SqlObjPtr obj(m_session->NewSqlObj(Def(name)));
        // Sort and link specifications have to be set before the first Execute, because they shape
        // the SQL text under which the answer is registered below.
        if (prepare) prepare(*obj);
        // The first of two runs. After it the object has its SQL text and its fields their column
        // numbers, and both are needed to lay out the scripted rows. The rows come from the second
        // run.
        EXPECT_EQ(obj->Execute(1, 0, 0), 0) << FirstMessageText(*obj);
        std::vector<RecConnScript::Row> answer;
        for (const auto& values : rows) {
            RecConnScript::Row row;
            for (const auto& [field, value] : values) {
                COVSqlField* f = nullptr;
                EXPECT_EQ(obj->GetSqlField(field, f), 0) << field;
                EXPECT_GE(f->m_nColumn, 0) << field << " is not selected";
                // Values arrive in the order of field names, not of columns, so the row grows as
                // far as a value needs. A field in column 4 makes an empty row five cells long,
                // and cells 0 to 3 keep their default unless another field fills them.
                if (static_cast<int>(row.size()) <= f->m_nColumn) row.resize(f->m_nColumn + 1);
                row[f->m_nColumn] = value;
            }
            answer.push_back(row);
        }
        // The answer belongs to this exact statement text, so the second Execute has to produce
        // the same text to receive the rows.
        Script().AddRows(obj->GetSqlText(), answer);
        EXPECT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        // Drops the entries of both runs, so that a test's next TakeCalls starts with its own
        // calls.
        Script().TakeCalls();
        return obj;
    }
    // The first row of the query into record, being edited.
    void EditFirstRow(COVSqlObj& obj, COVRecord& record) {
        // The ASSERT macros return from this helper only. After a fatal failure here the calling
        // test goes on, unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
        int added = 0;
        ASSERT_EQ(obj.AddListRow(&record, added), 0);
        ASSERT_EQ(added, 1);
        // The object works on this very record during the edit and keeps its address, as
        // GetUpdateState shows. The caller's record therefore has to stay in place while it is
        // being edited.
        ASSERT_EQ(obj.UpdateRecord(&record), 0) << FirstMessageText(obj);
    }
    // A generator on the "Id Generator" business component whose counter row holds these values.
    void MakeGenerator(const std::string& nextSuffix, const std::string& modNum = "4") {
        // The counter row has prefix 7, so with the suffix "10" the first id is 7-10. Its number
        // modNum is the guard of the reservation: with the default 4 the UPDATE looks for 4 and
        // writes 5.
        m_ids = std::make_unique<COVSqlId>();
        SqlObjPtr obj = Queried("Id Generator", {{{"Id", "0-1"}, {"Mod Id", modNum}, {"Corporate Prefix", "7"},
                                             {"Next Prefix", ""}, {"Next Suffix", nextSuffix}}});
        // The generator takes over the queried object, hence release(). The journal is emptied
        // afterwards, so that the next calls seen are those of a reservation.
        ASSERT_EQ(m_ids->Create(obj.release()), 0) << FirstMessageText(*m_ids);
        Script().TakeCalls();
    }
    // Sets fields of the account's record, taken into an edit again after a write (again).
    void EditAccount(COVRecord& record, bool again, const std::vector<std::pair<std::string, std::string>>& fields) {
        // A committed write ends the edit, so later rounds must call UpdateRecord again before a
        // field can be set. The first round passes false because EditFirstRow has already started
        // the edit.
        if (again) {
            ASSERT_EQ(m_account->UpdateRecord(&record), 0) << FirstMessageText(*m_account);
        }
        for (const auto& [field, value] : fields) ASSERT_EQ(m_account->SetFieldValue(field, value), 0) << field;
    }
    // The write statements among calls.
    static CStringArray Writes(const CStringArray& calls) {
        // Keeps the statements and the ends of transactions, in the order they ran, and leaves out
        // SELECTs and reconnects. One committed statement therefore counts as two entries, the
        // write and "finish commit".
        CStringArray writes;
        for (const std::string& call : calls)
            if (call.rfind("write", 0) == 0 || call.rfind("finish", 0) == 0) writes.push_back(call);
        return writes;
    }
    // With newValue 0 this gives the value the record holds as read or last committed, with 1 the
    // value under edit. After City is changed from York to Leeds and the write is rolled back, 0
    // still gives York and 1 gives Leeds.
    static std::string Value(COVSqlObj& obj, COVRecord& record, const std::string& field, int newValue = 0) {
        std::string value;
        EXPECT_EQ(obj.GetRecordValue(&record, field, value, newValue), 0) << field;
        return value;
    }
    // The batch's statements as a golden file shows them, times of day masked.
    static std::string Rendered(const COVSqlStmtArray& batch) {
        // Matches a date and time such as 01/02/2026 10:00:00 wherever it stands in the text. Time
        // stamps differ from run to run, and without the mask no golden file could match twice.
        static const std::regex kTime(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d:\d\d)");
        std::string text;
        for (int i = 0; i < batch.GetNumSqlStmts(); ++i) {
            const COVSqlStmt* stmt = batch.GetSqlStmt(i);
            // The head line shows two things the SQL text does not: the table the statement is
            // for, and whether touching no row counts as a failure. The guarded account update
            // gives "-- statement on W_ACCOUNT, must change a row".
            text += "-- statement" + (stmt->m_strTable.empty() ? "" : " on " + stmt->m_strTable) +
                    (stmt->m_bMustAffectRow ? ", must change a row" : "") + "\n";
            text += sqlobjtest::Rendered(stmt->m_strSql, stmt->m_pBindVars.get());
        }
        return std::regex_replace(text, kTime, "<now>");
    }

    // Declared before m_account, so that it is destroyed after it: the account holds a plain
    // pointer to the generator.
    std::unique_ptr<COVSqlId> m_ids;
    SqlObjPtr m_account;
};

// --- Row ids ---------------------------------------------------------------------------------

TEST(RowIdTest, SuffixesCountInBaseThirtySix) {
    // The places run 0 to 9, then A to Z. In 1ZZ both Z turn to 0 and the carry makes the 1 a 2,
    // which gives 200. In ZZ the carry runs out of places, and the second argument of IncId is put
    // in front, which gives 100.
    struct Case { const char* from; const char* want; };
    const Case cases[] = {
        {"", "0"},       // an empty counter starts at 0
        {"0", "1"},
        {"8", "9"},
        {"9", "A"},      // digits go on with letters
        {"AZ", "B0"},    // Z carries into the place before
        {"Z9", "ZA"},
        {"1ZZ", "200"},
        {"ZZ", "100"},   // overflow: the overflow text in front
    };
    for (const Case& c : cases) {
        std::string id = c.from;
        COVSqlId::IncId(id, "1");
        EXPECT_EQ(id, c.want) << c.from;
    }
}

// The suffix "10" in base 36 is 36. A block of 100 covers 36 to 135, which is 10 to 3R, and leaves
// the counter at 136, which is 3S.
TEST_F(WriteTest, ABlockOfAHundredIdsCostsOneReservation) {
    MakeGenerator("10");
    std::string id;
    ASSERT_EQ(m_ids->GetNextRowId(id), 0) << FirstMessageText(*m_ids);
    EXPECT_EQ(id, "7-10");
    // The counter row is read and raised by 100 under its modification number.
    CStringArray writes = Writes(Script().TakeCalls());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_NE(writes[0].find("NEXT_SUFFIX = :"), std::string::npos) << writes[0];
    EXPECT_NE(writes[0].find("MODIFICATION_NUM = :"), std::string::npos);
    // The bound values begin with the raised modification number and the new counter. The check
    // below finds the row id 0-1 and the number 4 as it was read, so another session's reservation
    // in between makes the update match no row.
    EXPECT_NE(writes[0].find("[5, 3S, "), std::string::npos) << writes[0];
    EXPECT_NE(writes[0].find(", 0-1, 4]"), std::string::npos) << writes[0];
    EXPECT_EQ(writes[1], "finish commit");

    std::vector<std::string> ids{id};
    // Together with the first id this uses up the block. In base 36 the id at index 10 is 36 + 10
    // = 46, written 1A, the one at index 26 is 62, written 1Q, and the last is 135, written 3R.
    for (int i = 0; i < 99; ++i) {
        ASSERT_EQ(m_ids->GetNextRowId(id), 0);
        ids.push_back(id);
    }
    EXPECT_TRUE(Script().TakeCalls().empty()) << "the block is handed out without the database";
    EXPECT_EQ(ids[1], "7-11");
    EXPECT_EQ(ids[10], "7-1A");
    EXPECT_EQ(ids[26], "7-1Q");
    EXPECT_EQ(ids[99], "7-3R");
    ASSERT_EQ(m_ids->GetNextRowId(id), 0);
    EXPECT_EQ(Writes(Script().TakeCalls()).size(), 2u) << "the 101st id reserves again";
}

// With no row touched, each attempt looks as if another session had raised the counter first. The
// generator has to stop after a fixed number of attempts, or a counter row that can never be
// updated would hang the caller.
TEST_F(WriteTest, ARaceLostEveryTimeEndsWithAnErrorInsteadOfSpinning) {
    MakeGenerator("10");
    Script().SetWriteRows(0);
    std::string id;
    EXPECT_EQ(m_ids->GetNextRowId(id), OVMSG_SQLID_FAILED);
    EXPECT_EQ(MessageNumbers(*m_ids).front(), OVMSG_SQLID_NOT_ALLOCATED);
    size_t updates = 0;
    for (const std::string& call : Script().TakeCalls())
        if (call.rfind("write", 0) == 0) ++updates;
    // The first attempt is no retry, hence one more update than kMaxRaceRetries.
    EXPECT_EQ(updates, static_cast<size_t>(COVSqlId::kMaxRaceRetries + 1));
    // Nothing of a block was taken: the next call tries again.
    Script().SetWriteRows(1);
    // The id is still the first one of the block. Had the failed attempts moved the generator's
    // own counter, ids would be handed out that no reservation covers.
    EXPECT_EQ(m_ids->GetNextRowId(id), 0) << FirstMessageText(*m_ids);
    EXPECT_EQ(id, "7-10");
}

// --- Statements --------------------------------------------------------------------------------

TEST_F(WriteTest, ANewRecordIsInsertedIntoItsBaseAndExtensionTables) {
    // With the prefix 7 and this counter the new record gets the id 7-A0.
    MakeGenerator("A0");
    m_account = Queried("Account");
    m_account->m_pSqlId = m_ids.get();
    COVRecord record;
    ASSERT_EQ(m_account->NewRecord(&record, 0, nullptr), 0) << FirstMessageText(*m_account);
    EXPECT_EQ(Value(*m_account, record, "Id", 1), "7-A0");
    // Taking the id wrote the counter row. Those entries are dropped here, so that the later check
    // for an empty list of writes speaks of the record alone.
    Script().TakeCalls();
    ASSERT_EQ(m_account->SetFieldValue("Name", "Fenwick Mills"), 0);
    ASSERT_EQ(m_account->SetFieldValue("Score", "0012"), 0) << FirstMessageText(*m_account);
    ASSERT_EQ(m_account->SetFieldValue("Region", "North"), 0) << FirstMessageText(*m_account);
    // Setting Region is what brings the extension table in. Both tables are marked INSERT because
    // the record is new. For a record that was read, the same map says UPDATE for its base table.
    EXPECT_EQ(m_account->GetTableUpdateMap(),
              (std::map<std::string, std::string>{{"W_ACCOUNT", "INSERT INTO"}, {"W_ACCOUNT_X", "INSERT INTO"}}));
    COVSqlStmtArray batch;
    ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
    sqlobjtest::ExpectGolden("write/insert_with_extension",
                             "A new account with a name, a score and a region: the base row with its system\n"
                             "columns and the post-default status, the extension row under the same id, and\n"
                             "the copies of the name in the account-contact intersection.",
                             {{1, Rendered(batch)}});
    // A batch of the caller: nothing ran, and the record waits for the batch.
    EXPECT_TRUE(Writes(Script().TakeCalls()).empty());
    // Once WriteRecord has filled the caller's batch the record is locked against further changes,
    // since a value set now would not be in the statements already built. FinishTransaction lifts
    // the lock, whether it commits or rolls back.
    EXPECT_EQ(m_account->GetPendingWrite(), 1);
    EXPECT_EQ(m_account->SetFieldValue("City", "Leeds"), OVMSG_SQLOBJ_WRITE_PENDING);
    ASSERT_EQ(m_account->WriteRecordArray(batch), 0);
    // The argument 0 commits and 1 rolls back. Only after the commit do the new values become the
    // record's own, which the reads without newValue below depend on.
    ASSERT_EQ(m_account->FinishTransaction(0), 0);
    EXPECT_EQ(m_account->GetWriteState(), 0);
    EXPECT_EQ(Value(*m_account, record, "Name"), "Fenwick Mills");
    // The score was typed as 0012. A number field keeps the number and not its spelling, so it
    // reads back as 12.
    EXPECT_EQ(Value(*m_account, record, "Score"), "12");
}

// The base row and the extension row have modification numbers of their own, 6 and 2, so the two
// values must not be mixed up when a guard is built.
TEST_F(WriteTest, AnUpdateWritesTheChangedColumnsGuardedByTheModificationNumber) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"},
                                     {"Status", "Active"}, {"W_ACCOUNT_X.Id", "1-X"}, {"W_ACCOUNT_X.Mod Id", "2"},
                                     {"Region", "North"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    ASSERT_EQ(m_account->SetFieldValue("Status", "Active"), 0);  // its own value: not written
    ASSERT_EQ(m_account->SetFieldValue("Region", "South"), 0);
    COVSqlStmtArray batch;
    ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
    sqlobjtest::ExpectGolden("write/update_guarded",
                             "An account read with modification number 6: city changed, status set to its\n"
                             "own value, region of the existing extension row changed.",
                             {{1, Rendered(batch)}});
    ASSERT_EQ(m_account->WriteRecordArray(batch), 0);
    ASSERT_EQ(m_account->FinishTransaction(0), 0);
    // The scripted row still holds 6, so the 7 comes from the write. The record has to carry the
    // raised number, or its next UPDATE would look for 6 and match no row.
    EXPECT_EQ(Value(*m_account, record, "Mod Id"), "7");
    EXPECT_EQ(Value(*m_account, record, "City"), "Leeds");
}

// Writes of different columns in turn and back again: each UPDATE sets exactly the columns of
// its own write, with that write's values and guard, also where an earlier write of the same
// columns gave its text; a stale number still refuses the write.
TEST_F(WriteTest, WritesOfDifferentColumnsInTurnEachSetTheirOwnColumns) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"},
                                     {"Status", "Active"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    // The UPDATE of columns in the order of their fields' names ("#": the number raised).
    auto update = [](const std::vector<std::pair<std::string, std::string>>& sets, int modNum) {
        // Builds the expected text and its bind list together, so that the numbering cannot drift
        // apart. City set to Leeds at number 6 gives CITY = :1, MODIFICATION_NUM = :2, LAST_UPD =
        // :3 and LAST_UPD_BY = :4, then ROW_ID = :5 and MODIFICATION_NUM = :6, bound to Leeds, 7,
        // the time, TESTER, 1-X and 6.
        std::string text = "\nUPDATE ORV.W_ACCOUNT SET";
        std::string binds;
        int n = 0;
        auto set = [&](const std::string& column, const std::string& value) {
            if (n++) text += ",";
            text += "\n      " + column + " = :" + std::to_string(n);
            binds += "-- bind :" + std::to_string(n) + " [" + (value == "#" ? std::to_string(modNum + 1) : value) + "]\n";
        };
        for (const auto& [column, value] : sets) set(column, value);
        set("LAST_UPD", "<now>");
        set("LAST_UPD_BY", "TESTER");
        // By now n counts all the columns set, the two stamps included, so the two conditions take
        // the next two numbers. The guard binds the number as it was read, while "#" above binds
        // it raised by one.
        text += "\n   WHERE\n      ROW_ID = :" + std::to_string(n + 1) + " AND MODIFICATION_NUM = :" +
                std::to_string(n + 2) + "\n\n";
        binds += "-- bind :" + std::to_string(n + 1) + " [1-X]\n-- bind :" + std::to_string(n + 2) + " [" +
                 std::to_string(modNum) + "]\n";
        return "-- statement on W_ACCOUNT, must change a row\n" + text + binds;
    };
    struct Step {
        std::vector<std::pair<std::string, std::string>> fields;   // field, value
        std::vector<std::pair<std::string, std::string>> columns;  // what the UPDATE sets before the stamps
    };
    // City alone comes up in writes 1, 3 and 7, Status alone in 2 and 5, both in 4 and 6, so a
    // statement text can be used again after a different one. MODIFICATION_NUM stands between CITY
    // and STATUS because its field is Mod Id. The last write empties City: the column is still
    // set, with an empty value.
    const std::vector<Step> steps = {
        {{{"City", "Leeds"}}, {{"CITY", "Leeds"}, {"MODIFICATION_NUM", "#"}}},
        {{{"Status", "Closed"}}, {{"MODIFICATION_NUM", "#"}, {"STATUS", "Closed"}}},
        {{{"City", "Hull"}}, {{"CITY", "Hull"}, {"MODIFICATION_NUM", "#"}}},
        {{{"City", "York"}, {"Status", "Active"}}, {{"CITY", "York"}, {"MODIFICATION_NUM", "#"}, {"STATUS", "Active"}}},
        {{{"Status", "Open"}}, {{"MODIFICATION_NUM", "#"}, {"STATUS", "Open"}}},
        {{{"City", "Leeds"}, {"Status", "Closed"}}, {{"CITY", "Leeds"}, {"MODIFICATION_NUM", "#"}, {"STATUS", "Closed"}}},
        {{{"City", ""}}, {{"CITY", ""}, {"MODIFICATION_NUM", "#"}}},
    };
    int modNum = 6;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i + 1));
        // Without this wrapper a failed ASSERT in the helper would only leave the helper, and the
        // round would go on to write a record that is not being edited.
        ASSERT_NO_FATAL_FAILURE(EditAccount(record, i > 0, steps[i].fields));
        COVSqlStmtArray batch;
        ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
        EXPECT_EQ(Rendered(batch), update(steps[i].columns, modNum));
        ASSERT_EQ(m_account->WriteRecordArray(batch), 0) << FirstMessageText(*m_account);
        ASSERT_EQ(m_account->FinishTransaction(0), 0) << FirstMessageText(*m_account);
        // The expected number moves on with each committed write, from 6 to 13 after the seven
        // steps. The next round's guard is built from it.
        EXPECT_EQ(Value(*m_account, record, "Mod Id"), std::to_string(++modNum));
    }
    // The same columns once more, against a row another session changed in the meantime.
    ASSERT_EQ(m_account->UpdateRecord(&record), 0);
    ASSERT_EQ(m_account->SetFieldValue("City", "Hull"), 0);
    Script().TakeCalls();
    // No row is touched from here on, as if another session had raised the number past 13. The
    // statement must still bind 14 as the new number and 13 in its guard, and the write must end
    // in a rollback.
    Script().SetWriteRows(0);
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), OVMSG_ROW_NOT_UPDATED);
    const CStringArray writes = Writes(Script().TakeCalls());
    ASSERT_FALSE(writes.empty());
    // Compares the start of the line only: City, the number and the first stamp, with no column
    // left over from the last write of both columns.
    EXPECT_EQ(writes.front().rfind("write \nUPDATE ORV.W_ACCOUNT SET\n      CITY = :1,\n      MODIFICATION_NUM = :2,\n      LAST_UPD", 0), 0u) << writes.front();
    EXPECT_NE(writes.front().find("[Hull, " + std::to_string(modNum + 1)), std::string::npos) << writes.front();
    EXPECT_NE(writes.front().find("1-X, " + std::to_string(modNum) + "]"), std::string::npos) << writes.front();
    EXPECT_EQ(writes.back(), "finish rollback");
}

// Writes that run their own batch in turn, with more and fewer columns: each binds exactly its own
// values, none left from the write before.
TEST_F(WriteTest, OwnBatchWritesInTurnBindOnlyTheirOwnValues) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"},
                                     {"Status", "Active"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    // The same mask as in Rendered, needed again because these checks read the connector's journal
    // and not a batch.
    static const std::regex kTime(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d:\d\d)");
    struct Step {
        std::vector<std::pair<std::string, std::string>> fields;  // field, value
        std::string bound;                                        // before the stamps, "#": the number raised
    };
    // The values in the order of their columns, with "#" for the raised number. An emptied city is
    // an empty first value, so the list begins with the comma.
    const std::vector<Step> steps = {
        {{{"City", "Leeds"}, {"Status", "Closed"}}, "Leeds, #, Closed"},
        {{{"Status", "Open"}}, "#, Open"},
        {{{"City", "Hull"}, {"Status", "Active"}}, "Hull, #, Active"},
        {{{"City", ""}}, ", #"},
    };
    int modNum = 6;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i + 1));
        ASSERT_NO_FATAL_FAILURE(EditAccount(record, i > 0, steps[i].fields));
        Script().TakeCalls();
        ASSERT_EQ(m_account->WriteRecord(nullptr, 1), 0) << FirstMessageText(*m_account);
        const CStringArray writes = Writes(Script().TakeCalls());
        ASSERT_FALSE(writes.empty());
        std::string bound = steps[i].bound;
        // Each expectation has exactly one "#", which find relies on. In the first round "Leeds,
        // #, Closed" becomes "Leeds, 7, Closed".
        bound.replace(bound.find('#'), 1, std::to_string(modNum + 1));
        const std::string line = std::regex_replace(writes.front(), kTime, "<now>");
        const std::string want = "[" + bound + ", <now>, TESTER, 1-X, " + std::to_string(modNum) + "]";
        // The bound values are the last bracketed part of the line. Comparing from that bracket to
        // the end of the line, not just searching in it, is what catches an extra value left from
        // a longer write. The first round expects [Leeds, 7, Closed, <now>, TESTER, 1-X, 6].
        EXPECT_EQ(line.substr(line.rfind('[')), want) << line;
        EXPECT_EQ(Value(*m_account, record, "Mod Id"), std::to_string(++modNum));
    }
}

// An existing account without its extension row: the first region makes the row's INSERT under
// the account's id, as its own id and its parent's, and a second one keeps it an INSERT.
TEST_F(WriteTest, AnExistingRecordsMissingExtensionRowIsInserted) {
    // The answer has no value for W_ACCOUNT_X.Id, and that is how the object can tell that the
    // extension row does not exist yet.
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("Region", "North"), 0) << FirstMessageText(*m_account);
    ASSERT_EQ(m_account->SetFieldValue("Region", "South"), 0) << FirstMessageText(*m_account);
    COVSqlStmtArray batch;
    ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
    // One statement only: no base-table field was changed, so the account's own row is not
    // written.
    ASSERT_EQ(batch.GetNumSqlStmts(), 1) << Rendered(batch);
    const std::string& sql = batch.GetStmtText(0);
    EXPECT_EQ(sql.rfind("\n INSERT INTO ORV.W_ACCOUNT_X ", 0), 0u) << sql;
    CStringArray bound;
    const COVBindVarArray* binds = batch.GetStmtBindVarArray(0);
    for (int i = 0; i < binds->GetNumBindVars(); ++i) bound.push_back(binds->GetBindVar(i)->m_strValue);
    EXPECT_EQ(std::count(bound.begin(), bound.end(), "1-X"), 2) << "its id and its parent's";
    EXPECT_EQ(std::count(bound.begin(), bound.end(), "South"), 1);
    // The rollback ends the transaction but keeps the edit, so UndoRecord is still needed to let
    // go of the record.
    ASSERT_EQ(m_account->FinishTransaction(1), 0);
    ASSERT_EQ(m_account->UndoRecord(), 0);
}

// While changes are collected a write into the caller's batch leaves nothing there to run: the
// change is collected, and the record is complete.
TEST_F(WriteTest, ACollectedWriteLeavesTheCallersBatchEmpty) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    // The account collects into this local list, so collecting is ended below while the list still
    // exists.
    COVCachedUpdArray list;
    ASSERT_EQ(m_account->BeginCachedUpdates(&list), 0) << FirstMessageText(*m_account);
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    COVSqlStmtArray batch;
    ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
    EXPECT_EQ(batch.GetNumSqlStmts(), 0) << Rendered(batch);
    EXPECT_EQ(list.GetNumDescs(), 1);
    // Nothing is pending and no FinishTransaction is needed: the edit is over as soon as its
    // change is in the list.
    EXPECT_EQ(m_account->GetWriteState(), 0);
    EXPECT_TRUE(Writes(Script().TakeCalls()).empty());
    m_account->EndCachedUpdates();
}

TEST_F(WriteTest, AWriteWithoutChangesWritesNothingUnlessTheRecordIsMarkedUpdated) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"},
                                     {"Updated", "01/02/2026 10:00:00"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    // Setting a field to the value it already has is no change. With no changed field there is no
    // statement, and neither the number nor the time stamp of the record moves.
    ASSERT_EQ(m_account->SetFieldValue("City", "York"), 0);
    ASSERT_EQ(m_account->WriteRecord(nullptr, 1), 0) << FirstMessageText(*m_account);
    EXPECT_TRUE(Writes(Script().TakeCalls()).empty());
    EXPECT_EQ(Value(*m_account, record, "Mod Id"), "6");
    EXPECT_EQ(Value(*m_account, record, "Updated"), "01/02/2026 10:00:00");
    EXPECT_EQ(m_account->GetWriteState(), 0);

    // Marked updated, the same record is written at once and raises its number.
    ASSERT_EQ(m_account->SetUpdated(&record), 0) << FirstMessageText(*m_account);
    const CStringArray writes = Writes(Script().TakeCalls());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_NE(writes[0].find("SET\n      MODIFICATION_NUM = :1,\n      LAST_UPD = :2,\n      LAST_UPD_BY = :3\n"),
              std::string::npos)
        << writes[0];
    EXPECT_EQ(writes[1], "finish commit");
    EXPECT_EQ(Value(*m_account, record, "Mod Id"), "7");
    EXPECT_EQ(Value(*m_account, record, "Updated By"), "TESTER");
}

// Of the system fields only the conflict id, set on its own, makes its row written.
TEST_F(WriteTest, OfTheSystemFieldsOnlyTheConflictIdMakesItsRowWritten) {
    struct Case { const char* field; const char* column; bool written; };
    const Case cases[] = {{"Conflict Id", "CONFLICT_ID", true}, {"Created By", "CREATED_BY", false}};
    // Both fields accept the value without an error. The difference shows when the record is
    // written: Created By alone leads to no statement at all, while the conflict id leads to an
    // UPDATE and its commit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}}});
        COVRecord record;
        EditFirstRow(*m_account, record);
        // The conflict id by its local text's number, the other by its name.
        const uint16_t status = std::string(c.field) == "Conflict Id" ? m_account->SetFieldValue(uint16_t{26719}, "1-Z")
                                                                       : m_account->SetFieldValue(c.field, "1-Z");
        ASSERT_EQ(status, 0) << FirstMessageText(*m_account);
        ASSERT_EQ(m_account->WriteRecord(nullptr, 1), 0) << FirstMessageText(*m_account);
        const CStringArray writes = Writes(Script().TakeCalls());
        ASSERT_EQ(writes.size(), c.written ? 2u : 0u);
        if (c.written) {
            EXPECT_NE(writes[0].find(std::string(c.column) + " = "), std::string::npos) << writes[0];
            EXPECT_EQ(Value(*m_account, record, "Mod Id"), "7");
        }
    }
}

TEST_F(WriteTest, ARowChangedByAnotherSessionIsNotOverwrittenAndIsReadAgain) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    // Stands for another session's change: with the number in the row no longer 6, the guarded
    // UPDATE would touch no row.
    Script().SetWriteRows(0);
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), OVMSG_ROW_NOT_UPDATED);
    const CStringArray calls = Script().TakeCalls();
    EXPECT_EQ(Writes(calls).back(), "finish rollback");
    // Looks for a SELECT by row id with 1-X bound, which is how the object fetches the current
    // state of the row. The script has rows for the list query alone, so this SELECT finds nothing
    // and the edit is kept.
    bool reread = false;
    for (const std::string& call : calls)
        if (call.rfind("execute SELECT", 0) == 0 && call.find("ROW_ID = :1 [1-X]") != std::string::npos) reread = true;
    EXPECT_TRUE(reread) << "the record is read again";
    // A row the re-read does not find (gone, or out of view) keeps the edit, so that the user
    // can decide again.
    EXPECT_EQ(m_account->GetWriteState(), 3);
    EXPECT_EQ(Value(*m_account, record, "City", 1), "Leeds");
}

TEST_F(WriteTest, ADuplicateUserKeyNamesTheKeyFields) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    // The script answers the write with the status the object treats as a duplicate key.
    // WriteRecord returns 27347 in its place, with a message that names the fields of the table's
    // user key.
    Script().FailCall("write", 27346);
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), 27347);
    EXPECT_EQ(FirstMessageText(*m_account), "Another record already has these values of Name, City in Account.");
    EXPECT_EQ(Writes(Script().TakeCalls()).back(), "finish rollback");

    // A key column held by the id of a join stands for the joined table's key fields.
    SqlObjPtr contacts = Queried("Contact", {{{"Id", "1-C"}, {"Mod Id", "2"}, {"Last Name", "Ashworth"}, {"Account Id", "1-X"}}});
    COVRecord contact;
    EditFirstRow(*contacts, contact);
    // The contact's key holds the account's row id, which would tell a user nothing. The message
    // therefore shows Account Name and Account City, the key fields of the joined account.
    ASSERT_EQ(contacts->SetFieldValue("Last Name", "Ashby"), 0);
    Script().FailCall("write", 27346);
    EXPECT_EQ(contacts->WriteRecord(nullptr, 1), 27347);
    EXPECT_EQ(FirstMessageText(*contacts),
              "Another record already has these values of Last Name, Account Name, Account City in Contact.");
    ASSERT_EQ(contacts->UndoRecord(), 0);
}

TEST_F(WriteTest, FieldValuesAreCheckedBeforeTheyAreWritten) {
    MakeGenerator("A0");
    m_account = Queried("Account");
    m_account->m_pSqlId = m_ids.get();
    COVRecord record;
    EXPECT_EQ(m_account->SetFieldValue("Name", "x"), 27468) << "no record is edited";
    ASSERT_EQ(m_account->NewRecord(&record, 1, "1-NEW"), 0) << FirstMessageText(*m_account);
    EXPECT_EQ(Value(*m_account, record, "Id", 1), "1-NEW") << "a given id is used as it is";
    // The states these tests meet are 0 for no edit, 1 for a new record made with 1 as the second
    // argument, 2 for one made with 0, and 3 for an existing record under edit.
    EXPECT_EQ(m_account->GetWriteState(), 1);
    EXPECT_EQ(m_account->SetFieldValue("Score", "-3"), 27531);
    // The status is kept in a variable because the next line compares it with the first message on
    // the object's stack, and both must be the same number.
    const uint16_t many = m_account->SetFieldValue("Score", "many");
    EXPECT_EQ(many, 27472) << "no number, not read as 0";
    EXPECT_EQ(MessageNumbers(*m_account).front(), many);
    EXPECT_EQ(m_account->SetFieldValue("Nonsense", "x"), 27366);
    // The expression sees the new value in the calculated values that depend on it.
    EXPECT_EQ(m_account->SetFieldValue("City", "Nowhere"), 27531);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0) << FirstMessageText(*m_account);
    EXPECT_EQ(m_account->SetFieldValue("City", "Nowhere"), 27531) << "nor the value it replaces";
    // One object edits one record at a time. A second NewRecord is refused until the first is
    // written or undone.
    EXPECT_EQ(m_account->NewRecord(&record, 1, nullptr), 27530);
    // The name is required: nothing reaches the connector.
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), 27497);
    EXPECT_TRUE(Writes(Script().TakeCalls()).empty());
    EXPECT_EQ(m_account->GetWriteState(), 1);
    // SetFieldValue takes the 51 letters without complaint. The length is checked by WriteRecord,
    // so a caller cannot take the 0 from setting a value as proof that it will fit.
    ASSERT_EQ(m_account->SetFieldValue("Name", std::string(51, 'n')), 0);
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), OVMSG_SQLOBJ_VALUE_TOO_LONG) << "the length counts when written";
    ASSERT_EQ(m_account->UndoRecord(), 0);
    EXPECT_EQ(m_account->GetWriteState(), 0);
    // Undoing a new record also takes it off the object's list of registered records, so its id no
    // longer finds anything.
    COVRecord* found = nullptr;
    EXPECT_FALSE(m_account->FindRegRecord("1-NEW", found));
}

// What is typed into a number field is refused unless the whole text is a number of the field's
// type: the value reader takes what it can of a text, which would write abc as 0 and 12.7 as 12.
TEST_F(WriteTest, ATypedNumberIsTakenOnlyWhenTheWholeTextIsANumberOfItsType) {
    auto def = enginetest::BusComp("Deal", "W_DEAL", {});
    def->AddField("Count", "COUNT", DTYPE_INTEGER, 0, 0, 0, "W_DEAL", "");
    def->AddField("Rate", "RATE", DTYPE_NUMBER, 0, 0, 0, "W_DEAL", "")->m_scale = 6;
    def->AddField("Amount", "AMOUNT", DTYPE_CURRENCY, 0, 0, 0, "W_DEAL", "");
    SqlObjPtr obj(m_session->NewSqlObj(*def));
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    struct Case { const char* field; const char* typed; uint16_t status; const char* want; };
    // A refused integer gives 27472, a refused number or currency 27394. 3000000000 has digits
    // only but is above 2147483647, the largest signed 32-bit value. An accepted value comes back
    // in normal form, so 12.0 gives 12 and -.25 gives -0.25.
    const Case cases[] = {
        {"Count", "12", 0, "12"},
        {"Count", "-7", 0, "-7"},
        {"Count", "12.0", 0, "12"},       // a whole number written with a point
        {"Count", "", 0, ""},             // no value
        {"Count", "abc", 27472, "5"},     // read as 0
        {"Count", "12.7", 27472, "5"},    // read as 12
        {"Count", "12abc", 27472, "5"},   // read as 12
        {"Count", " 12 ", 0, "12"},       // blanks around it
        {"Count", "3000000000", 27472, "5"},
        {"Rate", "3.5", 0, "3.5"},
        {"Rate", "-.25", 0, "-0.25"},
        {"Rate", "abc", 27394, "5"},
        {"Rate", "1,5", 27394, "5"},      // read as 1
        {"Rate", "1e3", 27394, "5"},
        {"Amount", "12.5", 0, "12.5"},
        {"Amount", "12.5 EUR", 27394, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        COVRecord record;
        ASSERT_EQ(obj->NewRecord(&record, 0, "1-D"), 0) << FirstMessageText(*obj);
        // A known value goes in first, so that a refusal can be seen to leave it alone. After abc
        // the field still reads 5, not 0 and not empty.
        ASSERT_EQ(obj->SetFieldValue(c.field, "5"), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->SetFieldValue(c.field, c.typed), c.status) << FirstMessageText(*obj);
        if (c.status) {
            EXPECT_EQ(MessageNumbers(*obj), std::vector<uint16_t>{c.status});
        }
        if (c.status == 27472) {
            EXPECT_EQ(FirstMessageText(*obj).rfind(c.typed, 0), 0u) << "names what was typed";
        }
        EXPECT_EQ(Value(*obj, record, c.field, 1), c.want);
        // The record is local to this round, so the edit is ended before it goes away.
        ASSERT_EQ(obj->UndoRecord(), 0);
    }
}

// The required check walks the fields itself: an empty required field refuses a new record's
// write unless the field is inactive, unavailable or calculated, which the write leaves out.
TEST_F(WriteTest, AnEmptyRequiredFieldRefusesTheWriteUnlessTheWriteLeavesItOut) {
    struct Case { const char* about; int inactive; int unavailable; int calculated; uint16_t status; };
    const Case cases[] = {
        {"a plain field", 0, 0, 0, 27497},
        {"an inactive field", 1, 0, 0, 0},
        {"an unavailable field", 0, 1, 0, 0},
        {"a calculated field", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        auto def = enginetest::BusComp("Deal", "W_DEAL", {{"Name", "NAME"}});
        COVSqlFieldDef* code = def->AddField("Code", "CODE", DTYPE_TEXT, 0, 0, 0, "W_DEAL", "");
        code->m_bRequired = 1;
        // The calculated flag is set on the definition before the object is made from it. The
        // inactive and unavailable flags belong to the object's own field and are set once the
        // object exists.
        code->m_bCalculated = c.calculated;
        SqlObjPtr obj(m_session->NewSqlObj(*def));
        COVSqlField* field = nullptr;
        ASSERT_EQ(obj->GetSqlField("Code", field), 0);
        field->m_bInactive = c.inactive;
        field->m_bUnavailable = c.unavailable;
        ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
        COVRecord record;
        ASSERT_EQ(obj->NewRecord(&record, 0, "1-R"), 0) << FirstMessageText(*obj);
        // Name is filled in all four cases, so the empty Code is the one reason for a refusal, and
        // there is something to write where Code does not count.
        ASSERT_EQ(obj->SetFieldValue("Name", "Ridge"), 0) << FirstMessageText(*obj);
        EXPECT_EQ(obj->WriteRecord(nullptr, 1), c.status) << FirstMessageText(*obj);
        if (c.status) {
            EXPECT_NE(FirstMessageText(*obj).find("Code"), std::string::npos) << "names the field";
            EXPECT_TRUE(Writes(Script().TakeCalls()).empty()) << "nothing reaches the connector";
            ASSERT_EQ(obj->UndoRecord(), 0);
        } else {
            EXPECT_FALSE(Writes(Script().TakeCalls()).empty()) << "the row is written";
        }
    }
}

// A fault at any step of a write rolls back what ran before it and keeps the edit.
TEST_F(WriteTest, AFaultAtEachStepOfAWriteRollsBackAndKeepsTheEdit) {
    struct Case { const char* call; int nth; const char* about; };
    const Case cases[] = {
        {"write", 1, "the first statement"},
        {"write", 2, "the second statement, after the first ran"},
        {"finish", 1, "the commit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.about);
        MakeGenerator("A0");
        m_account = Queried("Account");
        m_account->m_pSqlId = m_ids.get();
        COVRecord record;
        ASSERT_EQ(m_account->NewRecord(&record, 0, "1-F"), 0);
        ASSERT_EQ(m_account->SetFieldValue("Name", "Fenwick Mills"), 0);
        ASSERT_EQ(m_account->SetFieldValue("Region", "North"), 0);
        // Planned after the record is set up, so that the failure falls into the write itself. The
        // second number says which call of that kind fails: "write" with 2 lets the base row's
        // INSERT run and refuses the statement after it.
        Script().FailNthCall(c.call, c.nth, kWriteRefused);
        EXPECT_EQ(m_account->WriteRecord(nullptr, 1), kWriteRefused);
        CStringArray writes = Writes(Script().TakeCalls());
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back(), "finish rollback");
        // A commit that fails is in the journal all the same, followed by the rollback. In the
        // other two cases the write fails before a commit is tried, so there is none.
        EXPECT_EQ(std::count(writes.begin(), writes.end(), "finish commit"), c.call == std::string("finish") ? 1 : 0);
        EXPECT_EQ(m_account->GetWriteState(), 2);
        EXPECT_EQ(Value(*m_account, record, "Name", 1), "Fenwick Mills");
        // Written again, the same statements succeed.
        ASSERT_EQ(m_account->WriteRecord(nullptr, 1), 0) << FirstMessageText(*m_account);
        // No field was set again before this second write: the edit kept from the failed one is
        // enough to build the same statements.
        writes = Writes(Script().TakeCalls());
        EXPECT_EQ(writes.size(), 4u);  // base row, extension row, copies of the name, commit
        EXPECT_EQ(writes.back(), "finish commit");
        // The next round's MakeGenerator replaces the generator this account points to, so the
        // account is let go first.
        m_account.reset();
    }
}

TEST_F(WriteTest, EmptyColumnsAreLeftOutUnlessTheyNameASequenceOrAllColumnsAreWritten) {
    struct Case { uint16_t style; int allColumns; const char* sequence; bool scoreWritten, cityWritten, nextValue; };
    const Case cases[] = {
        {1, 0, "", false, false, false},          // empty values are left out
        {1, 0, "W_SCORE_S", false, false, false}, // a sequence only under style 3
        {3, 0, "W_SCORE_S", true, false, true},
        {1, 1, "", true, true, false},            // every column, empty ones bound empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.sequence + " " + std::to_string(c.allColumns));
        Script().SetSqlStyle(c.style);
        // A reference to the definition, not a copy, so what one round changes is still there in
        // the next. That is why each case states the style, the all-columns flag and the sequence
        // name, also where the name is empty.
        COVSqlBCDef& def = Def("Account");
        def.m_bInsUpdAllCols = c.allColumns;
        COVSqlFieldDef* score = nullptr;
        ASSERT_TRUE(def.GetSqlFieldDef("Score", score));
        score->m_sequenceName = c.sequence;
        // The object is made after the definition has been changed, so that it is built with this
        // round's settings.
        m_account = Queried("Account");
        COVRecord record;
        ASSERT_EQ(m_account->NewRecord(&record, 0, "1-S"), 0) << FirstMessageText(*m_account);
        ASSERT_EQ(m_account->SetFieldValue("Name", "Larch Yard"), 0);
        COVSqlStmtArray batch;
        ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
        ASSERT_GE(batch.GetNumSqlStmts(), 1);
        const std::string& sql = batch.GetStmtText(0);
        const size_t values = sql.find("VALUES (");
        ASSERT_NE(values, std::string::npos);
        // The text is split where the values begin, because the sequence name W_SCORE_S also
        // contains SCORE. The line break and the indent in the searched text make sure that a
        // column of its own is found and not part of another name.
        const std::string columns = sql.substr(0, values);
        EXPECT_EQ(columns.find("\n      SCORE") != std::string::npos, c.scoreWritten) << sql;
        EXPECT_EQ(columns.find("\n      CITY") != std::string::npos, c.cityWritten) << sql;
        EXPECT_EQ(sql.find(",  ORV.W_SCORE_S.NEXTVAL,", values) != std::string::npos, c.nextValue) << sql;
        ASSERT_EQ(m_account->FinishTransaction(1), 0);
        ASSERT_EQ(m_account->UndoRecord(), 0);
        m_account.reset();
    }
}

TEST_F(WriteTest, NewRecordsTakeConsecutiveIdsAndPostDefaultsOnlyFillEmptyFields) {
    MakeGenerator("Z8");
    m_account = Queried("Account");
    m_account->m_pSqlId = m_ids.get();
    std::vector<std::string> ids;
    // The first record brings a status of its own, which must survive the write. The second leaves
    // it empty and gets the post-default Prospect when it is written. Both ids, 7-Z8 and 7-Z9,
    // come from one block.
    for (const char* status : {"Active", ""}) {
        COVRecord record;
        ASSERT_EQ(m_account->NewRecord(&record, 0, nullptr), 0) << FirstMessageText(*m_account);
        ASSERT_EQ(m_account->SetFieldValue("Name", std::string("Mill ") + status), 0);
        ASSERT_EQ(m_account->SetFieldValue("Status", status), 0);
        ASSERT_EQ(m_account->WriteRecord(nullptr, 1), 0) << FirstMessageText(*m_account);
        ids.push_back(Value(*m_account, record, "Id"));
        EXPECT_EQ(Value(*m_account, record, "Status"), *status ? status : "Prospect");
        EXPECT_EQ(Value(*m_account, record, "Created By"), "TESTER");
        // A new row starts at modification number 0, so the first UPDATE after it is guarded by 0
        // and writes 1.
        EXPECT_EQ(Value(*m_account, record, "Mod Id"), "0");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"7-Z8", "7-Z9"}));
}

TEST_F(WriteTest, AWriteThatLosesItsConnectionIsWrittenOnceMoreAfterReconnecting) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    Script().SetReconnectSupported(1);
    // This failure stays in force, so the write repeated after the reconnect loses the connection
    // too. The object reconnects once and then gives up, so a database that keeps dropping out
    // cannot hold it in a loop.
    Script().LoseConnectionOn("write", kWriteRefused);
    // Lost again on the second try: the write gives up with the failure.
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), kWriteRefused);
    CStringArray calls = Script().TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "reconnect"), 1);
    EXPECT_EQ(Writes(calls).size(), 4u);  // write, rollback, write again, rollback
    EXPECT_EQ(m_account->GetWriteState(), 3);

    Script().FailNthCall("write", 1, kWriteRefused);
    // A status of 0 takes the connection loss back, so that the failure planned next is an
    // ordinary one.
    Script().LoseConnectionOn("write", 0);
    // The connection is marked as lost by hand, so that CheckConnection restores it and the last
    // write starts on a working connection.
    m_session->Conn().m_bConnected = 0;
    ASSERT_EQ(m_account->CheckConnection(), 0);
    Script().TakeCalls();
    Script().FailNthCall("write", 1, kWriteRefused);
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), kWriteRefused) << "a failure that keeps the connection is not retried";
    // The refused statement and its rollback, with no second attempt: repeating makes sense only
    // where the connection was the cause.
    EXPECT_EQ(Writes(Script().TakeCalls()).size(), 2u);
}

TEST_F(WriteTest, ATranslatedValueIsWrittenAsItsCode) {
    auto def = enginetest::TranslatedLead();
    SqlObjPtr obj(m_session->NewSqlObj(*def));
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    FakeLovSource lov;
    // The list type and the code lead to the text shown. Setting the field goes the other way,
    // from High to 2-HIGH, and a text without a code, such as Urgent, is refused.
    lov.m_values[{"W_LOV.LEAD_PRIORITY", "2-HIGH"}] = "High";
    obj->m_pLovSource = &lov;
    COVRecord record;
    ASSERT_EQ(obj->NewRecord(&record, 0, "1-L"), 0) << FirstMessageText(*obj);
    EXPECT_EQ(obj->SetFieldValue("Priority", "Urgent"), 27520);
    EXPECT_EQ(FirstMessageText(*obj), "Urgent is not a value of the list LEAD_PRIORITY in W_LOV for the language ENU.");
    ASSERT_EQ(obj->SetFieldValue("Priority", "High"), 0) << FirstMessageText(*obj);
    // Setting the shown value also sets the field that holds the code, and that field has the
    // column the INSERT writes.
    EXPECT_EQ(Value(*obj, record, "Priority.TransCode", 1), "2-HIGH");
    COVSqlStmtArray batch;
    ASSERT_EQ(obj->WriteRecord(&batch, 1), 0) << FirstMessageText(*obj);
    const std::string& sql = batch.GetStmtText(0);
    EXPECT_NE(sql.find("PRIORITY_CD"), std::string::npos) << sql;
    // The comma is part of the search so that PRIORITY_CD does not match.
    EXPECT_EQ(sql.find("PRIORITY,"), std::string::npos) << "the shown value has no column of its own";
    const COVBindVarArray* binds = batch.GetStmtBindVarArray(0);
    bool codeBound = false;
    for (int i = 0; i < binds->GetNumBindVars(); ++i) codeBound |= binds->GetBindVar(i)->m_strValue == "2-HIGH";
    EXPECT_TRUE(codeBound);
    ASSERT_EQ(obj->FinishTransaction(1), 0);
    ASSERT_EQ(obj->UndoRecord(), 0);
}

TEST_F(WriteTest, AFileNameTakesTheNextFileSuffixAlone) {
    m_ids = std::make_unique<COVSqlId>();
    SqlObjPtr obj = Queried("Id Generator", {{{"Id", "0-1"}, {"Mod Id", "2"}, {"Corporate Prefix", "7"},
                                         {"Next Suffix", "50"}, {"Next File Suffix", "AZ"}}});
    ASSERT_EQ(m_ids->Create(obj.release()), 0);
    std::string name;
    ASSERT_EQ(m_ids->GetNextFileName(name), 0) << FirstMessageText(*m_ids);
    // The name is made from the prefix and the file suffix as read. The counter moves on by one
    // and not by a block: AZ becomes B0, and the row's number goes from 2 to 3.
    EXPECT_EQ(name, "7-AZ");
    const CStringArray writes = Writes(Script().TakeCalls());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_NE(writes[0].find("NEXT_FILE_SUFFIX = :"), std::string::npos) << writes[0];
    EXPECT_EQ(writes[0].find("NEXT_SUFFIX = :"), std::string::npos) << "the id block is left alone";
    EXPECT_NE(writes[0].find("[3, B0, "), std::string::npos) << writes[0];
    // Without the counter fields the generator refuses to start.
    COVSqlId other;
    // The account has no counter fields such as Next Suffix, so Create refuses it and does not
    // leave the trouble for the first id.
    EXPECT_EQ(other.Create(Queried("Account").release()), OVMSG_SQLID_FAILED);
}

TEST_F(WriteTest, TheUpdateStateGoesBackAsItWasTaken) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    COVRecord* saved = nullptr;
    int16_t state = 0;
    std::map<std::string, std::string> tables;
    // Three things make up the state of an edit: the record, its write state and the tables marked
    // for writing. Here they are the record itself, 3 for an existing record, and an UPDATE of
    // W_ACCOUNT.
    m_account->GetUpdateState(saved, state, tables);
    EXPECT_EQ(saved, &record);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(tables, (std::map<std::string, std::string>{{"W_ACCOUNT", "UPDATE"}}));
    m_account->ResetInsertMode();
    // City is not set again after this. The changed value stayed with the record, so giving back
    // the three parts is enough for the write to find it.
    ASSERT_EQ(m_account->SetUpdateState(saved, state, tables), 0) << FirstMessageText(*m_account);
    ASSERT_EQ(m_account->WriteRecord(nullptr, 1), 0) << FirstMessageText(*m_account);
    EXPECT_EQ(Value(*m_account, record, "City"), "Leeds");
    EXPECT_EQ(Value(*m_account, record, "Mod Id"), "7");
}

TEST_F(WriteTest, ANewNameIsCarriedIntoTheIntersectionRowsThatCopyIt) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("Name", "Fenwick & Daughters"), 0);
    COVSqlStmtArray batch;
    ASSERT_EQ(m_account->WriteRecord(&batch, 1), 0) << FirstMessageText(*m_account);
    sqlobjtest::ExpectGolden("write/update_denormalised",
                             "An account's name changed: the guarded update of its row, then the copies of\n"
                             "the name that the account-contact intersection keeps.",
                             {{1, Rendered(batch)}});
    // The rollback keeps the edit, so the new name still counts as changed when the city is set
    // next.
    ASSERT_EQ(m_account->FinishTransaction(1), 0);
    // A change of a column nobody copies writes the base row alone.
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    COVSqlStmtArray other;
    ASSERT_EQ(m_account->WriteRecord(&other, 1), 0);
    EXPECT_EQ(other.GetNumSqlStmts(), 2) << "the name is still changed";
    ASSERT_EQ(m_account->FinishTransaction(1), 0);
    // Going back to the name that was read takes that change away. The copies then need no update,
    // and the statement for the city alone is left.
    ASSERT_EQ(m_account->SetFieldValue("Name", "Fenwick Mills"), 0);
    COVSqlStmtArray third;
    ASSERT_EQ(m_account->WriteRecord(&third, 1), 0);
    EXPECT_EQ(third.GetNumSqlStmts(), 1);
}

TEST_F(WriteTest, AWriteWithoutCommitWaitsForFinishTransaction) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    // The 0 runs the statement and leaves the transaction open. Until FinishTransaction the object
    // refuses another write and also an undo, since the outcome of the first is not yet known.
    ASSERT_EQ(m_account->WriteRecord(nullptr, 0), 0) << FirstMessageText(*m_account);
    CStringArray writes = Writes(Script().TakeCalls());
    ASSERT_EQ(writes.size(), 1u) << "written, not committed";
    EXPECT_EQ(m_account->GetPendingWrite(), 1);
    EXPECT_EQ(m_account->WriteRecord(nullptr, 1), OVMSG_SQLOBJ_WRITE_PENDING);
    EXPECT_EQ(m_account->UndoRecord(), OVMSG_SQLOBJ_WRITE_PENDING);
    // Rolled back, the edit stays for another try; committed, the record takes its new values.
    ASSERT_EQ(m_account->FinishTransaction(1), 0);
    EXPECT_EQ(Writes(Script().TakeCalls()), (CStringArray{"finish rollback"}));
    EXPECT_EQ(m_account->GetWriteState(), 3);
    // Without a commit the record keeps showing what is in the database, although the edit still
    // holds Leeds.
    EXPECT_EQ(Value(*m_account, record, "City"), "York");
    ASSERT_EQ(m_account->WriteRecord(nullptr, 0), 0);
    ASSERT_EQ(m_account->FinishTransaction(0), 0);
    writes = Writes(Script().TakeCalls());
    ASSERT_EQ(writes.size(), 2u);
    // The second try binds 7 again and not 8: the rolled back write did not raise the number in
    // the record, so the guard still fits the row.
    EXPECT_NE(writes[0].find("[Leeds, 7, "), std::string::npos) << writes[0];
    EXPECT_EQ(writes[1], "finish commit");
    EXPECT_EQ(m_account->GetWriteState(), 0);
    EXPECT_EQ(Value(*m_account, record, "City"), "Leeds");
    EXPECT_EQ(Value(*m_account, record, "Mod Id"), "7");
}

// --- Field values in their context -------------------------------------------------------------

TEST_F(WriteTest, ACurrencyValueIsRoundedToTheCurrencyItsRecordNames) {
    auto def = enginetest::BusComp("Deal", "W_DEAL", {{"Amount", "AMOUNT"}, {"Currency Code", "CURRENCY_CD"}});
    COVSqlFieldDef* amount = nullptr;
    ASSERT_TRUE(def->GetSqlFieldDef("Amount", amount));
    amount->m_dataType = DTYPE_CURRENCY;
    amount->m_currCodeField = "Currency Code";
    SqlObjPtr obj(m_session->NewSqlObj(*def));
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    struct Case { const char* currency; const char* amount; const char* want; };
    const Case cases[] = {
        {"", "12.345678", "12.345678"},  // no currency: the number as given
        {"USD", "12.345678", "12.35"},   // two places
        {"DEM", "12.345678", "12.3457"}, // four places
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        COVRecord record;
        ASSERT_EQ(obj->NewRecord(&record, 0, "1-D"), 0) << FirstMessageText(*obj);
        // The currency goes in before the amount, so that the record already names it when the
        // amount is set and read. 12.345678 becomes 12.35 with USD and 12.3457 with DEM.
        ASSERT_EQ(obj->SetFieldValue("Currency Code", c.currency), 0);
        ASSERT_EQ(obj->SetFieldValue("Amount", c.amount), 0) << FirstMessageText(*obj);
        EXPECT_EQ(Value(*obj, record, "Amount", 1), c.want);
        ASSERT_EQ(obj->UndoRecord(), 0);
    }
}

TEST_F(WriteTest, ChangingAFieldOfTheSortOrderMarksTheRowsInMemoryAsChanged) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}},
                        [](COVSqlObj& obj) { ASSERT_EQ(obj.SetSortSpec("City"), 0); });
    COVRecord record;
    EditFirstRow(*m_account, record);
    ASSERT_NE(m_account->GetCursor(), nullptr);
    ASSERT_EQ(m_account->SetFieldValue("Name", "Fenwick & Daughters"), 0);
    // Changing a field the rows are not sorted by leaves their order valid, so the cursor stays
    // unmarked. The change of City after it shows that the mark comes from the sort field and not
    // from just any edit.
    EXPECT_EQ(m_account->GetCursor()->m_bDataChanged, 0) << "the name is no sort field";
    ASSERT_EQ(m_account->SetFieldValue("City", "Leeds"), 0);
    // The cursor's rows no longer follow the order: the connection does not keep them for reuse.
    EXPECT_EQ(m_account->GetCursor()->m_bDataChanged, 1);
    ASSERT_EQ(m_account->UndoRecord(), 0);
}

TEST_F(WriteTest, AnExtensionFieldWaitingForActivationIsRefusedOnAnExistingRecordOnly) {
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}, {"City", "York"}}});
    COVSqlField* region = nullptr;
    ASSERT_EQ(m_account->GetSqlField("Region", region), 0);
    COVRecord record;
    EditFirstRow(*m_account, record);
    // Set once the record is being edited, on the object's own field, so that the query before it
    // still treats Region as an ordinary field.
    region->m_bInactive = 1;
    EXPECT_EQ(m_account->SetFieldValue("Region", "South"), 27529);
    EXPECT_EQ(FirstMessageText(*m_account), "The field Region is waiting to be activated and cannot be changed on this record.");
    // The refusal comes before the extension table is marked. Otherwise the next write would
    // include a row of W_ACCOUNT_X without a value to put in it.
    EXPECT_EQ(m_account->GetTableUpdateMap().count("W_ACCOUNT_X"), 0u) << "nothing was marked for writing";
    EXPECT_EQ(m_account->SetFieldValue("City", "Leeds"), 0) << "a base-table field is no extension field";
    ASSERT_EQ(m_account->UndoRecord(), 0);
    COVRecord fresh;
    ASSERT_EQ(m_account->NewRecord(&fresh, 0, "1-N"), 0) << FirstMessageText(*m_account);
    EXPECT_EQ(m_account->SetFieldValue("Region", "South"), 0) << "a new record inserts its extension row";
    ASSERT_EQ(m_account->UndoRecord(), 0);
}

// --- Lock-only updates ---------------------------------------------------------------------------

// An intersection row that copies the account's name is written only when the account row did
// not change since it was read: a lock-only update of the account under its modification number
// comes first, whether the account is the link's parent or the record itself.
TEST_F(WriteTest, AnIntersectionCopyLocksTheRowItCopies) {
    COVTableDef* inter = nullptr;
    ASSERT_TRUE(COVDataMgrState::GetState()->GetDefStore()->GetTableDef("W_ACCOUNT_CON", inter));
    // The link hands over the parent's id and modification number under names that start with the
    // parent's name. For the contact this is the one source of the account's number, which the
    // lock needs as its guard.
    const std::map<std::string, std::string> account = {{"Account.Id", "1-X"}, {"Account.Mod Id", "6"}};
    SqlObjPtr contacts = Queried("Contact", {{{"Id", "1-C"}, {"Mod Id", "2"}, {"Last Name", "Ashworth"}}},
                                 [&](COVSqlObj& obj) { ASSERT_EQ(obj.SetLinkSpec("Account/Contact", "1-X", &account, 0), 0); });
    COVRecord contact;
    EditFirstRow(*contacts, contact);
    COVSqlStmtArray parentSide;
    // Called directly, so that the locks can be seen without the rest of a write. Here the account
    // is the parent and its id 1-X and number 6 come from the link values. In the second case
    // below they come from the record being edited.
    ASSERT_EQ(contacts->BldDenormLockUpdStmts(parentSide, inter), 0) << FirstMessageText(*contacts);

    const std::map<std::string, std::string> contactValues = {{"Contact.Id", "1-C"}, {"Contact.Mod Id", "2"}};
    m_account = Queried("Account", {{{"Id", "1-X"}, {"Mod Id", "6"}, {"Name", "Fenwick Mills"}}},
                        [&](COVSqlObj& obj) { ASSERT_EQ(obj.SetLinkSpec("Contact/Account", "1-C", &contactValues, 0), 0); });
    COVRecord record;
    EditFirstRow(*m_account, record);
    COVSqlStmtArray childSide;
    ASSERT_EQ(m_account->BldDenormLockUpdStmts(childSide, inter), 0) << FirstMessageText(*m_account);
    // The statement itself, for any row.
    COVSqlStmtArray plain;
    // The row and its number are passed in, so this statement depends neither on the record being
    // edited nor on the link.
    ASSERT_EQ(m_account->BldLockUpdStmt("W_ACCOUNT", "1-Q", "12", plain), 0);
    sqlobjtest::ExpectGolden("write/lock_only_updates",
                             "Lock-only updates: a contact in the account's link (the account is the parent\n"
                             "whose name the intersection copies), an account in the contact's link (the\n"
                             "account is the record itself), and the statement for the row 1-Q read with\n"
                             "number 12.",
                             {{1, Rendered(parentSide) + Rendered(childSide) + Rendered(plain)}});

    // Run against a row that changed meanwhile, the lock fails the batch.
    Script().TakeCalls();
    // With no row touched the lock reports that the account changed, and the batch fails. In a
    // full write this keeps an outdated name from being copied into the intersection row.
    Script().SetWriteRows(0);
    EXPECT_EQ(m_account->WriteRecordArray(childSide), OVMSG_ROW_NOT_UPDATED);
    Script().SetWriteRows(1);
    ASSERT_EQ(m_account->UndoRecord(), 0);
    ASSERT_EQ(contacts->UndoRecord(), 0);
}

}  // namespace
