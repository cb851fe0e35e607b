// New records made in links and groups, through the connector on a real SQLite file: a new
// territory of an account has its intersection row committed before the territory itself is
// written, with its primaries pointing back at the account; a new billing address of the group
// takes the group's type; the primary flag chooses the group's primary; a primary id carries
// into its primary join; an amount is set with its record's currency and exchange date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/test_locale.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/file_session.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/row_id.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_stmt.h"

namespace {

using conntest::Table;

// The "new_records" repository's tables: Acme in the Coast territory, with two billing
// addresses and a shipping one; Birch in no territory.
std::string MakeNewRecordDatabaseIn(const std::string& folder) {
    const std::string sys = conntest::kSystemColumns;
    const std::vector<std::string> statements = {
        "CREATE TABLE ORV.N_ACCOUNT (" + sys + ", NAME VARCHAR(50), PR_TERR_ID VARCHAR(15), PR_ADDR_ID VARCHAR(15),"
        " PR_SHIP_ADDR_ID VARCHAR(15))",
        "CREATE TABLE ORV.N_TERRITORY (" + sys + ", NAME VARCHAR(50), PR_ACCOUNT_ID VARCHAR(15), PR_PROSPECT_ID VARCHAR(15),"
        " PR_ACCT_ADDR_ID VARCHAR(15))",
        "CREATE TABLE ORV.N_ACCT_TERR (" + sys + ", ACCOUNT_ID VARCHAR(15), TERR_ID VARCHAR(15), ROLE VARCHAR(30))",
        "CREATE UNIQUE INDEX ORV.N_ACCT_TERR_U1 ON N_ACCT_TERR (TERR_ID, ACCOUNT_ID)",
        "CREATE TABLE ORV.N_ADDRESS (" + sys + ", ACCOUNT_ID VARCHAR(15), CITY VARCHAR(30), ADDR_TYPE VARCHAR(30))",
        "CREATE TABLE ORV.N_DEAL (" + sys + ", AMOUNT NUMERIC, CURCY_CD VARCHAR(15), EXCH_DT TEXT, FEE NUMERIC)",
        "CREATE TABLE ORV.W_ROW_ID (" + sys +
            ", CORP_PREFIX VARCHAR(15), NEXT_PREFIX VARCHAR(15), NEXT_SUFFIX VARCHAR(15), NEXT_FILE_SUFFIX VARCHAR(15))",
        // Acme's primary shipping address is a billing address: missing from its shipping group.
        "INSERT INTO ORV.N_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, PR_TERR_ID, PR_ADDR_ID, PR_SHIP_ADDR_ID)"
        " VALUES ('A1', 1, 'Acme', 'T1', 'D1', 'D1')",
        "INSERT INTO ORV.N_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('A2', 1, 'Birch')",
        // In no territory: Cove's primary is a territory that exists, Dune's one that does not.
        "INSERT INTO ORV.N_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, PR_TERR_ID) VALUES ('A3', 1, 'Cove', 'T2')",
        "INSERT INTO ORV.N_ACCOUNT (ROW_ID, MODIFICATION_NUM, NAME, PR_TERR_ID) VALUES ('A4', 1, 'Dune', 'T9')",
        "INSERT INTO ORV.N_TERRITORY (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('T1', 0, 'Coast')",
        "INSERT INTO ORV.N_TERRITORY (ROW_ID, MODIFICATION_NUM, NAME) VALUES ('T2', 0, 'Hills')",
        "INSERT INTO ORV.N_ACCT_TERR (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, TERR_ID) VALUES ('R1', 0, 'A1', 'T1')",
        "INSERT INTO ORV.N_ADDRESS (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, CITY, ADDR_TYPE) VALUES ('D1', 0, 'A1', 'York', 'Billing')",
        "INSERT INTO ORV.N_ADDRESS (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, CITY, ADDR_TYPE) VALUES ('D2', 0, 'A1', 'Leeds', 'Billing')",
        "INSERT INTO ORV.N_ADDRESS (ROW_ID, MODIFICATION_NUM, ACCOUNT_ID, CITY, ADDR_TYPE) VALUES ('D3', 0, 'A1', 'Hull', 'Shipping')",
        "INSERT INTO ORV.N_DEAL (ROW_ID, MODIFICATION_NUM, AMOUNT, CURCY_CD, EXCH_DT) VALUES ('E1', 0, 5, 'USD', 'soon')",
        "INSERT INTO ORV.W_ROW_ID (ROW_ID, MODIFICATION_NUM, CORP_PREFIX, NEXT_SUFFIX) VALUES ('0-1', 0, '9', '100')",
    };
    return conntest::MakeDatabaseFile(folder, "new_records.db", statements);
}

// A session on the "new_records" repository, with a row-id generator on its counter row.
class NewRecordSession : public conntest::FileSession {
public:
    explicit NewRecordSession(const std::string& configFile) : FileSession(configFile, "new_records") {
        EXPECT_EQ(m_ids.Create(NewObj("Id Generator")), 0) << conntest::AllText(m_ids);
    }
    // An object of the business component that takes new ids from the generator.
    COVSqlObj& Creating(const std::string& busComp) {
        COVSqlObj& obj = Obj(busComp);
        obj.m_pSqlId = &m_ids;
        return obj;
    }

private:
    COVSqlId m_ids;
};

using conntest::ReadRow;
std::string Value(COVSqlObj& obj, COVRecord& record, const std::string& field, int newValue = 0) {
    return conntest::RecordValue(obj, record, field, newValue);
}

class NewRecordSqliteTest : public conntest::FileTest {
protected:
    std::string MakeDatabase(const std::string& folder) override { return ::MakeNewRecordDatabaseIn(folder); }

