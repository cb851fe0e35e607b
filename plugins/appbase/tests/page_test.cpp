// Pages through COVBCPage: a field set stores the value in the current record and nothing else
// runs (no pick of the field's list, no companion field set).
#include <gtest/gtest.h>

#include "plugins/appbase/tests/states_fixture.h"

namespace {

using abtest::StatesTest;
using omtest::Value;

class PageTest : public StatesTest {};

TEST_F(PageTest, AFieldSetOnlyStoresTheValue) {
    COVBusComp* page = OpenOn("ST Page", "ST Page", "1-STN1");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->SetFieldValue("Partner Name", "Kettleby Mills", 0, 0), 0) << storetest::FirstMessage(*page);
    EXPECT_EQ(Value(page, "Partner Name"), "Kettleby Mills");
    // The pick list would have set the id of the picked account.
    EXPECT_EQ(Value(page, "Partner Id"), "1-STALE");
    ASSERT_EQ(page->SetFieldValue("Name", "", 0, 0), 0) << storetest::FirstMessage(*page);
    EXPECT_EQ(Value(page, "Name"), "");
}

}  // namespace
