// Pick lists on a copy of the sample database: a contact's account chosen from the accounts
// (its id, name, work location and work phone copied through the field's maps), and an account's
// location offered from the customers' locations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using omtest::Value;
using Lines = std::vector<std::string>;

constexpr const char* kAccountName = "Account Name";
// Kettleby Mills's phone as a copy stores it: the number and its format.
#define KETTLEBY_PHONE "+441130000202\n000 000 000 0000"

// An account without a phone, and one named like Harbour Supplies.
constexpr const char* kMorePickAccounts =
    "INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION, MAIN_PHONE, ACCOUNT_TYPE) VALUES"
    " ('0-ACC4', 'Harbour Tiles', 'Porto', '+351 22 000 0404', 'Partner'),"
    " ('0-ACC7', 'Nomad Traders', 'Bergen', NULL, 'Partner')";

// Components come from the business object in m_bo, one object at a time. On releases the previous
// object, so components and pick lists got through an earlier On are not to be used after the next
// one.
class PickTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        // The business object is released before the base takes down the model it came from.
        Forget();
        omtest::SampleTest::TearDown();
    }
    // Does nothing when no object is held. Clearing the pointer lets On and TearDown both call it,
    // in any order, without a second release.
    void Forget() {
        if (m_bo) m_bo->Release();
        m_bo = nullptr;
    }
    // The component of a business object of the same name on the record of that id.
    COVBusComp* On(const char* name, const char* id) {
        Forget();
        EXPECT_EQ(m_model->GetBusObj(name, m_bo), 0) << storetest::FirstMessage(*m_model);
        COVBusComp* bc = m_bo ? BusComp(m_bo, name) : nullptr;
        if (!bc) return nullptr;
        // The id is put between the double quotes as it stands, so it must not hold a double quote
        // itself.
        EXPECT_EQ(bc->SetSearchSpec(std::string("[Id] = \"") + id + "\""), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    // Null comes back both for a field without a pick list, which is no failure, and after an
    // error, which is recorded here. Callers that need a list assert the result.
    static COVBusComp* PickList(COVBusComp* bc, const char* field) {
        COVBusComp* pick = nullptr;
        EXPECT_EQ(bc->GetPickList(field, pick), 0) << storetest::FirstMessage(*bc);
        return pick;
    }
    // The pick list queried, every row's value of the field.
    static Lines Rows(COVBusComp* pick, const char* field) {
        // Queries the list each time, so the rows reflect the search the list has at that moment
        // and not an earlier result.
        EXPECT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
        return omtest::Rows(pick, field);
    }
    // The pick list positioned on the row of that name.
    static void Choose(COVBusComp* pick, const std::string& name) {
        ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
        // Returning from inside the loop leaves the list standing on the row found, which is the
        // row PickCurrentRow then takes. A failed move or the lack of an active row ends the loop
        // and leads to the failure below.
        for (uint16_t status = pick->Home(); status == 0 && pick->CheckActiveRow() == 0; status = pick->NextRecord())
            if (Value(pick, "Name") == name) return;
        FAIL() << name << " is not in the pick list";
    }
    // The contact's account id, work location and work phone in the database.
    Lines Stored(const char* contact) {
        // Sql gives a row as one text with a bar between the columns, so 0-ACC3|| is a contact
        // with an account id but neither a location nor a phone.
        return Sql(std::string("SELECT ACCOUNT_ID, WORK_LOCATION, WORK_PHONE FROM OV_CONTACT WHERE ROW_ID = '") +
                   contact + "'");
    }

    COVBusObj* m_bo = nullptr;
};

// The list belongs to the field: asking twice gives the same pointer, and it comes back not yet
// queried. A field without a list is a valid question answered with null, while an unknown field
// is an error.
TEST_F(PickTest, AFieldGivesItsOwnPickListEachTimeAndOneWithoutNone) {
    COVBusComp* contact = On("Contact", "0-CON1");
    ASSERT_TRUE(contact);
    COVBusComp* pick = PickList(contact, kAccountName);
    ASSERT_TRUE(pick);
    EXPECT_EQ(PickList(contact, kAccountName), pick);
    EXPECT_EQ(pick->GetName(), "Account");
    EXPECT_FALSE(pick->IsExecuted());
    EXPECT_EQ(contact->HasPickList(kAccountName), 1);
    EXPECT_EQ(contact->HasPickList("Last Name"), 0);
    // Starts out non-null, so the null found afterwards can only have been written by the call.
    COVBusComp* none = contact;
    EXPECT_EQ(contact->GetPickList("Last Name", none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(contact->GetPickList("No Such Field", none), OVMSG_FIELD_NOT_IN_BC);
}

TEST_F(PickTest, APickCopiesTheChosenRowThroughTheMaps) {
    // Typed: validated by querying the list, or located among its rows.
    enum class Act { Pick, NoRow, Type, TypeLocated };
    struct Case {
        const char* what;
        const char* contact;
        const char* before;  // run on the database first
        Act act;
        const char* value;   // the row picked, or the text typed
        uint16_t status;
        Lines offered;       // the pick list's names before the pick
        Lines stored;        // the contact's account id, work location and work phone written
    };
    // The sample's three accounts and the two added ones, in name order. This is the full offer of
    // an unconstrained list and also what the account table must still hold after each case.
    const Lines all = {"Blue Fern Studio", "Harbour Supplies", "Harbour Tiles", "Kettleby Mills", "Nomad Traders"};
    // Nomad Traders has no phone, so its pick changes the location to Bergen but keeps +351 21 000
    // 0111, as the phone's map does not clear. With Leeds as the work location the list shrinks to
    // the one account there, Kettleby Mills. A refused text leaves 0-CON4 on 0-ACC3.
    const Case cases[] = {
        {"every map and the id", "0-CON4", nullptr, Act::Pick, "Kettleby Mills", 0, all,
         {"0-ACC2|Leeds|" KETTLEBY_PHONE}},
        {"a no-clear map keeps its value for an empty one", "0-CON1", nullptr, Act::Pick, "Nomad Traders", 0, all,
         {"0-ACC7|Bergen|+351 21 000 0111"}},
        {"a constraining map narrows the list and keeps its filled target", "0-CON1",
         "UPDATE OV_CONTACT SET WORK_LOCATION = 'Leeds' WHERE ROW_ID = '0-CON1'", Act::Pick, "Kettleby Mills", 0,
         {"Kettleby Mills"}, {"0-ACC2|Leeds|" KETTLEBY_PHONE}},
        {"no pick clears all but the no-clear and constraining maps", "0-CON1",
         "UPDATE OV_CONTACT SET WORK_LOCATION = 'Lisbon' WHERE ROW_ID = '0-CON1'", Act::NoRow, nullptr, 0,
         {"Harbour Supplies"}, {"|Lisbon|+351 21 000 0111"}},
        {"an exact name", "0-CON4", nullptr, Act::Type, "Kettleby Mills", 0, all, {"0-ACC2|Leeds|" KETTLEBY_PHONE}},
        {"a prefix of one name", "0-CON4", nullptr, Act::Type, "Kett", 0, all, {"0-ACC2|Leeds|" KETTLEBY_PHONE}},
        {"an empty text clears", "0-CON1", nullptr, Act::Type, "", 0, all, {"||+351 21 000 0111"}},
        {"a prefix of two names", "0-CON4", nullptr, Act::Type, "Harbour", OVMSG_PICK_VALUE_UNMATCHED, all,
         {"0-ACC3||"}},
        {"no name", "0-CON4", nullptr, Act::Type, "Nowhere Ltd", OVMSG_PICK_VALUE_UNMATCHED, all, {"0-ACC3||"}},
        {"a wildcard is only itself", "0-CON4", nullptr, Act::Type, "Harb*", OVMSG_PICK_VALUE_UNMATCHED, all,
         {"0-ACC3||"}},
        {"an exact name located", "0-CON4", nullptr, Act::TypeLocated, "Kettleby Mills", 0, all,
         {"0-ACC2|Leeds|" KETTLEBY_PHONE}},
        {"a prefix of one name located", "0-CON4", nullptr, Act::TypeLocated, "Kett", 0, all,
         {"0-ACC2|Leeds|" KETTLEBY_PHONE}},
        {"a prefix of two names located", "0-CON4", nullptr, Act::TypeLocated, "Harbour", OVMSG_PICK_VALUE_UNMATCHED,
         all, {"0-ACC3||"}},
        {"no name located", "0-CON4", nullptr, Act::TypeLocated, "Nowhere Ltd", OVMSG_PICK_VALUE_UNMATCHED, all,
         {"0-ACC3||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is taken down and set up again by hand, so each case writes to its own copy
        // of the database. The last copy is taken down by the test framework.
        TearDown();
        SetUp();
        // The added accounts and the case's own change have to be in the database before On
        // queries the contact, or the contact and its list would miss them.
        Sql(kMorePickAccounts);
        if (c.before) Sql(c.before);
        COVBusComp* contact = On("Contact", c.contact);
        ASSERT_TRUE(contact);
        COVBusComp* pick = PickList(contact, kAccountName);
        ASSERT_TRUE(pick);
        // Reading the names moves the list off its first row, which is why Choose queries it
        // again. For the typed cases the list has thus already been queried when the text is set.
        EXPECT_EQ(Rows(pick, "Name"), c.offered);
        switch (c.act) {
        case Act::Pick:
            // A fatal failure inside Choose ends that function alone. Without this check the test
            // would go on and pick whatever row the list happens to stand on.
            ASSERT_NO_FATAL_FAILURE(Choose(pick, c.value));
            EXPECT_EQ(pick->PickCurrentRow(), c.status) << storetest::FirstMessage(*pick);
            break;
        case Act::NoRow:
            // Picking no row empties the account id but keeps Lisbon, the target of the
            // constraining map, and the phone, whose map does not clear.
            EXPECT_EQ(pick->PickNoRow(), c.status) << storetest::FirstMessage(*pick);
            break;
        case Act::Type:
            // Kett begins one name and is completed to Kettleby Mills. Harbour begins both Harbour
            // Supplies and Harbour Tiles, so it settles nothing and is refused. The star in Harb*
            // is compared as a character, and no account has such a name.
            EXPECT_EQ(contact->SetFieldValue(kAccountName, c.value, 0, 0), c.status) << storetest::FirstMessage(*contact);
            break;
        case Act::TypeLocated: {
            COVPickListDef* def = pick->GetPickListDef();
            const int byQuery = def->m_findByQuery;
            // With the flag at 0 the text is looked up among the list's rows instead of by a
            // query, and the outcomes must be the same. The flag belongs to the definition, so it
            // is put back right after the call.
            def->m_findByQuery = 0;
            EXPECT_EQ(contact->SetFieldValue(kAccountName, c.value, 0, 0), c.status) << storetest::FirstMessage(*contact);
            def->m_findByQuery = byQuery;
            break;
        }
        }
        EXPECT_TRUE(contact->GetPickFieldList().empty());
        // The record is written after a refused text as well: the refusal must not block the
        // contact, nor leave parts of a pick in it.
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Stored(c.contact), c.stored);
        // The accounts themselves are left as they were.
        EXPECT_EQ(Sql("SELECT NAME FROM OV_ACCOUNT ORDER BY NAME"), all);
    }
}

// A typed text is matched as itself: by synonym, exactly, then as a prefix, a backslash in it
// standing for a backslash. Two accounts differ only by a backslash in their names.
TEST_F(PickTest, ATypedTextMatchesAsItselfBySynonymExactlyAndAsAPrefix) {
    struct Case {
        const char* what;
        const char* synonymField;  // the accounts' synonym field, else none
        const char* typed;
        uint16_t status;
        const char* account;  // the contact's account afterwards
    };
    // Each pair of backslashes in the source is one in the text. Back\S begins Back\Slash Ltd but
    // not BackSlash Ltd, and BackS the other way round, so each settles on one account. A synonym
    // has to match in full: Leeds finds 0-ACC2, Lee finds nothing and the contact keeps 0-ACC3.
    const Case cases[] = {
        {"a synonym", "Location", "Leeds", 0, "0-ACC2"},
        {"a synonym holding quotes", "Location", "Porto \"Norte\"", 0, "0-ACC8"},
        {"a synonym's prefix is none", "Location", "Lee", OVMSG_PICK_VALUE_UNMATCHED, "0-ACC3"},
        {"a name with a backslash", nullptr, "Back\\Slash Ltd", 0, "0-ACC8"},
        {"a prefix ending in a backslash", nullptr, "Back\\", 0, "0-ACC8"},
        {"a prefix holding a backslash", nullptr, "Back\\S", 0, "0-ACC8"},
        {"the same prefix without it", nullptr, "BackS", 0, "0-ACC9"},
        {"a prefix with a wildcard and a backslash", nullptr, "Back*\\", OVMSG_PICK_VALUE_UNMATCHED, "0-ACC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The location of 0-ACC8 holds double quotes, the same mark that encloses a value in a
        // search, so a synonym placed there unescaped would end the value too early.
        Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC8', 'Back\\Slash Ltd', 'Porto \"Norte\"'),"
            " ('0-ACC9', 'BackSlash Ltd', 'Oslo')");
        COVBusComp* contact = On("Contact", "0-CON4");
        ASSERT_TRUE(contact);
        COVBusComp* pick = PickList(contact, kAccountName);
        ASSERT_TRUE(pick);
        // A reference into the definition, so that the assignments below change what the pick list
        // itself reads.
        std::string& synonym = pick->GetSqlBCDef()->m_synonymField;
        const std::string defined = synonym;
        // A null pointer may not be assigned to a std::string, hence the choice for the cases
        // without a synonym field.
        synonym = c.synonymField ? c.synonymField : "";
        EXPECT_EQ(contact->SetFieldValue(kAccountName, c.typed, 0, 0), c.status) << storetest::FirstMessage(*contact);
        synonym = defined;
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON4'"), Lines{c.account});
    }
}

TEST_F(PickTest, AnUnsettledValueLeavesTheListOnItsMatchesOnce) {
    Sql(kMorePickAccounts);
    COVBusComp* contact = On("Contact", "0-CON4");
    ASSERT_TRUE(contact);
    // Harbour fits two accounts, so it is refused, but the search for it is kept for whoever opens
    // the list next.
    EXPECT_EQ(contact->SetFieldValue(kAccountName, "Harbour", 0, 0), OVMSG_PICK_VALUE_UNMATCHED);
    COVBusComp* pick = PickList(contact, kAccountName);
    ASSERT_TRUE(pick);
    // The outer parentheses keep the commas within the braces from being read as separate
    // arguments of the macro.
    EXPECT_EQ(Rows(pick, "Name"), (Lines{"Harbour Supplies", "Harbour Tiles"}));
    // Asking for the list again gives the same component without the narrowing, so the query below
    // offers all five names.
    EXPECT_EQ(PickList(contact, kAccountName), pick);
    EXPECT_EQ(Rows(pick, "Name"), (Lines{"Blue Fern Studio", "Harbour Supplies", "Harbour Tiles", "Kettleby Mills",
                                         "Nomad Traders"}));
}

TEST_F(PickTest, ANewRecordOfAPickListTakesItsTypeOrConstraintsAndTheTypedValue) {
    COVBusComp* contact = On("Contact", "0-CON1");
    ASSERT_TRUE(contact);
    // Work Location constrains the account list, so Faro has two effects here: it narrows the
    // accounts offered and becomes the location of an account created through the list.
    ASSERT_EQ(contact->SetFieldValue("Work Location", "Faro", 0, 0), 0);
    EXPECT_EQ(contact->SetFieldValue(kAccountName, "Algarve Fisheries", 0, 0), OVMSG_PICK_VALUE_UNMATCHED);
    COVBusComp* pick = PickList(contact, kAccountName);
    ASSERT_TRUE(pick);
    // The refused text is held by the list as a pending insert, from which the new record gets its
    // name.
    EXPECT_TRUE(pick->IsAutoInsertPending());
    pick->EnableAutoInsert(1);
    ASSERT_EQ(pick->Execute(0, 0, 0), 0) << storetest::FirstMessage(*pick);
    ASSERT_EQ(pick->NewRecord(0), 0) << storetest::FirstMessage(*pick);
    EXPECT_EQ(Value(pick, "Name"), "Algarve Fisheries");
    EXPECT_EQ(Value(pick, "Location"), "Faro");
    // The new record has used up the pending text, so a further one would not get the same name.
    EXPECT_FALSE(pick->IsAutoInsertPending());
    // Undone rather than written, so the account created for the check is not saved.
    ASSERT_EQ(pick->UndoRecord(0), 0);

    // On releases the contact's business object here, so contact and pick are not used any
    // further.
    COVBusComp* account = On("Account", "0-ACC2");
    ASSERT_TRUE(account);
    COVBusComp* locations = PickList(account, "Location");
    ASSERT_TRUE(locations);
    ASSERT_EQ(locations->Execute(0, 0, 0), 0) << storetest::FirstMessage(*locations);
    ASSERT_EQ(locations->NewRecord(0), 0) << storetest::FirstMessage(*locations);
    // This list offers a single type. A record created in it takes that type, as otherwise the
    // list would not offer its own new record.
    EXPECT_EQ(Value(locations, "Type"), "Customer");
    ASSERT_EQ(locations->UndoRecord(0), 0);
}

TEST_F(PickTest, AnUnboundedListTakesAnyTextAndOffersOnlyItsType) {
    COVBusComp* account = On("Account", "0-ACC2");
    ASSERT_TRUE(account);
    COVBusComp* locations = PickList(account, "Location");
    ASSERT_TRUE(locations);
    // The account itself is in Leeds, which is missing from the offer: a location is listed for
    // accounts of the list's type and not for the others.
    EXPECT_EQ(Rows(locations, "Location"), (Lines{"Lisbon", "Utrecht"}));
    // A type value is a value, whatever its quotes: it matches no type here.
    COVPickListDef* def = locations->GetPickListDef();
    ASSERT_TRUE(def);
    const std::string type = def->m_typeValue;
    // Each text holds a quote that could end a string early. The last one, spliced in unescaped,
    // would become a condition true for every row; the empty result shows that it is compared as
    // one value.
    for (const char* odd : {"Cus'tomer", "Cus\"tomer", "x' OR 'a' = 'a"}) {
        SCOPED_TRACE(odd);
        def->m_typeValue = odd;
        // The list is asked for again after each change of the type, since preparing it is what
        // brings the new value into its search. The component stays the same.
        EXPECT_EQ(PickList(account, "Location"), locations);
        EXPECT_EQ(Rows(locations, "Location"), Lines{});
    }
    def->m_typeValue = type;
    EXPECT_EQ(PickList(account, "Location"), locations);
    // The text matches no location, yet it is taken with status 0 and stored, where the bounded
    // account list would refuse it.
    ASSERT_EQ(account->SetFieldValue("Location", "Nowhere Special", 0, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC2'"), Lines{"Nowhere Special"});
}

TEST_F(PickTest, APickInQueryStateOnlyAddsSearches) {
    COVBusComp* contact = On("Contact", "0-CON1");
    ASSERT_TRUE(contact);
    // From here until Execute the contact is a query and not a record, so the pick has to turn its
    // maps into searches instead of writing values.
    ASSERT_EQ(contact->BeginQuery(), 0) << storetest::FirstMessage(*contact);
    COVBusComp* pick = PickList(contact, kAccountName);
    ASSERT_TRUE(pick);
    ASSERT_NO_FATAL_FAILURE(Choose(pick, "Kettleby Mills"));
    EXPECT_EQ(pick->PickCurrentRow(), 0) << storetest::FirstMessage(*pick);
    std::string spec;
    EXPECT_EQ(contact->GetSearchSpec(spec), 0);
    // The id is searched with equality and the name with its own operator. The location and the
    // phone, which an ordinary pick would copy, add no condition.
    EXPECT_EQ(spec, "[Account Id] = \"0-ACC2\" AND [Account Name] ~= \"Kettleby Mills\"");
    EXPECT_EQ(contact->GetSearchSpec(kAccountName, spec, 0), 0);
    EXPECT_EQ(spec, "\"Kettleby Mills\"");
    EXPECT_EQ(contact->GetSearchSpec("Work Phone", spec, 0), 0);
    EXPECT_EQ(spec, "");
    // No field of a record was written, so there is nothing to commit.
    EXPECT_FALSE(contact->IsCommitPending());
    ASSERT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
    ASSERT_EQ(contact->Home(), 0) << storetest::FirstMessage(*contact);
    EXPECT_EQ(Value(contact, "Last Name"), "Ashworth");
    // Ashworth must be the sole contact found, which shows that the searches left by the pick
    // select on the chosen account.
    EXPECT_EQ(contact->NextRecord(), OVMSG_NO_NEXT_ROW);
}

// Lists over the rows of values of the fixture with special components: a translated code's list
// offers its values in the session's language, every list only its active values.
class PickValuesTest : public PickTest {
protected:
    // The helpers of PickTest serve unchanged; just the data and definitions come from another
    // fixture.
    std::string Fixture() const override { return "special"; }
};

TEST_F(PickValuesTest, AListOffersOnlyActiveValuesAndATranslatedOneOnlyTheSessionsLanguage) {
    Sql("INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG) VALUES"
        " ('SP-1', 'SP_TICKET_STATUS', 'Open', 'Open', 'ENU', 'Y'),"
        " ('SP-2', 'SP_TICKET_STATUS', 'Closed', 'Closed', 'ENU', 'N'),"
        " ('SP-3', 'SP_TICKET_STATUS', 'Offen', 'Offen', 'DEU', 'Y'),"
        " ('SP-4', 'SP_TICKET_STATUS', 'Pending', 'Pending', 'ENU', NULL),"
        " ('SP-5', 'SP_TICKET_PRIORITY', 'High', 'High', 'ENU', 'Y'),"
        " ('SP-6', 'SP_TICKET_PRIORITY', 'Hoch', 'Hoch', 'DEU', 'Y'),"
        " ('SP-7', 'SP_TICKET_PRIORITY', 'Low', 'Low', 'ENU', 'N')");
    struct Case {
        const char* field;
        Lines offered;
    };
    // Of the status rows, Closed is inactive and Offen is in another language. Pending has no
    // active flag at all and is still offered, so a missing flag counts as active. Priority is not
    // translated, so Hoch stands beside High, while Low is dropped as inactive.
    const Case cases[] = {
        {"Status", {"Open", "Pending"}},
        {"Priority", {"High", "Hoch"}},
    };
    // The object is stored in m_bo, so that TearDown releases it.
    ASSERT_EQ(m_model->GetBusObj("SP Ticket", m_bo), 0) << storetest::FirstMessage(*m_model);
    COVBusComp* ticket = BusComp(m_bo, "SP Ticket");
    ASSERT_TRUE(ticket);
    ASSERT_EQ(ticket->Execute(0, 0, 0), 0) << storetest::FirstMessage(*ticket);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        COVBusComp* pick = PickList(ticket, c.field);
        ASSERT_TRUE(pick);
        EXPECT_EQ(Rows(pick, "Name"), c.offered);
        // Prepared again, the list offers the same.
        pick = PickList(ticket, c.field);
        ASSERT_TRUE(pick);
        // A second round would show conditions that pile up or get lost when a list is prepared
        // more than once.
        EXPECT_EQ(Rows(pick, "Name"), c.offered);
    }
}

TEST_F(PickValuesTest, ATranslatedListFollowsTheSessionsLanguageAtEachPreparation) {
    Sql("INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG) VALUES"
        " ('SP-1', 'SP_TICKET_STATUS', 'Open', 'Open', 'ENU', 'Y'),"
        " ('SP-3', 'SP_TICKET_STATUS', 'Offen', 'Offen', 'DEU', 'Y')");
    struct Case {
        const char* language;  // the session's list-of-values language before the preparation
        Lines offered;
    };
    // The third step returns to the first language, so a list that keeps an earlier language fails
    // in either direction.
    const Case cases[] = {{"ENU", {"Open"}}, {"DEU", {"Offen"}}, {"ENU", {"Open"}}};
    ASSERT_EQ(m_model->GetBusObj("SP Ticket", m_bo), 0) << storetest::FirstMessage(*m_model);
    COVBusComp* ticket = BusComp(m_bo, "SP Ticket");
    ASSERT_TRUE(ticket);
    ASSERT_EQ(ticket->Execute(0, 0, 0), 0) << storetest::FirstMessage(*ticket);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the list is asked for, because the preparation reads it; a
        // query of a list prepared earlier is not what is tested here.
        ASSERT_EQ(m_model->SetLOVLanguage(c.language), 0) << storetest::FirstMessage(*m_model);
        COVBusComp* pick = PickList(ticket, "Status");
        ASSERT_TRUE(pick);
        EXPECT_EQ(Rows(pick, "Name"), c.offered);
    }
}

// Picked in query state, a map whose target is a joined copy of the chosen row's key adds no
// search when the join comes from the target's own table: its key is searched already, and an
// account without the joined row (Kettleby Mills has no extension row) is still found.
TEST_F(PickValuesTest, APickInQueryStateSkipsAMapOnATableJoinedThroughTheTargetsOwnField) {
    // SPT-1 belongs to Kettleby Mills, which lacks the extension row, and SPT-2 to another
    // account, so a lost search and one that is too strict give different results below.
    Sql("INSERT INTO OV_SP_TICKET (ROW_ID, PRIORITY, ACCOUNT_ID) VALUES ('SPT-1', 'High', '0-ACC2'),"
        " ('SPT-2', 'Low', '0-ACC1')");
    ASSERT_EQ(m_model->GetBusObj("SP Ticket", m_bo), 0) << storetest::FirstMessage(*m_model);
    COVBusComp* ticket = BusComp(m_bo, "SP Ticket");
    ASSERT_TRUE(ticket);
    ASSERT_EQ(ticket->Execute(0, 0, 0), 0) << storetest::FirstMessage(*ticket);
    ASSERT_EQ(ticket->BeginQuery(), 0) << storetest::FirstMessage(*ticket);
    COVBusComp* pick = PickList(ticket, "Account Name");
    ASSERT_TRUE(pick);
    ASSERT_NO_FATAL_FAILURE(Choose(pick, "Kettleby Mills"));
    EXPECT_EQ(pick->PickCurrentRow(), 0) << storetest::FirstMessage(*pick);
    std::string spec;
    EXPECT_EQ(ticket->GetSearchSpec("Account Extra Id", spec, 0), 0);
    // The joined id gets no search although a map targets it; the key in Account Id carries the
    // condition alone.
    EXPECT_EQ(spec, "");
    EXPECT_EQ(ticket->GetSearchSpec("Account Id", spec, 0), 0);
    EXPECT_EQ(spec, "\"0-ACC2\"");
    ASSERT_EQ(ticket->Execute(0, 0, 0), 0) << storetest::FirstMessage(*ticket);
    // High is the priority of SPT-1. Low beside it would mean that the account was not searched,
    // and an empty result that the missing extension row had excluded the ticket.
    EXPECT_EQ(omtest::Rows(ticket, "Priority"), Lines{"High"});
}

}  // namespace
