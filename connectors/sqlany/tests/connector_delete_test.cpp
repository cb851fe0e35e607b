// Deletes, cascades and merges of the SQL object through the connector on a real SQLite file:
// what each cascade mode does to the children, intersection rows, ids beyond one IN list, a merge
// that deletes duplicate children and moves the others, a fault in the middle of a merge, the
// primary of a group whose primary child is deleted, a re-read of a deleted row, undo and redo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/file_session.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_stmt.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

using conntest::Table;

constexpr const char* kDeleteSystemColumns =
    "ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, CREATED TEXT, CREATED_BY VARCHAR(15), LAST_UPD TEXT,"
    " LAST_UPD_BY VARCHAR(15), MODIFICATION_NUM NUMERIC NOT NULL, CONFLICT_ID VARCHAR(15) DEFAULT '0'";

// The "deletes" repository's tables: two accounts with contacts, orders, notes, territories.
std::string MakeDeleteDatabaseIn(const std::string& folder) {
    const std::string sys = kDeleteSystemColumns;
    const std::vector<std::string> statements = {
        "CREATE TABLE ORV.D_ACCOUNT (" + sys + ", NAME VARCHAR(50), PR_CONTACT_ID VARCHAR(15), PR_TERR_ID VARCHAR(15))",
        "CREATE UNIQUE INDEX ORV.D_ACCOUNT_U1 ON D_ACCOUNT (NAME, CONFLICT_ID)",
        "CREATE TABLE ORV.D_ACCOUNT_X (" + sys + ", PAR_ROW_ID VARCHAR(15) NOT NULL UNIQUE, REGION VARCHAR(30))",
        "CREATE TABLE ORV.D_CONTACT (" + sys + ", LAST_NAME VARCHAR(50), ACCOUNT_ID VARCHAR(15))",
        "CREATE UNIQUE INDEX ORV.D_CONTACT_U1 ON D_CONTACT (ACCOUNT_ID, LAST_NAME)",
        "CREATE TABLE ORV.D_ORDER (" + sys + ", ACCOUNT_ID VARCHAR(15), AMOUNT NUMERIC)",
        "CREATE TABLE ORV.D_NOTE (" + sys + ", ACCOUNT_ID VARCHAR(15), BODY VARCHAR(100))",
        "CREATE TABLE ORV.D_TERRITORY (" + sys + ", NAME VARCHAR(50))",
        "CREATE TABLE ORV.D_ACCT_TERR (" + sys + ", ACCOUNT_ID VARCHAR(15), TERR_ID VARCHAR(15), ACCOUNT_NAME VARCHAR(50))",
        "CREATE UNIQUE INDEX ORV.D_ACCT_TERR_U1 ON D_ACCT_TERR (TERR_ID, ACCOUNT_ID)",
        "CREATE TABLE ORV.W_ROW_ID (" + sys +
            ", CORP_PREFIX VARCHAR(15), NEXT_PREFIX VARCHAR(15), NEXT_SUFFIX VARCHAR(15), NEXT_FILE_SUFFIX VARCHAR(15))",
        "INSERT INTO ORV.D_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, PR_CONTACT_ID, PR_TERR_ID) VALUES ('A1', 1, 'Acme', 'C1', 'T1')",
        "INSERT INTO ORV.D_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, PR_CONTACT_ID) VALUES ('A2', 1, 'Birch', 'C3')",
        "INSERT INTO ORV.D_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('A3', 1, 'Cedar')",
        // A conflict duplicate of Acme.
        "INSERT INTO ORV.D_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, CONFLICT_ID) VALUES ('A4', 1, 'Acme', 'A4')",
        "INSERT INTO ORV.D_ACCOUNT_X (ROW_ID, MODIFICATION_NUM, PAR_ROW_ID, REGION) VALUES ('A1', 0, 'A1', 'North')",
        "INSERT INTO ORV.D_ACCOUNT_X (ROW_ID, MODIFICATION_NUM, PAR_ROW_ID, REGION) VALUES ('A2', 0, 'A2', 'South')",
        "INSERT INTO ORV.D_CONTACT (ROW_ID, MODIFICATION_NUM, LAST_NAME, ACCOUNT_ID) VALUES ('C1', 0, 'Ash', 'A1')",
        "INSERT INTO ORV.D_CONTACT (ROW_ID, MODIFICATION_NUM, LAST_NAME, ACCOUNT_ID) VALUES ('C2', 0, 'Bell', 'A1')",
        "INSERT INTO ORV.D_CONTACT (ROW_ID, MODIFICATION_NUM, LAST_NAME, ACCOUNT_ID) VALUES ('C3', 0, 'Ash', 'A2')",
        "INSERT INTO ORV.D_CONTACT (ROW_ID, MODIFICATION_NUM, LAST_NAME, ACCOUNT_ID) VALUES ('C4', 0, 'Dunn', 'A2')",
        "INSERT INTO ORV.D_ORDER (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, AMOUNT) VALUES ('O1', 0, 'A1', 10)",
        "INSERT INTO ORV.D_ORDER (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, AMOUNT) VALUES ('O2', 0, 'A2', 20)",
        "INSERT INTO ORV.D_NOTE (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, BODY) VALUES ('N1', 0, 'A1', 'keep')",
        "INSERT INTO ORV.D_TERRITORY (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('T1', 0, 'Coast')",
        "INSERT INTO ORV.D_TERRITORY (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('T2', 0, 'Hills')",
        "INSERT INTO ORV.D_ACCT_TERR (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, TERR_ID, ACCOUNT_NAME) VALUES ('R1', 0, 'A1', 'T1', 'Acme')",
        "INSERT INTO ORV.D_ACCT_TERR (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, TERR_ID, ACCOUNT_NAME) VALUES ('R2', 0, 'A2', 'T1', 'Birch')",
        "INSERT INTO ORV.D_ACCT_TERR (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, TERR_ID, ACCOUNT_NAME) VALUES ('R3', 0, 'A2', 'T2', 'Birch')",
        "INSERT INTO ORV.W_ROW_ID (ROW_ID, MODIFICATION_NUM, CORP_PREFIX, NEXT_SUFFIX) VALUES ('0-1', 0, '9', '100')",
    };
    return conntest::MakeDatabaseFile(folder, "deletes.db", statements);
}

