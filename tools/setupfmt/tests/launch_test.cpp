// Programs started by the setup library, and the setupfmt tool as a script runs it: every call a
// process, every wait bounded by a time limit so that a program left blocked fails the test.
#include "tools/setupfmt/setupfmt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/tests/run_program.h"
#include "platform/core/tests/saved_env.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

// The starting values differ from the results the tests expect, -1 for a killed program included,
// so a field the call never set shows up.
struct Captured {
    int result = -1;
    int exitCode = -99;
    std::string text;
    uint32_t size = 0;
};

// Runs one program with a buffer of the given size. The '#' fill holds no zero byte, so the zero
// that ends the text has to come from the call.
Captured Capture(std::vector<const char*> argv, uint32_t size = 256) {
    // The vector has no count; the null pointer marks its end.
    argv.push_back(nullptr);
    Captured c;
    std::vector<char> buffer(size + 1, '#');
    // Goes in as the buffer's capacity and comes back as the length of the text, without its final
    // zero.
    c.size = size;
    c.result = LaunchAndGetOutPut(argv.data(), &c.exitCode, buffer.data(), &c.size);
    if (c.result == 0) c.text.assign(buffer.data());
    return c;
}

TEST(SetupLaunchTest, OutputIsCapturedWithoutItsTrailingWhiteSpace) {
    struct Case { std::vector<const char*> argv; uint32_t size; const char* want; int exitCode; };
    // White space is cut at the end only, so "  lead" keeps its blanks. With size 4, "abcdef"
    // gives "abc", as the fourth byte holds the zero. In the shell cases the word after the script
    // becomes $0, so the arguments under test start at $1. A shell that kills itself has no exit
    // status, and -1 stands for that.
    const Case cases[] = {
        {{"printf", "abcd\n"}, 256, "abcd", 0},               // four letters and a line break
        {{"printf", "ab \t\r\n\v\f"}, 256, "ab", 0},
        {{"printf", "  lead"}, 256, "  lead", 0},
        {{"printf", "abcdef"}, 4, "abc", 0},                  // the first size - 1 bytes
        {{"/bin/sh", "-c", "exit 9"}, 256, "", 9},            // nothing written
        {{"/bin/sh", "-c", "printf 'a b|%s|%s' \"$@\"", "sh", "with blanks", "\"quoted\" 'too'"}, 256,
         "a b|with blanks|\"quoted\" 'too'", 0},              // every argument arrives whole
        {{"/bin/sh", "-c", "printf '%s' \"$1\"", "sh", "$HOME; `true` > x"}, 256, "$HOME; `true` > x", 0},
        {{"/bin/sh", "-c", "kill -9 $$"}, 256, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.back());
        Captured got = Capture(c.argv, c.size);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, c.want);
        EXPECT_EQ(got.size, std::string(c.want).size());
        EXPECT_EQ(got.exitCode, c.exitCode);
    }
}

TEST(SetupLaunchTest, AProgramThatCannotStartGivesTheSystemsError) {
    struct Case { std::vector<const char*> argv; int error; };
    // "/dev/null" exists but is no executable file, hence EACCES and not ENOENT. An empty name and
    // an empty vector both give EINVAL.
    const Case cases[] = {
        {{"/no/such/program"}, ENOENT},
        {{"no-such-program-of-ours"}, ENOENT},  // not in PATH
        {{"/dev/null"}, EACCES},
        {{""}, EINVAL},
        {{}, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
        std::vector<const char*> argv = c.argv;
        // The empty case becomes a vector holding the end mark alone.
        argv.push_back(nullptr);
        EXPECT_EQ(LaunchProcess(argv.data()), c.error);
        EXPECT_EQ(LaunchProc(argv.data()), c.error);
        // A value set beforehand, to show that a failed start leaves the exit code alone.
        int exitCode = 5;
        char buffer[8] = "kept";
        uint32_t size = sizeof buffer;
        EXPECT_EQ(LaunchAndGetOutPut(argv.data(), &exitCode, buffer, &size), c.error);
        EXPECT_EQ(exitCode, 5);
    }
}

TEST(SetupLaunchTest, LaunchWaitsForTheProgram) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string mark = folder + "/done";
    // The mark is written before the exit, so finding it after the call shows that the shell had
    // got that far. The single quotes keep a folder name with blanks in one piece.
    const std::string script = "echo written > '" + mark + "'; exit 6";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    EXPECT_EQ(LaunchProcess(argv), 0);
    EXPECT_TRUE(ov::FileExists(mark));  // it had ended when the call returned
    // Without this the second check would find the first run's mark.
    std::remove(mark.c_str());
    // LaunchProc returns the program's exit code, where LaunchProcess gave 0 for the same script.
    EXPECT_EQ(LaunchProc(argv), 6);
    EXPECT_TRUE(ov::FileExists(mark));
}

