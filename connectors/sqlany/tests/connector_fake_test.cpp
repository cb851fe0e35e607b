// The connector against a recording fake of the embedded-SQL layer: the calls it makes, in
// order, with the values and piece sizes it passes, and how it reads the answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "connectors/sqlany/tests/conn_test_util.h"
#include "connectors/sqlany/tests/fake_esql.h"
#include "platform/core/file.h"
#include "platform/core/tests/alloc_count.h"
#include "platform/core/tests/test_folder.h"

namespace {

using conntest::Def;
using conntest::Library;
using fakeesql::Fake;
using fakeesql::Row;
using Calls = std::vector<std::string>;

const Calls kConnectCalls = {
    "init",
    "connect",
    "option Date_order=MDY",
    "option Date_format=MM/DD/YYYY",
    "option Time_format=HH:NN:SS",
    "option Timestamp_format=MM/DD/YYYY HH:NN:SS",
    "option Row_counts=OFF",
    "option Non_keywords=LOGIN",
};

class FakeLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }

    void SetUp() override {
        ASSERT_TRUE(Library().lib) << Library().error;
        ASSERT_TRUE(Library().logon && Library().create && Library().setApi);
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        Fake::Get().Reset();
        Library().setApi(Fake::Get().Api());
        m_source.m_name = "Fake";
        m_source.m_tableOwner = "ORV";
        m_source.m_dllName = "sqlanyconn.dll";
    }
    void TearDown() override {
        Library().setApi(nullptr);
        EXPECT_EQ(Fake::Get().LiveDescriptors(), 0);
        unsetenv("ORVANE_LOCK_DIR");
    }

    // A connection through the logon entry; status receives its outcome.
    std::unique_ptr<COVDbConn> Logon(uint16_t& status, const std::string& user = "tester",
                                     const std::string& password = "secret", const std::string& connect = "test.db") {
        COVDbConn* conn = nullptr;
        status = Library().logon(connect.c_str(), user.c_str(), password.c_str(), nullptr, &m_source, conn);
        return std::unique_ptr<COVDbConn>(conn);
    }
    std::unique_ptr<COVDbConn> Connected() {
        uint16_t status = 1;
        auto conn = Logon(status);
        EXPECT_EQ(status, 0);
        Fake::Get().TakeCalls();
        return conn;
    }
    // A script begun anew, a connection and an SQL object of one text field on it.
    struct Writer {
        std::unique_ptr<COVDbConn> conn;
        std::unique_ptr<COVSqlBCDef> def;
        std::unique_ptr<COVSqlObj> obj;
    };
    Writer NewWriter() {
        Fake::Get().Reset();
        Writer w;
        w.conn = Connected();
        w.def = Def({{"Name", "NAME"}});
        w.obj = conntest::SqlObj(*w.def, w.conn.get());
        return w;
    }

    std::string m_dir;
    COVDataSource m_source;
};

// --- Logon -----------------------------------------------------------------------------------