// A session on the "deletes" repository.
class DeleteSession : public conntest::FileSession {
public:
    explicit DeleteSession(const std::string& configFile) : FileSession(configFile, "deletes") {}
};
using DeleteFaults = conntest::LayerFaults;

class DeleteSqliteTest : public conntest::FileTest {
protected:
    std::string MakeDatabase(const std::string& folder) override { return ::MakeDeleteDatabaseIn(folder); }

    // Queries obj and fills record with the row of id.
    static void ReadRow(COVSqlObj& obj, COVRecord& record, const std::string& id) {
        ASSERT_EQ(obj.Execute(0, 0, 0), 0) << conntest::AllText(obj);
        int moved = 0;
        ASSERT_EQ(obj.PositionById(id, &record, moved, 0), 0) << id << conntest::AllText(obj);
    }
    static std::string Value(COVSqlObj& obj, COVRecord& record, const std::string& field, int newValue = 0) {
        std::string value;
        EXPECT_EQ(obj.GetRecordValue(&record, field, value, newValue), 0) << field;
        return value;
    }
};

constexpr const char* kDeleteAccounts = "SELECT ROW_ID, NAME, PR_CONTACT_ID FROM ORV.D_ACCOUNT ORDER BY ROW_ID";
constexpr const char* kContacts = "SELECT ROW_ID, LAST_NAME, ACCOUNT_ID FROM ORV.D_CONTACT ORDER BY ROW_ID";
constexpr const char* kOrders = "SELECT ROW_ID, ACCOUNT_ID FROM ORV.D_ORDER ORDER BY ROW_ID";
constexpr const char* kNotes = "SELECT ROW_ID, ACCOUNT_ID FROM ORV.D_NOTE ORDER BY ROW_ID";
constexpr const char* kDeleteTerritories =
    "SELECT ROW_ID, ACCOUNT_ID, TERR_ID, ACCOUNT_NAME FROM ORV.D_ACCT_TERR ORDER BY ROW_ID";
constexpr const char* kExtension = "SELECT ROW_ID, PAR_ROW_ID FROM ORV.D_ACCOUNT_X ORDER BY ROW_ID";

// How many statements of the batch start with text.
int CountStmts(const COVSqlStmtArray& batch, const std::string& start) {
    int count = 0;
    for (int i = 0; i < batch.GetNumSqlStmts(); ++i)
        if (batch.GetStmtText(i).rfind(start, 0) == 0) ++count;
    return count;
}


// Deleting an account: its contacts lose their account (Clear), its orders go (Delete, one
// statement although two links reach them), its notes stay (None), its territory rows and its
// extension row go; the other accounts keep everything.
TEST_F(DeleteSqliteTest, ADeleteCascadesByEachLinksModeAndReachesATableOnce) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord record;
    ReadRow(accounts, record, "A1");

    COVSqlStmtArray batch;
    ASSERT_EQ(accounts.DoDeleteRecords({"A1"}, batch, nullptr), 0) << conntest::AllText(accounts);
    EXPECT_EQ(CountStmts(batch, "DELETE FROM ORV.D_ACCOUNT \n"), 1);
    EXPECT_EQ(CountStmts(batch, "DELETE FROM ORV.D_ORDER "), 1);
    EXPECT_EQ(CountStmts(batch, "\nUPDATE ORV.D_CONTACT SET ACCOUNT_ID = "), 1);
    EXPECT_EQ(CountStmts(batch, "DELETE FROM ORV.D_ACCT_TERR "), 1);
    EXPECT_EQ(CountStmts(batch, "DELETE FROM ORV.D_ACCOUNT_X "), 1);
    EXPECT_EQ(batch.GetNumSqlStmts(), 5);
    EXPECT_EQ(batch.GetStmtText(0), "DELETE FROM ORV.D_ACCOUNT \nWHERE ROW_ID = ?\n");
    // The id is bound, never written into the text.
    for (int i = 0; i < batch.GetNumSqlStmts(); ++i) EXPECT_EQ(batch.GetStmtText(i).find("A1"), std::string::npos);

    ASSERT_EQ(accounts.DeleteRecord(&record, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3), (Table{{"A2", "Birch", "C3"}, {"A3", "Cedar", ""}, {"A4", "Acme", ""}}));
    EXPECT_EQ(session.Read(kContacts, 3),
              (Table{{"C1", "Ash", ""}, {"C2", "Bell", ""}, {"C3", "Ash", "A2"}, {"C4", "Dunn", "A2"}}));
    EXPECT_EQ(session.Read(kOrders, 2), (Table{{"O2", "A2"}}));
    EXPECT_EQ(session.Read(kNotes, 2), (Table{{"N1", "A1"}}));
    EXPECT_EQ(session.Read(kDeleteTerritories, 4), (Table{{"R2", "A2", "T1", "Birch"}, {"R3", "A2", "T2", "Birch"}}));
    EXPECT_EQ(session.Read(kExtension, 2), (Table{{"A2", "A2"}}));
    // The row left the list: the current row is the next account.
    long rows = 0;
    accounts.GetNumRows(rows);
    EXPECT_EQ(Value(accounts, record, "Id"), "A1");
    int moved = 0;
    EXPECT_NE(accounts.PositionById("A1", nullptr, moved, 0), 0);
}

