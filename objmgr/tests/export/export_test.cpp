// The report export on a copy of the sample database: the sample's reports written through
// unixODBC and its SQLite driver into a report database of the test's own folder (odbcinst.ini
// and odbc.ini written by the tests), through a driver manager that passes the calls on and fails
// the ones a test chooses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/report_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/dir_mgr.h"
#include "objmgr/export/export.h"
#include "objmgr/model/model.h"
#include "objmgr/tests/export_probe.h"
#include "objmgr/tests/report_odbc.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

// Runs report exports end to end and reads the result back from the report database with SQL, so
// tables, columns and rows are checked as they were stored. SetUp puts the counting driver manager
// into the model's export state; Export() then builds a new business object with its components,
// runs the export on the main one and leaves that one in m_main, where a test finds the messages.
// The configuration, the report definitions and the export state outlive a single Export() call,
// and the tests of held connections, refused rows and cancelling rely on that. One test goes a
// level lower and drives the exporter's statement steps itself through omtest::TestExport.
constexpr const char* kDsn = omtest::kReportDsn;

// Fixture of the export tests. What the tests use of m_odbc is copied or moved into members of its
// own at SetUp, so a test body needs no knowledge of how the ODBC environment was made.
class ExportTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        // A failed ASSERT in a called function leaves only that function, so SetUp has to ask for
        // it before it goes on with a half-made model; the same holds after m_odbc.SetUp().
        if (HasFatalFailure()) return;
        m_odbc.SetUp();
        if (HasFatalFailure()) return;
        m_odbcDir = m_odbc.dir;
        m_reportDb = m_odbc.reportDb;
        m_failCall = m_odbc.failCall;
        m_calls = m_odbc.calls;
        // The library handle changes its owner here: m_odbc.shim is empty afterwards, and whoever
        // needs an entry of the shim goes through m_shim.
        m_shim = std::move(m_odbc.shim);
        // An export to a data source that the configuration does not name is refused with 27220,
        // so this line is a precondition of nearly every test below.
        m_config->m_reportsOdbcDataSource = kDsn;
        // Without the hold flag an export lets go of its connection at its end, which gives the
        // tests a known start; those about held connections set the flag themselves.
        m_config->m_bHoldExportOdbcConnection = 0;
        // The model's driver manager is the shim; the library itself stays loaded by the test.
        m_model->GetExportState().m_pLibrary = omtest::ReportOdbc::DriverManager();
    }
    void TearDown() override {
        // Held connections go first, while the model, its driver manager and the ODBC settings are
        // still in place. The model is tested because TearDown also runs after a SetUp that
        // stopped early.
        if (m_model) m_model->GetExportState().m_dataSources.clear();
        SampleTest::TearDown();
        // The ODBC environment was set up after the sample, but it goes last, since the model torn
        // down by the base class may still use the driver manager.
        m_odbc.TearDown();
    }

    // A failed lookup is only recorded here and gives null, so callers assert on the pointer.
    // Tests that change the definition they get put the change back at their end.
    COVReportDef* Report(const char* name) {
        COVReportDef* def = nullptr;
        EXPECT_EQ(m_model->GetReport(name, def), 0) << storetest::FirstMessage(*m_model);
        return def;
    }

    // Exports the report on a new business object of its own, after prepare had the main
    // component; the status.
    uint16_t Export(COVReportDef* report, const char* recordId = "", int requery = 0,
                    const std::function<void(COVBusComp*)>& prepare = {}) {
        COVBusObj* bo = BusObj(report->m_busObj.c_str());
        // 0xFFFF is a status no test expects, so a missing business object shows up as a failed
        // comparison.
        if (!bo) return 0xFFFF;
        // Set anew by each call: after an export, m_main holds the messages of that export and not
        // those of an earlier one.
        m_main = BusComp(bo, report->m_busComp.c_str());
        COVSubReportBusComps subs;
        // The sub-report components come from the same business object as the main one and are
        // handed over by component name.
        for (auto& sub : report->m_subReports) subs[sub->m_busComp] = BusComp(bo, sub->m_busComp.c_str());
        // Runs when the components exist but nothing is exported yet, so it can set a search or
        // move the main component to a record. The default is an empty function, which tests
        // false.
        if (prepare) prepare(m_main);
        return m_main->ExportReportData(recordId, report, requery, &subs);
    }
    // Gives the number of the first message, or 0 when the object has none, because number is left
    // at its start value then.
    uint16_t FirstNumberOf(COVObjectBase& object) {
        uint16_t number = 0;
        std::string text;
        int more = 0;
        object.GetErrorMsg(0, number, text, more);
        return number;
    }
    // More accounts in the sample database, named "Extra nn".
    void AddAccounts(int count) {
        // Collects the rows for one INSERT; a count of 2 gives ('0-XAC1', 'Extra 01'),('0-XAC2',
        // 'Extra 02'). The padding keeps the names in numeric order up to 99. The count has to be
        // at least 1, as VALUES without a row is no valid SQL.
        std::string values;
        for (int i = 1; i <= count; ++i)
            values += std::string(i > 1 ? "," : "") + "('0-XAC" + std::to_string(i) + "', 'Extra " +
                      (i < 10 ? "0" : "") + std::to_string(i) + "')";
        Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME) VALUES " + values);
    }

    std::string FirstMessageOf(COVObjectBase& object) { return storetest::FirstMessage(object); }

    // Reads the report database by its file and not through the shim. A row comes back as one
    // string with its columns joined by '|'; NULL looks like an empty text there, so a test that
    // cares about the difference asks with IS NULL.
    std::vector<std::string> Rows(const std::string& statement) { return omtest::SqlRows(m_reportDb, statement); }

    omtest::ReportOdbc m_odbc;
    std::string m_odbcDir;
    std::string m_reportDb;
    // Keeps the shim loaded for the whole test, even when a test takes the model's own handle
    // away; m_failCall and m_calls are only usable as long as it is.
    std::unique_ptr<ov::Library> m_shim;
    // Takes a driver manager function and n, and makes the nth call of it from then on fail.
    // Several n can be armed for one function, as the test with two failed connects does.
    void (*m_failCall)(const char*, int) = nullptr;
    // Gives how often a driver manager function was called, counted from the last OvShimReset.
    int (*m_calls)(const char*) = nullptr;
    // The main component of the latest Export(); null before the first one.
    COVBusComp* m_main = nullptr;
};

