// The libraries' entries, looked up by their decorated names as the class-library loader does:
// calendarbc's counted calls keep the texts loaded from the first init to the last exit, a missing
// language gives -1 without losing the classes, calendarui starts calendarbc once and always
// answers 0, and an exit without an init changes nothing. Then the classes as the object manager
// makes them from the repository.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/commonlib.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "plugins/calendar/calendarbc/bc_activity.h"
#include "plugins/calendar/calendarbc/bc_cal_act.h"
#include "plugins/calendar/calendarbc/tests/calendar_fixture.h"

namespace {

using InitFn = int16_t (*)(const char*);
using ExitFn = void (*)();

class CalendarEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_bc = QRXLoadLibrary("calendarbc.dll", &error);
        ASSERT_TRUE(m_bc) << error;
        m_ui = QRXLoadLibrary("calendarui.dll", &error);
        ASSERT_TRUE(m_ui) << error;
        m_init = m_bc->EntryAs<InitFn>("_QRXDLLInit@4");
        m_exit = m_bc->EntryAs<ExitFn>("_QRXDLLExit@0");
        m_forwardInit = m_bc->EntryAs<InitFn>("_CALENDARBCDLLInit@4");
        m_forwardExit = m_bc->EntryAs<ExitFn>("_CALENDARBCDLLExit@0");
        m_uiInit = m_ui->EntryAs<InitFn>("_QRXDLLInit@4");
        m_uiExit = m_ui->EntryAs<ExitFn>("_QRXDLLExit@0");
        ASSERT_TRUE(m_init && m_exit && m_forwardInit && m_forwardExit && m_uiInit && m_uiExit);
        // Each library answers with its own entries, not with those of a library it links.
        ASSERT_NE(m_init, m_uiInit);
        ASSERT_NE(reinterpret_cast<void*>(m_init), m_bc->Entry("APPBASEDLLInit"));
        ASSERT_FALSE(HasTexts()) << "the calendar's texts are loaded before the test";
    }
    // A calendar message and an application base message are both in the resource chain.
    static bool HasTexts() {
        std::string calendar, base;
        const bool hasCalendar = ov::LoadString(OVMSG_CAL_ALARM_PAST, calendar);
        const bool hasBase = ov::LoadString(27069, base);
        EXPECT_EQ(hasCalendar, hasBase) << "the calendar's texts come and go with the base's pack";
        return hasCalendar;
    }
    static void ExpectClassesByName() {
        for (const char* name : {"COVBCActCal", "COVBCActivity", "COVBCCalAct"}) {
            const ov::RuntimeClass* cls = QRXGetRuntimeClass(name);
            ASSERT_NE(cls, nullptr) << name;
            std::unique_ptr<ov::Object> made(cls->CreateObject());
            ASSERT_TRUE(made) << name;
            EXPECT_STREQ(made->GetRuntimeClass()->className, name);
        }
    }

    std::unique_ptr<ov::Library> m_bc, m_ui;
    InitFn m_init = nullptr, m_forwardInit = nullptr, m_uiInit = nullptr;
    ExitFn m_exit = nullptr, m_forwardExit = nullptr, m_uiExit = nullptr;
};

TEST_F(CalendarEntryTest, TwoInitsAndOneExitKeepTheTextsTheLastExitFreesThem) {
    for (InitFn second : {m_init, m_forwardInit}) {
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_TRUE(HasTexts());
        EXPECT_EQ(second("ENU"), 0);
        m_exit();
        EXPECT_TRUE(HasTexts());
        m_forwardExit();
        EXPECT_FALSE(HasTexts());
    }
}

// No resource library of the language (or a name that would lead out of the program folder):
// calendarbc -1, calendarui 0, the classes still made by name, the next init 0 without trying
// again, and the matching exits leave the next first init to load the texts.
TEST_F(CalendarEntryTest, AMissingLanguageGivesMinusOneButNotForTheAppletLibrary) {
    for (const char* language : {"XYZ", "enu", "../ENU", ""}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(m_init(language), -1);
        ExpectClassesByName();
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_FALSE(HasTexts());
        m_exit();
        m_exit();
        EXPECT_EQ(m_uiInit(language), 0);
        EXPECT_FALSE(HasTexts());
        m_uiExit();
        EXPECT_EQ(m_init("ENU"), 0);
        EXPECT_TRUE(HasTexts());
        m_exit();
        EXPECT_FALSE(HasTexts());
    }
}

// However often calendarui is started, it holds calendarbc once: one direct exit of calendarbc
// frees the texts, and calendarui's last exit then finds nothing more to stop.
TEST_F(CalendarEntryTest, TheAppletLibraryCountsOnceOnTheComponentLibrary) {
    EXPECT_EQ(m_uiInit("ENU"), 0);
    EXPECT_EQ(m_uiInit("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_uiExit();
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
    m_uiExit();
    // Balanced: the next first init loads the texts again.
    EXPECT_EQ(m_init("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// An exit without its init does nothing: the counts stay at 0, so the next init loads the texts.
TEST_F(CalendarEntryTest, AnUnmatchedExitLeavesTheNextInitTheFirst) {
    m_uiExit();
    m_exit();
    m_forwardExit();
    EXPECT_EQ(m_uiInit("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_uiExit();
    EXPECT_FALSE(HasTexts());
    EXPECT_EQ(m_forwardInit("ENU"), 0);
    EXPECT_TRUE(HasTexts());
    m_exit();
    EXPECT_FALSE(HasTexts());
}

// The object manager makes each component by the class its definition names, from the library
// the class record names, which the data manager loads and starts.
class CalendarClassTest : public caltest::CalendarTest {};

TEST_F(CalendarClassTest, TheSamplesComponentsAreMadeByTheirRepositoryClasses) {
    struct Case {
        const char* busObj;
        const char* busComp;
        const char* className;
    };
    const Case cases[] = {
        {"Activity", "Activity", "COVBCActivity"},
        {"Day Activity", "Day Activity", "COVBCCalAct"},
        {"Activity Check", "Any Activity", "COVBCActCal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busComp);
        COVBusComp* bc = Open(c.busObj, c.busComp);
        ASSERT_TRUE(bc);
        EXPECT_STREQ(bc->GetRuntimeClass()->className, c.className);
        EXPECT_TRUE(bc->IsKindOf(QRXGetRuntimeClass("COVBCActCal")));
    }
    // The texts came with the library's start.
    std::string text;
    EXPECT_TRUE(ov::LoadString(OVMSG_CAL_ALARM_PAST, text));
}

}  // namespace
