// The sample read and changed end to end, without a window: the sample's user logged on to a
// copy of the sample database, the customers queried with their contacts, an account changed, a
// contact added and one deleted, a change made meanwhile by another connection refused, and
// everything read back by a new business object. What reached the database is read with SQLite
// directly, the statements from the session's SQL trace.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/tests/store_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"

namespace {

using Lines = std::vector<std::string>;

// The traced statements that start with that word (blank lines before it skipped).
Lines TracedStatements(const std::string& word) {
    Lines out;
    for (const std::string& line : omtest::TracedSql()) {
        const size_t start = line.find_first_not_of(" \n\t");
        if (start != std::string::npos && line.compare(start, word.size(), word) == 0) out.push_back(line);
    }
    return out;
}

class ScenarioTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        omtest::SampleTest::SetUp();
        if (HasFatalFailure()) return;
        omtest::TracedSql().clear();
        m_model->SetSqlTextCallback(&omtest::TraceSql);
    }

    std::string One(const std::string& statement) const {
        const Lines rows = Sql(statement);
        return rows.empty() ? "(none)" : rows.front();
    }
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        return bc->FieldValue(field, value) ? "-" : value;
    }
    // Each account's name with its contacts' last names, walking the rows through the components.
    static Lines AccountsWithContacts(COVBusComp* accounts, COVBusComp* contacts) {
        Lines out;
        EXPECT_EQ(accounts->Home(), 0) << storetest::FirstMessage(*accounts);
        for (uint16_t at = accounts->CheckActiveRow(); at == 0; at = accounts->NextRecord()) {
            std::string line = Value(accounts, "Name") + ":";
            EXPECT_EQ(contacts->Home(), 0) << storetest::FirstMessage(*contacts);
            for (uint16_t c = contacts->CheckActiveRow(); c == 0; c = contacts->NextRecord())
                line += " " + Value(contacts, "Last Name");
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ScenarioTest, TheSampleIsReadAndChangedEndToEnd) {
    ASSERT_EQ(m_model->GetLoginName(), "ORVDEMO");
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    COVBusComp* accounts = BusComp(bo, "Account");
    COVBusComp* contacts = BusComp(bo, "Contact");
    ASSERT_TRUE(accounts && contacts);

    // The customers by name, each with its contacts.
    ASSERT_EQ(accounts->SetSearchSpec("[Type] = 'Customer'"), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->SetSortSpec("Name", 0), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*accounts);
    EXPECT_EQ(AccountsWithContacts(accounts, contacts),
              (Lines{"Blue Fern Studio: de Vries", "Harbour Supplies: Moreira Teixeira"}));

    // Harbour Supplies' location, written with its modification number by the session's user.
    ASSERT_EQ(accounts->PositionById("0-ACC1", 0), 0) << storetest::FirstMessage(*accounts);
    const std::string before = One("SELECT MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'");
    ASSERT_EQ(accounts->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*accounts);
    ASSERT_EQ(accounts->WriteRecord(), 0) << storetest::FirstMessage(*accounts);
    EXPECT_EQ(One("SELECT LOCATION, MODIFICATION_NUM, LAST_UPD_BY FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"),
              "Porto|" + std::to_string(std::stoi(before) + 1) + "|0-EMP1");

    // A new contact below it: the link gives it the account, the session a prefixed row id.
    ASSERT_EQ(contacts->NewRecord(0), 0) << storetest::FirstMessage(*contacts);
    ASSERT_EQ(contacts->SetFieldValue("Last Name", "Ferreira", 0, 0), 0) << storetest::FirstMessage(*contacts);
    ASSERT_EQ(contacts->SetFieldValue("First Name", "Inês", 0, 0), 0) << storetest::FirstMessage(*contacts);
    const std::string newId = Value(contacts, "Id");
    ASSERT_EQ(contacts->WriteRecord(), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(newId.rfind("1-", 0), 0u) << newId;
    EXPECT_EQ(Sql("SELECT ROW_ID, FIRST_NAME, ACCOUNT_ID FROM OV_CONTACT WHERE LAST_NAME = 'Ferreira'"),
              Lines{newId + "|Inês|0-ACC1"});

    // Another connection changes the account meanwhile: the next write fails and the component
    // shows the record as the database now holds it.
    Sql("UPDATE OV_ACCOUNT SET MAIN_PHONE = '+351 22 000 0999', MODIFICATION_NUM = MODIFICATION_NUM + 1 "
        "WHERE ROW_ID = '0-ACC1'");
    ASSERT_EQ(accounts->SetFieldValue("Location", "Faro", 0, 0), 0) << storetest::FirstMessage(*accounts);
    EXPECT_EQ(accounts->WriteRecord(), OVMSG_ROW_CHANGED) << storetest::FirstMessage(*accounts);
    EXPECT_EQ(Value(accounts, "Main Phone"), "+351 22 000 0999");
    EXPECT_EQ(One("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), "Porto");
    ASSERT_EQ(accounts->UndoRecord(0), 0) << storetest::FirstMessage(*accounts);

    // 0-CON1 deleted, with the rows of the accounts it works with.
    ASSERT_EQ(contacts->PositionById("0-CON1", 0), 0) << storetest::FirstMessage(*contacts);
    ASSERT_EQ(contacts->DeleteRecord(0), 0) << storetest::FirstMessage(*contacts);
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1'"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT"), "2");
    contacts->Release();
    accounts->Release();
    bo->Release();

    // A new business object reads it all back.
    COVBusObj* again = BusObj("Account");
    ASSERT_TRUE(again);
    COVBusComp* readAccounts = BusComp(again, "Account");
    COVBusComp* readContacts = BusComp(again, "Contact");
    ASSERT_TRUE(readAccounts && readContacts);
    ASSERT_EQ(readAccounts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*readAccounts);
    EXPECT_EQ(AccountsWithContacts(readAccounts, readContacts),
              (Lines{"Blue Fern Studio: de Vries", "Harbour Supplies: Ferreira Teixeira", "Kettleby Mills: Ashworth"}));
    ASSERT_EQ(readAccounts->PositionById("0-ACC1", 0), 0) << storetest::FirstMessage(*readAccounts);
    EXPECT_EQ(Value(readAccounts, "Location"), "Porto");
    EXPECT_EQ(Value(readAccounts, "Main Phone"), "+351 22 000 0999");
    readContacts->Release();
    readAccounts->Release();
    again->Release();

    // The session's statements: queries, an update guarded by the modification number, the
    // insert and the deletes of the contact and its association rows.
    EXPECT_FALSE(TracedStatements("SELECT").empty());
    const Lines updates = TracedStatements("UPDATE");
    ASSERT_FALSE(updates.empty());
    EXPECT_NE(updates.front().find("OV_ACCOUNT"), std::string::npos) << updates.front();
    EXPECT_NE(updates.front().find("MODIFICATION_NUM = ?"), std::string::npos) << updates.front();
    const Lines inserts = TracedStatements("INSERT");
    ASSERT_FALSE(inserts.empty());
    EXPECT_NE(inserts.front().find("OV_CONTACT"), std::string::npos) << inserts.front();
    Lines deletes = TracedStatements("DELETE");
    std::string deleted;
    for (const std::string& d : deletes) deleted += d;
    EXPECT_NE(deleted.find("OV_CONTACT "), std::string::npos) << deleted;
    EXPECT_NE(deleted.find("OV_CONTACT_ACCOUNT"), std::string::npos) << deleted;
}

// A new logon of the session, as a re-logon does it, with a wrong password.
TEST_F(ScenarioTest, AWrongPasswordIsRefused) {
    ASSERT_EQ(m_model->DisConnect(), 0) << storetest::FirstMessage(*m_model);
    ASSERT_EQ(m_model->SetupDataSource(), 0) << storetest::FirstMessage(*m_model);
    EXPECT_EQ(m_model->Login(storetest::SampleLogon("Larkspur-Meadow-8"), nullptr), 27422);
    COVDbConn* conn = nullptr;
    EXPECT_FALSE(m_model->IsLoggedOn("Sample", conn));
}

}  // namespace
