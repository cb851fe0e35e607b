// Writing, copying, deleting and undoing file records; the mobile client's docking flags and
// requests; a 50 MB file through the component within a small heap.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/tests/alloc_count.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/tests/attach_fixture.h"

namespace abtest {
namespace {

namespace fs = std::filesystem;

// Backdates the file's last write time, so a test can present a revision as minutes or hours old
// without waiting.
void SetAge(const std::string& path, std::chrono::seconds age) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

class FileRecordTest : public FileAttachTest {
protected:
    // The stored names of a row.
    std::vector<std::string> Stored(const std::string& rowId) const {
        // The prefix ends in an underscore, so a row whose id merely begins with rowId doesn't
        // match. The result keeps the sorted order of Names.
        std::vector<std::string> names;
        for (const std::string& name : Names(m_store))
            if (name.rfind("OV_AB_DOC_" + rowId + "_", 0) == 0) names.push_back(name);
        return names;
    }
    // Builds the name from the revision in the database, not from the component's buffer. It
    // therefore follows a new revision only after WriteRecord, and a test must keep the name
    // before the next write replaces it.
    std::string StoredOf(const std::string& rowId) const {
        return "OV_AB_DOC_" + rowId + "_" + Doc("FILE_REV_NUM", rowId) + ".kmz";
    }
};

// Makes three revisions of one row and backdates the first two by 600 and 300 seconds. The third
// write removes the 600-second file and keeps the 300-second one, so the age limit lies between
// them.
TEST_F(FileRecordTest, AgedRevisionsGoAfterARevisionChangeAndThePresentOneStays) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("r.txt", "first"), "FileName", "N"}), "Success");
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    const std::string tenMinutes = StoredOf("1-ABD2");
    ASSERT_EQ(Invoked(doc, "PutFile", {Source("r.txt", "second"), "FileName"}), "Success") << storetest::FirstMessage(*doc);
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    const std::string fiveMinutes = StoredOf("1-ABD2");
    ASSERT_EQ(Stored("1-ABD2").size(), 2u) << "neither had aged yet";
    SetAge(ov::JoinPath(m_store, tenMinutes), std::chrono::seconds(600));
    SetAge(ov::JoinPath(m_store, fiveMinutes), std::chrono::seconds(300));
    ASSERT_EQ(Invoked(doc, "PutFile", {Source("r.txt", "third"), "FileName"}), "Success");
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    const std::string present = StoredOf("1-ABD2");
    std::vector<std::string> expected{fiveMinutes, present};
    // Names returns a sorted list, while the order of the two revision names isn't known
    // beforehand; without this sort the comparison could fail on order alone.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Stored("1-ABD2"), expected);
    // A present revision that is old itself stays.
    SetAge(ov::JoinPath(m_store, present), std::chrono::seconds(3600));
    // Changes an ordinary field only. The present file is now an hour old, far older than the one
    // removed above, so its survival shows that age alone doesn't remove it.
    ASSERT_EQ(doc->SetFieldValue("Name", "renamed", 0, 0), 0);
    ASSERT_EQ(doc->WriteRecord(), 0);
    EXPECT_EQ(Stored("1-ABD2"), expected) << "no revision changed, nothing removed";
}

TEST_F(FileRecordTest, UndoingANewRecordRemovesItsFileAndACopyGetsItsOwn) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->NewRecord(0), 0) << storetest::FirstMessage(*doc);
    ASSERT_EQ(doc->SetFieldValue("Name", "new one", 0, 0), 0);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("n.txt", "new"), "FileName", "N"}), "Success") << storetest::FirstMessage(*doc);
    // The file is in the store as soon as CreateFile returns, before any WriteRecord. That is why
    // undoing the new record has a file to remove.
    ASSERT_EQ(Names(m_store).size(), 1u);
    ASSERT_EQ(doc->UndoRecord(0), 0) << storetest::FirstMessage(*doc);
    EXPECT_TRUE(Names(m_store).empty());

    ASSERT_EQ(doc->PositionById("1-ABD2", 0), 0);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("c.txt", "copied"), "FileName", "N"}), "Success");
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    // After the copy is written the component stands on the new row, so the Id read below is the
    // copy's. Its revision must differ from the source's, and one stored file must carry the new
    // row's id.
    ASSERT_EQ(doc->CopyRecord(0), 0) << storetest::FirstMessage(*doc);
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    std::string id;
    ASSERT_EQ(doc->FieldValue("Id", id), 0);
    ASSERT_NE(id, "1-ABD2");
    EXPECT_NE(Doc("FILE_REV_NUM", id), Doc("FILE_REV_NUM", "1-ABD2"));
    ASSERT_EQ(Stored(id).size(), 1u);
    // The answer has the form "Success,path". If there is no comma, npos + 1 wraps to 0 and the
    // whole answer is taken as the path, which makes the content check fail.
    const std::string got = Invoked(doc, "GetFile", {"FileName"});
    EXPECT_EQ(Bytes(got.substr(got.find(',') + 1)), "copied");
}