TEST_F(FakeLayerTest, LogonQuotesItsParametersAndSetsTheOptions) {
    struct Case {
        const char* user;
        const char* password;
        const char* connect;
        const char* parameters;
    };
    const Case cases[] = {
        // A connect string without a blank is the database file alone.
        {"tester", "secret", "test.db", R"(UID="tester";PWD="secret";DBF="test.db";OWNER="ORV";START="ovengine -d")"},
        // The rest after the first blank is the engine's switches.
        {"tester", "secret", "test.db -x 1", R"(UID="tester";PWD="secret";DBF="test.db";OWNER="ORV";START="ovengine -d -x 1")"},
        // Nothing in a user name or a password can change the other parameters.
        {"a;DBF=other.db", "p\"w;OWNER=X", "test.db",
         R"(UID="a;DBF=other.db";PWD="p""w;OWNER=X";DBF="test.db";OWNER="ORV";START="ovengine -d")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        Fake::Get().Reset();
        uint16_t status = 1;
        auto conn = Logon(status, c.user, c.password, c.connect);
        EXPECT_EQ(status, 0) << conntest::AllText(*conn);
        EXPECT_EQ(Fake::Get().LastConnect(), c.parameters);
        EXPECT_EQ(Fake::Get().TakeCalls(), kConnectCalls);
        EXPECT_EQ(conn->m_bConnected, 1);
        EXPECT_EQ(conn->ReConnectSupported(), 1);
        conn.reset();
        EXPECT_EQ(Fake::Get().TakeCalls(), (Calls{"disconnect", "fini"}));
    }
}

// The connector quotes the password into the parameters and wipes every copy it made: no block
// it frees still holds the password (the fake layer keeps the parameters it was given).
TEST_F(FakeLayerTest, TheLogonLeavesNoCopyOfThePasswordOnTheHeap) {
    // Short enough to lie in a text's own room, and longer.
    for (const std::string password : {"pw7$", "a password longer than a text's own room"}) {
        SCOPED_TRACE(password.size());  // the trace's text would be a copy too
        Fake::Get().Reset();
        ov::test::AllocCount count(password);
        uint16_t status = 1;
        auto conn = Logon(status, "tester", password);
        EXPECT_EQ(status, 0);
        conn.reset();
        EXPECT_EQ(count.FreedHolding(), 0);
    }
}

TEST_F(FakeLayerTest, LogonFailuresGiveTheirStatusWithoutTheUserOrThePassword) {
    const std::string existing = ov::JoinPath(m_dir, "here.db");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(existing, "", error));
    struct Case {
        const char* call;
        int nth;
        int32_t code;
        std::string connect;
        uint16_t status;
        std::vector<uint16_t> messages;
        bool connected;  // the connection stays made (and is disconnected when it goes)
        bool layerText;  // the layer's error text is among the messages
    };
    const Case cases[] = {
        {"connect", 1, ESQL_BAD_LOGON, existing, 27422, {27422, 27532}, false, true},
        {"connect", 1, ESQL_NO_DATABASE, ov::JoinPath(m_dir, "missing.db"), 27533, {27533, 27532}, false, true},
        {"connect", 1, ESQL_ERROR, existing, 27532, {27532}, false, true},
        {"option", 3, ESQL_ERROR, existing, 27333, {27333, 27532}, true, true},
        {"init", 1, ESQL_ERROR, existing, 27333, {27333}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.code));
        Fake::Get().Reset();
        Fake::Get().Fail(c.call, c.nth, c.code, "the layer says no");
        uint16_t status = 0;
        auto conn = Logon(status, "Ulrike", "pa55-word", c.connect);
        ASSERT_TRUE(conn);  // handed out even when refused
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(MessageNumbers(*conn), c.messages);
        const std::string text = conntest::AllText(*conn);
        EXPECT_EQ(text.find("Ulrike"), std::string::npos) << text;
        EXPECT_EQ(text.find("pa55"), std::string::npos) << text;
        EXPECT_EQ(text.find("the layer says no") != std::string::npos, c.layerText) << text;
        EXPECT_EQ(conn->m_bConnected, c.connected ? 1 : 0);
        Calls calls = Fake::Get().TakeCalls();
        // A library that started but made no connection is finished at once.
        if (!c.connected && std::string(c.call) == "connect") {
            EXPECT_EQ(calls.back(), "fini");
        }
        conn.reset();
        const Calls atEnd = c.connected ? Calls{"disconnect", "fini"} : Calls{};
        EXPECT_EQ(Fake::Get().TakeCalls(), atEnd);
    }
}

