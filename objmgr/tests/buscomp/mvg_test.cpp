// Multi-value groups and associations on a copy of the sample database: a contact's related
// accounts (through OV_CONTACT_ACCOUNT), positioned on the contact's primary account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"

// A group whose positioning by id finds its rows discarded a number of times.
class COVTestDiscardingGroup : public COVBusComp {
    // Registers the class under its own name, so that a component definition whose m_className
    // holds COVTestDiscardingGroup has its group created as this class.
    OV_DECLARE_DYNCREATE(COVTestDiscardingGroup)

public:
    // The counters are static because the group is created inside GetMvgBusComp, before a test
    // could reach the object to set anything on it. What is left in them carries over to the next
    // group, so they have to be set again before each case.
    static inline int s_discards = 0;   // positionings still to answer 27499
    static inline int s_positions = 0;  // positionings asked for
    static inline int s_unlimited = 0;  // queries that ignored the cursor size limit

protected:
    // Counts the call before deciding its outcome, so that refused and successful positionings
    // both show in s_positions. With s_discards at 1 the first call fails and brings the count to
    // 0, and the second goes on to the real positioning.
    uint16_t SqlPositionById(std::string& id, COVRecord* record) override {
        ++s_positions;
        if (s_discards > 0) {
            --s_discards;
            return Fail(OVMSG_ROWS_DISCARDED);
        }
        return COVBusComp::SqlPositionById(id, record);
    }
    // The query itself runs unchanged with the caller's flags; only the request to ignore the size
    // limit is noted.
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override {
        if (ignoreMaxCursorSize) ++s_unlimited;
        return COVBusComp::SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize);
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestDiscardingGroup, COVBusComp)

namespace {

using omtest::Rows;
using omtest::Value;
using Lines = std::vector<std::string>;

constexpr const char* kRelated = "Related Account Name";

// Holds one business object at a time in m_bo. A loop that opens one per case has to release it
// and set m_bo to null before the next call of Contact, which overwrites the pointer, and before
// TearDown, which releases whatever is still there.
class MvgTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        // The business object came from the model, so it goes before the base class takes down its
        // own state. The pointer is not cleared here: a test that calls TearDown in its own body
        // must already have set m_bo to null, or the object would be released a second time.
        if (m_bo) m_bo->Release();
        omtest::SampleTest::TearDown();
    }
    // The Contact component of a Contact business object on the contact of that id.
    COVBusComp* Contact(const char* id) {
        // A fatal gtest assertion cannot be used in a function that returns a value, so a failure
        // is recorded and null is returned. Callers therefore check the pointer with ASSERT_TRUE
        // before using it.
        EXPECT_EQ(m_model->GetBusObj("Contact", m_bo), 0) << storetest::FirstMessage(*m_model);
        return m_bo ? OnRecord(m_bo, "Contact", id) : nullptr;
    }
    // The component of that name in bo on the record of that id.
    COVBusComp* OnRecord(COVBusObj* bo, const char* name, const char* id) {
        // Only a missing component gives null. If the search, the query or the move to the first
        // row fails, the failure is recorded and the component is still returned, possibly on no
        // record. For the id 0-CON1 the search reads [Id] = "0-CON1".
        COVBusComp* bc = BusComp(bo, name);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->SetSearchSpec(std::string("[Id] = \"") + id + "\""), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        return bc;
    }
    // Repeated calls on one master give the same component, which several tests check by comparing
    // pointers. Such a call is also what queries and positions the group again after an
    // invalidation. The tests release only the business object, not the group.
    static COVBusComp* Group(COVBusComp* master, const char* field = kRelated) {
        COVBusComp* group = nullptr;
        EXPECT_EQ(master->GetMvgBusComp(field, group, 1), 0) << storetest::FirstMessage(*master);
        return group;
    }
    void Run(const std::string& statement) { Sql(statement); }
    // A new contact on contact's component, associated at once with the account 0-ACC3 (its
    // intersection row written); its id in id.
    void NewContactAssociated(COVBusComp* contact, std::string& id) {
        // The fatal assertions leave only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The association list must be queried before it
        // can be positioned on 0-ACC3, and AssocCurrentRow then writes the link without any
        // WriteRecord on the contact.
        ASSERT_EQ(contact->NewRecord(0), 0) << storetest::FirstMessage(*contact);
        id = Value(contact, "Id");
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        COVAssocList* list = nullptr;
        ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->PositionById("0-ACC3", 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->AssocCurrentRow(0), 0) << storetest::FirstMessage(*list);
        // Proves that the intersection row is really in the database. Without this check, a later
        // test that finds no such row would also pass if none had ever been written.
        ASSERT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '" + id + "'"), Lines{"0-ACC3"});
    }
    // The contact's accounts and its primary account as the database holds them.
    void ExpectStored(const std::string& contact, const Lines& accounts, const char* primary) {
        // The accounts are compared in id order, not in the group's own order, so the expected
        // lists must be sorted by id: 0-ACC2 before 0-ACC3, although the group shows Blue Fern
        // Studio before Kettleby Mills.
        const std::string inter = "SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '" + contact + "'";
        EXPECT_EQ(Sql(inter + " ORDER BY ACCOUNT_ID"), accounts);
        EXPECT_EQ(Sql("SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '" + contact + "'"), Lines{primary});
    }

    COVBusObj* m_bo = nullptr;
};

