// The file-attachment component on sample copies: stores, files stored and fetched, hostile
// rows, failed stores, methods by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/appbase/appbase.h"
#include "plugins/appbase/attach_messages.h"
#include "plugins/appbase/tests/archive_bytes.h"
#include "plugins/appbase/tests/attach_fixture.h"

// Counts one row more than its query fetched.
class COVTestOverCountedFile : public COVBCFile {
    OV_DECLARE_DYNCREATE(COVTestOverCountedFile)

protected:
    // Keeps the base's answer on whether the count is complete and changes the number alone. A
    // query that fetched nothing thus counts as one row, which is the state the last test needs: a
    // count of one with no record to stand on.
    int SqlGetNumRows(long& rows) override {
        const int complete = COVBCFile::SqlGetNumRows(rows);
        ++rows;
        return complete;
    }
};

OV_IMPLEMENT_DYNCREATE(COVTestOverCountedFile, COVBCFile)

namespace abtest {
namespace {

namespace fs = std::filesystem;

// Reads the component's current record, changes not yet written included. Doc, by contrast, asks
// for a column of a row by its id, so the two together show what is merely set and what is stored.
std::string DocField(COVBusComp* bc, const std::string& name) {
    std::string value;
    bc->FieldValue(name, value);
    return value;
}

TEST(AttachStores, TheFileSystemValueGivesTheStoresInOrder) {
    struct Case {
        std::string value;
        std::vector<std::pair<bool, std::string>> stores;  // internet, root
    };
    const Case cases[] = {
        {"/srv/shared,URL=http://files.example", {{false, "/srv/shared"}, {true, "http://files.example"}}},
        {"URL = =  http://a", {{true, "http://a"}}},
        {" /srv/lead", {{false, " /srv/lead"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<COVFileSystem>> stores;
        OVBuildFileSystems(c.value, "URL", nullptr, stores);
        // The loop below indexes the expected stores by the same counter, so differing sizes have
        // to end the test here.
        ASSERT_EQ(stores.size(), c.stores.size()) << c.value;
        for (size_t i = 0; i < stores.size(); ++i) {
            // The kind of store is told by its class, as both kinds offer their root through the
            // same GetRoot.
            EXPECT_EQ(dynamic_cast<COVInternetFileSystem*>(stores[i].get()) != nullptr, c.stores[i].first) << c.value;
            EXPECT_EQ(stores[i]->GetRoot(), c.stores[i].second) << c.value;
        }
    }
}

// In the client root: a relative folder lies in it; an absolute one and an internet store stay.
TEST(AttachStores, ARelativeFolderLiesInTheClientRoot) {
    // The last argument is the client root. It is put before "FILES" and "store/a", and the order
    // of the value is kept, with the internet store still third.
    std::vector<std::unique_ptr<COVFileSystem>> stores;
    OVBuildFileSystems("FILES,/srv/shared,URL=http://files.example,store/a", "URL", nullptr, stores, "/opt/orvane");
    std::vector<std::string> roots;
    for (const auto& store : stores) roots.push_back(store->GetRoot());
    EXPECT_EQ(roots, (std::vector<std::string>{"/opt/orvane/FILES", "/srv/shared", "http://files.example",
                                              "/opt/orvane/store/a"}));
}

class FileTest : public FileAttachTest {};

TEST_F(FileTest, CreateFileStoresTheBytesAndGetFileGivesThemBack) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    std::string content;
    // Some 90 KB of text, so that the round trip covers far more than a single small write.
    for (int i = 0; i < 3000; ++i) content += "line " + std::to_string(i) + " of the birch minutes\n";
    const std::string source = Source("minutes.txt", content);
    EXPECT_EQ(Invoked(doc, "CreateFile", {source, "FileName", "N"}), "Success") << storetest::FirstMessage(*doc);
    // CreateFile sets the fields of the current record, and WriteRecord brings them to the row.
    // The columns below can be checked only after it.
    EXPECT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    // The revision is given out when the file is stored, so the test reads it back and builds the
    // expected name from it: table, row id and revision, joined by underscores.
    const std::string revision = Doc("FILE_REV_NUM", "1-ABD2");
    EXPECT_EQ(Doc("FILE_NAME", "1-ABD2"), "minutes");
    EXPECT_EQ(Doc("FILE_EXT", "1-ABD2"), "txt");
    EXPECT_EQ(Doc("FILE_SRC_TYPE", "1-ABD2"), "FILE");
    EXPECT_EQ(Doc("FILE_SRC_PATH", "1-ABD2"), "");
    EXPECT_EQ(Doc("FILE_DOCK_STAT_FLG", "1-ABD2"), "E");
    EXPECT_EQ(Doc("FILE_DEFER_FLG", "1-ABD2"), "R");
    const std::string stored = "OV_AB_DOC_1-ABD2_" + revision + ".kmz";
    EXPECT_EQ(Names(m_store), std::vector<std::string>{stored});
    // The row keeps the size of the archive in the store, not that of the text.
    // GetUnCompressedFileSize further down gives the text's own length.
    EXPECT_EQ(Doc("FILE_SIZE", "1-ABD2"), std::to_string(fs::file_size(ov::JoinPath(m_store, stored))));
    EXPECT_EQ(Invoked(doc, "GetLastFilePath", {}), source);

    const std::string got = Invoked(doc, "GetFile", {"FileName"});
    ASSERT_EQ(got.rfind("Success,", 0), 0u) << got << storetest::FirstMessage(*doc);
    // "Success," is eight characters long, and the rest of the answer is the path.
    const std::string path = got.substr(8);
    EXPECT_EQ(ov::DirName(path), ov::JoinPath(m_dir, "TEMP"));
    EXPECT_EQ(ov::BaseName(path), "minutes.txt");
    EXPECT_EQ(Bytes(path), content);
    // The copy just fetched has not been touched, so comparing it with the stored file must find
    // no change.
    EXPECT_EQ(Invoked(doc, "IsFileChanged", {path, "FileName"}), "Unchanged");
    // A second fetch is numbered; the compressed option names the archive itself.
    EXPECT_EQ(Invoked(doc, "GetFile", {"FileName"}), "Success," + ov::JoinPath(ov::JoinPath(m_dir, "TEMP"), "minutes2.txt"));
    EXPECT_EQ(Invoked(doc, "GetFile", {"FileName,Compressed"}), "Success," + ov::JoinPath(m_store, stored));
    EXPECT_EQ(Invoked(doc, "GetUnCompressedFileSize", {"FileName"}), std::to_string(content.size()));
    EXPECT_EQ(Invoked(doc, "DoesOrvaneFileExist", {"FileName"}), "Exists");
    // The size of the row that holds the file, found by the file's name from another row.
    ASSERT_EQ(doc->PositionById("1-ABD3", 0), 0);
    EXPECT_EQ(Invoked(doc, "GetUnCompressedFileSizeX", {"FileName", "minutes"}),
              std::to_string(content.size()) + "$" + Doc("FILE_DATE", "1-ABD2"));
}

TEST_F(FileTest, ATempFileIsAPlainCopyInTheUserFolder) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    // The file is copied to the user's folder and the fields are set, but nothing goes to the
    // store: the revision stays empty, and the size is the 5 plain bytes of "draft", not an
    // archive's.
    ASSERT_EQ(doc->CreateTempFile(Source("draft.txt", "draft"), "FileName", 1), 0) << storetest::FirstMessage(*doc);
    EXPECT_EQ(Bytes(ov::JoinPath(m_dir, "TEMP/draft.txt")), "draft");
    EXPECT_EQ(DocField(doc, "FileName"), "draft");
    EXPECT_EQ(DocField(doc, "FileDeferFlg"), "B");
    EXPECT_EQ(DocField(doc, "FileSize"), "5");
    EXPECT_EQ(DocField(doc, "FileRev"), "");
    EXPECT_TRUE(Names(m_store).empty());
    // Dropping the link clears the source path on the record.
    EXPECT_EQ(doc->DeleteFileLink("FileName"), 0);
    EXPECT_EQ(DocField(doc, "FileSrcPath"), "");
}

TEST_F(FileTest, AReadOnlyCopyComesFromTheCacheAndAMissingRevisionIsOutOfDate) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("plan.txt", "plan text"), "FileName", "Y"}), "Success");
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    const std::string revision = Doc("FILE_REV_NUM", "1-ABD2");
    const std::string local = ov::JoinPath(ov::JoinPath(m_dir, "Sample"), "files");
    const std::string got = Invoked(doc, "GetFile", {"FileName,ReadOnly"});
    // The cached copy carries table, row id and revision in its name, so copies of other rows or
    // revisions with the same file name don't collide. The copy in the user's folder has the plain
    // name.
    EXPECT_EQ(got, "Success," + ov::JoinPath(local, "plan_OV_AB_DOC_1-ABD2_" + revision + ".txt"));
    EXPECT_EQ(Bytes(got.substr(8)), "plan text");
    // The owner's write bit must be off, since the copy was asked for as read-only.
    EXPECT_EQ(fs::status(got.substr(8)).permissions() & fs::perms::owner_write, fs::perms::none);
    // With the Cache option the question is about the cached copy and not the one in the user's
    // folder, so the answer names the path fetched above.
    EXPECT_EQ(Invoked(doc, "DoesTempFileExist", {"FileName,Cache"}), "Exists," + got.substr(8));

    // The stored revision is gone from the record: a file not yet brought here, or out of date.
    ASSERT_EQ(doc->SetFieldValue("FileRev", "1-NOTTHERE", 0, 0), 0);
    EXPECT_EQ(Invoked(doc, "GetFile", {"FileName"}), "status 25762");
    // With state O the same missing revision is answered by the copy cached earlier: the result
    // starts with "OutOfDate" and names the file of the old revision.
    ASSERT_EQ(doc->SetFieldValue("FileDockStatFlg", "O", 0, 0), 0);
    const std::string old = Invoked(doc, "GetFile", {"FileName"});
    EXPECT_EQ(old, "OutOfDate," + ov::JoinPath(local, "plan_OV_AB_DOC_1-ABD2_" + revision + ".txt"));
}

