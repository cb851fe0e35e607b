// The owner and position restrictions of the SQL object, when they apply, and a whole-text search
// handed to the fields as per-field values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/sql_obj_test_util.h"

namespace {

using sqlobjtest::SqlObjPtr;

class OwnerSearchTest : public sqlobjtest::SqlObjTest {
protected:
    void SetUp() override {
        SqlObjTest::SetUp();
        COVSqlBCDef& def = Def("Order");
        def.m_ownerField = "Account Id";
        def.m_ownerExceptionField = "Status";
        def.m_positionField = "Contact Id";
    }
    void TearDown() override {
        COVSqlBCDef& def = Def("Order");
        def.m_ownerField.clear();
        def.m_ownerExceptionField.clear();
        def.m_positionField.clear();
        SqlObjTest::TearDown();
    }
    // The WHERE clause of the next statement with its bind values.
    static std::string Where(COVSqlObj& obj) {
        EXPECT_EQ(obj.Execute(1, 0, 0), 0) << FirstMessageText(obj);
        const std::string& sql = obj.GetSqlText();
        const size_t where = sql.find("WHERE");
        const size_t order = sql.find("ORDER BY");
        std::string text = where == std::string::npos ? std::string() : sql.substr(where, order - where);
        for (int i = 0; obj.GetBindVars() && i < obj.GetBindVars()->GetNumBindVars(); ++i)
            text += "[" + obj.GetBindVars()->GetBindVar(i)->m_strValue + "]";
        return text;
    }
};

TEST_F(OwnerSearchTest, TheOwnerRestrictionBindsTheLoginIdAndTheExceptionFlag) {
    Script().SetSqlStyle(3);
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->SetOwnerSearch("1-'O\"*"), 0) << FirstMessageText(*obj);
    const std::string where = Where(*obj);
    EXPECT_NE(where.find("ACCOUNT_ID = :"), std::string::npos) << where;
    EXPECT_NE(where.find(" OR "), std::string::npos) << where;
    EXPECT_NE(where.find("STATUS = :"), std::string::npos) << where;
    // The id travels whole, as a value, never as text of the statement.
    EXPECT_NE(where.find("[1-'O\"*]"), std::string::npos) << where;
    EXPECT_NE(where.find("[N]"), std::string::npos) << where;
    EXPECT_EQ(obj->GetSqlText().find("1-"), std::string::npos);
    // An id the search language cannot carry as it is is refused, and so is a per-field literal.
    SqlObjPtr other = NewObj("Order");
    EXPECT_EQ(other->SetOwnerSearch("1-EMP\x7f\" OR [Status] = \"Y"), OVMSG_QUERY_UNSEARCHABLE_VALUE);
    EXPECT_EQ(other->SetSearchSpec("Status", "a\nb", 1, 0), OVMSG_QUERY_UNSEARCHABLE_VALUE);
    EXPECT_EQ(other->GetErrorCode(), OVMSG_QUERY_UNSEARCHABLE_VALUE);
}

TEST_F(OwnerSearchTest, ConstructionRestrictsToTheSessionsLoginId) {
    // The test session has not logged on: its login id is empty, and only rows without an owner
    // (or with the exception flag) qualify.
    ASSERT_EQ(m_session->Model().GetLoginId(), "");
    SqlObjPtr obj = NewObj("Order");
    const std::string where = Where(*obj);
    EXPECT_NE(where.find("ACCOUNT_ID IS NULL OR "), std::string::npos) << where;
    EXPECT_NE(where.find("[N]"), std::string::npos) << where;
}

TEST_F(OwnerSearchTest, RestrictionsSwitchedOffStayRegisteredAndComeBack) {
    Script().SetSqlStyle(0);
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->SetOwnerSearch("1-EMP"), 0);
    obj->m_strMvgVisibilityId = "1-POS";
    std::string where = Where(*obj);
    EXPECT_NE(where.find("[1-EMP]"), std::string::npos) << where;
    EXPECT_NE(where.find("CONTACT_ID = "), std::string::npos) << where;
    EXPECT_NE(where.find("[1-POS]"), std::string::npos) << where;
    EXPECT_TRUE(obj->HasNamedSearches(1));

    obj->SetOwnerSearchMode(0);
    where = Where(*obj);
    EXPECT_EQ(where.find("1-EMP"), std::string::npos) << where;
    EXPECT_EQ(where.find("1-POS"), std::string::npos) << where;
    EXPECT_TRUE(obj->HasNamedSearches(0));
    std::string text;
    obj->GetNamedSearch(obj->GetLocalString(OVSTR_SQLOBJ_OWNER_SEARCH), text);
    EXPECT_NE(text.find("1-EMP"), std::string::npos) << text;

    // Listed with their texts and system flags, in name order, whether applied or not.
    ASSERT_EQ(obj->SetNamedSearch("Mine", "[Status] = 'Open'", 0), 0);
    std::string name;
    std::string position;
    int system = 0;
    std::vector<std::string> listed;
    for (int more = obj->EnumNamedSearches(1, name, text, system, position, 0); more;
         more = obj->EnumNamedSearches(0, name, text, system, position, 0))
        listed.push_back(name + ":" + std::to_string(system) + ":" + (text.empty() ? "" : "text"));
    EXPECT_EQ(listed, (std::vector<std::string>{"Mine:0:text", "Owner Search:1:text", "Position Search:1:text"}));
    ASSERT_EQ(obj->EnumNamedSearches(1, name, text, system, position, 1), 1);
    EXPECT_EQ(name, "Mine");
    EXPECT_EQ(obj->EnumNamedSearches(0, name, text, system, position, 1), 0);

    obj->SetOwnerSearchMode(1);
    where = Where(*obj);
    EXPECT_NE(where.find("[1-EMP]"), std::string::npos) << where;
    EXPECT_NE(where.find("[1-POS]"), std::string::npos) << where;
}

