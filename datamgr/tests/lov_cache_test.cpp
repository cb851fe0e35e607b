// Lists of values on the recording connector: look-ups without regard to case, unknown codes,
// one read per list, Flush, failed reads, tables without list columns, the fallback to every
// language, and the session's list-of-values source for expressions.
#include "datamgr/model/lov_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

#include "common/tests/test_messages.h"
#include "datamgr/model/bc_reader.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/repository/table_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/tests/session_test_util.h"

namespace {

using sessiontest::TableRow;

// Prepares one session whose list STATUS in ENU is scripted on the recording connector. The tests
// then judge the cache from both sides: by the answers it gives, and by the statements the
// connector recorded while it gave them.
class LovCacheTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_EQ(Model().SetLOVLanguage("ENU"), 0);
        COVSqlBCDef* def = nullptr;
        ASSERT_EQ(State().GetDefStore()->GetTableBCDef(kLovTableName, def), 0);
        m_def = def;
        // The engine itself builds the statement texts from the same fields, search and sort the
        // cache is expected to use. The connector finds scripted rows by that text, so a different
        // field order or sort here would leave the look-ups without rows.
        const std::string search = sessiontest::SearchText({{"TYPE", "=", "STATUS"}, {"LANG_ID", "=", "ENU"}});
        m_forward = sessiontest::StatementOf(*m_session, *def, {"NAME", "VAL"}, search, "ORDER_BY, VAL");
        m_reverse = sessiontest::StatementOf(*m_session, *def, {"NAME", "VAL"}, search, "");
        m_every = sessiontest::StatementOf(*m_session, *def, {"NAME", "VAL"}, sessiontest::SearchText({{"TYPE", "=", "STATUS"}}),
                                           "ORDER_BY, VAL");
        // The rows in the order the database sorts them; one display value is shared.
        const sessiontest::Rows rows = {TableRow({"OPEN", "Open"}), TableRow({"Closed", "Done"}),
                                        TableRow({"ARCHIVED", "Done"}), TableRow({"PEND", "Pending"})};
        // The rows belong to the text together with its bind values. Another type or language runs
        // the same text but gets no rows, which the later tests rely on for empty lists.
        Script().AddRows(m_forward, {"STATUS", "ENU"}, rows);
        Script().AddRows(m_reverse, {"STATUS", "ENU"}, rows);
    }
    // How many times a statement was executed since the last take.
    int Executions(const std::string& sql) {
        int count = 0;
        // Taking the calls empties the record, so counting one statement also discards the others
        // recorded so far. The match is on the beginning of the call: the bind values that follow
        // the text do not matter, and a longer statement that starts with this text would count
        // too.
        for (const std::string& call : Script().TakeCalls())
            if (call.rfind("execute " + sql, 0) == 0) ++count;
        return count;
    }

    // Borrowed from the definition store; the tests use it to build further statements and never
    // delete it.
    COVSqlBCDef* m_def = nullptr;
    std::string m_forward;
    std::string m_reverse;
    std::string m_every;
};

