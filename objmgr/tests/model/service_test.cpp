// Services found and made by name through the model, their counted lifetime, and the alarm
// manager on appointments of the sample database with the special components' tables, read
// through a test calendar class.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/method_args.h"
#include "objmgr/model/alarm_mgr.h"
#include "objmgr/om_messages.h"
#include "objmgr/model/service.h"
#include "objmgr/tests/sample_fixture.h"
#include "objmgr/tests/session_fixture.h"

namespace {
// The counters record how many counted services have been constructed and destroyed, which lets
// the service tests see when the model makes or frees one. The alarm tests work from the other
// side: they insert appointments with SQL, ask the model for the alarm manager by name, and
// compare its packed answer with the rows. The test calendar stands between the two, narrowing its
// own query as the manager tells it and logging each call, so that the order and arguments of the
// calls can be checked too. Counters and log are static and outlive a test, so the fixtures reset
// them in SetUp.
int g_servicesMade = 0;
int g_servicesGone = 0;
}  // namespace

// A service that counts its instances.
class COVTestCountedService : public COVService {
    OV_DECLARE_DYNCREATE(COVTestCountedService)
public:
    COVTestCountedService() { ++g_servicesMade; }

protected:
    // Protected, so a test cannot delete a service or put one on the stack; Release is the way to
    // end it.
    ~COVTestCountedService() override { ++g_servicesGone; }
};
// Lets the class be created from its name, which is how GetService reaches the constructor; no
// test constructs it directly.
OV_IMPLEMENT_DYNCREATE(COVTestCountedService, COVService)

// The calendar the alarm manager reads: "InitCalendar" restricts it to its first date,
// "SetAlarmFilter" "ON" to appointments with an alarm, "IsRecordRepAppt" tells whether the
// current one repeats.
class COVTestCalendar : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestCalendar)
public:
    // Static because the tests never hold the calendar instance that the alarm manager uses. The
    // log is shared by all instances.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }

protected:
    // The call is logged before it is dispatched, name and arguments joined by spaces
    // ("SetAlarmFilter ON"), so a method that is passed on to the base class shows up in the log
    // as well.
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        std::string call = name;
        for (const std::string& arg : args) call += " " + arg;
        Calls().push_back(call);
        const std::string method = name;
        // With anything but the single argument "ON" this succeeds and leaves the search as it
        // was.
        if (method == "SetAlarmFilter") return args.size() == 1 && args[0] == "ON" ? SetSearchSpec("Alarm", "Y", 1, 0) : 0;
        // Only the first argument restricts the rows; the rest are merely logged. at() throws if
        // the list is empty.
        if (method == "InitCalendar") return SetSearchSpec("Start Date", args.at(0), 1, 0);
        if (method == "IsRecordRepAppt") return FieldValue("Repeating", result);
        return COVBusComp::DoInvokeMethod(name, args, result);
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestCalendar, COVBusComp)

namespace {

// The status for an unknown method name, and also for a known name called with the wrong number of
// arguments.
constexpr uint16_t kNoSuchServiceMethod = 27245;

class ServiceTest : public omtest::SessionTest {
protected:
    void SetUp() override {
        omtest::SessionTest::SetUp();
        g_servicesMade = g_servicesGone = 0;
    }
    // The pointer is borrowed: the caller releases it only to end the service or to match its own
    // AddRef. A failure is reported here but still returns, so callers check for null.
    COVService* Service(const char* name) {
        COVService* service = nullptr;
        EXPECT_EQ(m_model->GetService(name, service), 0) << storetest::FirstMessage(*m_model);
        return service;
    }
};

TEST_F(ServiceTest, GetServiceGivesTheOneRegisteredInstanceWithoutAReference) {
    COVService* first = Service("COVTestCountedService");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "COVTestCountedService");
    // The one reference belongs to the registration; handing the service out adds none.
    EXPECT_EQ(first->GetRefCount(), 1);
    COVService* again = Service("covtestcountedservice");  // names compare without regard to case
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(g_servicesMade, 1);
}

