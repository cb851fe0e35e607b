// A write of the layer while another connection holds the database's write lock waits for it,
// also when a cursor of the layer stands inside its rows; the other connection commits from a
// thread of its own once the layer waits.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/sqlany/esql.h"
#include "outside/sqlany/users.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

// Runs the same contest for the write lock twice, without and with an open cursor. A second SQLite
// connection takes the lock, the layer's UPDATE runs on the main thread, and a replaced SQLite
// sleep parks that UPDATE until a committer thread has committed. The two threads meet only
// through three flags guarded by one mutex. The sleep must be in place before the connections
// open, and both must be closed before it is taken out.
constexpr const char* kBusyUser = "tester";
constexpr const char* kBusyPassword = "grey-owl";

std::string BusyErrorText(const EsqlArea& area) {
    char text[256];
    esql_error_text(&area, text, sizeof text);
    return text;
}

// The default file system of SQLite with its sleep replaced: a connection that waits for a lock
// tells the test and goes on as soon as the other connection has committed, without a clock.
class WaitTeller {
public:
    WaitTeller() {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        // The copy keeps the other methods of the default file system, so files are handled as
        // usual and only the sleep differs.
        m_vfs = *base;
        m_vfs.zName = "orv-wait-teller";
        m_vfs.xSleep = &WaitTeller::Sleep;
        s_teller = this;
        // The 1 makes this the default, which a connection opened without a named file system
        // takes at opening.
        sqlite3_vfs_register(&m_vfs, 1);
        m_base = base;
    }
    ~WaitTeller() {
        // The former default goes back first, so that removing the copy does not leave SQLite to
        // pick another one.
        sqlite3_vfs_register(m_base, 1);
        sqlite3_vfs_unregister(&m_vfs);
        s_teller = nullptr;
    }
    WaitTeller(const WaitTeller&) = delete;
    WaitTeller& operator=(const WaitTeller&) = delete;

    // Waits until a connection waits for a lock or the layer's call is over.
    void WaitForWaiter() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate reads flags that stay set, so a notification sent before this wait began
        // is not lost.
        m_changed.wait(lock, [this] { return m_waited || m_callOver; });
    }
    void CallOver() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callOver = true;
        m_changed.notify_all();
    }
    void Committed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_committed = true;
        m_changed.notify_all();
    }
    bool Waited() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waited;
    }

private:
    // SQLite holds a plain function pointer, so the object is found through s_teller and only one
    // teller can exist at a time. The wait releases the mutex, which lets the committer see
    // m_waited. Once m_committed is set, later sleeps return at once, still reporting the full
    // time as slept.
    static int Sleep(sqlite3_vfs*, int microseconds) {
        WaitTeller* self = s_teller;
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_waited = true;
        self->m_changed.notify_all();
        self->m_changed.wait(lock, [self] { return self->m_committed; });
        return microseconds;
    }

    static inline WaitTeller* s_teller = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_base = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waited = false;
    bool m_callOver = false;
    bool m_committed = false;
};

