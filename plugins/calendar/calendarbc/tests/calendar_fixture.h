// The fixture of the calendar components' tests: a copy of the sample with tests/acts/acts.rdef
// and acts.sql added, the model loaded and the sample's user logged on; the components are made
// by the object manager from the library their repository class names. The calendar's clock
// stands at Tuesday 4 May 1999, 12:00:00, the day of the fixture's rows.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "common/date_value.h"
#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/calendar/calendarbc/cal_clock.h"
#include "plugins/calendar/calendarbc/cal_names.h"

namespace caltest {

inline constexpr const char* kClock = "05/04/1999 12:00:00";

class CalendarTest : public omtest::SampleTest {
protected:
    void SetUp() override {
        const COVDateTime moment(kClock);
        OVCalendarSetClock(&moment);
        omtest::SampleTest::SetUp();
    }
    void TearDown() override {
        if (m_bo) m_bo->Release();
        m_bo = nullptr;
        omtest::SampleTest::TearDown();
        OVCalendarSetClock(nullptr);
    }
    std::string Fixture() const override { return "acts"; }
    std::string FixtureFolder() const override { return "plugins/calendar/calendarbc/fixtures"; }

    // The component of a business object, executed and on the record of that id (the first record
    // when empty). The business object is held until the test ends or the next Open.
    COVBusComp* Open(const char* busObj, const char* busComp, const std::string& id = "") {
        if (m_bo) m_bo->Release();
        m_bo = BusObj(busObj);
        if (!m_bo) return nullptr;
        COVBusComp* bc = BusComp(m_bo, busComp);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        if (!id.empty()) {
            EXPECT_EQ(bc->PositionById(id, 0), 0) << id << ": " << storetest::FirstMessage(*bc);
        }
        bc->ClearErrorMsg();
        return bc;
    }
    // "Any Activity" of the fixture: every activity, those of repeating appointments too.
    COVBusComp* AnyActivity(const std::string& id = "") { return Open("Activity Check", "Any Activity", id); }
    // The sample's "Activity".
    COVBusComp* Activity(const std::string& id = "") { return Open("Activity", "Activity", id); }

    // A field's name: the text of its number.
    static std::string Name(COVBusComp* bc, uint16_t nameId) { return bc->GetLocalString(nameId); }
    static uint16_t Set(COVBusComp* bc, uint16_t nameId, const char* value) {
        return bc->SetFieldValue(Name(bc, nameId).c_str(), value, 0, 0);
    }
    static std::string Get(COVBusComp* bc, uint16_t nameId) { return omtest::Value(bc, Name(bc, nameId).c_str()); }
    // One column of one row of the copy's database.
    std::string Column(const std::string& table, const std::string& column, const std::string& rowId) const {
        const auto rows = Sql("SELECT " + column + " FROM " + table + " WHERE ROW_ID = '" + rowId + "'");
        return rows.empty() ? "<no row>" : rows.front();
    }

    COVBusObj* m_bo = nullptr;
};

}  // namespace caltest
