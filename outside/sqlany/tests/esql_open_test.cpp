// Why a database file cannot be opened: the layer names the cause SQLite gives (a folder that
// cannot be written, a file system mounted read-only, a full disk, a file that is no database)
// instead of calling every file "not a database". The failures are those SQLite's own file layer
// reports on such a machine, planted by a file layer of the test's own in front of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "outside/sqlany/esql.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

// A file layer passing every call to the platform's own, except that opening the database file
// fails as planned, with the system's error number it would leave behind.
struct PlantedOpen {
    int code = SQLITE_OK;
    int system = 0;
};
PlantedOpen g_planted;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_faulty{};

int FaultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (g_planted.code != SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB)) {
        file->pMethods = nullptr;
        return g_planted.code;
    }
    return g_real->xOpen(g_real, name, file, flags, outFlags);
}
int FaultyDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int FaultyAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FaultyFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
int FaultyRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int FaultySleep(sqlite3_vfs*, int microseconds) { return g_real->xSleep(g_real, microseconds); }
int FaultyCurrentTime(sqlite3_vfs*, double* now) { return g_real->xCurrentTime(g_real, now); }
int FaultyLastError(sqlite3_vfs*, int size, char* text) {
    if (g_planted.code != SQLITE_OK) {
        if (size > 0 && text) text[0] = 0;
        return g_planted.system;
    }
    return g_real->xGetLastError(g_real, size, text);
}

class EsqlOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        m_db = ov::JoinPath(m_dir, "open.db");
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes(m_db, "", error)) << error;
        ASSERT_TRUE(esql::SetUserPassword(m_db, "tester", "pw7$", esql::HashCost::minimal, error)) << error;
        g_real = sqlite3_vfs_find(nullptr);
        ASSERT_TRUE(g_real);
        g_faulty = *g_real;
        g_faulty.zName = "orvane-test-faulty";
        g_faulty.pNext = nullptr;
        g_faulty.xOpen = FaultyOpen;
        g_faulty.xDelete = FaultyDelete;
        g_faulty.xAccess = FaultyAccess;
        g_faulty.xFullPathname = FaultyFullPathname;
        g_faulty.xRandomness = FaultyRandomness;
        g_faulty.xSleep = FaultySleep;
        g_faulty.xCurrentTime = FaultyCurrentTime;
        g_faulty.xGetLastError = FaultyLastError;
        ASSERT_EQ(sqlite3_vfs_register(&g_faulty, 1), SQLITE_OK);
    }
    void TearDown() override {
        g_planted = {};
        sqlite3_vfs_unregister(&g_faulty);
        if (g_real) sqlite3_vfs_register(g_real, 1);
    }
    // The error text of a connect to file, and its code.
    std::string Connect(const std::string& file, int32_t& code) {
        EsqlArea area{};
        EXPECT_EQ(esql_init(&area), 1);
        const std::string params = "UID=tester;PWD=\"pw7$\";DBF=" + file + ";OWNER=ORV";
        esql_connect(&area, params.c_str());
        code = area.code;
        char text[512];
        esql_error_text(&area, text, sizeof text);
        esql_fini(&area);
        return text;
    }

    std::string m_dir;
    std::string m_db;
};

TEST_F(EsqlOpenTest, AFailedOpenNamesSQLitesCause) {
    struct Case {
        const char* what;
        PlantedOpen planted;
        const char* cause;  // what the text says of the cause
    };
    const Case cases[] = {
        {"a folder that cannot be written", {SQLITE_READONLY_DIRECTORY, EACCES}, "cannot be written"},
        {"a file system mounted read-only", {SQLITE_CANTOPEN, EROFS}, "mounted read-only"},
        {"a full disk", {SQLITE_IOERR_SHMSIZE, ENOSPC}, "is full"},
        {"a full disk told as such", {SQLITE_FULL, 0}, "is full"},
        {"a file the database library cannot read", {SQLITE_IOERR_READ, EIO}, "cannot read it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_planted = c.planted;
        int32_t code = 0;
        const std::string text = Connect(m_db, code);
        EXPECT_EQ(code, ESQL_NO_DATABASE);
        EXPECT_NE(text.find("the database file " + m_db + " cannot be opened: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        // SQLite's own words follow.
        EXPECT_NE(text.find("(SQLite: unable to open database"), std::string::npos) << text;
        EXPECT_EQ(text.find("not a database"), std::string::npos) << text;
    }
    // The folder is named where it is the cause.
    g_planted = {SQLITE_READONLY_DIRECTORY, EACCES};
    int32_t code = 0;
    EXPECT_NE(Connect(m_db, code).find("its folder " + m_dir + " "), std::string::npos);
    // Without a planted failure the file opens; a file that is no database is told so.
    g_planted = {};
    EXPECT_EQ(Connect(m_db, code), "");
    EXPECT_EQ(code, ESQL_OK);
    const std::string notes = ov::JoinPath(m_dir, "notes.db");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(notes, std::string(4096, 'x'), error)) << error;
    const std::string text = Connect(notes, code);
    EXPECT_EQ(code, ESQL_NO_DATABASE);
    EXPECT_NE(text.find("the file " + notes + " is not a database"), std::string::npos) << text;
}

}  // namespace
