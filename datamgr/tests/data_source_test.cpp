#include "datamgr/model/data_source.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/commonlib.h"
#include "common/tests/test_messages.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"

namespace {

// One of the test connector libraries, held open by the test so that its call counters can be
// read before, while and after a data source binds it.
class TestConnector {
public:
    explicit TestConnector(const char* dll) {
        std::string error;
        m_lib = ov::Library::Load(dll, error);
        EXPECT_TRUE(m_lib) << error;
        if (m_lib) Reset();
    }
    explicit operator bool() const { return m_lib != nullptr; }
    void Reset(int initResult = 0, uint16_t createStatus = 0, bool handsBackObject = true) {
        m_lib->EntryAs<void (*)(int, uint16_t, int)>("TestConnReset")(initResult, createStatus, handsBackObject);
    }
    int Inits() const { return Count("TestConnInits"); }
    int Exits() const { return Count("TestConnExits"); }
    int Creates() const { return Count("TestConnCreates"); }
    void* LastDefinition() const { return m_lib->EntryAs<void* (*)()>("TestConnLastDefinition")(); }

private:
    int Count(const char* entry) const { return m_lib->EntryAs<int (*)()>(entry)(); }
    std::unique_ptr<ov::Library> m_lib;
};

class DataSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    // A data source loaded from the INI text of its section [DS].
    static std::unique_ptr<COVDataSource> FromSection(const std::string& body) {
        auto source = std::make_unique<COVDataSource>();
        EXPECT_EQ(source->Load("DS", ov::Profile::Parse("[DS]\n" + body)), 0);
        return source;
    }
    static std::string TopMessage(COVObjectBase& obj) { return FirstMessageText(obj); }
};