    // The account of id, being edited, and the child object of one of its groups, queried.
    static COVSqlObj* EditWithGroup(COVSqlObj& accounts, COVRecord& account, const std::string& id,
                                    const std::string& group) {
        ReadRow(accounts, account, id);
        EXPECT_EQ(accounts.UpdateRecord(&account), 0) << conntest::AllText(accounts);
        COVSqlObj* child = nullptr;
        EXPECT_EQ(accounts.GetMvgSqlObj(group, child, 0), 0) << conntest::AllText(accounts);
        if (child) {
            EXPECT_EQ(child->ValidateMvgState(), 0) << conntest::AllText(*child);
        }
        return child;
    }
};

constexpr const char* kInterRows = "SELECT ACCOUNT_ID, TERR_ID, CREATED_BY FROM ORV.N_ACCT_TERR ORDER BY ROW_ID";
constexpr const char* kNewRecordTerritories =
    "SELECT ROW_ID, NAME, PR_ACCOUNT_ID, PR_PROSPECT_ID FROM ORV.N_TERRITORY ORDER BY ROW_ID";

// A territory made in Acme's group has its intersection row in the database at once, before
// its own row; it points back at Acme as its primary account and, through the same table, as
// its primary prospect. Written, it adds its own row and leaves the intersection row alone;
// undone before that, it takes its intersection row away again.
TEST_F(NewRecordSqliteTest, ANewRecordInAnIntersectionLinkCommitsItsIntersectionRowAtOnce) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Creating("Account");
    COVRecord acme;
    COVSqlObj* territories = EditWithGroup(accounts, acme, "A1", "Territory");
    ASSERT_NE(territories, nullptr);

