// Saved queries stored in the sample database: a query added through the list's methods by name
// is one row of OV_SAVED_QUERY, and another business object finds and applies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

class SampleSavedQueryTest : public omtest::SampleTest {
protected:
    static std::string Search(COVBusComp* bc) {
        std::string spec;
        bc->GetSearchSpec(spec);
        return spec;
    }
};

TEST_F(SampleSavedQueryTest, AnAddedQueryIsStoredOnceAndAppliedByAnotherBusinessObject) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_TRUE(account);
    ASSERT_EQ(account->SetSearchSpec("[Type] = \"Customer\""), 0);
    std::string text;
    ASSERT_EQ(bo->GetQuerySpec(text), 0);
    ASSERT_EQ(account->SetSearchSpec(""), 0);

    COVBusComp* list = nullptr;
    ASSERT_EQ(bo->GetQueryList(list), 0) << storetest::FirstMessage(*bo);
    ASSERT_TRUE(list);
    CStringArray args{"Customers", text};
    std::string result;
    ASSERT_EQ(list->InvokeMethod("AddQuerySpec", args, result), 0) << storetest::FirstMessage(*list);

    const auto rows = Sql("SELECT BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT, ROW_ID LIKE '_%-_%' FROM OV_SAVED_QUERY");
    ASSERT_EQ(rows, std::vector<std::string>{"Account|Customers|" + text + "|1"});

    {
        CStringArray probe{"Customers"};
        std::string got;
        EXPECT_EQ(list->InvokeMethod("GetQuerySpec", probe, got), 0) << storetest::FirstMessage(*list);
        EXPECT_EQ(got, text);
    }
    // The same description again is refused and writes nothing.
    CStringArray again{"Customers", "'Account' Source SearchSpec = \"[Name] = 'x'\"\n"};
    EXPECT_EQ(list->InvokeMethod("AddQuerySpec", again, result), 27346);
    EXPECT_EQ(storetest::FirstMessage(*list), "The record would repeat the key Description of a record that already exists.");
    EXPECT_EQ(Sql("SELECT count(*) FROM OV_SAVED_QUERY"), std::vector<std::string>{"1"});
    account->Release();
    bo->Release();

    // A new business object lists the stored query and applies its text.
    COVBusObj* other = BusObj();
    ASSERT_TRUE(other);
    CStringArray listed;
    std::string current;
    int hasList = 0;
    ASSERT_EQ(other->BuildQueryList(listed, current, hasList, 0, nullptr), 0) << storetest::FirstMessage(*other);
    EXPECT_EQ(hasList, 1);
    EXPECT_EQ(listed, CStringArray{"Customers"});
    COVBusComp* accounts = BusComp(other, "Account");
    ASSERT_TRUE(accounts);
    ASSERT_EQ(other->ExecNamedQuery("Customers"), 0) << storetest::FirstMessage(*other);
    EXPECT_EQ(Search(accounts), "[Type] = \"Customer\"");
    std::vector<std::string> names;
    for (uint16_t at = accounts->Home(); at == 0; at = accounts->NextRecord()) {
        std::string name;
        EXPECT_EQ(accounts->FieldValue("Name", name), 0);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Blue Fern Studio", "Harbour Supplies"}));
    accounts->Release();
    other->Release();
}

}  // namespace

namespace {

// A description is stored without its trailing blanks, as every value is, and found so: with or
// without them it names the same saved query; leading blanks make another one.
TEST_F(SampleSavedQueryTest, ADescriptionIsFoundAgainWithOrWithoutItsTrailingBlanks) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* list = nullptr;
    ASSERT_EQ(bo->GetQueryList(list), 0) << storetest::FirstMessage(*bo);
    ASSERT_TRUE(list);
    auto invoke = [&](const char* method, CStringArray args, std::string& result) {
        return list->InvokeMethod(method, args, result);
    };
    auto stored = [&] { return Sql("SELECT '<' || DESCRIPTION || '>|' || QUERY_TEXT FROM OV_SAVED_QUERY ORDER BY ROW_ID"); };
    std::string result;
    ASSERT_EQ(invoke("AddQuerySpec", {"Customers ", "first"}, result), 0) << storetest::FirstMessage(*list);
    ASSERT_EQ(invoke("AddQuerySpec", {" Customers", "other"}, result), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(stored(), (std::vector<std::string>{"<Customers>|first", "< Customers>|other"}));
    struct Case { const char* description; const char* spec; };
    const Case cases[] = {{"Customers ", "first"}, {"Customers", "first"}, {"Customers   ", "first"}, {" Customers ", "other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.description + "'");
        EXPECT_EQ(invoke("GetQuerySpec", {c.description}, result), 0) << storetest::FirstMessage(*list);
        EXPECT_EQ(result, c.spec);
        EXPECT_EQ(invoke("AddQuerySpec", {c.description, "again"}, result), 27346) << storetest::FirstMessage(*list);
    }
    EXPECT_EQ(invoke("UpdateQuerySpec", {"Customers  ", "second"}, result), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(invoke("DeleteQuerySpec", {" Customers "}, result), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(stored(), std::vector<std::string>{"<Customers>|second"});
    // One stored meanwhile by another session, not in the list's result: the add fails at the
    // write and leaves nothing pending behind it.
    Sql("INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES ('9-SQ1', 'Account', 'Rivals', 'theirs')");
    EXPECT_EQ(invoke("AddQuerySpec", {"Rivals ", "mine"}, result), 27347);
    EXPECT_EQ(list->IsCommitPending(), 0);
    EXPECT_EQ(invoke("GetQuerySpec", {"Customers"}, result), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(result, "second");
    EXPECT_EQ(Sql("SELECT QUERY_TEXT FROM OV_SAVED_QUERY WHERE DESCRIPTION = 'Rivals'"), std::vector<std::string>{"theirs"});
    bo->Release();
}

}  // namespace
