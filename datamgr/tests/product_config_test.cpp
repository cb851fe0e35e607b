/*
 * Writes small INI texts to fixture.cfg, reads them through COVProductConfig::ReadFile and checks
 * the public members, the error message and the property set that come out. Config objects are
 * fresh for each test or table row, but the file on disk is shared and overwritten by each call of
 * Read, so two of these tests must not run at once in the same folder. The common library is
 * started once before the first test and ended after the last. The data source tests share one
 * text, kDataSources, while the last test reads a sample file from the source tree.
 */
#include "datamgr/model/product_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/commonlib.h"
#include "common/property_set.h"
#include "common/tests/test_messages.h"
#include "platform/core/tests/test_paths.h"

namespace {

// Holds no data: the helpers are static and get the config object from the test, so only the
// working folder and the started library carry over from one test to the next.
class ProductConfigTest : public ::testing::Test {
protected:
    // Runs once for the suite, not once for each test. A result other than 0 is a failed start,
    // and the library's own error text is then printed with it.
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    // Writes an INI fixture into the working folder and reads it into cfg.
    static void Read(COVProductConfig& cfg, const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before ReadFile opens it. Binary mode keeps line ends
        // exactly as the test wrote them on every platform.
        std::ofstream("fixture.cfg", std::ios::binary) << text;
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run and may fail as well.
        ASSERT_EQ(cfg.ReadFile("fixture.cfg"), 1);
    }
    // A missing key is reported by name without ending the test, so a loop over several keys shows
    // all that are missing.
    static std::string Prop(const COVPropertySet& set, const char* key) {
        std::string value;
        EXPECT_TRUE(set.GetProperty(key, value)) << key;
        return value;
    }
    static std::string TopMessage(COVObjectBase& obj) { return FirstMessageText(obj); }
};

TEST_F(ProductConfigTest, AFileThatCannotBeReadGives21604WithItsName) {
    // Succeeds without an exception when the folder is still there from an earlier run.
    std::filesystem::create_directories("folder.cfg");
    struct Case { const char* what; const char* path; };
    const Case cases[] = {
        {"missing", "no-such-file.cfg"},
        {"a folder, not a file", "folder.cfg"},
        {"no name", ""},
    };
    // A new object for each case keeps the messages and members of one failed read out of the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVProductConfig cfg;
        EXPECT_EQ(cfg.ReadFile(c.path), 0);
        EXPECT_EQ(cfg.GetErrorCode(), 21604);
        // The blanks on both sides pin the whole name. For the empty name the text searched for is
        // two blanks in a row, the place where a name would stand.
        EXPECT_NE(TopMessage(cfg).find(std::string(" ") + c.path + " "), std::string::npos) << TopMessage(cfg);
        // The file name is recorded only by a read that succeeds: the next test finds
        // "fixture.cfg" here although its file has no main section.
        EXPECT_EQ(cfg.m_cfgFileName, "");
        // The constructor sets this switch to 1, while a successful read without the key sets it
        // to 0, so the value tells an untouched object from one that was read.
        EXPECT_EQ(cfg.m_bEnableBasic, 1);  // nothing read, the constructor's defaults stay
        EXPECT_EQ(cfg.m_clientName, "");
    }
}

