// Alarm reminders on a session with a scripted alarm service: the minute between checks, the
// lead time, the order of several due alarms, occurrences of repeating appointments, the next day
// loaded before midnight, the tick count's wrap and a description that holds a placeholder.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/method_args.h"
#include "objmgr/model/service.h"
#include "platform/core/text.h"
#include "platform/ui/message_box.h"
#include "uiframe/shell/alarm_mgr.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

// The alarm service as the tests script it: each day's alarms in five texts each, and the calls.
class ScriptedAlarmService : public COVService {
public:
    std::map<std::string, CStringArray> days;
    std::vector<std::string> calls;
    uint16_t failGetAlarms = 0;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        const std::string method = name ? name : "";
        calls.push_back(method + " " + (args.empty() ? "" : args[0]));
        if (ov::EqualsNoCase(method, "GetAlarms")) {
            if (failGetAlarms) return Fail(failGetAlarms);
            CStringArray alarms = days[args.empty() ? "" : args[0]];
            COVInvokeMethodUtility::ArrayToString(alarms, result);
            return 0;
        }
        if (ov::EqualsNoCase(method, "ClearAlarm")) return 0;
        return COVService::DoInvokeMethod(name, args, result);
    }
};

class AlarmMgr : public UiSession {
protected:
    void SetUp() override {
        UiSession::SetUp();
        // Registered with the model, the service is found before the object manager's class.
        service = new ScriptedAlarmService;
        service->Init(COVAlarmMgr::kServiceName, mgr->m_pModel);
        env.clock.setTickCount(100000);
    }
    // The local time on the virtual clock.
    void SetNow(int month, int day, int hour, int minute, int second = 0) {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        env.clock.setNow(std::chrono::system_clock::from_time_t(std::mktime(&t)));
    }
    static std::string Display(int month, int day, int hour, int minute, int second = 0) {
        std::string text;
        COVDateTime(2026, month, day, hour, minute, second).GetAsFormattedString(text);
        return text;
    }
    // Lets the clock run on by ms (the tick count with it) and checks.
    void CheckAfter(uint32_t ms) {
        env.advance(ms);
        mgr->m_pAlarmMgr->CheckAlarms();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : env.prompt.boxes) out.push_back(box.text);
        return out;
    }

    ScriptedAlarmService* service = nullptr;
};

TEST_F(AlarmMgr, A10OClockAlarmWithFiveMinutesLeadShowsAt0955OnceAMinuteIsOver) {
    service->days["03/02/2026"] = {"03/02/2026", "10:00:00", "Oven inspection", "1-AL1", "N"};
    SetNow(3, 2, 9, 54, 30);
    mgr->InitAlarmMgr(nullptr);
    ASSERT_NE(mgr->m_pAlarmMgr, nullptr);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"GetAlarms 03/02/2026"}));
    COVAlarmMgr& alarms = *mgr->m_pAlarmMgr;
    ASSERT_EQ(alarms.GetCount(), 1);
    // 09:54:30: the limit is 09:59:30.
    alarms.CheckAlarms();
    EXPECT_TRUE(env.prompt.boxes.empty());
    // 59 s later the alarm is due, but the last check was less than a minute ago.
    CheckAfter(59000);
    EXPECT_TRUE(env.prompt.boxes.empty());
    env.prompt.script(ovui::IDOK);
    CheckAfter(1000);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    const auto& box = env.prompt.boxes[0];
    EXPECT_EQ(box.text, "Reminder for " + Display(3, 2, 10, 0) + ": Oven inspection (it is now " + Display(3, 2, 9, 55, 30) + ")");
    EXPECT_EQ(box.caption, "Orvane");
    EXPECT_EQ(box.type, ovui::MB_OK | ovui::MB_ICONEXCLAMATION | ovui::MB_SYSTEMMODAL);
    EXPECT_EQ(env.prompt.beeps, (std::vector<uint32_t>{ovui::MB_ICONEXCLAMATION}));
    EXPECT_EQ(service->calls.back(), "ClearAlarm 1-AL1");
    EXPECT_EQ(alarms.GetCount(), 0);
    // The same date loaded twice adds its alarms twice.
    mgr->InitAlarmMgr("03/02/2026");
    mgr->InitAlarmMgr("03/02/2026");
    EXPECT_EQ(alarms.GetCount(), 2);
}

TEST_F(AlarmMgr, DueAlarmsShowInOrderAndAnOccurrenceIsNotClearedInTheDatabase) {
    service->days["03/02/2026"] = {"03/02/2026", "10:05:00", "Second", "1-AL2", "N",
                                   "03/02/2026", "10:00:00", "Check %3 and %1", "1-AL1", "Y",
                                   "03/02/2026", "10:05:00", "Third", "1-AL3", "N",
                                   "03/02/2026", "10:30:00", "Later"};  // incomplete: left out
    SetNow(3, 2, 10, 2);
    mgr->InitAlarmMgr("03/02/2026");
    COVAlarmMgr& alarms = *mgr->m_pAlarmMgr;
    ASSERT_EQ(alarms.GetCount(), 3);
    EXPECT_EQ(alarms.GetDescription(0), "Check %3 and %1");
    EXPECT_TRUE(alarms.IsLocal("1-AL1"));
    for (int i = 0; i < 3; ++i) env.prompt.script(ovui::IDOK);
    alarms.CheckAlarms();
    const std::string now = Display(3, 2, 10, 2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Reminder for " + Display(3, 2, 10, 0) + ": Check %3 and %1 (it is now " + now + ")",
                              "Reminder for " + Display(3, 2, 10, 5) + ": Second (it is now " + now + ")",
                              "Reminder for " + Display(3, 2, 10, 5) + ": Third (it is now " + now + ")"}));
    EXPECT_EQ(env.prompt.beeps.size(), 3u);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"GetAlarms 03/02/2026", "ClearAlarm 1-AL2", "ClearAlarm 1-AL3"}));
    EXPECT_FALSE(alarms.IsLocal("1-AL1"));
}

