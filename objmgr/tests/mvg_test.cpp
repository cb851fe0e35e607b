// Multi-value groups and associations on a copy of the sample database: a contact's related
// accounts (through OV_CONTACT_ACCOUNT), positioned on the contact's primary account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/assoc_list.h"
#include "objmgr/bus_comp.h"
#include "objmgr/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Reading goes through this field to the group of accounts; writing a name to it associates an
// account.
constexpr const char* kRelated = "Related Account Name";

// Contact opens a business object in m_bo on one contact, Group leads from there to the contact's
// accounts, and Value and Rows read either of them. What was stored is then checked with SQL. In
// the sample, 0-CON1 has accounts 0-ACC1 (primary) and 0-ACC2, and 0-CON3 has 0-ACC2 (primary) and
// 0-ACC3.
class MvgTest : public omtest::SampleTest {
protected:
    // The pointer is not cleared here, so a test that releases m_bo itself must also set it to
    // null, or it would be released twice.
    void TearDown() override {
        if (m_bo) m_bo->Release();
        omtest::SampleTest::TearDown();
    }
    // The Contact component of a Contact business object on the contact of that id.
    COVBusComp* Contact(const char* id) {
        // Overwrites m_bo, so an earlier business object has to be released before this is called
        // again.
        EXPECT_EQ(m_model->GetBusObj("Contact", m_bo), 0) << storetest::FirstMessage(*m_model);
        COVBusComp* bc = m_bo ? BusComp(m_bo, "Contact") : nullptr;
        if (!bc) return nullptr;
        EXPECT_EQ(bc->SetSearchSpec(std::string("[Id] = \"") + id + "\""), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    // Reports a failure but still returns, so callers check for null.
    static COVBusComp* Group(COVBusComp* master, const char* field = kRelated) {
        COVBusComp* group = nullptr;
        EXPECT_EQ(master->GetMvgBusComp(field, group, 1), 0) << storetest::FirstMessage(*master);
        return group;
    }
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        EXPECT_EQ(bc->FieldValue(field, value), 0) << storetest::FirstMessage(*bc);
        return value;
    }
    // Every row's value of the field, from the first row on; the current row is left at the end.
    static Lines Rows(COVBusComp* bc, const char* field) {
        Lines rows;
        for (uint16_t status = bc->Home(); status == 0 && bc->CheckActiveRow() == 0; status = bc->NextRecord())
            rows.push_back(Value(bc, field));
        // Running past the last row may leave an error behind; clearing it keeps it out of the
        // messages of later checks.
        bc->ClearErrorMsg();
        return rows;
    }
    void Run(const std::string& statement) { Sql(statement); }

    COVBusObj* m_bo = nullptr;
};

TEST_F(MvgTest, AFieldThatIsNotMultiValuedHasNoGroup) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    // Starts as a valid pointer to show that the call sets it to null when it refuses the field.
    COVBusComp* group = contact;
    EXPECT_EQ(contact->GetMvgBusComp("Last Name", group, 1), OVMSG_NOT_MULTI_VALUED);
    EXPECT_EQ(group, nullptr);
}

