// The user's preference and session files on a copy of the sample: the defaults, saving and
// loading back, partial and refused files, and a save that fails on the way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/property_set.h"
#include "datamgr/model/data_source.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/tests/fifo.h"
#include "platform/core/tests/test_paths.h"

namespace {

// Works on the files of one user below the fixture's directory. The helpers start a fresh session,
// read a preference, and make or inspect the files directly, so a test can play both the client
// and whatever else touches the files.
class PrefsTest : public omtest::SampleTest {
protected:
    // A new session as the next start of the client makes it: library, model, load, login.
    void NewSession() {
        // The model goes before the library is shut down, and the new one is made only after the
        // library has started again. The configuration is not replaced, so changes a test made to
        // it reach the new session.
        m_model.reset();
        QRXObjMgrDLLExit();
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        m_model = std::make_unique<COVModel>();
        Start();
    }
    std::string Pref(const char* section, const char* key) {
        std::string value;
        return m_model->GetPreference(section, key, value) ? value : "<none>";
    }
    std::string PrefFile() const { return m_dir + "/BIN/ORVDEMO/objmgr_tests.pre"; }
    std::string SessionFile() const { return m_dir + "/BIN/ORVDEMO/objmgr_tests.osf"; }
    // An unreadable file becomes a marker text, so a comparison fails with something to read
    // instead of using an empty result.
    static std::string Bytes(const std::string& path) {
        std::string error;
        auto bytes = ov::ReadFileBytes(path, error);
        return bytes ? *bytes : "<unreadable>";
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The call below returns true only when it made a folder, so the permissions of a folder
        // that was already there are left alone.
        std::string error;
        // A folder made here is made as the client makes the user's own: for the user only.
        if (std::filesystem::create_directories(ov::DirName(path)))
            std::filesystem::permissions(ov::DirName(path), std::filesystem::perms::owner_all);
        ASSERT_TRUE(ov::WriteFileBytes(path, bytes, error)) << error;
    }
    // The temporary files of saves left beside path.
    static int LeftBeside(const std::string& path) {
        int left = 0;
        // For objmgr_tests.pre this is "objmgr_tests.pre.new", and a name with more characters
        // after it counts too. Searching backwards from position 0 is a test for a prefix.
        const std::string prefix = ov::BaseName(path) + ".new";
        for (const auto& entry : std::filesystem::directory_iterator(ov::DirName(path)))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) ++left;
        return left;
    }
    // A preference file holding one section with one key.
    static std::string OneSection(const char* section, const char* key, const char* value) {
        // The bytes come from the property set's own writer, so the file has the format that
        // loading expects. The subset is handed over to the set by the move.
        COVPropertySet set;
        auto subset = std::make_unique<COVPropertySet>(section);
        subset->AddProperty(key, value);
        set.AddSubset(std::move(subset));
        return set.ToBytes();
    }
};

// Having no file is not an error: loading returns 1, reports the path and leaves the defaults.
// Saving also returns 1 but creates no file, since nothing has changed.
TEST_F(PrefsTest, AFirstStartHasTheDefaultsAndSavesNothing) {
    std::string path;
    EXPECT_EQ(m_model->LoadPreferences(&path), 1);
    EXPECT_EQ(path, PrefFile());
    EXPECT_FALSE(m_model->IsPrefsDirty());
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"Appearance", "FancyFrameTitles", "1"},
        {"Calendar", "EndDayOnSecond", "68400"},
        {"Communications", "FaxAdrTemplate", ""},
        {"MessageBroadcasting", "UrgentColor", "4210943"},
        {"MessageBroadcasting", "MsgBarVisible", "1"},
        {"OrvaneRemote", "RetrievePublishedFiles", "1"},
        {"OrvaneSearch", "SearchCheckStatus", "0"},
        {"OrvaneSearch", "SearchThesaurus", "WORD_SYNONYM,'support.fth'"},
        {"OrvaneSearch", "SearchInflectTerms", "DEFAULT"},
        {"OrvaneSearch", "VerityDLL", ""},
        {"OrvaneSearch", "Verity", "<none>"},
        {"OrvaneSearch", "ConnectString", "<none>"},
        {"OrvaneSearch", "TermSeparator", "AND"},
        {"Synchronization", "PartialSyncBits", "-1"},
        {"CTI", "CTISoundFile", "ringin.wav"},
        {"Expense", "MileageRate", "0.30"},
        {"Expense", "PerDiem", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Pref(c.section, c.key), c.value);
    }
    EXPECT_EQ(m_model->SavePreferences(), 1);
    EXPECT_FALSE(std::filesystem::exists(PrefFile()));
}