// Covers a report with one-word column names: LAST_NAME_F here is Last Name in the Contact
// Accounts report. The main table has a Row Number column, which keeps its plain name, and the
// sub-report's table has none.
TEST_F(ExportTest, AccountsWithTheirContactsGoIntoTheReportDatabase) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"Account Sheet", "Account Sheet Contacts"}));
    EXPECT_EQ(Rows("SELECT group_concat(name, ',') FROM pragma_table_info('Account Sheet')"),
              (std::vector<std::string>{"Row Number,ID_F,CREATED_F,CREATED_BY_F,UPDATED_F,UPDATED_BY_F,NAME_F,"
                                        "LOCATION_F,MAIN_PHONE_F,EMPLOYEES_F"}));
    // The numbers follow the order in which the accounts are exported, by name: Blue Fern Studio
    // is 1 although its id is the highest of the three.
    EXPECT_EQ(Rows("SELECT \"Row Number\", ID_F, NAME_F, LOCATION_F, EMPLOYEES_F FROM \"Account Sheet\" "
                     "ORDER BY \"Row Number\""),
              (std::vector<std::string>{"1|0-ACC3|Blue Fern Studio|Utrecht|", "2|0-ACC1|Harbour Supplies|Lisbon|120",
                                        "3|0-ACC2|Kettleby Mills|Leeds|"}));
    // An empty value of a field goes as NULL.
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\" WHERE EMPLOYEES_F IS NULL"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Rows("SELECT group_concat(name, ',') FROM pragma_table_info('Account Sheet Contacts')"),
              (std::vector<std::string>{"ID_F,CREATED_F,CREATED_BY_F,UPDATED_F,UPDATED_BY_F,LAST_NAME_F,FIRST_NAME_F,"
                                        "BIRTH_DATE_F,ACCOUNT_ID_F"}));
    // ACCOUNT_ID_F is what ties a contact to its row of the main table, whose ID_F holds the same
    // value.
    EXPECT_EQ(Rows("SELECT ID_F, LAST_NAME_F, FIRST_NAME_F, ACCOUNT_ID_F FROM \"Account Sheet Contacts\" ORDER BY ID_F"),
              (std::vector<std::string>{"0-CON1|Moreira|Ana|0-ACC1", "0-CON2|Teixeira|Rui|0-ACC1",
                                        "0-CON3|Ashworth|Helen|0-ACC2", "0-CON4|de Vries|Joost|0-ACC3"}));
}

