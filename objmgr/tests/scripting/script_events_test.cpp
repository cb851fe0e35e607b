// A business component's script events on a copy of the sample, through its script peer and
// the test engine: which reach a script, what a script's answer does to the operation.
#include <gtest/gtest.h>

#include <functional>

#include "common/number_value.h"
#include "common/tests/test_messages.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/script_fixture.h"

// Reaches the records of a component's work set.
struct WorkSetAccess : COVBusComp {
    // A derived class may name an inherited member that is protected. The pointer formed this way
    // still has the type of a COVBusComp member, so it can be applied to a component that is no
    // WorkSetAccess.
    static constexpr void (COVBusComp::*kFind)(int, COVRecord*&) const = &WorkSetAccess::FindWorkSet;
};

namespace {

using ScriptEventsTest = omtest::ScriptSampleTest;

// Reads through FieldValue, so a script on BusComp_PreGetFieldValue answers here too. Count
// deliveries of that event before calling this.
std::string ValueOf(COVBusComp* bc, const char* field) {
    std::string value;
    EXPECT_EQ(bc->FieldValue(field, value), 0) << storetest::FirstMessage(*bc);
    return value;
}

// Each case gets a fresh Account component, runs one operation and is judged by three things: the
// status returned, how often the event reached the script, and the state left in the component. An
// answer of cancel refuses an operation from its pre event, changes nothing from its post event,
// and on a value read hands over the script's own value.
TEST_F(ScriptEventsTest, ScriptsAnswerTheEventsOfTheOperations) {
    struct Case {
        const char* what;
        const char* script;  // null: the component has no script peer
        // The peer passed in is the one Account made, or null for a case without a script.
        std::function<uint16_t(COVBusComp*, COVELBusCompImpl*)> run;
        uint16_t status;
        const char* event;
        int deliveries;
        // Runs after the deliveries were counted, so the reads it makes do not disturb the count;
        // null when status and count say enough.
        std::function<void(COVBusComp*)> check;
    };
    // The second Execute is the point: it shows whether the component remembers that the script
    // has no handler. Its status is the one returned.
    auto twice = [](COVBusComp* bc, COVELBusCompImpl*) {
        bc->Execute(0, 0, 0);
        return bc->Execute(0, 0, 0);
    };
    const Case cases[] = {
        {"no peer: no script is asked", nullptr, twice, 0, "BusComp_PreQuery", 0, nullptr},
        {"no handler: asked once, then no more", "on BusComp_PreQuery none", twice, 0, "BusComp_PreQuery", 1, nullptr},
        {"no handler: asked again once the engines changed", "on BusComp_PreQuery none",
         [](COVBusComp* bc, COVELBusCompImpl* peer) {
             // The first query teaches the component that there is no handler. ELMechChanged makes
             // it forget that, so the second query asks again and the count is two.
             bc->Execute(0, 0, 0);
             peer->ELMechChanged();
             return bc->Execute(0, 0, 0);
         },
         0, "BusComp_PreQuery", 2, nullptr},
        {"handled every time", "on BusComp_PreQuery continue", twice, 0, "BusComp_PreQuery", 2, nullptr},
        {"a refused pre event: no new record", "on BusComp_PreNewRecord cancel",
         [](COVBusComp* bc, COVELBusCompImpl*) { return bc->NewRecord(0, nullptr); }, OVMSG_SCRIPT_REFUSED,
         "BusComp_PreNewRecord", 1, [](COVBusComp* bc) { EXPECT_EQ(ValueOf(bc, "Name"), "Blue Fern Studio"); }},
        {"a refused pre event: the value stays", "on BusComp_PreSetFieldValue cancel",
         [](COVBusComp* bc, COVELBusCompImpl*) { return bc->SetFieldValue("Location", "Dock 9", 0, 0); },
         OVMSG_SCRIPT_REFUSED, "BusComp_PreSetFieldValue", 1,
         [](COVBusComp* bc) { EXPECT_NE(ValueOf(bc, "Location"), "Dock 9"); }},
        {"a refused post event is no refusal", "on BusComp_SetFieldValue cancel",
         [](COVBusComp* bc, COVELBusCompImpl*) { return bc->SetFieldValue("Location", "Dock 9", 0, 0); }, 0,
         "BusComp_SetFieldValue", 1, [](COVBusComp* bc) { EXPECT_EQ(ValueOf(bc, "Location"), "Dock 9"); }},
        {"a script error: the engine's messages", "on BusComp_PreQuery error peermsg=27244:Boom",
         [](COVBusComp* bc, COVELBusCompImpl*) { return bc->Execute(0, 0, 0); }, ELMSG_EVENT_SCRIPT_ERROR,
         "BusComp_PreQuery", 1,
         [](COVBusComp* bc) {
             // 27244 is the number in the script's peermsg. Finding it on the component shows that
             // the engine's message was carried over along with the error status.
             const std::vector<uint16_t> numbers = MessageNumbers(*bc);
             EXPECT_NE(std::find(numbers.begin(), numbers.end(), 27244), numbers.end());
         }},
        {"a stop fails the write", "on BusComp_PreWriteRecord stop",
         [](COVBusComp* bc, COVELBusCompImpl*) {
             // The write needs a changed value, or there would be nothing to write and no event to
             // stop it. The check undoes this change afterwards.
             EXPECT_EQ(bc->SetFieldValue("Location", "Dock 9", 0, 0), 0);
             return bc->WriteRecord();
         },
         OVMSG_SCRIPT_REFUSED, "BusComp_PreWriteRecord", 1, [](COVBusComp* bc) { bc->UndoRecord(0); }},
        {"a supplied value is the value read", "on BusComp_PreGetFieldValue cancel arg2=Supplied_here",
         [](COVBusComp* bc, COVELBusCompImpl*) {
             // Here cancel is no refusal: the text in arg2 becomes the value and the status stays
             // zero. The underscore in the script comes out as a blank.
             std::string value;
             const uint16_t status = bc->FieldValue("Name", value);
             EXPECT_EQ(value, "Supplied here");
             return status;
         },
         0, "BusComp_PreGetFieldValue", 1, nullptr},
        {"a peer attached after reads is asked at the next read", nullptr,
         [](COVBusComp* bc, COVELBusCompImpl*) {
             // Two reads without a peer give the component the chance to remember that no one is
             // to be asked. The peer attached next must be asked all the same, once, at the third
             // read.
             EXPECT_EQ(ValueOf(bc, "Name"), "Blue Fern Studio");
             EXPECT_EQ(ValueOf(bc, "Name"), "Blue Fern Studio");
             eltest::Engine::Peer(new COVELBusCompImpl(bc), "on BusComp_PreGetFieldValue cancel arg2=Supplied_here");
             std::string value;
             const uint16_t status = bc->FieldValue("Name", value);
             EXPECT_EQ(value, "Supplied here");
             return status;
         },
         0, "BusComp_PreGetFieldValue", 1, nullptr},
        {"a supplied value of a name that is no field, read as an amount",
         "on BusComp_PreGetFieldValue cancel arg2=12.5",
         [](COVBusComp* bc, COVELBusCompImpl*) {
             // "Budget" is no field of the component, yet the script's text is enough to answer.
             // It is turned into an amount of 12.5 without a currency code, since the script gives
             // none.
             COVCurrency amount;
             const uint16_t status = bc->FieldValue("Budget", amount);
             std::string text, code;
             amount.GetAsString(text);
             amount.GetCurrencyCode(code);
             EXPECT_EQ(text, "12.5");
             EXPECT_EQ(code, "");
             return status;
         },
         0, "BusComp_PreGetFieldValue", 1, nullptr},
        {"a method by name with its events", "on BusComp_PreInvokeMethod continue\non BusComp_InvokeMethod continue",
         [](COVBusComp* bc, COVELBusCompImpl*) {
             CStringArray args;
             std::string result;
             const uint16_t status = bc->InvokeMethod("IsExecuted", args, result);
             EXPECT_EQ(result, "Y");
             // The post event is counted here, because the table has room for one event and this
             // case uses it for the pre event.
             EXPECT_EQ(Deliveries("BusComp_InvokeMethod"), 1);
             return status;
         },
         0, "BusComp_PreInvokeMethod", 1, nullptr},
        {"a refused method does not run", "on BusComp_PreInvokeMethod cancel",
         [](COVBusComp* bc, COVELBusCompImpl*) {
             CStringArray args;
             // Starts with a text to show that a refused method empties the result and does not
             // leave the caller's old one.
             std::string result = "old";
             const uint16_t status = bc->InvokeMethod("IsExecuted", args, result);
             EXPECT_EQ(result, "");
             return status;
         },
         OVMSG_SCRIPT_REFUSED, "BusComp_PreInvokeMethod", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Account queries and goes to the first record before it attaches the script, and clears
        // the journal last, so that events from opening the component are not counted.
        COVBusComp* bc = Account(c.script);
        ASSERT_TRUE(bc);
        EXPECT_EQ(c.run(bc, m_peer), c.status) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Deliveries(c.event), c.deliveries) << eltest::Engine::Journal();
        if (c.check) c.check(bc);
        m_bo->Release();
        m_bo = nullptr;
        // Account sets m_peer just when there is a script. Without this reset a case without one
        // would be handed the peer of the case before.
        m_peer = nullptr;
    }
}

// A contact's related accounts (its group) given a script; Harbour Supplies and Kettleby Mills
// are related already, Blue Fern Studio (0-ACC3) is associated from the group's list.
TEST_F(ScriptEventsTest, ScriptsAnswerTheAssociationEvents) {
    struct Case {
        const char* what;
        const char* script;
        uint16_t status;
        // Both events are counted apart: a refused pre event must keep the post event from being
        // raised, while a failing post event comes after both.
        int preDeliveries;
        int postDeliveries;
        int held;  // whether the group, and the intersection table, hold the account afterwards
        int linkNoDelete = 0;  // the group's link refuses deletes
    };
    const Case cases[] = {
        {"both handled", "on BusComp_PreAssociate continue\non BusComp_Associate continue", 0, 1, 1, 1},
        {"a refused pre event: nothing associated", "on BusComp_PreAssociate cancel\non BusComp_Associate continue",
         OVMSG_SCRIPT_REFUSED, 1, 0, 0},
        {"a refused post event is no refusal", "on BusComp_Associate cancel", 0, 1, 1, 1},
        {"a script error after: the association is undone", "on BusComp_Associate error peermsg=27244:Boom",
         ELMSG_EVENT_SCRIPT_ERROR, 1, 1, 0},
        // Taking a failed association back is no delete of the user's: nothing refuses it.
        {"a script error after, deletes refused by the script: undone all the same",
         "on BusComp_Associate error peermsg=27244:Boom\non BusComp_PreDeleteRecord cancel", ELMSG_EVENT_SCRIPT_ERROR,
         1, 1, 0},
        {"a script error after, deletes refused by the link: undone all the same",
         "on BusComp_Associate error peermsg=27244:Boom", ELMSG_EVENT_SCRIPT_ERROR, 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that succeeds leaves its row in the intersection table, and the next one would
        // then start with the account already associated.
        Sql("DELETE FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' AND ACCOUNT_ID = '0-ACC3'");
        m_bo = BusObj("Contact");
        ASSERT_TRUE(m_bo);
        COVBusComp* contacts = BusComp(m_bo, "Contact");
        ASSERT_TRUE(contacts);
        ASSERT_EQ(contacts->SetSearchSpec("[Id] = \"0-CON1\""), 0);
        ASSERT_EQ(contacts->Execute(0, 0, 0), 0) << storetest::FirstMessage(*contacts);
        ASSERT_EQ(contacts->Home(), 0);
        COVBusComp* group = nullptr;
        ASSERT_EQ(contacts->GetMvgBusComp("Related Account Name", group, 1), 0) << storetest::FirstMessage(*contacts);
        COVMVLinkDef* link = nullptr;
        ASSERT_TRUE(contacts->GetSqlBCDef()->GetMVLinkDef("Account", link) && link && link->m_pDestLinkDef);
        // The flag sits on the link's definition and not on this one component, which is why it is
        // put back below as soon as the association was tried.
        link->m_pDestLinkDef->m_bNoDelete = c.linkNoDelete;
        // The peer goes on the group, not on the list: the association is started from the list,
        // but its events are the group's.
        eltest::Engine::Peer(new COVELBusCompImpl(group), c.script);
        COVAssocList* list = nullptr;
        ASSERT_EQ(group->GetAssocList(list, 1), 0) << storetest::FirstMessage(*group);
        ASSERT_EQ(list->Execute(0, 0, 0), 0) << storetest::FirstMessage(*list);
        ASSERT_EQ(list->PositionById("0-ACC3", 0), 0) << storetest::FirstMessage(*list);
        // Forgets what opening the group and its list raised, so that the counts below belong to
        // the association.
        eltest::Engine::ClearJournal();
        EXPECT_EQ(list->AssocCurrentRow(0), c.status) << storetest::FirstMessage(*list);
        link->m_pDestLinkDef->m_bNoDelete = 0;
        EXPECT_EQ(Deliveries("BusComp_PreAssociate"), c.preDeliveries) << eltest::Engine::Journal();
        EXPECT_EQ(Deliveries("BusComp_Associate"), c.postDeliveries) << eltest::Engine::Journal();
        // Starts at -1, so a call that leaves it untouched matches neither 0 nor 1.
        int found = -1;
        EXPECT_EQ(group->HasIdValue("0-ACC3", found), 0);
        EXPECT_EQ(found, c.held);
        // The table must agree with the group: an undo that reached just one of them would leave
        // the component and the database telling different things.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT_ACCOUNT WHERE CONTACT_ID = '0-CON1' AND ACCOUNT_ID = '0-ACC3'"),
                  std::vector<std::string>{std::to_string(c.held)});
        // Undoing an association takes away the intersection row and must leave the account itself
        // in place.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"), std::vector<std::string>{"1"});
        m_bo->Release();
        m_bo = nullptr;
    }
}

// A peer whose handler of one event calls back into the component.
class CallingPeer : public COVELMechInst {
public:
    // Handing iface to the base class is what ties this peer to the component's script peer; the
    // test makes no other call to attach it.
    CallingPeer(COVELIface* iface, std::string event, std::function<void()> call)
        : COVELMechInst(iface), m_event(std::move(event)), m_call(std::move(call)) {}
    COVELMechanism* GetMechanism() override { return nullptr; }
    // Other events are answered as having no handler. For its own event it runs the callback and
    // lets the operation continue, whatever the callback did.
    ELEventState CallEvent(const std::string& event, CStringArray&) override {
        if (event != m_event) return ELEventNoHandler;
        // Counted before the callback, so a delivery from inside it would show up as a second
        // call.
        ++m_calls;
        m_call();
        return ELEventContinue;
    }
    int m_calls = 0;

private:
    std::string m_event;
    std::function<void()> m_call;
};

TEST_F(ScriptEventsTest, AnEventRaisedInsideItsOwnHandlerIsNotDeliveredAgain) {
    COVBusComp* bc = Account(nullptr);
    ASSERT_TRUE(bc);
    auto* peer = new COVELBusCompImpl(bc);
    // Starts nonzero, so the zero expected below can come just from an inner call that ran and
    // succeeded.
    uint16_t inner = 1;
    // The handler sets another field, which raises the same event while its first delivery is
    // still running. Were it delivered again, the handler would call itself without end.
    auto* calling = new CallingPeer(peer, "BusComp_PreSetFieldValue",
                                    [&] { inner = bc->SetFieldValue("Name", "Blue Fern Studios", 0, 0); });
    EXPECT_EQ(bc->SetFieldValue("Location", "Dock 9", 0, 0), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(calling->m_calls, 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(ValueOf(bc, "Name"), "Blue Fern Studios");  // the inner change itself went ahead
    EXPECT_EQ(ValueOf(bc, "Location"), "Dock 9");
    // The guard must end with the delivery: this second change reaches the handler, and the count
    // goes from one to two.
    EXPECT_EQ(bc->SetFieldValue("Location", "Dock 10", 0, 0), 0);  // delivered again once it ended
    EXPECT_EQ(calling->m_calls, 2);
    // Deleted while the locals its callback refers to are still in scope, and before the undo
    // below.
    delete calling;
    EXPECT_EQ(bc->UndoRecord(0), 0);
}

// With two rows cached, Home stands on row 0. The first NextRecord moves to row 1 and raises one
// event. The second has no cached row to go to, so the cache is scrolled and then the record
// moved, and the script hears of both.
TEST_F(ScriptEventsTest, ScrollingAFullCacheChangesTheRecordTwice) {
    COVBusComp* bc = Account("on BusComp_ChangeRecord continue");
    ASSERT_TRUE(bc);
    COVRecordingObserver observer;
    const int reg = bc->RegNotifyObj(&observer);
    // The size belongs to the observer's registration, so the observer must be registered first.
    ASSERT_EQ(bc->SetWorkSetSize(static_cast<uint16_t>(reg), 2, 1), 0) << storetest::FirstMessage(*bc);
    ASSERT_EQ(bc->Home(), 0);
    struct Step { const char* what; int deliveries; };
    const Step steps[] = {{"within the cache", 1}, {"past its end: scrolled, then moved", 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Cleared at each step, so the counts are per move and do not add up.
        eltest::Engine::ClearJournal();
        ASSERT_EQ(bc->NextRecord(), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(Deliveries("BusComp_ChangeRecord"), s.deliveries) << eltest::Engine::Journal();
    }
    // The observer is a local of this test, so it is unregistered before it goes out of scope.
    bc->UnRegNotifyObj(reg);
}

// A script's error in the event before an operation is the script's own: its message reaches
// the component, not a refusal, and the operation does not run. Blue Fern Studio (0-ACC3) is the
// first account by name.
TEST_F(ScriptEventsTest, AScriptErrorBeforeAnOperationIsTheScriptsMessage) {
    struct Case {
        const char* what;
        const char* event;
        std::function<uint16_t(COVBusComp*)> run;
    };
    const Case cases[] = {
        {"a new record", "BusComp_PreNewRecord", [](COVBusComp* bc) { return bc->NewRecord(0, nullptr); }},
        {"a copy", "BusComp_PreCopyRecord", [](COVBusComp* bc) { return bc->CopyRecord(0); }},
        {"a delete", "BusComp_PreDeleteRecord", [](COVBusComp* bc) { return bc->DeleteRecord(0); }},
        {"a write", "BusComp_PreWriteRecord",
         [](COVBusComp* bc) {
             // Without a change there is nothing to write, and the event before the write would
             // not be raised.
             EXPECT_EQ(bc->SetFieldValue("Location", "Dock 9", 0, 0), 0) << storetest::FirstMessage(*bc);
             return bc->WriteRecord();
         }},
        {"a read of a record's value", "BusComp_PreGetFieldValue",
         [](COVBusComp* bc) {
             // GetRecFieldValue takes a record and not the current row, so the record in row 0 of
             // the work set is fetched first.
             COVRecord* record = nullptr;
             (bc->*WorkSetAccess::kFind)(0, record);
             EXPECT_TRUE(record);
             // A failed read must empty the value; the text put in first would show if it were
             // left alone.
             std::string value = "stale";
             const uint16_t status = bc->GetRecFieldValue(record, "Location", value, 0);
             EXPECT_EQ(value, "");
             return status;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBusComp* bc = Account((std::string("on ") + c.event + " error peermsg=27244:Boom").c_str());
        ASSERT_TRUE(bc);
        EXPECT_EQ(c.run(bc), ELMSG_EVENT_SCRIPT_ERROR) << storetest::FirstMessage(*bc);
        const std::vector<uint16_t> numbers = MessageNumbers(*bc);
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), 27244), numbers.end()) << storetest::FirstMessage(*bc);
        // A script that failed did not refuse. If the refusal were reported as well, the user
        // would see a second message that is not true.
        EXPECT_EQ(std::find(numbers.begin(), numbers.end(), OVMSG_SCRIPT_REFUSED), numbers.end());
        EXPECT_EQ(Deliveries(c.event), 1) << eltest::Engine::Journal();
        // With the two checks after it, this shows that the failed operation left the component as
        // it was: no new record begun and the same account current.
        EXPECT_EQ(bc->IsNewRecordPending(), 0);
        std::string id;
        EXPECT_EQ(bc->GetIdValue(id), 0);
        EXPECT_EQ(id, "0-ACC3");
        // Drops the location that the write case set, which was not stored; the other cases have
        // nothing to undo.
        bc->UndoRecord(0);
        // One query covers all cases: a copy stored under the same name would raise the count to
        // 2, a delete would lower it to 0, and a write would show "Dock 9" in place of Utrecht.
        EXPECT_EQ(Sql("SELECT COUNT(*), MIN(LOCATION) FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3' OR NAME = 'Blue Fern Studio'"),
                  std::vector<std::string>{"1|Utrecht"});
        m_bo->Release();
        m_bo = nullptr;
        m_peer = nullptr;
    }
}

// A script's error after the primary contact was deleted is reported, and the delete still makes
// the next contact the account's primary, as a delete without script does.
TEST_F(ScriptEventsTest, AScriptErrorAfterDeletingThePrimaryStillMovesThePrimary) {
    m_bo = BusObj("Account");
    ASSERT_TRUE(m_bo);
    COVBusComp* account = BusComp(m_bo, "Account");
    COVBusComp* contact = BusComp(m_bo, "Contact");
    ASSERT_TRUE(account && contact);
    ASSERT_EQ(account->SetSearchSpec("[Id] = \"0-ACC1\""), 0);
    ASSERT_EQ(account->Execute(0, 0, 0), 0) << storetest::FirstMessage(*account);
    ASSERT_EQ(account->Home(), 0) << storetest::FirstMessage(*account);
    // Puts the contact component on the account's primary contact, so that the delete has to find
    // a new primary.
    ASSERT_EQ(contact->PositionById("0-CON1", 0), 0) << storetest::FirstMessage(*contact);
    // The script is on the contact component alone; the change of the account's primary has to
    // happen without help from it.
    eltest::Engine::Peer(new COVELBusCompImpl(contact), "on BusComp_DeleteRecord error peermsg=27244:Boom");
    // The event comes after the delete, so the error is reported for something already done.
    // Unlike a failed association, the delete is not taken back.
    EXPECT_EQ(contact->DeleteRecord(0), ELMSG_EVENT_SCRIPT_ERROR) << storetest::FirstMessage(*contact);
    const std::vector<uint16_t> numbers = MessageNumbers(*contact);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 27244), numbers.end()) << storetest::FirstMessage(*contact);
    EXPECT_EQ(ValueOf(contact, "Id"), "0-CON2");
    // The primary is checked in the account's current record and then in its table, since the
    // change must reach both without a new query.
    EXPECT_EQ(ValueOf(account, "Primary Contact Id"), "0-CON2");
    EXPECT_EQ(Sql("SELECT MAIN_CONTACT_ID FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC1'"), std::vector<std::string>{"0-CON2"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_CONTACT WHERE ROW_ID = '0-CON1'"), std::vector<std::string>{"0"});
}

// A script's error after a deferred delete was written is reported, and the delete is done with:
// nothing is left pending, and the next write has nothing to write.
TEST_F(ScriptEventsTest, AScriptErrorAfterAWrittenDeferredDeleteLeavesNothingPending) {
    COVBusComp* bc = Account("on BusComp_DeleteRecord error peermsg=27244:Boom");
    ASSERT_TRUE(bc);
    // With 1 the delete is deferred: it is noted as pending and returns zero although the script
    // would fail, because the event after a delete waits for the write.
    ASSERT_EQ(bc->DeleteRecord(1), 0) << storetest::FirstMessage(*bc);
    ASSERT_TRUE(bc->GetDelRecPending());
    // The write carries out the delete and then raises the event, so it returns the script's error
    // with the row already gone.
    EXPECT_EQ(bc->WriteRecord(), ELMSG_EVENT_SCRIPT_ERROR) << storetest::FirstMessage(*bc);
    const std::vector<uint16_t> numbers = MessageNumbers(*bc);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 27244), numbers.end()) << storetest::FirstMessage(*bc);
    // If the record stayed pending after the error, the next write would try to delete a row that
    // no longer exists.
    EXPECT_EQ(bc->GetDelRecPending(), nullptr);
    EXPECT_EQ(bc->IsCommitPending(), 0);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"), std::vector<std::string>{"0"});
    // Cleared so that the count below shows whether the second write raises the delete event
    // again.
    eltest::Engine::ClearJournal();
    EXPECT_EQ(bc->WriteRecord(), 0) << storetest::FirstMessage(*bc);
    EXPECT_EQ(Deliveries("BusComp_DeleteRecord"), 0);
    // The deleted account was the first by name, so the component now stands on the one that
    // followed it.
    EXPECT_EQ(ValueOf(bc, "Name"), "Harbour Supplies");
}

}  // namespace