// 600 ids make three IN lists of at most 254 bound values, joined by OR in one pair of
// parentheses, and the statement runs.
TEST_F(DeleteSqliteTest, SixHundredIdsGiveThreeInListsOfBoundValues) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Prospect");
    ASSERT_EQ(accounts.Execute(0, 0, 0), 0) << conntest::AllText(accounts);
    CStringArray ids;
    for (int i = 0; i < 599; ++i) ids.push_back("X-" + std::to_string(i));
    ids.push_back("A3");
    COVSqlStmtArray batch;
    ASSERT_EQ(accounts.DoDeleteRecords(ids, batch, nullptr), 0) << conntest::AllText(accounts);
    const std::string& sql = batch.GetStmtText(0);
    ASSERT_EQ(sql.rfind("DELETE FROM ORV.D_ACCOUNT \nWHERE (ROW_ID IN (?, ?", 0), 0u) << sql.substr(0, 80);
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = sql.find(part); at != std::string::npos; at = sql.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" IN ("), 3u);
    EXPECT_EQ(count(") OR ROW_ID IN ("), 2u);
    EXPECT_EQ(sql.substr(sql.size() - 3), "))\n");
    EXPECT_EQ(batch.GetStmtBindVarArray(0)->GetNumBindVars(), 600);
    EXPECT_EQ(count("?"), 600u);
    ASSERT_EQ(accounts.WriteRecordArray(batch), 0) << conntest::AllText(accounts);
    ASSERT_EQ(accounts.DoFinishWriteRecord(0), 0);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3), (Table{{"A1", "Acme", "C1"}, {"A2", "Birch", "C3"}, {"A4", "Acme", ""}}));
}

// In the territory's accounts a delete removes only the association.
TEST_F(DeleteSqliteTest, ADeleteInAnIntersectionLinkRemovesOnlyTheAssociation) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    ASSERT_EQ(accounts.SetLinkSpec("Territory/Account", "T1", nullptr, 0), 0) << conntest::AllText(accounts);
    COVRecord record;
    ReadRow(accounts, record, "A2");
    EXPECT_EQ(Value(accounts, record, "Territory/Account.Id"), "R2");
    ASSERT_EQ(accounts.DeleteRecord(&record, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(kDeleteTerritories, 4), (Table{{"R1", "A1", "T1", "Acme"}, {"R3", "A2", "T2", "Birch"}}));
    EXPECT_EQ(session.Read(kDeleteAccounts, 3).size(), 4u);
    EXPECT_EQ(session.Read(kContacts, 3).size(), 4u);
}

// Merging Birch into Acme: Birch's contact with Acme's contact's last name and its row for a
// territory Acme has are deleted; its other contact, order and territory row move to Acme (the
// moved territory row takes Acme's name); Birch and its extension row go.
TEST_F(DeleteSqliteTest, AMergeDeletesDuplicateChildrenAndMovesTheOthers) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord survivor;
    ReadRow(accounts, survivor, "A1");
    ASSERT_EQ(accounts.MergeRecords(&survivor, {"A2"}), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3), (Table{{"A1", "Acme", "C1"}, {"A3", "Cedar", ""}, {"A4", "Acme", ""}}));
    EXPECT_EQ(session.Read(kContacts, 3), (Table{{"C1", "Ash", "A1"}, {"C2", "Bell", "A1"}, {"C4", "Dunn", "A1"}}));
    EXPECT_EQ(session.Read(kOrders, 2), (Table{{"O1", "A1"}, {"O2", "A1"}}));
    EXPECT_EQ(session.Read(kDeleteTerritories, 4), (Table{{"R1", "A1", "T1", "Acme"}, {"R3", "A1", "T2", "Acme"}}));
    EXPECT_EQ(session.Read(kExtension, 2), (Table{{"A1", "A1"}}));
    int moved = 0;
    EXPECT_NE(accounts.PositionById("A2", nullptr, moved, 0), 0);
}

// A fault in any statement of a merge, or in its commit, leaves the database as it was, and the
// survivor's record as the database has it.
TEST_F(DeleteSqliteTest, AFaultInTheMiddleOfAMergeLeavesTheDatabaseUnchanged) {
    struct Case { const char* call; int nth; };
    const Case cases[] = {{"execute", 3}, {"execute", 6}, {"prepare", 8}, {"commit", 1}};
    conntest::Library().setApi(&DeleteFaults::Api());
    DeleteSession session(m_config);
    const std::vector<std::pair<std::string, int>> queries = {
        {kDeleteAccounts, 3}, {kContacts, 3}, {kOrders, 2}, {kDeleteTerritories, 4}, {kExtension, 2}};
    std::vector<Table> before;
    for (const auto& [sql, columns] : queries) before.push_back(session.Read(sql, columns));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        COVSqlObj& accounts = session.Obj("Account");
        COVRecord survivor;
        ReadRow(accounts, survivor, "A1");
        DeleteFaults::armed = c.call;
        DeleteFaults::nth = c.nth;
        DeleteFaults::count = 0;
        EXPECT_NE(accounts.MergeRecords(&survivor, {"A2"}), 0);
        EXPECT_TRUE(DeleteFaults::armed.empty()) << "the fault was not reached";
        DeleteFaults::armed.clear();
        for (size_t i = 0; i < queries.size(); ++i)
            EXPECT_EQ(session.Read(queries[i].first, queries[i].second), before[i]) << queries[i].first;
        EXPECT_EQ(Value(accounts, survivor, "Mod Id"), "1");
        EXPECT_EQ(accounts.GetWriteState(), 0);
        int moved = 0;
        EXPECT_EQ(accounts.PositionById("A2", nullptr, moved, 0), 0) << conntest::AllText(accounts);
    }
}