// ---- the tool

ov::test::ProgramRun RunTool(std::vector<std::string> args) {
    // The first element of an argument vector is by custom the program's own name.
    args.insert(args.begin(), "setupfmt");
    return ov::test::RunProgram(ov::test::BinDir() + "/setupfmt", args);
}

TEST(SetupToolTest, FormatsMessagesWithTypedArguments) {
    struct Case { std::vector<std::string> args; int exitCode; const char* out; };
    // Exit code 1 means that the library refused the call, 2 that the command line could not be
    // read; both print nothing to the output. 0x7005 is 28677, so ids may be given in either base.
    // 29405 is one past the last string. 4294967296 is 2 to the 32nd and does not fit a 32-bit
    // number.
    const Case cases[] = {
        {{"format", "28677", "t:ORVANE.CFG.in", "t:/opt/a/ORVANE.CFG"}, 0, "Expanding 'ORVANE.CFG.in' into '/opt/a/ORVANE.CFG'\n"},
        {{"format", "0x7005", "n:42", "id:28707"}, 0, "Expanding '42' into 'Cleaning Registry'\n"},
        {{"format", "28680", "t:A", "t:B"}, 0, "Could not copy 'B' into 'A'.\n"},
        {{"format", "28678", "n:0"}, 0, "Installed version: Bad format string\n"},
        {{"format", "28707"}, 0, "Cleaning Registry\n"},
        {{"format", "28677", "t:only one"}, 1, ""},  // an argument short
        {{"format", "29405"}, 1, ""},                // no such string
        {{"format", "28677", "x:1", "t:b"}, 2, ""},  // no argument type
        {{"format", "28677", "n:4294967296", "t:b"}, 2, ""},
        {{"format"}, 2, ""},
        {{"nonsense"}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ov::test::ProgramRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(SetupToolTest, RunsProgramsWithTheirArgumentVectors) {
    struct Case { std::vector<std::string> args; int exitCode; std::string out; };
    // "output" prints the captured text with one line feed and ends with the program's exit code;
    // "launch" lets the program write for itself. A pipe holds far less than 1 MiB, so the writer
    // ends only if reading goes on after the buffer is full. Of the 65536 bytes one is the final
    // zero, which leaves 65535. A program that cannot start gives 127, as in a shell.
    const Case cases[] = {
        {{"output", "--", "printf", "abcd\n"}, 0, "abcd\n"},
        {{"output", "--", "/bin/sh", "-c", "printf '%s' \"$1\"; exit 3", "sh", "a 'b' \"c\""}, 3, "a 'b' \"c\"\n"},
        // A program writing 1 MiB ends; the first bytes a 64 KiB buffer holds are kept.
        {{"output", "--", "/bin/sh", "-c", "head -c 1048576 /dev/zero | tr '\\000' x"}, 0, std::string(65535, 'x') + "\n"},
        {{"launch", "--", "/bin/sh", "-c", "echo through; exit 5"}, 5, "through\n"},
        {{"launch", "--", "/no/such/program"}, 127, ""},
        {{"output", "--", "no-such-program-of-ours"}, 127, ""},
        {{"launch", "/bin/true"}, 2, ""},  // the program follows "--"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ov::test::ProgramRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Sizes are compared first and only 80 characters are shown, so a mismatch in the 64 KiB
        // case stays readable.
        EXPECT_EQ(run.out.size(), c.out.size());
        EXPECT_TRUE(run.out == c.out) << run.out.substr(0, 80);
    }
}

TEST(SetupToolTest, ExpandsTextsAndFilesAndListsItsTables) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string in = folder + "/orvane.desktop.in", out = folder + "/orvane.desktop";
    // The temporary stream closes at the end of the statement, so the template is complete before
    // the tool reads it.
    std::ofstream(in) << "Exec=\"$(TARGETDIR)/BIN/orvane\"\nComment=$(VERSION) $(UNKNOWN)";
    struct Case { std::vector<std::string> args; int exitCode; const char* out; };
    // Each case is a process of its own with empty tables, so it has to name every key it needs.
    // The tool adds the "$(" and ")" to a --key name, but takes an --assoc name as given. An empty
    // key name is a usage error.
    const Case cases[] = {
        {{"expand", "--key", "DIR=a\\b", "--double", "$(DIR)\\bin", "$(DIR)"}, 0, "a\\\\b\\bin\na\\\\b\n"},
        {{"expand", "--key", "A=x$(A)", "$(A)"}, 1, ""},
        {{"expand", "--key", "=x", "y"}, 2, ""},
        {{"keys", "--key", "TARGETDIR=/opt/my orvane", "--key", "V=1", "--assoc", "Sample=db"}, 0,
         "Expansion Keys\n   1. $(TARGETDIR) = /opt/my orvane\n   2. $(V) = 1\nAssocs\n   1. Sample = db\n"},
        {{"keys"}, 0, ""},
        {{"expand-file", in, out, "--key", "TARGETDIR=/opt/my orvane", "--key", "VERSION=0.1.0"}, 0, ""},
        {{"expand-file", folder + "/missing", out}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ov::test::ProgramRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
    }
    // The last case named the same output with a missing template, so this also shows that such a
    // failure leaves the earlier output in place.
    std::ifstream written(out);
    std::ostringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), "Exec=\"/opt/my orvane/BIN/orvane\"\nComment=0.1.0 $(UNKNOWN)");
}

TEST(SetupToolTest, WritesTheUninstallEntry) {
    const std::string folder = ov::test::FreshTestFolder();
    const std::string path = folder + "/registry.reg";
    // An entry already in the file, to check below that the tool keeps it when it writes its own.
    std::ofstream(path) << "[HKEY_CURRENT_USER\\Kept]\n\"Name\"=\"stays\"\n";
    ov::test::SavedEnvironment saved({"ORVANE_REGISTRY"});
    // Has to be set before the tool starts, since a child process gets its environment at that
    // moment.
    setenv("ORVANE_REGISTRY", path.c_str(), 1);
    ov::test::ProgramRun run = RunTool({"uninstall-entry", "/opt/my orvane", "Orvane Sales", "0.1.0"});
    EXPECT_EQ(run.exitCode, 0);
    ov::Registry registry;
    std::string error;
    ASSERT_TRUE(registry.Load(path, error)) << error;
    // The install folder is part of the key's name, so installations in different folders get
    // separate entries.
    const std::string key =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane /opt/my orvane";
    struct Case { const char* name; const char* want; };
    for (const Case& c : {Case{"DisplayName", "Orvane Sales"}, Case{"DisplayVersion", "0.1.0"},
                          Case{"InstallLocation", "/opt/my orvane"}}) {
        std::string value;
        EXPECT_TRUE(registry.GetValue(key, c.name, value)) << c.name;
        EXPECT_EQ(value, c.want);
    }
    std::string kept;
    EXPECT_TRUE(registry.GetValue("HKEY_CURRENT_USER\\Kept", "Name", kept));
    // A relative folder is refused as a usage error.
    EXPECT_EQ(RunTool({"uninstall-entry", "relative/folder", "Orvane Sales", "0.1.0"}).exitCode, 2);
}

}  // namespace
