// Class libraries: a "Class" names a library that is loaded once per process, started with the
// locale language, its classes then found by name; at the store's destruction it is exited and
// freed. Libraries that cannot be loaded or started fail cleanly and are tried again next time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/commonlib.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"
#include "platform/core/file.h"

namespace {

class ClassLibraryTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        m_log = (std::filesystem::current_path() / "plugin.log").string();
        std::filesystem::remove(m_log);
        setenv("OV_TEST_PLUGIN_LOG", m_log.c_str(), 1);
    }
    void TearDown() override { unsetenv("OV_TEST_PLUGIN_LOG"); }

    static std::unique_ptr<COVDefStore> Store() {
        auto store = std::make_unique<COVDefStore>();
        EXPECT_EQ(store->SetLanguage("DEU", "DES"), 0);
        EXPECT_EQ(store->OpenRepository(storetest::Fixture("ui_classes")), 0);
        return store;
    }
    std::string Log() const {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_log;
};

TEST_F(ClassLibraryTest, ALibraryLoadsOnceAndIsFreedAtTheEnd) {
    ASSERT_EQ(QRXGetRuntimeClass("COVTestPluginWidget"), nullptr);
    {
        auto store = Store();
        ASSERT_EQ(store->LoadClassDll("Test Widget", 0), 0) << storetest::FirstMessage(*store);
        EXPECT_TRUE(store->IsPluginLoaded("dmtestplugin.dll"));
        // Its classes are found by name once it is started.
        const ov::RuntimeClass* cls = QRXGetRuntimeClass("COVTestPluginWidget");
        ASSERT_NE(cls, nullptr);
        std::unique_ptr<ov::Object> widget(cls->CreateObject());
        EXPECT_NE(widget, nullptr);
        // A second class of the same library, and the first again: no second start.
        ASSERT_EQ(store->LoadClassDll("Test Gadget", 0), 0);
        ASSERT_EQ(store->LoadClassDll("Test Widget", 0), 0);
        EXPECT_EQ(Log(), "dmtestplugin init DES\n");

        COVClassDef* def = nullptr;
        ASSERT_EQ(store->GetClassDef("Test Widget", def), 0);
        EXPECT_EQ(def->m_dllName, "dmtestplugin.dll");
        EXPECT_EQ(def->m_available, 1);
        ASSERT_EQ(store->GetClassDef("Test Gadget", def), 0);
        EXPECT_EQ(def->m_available, 0);
    }
    // Destroying the store exits and frees the library.
    EXPECT_EQ(Log(), "dmtestplugin init DES\ndmtestplugin exit \n");
    EXPECT_EQ(QRXGetRuntimeClass("COVTestPluginWidget"), nullptr);
}

TEST_F(ClassLibraryTest, BuiltInClassesNeedNoLibrary) {
    auto store = Store();
    EXPECT_EQ(store->LoadClassDll("Core Class", 0), 0);  // "kmqom" in lower case
    COVClassDef* def = nullptr;
    ASSERT_EQ(store->GetClassDef("Core Class", def), 0);
    EXPECT_EQ(def->m_dllName, "");
    EXPECT_EQ(Log(), "");
}

TEST_F(ClassLibraryTest, LibrariesThatCannotStartFailCleanly) {
    const std::string before = ov::CurrentDirectory();
    struct Case {
        const char* cls;
        uint16_t status;
        const char* library;  // named in the message
        const char* log;      // what the library logged
    };
    const Case cases[] = {
        {"No Init Class", 27000, "dmtestplugin_noinit.dll", ""},
        {"Failing Class", 27662, "dmtestplugin_failinit.dll", "dmtestplugin_failinit init DES\n"},
        {"Missing Library Class", 27001, "dmnosuchplugin.dll", ""},
        {"No DLL Object Class", 26973, "Nowhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        std::filesystem::remove(m_log);
        {
            auto store = Store();
            for (int attempt = 0; attempt < 2; ++attempt) {
                EXPECT_EQ(store->LoadClassDll(c.cls, 0), c.status);
                EXPECT_NE(storetest::FirstMessage(*store).find(c.library), std::string::npos)
                    << storetest::FirstMessage(*store);
                EXPECT_EQ(ov::CurrentDirectory(), before);
            }
            EXPECT_FALSE(store->IsPluginLoaded(c.library));
        }
        // Asked twice, tried twice; never exited, since it was never recorded.
        EXPECT_EQ(Log(), std::string(c.log) + c.log);
    }
    EXPECT_EQ(QRXGetRuntimeClass("COVTestPluginWidget"), nullptr);
}

TEST_F(ClassLibraryTest, TheFlagNamesTheOtherLibrary) {
    auto store = Store();
    EXPECT_EQ(store->LoadClassDll("Flagged Class", 1), 27001);
    EXPECT_NE(storetest::FirstMessage(*store).find("aTc.dll"), std::string::npos) << storetest::FirstMessage(*store);
    EXPECT_EQ(store->LoadClassDll("Flagged Class", 0), 27001);
    EXPECT_NE(storetest::FirstMessage(*store).find("abc.dll"), std::string::npos);
}

}  // namespace