TEST_F(FileTest, HostileRowsAreRefusedAndNothingLandsOutsideTheFolders) {
    struct Case {
        const char* column;
        const char* value;
    };
    // One bad part per case: a step up or a separator in the file name, a path in the extension,
    // and a revision that is itself "..".
    const Case cases[] = {
        {"FILE_NAME", "../evil"}, {"FILE_NAME", "a/b"}, {"FILE_EXT", "x/../y"}, {"FILE_REV_NUM", ".."},
    };
    for (const Case& c : cases) {
        // Resets each column to a good value first, so the value put in by the next statement is
        // the row's one fault and no earlier case lingers.
        Sql("UPDATE OV_AB_DOC SET FILE_NAME = 'evil', FILE_EXT = 'txt', FILE_REV_NUM = '1-R1', FILE_SRC_TYPE = 'FILE', "
            "FILE_DOCK_STAT_FLG = 'O' WHERE ROW_ID = '1-ABD3'");
        Sql(std::string("UPDATE OV_AB_DOC SET ") + c.column + " = '" + c.value + "' WHERE ROW_ID = '1-ABD3'");
        std::string error;
        // A file lies where the good values 1-ABD3 and 1-R1 lead, so the refusals don't rest on an
        // empty store. Its content is no archive, so it can't be extracted either.
        ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(m_store, "OV_AB_DOC_1-ABD3_1-R1.kmz"), "not an archive", error));
        // Taken after the planted file is written, so a difference at the end of the case comes
        // from the calls made in between.
        const std::vector<std::string> before = AllFiles();
        COVBCFile* doc = Document("1-ABD3");
        ASSERT_TRUE(doc);
        const std::string got = Invoked(doc, "GetFile", {"FileName"});
        EXPECT_TRUE(got == "status 25752" || got == "status 25748") << c.column << " " << c.value << ": " << got;
        // The user folder's copy is named by file name and extension only.
        const std::string temp = Invoked(doc, "DoesTempFileExist", {"FileName"});
        // The prefix covers statuses 25750 to 25759. "NotThere" is right for the bad revision,
        // which plays no part in the user copy's name: evil.txt is a good name that no one has
        // fetched.
        EXPECT_TRUE(temp.rfind("status 2575", 0) == 0 || temp == "NotThere," + ov::JoinPath(m_dir, "TEMP/evil.txt"))
            << c.value << ": " << temp;
        EXPECT_EQ(AllFiles(), before) << c.column << " " << c.value;
        // The model is shared by all cases, so its messages are cleared before the next row is
        // tried.
        m_model->ClearErrorMsg();
    }
}