// A sub-report over a many-to-many link needs a third table for the pairs. The accounts are
// written once per contact, so 0-ACC2, which works with two contacts, is there twice, and the row
// id is no unique key in that table.
TEST_F(ExportTest, ContactsWithTheAccountsTheyWorkWithGoIntoTablesNamedByComponent) {
    COVReportDef* report = Report("Contact Accounts");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"Account", "Contact", "Contact Accounts"}));
    struct Want { const char* table; const char* columns; std::vector<std::string> rows; };
    const Want want[] = {
        // The main table carries no system columns without the flag.
        {"Contact", "Last Name,First Name,Email",
         {"Ashworth|Helen|helen.ashworth@example.com", "Moreira|Ana|ana.moreira@example.com",
          "Teixeira|Rui|rui.teixeira@example.com", "de Vries|Joost|joost.devries@example.com"}},
        // A sub-report's tables carry the row id; an account appears once for each of its contacts.
        {"Account", "Id,Name,Location",
         {"0-ACC1|Harbour Supplies|Lisbon", "0-ACC2|Kettleby Mills|Leeds", "0-ACC2|Kettleby Mills|Leeds",
          "0-ACC3|Blue Fern Studio|Utrecht"}},
        // The intersection rows: their own id, then the link's two columns.
        {"Contact Accounts", "Id,CONTACT_ID,ACCOUNT_ID",
         {"0-CXA1|0-CON1|0-ACC1", "0-CXA2|0-CON1|0-ACC2", "0-CXA3|0-CON3|0-ACC2", "0-CXA4|0-CON3|0-ACC3"}},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.table);
        EXPECT_EQ(Rows(std::string("SELECT group_concat(name, ',') FROM pragma_table_info('") + w.table + "')"),
                  (std::vector<std::string>{w.columns}));
        // Sorting by the first two columns makes the comparison independent of the order of
        // insertion. SQLite compares text by bytes here, which puts the lower-case "de Vries"
        // after "Teixeira".
        EXPECT_EQ(Rows(std::string("SELECT * FROM \"") + w.table + "\" ORDER BY 1, 2"), w.rows);
    }
}

TEST_F(ExportTest, OneRecordWithItsSubReportRows) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // With requery at 1 the export looks the record up by its id, so the component needs no query
    // beforehand. The row gets number 1, though the same account is number 2 in the full export.
    ASSERT_EQ(Export(report, "0-ACC1", 1), 0) << FirstMessageOf(*m_main);
    EXPECT_EQ(Rows("SELECT \"Row Number\", ID_F, NAME_F FROM \"Account Sheet\""),
              (std::vector<std::string>{"1|0-ACC1|Harbour Supplies"}));
    EXPECT_EQ(Rows("SELECT ID_F FROM \"Account Sheet Contacts\" ORDER BY ID_F"),
              (std::vector<std::string>{"0-CON1", "0-CON2"}));
}