    COVRecord dales;
    ASSERT_EQ(territories->NewRecord(&dales, 0, nullptr), 0) << conntest::AllText(*territories);
    const std::string id = Value(*territories, dales, "Id", 1);
    EXPECT_EQ(id, "9-100");
    EXPECT_EQ(session.Read(kInterRows, 3),
              (Table{{"A1", id, conntest::kFileUser}, {"A1", "T1", ""}}));
    EXPECT_EQ(session.Read(kNewRecordTerritories, 4).size(), 2u) << "the territory's own row waits for its write";
    EXPECT_EQ(territories->GetWriteState(), 2);
    EXPECT_EQ(territories->GetInsertMode(), 2);
    EXPECT_EQ(Value(*territories, dales, "Primary Account Id", 1), "A1");
    EXPECT_EQ(Value(*territories, dales, "Primary Prospect Id", 1), "A1");
    int found = 0;
    std::string status;
    ASSERT_EQ(territories->GetMVGActiveStatus(&dales, "Prospect", found, status), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(status, "A1");

    ASSERT_EQ(territories->SetFieldValue("Name", "Dales"), 0);
    ASSERT_EQ(territories->WriteRecord(nullptr, 1), 0) << conntest::AllText(*territories);
    EXPECT_EQ(territories->GetWriteState(), 0);
    EXPECT_EQ(session.Read(kNewRecordTerritories, 4), (Table{{"9-100", "Dales", "A1", "A1"},
                                                    {"T1", "Coast", "", ""},
                                                    {"T2", "Hills", "", ""}}));
    EXPECT_EQ(session.Read(kInterRows, 3).size(), 2u);

    COVRecord fells;
    ASSERT_EQ(territories->NewRecord(&fells, 0, nullptr), 0) << conntest::AllText(*territories);
    EXPECT_EQ(session.Read(kInterRows, 3).size(), 3u);
    ASSERT_EQ(territories->UndoRecord(), 0) << conntest::AllText(*territories);
    EXPECT_EQ(session.Read(kInterRows, 3).size(), 2u);
    EXPECT_EQ(session.Read(kNewRecordTerritories, 4).size(), 3u);
    EXPECT_EQ(territories->GetWriteState(), 0);
}

// Birch has no primary territory: its first territory, made in its group, becomes its primary,
// through its primary join as well; written, Birch's row names it. Made while Birch is not
// edited, the territory cannot become the primary: it fails and its intersection row, already
// committed, is taken away again.
TEST_F(NewRecordSqliteTest, ANewRecordBecomesThePrimaryOfAParentWithoutOne) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Creating("Account");
    COVMVLinkDef* link = nullptr;
    ASSERT_EQ(accounts.GetMVLinkDef("Territory", link), 0);
    COVRecord birch;
    COVSqlObj* territories = EditWithGroup(accounts, birch, "A2", "Territory");
    ASSERT_NE(territories, nullptr);
    ASSERT_EQ(accounts.UndoRecord(), 0);
    COVRecord refused;
    EXPECT_EQ(territories->NewRecord(&refused, 0, nullptr), 27468);
    EXPECT_EQ(territories->GetWriteState(), 0);
    EXPECT_EQ(territories->GetInsertMode(), 0);
    EXPECT_EQ(session.Read(kInterRows, 3).size(), 1u);
    EXPECT_FALSE(territories->HasIdValue(Value(*territories, refused, "Id", 1)));

    ReadRow(accounts, birch, "A2");
    ASSERT_EQ(accounts.UpdateRecord(&birch), 0);
    ASSERT_EQ(territories->ValidateMvgState(), 0);
    COVRecord moor;
    ASSERT_EQ(territories->NewRecord(&moor, 0, nullptr), 0) << conntest::AllText(*territories);
    const std::string id = Value(*territories, moor, "Id", 1);
    EXPECT_EQ(Value(accounts, birch, "Primary Territory Id", 1), id);
    EXPECT_EQ(Value(accounts, birch, link->m_primaryJoinAlias + ".Id", 1), id);
    ASSERT_EQ(territories->SetFieldValue("Name", "Moor"), 0);
    ASSERT_EQ(territories->WriteRecord(nullptr, 1), 0) << conntest::AllText(*territories);
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read("SELECT PR_TERR_ID FROM ORV.N_ACCOUNT WHERE ROW_ID = 'A2'", 1), (Table{{id}}));
    EXPECT_EQ(session.Read("SELECT ACCOUNT_ID FROM ORV.N_ACCT_TERR WHERE TERR_ID = '" + id + "'", 1), (Table{{"A2"}}));
}

// A territory made in Acme's group, or an existing one associated with Acme, takes Acme as its
// primary account and, for its group of its primary account's addresses, Acme's own primary
// address: a value of Acme's groups, which no rule on Acme's table or id gives.
TEST_F(NewRecordSqliteTest, AGroupFollowingTheNewPrimaryParentTakesTheParentsPrimary) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Creating("Account");
    COVRecord acme;
    COVSqlObj* territories = EditWithGroup(accounts, acme, "A1", "Territory");
    ASSERT_NE(territories, nullptr);
    COVRecord dales;
    ASSERT_EQ(territories->NewRecord(&dales, 0, nullptr), 0) << conntest::AllText(*territories);
    EXPECT_EQ(Value(*territories, dales, "Primary Account Id", 1), "A1");
    EXPECT_EQ(Value(*territories, dales, "Primary Account Address Id", 1), "D1");
    int found = 0;
    std::string status;
    ASSERT_EQ(territories->GetMVGActiveStatus(&dales, "Account Address", found, status), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(status, "D1");
    ASSERT_EQ(territories->UndoRecord(), 0) << conntest::AllText(*territories);

    COVSqlObj& all = session.Obj("Territory");
    COVRecord hills;
    ReadRow(all, hills, "T2");
    COVRecord association;
    ASSERT_EQ(territories->AddAssociation(&association, &hills, 0, 1), 0) << conntest::AllText(*territories);
    EXPECT_EQ(session.Read("SELECT PR_ACCOUNT_ID, PR_ACCT_ADDR_ID FROM ORV.N_TERRITORY WHERE ROW_ID = 'T2'", 2),
              (Table{{"A1", "D1"}}));
}