TEST_F(ProductConfigTest, AFileWithoutTheMainSectionGivesTheDefaults) {
    COVProductConfig cfg;
    // RepositoryFile stands in a foreign section on purpose. Under [Orvane] it would fill
    // m_cdfName, which must stay empty here.
    Read(cfg, "; nothing but a comment\n[Other]\nRepositoryFile=elsewhere.rep\n");
    EXPECT_EQ(cfg.m_cfgFileName, "fixture.cfg");
    EXPECT_EQ(cfg.m_cdfName, "");
    // The version is joined with two blanks to the default text in the same way as to a given one,
    // as "Welcome" becomes "Welcome  5.0" in the table below.
    EXPECT_EQ(cfg.m_applicationSplashText, "Orvane  5.0");
    EXPECT_EQ(cfg.m_clientName, cfg.GetLocalString(25289));
    // Without this check the comparison above would also pass if the local string could not be
    // loaded and both sides were empty.
    EXPECT_FALSE(cfg.m_clientName.empty());
    EXPECT_EQ(cfg.m_captionPrefix, cfg.m_clientName);
    EXPECT_EQ(cfg.m_defaultChartFont, "Arial-10-normal");
    EXPECT_EQ(cfg.m_maxTxnBufferSize, 1000);
    EXPECT_EQ(cfg.m_OLEMessagePendingDelay, 15000);

    // The property set shows the switches as the read left them: script engines off, features on.
    std::unique_ptr<COVPropertySet> set = cfg.GetAsPropertySet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetType(), "ProductConfig");
    for (const char* on : {"m_bEnableChangePosition", "m_bEnableCustomizeCommands", "m_bEnableInsertRecord",
                           "m_bEnableReconnect", "m_bEnableShowTotals"})
        EXPECT_EQ(Prop(*set, on), "1") << on;
    for (const char* off : {"m_bEnableBasic", "m_bEnableOLE", "m_bEnableCORBA"})
        EXPECT_EQ(Prop(*set, off), "0") << off;
    // Property values are texts, so numbers are compared by their decimal digits.
    EXPECT_EQ(Prop(*set, "m_maxTxnBufferSize"), "1000");
    EXPECT_EQ(Prop(*set, "m_maxYSectors"), "4");
}