// The check of the data source comes before any ODBC connect, and a refused source keeps its
// contents.
TEST_F(ExportTest, ADataSourceTheConfigurationDoesNotNameForReportsIsRefused) {
    const std::string other = ov::JoinPath(m_odbcDir, "other.db");
    // The table has the name the export would use for its own, so an export that got as far as
    // this database would take the marker row 'mine' with it.
    omtest::SqlRows(other, "CREATE TABLE \"Account Sheet\" (KEEP TEXT)");
    omtest::SqlRows(other, "INSERT INTO \"Account Sheet\" VALUES ('mine')");
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    report->m_exportDataSource = "Other Reports";
    EXPECT_EQ(Export(report), 27220);
    EXPECT_NE(FirstMessageOf(*m_main).find("Other Reports"), std::string::npos) << FirstMessageOf(*m_main);
    // The return value alone could also stem from a failed connect, which gives 27220 as well; the
    // count of zero tells the two apart.
    EXPECT_EQ(m_calls("SQLConnect"), 0);
    EXPECT_EQ(omtest::SqlRows(other, "SELECT KEEP FROM \"Account Sheet\""), (std::vector<std::string>{"mine"}));
    // The correspondence data source is one for reports too, in any case.
    m_config->m_correspOdbcDataSource = "OTHER reports";
    EXPECT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    // Puts the definition back to the source that the fixture's configuration names.
    report->m_exportDataSource = kDsn;
}

// The rows of an export are one transaction over both tables. After a refused row the tables are
// there but empty, whether the refused row was an account or a contact and whether or not the
// connection is held.
TEST_F(ExportTest, ARefusedRowLeavesNothingOfItsExport) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // The rows go: account 1, its contact, account 2, ...; the second is a sub-report's row.
    struct Case { int refused; int hold; };
    // A full export runs SQLExecute seven times, for three accounts and four contacts. Call 3 is
    // the second account, so complete rows come before it; call 2 is the first account's contact,
    // whose main row is already written.
    const Case cases[] = {{3, 0}, {3, 1}, {2, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.refused) + (c.hold ? " held" : ""));
        m_config->m_bHoldExportOdbcConnection = c.hold;
        // The refusal strikes once. It needs no disarming for the second export of the case, which
        // has to succeed.
        m_failCall("SQLExecute", c.refused);
        EXPECT_EQ(Export(report), 27223);
        EXPECT_EQ(FirstNumberOf(*m_main), 27223);
        EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"0"}));
        EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet Contacts\""), (std::vector<std::string>{"0"}));
        // A refused row does not cost a held connection. From {3, 1} to {2, 0} the case before
        // leaves one behind, and the first export without the flag has to drop it.
        EXPECT_EQ(m_model->GetExportState().m_dataSources.size(), static_cast<size_t>(c.hold));
        // The next export commits its own rows only.
        ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
        // Rows left pending on a held connection would be committed by this export and show up as
        // more than three accounts or four contacts.
        EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"3"}));
        EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet Contacts\""), (std::vector<std::string>{"4"}));
    }
}

TEST_F(ExportTest, ConnectionsAreHeldWithTheHoldFlag) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // The connects are counted over the two exports of a case; held is the number of connections
    // left in the model's export state after them.
    struct Case { int hold; int refusedConnect; int connects; size_t held; };
    const Case cases[] = {
        {0, 0, 2, 0},  // every export connects and lets go
        {1, 0, 1, 1},  // the second export reuses the first one's connection
        {1, 1, 2, 1},  // a failed connect is tried once more; one connection is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hold) + " " + std::to_string(c.refusedConnect));
        // Cleared before the counters are reset, so that the calls made to let go of the case
        // before's connection do not enter this case's balance.
        m_model->GetExportState().m_dataSources.clear();
        m_shim->EntryAs<void (*)()>("OvShimReset")();
        m_config->m_bHoldExportOdbcConnection = c.hold;
        if (c.refusedConnect) m_failCall("SQLConnect", 1);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
        }
        // In the last case the first export connects twice, once refused and once with success,
        // and the second export reuses that connection: 2 in all, as many as two exports without
        // the flag need.
        EXPECT_EQ(m_calls("SQLConnect"), c.connects);
        ASSERT_EQ(m_model->GetExportState().m_dataSources.size(), c.held);
        if (c.held) {
            EXPECT_EQ(m_model->GetExportState().m_dataSources.begin()->second->m_bConnected, 1);
        }
        // Each connection handle that was allocated is freed again, except for the one held; this
        // also covers the handle of the refused connect.
        EXPECT_EQ(m_calls("SQLAllocConnect") - m_calls("SQLFreeConnect"), static_cast<int>(c.held));
        // Three and not six: a second export replaces the rows of the first.
        EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"3"}));
    }
}