// The style is matched in any case and adds a key of its own: "fulcrum" sets Fulcrum to 1 and
// leaves Verity absent. The check status becomes "0" when it is empty or "FALSE", and with "true"
// the key is missing.
TEST_F(PrefsTest, TheSearchDefaultsFollowTheDataSource) {
    struct Case { const char* style; const char* check; const char* verity; const char* fulcrum; const char* status; };
    const Case cases[] = {
        {"VERITY", "", "1", "<none>", "0"},
        {"fulcrum", "true", "<none>", "1", "<none>"},
        {"Other", "FALSE", "<none>", "<none>", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        COVDataSource* source = nullptr;
        ASSERT_TRUE(m_config->LookupDataSource("Sample", source));
        // The pointer leads into the fixture's configuration, so these values last into the
        // following cases. Each case therefore sets the same four fields anew.
        source->m_searchStyle = c.style;
        source->m_searchCheckStatus = c.check;
        source->m_searchThesaurus = "MY_THESAURUS";
        source->m_searchDefName = "Finder";
        // The running model took its defaults before the data source was changed, so only a new
        // session can show the new ones.
        NewSession();
        EXPECT_EQ(Pref("OrvaneSearch", "Verity"), c.verity);
        EXPECT_EQ(Pref("OrvaneSearch", "Fulcrum"), c.fulcrum);
        EXPECT_EQ(Pref("OrvaneSearch", "SearchCheckStatus"), c.status);
        EXPECT_EQ(Pref("OrvaneSearch", "SearchThesaurus"), "MY_THESAURUS");
        EXPECT_EQ(Pref("OrvaneSearch", "SearchDef"), "Finder");
    }
}

// Saves one changed default and one key in a section that has no defaults, then reads both back in
// a new session, where an untouched key must still have its default.
TEST_F(PrefsTest, ASavedChangeLoadsBackInANewModel) {
    std::string path;
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);
    m_model->SetPreference("Calendar", "DefaultView", "Weekly");
    m_model->SetPreference("Custom", "Colour", "teal");
    ASSERT_TRUE(m_model->IsPrefsDirty());
    EXPECT_EQ(m_model->SavePreferences(), 1);
    ASSERT_TRUE(std::filesystem::exists(PrefFile()));
    // The mask leaves just the ordinary permission bits. The folder that was made for the user
    // must be open to its owner and to nobody else.
    EXPECT_EQ(std::filesystem::status(ov::DirName(PrefFile())).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(LeftBeside(PrefFile()), 0);

    NewSession();
    EXPECT_EQ(Pref("Calendar", "DefaultView"), "Monthly");  // the default until the file is read
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);
    EXPECT_EQ(Pref("Calendar", "DefaultView"), "Weekly");
    EXPECT_EQ(Pref("Custom", "Colour"), "teal");
    EXPECT_EQ(Pref("Calendar", "StartDayOn"), "08:00");
    EXPECT_FALSE(m_model->IsPrefsDirty());
}