// A group read through a primary join keeps a primary whose row the join still finds, even one
// outside the group, and chooses the new record when the join finds no row.
TEST_F(NewRecordSqliteTest, APrimaryJoinDecidesWhetherTheGroupChoosesANewPrimary) {
    struct Case { const char* account; bool kept; };
    const Case cases[] = {{"A3", true}, {"A4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        NewRecordSession session(m_config);
        COVSqlObj& accounts = session.Creating("Account");
        COVRecord account;
        COVSqlObj* territories = EditWithGroup(accounts, account, c.account, "Territory");
        ASSERT_NE(territories, nullptr);
        const std::string before = Value(accounts, account, "Primary Territory Id", 1);
        COVRecord made;
        ASSERT_EQ(territories->NewRecord(&made, 0, nullptr), 0) << conntest::AllText(*territories);
        const std::string id = Value(*territories, made, "Id", 1);
        EXPECT_EQ(Value(accounts, account, "Primary Territory Id", 1), c.kept ? before : id);
        ASSERT_EQ(territories->UndoRecord(), 0) << conntest::AllText(*territories);
    }
}

// Acme's sales territories are the intersection rows of the sales role. Associating Hills with
// Acme there writes the role on its intersection row, and the group then shows Hills but not
// Coast, whose row has no role; an association by id into a caller's batch, as a copy makes
// it, writes the role as well.
TEST_F(NewRecordSqliteTest, AnAssociationInATypedGroupWritesTheTypeOnItsIntersectionRow) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Creating("Account");
    COVRecord acme;
    COVSqlObj* sales = EditWithGroup(accounts, acme, "A1", "Sales Territory");
    ASSERT_NE(sales, nullptr);
    EXPECT_FALSE(sales->HasIdValue("T1"));
    COVSqlObj& all = session.Obj("Territory");
    COVRecord hills;
    ReadRow(all, hills, "T2");
    COVRecord association;
    ASSERT_EQ(sales->AddAssociation(&association, &hills, 0, 1), 0) << conntest::AllText(*sales);
    constexpr const char* kRoles = "SELECT ACCOUNT_ID, TERR_ID, ROLE FROM ORV.N_ACCT_TERR ORDER BY ACCOUNT_ID, TERR_ID";
    EXPECT_EQ(session.Read(kRoles, 3), (Table{{"A1", "T1", ""}, {"A1", "T2", "Sales"}}));
    sales->m_strMvgParentValue.clear();
    ASSERT_EQ(sales->ValidateMvgState(), 0) << conntest::AllText(*sales);
    EXPECT_TRUE(sales->HasIdValue("T2"));
    EXPECT_FALSE(sales->HasIdValue("T1"));
    ASSERT_EQ(accounts.UndoRecord(), 0);

    COVSqlObj& others = session.Creating("Account");
    COVRecord birch;
    COVSqlObj* birchSales = EditWithGroup(others, birch, "A2", "Sales Territory");
    ASSERT_NE(birchSales, nullptr);
    COVRecord scratch;
    COVSqlStmtArray batch;
    // A value for the territory's own field on the intersection row's account column, as a
    // copy hands over from the row it copies, does not take the link's place.
    ASSERT_EQ(birchSales->AddAssociationId(&scratch, "T1", {{"Row Account Id", "A1"}}, &batch), 0)
        << conntest::AllText(*birchSales);
    COVSqlStmt* insert = nullptr;
    ASSERT_EQ(batch.EnumSqlStmts(1, insert), 1);
    size_t named = 0;
    for (size_t at = insert->m_strSql.find("ACCOUNT_ID"); at != std::string::npos;
         at = insert->m_strSql.find("ACCOUNT_ID", at + 1))
        ++named;
    EXPECT_EQ(named, 1u) << insert->m_strSql;
    ASSERT_EQ(birchSales->WriteRecordArray(batch), 0) << conntest::AllText(*birchSales);
    ASSERT_EQ(birchSales->DoFinishWriteRecord(0), 0);
    EXPECT_EQ(session.Read(kRoles, 3), (Table{{"A1", "T1", ""}, {"A1", "T2", "Sales"}, {"A2", "T1", "Sales"}}));
}