// The export gives up after the second refusal. Its message names the data source, and even with
// the hold flag no entry for the dead connection stays behind.
TEST_F(ExportTest, TwoFailedConnectsGive27220AndKeepNoConnection) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    m_config->m_bHoldExportOdbcConnection = 1;
    m_failCall("SQLConnect", 1);
    m_failCall("SQLConnect", 2);
    EXPECT_EQ(Export(report), 27220);
    EXPECT_NE(FirstMessageOf(*m_main).find(kDsn), std::string::npos);
    EXPECT_TRUE(m_model->GetExportState().m_dataSources.empty());
    // Both attempts are cleaned up, so no handle is left over from a connect that failed.
    EXPECT_EQ(m_calls("SQLAllocConnect"), m_calls("SQLFreeConnect"));
}

// Walks through the two callbacks of the export state and then through a search that finds
// nothing. The parts share one report and one state, so the order matters: each part puts back
// what the next one would trip over.
TEST_F(ExportTest, CancelProgressAndEmptyResults) {
    AddAccounts(7);  // ten accounts
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    std::vector<std::string> progress;
    bool stopAsked = false;
    int stopAtRow = 0;
    COVModelExport& state = m_model->GetExportState();
    state.m_progress = [&](const std::string& text) {
        progress.push_back(text);
        // Raises the stop from inside the progress call, at a known record. The colon and the
        // blank are part of the search so that 5 matches ": 5 records" but not ": 15 records".
        if (stopAtRow && text.find(": " + std::to_string(stopAtRow) + " ") != std::string::npos) stopAsked = true;
    };
    // Asking takes the request away, so one stop ends at most one export and does not leak into
    // the next.
    state.m_cancel = [&] { return std::exchange(stopAsked, false); };

    // A stop asked for before the start is not the export's.
    stopAsked = true;
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    EXPECT_EQ(progress, (std::vector<std::string>{"Exporting the report data...", "Exporting the report data: 5 records",
                                                  "Exporting the report data: 10 records"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"10"}));

    progress.clear();
    stopAtRow = 5;
    EXPECT_EQ(Export(report), 27247);
    // The opening text and the one for 5 records; the stop takes effect before the text for 10.
    EXPECT_EQ(progress.size(), 2u);
    // The ten rows of the run before are gone as well as the five of this one: the tables are made
    // anew at the start, and the cancelled rows are rolled back.
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"0"}));
    stopAtRow = 0;

    // The search is only set here and the query is left to the export, so the empty result is
    // found by the export itself.
    auto nobody = [](COVBusComp* bc) { ASSERT_EQ(bc->SetSearchSpec("[Name] = 'Nobody'"), 0); };
    for (int currentQuery : {0, 1}) {
        SCOPED_TRACE(currentQuery);
        report->m_bCurrentQuery = currentQuery;
        // Both ways of running fail on an empty result, but with different numbers: 27125 when the
        // report goes by the current query and 27226 when it does not.
        const uint16_t want = currentQuery ? 27125 : 27226;
        EXPECT_EQ(Export(report, "", 0, nobody), want);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        ASSERT_TRUE(m_main->GetErrorMsg(0, number, text, more));
        EXPECT_EQ(number, want);
        // One message only: the reason is not reported a second time on the way out.
        EXPECT_EQ(more, 0);
    }
    report->m_bCurrentQuery = 0;
}