// Without its throttle lock a connection would run beside another process's exclusive holder:
// a lock folder the lock cannot use refuses the connection, and nothing reaches the layer.
TEST_F(FakeLayerTest, ALockFolderTheThrottleCannotUseRefusesTheConnection) {
    const std::string good = ov::JoinPath(m_dir, "good");
    std::filesystem::create_directory(good);
    std::filesystem::permissions(good, std::filesystem::perms::owner_all);
    const std::string link = ov::JoinPath(m_dir, "link");
    std::filesystem::create_directory_symlink(good, link);
    const std::string open = ov::JoinPath(m_dir, "open");
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    for (const std::string& folder : {link, open, ov::JoinPath(m_dir, "missing/locks")}) {
        SCOPED_TRACE(folder);
        setenv("ORVANE_LOCK_DIR", folder.c_str(), 1);
        Fake::Get().Reset();
        uint16_t status = 0;
        auto conn = Logon(status);
        ASSERT_TRUE(conn);
        EXPECT_EQ(status, 27333);
        EXPECT_EQ(MessageNumbers(*conn), (std::vector<uint16_t>{27333}));
        const std::string text = conntest::AllText(*conn);
        EXPECT_NE(text.find("lock folder " + folder), std::string::npos) << text;
        EXPECT_EQ(conn->m_bConnected, 0);
        EXPECT_EQ(Fake::Get().TakeCalls(), Calls{});
    }
}

// --- Cursors ---------------------------------------------------------------------------------

TEST_F(FakeLayerTest, ACursorPreparesOnceAndFetchesArraysUnderANewNameEachTime) {
    auto conn = Connected();
    // Buffers of 50001 + 44 bytes a column: arrays of two rows.
    auto def = Def({{"Name", "NAME", DTYPE_TEXT, 50000}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "SELECT NAME FROM ORV.T WHERE NAME > ?";
    Fake::Get().GetScript().rows[sql] = {{"a"}, {"b"}, {"c"}};
    COVSqlCursor* made = nullptr;
    obj->CreateSqlCursor(sql.c_str(), made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    ASSERT_EQ(cursor->Prepare(), 0);
    auto binds = conntest::Binds(*obj, {{"Name", "A"}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(cursor->Execute(binds.get()), 0);
        std::string read;
        while (cursor->NextRecord() == 1) read += cursor->GetColValue(0);
        EXPECT_EQ(read, "abc");
    }
    cursor.reset();
    const Calls run = {"declare " + sql, "open " + sql + " [A]", "fetch " + sql + " rows=2",
                       "fetch " + sql + " rows=2", "close " + sql};
    Calls expected = {"prepare " + sql};
    expected.insert(expected.end(), run.begin(), run.end());
    expected.insert(expected.end(), run.begin(), run.end());
    expected.push_back("drop " + sql);
    EXPECT_EQ(Fake::Get().TakeCalls(), expected);
}

TEST_F(FakeLayerTest, ValuesReadAsTheEngineExpectsThem) {
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}, {"Amount", "AMOUNT", DTYPE_NUMBER}, {"Count", "N", DTYPE_INTEGER},
                    {"Since", "SINCE", DTYPE_DATE}, {"At", "AT", DTYPE_DATETIME}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "SELECT NAME, AMOUNT, N, SINCE, AT FROM ORV.T";
    Fake::Get().GetScript().rows[sql] = {
        {"Kettleby  ", "12.500", "-1234567.89123457", "1999-12-31", "2000-01-01 10:00:00"},
        {std::nullopt, ".000", "-0.50", std::nullopt, ""},
        {"a.100", "12.000", "1.50e10", "", std::nullopt},
        {" x ", "3.50  ", "7 ", "", ""},
    };
    conntest::Rows got = conntest::Query(*obj, sql);
    ASSERT_EQ(got.status, 0);
    const std::vector<std::vector<std::string>> want = {
        // A text keeps its blanks, as the database compares it; a number loses them.
        {"Kettleby  ", "12.5", "-1234567.89123457", "D:1999-12-31", "D:2000-01-01 10:00:00"},
        {"", "0", "-0.5", "", ""},
        {"a.100", "12", "1.50e10", "", ""},  // text keeps its zeros; an exponent is left alone
        {" x ", "3.5", "7", "", ""},
    };
    EXPECT_EQ(got.rows, want);
    // Small buffers fetch many rows at once: 130000 bytes over the buffers (the text's 30, the
    // numbers' at least 40, the dates' 32, each with its terminator) and 44 more a column.
    const int row = (31 + 44) + 2 * (41 + 44) + 2 * (33 + 44);
    EXPECT_EQ(Fake::Get().Calls("fetch"), (Calls{"fetch " + sql + " rows=" + std::to_string(130000 / row)}));

    // A row read in one call gives the texts of one column at a time, and nothing past its columns.
    COVSqlCursor* made = nullptr;
    obj->CreateSqlCursor(sql.c_str(), made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    ASSERT_EQ(cursor->Prepare(), 0);
    ASSERT_EQ(cursor->Execute(nullptr), 0);
    for (const std::vector<std::string>& expected : want) {
        ASSERT_EQ(cursor->NextRecord(), 1);
        std::string_view all[6] = {"x", "x", "x", "x", "x", "x"};
        cursor->GetColTexts(all, 6);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(all[i], expected[i]) << i;
            EXPECT_EQ(cursor->GetColText(static_cast<int>(i)), expected[i]) << i;
        }
        EXPECT_EQ(all[5], "");
    }
    EXPECT_EQ(cursor->NextRecord(), 0);
    std::string_view after[1] = {"x"};
    cursor->GetColTexts(after, 1);  // no current row
    EXPECT_EQ(after[0], "");
}

TEST_F(FakeLayerTest, TheDefaultFetchSizeCapsTheFetchArray) {
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}});
    const std::string sql = "SELECT NAME FROM ORV.T";
    const int full = 130000 / (31 + 44);
    struct Case {
        int size;          // the SQL object's default fetch size
        bool forwardOnly;  // the object is in forward-only mode
        int rows;          // of each fetch
    };
    const Case cases[] = {
        {-1, false, full},        // none: as many rows as 130000 bytes of buffers take
        {5, false, 5},            // at most the default
        {full + 10, false, full}, // never more than the buffers take
        {5, true, full},          // forward-only mode is not capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto obj = conntest::SqlObj(*def, conn.get());
        obj->SetDefaultFetchSize(c.size);
        if (c.forwardOnly) obj->SetForwardOnlyMode();
        Fake::Get().TakeCalls();
        ASSERT_EQ(conntest::Query(*obj, sql).status, 0);
        EXPECT_EQ(Fake::Get().Calls("fetch"), (Calls{"fetch " + sql + " rows=" + std::to_string(c.rows)}));
    }
}

