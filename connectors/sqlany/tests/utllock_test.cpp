#include "connectors/sqlany/utllock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Each test gets its own lock folder (ORVANE_LOCK_DIR, which the holder processes inherit).
class UtlLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        m_locks = ov::JoinPath(m_dir, "locks");
        setenv("ORVANE_LOCK_DIR", m_locks.c_str(), 1);
    }
    void TearDown() override { unsetenv("ORVANE_LOCK_DIR"); }

    // Starts a holder of the named lock and waits until it holds it; its process id.
    // Without collect the test ends it with KillProcess.
    int StartHolder(const char* mode, const char* name, const std::string& tag, bool collect = true) {
        const std::string ready = ov::JoinPath(m_dir, tag + ".ready");
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(HoldFile(tag), "hold", error)) << error;
        ov::ProcessResult p = ov::StartProcess({ov::test::BinDir() + "/utllock_holder", mode, name, ready, HoldFile(tag)}, collect);
        EXPECT_TRUE(p.started) << p.error;
        const auto start = Clock::now();
        while (!ov::FileExists(ready) && MsSince(start) < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(ov::FileExists(ready)) << "the holder did not take the lock";
        return p.pid;
    }
    std::string HoldFile(const std::string& tag) const { return ov::JoinPath(m_dir, tag + ".hold"); }
    bool Releasing(const std::string& tag) const { return ov::FileExists(ov::JoinPath(m_dir, tag + ".ready.releasing")); }

    std::string m_dir;
    std::string m_locks;
};