// A file of size bytes, compressible in part, written in blocks; its FNV-1a digest.
uint64_t WriteBigFile(const std::string& path, size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(out);
    uint64_t digest = 1469598103934665603ull;
    uint32_t seed = 12345;
    std::vector<unsigned char> block(65536);
    // Whole blocks are written, so a size that isn't a multiple of 65536 would be rounded up. The
    // 50 MB used here is exactly 800 blocks.
    for (size_t done = 0; done < size; done += block.size()) {
        for (size_t i = 0; i < block.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            // Of every 64 bytes, 48 are repeating letters and 16 come from the generator's top
            // byte. The letters let the stored file shrink; the rest keeps it from collapsing to
            // almost nothing.
            block[i] = static_cast<unsigned char>(i % 64 < 48 ? 'a' + (i % 26) : seed >> 24);
            digest = (digest ^ block[i]) * 1099511628211ull;
        }
        std::fwrite(block.data(), 1, block.size(), out);
    }
    std::fclose(out);
    return digest;
}

// Must use the same start value, multiplier and byte order as WriteBigFile, or equal files would
// give different digests. Reading in blocks and using only got bytes handles a short last block.
uint64_t DigestOf(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    EXPECT_TRUE(in);
    uint64_t digest = 1469598103934665603ull;
    std::vector<unsigned char> block(65536);
    for (size_t got; in && (got = std::fread(block.data(), 1, block.size(), in)) > 0;)
        for (size_t i = 0; i < got; ++i) digest = (digest ^ block[i]) * 1099511628211ull;
    if (in) std::fclose(in);
    return digest;
}

TEST_F(FileRecordTest, AFiftyMegabyteFileGoesThroughASmallHeap) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    const std::string source = ov::JoinPath(m_dir, "big.bin");
    const uint64_t digest = WriteBigFile(source, 50u << 20);
    std::string stored;
    std::string fetched;
    long long peak = 0;
    {
        // Counting covers just the two component calls: the source is written before this scope
        // and the digest is taken after it. The peak has to be read before count goes out of
        // scope.
        ov::test::AllocCount count;
        CStringArray create{source, "FileName", "N"};
        std::string result;
        ASSERT_EQ(doc->InvokeMethod("CreateFile", create, result), 0) << storetest::FirstMessage(*doc);
        CStringArray get{"FileName"};
        ASSERT_EQ(doc->InvokeMethod("GetFile", get, fetched), 0) << storetest::FirstMessage(*doc);
        peak = count.Peak();
    }
    // The limit is 1 MB against a 50 MB file, so holding the whole content in memory in either
    // direction would exceed it.
    EXPECT_LT(peak, 1 << 20) << "peak heap " << peak;
    ASSERT_EQ(fetched.rfind("Success,", 0), 0u);
    // "Success," is eight characters long, so the path starts at offset 8.
    EXPECT_EQ(DigestOf(fetched.substr(8)), digest);
    // The store began empty and received one file, so the first name is the big one. Being smaller
    // than the source shows it is stored compressed.
    EXPECT_LT(fs::file_size(ov::JoinPath(m_store, Names(m_store).at(0))), 50u << 20);
    fs::remove(source);
    fs::remove(fetched.substr(8));
}

class DockedFileTest : public FileRecordTest {
protected:
    bool Docked() const override { return true; }
    // Each row comes back as one string with its columns joined by "|", the form the expected
    // values below use.
    std::vector<std::string> Requests() const {
        return Sql("SELECT REQ_TBL_NAME, REQ_ROW_ID, REQ_TYPE, REQ_PRIORITY FROM OV_AB_DOCK_REQ ORDER BY REQ_PRIORITY");
    }
};

// A docked client has two stores, with the local folder ahead of the configured one.
TEST_F(DockedFileTest, TheLocalFilesStoreComesFirst) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetFileSystems().size(), 2u);
    EXPECT_EQ(doc->GetFileSystems()[0]->GetRoot(), ov::JoinPath(m_dir, "Sample/files"));
    EXPECT_EQ(doc->GetFileSystems()[1]->GetRoot(), m_store);
    EXPECT_EQ(Invoked(doc, "IsLocal", {}), "YES");
    EXPECT_EQ(Invoked(doc, "IsFieldValid", {"Name", "FileDockReqFlg"}), "YY");
}