// A merged row or the survivor that another session changed since they were read: the lock
// touches no row, the merge is refused with 27535 and nothing of it stays.
TEST_F(DeleteSqliteTest, AMergeOfARowChangedUnderneathIsRefused) {
    DeleteSession session(m_config);
    const std::vector<std::pair<std::string, int>> queries = {
        {kDeleteAccounts, 3}, {kContacts, 3}, {kOrders, 2}, {kDeleteTerritories, 4}, {kExtension, 2}};
    for (const char* changed : {"A2", "A1"}) {
        SCOPED_TRACE(changed);
        COVSqlObj& accounts = session.Obj("Account");
        COVSqlObj& other = session.Obj("Account", session.NewConn());
        COVRecord survivor;
        ReadRow(accounts, survivor, "A1");
        COVRecord otherRecord;
        ReadRow(other, otherRecord, changed);
        ASSERT_EQ(other.UpdateRecord(&otherRecord), 0) << conntest::AllText(other);
        ASSERT_EQ(other.SetFieldValue("Name", std::string(changed) + " changed"), 0);
        ASSERT_EQ(other.WriteRecord(nullptr, 1), 0) << conntest::AllText(other);
        std::vector<Table> before;
        for (const auto& [sql, columns] : queries) before.push_back(session.Read(sql, columns));
        EXPECT_EQ(accounts.MergeRecords(&survivor, {"A2"}), OVMSG_ROW_NOT_UPDATED);
        for (size_t i = 0; i < queries.size(); ++i)
            EXPECT_EQ(session.Read(queries[i].first, queries[i].second), before[i]) << queries[i].first;
        EXPECT_EQ(accounts.GetWriteState(), 0);
        int moved = 0;
        EXPECT_EQ(accounts.PositionById("A2", nullptr, moved, 0), 0) << "the merged row stays listed";
    }
}

// Deleting the primary contact of an account makes the first remaining contact the primary;
// deleting the last one leaves the no-match marker.
TEST_F(DeleteSqliteTest, DeletingThePrimaryChildMovesThePrimaryOn) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord account;
    ReadRow(accounts, account, "A1");
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(accounts.GetMvgSqlObj("Contact", contacts, 0), 0) << conntest::AllText(accounts);
    ASSERT_EQ(contacts->ValidateMvgState(), 0) << conntest::AllText(*contacts);
    COVSqlObj* again = nullptr;
    ASSERT_EQ(accounts.GetMvgSqlObj("Contact", again, 0), 0);
    EXPECT_EQ(again, contacts);

    ASSERT_EQ(accounts.UpdateRecord(&account), 0);
    COVRecord contact;
    int moved = 0;
    ASSERT_EQ(contacts->PositionById("C1", &contact, moved, 0), 0) << conntest::AllText(*contacts);
    ASSERT_EQ(contacts->DeleteRecord(&contact, 1), 0) << conntest::AllText(*contacts);
    EXPECT_EQ(Value(accounts, account, "Primary Contact Id", 1), "C2");
    int found = 0;
    std::string status;
    ASSERT_EQ(accounts.GetMVGActiveStatus(&account, "Contact", found, status), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(status, "C2");
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3)[0], (std::vector<std::string>{"A1", "Acme", "C2"}));

    ASSERT_EQ(accounts.UpdateRecord(&account), 0);
    ASSERT_EQ(contacts->PositionById("C2", &contact, moved, 0), 0);
    ASSERT_EQ(contacts->DeleteRecord(&contact, 1), 0) << conntest::AllText(*contacts);
    const std::string marker = accounts.GetLocalString(OVSTR_ROWS_PRIMARY_UNSET);
    EXPECT_EQ(Value(accounts, account, "Primary Contact Id", 1), marker);
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3)[0], (std::vector<std::string>{"A1", "Acme", marker}));
    EXPECT_EQ(session.Read(kContacts, 3), (Table{{"C3", "Ash", "A2"}, {"C4", "Dunn", "A2"}}));
}

