// The library's entries, looked up by their decorated names as the class-library loader does: the
// four share one count, so the pack "exprespack.ENU" is entered once however many uses there are
// and leaves with the last exit, in either order of the exits; a missing language gives -1
// without losing the class; an exit without an init changes nothing. Then the library as the data
// manager loads it for the repository's class record, and frees it with the model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/commonlib.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "plugins/sales/expensebc/exp_names.h"
#include "plugins/sales/expensebc/tests/expense_fixture.h"

namespace {

using InitFn = int16_t (*)(const char*);
using ExitFn = void (*)();

// The library's own text is in the resource chain.
bool HasExpenseTexts() {
    std::string text;
    return ov::LoadString(OVSTR_EXP_REPORT_BC, text) && text == "Expense Report";
}

class ExpenseEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_library = QRXLoadLibrary("expensebc.dll", &error);
        ASSERT_TRUE(m_library) << error;
        m_init = m_library->EntryAs<InitFn>("_QRXDLLInit@4");
        m_exit = m_library->EntryAs<ExitFn>("_QRXDLLExit@0");
        m_forwardInit = m_library->EntryAs<InitFn>("_EXPENSEBCDLLInit@4");
        m_forwardExit = m_library->EntryAs<ExitFn>("_EXPENSEBCDLLExit@0");
        ASSERT_TRUE(m_init && m_exit && m_forwardInit && m_forwardExit);
        ASSERT_FALSE(HasExpenseTexts()) << "the library's texts are loaded before the test";
    }

    std::unique_ptr<ov::Library> m_library;
    InitFn m_init = nullptr, m_forwardInit = nullptr;
    ExitFn m_exit = nullptr, m_forwardExit = nullptr;
};

// A pack's table leaves the chain at its first exit: the count keeps it entered from the first
// init to the last exit, whichever pair comes first and whichever exit comes first.
TEST_F(ExpenseEntryTest, TwoUsesKeepThePackEnteredUntilTheLastExitInEitherOrder) {
    struct Case {
        const char* name;
        InitFn first, second;
        ExitFn firstExit, lastExit;
    };
    const Case cases[] = {
        {"loader, then applet library; loader exits first", m_init, m_forwardInit, m_exit, m_forwardExit},
        {"loader, then applet library; applet library exits first", m_init, m_forwardInit, m_forwardExit, m_exit},
        {"applet library, then loader; loader exits first", m_forwardInit, m_init, m_exit, m_forwardExit},
        {"the loader twice", m_init, m_init, m_exit, m_exit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.first("ENU"), 0);
        EXPECT_TRUE(HasExpenseTexts());
        EXPECT_EQ(c.second("ENU"), 0);
        c.firstExit();
        EXPECT_TRUE(HasExpenseTexts()) << "the first exit took the pack out under the second use";
        c.lastExit();
        EXPECT_FALSE(HasExpenseTexts());
    }
}

// No resource library of the language (or a name that would lead out of the program folder): -1,
// the class still made by name, the next init 0 without trying again, and the matching exits
// leave the next first init to load the texts.
TEST_F(ExpenseEntryTest, AMissingLanguageGivesMinusOneAndKeepsTheClass) {
    for (const char* language : {"XYZ", "enu", "../ENU", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(m_forwardInit(language), -1);
        const ov::RuntimeClass* cls = QRXGetRuntimeClass("COVBCExprpt");
        ASSERT_NE(cls, nullptr);
        std::unique_ptr<ov::Object> made(cls->CreateObject());
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetRuntimeClass()->className, "COVBCExprpt");
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_FALSE(HasExpenseTexts());
        m_exit();
        m_forwardExit();
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_TRUE(HasExpenseTexts());
        m_exit();
        EXPECT_FALSE(HasExpenseTexts());
    }
}

// The count never goes below 0: unmatched exits leave the next init the first.
TEST_F(ExpenseEntryTest, AnUnmatchedExitLeavesTheNextInitTheFirst) {
    m_exit();
    m_forwardExit();
    m_exit();
    EXPECT_EQ(m_forwardInit("ENU"), 0);
    EXPECT_TRUE(HasExpenseTexts());
    m_exit();
    EXPECT_FALSE(HasExpenseTexts());
}

// The data manager loads the library for the class record of the component's class when the
// component is first made, starts it (its texts come), and stops it when it ends.
class ExpenseClassTest : public exptest::ExpenseTest {};

TEST_F(ExpenseClassTest, TheDataManagerLoadsTheLibraryByTheRepositoryClassAndStopsItAtItsEnd) {
    EXPECT_FALSE(HasExpenseTexts()) << "loaded before a component of its class was made";
    for (const auto& [busObj, busComp] : {std::pair{"Expense", "Expense Report"},
                                          std::pair{"Strict Expense", "Strict Expense Report"}}) {
        SCOPED_TRACE(busComp);
        COVBCExprpt* bc = Open(busObj, busComp);
        ASSERT_TRUE(bc);
        EXPECT_STREQ(bc->GetRuntimeClass()->className, "COVBCExprpt");
        EXPECT_TRUE(HasExpenseTexts());
    }
    m_bo->Release();
    m_bo = nullptr;
    m_model.reset();
    QRXObjMgrDLLExit();
    m_started = false;
    EXPECT_FALSE(HasExpenseTexts()) << "the data manager's end did not stop the library";
}

}  // namespace
