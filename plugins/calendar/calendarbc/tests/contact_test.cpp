// SetActivityContact: a component whose contact field is a multi-value field links the contact
// through a record of "Action Contact" (read back from OV_ACT_CONTACT), once per contact; any
// other component keeps the contact in its contact id field; one without either field refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/tests/test_messages.h"
#include "plugins/calendar/calendarbc/bc_act_cal.h"
#include "plugins/calendar/calendarbc/tests/calendar_fixture.h"

namespace {

using caltest::CalendarTest;
using Lines = std::vector<std::string>;

class ContactTest : public CalendarTest {
protected:
    static COVBCActCal* ActCal(COVBusComp* bc) {
        auto* activity = dynamic_cast<COVBCActCal*>(bc);
        EXPECT_TRUE(activity) << (bc ? bc->GetName() : "no component") << " is not made as COVBCActCal";
        return activity;
    }
    Lines Links(const std::string& activityId) const {
        return Sql("SELECT CONTACT_ID FROM OV_ACT_CONTACT WHERE ACTIVITY_ID = '" + activityId + "' ORDER BY CONTACT_ID");
    }
};

TEST_F(ContactTest, WithoutAMultiValueContactFieldTheContactIdIsSet) {
    for (const char* busComp : {"Any Activity", "Named Contact Activity"}) {
        SCOPED_TRACE(busComp);
        COVBCActCal* activity = ActCal(Open("Activity Check", busComp, "1-CA02"));
        ASSERT_TRUE(activity);
        for (int setOwnField : {1, 0}) {
            EXPECT_EQ(activity->SetActivityContact(setOwnField ? "0-CON2" : "0-CON4", setOwnField), 0)
                << storetest::FirstMessage(*activity);
        }
        EXPECT_EQ(Get(activity, OVSTR_CAL_CONTACT_ID), "0-CON4");
        EXPECT_EQ(activity->WriteRecord(), 0) << storetest::FirstMessage(*activity);
        EXPECT_EQ(Column("OV_ACTIVITY", "CONTACT_ID", "1-CA02"), "0-CON4");
        EXPECT_EQ(Links("1-CA02"), Lines{});
    }
}

TEST_F(ContactTest, AnAssociatedContactIsLinkedOnce) {
    COVBCActCal* activity = ActCal(Activity("1-CA02"));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->SetActivityContact("0-CON3", 1), 0) << storetest::FirstMessage(*activity);
    EXPECT_EQ(Links("1-CA02"), Lines{"0-CON3"});
    EXPECT_EQ(Get(activity, OVSTR_CAL_CONTACT_ID), "0-CON3");

    // The same contact again: the own field is set all the same, the duplicate is answered with
    // the association's name and no second row is made.
    ASSERT_EQ(activity->SetFieldValue(Name(activity, OVSTR_CAL_CONTACT_ID).c_str(), "", 0, 0), 0);
    const uint16_t again = activity->SetActivityContact("0-CON3", 1);
    EXPECT_EQ(again, OVMSG_CAL_DUPLICATE_KEY) << storetest::FirstMessage(*activity);
    EXPECT_NE(storetest::FirstMessage(*activity).find(kCalActionContact), std::string::npos)
        << storetest::FirstMessage(*activity);
    EXPECT_EQ(Get(activity, OVSTR_CAL_CONTACT_ID), "0-CON3");
    EXPECT_EQ(Links("1-CA02"), Lines{"0-CON3"});

    // Without the own field: a new contact is linked and the own field stays, a duplicate is only
    // answered.
    EXPECT_EQ(activity->SetActivityContact("0-CON4", 0), 0) << storetest::FirstMessage(*activity);
    EXPECT_EQ(activity->SetActivityContact("0-CON4", 0), OVMSG_CAL_DUPLICATE_KEY);
    EXPECT_EQ(Get(activity, OVSTR_CAL_CONTACT_ID), "0-CON3");
    EXPECT_EQ(Links("1-CA02"), (Lines{"0-CON3", "0-CON4"}));
    EXPECT_EQ(activity->WriteRecord(), 0) << storetest::FirstMessage(*activity);
    EXPECT_EQ(Column("OV_ACTIVITY", "CONTACT_ID", "1-CA02"), "0-CON3");
    // The activity's contact field reaches the linked contacts.
    COVBusComp* contacts = nullptr;
    ASSERT_EQ(activity->GetMvgBusComp(Name(activity, OVSTR_CAL_CONTACT).c_str(), contacts, 1), 0)
        << storetest::FirstMessage(*activity);
    Lines names = omtest::Rows(contacts, "Last Name");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"Ashworth", "de Vries"}));
}

// A contact id the association refuses (longer than a row id): the association's new record is
// undone, the refusal names the field and the activity component, nothing is linked or set, and
// the next contact is linked as if nothing had happened.
TEST_F(ContactTest, ARefusedContactLeavesNothingBehind) {
    COVBCActCal* activity = ActCal(Activity("1-CA02"));
    ASSERT_TRUE(activity);
    const std::string name = Name(activity, OVSTR_CAL_CONTACT_ID);
    const uint16_t refused = activity->SetActivityContact("0-CON3-NOT-A-ROW-ID", 1);
    EXPECT_NE(refused, 0);
    EXPECT_EQ(MessageNumbers(*activity).front(), refused);
    const std::string all = AllMessageTexts(*activity);
    EXPECT_NE(all.find(name), std::string::npos) << all;
    EXPECT_EQ(Get(activity, OVSTR_CAL_CONTACT_ID), "");
    EXPECT_EQ(Links("1-CA02"), Lines{});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACT_CONTACT"), Lines{"1"});
    EXPECT_EQ(activity->SetActivityContact("0-CON1", 1), 0) << storetest::FirstMessage(*activity);
    EXPECT_EQ(Links("1-CA02"), Lines{"0-CON1"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACT_CONTACT"), Lines{"2"});
}

TEST_F(ContactTest, AComponentWithoutAContactFieldRefuses) {
    COVBCActCal* activity = ActCal(Open("Activity Check", "Bare Activity", "1-CA02"));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->SetActivityContact("0-CON1", 1), OVMSG_CAL_NO_CONTACT_FIELD);
    EXPECT_EQ(storetest::FirstMessage(*activity),
              "The business component Bare Activity has no field " + Name(activity, OVSTR_CAL_CONTACT_ID) +
                  " for a contact.");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACT_CONTACT"), Lines{"1"});
}

}  // namespace
