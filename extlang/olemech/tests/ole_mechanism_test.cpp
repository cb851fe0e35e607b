// The automation engine, loaded as the client loads it: its peers call the interfaces, wrap what
// they return, refuse empty names and keep the last failure's text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/string_utils.h"
#include "extlang/tests/el_test_util.h"

namespace {

// Drives the engine through its application peer, against interfaces that live in the test program
// itself. The fixture starts the engine and makes the application peer; a test puts a component or
// business object in place as the active one, asks for its peer, and compares status, value and
// error text with what the object was told to answer. Lifetime is watched through flags that the
// objects' destructors set. Peers go before the engine stops, and the engine before the
// application interface.
inline constexpr uint16_t kEmptyName = 4119;

// A call while the engine is already running gives the same engine with one more reference, which
// the caller has to release. Null means that loading failed.
COVELMechanism* StartEngine() {
    COVObject model;
    if (COVELMechanism::LoadMechanismLibrary("olemech.dll", ELEngineLibrary::Ole, &model) != 0) return nullptr;
    return COVELMechanism::GetMechanism(ELMechOle);
}

// A component whose reads fail with the messages a test gives, and which counts its calls.
class FailingBusComp : public eltest::TestBusComp {
public:
    using TestBusComp::TestBusComp;
    // With no messages set it succeeds and answers the field name plus " value", so "Name" gives
    // "Name value". Otherwise it leaves the messages on the interface for the peer to collect, and
    // value stays untouched, so clearing it is left to the peer.
    uint16_t GetFieldValue(const std::string& field, std::string& value) override {
        ++m_calls;
        if (m_messages.empty()) {
            value = field + " value";
            return 0;
        }
        // The first message goes in by SetErrorMsg and the others are appended, which is why the
        // loop starts at 1. The order matters, as the expected text lists them in the same order.
        SetErrorMsg(m_messages[0].first, m_messages[0].second.c_str());
        for (size_t i = 1; i < m_messages.size(); ++i)
            AddErrorMsg(m_messages[i].first, m_messages[i].second.c_str(), nullptr, 1);
        // The status comes from the first message alone, however many follow.
        return static_cast<uint16_t>(GetTranslatedErrCode(m_messages[0].first));
    }
    // Each pair is a message code and the text put into that message, so {27021, "Go"} reads "The
    // script handling the event Go failed."
    std::vector<std::pair<uint16_t, std::string>> m_messages;
    int m_calls = 0;
};

// A business object whose every component request answers the one component it holds.
class OneCompBusObj : public eltest::Named<COVELBusObjIface> {
public:
    using Named::Named;
    // Ignores the name when choosing its answer, so repeated requests give one interface, and
    // records which engine kind asked.
    uint16_t GetBusComp(const std::string& name, COVELBusCompIface*& busComp, ELMechType mech) override {
        m_asked = name;
        m_mech = mech;
        busComp = m_busComp;
        return 0;
    }
    uint16_t BusComps(COVELIfaceList& list) override {
        list.clear();
        return 0;
    }
    // Not owned: the test that creates the component also releases it.
    COVELBusCompIface* m_busComp = nullptr;
    std::string m_asked;
    ELMechType m_mech = ELMechNone;
};

// Counts only the calls for shared globals and TraceOn. Asking for the active objects is not
// counted, so fetching a peer does not disturb a test's count.
class CountingApplication : public eltest::TestApplication {
public:
    // The pointer is set before the validity check, so an application that is gone still fills it
    // in; the status alone tells the caller.
    uint16_t ActiveBusComp(COVELBusCompIface*& busComp) override {
        busComp = m_active;
        return CheckValid();
    }
    uint16_t ActiveBusObject(COVELBusObjIface*& busObj) override {
        busObj = m_activeBusObj;
        return CheckValid();
    }
    uint16_t GetSharedGlobal(const std::string& name, std::string& value) override {
        ++m_calls;
        // Reading a name that was never set adds it to the map with an empty value and still
        // succeeds.
        value = m_globals[name];
        return 0;
    }
    uint16_t SetSharedGlobal(const std::string& name, const std::string& value) override {
        ++m_calls;
        m_globals[name] = value;
        return 0;
    }
    uint16_t TraceOn(const std::string&, const std::string&, const std::string&) override {
        ++m_calls;
        return 0;
    }