TEST(EsqlBusyTest, AWriteWaitsForAnotherConnectionsWriteAlsoBesideAnOpenCursor) {
    struct Case {
        const char* what;
        bool cursorInsideItsRows;
    };
    const Case cases[] = {
        {"no cursor open", false},
        {"a cursor standing on its first row", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = ov::test::FreshTestFolder();
        const std::string file = ov::JoinPath(dir, "busy.db");
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes(file, "", error)) << error;
        ASSERT_TRUE(esql::SetUserPassword(file, kBusyUser, kBusyPassword, esql::HashCost::minimal, error)) << error;
        // Made anew for each case because its flags are never reset.
        WaitTeller teller;
        EsqlArea area{};
        ASSERT_EQ(esql_init(&area), 1);
        const std::string params = std::string("UID=") + kBusyUser + ";PWD=" + kBusyPassword + ";DBF=" + file +
                                   ";OWNER=ORV;START=engine -d";
        esql_connect(&area, params.c_str());
        ASSERT_EQ(area.code, ESQL_OK) << BusyErrorText(area);
        for (const char* sql : {"CREATE TABLE ORV.OV_ITEM (ROW_ID VARCHAR(15) NOT NULL PRIMARY KEY, NAME VARCHAR(30))",
                                "INSERT INTO ORV.OV_ITEM (ROW_ID, NAME) VALUES ('I1', 'One'), ('I2', 'Two'), ('I3', 'Three')"}) {
            esql_execute_immediate(&area, sql);
            ASSERT_GE(area.code, 0) << sql << ": " << BusyErrorText(area);
        }
        // The other connection sets no busy timeout, so its BEGIN IMMEDIATE would fail at once if
        // the layer still held the write lock.
        esql_commit(&area);
        ASSERT_EQ(area.code, ESQL_OK) << BusyErrorText(area);

        int32_t query = 0;
        EsqlDescriptor* into = esql_alloc_descriptor(1);
        into->var[0].type = ESQL_STRING;
        into->var[0].length = 15;
        ASSERT_EQ(esql_fill_descriptor(into), 1);
        if (c.cursorInsideItsRows) {
            esql_prepare(&area, "SELECT ROW_ID FROM ORV.OV_ITEM ORDER BY ROW_ID", &query);
            esql_declare(&area, "items", query);
            esql_open(&area, "items", nullptr);
            // Takes one of the three rows, leaving I2 and I3 unread while the lock is contested.
            esql_fetch(&area, "items", into, 1);
            ASSERT_EQ(area.diag[2], 1) << BusyErrorText(area);
        }

        // The other connection holds the write lock until the layer waits for it.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // SQLite's write lock covers the whole database, so changing I1 here blocks the layer's
        // change of I2.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE OV_ITEM SET NAME = 'Uno' WHERE ROW_ID = 'I1'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(other);
        int otherCommit = SQLITE_ERROR;
        std::thread committer([&] {
            // The order matters: Committed before the COMMIT would wake the layer while the lock
            // is still held.
            teller.WaitForWaiter();
            otherCommit = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            teller.Committed();
        });
        esql_execute_immediate(&area, "UPDATE ORV.OV_ITEM SET NAME = 'Dos' WHERE ROW_ID = 'I2'");
        const int32_t code = area.code;
        const std::string text = BusyErrorText(area);
        // Must come before the join: had the layer never slept, the committer would still be
        // waiting and the join would hang.
        teller.CallOver();
        committer.join();
        EXPECT_EQ(otherCommit, SQLITE_OK);
        EXPECT_EQ(code, ESQL_OK) << text;
        // Shows that the write really met the lock and did not just succeed without waiting.
        EXPECT_TRUE(teller.Waited());
        esql_commit(&area);
        EXPECT_EQ(area.code, ESQL_OK) << BusyErrorText(area);

        if (c.cursorInsideItsRows) {
            // The cursor goes on with the rows of its own reading.
            std::vector<std::string> rest;
            for (esql_fetch(&area, "items", into, 1); area.diag[2] == 1; esql_fetch(&area, "items", into, 1))
                rest.push_back(into->var[0].data);
            EXPECT_EQ(area.code, ESQL_NO_ROW) << BusyErrorText(area);
            // I1 went to the fetch before the UPDATE, and neither that write nor its commit ended
            // the cursor.
            EXPECT_EQ(rest, (std::vector<std::string>{"I2", "I3"}));
            esql_close(&area, "items");
            esql_drop(&area, query);
        }
        // Both writes are in the file.
        sqlite3_stmt* names = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT group_concat(NAME, ',') FROM (SELECT NAME FROM OV_ITEM ORDER BY ROW_ID)",
                                     -1, &names, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(names), SQLITE_ROW);
        // Uno is the other connection's change to I1, Dos the layer's to I2, and Three the
        // untouched I3.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)), "Uno,Dos,Three");
        // An unfinalized statement would keep the connection alive after sqlite3_close_v2, beyond
        // the life of the teller whose file system it uses.
        sqlite3_finalize(names);
        sqlite3_close_v2(other);
        esql_free_descriptor(into);
        esql_disconnect(&area);
        esql_fini(&area);
    }
}

}  // namespace