// A new account's shipping group, whose primary its pre-default gives, is known to be active
// for it; the other groups are not, their primaries being empty and their sources its own id.
TEST_F(NewRecordSqliteTest, APreDefaultedPrimaryMakesItsGroupActiveForTheNewRecord) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Creating("Account");
    ASSERT_EQ(accounts.Execute(0, 0, 0), 0) << conntest::AllText(accounts);
    COVRecord fresh;
    ASSERT_EQ(accounts.NewRecord(&fresh, 0, nullptr), 0) << conntest::AllText(accounts);
    EXPECT_EQ(Value(accounts, fresh, "Primary Shipping Address Id", 1), "D3");
    struct Case { const char* group; int active; };
    const Case cases[] = {{"Shipping Address", 1}, {"Billing Address", 0}, {"Territory", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        int found = -1;
        std::string status;
        ASSERT_EQ(accounts.GetMVGActiveStatus(&fresh, c.group, found, status), 0);
        EXPECT_EQ(found, c.active);
        EXPECT_EQ(status, "");
    }
    ASSERT_EQ(accounts.UndoRecord(), 0);
}

// A new address of Acme's billing group is a billing address; one made outside the group has no
// type. The group chooses its primary only when asked, so Acme keeps its primary address.
TEST_F(NewRecordSqliteTest, ANewRecordOfATypedGroupTakesTheGroupsType) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Creating("Account");
    COVRecord acme;
    COVSqlObj* billing = EditWithGroup(accounts, acme, "A1", "Billing Address");
    ASSERT_NE(billing, nullptr);
    COVRecord address;
    ASSERT_EQ(billing->NewRecord(&address, 0, nullptr), 0) << conntest::AllText(*billing);
    EXPECT_EQ(Value(*billing, address, "Type", 1), "Billing");
    EXPECT_EQ(Value(*billing, address, "Account Id", 1), "A1");
    ASSERT_EQ(billing->SetFieldValue("City", "Selby"), 0);
    ASSERT_EQ(billing->WriteRecord(nullptr, 1), 0) << conntest::AllText(*billing);
    const std::string id = Value(*billing, address, "Id");
    EXPECT_EQ(session.Read("SELECT ACCOUNT_ID, CITY, ADDR_TYPE FROM ORV.N_ADDRESS WHERE ROW_ID = '" + id + "'", 3),
              (Table{{"A1", "Selby", "Billing"}}));
    EXPECT_EQ(Value(accounts, acme, "Primary Address Id", 1), "D1");

    COVSqlObj& addresses = session.Creating("Address");
    ASSERT_EQ(addresses.Execute(0, 0, 0), 0) << conntest::AllText(addresses);
    COVRecord loose;
    ASSERT_EQ(addresses.NewRecord(&loose, 0, nullptr), 0) << conntest::AllText(addresses);
    EXPECT_EQ(Value(addresses, loose, "Type", 1), "");
    ASSERT_EQ(addresses.UndoRecord(), 0);
}

// The primary flag set to "Y" on a group's record makes it the parent's primary, even in a group
// that never chooses its primary itself; any other value changes nothing. Without the parent
// being edited the primary cannot change.
TEST_F(NewRecordSqliteTest, ThePrimaryFlagMakesTheRecordItsParentsPrimary) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord acme;
    COVSqlObj* billing = EditWithGroup(accounts, acme, "A1", "Billing Address");
    ASSERT_NE(billing, nullptr);
    COVRecord leeds;
    int moved = 0;
    ASSERT_EQ(billing->PositionById("D2", &leeds, moved, 0), 0) << conntest::AllText(*billing);
    struct Case { const char* flag; const char* primary; };
    const Case cases[] = {{"N", "D1"}, {"", "D1"}, {"y", "D1"}, {"Y", "D2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        ASSERT_EQ(billing->UpdateRecord(&leeds), 0) << conntest::AllText(*billing);
        ASSERT_EQ(billing->SetFieldValue("QRX Primary Field", c.flag), 0) << conntest::AllText(*billing);
        EXPECT_EQ(Value(accounts, acme, "Primary Address Id", 1), c.primary);
        ASSERT_EQ(billing->UndoRecord(), 0);
    }
    int found = 0;
    std::string status;
    ASSERT_EQ(accounts.GetMVGActiveStatus(&acme, "Billing Address", found, status), 0);
    EXPECT_EQ(status, "D2");
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read("SELECT PR_ADDR_ID FROM ORV.N_ACCOUNT WHERE ROW_ID = 'A1'", 1), (Table{{"D2"}}));

    // Acme is no longer edited: its primary stays as it is.
    ASSERT_EQ(billing->UpdateRecord(&leeds), 0);
    EXPECT_EQ(billing->SetFieldValue("QRX Primary Field", "Y"), 27468);
    ASSERT_EQ(billing->UndoRecord(), 0);
    EXPECT_EQ(session.Read("SELECT PR_ADDR_ID FROM ORV.N_ACCOUNT WHERE ROW_ID = 'A1'", 1), (Table{{"D2"}}));
}

