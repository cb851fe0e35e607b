// Setting field values and the primary flag of a child record on a copy of the sample database,
// logged on as the sample's user, with a recording observer on the component.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/string_value.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Holds one business object per test and offers helpers that find and query its components.
// Helpers using ASSERT must return void, and a fatal failure leaves only the helper itself, so
// callers wrap them in ASSERT_NO_FATAL_FAILURE or ask HasFatalFailure.
class SampleFieldTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        // The business object came from the fixture's model, so it is released before the base
        // class takes its own things down.
        if (m_bo) m_bo->Release();
        omtest::SampleTest::TearDown();
    }
    COVBusComp* BusComp(const char* busObj, const char* name) {
        // Only the first call in a test uses busObj; later calls take their component from the
        // object already held. That is what puts a parent and a child into the same business
        // object, where they are linked.
        if (!m_bo) {
            EXPECT_EQ(m_model->GetBusObj(busObj, m_bo), 0) << storetest::FirstMessage(*m_model);
        }
        COVBusComp* bc = nullptr;
        if (m_bo) {
            EXPECT_EQ(m_bo->GetBusComp(name, bc), 0) << storetest::FirstMessage(*m_bo);
        }
        return bc;
    }
    // The component queried by search, on its first row.
    static void Query(COVBusComp* bc, const std::string& search) {
        // The order matters: Execute runs with the specification set just before it, and Home then
        // moves to the first row. Home must succeed, so a search that matches nothing cannot go
        // through this helper.
        ASSERT_EQ(bc->SetSearchSpec(search), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
    }
    // The parent queried by search on its first row, the child queried under it.
    void ParentAndChild(const char* busObj, const char* parentName, const char* childName, const std::string& search,
                        COVBusComp*& parent, COVBusComp*& child) {
        // Both components are fetched before either is queried, and the parent stands on a row
        // before the child executes, because a child under a parent without a record is not
        // queried. The child is not positioned here; callers do that with Home or PositionById.
        parent = BusComp(busObj, parentName);
        ASSERT_TRUE(parent);
        child = BusComp(busObj, childName);
        ASSERT_TRUE(child);
        ASSERT_NO_FATAL_FAILURE(Query(parent, search));
        ASSERT_EQ(child->Execute(0, 0, 0), 0) << storetest::FirstMessage(*child);
    }
    // The Account component on Harbour Supplies, with its Location field; null when either fails.
    COVBusComp* HarbourSupplies(COVField*& location) {
        location = nullptr;
        COVBusComp* account = BusComp("Account", "Account");
        if (!account) return nullptr;
        // A fatal failure inside Query does not stop this function, so HasFatalFailure is asked at
        // the end and turned into a null result.
        Query(account, "[Name] = 'Harbour Supplies'");
        EXPECT_TRUE(account->GetFieldDef("Location", location));
        return HasFatalFailure() || !location ? nullptr : account;
    }
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        EXPECT_EQ(bc->FieldValue(field, value), 0) << storetest::FirstMessage(*bc);
        return value;
    }

    // Filled by the first BusComp call and released in TearDown. Components taken from it are not
    // released by the tests.
    COVBusObj* m_bo = nullptr;
};

