// Event delivery: every peer sees the event in attachment order, the first that cancels, stops or
// fails ends it, and the interface's error stack tells the raising caller why.
#include <gtest/gtest.h>

#include "extlang/tests/el_test_util.h"

namespace {

using eltest::Engine;
using eltest::TestIface;

// Delivers events to a test interface and compares three things after each delivery: the returned
// state, the message numbers left on the interface and the engine's journal of who was asked. The
// peers come from the scripted engine, where a rule such as "on * cancel" fixes both the result
// and the side effects, so a test controls a delivery through the script text alone. The later
// tests leave delivery aside and check attachment, enumeration, the notices a peer gets when its
// interface goes, and a peer or interface that has lost its other half.
class ForwardEventTest : public eltest::ScriptingTest {};

TEST_F(ForwardEventTest, ResultsCombineAsTheRulesSay) {
    struct Case {
        const char* what;
        std::vector<std::string> scripts;  // one per peer, attached in this order
        ELEventState want;
        std::vector<uint16_t> messages;    // on the interface afterwards
        const char* journal;
    };
    // The journal lists a peer even when no rule matches, because CallEvent notes the call before
    // it looks for one. "on * 7" is no named result, so atoi makes it state 7, which the delivery
    // must report as continue. With arg2=changed, index 2 writes args[1] of the array all peers
    // share, hence p2 sees (a,changed). With delete=p2, the line "p2 deleted" comes from p2's
    // destructor, run in the middle of p1's call.
    const Case cases[] = {
        {"no peers", {}, ELEventNoHandler, {}, ""},
        {"peers without a handler", {"", "on Other continue"}, ELEventNoHandler, {},
         "p1 Test_Event(a,b)\np2 Test_Event(a,b)\n"},
        {"one handler", {"", "on Test_Event continue"}, ELEventContinue, {},
         "p1 Test_Event(a,b)\np2 Test_Event(a,b)\n"},
        {"continue then cancel: 27052, the third peer is not asked",
         {"on * continue", "on * cancel", "on * continue"}, ELEventCancel, {27052},
         "p1 Test_Event(a,b)\np2 Test_Event(a,b)\n"},
        {"stop", {"on * stop", "on * continue"}, ELEventStop, {27052}, "p1 Test_Event(a,b)\n"},
        {"an error without an earlier message: 27021 with the peer's messages behind it",
         {"on * continue", "on * error peermsg=27999:Line_7:_unknown_name"}, ELEventError, {27021, 27999},
         "p1 Test_Event(a,b)\np2 Test_Event(a,b)\n"},
        {"an error after the script's own call left a message: that message stays alone",
         {"on * error ifacemsg=27051 peermsg=27999:ignored"}, ELEventError, {27051}, "p1 Test_Event(a,b)\n"},
        {"an error from a peer with nothing to say", {"on * error"}, ELEventError, {27021},
         "p1 Test_Event(a,b)\n"},
        {"a value outside the results counts as handled", {"on * 7"}, ELEventContinue, {}, "p1 Test_Event(a,b)\n"},
        {"a message left by a handler that goes on is cleared at the end",
         {"on * continue ifacemsg=27051", "on * none"}, ELEventContinue, {},
         "p1 Test_Event(a,b)\np2 Test_Event(a,b)\n"},
        {"a peer detached by an earlier peer's script is not asked",
         {"on * continue delete=p2", "on * cancel", "on * none"}, ELEventContinue, {},
         "p1 Test_Event(a,b)\np2 deleted\np3 Test_Event(a,b)\n"},
        {"a peer may change the arguments the next one sees",
         {"on * continue arg2=changed", "on * continue"}, ELEventContinue, {},
         "p1 Test_Event(a,b)\np2 Test_Event(a,changed)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Peer numbers come from a counter inside the engine object. Without a new engine for each
        // case the names would run on from the case before, and no later journal would start at
        // p1.
        Engine::StopAll();
        ASSERT_NE(Engine::Start(), nullptr);
        auto* iface = new TestIface;
        for (const std::string& script : c.scripts) ASSERT_NE(Engine::Peer(iface, script), nullptr);
        iface->SetErrorMsg(27046);  // an older message never survives a delivery
        // Drops what setting up wrote, such as "engine created", so that the journal holds the
        // delivery only.
        Engine::ClearJournal();
        // A named array is needed because peers receive it by reference and may write to it.
        CStringArray args{"a", "b"};
        EXPECT_EQ(iface->ForwardEvent("Test_Event", args), c.want);
        EXPECT_EQ(MessageNumbers(*iface), c.messages);
        EXPECT_EQ(Engine::Journal(), c.journal);
        // Every interface this file releases by hand gets m_valid 0 first. Keep that order in new
        // tests.
        iface->m_valid = 0;
        iface->Release();
    }
}

TEST_F(ForwardEventTest, TheScriptErrorNamesTheEvent) {
    auto* iface = new TestIface;
    // The rule uses "*" and leaves no message of its own, so the event name found in the text
    // below can only come from the delivery.
    Engine::Peer(iface, "on * error");
    EXPECT_EQ(iface->ForwardEvent("BusComp_PreWriteRecord"), ELEventError);
    EXPECT_NE(FirstMessageText(*iface).find("BusComp_PreWriteRecord"), std::string::npos) << FirstMessageText(*iface);
    iface->m_valid = 0;
    iface->Release();
}

TEST_F(ForwardEventTest, AnObjectWhoseLastPeerLeavesDuringDeliveryGoesAfterIt) {
    // The script drops its own peer; the object, created for scripts, may then go, but only once
    // the delivery no longer walks it.
    struct Case { const char* what; const char* script; ELEventState want; };
    // Both results are tried because the peer deletes itself inside CallEvent. The engine copies
    // the rule's result before it runs the actions, since the rule is destroyed with the peer, and
    // that result must still reach the caller.
    const Case cases[] = {
        {"handled", "on * continue delete=self", ELEventContinue},
        {"failed", "on * error delete=self", ELEventError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool destroyed = false;
        // The flag is a local that outlives the object. After the delivery iface points to
        // nothing, so the test may look at the flag only.
        auto* iface = new TestIface(ELIfaceCTIData, "", &destroyed);
        // Marks the object as created for scripts, the kind that may go with its last peer. That
        // is why no Release follows here, unlike in the other tests.
        iface->m_elCreated = 1;
        Engine::Peer(iface, c.script);
        EXPECT_EQ(iface->ForwardEvent("Test_Event"), c.want);
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(ForwardEventTest, PeersComeAndGoInAttachmentOrder) {
    bool destroyed = false;
    auto* iface = new TestIface(ELIfaceBusComp, "Account", &destroyed);
    COVELMechInst* first = Engine::Peer(iface);
    COVELMechInst* second = Engine::Peer(iface);
    EXPECT_EQ(iface->m_changes, 2);
    iface->AddMechInst(first);  // attached already: ignored
    EXPECT_EQ(iface->m_changes, 2);

    COVELMechInst* inst = nullptr;
    // A first argument of 1 restarts the enumeration and 0 continues it. At the end the call
    // answers false and also sets inst to null.
    ASSERT_TRUE(iface->EnumMechInsts(1, inst));
    EXPECT_EQ(inst, first);
    ASSERT_TRUE(iface->EnumMechInsts(0, inst));
    EXPECT_EQ(inst, second);
    EXPECT_FALSE(iface->EnumMechInsts(0, inst));
    EXPECT_EQ(inst, nullptr);
    // A peer leaving during an enumeration does not make it skip the next one.
    COVELMechInst* third = Engine::Peer(iface);
    ASSERT_TRUE(iface->EnumMechInsts(1, inst));
    // inst is the peer that first points to, so first must not be used until it gets a new peer
    // below.
    delete inst;
    ASSERT_TRUE(iface->EnumMechInsts(0, inst));
    // The position has to move with the list. After one step it stands at index 1; the deletion
    // shifts second from index 1 to 0, so a plain index would now answer third.
    EXPECT_EQ(inst, second);
    ASSERT_TRUE(iface->EnumMechInsts(0, inst));
    EXPECT_EQ(inst, third);
    // This peer is named p4, as the engine's counter does not reuse p1. It is attached behind
    // third, so once third is deleted the order is p2, p4.
    first = Engine::Peer(iface);
    delete third;
    Engine::ClearJournal();

    // When several peers are of one kind, the one attached earliest answers.
    EXPECT_EQ(iface->GetMechInst(ELMechBasic), second);
    EXPECT_EQ(iface->GetMechInst(ELMechOle), nullptr);
    EXPECT_EQ(first->GetELIface(), iface);
    EXPECT_EQ(first->GetType(), ELIfaceBusComp);
    EXPECT_STREQ(first->GetTypeName(), "BusComp");
    first->MechInstChanged();
    // Two attachments made 2; then come third (3), the deletion of p1 (4), p4 (5), the deletion of
    // third (6) and the explicit MechInstChanged (7).
    EXPECT_EQ(iface->m_changes, 7);

    // This is only a notice. The peers have no IfaceReleasing rule, so none deletes itself and
    // both are still there for the release below.
    iface->AboutToRelease();
    EXPECT_EQ(Engine::Journal(), "p2 IfaceReleasing\np4 IfaceReleasing\n");
    Engine::ClearJournal();
    iface->m_valid = 0;
    iface->Release();
    // Each peer is detached first and then told; the base deletes it.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Engine::Journal(), "p2 IfaceDeleted\np2 deleted\np4 IfaceDeleted\np4 deleted\n");
}

TEST_F(ForwardEventTest, APeerWithoutInterfaceAnswersEmpty) {
    COVELMechInst* inst = Engine::Peer(nullptr);
    EXPECT_EQ(inst, nullptr);  // the engine serves no null object
    // Only GetMechanism is overridden, so the answers below are those of the base class itself.
    struct Peer : COVELMechInst {
        Peer() : COVELMechInst(nullptr) {}
        COVELMechanism* GetMechanism() override { return nullptr; }
    } peer;
    EXPECT_EQ(peer.GetType(), 0);
    EXPECT_EQ(peer.GetTypeName(), nullptr);
    // There is no interface to pass the change on to; the call just has to return.
    peer.MechInstChanged();
    CStringArray args;
    EXPECT_EQ(peer.CallEvent("X", args), ELEventNoHandler);
    EXPECT_EQ(peer.HasScript(), 0);
    EXPECT_EQ(peer.CanDelete(), 1);
    // Without engine the refusal of compiled data carries no name.
    EXPECT_EQ(peer.SetCompiledData(nullptr, 0), 27045);
    EXPECT_EQ(MessageNumbers(peer), std::vector<uint16_t>{27045});
}

TEST_F(ForwardEventTest, CheckValidAnswersTheExternalNumberOnceTheObjectIsGone) {
    TestIface* iface = new TestIface;
    iface->SetErrorMsg(27046);
    EXPECT_EQ(iface->CheckValid(), 0);
    EXPECT_TRUE(MessageNumbers(*iface).empty());
    iface->m_valid = 0;
    // The two numbers differ: the caller gets 4110 as the return value, while the interface's own
    // stack holds 27051.
    EXPECT_EQ(iface->CheckValid(), 4110);
    EXPECT_EQ(MessageNumbers(*iface), std::vector<uint16_t>{27051});
    iface->Release();
}

}  // namespace