TEST_F(FakeLayerTest, BindValuesOfDatesGoInTheirStoredFormNumbersAsNumbersAndEmptyValuesAsNull) {
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}, {"Since", "SINCE", DTYPE_DATE}, {"Note", "NOTE", DTYPE_NOTE},
                    {"Amount", "AMOUNT", DTYPE_NUMBER}, {"Count", "N", DTYPE_INTEGER}, {"Price", "P", DTYPE_CURRENCY}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "SELECT NAME FROM ORV.T WHERE SINCE > ? AND NAME <> ? AND NOTE = ? AND AMOUNT + ? > ?"
                            " AND N = ? AND P = ? AND N <> ?";
    conntest::Rows got = conntest::Query(*obj, sql,
                                         {{"Since", "12/31/1999"}, {"Name", ""}, {"Note", "n"}, {"Amount", "5"},
                                          {"Amount", "-2.5"}, {"Count", "7"}, {"Price", "12.75"}, {"Count", ""}});
    EXPECT_EQ(got.status, 0);
    // A query binds a note as a plain value.
    EXPECT_EQ(Fake::Get().Calls("open"),
              (Calls{"open " + sql + " [S:12/31/1999, NULL, n, N:5, N:-2.5, N:7, N:12.75, N:NULL]"}));

    // Each statement binds its own dates: the stored form of the last one is never another's.
    const std::string dated = "SELECT NAME FROM ORV.T WHERE SINCE > ? AND SINCE < ?";
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"12/31/1999", "01/02/2000"}, {"01/02/2000", "01/02/2000"}, {"12/31/1999", "12/31/1999"}, {"03/04/2005", ""}};
    for (const auto& [after, before] : runs) {
        Fake::Get().TakeCalls();
        EXPECT_EQ(conntest::Query(*obj, dated, {{"Since", after}, {"Since", before}}).status, 0);
        const std::string last = before.empty() ? "NULL" : "S:" + before;
        EXPECT_EQ(Fake::Get().Calls("open"), (Calls{"open " + dated + " [S:" + after + ", " + last + "]"})) << after;
    }
}