TEST_F(MvgTest, AFieldThatIsNotMultiValuedHasNoGroup) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    // Starts as a valid pointer so that the null check below shows the failing call clearing it,
    // rather than leaving it as it was.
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
    // The order matters, because the database is not rebuilt between cases: the last one
    // overwrites the primary id of 0-CON3, which the one before it still needs. That contact has
    // 0-ACC2 and 0-ACC3, so 0-ACC9 matches neither and the group falls back to its first row, Blue
    // Fern Studio.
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
        if (c.recorded) {
            // The active row is recorded under the contact's id and the link name before the group
            // is first fetched, since fetching it is what settles its position. Here 0-ACC2 wins
            // over the contact's primary, 0-ACC1.
            COVSqlObj* sql = nullptr;
            contact->GetSqlObj(sql);
            ASSERT_EQ(sql->SetMvgActive(std::string(c.contact), "Account", c.recorded), 0);
        }
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        EXPECT_EQ(Value(group, "Name"), c.expected);
        EXPECT_TRUE(group->IsGroupPositioned());
        // Ends the case with its components gone, so the next contact starts with a group of its
        // own. The pointer is cleared because TearDown would otherwise release it again.
        m_bo->Release();
        m_bo = nullptr;
    }
}

TEST_F(MvgTest, AGroupIsQueriedAgainOnlyOnceInvalidated) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    COVBusComp* group = Group(contact);
    ASSERT_TRUE(group);
    EXPECT_EQ(Rows(group, "Name"), (Lines{"Harbour Supplies", "Kettleby Mills"}));
    // Another business object of the session makes a third account the primary in place of the first.
    COVBusObj* other = nullptr;
    ASSERT_EQ(m_model->GetBusObj("Contact", other), 0);
    COVBusComp* second = OnRecord(other, "Contact", "0-CON1");
    ASSERT_TRUE(second);
    // Typing a name replaces the primary: 0-CON1 goes from 0-ACC1 and 0-ACC2 to 0-ACC2 and 0-ACC3,
    // and the old association disappears with the write that follows.
    ASSERT_EQ(second->SetFieldValue(kRelated, "Blue Fern Studio", 0, 0), 0) << storetest::FirstMessage(*second);
    ASSERT_EQ(second->WriteRecord(), 0) << storetest::FirstMessage(*second);
    other->Release();
    ASSERT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' ORDER BY ACCOUNT_ID"),
              (Lines{"0-ACC2", "0-ACC3"}));

    // The database already holds the new accounts, but fetching the group again does not query it:
    // the same component still shows the two old rows.
    EXPECT_EQ(Group(contact), group);
    EXPECT_EQ(Rows(group, "Name"), (Lines{"Harbour Supplies", "Kettleby Mills"}));
    // Invalidation takes the link's name, not a field's name. It drops the group's query and
    // position but keeps the component, so pointers to it remain usable and the next fetch fills
    // it again. A name that is no link of the contact gives 27455.
    ASSERT_EQ(contact->InvalidateMvgBusComp("Account"), 0);
    EXPECT_FALSE(group->IsGroupPositioned());
    EXPECT_FALSE(group->IsExecuted());
    EXPECT_EQ(Group(contact), group);
    EXPECT_TRUE(group->IsGroupPositioned());
    EXPECT_EQ(Rows(group, "Name"), (Lines{"Blue Fern Studio", "Kettleby Mills"}));
    EXPECT_EQ(contact->InvalidateMvgBusComp("No Such Link"), 27455);
}

TEST_F(MvgTest, AnInvalidatedGroupShowsAChangeMadeThroughAnotherConnection) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    COVBusComp* group = Group(contact);
    ASSERT_TRUE(group);
    // Reads the old value through the contact first, so that the later reads have to replace a
    // value that was already seen.
    ASSERT_EQ(Value(contact, "Related Account Location"), "Lisbon");
    // The change goes straight to the database, so no component is told of it and only the
    // invalidation below makes the group read the row again.
    Run("UPDATE OV_ACCOUNT SET LOCATION = 'Faro' WHERE ROW_ID = '0-ACC1'");
    ASSERT_EQ(contact->InvalidateMvgBusComp("Account"), 0) << storetest::FirstMessage(*contact);
    EXPECT_EQ(Group(contact), group);
    EXPECT_EQ(Value(group, "Location"), "Faro");
    // The contact itself is not queried again; its field takes the new value from the group that
    // was.
    EXPECT_EQ(Value(contact, "Related Account Location"), "Faro");
    // So does a query of another business object of the session.
    COVBusObj* other = nullptr;
    ASSERT_EQ(m_model->GetBusObj("Account", other), 0);
    COVBusComp* account = OnRecord(other, "Account", "0-ACC1");
    ASSERT_TRUE(account);
    EXPECT_EQ(Value(account, "Location"), "Faro");
    other->Release();
}

