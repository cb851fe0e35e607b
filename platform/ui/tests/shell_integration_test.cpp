/*
 * Checks how a file type is registered with a freedesktop desktop, through a MIME package and a
 * desktop entry under the user's data folder. The fixture moves HOME to a folder of the test, so
 * the real writer can run there. registerFileType refuses an unfit type before it writes, leaves
 * files that already match alone, and lists in written() what the latest call wrote. execLine and
 * desktopEntry build the text without touching a file, so quoting is also checked on its own.
 */
#include "platform/ui/shell_integration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/file.h"
#include "platform/core/tests/saved_env.h"
#include "platform/core/tests/test_folder.h"
#include "platform/ui/testing/env.h"

namespace ovui::test {
namespace {

// HOME points into the test's own folder and XDG_DATA_HOME is unset, both put back after.
class ShellHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = ov::JoinPath(ov::test::FreshTestFolder(), "home");
        ASSERT_TRUE(ov::MakeFolders(m_home, m_error)) << m_error;
        setenv("HOME", m_home.c_str(), 1);
        // Where it is set, XDG_DATA_HOME takes the place of ~/.local/share, and the paths expected
        // below would not come out.
        unsetenv("XDG_DATA_HOME");
    }
    // Built with the fixture and so before SetUp runs, while both variables still have their
    // outside values.
    ov::test::SavedEnvironment m_saved{"HOME", "XDG_DATA_HOME"};
    std::string m_home, m_error;
};

// A valid type whose command needs all the care: a space in the program's path, and a space and a
// percent sign in the last argument. Program and icon are absolute paths, as registration demands.
FileType ProposalType(const std::string& home) {
    return {"ovp", "application/x-orvane-proposal", "Orvane proposal", ov::JoinPath(home, "icons/proposal.png"),
            {ov::JoinPath(home, "Orvane Suite/bin/orvane"), "--open", "50% off"}};
}