    COVELBusCompIface* m_active = nullptr;
    COVELBusObjIface* m_activeBusObj = nullptr;
    std::map<std::string, std::string> m_globals;
    int m_calls = 0;
};

// Runs each test against a new application interface and a newly made application peer, so no
// error text carries over from the test before.
class OleMechanismTest : public ::testing::Test {
protected:
    // The expected error texts are the ENU ones, so the common library has to be up before the
    // first test compares any.
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
    void SetUp() override {
        m_app = std::make_unique<CountingApplication>();
        m_engine = StartEngine();
        ASSERT_NE(m_engine, nullptr);
        // The engine returns the base type. The cast holds because the application is the one
        // interface it makes a peer for, and that peer derives from COVELApplicationMechInst.
        m_appPeer.reset(static_cast<COVELApplicationMechInst*>(m_engine->CreateMechInst(m_app.get())));
        ASSERT_NE(m_appPeer, nullptr);
    }
    // The order is needed: the peer refers to both the engine and the interface, so it goes first,
    // and the interface goes last.
    void TearDown() override {
        m_appPeer.reset();
        eltest::Engine::StopAll();
        m_app.reset();
    }
    // The automation peer of bc, made the active component.
    std::unique_ptr<COVELBusCompMechInst> ActivePeer(COVELBusCompIface& bc) {
        // The component has to outlive the returned peer. Tests declare it before the peer, so the
        // peer is destroyed first.
        m_app->m_active = &bc;
        COVELBusCompMechInst* peer = nullptr;
        EXPECT_EQ(m_appPeer->ActiveBusComp(peer), 0);
        return std::unique_ptr<COVELBusCompMechInst>(peer);
    }
    std::string LastError() {
        // Starts with a text no failure produces, so an entry that did not write its result would
        // show up in the comparison.
        std::string text = "unchanged";
        EXPECT_EQ(m_appPeer->GetLastErrText(text), 0);
        return text;
    }