// Each row gives the lines to put under the main section, a getter for one member and the text
// expected from it. Numbers and switches go through std::to_string, so one table serves every type
// of member.
TEST_F(ProductConfigTest, ReadsTheMainSectionAsItsRulesSay) {
    using Get = std::string (*)(const COVProductConfig&);
    // The getter is a plain function pointer, to which only a lambda without captures converts.
    struct Case { const char* what; std::string orvane; Get get; std::string want; };
    // Fonts fall back in a chain, LargeFont to large data font to applet title font, each step
    // using the result of the one before: with A-8 and B-9 given, the title takes B-9. An integer
    // without digits reads as 0, but an empty one keeps its default. Switches come in two kinds:
    // those off by default turn on only for "true", those on by default turn off only for "false".
    // So "Yes" leaves EnableBasic at 0 and "No" leaves EnableInsertRecord at 1.
    const Case cases[] = {
        {"only LargeFont: large data font takes it", "LargeFont=Tahoma-12-bold",
         [](const COVProductConfig& c) { return c.m_largeDataFont; }, "Tahoma-12-bold"},
        {"only LargeFont: applet title font takes it too", "LargeFont=Tahoma-12-bold",
         [](const COVProductConfig& c) { return c.m_appletTitleFont; }, "Tahoma-12-bold"},
        {"applet title font follows the large data font", "LargeFont=A-8-normal\nLargeDataFont=B-9-normal",
         [](const COVProductConfig& c) { return c.m_appletTitleFont; }, "B-9-normal"},
        {"small data font follows the small font", "SmallFont=S-7-normal",
         [](const COVProductConfig& c) { return c.m_smallDataFont; }, "S-7-normal"},
        {"an empty font key takes the default as an absent one does", "LargeFont=L-10-normal\nLargeDataFont=",
         [](const COVProductConfig& c) { return c.m_largeDataFont; }, "L-10-normal"},
        {"folder: one trailing backslash dropped", "ClientRootDir=C:\\Orvane\\",
         [](const COVProductConfig& c) { return c.m_clientRootDir; }, "C:\\Orvane"},
        {"folder: of two trailing backslashes one stays", "ClientRootDir=C:\\Orvane\\\\",
         [](const COVProductConfig& c) { return c.m_clientRootDir; }, "C:\\Orvane\\"},
        {"folder without a backslash unchanged", "TempDir=/tmp/orvane",
         [](const COVProductConfig& c) { return c.m_tempDir; }, "/tmp/orvane"},
        {"a text key is not a folder", "HelpFile=help\\",
         [](const COVProductConfig& c) { return c.m_helpFile; }, "help\\"},
        {"empty main repository name takes the dock repository name", "MainRepositoryName=\nDockRepositoryName=dock.rep",
         [](const COVProductConfig& c) { return c.m_mainRepositoryName; }, "dock.rep"},
        {"a set main repository name wins", "MainRepositoryName=main.rep\nDockRepositoryName=dock.rep",
         [](const COVProductConfig& c) { return c.m_mainRepositoryName; }, "main.rep"},
        {"a value over 511 characters is cut", "HelpFile=" + std::string(600, 'h'),
         [](const COVProductConfig& c) { return c.m_helpFile; }, std::string(511, 'h')},
        {"quotes and blanks removed", "ApplicationName =  \"Orvane Sales\"  ",
         [](const COVProductConfig& c) { return c.m_applicationName; }, "Orvane Sales"},
        {"splash text given: the version is appended", "ApplicationSplashText=Welcome",
         [](const COVProductConfig& c) { return c.m_applicationSplashText; }, "Welcome  5.0"},
        {"caption prefix defaults to the application title", "ApplicationTitle=My Client",
         [](const COVProductConfig& c) { return c.m_captionPrefix; }, "My Client"},
        {"caption prefix given", "ApplicationTitle=My Client\nCaptionPrefix=Mine",
         [](const COVProductConfig& c) { return c.m_captionPrefix; }, "Mine"},
        {"integer: leading digits", "MaxTxnBufferSize=250 rows",
         [](const COVProductConfig& c) { return std::to_string(c.m_maxTxnBufferSize); }, "250"},
        {"integer: no digits reads as 0", "MaxTxnBufferSize=many",
         [](const COVProductConfig& c) { return std::to_string(c.m_maxTxnBufferSize); }, "0"},
        {"integer: empty keeps the default", "OLEMessagePendingDelay=",
         [](const COVProductConfig& c) { return std::to_string(c.m_OLEMessagePendingDelay); }, "15000"},
        {"integer: too large saturates", "SrvrUpdateInterval=99999999999",
         [](const COVProductConfig& c) { return std::to_string(c.m_srvrUpdateInterval); }, "2147483647"},
        {"off unless true: the word in any case", "EnableBasic=true",
         [](const COVProductConfig& c) { return std::to_string(c.m_bEnableBasic); }, "1"},
        {"off unless true: any other word", "EnableBasic=Yes",
         [](const COVProductConfig& c) { return std::to_string(c.m_bEnableBasic); }, "0"},
        {"on unless false: the word", "EnableInsertRecord=False",
         [](const COVProductConfig& c) { return std::to_string(c.m_bEnableInsertRecord); }, "0"},
        {"on unless false: any other word", "EnableInsertRecord=No",
         [](const COVProductConfig& c) { return std::to_string(c.m_bEnableInsertRecord); }, "1"},
        {"sections and keys in any case", "ENCRYPTPASSWORD=TRUE",
         [](const COVProductConfig& c) { return std::to_string(c.m_bEncryptPassword); }, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVProductConfig cfg;
        // The header is in lower case for every row, so the whole table also depends on section
        // names matching in any case.
        Read(cfg, "[orvane]\n" + c.orvane + "\n");
        EXPECT_EQ(c.get(cfg), c.want);
    }
}

TEST_F(ProductConfigTest, ReadsTheFeatureSectionsAndPreloads) {
    COVProductConfig cfg;
    // Enable and Type appear in two sections with different values, so a value taken from the
    // wrong section would show. Both Dir and ActuateDevWBDir end in a backslash, which only the
    // second one loses.
    Read(cfg,
         "[DataCleansing]\nEnable=TRUE\nType=Postal\nDir=C:\\clean\\\n"
         "[DeDuplication]\nEnable=FALSE\nType=Match\n"
         "[ProductConfigurator]\nConfiguratorExeFileName=conf.exe\n"
         "[ActuateReports]\nActuateDevWBDir=C:\\reports\\\nActuateReportExportFileName=out.rox\n"
         "[Preload]\nFirst=Account List View\nEmpty=\nActuateReport=TRUE\nLast=Contact List View\n");
    EXPECT_EQ(cfg.m_bDataCleanse, 1);
    EXPECT_EQ(cfg.m_dataCleanseType, "Postal");
    EXPECT_EQ(cfg.m_dataCleanseDir, "C:\\clean\\");  // a text, not a folder: kept as written
    EXPECT_EQ(cfg.m_bDeDuplicate, 0);
    EXPECT_EQ(cfg.m_deDuplicateType, "Match");
    EXPECT_EQ(cfg.m_configuratorExeFileName, "conf.exe");
    EXPECT_EQ(cfg.m_configuratorDLLName, "");
    EXPECT_EQ(cfg.m_actuateDevWBDir, "C:\\reports");
    EXPECT_EQ(cfg.m_actuateDevExportFileName, "out.rox");
    // Every non-empty value in file order, the "ActuateReport" switch among them.
    EXPECT_EQ(cfg.m_preloadViews, (CStringArray{"Account List View", "TRUE", "Contact List View"}));
    EXPECT_EQ(cfg.m_bPreloadActuateReport, 1);

    // Reading again does not list the views twice.
    EXPECT_EQ(cfg.ReadFile("fixture.cfg"), 1);
    // A second read that added to the list without emptying it would give 6.
    EXPECT_EQ(cfg.m_preloadViews.size(), 3u);
}

// Three kinds of entry: Local with all its settings, Server with an empty display text and only a
// connect string, and Ghost, listed but without a section. DataSource is written "local" while the
// list says "Local", which exercises the match in any case. The text must end in a line break, as
// one test appends another section to it.
constexpr const char* kDataSources =
    "[Orvane]\nDataSource=local\n"
    "[DataSources]\nLocal=My Laptop\nServer=\nGhost=Never Described\n"
    "[Local]\nConnectString=local.db\nCaption=Working offline\nDocked=TRUE\n"
    "EnterpriseServer=hq\nGatewayAddress=gw:2320\nRequestComponent=ReqProc\nRequestServer=req1\n"
    "[Server]\nConnectString=server.db\n";

TEST_F(ProductConfigTest, FindsDataSourcesByNameInAnyCase) {
    COVProductConfig cfg;
    Read(cfg, kDataSources);
    COVDataSource* local = nullptr;
    for (const char* name : {"local", "Local", "LOCAL"}) {
        // Starts as null in each round, so a lookup that returned true without setting it would
        // differ from the object found first.
        COVDataSource* found = nullptr;
        EXPECT_TRUE(cfg.LookupDataSource(name, found)) << name;
        if (!local) local = found;
        // Compares addresses: each spelling must lead to the same object, not to an equal copy.
        EXPECT_EQ(found, local) << name;
    }
    ASSERT_TRUE(local);
    EXPECT_EQ(local->GetName(), "Local");
    EXPECT_EQ(local->m_displayName, "My Laptop");

    COVDataSource* server = nullptr;
    ASSERT_TRUE(cfg.LookupDataSource("Server", server));
    EXPECT_EQ(server->m_displayName, "Server");  // an empty value shows the key

    COVDataSource* ghost = nullptr;
    EXPECT_FALSE(cfg.LookupDataSource("Ghost", ghost));  // listed without a section: left out
    EXPECT_EQ(ghost, nullptr);
    // Local and Server; Ghost is not counted.
    EXPECT_EQ(cfg.GetDataSources().size(), 2u);
}

TEST_F(ProductConfigTest, TheCurrentDataSourceCopiesItsSettingsIn) {
    COVProductConfig cfg;
    Read(cfg, kDataSources);
    // "DataSource=local" made [Local] current under the name as [DataSources] writes it.
    EXPECT_EQ(cfg.m_dataSourceName, "Local");
    EXPECT_EQ(cfg.m_dataSourceCaption, "Working offline");
    EXPECT_EQ(cfg.m_bDocked, 1);
    EXPECT_EQ(cfg.m_bCurrentDocked, 1);
    EXPECT_EQ(cfg.m_enterpriseServer, "hq");
    EXPECT_EQ(cfg.m_gatewayAddress, "gw:2320");
    EXPECT_EQ(cfg.m_requestComponent, "ReqProc");
    EXPECT_EQ(cfg.m_requestServer, "req1");

    EXPECT_FALSE(cfg.SetDataSourceName("Ghost"));  // unknown: nothing changes
    // A null name is refused in the same way as an unknown one.
    EXPECT_FALSE(cfg.SetDataSourceName(nullptr));
    EXPECT_EQ(cfg.m_dataSourceName, "Local");

    // The [Server] section has only a connect string, so the switch must overwrite the settings of
    // Local with empty ones. Otherwise the caption "Working offline" and the docked flag 1 would
    // remain.
    EXPECT_TRUE(cfg.SetDataSourceName("SERVER"));
    EXPECT_EQ(cfg.m_dataSourceName, "Server");
    EXPECT_EQ(cfg.m_dataSourceCaption, "");
    EXPECT_EQ(cfg.m_bDocked, 0);
    EXPECT_EQ(cfg.m_enterpriseServer, "");
    EXPECT_EQ(cfg.m_requestServer, "");

    // Reading the data sources again keeps the objects that sessions may point at.
    COVDataSource* before = nullptr;
    // Both lookups are asserted because, if both missed, two null pointers would compare equal and
    // the check would pass.
    ASSERT_TRUE(cfg.LookupDataSource("server", before));
    EXPECT_EQ(cfg.LoadDataSources(), 1);
    COVDataSource* after = nullptr;
    ASSERT_TRUE(cfg.LookupDataSource("server", after));
    EXPECT_EQ(before, after);
}

TEST_F(ProductConfigTest, ThePropertySetHasEveryMemberButTheCredentials) {
    COVProductConfig cfg;
    // This gives the file two [Orvane] sections. Both count: DataSource comes from the first and
    // RepositoryFile from the second, as the checks at the end show.
    Read(cfg, std::string(kDataSources) + "[Orvane]\nRepositoryFile=orvane.rep\n");
    // Members are set directly after the read, with texts that are easy to find again in the
    // property values. The log file set beside them must appear, which shows that the property set
    // is filled from the members as they stand at the call.
    cfg.m_userName = "RTALBOT";
    cfg.m_password = "s3cret-Pa55";
    cfg.m_sqlLogFile = "trace.sql";
    std::unique_ptr<COVPropertySet> set = cfg.GetAsPropertySet();
    ASSERT_TRUE(set);

    // The comparison is exact, so a property added to or dropped from GetAsPropertySet needs the
    // same change here. Some other public members stay out as well, such as m_enterpriseServer,
    // m_gatewayAddress and m_preloadViews.
    const std::set<std::string> want = {
        "m_accessDir", "m_actuateDevExportFileName", "m_actuateDevWBDir", "m_actuateTemplateDestDir",
        "m_appletTitleFont", "m_applicationName", "m_applicationSplashText", "m_componentName", "m_basicDLL",
        "m_bDataCleanse", "m_bDeDuplicate", "m_bHoldExportOdbcConnection", "m_bDocked", "m_bEditSeedData",
        "m_bEnableBasic", "m_bEnableOLE", "m_bEnableCORBA", "m_bEnableChangePosition",
        "m_bEnableCustomizeCommands", "m_bEnableInsertRecord", "m_bEnableReconnect", "m_bEnableShowTotals",
        "m_bEncryptPassword", "m_bLogProdCfg", "m_bMultiCurrency", "m_bPreloadActuateReport",
        "m_bShowMessageBar", "m_bSmePriCache", "m_bSqlTrace", "m_bWaitUntilBrowserPageLoaded",
        "m_captionPrefix", "m_cdfName", "m_cfgFileName", "m_clientName", "m_clientRootDir",
        "m_configuratorDLLName", "m_configuratorExeDir", "m_configuratorExeFileName", "m_configuratorModelDir",
        "m_configuratorModelExportFileName", "m_correspOdbcDataSource", "m_dataCleanseType", "m_dataCleanseDir",
        "m_deDuplicateType", "m_deDuplicateDir", "m_dataSourceName", "m_dataSourceCaption",
        "m_defaultChartFont", "m_helpFile", "m_labelQAFile", "m_largeDataFont", "m_largeFont",
        "m_localDbOdbcDataSource", "m_mainRepositoryName", "m_maxTxnBufferSize", "m_maxYSectors",
        "m_navBarItemFont", "m_navBarSelectFont", "m_navBarTitleFont", "m_OLE_DLL", "m_CORBA_DLL",
        "m_OLEMessagePendingDelay", "m_reportsDir", "m_reportsOdbcDataSource", "m_serverDbOdbcDataSource",
        "m_sharedModeUsersDir", "m_smallDataFont", "m_smallFont", "m_sqlLogFile", "m_str", "m_tempDir",
        "m_srvrTimeoutInterval", "m_srvrUpdateInterval"};
    std::set<std::string> got;
    std::string key, value;
    // The loop has no step of its own: GetNextProperty moves pos on and ends the loop by its
    // result.
    for (auto pos = set->GetPropertyStartPosition(); set->GetNextProperty(pos, key, value);) {
        got.insert(key);
        // Checking the keys alone would miss a credential that found its way into the value of
        // another property.
        EXPECT_EQ(value.find("RTALBOT"), std::string::npos) << key;
        EXPECT_EQ(value.find("s3cret"), std::string::npos) << key;
    }
    EXPECT_EQ(got, want);  // no m_userName, no m_password
    EXPECT_EQ(Prop(*set, "m_cdfName"), "orvane.rep");
    EXPECT_EQ(Prop(*set, "m_dataSourceName"), "Local");
    EXPECT_EQ(Prop(*set, "m_bDocked"), "1");
    EXPECT_EQ(Prop(*set, "m_sqlLogFile"), "trace.sql");
    EXPECT_EQ(set->GetSubsetCount(), 0u);
}

// Ties the sample file to the reader: a change to the sample's values or to the reading rules has
// to be matched here.
TEST_F(ProductConfigTest, TheSampleConfigurationReads) {
    COVProductConfig cfg;
    // The path starts at the source folder, so the test does not depend on the working folder it
    // is run from.
    const std::string path = ov::test::SourceDir() + "/sample/ORVANE.CFG";
    ASSERT_EQ(cfg.ReadFile(path.c_str()), 1) << path;
    EXPECT_EQ(cfg.m_cdfName, "orvane.rep");
    EXPECT_EQ(cfg.m_applicationName, "Orvane Sales");
    EXPECT_EQ(cfg.m_dataSourceName, "Sample");
    EXPECT_EQ(cfg.m_bEnableBasic, 0);
    EXPECT_EQ(cfg.m_bEnableInsertRecord, 1);
    EXPECT_EQ(cfg.m_defaultChartFont, "Arial-10-normal");
    COVDataSource* sample = nullptr;
    ASSERT_TRUE(cfg.LookupDataSource("sample", sample));
    EXPECT_EQ(sample->m_dllName, "sqlanyconn.dll");
    EXPECT_EQ(sample->m_sqlStyle, 1);
    EXPECT_EQ(sample->m_bCaseInsensitive, 1);
    EXPECT_EQ(sample->m_maxCursorSize, -1);
    EXPECT_EQ(sample->m_displayName, "Sample Database");
    EXPECT_EQ(sample->m_bNonSQL, 0);
}

}  // namespace