TEST_F(LovCacheTest, LookupsIgnoreCaseAndReadEachListOnce) {
    struct Case {
        const char* code;
        const char* value;
    };
    const Case cases[] = {
        {"OPEN", "Open"}, {"open", "Open"}, {"Open", "Open"}, {"Closed", "Done"}, {"CLOSED", "Done"},
        {"pend", "Pending"}, {"MISSING", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Starting from a leftover value shows that an unknown or empty code clears the output
        // instead of leaving it as it was.
        std::string value = "stale";
        EXPECT_EQ(Model().GetLovNameVal(c.code, "STATUS", value), 0) << FirstMessageText(Model());
        EXPECT_EQ(value, c.value);
    }
    // One read of the list for all of them, and none of every language: the list was loaded.
    EXPECT_EQ(Executions(m_forward), 1);
    // The cache's own counter must agree with the connector's record. The unknown and the empty
    // code are included, so a miss in a loaded list causes no second read.
    EXPECT_EQ(State().GetLovCache()->GetReadCount(), 1);

    // Reverse: the row read last wins a shared display value.
    struct Reverse {
        const char* value;
        const char* code;
    };
    // Closed is the second row and ARCHIVED the third, both shown as Done, so "done" gives
    // ARCHIVED.
    const Reverse reverse[] = {{"Open", "OPEN"}, {"OPEN", "OPEN"}, {"done", "ARCHIVED"}, {"Nothing", ""}};
    for (const Reverse& r : reverse) {
        SCOPED_TRACE(r.value);
        std::string code;
        EXPECT_EQ(Model().GetLovValName(r.value, "STATUS", code), 0);
        EXPECT_EQ(code, r.code);
    }
    // The reverse direction has its own statement, so its first look-up reads once although the
    // forward list is already loaded.
    EXPECT_EQ(Executions(m_reverse), 1);

    // The values in the list's order.
    CStringArray values;
    std::string value;
    int index = 0;
    // The first argument is 1 to start and 0 to go on, and index carries the position between the
    // calls. A return of 0 ends the loop before the value is stored.
    for (int more = Model().EnumLOVValues(1, "STATUS", value, index); more;
         more = Model().EnumLOVValues(0, "STATUS", value, index))
        values.push_back(value);
    // Done appears twice because the list keeps one entry for each row; only the reverse look-up
    // merges equal display values.
    EXPECT_EQ(values, (CStringArray{"Open", "Done", "Done", "Pending"}));
    // The count for the reverse statement emptied the record, so this covers just the enumeration,
    // which is served from the list already loaded.
    EXPECT_EQ(Executions(m_forward), 0);

    // Flush: the next look-up reads again.
    State().FlushLovMaps();
    EXPECT_EQ(Model().GetLovNameVal("open", "STATUS", value), 0);
    EXPECT_EQ(value, "Open");
    EXPECT_EQ(Executions(m_forward), 1);
    // A new language flushes as well, and filters by it.
    ASSERT_EQ(Model().SetLOVLanguage("DEU"), 0);
    // No rows are scripted for DEU, so only the return code is checked here and not the value.
    EXPECT_EQ(Model().GetLovNameVal("open", "STATUS", value), 0);
    const CStringArray calls = Script().TakeCalls();
    // The language is a bind value, so the text is the same as for ENU and only the bracketed
    // values tell the two reads apart.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "execute " + m_forward + " [STATUS, DEU]"), calls.end())
        << ::testing::PrintToString(calls);
}

TEST_F(LovCacheTest, AFailedReadIsNotCachedAndAnEmptyListFallsBackToEveryLanguage) {
    Script().FailCall("execute", 27390);
    std::string value;
    EXPECT_EQ(Model().GetLovNameVal("OPEN", "STATUS", value), 27390);
    EXPECT_EQ(value, "");
    // If the failed read counted as a loaded list, the retry below would find an empty list and
    // never reach the connector again.
    EXPECT_FALSE(State().GetLovCache()->IsListLoaded(kLovTableName, "STATUS"));
    Script().FailCall("execute", 0);
    EXPECT_EQ(Model().GetLovNameVal("OPEN", "STATUS", value), 0);
    EXPECT_EQ(value, "Open");
    EXPECT_TRUE(State().GetLovCache()->IsListLoaded(kLovTableName, "STATUS"));

    // A type without rows in the language: the rows of every language answer, read once.
    const std::string search = sessiontest::SearchText({{"TYPE", "=", "SIZE"}, {"LANG_ID", "=", "ENU"}});
    const std::string every = sessiontest::StatementOf(*m_session, *m_def, {"NAME", "VAL"},
                                                       sessiontest::SearchText({{"TYPE", "=", "SIZE"}}), "ORDER_BY, VAL");
    // The statement for every language has no condition on LANG_ID, so the type is its only bind
    // value.
    Script().AddRows(every, {"SIZE"}, {TableRow({"L", "Large"})});
    Script().TakeCalls();
    EXPECT_EQ(Model().GetLovNameVal("l", "SIZE", value), 0);
    EXPECT_EQ(value, "Large");
    EXPECT_EQ(Model().GetLovNameVal("XL", "SIZE", value), 0);
    EXPECT_EQ(value, "");
    // The miss on XL must be answered from the fallback rows already held, without running the
    // statement again.
    EXPECT_EQ(Executions(every), 1);
}

TEST_F(LovCacheTest, TablesTypesAndTranslationTables) {
    COVLovCache& cache = *State().GetLovCache();
    COVLovListPtr list;
    EXPECT_EQ(cache.GetValueList("O_NOWHERE", "X", &Model(), list), OVMSG_LOV_NO_TABLE);
    EXPECT_NE(FirstMessageText(cache).find("O_NOWHERE"), std::string::npos);
    EXPECT_EQ(cache.GetValueList(kLovTableName, "", &Model(), list), OVMSG_LOV_NO_TYPE);
    EXPECT_NE(FirstMessageText(cache).find(kLovTableName), std::string::npos);
    // A table without list-of-values columns has no list, and a look-up answers empty.
    EXPECT_EQ(cache.GetValueList("O_PLAIN", "", &Model(), list), 0);
    EXPECT_EQ(list, nullptr);
    std::string value = "stale";
    EXPECT_EQ(Model().GetTransValue("A", "O_PLAIN", "", value), 0);
    EXPECT_EQ(value, "");
    // The unknown table, the missing type and the plain table are all settled before any statement
    // reaches the connector.
    EXPECT_TRUE(Script().TakeCalls().empty());
    // The translation of a list-of-values table by its type.
    EXPECT_EQ(Model().GetTransValue("closed", kLovTableName, "STATUS", value), 0);
    EXPECT_EQ(value, "Done");
    std::string code;
    EXPECT_EQ(Model().GetTransCode("Pending", kLovTableName, "STATUS", code), 0);
    EXPECT_EQ(code, "PEND");
}

TEST_F(LovCacheTest, ATypeWithQuotesStaysAValue) {
    // The type reaches the statement as a bind value, never as search or SQL text.
    const std::string odd = "X\" OR [NAME] <> \"";
    const std::string search = sessiontest::SearchText({{"TYPE", "=", odd}, {"LANG_ID", "=", "ENU"}});
    const std::string sql = sessiontest::StatementOf(*m_session, *m_def, {"NAME", "VAL"}, search, "ORDER_BY, VAL");
    // The text equals the one for STATUS, so nothing of the type has become part of the SQL.
    EXPECT_EQ(sql, m_forward);
    std::string value;
    EXPECT_EQ(Model().GetLovNameVal("OPEN", odd, value), 0);
    EXPECT_EQ(value, "");
    const CStringArray calls = Script().TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "execute " + m_forward + " [" + odd + ", ENU]"), calls.end())
        << ::testing::PrintToString(calls);
    // A type the search language cannot carry as it is is refused, never looked up changed.
    EXPECT_EQ(Model().GetLovNameVal("OPEN", "X\x7f\" OR [NAME] <> \"", value), OVMSG_QUERY_UNSEARCHABLE_VALUE);
    EXPECT_EQ(Model().GetLovNameVal("OPEN", "X\tY", value), OVMSG_QUERY_UNSEARCHABLE_VALUE);
    // The earlier calls were taken above, so this loop sees only what the two refused look-ups
    // recorded, and no execute may be among it.
    for (const std::string& call : Script().TakeCalls()) EXPECT_NE(call.rfind("execute ", 0), 0u) << call;
}