    std::unique_ptr<CountingApplication> m_app;
    // Not owned; it stays registered until StopAll releases it.
    COVELMechanism* m_engine = nullptr;
    std::unique_ptr<COVELApplicationMechInst> m_appPeer;
};

TEST_F(OleMechanismTest, IsOneEngineOfKindOle) {
    EXPECT_EQ(m_engine->GetType(), ELMechOle);
    EXPECT_STREQ(m_engine->GetTypeName(), "Ole2");
    EXPECT_EQ(m_appPeer->GetMechanism(), m_engine);
    EXPECT_EQ(m_app->GetMechInst(ELMechOle), m_appPeer.get());
    ASSERT_EQ(StartEngine(), m_engine);  // started twice: the same engine, one reference more
    EXPECT_EQ(m_engine->GetExtraRefs(), 1);
    m_engine->Release();
    EXPECT_EQ(COVELMechanism::GetMechanism(ELMechOle), m_engine);
    EXPECT_EQ(m_engine->EnableMechanism(1), ELMSG_NO_ENABLE);
    EXPECT_EQ(m_engine->CompileScript(), ELMSG_NO_COMPILER);
}

TEST_F(OleMechanismTest, MakesPeersOnlyForTheApplication) {
    eltest::TestBusComp bc("Account");
    eltest::TestApplet applet("Account List");
    EXPECT_EQ(m_engine->CreateMechInst(&bc), nullptr);
    EXPECT_EQ(m_engine->CreateMechInst(&applet), nullptr);
    EXPECT_EQ(m_engine->CreateMechInst(nullptr), nullptr);
    COVELMechInst* peer = nullptr;
    // The refused request must also leave nothing behind: no peer is attached to the component.
    EXPECT_EQ(bc.EnumMechInsts(1, peer), 0);
}

TEST_F(OleMechanismTest, EveryReturnedInterfaceGetsAPeerOfItsOwn) {
    bool destroyed = false;
    // Created with new because the interface deletes itself once it is released and its last peer
    // is gone. The flag lives in the test, so it can be read after that.
    auto* bc = new eltest::TestBusComp("Account", &destroyed);
    m_app->m_active = bc;
    COVELBusCompMechInst* first = nullptr;
    COVELBusCompMechInst* second = nullptr;
    ASSERT_EQ(m_appPeer->ActiveBusComp(first), 0);
    ASSERT_EQ(m_appPeer->ActiveBusComp(second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetELIface(), bc);
    EXPECT_EQ(second->GetELIface(), bc);
    EXPECT_EQ(second->GetMechanism(), m_engine);
    std::string name;
    EXPECT_EQ(first->Name(name), 0);
    EXPECT_EQ(name, "Account");

    bc->m_valid = 0;  // its component goes: the interface waits for both peers
    bc->Release();
    EXPECT_FALSE(destroyed);
    delete first;
    EXPECT_FALSE(destroyed);
    delete second;
    EXPECT_TRUE(destroyed);

    m_app->m_active = nullptr;
    COVELBusCompMechInst* none = first;
    EXPECT_EQ(m_appPeer->ActiveBusComp(none), 0);
    EXPECT_EQ(none, nullptr);
    m_app->m_valid = 0;
    // Unlike a missing active component, which is a success with null, an application that is gone
    // is a failure.
    EXPECT_EQ(m_appPeer->ActiveBusComp(none), 4110);
    EXPECT_EQ(none, nullptr);
    m_app->m_valid = 1;  // else its last peer leaving would release it
}

TEST_F(OleMechanismTest, TwoComponentRequestsGiveTwoPeersOfOneInterface) {
    bool destroyed = false;
    auto* bc = new eltest::TestBusComp("Contact", &destroyed);
    // The business object is local and stays valid, so its peer leaving does not delete it; only
    // the component is meant to go here.
    OneCompBusObj bo("Account");
    bo.m_busComp = bc;
    m_app->m_activeBusObj = &bo;
    COVELBusObjMechInst* raw = nullptr;
    ASSERT_EQ(m_appPeer->ActiveBusObject(raw), 0);
    std::unique_ptr<COVELBusObjMechInst> boPeer(raw);
    ASSERT_TRUE(boPeer);
    std::string name;
    EXPECT_EQ(boPeer->Name(name), 0);
    EXPECT_EQ(name, "Account");
    COVELBusCompMechInst* first = nullptr;
    COVELBusCompMechInst* second = nullptr;
    ASSERT_EQ(boPeer->GetBusComp("Contact", first), 0);
    ASSERT_EQ(boPeer->GetBusComp("Contact", second), 0);
    EXPECT_EQ(bo.m_mech, ELMechOle);  // made for the automation engine
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetELIface(), bc);
    EXPECT_EQ(second->GetELIface(), bc);
    bc->m_valid = 0;
    bc->Release();
    delete first;
    EXPECT_FALSE(destroyed);  // kept until both go
    delete second;
    EXPECT_TRUE(destroyed);
}

TEST_F(OleMechanismTest, KeepsTheTextOfTheLastFailure) {
    FailingBusComp bc("Account");
    std::unique_ptr<COVELBusCompMechInst> peer = ActivePeer(bc);
    ASSERT_NE(peer, nullptr);
    // Fetching the peer succeeded, so there is no text yet.
    EXPECT_EQ(LastError(), "");

    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, std::string>> messages;
        std::string want;
    };
    const std::string gone = "The object this script refers to no longer exists.";
    // In the last row each LF and each CR LF becomes one space, so "a\nb\r\nc\rd\n" turns into "a
    // b c\rd ". The space from the final LF and the one before "failed" explain the two spaces in
    // the expected text.
    const Case cases[] = {
        {"one message", {{27051, ""}}, gone},
        {"two, joined by CR LF", {{27051, ""}, {27021, "Go"}}, gone + "\r\nThe script handling the event Go failed."},
        {"inner breaks blanked, a lone CR stays", {{27021, "a\nb\r\nc\rd\n"}},
         "The script handling the event a b c\rd  failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bc.m_messages = c.messages;
        std::string value = "old";
        EXPECT_NE(peer->GetFieldValue("Name", value), 0);
        EXPECT_EQ(value, "");
        EXPECT_FALSE(bc.HasErrorMsg());  // the messages moved into the text
        EXPECT_EQ(LastError(), c.want);
        EXPECT_EQ(LastError(), c.want);  // reading leaves it
    }
    // With no messages left the read succeeds, and that success empties the text of the last
    // failure.
    bc.m_messages.clear();
    std::string value;
    EXPECT_EQ(peer->GetFieldValue("Name", value), 0);
    EXPECT_EQ(value, "Name value");
    EXPECT_EQ(LastError(), "");
}

TEST_F(OleMechanismTest, EmptyNamesAreRefusedWithoutCallingTheObject) {
    FailingBusComp bc("Account");
    std::unique_ptr<COVELBusCompMechInst> peer = ActivePeer(bc);
    ASSERT_NE(peer, nullptr);
    std::string value;
    struct Case {
        const char* what;
        std::function<uint16_t()> call;
        uint16_t want;
        int calls;  // of the application
    };
    const Case cases[] = {
        {"global read", [&] { return m_appPeer->GetSharedGlobal("", value); }, kEmptyName, 0},
        {"global written", [&] { return m_appPeer->SetSharedGlobal("", "x"); }, kEmptyName, 0},
        {"trace without type", [&] { return m_appPeer->TraceOn("t.txt", "", "all"); }, kEmptyName, 0},
        {"trace without selection", [&] { return m_appPeer->TraceOn("t.txt", "sql", ""); }, kEmptyName, 0},
        {"trace without file name", [&] { return m_appPeer->TraceOn("", "sql", "all"); }, 0, 1},
        {"user property written", [&] { return peer->SetUserProperty("", "x"); }, kEmptyName, 0},
        {"user property read", [&] { return peer->GetUserProperty("", value); }, kEmptyName, 0},
        {"a named global", [&] { return m_appPeer->SetSharedGlobal("A", "upper"); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each row, so the expected count is that of a single call.
        m_app->m_calls = 0;
        EXPECT_EQ(c.call(), c.want);
        EXPECT_EQ(m_app->m_calls, c.calls);
        // A text is present exactly when the call failed. The trace without file name follows a
        // refused call, so it also shows that success removes the earlier text.
        EXPECT_EQ(LastError().empty(), c.want == 0);
    }
    ASSERT_EQ(peer->SetUserProperty("Colour", "blue"), 0);
    ASSERT_EQ(peer->GetUserProperty("Colour", value), 0);
    EXPECT_EQ(value, "blue");
}

TEST_F(OleMechanismTest, APeerWhoseObjectIsGoneAnswers4110) {
    eltest::TestBusComp bc("Account");
    std::unique_ptr<COVELBusCompMechInst> peer = ActivePeer(bc);
    ASSERT_NE(peer, nullptr);
    bc.m_valid = 0;
    std::string value = "old";
    EXPECT_EQ(peer->GetFieldValue("Name", value), 4110);
    EXPECT_EQ(value, "");
    EXPECT_EQ(LastError(), "The object this script refers to no longer exists.");
    EXPECT_EQ(peer->Name(value), 0);  // a name needs no object
    EXPECT_EQ(value, "Account");
    EXPECT_EQ(LastError(), "");
    // The component is a local variable. Its peer is destroyed first, and the last peer leaving an
    // interface that is not valid would release it, so it has to be valid again by then.
    bc.m_valid = 1;
}

}  // namespace