// A record whose row another session deleted cannot be re-read (27494); an undone change comes
// back with a redo, and only once.
TEST_F(DeleteSqliteTest, RefreshOfADeletedRowAndUndoThenRedoOfAChange) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVSqlObj& other = session.Obj("Account", session.NewConn());
    COVRecord record;
    COVRecord otherRecord;
    ReadRow(accounts, record, "A3");
    ReadRow(other, otherRecord, "A3");
    ASSERT_EQ(other.DeleteRecord(&otherRecord, 1), 0) << conntest::AllText(other);
    EXPECT_EQ(accounts.RefreshRecord(&record), OVMSG_ROWS_DIRECT_NOT_FOUND);
    EXPECT_EQ(Value(accounts, record, "Name"), "Cedar");

    COVRecord acme;
    int moved = 0;
    ASSERT_EQ(accounts.PositionById("A1", &acme, moved, 0), 0);
    ASSERT_EQ(accounts.UpdateRecord(&acme), 0);
    ASSERT_EQ(accounts.SetFieldValue("Name", "Acme Works"), 0);
    ASSERT_EQ(accounts.UndoRecord(), 0);
    EXPECT_EQ(accounts.GetWriteState(), 0);
    EXPECT_EQ(Value(accounts, acme, "Name", 1), "Acme");
    ASSERT_EQ(accounts.RedoRecord(), 0);
    EXPECT_EQ(accounts.GetWriteState(), 3);
    EXPECT_EQ(Value(accounts, acme, "Name", 1), "Acme Works");
    int insert = 1;
    EXPECT_EQ(accounts.GetTableUpdate("D_ACCOUNT", insert), 1);
    EXPECT_EQ(insert, 0);
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3)[0], (std::vector<std::string>{"A1", "Acme Works", "C1"}));
    // A second redo has nothing to give back.
    ASSERT_EQ(accounts.RedoRecord(), 0);
    EXPECT_EQ(accounts.GetWriteState(), 0);
}
// A new record in a group that is undone leaves the group as it was, and so the parent's values
// that count its rows.
TEST_F(DeleteSqliteTest, AnUndoneNewRecordInAGroupLeavesTheParentsCountAsItWas) {
    DeleteSession session(m_config);
    COVSqlId ids;
    ASSERT_EQ(ids.Create(session.NewObj("Id Generator")), 0) << conntest::AllText(ids);
    COVSqlObj& clients = session.Obj("Client");
    clients.m_pSqlId = &ids;
    COVRecord client;
    ReadRow(clients, client, "A1");
    ASSERT_EQ(clients.RegisterRecord(&client), 0) << conntest::AllText(clients);
    COVSqlObj* contacts = nullptr;
    ASSERT_EQ(clients.GetMvgSqlObj("Contact", contacts, 0), 0) << conntest::AllText(clients);
    ASSERT_EQ(contacts->ValidateMvgState(), 0) << conntest::AllText(*contacts);
    auto count = [&] {
        std::string value;
        EXPECT_EQ(clients.FieldValue(&client, "Contact Count", value), 0) << conntest::AllText(clients);
        return value;
    };
    EXPECT_EQ(count(), "2");
    COVRecord contact;
    ASSERT_EQ(contacts->NewRecord(&contact, 0, nullptr), 0) << conntest::AllText(*contacts);
    const std::string id = Value(*contacts, contact, "Id", 1);
    EXPECT_TRUE(contacts->HasIdValue(id)) << "the new row is found by its id";
    EXPECT_EQ(count(), "3");
    ASSERT_EQ(contacts->UndoRecord(), 0) << conntest::AllText(*contacts);
    EXPECT_FALSE(contacts->HasIdValue(id));
    long rows = 0;
    contacts->GetNumRows(rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(count(), "2");
    EXPECT_EQ(session.Read(kContacts, 3).size(), 4u);
}

// A copy that fails part-way, or is undone once made, takes away the group rows it committed:
// the contacts it copied and the territory it associated.
TEST_F(DeleteSqliteTest, AFailedOrUndoneCopyLeavesNoGroupRows) {
    struct Case { const char* call; int nth; };
    // The contacts' commit, the territory's commit, a statement in between, and no fault.
    const Case cases[] = {{"commit", 1}, {"commit", 2}, {"execute", 3}, {"none", 0}};
    conntest::Library().setApi(&DeleteFaults::Api());
    DeleteSession session(m_config);
    COVSqlId ids;
    ASSERT_EQ(ids.Create(session.NewObj("Id Generator")), 0) << conntest::AllText(ids);
    const std::vector<std::pair<std::string, int>> queries = {{kDeleteAccounts, 3}, {kContacts, 3}, {kDeleteTerritories, 4}};
    std::vector<Table> before;
    for (const auto& [sql, columns] : queries) before.push_back(session.Read(sql, columns));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        COVSqlObj& accounts = session.Obj("Account");
        accounts.m_pSqlId = &ids;
        COVRecord source;
        ReadRow(accounts, source, "A1");
        COVRecord copy;
        DeleteFaults::armed = c.nth ? c.call : "";
        DeleteFaults::nth = c.nth;
        DeleteFaults::count = 0;
        if (c.nth) {
            EXPECT_NE(accounts.CopyRecord(&source, &copy, 0), 0);
            EXPECT_TRUE(DeleteFaults::armed.empty()) << "the fault was not reached";
        } else {
            // Made, then cancelled: the groups were committed, and go with the undo.
            ASSERT_EQ(accounts.CopyRecord(&source, &copy, 0), 0) << conntest::AllText(accounts);
            EXPECT_EQ(session.Read(kContacts, 3).size(), before[1].size() + 2);
            ASSERT_EQ(accounts.UndoRecord(), 0) << conntest::AllText(accounts);
        }
        DeleteFaults::armed.clear();
        EXPECT_EQ(accounts.GetWriteState(), 0);
        for (size_t i = 0; i < queries.size(); ++i)
            EXPECT_EQ(session.Read(queries[i].first, queries[i].second), before[i]) << queries[i].first;
    }
}

// In a link a record is re-read only while it still belongs to the link's parent: once another
// session took away its association, the re-read finds no row (27494); likewise a record the
// team's search no longer shows.
TEST_F(DeleteSqliteTest, ARefreshFindsNoRowOnceTheRecordIsNoLongerVisible) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVSqlObj& other = session.Obj("Account", session.NewConn());
    for (COVSqlObj* obj : {&accounts, &other})
        ASSERT_EQ(obj->SetLinkSpec("Territory/Account", "T1", nullptr, 0), 0) << conntest::AllText(*obj);
    COVRecord record;
    ReadRow(accounts, record, "A2");
    EXPECT_EQ(accounts.RefreshRecord(&record), 0) << conntest::AllText(accounts);
    COVRecord otherRecord;
    ReadRow(other, otherRecord, "A2");
    ASSERT_EQ(other.DeleteRecord(&otherRecord, 1), 0) << conntest::AllText(other);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3).size(), 4u) << "only the association went";
    EXPECT_EQ(accounts.RefreshRecord(&record), OVMSG_ROWS_DIRECT_NOT_FOUND);
    EXPECT_EQ(Value(accounts, record, "Name"), "Birch");

    // Out of the team's sight a record is no longer found, unless it is the one being written.
    COVSqlObj& all = session.Obj("Account");
    COVRecord acme;
    ReadRow(all, acme, "A1");
    ASSERT_EQ(all.SetNamedSearch(all.GetLocalString(OVSTR_ROWS_TEAM_SEARCH), "[Name] <> 'Acme'", 0), 0);
    EXPECT_EQ(all.RefreshRecord(&acme), OVMSG_ROWS_DIRECT_NOT_FOUND);
    ASSERT_EQ(all.UpdateRecord(&acme), 0) << conntest::AllText(all);
    EXPECT_EQ(all.RefreshRecord(&acme), 0) << conntest::AllText(all);
    ASSERT_EQ(all.UndoRecord(), 0);
}