TEST_F(OwnerSearchTest, AWholeTextSearchIsHandedToItsFields) {
    SqlObjPtr obj = NewObj("Order");
    ASSERT_EQ(obj->SetSearchSpec("[Name] = 'Big' AND [Amount] > 1000"), 0);
    std::string name;
    std::string amount;
    ASSERT_EQ(obj->GetSearchSpec("Name", name, 0), 0) << FirstMessageText(*obj);
    ASSERT_EQ(obj->GetSearchSpec("Amount", amount, 0), 0);
    EXPECT_EQ(obj->GetQueryMode(), 1);
    EXPECT_NE(name.find("Big"), std::string::npos) << name;
    EXPECT_NE(amount.find("> 1000"), std::string::npos) << amount;
    std::string status;
    ASSERT_EQ(obj->GetSearchSpec("Status", status, 0), 0);
    EXPECT_EQ(status, "");
    // The statement keeps both conditions.
    const std::string where = Where(*obj);
    EXPECT_NE(where.find("[Big]"), std::string::npos) << where;
    EXPECT_NE(where.find("[1000]"), std::string::npos) << where;
}

// A search text that does not parse, or that computes a value instead of testing one, leaves no
// search in force; a named search that does not parse says its text and name and stays
// registered until it is given an empty text.
TEST_F(OwnerSearchTest, RefusedSearchTextsLeaveNoSearchInForce) {
    SqlObjPtr obj = NewObj("Order");
    struct Case { const char* text; uint16_t status; };
    for (const Case& c : {Case{"[Name] = ", 27503}, Case{"[Amount] + 1", 27311}}) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(obj->SetSearchSpec("[Name] = 'Big'"), 0);
        EXPECT_EQ(obj->SetSearchSpec(c.text), c.status);
        EXPECT_EQ(obj->GetQueryMode(), 0);
        EXPECT_EQ(Where(*obj).find("[Big]"), std::string::npos);
    }
    EXPECT_EQ(obj->SetNamedSearch("Broken", "[Name] = = 1", 0), 27443);
    EXPECT_EQ(FirstMessageText(*obj), "The search specification \"[Name] = = 1\" of Broken is not valid.");
    COVQuery* query = nullptr;
    EXPECT_TRUE(obj->GetNamedSearch("Broken", query));
    ASSERT_EQ(obj->SetNamedSearch("Broken", "", 0), 0);
    EXPECT_FALSE(obj->GetNamedSearch("Broken", query));
    EXPECT_EQ(obj->SetNamedSearch("Never Set", "", 0), 0);
    EXPECT_FALSE(obj->GetNamedSearch("Never Set", query));
}

}  // namespace

TEST_F(OwnerSearchTest, TheSystemsOwnNamedSearchesAreReserved) {
    SqlObjPtr obj = NewObj("Order");
    auto text = [&](uint16_t id) { return obj->GetLocalString(id); };
    struct Case { std::string name; bool reserved; };
    const Case cases[] = {
        {text(OVSTR_SQLOBJ_BCDEF_SEARCH), true},
        {text(OVSTR_SQLOBJ_SORT_SEARCH), true},
        {text(OVSTR_SQLOBJ_POSITION_SEARCH), true},
        {"owner search", true},  // 26419, without regard to case
        {text(OVSTR_ROWS_TEAM_SEARCH), true},
        {text(OVSTR_PICK_CONSTRAINT_SEARCH), true},
        {std::string(kJoinSearchPrefix) + "Account", true},
        {kLinkSearchName, true},
        {kTypeFieldSearchName, true},
        {kRowReadSearchName, true},
        {kBookmarkIdSearchName, true},
        {kPickLanguageSearchName, true},
        {kPickActiveSearchName, true},
        {"Status Search", false},
        {"System Join", false},  // a part of the prefix only
        {"Bookmark Id", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.name.empty());
        EXPECT_EQ(IsReservedNamedSearch(c.name), c.reserved);
    }
}