TEST_F(ServiceTest, AnUnknownClassGivesNoServiceAndAnEmptyStack) {
    // A pointer that is not null and is never followed, so the check for null below proves that
    // GetService clears it on failure.
    COVService* service = reinterpret_cast<COVService*>(this);
    // The failure shows only in the status. The model's error code stays 0, so a caller that looks
    // at the error code alone would miss it.
    EXPECT_EQ(m_model->GetService("COVNoSuchServiceClass", service), 0xFFFF);
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(m_model->GetErrorCode(), 0);
    // A class of another kind is no service either.
    EXPECT_EQ(m_model->GetService("COVBusComp", service), 0xFFFF);
    EXPECT_EQ(service, nullptr);
}

TEST_F(ServiceTest, ReleasingTheRegisteredInstanceEndsItAndTheNextRequestMakesAnother) {
    COVService* first = Service("COVTestCountedService");
    ASSERT_TRUE(first);
    // This gives up the registration's only reference, so the service is destroyed. It must also
    // leave the model's registry, or the next request would return a dead pointer instead of
    // making instance number two.
    first->Release();
    EXPECT_EQ(g_servicesGone, 1);
    COVService* second = Service("COVTestCountedService");
    ASSERT_TRUE(second);
    EXPECT_EQ(g_servicesMade, 2);
    EXPECT_EQ(second->GetRefCount(), 1);
}

TEST_F(ServiceTest, TheModelReleasesItsServicesOnceAndDetachesThem) {
    COVService* kept = Service("COVTestCountedService");
    ASSERT_TRUE(kept);
    // The count goes from 1 to 2, so the service outlives the model: the model's single release
    // brings it back to 1.
    kept->AddRef();
    Service("COVService");
    m_model.reset();
    EXPECT_EQ(g_servicesGone, 0);
    EXPECT_EQ(kept->GetRefCount(), 1);
    // The emptied name shows that the service was detached from the model before the model went.
    EXPECT_EQ(kept->GetName(), "");
    kept->Release();  // the model is gone: nothing to unregister from
    EXPECT_EQ(g_servicesGone, 1);
}