TEST_F(MvgTest, AGroupStandsOnItsRecordedRowElseOnThePrimaryElseOnItsFirstRow) {
    struct Case {
        const char* what;
        const char* contact;
        const char* before;     // run on the database first
        const char* recorded;   // an active group row recorded for the contact
        const char* expected;
    };
    // The cases share one database, so the one that changes it comes last. Its 0-ACC9 is not among
    // the accounts of 0-CON3, and the group falls back to its first row by name, Blue Fern Studio.
    const Case cases[] = {
        {"the primary", "0-CON1", nullptr, nullptr, "Harbour Supplies"},
        {"a recorded active row", "0-CON1", nullptr, "0-ACC2", "Kettleby Mills"},
        {"the primary of another contact", "0-CON3", nullptr, nullptr, "Kettleby Mills"},
        {"a primary id not in the group: the first row", "0-CON3",
         "UPDATE OV_CONTACT SET MAIN_ACCOUNT_ID = '0-ACC9' WHERE ROW_ID = '0-CON3'", nullptr, "Blue Fern Studio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) Run(c.before);
        COVBusComp* contact = Contact(c.contact);
        ASSERT_TRUE(contact);
        // The row has to be recorded before the group is asked for, because the group takes its
        // position from it then. It wins over the primary: 0-CON1 stands on 0-ACC2 although its
        // primary is 0-ACC1.
        if (c.recorded) {
            COVSqlObj* sql = nullptr;
            contact->GetSqlObj(sql);
            ASSERT_EQ(sql->SetMvgActive(std::string(c.contact), "Account", c.recorded), 0);
        }
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        EXPECT_EQ(Value(group, "Name"), c.expected);
        EXPECT_TRUE(group->IsGroupPositioned());
        // The next case needs a fresh business object, as this one's group is already positioned.
        m_bo->Release();
        m_bo = nullptr;
    }
}

TEST_F(MvgTest, TheAssociationListAssociatesItsCurrentRowAndFiltersOnItsFlagInMemory) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    COVBusComp* group = Group(contact);
    ASSERT_TRUE(group);
    COVAssocList* list = nullptr;
    ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
    ASSERT_TRUE(list);
    // Asking again gives the same list, not a second one with its own query and position.
    COVAssocList* again = nullptr;
    ASSERT_EQ(group->GetAssocList(again, 1), 0);
    EXPECT_EQ(again, list);
    const std::string flag = list->FlagFieldName();

    // Before any query there is no current row: nothing is associated.
    EXPECT_EQ(list->AssocCurrentRow(0), 0);
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(Rows(list, "Name"), (Lines{"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"}));
    // The flag tells whether the account is in the contact's group: 0-CON1 has Harbour Supplies
    // and Kettleby Mills, but not Blue Fern Studio.
    EXPECT_EQ(Rows(list, flag.c_str()), (Lines{"N", "Y", "Y"}));

    COVSqlObj* listSql = nullptr;
    list->GetSqlObj(listSql);
    // Kept for comparison after the search on the flag. If the text is unchanged, the list
    // filtered the rows in memory and sent no new statement.
    const std::string traced = listSql->GetSqlText();
    ASSERT_EQ(list->SetSearchSpec(flag, "Y", 0, 0), 0);
    std::string spec;
    EXPECT_EQ(list->GetSearchSpec(flag, spec, 0), 0);
    EXPECT_EQ(spec, "Y");
    // This overload gives the whole specification as an expression, the one above only the value
    // for one field.
    EXPECT_EQ(list->GetSearchSpec(spec), 0);
    EXPECT_EQ(spec, "[" + flag + "] = \"Y\"");
    ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
    EXPECT_EQ(Rows(list, "Name"), (Lines{"Harbour Supplies", "Kettleby Mills"}));
    EXPECT_EQ(listSql->GetSqlText(), traced);
    // Replaces the "Y" set before. If the two were combined, no row could match.
    ASSERT_EQ(list->SetSearchSpec(flag, "N", 0, 0), 0);
    ASSERT_EQ(list->Execute(0, 0, 0), 0);
    EXPECT_EQ(Rows(list, "Name"), (Lines{"Blue Fern Studio"}));

    // Rows has walked past the end, so a row must be made current before it can be associated.
    ASSERT_EQ(list->Home(), 0);
    ASSERT_EQ(list->AssocCurrentRow(0), 0) << storetest::FirstMessage(*list);
    // The group moves to the account just added, while the accounts it already had stay in it.
    EXPECT_EQ(Value(group, "Name"), "Blue Fern Studio");
    int found = 0;
    EXPECT_EQ(group->HasIdValue("0-ACC3", found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(group->HasIdValue("0-ACC1", found), 0);
    EXPECT_EQ(found, 1);
    // The list stays on the same row although its flag is now "Y" and the search still asks for
    // "N"; the filter is not applied again until the next Execute.
    EXPECT_EQ(Value(list, "Id"), "0-ACC3");
    EXPECT_EQ(Value(list, flag.c_str()), "Y");
    // The association is in the database at once, with no WriteRecord on the contact. The primary
    // stays 0-ACC1 even though the group now stands on 0-ACC3.
    EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' ORDER BY ACCOUNT_ID"),
              (Lines{"0-ACC1", "0-ACC2", "0-ACC3"}));
    EXPECT_EQ(Sql("SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), Lines{"0-ACC1"});
}

// Accounts named alike, and one whose name holds a double quote and a wildcard, for the typed values.
constexpr const char* kMoreAccounts =
    "INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC4', 'Harbour Tiles', 'Porto'),"
    " ('0-ACC5', 'Quote \"Q\" Ltd', 'Oslo'), ('0-ACC6', 'Star* Works', 'Oslo')";

TEST_F(MvgTest, ATypedRelatedAccountIsAssociatedAndReplacesOnlyThePrimary) {
    struct Case {
        const char* what;
        const char* value;
        const char* moveTo;   // the group's row made current before typing, else the primary
        uint16_t status;
        Lines rows;           // the contact's accounts afterwards
        const char* primary;  // the contact's primary account afterwards
    };
    // 0-CON3 starts with 0-ACC2 as primary and 0-ACC3. Typing "Harbour Supplies" on the primary
    // drops 0-ACC2 and leaves 0-ACC1 and 0-ACC3. Typed while Blue Fern Studio is current, it drops
    // nothing and leaves all three. Either way the new account becomes the primary. "Harbour" is a
    // prefix of two names and is refused; "Harb*" is refused because the star is taken literally.
    // A refused value changes neither the accounts nor the primary.
    const Case cases[] = {
        {"an exact name", "Harbour Supplies", nullptr, 0, {"0-ACC1", "0-ACC3"}, "0-ACC1"},
        {"a prefix", "Quote", nullptr, 0, {"0-ACC3", "0-ACC5"}, "0-ACC5"},
        {"a name with a double quote", "Quote \"Q\" Ltd", nullptr, 0, {"0-ACC3", "0-ACC5"}, "0-ACC5"},
        {"a name with a wildcard", "Star* Works", nullptr, 0, {"0-ACC3", "0-ACC6"}, "0-ACC6"},
        {"the row before the new one is not the primary", "Harbour Supplies", "Blue Fern Studio", 0,
         {"0-ACC1", "0-ACC2", "0-ACC3"}, "0-ACC1"},
        {"two matches", "Harbour", nullptr, OVMSG_ASSOC_AMBIGUOUS, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"a wildcard that is only itself", "Harb*", nullptr, OVMSG_ASSOC_NOT_FOUND, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"no match", "Nowhere Ltd", nullptr, OVMSG_ASSOC_NOT_FOUND, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"empty", "", nullptr, OVMSG_ASSOC_EMPTY, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes the database, so each gets a new copy. The framework has already run
        // SetUp once, which is why TearDown comes first; m_bo is null at this point.
        TearDown();
        SetUp();
        Run(kMoreAccounts);
        COVBusComp* contact = Contact("0-CON3");
        ASSERT_TRUE(contact);
        if (c.moveTo) {
            COVBusComp* group = Group(contact);
            ASSERT_TRUE(group);
            // The group opens on its primary, Kettleby Mills. Home moves it to the first row by
            // name, which is not the primary.
            ASSERT_EQ(group->Home(), 0);
            ASSERT_EQ(Value(group, "Name"), c.moveTo);
        }
        EXPECT_EQ(contact->SetFieldValue(kRelated, c.value, 0, 0), c.status) << storetest::FirstMessage(*contact);
        // The message must quote the typed value. The empty value is left out, since searching for
        // an empty text would succeed in any message.
        if (c.status == OVMSG_ASSOC_AMBIGUOUS || c.status == OVMSG_ASSOC_NOT_FOUND) {
            const std::string message = storetest::FirstMessage(*contact);
            EXPECT_NE(message.find(c.value), std::string::npos) << message;
        }
        // Writing succeeds even after a refused value, which shows that the refusal leaves nothing
        // pending on the contact.
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON3' ORDER BY ACCOUNT_ID"),
                  c.rows);
        EXPECT_EQ(Sql("SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON3'"), Lines{c.primary});
        m_bo->Release();
        m_bo = nullptr;
    }
}

}  // namespace