// A fetch that fails part way (a stored value longer than its field) fails the export and leaves
// nothing of it; only the end of the rows ends the loop.
TEST_F(ExportTest, AFetchErrorFailsTheExportInsteadOfCuttingIt) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // The accounts go in name order: Blue Fern Studio, Harbour Supplies, Kettleby Mills.
    Sql("UPDATE OV_ACCOUNT SET LOCATION = '" + std::string(60, 'x') + "' WHERE ROW_ID = '0-ACC2'");
    // Kettleby Mills comes last, so two accounts were fetched before the error. An export that
    // took the error for the end of the rows would return 0 and leave those two in the table.
    EXPECT_EQ(Export(report), 27538) << FirstMessageOf(*m_main);
    EXPECT_EQ(FirstNumberOf(*m_main), 27538);
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet Contacts\""), (std::vector<std::string>{"0"}));
    // A sub-report's row that cannot be fetched fails it the same way.
    Sql("UPDATE OV_ACCOUNT SET LOCATION = 'Leeds' WHERE ROW_ID = '0-ACC2'");
    // Harbour Supplies has two contacts, and 0-CON1 is the one without a fault; the error
    // therefore falls inside the sub-report's rows, with main rows already written.
    Sql("UPDATE OV_CONTACT SET FIRST_NAME = '" + std::string(60, 'y') + "' WHERE ROW_ID = '0-CON2'");
    EXPECT_EQ(Export(report), 27538) << FirstMessageOf(*m_main);
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet Contacts\""), (std::vector<std::string>{"0"}));
}

// Dates go in their canonical form with the century, as numbers go in theirs; a phone number
// that fits its column goes in its display form, however much longer that is.
TEST_F(ExportTest, DatesKeepTheirCenturyAndPhonesTheirDisplayForm) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // 40 bytes, its column's length; shown with a mark for the missing country code.
    const std::string phone = "0" + std::string(39, '7');
    ASSERT_EQ(phone.size(), 40u);
    Sql("UPDATE OV_ACCOUNT SET MAIN_PHONE = '" + phone + "' WHERE ROW_ID = '0-ACC1'");
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    // The years come out with four digits. The two other contacts have no birth date and are left
    // out by the query.
    EXPECT_EQ(Rows("SELECT ID_F, BIRTH_DATE_F FROM \"Account Sheet Contacts\" WHERE BIRTH_DATE_F IS NOT NULL "
                   "ORDER BY ID_F"),
              (std::vector<std::string>{"0-CON1|03/12/1984", "0-CON3|11/02/1979"}));
    const std::vector<std::string> phones = Rows("SELECT MAIN_PHONE_F FROM \"Account Sheet\" WHERE ID_F = '0-ACC1'");
    ASSERT_EQ(phones.size(), 1u);
    // Only the growth in length is checked and not the exact text, which depends on the phone
    // format in use.
    EXPECT_GT(phones[0].size(), phone.size()) << phones[0];
}

TEST_F(ExportTest, ARecordWithoutRowIdIsNotExported) {
    Sql("INSERT INTO OV_ACCOUNT (ROW_ID, NAME) VALUES ('', 'Without Id')");
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // Among all records it is skipped and not counted.
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    // The number and the id are joined without a separator: "10-ACC3" is row 1 with the id 0-ACC3.
    EXPECT_EQ(Rows("SELECT group_concat(\"Row Number\" || ID_F, ',') FROM \"Account Sheet\""),
              (std::vector<std::string>{"10-ACC3,20-ACC1,30-ACC2"}));
    // As the one record exported, it leaves the tables empty.
    auto onIt = [](COVBusComp* bc) {
        // With requery at 0 the export takes the record the component stands on, so it has to be
        // queried and moved to first. The id "0-ANY" belongs to no account; being non-empty, it
        // only asks for the export of one record.
        ASSERT_EQ(bc->SetSearchSpec("[Name] = 'Without Id'"), 0);
        ASSERT_EQ(bc->Execute(0, 0, 0), 0);
        ASSERT_EQ(bc->Home(), 0);
    };
    EXPECT_EQ(Export(report, "0-ANY", 0, onIt), 0) << FirstMessageOf(*m_main);
    // Success with nothing written: the three accounts of the export before are gone, because the
    // tables are made anew all the same.
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet Contacts\""), (std::vector<std::string>{"0"}));
    // A record id that finds nothing is the component's failure.
    EXPECT_EQ(Export(report, "0-NONE", 1), 27125);
}

