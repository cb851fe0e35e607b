// Navigation of business components on a copy of the sample database: the children follow
// their parent's current record through the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using SampleNavTest = omtest::SampleTest;

// The number of rows of the component's query, read from its first row on.
int RowCount(COVBusComp* bc) {
    int rows = 0;
    // Leaves the component moved through to its end, so a caller that wants to read a row goes
    // Home again first.
    EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
    // The loop starts from CheckActiveRow, so a component without an active row counts 0 and not
    // 1.
    for (uint16_t at = bc->CheckActiveRow(); at == 0; at = bc->NextRecord()) ++rows;
    return rows;
}

TEST_F(SampleNavTest, MovingThroughTheParentRequeriesItsChildrenByTheLink) {
    struct Step { const char* account; int contacts; };
    // The accounts stand in name order, the order the sort gives, so each step matches one move of
    // the parent.
    const Step steps[] = {{"Blue Fern Studio", 1}, {"Harbour Supplies", 2}, {"Kettleby Mills", 1}};
    COVBusObj* bo = BusObj("Account");
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    COVBusComp* contact = BusComp(bo, "Contact");
    ASSERT_TRUE(account && contact);
    ASSERT_EQ(account->SetSortSpec("Name", 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.account);
        std::string name, id, linked;
        EXPECT_EQ(account->FieldValue("Name", name), 0);
        EXPECT_EQ(name, s.account);
        // The test itself does not execute the contacts; the parent's query or move has done so.
        EXPECT_TRUE(contact->IsExecuted());
        EXPECT_EQ(RowCount(contact), s.contacts);
        ASSERT_EQ(contact->Home(), 0);
        EXPECT_EQ(account->GetIdValue(id), 0);
        EXPECT_EQ(contact->FieldValue("Account Id", linked), 0);
        EXPECT_EQ(linked, id);
        // The status is left unchecked, since the move after the last step may find no further
        // account.
        account->NextRecord();
    }
    // An inactive child is only marked not executed when its parent moves.
    contact->SetActiveState(0, 1, 0);
    ASSERT_EQ(account->Home(), 0);
    EXPECT_FALSE(contact->IsExecuted());
    // The components are released before the business object they came from.
    contact->Release();
    account->Release();
    bo->Release();
}

TEST_F(SampleNavTest, AForwardOnlyComponentGoesHomeOnlyBeforeItMovedForward) {
    struct Case { const char* what; bool switchAfter; };
    const Case cases[] = {{"executed forward only", false}, {"switched after executing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = BusObj("Account");
        ASSERT_TRUE(bo);
        COVBusComp* account = BusComp(bo, "Account");
        ASSERT_TRUE(account);
        ASSERT_EQ(account->SetSortSpec("Name", 0), 0);
        // The two cases reach forward-only mode in different ways: by the first argument of
        // Execute, or by an ordinary execution that is switched afterwards.
        ASSERT_EQ(account->Execute(c.switchAfter ? 0 : 1, 0, 0), 0) << storetest::FirstMessage(*account);
        if (c.switchAfter) {
            ASSERT_EQ(account->SetForwardOnlyMode(), 0) << storetest::FirstMessage(*account);
        }
        ASSERT_TRUE(account->IsForwardOnly());
        EXPECT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
        // Going Home is repeatable as long as the component still stands on its first row.
        EXPECT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->NextRecord(), 0) << storetest::FirstMessage(*account);
        // After one step forward, going back is refused, and so is End, although it leads forward.
        EXPECT_EQ(account->Home(), 27374);
        EXPECT_EQ(account->PriorRecord(), 27374);
        EXPECT_EQ(account->End(), 27374);
        std::string name;
        EXPECT_EQ(account->FieldValue("Name", name), 0);
        // The refused moves must leave the position alone: the component is still on the second
        // account by name.
        EXPECT_EQ(name, "Harbour Supplies");
        account->Release();
        bo->Release();
    }
}

}  // namespace
