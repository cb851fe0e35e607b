// Queries of business components on a copy of the sample database, logged on as the sample's
// user; the connector is loaded by name through the data source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Runs its query scrollable and answers a forward-only request with 27375, as a component that
// cannot read forward only does.
class ScrollOnlyBusComp : public COVBusComp {
protected:
    // The base class runs the query first, with forward only switched off, so that its own failure
    // comes back unchanged and a refusal is given only when the scrollable result is already
    // there.
    uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) override {
        if (uint16_t status = COVBusComp::SqlExecute(noQuery, 0, ignoreMaxCursorSize)) return status;
        return forwardOnly ? Fail(OVMSG_FORWARD_ONLY_REFUSED, {GetName()}) : 0;
    }
    uint16_t SqlSetForwardOnlyMode() override { return Fail(OVMSG_FORWARD_ONLY_REFUSED, {GetName()}); }
};

class SampleQueryTest : public omtest::SampleTest {
protected:
    // Accounts with no row, so that their children have no parent record.
    static void ExecuteEmpty(COVBusComp* account) {
        // ASSERT_* leaves only this helper, not the test that calls it, so a caller has to wrap
        // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(account->SetSearchSpec("[Name] = 'Nobody'"), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_NE(account->CheckActiveRow(), 0);
    }
    // The field's values in the rows of the component's last query, from its first row on.
    static Names Values(COVBusComp* bc, const char* field) {
        Names values;
        // EXPECT is used because ASSERT_* cannot stand in a function that returns a value. Home
        // has to give 0 on a result without rows too: the contacts without a parent record are
        // read through here and must come back as an empty list.
        EXPECT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        // Status 0 means there is a current row. Whatever other status NextRecord gives ends the
        // loop, so a failure while moving shows up as missing values and not as an error of its
        // own.
        for (uint16_t at = bc->CheckActiveRow(); at == 0; at = bc->NextRecord()) {
            std::string value;
            EXPECT_EQ(bc->FieldValue(field, value), 0) << storetest::FirstMessage(*bc);
            values.push_back(value);
        }
        return values;
    }
};

TEST_F(SampleQueryTest, TheSearchAndSortSpecificationsGiveTheRowsInOrder) {
    struct Case { const char* search; const char* sort; Names names; };
    const Case cases[] = {
        {"[Type] = 'Customer'", "Name", {"Blue Fern Studio", "Harbour Supplies"}},
        {"[Type] = 'Customer'", "Name (DESC)", {"Harbour Supplies", "Blue Fern Studio"}},
        {"", "Location", {"Kettleby Mills", "Harbour Supplies", "Blue Fern Studio"}},  // Leeds, Lisbon, Utrecht
    };
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_TRUE(account);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.sort);
        // The component is shared by the cases, so each one sets both specifications anew. The
        // last case finds three accounts only if the empty search replaces the one for customers.
        ASSERT_EQ(account->SetSearchSpec(c.search), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->SetSortSpec(c.sort, 0), 0) << storetest::FirstMessage(*account);
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        EXPECT_TRUE(account->IsExecuted());
        EXPECT_EQ(Values(account, "Name"), c.names);
    }
    bo->Release();
}

TEST_F(SampleQueryTest, AChildOfAParentWithoutCurrentRecordRunsNoQueryOrOneForNoRecord) {
    struct Case { const char* what; bool executedBefore; };
    const Case cases[] = {
        {"never executed: not queried", false},
        {"executed before: queried for no parent", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new business object for each case gives a contact component that has not been executed
        // yet; one kept from the case before would blur the difference under test.
        COVBusObj* bo = BusObj();
        ASSERT_TRUE(bo);
        COVBusComp* contact = BusComp(bo, "Contact");
        ASSERT_TRUE(contact);
        COVSqlObj* obj = nullptr;
        contact->GetSqlObj(obj);
        if (c.executedBefore) {
            // Before its parent is loaded the component reads every contact.
            ASSERT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
            ASSERT_EQ(Values(contact, "Last Name"), (Names{"Ashworth", "de Vries", "Moreira", "Teixeira"}));
        }
        // A copy of the statement text before the parent comes in. Comparing it after the next
        // Execute shows whether another statement was built, which the returned status cannot
        // tell, as it is 0 in both cases.
        const std::string sqlBefore = obj->GetSqlText();
        COVBusComp* account = BusComp(bo, "Account");
        ASSERT_TRUE(account);
        COVBusComp* parent = nullptr;
        contact->GetParentBusComp(parent);
        // Loading Account into the same business object must have made it the parent of the
        // contacts already loaded; without that link the checks below would say nothing about a
        // parent without a record.
        ASSERT_EQ(parent, account);
        ASSERT_NO_FATAL_FAILURE(ExecuteEmpty(account));

        // Registered only now, so that the contact's earlier query is not among the recorded
        // notifications.
        COVRecordingObserver observer;
        contact->RegNotifyObj(&observer);
        ASSERT_EQ(contact->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contact);
        EXPECT_EQ(contact->IsExecuted(), c.executedBefore ? 1 : 0);
        EXPECT_EQ(obj->GetSqlText() != sqlBefore, c.executedBefore);  // a statement with the link, or none
        EXPECT_TRUE(Values(contact, "Last Name").empty());
        // Observers hear of the execution exactly once in both cases, also when no query was run.
        EXPECT_EQ(observer.Take("NotifyExecute"), Names{"NotifyExecute"});
        bo->Release();
    }
}

TEST_F(SampleQueryTest, ForwardOnlyRefusedByTheComponentIsASuccessThatStaysScrollable) {
    struct Case { const char* what; bool refuses; };
    const Case cases[] = {
        {"the base class reads forward only", false},
        {"a component that refuses reads scrollable", true},
    };
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Account", def, 1, 0), 0) << storetest::FirstMessage(*m_model);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusObj* bo = BusObj();
        ASSERT_TRUE(bo);
        // Made by hand because the refusing case needs the derived class. SqlCreate then ties the
        // object to the definition and the business object.
        COVBusComp* bc = c.refuses ? new ScrollOnlyBusComp : static_cast<COVBusComp*>(COVBusComp::CreateObject());
        ASSERT_EQ(bc->SqlCreate(def, bo, 0, nullptr), 0) << storetest::FirstMessage(*bc);
        // The first argument asks for forward only. The refusal must not reach the caller: the
        // status is 0, no error is left behind, and only IsForwardOnly tells that the result
        // stayed scrollable.
        ASSERT_EQ(bc->Execute(1, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->GetErrorCode(), 0);
        EXPECT_TRUE(bc->IsExecuted());
        EXPECT_EQ(bc->IsForwardOnly(), c.refuses ? 0 : 1);
        ASSERT_EQ(bc->Home(), 0) << storetest::FirstMessage(*bc);
        ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->PriorRecord(), c.refuses ? 0 : OVMSG_FORWARD_ONLY);  // back one row only when scrollable
        if (c.refuses) {
            // Asking again on the open result is a success as well, and changes nothing.
            EXPECT_EQ(bc->SetForwardOnlyMode(), 0);
            EXPECT_EQ(bc->IsForwardOnly(), 0);
        }
        // This component was created by the test, so it is released here by itself, before its
        // business object. The other tests get theirs from BusComp and release only the business
        // object.
        bc->Release();
        bo->Release();
    }
}