TEST_F(MvgTest, AGroupWhoseRowsWereDiscardedQueriesAgainOnce) {
    struct Case {
        int discards;
        uint16_t status;
        int positions;
        int unlimited;
    };
    // One discard makes the group query again, this time without the cursor size limit, and
    // position a second time: two positionings and one unlimited query. With five, the second
    // positioning fails too and its status is returned without a third attempt, which leaves three
    // discards unused.
    const Case cases[] = {{0, 0, 1, 0}, {1, 0, 2, 1}, {5, OVMSG_ROWS_DISCARDED, 2, 1}};
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0);
    const std::string className = def->m_className;
    // Groups are created from this definition, so the class name has to be in place before the
    // contact's group is first fetched. The old name is put back after the loop.
    def->m_className = "COVTestDiscardingGroup";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discards);
        COVTestDiscardingGroup::s_discards = c.discards;
        COVTestDiscardingGroup::s_positions = 0;
        COVTestDiscardingGroup::s_unlimited = 0;
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        COVBusComp* group = nullptr;
        // Calls GetMvgBusComp directly because the helper Group expects success, while the last
        // case expects the error to come through.
        EXPECT_EQ(contact->GetMvgBusComp(kRelated, group, 1), c.status) << storetest::FirstMessage(*contact);
        EXPECT_EQ(COVTestDiscardingGroup::s_positions, c.positions);
        EXPECT_EQ(COVTestDiscardingGroup::s_unlimited, c.unlimited);
        if (!c.status) {
            EXPECT_EQ(Value(group, "Name"), "Harbour Supplies");
        }
        m_bo->Release();
        m_bo = nullptr;
    }
    def->m_className = className;
}