TEST_F(DockedFileTest, DockingFlagsQueueAndWithdrawRequests) {
    struct Case {
        const char* name;
        const char* oldRequest;
        const char* defer;
        const char* status;
        const char* autoUpd;
        // Null in newRequest or newAutoUpd means the field isn't set at all, so the write sees no
        // change in it.
        const char* newRequest;
        const char* newAutoUpd;
        std::vector<std::string> requests;  // after the write
        std::string writtenRequest;
    };
    // With the old request at priority 1, the first two cases replace it with GET_FILE at 50 or
    // 100, the third withdraws it and the fourth leaves it. In the second case the field is set to
    // N but the column ends as I.
    const Case cases[] = {
        {"N to Y", "N", "R", "N", "N", "Y", nullptr, {"OV_AB_DOC|1-ABD2|GET_FILE|50"}, "Y"},
        {"Y to N, status N, defer P", "Y", "P", "N", "N", "N", nullptr, {"OV_AB_DOC|1-ABD2|GET_FILE|100"}, "I"},
        {"Y to N, status E", "Y", "P", "E", "N", "N", nullptr, {}, "N"},
        {"auto-update only", "N", "R", "N", "N", nullptr, "Y", {"OV_AB_DOC|1-ABD2|OLD|1"}, "N"},
    };
    for (const Case& c : cases) {
        Sql("DELETE FROM OV_AB_DOCK_REQ");
        // Every case starts with one known request, which makes replaced, withdrawn and untouched
        // distinguishable afterwards.
        Sql("INSERT INTO OV_AB_DOCK_REQ (ROW_ID, REQ_TBL_NAME, REQ_ROW_ID, REQ_TYPE, REQ_PRIORITY) VALUES "
            "('1-DR1', 'OV_AB_DOC', '1-ABD2', 'OLD', '1')");
        Sql(std::string("UPDATE OV_AB_DOC SET FILE_DOCK_REQ_FLG = '") + c.oldRequest + "', FILE_DEFER_FLG = '" + c.defer +
            "', FILE_DOCK_STAT_FLG = '" + c.status + "', FILE_AUTO_UPD_FLG = '" + c.autoUpd + "' WHERE ROW_ID = '1-ABD2'");
        // Opened after the SQL update, so the component reads the case's flags as the old values
        // that WriteRecord compares against.
        COVBCFile* doc = Document();
        ASSERT_TRUE(doc);
        if (c.newRequest) {
            ASSERT_EQ(doc->SetFieldValue("FileDockReqFlg", c.newRequest, 0, 0), 0) << c.name;
        }
        if (c.newAutoUpd) {
            ASSERT_EQ(doc->SetFieldValue("FileAutoUpdFlg", c.newAutoUpd, 0, 0), 0) << c.name;
        }
        ASSERT_EQ(doc->WriteRecord(), 0) << c.name << ": " << storetest::FirstMessage(*doc);
        EXPECT_EQ(Requests(), c.requests) << c.name;
        EXPECT_EQ(Doc("FILE_DOCK_REQ_FLG", "1-ABD2"), c.writtenRequest) << c.name;
        if (c.newAutoUpd) {
            EXPECT_EQ(Doc("FILE_AUTO_UPD_FLG", "1-ABD2"), c.newAutoUpd) << c.name;
        }
    }
}

TEST_F(DockedFileTest, AFlagUpdateThatMatchesNoRowFailsAndChangesNothing) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->SetFieldValue("FileAutoUpdFlg", "Y", 0, 0), 0);
    ASSERT_EQ(doc->SetFieldValue("Name", "changed", 0, 0), 0);
    // Renames the row behind the component, which still holds 1-ABD2, so its update finds no row.
    // The snapshot is taken after this, leaving only the component's own changes to be detected;
    // the pending Name edit must not be written either.
    Sql("UPDATE OV_AB_DOC SET ROW_ID = '1-MOVED' WHERE ROW_ID = '1-ABD2'");
    const std::vector<std::string> before = Sql("SELECT ROW_ID, NAME, FILE_AUTO_UPD_FLG FROM OV_AB_DOC ORDER BY ROW_ID");
    EXPECT_EQ(doc->WriteRecord(), OVMSG_FILE_NO_ROW_CHANGED);
    EXPECT_EQ(Sql("SELECT ROW_ID, NAME, FILE_AUTO_UPD_FLG FROM OV_AB_DOC ORDER BY ROW_ID"), before);
    EXPECT_TRUE(Requests().empty());
}

class UnstoredFileTest : public FileAttachTest {
protected:
    // Leaves the FileSystem entry in the configuration with an empty value; the client isn't
    // docked either, so there is no local folder to fall back on.
    std::string FileSystemValue() const override { return ""; }
};

TEST_F(UnstoredFileTest, WithoutAStoreTheComponentIsNotMade) {
    COVBusComp* bc = nullptr;
    COVBusObj* bo = BusObj("AB Library");
    ASSERT_TRUE(bo);
    EXPECT_NE(bo->GetBusComp("AB Document", bc), 0);
    std::vector<uint16_t> numbers;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    // The messages are read from the business object, as no component was made to hold them. All
    // are collected, since the expected number need not come first; more turns zero at the last
    // one.
    for (uint16_t i = 0; bo->GetErrorMsg(i, number, text, more); ++i) {
        numbers.push_back(number);
        if (!more) break;
    }
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), OVMSG_FILE_NO_STORE), numbers.end()) << storetest::FirstMessage(*bo);
}

}  // namespace
}  // namespace abtest
