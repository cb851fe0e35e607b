// The clean-up on small registry files, read back after the run: installations whose marker
// libraries are gone lose their traces, every other installation keeps all of its own.
#include "tools/regsweep/regsweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/tests/run_program.h"
#include "platform/core/tests/saved_env.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"

namespace {

std::string Fixture(const std::string& name) { return ov::test::SourceDir() + "/tools/regsweep/tests/fixtures/" + name; }

// A test's folder with installation folders in it, and the registry file written there from a
// fixture whose @A@, @B@ ... stand for the installations' folders.
class Installations {
public:
    // m_registryPath is built from m_folder, and members are initialised in the order of their
    // declaration, so m_folder has to stay declared first. No registry file exists until a test
    // writes one.
    Installations() : m_folder(ov::test::FreshTestFolder()), m_registryPath(m_folder + "/registry.reg") {}

    // The folder of installation letter, made with its BIN folder; present: with its marker
    // libraries (one is enough; all four are laid down).
    std::string Folder(char letter, bool present, const std::string& name = "") {
        // Without a name, letter 'A' gives the folder "orvane-A". Tests pass a name when one
        // folder's path must begin like another's or hold a blank.
        const std::string folder = m_folder + "/" + (name.empty() ? std::string("orvane-") + letter : name);
        std::filesystem::create_directories(folder + "/BIN");
        // The BIN folder is made in either case, so a broken installation here is one whose
        // libraries are missing, not its directories.
        if (present)
            for (const char* marker : regsweep::kMarkers) ov::test::WriteTestFile(folder + "/BIN/" + marker, "");
        // Fill knows a letter only from here on. A test must call Folder before it fills or writes
        // a text naming that letter, or the token stays in the text as it is.
        m_names.emplace_back(std::string("@") + letter + "@", folder);
        return folder;
    }
    // Text that is already filled passes through unchanged, so callers may fill a text before
    // handing it to Canonical, which fills it again.
    std::string Fill(std::string text) const {
        for (const auto& [token, folder] : m_names) text = ov::ReplaceAll(text, token, folder);
        return text;
    }
    // Writes the registry file and loads it bound to its path.
    void WriteRegistry(const std::string& text) {
        // The text goes to disk as given, not in the registry's own layout, so a later rewrite by
        // the registry shows up when the file is compared byte for byte.
        ov::test::WriteTestFile(m_registryPath, Fill(text));
        std::string error;
        // A failed ASSERT leaves this function, not the test that called it; the test runs on with
        // whatever the registry then holds.
        ASSERT_TRUE(m_registry.Load(m_registryPath, error)) << error;
    }
    // One run of the clean-up with the command line's arguments: its output, its status.
    int Run(const std::vector<std::string>& args, std::string& out, std::vector<std::string>* cleaned = nullptr) {
        regsweep::Options options;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns int.
        EXPECT_TRUE(regsweep::ReadOptions(args, options));
        // Lines are joined just as they arrive, without a separator, so expected outputs have to
        // contain their own line feeds.
        regsweep::CRegSweep sweep(m_registry, options, [&out](const std::string& line) { out += line; });
        std::vector<std::string> names;
        const int status = sweep.Run(names);
        if (cleaned) *cleaned = names;
        return status;
    }
    // Reads the disk and not m_registry, so a comparison also proves that the run saved its
    // changes.
    std::string FileText() const { return ov::test::ReadTestFile(m_registryPath); }
    // The registry file as the registry writes it.
    std::string Canonical(const std::string& text) const {
        // Loading and writing back brings a hand-written expectation into the registry's own
        // layout. A comparison with FileText after a deleting run then fails on content alone, not
        // on spacing or order of writing.
        ov::Registry registry;
        registry.LoadText(Fill(text));
        return registry.Text();
    }
    const std::string& folder() const { return m_folder; }
    const std::string& registryPath() const { return m_registryPath; }
    ov::Registry& registry() { return m_registry; }

private:
    std::string m_folder, m_registryPath;
    std::vector<std::pair<std::string, std::string>> m_names;
    ov::Registry m_registry;
};

// With -n the run still finds the broken installation, lists its traces and reports it in cleaned;
// the deletion is all that is left out.
TEST(RegSweepTest, ListingDeletesNothing) {
    Installations setup;
    setup.Folder('A', false);
    setup.Folder('B', true);
    setup.WriteRegistry(ov::test::ReadTestFile(Fixture("two-installations.reg")));
    const std::string before = setup.FileText();
    std::string out;
    std::vector<std::string> cleaned;
    EXPECT_EQ(setup.Run({"-v", "-n"}, out, &cleaned), 0);
    EXPECT_EQ(out, setup.Fill(ov::test::ReadTestFile(Fixture("two-installations.listing"))));
    EXPECT_EQ(cleaned, std::vector<std::string>{setup.Fill("Orvane @A@")});
    EXPECT_EQ(setup.FileText(), before);  // byte for byte, its comments too
}

TEST(RegSweepTest, TheBrokenInstallationLosesItsTracesAndTheOtherKeepsAll) {
    Installations setup;
    setup.Folder('A', false);
    setup.Folder('B', true);
    setup.WriteRegistry(ov::test::ReadTestFile(Fixture("two-installations.reg")));
    std::string out;
    EXPECT_EQ(setup.Run({"-v"}, out), 0);
    // This is the same listing as with -n: what -v prints must not depend on whether the deletion
    // follows.
    EXPECT_EQ(out, setup.Fill(ov::test::ReadTestFile(Fixture("two-installations.listing"))));
    EXPECT_EQ(setup.FileText(), setup.Canonical(ov::test::ReadTestFile(Fixture("two-installations.after.reg"))));

    // Without -v nothing is printed; nothing is left to clean.
    out.clear();
    // The second run works on the registry already loaded and changed by the first. It must find
    // no broken entry, and must leave the file as the first run wrote it.
    const std::string after = setup.FileText();
    EXPECT_EQ(setup.Run({}, out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(setup.FileText(), after);
}

TEST(RegSweepTest, AnyOneMarkerKeepsTheInstallation) {
    for (const char* marker : regsweep::kMarkers) {
        SCOPED_TRACE(marker);
        // A new set-up for each marker: a library left from the round before would keep the
        // installation by itself and hide a marker that is not looked for.
        Installations setup;
        const std::string folder = setup.Folder('A', false);
        // A was made without markers, so this one file is all that speaks for the installation.
        ov::test::WriteTestFile(folder + "/BIN/" + marker, "");
        setup.Folder('B', true);
        setup.WriteRegistry(ov::test::ReadTestFile(Fixture("two-installations.reg")));
        const std::string before = setup.FileText();
        std::string out;
        std::vector<std::string> cleaned;
        EXPECT_EQ(setup.Run({"-v"}, out, &cleaned), 0);
        // With -v a queued key would be printed, so the empty output shows that nothing was even
        // queued, not just that nothing was deleted.
        EXPECT_EQ(out, "");
        EXPECT_TRUE(cleaned.empty());
        EXPECT_EQ(setup.FileText(), before);
    }
}

// Installation A is broken in all three cases. A filter that selected too much would therefore
// print its traces and change the file.
TEST(RegSweepTest, NothingMatchingPrintsNothing) {
    struct Case { std::vector<std::string> args; };
    const Case cases[] = {
        {{"-v", "-d", "/opt/none"}},
        {{"-v", "-d", "@A@/BIN"}},  // not an installation's folder
        {{"-v", "-d", "@B@"}},      // an installation that is there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Installations setup;
        setup.Folder('A', false);
        setup.Folder('B', true);
        setup.WriteRegistry(ov::test::ReadTestFile(Fixture("two-installations.reg")));
        const std::string before = setup.FileText();
        std::vector<std::string> args;
        // The arguments are filled here because the table is made before the folders exist, and
        // their paths are known only after the calls of Folder.
        for (const std::string& a : c.args) args.push_back(setup.Fill(a));
        std::string out;
        EXPECT_EQ(setup.Run(args, out), 0);
        EXPECT_EQ(out, "");
        EXPECT_EQ(setup.FileText(), before);
    }
}

// The table looks for "/opt/orv". What stands before and after it decides: "/opt/orvane2" fails on
// the "a" that follows, "/srv/opt/orv/BIN/x.so" on the "v" before. A loose match would delete the
// traces of a neighbouring installation.
TEST(RegSweepTest, AFolderMatchesOnlyAsAWholeFolder) {
    struct Case { const char* text; bool want; };
    const Case cases[] = {
        {"/opt/orv", true},
        {"/opt/orv/BIN/libobjmgr.so", true},
        {"Orvane Sample /opt/orv", true},
        {"Orvane /opt/orv extra", true},
        {"\"/opt/orv/BIN/orvane\" /automation", true},
        {"/opt/orvane2", false},           // another installation whose folder begins with this one
        {"/opt/orvane2/BIN/x.so", false},
        {"/srv/opt/orv/BIN/x.so", false},  // ends with this one
        {"x/opt/orv", false},
        {"/opt/or", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(regsweep::ContainsFolder(c.text, "/opt/orv"), c.want);
    }
    // An empty folder is what InstallationDirectory gives for a name without one. If it matched,
    // any key or value would count as belonging to that entry.
    EXPECT_FALSE(regsweep::ContainsFolder("anything", ""));

    struct Name { const char* name; const char* want; };
    // In "Orvane Sales Edition /opt/orv" the first two blanks are followed by letters, so the
    // third one starts the directory. In "Orvane /opt/my orvane" the first blank already does, and
    // the later blank is part of the path. "Orvane /" leaves just "/", which is empty once its
    // trailing slash is dropped.
    const Name names[] = {
        {"Orvane /opt/orv", "/opt/orv"},
        {"Orvane /opt/my orvane", "/opt/my orvane"},  // taken whole
        {"Orvane Sales Edition /opt/orv", "/opt/orv"},
        {"Orvane /opt/orv/", "/opt/orv"},
        {"Orvane /", ""},                             // the root is no installation's folder
        {"Orvane", ""},
        {"Orvane relative/folder", ""},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(regsweep::InstallationDirectory(n.name), n.want);
    }
}

// A's path is the beginning of B's, and D's is the beginning of C's up to the blank. A and C are
// broken, B and D are there, so a match that is too wide or a path cut short shows up in the file.
TEST(RegSweepTest, AnInstallationWhoseFolderBeginsAnothersIsCleanedAlone) {
    Installations setup;
    setup.Folder('A', false, "orv");
    setup.Folder('B', true, "orvane2");
    setup.Folder('C', false, "my orvane");
    setup.Folder('D', true, "my");
    // A and C have no traces but an uninstall entry and a shared-library count, which is what the
    // helper without takes away. The data sources and COM servers belong to B and D and have to
    // survive both runs.
    const std::string registry =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @A@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @B@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @C@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @D@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls]\n"
        "\"@A@/BIN/libobjmgr.so\"=\"1\"\n"
        "\"@B@/BIN/libobjmgr.so\"=\"1\"\n"
        "\"@C@/BIN/libobjmgr.so\"=\"1\"\n"
        "\"@D@/BIN/libobjmgr.so\"=\"1\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @B@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @D@]\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{0A11D0C1-0000-4000-8000-0000000000B1}\\InProcServer32]\n"
        "@=\"@B@/BIN/olemech.so\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{0A11D0C1-0000-4000-8000-0000000000B2}\\InProcServer32]\n"
        "@=\"@D@/BIN/olemech.so\"\n";
    setup.WriteRegistry(registry);
    // The directory given on the command line selects its own installation only.
    std::string out;
    // C is broken as well, so its entry still being there after this run shows that -d held the
    // run to A.
    EXPECT_EQ(setup.Run({"-d", setup.Fill("@A@")}, out), 0);
    EXPECT_EQ(out, "");
    // What remains without an installation's uninstall entry and shared-library count.
    auto without = [](const std::string& text, const char* letter) {
        const std::string name = std::string("@") + letter + "@";
        return ov::ReplaceAll(ov::ReplaceAll(text, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane " + name + "]\n", ""),
                              "\"" + name + "/BIN/libobjmgr.so\"=\"1\"\n", "");
    };
    const std::string afterA = without(registry, "A");
    EXPECT_EQ(setup.FileText(), setup.Canonical(afterA));
    // The folder with a blank is taken whole: the installation in its first word keeps its own.
    out.clear();
    std::vector<std::string> cleaned;
    // This run has no -d and examines every Orvane entry, yet reports C alone, because A's entry
    // went in the first run. Cut at its blank, C's directory would be D's, whose markers are
    // there, and C would be kept.
    EXPECT_EQ(setup.Run({}, out, &cleaned), 0);
    EXPECT_EQ(cleaned, std::vector<std::string>{setup.Fill("Orvane @C@")});
    const std::string afterC = without(afterA, "C");
    EXPECT_EQ(setup.FileText(), setup.Canonical(afterC));
}

// A key's subkeys go before the key itself, and the first one that cannot be deleted ends the work
// on that key. The remaining subkeys, the key and its values then stay.
TEST(RegSweepTest, AKeyThatCannotBeDeletedKeepsItsParent) {
    Installations setup;
    setup.Folder('A', false);
    setup.WriteRegistry(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @A@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@]\n"
        "\"Database\"=\"@A@/orvane.db\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@\\Free]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@\\Kept] read-only\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@\\Kept\\Inner]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@\\Later]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources] read-only\n"
        "\"Orvane Sample @A@\"=\"Orvane Driver\"\n");
    std::string out;
    // The status is 0 although two deletions fail; 2 is kept for a registry file that cannot be
    // written. The uninstall entry is deleted all the same.
    EXPECT_EQ(setup.Run({}, out), 0);
    // One failure line for the key, one for the value; the rest is deleted.
    EXPECT_EQ(out, "Failed, error = 13\nFailed, error = 13\n");
    // Free is gone, and so is Inner, which was deleted before its read-only parent Kept was tried.
    // Later comes after Kept and was not reached. Uninstall has its own line here since no entry
    // below it names it any more.
    EXPECT_EQ(setup.FileText(),
              setup.Canonical("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@]\n"
                              "\"Database\"=\"@A@/orvane.db\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@\\Kept] read-only\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\Orvane Sample @A@\\Later]\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources] read-only\n"
                              "\"Orvane Sample @A@\"=\"Orvane Driver\"\n"));
}

TEST(RegSweepTest, ARegistryThatCannotBeWrittenIsReportedAndKept) {
    Installations setup;
    // A broken installation gives the run something to delete, so that it has a reason to write.
    setup.Folder('A', false);
    ov::Registry unbound;  // no file to write to
    unbound.LoadText(setup.Fill("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @A@]\n"));
    regsweep::Options options;
    std::string out;
    regsweep::CRegSweep sweep(unbound, options, [&out](const std::string& line) { out += line; });
    std::vector<std::string> cleaned;
    EXPECT_EQ(sweep.Run(cleaned), 2);
    // A part of the message is compared, so the rest of its wording can change without breaking
    // the test.
    EXPECT_NE(sweep.error().find("could not be written"), std::string::npos);
}

TEST(RegSweepTest, OptionsAndUsage) {
    struct Case { std::vector<std::string> args; bool ok; bool list; bool noDelete; const char* filter; };
    // In the second row "/opt/orv" begins with an option sign but is taken as the value of -D.
    // When -d is given twice the later value holds. Letters cannot be joined: "-vn" is unknown and
    // calls for the usage.
    const Case cases[] = {
        {{}, true, false, false, "ORVANE"},
        {{"-V", "/n", "-D", "/opt/orv"}, true, true, true, "/opt/orv"},
        {{"/v", "-d", "/opt/a", "-d", "/opt/b"}, true, true, false, "/opt/b"},
        {{"-h"}, false, false, false, ""},
        {{"-x"}, false, false, false, ""},
        {{"-d", ""}, false, false, false, ""},  // an empty filter would select every entry
        {{"-d"}, false, false, false, ""},
        {{"-vn"}, false, false, false, ""},
        {{"extra"}, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        // A new object for each case, so that a flag set by one row cannot pass for the result of
        // the next.
        regsweep::Options options;
        EXPECT_EQ(regsweep::ReadOptions(c.args, options), c.ok);
        // After a refusal the options have no promised content, so the last three columns of those
        // rows are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(options.list, c.list);
        EXPECT_EQ(options.noDelete, c.noDelete);
        EXPECT_EQ(options.filter, c.filter);
    }
    EXPECT_EQ(regsweep::Usage("/usr/local/bin/regsweep"),
              "\nUsage:\n\tregsweep -h\nor\n\tregsweep [-v ] [-n ] [-d arg1]\n"
              "\t-h         - print usage info\n"
              "\t-v         - list keys to be deleted\n"
              "\t-n         - do not delete, use with -n\n"
              "\t-d arg1    - target directory, if absent all installations are checked\n\n");
}

// ---- the program and the library, on the process's registry file

ov::test::ProgramRun RunRegSweep(std::vector<std::string> args) {
    // The list handed over is the program's whole argument vector. Without the name in front, the
    // first option would take its place.
    args.insert(args.begin(), "regsweep");
    return ov::test::RunProgram(ov::test::BinDir() + "/regsweep", args);
}

TEST(RegSweepProgramTest, RunsOnTheRegistryFile) {
    Installations setup;
    setup.Folder('A', false);
    setup.Folder('B', true);
    // The file is written without being loaded here, because the program reads it in its own
    // process.
    ov::test::WriteTestFile(setup.registryPath(), setup.Fill(ov::test::ReadTestFile(Fixture("two-installations.reg"))));
    const std::string before = setup.FileText();
    // Made before setenv, so that the value saved is the one from before the test.
    ov::test::SavedEnvironment saved({"ORVANE_REGISTRY"});
    // The program finds the test's file through the environment it inherits; the 1 replaces a
    // value that is already set.
    setenv("ORVANE_REGISTRY", setup.registryPath().c_str(), 1);

    const std::string usage = regsweep::Usage("regsweep");
    struct Case { std::vector<std::string> args; int exitCode; std::string out; };
    const Case cases[] = {
        {{"-h"}, 255, usage},
        {{"-x"}, 255, usage},
        {{"-d", ""}, 255, usage},
        {{"-v", "-n"}, 0, setup.Fill(ov::test::ReadTestFile(Fixture("two-installations.listing")))},
    };
    // None of these four calls changes the file, so they can share it. The run that deletes comes
    // after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        ov::test::ProgramRun run = RunRegSweep(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(setup.FileText(), before);
    }
    ov::test::ProgramRun run = RunRegSweep({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(setup.FileText(), setup.Canonical(ov::test::ReadTestFile(Fixture("two-installations.after.reg"))));
}

TEST(RegSweepProgramTest, CleanRegistryReportsTheCleanedInstallations) {
    Installations setup;
    setup.Folder('A', false);
    setup.Folder('B', true);
    setup.Folder('C', false);
    const std::string registry =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @A@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @B@]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @C@]\n";
    ov::test::SavedEnvironment saved({"ORVANE_REGISTRY"});
    // Set before the library is loaded and called, so that the process's registry is the test's
    // file and not the user's own.
    setenv("ORVANE_REGISTRY", setup.registryPath().c_str(), 1);
    std::string error;
    auto library = ov::Library::Load("regsweep.so", error);
    // Fatal, because the lines below dereference library.
    ASSERT_TRUE(library) << error;
    auto clean = library->EntryAs<int (*)(char*, size_t)>("CleanRegistry");
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(library->Entry("ReadOptions"), nullptr);  // its one export

    struct Case { std::string start; size_t size; int result; std::string want; };
    const std::string a = setup.Fill("Orvane @A@"), c = setup.Fill("Orvane @C@");
    // The sizes come from the name's length, since the test folder's path varies. In the third row
    // a.size() + 1 holds A and its terminating null. In the last, "x", a line feed, A and the null
    // need a.size() + 3 bytes, one more than given; C is as long as A, so it does not fit either.
    const Case cases[] = {
        {"", 512, 0, a + "\n" + c},                    // two names, one line feed, none at the end
        {"earlier", 512, 0, "earlier\n" + a + "\n" + c},
        {"", a.size() + 1, 1, a},                      // room for the first name only
        {"x", a.size() + 2, 1, "x"},                   // with its line feed neither fits
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.start + "/" + std::to_string(k.size));
        // The round before deleted A and C, so the file is written afresh.
        ov::test::WriteTestFile(setup.registryPath(), setup.Fill(registry));
        // The process's registry still holds what the last round left in memory and must be read
        // again from the new file.
        ASSERT_TRUE(ov::ReopenTheRegistry(error)) << error;
        // Filled with "#" rather than zeros, so that a missing terminating null is not hidden. The
        // 8 bytes beyond the size show a write past the end.
        std::vector<char> buffer(k.size + 8, '#');
        // One byte more than the text, to copy its terminating null; the function appends to the
        // text it finds.
        std::memcpy(buffer.data(), k.start.c_str(), k.start.size() + 1);
        EXPECT_EQ(clean(buffer.data(), k.size), k.result);
        EXPECT_EQ(std::string(buffer.data()), k.want);
        EXPECT_EQ(buffer[k.size], '#');  // nothing written past the size given
        // Both installations are deleted even in the rounds that return 1: the size of the buffer
        // limits the report, not the clean-up.
        EXPECT_EQ(setup.FileText(), setup.Canonical(setup.Fill(
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane @B@]\n")));
    }
    // A second run in the same process starts with empty queues: nothing to clean, nothing said.
    char buffer[64] = "";
    EXPECT_EQ(clean(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
