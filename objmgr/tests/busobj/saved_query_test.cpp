// Saved queries: the query list of a business object whose rows the recording connector answers,
// its methods by name, and applying a saved query to the business object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/session_fixture.h"

namespace {

// Exercises the saved queries of a business object without a database. SetUp captures the query
// texts of two shop searches, executes the list once to learn its statement and columns, and
// scripts two rows, Corner and Market, under that statement's text. The tests then call the list's
// methods by name, or the named-query calls of the business object, and compare status, result and
// the search that arrives at Shop. Statements written on the way are counted from the connector's
// record.
class SavedQueryTest : public omtest::SessionTest {
protected:
    void SetUp() override {
        omtest::SessionTest::SetUp();
        m_bo = BusObj("Catalog");
        ASSERT_TRUE(m_bo);
        ASSERT_EQ(m_bo->GetBusComp("Shop", m_shop), 0) << storetest::FirstMessage(*m_bo);
        // The text of a saved query is the object's query text of a search on the shops.
        ASSERT_EQ(m_shop->SetSearchSpec("[Name] = \"Corner\""), 0);
        ASSERT_EQ(m_bo->GetQuerySpec(m_cornerText), 0);
        ASSERT_EQ(m_shop->SetSearchSpec("[Name] = \"Market\""), 0);
        ASSERT_EQ(m_bo->GetQuerySpec(m_marketText), 0);
        // Only the two texts are wanted; the search itself is cleared so that each test starts
        // with an unrestricted Shop.
        ASSERT_EQ(m_shop->SetSearchSpec(""), 0);
        ASSERT_EQ(m_bo->GetQueryList(m_list), 0) << storetest::FirstMessage(*m_bo);
        ASSERT_TRUE(m_list);
        COVSqlObj* obj = nullptr;
        m_list->GetSqlObj(obj);
        // This run finds no scripted rows yet. The column numbers and the statement text used
        // below are read after it, and the rows can be added only once that text is known.
        ASSERT_EQ(m_list->Execute(0, 1, 0), 0) << storetest::FirstMessage(*m_list);
        std::vector<RecConnScript::Row> rows;
        for (const auto& [description, text] : {std::pair{"Corner", m_cornerText}, std::pair{"Market", m_marketText}}) {
            RecConnScript::Row row(8);
            const std::pair<const char*, std::string> values[] = {{"Id", std::string("1-") + description},
                                                                  {"Mod Id", "1"},
                                                                  {"Business Object", "Catalog"},
                                                                  {"Description", description},
                                                                  {"Query", text}};
            // Values are placed by the column each field has in the statement, not by the order of
            // this list. The row grows when a column lies past its eight places, so column 9 would
            // make it ten long; columns without a value stay empty.
            for (const auto& [field, value] : values) {
                COVSqlField* sqlField = nullptr;
                EXPECT_EQ(obj->GetSqlField(field, sqlField), 0) << field;
                if (!sqlField) continue;
                const auto column = static_cast<size_t>(sqlField->m_nColumn);
                if (row.size() <= column) row.resize(column + 1);
                row[column] = value;
            }
            rows.push_back(row);
        }
        m_sql = obj->GetSqlText();
        m_conn->AddRows(m_sql, rows);
        // Marked as not executed, the list queries again at its next use and then meets the
        // scripted rows.
        m_list->SetExecuted(0);
        // Drops the calls recorded during set-up, so that a test counts only its own statements.
        m_conn->TakeCalls();
    }
    void TearDown() override {
        // A failed assertion in SetUp leaves the later pointers null, and TearDown still runs. The
        // list was not taken with GetBusComp and is not released here.
        if (m_shop) m_shop->Release();
        if (m_bo) m_bo->Release();
        omtest::SessionTest::TearDown();
    }
    std::string ShopSearch() {
        std::string spec;
        m_shop->GetSearchSpec(spec);
        return spec;
    }