// An override names the one link followed into a table: the contacts' own link is not.
TEST_F(DeleteSqliteTest, ADeleteLinkOverrideKeepsTheOtherLinksOutOfItsTable) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    ASSERT_EQ(accounts.Execute(0, 0, 0), 0) << conntest::AllText(accounts);
    ASSERT_EQ(accounts.SetDeleteLink("Contact", "Account/Note"), 0) << conntest::AllText(accounts);
    COVSqlStmtArray batch;
    ASSERT_EQ(accounts.DoDeleteRecords({"A1"}, batch, nullptr), 0);
    EXPECT_EQ(CountStmts(batch, "\nUPDATE ORV.D_CONTACT "), 0);
    EXPECT_EQ(CountStmts(batch, "DELETE FROM ORV.D_ORDER "), 1);
    ASSERT_EQ(accounts.SetDeleteLink("Contact", ""), 0);
    batch.Empty();
    ASSERT_EQ(accounts.DoDeleteRecords({"A1"}, batch, nullptr), 0);
    EXPECT_EQ(CountStmts(batch, "\nUPDATE ORV.D_CONTACT "), 1);
    EXPECT_NE(accounts.SetDeleteLink("Contact", "No Such Link"), 0);
}

// The list's last fetched row deleted: the next row of the cursor takes its place.
TEST_F(DeleteSqliteTest, DeletingTheLastListedRowFetchesTheNextOne) {
    DeleteSession session(m_config);
    COVSqlObj& prospects = session.Obj("Prospect");
    ASSERT_EQ(prospects.Execute(0, 0, 0), 0) << conntest::AllText(prospects);
    COVRecord record;
    int added = 0;
    ASSERT_EQ(prospects.AddListRow(&record, added), 0);
    ASSERT_EQ(added, 1);
    ASSERT_EQ(prospects.m_pDataList->GetNumRows(), 1);
    const std::string first = Value(prospects, record, "Id");
    ASSERT_EQ(prospects.DeleteRecord(&record, 1), 0) << conntest::AllText(prospects);
    EXPECT_EQ(prospects.m_pDataList->GetNumRows(), 1);
    COVRecord next;
    ASSERT_EQ(prospects.CurrentRecord(&next), 0);
    EXPECT_NE(Value(prospects, next, "Id"), first);
    EXPECT_EQ(session.Read(kDeleteAccounts, 3).size(), 3u);
}

// The list's last fetched row deleted while the fetch of the row after it fails: the delete is
// committed and told done, the row leaves the list, and the failed fetch stays with the cursor,
// told by the next read that needs it.
TEST_F(DeleteSqliteTest, ADeleteIsDoneWhenTheFetchOfTheNextRowFailsAfterItsCommit) {
    conntest::Library().setApi(&DeleteFaults::Api());
    DeleteSession session(m_config);
    COVSqlObj& prospects = session.Obj("Prospect");
    prospects.SetDefaultFetchSize(1);  // each row its own fetch
    ASSERT_EQ(prospects.Execute(0, 0, 0), 0) << conntest::AllText(prospects);
    COVRecord record;
    int added = 0;
    ASSERT_EQ(prospects.AddListRow(&record, added), 0);
    ASSERT_EQ(added, 1);
    const std::string first = Value(prospects, record, "Id");
    DeleteFaults::Arm("fetch", 1, true);
    EXPECT_EQ(prospects.DeleteRecord(&record, 1), 0) << conntest::AllText(prospects);
    EXPECT_TRUE(DeleteFaults::armed.empty()) << "the fault was not reached";
    DeleteFaults::armed.clear();
    EXPECT_EQ(session.Read(kDeleteAccounts, 3).size(), 3u);
    int index = -1;
    EXPECT_FALSE(prospects.m_pDataList->GetIdIndex(first, index));
    COVRecord next;
    EXPECT_NE(prospects.NextRecord(&next), 0) << "the failed fetch is told by the next read";
}

// Merging an account into its conflict duplicate with the same name: the survivor takes over
// conflict id 0, the merged account's children move to it and its groups choose a primary.
TEST_F(DeleteSqliteTest, AMergeIntoAConflictDuplicateTakesOverItsConflictId) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord survivor;
    ReadRow(accounts, survivor, "A4");
    ASSERT_EQ(accounts.MergeRecords(&survivor, {"A1"}), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read("SELECT ROW_ID, CONFLICT_ID, PR_CONTACT_ID, PR_TERR_ID FROM ORV.D_ACCOUNT ORDER BY ROW_ID", 4),
              (Table{{"A2", "0", "C3", ""}, {"A3", "0", "", ""}, {"A4", "0", "C1", "T1"}}));
    EXPECT_EQ(Value(accounts, survivor, "Conflict Id"), "0");
    EXPECT_EQ(session.Read(kContacts, 3),
              (Table{{"C1", "Ash", "A4"}, {"C2", "Bell", "A4"}, {"C3", "Ash", "A2"}, {"C4", "Dunn", "A2"}}));
    EXPECT_EQ(session.Read(kNotes, 2), (Table{{"N1", "A4"}}));
    EXPECT_EQ(session.Read(kDeleteTerritories, 4),
              (Table{{"R1", "A4", "T1", "Acme"}, {"R2", "A2", "T1", "Birch"}, {"R3", "A2", "T2", "Birch"}}));
}

