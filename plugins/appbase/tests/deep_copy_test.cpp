// Deep copy, deep delete and foreign keys on the second fixture, each change read back from the
// database: children copied to the copy or deleted before their parent, in one transaction with
// it, and the copy's foreign keys picked again.
#include <gtest/gtest.h>

#include <string>

#include "plugins/appbase/tests/states_fixture.h"

namespace {

using abtest::StatesTest;
using omtest::Value;

class DeepCopyTest : public StatesTest {
protected:
    // Every row of the tables a copy or delete of an account touches, in one sorted list.
    std::vector<std::string> Stored() const {
        std::vector<std::string> rows;
        for (const char* table : {"OV_ACCOUNT", "OV_ST_ACCOUNT_X", "OV_CONTACT", "OV_ST_NOTE"})
            for (const std::string& row : Sql(std::string("SELECT * FROM ") + table + " ORDER BY ROW_ID"))
                rows.push_back(std::string(table) + ": " + row);
        return rows;
    }
    // The current account copied under a new name and written; its id.
    std::string CopyAs(COVBusComp* account, const char* name) {
        EXPECT_EQ(account->CopyRecord(0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->SetFieldValue("Name", name, 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
        return Id(account);
    }
};

TEST_F(DeepCopyTest, ACopiedAccountTakesCopiesOfItsContactsAndNotes) {
    COVBusComp* account = OpenOn("ST Account", "ST Account", "0-ACC1");
    ASSERT_TRUE(account);
    const std::string copy = CopyAs(account, "Harbour Supplies Two");
    ASSERT_NE(copy, "0-ACC1");
    EXPECT_EQ(Sql("SELECT LAST_NAME FROM OV_CONTACT WHERE ACCOUNT_ID = '" + copy + "' ORDER BY LAST_NAME"),
              (std::vector<std::string>{"Moreira", "Teixeira"}));
    // The originals stay with their account.
    EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '0-ACC1'"), 2);
    // The notes are COVBCBase with a source field: the copies leave it empty.
    EXPECT_EQ(Sql("SELECT NAME, IFNULL(SOURCE_ID, '') FROM OV_ST_NOTE WHERE ACCOUNT_ID = '" + copy + "' ORDER BY NAME"),
              (std::vector<std::string>{"Quay access|", "Winter stock|"}));
    EXPECT_EQ(Count("OV_ST_NOTE", "ACCOUNT_ID = '0-ACC1'"), 2);
}

// Children without records: the account is copied alone, its empty partner picks nothing.
TEST_F(DeepCopyTest, AnAccountWithoutChildrenIsCopiedAlone) {
    COVBusComp* account = OpenOn("ST Account", "ST Account", "1-STA9");
    ASSERT_TRUE(account);
    const std::string copy = CopyAs(account, "Empty Yard Two");
    EXPECT_EQ(Column("OV_ACCOUNT", "NAME", copy), "Empty Yard Two");
    EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '" + copy + "'"), 0);
    EXPECT_EQ(Count("OV_ST_NOTE", "ACCOUNT_ID = '" + copy + "'"), 0);
}

TEST_F(DeepCopyTest, TheCopysForeignKeysArePickedAgain) {
    COVBusComp* account = OpenOn("ST Account", "ST Account", "0-ACC1");
    ASSERT_TRUE(account);
    const std::string copy = CopyAs(account, "Harbour Supplies Three");
    // The group of three fields is searched together in the accounts: the picked account's id.
    EXPECT_EQ(Sql("SELECT PARTNER_NAME, PARTNER_LOC, PARTNER_ID FROM OV_ST_ACCOUNT_X WHERE PAR_ROW_ID = '" + copy + "'"),
              (std::vector<std::string>{"Kettleby Mills|Leeds|0-ACC2"}));
    // A COVBCBase child picks its own group again for each copy; the originals keep theirs.
    EXPECT_EQ(Sql("SELECT NAME, IFNULL(PARTNER_ID, '') FROM OV_ST_NOTE WHERE ACCOUNT_ID = '" + copy + "' ORDER BY NAME"),
              (std::vector<std::string>{"Quay access|0-ACC3", "Winter stock|"}));
    EXPECT_EQ(Column("OV_ST_NOTE", "PARTNER_ID", "1-STN1"), "1-STALE");
    // The contacts are plain components: written once, as copies, and not touched again.
    EXPECT_EQ(Sql("SELECT MODIFICATION_NUM FROM OV_CONTACT WHERE ACCOUNT_ID = '" + copy + "'"),
              (std::vector<std::string>{"0", "0"}));
}

TEST_F(DeepCopyTest, AnAccountReachedOverTheIntersectionTableCopiesNoChildren) {
    COVBusObj* bo = BusObj("ST Contact");
    COVBusComp* contact = BusComp(bo, "Contact");
    ASSERT_EQ(contact->Execute(0, 0, 0), 0);
    ASSERT_EQ(contact->PositionById("0-CON1", 0), 0);
    COVBusComp* account = BusComp(bo, "ST Account");
    ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->PositionById("0-ACC1", 0), 0) << storetest::FirstMessage(*account);
    const std::string copy = CopyAs(account, "Harbour Supplies Linked");
    ASSERT_EQ(Count("OV_ACCOUNT", "ROW_ID = '" + copy + "'"), 1);
    EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '" + copy + "'"), 0);
    EXPECT_EQ(Count("OV_ST_NOTE", "ACCOUNT_ID = '" + copy + "'"), 0);
}

TEST_F(DeepCopyTest, AChildWithoutALinkFailsTheCopy) {
    const int accounts = Count("OV_ACCOUNT", "1 = 1");
    COVBusComp* account = OpenOn("ST Account", "ST Lost Account", "0-ACC1");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->CopyRecord(0), 27452);
    EXPECT_EQ(account->IsNewRecordPending(), 0);
    EXPECT_EQ(Id(account), "0-ACC1");
    EXPECT_EQ(account->WriteRecord(), 0);
    EXPECT_EQ(Count("OV_ACCOUNT", "1 = 1"), accounts);
}

// One child refuses its third record: the copies already written go with the rollback.
TEST_F(DeepCopyTest, AChildRefusingOneRecordLeavesNothingCopied) {
    const int contacts = Count("OV_CONTACT", "1 = 1");
    const int notes = Count("OV_ST_NOTE", "1 = 1");
    COVBusComp* account = OpenOn("ST Guarded", "ST Guarded Account", "0-ACC2");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->CopyRecord(0), 27200);
    EXPECT_EQ(account->IsNewRecordPending(), 0);
    EXPECT_EQ(Id(account), "0-ACC2");
    EXPECT_EQ(Count("OV_CONTACT", "1 = 1"), contacts);
    EXPECT_EQ(Count("OV_ST_NOTE", "1 = 1"), notes);
    // The next copy of the same account meets the same refusal, from fresh child instances.
    EXPECT_EQ(account->CopyRecord(0), 27200);
    EXPECT_EQ(Count("OV_ST_NOTE", "1 = 1"), notes);
}

// A copy given up before its write takes the children copied for it along.
TEST_F(DeepCopyTest, UndoingAnUnwrittenCopyDeletesItsChildren) {
    COVBusComp* account = OpenOn("ST Account", "ST Account", "0-ACC1");
    ASSERT_TRUE(account);
    ASSERT_EQ(account->CopyRecord(0), 0) << storetest::FirstMessage(*account);
    const std::string copy = Id(account);
    ASSERT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '" + copy + "'"), 2);
    ASSERT_EQ(account->UndoRecord(0), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '" + copy + "'"), 0);
    EXPECT_EQ(Count("OV_ST_NOTE", "ACCOUNT_ID = '" + copy + "'"), 0);
    EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '0-ACC1'"), 2);
}

TEST_F(DeepCopyTest, ADeleteRemovesTheChildrenThenTheAccount) {
    struct Case {
        const char* account;
        int contacts;
        int notes;
    };
    // The empty yard has no children at all.
    for (const Case& c : {Case{"0-ACC1", 2, 2}, Case{"1-STA9", 0, 0}}) {
        SCOPED_TRACE(c.account);
        const std::string mine = "ACCOUNT_ID = '" + std::string(c.account) + "'";
        ASSERT_EQ(Count("OV_CONTACT", mine), c.contacts);
        ASSERT_EQ(Count("OV_ST_NOTE", mine), c.notes);
        const int others = Count("OV_CONTACT", "NOT (" + mine + ")");
        COVBusComp* account = OpenOn("ST Account", "ST Account", c.account);
        ASSERT_TRUE(account);
        ASSERT_EQ(account->DeleteRecord(0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(Count("OV_ACCOUNT", "ROW_ID = '" + std::string(c.account) + "'"), 0);
        EXPECT_EQ(Count("OV_CONTACT", mine), 0);
        EXPECT_EQ(Count("OV_ST_NOTE", mine), 0);
        EXPECT_EQ(Count("OV_CONTACT", "NOT (" + mine + ")"), others);
    }
}

// The refusing contact comes after a note and another contact were deleted: both come back, and
// the account stays, in the database and in the component.
TEST_F(DeepCopyTest, AChildRefusingOneDeleteKeepsEverything) {
    COVBusComp* account = OpenOn("ST Guarded", "ST Guarded Account", "0-ACC2");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->DeleteRecord(0), 27200);
    EXPECT_EQ(Count("OV_ACCOUNT", "ROW_ID = '0-ACC2'"), 1);
    EXPECT_EQ(Sql("SELECT ROW_ID FROM OV_CONTACT WHERE ACCOUNT_ID = '0-ACC2' ORDER BY ROW_ID"),
              (std::vector<std::string>{"0-CON3", "1-STC1"}));
    EXPECT_EQ(Column("OV_ST_NOTE", "ACCOUNT_ID", "1-STN3"), "0-ACC2");
    EXPECT_EQ(Id(account), "0-ACC2");
    EXPECT_EQ(Value(account, "Name"), "Kettleby Mills");
}

// A refused deep copy and a refused deep delete leave every stored row as it was, and the
// account shows its stored row, also read again after moving away and back; a change of it is
// written, and once the child no longer refuses, the copy or delete goes through.
TEST_F(DeepCopyTest, AfterARefusedCopyOrDeleteTheStoredRowsStandAndARetryWrites) {
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy" : "delete");
        Sql("UPDATE OV_CONTACT SET LAST_NAME = 'Refuse' WHERE ROW_ID = '1-STC1'");
        const std::vector<std::string> before = Stored();
        const std::string name = Column("OV_ACCOUNT", "NAME", "0-ACC2");
        COVBusComp* account = OpenOn("ST Guarded", "ST Guarded Account", "0-ACC2");
        ASSERT_TRUE(account);
        EXPECT_EQ(copy ? account->CopyRecord(0) : account->DeleteRecord(0), 27200);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(Id(account), "0-ACC2");
        EXPECT_EQ(Value(account, "Name"), name);
        ASSERT_EQ(account->UndoRecord(0), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(account->IsCommitPending(), 0);
        const int moved = account->NextRecord() == 0 ? 1 : 0;
        if (moved) ASSERT_EQ(account->PriorRecord(), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(Id(account), "0-ACC2");
        EXPECT_EQ(Value(account, "Name"), name);

        ASSERT_EQ(account->SetFieldValue("Name", (name + " North").c_str(), 0, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
        EXPECT_EQ(Column("OV_ACCOUNT", "NAME", "0-ACC2"), name + " North");

        Sql("UPDATE OV_CONTACT SET LAST_NAME = 'Refusal' WHERE ROW_ID = '1-STC1'");
        if (copy) {
            ASSERT_EQ(account->CopyRecord(0), 0) << storetest::FirstMessage(*account);
            ASSERT_EQ(account->SetFieldValue("Name", "Kettleby Mills South", 0, 0), 0);
            ASSERT_EQ(account->WriteRecord(), 0) << storetest::FirstMessage(*account);
            const std::string id = Id(account);
            EXPECT_EQ(Column("OV_ACCOUNT", "NAME", id), "Kettleby Mills South");
            EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '" + id + "'"), Count("OV_CONTACT", "ACCOUNT_ID = '0-ACC2'"));
            EXPECT_EQ(Count("OV_ST_NOTE", "ACCOUNT_ID = '" + id + "'"), 1);
        } else {
            ASSERT_EQ(account->DeleteRecord(0), 0) << storetest::FirstMessage(*account);
            EXPECT_EQ(Count("OV_ACCOUNT", "ROW_ID = '0-ACC2'"), 0);
            EXPECT_EQ(Count("OV_CONTACT", "ACCOUNT_ID = '0-ACC2'"), 0);
            EXPECT_EQ(Count("OV_ST_NOTE", "ACCOUNT_ID = '0-ACC2'"), 0);
        }
    }
}

}  // namespace