TEST_F(FileTest, ADeleteRemovesOnlyItsOwnRowsFilesEvenForAStarName) {
    COVBCFile* doc = Document("1-ABD2");
    ASSERT_TRUE(doc);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("star.txt", "own"), "FileName", "N"}), "Success");
    // A star would match other rows' files as well if the name were used as a pattern to find what
    // to delete. The second row's stored file and cached copy are there to show that it isn't.
    ASSERT_EQ(doc->SetFieldValue("FileName", "*", 0, 0), 0);
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    ASSERT_EQ(doc->PositionById("1-ABD3", 0), 0);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("other.txt", "other"), "FileName", "N"}), "Success");
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    // A cached copy of each, and a second stored revision of the first row.
    ASSERT_EQ(Invoked(doc, "GetFile", {"FileName,ReadOnly"}).rfind("Success", 0), 0u);
    ASSERT_EQ(doc->PositionById("1-ABD2", 0), 0);
    ASSERT_EQ(Invoked(doc, "GetFile", {"FileName,ReadOnly"}).rfind("Success", 0), 0u)
        << Invoked(doc, "GetFile", {"FileName,ReadOnly"}) << storetest::FirstMessage(*doc);
    // PutFile stores a new revision beside the first one, which leaves row 1-ABD2 with two
    // archives in the store.
    ASSERT_EQ(Invoked(doc, "PutFile", {Source("star2.txt", "own again"), "FileName"}), "Success") << storetest::FirstMessage(*doc);
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    const std::string local = ov::JoinPath(ov::JoinPath(m_dir, "Sample"), "files");
    // Three archives are two revisions of 1-ABD2 and one of 1-ABD3. The cache holds two files, as
    // each row was fetched read-only once.
    ASSERT_EQ(Names(m_store).size(), 3u);
    ASSERT_EQ(Names(local).size(), 2u);
    // The current record is 1-ABD2. Deleting it must take both its revisions and its cached copy,
    // and leave one file of 1-ABD3 in each folder.
    ASSERT_EQ(doc->DeleteRecord(0), 0) << storetest::FirstMessage(*doc);
    const std::vector<std::string> stored = Names(m_store);
    ASSERT_EQ(stored.size(), 1u);
    // The name is checked up to the row id, because the revision that follows is generated.
    EXPECT_EQ(stored[0].rfind("OV_AB_DOC_1-ABD3_", 0), 0u);
    const std::vector<std::string> cached = Names(local);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].rfind("other_OV_AB_DOC_1-ABD3_", 0), 0u);
}