TEST_F(FakeLayerTest, ANoteIsReadWholeWithItsRowOneRowAtATime) {
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}, {"Comments", "COMMENTS", DTYPE_NOTE}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "SELECT NAME, COMMENTS FROM ORV.T";
    std::string note;
    for (int i = 0; note.size() < 5000; ++i) note += std::to_string(i) + ",";
    note.resize(5000);
    Fake::Get().GetScript().rows[sql] = {{"long", note}, {"short", "brief"}, {"empty", ""}};
    COVSqlCursor* made = nullptr;
    obj->CreateSqlCursor(sql.c_str(), made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    ASSERT_EQ(cursor->Prepare(), 0);
    ASSERT_EQ(cursor->Execute(nullptr), 0);
    ASSERT_EQ(cursor->NextRecord(), 1);
    EXPECT_EQ(cursor->GetColValue(1), note);
    EXPECT_EQ(cursor->GetColText(1), note);
    ASSERT_EQ(cursor->NextRecord(), 1);
    EXPECT_STREQ(cursor->GetColValue(1), "brief");
    ASSERT_EQ(cursor->NextRecord(), 1);
    EXPECT_STREQ(cursor->GetColValue(1), "");
    EXPECT_EQ(cursor->NextRecord(), 0);
    // The layer hands the whole value with its row: nothing is read in pieces.
    EXPECT_EQ(Fake::Get().Calls("piece"), Calls{});
    EXPECT_EQ(Fake::Get().Calls("fetch"), (Calls{"fetch " + sql + " rows=1", "fetch " + sql + " rows=1",
                                                 "fetch " + sql + " rows=1", "fetch " + sql + " rows=1"}));
}