// The file is laid over the defaults key by key and does not replace them. Loading it does not
// count as a change, so nothing is due to be saved afterwards.
TEST_F(PrefsTest, AFileWithoutASectionKeepsItsDefaults) {
    Write(PrefFile(), OneSection("Calendar", "DefaultView", "Daily"));
    std::string path;
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);
    EXPECT_EQ(Pref("Calendar", "DefaultView"), "Daily");
    EXPECT_EQ(Pref("Calendar", "StartDayOn"), "08:00");  // a key the file lacks
    EXPECT_EQ(Pref("List", "TextLinesPerRow"), "2");     // a section the file lacks
    EXPECT_FALSE(m_model->IsPrefsDirty());
}

// A file that cannot be taken changes no value: the default view stays Monthly and the 25 set just
// before stays too. The mark for unsaved changes is cleared even so.
TEST_F(PrefsTest, ARefusedFileGivesZeroAndTheDefaultsStay) {
    const std::string good = OneSection("Calendar", "DefaultView", "Daily");
    struct Case { const char* what; std::string bytes; bool folder; };
    // The second case gives its length explicitly, because the bytes begin with a zero at which a
    // plain C string would already end.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 3), false},
        {"a count beyond the data", std::string("\x00\xFF\xFF\xFF\x7F", 5), false},
        {"empty", "", false},
        {"a folder in its place", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left, file or folder. A path that does not exist, as
        // in the first round, is no error.
        std::filesystem::remove_all(PrefFile());
        if (c.folder) {
            std::filesystem::create_directories(PrefFile());
        } else {
            Write(PrefFile(), c.bytes);
        }
        m_model->SetPreference("General", "MaxThreads", "25");
        // From the second round on the value is already 25, and setting it again changes nothing,
        // so the mark has to be set by hand.
        m_model->SetPrefsDirty(1);
        std::string path;
        EXPECT_EQ(m_model->LoadPreferences(&path), 0);
        EXPECT_EQ(Pref("Calendar", "DefaultView"), "Monthly");
        EXPECT_EQ(Pref("General", "MaxThreads"), "25");
        EXPECT_FALSE(m_model->IsPrefsDirty());
    }
}

// A save cut short must return 0, keep the old file byte for byte, remove its temporary file and
// leave the changes marked as unsaved.
TEST_F(PrefsTest, ASaveFailingOnTheWayLeavesTheOldFile) {
    std::string path;
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);
    m_model->SetPreference("Calendar", "DefaultView", "Weekly");
    ASSERT_EQ(m_model->SavePreferences(), 1);
    const std::string old = Bytes(PrefFile());
    m_model->SetPreference("Calendar", "DefaultView", "Yearly");
    // Writes past 64 bytes fail from here on: the new file is cut short.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when the size limit is passed. Ignored, it lets the
    // write fail with an error that the save can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit is copied unchanged, so the process may raise
    // the soft one again afterwards.
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored, as
    // output of a failing check could otherwise run into the limit itself.
    const int saved_ok = m_model->SavePreferences();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(saved_ok, 0);
    EXPECT_EQ(Bytes(PrefFile()), old);
    EXPECT_EQ(LeftBeside(PrefFile()), 0);
    EXPECT_TRUE(m_model->IsPrefsDirty());  // still to be saved
}