TEST_F(DataSourceTest, ASectionWithOnlyAConnectStringHasTheDefaults) {
    std::unique_ptr<COVDataSource> ds = FromSection("ConnectString=orvane.db\n");
    EXPECT_EQ(ds->GetName(), "DS");
    EXPECT_EQ(ds->m_connectString, "orvane.db");
    struct Row { const char* setting; long long got; long long want; };
    const Row rows[] = {
        {"CaseInsensitive", ds->m_bCaseInsensitive, 1},
        {"Docked", ds->m_bDocked, 0},
        {"Hidden", ds->m_bHidden, 0},
        {"InsUpdAllCols", ds->m_bInsUpdAllCols, 0},
        {"IntegratedSecurity", ds->m_bIntegratedSecurity, 0},
        {"NonSQL", ds->m_bNonSQL, 0},
        {"InsensitivityFactor", ds->m_insensitivityFactor, 2},
        {"DockTxnsPerCommit", ds->m_dockTxnsPerCommit, 0},
        {"MaxCachedCursors", ds->m_maxCachedCursors, 10},
        {"MaxCachedDataSets", ds->m_maxCachedDataSets, 10},
        {"MaxConnections", ds->m_maxConnections, 2},
        {"MaxCursorSize", ds->m_maxCursorSize, -1},
        {"MaxFetchArraySize", ds->m_maxFetchArraySize, 100},
        {"NetworkPacketSize", ds->m_networkPacketSize, -1},
        {"PrefetchSize", ds->m_prefetchSize, -1},
        {"ReverseFillThreshold", ds->m_reverseFillThreshold, 100},
        {"SqlStyle", ds->m_sqlStyle, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.setting;
    for (const std::string* text : {&ds->m_requestComponent, &ds->m_dllName, &ds->m_tableOwner, &ds->m_caption,
                                    &ds->m_searchDLL, &ds->m_extensionType})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(ds->GetLibrary(), nullptr);
}

TEST_F(DataSourceTest, ReadsEachSettingAsItsRuleSays) {
    using Get = long long (*)(const COVDataSource&);
    struct Case { const char* what; const char* body; Get get; long long want; };
    const Case cases[] = {
        {"CaseInsensitive: the word for true", "CaseInsensitive=true",
         [](const COVDataSource& d) -> long long { return d.m_bCaseInsensitive; }, 1},
        {"CaseInsensitive: any other value switches it off", "CaseInsensitive=Y",
         [](const COVDataSource& d) -> long long { return d.m_bCaseInsensitive; }, 0},
        {"CaseInsensitive: an empty value keeps it on", "CaseInsensitive=",
         [](const COVDataSource& d) -> long long { return d.m_bCaseInsensitive; }, 1},
        {"Docked on", "Docked=TRUE", [](const COVDataSource& d) -> long long { return d.m_bDocked; }, 1},
        {"Docked: other words are off", "Docked=YES", [](const COVDataSource& d) -> long long { return d.m_bDocked; }, 0},
        {"IntegratedSecurity on", "IntegratedSecurity=True",
         [](const COVDataSource& d) -> long long { return d.m_bIntegratedSecurity; }, 1},
        {"NonSQL forces Hidden", "NonSQL=TRUE\nHidden=FALSE",
         [](const COVDataSource& d) -> long long { return d.m_bHidden; }, 1},
        {"Hidden alone", "Hidden=TRUE", [](const COVDataSource& d) -> long long { return d.m_bHidden; }, 1},
        {"integer: leading digits", "MaxConnections=5 per user",
         [](const COVDataSource& d) -> long long { return d.m_maxConnections; }, 5},
        {"integer: no digits reads as 0", "MaxFetchArraySize=lots",
         [](const COVDataSource& d) -> long long { return d.m_maxFetchArraySize; }, 0},
        {"integer: negative", "PrefetchSize=-20", [](const COVDataSource& d) -> long long { return d.m_prefetchSize; }, -20},
        {"integer: empty keeps the default", "ReverseFillThreshold=",
         [](const COVDataSource& d) -> long long { return d.m_reverseFillThreshold; }, 100},
        {"16-bit setting", "MaxCachedCursors=32",
         [](const COVDataSource& d) -> long long { return d.m_maxCachedCursors; }, 32},
        {"SqlStyle: style 1 by name", "SqlStyle=ANSI", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 1},
        {"SqlStyle: style 2", "SqlStyle=StarJoin", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 2},
        {"SqlStyle: style 3 in any case", "SqlStyle=plusjoin", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 3},
        {"SqlStyle: style 4", "SqlStyle=OuterTable", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 4},
        {"SqlStyle: style 5", "SqlStyle=StarJoinExt", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 5},
        {"SqlStyle: unknown leaves 0", "SqlStyle=Mainframe", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 0},
        {"SqlStyle: a number is not a name", "SqlStyle=3", [](const COVDataSource& d) -> long long { return d.m_sqlStyle; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.get(*FromSection(std::string(c.body) + "\n")), c.want);
    }
}

TEST_F(DataSourceTest, TheTableOwnerFollowsTheStyle) {
    struct Case { const char* style; const char* want; };
    const Case cases[] = {
        {"PlusJoin", "SALESDB"},    // style 3: upper case
        {"OuterTable", "salesdb"},  // style 4: lower case
        {"ANSI", "SalesDb"},        // others as written
        {"", "SalesDb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(FromSection(std::string("SqlStyle=") + c.style + "\nTableOwner=SalesDb\n")->m_tableOwner, c.want);
    }
}

TEST_F(DataSourceTest, LongValuesAreCutAtTheReadBuffer) {
    std::unique_ptr<COVDataSource> ds = FromSection("ConnectString=" + std::string(2500, 'c') + "\n");
    EXPECT_EQ(ds->m_connectString, std::string(COVDataSource::kValueChars, 'c'));
}

TEST_F(DataSourceTest, ASectionWithoutKeysGives27340WithItsName) {
    const ov::Profile profile = ov::Profile::Parse("[Empty]\n; only a comment\n[Other]\nDLL=x.dll\n");
    for (const char* section : {"Empty", "Missing"}) {
        SCOPED_TRACE(section);
        COVDataSource ds;
        EXPECT_EQ(ds.Load(section, profile), 27340);
        EXPECT_NE(TopMessage(ds).find(section), std::string::npos) << TopMessage(ds);
    }
    // Through a file name too.
    std::ofstream("ds.cfg") << "[Present]\nDLL=x.dll\n";
    COVDataSource fromFile;
    EXPECT_EQ(fromFile.Load("present", "ds.cfg"), 0);
    EXPECT_EQ(fromFile.m_dllName, "x.dll");
    COVDataSource missing;
    EXPECT_EQ(missing.Load("Present", "no-such.cfg"), 27340);
}

TEST_F(DataSourceTest, BindsConnectorsAndRefusesIncompleteOnes) {
    struct Case {
        const char* what;
        const char* dll;
        uint16_t init;      // Init's status
        uint16_t create;    // CreateSqlObj's status
        bool logonEntry;    // GetSqlObjLogonEntry found
        const char* inText; // part of the message text
    };
    const Case cases[] = {
        {"complete", "dmtestconn.dll", 0, 0, true, ""},
        {"without init", "dmtestconn_noinit.dll", 27333, 27333, false, "_QRXSqlDLLInit@0"},
        {"without create", "dmtestconn_nocreate.dll", 0, 27333, true, "_QRXCreateSqlObj@12"},
        {"without logon", "dmtestconn_nologon.dll", 0, 0, false, ""},
        {"without exit", "dmtestconn_noexit.dll", 0, 0, true, ""},
        {"not there", "no-such-connector.dll", 27333, 27333, false, "no-such-connector.dll"},
        {"no name", "", 27333, 27333, false, "cannot be used"},
        {"with a folder", "sub/dmtestconn.dll", 27333, 27333, false, "sub/dmtestconn.dll"},
        {"with a path upwards", "../bin/dmtestconn.dll", 27333, 27333, false, "../bin/dmtestconn.dll"},
        {"absolute", "/tmp/dmtestconn.dll", 27333, 27333, false, "/tmp/dmtestconn.dll"},
        {"with a backslash folder", "bin\\dmtestconn.dll", 27333, 27333, false, "bin\\dmtestconn.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<COVDataSource> ds = FromSection(std::string("DLL=") + c.dll + "\n");
        EXPECT_EQ(ds->Init(), c.init);
        if (c.init) {
            EXPECT_NE(TopMessage(*ds).find(c.inText), std::string::npos) << TopMessage(*ds);
        }
        COVSqlObj* raw = nullptr;
        EXPECT_EQ(ds->CreateSqlObj(nullptr, nullptr, raw), c.create);
        std::unique_ptr<COVSqlObj> obj(raw);
        EXPECT_EQ(obj != nullptr, c.create == 0);
        if (c.create && !c.init) {
            EXPECT_NE(TopMessage(*ds).find(c.inText), std::string::npos) << TopMessage(*ds);
        }
        EXPECT_EQ(ds->GetSqlObjLogonEntry() != nullptr, c.logonEntry);
        // A second Init gives the first one's outcome again.
        EXPECT_EQ(ds->Init(), c.init);
        obj.reset();  // objects of a connector class go before its library
    }
}

TEST_F(DataSourceTest, InitAndExitRunOncePerBinding) {
    TestConnector conn("dmtestconn.dll");
    ASSERT_TRUE(conn);
    {
        std::unique_ptr<COVDataSource> ds = FromSection("DLL=dmtestconn.dll\n");
        EXPECT_EQ(conn.Inits(), 0);  // loading the settings binds nothing
        EXPECT_EQ(ds->Init(), 0);
        EXPECT_EQ(ds->Init(), 0);
        ASSERT_NE(ds->GetLibrary(), nullptr);
        EXPECT_EQ(conn.Inits(), 1);
        EXPECT_EQ(conn.Exits(), 0);
    }
    EXPECT_EQ(conn.Exits(), 1);

    // Only the low 16 bits of the init result are its status.
    conn.Reset(0x10000);
    {
        std::unique_ptr<COVDataSource> ds = FromSection("DLL=dmtestconn.dll\n");
        EXPECT_EQ(ds->Init(), 0);
    }
    EXPECT_EQ(conn.Exits(), 1);
}

TEST_F(DataSourceTest, AFailingInitStaysAFailure) {
    TestConnector conn("dmtestconn.dll");
    ASSERT_TRUE(conn);
    conn.Reset(0x30000 | 27444);
    {
        std::unique_ptr<COVDataSource> ds = FromSection("DLL=dmtestconn.dll\n");
        EXPECT_EQ(ds->Init(), 27444);
        EXPECT_EQ(ds->Init(), 27444);  // given again, the entry is not called again
        EXPECT_EQ(conn.Inits(), 1);
        COVSqlObj* obj = nullptr;
        EXPECT_EQ(ds->CreateSqlObj(nullptr, nullptr, obj), 27444);  // nothing asked of it
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(conn.Creates(), 0);
        EXPECT_EQ(ds->GetSqlObjLogonEntry(), nullptr);
    }
    EXPECT_EQ(conn.Exits(), 1);  // the library was bound, so it is unbound with its exit
}

TEST_F(DataSourceTest, CreateSqlObjHandsOnTheConnectorsObjectAndMessages) {
    TestConnector conn("dmtestconn.dll");
    ASSERT_TRUE(conn);
    std::unique_ptr<COVDataSource> ds = FromSection("DLL=dmtestconn.dll\n");
    ASSERT_EQ(ds->Init(), 0);
    // Without a session the object is bound to none; the engine's tests bind it to one.
    COVSqlBCDef definition;
    definition.m_name = "Account";
    COVSqlBCDef* def = &definition;
    COVModelPhysDef* mdl = nullptr;

    COVSqlObj* raw = nullptr;
    EXPECT_EQ(ds->CreateSqlObj(def, mdl, raw), 0);
    std::unique_ptr<COVSqlObj> obj(raw);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(conn.LastDefinition(), &definition);
    EXPECT_EQ(obj->GetBCDef(), &definition);

    // A failing create that hands back an object: its status and messages, the object kept.
    conn.Reset(0, 27555, true);
    raw = nullptr;
    EXPECT_EQ(ds->CreateSqlObj(def, mdl, raw), 27555);
    std::unique_ptr<COVSqlObj> failed(raw);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(ds->GetErrorCode(), 27555);
    EXPECT_NE(TopMessage(*ds).find("from the connector"), std::string::npos) << TopMessage(*ds);

    // A failing create without an object: the status alone.
    conn.Reset(0, 27556, false);
    raw = obj.get();  // set to null before the call
    EXPECT_EQ(ds->CreateSqlObj(def, mdl, raw), 27556);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(ds->GetErrorCode(), 27556);
    EXPECT_EQ(TopMessage(*ds).find("from the connector"), std::string::npos);

    obj.reset();
    failed.reset();
}

TEST_F(DataSourceTest, ANonSqlDataSourceBindsNothing) {
    std::unique_ptr<COVDataSource> ds = FromSection("NonSQL=TRUE\nDLL=no-such-connector.dll\n");
    EXPECT_EQ(ds->m_bHidden, 1);
    EXPECT_EQ(ds->Init(), 0);
    EXPECT_EQ(ds->GetLibrary(), nullptr);
    COVSqlObj* obj = nullptr;
    EXPECT_EQ(ds->CreateSqlObj(nullptr, nullptr, obj), 27337);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(ds->GetErrorCode(), 27337);
}

TEST_F(DataSourceTest, TheLogonEntryIsTheConnectorsOwn) {
    std::unique_ptr<COVDataSource> ds = FromSection("DLL=dmtestconn.dll\n");
    EXPECT_EQ(ds->GetSqlObjLogonEntry(), nullptr);  // nothing bound yet
    ASSERT_EQ(ds->Init(), 0);
    QRXSqlObjLogonProc logon = ds->GetSqlObjLogonEntry();
    ASSERT_NE(logon, nullptr);
    COVDbConn* raw = nullptr;
    EXPECT_EQ(logon("orvane.db", "user", "pw", nullptr, ds.get(), raw), 0);
    std::unique_ptr<COVDbConn> conn(raw);  // goes before the library
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->GetConnectString(), "orvane.db");
    EXPECT_EQ(conn->GetUserName(), "user");
    EXPECT_EQ(conn->GetDataSource(), ds.get());
}

}  // namespace