TEST_F(MvgTest, ANewPrimaryIdStandsTheGroupOnItsRowWhichBecomesThePrimary) {
    struct Case {
        const char* what;
        const char* primary;  // the value set
        const char* current;  // the group's current row afterwards
        const char* stored;   // the primary id written
    };
    // 0-CON1 has 0-ACC1 and 0-ACC2. In the second case 0-ACC3 is an existing account but not one
    // of the contact's, so the group goes to its first row, Harbour Supplies, and the primary id
    // becomes 0-ACC1 instead of the value that was set.
    const Case cases[] = {
        {"a row of the group", "0-ACC2", "Kettleby Mills", "0-ACC2"},
        {"an id the group does not hold: its first row", "0-ACC3", "Harbour Supplies", "0-ACC1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        ASSERT_EQ(contact->SetFieldValue("Primary Account Id", c.primary, 0, 0), 0) << storetest::FirstMessage(*contact);
        // The group is fetched before the primary id is read back, so the test holds the field to
        // the corrected id only from this point and says nothing about what it shows in between.
        EXPECT_EQ(Group(contact), group);
        EXPECT_EQ(Value(group, "Name"), c.current);
        EXPECT_EQ(Value(contact, "Primary Account Id"), c.stored);
        ASSERT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Sql("SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), Lines{c.stored});
        m_bo->Release();
        m_bo = nullptr;
        // The first case stores 0-ACC2 as the primary and the database is not rebuilt, so the next
        // case would otherwise not start from 0-ACC1.
        Sql("UPDATE OV_CONTACT SET MAIN_ACCOUNT_ID = '0-ACC1' WHERE ROW_ID = '0-CON1'");
    }
}

TEST_F(MvgTest, MakingAGroupRecordPrimaryWritesTheMastersPrimaryId) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    COVBusComp* group = Group(contact);
    ASSERT_TRUE(group);
    // Moving the group to another row does not make that row the primary: its flag still reads N
    // until it is set below.
    ASSERT_EQ(group->PositionById("0-ACC2", 0), 0) << storetest::FirstMessage(*group);
    // The flag field's name is looked up as a local string of the component and not written out,
    // so the test follows whatever name is configured.
    const std::string flag = group->GetLocalString(OVSTR_PRIMARY_FLAG_FIELD);
    EXPECT_EQ(Value(group, flag.c_str()), "N");
    ASSERT_EQ(group->SetFieldValue(flag.c_str(), "Y", 0, 0), 0) << storetest::FirstMessage(*group);
    // The contact's field changes as soon as the flag is set, before either record is written. The
    // column belongs to OV_CONTACT, and the database is checked only after both writes.
    EXPECT_EQ(Value(contact, "Primary Account Id"), "0-ACC2");
    ASSERT_EQ(group->WriteRecord(), 0) << storetest::FirstMessage(*group);
    ASSERT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
    EXPECT_EQ(Sql("SELECT MAIN_ACCOUNT_ID FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), Lines{"0-ACC2"});
}

TEST_F(MvgTest, AGroupRecordsValidationReadsItsMastersFieldFromTheUnwrittenValue) {
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0);
    COVSqlFieldDef* location = nullptr;
    ASSERT_EQ(def->ValidateSqlFieldDef("Location", location), 0);
    const std::string validation = location->m_validationSpec;
    // The rule on the group's Location asks for the contact's field, which shows that same
    // Location. Setting Atlantis is refused only if the contact already gives the unwritten value;
    // if it gave the stored Lisbon, the comparison would hold and Atlantis would be accepted.
    location->m_validationSpec = "ParentFieldValue('Related Account Location') <> 'Atlantis'";
    struct Case {
        const char* value;
        bool refused;
    };
    for (const Case& c : {Case{"Atlantis", true}, Case{"Sintra", false}}) {
        SCOPED_TRACE(c.value);
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        ASSERT_EQ(Value(contact, "Related Account Location"), "Lisbon");
        const uint16_t status = group->SetFieldValue("Location", c.value, 0, 0);
        EXPECT_EQ(status != 0, c.refused) << storetest::FirstMessage(*group);
        EXPECT_EQ(Value(group, "Location"), c.refused ? "Lisbon" : c.value);
        // Drops the accepted but unwritten Sintra, so that the second case leaves nothing pending
        // when its business object is released.
        EXPECT_EQ(group->UndoRecord(0), 0);
        m_bo->Release();
        m_bo = nullptr;
    }
    // The rule was set in the definition and not in a component, so releasing the business objects
    // does not remove it.
    location->m_validationSpec = validation;
}

TEST_F(MvgTest, AMultiValueFieldWhoseGroupRecordChangedSinceItWasReadIsNotWritten) {
    struct Case {
        const char* what;
        const char* elsewhere;  // the primary account's location another business object writes meanwhile
        uint16_t status;
        const char* shown;      // the field afterwards
        const char* stored;     // the primary account's location in the database
    };
    const Case cases[] = {
        {"unchanged: the value goes into the group's record", nullptr, 0, "Sintra", "Sintra"},
        {"changed by another business object", "Faro", OVMSG_ROW_CHANGED, "Faro", "Faro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case writes Sintra into this row, so each case sets the location back to the
        // Lisbon that it expects to read.
        Run("UPDATE OV_ACCOUNT SET LOCATION = 'Lisbon' WHERE ROW_ID = '0-ACC1'");
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        ASSERT_TRUE(Group(contact));
        ASSERT_EQ(Value(contact, "Related Account Location"), "Lisbon");
        if (c.elsewhere) {
            COVBusObj* other = nullptr;
            ASSERT_EQ(m_model->GetBusObj("Account", other), 0);
            COVBusComp* account = OnRecord(other, "Account", "0-ACC1");
            ASSERT_TRUE(account);
            ASSERT_EQ(account->SetFieldValue("Location", c.elsewhere, 0, 1), 0) << storetest::FirstMessage(*account);
            ASSERT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
            other->Release();
        }
        // The group is queried again when the value is set.
        ASSERT_EQ(contact->InvalidateMvgBusComp("Account"), 0) << storetest::FirstMessage(*contact);
        // In the second case the contact showed Lisbon, but the group queried during this call
        // finds Faro. The value is refused so that the other change is not overwritten, the field
        // then shows Faro, and the WriteRecord below succeeds without altering the row.
        EXPECT_EQ(contact->SetFieldValue("Related Account Location", "Sintra", 0, 0), c.status)
            << storetest::FirstMessage(*contact);
        EXPECT_EQ(Value(contact, "Related Account Location"), c.shown);
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Lines{c.stored});
        m_bo->Release();
        m_bo = nullptr;
    }
}

// Sets the group-edit-only switch of the Contact's "Account" link for the guard's life.
class MvgEditOnlySwitch {
public:
    MvgEditOnlySwitch(COVBusComp* contact, int on) {
        // GetMVLinkDef answers nonzero when it succeeds, unlike the many calls here that return 0.
        // If the link is not found, m_link stays null and neither the constructor nor the
        // destructor changes anything, which tests detect through Found.
        if (!contact->GetSqlBCDef()->GetMVLinkDef("Account", m_link) || !m_link) return;
        m_old = m_link->m_bSwitch11;
        m_link->m_bSwitch11 = on;
    }
    // The switch sits in the definition, so without this every later contact built from it would
    // keep the changed value. In the loop below the guard ends after the business object has been
    // released, so the link definition must outlive the components.
    ~MvgEditOnlySwitch() {
        if (m_link) m_link->m_bSwitch11 = m_old;
    }
    // A copy would restore the old value a second time, at a moment unrelated to the guard that is
    // meant to hold it.
    MvgEditOnlySwitch(const MvgEditOnlySwitch&) = delete;
    MvgEditOnlySwitch& operator=(const MvgEditOnlySwitch&) = delete;
    bool Found() const { return m_link != nullptr; }

private:
    COVMVLinkDef* m_link = nullptr;
    int m_old = 0;
};

TEST_F(MvgTest, AGroupEditOnlyLinkRefusesAChangeOfTheGroupsCurrentRecordThroughTheMaster) {
    struct Case {
        const char* what;
        int editOnly;
        const char* contact;
        uint16_t status;
        const char* shown;       // the master's field afterwards
        bool newGroupRecord;     // the group holds a new record afterwards
    };
    // 0-CON2 names a primary account but has no intersection row, so its group is empty. There is
    // no existing record for the switch to protect, and the value goes into a new group record
    // even though the switch is set.
    const Case cases[] = {
        {"switch clear: the current group record takes the value", 0, "0-CON1", 0, "Sintra", false},
        {"switch set, a current group record: refused", 1, "0-CON1", OVMSG_GROUP_EDIT_ONLY, "Lisbon", false},
        {"switch set, an empty group: a new group record", 1, "0-CON2", 0, "Sintra", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* contact = Contact(c.contact);
        ASSERT_TRUE(contact);
        MvgEditOnlySwitch editOnly(contact, c.editOnly);
        ASSERT_TRUE(editOnly.Found());
        // Fetched before the value is set, so that the group's pending state can be read directly
        // afterwards.
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        EXPECT_EQ(contact->SetFieldValue("Related Account Location", "Sintra", 0, 0), c.status)
            << storetest::FirstMessage(*contact);
        EXPECT_EQ(Value(contact, "Related Account Location"), c.shown);
        EXPECT_EQ(group->IsCommitPending() != 0, c.status == 0);
        EXPECT_EQ(group->IsNewRecordPending() != 0, c.newGroupRecord);
        // Undo also succeeds in the refused case, where nothing is pending. The two queries after
        // it show that neither the edited account nor the new one reached the database: 0-ACC1 is
        // still in Lisbon and there are still three accounts.
        EXPECT_EQ(contact->UndoRecord(0), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Lines{"Lisbon"});
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACCOUNT"), Lines{"3"});
        m_bo->Release();
        m_bo = nullptr;
    }
}

TEST_F(MvgTest, AGroupEditOnlyLinkLetsUndoAndRedoChangeTheGroupsCurrentRecord) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    ASSERT_TRUE(Group(contact));
    // This change has to be made and written while the switch is still clear, because with it set
    // the same call would be refused and there would be nothing to undo.
    ASSERT_EQ(contact->SetFieldValue("Related Account Location", "Sintra", 0, 0), 0) << storetest::FirstMessage(*contact);
    ASSERT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
    ASSERT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Lines{"Sintra"});
    MvgEditOnlySwitch editOnly(contact, 1);
    ASSERT_TRUE(editOnly.Found());
    struct Step {
        bool undo;
        const char* stored;
    };
    // The steps depend on each other: undo brings back Lisbon, and only then can redo restore
    // Sintra. Undo here reverses a change that was already written, so each step is written again
    // before the database is checked.
    for (const Step& step : {Step{true, "Lisbon"}, Step{false, "Sintra"}}) {
        SCOPED_TRACE(step.undo ? "undo" : "redo");
        EXPECT_EQ(step.undo ? contact->Undo() : contact->Redo(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Value(contact, "Related Account Location"), step.stored);
        ASSERT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Lines{step.stored});
    }
    // A direct change is still refused at the end, which shows that the switch was in force while
    // undo and redo passed.
    EXPECT_EQ(contact->SetFieldValue("Related Account Location", "Faro", 0, 0), OVMSG_GROUP_EDIT_ONLY);
}

TEST_F(MvgTest, UndoingTheMastersChangeUndoesAndInvalidatesItsGroups) {
    COVBusComp* contact = Contact("0-CON1");
    ASSERT_TRUE(contact);
    COVBusComp* group = Group(contact);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->SetFieldValue("Location", "Sintra", 0, 0), 0) << storetest::FirstMessage(*group);
    // An edit in the group marks the contact as pending too, although none of its own fields was
    // set. Undoing the contact can therefore reach the group's change.
    EXPECT_TRUE(contact->IsCommitPending());
    EXPECT_TRUE(group->IsCommitPending());
    ASSERT_EQ(contact->UndoRecord(0), 0) << storetest::FirstMessage(*contact);
    EXPECT_FALSE(group->IsCommitPending());
    // The group is not merely reset but has lost its position, so the value read below comes from
    // a new query and not from the edited record.
    EXPECT_FALSE(group->IsGroupPositioned());
    EXPECT_EQ(Group(contact), group);
    EXPECT_EQ(Value(group, "Location"), "Lisbon");
    EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Lines{"Lisbon"});
}