TEST_F(UtlLockTest, NamesAreNormalisedAndChecked) {
    struct Case {
        const char* name;
        const char* normal;  // empty: refused
    };
    const Case cases[] = {
        {"Orvane Sales\\Sample\\throttle", "ORVANE SALES_SAMPLE_THROTTLE"},
        {"orvane sales_sample_THROTTLE", "ORVANE SALES_SAMPLE_THROTTLE"},
        {"caf\xc3\xa9.db-1", "CAF\xc3\xa9.DB-1"},
        {"", ""},
        {"a/b", ""},
        {"../up", ""},
        {"tab\there", ""},
        {"x;rm", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utl_lock_name(c.name), c.normal) << c.name;
        utl_lock* lock = utl_lock_create(c.name, 1, 10);
        EXPECT_EQ(lock != nullptr, *c.normal != '\0') << c.name;
        utl_lock_free(lock);
    }
    // Names are cut at 260 characters; longer files names are shortened to fit.
    const std::string base(260, 'n');
    EXPECT_EQ(utl_lock_name((base + "tail").c_str()), std::string(260, 'N'));
    utl_lock* a = utl_lock_create((base + "one").c_str(), 1, 10);
    utl_lock* b = utl_lock_create((base + "two").c_str(), 1, 10);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(utl_lock_shared(a, 0), 1);
    EXPECT_EQ(utl_lock_exclusive(b, 0), 0);  // the same lock
    utl_lock_free(a);
    utl_lock_free(b);
    // The folder is private.
    auto perms = std::filesystem::status(m_locks).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // A folder the lock cannot use gives no record, and says why.
    std::filesystem::permissions(m_locks, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::string error;
    EXPECT_EQ(utl_lock_create("Model\\Sample\\throttle", 1, 10, error), nullptr);
    EXPECT_NE(error.find("the lock folder " + m_locks), std::string::npos) << error;
    std::filesystem::permissions(m_locks, std::filesystem::perms::owner_all);
    // A null record answers 0.
    EXPECT_EQ(utl_lock_shared(nullptr, 0), 0);
    EXPECT_EQ(utl_lock_exclusive(nullptr, 0), 0);
    EXPECT_EQ(utl_lock_release(nullptr), 0);
}

TEST_F(UtlLockTest, SidesWithinOneProcess) {
    utl_lock* a = utl_lock_create("Model\\Sample\\throttle", 1, 20);
    utl_lock* b = utl_lock_create("MODEL_SAMPLE_THROTTLE", 1, 20);
    utl_lock* c = utl_lock_create("model\\sample\\throttle", 1, 20);
    ASSERT_TRUE(a && b && c);
    EXPECT_STREQ(a->sharedName, "MODEL_SAMPLE_THROTTLE_SHR");
    EXPECT_EQ(utl_lock_release(a), 0);        // holds nothing
    EXPECT_EQ(utl_lock_exclusive(a, 0), 1);   // no shared holder: at once
    EXPECT_EQ(utl_lock_shared(b, 0), 0);      // the exclusive holder keeps shared acquires out
    EXPECT_EQ(utl_lock_release(a), 1);
    EXPECT_EQ(utl_lock_shared(b, 0), 1);
    EXPECT_EQ(utl_lock_shared(c, 0), 1);      // shared sides go together
    EXPECT_EQ(utl_lock_exclusive(a, 0), 0);
    EXPECT_EQ(utl_lock_release(b), 1);
    EXPECT_EQ(utl_lock_exclusive(a, 0), 0);   // c still holds
    // A finite wait gives up after about its time.
    auto start = Clock::now();
    EXPECT_EQ(utl_lock_exclusive(a, 150), 0);
    EXPECT_GE(MsSince(start), 150);
    EXPECT_EQ(utl_lock_release(c), 1);
    EXPECT_EQ(utl_lock_exclusive(a, 150), 1);
    utl_lock_close(a);
    utl_lock_free(b);
    utl_lock_free(c);

    int failed = -1;
    utl_lock* open = utl_lock_open_exclusive("Model\\Sample\\throttle", 0, failed);
    EXPECT_TRUE(open);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(utl_lock_open_shared("Model\\Sample\\throttle", 0, failed), nullptr);
    EXPECT_EQ(failed, 1);
    utl_lock_close(open);
}

TEST_F(UtlLockTest, TheExclusiveSideWaitsForASharedHolderInAnotherProcess) {
    const char* name = "Two\\Processes\\throttle";
    StartHolder("shared", name, "holder");
    utl_lock* lock = utl_lock_create(name, 1, 5000);
    ASSERT_TRUE(lock);
    // A zero timeout fails at once: it never sleeps its poll interval.
    auto start = Clock::now();
    EXPECT_EQ(utl_lock_exclusive(lock, 0), 0);
    EXPECT_LT(MsSince(start), 5000);
    utl_lock_free(lock);

    // Waiting without limit, the exclusive side comes only after the holder lets go.
    lock = utl_lock_create(name, 1, 20);
    std::filesystem::remove(HoldFile("holder"));
    EXPECT_EQ(utl_lock_exclusive(lock, -1), 1);
    EXPECT_TRUE(Releasing("holder"));
    utl_lock_close(lock);
}

TEST_F(UtlLockTest, AnExclusiveHolderInAnotherProcessKeepsSharedOperationsOut) {
    const char* name = "Two\\Processes\\throttle";
    StartHolder("exclusive", name, "holder");
    utl_lock* lock = utl_lock_create(name, 1, 20);
    ASSERT_TRUE(lock);
    EXPECT_EQ(utl_lock_shared(lock, 0), 0);
    auto start = Clock::now();
    EXPECT_EQ(utl_lock_shared(lock, 100), 0);
    EXPECT_GE(MsSince(start), 100);
    // Waiting without limit, the shared side comes only after the holder lets go; from then on
    // each shared acquire goes at once.
    std::filesystem::remove(HoldFile("holder"));
    EXPECT_EQ(utl_lock_shared(lock, -1), 1);
    EXPECT_TRUE(Releasing("holder"));
    EXPECT_EQ(utl_lock_release(lock), 1);
    EXPECT_EQ(utl_lock_shared(lock, 0), 1);
    utl_lock_close(lock);
}

TEST_F(UtlLockTest, AKilledHolderBlocksNobody) {
    struct Case {
        const char* holderSide;
        bool exclusiveAfter;
    };
    const Case cases[] = {{"shared", true}, {"exclusive", false}, {"exclusive", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holderSide);
        const std::string tag = "holder" + std::to_string(++n);
        const char* name = "Killed\\Holder";
        int pid = StartHolder(c.holderSide, name, tag, false);
        utl_lock* lock = utl_lock_create(name, 1, 20);
        ASSERT_TRUE(lock);
        EXPECT_EQ(c.exclusiveAfter ? utl_lock_exclusive(lock, 0) : utl_lock_shared(lock, 0), 0);
        ASSERT_TRUE(ov::KillProcess(pid));
        EXPECT_EQ(c.exclusiveAfter ? utl_lock_exclusive(lock, 10000) : utl_lock_shared(lock, 10000), 1);
        EXPECT_FALSE(Releasing(tag));  // it never let go itself
        utl_lock_close(lock);
    }
}

}  // namespace