TEST_F(LovCacheTest, ExpressionsOfSqlObjectsReadTheThreadSessionsLists) {
    COVQuery query;
    // The query is given no model; the source finds the session through the current thread.
    query.SetLovSource(COVDataMgrLovSource::ThreadSource());
    // The expression functions take the type first and the code second, the reverse of the order
    // in GetLovNameVal.
    ASSERT_EQ(query.Parse("LookupValue ('STATUS', 'closed')"), 0) << FirstMessageText(query);
    COVDatum* value = nullptr;
    ASSERT_EQ(query.Evaluate(value, nullptr, nullptr, 0), 0) << FirstMessageText(query);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetString(), "Done");
    ASSERT_EQ(query.Parse("LookupName ('STATUS', 'Pending')"), 0);
    ASSERT_EQ(query.Evaluate(value, nullptr, nullptr, 0), 0);
    EXPECT_EQ(value->GetString(), "PEND");
}

TEST_F(LovCacheTest, ExpressionsLookUpThroughTheSessionSource) {
    COVQueryLovSource* source = Model().GetLovSource();
    ASSERT_NE(source, nullptr);
    // Errors of the source are reported on an object the caller passes in, not on the model.
    COVObject errors;
    std::string value;
    EXPECT_EQ(source->GetLovNameVal("open", "STATUS", value, errors), 0);
    EXPECT_EQ(value, "Open");
    std::string code;
    EXPECT_EQ(source->GetLovValName("Pending", "STATUS", code, errors), 0);
    EXPECT_EQ(code, "PEND");
    // Values with their orders, in the list's order.
    COVSqlBCDef* def = m_def;
    const std::string search = sessiontest::SearchText({{"TYPE", "=", "PRIORITY"}, {"LANG_ID", "=", "ENU"}});
    const std::string sql = sessiontest::StatementOf(*m_session, *def, {"VAL", "ORDER_BY"}, search, "ORDER_BY, VAL");
    Script().AddRows(sql, {"PRIORITY", "ENU"}, {TableRow({"High", "1"}), TableRow({"Low", "2"})});
    std::vector<std::pair<std::string, std::string>> rows;
    EXPECT_EQ(source->GetLovOrders("PRIORITY", rows, errors), 0) << FirstMessageText(errors);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"High", "1"}, {"Low", "2"}}));
    Script().FailCall("execute", 27390);
    // The same type was read successfully just before, so this failure can only come from running
    // the statement again: the orders are not answered from a kept list.
    EXPECT_EQ(source->GetLovOrders("PRIORITY", rows, errors), 27390);
    EXPECT_EQ(errors.GetErrorCode(), 27390);
}

}  // namespace

