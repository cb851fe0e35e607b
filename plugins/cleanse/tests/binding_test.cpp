// The engine bindings: shared and counted by use, loaded from the engine directory's subfolder or
// the program folder, refused when the library lacks an entry of its table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugins/cleanse/clnse_object.h"
#include "plugins/cleanse/engine_binding.h"
#include "plugins/cleanse/engine_wrappers.h"
#include "plugins/cleanse/tests/cleanse_env.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/tests/test_folder.h"

namespace {

using cleansetest::ConfigRoot;
using cleansetest::Text;

// Follows the use count from 2 after both opens to 1 after the first Close and 0 once the scope
// ends.
TEST(EngineBinding, TwoWrappersShareOneBindingAndTheLastReleaseFreesIt) {
    COVEngineBinding& binding = AddressEngineBinding();
    // The binding is process-wide, so this holds only if earlier tests gave back all their uses.
    ASSERT_FALSE(binding.IsBound());
    {
        COVAddressEngine first;
        COVAddressEngine second;
        ASSERT_EQ(first.Open("ace.cfg", ConfigRoot().c_str(), nullptr), 1) << Text(first.GetErrorText());
        ASSERT_EQ(second.Open("ace.cfg", ConfigRoot().c_str(), nullptr), 1) << Text(second.GetErrorText());
        EXPECT_EQ(binding.GetUseCount(), 2);
        first.Close();
        EXPECT_TRUE(binding.IsBound());
        EXPECT_EQ(binding.GetUseCount(), 1);
        // The second wrapper still reaches its engine.
        EXPECT_EQ(second.SetField("City", "millbrook"), 1);
    }
    // Both destructors have run. The first wrapper was already closed, so its destructor must not
    // take away a second use.
    EXPECT_FALSE(binding.IsBound());
    EXPECT_EQ(binding.GetUseCount(), 0);
    // A Release without a matching Bind must leave the count at 0 and not push it below.
    binding.Release();
    EXPECT_EQ(binding.GetUseCount(), 0);
}

TEST(EngineBinding, WithoutADirectoryTheLibraryComesFromTheProgramFolder) {
    // Null and empty both mean that no engine directory was given.
    for (const char* directory : {static_cast<const char*>(nullptr), ""}) {
        COVEngineBinding& binding = NameEngineBinding();
        ASSERT_TRUE(binding.Bind(directory));
        EXPECT_EQ(binding.GetLoadedPath(), ov::ProgramFolder() + "/PSTN32.so");
        binding.Release();
        EXPECT_FALSE(binding.IsBound());
    }
}

TEST(EngineBinding, ADirectoryWithOrWithoutItsTrailingSeparatorLeadsToTheSameLibrary) {
    const std::string root = ov::test::FreshTestFolder();
    std::filesystem::create_directories(root + "/acelib");
    // A copy in a folder of its own makes the loaded path tell this library from the one in the
    // program folder.
    std::filesystem::copy_file(ov::ProgramFolder() + "/ACE32.so", root + "/acelib/ACE32.so");
    // The backslash form matters too: it counts as a separator, so no second one may be added
    // before the subfolder.
    for (const std::string& dir : {root, root + "/", root + "\\"}) {
        COVAddressEngine engine;
        ASSERT_EQ(engine.Open("ace.cfg", ConfigRoot().c_str(), dir.c_str()), 1) << dir << ": " << Text(engine.GetErrorText());
        // Checked while the engine is still open, because the loaded path is empty once the
        // binding is freed. Each pass destroys its wrapper, so the next one loads afresh.
        EXPECT_EQ(AddressEngineBinding().GetLoadedPath(), root + "/acelib/ACE32.so") << dir;
    }
    EXPECT_FALSE(AddressEngineBinding().IsBound());
}

TEST(EngineBinding, ADirectoryWithoutTheLibraryFallsBackToTheProgramFolder) {
    const std::string root = ov::test::FreshTestFolder();
    COVEngineBinding& binding = AddressEngineBinding();
    // Bind takes the finished folder, subfolder included; the wrappers add that part themselves.
    // The fresh test folder has no acelib, which forces the fallback.
    ASSERT_TRUE(binding.Bind((root + "/acelib/").c_str()));
    EXPECT_EQ(binding.GetLoadedPath(), ov::ProgramFolder() + "/ACE32.so");
    binding.Release();
}

// The library is present but incomplete. The complete one in the program folder, which other tests
// load, must not silently take its place: the binding stays unbound and the reason travels up to
// the cleansing object.
TEST(EngineBinding, ALibraryLackingOneEntryIsNotUsedAndTheWrapperSaysWhy) {
    const std::string lacking = ov::test::BuildDir() + "/outside/cleanse/lacking";
    ASSERT_TRUE(ov::FileExists(lacking + "/acelib/ACE32.so"));
    COVClnseObject object;
    EXPECT_EQ(object.Init("Address", "ace.cfg", ConfigRoot().c_str(), lacking.c_str()), 0);
    EXPECT_FALSE(AddressEngineBinding().IsBound());
    const std::string error = Text(object.GetError());
    EXPECT_NE(error.find("ACE32.DLL"), std::string::npos) << error;
    EXPECT_NE(error.find(lacking + "/acelib/ACE32.so"), std::string::npos) << error;
    EXPECT_NE(error.find("lacks the entry ace_ll_show"), std::string::npos) << error;
    // After a failed Init the object has no engine to read from, so a value is null.
    EXPECT_EQ(object.GetValue("City"), nullptr);
}

TEST(EngineBinding, AMissingLibraryNamesItselfTheFoldersTriedAndTheReason) {
    // Slot 0 ends the table. The library is never found, so the entry name is not looked up.
    static const OVEngineEntry kTable[] = {{1, "nothing_here"}, {0, nullptr}};
    // A local binding keeps this failure away from the three shared ones.
    COVEngineBinding binding("NOSUCH.DLL", kTable);
    const std::string root = ov::test::FreshTestFolder();
    EXPECT_FALSE(binding.Bind(root.c_str()));
    EXPECT_FALSE(binding.IsBound());
    const std::string error = binding.GetBindError();
    EXPECT_NE(error.find("NOSUCH.DLL"), std::string::npos) << error;
    // The folders are listed in the order tried, engine directory first, separated by a comma and
    // a space.
    EXPECT_NE(error.find(root + ", " + ov::ProgramFolder()), std::string::npos) << error;
    // The .DLL name is looked for with the ending .so here, while the message keeps the original
    // name as well.
    EXPECT_NE(error.find("library not found: " + root + "/NOSUCH.so"), std::string::npos) << error;
}

TEST(EngineBinding, APathBeyondTheLimitIsRefusedNotCut) {
    static const OVEngineEntry kTable[] = {{1, "nothing_here"}, {0, nullptr}};
    COVEngineBinding binding("NOSUCH.DLL", kTable);
    // The slash and 512 letters make 513 characters, over the limit even before the library name
    // is added.
    const std::string longDir = "/" + std::string(kEnginePathLimit, 'd');
    EXPECT_FALSE(binding.Bind(longDir.c_str()));
    EXPECT_NE(binding.GetBindError().find("longer than 512"), std::string::npos) << binding.GetBindError();
}

// The base class can be created on its own, so the path rules are tested without any engine.
TEST(EngineBinding, EngineDirectoriesAndConfigurationPaths) {
    COVEngineBase base;
    EXPECT_EQ(Text(base.EngineDirectory("/opt/engines", "tnlib")), "/opt/engines/tnlib/");
    EXPECT_EQ(Text(base.EngineDirectory("/opt/engines/", "tnlib")), "/opt/engines/tnlib/");
    // Null stays null and empty stays empty, so Bind can still see that no directory was given.
    EXPECT_EQ(base.EngineDirectory(nullptr, "tnlib"), nullptr);
    EXPECT_EQ(Text(base.EngineDirectory("", "tnlib")), "");
    // File name asked for, configuration directory, expected path. A name holding either separator
    // is left alone even with a directory given; a bare name gets the IdCentric folder, and stays
    // bare when the directory is empty.
    struct Case {
        const char* file;
        std::string directory;
        std::string path;
    } cases[] = {
        {"/etc/x.cfg", ConfigRoot(), "/etc/x.cfg"},
        {"sub\\x.cfg", ConfigRoot(), "sub\\x.cfg"},
        // Matched without regard to case: the de-duplication object asks for upper-case names.
        {"ACE.CFG", ConfigRoot(), ConfigRoot() + "/IdCentric/ace.cfg"},
        {"tn.cfg", ConfigRoot(), ConfigRoot() + "/IdCentric/tn.cfg"},
        {"none.cfg", ConfigRoot(), ConfigRoot() + "/IdCentric/none.cfg"},
        {"tn.cfg", "", "tn.cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(base.ConfigPath(c.file, c.directory.c_str())), c.path) << c.file;
}

}  // namespace