TEST_F(MvgTest, DeletingTheGroupsPrimaryWhileTheMasterIsNotEditedNamesTheNextOne) {
    struct Case {
        const char* what;
        const char* fault;  // run on the database first
        uint16_t status;
        const char* current;  // the group's current row afterwards
        Lines rows;           // the contact's accounts in the database
        const char* primary;  // the contact's primary account in the database
    };
    // Deleting a group record removes the intersection row, which is what the trigger blocks. In
    // the first case 0-ACC1 goes and 0-ACC2 takes over as primary; in the second the delete fails
    // with 27141 and group, rows and primary all stay as they were.
    const Case cases[] = {
        {"deleted: the next one is the primary", nullptr, 0, "Kettleby Mills", {"0-ACC2"}, "0-ACC2"},
        {"refused by the database: nothing changes", "CREATE TRIGGER KEEP_LINKS BEFORE DELETE ON OV_CONTACT_ACCOUNT"
         " BEGIN SELECT RAISE(ABORT, 'kept'); END", 27141, "Harbour Supplies", {"0-ACC1", "0-ACC2"}, "0-ACC1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the fixture within the test, so that a deletion or a trigger of one case does
        // not reach the next. This relies on m_bo being null at the top of the loop.
        TearDown();
        SetUp();
        if (c.fault) Run(c.fault);
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        ASSERT_EQ(Value(group, "Name"), "Harbour Supplies");
        ASSERT_FALSE(contact->IsCommitPending());
        EXPECT_EQ(group->DeleteRecord(0), c.status) << storetest::FirstMessage(*group);
        if (c.status) {
            // The reported message must be about the refused delete, not about a failed attempt to
            // load a record after it.
            const std::string message = storetest::FirstMessage(*group);
            EXPECT_EQ(message.find("Unable to load"), std::string::npos) << message;
        }
        EXPECT_EQ(Value(group, "Name"), c.current);
        // The contact is written before the database is checked, so the test does not decide
        // whether the new primary was stored by the delete or by this write.
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        ExpectStored("0-CON1", c.rows, c.primary);
        m_bo->Release();
        m_bo = nullptr;
    }
}

TEST_F(MvgTest, AnAssociationOfANewMasterGoesWithTheMaster) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each checks its
        // own calls, since the loop sees no result from them.
        void (*giveUp)(COVBusComp* contact);
    };
    const Case cases[] = {
        {"the new record undone",
         [](COVBusComp* bc) { EXPECT_EQ(bc->UndoRecord(0), 0) << storetest::FirstMessage(*bc); }},
        {"the new record deleted",
         [](COVBusComp* bc) { EXPECT_EQ(bc->DeleteRecord(0), 0) << storetest::FirstMessage(*bc); }},
        {"the new record deleted deferred",
         [](COVBusComp* bc) {
             // With 1 the delete is only marked, and the record goes when WriteRecord runs; with
             // 0, as in the case above, no write is needed.
             EXPECT_EQ(bc->DeleteRecord(1), 0) << storetest::FirstMessage(*bc);
             EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        std::string id;
        ASSERT_NO_FATAL_FAILURE(NewContactAssociated(contact, id));
        c.giveUp(contact);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '" + id + "'"), Lines{"0"});
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '" + id + "'"), Lines{"0"});
        // The sample's four associations must all survive, which shows that only those of the
        // abandoned contact were removed.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT"), Lines{"4"});
        m_bo->Release();
        m_bo = nullptr;
    }
}

// A component destroyed with a pending new record (its view closed, the changes lost) takes the
// association written at once for it along; a pending deferred delete is carried out, its
// intersection rows with it. No intersection row names a contact that is not there.
TEST_F(MvgTest, AComponentDestroyedLeavesNoRowOfItsPendingRecord) {
    struct Case {
        const char* what;
        bool newContact;
    };
    const Case cases[] = {{"a pending new contact with an association", true}, {"a pending deferred delete", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        COVBusComp* contact = Contact("0-CON1");
        ASSERT_TRUE(contact);
        // Names the contact to be deleted in the second case; in the first, NewContactAssociated
        // replaces it with the id of the new record.
        std::string id = "0-CON1";
        if (c.newContact) {
            ASSERT_NO_FATAL_FAILURE(NewContactAssociated(contact, id));
        } else {
            ASSERT_EQ(contact->DeleteRecord(1), 0) << storetest::FirstMessage(*contact);
            ASSERT_TRUE(contact->IsDeleteRecordPending());
        }
        // Neither a write nor an undo comes before this, so the clean-up checked below has to
        // happen while the component is being destroyed.
        m_bo->Release();
        m_bo = nullptr;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '" + id + "'"), Lines{"0"});
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '" + id + "'"), Lines{"0"});
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT x WHERE NOT EXISTS "
                      "(SELECT 1 FROM OV_CONTACT c WHERE c.ROW_ID = x.CONTACT_ID)"),
                  Lines{"0"});
    }
}