// All rows work on the same record, so their order counts: what one row stores is what the next
// one starts from. A refused value leaves the earlier one standing, as 2147483648 does when the
// field still reads 2147483647 afterwards.
TEST_F(SampleFieldTest, SettingAValueChecksInOrderAndTellsTheObservers) {
    struct Case {
        const char* what;
        const char* field;
        const char* value;
        int noValidate;
        uint16_t status;
        const char* stored;  // the value read back
        // The complete list of notifications, in order. Refused values are told too, so that an
        // observer can show the kept value again.
        Lines told;
    };
    const std::string tooLong(300, 'x');
    const Lines employees = {"NotifyNewDataWS Employees", "NotifyNewData Employees"};
    // The first two rows give values equal to those held: "120.0" still reads back as "120". They
    // succeed without NotifyStateChanged, so an equal value does not put the record into edit;
    // "Porto" is the first real change and the only row that expects it.
    const Case cases[] = {
        {"the same text with two blanks", "Name", "Harbour Supplies  ", 0, 0, "Harbour Supplies",
         {"NotifyNewDataWS Name", "NotifyNewData Name"}},
        {"a number of the same value", "Employees", "120.0", 0, 0, "120", employees},
        {"a read-only field", "Primary Contact Last Name", "Other", 0, OVMSG_FIELD_READ_ONLY, "Moreira",
         {"NotifyNewDataWS Primary Contact Last Name", "NotifyNewData Primary Contact Last Name"}},
        {"the first change puts the record into edit", "Location", "Porto", 0, 0, "Porto",
         {"NotifyStateChanged bCommitPending 1", "NotifyNewDataWS Location", "NotifyNewData Location"}},
        {"a later change does not", "Location", "Faro", 0, 0, "Faro", {"NotifyNewDataWS Location", "NotifyNewData Location"}},
        // Text that starts like the number held is no number.
        {"a number followed by letters", "Employees", "120abc", 0, 27472, "120", employees},
        {"a number with an exponent", "Employees", "1.2e2", 0, 27472, "120", employees},
        {"a read-only field without validation", "Primary Contact Last Name", "Other", 1, 0, "Other",
         {"NotifyNewDataWS Primary Contact Last Name", "NotifyNewData Primary Contact Last Name"}},
        // An integer takes the 32-bit range.
        {"the highest integer", "Employees", "2147483647", 0, 0, "2147483647", employees},
        {"one past the highest", "Employees", "2147483648", 0, 27472, "2147483647", employees},
        {"the lowest integer", "Employees", "-2147483648", 0, 0, "-2147483648", employees},
        {"one past the lowest", "Employees", "-2147483649", 0, 27472, "-2147483648", employees},
    };
    COVBusComp* account = BusComp("Account", "Account");
    ASSERT_TRUE(account);
    ASSERT_NO_FATAL_FAILURE(Query(account, "[Name] = 'Harbour Supplies'"));
    COVRecordingObserver observer;
    const int reg = account->RegNotifyObj(&observer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the observer, so that the list compared below comes from this row's
        // SetFieldValue alone.
        observer.Take();
        EXPECT_EQ(account->SetFieldValue(c.field, c.value, c.noValidate, 0), c.status) << storetest::FirstMessage(*account);
        EXPECT_EQ(observer.Take(), c.told);
        EXPECT_EQ(Value(account, c.field), c.stored);
    }
    // The range message states the range.
    EXPECT_EQ(account->SetFieldValue("Employees", "2147483648", 0, 0), 27472);
    EXPECT_NE(storetest::FirstMessage(*account).find("from -2147483648 to 2147483647"), std::string::npos)
        << storetest::FirstMessage(*account);
    // The read-only field's message names the field.
    ASSERT_EQ(account->SetFieldValue("Primary Contact Last Name", "Again", 0, 0), OVMSG_FIELD_READ_ONLY);
    // The same field took "Other" in the table when noValidate was 1. With noValidate 0 it is
    // refused again, so skipping the check once does not open the field.
    EXPECT_NE(storetest::FirstMessage(*account).find("Primary Contact Last Name"), std::string::npos)
        << storetest::FirstMessage(*account);
    // The component lives until TearDown, while the observer ends with this function, so it must
    // be taken off the component's list first.
    account->UnRegNotifyObj(reg);
}