// The layer puts a date's shown form into its buffer where it fits; where it does not, the
// connector converts the stored value itself: the texts are the same either way.
TEST_F(FakeLayerTest, ADateWhoseShownFormDoesNotFitItsBufferIsShownByTheConnector) {
    auto conn = Connected();
    auto def = Def({{"Since", "SINCE", DTYPE_DATE, 10}, {"At", "AT", DTYPE_DATETIME, 21}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "SELECT SINCE, AT FROM ORV.T";
    Fake::Get().GetScript().rows[sql] = {
        {"1999-12-31", "2000-01-01 10:00:00"},  // the marked forms: 12 bytes of 10, 21 of 21
        {"1999-1-2", "2000-01-01 10:00:00  "},  // 10 of 10; trailing blanks go first
        {"2000-01-01", "later"},
    };
    conntest::Rows got = conntest::Query(*obj, sql);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(got.rows, (std::vector<std::vector<std::string>>{{"D:1999-12-31", "D:2000-01-01 10:00:00"},
                                                                {"D:1999-1-2", "D:2000-01-01 10:00:00"},
                                                                {"D:2000-01-01", "D:later"}}));
}

TEST_F(FakeLayerTest, AFailedLaterFetchOrAValueTooLongForItsFieldIsAnError) {
    struct Case {
        int length;             // of the field
        std::vector<Row> rows;
        int failFetch;          // the fetch that fails, 0 none
        int good;               // rows handed out before the failure
        uint16_t first;         // the first message
    };
    const Case cases[] = {
        {50000, {{"a"}, {"b"}, {"c"}, {"d"}}, 2, 2, 27362},       // arrays of two: the second fails
        {5, {{"abc"}, {"abcde"}, {"abcdef"}, {"x"}}, 0, 2, 27538},  // the third is longer than 5
        // Arrays of two: a value too long in the second array, its first row or its last.
        {50000, {{"a"}, {"b"}, {std::string(50001, 'x')}, {"d"}}, 0, 2, 27538},
        {50000, {{"a"}, {"b"}, {"c"}, {std::string(50001, 'x')}}, 0, 3, 27538},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Fake::Get().Reset();
        auto conn = Connected();
        auto def = Def({{"Name", "NAME", DTYPE_TEXT, c.length}});
        auto obj = conntest::SqlObj(*def, conn.get());
        const std::string sql = "SELECT NAME FROM ORV.T";
        Fake::Get().GetScript().rows[sql] = c.rows;
        if (c.failFetch) Fake::Get().Fail("fetch", c.failFetch, ESQL_ERROR, "disk trouble");
        conntest::Rows got = conntest::Query(*obj, sql);
        EXPECT_EQ(got.status, c.first);
        EXPECT_EQ(static_cast<int>(got.rows.size()), c.good);
        ASSERT_FALSE(got.messages.empty());
        EXPECT_EQ(got.messages.front(), c.first);
    }
}

// --- Writes ----------------------------------------------------------------------------------

TEST_F(FakeLayerTest, NotesAreWrittenInPiecesThroughLongTextVariables) {
    struct Case {
        size_t length;
        Calls pieces;  // the executions of the appending statement
    };
    const std::string append = "execute SET Hold_text1 = Hold_text1 || ?";
    const Case cases[] = {
        {0, {}},
        {1999, {append + " [<1999 bytes>]"}},
        {2000, {append + " [<1999 bytes>]", append + " [x]"}},
        {4000, {append + " [<1999 bytes>]", append + " [<1999 bytes>]", append + " [xx]"}},
    };
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}, {"Comments", "COMMENTS", DTYPE_NOTE}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "UPDATE ORV.T SET COMMENTS = ?, NAME = 'why?' WHERE NAME = ?";
    const std::string bound = "UPDATE ORV.T SET COMMENTS = Hold_text0, NAME = 'why?' WHERE NAME = ?";
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The note is the second value here: its variable is Hold_text1.
        const std::string insert = "INSERT INTO ORV.T (NAME, COMMENTS) VALUES (?, ?)";
        conntest::Written w = conntest::Write(*obj, insert, {{"Name", "n"}, {"Comments", std::string(c.length, 'x')}});
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(w.rows, 1u);
        Calls want;
        if (first) want.push_back("immediate CREATE VARIABLE Hold_text1 LONG VARCHAR");
        want.push_back("immediate SET Hold_text1 = ''");
        want.push_back("prepare SET Hold_text1 = Hold_text1 || ?");
        want.insert(want.end(), c.pieces.begin(), c.pieces.end());
        want.push_back("drop SET Hold_text1 = Hold_text1 || ?");
        // The write statement is prepared once and then executed again.
        if (first) want.push_back("prepare INSERT INTO ORV.T (NAME, COMMENTS) VALUES (?, Hold_text1)");
        want.push_back("execute INSERT INTO ORV.T (NAME, COMMENTS) VALUES (?, Hold_text1) [n]");
        EXPECT_EQ(Fake::Get().TakeCalls(), want);
        first = false;
    }
    // A marker inside a quoted literal is not a bind position.
    EXPECT_EQ(conntest::Write(*obj, sql, {{"Comments", "c"}, {"Name", "n"}}).status, 0);
    Calls calls = Fake::Get().TakeCalls();
    EXPECT_EQ(calls[calls.size() - 2], "prepare " + bound);
    EXPECT_EQ(calls.back(), "execute " + bound + " [n]");
    // Only notes: no descriptor, the statement runs at once.
    EXPECT_EQ(conntest::Write(*obj, "UPDATE ORV.T SET COMMENTS = ?", {{"Comments", "c"}}).status, 0);
    EXPECT_EQ(Fake::Get().TakeCalls().back(), "immediate UPDATE ORV.T SET COMMENTS = Hold_text0");
    // The variables go with the connection.
    obj.reset();
    conn.reset();
    EXPECT_EQ(Fake::Get().TakeCalls(),
              (Calls{"drop " + bound, "immediate DROP VARIABLE Hold_text0", "immediate DROP VARIABLE Hold_text1",
                     "disconnect", "fini"}));
}

