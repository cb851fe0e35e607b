// The session's services on the recording connector: transactions with the log written at
// commit, preferences, file transfer in chunks inside the temporary folder, the shared
// environment handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/property_set.h"
#include "common/tests/test_messages.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/model/trx_log.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/session_test_util.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

// A transaction log whose write fails while told to.
class TestTrxLog : public COVTrxLog {
public:
    uint16_t WriteSavedStatements(int force, COVObjectBase& errors) override {
        ++writes;
        EXPECT_EQ(force, 1);
        return failWith ? errors.Fail(failWith) : 0;
    }
    void EmptySavedStatements(int force) override {
        ++discards;
        EXPECT_EQ(force, 1);
    }
    uint16_t failWith = 0;
    int writes = 0;
    int discards = 0;
};

class SessionServicesTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        m_folder = ov::test::FreshTestFolder();
        Model().GetProductConfig()->m_tempDir = m_folder;
    }
    COVSqlObj* NewObj() {
        COVSqlBCDef* def = nullptr;
        EXPECT_EQ(State().GetDefStore()->GetSqlBCDef("Currency", def, 1, 0), 0);
        return m_session->NewSqlObj(*def);
    }
    CStringArray TransactionCalls() {
        CStringArray out;
        for (const std::string& call : Script().TakeCalls())
            if (call == "begin" || call == "commit" || call == "rollback") out.push_back(call);
        return out;
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(m_folder, name), bytes, error)) << error;
    }

    std::string m_folder;
};

TEST_F(SessionServicesTest, AFailedLogWriteKeepsTheTransactionForTheRollback) {
    TestTrxLog log;
    Model().SetTrxLog(&log);
    COVSqlObj* obj = NewObj();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(Model().EndTransaction(0), 27462);
    ASSERT_EQ(Model().BeginTransaction(obj), 0) << FirstMessageText(Model());
    EXPECT_TRUE(Model().IsTrxDbConn(obj->GetDbConn()));
    EXPECT_EQ(Model().BeginTransaction(obj), 27522);

    log.failWith = 27390;
    EXPECT_EQ(Model().EndTransaction(0), 27390);
    EXPECT_EQ(Model().GetErrorCode(), 27390);
    EXPECT_TRUE(Model().IsTrxDbConn(obj->GetDbConn()));  // still open, nothing committed
    EXPECT_EQ(TransactionCalls(), (CStringArray{"begin"}));

    EXPECT_EQ(Model().EndTransaction(1), 0);
    EXPECT_EQ(log.discards, 1);
    EXPECT_FALSE(Model().IsTrxDbConn(obj->GetDbConn()));
    EXPECT_EQ(TransactionCalls(), (CStringArray{"rollback"}));

    // A commit whose connection fails keeps the transaction too; then it commits.
    log.failWith = 0;
    ASSERT_EQ(Model().BeginTransaction(obj), 0);
    Script().FailCall("commit", 27391);
    EXPECT_NE(Model().EndTransaction(0), 0);
    EXPECT_TRUE(Model().IsTrxDbConn(obj->GetDbConn()));
    Script().FailCall("commit", 0);
    EXPECT_EQ(Model().EndTransaction(0), 0);
    EXPECT_EQ(log.writes, 3);
    EXPECT_EQ(Model().GetTrxDbConn(), nullptr);
    obj->Release();
    Model().SetTrxLog(nullptr);
}