// Acme's primary territory shows through the primary join. A new primary id goes into the
// join's id as well (the no-match marker does not); once written and read again, the group's
// value is the new primary's.
TEST_F(NewRecordSqliteTest, APrimaryIdIsCarriedIntoItsPrimaryJoin) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVMVLinkDef* link = nullptr;
    ASSERT_EQ(accounts.GetMVLinkDef("Territory", link), 0);
    ASSERT_FALSE(link->m_primaryJoinAlias.empty());
    const std::string joinId = link->m_primaryJoinAlias + ".Id";
    COVRecord acme;
    ReadRow(accounts, acme, "A1");
    std::string shown;
    ASSERT_EQ(accounts.FieldValue(&acme, "Territory Name", shown), 0) << conntest::AllText(accounts);
    EXPECT_EQ(shown, "Coast");
    EXPECT_EQ(Value(accounts, acme, joinId), "T1");

    ASSERT_EQ(accounts.UpdateRecord(&acme), 0);
    ASSERT_EQ(accounts.SetFieldValue("Primary Territory Id", "T2"), 0) << conntest::AllText(accounts);
    EXPECT_EQ(Value(accounts, acme, joinId, 1), "T2");
    const std::string marker = accounts.GetLocalString(OVSTR_ROWS_PRIMARY_UNSET);
    ASSERT_EQ(accounts.SetFieldValue("Primary Territory Id", marker), 0);
    EXPECT_EQ(Value(accounts, acme, "Primary Territory Id", 1), marker);
    EXPECT_EQ(Value(accounts, acme, joinId, 1), "T2") << "the marker names no row to join";
    ASSERT_EQ(accounts.SetFieldValue("Primary Territory Id", "T2"), 0);
    ASSERT_EQ(accounts.WriteRecord(nullptr, 1), 0) << conntest::AllText(accounts);
    EXPECT_EQ(session.Read("SELECT PR_TERR_ID FROM ORV.N_ACCOUNT WHERE ROW_ID = 'A1'", 1), (Table{{"T2"}}));

    COVRecord again;
    ReadRow(accounts, again, "A1");
    ASSERT_EQ(accounts.FieldValue(&again, "Territory Name", shown), 0) << conntest::AllText(accounts);
    EXPECT_EQ(shown, "Hills");
}

// Acme's primary shipping address is missing from its group. Read while Acme is edited, the
// group's value is its first row and the primary is left to the edit; read by an object that
// edits nothing, the reading repairs the primary and writes it.
TEST_F(NewRecordSqliteTest, AMissingPrimaryIsRepairedOnlyWhenNoRecordIsEdited) {
    NewRecordSession session(m_config);
    COVSqlObj& accounts = session.Obj("Account");
    COVRecord acme;
    ReadRow(accounts, acme, "A1");
    const char* primary = "SELECT PR_SHIP_ADDR_ID, MODIFICATION_NUM FROM ORV.N_ACCOUNT WHERE ROW_ID = 'A1'";
    ASSERT_EQ(accounts.UpdateRecord(&acme), 0);
    std::string city;
    ASSERT_EQ(accounts.FieldValue(&acme, "Shipping City", city), 0) << conntest::AllText(accounts);
    EXPECT_EQ(city, "Hull");
    EXPECT_EQ(accounts.GetWriteState(), 3);
    EXPECT_EQ(session.Read(primary, 2), (Table{{"D1", "1"}}));
    ASSERT_EQ(accounts.UndoRecord(), 0);

    // Acme is the cancelled edit's redo record there: another object reads it.
    COVSqlObj& reader = session.Obj("Account");
    COVRecord read;
    ReadRow(reader, read, "A1");
    ASSERT_EQ(reader.FieldValue(&read, "Shipping City", city), 0) << conntest::AllText(reader);
    EXPECT_EQ(city, "Hull");
    EXPECT_EQ(reader.GetWriteState(), 0);
    EXPECT_EQ(session.Read(primary, 2), (Table{{"D3", "2"}}));
}