TEST_F(FileTest, AFailedStoreLeavesNoFileAndTheRowUnchanged) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    std::string content;
    // The numbers jump about (0, 7919, 5831, 3743), which makes roughly 97 KB that don't shrink to
    // almost nothing, so the transfer is long enough to be stopped on the way. The largest
    // product, 19999 x 7919, still fits an int.
    for (int i = 0; i < 20000; ++i) content += std::to_string(i * 7919 % 10007) + ",";
    const std::string source = Source("a.txt", content);
    // Looks in three places after each fault: the store folder, the fields of the current record
    // and the row in the database. A fault must leave no trace in any of them, or the record would
    // name a file that doesn't exist.
    auto expectNothingStored = [&](const char* fault) {
        EXPECT_TRUE(Names(m_store).empty()) << fault;
        EXPECT_EQ(DocField(doc, "FileRev"), "") << fault;
        EXPECT_EQ(DocField(doc, "FileName"), "") << fault;
        EXPECT_EQ(Doc("FILE_REV_NUM", "1-ABD2"), "") << fault;
    };
    // A store folder that cannot be written (a privileged user writes there all the same).
    fs::permissions(m_store, fs::perms::owner_read | fs::perms::owner_exec);
    std::string probeError;
    // A trial write tells whether the permissions hold for this user. If it succeeds, the
    // read-only case is skipped, since no failure could be expected.
    const bool writable = ov::WriteFileBytes(ov::JoinPath(m_store, "probe"), "x", probeError);
    fs::remove(ov::JoinPath(m_store, "probe"));
    if (!writable) {
        EXPECT_EQ(Invoked(doc, "CreateFile", {source, "FileName", "N"}), "status 25747");
        expectNothingStored("read-only folder");
    }
    // Full rights come back before the next fault, which has to fail through the stop and not
    // through the folder.
    fs::permissions(m_store, fs::perms::owner_all);
    // A fault while the archive is written: the transfer stops after a few blocks.
    int blocks = 0;
    // The check is asked repeatedly during the transfer and answers true from its sixth call on,
    // so writing has begun when it stops.
    doc->SetCancelCheck([&] { return ++blocks > 5; });
    EXPECT_EQ(Invoked(doc, "CreateFile", {source, "FileName", "N"}), "status 26835");
    expectNothingStored("stopped write");
    // Without this the counter, already past its limit, would go on stopping whatever is
    // transferred next.
    doc->SetCancelCheck(nullptr);
    // A source that ends early through an open file.
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    std::fputs("short", file);
    blocks = 0;
    // Five bytes need few steps, so the limit is lower here: the first call lets the transfer go
    // on and the second stops it.
    doc->SetCancelCheck([&] { return ++blocks > 1; });
    EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {COVBCFile::RegisterOpenFile(file), "FileName", "b.txt"}), "status 26835");
    // The test closes the file itself, as the component does not take it over with the token.
    std::fclose(file);
    doc->SetCancelCheck(nullptr);
    expectNothingStored("stopped open file");
    // A store root that is no folder.
    fs::remove_all(m_store);
    // With its root folder gone the store must fail and not make the folder anew, which the next
    // check confirms.
    EXPECT_EQ(Invoked(doc, "CreateFile", {source, "FileName", "N"}), "status 25747");
    EXPECT_FALSE(fs::exists(m_store));
    EXPECT_EQ(Doc("FILE_REV_NUM", "1-ABD2"), "");
}