TEST_F(SessionServicesTest, PreferencesAndTheirDirtyFlags) {
    std::string value = "stale";
    EXPECT_FALSE(Model().GetPreference("View", "Rows", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(Model().IsPrefsDirty(), 0);
    EXPECT_EQ(Model().SetPreference("View", "Rows", "10"), 1);
    EXPECT_TRUE(Model().GetPreference("View", "Rows", value));
    EXPECT_EQ(value, "10");
    EXPECT_EQ(Model().IsPrefsDirty(), 1);
    EXPECT_EQ(Model().IsPrefsUserDirty(), 1);
    EXPECT_EQ(Model().SetPrefsDirty(0), 1);
    // The same value again changes nothing.
    Model().SetPreference("View", "Rows", "10");
    EXPECT_EQ(Model().IsPrefsDirty(), 0);
    Model().SetPreference("View", "Rows", "11");
    EXPECT_EQ(Model().IsPrefsDirty(), 1);
    EXPECT_NE(Model().GetPrefSubset("Other"), nullptr);
    EXPECT_EQ(Model().GetPrefSubset(nullptr)->GetSubsetCount(), 2u);
}

TEST_F(SessionServicesTest, FilesAreReadInChunksEachAtItsOwnPosition) {
    const size_t chunk = COVModelPhysDef::kFileChunk;
    std::string first(chunk * 2 + 10, 'a');
    for (size_t i = 0; i < first.size(); i += 997) first[i] = static_cast<char>('b' + i % 20);
    const std::string second(chunk, 'z');
    Write("first.bin", first);
    Write("second.bin", second);

    struct Step {
        const char* file;
        size_t offset;
        size_t length;
        int more;
    };
    // Interleaved: each file goes on where it stopped.
    const Step steps[] = {
        {"first.bin", 0, chunk, 1},     {"second.bin", 0, chunk, 1},    {"first.bin", chunk, chunk, 1},
        {"second.bin", chunk, 0, 0},    {"first.bin", 2 * chunk, 10, 0}, {"first.bin", 0, chunk, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.file) + " at " + std::to_string(s.offset));
        std::unique_ptr<char[]> buffer;
        size_t length = 99;
        int more = 9;
        const bool removeAtEnd = std::string(s.file) == "second.bin";
        ASSERT_EQ(Model().GetFile(s.file, buffer, length, more, removeAtEnd), 1);
        EXPECT_EQ(length, s.length);
        EXPECT_EQ(more, s.more);
        const std::string& whole = std::string(s.file) == "first.bin" ? first : second;
        EXPECT_TRUE(std::string(buffer.get(), length) == whole.substr(s.offset, s.length));
    }
    // The exact chunk's file went with its empty last read; the other stays.
    EXPECT_FALSE(ov::FileExists(ov::JoinPath(m_folder, "second.bin")));
    EXPECT_TRUE(ov::FileExists(ov::JoinPath(m_folder, "first.bin")));
}

TEST_F(SessionServicesTest, PathsOutsideTheFolderAreRefused) {
    const std::string outside = ov::test::FreshTestFolder() + "-outside";
    std::filesystem::create_directories(outside);
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(outside, "secret.txt"), "secret", error));
    std::filesystem::create_symlink(outside, ov::JoinPath(m_folder, "link"));
    Write("ok.txt", "fine");
    std::filesystem::create_directories(ov::JoinPath(m_folder, "sub"));
    const std::string refused[] = {
        "", ov::JoinPath(outside, "secret.txt"), "../secret.txt", "sub/../../secret.txt", "link/secret.txt",
        "sub\\..\\..\\secret.txt", ".",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        std::unique_ptr<char[]> buffer;
        size_t length = 0;
        int more = 0;
        EXPECT_EQ(Model().GetFile(path, buffer, length, more, 1), 0);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(Model().PutFile(path, "x", 1, 0), 0);
        EXPECT_EQ(Model().CopyFile("ok.txt", path), 0xFFFF);
        EXPECT_EQ(Model().CopyFile(path, "copy.txt"), 0xFFFF);
    }
    EXPECT_EQ(*ov::ReadFileBytes(ov::JoinPath(outside, "secret.txt"), error), "secret");
    EXPECT_FALSE(ov::FileExists(ov::JoinPath(m_folder, "copy.txt")));
    // Inside a sub-folder is fine.
    EXPECT_EQ(Model().CopyFile("ok.txt", "sub/copy.txt"), 0);
    EXPECT_EQ(*ov::ReadFileBytes(ov::JoinPath(m_folder, "sub/copy.txt"), error), "fine");
}

TEST_F(SessionServicesTest, PutFileWritesOneFileInChunks) {
    EXPECT_EQ(Model().PutFile("out.txt", "one,", 4, 1), 1);
    EXPECT_EQ(Model().PutFile("out.txt", "two,", 4, 1), 1);
    EXPECT_EQ(Model().PutFile("out.txt", "three", 5, 0), 1);
    std::string error;
    EXPECT_EQ(*ov::ReadFileBytes(ov::JoinPath(m_folder, "out.txt"), error), "one,two,three");
    // Without a continued series the file is made anew.
    EXPECT_EQ(Model().PutFile("out.txt", "new", 3, 0), 1);
    EXPECT_EQ(*ov::ReadFileBytes(ov::JoinPath(m_folder, "out.txt"), error), "new");
    // A large copy goes block by block.
    std::string big(5000, 'q');
    big[4999] = 'e';
    Write("big.bin", big);
    EXPECT_EQ(Model().CopyFile("big.bin", "big2.bin"), 0);
    EXPECT_TRUE(*ov::ReadFileBytes(ov::JoinPath(m_folder, "big2.bin"), error) == big);
    EXPECT_EQ(Model().CopyFile("missing.bin", "big3.bin"), 0xFFFF);
}

TEST_F(SessionServicesTest, TheEnvironmentHandleCountsItsUsers) {
    void* handle = nullptr;
    EXPECT_EQ(Model().GetODBCHEnv(handle), 0);
    int token = 0;
    Model().RegisterODBCHEnv(&token);
    EXPECT_EQ(Model().GetODBCHEnv(handle), 1);
    EXPECT_EQ(handle, &token);
    int last = -1;
    Model().ReleaseODBCHEnv(last);
    EXPECT_EQ(last, 0);
    Model().ReleaseODBCHEnv(last);
    EXPECT_EQ(last, 1);
    Model().ReleaseODBCHEnv(last);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Model().GetODBCHEnv(handle), 0);
}

}  // namespace