// The file is replaced behind the model's back, so its bytes tell whether a save wrote anything.
// Returning 1 does not mean that it did.
TEST_F(PrefsTest, ASavedSetIsNoLongerChangedSoTheNextSaveWritesOnlyANewChange) {
    std::string path;
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);
    m_model->SetPreference("Calendar", "DefaultView", "Weekly");
    ASSERT_EQ(m_model->SavePreferences(), 1);
    EXPECT_FALSE(m_model->IsPrefsDirty());
    // Another session of the user saves its own set meanwhile; a save with nothing new keeps it.
    const std::string theirs = OneSection("Calendar", "DefaultView", "Daily");
    Write(PrefFile(), theirs);
    EXPECT_EQ(m_model->SavePreferences(), 1);
    EXPECT_EQ(Bytes(PrefFile()), theirs);
    // A value set to what it already is changes nothing either.
    m_model->SetPreference("Calendar", "DefaultView", "Weekly");
    EXPECT_EQ(m_model->SavePreferences(), 1);
    EXPECT_EQ(Bytes(PrefFile()), theirs);
    // A new change is written, with the whole set.
    m_model->SetPreference("Calendar", "DefaultView", "Yearly");
    // The whole set of this model replaces the other session's file: Daily gives way to Yearly,
    // and nothing is merged.
    ASSERT_EQ(m_model->SavePreferences(), 1);
    EXPECT_FALSE(m_model->IsPrefsDirty());
    NewSession();
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);
    EXPECT_EQ(Pref("Calendar", "DefaultView"), "Yearly");
    EXPECT_EQ(Pref("Calendar", "StartDayOn"), "08:00");
}

// A missing session file counts as success and leaves the set as it is, whereas a damaged one
// gives 0. A caller can thus tell a first start from a refused file.
TEST_F(PrefsTest, TheSessionFileKeepsASet) {
    COVPropertySet kept("Session");
    EXPECT_EQ(m_model->GetSession(&kept), 1);  // no file yet: unchanged
    EXPECT_EQ(kept.GetPropertyCount(), 0u);
    COVPropertySet written("Session");
    written.AddProperty("LastView", "Account List View");
    ASSERT_EQ(m_model->PutSession(&written), 1);
    EXPECT_TRUE(std::filesystem::exists(SessionFile()));
    COVPropertySet read;
    ASSERT_EQ(m_model->GetSession(&read), 1);
    EXPECT_TRUE(read.SameContent(written));

    // A refused file leaves the caller's set as it was.
    const std::string bytes = Bytes(SessionFile());
    // Two bytes short, the file can no longer be read as a whole set.
    Write(SessionFile(), bytes.substr(0, bytes.size() - 2));
    COVPropertySet caller("Mine");
    caller.AddProperty("k", "v");
    EXPECT_EQ(m_model->GetSession(&caller), 0);
    std::string value;
    // Neither the property nor the type may change, so a failed read must not have begun to fill
    // the caller's set.
    EXPECT_TRUE(caller.GetProperty("k", value));
    EXPECT_EQ(caller.GetType(), "Mine");
    EXPECT_EQ(m_model->GetSession(nullptr), 0);
    EXPECT_EQ(m_model->PutSession(nullptr), 0);
}

// A named pipe in the place of a file is refused at once, never waited on.
TEST_F(PrefsTest, ANamedPipeInPlaceOfAFileIsRefused) {
    std::string path;
    ASSERT_EQ(m_model->LoadPreferences(&path), 1);  // the user's folder made
    ASSERT_TRUE(ov::test::MakeFifo(PrefFile()));
    ASSERT_TRUE(ov::test::MakeFifo(SessionFile()));
    // An ordinary open of a pipe for reading blocks until someone opens it for writing. A loss of
    // this rule would show as a test that hangs, not as a wrong value.
    EXPECT_EQ(m_model->LoadPreferences(&path), 0);
    EXPECT_EQ(Pref("Calendar", "DefaultView"), "Monthly");
    COVPropertySet set("Mine");
    set.AddProperty("k", "v");
    EXPECT_EQ(m_model->GetSession(&set), 0);
    EXPECT_EQ(set.GetPropertyCount(), 1u);
}