TEST_F(ShellHomeTest, WritesTheTwoFilesUnderTheHomeOnceWithTheCommandQuoted) {
    DesktopShellIntegration shell;
    const FileType type = ProposalType(m_home);
    ASSERT_TRUE(shell.registerFileType(type, m_error)) << m_error;
    const std::string mime = ov::JoinPath(m_home, ".local/share/mime/packages/orvane-ovp.xml");
    const std::string entry = ov::JoinPath(m_home, ".local/share/applications/orvane-ovp.desktop");
    EXPECT_EQ(shell.written(), (std::vector<std::string>{mime, entry}));
    EXPECT_EQ(ov::ReadFileBytes(mime, m_error),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-orvane-proposal\">\n"
              "    <comment>Orvane proposal</comment>\n"
              "    <glob pattern=\"*.ovp\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // Quotes go only round the parts with a space, so --open stays bare. The percent sign is
    // doubled because a single one begins a field code, like the closing %f where the desktop puts
    // the file to open.
    EXPECT_EQ(ov::ReadFileBytes(entry, m_error),
              "[Desktop Entry]\nType=Application\nName=Orvane proposal\n"
              "Exec=\"" + m_home + "/Orvane Suite/bin/orvane\" --open \"50%% off\" %f\n"
              "Icon=" + m_home + "/icons/proposal.png\n"
              "MimeType=application/x-orvane-proposal;\nNoDisplay=true\nTerminal=false\n");

    // The second time nothing is written: the files stay the very ones.
    struct stat before{}, after{};
    ASSERT_EQ(stat(entry.c_str(), &before), 0);
    ASSERT_TRUE(shell.registerFileType(type, m_error)) << m_error;
    EXPECT_TRUE(shell.written().empty());
    ASSERT_EQ(stat(entry.c_str(), &after), 0);
    // A file replaced by a new one would normally show another inode; a rewrite in place would
    // keep it, which the empty written() above rules out.
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A changed name rewrites the files that differ.
    FileType renamed = type;
    // The display name stands in both files, as the comment of the MIME type and as Name in the
    // entry, so both are written again.
    renamed.displayName = "Orvane quote";
    ASSERT_TRUE(shell.registerFileType(renamed, m_error)) << m_error;
    EXPECT_EQ(shell.written(), (std::vector<std::string>{mime, entry}));
}

// Each argument stays one argument of the desktop's command, whatever it holds.
TEST(ShellIntegration, TheOpenCommandIsAnArgumentVectorNeverAShellLine) {
    struct Case {
        std::vector<std::string> argv;
        const char* exec;
    };
    // Spaces and shell characters bring quotes, and inside them a dollar sign, backtick, quote or
    // backslash gets a backslash in front. A percent sign is doubled but needs no quotes: 100%
    // becomes 100%%. An empty argument is kept as "", or the ones after it would move up.
    const Case cases[] = {
        {{"/opt/orvane/orvane"}, "/opt/orvane/orvane %f"},
        {{"/opt/my app/orvane", "-x"}, "\"/opt/my app/orvane\" -x %f"},
        {{"/o", "a;rm -rf ~", "$HOME", "`id`"}, "/o \"a;rm -rf ~\" \"\\$HOME\" \"\\`id\\`\" %f"},
        {{"/o", "say \"hi\"", "back\\slash", "100%"}, "/o \"say \\\"hi\\\"\" \"back\\\\slash\" 100%% %f"},
        {{"/o", ""}, "/o \"\" %f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(DesktopShellIntegration::execLine(c.argv), c.exec);
    }
    // In the file the line's backslashes are doubled once more, as the format's strings are.
    FileType type{"ovp", "application/x-orvane-proposal", "P", "", {"/o", "back\\slash"}};
    // One backslash in the argument becomes two by the quoting and four in the file; the literal's
    // eight are those four as C++ writes them.
    EXPECT_NE(DesktopShellIntegration::desktopEntry(type).find("Exec=/o \"back\\\\\\\\slash\" %f\n"),
              std::string::npos)
        << DesktopShellIntegration::desktopEntry(type);
}

TEST_F(ShellHomeTest, ATypeThatCannotBeWrittenAsGivenIsRefusedAndNothingWritten) {
    struct Case {
        const char* what;
        std::function<void(FileType&)> change;
    };
    // Each case spoils one thing in an otherwise valid type. A line break matters because both
    // files hold text by lines: in the entry, "x\nExec=..." would start a second Exec line and
    // "P\n[Desktop Entry]" a new group.
    const Case cases[] = {
        {"a relative program", [](FileType& t) { t.openArgv = {"orvane"}; }},
        {"no program", [](FileType& t) { t.openArgv.clear(); }},
        {"a line break in an argument", [](FileType& t) { t.openArgv.push_back("x\nExec=/bin/evil"); }},
        {"a line break in the name", [](FileType& t) { t.displayName = "P\n[Desktop Entry]"; }},
        {"an extension with a slash", [](FileType& t) { t.extension = "../x"; }},
        {"a MIME type with a quote", [](FileType& t) { t.mimeType = "application/x\"y"; }},
        {"a relative icon", [](FileType& t) { t.iconPath = "icon.png"; }},
    };
    DesktopShellIntegration shell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileType type = ProposalType(m_home);
        c.change(type);
        EXPECT_FALSE(shell.registerFileType(type, m_error));
        EXPECT_TRUE(shell.written().empty());
    }
    // The home is new for this test, so even an empty .local would show that a refused call had
    // begun to make folders.
    EXPECT_FALSE(ov::PathExists(ov::JoinPath(m_home, ".local")));
}

// The test environment records registrations instead of writing them.
TEST(ShellIntegration, TestsGetTheRecordingFake) {
    Env env;
    std::string error;
    FileType type{"ovp", "application/x-orvane-proposal", "P", "", {"/o"}};
    // The call goes through the global instance, and env.shell shows what arrived there.
    EXPECT_TRUE(ShellIntegration::instance().registerFileType(type, error));
    ASSERT_EQ(env.shell.registered.size(), 1u);
    EXPECT_EQ(env.shell.registered[0].extension, "ovp");
}

}  // namespace
}  // namespace ovui::test