TEST_F(FileTest, MethodsByNameCheckTheirArguments) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    // An address is no token; a token is taken once.
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    std::fputs("from an open file", file);
    // The stream's real address, written as a number. It must be refused like any other unknown
    // token, so a caller can't have the component use an arbitrary pointer.
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(file));
    EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {address, "FileName", "open.txt"}), "status 25762");
    const std::string token = COVBCFile::RegisterOpenFile(file);
    EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {token, "FileName", "open.txt"}), "Success") << storetest::FirstMessage(*doc);
    // The first use took the token out of the register, so the same text names nothing now,
    // although the file is still open.
    EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {token, "FileName", "open.txt"}), "status 25762");
    std::fclose(file);
    const std::string got = Invoked(doc, "GetFile", {"FileName"});
    // Writing left the file's position at its end, yet the whole text comes back: storing begins
    // at the start of the file.
    EXPECT_EQ(Bytes(got.substr(got.find(',') + 1)), "from an open file");

    EXPECT_EQ(Invoked(doc, "GetFile", {}), "status 27168");
    // Three arguments are too few for CopyPlain and give "Error". The call with four arguments
    // below gets as far as the check of its paths.
    EXPECT_EQ(Invoked(doc, "CopyPlain", {"a", "b", "TRUE"}), "Error");
    // The path methods refuse files outside the folders they work in, even inside the test's own
    // copy of the sample. The configuration file must still be there afterwards.
    EXPECT_EQ(Invoked(doc, "DeleteFile", {ov::JoinPath(m_dir, "ORVANE.CFG")}), "status 25748");
    EXPECT_TRUE(ov::FileExists(ov::JoinPath(m_dir, "ORVANE.CFG")));
    EXPECT_EQ(Invoked(doc, "CopyPlain", {ov::JoinPath(m_dir, "orvane.db"), ov::JoinPath(m_dir, "TEMP/x"), "FALSE", "FALSE"}),
              "status 25748");
    EXPECT_EQ(Invoked(doc, "IsFileOpen", {"/etc/passwd"}), "status 25748");
    // The answer has one letter per field asked about, in the order of the arguments: Name is
    // valid, FileDockReqFlg is not.
    EXPECT_EQ(Invoked(doc, "IsFieldValid", {"Name", "FileDockReqFlg"}), "YN");
    EXPECT_EQ(Invoked(doc, "IsLocal", {}), "NO");
    EXPECT_EQ(Invoked(doc, "SetCompressType", {"zlibcrc"}), "Error");
    // The refused type must leave the mode as it was.
    EXPECT_EQ(doc->GetCompressMode(), 2);
    EXPECT_EQ(Invoked(doc, "SetCompressType", {"Deflate64"}), "status 65535");
    ASSERT_EQ(doc->PositionById("1-ABD1", 0), 0);
    // The field belongs to a joined table, so the answer names the joined row and its table, not
    // the document's own.
    EXPECT_EQ(Invoked(doc, "GetFileIdValue", {"TemplateFileName"}), "1-ABT1,OV_AB_TEMPLATE");
}

