// Locks by status: which fields may be changed in which view mode, which reports may be deleted,
// and that a locked report's child records are read-only.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "plugins/sales/expensebc/tests/expense_fixture.h"

namespace {

class ExpenseLockTest : public exptest::ExpenseTest {};

// Per report of the fixture: whether "Comments" and "Name" may be changed, and "Paid Amount" and
// "Owner Login" in view modes 0, 2 and 3 ("Y" or "N" per mode); whether it may be deleted.
TEST_F(ExpenseLockTest, FieldsAndDeletionByStatusAndViewMode) {
    struct Case {
        const char* id;
        const char* status;
        bool comments;
        const char* paidAmount;
        const char* ownerLogin;
        bool name;
        bool deletable;
    };
    const Case cases[] = {
        {"1-TRP00", "", true, "YYN", "NNN", false, false},
        {"1-TRP01", "In Progress", true, "YYN", "YNY", true, true},
        {"1-TRP02", "Submitted", true, "YYN", "NNN", false, false},
        {"1-TRP03", "Cancelled", true, "YYN", "YNY", true, true},
        {"1-TRP04", "Approved", true, "YYN", "NNN", false, false},
        {"1-TRP05", "Accepted", true, "YYN", "NNN", false, false},
        {"1-TRP06", "Rejected", true, "YYN", "YNY", true, true},
        {"1-TRP07", "Part Paid", true, "YYN", "NNN", false, false},
        {"1-TRP08", "Paid", false, "YYN", "NNN", false, false},
    };
    const int modes[] = {0, 2, 3};
    for (const Case& c : cases) {
        COVBCExprpt* bc = Report(c.id);
        ASSERT_TRUE(bc);
        ASSERT_EQ(omtest::Value(bc, "Status"), c.status);
        for (size_t m = 0; m < std::size(modes); ++m) {
            SCOPED_TRACE(std::string(c.id) + " " + c.status + ", view mode " + std::to_string(modes[m]));
            ASSERT_EQ(bc->SetViewMode(static_cast<uint16_t>(modes[m]), 0), 0) << storetest::FirstMessage(*bc);
            ASSERT_EQ(bc->GetViewMode(), modes[m]);
            EXPECT_EQ(bc->CanUpdate("Comments"), c.comments ? 1 : 0);
            EXPECT_EQ(bc->CanUpdate("Paid Amount"), c.paidAmount[m] == 'Y' ? 1 : 0);
            EXPECT_EQ(bc->CanUpdate("Owner Login"), c.ownerLogin[m] == 'Y' ? 1 : 0);
            EXPECT_EQ(bc->CanUpdate("Name"), c.name ? 1 : 0);
            EXPECT_EQ(bc->CanUpdate("Status"), c.name ? 1 : 0);
            EXPECT_EQ(bc->CanDelete(), c.deletable ? 1 : 0);
            EXPECT_EQ(bc->CanIUDBasedOnStatus(c.status), c.deletable ? 1 : 0);
        }
        // A field the component does not have is the base's answer: no.
        EXPECT_EQ(bc->CanUpdate("No Such Field"), 0);
    }
}

// The reports' child records ("Expense Report Item", linked by the report's id): read-only under
// a report whose status is locked, writable under one in progress.
TEST_F(ExpenseLockTest, ALockedReportsChildRecordsAreReadOnly) {
    struct Case {
        const char* id;
        bool disabled;
    };
    const Case cases[] = {{"1-TRP02", true}, {"1-TRP00", true}, {"1-TRP08", true}, {"1-TRP01", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COVBCExprpt* bc = Report(c.id);
        ASSERT_TRUE(bc);
        COVBusComp* items = BusComp(m_bo, "Expense Report Item");
        ASSERT_TRUE(items);
        ASSERT_EQ(items->Execute(0, 0, 0), 0) << storetest::FirstMessage(*items);
        items->Home();
        EXPECT_EQ(bc->IsChildUpdateDisabled("Expense Report Item"), c.disabled ? 1 : 0);
        if (items->CheckActiveRow() == 0) {
            EXPECT_EQ(items->CanUpdate(1), c.disabled ? 0 : 1);
            EXPECT_EQ(items->CanDelete(), c.disabled ? 0 : 1);
        }
        EXPECT_EQ(items->CanInsert(1), c.disabled ? 0 : 1);
    }
}

}  // namespace