// Accounts named alike, one whose name holds a double quote, one a wildcard, and two that differ
// only by a backslash, for the typed values.
constexpr const char* kMoreAccounts =
    "INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES ('0-ACC4', 'Harbour Tiles', 'Porto'),"
    " ('0-ACC5', 'Quote \"Q\" Ltd', 'Oslo'), ('0-ACC6', 'Star* Works', 'Oslo'),"
    " ('0-ACC7', 'Back\\Slash Ltd', 'Oslo'), ('0-ACC8', 'BackSlash Ltd', 'Oslo')";

TEST_F(MvgTest, ATypedRelatedAccountIsAssociatedAndReplacesOnlyThePrimary) {
    struct Case {
        const char* what;
        const char* value;
        const char* moveTo;   // the group's row made current before typing, else the primary
        uint16_t status;
        Lines rows;           // the contact's accounts afterwards
        const char* primary;  // the contact's primary account afterwards
    };
    // 0-CON3 starts with 0-ACC2, its primary, and 0-ACC3, so a match on 0-ACC1 leaves 0-ACC1 and
    // 0-ACC3. Typed characters stand for themselves: Harb* finds nothing, whereas as a wildcard it
    // would match both Harbour names and be ambiguous. If the backslash were taken as an escape,
    // Back\S would find BackSlash Ltd, 0-ACC8, instead of 0-ACC7.
    const Case cases[] = {
        {"an exact name", "Harbour Supplies", nullptr, 0, {"0-ACC1", "0-ACC3"}, "0-ACC1"},
        {"a prefix", "Quote", nullptr, 0, {"0-ACC3", "0-ACC5"}, "0-ACC5"},
        {"a name with a double quote", "Quote \"Q\" Ltd", nullptr, 0, {"0-ACC3", "0-ACC5"}, "0-ACC5"},
        {"a name with a wildcard", "Star* Works", nullptr, 0, {"0-ACC3", "0-ACC6"}, "0-ACC6"},
        {"a prefix ending in a backslash", "Back\\", nullptr, 0, {"0-ACC3", "0-ACC7"}, "0-ACC7"},
        {"a prefix holding a backslash", "Back\\S", nullptr, 0, {"0-ACC3", "0-ACC7"}, "0-ACC7"},
        {"the same prefix without it", "BackS", nullptr, 0, {"0-ACC3", "0-ACC8"}, "0-ACC8"},
        {"the row before the new one is not the primary", "Harbour Supplies", "Blue Fern Studio", 0,
         {"0-ACC1", "0-ACC2", "0-ACC3"}, "0-ACC1"},
        {"two matches", "Harbour", nullptr, OVMSG_ASSOC_AMBIGUOUS, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"a wildcard that is only itself", "Harb*", nullptr, OVMSG_ASSOC_NOT_FOUND, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"no match", "Nowhere Ltd", nullptr, OVMSG_ASSOC_NOT_FOUND, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"empty", "", nullptr, OVMSG_ASSOC_EMPTY, {"0-ACC2", "0-ACC3"}, "0-ACC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Run(kMoreAccounts);
        COVBusComp* contact = Contact("0-CON3");
        ASSERT_TRUE(contact);
        if (c.moveTo) {
            COVBusComp* group = Group(contact);
            ASSERT_TRUE(group);
            // The first row is Blue Fern Studio, which is not the primary. The typed account is
            // then added and made primary without removing anything, so the contact ends with
            // three accounts.
            ASSERT_EQ(group->Home(), 0);
            ASSERT_EQ(Value(group, "Name"), c.moveTo);
        }
        EXPECT_EQ(contact->SetFieldValue(kRelated, c.value, 0, 0), c.status) << storetest::FirstMessage(*contact);
        // These two errors must quote what was typed. The empty value is left out because a search
        // for an empty string succeeds in any message.
        if (c.status == OVMSG_ASSOC_AMBIGUOUS || c.status == OVMSG_ASSOC_NOT_FOUND) {
            const std::string message = storetest::FirstMessage(*contact);
            EXPECT_NE(message.find(c.value), std::string::npos) << message;
        }
        // The replaced association is removed only by this write. After a refused value the write
        // still succeeds and leaves the accounts and the primary as they were.
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        ExpectStored("0-CON3", c.rows, c.primary);
        m_bo->Release();
        m_bo = nullptr;
    }
}

}  // namespace

