// The library's entries, looked up by their decorated names as the class-library loader does:
// counted calls that start the application base (and so the texts) with the first init and stop
// it with the last exit, a missing language that gives -1 without losing the classes, the
// forwarding pair counted as the entries themselves, and an exit without an init that changes
// nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/commonlib.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "plugins/quotefcst/quote_strings.h"

namespace {

using InitFn = int16_t (*)(const char*);
using ExitFn = void (*)();

class QuoteEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_library = QRXLoadLibrary("quotefcst.dll", &error);
        ASSERT_TRUE(m_library) << error;
        m_init = m_library->EntryAs<InitFn>("_QRXDLLInit@4");
        m_exit = m_library->EntryAs<ExitFn>("_QRXDLLExit@0");
        m_forwardInit = m_library->EntryAs<InitFn>("_QUOTEFCSTDLLInit@4");
        m_forwardExit = m_library->EntryAs<ExitFn>("_QUOTEFCSTDLLExit@0");
        ASSERT_TRUE(m_init && m_exit && m_forwardInit && m_forwardExit);
        ASSERT_FALSE(HasTexts()) << "the library's texts are loaded before the test";
    }
    // The texts of the library's own message numbers are in the resource chain.
    static bool HasTexts() {
        std::string text;
        return ov::LoadString(OVMSG_QI_UPSELL_PER_TIER, text);
    }

    std::unique_ptr<ov::Library> m_library;
    InitFn m_init = nullptr;
    ExitFn m_exit = nullptr;
    InitFn m_forwardInit = nullptr;
    ExitFn m_forwardExit = nullptr;
};

TEST_F(QuoteEntryTest, TwoInitsAndOneExitKeepTheTextsTheSecondExitFreesThem) {
    EXPECT_EQ(m_init("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    EXPECT_EQ(m_init("ENU"), 0);
    m_exit();
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// No resource library of the language: -1, the classes are still made by name, the next init
// gives 0 without trying again, and the matching exits free nothing.
TEST_F(QuoteEntryTest, AMissingLanguageGivesMinusOneAndKeepsTheClasses) {
    for (const char* language : {"XYZ", "../ENU", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(m_init(language), -1);
        for (const char* name : {"COVBCQuoteItem", "COVBCBase"}) {
            const ov::RuntimeClass* cls = QRXGetRuntimeClass(name);
            ASSERT_NE(cls, nullptr) << name;
            ov::Object* made = cls->CreateObject();
            EXPECT_NE(made, nullptr) << name;
            if (auto* bc = dynamic_cast<COVBusComp*>(made)) bc->Release();
        }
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

// A library linking this one starts it by the forwarding pair: one count with the entries.
TEST_F(QuoteEntryTest, TheForwardingPairCountsAsTheEntriesThemselves) {
    EXPECT_EQ(m_forwardInit("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    EXPECT_EQ(m_init("ENU"), 0);
    m_forwardExit();
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
    m_forwardExit();
    EXPECT_EQ(m_init("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// An exit without its init does nothing: the count stays at 0, so the next init loads the
// texts, and the application base's own count is not taken down either.
TEST_F(QuoteEntryTest, AnUnmatchedExitLeavesTheNextInitTheFirst) {
    m_exit();
    m_forwardExit();
    EXPECT_EQ(m_init("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// The application base started by its own loader entry stays started when this library's last
// exit runs: each library takes back only its own start.
TEST_F(QuoteEntryTest, TheApplicationBaseKeepsItsOwnStart) {
    std::string error;
    std::unique_ptr<ov::Library> appbase = QRXLoadLibrary("appbase.dll", &error);
    ASSERT_TRUE(appbase) << error;
    auto baseInit = appbase->EntryAs<InitFn>("_QRXDLLInit@4");
    auto baseExit = appbase->EntryAs<ExitFn>("_QRXDLLExit@0");
    ASSERT_TRUE(baseInit && baseExit);
    EXPECT_EQ(baseInit("ENU"), 0);
    EXPECT_EQ(m_init("ENU"), 0);
    m_exit();
    EXPECT_TRUE(HasTexts());
    baseExit();
    EXPECT_FALSE(HasTexts());
}

}  // namespace