TEST_F(ExportTest, TheDriverManagerIsUnixOdbcByItsNameAndNeedsEveryEntry) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    COVModelExport& state = m_model->GetExportState();
    // With no library in the state the export has to load the driver manager by its own name, and
    // it leaves it in the state for later exports.
    state.m_pLibrary.reset();
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    ASSERT_NE(state.m_pLibrary, nullptr);
    EXPECT_EQ(state.m_pLibrary->name(), "libodbc.so.2");
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Account Sheet\""), (std::vector<std::string>{"3"}));
    // A library without the entries.
    std::string error;
    // This library loads without trouble but has none of the ODBC functions, so 27222 stands for
    // the failed lookup of an entry and not for a failed load.
    state.m_pLibrary = QRXLoadLibrary("omtestplugin.so", &error);
    ASSERT_NE(state.m_pLibrary, nullptr) << error;
    EXPECT_EQ(Export(report), 27222);
}

// Does by hand what an export does with a table, in its order: create it, build and prepare the
// insert, bind, insert, commit. No component is involved, hence the null pointers; TestExport
// answers for fields and values.
TEST_F(ExportTest, The199ParametersOfAWideTableBindAndInsert) {
    omtest::TestExport exporter;
    COVReportDef report;
    // Keeps the column names as the fields have them, so the query at the end can ask for F0 and
    // F194.
    report.m_bOneWordNames = 0;
    exporter.m_pReportDef = &report;
    ASSERT_TRUE(exporter.m_odbc.LookUp(*m_shim, exporter));
    ASSERT_EQ(exporter.m_odbc.AllocEnv(&exporter.m_hEnv), 0);
    ASSERT_EQ(exporter.m_odbc.AllocConnect(exporter.m_hEnv, &exporter.m_hDbc), 0);
    // Writable arrays, because the ODBC entry takes pointers to non-const characters. The name has
    // to be that of the source behind m_reportDb, where Rows looks for the table.
    unsigned char dsn[] = "Orvane Reports", empty[] = "";
    ASSERT_EQ(exporter.m_odbc.Connect(exporter.m_hDbc, dsn, -3, empty, -3, empty, -3), 0);
    CStringArray names;
    for (int i = 0; i < 195; ++i) {
        names.push_back("F" + std::to_string(i));
        exporter.Add(names.back(), DTYPE_TEXT, 20);
        exporter.m_values[names.back()] = "v" + std::to_string(i);
    }
    // A currency field takes more than one column, among them "Amount Currency Code": 195 text
    // parameters and 4 for this field make 199.
    exporter.Add("Amount", DTYPE_CURRENCY);  // four parameters: 199
    names.push_back("Amount");
    exporter.m_values["Amount"] = "12.5";
    // The column list has to be registered under the table's name before the two statements are
    // built, since both take their columns from it.
    exporter.Columns("Wide", names);
    std::string create, insert;
    COVExportParams params;
    ASSERT_EQ(exporter.BuildCreateTblStmt(nullptr, {}, "Wide", create, nullptr, 0, 0), 0);
    void* stmt = nullptr;
    ASSERT_EQ(exporter.m_odbc.AllocStmt(exporter.m_hDbc, &stmt), 0);
    // The table has to exist before the insert is prepared, as SQLite resolves table and column
    // names at that point.
    ASSERT_EQ(exporter.m_odbc.ExecDirect(stmt, reinterpret_cast<unsigned char*>(create.data()), -3), 0) << exporter.DriverText(stmt);
    ASSERT_EQ(exporter.BuildInsertStmt(nullptr, {}, "Wide", insert, params, 0, 0), 0);
    ASSERT_EQ(params.size(), 199u);
    ASSERT_EQ(exporter.m_odbc.Prepare(stmt, reinterpret_cast<unsigned char*>(insert.data()), -3), 0) << exporter.DriverText(stmt);
    EXPECT_EQ(exporter.BindParameters(stmt, params), 0) << storetest::FirstMessage(exporter);
    EXPECT_EQ(exporter.InsertRecords(nullptr, stmt, params, 0), 0) << storetest::FirstMessage(exporter);
    // Ends the transaction before the handles are given back; until then the row would not be
    // visible to the separate reader that Rows uses.
    exporter.m_odbc.Transact(exporter.m_hEnv, exporter.m_hDbc, 0);
    exporter.m_odbc.FreeStmt(stmt, 1);
    exporter.m_odbc.Disconnect(exporter.m_hDbc);
    exporter.m_odbc.FreeConnect(exporter.m_hDbc);
    exporter.m_odbc.FreeEnv(exporter.m_hEnv);
    // The first and the last text column together with the currency show that no value slipped to
    // a neighbouring parameter. The currency code was given no value and arrives as NULL.
    EXPECT_EQ(Rows("SELECT F0, F194, Amount, \"Amount Currency Code\" IS NULL FROM Wide"),
              (std::vector<std::string>{"v0|v194|12.5|1"}));
}