namespace {

// A typed account replaces the contact's primary: the new association is written at once, the
// replaced primary's association goes only with the contact's write, so that a change undone or
// refused leaves the contact's primary one of its accounts.
TEST_F(MvgTest, AReplacedPrimarysAssociationGoesOnlyWithTheMastersWrite) {
    struct Case {
        const char* what;
        const char* otherSession;  // run on the database before the write
        bool undo;
        uint16_t status;
        Lines rows;           // the contact's accounts afterwards
        const char* primary;  // the contact's primary account afterwards
    };
    // In all three cases 0-ACC1 is added at once. Only the successful write removes 0-ACC2 and
    // moves the primary; after an undo or a refusal the new association stays as an ordinary one
    // and 0-ACC2 is still the primary.
    const Case cases[] = {
        {"written", nullptr, false, 0, {"0-ACC1", "0-ACC3"}, "0-ACC1"},
        {"undone", nullptr, true, 0, {"0-ACC1", "0-ACC2", "0-ACC3"}, "0-ACC2"},
        {"refused: another session changed the contact",
         "UPDATE OV_CONTACT SET TITLE = 'Buyer', MODIFICATION_NUM = MODIFICATION_NUM + 1 WHERE ROW_ID = '0-CON3'", false,
         OVMSG_ROW_CHANGED, {"0-ACC1", "0-ACC2", "0-ACC3"}, "0-ACC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        COVBusComp* contact = Contact("0-CON3");
        ASSERT_TRUE(contact);
        ExpectStored("0-CON3", {"0-ACC2", "0-ACC3"}, "0-ACC2");
        ASSERT_EQ(contact->SetFieldValue(kRelated, "Harbour Supplies", 0, 0), 0) << storetest::FirstMessage(*contact);
        // The state between typing and writing: three associations, with the stored primary still
        // the old one, so the contact never names a primary that is not among its accounts.
        ExpectStored("0-CON3", {"0-ACC1", "0-ACC2", "0-ACC3"}, "0-ACC2");
        // The statement raises MODIFICATION_NUM after the contact was read, which makes the
        // contact's own write fail with OVMSG_ROW_CHANGED.
        if (c.otherSession) Run(c.otherSession);
        if (c.undo) {
            EXPECT_EQ(contact->UndoRecord(0), 0) << storetest::FirstMessage(*contact);
        } else {
            EXPECT_EQ(contact->WriteRecord(), c.status) << storetest::FirstMessage(*contact);
        }
        // A refused write can leave the change pending. It is undone here so that the later edit
        // of the title does not carry it along.
        if (contact->IsCommitPending()) {
            EXPECT_EQ(contact->UndoRecord(0), 0) << storetest::FirstMessage(*contact);
        }
        ExpectStored("0-CON3", c.rows, c.primary);
        // Written later, the contact removes nothing more.
        ASSERT_EQ(contact->SetFieldValue("Title", "Owner", 0, 0), 0) << storetest::FirstMessage(*contact);
        // Checks that the removal planned for 0-ACC2 was dropped with the change. If it were still
        // waiting, this unrelated write would carry it out and leave the contact with a primary
        // that is not one of its accounts.
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        ExpectStored("0-CON3", c.rows, c.primary);
        m_bo->Release();
        m_bo = nullptr;
    }
}

}  // namespace

namespace {

// A primary read through the primary join shows without the group being read, also one that
// names an account with no intersection row for it; typing the name the field shows changes
// nothing and writes nothing, as for any field, while another name is associated.
TEST_F(MvgTest, TypingTheNameTheFieldShowsWritesNothingEvenWithoutItsIntersectionRow) {
    struct Case {
        const char* what;
        const char* value;
        Lines rows;
    };
    const Case cases[] = {
        {"the name shown", "Harbour Supplies", {}},
        {"another name", "Kettleby Mills", {"0-ACC2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Confirms the unusual starting point: the contact names 0-ACC1 as its primary but has no
        // association at all.
        ExpectStored("0-CON2", {}, "0-ACC1");
        COVBusComp* contact = Contact("0-CON2");
        ASSERT_TRUE(contact);
        // The name is read without fetching the group, which would be empty for this contact, so
        // it can only come from the primary id.
        EXPECT_EQ(Value(contact, kRelated), "Harbour Supplies");
        EXPECT_EQ(contact->SetFieldValue(kRelated, c.value, 0, 0), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(contact->WriteRecord(), 0) << storetest::FirstMessage(*contact);
        // Typing Harbour Supplies again must not add the missing row for 0-ACC1, while typing
        // Kettleby Mills adds one for 0-ACC2.
        EXPECT_EQ(Sql("SELECT ACCOUNT_ID FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON2' ORDER BY ACCOUNT_ID"),
                  c.rows);
        m_bo->Release();
        m_bo = nullptr;
    }
}

}  // namespace

namespace {

// An association is written only while both its rows are there: an account or a contact that
// another session deleted after the association list read it leaves no intersection row behind.
TEST_F(MvgTest, AnAssociationOfARowAnotherSessionDeletedIsNotWritten) {
    struct Case {
        const char* what;
        const char* deleteSql;  // another session's delete, after the list was read
        bool written;
    };
    const Case cases[] = {
        {"both rows there", nullptr, true},
        {"the account deleted", "DELETE FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'", false},
        {"the contact deleted", "DELETE FROM OV_CONTACT WHERE ROW_ID = '0-CON3'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        COVBusComp* contact = Contact("0-CON3");
        ASSERT_TRUE(contact);
        COVBusComp* group = Group(contact);
        ASSERT_TRUE(group);
        COVAssocList* list = nullptr;
        ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
        ASSERT_EQ(list->SetSearchSpec("[Id] = \"0-ACC1\""), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->Home(), 0) << storetest::FirstMessage(*list);
        // The list already stands on 0-ACC1 at this point, so it goes on showing a row that the
        // database may no longer have. Deleting earlier would only test a query that finds
        // nothing.
        if (c.deleteSql) Run(c.deleteSql);
        const uint16_t status = list->AssocCurrentRow(1);
        // Only success or failure is compared, so the test does not depend on which error code a
        // missing account or contact gives.
        EXPECT_EQ(status == 0, c.written) << storetest::FirstMessage(*list);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON3' AND ACCOUNT_ID = '0-ACC1'"),
                  Lines{c.written ? "1" : "0"});
        // The result is not checked, because in the last case the contact's own row is gone from
        // the database.
        contact->UndoRecord(0);
        m_bo->Release();
        m_bo = nullptr;
    }
}

}  // namespace