// A name with a control character could be attached but never fetched again: the file is
// refused before anything is stored, from a path and from an open file alike.
TEST_F(FileTest, ANameWithAControlCharacterIsRefusedBeforeAnythingIsStored) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    // The counter that file revisions are drawn from. Finding it unchanged at the end shows that
    // the names are refused before a revision is used up.
    const std::string counter = Column("OV_ID_GENERATOR", "NEXT_FILE_SUFFIX", "0-IDG1");
    // The characters are newline, tab, 0x01 and 0x1F, the last one just below the space. The
    // fourth name has it in the extension, so both parts of the name must be checked.
    for (const char* name : {"line\nbreak.txt", "tab\tbed.txt", "start\x01.txt", "plain.t\x1fxt"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        const std::string source = Source(name, "never stored");
        EXPECT_EQ(Invoked(doc, "CreateFile", {source, "FileName", "N"}), "status 25752");
        EXPECT_NE(storetest::FirstMessage(*doc).find(name), std::string::npos) << storetest::FirstMessage(*doc);
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(file);
        std::fputs("never stored", file);
        const std::string token = COVBCFile::RegisterOpenFile(file);
        EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {token, "FileName", name}), "status 25752");
        // The refused call may have left the token in the register. It is withdrawn before the
        // file is closed, so that no token stands for a closed stream.
        APPBASEWithdrawOpenFile(token.c_str());
        std::fclose(file);
        EXPECT_TRUE(Names(m_store).empty());
        EXPECT_EQ(DocField(doc, "FileName"), "");
        EXPECT_EQ(DocField(doc, "FileRev"), "");
        // The refusal must leave the record without pending changes, or a later write would save
        // half of an attachment.
        EXPECT_FALSE(doc->IsCommitPending());
    }
    EXPECT_EQ(Column("OV_ID_GENERATOR", "NEXT_FILE_SUFFIX", "0-IDG1"), counter);
    EXPECT_EQ(Doc("FILE_REV_NUM", "1-ABD2"), "");
}