// --- Multi-thread mode ----------------------------------------------------------------------------

#include "datamgr/model/data_source.h"
#include "datamgr/model/product_config.h"
#include "datamgr/tests/mt_test_util.h"

namespace {

// Sessions on several threads look codes of one list up at once: the list is read once, and every
// thread sees it whole.
bool ListsAreSharedWhole() {
    RecConn conn;
    if (!conn) return false;
    conn->Reset();
    std::ofstream("lov_mt.cfg") << "[Orvane]\nApplicationName = Test App\nDataSource = Rec\n"
                                << "[DataSources]\nRec = Recording\n"
                                << "[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\nTableOwner = ORV\n";
    COVProductConfig config;
    if (config.ReadFile("lov_mt.cfg") != 1) return false;
    std::atomic<COVDataSource*> shared{nullptr};
    COVDataMgrState::SetSystemPreferenceReader(
        [](COVModelPhysDef*, const COVDataMgrState::SystemPreferenceRow&, COVObjectBase*&) -> uint16_t { return 0; });
    // The finder refers to the local variable shared, so it has to be removed before this function
    // returns.
    COVSqlBCDef::SetDataSourceFinder([&](const std::string&) -> const COVDataSource* { return shared.load(); });
    sessiontest::Rows rows;
    for (int i = 0; i < 300; ++i) rows.push_back(TableRow({"C" + std::to_string(i), "Value " + std::to_string(i)}));
    // The worker threads only count what goes wrong, and the function turns the count into its
    // result once they are done.
    std::atomic<int> failures{0};
    std::atomic<int> scripted{0};
    std::mutex setup;
    mttest::OnThreads(8, [&](int, COVModelPhysDef& model) {
        COVDbConn* db = nullptr;
        COVDataSource* source = nullptr;  // each thread's own
        {
            // One thread at a time loads its model and, if it is the first, scripts the rows. Each
            // thread passes through here before its look-ups, so the rows are in place when the
            // first read happens.
            std::lock_guard<std::mutex> lock(setup);
            model.SetRepositoryFileName(storetest::Fixture("session_services"));
            if (model.Load(&config) || model.GetDataSource("", source) || !source) {
                ++failures;
                return;
            }
            shared.store(source);
            // The exchange returns 0 to one thread only, so the rows are added once.
            if (!scripted.exchange(1)) {
                source->Init();
                COVSqlBCDef* def = nullptr;
                COVDataMgrState::GetState()->GetDefStore()->GetTableBCDef(kLovTableName, def);
                COVSqlObj* obj = nullptr;
                source->CreateSqlObj(def, &model, obj);
                if (!obj) {
                    ++failures;
                    return;
                }
                obj->DeactivateFields(0);
                obj->ActivateField("NAME", 0);
                obj->ActivateField("VAL", 0);
                obj->SetSearchSpec(sessiontest::SearchText({{"TYPE", "=", "BIG"}, {"LANG_ID", "=", "ENU"}}));
                obj->SetSortSpec("ORDER_BY, VAL", 1, 0);
                // The object is executed to have its SQL text built; that text is then the key the
                // rows are scripted under. Fields, search and sort must match those of the cache's
                // own read.
                obj->Execute(1, 0, 0);
                conn->AddRows(obj->GetSqlText(), rows);
                delete obj;
            }
        }
        if (model.Logon(source, "TESTER", "secret", db)) {
            ++failures;
            return;
        }
        // Starts at the last row, C299, and goes down by sevens to C5, which makes 43 look-ups for
        // each thread. A list visible before it was completely filled would fail on the first of
        // them.
        for (int i = 299; i >= 0; i -= 7) {
            std::string value;
            if (model.GetLovNameVal("c" + std::to_string(i), "BIG", value) || value != "Value " + std::to_string(i))
                ++failures;
        }
        // Other threads read the shared lists: the language stays.
        if (model.SetLOVLanguage("DEU") != 27415 || model.GetLovLanguage() != "ENU") ++failures;
    });
    const int reads = COVDataMgrState::GetState()->GetLovCache()->GetReadCount();
    COVSqlBCDef::SetDataSourceFinder(nullptr);
    COVDataMgrState::SetSystemPreferenceReader(nullptr);
    // Correct answers alone are not enough: the eight threads must also have shared a single read.
    return failures == 0 && reads == 1;
}

TEST(LovCacheMultiThreadTest, ListsAreReadOnceAndSharedWhole) { mttest::InMultiThreadMode(&ListsAreSharedWhole); }

}  // namespace
