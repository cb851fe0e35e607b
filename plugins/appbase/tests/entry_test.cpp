// The library's entries, looked up by their decorated names as the class-library loader does:
// the counted calls keep the language resource library loaded from the first init to the last
// exit, a missing language gives -1 without losing the classes, the forwarding pair counts as the
// pair itself, and an exit without an init changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/commonlib.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "plugins/appbase/appbase_messages.h"

namespace {

using InitFn = int16_t (*)(const char*);
using ExitFn = void (*)();

class AppBaseEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_library = QRXLoadLibrary("appbase.dll", &error);
        ASSERT_TRUE(m_library) << error;
        m_init = m_library->EntryAs<InitFn>("_QRXDLLInit@4");
        m_exit = m_library->EntryAs<ExitFn>("_QRXDLLExit@0");
        m_forwardInit = m_library->EntryAs<InitFn>("_APPBASEDLLInit@4");
        m_forwardExit = m_library->EntryAs<ExitFn>("_APPBASEDLLExit@0");
        ASSERT_TRUE(m_init && m_exit && m_forwardInit && m_forwardExit);
        ASSERT_FALSE(HasTexts()) << "the library's texts are loaded before the test";
    }
    // The texts of the library's own message numbers are in the resource chain.
    static bool HasTexts() {
        std::string text;
        return ov::LoadString(OVMSG_APP_NO_CLEAR_FIELD, text);
    }

    std::unique_ptr<ov::Library> m_library;
    InitFn m_init = nullptr;
    ExitFn m_exit = nullptr;
    InitFn m_forwardInit = nullptr;
    ExitFn m_forwardExit = nullptr;
};

TEST_F(AppBaseEntryTest, TwoInitsAndOneExitKeepTheTextsTheSecondExitFreesThem) {
    EXPECT_EQ(m_init("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    EXPECT_EQ(m_init("ENU"), 0);
    m_exit();
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// No resource library of the language (or a name that would lead out of the program folder):
// -1, the classes are still found by name, the next init gives 0 without trying again, and the
// matching exits free nothing.
TEST_F(AppBaseEntryTest, AMissingLanguageGivesMinusOneAndKeepsTheClasses) {
    for (const char* language : {"XYZ", "enu", "../ENU", "ENU/../../ENU", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(m_init(language), -1);
        EXPECT_NE(QRXGetRuntimeClass("COVBCBase"), nullptr);
        EXPECT_NE(QRXGetRuntimeClass("COVUndoBaseRevise"), nullptr);
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_FALSE(HasTexts());
        m_exit();
        m_exit();
        EXPECT_FALSE(HasTexts());
        // Balanced again: the next first init loads the texts.
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_TRUE(HasTexts());
        m_exit();
    }
}

TEST_F(AppBaseEntryTest, TheForwardingPairCountsAsTheEntriesThemselves) {
    EXPECT_EQ(m_forwardInit("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    EXPECT_EQ(m_init("ENU"), 0);
    m_exit();
    EXPECT_TRUE(HasTexts());
    m_forwardExit();
    EXPECT_FALSE(HasTexts());
    // From the same state the same result.
    for (const char* language : {"ENU", "XYZ"}) {
        SCOPED_TRACE(language);
        const int16_t forwarded = m_forwardInit(language);
        m_forwardExit();
        EXPECT_EQ(forwarded, m_init(language));
        m_exit();
        EXPECT_FALSE(HasTexts());
    }
}

// An exit without its init does nothing: the count stays at 0, so the next init loads the texts.
TEST_F(AppBaseEntryTest, AnUnmatchedExitLeavesTheNextInitTheFirst) {
    m_exit();
    m_forwardExit();
    EXPECT_EQ(m_init("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

}  // namespace