// A stored archive whose entry declares more than the writer ever writes is not fetched: the
// fetch fails with the reader's message and leaves nothing in the user's folder.
TEST_F(FileTest, AStoredEntryDeclaringThreeGibibytesIsNotFetched) {
    // Makes the row point to a revision that was never stored through the component, so that the
    // archive written by hand below is the file it finds.
    Sql("UPDATE OV_AB_DOC SET FILE_NAME = 'huge', FILE_EXT = 'txt', FILE_REV_NUM = '1-ZZ', FILE_SRC_TYPE = 'FILE' "
        "WHERE ROW_ID = '1-ABD2'");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(m_store, "OV_AB_DOC_1-ABD2_1-ZZ.kmz"),
                                   OneEntryArchive(0, 3u << 30, std::string(2048, 'h'), "huge.txt"), error))
        << error;
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    const std::string temp = ov::JoinPath(m_dir, "TEMP");
    // The folder is compared with its state before the fetch, which also catches a temporary file
    // left behind.
    const std::vector<std::string> before = Names(temp);
    const std::string got = Invoked(doc, "GetFile", {"FileName"});
    // The exact status is left open. What counts is that the answer is no success and that the
    // reader's reason reaches the component's messages.
    EXPECT_EQ(got.rfind("Success", 0), std::string::npos) << got;
    EXPECT_NE(AllMessageTexts(*doc).find("2 GiB or more"), std::string::npos) << AllMessageTexts(*doc);
    EXPECT_EQ(Names(temp), before);
}

TEST_F(FileTest, TheLibrarysOpenFileEntriesHandOutOneUseTokens) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    std::fputs("by the entry", file);
    // A token that does not fit is not handed out; a withdrawn one names no file any more.
    char small[4];
    // Four bytes can't hold a token with its end, so the entry answers 0. In the calls below a
    // positive answer means that a token was written.
    EXPECT_EQ(APPBASERegisterOpenFile(file, small, sizeof small), 0u);
    char token[64];
    ASSERT_GT(APPBASERegisterOpenFile(file, token, sizeof token), 0u);
    APPBASEWithdrawOpenFile(token);
    EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {token, "FileName", "entry.txt"}), "status 25762");
    // Withdrawing ends the token and not the file, so the same open file can be registered again.
    ASSERT_GT(APPBASERegisterOpenFile(file, token, sizeof token), 0u);
    EXPECT_EQ(Invoked(doc, "CreateFileFromPtr", {token, "FileName", "entry.txt"}), "Success") << storetest::FirstMessage(*doc);
    std::fclose(file);
    const std::string got = Invoked(doc, "GetFile", {"FileName"});
    EXPECT_EQ(Bytes(got.substr(got.find(',') + 1)), "by the entry");
}

TEST_F(FileTest, FieldChecksOfAGroup) {
    COVBCFile* doc = Document();
    ASSERT_TRUE(doc);
    // The check minds the case: the small letter is refused, while "B" is the value a temporary
    // file gets.
    EXPECT_EQ(doc->SetFieldValue("FileDeferFlg", "b", 0, 0), OVMSG_FILE_BAD_DEFER);
    EXPECT_EQ(doc->SetFieldValue("FileDockStatFlg", "X", 0, 0), OVMSG_FILE_BAD_DOCK_STAT);
    // The argument is the prefix of a group of file fields. The empty one is the document's own
    // group, and "Template" is a group that lies on a joined table.
    EXPECT_EQ(doc->GetFileFieldType(""), COVBCFile::kBaseTable);
    EXPECT_EQ(doc->GetFileFieldType("Template"), COVBCFile::kOtherJoin);
    EXPECT_EQ(doc->GetDefaultFileField(), "FileName");
    // Setting a web address as the name fills the rest of the group: the source type becomes WEB
    // and the source path takes the whole address.
    ASSERT_EQ(doc->SetFieldValue("FileName", "http://files.example/offer.pdf", 0, 0), 0) << storetest::FirstMessage(*doc);
    EXPECT_EQ(DocField(doc, "FileSrcType"), "WEB");
    EXPECT_EQ(DocField(doc, "FileSrcPath"), "http://files.example/offer.pdf");
    EXPECT_EQ(DocField(doc, "FileDockStatFlg"), "E");
    // Success with an empty path: a web document has no local file to hand out.
    EXPECT_EQ(Invoked(doc, "GetFile", {"FileName"}), "Success,");
    ASSERT_EQ(doc->SetFieldValue("FileSrcType", "FILE", 0, 0), 0);
    // Turned back to type FILE, the record has no stored file behind it, so the same call now
    // fails.
    EXPECT_EQ(Invoked(doc, "GetFile", {"FileName"}), "status 25177");
    ASSERT_EQ(doc->SetFieldValue("FileSrcType", "USER", 0, 0), 0);
    // With type USER the value is checked as a file name again, and the colon is refused.
    EXPECT_EQ(doc->SetFieldValue("FileName", "a:b", 0, 0), OVMSG_FILE_BAD_NAME);
}

