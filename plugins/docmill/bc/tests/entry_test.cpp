// The library's entries, looked up by their decorated names as the class-library loader does: its
// counted calls keep the texts (its own and the application base's, in one pack) loaded from the
// first init to the last exit whichever pair is called, a missing language gives -1 (65535 as a
// 16-bit status) without losing the class and 0 on later calls, and an exit without an init
// changes nothing. Then the class as the data manager loads it for the repository's record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/commonlib.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "plugins/docmill/bc/ppsl_names.h"
#include "plugins/docmill/bc/tests/proposal_fixture.h"

namespace {

using InitFn = int16_t (*)(const char*);
using ExitFn = void (*)();

class ProposalEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_library = QRXLoadLibrary("docmillbc.dll", &error);
        ASSERT_TRUE(m_library) << error;
        m_init = m_library->EntryAs<InitFn>("_QRXDLLInit@4");
        m_exit = m_library->EntryAs<ExitFn>("_QRXDLLExit@0");
        m_forwardInit = m_library->EntryAs<InitFn>("_DOCMILLBCDLLInit@4");
        m_forwardExit = m_library->EntryAs<ExitFn>("_DOCMILLBCDLLExit@0");
        ASSERT_TRUE(m_init && m_exit && m_forwardInit && m_forwardExit);
        // The library answers with its own entries, not with those of the library it links.
        ASSERT_NE(reinterpret_cast<void*>(m_init), m_library->Entry("APPBASEDLLInit"));
        ASSERT_FALSE(HasTexts()) << "the proposal texts are loaded before the test";
    }
    // A proposal text and an application base message are both in the resource chain.
    static bool HasTexts() {
        std::string proposal, base;
        const bool hasProposal = ov::LoadString(OVSTR_PPSL_ADMIN_BUSOBJ, proposal);
        const bool hasBase = ov::LoadString(27069, base);
        EXPECT_EQ(hasProposal, hasBase) << "the proposal texts come and go with the base's pack";
        if (hasProposal) EXPECT_EQ(proposal, "Proposal Admin");
        return hasProposal;
    }

    std::unique_ptr<ov::Library> m_library;
    InitFn m_init = nullptr, m_forwardInit = nullptr;
    ExitFn m_exit = nullptr, m_forwardExit = nullptr;
};

// One count for both pairs: whichever init comes first loads the pack, whichever exit comes
// last frees it.
TEST_F(ProposalEntryTest, TwoInitsAndOneExitKeepThePackTheLastExitFreesIt) {
    struct Case {
        const char* what;
        InitFn first, second;
        ExitFn firstExit, lastExit;
    };
    const Case cases[] = {
        {"the loader twice", m_init, m_init, m_exit, m_exit},
        {"loader, then the generation library", m_init, m_forwardInit, m_exit, m_forwardExit},
        {"generation library, then the loader; the loader exits last", m_forwardInit, m_init, m_forwardExit, m_exit},
        {"the generation library twice", m_forwardInit, m_forwardInit, m_forwardExit, m_forwardExit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.first("ENU"), 0);
        EXPECT_TRUE(HasTexts());
        EXPECT_EQ(c.second("ENU"), 0);
        c.firstExit();
        EXPECT_TRUE(HasTexts()) << "the first exit took the pack out under the second use";
        c.lastExit();
        EXPECT_FALSE(HasTexts());
    }
}

// No resource library of the language (or a name that would lead out of the program folder):
// 65535 first, the class still made by name, 0 on the next init without trying again, and the
// matching exits leave the next first init to load the texts.
TEST_F(ProposalEntryTest, AMissingPackGives65535FirstAnd0Later) {
    for (const char* language : {"XYZ", "enu", "../ENU", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(static_cast<uint16_t>(m_forwardInit(language)), 65535);
        const ov::RuntimeClass* cls = QRXGetRuntimeClass("COVBCProposal");
        ASSERT_NE(cls, nullptr);
        std::unique_ptr<ov::Object> made(cls->CreateObject());
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetRuntimeClass()->className, "COVBCProposal");
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_FALSE(HasTexts());
        m_exit();
        m_forwardExit();
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_TRUE(HasTexts());
        m_exit();
        EXPECT_FALSE(HasTexts());
    }
}

// The count never goes below 0: unmatched exits leave the next init the first.
TEST_F(ProposalEntryTest, AnUnmatchedExitLeavesTheNextInitTheFirst) {
    m_exit();
    m_forwardExit();
    EXPECT_EQ(m_forwardInit("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// The data manager loads the library for the class record when a component of its class is
// first made, starts it (the texts come), and stops it when it ends.
class ProposalClassTest : public ppsltest::ProposalTest {};

TEST_F(ProposalClassTest, TheDataManagerLoadsTheLibraryByTheRepositoryClassAndStopsItAtItsEnd) {
    std::string text;
    EXPECT_FALSE(ov::LoadString(OVSTR_PPSL_ADMIN_BUSOBJ, text)) << "loaded before a component of its class was made";
    COVBusComp* templates = Open("Proposal Admin", "Proposal Template");
    ASSERT_TRUE(templates);
    EXPECT_STREQ(templates->GetRuntimeClass()->className, "COVBCProposal");
    EXPECT_TRUE(ov::LoadString(OVSTR_PPSL_ADMIN_BUSOBJ, text));
    m_bo->Release();
    m_bo = nullptr;
    m_model.reset();
    QRXObjMgrDLLExit();
    m_started = false;
    EXPECT_FALSE(ov::LoadString(OVSTR_PPSL_ADMIN_BUSOBJ, text)) << "the data manager's end did not stop the library";
}

}  // namespace
