// The start-up's hand-over to the upgrade wizard, in the test's program folder: the wizard of the
// tests records its arguments beside itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/tests/client_fixture.h"
#include "client/upgrade_check.h"
#include "common/object_base.h"
#include "platform/core/file.h"
#include "platform/core/tests/file_wait.h"

namespace client::test {
namespace {

namespace fs = std::filesystem;

// Every helper works on names relative to m_program through In, so a test can lay out files before
// StartLoggedOn and read what the start made of them afterwards.
class UpgradeCheck : public ClientTest {
protected:
    std::string In(const std::string& name) const { return ov::JoinPath(m_program, name); }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before chmod. The mode is set by a separate chmod because a newly created file loses the
    // umask's bits and an existing one keeps its old mode; 0775 would otherwise often end up as
    // 0755.
    void Write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        std::ofstream(In(name), std::ios::binary | std::ios::trunc) << text;
        chmod(In(name).c_str(), mode);
    }
    // A wizard that writes its path and arguments, one a line, to "args.txt" (tag tells copies apart).
    void Wizard(const std::string& name, const std::string& tag, mode_t mode = 0755) const {
        // The arguments go to a ".part" file that mv then renames, so "args.txt" appears complete
        // or not at all and a reader that waits for its existence cannot see half of it. The tag
        // becomes a comment line of the script: tag "new" gives "# new", which Read finds in
        // whichever file the script ended up.
        Write(name, "#!/bin/sh\n# " + tag + "\nprintf '%s\\n' \"$0\" \"$@\" > \"" + In("args.txt") + ".part\"\nmv \"" +
                        In("args.txt") + ".part\" \"" + In("args.txt") + "\"\n",
              mode);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(In(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The recorded arguments, once the wizard wrote them (empty when it never ran).
    std::vector<std::string> Arguments(bool expectRun) const {
        // The wizard runs as a separate process that the client does not wait for, so its file can
        // appear after StartLoggedOn has returned. Without expectRun the folder is read at once,
        // and a missing file gives an empty list.
        if (expectRun) ov::test::WaitInFolder(m_program, [&] { return fs::exists(In("args.txt")); });
        std::vector<std::string> lines;
        std::ifstream in(In("args.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // A missing name is no error for fs::remove, and a symbolic link is removed itself, not its
    // target; that is why "elsewhere" has its own entry.
    void Clear() const {
        for (const char* name : {"upgwiz.ucf", "orvnupg", "orvnupg1", "orvnupg2", "args.txt", "elsewhere"})
            fs::remove(In(name));
    }
};

// Each row lays out the folder, runs one start and compares its result, the boxes shown, the
// wizard's recorded arguments and the files left behind.
TEST_F(UpgradeCheck, TheFilesOfTheProgramFolderAsATable) {
    // OVIsTrustedProgramFile refuses everything in a folder that group or others can write to, so
    // the rows that expect a wizard to be accepted must not depend on the umask.
    chmod(m_program.c_str(), 0755);
    // The client runs inside the test process, so the id handed to the wizard after "/p" is the
    // test's own.
    const std::string pid = std::to_string(long(getpid()));
    const uint16_t waiting = kMsgUpgradeWaiting, refused = kMsgUpgradeNotStarted;
    struct Case {
        const char* what;
        std::function<void()> files;
        CStringArray more;  // further command-line tokens
        int started;        // InitInstance's result: 1 goes on, 0 ended
        // The message ids in the order their boxes appear; the number of them also sets how many
        // boxes are answered.
        std::vector<uint16_t> boxes;
        bool wizardRuns;
        std::function<void()> check;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"a delivered wizard becomes the working copy; no upgrade waits",
         [&] { Wizard("orvnupg2", "new"); }, {}, 1, {}, false,
         [&] {
             // The delivered file is renamed, not copied, so its old name must be gone.
             EXPECT_FALSE(fs::exists(In("orvnupg2")));
             EXPECT_NE(Read("orvnupg1").find("# new"), std::string::npos);
         }},
        {"a delivered wizard replaces the old working copy",
         [&] {
             Wizard("orvnupg1", "old");
             Wizard("orvnupg2", "new");
         },
         {}, 1, {}, false, [&] { EXPECT_NE(Read("orvnupg1").find("# new"), std::string::npos); }},
        {"an empty upgrade file is removed and the start goes on", [&] { Write("upgwiz.ucf", ""); }, {}, 1, {}, false,
         [&] { EXPECT_FALSE(fs::exists(In("upgwiz.ucf"))); }},
        {"a waiting upgrade starts the working copy and ends the start",
         [&] {
             // One byte is enough: any size but zero counts as a waiting upgrade.
             Write("upgwiz.ucf", "x");
             Wizard("orvnupg1", "working");
         },
         {}, 0, {waiting}, true, nothing},
        {"without a working copy the installed wizard is copied first",
         [&] {
             // With no "orvnupg1" present, LaunchUpgradeWizard copies "orvnupg" to that name and
             // starts the copy, so the recorded path is the working copy's here too.
             Write("upgwiz.ucf", "x");
             Wizard("orvnupg", "installed");
         },
         {}, 0, {waiting}, true, [&] { EXPECT_NE(Read("orvnupg1").find("# installed"), std::string::npos); }},
        {"without any wizard both messages show", [&] { Write("upgwiz.ucf", "x"); }, {}, 0, {waiting, refused}, false,
         nothing},
        {"/BC skips every step",
         [&] {
             Write("upgwiz.ucf", "x");
             Wizard("orvnupg2", "new");
         },
         {"/BC", "t1", "t2", "t3", "t4", "t5"}, 1, {}, false,
         [&] {
             // Both files are still there because CheckUpgrade returns before it looks at the
             // folder.
             EXPECT_TRUE(fs::exists(In("orvnupg2")));
             EXPECT_TRUE(fs::exists(In("upgwiz.ucf")));
         }},
        // Files that someone else than the folder's owner may have put there.
        {"a delivered wizard that is a symbolic link is not moved",
         [&] {
             // The link's target is a regular file with mode 0755, so the link itself is what
             // causes the refusal.
             Wizard("elsewhere", "planted");
             fs::create_symlink(In("elsewhere"), In("orvnupg2"));
         },
         {}, 0, {refused}, false,
         [&] {
             EXPECT_TRUE(fs::is_symlink(In("orvnupg2")));
             EXPECT_FALSE(fs::exists(In("orvnupg1")));
         }},
        {"a group-writable delivered wizard is not moved", [&] { Wizard("orvnupg2", "planted", 0775); }, {}, 0,
         {refused}, false, [&] { EXPECT_FALSE(fs::exists(In("orvnupg1"))); }},
        {"a group-writable working copy is not started",
         [&] {
             // The waiting message is shown before the launch is tried, so a refused working copy
             // gives both boxes.
             Write("upgwiz.ucf", "x");
             Wizard("orvnupg1", "planted", 0775);
         },
         {}, 0, {waiting, refused}, false, nothing},
        {"a working copy that is a symbolic link is not started",
         [&] {
             Write("upgwiz.ucf", "x");
             Wizard("elsewhere", "planted");
             fs::create_symlink(In("elsewhere"), In("orvnupg1"));
         },
         {}, 0, {waiting, refused}, false, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one program folder; a working copy or "args.txt" left from the row before
        // would change the next result.
        Clear();
        c.files();
        env.prompt.boxes.clear();
        AnswerBoxes(int(c.boxes.size()));
        EXPECT_EQ(StartLoggedOn(c.more), c.started);
        // The messages' texts while the client's pack is loaded.
        std::vector<std::string> expected;
        for (uint16_t id : c.boxes) expected.push_back(OVFormatMessage(id, {}, 8));
        Stop();
        EXPECT_EQ(Boxes(), expected);
        const std::vector<std::string> args = Arguments(c.wizardRuns);
        // The script's "$0" comes first, then its arguments, so the list has three entries: the
        // working copy's path, "/p" and the process id.
        if (c.wizardRuns)
            EXPECT_EQ(args, (std::vector<std::string>{In("orvnupg1"), "/p", pid}));
        else
            EXPECT_TRUE(args.empty());
        c.check();
    }
}

// Only root can give the wizard to another user.
TEST_F(UpgradeCheck, AWizardOfAnotherOwnerIsNotStarted) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to change a file's owner";
    chmod(m_program.c_str(), 0755);
    Write("upgwiz.ucf", "x");
    Wizard("orvnupg1", "planted");
    // The folder keeps its owner and the file keeps mode 0755, so the differing owner is the one
    // condition that fails.
    ASSERT_EQ(chown(In("orvnupg1").c_str(), 65534, 65534), 0);
    AnswerBoxes(2);
    EXPECT_EQ(StartLoggedOn(), 0);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(kMsgUpgradeWaiting, {}, 8),
                                                 OVFormatMessage(kMsgUpgradeNotStarted, {}, 8)}));
    EXPECT_TRUE(Arguments(false).empty());
}

}  // namespace
}  // namespace client::test