TEST_F(SampleQueryTest, AFailingExecuteRestoresTheQueryStateOfEntry) {
    struct Case { const char* what; int queryState; };
    const Case cases[] = {
        {"in query state", 1},
        {"outside query state", 0},
    };
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_TRUE(account);
    COVRecordingObserver observer;
    account->RegNotifyObj(&observer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(account->SetSearchSpec(""), 0);
        // A good query first, so that IsExecuted being false further down is the work of the
        // failing Execute and not left from the start.
        ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
        if (c.queryState) {
            ASSERT_EQ(account->BeginQuery(), 0);
        }
        // A field's value that is no condition is refused when the statement is built.
        ASSERT_EQ(account->SetSearchSpec("Name", "> AND", 0, 0), 0) << storetest::FirstMessage(*account);
        // Empties the recorder, which still holds the notifications of the good query; otherwise
        // the check for no NotifyExecute would find that one.
        observer.Take();
        const uint16_t status = account->Execute(0, 0, 0);
        EXPECT_NE(status, 0);
        EXPECT_EQ(account->GetErrorCode(), status);
        EXPECT_EQ(account->IsInQueryState(), c.queryState);
        EXPECT_FALSE(account->IsExecuted());
        EXPECT_TRUE(observer.Take("NotifyExecute").empty());
        // Takes the refused condition out and leaves query state, since the next case uses the
        // same component, needs its first query to succeed and expects query state 0.
        ASSERT_EQ(account->SetSearchSpec("Name", "", 0, 0), 0);
        account->SetQueryState(0);
    }
    bo->Release();
}

}  // namespace

TEST_F(SampleQueryTest, LocateNextWritesThePendingChangeBeforeItMoves) {
    COVBusObj* bo = BusObj();
    ASSERT_TRUE(bo);
    COVBusComp* account = BusComp(bo, "Account");
    ASSERT_TRUE(account);
    ASSERT_EQ(account->SetSortSpec("Name", 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
    // By name the rows are 0-ACC3, 0-ACC1 and 0-ACC2, and the first two are customers. Find
    // therefore stops on the first row itself, and LocateNext goes on to 0-ACC1.
    ASSERT_EQ(account->Find("Type", "Customer"), 0) << storetest::FirstMessage(*account);
    std::string id;
    ASSERT_EQ(account->GetIdValue(id), 0);
    EXPECT_EQ(id, "0-ACC3");
    ASSERT_EQ(account->SetFieldValue("Location", "Porto", 0, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->LocateNext(), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(account->IsCommitPending(), 0);
    ASSERT_EQ(account->GetIdValue(id), 0);
    EXPECT_EQ(id, "0-ACC1");
    // Read from the table and not through the component, which shows that the change was stored
    // and not just kept in the row.
    EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"), Names{"Porto"});
    // A change that cannot be written stops the move and stays.
    ASSERT_EQ(account->SetFieldValue("Name", "", 0, 0), 0) << storetest::FirstMessage(*account);
    // No customer follows 0-ACC1 in this order, so the status for a required field shows that the
    // write is tried before the search for a next row.
    EXPECT_EQ(account->LocateNext(), OVMSG_FIELD_REQUIRED);
    EXPECT_EQ(account->IsCommitPending(), 1);
    ASSERT_EQ(account->GetIdValue(id), 0);
    EXPECT_EQ(id, "0-ACC1");
    // Drops the change that could not be written; the table must still hold the old name.
    ASSERT_EQ(account->UndoRecord(0), 0) << storetest::FirstMessage(*account);
    EXPECT_EQ(Sql("SELECT NAME FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), Names{"Harbour Supplies"});
    bo->Release();
}
