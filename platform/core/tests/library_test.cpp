#include "platform/core/library.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/object.h"

namespace {

TEST(LibraryTest, ResolvesPlainNamesInTheProgramFolder) {
    struct Case { const char* name; const char* want; };
    const Case cases[] = {
        {"x.dll", "/x.so"},              // a .dll name becomes the shared object
        {"X.DLL", "/X.so"},              // extension compared without regard to case
        {"cmnrespack.ENU", "/cmnrespack.ENU"},
        {"plain", "/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(ov::ResolveLibraryPath(c.name, error), ov::ProgramFolder() + c.want);
    }
}

TEST(LibraryTest, RefusesNamesWithFolders) {
    for (const char* name : {"../x.so", "/tmp/x.so", "sub/x.so", "a\\b.dll", "", "..", "."}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(ov::ResolveLibraryPath(name, error), "");
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ov::Library::Load(name, error), nullptr);
        EXPECT_EQ(ov::Library::LoadSystem(name, error), nullptr);
    }
}

TEST(LibraryTest, DecoratedEntryNames) {
    EXPECT_EQ(ov::PlainEntryName("_ResourceDLLInit@0"), "ResourceDLLInit");
    EXPECT_EQ(ov::PlainEntryName("_QRXSqlObjLogon@24"), "QRXSqlObjLogon");
    EXPECT_EQ(ov::PlainEntryName("QRXDLLInit"), "QRXDLLInit");
    EXPECT_EQ(ov::PlainEntryName("_x@"), "_x@");
    EXPECT_EQ(ov::PlainEntryName("_x@1a"), "_x@1a");
    // Without the underscore only the "@N" goes.
    EXPECT_EQ(ov::PlainEntryName("FreeRowSet@4"), "FreeRowSet");
    EXPECT_EQ(ov::PlainEntryName("FreeRowSet@"), "FreeRowSet@");
    EXPECT_EQ(ov::PlainEntryName("@4"), "@4");
}

TEST(LibraryTest, ProgramFolderHasNoTrailingSlash) {
    const std::string& f = ov::ProgramFolder();
    ASSERT_FALSE(f.empty());
    EXPECT_NE(f.back(), '/');
    EXPECT_EQ(f, std::getenv("OV_BIN_DIR") ? std::getenv("OV_BIN_DIR") : f);
}

TEST(LibraryTest, ProgramPathIsTheProgramInItsFolder) {
    EXPECT_EQ(ov::ProgramPath(), ov::ProgramFolder() + "/ov_core_tests");
}

const ov::RuntimeClass* FindAnywhere(const char* name) { return ov::FindClassExact(name); }

TEST(LibraryTest, LoadedPluginRegistersItsClassesUntilUnloaded) {
    EXPECT_EQ(FindAnywhere("CoreTestPluginThing"), nullptr);
    std::string error;
    auto lib = ov::Library::Load("ov_core_testplugin.dll", error);
    ASSERT_NE(lib, nullptr) << error;
    auto value = lib->EntryAs<int (*)()>("_CoreTestValue@0");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    EXPECT_EQ(lib->Entry("Missing"), nullptr);
    const ov::RuntimeClass* cls = FindAnywhere("CoreTestPluginThing");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<ov::Object> obj(cls->CreateObject());
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->IsKindOf(OV_RUNTIME_CLASS(ov::Object)));
    obj.reset();
    lib.reset();
    EXPECT_EQ(FindAnywhere("CoreTestPluginThing"), nullptr);
}

TEST(LibraryTest, MissingLibraryGivesAnError) {
    std::string error;
    EXPECT_EQ(ov::Library::Load("no_such_library.dll", error), nullptr);
    EXPECT_NE(error.find("no_such_library.so"), std::string::npos);
}

TEST(LibraryTest, SystemLibrariesLoadFromTheSystemPath) {
    std::string error;
    auto lib = ov::Library::LoadSystem("libc.so.6", error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_NE(lib->Entry("strlen"), nullptr);
    // The program folder is not the system's.
    EXPECT_EQ(ov::Library::LoadSystem("ov_core_testplugin.dll", error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(LibraryTest, LoadsFromAGivenAbsoluteFolderOnly) {
    std::string error;
    // The program folder given as a folder, with a trailing slash too.
    for (const std::string& folder : {ov::ProgramFolder(), ov::ProgramFolder() + "/"}) {
        auto lib = ov::Library::LoadFrom(folder, "ov_core_testplugin.dll", error);
        ASSERT_NE(lib, nullptr) << folder << ": " << error;
        EXPECT_EQ(lib->path(), ov::ProgramFolder() + "/ov_core_testplugin.so");
    }
    struct Case {
        std::string folder;
        const char* name;
        const char* error;
    } cases[] = {
        {"relative/folder", "ov_core_testplugin.dll", "absolute"},
        {"", "ov_core_testplugin.dll", "absolute"},
        {ov::ProgramFolder(), "../ov_core_testplugin.dll", "plain file name"},
        {"/nonexistent-folder", "ov_core_testplugin.dll", "library not found: /nonexistent-folder/ov_core_testplugin.so"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_EQ(ov::Library::LoadFrom(c.folder, c.name, error), nullptr) << c.folder;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.folder << ": " << error;
    }
}

}  // namespace