// An unknown field is treated differently in the two places: in the main component's list it is
// passed over, in a sub-report's list it stops the export.
TEST_F(ExportTest, FieldNamesTheComponentsLack) {
    COVReportDef* report = Report("Account Contacts");
    ASSERT_NE(report, nullptr);
    // The main component's are left out without a message.
    report->m_fields.push_back("No Such Field");
    ASSERT_EQ(Export(report), 0) << FirstMessageOf(*m_main);
    // Ten columns, as many as the report has without the extra name.
    EXPECT_EQ(Rows("SELECT count(*) FROM pragma_table_info('Account Sheet')"), (std::vector<std::string>{"10"}));
    report->m_fields.pop_back();
    // A sub-report's fail the export with the component's answer.
    COVSubReportDef* contacts = report->m_subReports.front().get();
    contacts->m_fields.push_back("No Such Field");
    EXPECT_EQ(Export(report), 27366);
    EXPECT_NE(FirstMessageOf(*m_main).find("No Such Field"), std::string::npos) << FirstMessageOf(*m_main);
    contacts->m_fields.pop_back();
}

// Looks up the file behind an ODBC source. An empty name is a success with empty answers, while an
// unknown name is a failure whose message names the source.
TEST_F(ExportTest, TheDatabaseFileOfADataSource) {
    struct Case { const char* name; int result; std::string folder; const char* file; int isFile; uint16_t message; };
    const Case cases[] = {
        {kDsn, 1, m_odbcDir, "reports.db", 1, 0},
        {"", 1, "", "", 0, 0},
        {"No Such Source", 0, "", "", 0, 27202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVDirectoryMgr& dirs = m_model->GetDirMgr();
        // One directory manager serves the three cases, so a message of an earlier case would
        // otherwise be read as this one's.
        dirs.ClearErrorMsg();
        // Start values that no case expects, so the test notices an output that is left untouched,
        // on failure too.
        std::string folder = "old", file = "old";
        int isFile = -1;
        EXPECT_EQ(dirs.SearchOdbcQueryDbFile(c.name, folder, file, isFile), c.result);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(isFile, c.isFile);
        EXPECT_EQ(FirstNumberOf(dirs), c.message);
        if (c.message) {
            EXPECT_NE(FirstMessageOf(dirs).find(c.name), std::string::npos);
        }
    }
}

}  // namespace
