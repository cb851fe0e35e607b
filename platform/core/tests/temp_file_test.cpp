/*
 * Checks the life of a per-process temporary folder: where it is made, what is refused at its
 * name, which files may be created in it, and how it is removed. The fixture points the
 * environment at a fresh test folder, so the code under test works on real files without touching
 * the user's own. Many tests first place a folder, file or link at a name, call the function, then
 * check both its answer and that what it should leave alone is unchanged. File name cleaning is
 * tested apart, as it needs no folder.
 */
#include "platform/core/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/tests/saved_env.h"
#include "platform/core/tests/test_folder.h"

namespace {

namespace fs = std::filesystem;

// The variables that choose the temporary folder point into the test's own folder, and are put
// back after each test.
class TempFolderTest : public ::testing::Test {
protected:
    // Builds an owner-only runtime folder and works out the name the temporary folder should get.
    // For process 4711 that is "run/orvane-temp-4711" under the test's folder. The temporary
    // folder itself is not made here, so a test can put something else at that name first.
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        m_runtime = ov::JoinPath(m_dir, "run");
        fs::create_directory(m_runtime);
        fs::permissions(m_runtime, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        m_expected = ov::JoinPath(m_runtime, "orvane-temp-" + std::to_string(getpid()));
    }
    // Being a member, this is constructed before SetUp runs and so sees the variables before they
    // are changed.
    ov::test::SavedEnvironment m_saved{"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
    // m_scratch takes the error text of a write made inside a case's lambda, where the test's own
    // error string does not exist yet.
    std::string m_dir, m_runtime, m_expected, m_scratch;
};

// Looks at the entry itself and not at what a link names. The mask keeps the nine permission bits
// and drops the set-id and sticky bits.
fs::perms TempModeOf(const std::string& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

TEST_F(TempFolderTest, IsMadeClosedAndOwnedByTheUser) {
    std::string error;
    auto folder = ov::PrivateTempFolder(error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(*folder, m_expected);
    struct stat st{};
    // lstat does not follow a link, so a link to a folder would fail the folder check below.
    ASSERT_EQ(lstat(folder->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly 0700 with
    // none of those set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Asked again, the same folder serves.
    auto again = ov::PrivateTempFolder(error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *folder);
}

TEST_F(TempFolderTest, WithoutARuntimeFolderTheCacheFolderServes) {
    unsetenv("XDG_RUNTIME_DIR");
    // Neither this folder nor the "orvane" folder below it exists yet; the call has to make the
    // parents too.
    const std::string cache = ov::JoinPath(m_dir, "cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::string error;
    auto folder = ov::PrivateTempFolder(error);
    ASSERT_TRUE(folder) << error;
    // In the cache the folder sits one level deeper and has a shorter name: "orvane/temp-<pid>"
    // instead of "orvane-temp-<pid>".
    EXPECT_EQ(*folder, ov::JoinPath(cache, "orvane/temp-" + std::to_string(getpid())));
    EXPECT_EQ(TempModeOf(*folder), fs::perms::owner_all);
}

// A folder found at the name that is not the user's closed folder is refused and left as it was.
TEST_F(TempFolderTest, APremadeFolderOfAnotherModeOrALinkIsRefused) {
    // This folder has the right owner and mode, so a link to it can be refused only for being a
    // link.
    const std::string good = ov::JoinPath(m_dir, "good");
    fs::create_directory(good);
    fs::permissions(good, fs::perms::owner_all);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* error;
        // The mode expected after the refusal. The values none and all mark cases where the entry
        // is no folder and its mode is not compared.
        fs::perms mode;
    };
    const Case cases[] = {
        {"open to others",
         [&] {
             fs::create_directory(m_expected);
             fs::permissions(m_expected, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
         },
         "open to other users", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec},
        {"closed to its owner",
         [&] {
             fs::create_directory(m_expected);
             fs::permissions(m_expected, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "not 0700", fs::perms::owner_read | fs::perms::owner_exec},
        {"a link to a good folder", [&] { fs::create_directory_symlink(good, m_expected); }, "not a folder",
         fs::perms::all},
        {"a file", [&] { ASSERT_TRUE(ov::WriteFileBytes(m_expected, "x", m_scratch)); }, "not a folder",
         fs::perms::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the name for the next case. For a link this removes the link only, so the good
        // folder survives.
        fs::remove_all(m_expected);
        c.make();
        std::string error;
        EXPECT_FALSE(ov::PrivateTempFolder(error));
        // The message has to give both the reason and the path, so that a user can find the entry
        // that stands in the way.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find(m_expected), std::string::npos) << error;
        if (c.mode != fs::perms::none && c.mode != fs::perms::all) {
            EXPECT_EQ(TempModeOf(m_expected), c.mode) << "the folder was changed";
        }
    }
    // Shows that no mode was changed through the link.
    EXPECT_EQ(TempModeOf(good), fs::perms::owner_all);
}

TEST(PlainFileName, CutsANameFromOutsideToAPlainOne) {
    struct Case {
        const char* given;
        const char* plain;
    };
    // Both kinds of slash separate, and only the part after the last one counts. Dots, dashes and
    // spaces are then dropped from the front, so "- .-x" becomes "x", and control characters go
    // wherever they stand. When nothing is left, as for "folder/" or "..", the name is "file".
    const Case cases[] = {
        {"report.txt", "report.txt"},
        {"C:\\Shared\\memo.txt", "memo.txt"},
        {"../../etc/passwd", "passwd"},
        {"folder/", "file"},
        {".profile", "profile"},
        {"-rf", "rf"},
        {"- .-x", "x"},
        {"a\nb\tc\x7f.txt", "abc.txt"},
        {"..", "file"},
        {"", "file"},
        {"Notes from the visit.txt", "Notes from the visit.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ov::PlainFileName(c.given), c.plain);
        // Whatever comes in, the result must itself pass as a plain name.
        EXPECT_TRUE(ov::IsPlainNewFileName(ov::PlainFileName(c.given)));
    }
    // Cut to 255 bytes, never inside a character.
    std::string longName(254, 'a');
    // Each added character takes two bytes, so the name is 258 bytes long. A cut at 255 would
    // split the first of them, so the cut moves back to 254.
    longName += "\xc3\xa9\xc3\xa9";
    const std::string cut = ov::PlainFileName(longName);
    EXPECT_EQ(cut, std::string(254, 'a'));
}

TEST_F(TempFolderTest, CreateExclusiveFileMakesAnOwnerOnlyNewFile) {
    std::string error;
    auto folder = ov::PrivateTempFolder(error);
    ASSERT_TRUE(folder) << error;
    std::FILE* f = ov::CreateExclusiveFile(*folder, "drop.txt", error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_EQ(std::fputs("dropped", f), 1);
    EXPECT_EQ(std::fclose(f), 0);
    // Owner read and write only, which is mode 0600.
    EXPECT_EQ(TempModeOf(ov::JoinPath(*folder, "drop.txt")), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ov::ReadFileBytes(ov::JoinPath(*folder, "drop.txt"), error), "dropped");
}

// An existing name, a link at the name (to a file or to nowhere) and a name that is not plain all
// fail, and what stood there is left as it was.
TEST_F(TempFolderTest, CreateExclusiveFileRefusesWhatStandsThereAndNamesThatAreNotPlain) {
    std::string error;
    auto folder = ov::PrivateTempFolder(error);
    ASSERT_TRUE(folder) << error;
    // Lies outside the private folder, so a write that followed the link would show as changed
    // content here.
    const std::string target = ov::JoinPath(m_dir, "target");
    ASSERT_TRUE(ov::WriteFileBytes(target, "kept", error)) << error;
    ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(*folder, "existing"), "old", error)) << error;
    fs::create_symlink(target, ov::JoinPath(*folder, "link"));
    // A plain creating open would follow this link and make the file it names. Refusing it shows
    // that the link itself counts as an existing entry.
    fs::create_symlink(ov::JoinPath(m_dir, "nowhere"), ov::JoinPath(*folder, "dangling"));
    // The folder exists so that "sub/x" fails for its name and not for a missing parent.
    fs::create_directory(ov::JoinPath(*folder, "sub"));
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"existing", "File exists"}, {"link", "File exists"},         {"dangling", "File exists"},
        {"sub/x", "not a plain"},    {"../escape", "not a plain"},    {".hidden", "not a plain"},
        {"-n", "not a plain"},       {"a\nb", "not a plain"},         {"", "not a plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that the reason left by the case before cannot satisfy the check.
        error.clear();
        std::FILE* f = ov::CreateExclusiveFile(*folder, c.name, error);
        EXPECT_EQ(f, nullptr);
        if (f) std::fclose(f);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(ov::ReadFileBytes(target, error), "kept");
    EXPECT_EQ(ov::ReadFileBytes(ov::JoinPath(*folder, "existing"), error), "old");
    EXPECT_FALSE(ov::PathExists(ov::JoinPath(m_dir, "nowhere")));
    EXPECT_FALSE(ov::PathExists(ov::JoinPath(*folder, "sub/x")));
    EXPECT_FALSE(ov::PathExists(ov::JoinPath(m_dir, "escape")));
}

// The folder goes with what it holds; a link inside goes, what it names stays.
TEST_F(TempFolderTest, RemovingTheFolderTakesWhatItHoldsAndLeavesWhatLinksName) {
    std::string error;
    auto folder = ov::PrivateTempFolder(error);
    ASSERT_TRUE(folder) << error;
    // Reached only through the link inside the private folder; a removal that followed links would
    // delete the file in it.
    const std::string target = ov::JoinPath(m_dir, "outside");
    fs::create_directory(target);
    ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(target, "kept.txt"), "kept", error)) << error;
    ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(*folder, "mail.eml"), "x", error)) << error;
    fs::create_directory(ov::JoinPath(*folder, "sub"));
    fs::create_symlink(target, ov::JoinPath(*folder, "sub/link"));
    EXPECT_TRUE(ov::RemovePrivateTempFolder(error)) << error;
    EXPECT_FALSE(ov::PathExists(*folder));
    EXPECT_EQ(ov::ReadFileBytes(ov::JoinPath(target, "kept.txt"), error), "kept");
    // Nothing to remove is no failure; the folder is made again when asked for.
    EXPECT_TRUE(ov::RemovePrivateTempFolder(error)) << error;
    EXPECT_EQ(ov::PrivateTempFolder(error), *folder);
}

// The number of a process that has ended.
pid_t GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Folders of ended processes go, in the runtime folder and in the cache folder; this process's,
// a running process's, names that are no process's, links and files stay.
TEST_F(TempFolderTest, AStartClearsTheFoldersOfProcessesThatAreGone) {
    const std::string cache = ov::JoinPath(m_dir, "cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const std::string cacheParent = ov::JoinPath(cache, "orvane");
    fs::create_directories(cacheParent);
    std::string error;
    // Made first, so that the clearing has this process's own folder to spare.
    ASSERT_TRUE(ov::PrivateTempFolder(error)) << error;
    // Two numbers let each place hold one folder that must go and one entry of another kind that
    // must stay, all named after ended processes.
    const std::string gone = std::to_string(GonePid()), goneToo = std::to_string(GonePid());
    const std::string elsewhere = ov::JoinPath(m_dir, "elsewhere");
    fs::create_directory(elsewhere);
    struct Entry {
        std::string path;
        enum { Folder, File, Link } kind;
        bool stays;
    };
    // Each entry that stays differs from a stale folder in one respect: the parent process still
    // runs, "x" breaks the number, "other-" is the wrong prefix, and the link and the file have a
    // right name but are no folders.
    const std::vector<Entry> entries = {
        {ov::JoinPath(m_runtime, "orvane-temp-" + gone), Entry::Folder, false},
        {ov::JoinPath(cacheParent, "temp-" + goneToo), Entry::Folder, false},
        {ov::JoinPath(m_runtime, "orvane-temp-" + std::to_string(getppid())), Entry::Folder, true},  // running
        {ov::JoinPath(m_runtime, "orvane-temp-x" + gone), Entry::Folder, true},
        {ov::JoinPath(m_runtime, "other-" + gone), Entry::Folder, true},
        {ov::JoinPath(m_runtime, "orvane-temp-" + goneToo), Entry::Link, true},
        {ov::JoinPath(cacheParent, "temp-" + gone), Entry::File, true},
    };
    for (const Entry& e : entries) {
        if (e.kind == Entry::Folder) {
            fs::create_directory(e.path);
            // With a file inside, a stale folder cannot be removed as an empty one; its content
            // has to go too.
            ASSERT_TRUE(ov::WriteFileBytes(ov::JoinPath(e.path, "left.txt"), "x", error)) << error;
        } else if (e.kind == Entry::File) {
            ASSERT_TRUE(ov::WriteFileBytes(e.path, "x", error)) << error;
        } else {
            fs::create_directory_symlink(elsewhere, e.path);
        }
    }
    // The count covers the folders removed, here the first two entries.
    EXPECT_EQ(ov::ClearStaleTempFolders(), 2);
    // The link itself is looked up, not its target, so a removed link would be noticed even though
    // the folder it names still exists.
    for (const Entry& e : entries) EXPECT_EQ(fs::symlink_status(e.path).type() != fs::file_type::not_found, e.stays) << e.path;
    EXPECT_TRUE(ov::PathExists(m_expected));
    EXPECT_TRUE(ov::PathExists(elsewhere));
}

}  // namespace

namespace {

// An anonymous file is in the private folder, for its owner only, and leaves no name behind.
TEST_F(TempFolderTest, AnAnonymousFileHasNoNameAndGoesWithItsDescriptor) {
    std::string error;
    // A bare descriptor that the test owns and closes at the end.
    const int fd = ov::CreateAnonymousFile(error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(write(fd, "spooled", 7), 7);
    struct stat st{};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No links means that no folder entry names the file, so its space is freed once the last
    // descriptor closes.
    EXPECT_EQ(st.st_nlink, 0u);
    char back[8] = {};
    // Reads from offset 0 explicitly, since the write left the file position at 7. The eighth byte
    // of the buffer stays zero and ends the string.
    EXPECT_EQ(pread(fd, back, 7, 0), 7);
    EXPECT_STREQ(back, "spooled");
    close(fd);
    EXPECT_TRUE(fs::is_empty(m_expected));
}

}  // namespace