// The mark of the one writer whose whole file the bytes are, else empty: the writer's mark and a
// fill of that mark throughout, in the section (preferences) or the set itself (session).
std::string OneWritersMark(const std::string& bytes, const char* section) {
    // Bytes that do not parse, or that lack the section asked for, count as nobody's file and give
    // an empty mark.
    COVPropertySet set;
    if (!set.FromBytes(bytes)) return {};
    const COVPropertySet* values = &set;
    if (section) {
        COVPropertySet* subset = nullptr;
        if (!set.GetSubset(section, subset) || !subset) return {};
        values = subset;
    }
    std::string mark, fill;
    // The writers fill with 20000 copies of their mark. One B within a fill of A is enough to give
    // an empty result, as is a fill below 1000 characters.
    if (!values->GetProperty("Writer", mark) || !values->GetProperty("Fill", fill) || mark.size() != 1 ||
        fill.size() < 1000 || fill.find_first_not_of(mark[0]) != std::string::npos)
        return {};
    return mark;
}

// Two programs replace the same two files 200 times each while the test keeps reading them. Either
// writer may win, but no read may find a mixture or a partial file.
TEST_F(PrefsTest, TwoProcessesSavingAtOnceEachSaveWholeFiles) {
    // Without a login the writers keep the program's own files in BIN.
    const std::string bin = m_dir + "/BIN";
    struct File { std::string path; const char* section; int seen = 0; int broken = 0; };
    File files[] = {{bin + "/prefs_saver.pre", "Saver"}, {bin + "/prefs_saver.osf", nullptr}};
    const std::string program = ov::test::BinDir() + "/prefs_saver";
    const std::string config = m_dir + "/ORVANE.CFG";
    std::string error;
    // The arguments after the program are the configuration, the repository, the number of rounds
    // and the mark, the four that the writer insists on.
    auto first = ov::ChildProcess::Start(program, {program, config, m_config->m_cdfName, "200", "A"}, error);
    ASSERT_TRUE(first) << error;
    auto second = ov::ChildProcess::Start(program, {program, config, m_config->m_cdfName, "200", "B"}, error);
    ASSERT_TRUE(second) << error;
    // Read while they write: whenever a file is there it is one writer's whole file.
    while (first->Running() || second->Running()) {
        for (File& file : files) {
            auto bytes = ov::ReadFileBytes(file.path, error);
            if (!bytes) continue;  // not written yet
            ++file.seen;
            if (OneWritersMark(*bytes, file.section).empty()) ++file.broken;
        }
    }
    // The writer's exit code counts its failed saves up to 99, and values from 100 on mean that it
    // never got as far as saving.
    EXPECT_EQ(first->Wait(), 0) << "saves of the first writer failed";
    EXPECT_EQ(second->Wait(), 0) << "saves of the second writer failed";
    for (File& file : files) {
        SCOPED_TRACE(file.path);
        EXPECT_EQ(file.broken, 0) << "of " << file.seen << " reads";
        // Read once more after both writers have ended, so each file is checked at least once even
        // if the loop never caught it.
        EXPECT_NE(OneWritersMark(Bytes(file.path), file.section), "");
    }
    // Nothing of a save is left beside the files.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(bin))
        if (entry.path().filename().string().rfind("prefs_saver.", 0) == 0) left.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prefs_saver.osf", "prefs_saver.pre"}));
}

// A plain file sits where the user's folder belongs, so the folder cannot be created and loading,
// saving and both session calls must return 0.
TEST_F(PrefsTest, AUserFolderThatCannotBeMadeFailsTheFileOperations) {
    Write(m_dir + "/BIN/ORVDEMO", "a file where the folder goes");
    std::string path;
    EXPECT_EQ(m_model->LoadPreferences(&path), 0);
    EXPECT_EQ(m_model->GetErrorCode(), OVMSG_DIR_MISSING);
    // A real change is needed here, because a save with nothing new returns 1 without touching the
    // file.
    m_model->SetPreference("Calendar", "DefaultView", "Weekly");
    EXPECT_EQ(m_model->SavePreferences(), 0);
    COVPropertySet set;
    EXPECT_EQ(m_model->PutSession(&set), 0);
    // With the folder in place a missing session file would give 1, so the 0 comes from the
    // folder.
    EXPECT_EQ(m_model->GetSession(&set), 0);
}

}  // namespace