// A copy of Acme: its contacts are copied with new ids onto the copy, which takes the copy of
// its primary contact; the copy is associated with the same territory and keeps the same
// primary territory. The groups are in the database before the copy itself is written.
TEST_F(DeleteSqliteTest, ACopyCopiesOneToManyRowsAndAssociatesTheSameChildren) {
    DeleteSession session(m_config);
    COVSqlId ids;
    ASSERT_EQ(ids.Create(session.NewObj("Id Generator")), 0) << conntest::AllText(ids);
    COVSqlObj& accounts = session.Obj("Account");
    accounts.m_pSqlId = &ids;
    COVRecord source;
    ReadRow(accounts, source, "A1");
    COVRecord copy;
    ASSERT_EQ(accounts.CopyRecord(&source, &copy, 0), 0) << conntest::AllText(accounts);
    const std::string id = Value(accounts, copy, "Id", 1);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(accounts.GetWriteState(), 2);
    EXPECT_EQ(Value(accounts, copy, "Name", 1), "Acme");
    EXPECT_EQ(Value(accounts, copy, "Region", 1), "North");

    const Table copied = session.Read("SELECT ROW_ID, LAST_NAME FROM ORV.D_CONTACT WHERE ACCOUNT_ID = '" + id +
                                          "' ORDER BY LAST_NAME",
                                      2);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0][1], "Ash");
    EXPECT_EQ(copied[1][1], "Bell");
    for (const auto& row : copied) EXPECT_TRUE(row[0] != "C1" && row[0] != "C2") << row[0];
    EXPECT_EQ(Value(accounts, copy, "Primary Contact Id", 1), copied[0][0]);
    EXPECT_EQ(session.Read("SELECT TERR_ID FROM ORV.D_ACCT_TERR WHERE ACCOUNT_ID = '" + id + "'", 1), (Table{{"T1"}}));
    EXPECT_EQ(Value(accounts, copy, "Primary Territory Id", 1), "T1");

    ASSERT_EQ(accounts.SetFieldValue("Name", "Acme Copy"), 0);
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read("SELECT NAME, PR_CONTACT_ID, PR_TERR_ID FROM ORV.D_ACCOUNT WHERE ROW_ID = '" + id + "'", 3),
              (Table{{"Acme Copy", copied[0][0], "T1"}}));
    EXPECT_EQ(session.Read("SELECT REGION FROM ORV.D_ACCOUNT_X WHERE PAR_ROW_ID = '" + id + "'", 1), (Table{{"North"}}));
    // The source's own rows are as they were.
    EXPECT_EQ(session.Read("SELECT ROW_ID FROM ORV.D_CONTACT WHERE ACCOUNT_ID = 'A1' ORDER BY ROW_ID", 1),
              (Table{{"C1"}, {"C2"}}));
}

// Removing an account from a territory that is its primary territory clears that primary first;
// associating an account without a primary territory makes the territory its primary, while an
// account that has one keeps it.
TEST_F(DeleteSqliteTest, ReversePrimariesFollowTheAssociations) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    ASSERT_EQ(accounts.SetLinkSpec("Territory/Account", "T1", nullptr, 0), 0) << conntest::AllText(accounts);
    COVRecord acme;
    ReadRow(accounts, acme, "A1");
    ASSERT_EQ(accounts.DeleteRecord(&acme, 1), 0) << conntest::AllText(accounts);
    const char* primaries = "SELECT ROW_ID, PR_TERR_ID FROM ORV.D_ACCOUNT WHERE ROW_ID IN ('A1', 'A2') ORDER BY ROW_ID";
    EXPECT_EQ(session.Read(primaries, 2), (Table{{"A1", ""}, {"A2", ""}}));
    EXPECT_EQ(session.Read(kDeleteTerritories, 4), (Table{{"R2", "A2", "T1", "Birch"}, {"R3", "A2", "T2", "Birch"}}));

    COVRecord birch;
    int moved = 0;
    ASSERT_EQ(accounts.PositionById("A2", &birch, moved, 0), 0) << conntest::AllText(accounts);
    ASSERT_EQ(accounts.SetReversePrimaries(&birch), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read(primaries, 2), (Table{{"A1", ""}, {"A2", "T1"}}));
    int found = 0;
    std::string status;
    ASSERT_EQ(accounts.GetMVGActiveStatus(&birch, "Territory", found, status), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(status, "T1");

    COVSqlObj& inHills = session.Obj("Account");
    ASSERT_EQ(inHills.SetLinkSpec("Territory/Account", "T2", nullptr, 0), 0);
    COVRecord birchInHills;
    ReadRow(inHills, birchInHills, "A2");
    ASSERT_EQ(inHills.SetReversePrimaries(&birchInHills), 0) << conntest::AllText(inHills);
    EXPECT_EQ(session.Read(primaries, 2), (Table{{"A1", ""}, {"A2", "T1"}}));
    EXPECT_EQ(inHills.GetWriteState(), 0);
}

// A row put into the list by its id, read with the object's own statement; an id without a row
// gives 27494 and changes nothing.
TEST_F(DeleteSqliteTest, PutRecordReadsOneRowIntoTheList) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    ASSERT_EQ(accounts.Execute(0, 0, 0), 0) << conntest::AllText(accounts);
    COVRecord record;
    ASSERT_EQ(accounts.PutRecord("A3", &record), 0) << conntest::AllText(accounts);
    EXPECT_EQ(Value(accounts, record, "Name"), "Cedar");
    int moved = 0;
    EXPECT_EQ(accounts.PositionById("A3", nullptr, moved, 0), 0);
    COVRecord none;
    EXPECT_EQ(accounts.PutRecord("ZZ-9", &none), OVMSG_ROWS_DIRECT_NOT_FOUND);
    EXPECT_EQ(none.GetNumFieldData(), 0);
}