TEST_F(FileTest, ReplaceFileNeedsExactlyOneRowAndLeavesTheComponentAsItWas) {
    // Two rows now share the name, so the search finds more than one record and the replacement
    // must be refused before any file is copied.
    Sql("UPDATE OV_AB_DOC SET NAME = 'Twin' WHERE ROW_ID IN ('1-ABD2', '1-ABD3')");
    COVBCFile* doc = Document("1-ABD3");
    ASSERT_TRUE(doc);
    EXPECT_EQ(Invoked(doc, "ReplaceFile", {"Name", "Twin", "FileName", "1-ABD1", "1-R", "1", "", "txt"}), "status 21867");
    EXPECT_EQ(storetest::FirstMessage(*doc), "Exactly one record must match to replace its file.");
    // The search for the name must not move the component from the record it was on.
    EXPECT_EQ(DocField(doc, "Id"), "1-ABD3");
    // One row: its file becomes a copy of another row's stored file.
    ASSERT_EQ(doc->PositionById("1-ABD1", 0), 0);
    ASSERT_EQ(Invoked(doc, "CreateFile", {Source("s.txt", "shared"), "FileName", "N"}), "Success");
    ASSERT_EQ(doc->WriteRecord(), 0) << storetest::FirstMessage(*doc);
    const std::string revision = Doc("FILE_REV_NUM", "1-ABD1");
    // No match is refused with the same status as two matches. The "6" is the length of "shared",
    // the text stored above.
    EXPECT_EQ(Invoked(doc, "ReplaceFile", {"Name", "Cedar plan", "FileName", "1-ABD1", revision, "6", "", "txt"}),
              "status 21867")
        << "no row of that name";
    Sql("UPDATE OV_AB_DOC SET NAME = 'Cedar plan' WHERE ROW_ID = '1-ABD3'");
    // Opened after the change, so that the component works on the rows as they are now, and placed
    // on the source row, not on the one to be replaced.
    COVBCFile* again = Document("1-ABD1");
    ASSERT_TRUE(again);
    EXPECT_EQ(Invoked(again, "ReplaceFile", {"Name", "Cedar plan", "FileName", "1-ABD1", revision, "6", "", "txt"}),
              "Success")
        << storetest::FirstMessage(*again);
    // The file went to row 1-ABD3, yet the component still stands on 1-ABD1.
    EXPECT_EQ(DocField(again, "Id"), "1-ABD1");
    EXPECT_EQ(Names(m_store).size(), 2u) << "the found row's copy beside the source";
}

TEST_F(FileTest, ReplaceFileCountingOneRowWithoutACurrentOneNamesTheSearchField) {
    COVBusComp* counted = Open("AB Counted Library", "AB Counted Document");
    ASSERT_TRUE(counted);
    // No row has this name, but the count is one too high and so meets the demand for exactly one.
    // The missing current record is noticed afterwards, which gives 27346 and not the 21867 of an
    // ordinary search without a match.
    EXPECT_EQ(Invoked(counted, "ReplaceFile", {"Name", "Nowhere", "FileName", "1-ABD1", "1-R", "1", "", "txt"}),
              "status 27346");
    EXPECT_EQ(storetest::FirstMessage(*counted), "The record would repeat the key Name of a record that already exists.");
}

}  // namespace
}  // namespace abtest
