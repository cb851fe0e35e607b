// The client folders: qualified paths, the seven folders and their check, the users' own folders
// and the file names formed in them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "datamgr/tests/store_test_util.h"
#include "objmgr/model/dir_mgr.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"

namespace {

// Gives each test a started library, a client root in a fresh folder and a directory manager that
// is not yet initialised, so a test picks its own moment and settings for Init.
class DirMgrTest : public ::testing::Test {
protected:
    // A failed ASSERT_EQ leaves SetUp before m_root is set; googletest then skips the test body
    // but still runs TearDown.
    void SetUp() override {
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        m_root = omtest::MakeClientRoot(ov::test::FreshTestFolder());
    }
    void TearDown() override { QRXObjMgrDLLExit(); }
    // The parameters are ordered by how often tests set them, not as COVDirectoryMgr::Init takes
    // them: docked comes third here but before the folders there. The repository name has two full
    // stops, so that a cut at the first one ("sales") differs from a cut at the last ("sales.v2").
    int Init(const char* temp = "", const char* reports = "", int docked = 0, const char* users = "") {
        return m_dirs.Init(m_root.c_str(), "ENU", docked, temp, reports, users, "sales.v2.rep");
    }

    std::string m_root;
    COVDirectoryMgr m_dirs;
};

// Init is not called, so the answer rests on the text alone. That an empty path counts as
// qualified matters to FormClientFile, which leaves such a name as it is.
TEST_F(DirMgrTest, AQualifiedPathIsEmptyOrAbsolute) {
    struct Case { const char* path; int qualified; };
    const Case cases[] = {
        {"", 1},
        {"/x", 1},
        {"//server/share", 1},
        {"x", 0},
        {"./x", 0},
        {"a/b", 0},
        {"C:\\x", 0},  // no drive letters here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_dirs.IsQualified(c.path), c.qualified);
    }
}

TEST_F(DirMgrTest, TheSevenFoldersLieUnderTheRoot) {
    ASSERT_EQ(Init(), 1) << storetest::FirstMessage(m_dirs);
    struct Case { int type; const char* folder; };
    const Case cases[] = {
        {COVDirectoryMgr::BinDir, "/BIN/"},         {COVDirectoryMgr::HelpDir, "/HELP/"},
        {COVDirectoryMgr::LangReportsDir, "/REPORTS/ENU/"}, {COVDirectoryMgr::MsgTemplDir, "/MSGTEMPL/"},
        {COVDirectoryMgr::ObjectsDir, "/OBJECTS/"}, {COVDirectoryMgr::ReportsDir, "/REPORTS/"},
        {COVDirectoryMgr::TempDir, "/TEMP/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(m_dirs.GetDir(c.type), m_root + c.folder);
        // The name is replaced in place: "a.txt" with BinDir becomes m_root + "/BIN/a.txt". GetDir
        // already ends in a separator, so none is added between folder and name.
        std::string file = "a.txt";
        EXPECT_EQ(m_dirs.FormClientFile(file, c.type), 1);
        EXPECT_EQ(file, m_root + c.folder + "a.txt");
    }
}

TEST_F(DirMgrTest, EachMissingFolderFailsInitNamingIt) {
    struct Case { const char* removed; const char* named; };
    const Case cases[] = {
        {"BIN", "BIN"}, {"HELP", "HELP"}, {"MSGTEMPL", "MSGTEMPL"}, {"OBJECTS", "OBJECTS"},
        {"REPORTS/ENU", "REPORTS/ENU"},
        {"REPORTS", "REPORTS/ENU"},  // the language folder is checked first
        {"TEMP", "TEMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // Puts back the folder that the case before removed; without it a later case could fail on
        // that folder instead of its own.
        omtest::MakeClientRoot(m_root);
        // Removing "REPORTS" takes "REPORTS/ENU" with it, which is why that case expects the
        // language folder in the message.
        std::filesystem::remove_all(m_root + "/" + c.removed);
        COVDirectoryMgr dirs;
        EXPECT_EQ(dirs.Init(m_root.c_str(), "ENU", 0, "", "", "", ""), 0);
        EXPECT_EQ(dirs.GetErrorCode(), OVMSG_DIR_MISSING);
        // The blank after the path marks its end in the message, so a longer path that merely
        // starts with the same text does not match.
        EXPECT_NE(storetest::FirstMessage(dirs).find(m_root + "/" + c.named + " "), std::string::npos)
            << storetest::FirstMessage(dirs);
    }
    // A file in place of a folder is no folder.
    omtest::MakeClientRoot(m_root);
    std::filesystem::remove_all(m_root + "/HELP");
    std::ofstream(m_root + "/HELP") << "x";
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(m_dirs.GetErrorCode(), OVMSG_DIR_MISSING);
}

// Surrounding blanks go, and the result ends in exactly one separator whether the setting had one
// (REPORTS) or not (TEMP). The language folder follows the configured reports folder, while BIN
// stays under the client root.
TEST_F(DirMgrTest, ConfiguredTempAndReportsFoldersAreTrimmedAndTakenAsGiven) {
    const std::string other = omtest::MakeClientRoot(m_root + "/elsewhere");
    const std::string temp = "  " + other + "/TEMP  ";
    const std::string reports = " " + other + "/REPORTS/ ";
    ASSERT_EQ(Init(temp.c_str(), reports.c_str()), 1) << storetest::FirstMessage(m_dirs);
    EXPECT_EQ(m_dirs.GetDir(COVDirectoryMgr::TempDir), other + "/TEMP/");
    EXPECT_EQ(m_dirs.GetDir(COVDirectoryMgr::ReportsDir), other + "/REPORTS/");
    EXPECT_EQ(m_dirs.GetDir(COVDirectoryMgr::LangReportsDir), other + "/REPORTS/ENU/");
    EXPECT_EQ(m_dirs.GetDir(COVDirectoryMgr::BinDir), m_root + "/BIN/");
}

// Both refused calls pass docked as 1 after a good Init with 0. IsDocked still giving 0 shows that
// the arguments are checked before any of them is stored.
TEST_F(DirMgrTest, NullRootOrLanguageChangesNothing) {
    ASSERT_EQ(Init(), 1);
    EXPECT_EQ(m_dirs.Init(nullptr, "ENU", 1, "", "", "", ""), 0);
    EXPECT_EQ(m_dirs.Init(m_root.c_str(), nullptr, 1, "", "", "", ""), 0);
    EXPECT_EQ(m_dirs.IsDocked(), 0);
    EXPECT_EQ(m_dirs.GetDir(COVDirectoryMgr::BinDir), m_root + "/BIN/");
}

// A name that is absolute or empty is qualified, so it comes back unchanged with result 1. A type
// outside the known folders gives 0 and leaves the name untouched too, so the result tells the two
// apart, not the name.
TEST_F(DirMgrTest, QualifiedNamesStayAndUnknownTypesAreRefused) {
    ASSERT_EQ(Init(), 1);
    struct Case { const char* file; int type; int result; const char* formed; };
    const Case cases[] = {
        {"/abs/x.rep", COVDirectoryMgr::ObjectsDir, 1, "/abs/x.rep"},
        {"", COVDirectoryMgr::ObjectsDir, 1, ""},
        {"x.rep", 7, 0, "x.rep"},
        {"x.rep", -1, 0, "x.rep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file = c.file;
        EXPECT_EQ(m_dirs.FormClientFile(file, c.type), c.result);
        EXPECT_EQ(file, c.formed);
    }
    // SearchClientFile forms the name first and then looks for the file. The full path is
    // therefore in the argument even when the result is 0, and a caller can name the file it did
    // not find.
    std::ofstream(m_root + "/OBJECTS/there.rep") << "x";
    std::string there = "there.rep", missing = "missing.rep";
    EXPECT_EQ(m_dirs.SearchClientFile(there, COVDirectoryMgr::ObjectsDir), 1);
    EXPECT_EQ(m_dirs.SearchClientFile(missing, COVDirectoryMgr::ObjectsDir), 0);
    EXPECT_EQ(missing, m_root + "/OBJECTS/missing.rep");
}

// The expected names depend on the test program being called objmgr_tests; renaming that target
// breaks this test. Each call overwrites what the previous one left in file, and a null extension
// gives the bare name without a full stop.
TEST_F(DirMgrTest, FileNamesComeFromTheProgramAndTheRepository) {
    ASSERT_EQ(Init(), 1);
    std::string file;
    EXPECT_EQ(m_dirs.FormEXEBasedFile(file, "pre"), 1);
    EXPECT_EQ(file, "objmgr_tests.pre");
    EXPECT_EQ(m_dirs.FormEXEBasedFile(file, nullptr), 1);
    EXPECT_EQ(file, "objmgr_tests");
    // Cut at the first full stop.
    EXPECT_EQ(m_dirs.FormCDFBasedFile(file, "osf"), 1);
    EXPECT_EQ(file, "sales.osf");
    std::string folder;
    EXPECT_EQ(m_dirs.CrackEXEFile(folder, file), 1);
    EXPECT_EQ(file, "objmgr_tests");
    EXPECT_TRUE(ov::IsDirectory(folder)) << folder;
}

// The separator belongs to neither part. "/a/b/c.txt" gives "/a/b" and "c.txt", and "/c.txt" gives
// the same empty folder as a plain "c.txt".
TEST_F(DirMgrTest, CrackFilePathSplitsAtTheLastSeparator) {
    struct Case { const char* path; const char* folder; const char* file; };
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt"},
        {"c.txt", "", "c.txt"},
        {"/c.txt", "", "c.txt"},
        {"a/b/", "a/b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starting from "old" shows that both results are overwritten even when the part is empty.
        std::string folder = "old", file = "old";
        EXPECT_EQ(m_dirs.CrackFilePath(c.path, folder, file), 1);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(file, c.file);
    }
}

// A login becomes a single folder name. Letters, digits, "-", "_" and inner full stops stay; a
// full stop at either end and the other bytes here become "%" and two hex digits. "../../x" turns
// into "%2E", ".", "%2F", "..", "%2F", "x", so no separator is left to climb with. "%" itself
// becomes "%25", which keeps a login containing "%2F" apart from one containing "/".
TEST_F(DirMgrTest, EveryLoginStaysInTheUsersRoot) {
    ASSERT_EQ(Init(), 1);
    const std::string bin = m_root + "/BIN";
    struct Case { const char* user; const char* folder; };
    const Case cases[] = {
        {"ORVDEMO", "ORVDEMO"},
        {"a.b-c_d", "a.b-c_d"},
        {"../../x", "%2E.%2F..%2Fx"},
        {"a/b", "a%2Fb"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"x.", "x%2E"},
        {"\xC3\xA9lan", "%C3%A9lan"},  // "élan"
        {"a b%", "a%20b%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string file = "orvane.pre";
        ASSERT_EQ(m_dirs.FormPrefFile(file, c.user), 1) << storetest::FirstMessage(m_dirs);
        EXPECT_EQ(file, bin + "/" + c.folder + "/orvane.pre");
        EXPECT_TRUE(ov::IsInsideFolder(file, bin));
        struct stat st{};
        // FormPrefFile makes the folder as well as the name. Masking with 0777 leaves only the
        // permission bits, which must give access to the owner and nobody else.
        ASSERT_EQ(stat((bin + "/" + c.folder).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // No folder of its own for an empty login: the file is in BIN.
    std::string file = "orvane.pre";
    EXPECT_EQ(m_dirs.FormPrefFile(file, ""), 1);
    EXPECT_EQ(file, m_root + "/BIN/orvane.pre");
    // Nothing was made outside BIN.
    EXPECT_FALSE(std::filesystem::exists(m_root + "/x"));
    // A login "a/b" used as it stands would need a folder BIN/a.
    EXPECT_FALSE(std::filesystem::exists(m_root + "/BIN/a"));
}

// The result is 0 with the same code as for an absent client folder, and the message carries the
// full path of the name that is taken.
TEST_F(DirMgrTest, AFileInPlaceOfTheUserFolderFails) {
    ASSERT_EQ(Init(), 1);
    std::ofstream(m_root + "/BIN/ORVDEMO") << "not a folder";
    std::string file = "orvane.pre";
    EXPECT_EQ(m_dirs.FormPrefFile(file, "ORVDEMO"), 0);
    EXPECT_EQ(m_dirs.GetErrorCode(), OVMSG_DIR_MISSING);
    EXPECT_NE(storetest::FirstMessage(m_dirs).find(m_root + "/BIN/ORVDEMO "), std::string::npos)
        << storetest::FirstMessage(m_dirs);
}

// A user folder that is there already is taken only when it is the user's own real folder that
// only the user may enter; anything else is refused and left as it was.
TEST_F(DirMgrTest, AUserFolderThereAlreadyIsTakenOnlyWhenPrivate) {
    ASSERT_EQ(Init(), 1);
    const std::string folder = m_root + "/BIN/ORVDEMO";
    const std::string elsewhere = m_root + "/elsewhere";
    // The lambdas capture nothing so that they convert to a plain function pointer; both paths are
    // therefore passed in, though only the link case uses the second.
    struct Case {
        const char* what;
        void (*make)(const std::string& folder, const std::string& elsewhere);
        bool taken;
    };
    const Case cases[] = {
        {"the user's own, mode 0700", [](const std::string& f, const std::string&) { mkdir(f.c_str(), 0700); }, true},
        {"others may enter",
         [](const std::string& f, const std::string&) {
             // The umask can take bits away from the mode given to mkdir, so chmod follows to set
             // exactly the mode under test.
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0755);
         },
         false},
        {"others may write",
         [](const std::string& f, const std::string&) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0777);
         },
         false},
        {"a link to a private folder",
         [](const std::string& f, const std::string& e) {
             // The target would pass on its own with mode 0700, so the refusal can only come from
             // the link.
             mkdir(e.c_str(), 0700);
             symlink(e.c_str(), f.c_str());
         },
         false},
        {"a named pipe", [](const std::string& f, const std::string&) { mkfifo(f.c_str(), 0600); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the name free. remove_all on a link deletes the link and not its target,
        // hence the separate removal of elsewhere.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(elsewhere);
        c.make(folder, elsewhere);
        std::string file = "orvane.pre";
        EXPECT_EQ(m_dirs.FormPrefFile(file, "ORVDEMO"), c.taken ? 1 : 0) << storetest::FirstMessage(m_dirs);
        if (!c.taken) {
            EXPECT_EQ(m_dirs.GetErrorCode(), OVMSG_DIR_MISSING);
            EXPECT_NE(storetest::FirstMessage(m_dirs).find(folder + " "), std::string::npos)
                << storetest::FirstMessage(m_dirs);
            // One manager serves all the cases, so its error is cleared here; otherwise the next
            // case could read this one's message.
            m_dirs.ClearErrorMsg();
        }
        // symlink_status does not follow links, so for the link case this looks at the link itself
        // and proves that a refused entry was not removed.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder)));
    }
    // Owned by another user (when the tests may give a folder away).
    std::filesystem::remove_all(folder);
    // The mode is right, which leaves the owner as the only reason to refuse. Giving a folder away
    // normally takes root, so for other users this part is skipped.
    mkdir(folder.c_str(), 0700);
    if (geteuid() == 0 && chown(folder.c_str(), 1, 1) == 0) {
        std::string file = "orvane.pre";
        EXPECT_EQ(m_dirs.FormPrefFile(file, "ORVDEMO"), 0);
        EXPECT_EQ(m_dirs.GetErrorCode(), OVMSG_DIR_MISSING);
    }
}

// The configured users folder counts only when docked is 1 and the setting is not empty; otherwise
// the users' folders lie in BIN. The first case ends its setting in "/" and must still give a
// single separator before ORVDEMO.
TEST_F(DirMgrTest, TheUsersRootDependsOnDocking) {
    const std::string shared = m_root + "/shared";
    std::filesystem::create_directories(shared);
    struct Case { const char* what; int docked; std::string users; std::string root; };
    const Case cases[] = {
        {"docked with a users folder", 1, shared + "/", shared},
        {"docked without one", 1, "", m_root + "/BIN"},
        {"connected with one", 0, shared, m_root + "/BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVDirectoryMgr dirs;
        ASSERT_EQ(dirs.Init(m_root.c_str(), "ENU", c.docked, "", "", c.users.c_str(), ""), 1);
        std::string file = "orvane.osf";
        EXPECT_EQ(dirs.FormPrefFile(file, "ORVDEMO"), 1) << storetest::FirstMessage(dirs);
        EXPECT_EQ(file, c.root + "/ORVDEMO/orvane.osf");
    }
    // A users root that is missing is named.
    COVDirectoryMgr dirs;
    const std::string gone = m_root + "/gone";
    // Init succeeds although the users root does not exist: it is looked at only when FormPrefFile
    // needs it, and the failure appears there.
    ASSERT_EQ(dirs.Init(m_root.c_str(), "ENU", 1, "", "", gone.c_str(), ""), 1);
    std::string file = "orvane.osf";
    EXPECT_EQ(dirs.FormPrefFile(file, "ORVDEMO"), 0);
    EXPECT_NE(storetest::FirstMessage(dirs).find(gone + " "), std::string::npos) << storetest::FirstMessage(dirs);
}

// Works without Init. The last part of the path is taken as a file name and is not created;
// calling again for the same path succeeds. A relative path is refused, and so is one that runs
// through a plain file.
TEST_F(DirMgrTest, CreatePathForFileMakesTheMissingFolders) {
    const std::string path = m_root + "/new/deeper/file.txt";
    EXPECT_EQ(m_dirs.CreatePathForFile(path.c_str()), 1);
    EXPECT_TRUE(ov::IsDirectory(m_root + "/new/deeper"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(m_dirs.CreatePathForFile(path.c_str()), 1);  // all there already
    EXPECT_EQ(m_dirs.CreatePathForFile("relative/file.txt"), 0);
    std::ofstream(m_root + "/plain") << "x";
    const std::string blocked = m_root + "/plain/sub/file.txt";
    EXPECT_EQ(m_dirs.CreatePathForFile(blocked.c_str()), 0);
}

}  // namespace