TEST_F(FakeLayerTest, WriteOutcomes) {
    struct Case {
        const char* what;
        int32_t code;
        int32_t rows;
        uint16_t status;
        unsigned long written;
        const char* index;
        std::vector<uint16_t> messages;
    };
    const Case cases[] = {
        {"done", ESQL_OK, 3, 0, 3, "", {}},
        {"no row touched", ESQL_NO_ROW, 0, 0, 0, "", {}},
        {"101 is a failure", 101, 0, 27537, 0, "", {27537}},
        // The engine reports a duplicate key by the index it names.
        {"duplicate", ESQL_DUPLICATE_KEY, 0, 27346, 0, "OV_T_BY_NAME", {27346}},
        {"failed", ESQL_ERROR, 0, 27537, 0, "", {27537, 27532}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [conn, def, obj] = NewWriter();
        Fake::Get().GetScript().writeRows = c.rows;
        if (c.code != ESQL_OK && c.code != ESQL_NO_ROW) Fake::Get().Fail("execute", 1, c.code, "no", c.index);
        conntest::Written w = conntest::Write(*obj, "UPDATE ORV.T SET NAME = ?", {{"Name", "n"}});
        EXPECT_EQ(w.status, c.status);
        EXPECT_EQ(w.rows, c.written);
        EXPECT_EQ(w.index, c.index);
        EXPECT_EQ(MessageNumbers(*obj), c.messages);
        if (*c.index) {
            EXPECT_NE(conntest::AllText(*obj).find(c.index), std::string::npos);
        }
        // A failed write keeps the transaction and its lock for the engine's rollback.
        EXPECT_TRUE(conntest::ThrottleHeld("Fake"));
        EXPECT_EQ(obj->FinishWriteRecord(1), 0);
        EXPECT_FALSE(conntest::ThrottleHeld("Fake"));
    }
}

TEST_F(FakeLayerTest, TheWriteLockIsReleasedOnEveryEndOfATransaction) {
    struct Case {
        const char* what;
        const char* failCommit;  // "commit" to make the commit fail
        int how;                 // 0 finish commit, 1 finish rollback, 2 end transaction, 3 destroy, 4 reconnect
        uint16_t status;
        Calls end;
    };
    const Case cases[] = {
        {"committed", "", 0, 0, {"commit"}},
        {"commit failed", "commit", 0, 27537, {"commit", "rollback"}},
        {"rolled back", "", 1, 0, {"rollback"}},
        {"transaction committed", "", 2, 0, {"commit"}},
        {"transaction commit failed", "commit", 2, 27358, {"commit", "rollback"}},
        {"connection destroyed", "", 3, 0, {"disconnect", "fini"}},
        {"connected again", "", 4, 0, {"fini", "init", "connect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [conn, def, obj] = NewWriter();
        EXPECT_FALSE(conntest::ThrottleHeld("Fake"));
        ASSERT_EQ(conntest::Write(*obj, "UPDATE ORV.T SET NAME = ?", {{"Name", "a"}}).status, 0);
        ASSERT_EQ(conntest::Write(*obj, "UPDATE ORV.T SET NAME = ?", {{"Name", "b"}}).status, 0);
        EXPECT_TRUE(conntest::ThrottleHeld("Fake"));
        if (*c.failCommit) Fake::Get().Fail(c.failCommit, 1, ESQL_BUSY, "busy");
        Fake::Get().TakeCalls();
        uint16_t status = 0;
        switch (c.how) {
            case 0: status = obj->FinishWriteRecord(0); break;
            case 1: status = obj->FinishWriteRecord(1); break;
            case 2: status = conn->DoEndTransaction(0); break;
            case 3:
                obj.reset();
                conn.reset();
                break;
            case 4: status = conn->ReConnect(); break;
        }
        EXPECT_EQ(status, c.status);
        Calls calls = Fake::Get().TakeCalls();
        if (c.how == 3 && !calls.empty()) calls.erase(calls.begin());  // the held statement is dropped first
        calls.resize(std::min(calls.size(), c.end.size()));
        EXPECT_EQ(calls, c.end);
        EXPECT_FALSE(conntest::ThrottleHeld("Fake"));
    }
}

TEST_F(FakeLayerTest, ALostConnectionIsConnectedAgainWithNewVariablesAndStatements) {
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}, {"Comments", "COMMENTS", DTYPE_NOTE}});
    auto obj = conntest::SqlObj(*def, conn.get());
    const std::string sql = "UPDATE ORV.T SET NAME = ?, COMMENTS = ?";
    ASSERT_EQ(conntest::Write(*obj, sql, {{"Name", "a"}, {"Comments", "c"}}).status, 0);
    // The second write's executions: its note's one piece (3), then the statement (4).
    Fake::Get().Fail("execute", 4, ESQL_LOST, "the file went away");
    EXPECT_EQ(conntest::Write(*obj, sql, {{"Name", "a"}, {"Comments", "c"}}).status, 27537);
    EXPECT_EQ(conn->m_bConnected, 0);
    const int generation = conn->GetGeneration();
    Fake::Get().TakeCalls();
    ASSERT_EQ(conn->ReConnect(), 0);
    EXPECT_EQ(conn->GetGeneration(), generation + 1);
    EXPECT_EQ(conn->m_bConnected, 1);
    Fake::Get().TakeCalls();
    ASSERT_EQ(conntest::Write(*obj, sql, {{"Name", "a"}, {"Comments", "c"}}).status, 0);
    const Calls calls = Fake::Get().TakeCalls();
    // The variable is made again, and the statement prepared again; the old one is not dropped.
    EXPECT_EQ(calls.front(), "immediate CREATE VARIABLE Hold_text1 LONG VARCHAR");
    EXPECT_EQ(calls[calls.size() - 2], "prepare UPDATE ORV.T SET NAME = ?, COMMENTS = Hold_text1");
    for (const std::string& call : calls) EXPECT_NE(call.rfind("drop UPDATE", 0), 0u) << call;
    EXPECT_EQ(obj->FinishWriteRecord(0), 0);
}

struct BindAccess : COVSqlObj {
    using COVSqlObj::GetBindVarString;
};

TEST_F(FakeLayerTest, TheSqlObjectsConventions) {
    auto conn = Connected();
    auto def = Def({{"Name", "NAME"}});
    auto obj = conntest::SqlObj(*def, conn.get());
    EXPECT_EQ(obj->GetSqlStyle(), 1);
    for (int n : {1, 2, 9}) {
        std::string marker;
        ((*obj).*(&BindAccess::GetBindVarString))(marker, n);
        EXPECT_EQ(marker, "?");
    }
    COVSqlCursor* made = nullptr;
    obj->CreateSqlCursor("SELECT NAME FROM ORV.T", made);
    std::unique_ptr<COVSqlCursor> cursor(made);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->GetSqlObj(), obj.get());
    EXPECT_EQ(cursor->GetDbConn(), conn.get());
    // A failing prepare reports the layer's reason.
    Fake::Get().Fail("prepare", 1, ESQL_ERROR, "near FROM: syntax error");
    EXPECT_EQ(cursor->Prepare(), 27489);
    EXPECT_NE(conntest::AllText(*cursor).find("near FROM: syntax error"), std::string::npos);
}

}  // namespace