    COVBusObj* m_bo = nullptr;
    COVBusComp* m_shop = nullptr;
    COVBusComp* m_list = nullptr;
    std::string m_cornerText;
    std::string m_marketText;
    std::string m_sql;
};

TEST_F(SavedQueryTest, TheListsMethodsByNameStoreFindChangeAndDeleteQueries) {
    struct Case {
        const char* method;
        CStringArray args;
        uint16_t status;
        const char* result;  // null: not compared
    };
    // The cases share one list and build on each other: the text Stall is read back after the
    // update that stored it, and GetQueryDesc answers Market because that was the last query
    // found.
    const Case cases[] = {
        {"GetQuerySpec", {"Corner"}, 0, nullptr},
        {"AddQuerySpec", {"Corner", "[Name] < \"M\""}, 27346, nullptr},
        {"GetQuerySpec", {"Nothing"}, 27159, ""},
        {"UpdateQuerySpec", {"Market", "Stall"}, 0, ""},
        {"GetQuerySpec", {"Market"}, 0, "Stall"},
        {"GetQueryDesc", {}, 0, "Market"},
        {"addqueryspec", {"Small", "[Name] = \"S\""}, 27244, nullptr},
        {"GetQuerySpec", {}, 27168, nullptr},
        {"DeleteQuerySpec", {"Corner"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + (c.args.empty() ? std::string() : " " + c.args[0]));
        CStringArray args = c.args;
        // A value no method returns, so the cases that expect an empty result show that it was
        // really cleared.
        std::string result = "unset";
        EXPECT_EQ(m_list->InvokeMethod(c.method, args, result), c.status) << storetest::FirstMessage(*m_list);
        if (c.result) {
            EXPECT_EQ(result, c.result);
        }
        // A call that fails on its arguments, such as 27159 for an unlisted query or 27168 for a
        // missing argument, still names a method the list has. Only addqueryspec, in the wrong
        // case, is unknown to it.
        EXPECT_EQ(m_list->CanInvokeMethod(c.method), c.status == 27244 ? 0 : 1);
    }
    // The refused add wrote nothing; the update and the delete one statement each.
    int updates = 0, deletes = 0, inserts = 0;
    for (const std::string& call : m_conn->TakeCalls()) {
        if (call.find("INSERT INTO") != std::string::npos) ++inserts;
        if (call.find("UPDATE ") != std::string::npos) ++updates;
        if (call.find("DELETE FROM") != std::string::npos) ++deletes;
    }
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(deletes, 1);
}

TEST_F(SavedQueryTest, BuildQueryListAppliesThePreferredQueryWhenListedElseTheFirst) {
    struct Case {
        const char* preferred;
        const char* chosen;
        const char* search;
    };
    const Case cases[] = {
        {"Market", "Market", "[Name] = \"Market\""},
        {"Missing", "Corner", "[Name] = \"Corner\""},
        {"", "Corner", "[Name] = \"Corner\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        // A current query would be kept and hide the choice, so each pass first goes back to none,
        // which also clears the search on Shop.
        ASSERT_EQ(m_bo->SetNamedQuery(""), 0);
        EXPECT_EQ(ShopSearch(), "");
        CStringArray names;
        std::string current = "unset";
        int hasList = 0;
        // The 1 asks for a default to be applied. Missing is not among the listed names, so the
        // first of them, Corner, is applied instead.
        EXPECT_EQ(m_bo->BuildQueryList(names, current, hasList, 1, c.preferred), 0)
            << storetest::FirstMessage(*m_bo);
        EXPECT_EQ(hasList, 1);
        EXPECT_EQ(names, (CStringArray{"Corner", "Market"}));
        EXPECT_EQ(current, c.chosen);
        std::string named;
        m_bo->GetNamedQuery(named);
        EXPECT_EQ(named, c.chosen);
        EXPECT_EQ(ShopSearch(), c.search);
    }
    // A current query stays; without applyDefault nothing is applied.
    CStringArray names;
    std::string current;
    int hasList = 0;
    // With Market current, the preferred Corner is not even considered.
    ASSERT_EQ(m_bo->SetNamedQuery("Market"), 0);
    EXPECT_EQ(m_bo->BuildQueryList(names, current, hasList, 1, "Corner"), 0);
    EXPECT_EQ(current, "Market");
    // With no current query and 0 for the default, the names are still listed, but Corner is
    // neither made current nor applied.
    ASSERT_EQ(m_bo->SetNamedQuery(""), 0);
    EXPECT_EQ(m_bo->BuildQueryList(names, current, hasList, 0, "Corner"), 0);
    EXPECT_EQ(current, "");
    EXPECT_EQ(ShopSearch(), "");
}

TEST_F(SavedQueryTest, AnUnknownSavedQueryIsRefusedAndChangesNothing) {
    // Gives the refused calls something to disturb: the name and the search are both expected
    // unchanged afterwards.
    ASSERT_EQ(m_bo->SetNamedQuery("Corner"), 0);
    EXPECT_EQ(m_bo->SetNamedQuery("Nothing"), 27234);
    EXPECT_EQ(m_bo->ExecNamedQuery("Nothing"), 27234);
    std::string named;
    m_bo->GetNamedQuery(named);
    EXPECT_EQ(named, "Corner");
    EXPECT_EQ(ShopSearch(), "[Name] = \"Corner\"");

    // An object whose definition names no saved-query component has no list.
    COVBusObj* shop = BusObj("Shop");
    ASSERT_TRUE(shop);
    // Starts as another object's list, so the null below must have been written by the call.
    // Having no list is not an error and returns 0.
    COVBusComp* list = m_list;
    EXPECT_EQ(shop->GetQueryList(list), 0);
    EXPECT_EQ(list, nullptr);
    // The stale name and the 1 in hasList show that both outputs are reset when there is no list.
    CStringArray names{"stale"};
    std::string current;
    int hasList = 1;
    EXPECT_EQ(shop->BuildQueryList(names, current, hasList, 1, ""), 0);
    EXPECT_EQ(hasList, 0);
    EXPECT_TRUE(names.empty());
    // Without a list no name can be found, so the status is the one for an unknown query.
    EXPECT_EQ(shop->SetNamedQuery("Corner"), 27234);
    shop->Release();
}

}  // namespace
