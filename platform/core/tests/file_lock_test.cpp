#include "platform/core/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/file.h"
#include "platform/core/tests/saved_env.h"
#include "platform/core/tests/test_folder.h"

namespace {

namespace fs = std::filesystem;

// The variables that choose the lock folder, put back as they were after each test.
class LockFolderTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = ov::test::FreshTestFolder(); }

    // A folder of the test's with the mode given.
    std::string Folder(const std::string& name, fs::perms mode) const {
        const std::string path = ov::JoinPath(m_dir, name);
        fs::create_directories(path);
        fs::permissions(path, mode);
        return path;
    }
    // A folder that belongs to another user: made and given away when the test may, else the
    // root folder (root's).
    std::string ForeignFolder() const {
        if (geteuid() != 0) return "/";
        const std::string path = Folder("foreign", fs::perms::owner_all);
        EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
        return path;
    }

    std::string m_dir;
    ov::test::SavedEnvironment m_saved{"ORVANE_LOCK_DIR", "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"};
};

fs::perms ModeOf(const std::string& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

// The folder comes from ORVANE_LOCK_DIR; it is used only when it is a real folder of the user's
// own that nobody else may enter, and is never changed to be so.
TEST_F(LockFolderTest, TheNamedFolderMustBeTheUsersOwnAndClosed) {
    const std::string own = Folder("own", fs::perms::owner_all);
    const std::string open = Folder("open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
    const std::string link = ov::JoinPath(m_dir, "link");
    fs::create_directory_symlink(own, link);
    const std::string file = ov::JoinPath(m_dir, "file");
    std::string error;
    ASSERT_TRUE(ov::WriteFileBytes(file, "", error)) << error;
    struct Case {
        const char* what;
        std::string folder;
        const char* error;  // a part of the refusal; empty: the folder is used
    };
    const Case cases[] = {
        {"missing, made closed", ov::JoinPath(m_dir, "new"), ""},
        {"the user's own, closed", own, ""},
        {"open to others", open, "open to other users"},
        {"a link to a good folder", link, "not a folder"},
        {"a file", file, "not a folder"},
        {"under a missing folder", ov::JoinPath(m_dir, "missing/locks"), "cannot make"},
        {"another user's", ForeignFolder(), "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("ORVANE_LOCK_DIR", c.folder.c_str(), 1);
        const fs::perms before = fs::exists(fs::symlink_status(c.folder)) ? ModeOf(c.folder) : fs::perms::none;
        error.clear();
        auto folder = ov::PrivateLockFolder(error);
        if (*c.error) {
            EXPECT_FALSE(folder);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(c.folder), std::string::npos) << error;
            if (before != fs::perms::none) {
                EXPECT_EQ(ModeOf(c.folder), before) << "the folder was changed";
            }
            continue;
        }
        ASSERT_TRUE(folder) << error;
        EXPECT_EQ(*folder, c.folder);
        EXPECT_EQ(ModeOf(c.folder), fs::perms::owner_all);
    }
}

// Without ORVANE_LOCK_DIR: "orvane-locks" in the user's runtime folder, else "orvane/locks" in the
// user's state folder, made with its parents, never a name in a folder other users can write.
TEST_F(LockFolderTest, WithoutANamedFolderTheUsersOwnFoldersServe) {
    unsetenv("ORVANE_LOCK_DIR");
    const std::string runtime = Folder("run", fs::perms::owner_all);
    const std::string home = Folder("home", fs::perms::owner_all);
    struct Case {
        const char* what;
        std::optional<std::string> runtime, state;
        std::string folder;
    };
    const Case cases[] = {
        {"the runtime folder", runtime, std::nullopt, ov::JoinPath(runtime, "orvane-locks")},
        {"another user's runtime folder", ForeignFolder(), ov::JoinPath(m_dir, "state"),
         ov::JoinPath(m_dir, "state/orvane/locks")},
        {"the state folder", std::nullopt, ov::JoinPath(m_dir, "state2"), ov::JoinPath(m_dir, "state2/orvane/locks")},
        {"a relative state folder", std::nullopt, std::string("state3"), ov::JoinPath(home, ".local/state/orvane/locks")},
        {"the home folder", std::nullopt, std::nullopt, ov::JoinPath(home, ".local/state/orvane/locks")},
    };
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto put = [](const char* name, const std::optional<std::string>& value) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        };
        put("XDG_RUNTIME_DIR", c.runtime);
        put("XDG_STATE_HOME", c.state);
        std::string error;
        auto folder = ov::PrivateLockFolder(error);
        ASSERT_TRUE(folder) << error;
        EXPECT_EQ(*folder, c.folder);
        EXPECT_EQ(ModeOf(c.folder), fs::perms::owner_all);
    }
}

}  // namespace