// Uses the form of SetFieldValue that takes a COVString. The limit is inclusive: a text of exactly
// GetTextLength bytes passes and one more byte is refused by the set itself, before any write.
TEST_F(SampleFieldTest, TypedValuesAreRefusedOverTheTextLengthAndNeverWhenEmpty) {
    COVField* location = nullptr;
    COVBusComp* account = HarbourSupplies(location);
    ASSERT_TRUE(account);
    struct Case { const char* what; std::string text; uint16_t status; };
    // The lengths come from the field definition, so the rows follow the repository. Different
    // letters are used so that a refused text could not pass for the accepted one.
    const Case cases[] = {
        {"one byte over the length", std::string(static_cast<size_t>(location->GetTextLength()) + 1, 'x'),
         OVMSG_VALUE_TOO_LONG},
        {"exactly the length", std::string(static_cast<size_t>(location->GetTextLength()), 'y'), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVString value;
        value.SetAsString(c.text.c_str());
        EXPECT_EQ(account->SetFieldValue("Location", value, 0, 0), c.status) << storetest::FirstMessage(*account);
        if (c.status == 0) {
            EXPECT_EQ(Value(account, "Location"), c.text);
        }
    }
}

// Both forms of setting a value count a text's length in bytes, as the column holds it: the typed
// form when it is set, the plain form when it is written. Two-byte characters fill half as many.
TEST_F(SampleFieldTest, ThePlainAndTypedFormsCountATextsLengthInBytes) {
    COVField* location = nullptr;
    COVBusComp* account = HarbourSupplies(location);
    ASSERT_TRUE(account);
    const size_t length = static_cast<size_t>(location->GetTextLength());
    // An even length lets two-byte characters fill the field exactly. With a length of 50, for
    // example, 25 characters make 50 bytes, and the added "x" makes 51, although that is only 26
    // characters.
    ASSERT_EQ(length % 2, 0u);
    std::string twoByte;
    for (size_t i = 0; i < length / 2; ++i) twoByte += "\xc3\xa9";
    struct Case { const char* what; std::string text; bool typed; uint16_t status; };
    // The same excess byte yields two different codes, because the typed form is stopped in
    // SetFieldValue and the plain form only in WriteRecord. The accepted rows come first, since
    // the refused ones expect their text to be still in the database.
    const Case cases[] = {
        {"the length in two-byte characters, typed", twoByte, true, 0},
        {"the length in two-byte characters, plain", twoByte, false, 0},
        {"one byte more, typed", twoByte + "x", true, OVMSG_VALUE_TOO_LONG},
        {"one byte more, plain", twoByte + "x", false, OVMSG_SQLOBJ_VALUE_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t status = 0;
        if (c.typed) {
            COVString value;
            value.SetAsString(c.text.c_str());
            status = account->SetFieldValue("Location", value, 0, 0);
        } else {
            // The plain form must accept even the text that is too long; status stays 0 here, so
            // the write below decides the outcome.
            EXPECT_EQ(account->SetFieldValue("Location", c.text.c_str(), 0, 0), 0) << storetest::FirstMessage(*account);
        }
        // Writes only when setting succeeded; otherwise the code from the typed set would be
        // overwritten by that of the write.
        if (!status) status = account->WriteRecord();
        EXPECT_EQ(status, c.status) << storetest::FirstMessage(*account);
        if (status) {
            // A refused write leaves the change pending on the record. Undoing it lets the next
            // query and the next row start from the stored values.
            EXPECT_EQ(account->UndoRecord(0), 0) << storetest::FirstMessage(*account);
        }
        // Asks the database directly, past the component. After a refusal the column must still
        // hold the two-byte text of the earlier rows.
        EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Lines{c.status ? twoByte : c.text});
        // Read back, the stored text fits the field.
        ASSERT_NO_FATAL_FAILURE(Query(account, "[Name] = 'Harbour Supplies'"));
        EXPECT_EQ(Value(account, "Location"), c.status ? twoByte : c.text);
    }
}

// The search matches nothing, yet Execute succeeds; the missing row shows only when a field is
// read or set. Reading also empties the caller's string, so "stale" cannot be mistaken for a
// value.
TEST_F(SampleFieldTest, WithoutACurrentRecordNothingIsReadOrSet) {
    COVBusComp* account = BusComp("Account", "Account");
    ASSERT_TRUE(account);
    ASSERT_EQ(account->SetSearchSpec("[Name] = 'Nobody'"), 0);
    ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
    std::string value = "stale";
    EXPECT_EQ(account->FieldValue("Name", value), OVMSG_NO_ACTIVE_ROW);
    EXPECT_EQ(value, "");
    EXPECT_EQ(account->SetFieldValue("Name", "Other", 0, 0), OVMSG_NO_ACTIVE_ROW);
    COVString typed;
    typed.SetAsString("Other");
    EXPECT_EQ(account->SetFieldValue("Name", typed, 0, 0), OVMSG_NO_ACTIVE_ROW);
}

// The flag is worked out and not stored on the contact: it is "Y" when the account's Primary
// Contact Id equals the contact's id. Setting it therefore changes the parent, and only writing
// the account brings the change to the database.
TEST_F(SampleFieldTest, ThePrimaryFlagOfAChildIsItsParentsPrimaryId) {
    COVBusComp* account = nullptr;
    COVBusComp* contact = nullptr;
    ASSERT_NO_FATAL_FAILURE(ParentAndChild("Account", "Account", "Contact", "[Name] = 'Harbour Supplies'", account, contact));
    struct Case { const char* id; const char* primary; };
    const Case cases[] = {{"0-CON1", "Y"}, {"0-CON2", "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The loop ends on 0-CON2, the contact that is not primary, and the SetFieldValue further
        // down relies on that position.
        ASSERT_EQ(contact->PositionById(c.id, 0), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Value(contact, "QRX Primary Field"), c.primary);
    }
    // "Updated" is among them, so even the contact's change stamp must stay the same when the flag
    // is set.
    const char* contactFields[] = {"Last Name", "Account Id", "Primary Account Id", "Updated"};
    std::vector<std::string> before;
    for (const char* field : contactFields) before.push_back(Value(contact, field));
    const std::string accountName = Value(account, "Name");
    ASSERT_EQ(contact->SetFieldValue("QRX Primary Field", "Y", 0, 0), 0) << storetest::FirstMessage(*contact);
    // The parent names the other contact and is in edit; the contact's own values stay.
    EXPECT_EQ(Value(account, "Primary Contact Id"), "0-CON2");
    EXPECT_EQ(Value(account, "Name"), accountName);
    EXPECT_TRUE(account->IsCommitPending());
    EXPECT_EQ(Value(contact, "QRX Primary Field"), "Y");
    std::vector<std::string> after;
    for (const char* field : contactFields) after.push_back(Value(contact, field));
    EXPECT_EQ(after, before);

    // Written, the database changed in the account's primary-contact column alone.
    const std::string accounts = "SELECT ROW_ID, NAME, LOCATION, MAIN_PHONE, ACCOUNT_TYPE, MAIN_CONTACT_ID "
                                 "FROM OV_ACCOUNT ORDER BY ROW_ID";
    const std::string contacts = "SELECT * FROM OV_CONTACT ORDER BY ROW_ID";
    // Taken after the flag was set but before anything is written. The first row still ends in
    // 0-CON1, which shows that the change so far exists only in the component.
    const Lines accountRows = Sql(accounts);
    const Lines contactRows = Sql(contacts);
    ASSERT_EQ(accountRows.size(), 3u);
    ASSERT_EQ(accountRows[0], "0-ACC1|Harbour Supplies|Lisbon|+351 21 000 0101|Customer|0-CON1");
    // Writing the contact succeeds although none of its own values changed; the contact rows
    // compared at the end must come out the same.
    ASSERT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
    ASSERT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
    EXPECT_FALSE(account->IsCommitPending());
    // Only the last column of the first row is replaced, so the comparison also catches an
    // unwanted change in the other two accounts or in another column.
    Lines expected = accountRows;
    expected[0] = "0-ACC1|Harbour Supplies|Lisbon|+351 21 000 0101|Customer|0-CON2";
    EXPECT_EQ(Sql(accounts), expected);
    EXPECT_EQ(Sql(contacts), contactRows);
}

// Here the contact is the parent and the account the child, the reverse of the test above. Without
// a primary-id field on the link, the flag counts as a field the component does not have, for
// reading and setting alike.
TEST_F(SampleFieldTest, ThePrimaryFlagNeedsALinkWithAPrimaryIdField) {
    // Accounts of a contact: the link "Contact/Account" names no primary-id field.
    COVBusComp* contact = nullptr;
    COVBusComp* account = nullptr;
    ASSERT_NO_FATAL_FAILURE(ParentAndChild("Contact", "Contact", "Account", "[Last Name] = 'Moreira'", contact, account));
    // The child needs a current row, so that the refusals below are about the field and not about
    // a missing record.
    ASSERT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
    std::string value;
    EXPECT_EQ(account->FieldValue("QRX Primary Field", value), OVMSG_FIELD_NOT_IN_BC);
    EXPECT_EQ(account->SetFieldValue("QRX Primary Field", "Y", 0, 0), OVMSG_FIELD_NOT_IN_BC);
}

// A value read into a string that held another is that value alone, with the status of a read
// into an empty string: longer and shorter strings, stored, joined and primary-flag fields, a
// primary flag the link cannot give and a field the component does not have.
TEST_F(SampleFieldTest, AReadIntoAStringThatHeldAnotherValueGivesTheValueAlone) {
    COVBusComp* contact = nullptr;
    COVBusComp* account = nullptr;
    ASSERT_NO_FATAL_FAILURE(ParentAndChild("Contact", "Contact", "Account", "[Last Name] = 'Moreira'", contact, account));
    ASSERT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
    struct Case { COVBusComp* bc; const char* field; bool fails; };
    const Case cases[] = {
        {contact, "Last Name", false}, {contact, "Id", false}, {contact, "Updated", false},
        {contact, "Account Id", false}, {account, "Name", false}, {account, "Primary Contact Last Name", false},
        {account, "QRX Primary Field", true}, {account, "No Such Field", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string alone;
        // The read into an empty string gives the reference: its value and status are what each
        // read into a used string must repeat.
        const uint16_t status = c.bc->FieldValue(c.field, alone);
        EXPECT_EQ(status != 0, c.fails) << storetest::FirstMessage(*c.bc);
        EXPECT_EQ(alone.empty(), c.fails);
        // The held texts cover a long one, a single byte and one that begins with the value
        // itself, where a leftover end would show as "tail". For the two failing fields alone is
        // empty, so the third text is just "tail" and must be cleared.
        for (const std::string& held : {std::string(120, 'x'), std::string("x"), alone + "tail"}) {
            std::string value = held;
            EXPECT_EQ(c.bc->FieldValue(c.field, value), status);
            EXPECT_EQ(value, alone) << "held " << held.size() << " bytes";
            EXPECT_EQ(value.c_str()[value.size()], '\0');
        }
    }
}

}  // namespace
