// The script trace: records as files beside this test (quoting, CR LF, the date form, allocation
// and release, statements numbered across off and on), and how opening, switching and closing
// behave.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "datamgr/model/model_phys_def.h"
#include "datamgr/sql/bind_var.h"
#include "extlang/el_trace.h"
#include "extlang/tests/el_test_util.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"
#include "utils/verinfo/verinfo.h"

namespace {

namespace fs = std::filesystem;

std::time_t FixedClock() {
    std::tm t{};
    t.tm_year = 99;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = 14;
    t.tm_min = 2;
    t.tm_sec = 11;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A golden file, with {VERSION} standing for the product's version text and {ID} and {ID+1}
// for allocation ids from firstId on.
std::string Golden(const char* name, uint32_t firstId = 0) {
    const std::string text = Read(fs::path(ov::test::SourceDir()) / "extlang/tests/golden" / name);
    EXPECT_FALSE(text.empty()) << name;
    std::string golden = ov::ReplaceAll(text, "{VERSION}", VersionString(nullptr));
    golden = ov::ReplaceAll(golden, "{ID+1}", std::to_string(firstId + 1));
    return ov::ReplaceAll(golden, "{ID}", std::to_string(firstId));
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

class TraceTest : public eltest::ScriptingTest {
protected:
    void SetUp() override {
        eltest::ScriptingTest::SetUp();
        m_tmp = fs::current_path() / "trace_tmp";
        fs::remove_all(m_tmp);
        fs::create_directories(m_tmp);
        if (const char* old = std::getenv("TMPDIR")) m_oldTmp = old;
        setenv("TMPDIR", m_tmp.c_str(), 1);
        ELTraceSetClock(&FixedClock);
    }
    void TearDown() override {
        ELTraceOff();
        ELTraceSetClock(nullptr);
        if (m_oldTmp.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", m_oldTmp.c_str(), 1);
        eltest::ScriptingTest::TearDown();
    }

    fs::path m_tmp;
    std::string m_oldTmp;
};

TEST_F(TraceTest, RecordsAsWritten) {
    ASSERT_EQ(ELTraceOn("records.trace", ELTraceAllocation, ELMechOle, nullptr), 1);
    EXPECT_EQ(ELTraceFilePath(), (m_tmp / "records.trace").string());
    for (const char* text : {"plain text", "\"a,b\"", "two\nlines", "carriage\rreturn", "", "semi;colon"})
        EXPECT_EQ(ELTraceComment(text), 1) << text;

    auto* account = new eltest::TestBusComp("Account");
    account->RecordAllocation(ELMechOle);
    auto* applet = new eltest::TestApplet;  // no name: an empty field
    applet->RecordAllocation(ELMechOle);
    auto* basic = new eltest::TestBusComp("Other");
    basic->RecordAllocation(ELMechBasic);  // this trace records OLE objects only
    // Ids are the process's: consecutive from the first this test is given.
    const uint32_t id = account->GetAllocId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(applet->GetAllocId(), id + 1);
    EXPECT_EQ(basic->GetAllocId(), 0u);
    account->Release();
    basic->Release();
    EXPECT_EQ(ELTraceOff(), 1);
    applet->Release();  // after the trace closed: nothing more is written

    EXPECT_EQ(Read(m_tmp / "records.trace"), Golden("records.trace", id));
    struct stat st{};
    ASSERT_EQ(stat((m_tmp / "records.trace").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TraceTest, StatementsAreNumberedAcrossOffAndOn) {
    // The only test that hands statements to the trace: their counter lives as long as the process.
    // The statements reach the trace as the data manager sends them: through the session's model.
    COVModelPhysDef model(0, 0);
    ASSERT_EQ(ELTraceOn("sql1.trace", ELTraceSql, ELMechNone, &model), 1);
    COVBindVarArray binds;
    binds.AddBindVar("Smith", nullptr, "?");
    binds.AddBindVar("s3cret", nullptr, "?", true);  // a password: masked
    binds.AddBindVar("a,b", nullptr, "?");
    model.LogSqlStmt("SELECT ROW_ID FROM O_CONTACT WHERE LAST_NAME = ? AND PWD = ? AND TAGS = ?", &binds, "Contact", 0);
    model.LogSqlExecuteTime(15, 0);
    COVBindVarArray none;
    model.LogSqlStmt("UPDATE O_CONTACT SET FLAG = 'Y'", &none, "Write", 0);
    model.LogSqlStmt("DELETE FROM O_NOTE", nullptr, "Write", 1);
    ELTraceOff();
    // Closed: nothing is written and nothing counted; the receiver stays installed.
    model.LogSqlStmt("SELECT 1", nullptr, "Lost", 0);
    model.LogSqlExecuteTime(1, 0);

    // Another session's model gets the same receiver: the numbers go on.
    COVModelPhysDef again(0, 0);
    ASSERT_EQ(ELTraceOn("sql2.trace", ELTraceSql, ELMechNone, &again), 1);
    again.LogSqlStmt("SELECT NAME FROM O_ACCOUNT", nullptr, "Account", 0);
    again.LogSqlExecuteTime(1005, 0);
    ELTraceOff();

    EXPECT_EQ(Read(m_tmp / "sql1.trace"), Golden("sql1.trace"));
    EXPECT_EQ(Read(m_tmp / "sql2.trace"), Golden("sql2.trace"));
    // The script trace does not open the session's own trace file.
    EXPECT_EQ(model.GetSqlTrace().IsSqlLogOpen(), 0);
}

TEST_F(TraceTest, OpeningAgainOrElsewhere) {
    // Ids are the process's: this test counts from the first it is given.
    ASSERT_EQ(ELTraceOn("one.trace", ELTraceAllocation, ELMechBasic, nullptr), 1);
    auto* before = new eltest::TestBusComp("Before");
    before->RecordAllocation(ELMechBasic);
    const uint32_t id = before->GetAllocId();
    ASSERT_NE(id, 0u);
    // The same name again: nothing reopened, only the flags switched on.
    ASSERT_EQ(ELTraceOn("one.trace", ELTraceAllocation, ELMechOle, nullptr), 1);
    // An empty name goes on with the open trace.
    EXPECT_EQ(ELTraceOn("", ELTraceAllocation, ELMechBasic, nullptr), 1);
    auto* ole = new eltest::TestBusComp("Ole");
    ole->RecordAllocation(ELMechOle);
    EXPECT_EQ(ole->GetAllocId(), id + 1);
    const std::string first = Read(m_tmp / "one.trace");
    EXPECT_EQ(Count(first, ",START,"), 1u);

    // Another name: the first file ends without STOP, the second starts, the ids go on.
    ASSERT_EQ(ELTraceOn("two.trace", ELTraceAllocation, ELMechBasic, nullptr), 1);
    auto* after = new eltest::TestBusComp("After");
    after->RecordAllocation(ELMechBasic);
    EXPECT_EQ(after->GetAllocId(), id + 2);
    ole->Release();  // still held by the trace: released in the second file
    EXPECT_EQ(Read(m_tmp / "one.trace"), first);
    EXPECT_EQ(Count(first, ",STOP"), 0u);
    const std::string second = Read(m_tmp / "two.trace");
    EXPECT_EQ(second.find(",START,"), 17u);
    EXPECT_NE(second.find(",ALLOC," + std::to_string(id + 2) + ",BusComp,After,Basic\r\n"), std::string::npos);
    EXPECT_NE(second.find(",RELEASE," + std::to_string(id + 1) + "\r\n"), std::string::npos);

    // Off and on again: what was recorded before is forgotten, and its ids are not given again,
    // so its release never stands for a newer object's.
    ELTraceOff();
    ASSERT_EQ(ELTraceOn("two.trace", ELTraceAllocation, ELMechNone, nullptr), 1);
    auto* fresh = new eltest::TestBusComp("Fresh");
    fresh->RecordAllocation(ELMechOle);
    const uint32_t freshId = fresh->GetAllocId();
    EXPECT_EQ(freshId, id + 3);
    before->Release();
    after->Release();
    EXPECT_EQ(Count(Read(m_tmp / "two.trace"), ",RELEASE,"), 0u);
    fresh->Release();
    const std::string third = Read(m_tmp / "two.trace");
    EXPECT_EQ(Count(third, ",RELEASE,"), 1u);
    EXPECT_NE(third.find(",RELEASE," + std::to_string(freshId) + "\r\n"), std::string::npos) << third;
}

TEST_F(TraceTest, WhatIsRefused) {
    EXPECT_EQ(ELTraceOff(), 1);  // nothing open: nothing written
    EXPECT_EQ(ELTraceComment("nobody listens"), 0);
    EXPECT_EQ(ELTraceOn("", ELTraceAllocation, ELMechOle, nullptr), 0);
    EXPECT_EQ(ELTraceOn(nullptr, ELTraceAllocation, ELMechOle, nullptr), 0);

    ASSERT_EQ(ELTraceOn("open.trace", ELTraceAllocation, ELMechOle, nullptr), 1);
    EXPECT_EQ(ELTraceComment(nullptr), 0);
    // Only a plain file name is taken; the open trace stays as it was.
    for (const char* name : {"../escape.trace", "sub/inner.trace", "/tmp/absolute.trace", "..", ".", "a\\..\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ELTraceOn(name, ELTraceAllocation, ELMechOle, nullptr), 0);
        EXPECT_EQ(ELTraceFilePath(), (m_tmp / "open.trace").string());
    }
    // A name that cannot be created.
    fs::create_directories(m_tmp / "busy.trace");
    EXPECT_EQ(ELTraceOn("busy.trace", ELTraceAllocation, ELMechOle, nullptr), 0);
    EXPECT_EQ(ELTraceFilePath(), (m_tmp / "open.trace").string());
    // An unknown kind of trace is refused, but a file it opened stays open.
    EXPECT_EQ(ELTraceOn("other.trace", static_cast<ELTraceType>(9), ELMechOle, nullptr), 0);
    EXPECT_EQ(ELTraceFilePath(), (m_tmp / "other.trace").string());
    EXPECT_EQ(ELTraceComment("still here"), 1);
    ELTraceOff();
    EXPECT_EQ(std::distance(fs::directory_iterator(m_tmp), fs::directory_iterator()), 3);  // open, busy, other
}

}  // namespace