TEST_F(AlarmMgr, TheNextDayLoadsWithinTheLeadTimeOfMidnight) {
    service->days["03/02/2026"] = {"03/02/2026", "23:59:00", "Close the shop", "1-AL4", "N"};
    service->days["03/03/2026"] = {"03/03/2026", "00:01:00", "Open the ovens", "1-AL5", "N",
                                   "03/03/2026", "08:00:00", "Deliveries", "1-AL6", "N"};
    SetNow(3, 2, 23, 50);
    mgr->InitAlarmMgr(nullptr);
    COVAlarmMgr& alarms = *mgr->m_pAlarmMgr;
    alarms.CheckAlarms();
    EXPECT_EQ(alarms.GetCount(), 1);
    EXPECT_EQ(alarms.GetDate().GetDay(), 2);
    // At 23:57 the limit is past midnight: the next day's alarms come, today's pending one stays
    // until it is shown with the first of them.
    SetNow(3, 2, 23, 57);
    env.prompt.script(ovui::IDOK);
    env.prompt.script(ovui::IDOK);
    CheckAfter(60000);
    EXPECT_EQ(alarms.GetDate().GetDay(), 3);
    EXPECT_EQ(service->calls[1], "GetAlarms 03/03/2026");
    ASSERT_EQ(env.prompt.boxes.size(), 2u);
    EXPECT_NE(env.prompt.boxes[0].text.find("Close the shop"), std::string::npos);
    EXPECT_NE(env.prompt.boxes[1].text.find("Open the ovens"), std::string::npos);
    ASSERT_EQ(alarms.GetCount(), 1);
    EXPECT_EQ(alarms.GetDescription(0), "Deliveries");
}

TEST_F(AlarmMgr, TheMinuteIsCountedAcrossTheTickCountsWrap) {
    SetNow(3, 2, 9, 0);
    mgr->InitAlarmMgr(nullptr);
    COVAlarmMgr& alarms = *mgr->m_pAlarmMgr;
    // The last check just before the counter wraps; then an alarm that is due already.
    constexpr uint32_t kLast = 0xFFFFF000u;
    env.clock.setTickCount(kLast);
    alarms.CheckAlarms();
    alarms.SetAlarm("03/02/2026", "08:00:00", "Past due", "1-AL7", 1);
    struct Step {
        const char* what;
        uint32_t ticks;
        size_t boxes;
    };
    const Step steps[] = {{"wrapped, 59 s after", kLast + 59000u, 0}, {"wrapped, 60 s after", kLast + 60000u, 1}};
    env.prompt.script(ovui::IDOK);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        env.clock.setTickCount(s.ticks);
        alarms.CheckAlarms();
        EXPECT_EQ(env.prompt.boxes.size(), s.boxes);
    }
    // An alarm set as local is not cleared in the database.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"GetAlarms 03/02/2026"}));
}

TEST_F(AlarmMgr, AFailingServiceShowsItsErrorAndLeavesTheListAsItWas) {
    SetNow(3, 2, 9, 0);
    mgr->InitAlarmMgr(nullptr);
    COVAlarmMgr& alarms = *mgr->m_pAlarmMgr;
    alarms.SetAlarm("03/02/2026", "11:00:00", "Kept", "1-AL8", 0);
    service->failGetAlarms = 27009;
    mgr->InitAlarmMgr("03/03/2026");
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{27009}));
    ASSERT_EQ(alarms.GetCount(), 1);
    EXPECT_EQ(alarms.GetId(0), "1-AL8");
    // The first alarm of an id goes, the later one with the same id stays.
    alarms.SetAlarm("03/02/2026", "12:00:00", "Twin", "1-AL8", 0);
    alarms.ClearAlarm("1-AL8");
    ASSERT_EQ(alarms.GetCount(), 1);
    EXPECT_EQ(alarms.GetDescription(0), "Twin");
}

TEST(AlarmReminderText, ThePlaceholdersAreFilledInOnePass) {
    struct Case {
        const char* pattern;
        const char* description;
        const char* want;
    };
    const Case cases[] = {
        {"%1: %2 at %3", "Bake", "10:00: Bake at 09:55"},
        {"%2 %1", "Bake %3 %1", "Bake %3 %1 10:00"},  // values are never read again
        {"%1 %1 %2", "x", "10:00 %1 x"},           // the first of each only
        {"100%", "x", "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COVAlarmMgr::FormatReminder(c.pattern, "10:00", c.description, "09:55"), c.want) << c.pattern;
}

}  // namespace
}  // namespace uiframe::test