TEST_F(ServiceTest, AServiceRegisteredTwiceIsReleasedOnceWhenTheModelGoes) {
    COVService* service = Service("COVTestCountedService");
    ASSERT_TRUE(service);
    struct Case {
        const char* what;
        std::function<void()> registerAgain;
    };
    // Both ways of registering run in turn on the same instance. Neither may add a second entry or
    // a reference, since the model would then release the service more than once.
    const Case cases[] = {
        {"named again", [&] { service->Init("COVTestCountedService", m_model.get()); }},
        {"registered again", [&] { m_model->RegisterService(service); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.registerAgain();
        EXPECT_EQ(Service("COVTestCountedService"), service);
        EXPECT_EQ(service->GetRefCount(), 1);
    }
    m_model.reset();
    EXPECT_EQ(g_servicesMade, 1);
    EXPECT_EQ(g_servicesGone, 1);
}

TEST_F(ServiceTest, TheBaseOffersNoMethod) {
    COVService* service = Service("COVService");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->CanInvokeMethod("Anything"), 0);
    CStringArray args{"x"};
    // Starts filled to show that the result is emptied even when the call fails.
    std::string result = "stale";
    EXPECT_EQ(service->InvokeMethod("Anything", args, result), kNoSuchServiceMethod);
    EXPECT_EQ(result, "");
    EXPECT_EQ(service->GetErrorCode(), kNoSuchServiceMethod);
    EXPECT_NE(storetest::FirstMessage(*service).find("Anything"), std::string::npos) << storetest::FirstMessage(*service);
    EXPECT_EQ(service->Start(""), 0);
    EXPECT_EQ(service->IsStarted(), 1);
}

// --- The alarm manager ------------------------------------------------------------------------

class AlarmTest : public omtest::SampleTest {
protected:
    // Picks the sample variant that has the calendar and the OV_APPT table.
    std::string Fixture() const override { return "special"; }
    void SetUp() override {
        omtest::SampleTest::SetUp();
        COVTestCalendar::Calls().clear();
        COVDateTime now;
        now.SetToNow();
        std::string stamp;
        now.GetAsString(stamp);  // MM/DD/YYYY HH:MM:SS
        // For example, "03/09/2026 14:05:00" gives m_today "03/09/2026" and m_todayIso
        // "2026-03-09". The alarm manager takes the first form, the table stores the second.
        m_today = stamp.substr(0, 10);
        m_todayIso = m_today.substr(6, 4) + "-" + m_today.substr(0, 2) + "-" + m_today.substr(3, 2);
    }
    // The values are pasted into the statement, so none may contain a single quote. A double quote
    // is fine and is used below.
    void Appointment(const std::string& id, const std::string& dateIso, const std::string& time, const std::string& alarm,
                     const std::string& repeating) {
        Sql("INSERT INTO OV_APPT (ROW_ID, START_DT, START_TM, DESCR, ALARM_FLG, REPEAT_FLG) VALUES ('" + id + "', '" +
            dateIso + "', '" + time + "', 'Meet " + id + "', '" + alarm + "', '" + repeating + "')");
    }
    COVService* AlarmMgr() {
        COVService* service = nullptr;
        EXPECT_EQ(m_model->GetService("COVOMAlarmMgr", service), 0) << storetest::FirstMessage(*m_model);
        return service;
    }
    // The packed list as its texts.
    static CStringArray Unpacked(const std::string& packed) {
        CStringArray texts;
        EXPECT_EQ(COVInvokeMethodUtility::StringToArray(packed.c_str(), texts), 1);
        return texts;
    }

    std::string m_today;
    std::string m_todayIso;
};

TEST_F(AlarmTest, GetAlarmsListsTheDaysAlarmsButNotARepeatingOneThatIsOver) {
    // The times sit at the two ends of the day, so that "passed" and "to come" hold at practically
    // any moment the test runs. The alarm filter drops 0-AP4 and the calendar's date drops 0-AP5,
    // which leaves the repeat rule to decide between the first three.
    Appointment("0-AP1", m_todayIso, "00:00:00", "Y", "Y");  // repeating, its time passed
    Appointment("0-AP2", m_todayIso, "00:00:00", "Y", "N");  // passed, but does not repeat
    Appointment("0-AP3", m_todayIso, "23:59:59", "Y", "Y");  // repeating, still to come
    Appointment("0-AP4", m_todayIso, "12:00:00", "N", "N");  // no alarm
    Appointment("0-AP5", "2001-01-01", "12:00:00", "Y", "N");  // another day
    COVService* alarms = AlarmMgr();
    ASSERT_TRUE(alarms);
    CStringArray args{m_today};
    std::string result;
    ASSERT_EQ(alarms->InvokeMethod("GetAlarms", args, result), 0) << storetest::FirstMessage(*alarms);
    // Five texts for each appointment: date, start time, description, row id and repeat flag.
    EXPECT_EQ(Unpacked(result), (CStringArray{m_today, "00:00:00", "Meet 0-AP2", "0-AP2", "N",  //
                                              m_today, "23:59:59", "Meet 0-AP3", "0-AP3", "Y"}));
    ASSERT_GE(COVTestCalendar::Calls().size(), 2u);
    EXPECT_EQ(COVTestCalendar::Calls()[0], "SetAlarmFilter ON");
    // rfind with position 0 is a test for a prefix. The day is passed three times; the argument
    // after it is not pinned down.
    EXPECT_EQ(COVTestCalendar::Calls()[1].rfind("InitCalendar " + m_today + " " + m_today + " " + m_today + " ", 0), 0u);
    EXPECT_NE(COVTestCalendar::Calls()[1].find(" N DAY"), std::string::npos);
}

TEST_F(AlarmTest, AnEmptyDayGivesTheEmptyList) {
    COVService* alarms = AlarmMgr();
    ASSERT_TRUE(alarms);
    CStringArray args{m_today};
    std::string result = "stale";
    EXPECT_EQ(alarms->InvokeMethod("GetAlarms", args, result), 0) << storetest::FirstMessage(*alarms);
    EXPECT_EQ(result, "");
}

// An application that defines no calendar (the sample without its own): no alarms, and nothing
// to show.
class AlarmWithoutCalendarTest : public omtest::SampleTest {
protected:
    // Picks the sample variant whose application lacks the calendar.
    std::string Fixture() const override { return "nocalendar"; }
};

TEST_F(AlarmWithoutCalendarTest, AnApplicationWithoutACalendarHasNoAlarms) {
    COVService* alarms = nullptr;
    ASSERT_EQ(m_model->GetService("COVOMAlarmMgr", alarms), 0) << storetest::FirstMessage(*m_model);
    CStringArray args{"01/02/2026"};
    std::string result = "stale";
    EXPECT_EQ(alarms->InvokeMethod("GetAlarms", args, result), 0) << storetest::FirstMessage(*alarms);
    EXPECT_EQ(result, "");
    EXPECT_EQ(alarms->GetErrorCode(), 0);
    // Clearing an alarm still needs the calendar.
    args = {"0-AP1"};
    EXPECT_EQ(alarms->InvokeMethod("ClearAlarm", args, result), 26973);
}

TEST_F(AlarmTest, AMethodWithAnotherNumberOfArgumentsIsNotOffered) {
    COVService* alarms = AlarmMgr();
    ASSERT_TRUE(alarms);
    struct Case {
        const char* method;
        CStringArray args;
    };
    // Name and argument count are matched together: GetAlarms and ClearAlarm take one argument
    // each, so two or none is refused just like the unknown "Snooze".
    const Case cases[] = {
        {"GetAlarms", {m_today, m_today}},
        {"ClearAlarm", {}},
        {"Snooze", {"0-AP1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // InvokeMethod takes a list it may change, and the cases are const.
        CStringArray args = c.args;
        std::string result;
        EXPECT_EQ(alarms->InvokeMethod(c.method, args, result), kNoSuchServiceMethod);
        EXPECT_NE(storetest::FirstMessage(*alarms).find(c.method), std::string::npos);
    }
}

TEST_F(AlarmTest, ClearAlarmSwitchesOffTheAlarmOfExactlyThatRecord) {
    // The other two ids resemble this one, so a search that mishandled the quote or matched by
    // prefix would fail or switch off the wrong alarm.
    Appointment("0-AP\"1", m_todayIso, "09:00:00", "Y", "N");  // a quote in the row id
    Appointment("0-AP", m_todayIso, "10:00:00", "Y", "N");
    Appointment("0-AP1", m_todayIso, "11:00:00", "Y", "N");
    COVService* alarms = AlarmMgr();
    ASSERT_TRUE(alarms);
    CStringArray args{"0-AP\"1"};
    std::string result;
    ASSERT_EQ(alarms->InvokeMethod("ClearAlarm", args, result), 0) << storetest::FirstMessage(*alarms);
    EXPECT_EQ(Sql("SELECT ROW_ID, ALARM_FLG FROM OV_APPT ORDER BY START_TM"),
              (std::vector<std::string>{"0-AP\"1|N", "0-AP|Y", "0-AP1|Y"}));

    // An id that matches no row is an error, not a silent success.
    args = {"0-NONE"};
    EXPECT_EQ(alarms->InvokeMethod("ClearAlarm", args, result), OVMSG_NO_ACTIVE_ROW);
}

}  // namespace
