/*
 * Checks on real files how private files are made, appended to and replaced, how secrets and whole
 * files are read, and how names, locks and links are looked up. Most tests walk a table of cases:
 * each round puts the name back to a known state, makes one call, then compares the result, the
 * error text and what is left on disk. The fixture gives its tests one working folder, emptied
 * before each of them. Two tests change state of the whole process, the descriptor limit and
 * TMPDIR, and put it back themselves.
 */
#include "platform/core/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/file_lock.h"
#include "platform/core/tests/fifo.h"

namespace {

namespace fs = std::filesystem;

// Gives the whole content as bytes. A file that cannot be opened reads as an empty string, so a
// missing file and an empty one look alike here.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder is emptied before a test, not after it, so the last test's files stay on disk to be
// looked at. Its path is absolute, since it is built from the current folder.
class PrivateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::current_path() / "private_file";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    fs::path m_dir;
};

// The table covers what may already be at the name; the result must be the same each time: a
// regular file holding just the new text, with mode 0600.
TEST_F(PrivateFileTest, CreatesANewFileOnlyTheOwnerMayUse) {
    struct Case { const char* what; bool earlierFile; bool link; };
    const Case cases[] = {
        {"no file yet", false, false},
        {"an earlier file is replaced, not appended to", true, false},
        {"a link at the name is replaced; its target stays as it was", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = m_dir / "trace.txt";
        const fs::path target = m_dir / "target.txt";
        // Removes a link itself and not what it points to.
        fs::remove(path);
        // Written anew each round, so that a change to the target shows up in the case that caused
        // it. The temporary stream closes at the end of the statement, which puts the text on disk
        // before the call under test.
        std::ofstream(target) << "target";
        if (c.earlierFile) {
            std::ofstream(path) << "old text";
            // With mode 0777 on the old file, a creation that merely truncated it would keep that
            // mode and fail the 0600 check below.
            fs::permissions(path, fs::perms::all);
        }
        if (c.link) fs::create_symlink(target, path);

        std::string error;
        std::FILE* f = ov::CreatePrivateFile(path.string(), error);
        ASSERT_NE(f, nullptr) << error;
        std::fputs("new", f);
        // Closing flushes the text; without it the read below could find the file still empty.
        std::fclose(f);

        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(Read(path), "new");
        EXPECT_EQ(Read(target), "target");
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// The folder is empty, so a plain remove of the name would succeed on it; that it is still there
// shows that the call did not clear the way like that.
TEST_F(PrivateFileTest, AFolderAtTheNameIsNotReplaced) {
    fs::create_directories(m_dir / "busy");
    std::string error;
    EXPECT_EQ(ov::CreatePrivateFile((m_dir / "busy").string(), error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(m_dir / "busy"));
}

// The replacement is made to fail by taking away the process's descriptors, which also works for
// root, where folder permissions would not stop the write.
TEST_F(PrivateFileTest, ReplacingAFileWritesItWholeOrNotAtAll) {
    struct Case { const char* what; bool earlier; bool blocked; bool ok; const char* after; };
    const Case cases[] = {
        {"a new file", false, false, true, "new"},
        {"an earlier file replaced", true, false, true, "new"},
        {"the new file cannot be made: the old one stays", true, true, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = m_dir / "prefs.pre";
        fs::remove_all(path);
        if (c.earlier) std::ofstream(path) << "old";
        // No descriptor to be had: the new file cannot be made.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit none = saved;
        // Only the soft limit goes to 0. The hard limit stays, so the process may raise the soft
        // one again without privileges; descriptors already open keep working.
        none.rlim_cur = 0;
        if (c.blocked) {
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
        }
        std::string error;
        const bool ok = ov::ReplaceFileDurably(path.string(), "new", error);
        // Must come before the checks: reading the file and listing the folder need descriptors
        // themselves.
        if (c.blocked) setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(ok, c.ok) << error;
        // In the blocked case this is "old", so the earlier file was neither truncated nor removed
        // before the failure.
        EXPECT_EQ(Read(path), c.after);
        // Only the file itself is there: nothing of the save is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
        if (c.ok) {
            // Holds for the replaced file too: its mode is set to 0600 whatever the earlier file
            // had.
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    EXPECT_TRUE(ov::PathExists(m_dir.string()));
    // The last case was the blocked one, so this is the old file that survived it.
    EXPECT_TRUE(ov::PathExists((m_dir / "prefs.pre").string()));
    EXPECT_FALSE(ov::PathExists((m_dir / "none").string()));
}

// A file to append to: made new for its owner only, or an earlier regular file of the user's
// own, kept with what it holds; whatever else is at the name is refused and left as it was.
TEST_F(PrivateFileTest, AppendsToTheUsersOwnFileOrMakesANewOne) {
    struct Case {
        const char* what;
        // Puts something at the name before the call; it runs after the name was cleared and the
        // target written.
        std::function<void(const fs::path&)> before;
        bool opens;
        // Null where the name must not be read afterwards: opening the pipe to read would wait for
        // a writer.
        const char* content;  // of the name afterwards, when it is a file
        bool made = false;    // a new file, for its owner only
    };
    const fs::path target = m_dir / "target.txt";
    const Case cases[] = {
        {"no file yet", [](const fs::path&) {}, true, "new", true},
        {"an earlier file keeps its text",
         [](const fs::path& path) { std::ofstream(path) << "old text\n"; }, true, "old text\nnew"},
        {"a link at the name is not followed",
         [&](const fs::path& path) { fs::create_symlink(target, path); }, false, nullptr},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, false, nullptr},
        {"a file with a second name elsewhere",
         [&](const fs::path& path) { fs::create_hard_link(target, path); }, false, "target"},
        {"a pipe, refused without waiting for a reader",
         [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = m_dir / "trace.txt";
        // A case may leave a folder, a link or a pipe here, hence the removal of whatever kind is
        // found. For the hard link only this name goes; the target keeps its own.
        fs::remove_all(path);
        std::ofstream(target) << "target";
        c.before(path);
        // Taken without following links, so the link case compares the link's own type and not its
        // target's.
        const fs::file_status before = fs::symlink_status(path);

        std::string error;
        std::FILE* f = ov::OpenPrivateFileToAppend(path.string(), error);
        EXPECT_EQ(f != nullptr, c.opens) << error;
        if (f) {
            std::fputs("new", f);
            std::fclose(f);
            struct stat st{};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            // The mode is checked just for a file made by the call; an earlier file has whatever
            // mode the test's own stream gave it.
            if (c.made) {
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            }
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(fs::symlink_status(path).type(), before.type()) << "left as it was";
        }
        if (c.content) {
            EXPECT_EQ(Read(path), c.content);
        }
        // For the hard link both names are one file, so text appended through the refused name
        // would show here.
        EXPECT_EQ(Read(target), "target");
    }
}

// A secret is taken when the file's mode gives group and others nothing and the name is not a
// link. Adding read permission for either one is enough for a refusal.
TEST_F(PrivateFileTest, ASecretIsReadOnlyFromTheOwnersOwnFile) {
    const std::string path = (m_dir / "pw").string();
    { std::ofstream(path) << "Pw-1\r\n"; }
    fs::create_symlink(path, m_dir / "link");
    struct Case { fs::perms perms; const char* file; bool ok; };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    for (Case c : {Case{rw, "pw", true}, Case{rw | fs::perms::group_read, "pw", false},
                   Case{rw | fs::perms::others_read, "pw", false}, Case{rw, "link", false}, Case{rw, "none", false}}) {
        // Set on the real file even in the link case, so that the link is refused for being a link
        // and not for its target's mode.
        fs::permissions(path, c.perms);
        // Starts out filled, to show that a refusal empties the text rather than leaving the
        // earlier value in place.
        std::string secret = "old", error;
        EXPECT_EQ(ov::ReadSecretFile((m_dir / c.file).string(), secret, error), c.ok) << c.file;
        // The file holds "Pw-1" with CR and LF, six bytes; the line end is dropped and four
        // remain.
        EXPECT_EQ(secret, c.ok ? "Pw-1" : "") << c.file;
        // Errors may end up in logs or on screen, so the secret must not be quoted in them.
        EXPECT_EQ(error.find("Pw-1"), std::string::npos);
    }
    std::string secret, error;
    EXPECT_FALSE(ov::ReadSecretFile(m_dir.string(), secret, error));  // a folder
}

TEST(UserTempFolderTest, ComesFromTmpdirWhenItNamesAFolder) {
    const char* old = std::getenv("TMPDIR");
    // Copied because the setenv calls below may invalidate the pointer from getenv; afterwards
    // that pointer only tells whether the variable was set.
    const std::string saved = old ? old : "";
    const std::string here = fs::current_path().string();
    struct Case { const char* tmpdir; std::string want; };
    const Case cases[] = {
        {nullptr, "/tmp"},
        {"relative/folder", "/tmp"},                     // only an absolute folder counts
        {"/no/such/folder/anywhere", "/tmp"},
    };
    for (const auto& c : cases) {
        if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1); else unsetenv("TMPDIR");
        EXPECT_EQ(ov::UserTempFolder(), c.want) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    setenv("TMPDIR", (here + "/").c_str(), 1);
    EXPECT_EQ(ov::UserTempFolder(), here);               // without the trailing slash
    // Later tests in the same process see the environment as it was, including a variable that was
    // not set.
    if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST_F(PrivateFileTest, CreationTimeAndLocksHeldByOthers) {
    const std::string path = (m_dir / "held.txt").string();
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(path, "x", error)) << error;
    int64_t created = 0;
    ASSERT_TRUE(ov::FileCreateTime(path, created));
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    // A minute either way allows for a slow run and for coarse file times.
    EXPECT_LE(std::llabs(now - created), 60);
    EXPECT_FALSE(ov::FileCreateTime((m_dir / "missing").string(), created));
    EXPECT_FALSE(ov::IsFileLockedElsewhere(path, error));
    {
        // The lock is held by this same process through another opening of the file, and that
        // already counts as elsewhere. A shared lock is enough to be noticed. Leaving the block
        // destroys the object and releases the lock.
        std::unique_ptr<ov::FileLock> lock = ov::FileLock::Open(path, error);
        ASSERT_TRUE(lock) << error;
        ASSERT_TRUE(lock->TryLock(ov::FileLock::Mode::shared));
        EXPECT_TRUE(ov::IsFileLockedElsewhere(path, error));
    }
    EXPECT_FALSE(ov::IsFileLockedElsewhere(path, error));
    EXPECT_EQ(Read(path), "x");
    // False with an error set means that the question could not be answered, so a caller has to
    // look at the error as well as the result.
    EXPECT_FALSE(ov::IsFileLockedElsewhere((m_dir / "missing").string(), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

// What a reader of whole files takes: a regular file within the size limit. A named pipe or a
// device in a file's place is refused at once, never waited on or read.
TEST_F(PrivateFileTest, WholeFileReadsTakeOnlyRegularFilesWithinTheLimit) {
    const fs::path file = m_dir / "small.ini";
    // Eight bytes, two lines of four: a limit of 8 lets the file through and 7 refuses it.
    std::ofstream(file) << "[A]\nk=v\n";
    const fs::path pipe = m_dir / "pipe.ini";
    ASSERT_TRUE(ov::test::MakeFifo(pipe.string()));
    // The device gets a limit of 2 to the power of 31, so its refusal must come from the kind of
    // file and not from a small limit.
    struct Case { std::string path; uint64_t limit; bool read; const char* error; };
    const Case cases[] = {
        {file.string(), 100, true, ""},
        {file.string(), 8, true, ""},                 // exactly the limit
        {file.string(), 7, false, "too large"},
        {pipe.string(), 100, false, "not a regular file"},
        {"/dev/zero", uint64_t(1) << 31, false, "not a regular file"},
        {m_dir.string(), 100, false, "not a regular file"},
        {(m_dir / "missing").string(), 100, false, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        std::string error;
        const std::optional<std::string> bytes = ov::ReadFileBytes(c.path, error, c.limit);
        EXPECT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*bytes, "[A]\nk=v\n");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        // Read into a buffer by one read of its size: the same answers; a refused file leaves
        // the buffer as it was.
        std::vector<char> buffer = {'x'};
        error.clear();
        EXPECT_EQ(ov::ReadFileWhole(c.path, buffer, error, c.limit), c.read);
        if (c.read) {
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "[A]\nk=v\n");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        if (!c.read) {
            EXPECT_EQ(buffer, std::vector<char>{'x'});
        }
    }
    // A buffer read into again takes the new file's size, longer or shorter; an empty file reads
    // as nothing.
    std::vector<char> buffer;
    // The order matters: the buffer grows to 200000, shrinks to 3, then to nothing, and grows
    // again to 70000, so bytes or a size kept from the round before would show.
    for (size_t size : {size_t{200000}, size_t{3}, size_t{0}, size_t{70000}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The letters repeat every 26 bytes, so byte 27 is 'b'; a piece that is missing, or
        // shifted by other than a multiple of 26, changes the text.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        std::ofstream(m_dir / "sized", std::ios::binary | std::ios::trunc) << bytes;
        std::string error;
        ASSERT_TRUE(ov::ReadFileWhole((m_dir / "sized").string(), buffer, error)) << error;
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
    }
}

TEST(FindInFolderNoCaseTest, FindsANameWithoutRegardToCaseExactFirst) {
    const std::string folder = ov::JoinPath(::testing::TempDir(), "find_no_case");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Needs a file system that tells case apart, since two of the names differ in case only.
    for (const char* name : {"tn.cfg", "Ace.cfg", "ACE.CFG", "other.txt"}) std::ofstream(ov::JoinPath(folder, name)) << name;
    struct Case { const char* name; const char* found; };
    // "ace.cfg" has no exact match but fits two files; "ACE.CFG" wins because 'C' sorts before
    // 'c'. A name with a folder part finds nothing, even though the file it leads to from the
    // folder could exist.
    const Case cases[] = {
        {"TN.CFG", "tn.cfg"},   {"tn.cfg", "tn.cfg"}, {"ACE.CFG", "ACE.CFG"},
        {"ace.cfg", "ACE.CFG"},  // the first in name order
        {"missing.cfg", nullptr}, {"../tn.cfg", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ov::FindInFolderNoCase(folder, c.name), c.found ? ov::JoinPath(folder, c.found) : std::string()) << c.name;
    std::filesystem::remove_all(folder);
}

// Links are resolved on every existing component, so a path that names a folder's link to
// elsewhere is elsewhere; what does not exist yet is normalised as written.
TEST_F(PrivateFileTest, ResolvedPathsFollowTheLinksThatExist) {
    const fs::path inside = m_dir / "inside", outside = m_dir / "outside";
    fs::create_directories(inside / "sub");
    fs::create_directories(outside);
    fs::create_symlink(outside, inside / "away");
    // The target is never created: a link that leads to a missing file must still be followed to
    // where a write would land.
    fs::create_symlink(outside / "target.txt", inside / "planted.txt");
    // A link to itself has no end; the result is an empty path, which counts as outside.
    fs::create_symlink(inside / "loop", inside / "loop");
    // The current folder's path comes from the system with its links resolved, so these strings
    // can be compared directly with resolved paths.
    const std::string in = inside.string(), out = outside.string();
    struct Case {
        std::string path;
        std::string resolved;
        bool inside;
    };
    const Case cases[] = {
        {in + "/new.csv", in + "/new.csv", true},
        {in + "/sub/../new.csv", in + "/new.csv", true},
        {in + "/away/new.csv", out + "/new.csv", false},        // a link to a folder outside
        {in + "/away/../inside/x", in + "/x", true},            // ".." taken on the resolved folder
        {in + "/planted.txt", out + "/target.txt", false},      // a link at the name itself
        {in + "/../outside/x", out + "/x", false},
        {in + "/missing/../x", in + "/x", true},
        {in, in, true},
        {in + "/loop/x", "", false},                            // cannot be resolved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ov::ResolvePath(c.path), c.resolved);
        EXPECT_EQ(ov::IsResolvedInsideFolder(c.path, in), c.inside);
        // The textual test sees none of the links.
        if (c.path.find("/..") == std::string::npos) EXPECT_TRUE(ov::IsInsideFolder(c.path, in));
    }
    // The folder itself given through a link.
    fs::create_symlink(inside, m_dir / "via");
    // Both the path and the folder are resolved before they are compared; otherwise a path under
    // "inside" would not match the folder named "via".
    EXPECT_TRUE(ov::IsResolvedInsideFolder(in + "/new.csv", (m_dir / "via").string()));
    // Here the two texts share the beginning "via", yet "away" leads out of the folder, so the
    // answer is no.
    EXPECT_FALSE(ov::IsResolvedInsideFolder((m_dir / "via" / "away" / "x").string(), (m_dir / "via").string()));
}