// Associating Acme with the Hills territory inserts only its intersection row, with the copied
// account name, after a lock-only update of Acme's row; the association shows up in the group
// once committed, and a second one of the same account is refused.
TEST_F(DeleteSqliteTest, AnAddedAssociationIsWrittenAndShowsUpInTheGroup) {
    DeleteSession session(m_config);
    COVSqlId ids;
    ASSERT_EQ(ids.Create(session.NewObj("Id Generator")), 0) << conntest::AllText(ids);
    COVSqlObj& all = session.Obj("Account");
    COVRecord acme;
    ReadRow(all, acme, "A1");
    COVSqlObj& inHills = session.Obj("Account");
    inHills.m_pSqlId = &ids;
    ASSERT_EQ(inHills.SetLinkSpec("Territory/Account", "T2", nullptr, 0), 0) << conntest::AllText(inHills);
    ASSERT_EQ(inHills.Execute(0, 0, 0), 0) << conntest::AllText(inHills);
    // A second list of the territory's accounts, read before the association is written.
    COVSqlObj& alsoInHills = session.Obj("Account");
    alsoInHills.m_pSqlId = &ids;
    ASSERT_EQ(alsoInHills.SetLinkSpec("Territory/Account", "T2", nullptr, 0), 0);
    ASSERT_EQ(alsoInHills.Execute(0, 0, 0), 0) << conntest::AllText(alsoInHills);
    COVRecord association;
    ASSERT_EQ(inHills.AddAssociation(&association, &acme, 0, 1), 0) << conntest::AllText(inHills);
    EXPECT_EQ(inHills.GetWriteState(), 0);
    const Table rows = session.Read(
        "SELECT ACCOUNT_ID, TERR_ID, ACCOUNT_NAME, CREATED_BY FROM ORV.D_ACCT_TERR WHERE TERR_ID = 'T2' ORDER BY ACCOUNT_ID", 4);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "A1");
    EXPECT_EQ(rows[0][1], "T2");
    EXPECT_EQ(rows[0][2], "Acme");
    EXPECT_FALSE(rows[0][3].empty());
    // The account row itself is not written: only locked.
    EXPECT_EQ(session.Read("SELECT NAME, MODIFICATION_NUM FROM ORV.D_ACCOUNT WHERE ROW_ID = 'A1'", 2),
              (Table{{"Acme", "1"}}));
    ASSERT_EQ(inHills.Execute(0, 0, 0), 0) << conntest::AllText(inHills);
    EXPECT_TRUE(inHills.HasIdValue("A1"));
    COVRecord again;
    EXPECT_EQ(inHills.AddAssociation(&again, &acme, 0, 1), 27313);
    // The other list does not show it yet: the database's unique key refuses it the same way.
    COVRecord late;
    EXPECT_EQ(alsoInHills.AddAssociation(&late, &acme, 0, 1), 27313) << conntest::AllText(alsoInHills);
    EXPECT_EQ(alsoInHills.GetWriteState(), 0);
    EXPECT_FALSE(alsoInHills.HasIdValue("A1"));
    EXPECT_EQ(session.Read(kDeleteTerritories, 4).size(), 4u);
}

// An association whose write fails at any step leaves no intersection row and no list row.
TEST_F(DeleteSqliteTest, AFaultWhileAssociatingLeavesNoAssociation) {
    struct Case { const char* call; int nth; };
    const Case cases[] = {{"prepare", 1}, {"execute", 1}, {"execute", 2}, {"commit", 1}};
    conntest::Library().setApi(&DeleteFaults::Api());
    DeleteSession session(m_config);
    COVSqlId ids;
    ASSERT_EQ(ids.Create(session.NewObj("Id Generator")), 0) << conntest::AllText(ids);
    const Table before = session.Read(kDeleteTerritories, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        COVSqlObj& all = session.Obj("Account");
        COVRecord acme;
        ReadRow(all, acme, "A1");
        COVSqlObj& inHills = session.Obj("Account");
        inHills.m_pSqlId = &ids;
        ASSERT_EQ(inHills.SetLinkSpec("Territory/Account", "T2", nullptr, 0), 0);
        ASSERT_EQ(inHills.Execute(0, 0, 0), 0) << conntest::AllText(inHills);
        DeleteFaults::armed = c.call;
        DeleteFaults::nth = c.nth;
        DeleteFaults::count = 0;
        COVRecord association;
        EXPECT_NE(inHills.AddAssociation(&association, &acme, 0, 1), 0);
        EXPECT_TRUE(DeleteFaults::armed.empty()) << "the fault was not reached";
        DeleteFaults::armed.clear();
        EXPECT_EQ(session.Read(kDeleteTerritories, 4), before);
        EXPECT_EQ(inHills.GetWriteState(), 0);
        EXPECT_FALSE(inHills.HasIdValue("A1"));
    }
}

// Merging while changes are being collected is refused and changes nothing.
TEST_F(DeleteSqliteTest, AMergeIsRefusedWhileChangesAreCollected) {
    DeleteSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord survivor;
    ReadRow(accounts, survivor, "A1");
    accounts.m_bCachedUpdates = 1;
    EXPECT_EQ(accounts.MergeRecords(&survivor, {"A2"}), 27327);
    accounts.m_bCachedUpdates = 0;
    EXPECT_EQ(session.Read(kDeleteAccounts, 3).size(), 4u);
}

}  // namespace