// An amount takes the currency its record names (two places for USD) and is set whatever the
// exchange date, which only its conversions use; an exchange-date field the component does not
// have is passed over; an exchange date that is no date refuses the amount, which stays as it was.
TEST_F(NewRecordSqliteTest, AnAmountIsSetWithItsRecordsCurrencyAndExchangeDate) {
    NewRecordSession session(m_config);
    COVTestLocale locale;
    COVLocale* const sessionLocale = g_pLocale;
    g_pLocale = &locale;
    struct Restore {
        COVLocale* locale;
        ~Restore() { g_pLocale = locale; }
    } restore{sessionLocale};
    COVSqlObj& deals = session.Obj("Deal");
    ASSERT_EQ(deals.Execute(0, 0, 0), 0) << conntest::AllText(deals);
    struct Case { const char* field; const char* date; const char* want; };
    const Case cases[] = {
        {"Amount", "", "12.35"},
        {"Amount", "03/01/2026", "12.35"},
        {"Fee", "03/01/2026", "12.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.date);
        COVRecord record;
        ASSERT_EQ(deals.NewRecord(&record, 0, "1-E"), 0) << conntest::AllText(deals);
        ASSERT_EQ(deals.SetFieldValue("Currency Code", "USD"), 0);
        ASSERT_EQ(deals.SetFieldValue("Exchange Date", c.date), 0) << conntest::AllText(deals);
        ASSERT_EQ(deals.SetFieldValue(c.field, "12.345678"), 0) << conntest::AllText(deals);
        EXPECT_EQ(Value(deals, record, c.field, 1), c.want);
        ASSERT_EQ(deals.UndoRecord(), 0);
    }

    COVRecord stored;
    ReadRow(deals, stored, "E1");
    ASSERT_EQ(Value(deals, stored, "Exchange Date"), "soon");
    ASSERT_EQ(deals.UpdateRecord(&stored), 0);
    EXPECT_NE(deals.SetFieldValue("Amount", "7"), 0);
    EXPECT_EQ(Value(deals, stored, "Amount", 1), "5");
    EXPECT_EQ(deals.SetFieldValue("Fee", "7"), 0) << "the fee reads no exchange date";
    ASSERT_EQ(deals.UndoRecord(), 0);
}

}  // namespace

namespace {

// A condition on a typed group's field is a sub-query over that group's rows only: Acme's Hull
// address is a shipping address, so no account has a billing address in Hull. In memory EXISTS
// walks the same group and agrees.
TEST_F(NewRecordSqliteTest, ASubQueryOverATypedGroupSeesOnlyItsType) {
    NewRecordSession session(m_config);
    struct Case { const char* search; std::vector<std::string> names; };
    const Case cases[] = {
        {"EXISTS ([Billing City] = \"Hull\")", {}},
        {"EXISTS ([Billing City] = \"Leeds\")", {"Acme"}},
        {"EXISTS ([Shipping City] = \"Hull\")", {"Acme"}},
        {"EXISTS ([Shipping City] = \"York\")", {}},
    };
    auto selected = [&](const std::string& search) {
        COVSqlObj& accounts = session.Obj("Account");
        std::vector<std::string> names;
        EXPECT_EQ(accounts.SetSearchSpec(search), 0) << conntest::AllText(accounts);
        EXPECT_EQ(accounts.Execute(0, 0, 0), 0) << conntest::AllText(accounts);
        COVRecord record;
        for (uint16_t status = accounts.Home(&record); status == 0; status = accounts.NextRecord(&record))
            names.push_back(Value(accounts, record, "Name"));
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(selected(c.search), c.names);
        // Or'ed with what only memory can evaluate, the whole text is the row filter's.
        EXPECT_EQ(selected(std::string("(") + c.search + ") OR IIf([Name] = \"\", \"Y\", \"N\") = \"Y\""), c.names);
    }
}

}  // namespace
