// The model's script engines, its script application object and the application's methods by
// name, on a copy of the sample with the engine switches of each case.
#include <gtest/gtest.h>

#include <functional>

#include "common/tests/test_messages.h"
#include "datamgr/model/product_config.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/tests/sample_fixture.h"

namespace {

// Runs one model through its engine set-up, its methods called by name and the application peer
// that scripts talk to, checking statuses, messages and object identity. A test writes switches
// and library names into the configuration first, since the Init calls act on what stands there
// when they run. BasicPeer loads Basic and hands out the engine's side of the application peer,
// holding a script if one is given; AppWithAccount adds a business object and its component on
// top. Loaded engines are found through static calls of COVELMechanism, outside the model, so
// TearDown ends the model before the base fixture goes.
class ScriptModelTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        m_model.reset();  // its final clean-up releases the engines it loaded
        omtest::SampleTest::TearDown();
    }
    COVProductConfig& Config() { return *m_config; }
    // The Basic engine loaded for the model, the application's peer holding script.
    COVELMechInst* BasicPeer(const std::string& script) {
        // Both settings are needed before InitELBasic: with the switch on and no library name it
        // answers 27176, and with the switch off it would load nothing.
        Config().m_bEnableBasic = 1;
        Config().m_basicDLL = "basicmech.dll";
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a method that returns a pointer.
        EXPECT_EQ(m_model->InitELBasic(), 0) << storetest::FirstMessage(*m_model);
        if (!m_model->GetELImpl()) return nullptr;
        COVELMechInst* peer = m_model->GetELImpl()->GetMechInst(ELMechBasic);
        // An empty script makes no SetCompiledData call, so it does not clear a script that an
        // earlier call put on the same peer. A table that needs a peer without handlers has to run
        // that row before the rows with scripts.
        if (peer && !script.empty())
            peer->SetCompiledData(reinterpret_cast<unsigned char*>(const_cast<char*>(script.data())),
                                  static_cast<int>(script.size()));
        return peer;
    }
    // The application's peer (Basic loaded) and the Account component of a new Account object;
    // null when either is missing.
    COVELApplicationImpl* AppWithAccount(COVBusObj*& bo, COVBusComp*& account) {
        account = nullptr;
        // The engine comes first: if it fails to load, no business object is made and bo is null,
        // so the caller has nothing to release. Otherwise the caller releases bo, and the
        // component goes with it.
        bo = BasicPeer("") ? BusObj("Account") : nullptr;
        if (bo) account = BusComp(bo, "Account");
        return account ? m_model->GetELImpl() : nullptr;
    }
};

TEST_F(ScriptModelTest, WithEverySwitchOffNothingLoads) {
    // Having nothing to load is a success: the answer is 0, and the missing application peer is
    // what shows that scripting is off.
    ASSERT_EQ(m_model->InitScripting(), 0);
    EXPECT_EQ(m_model->GetELImpl(), nullptr);
    COVELMechanism* mech = nullptr;
    EXPECT_EQ(COVELMechanism::EnumMechanisms(1, mech), 0);
}

TEST_F(ScriptModelTest, EnginesLoadByTheirLibraryNames) {
    struct Case {
        const char* what;
        // Runs after the three switches were put back to 0. Library names are not put back, so a
        // name set by one row is still there for the next.
        std::function<void(COVProductConfig&)> set;
        std::function<uint16_t(COVModel&)> init;
        // What init must return: 0, a message number that must also be the model's error code, or
        // the raw OVSTAT_NOT_SUPPORTED.
        uint16_t status;
        ELMechType registered;  // ELMechNone: no engine
    };
    // The order of the rows matters. The three rows without a library need names that are still
    // empty, so they stand before the rows that set one, and an engine loaded by one row is still
    // loaded in the rows after it.
    const Case cases[] = {
        {"automation without a library", [](COVProductConfig& c) { c.m_bEnableOLE = 1; },
         [](COVModel& m) { return m.InitELOLE(); }, 27178, ELMechNone},
        {"CORBA without a library", [](COVProductConfig& c) { c.m_bEnableCORBA = 1; },
         [](COVModel& m) { return m.InitELCORBA(); }, 27177, ELMechNone},
        {"Basic without a library", [](COVProductConfig& c) { c.m_bEnableBasic = 1; },
         [](COVModel& m) { return m.InitELBasic(); }, 27176, ELMechNone},
        {"automation from a missing library",
         [](COVProductConfig& c) { c.m_bEnableOLE = 1, c.m_OLE_DLL = "nosuchmech.dll"; },
         [](COVModel& m) { return m.InitELOLE(); }, 27137, ELMechNone},
        {"CORBA from a missing library",
         [](COVProductConfig& c) { c.m_bEnableCORBA = 1, c.m_CORBA_DLL = "nosuchmech.dll"; },
         [](COVModel& m) { return m.InitELCORBA(); }, 27136, ELMechNone},
        {"Basic from a missing library",
         [](COVProductConfig& c) { c.m_bEnableBasic = 1, c.m_basicDLL = "nosuchmech.dll"; },
         [](COVModel& m) { return m.InitELBasic(); }, 27135, ELMechNone},
        {"automation", [](COVProductConfig& c) { c.m_bEnableOLE = 1, c.m_OLE_DLL = "olemech.dll"; },
         [](COVModel& m) { return m.InitELOLE(); }, 0, ELMechOle},
        {"automation switched off", [](COVProductConfig& c) { c.m_OLE_DLL = "olemech.dll"; },
         [](COVModel& m) { return m.InitELOLE(); }, 0, ELMechNone},
        {"Basic of a kind the model does not know",
         [](COVProductConfig& c) { c.m_bEnableBasic = 1, c.m_basicDLL = "eltestmech.dll"; },
         [](COVModel& m) { return m.InitELBasic(); }, OVSTAT_NOT_SUPPORTED, ELMechBasic},
        {"Basic", [](COVProductConfig& c) { c.m_bEnableBasic = 1, c.m_basicDLL = "basicmech.dll"; },
         [](COVModel& m) { return m.InitELBasic(); }, 0, ELMechBasic},
    };
    // One model: its configuration changes between the cases, an engine loaded stays loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_config->m_bEnableOLE = m_config->m_bEnableCORBA = m_config->m_bEnableBasic = 0;
        c.set(*m_config);
        EXPECT_EQ(c.init(*m_model), c.status) << storetest::FirstMessage(*m_model);
        if (c.status != OVSTAT_NOT_SUPPORTED) {  // a raw status is no message
            // Holds for success too: the row "automation" expects 0 right after a row that ended
            // in 27135, so an earlier error must not linger on the model.
            EXPECT_EQ(m_model->GetErrorCode(), c.status);
        }
        // Registration is checked apart from the status: the engine of unknown kind is refused
        // with OVSTAT_NOT_SUPPORTED and yet found under ELMechBasic. For rows with ELMechNone the
        // lookup is for ELMechNone itself, which must find nothing.
        EXPECT_EQ(COVELMechanism::GetMechanism(c.registered) != nullptr, c.registered != ELMechNone);
        // Status 0 alone does not mean an engine was loaded: "automation switched off" also
        // answers 0, with ELMechNone.
        if (c.status == 0 && c.registered != ELMechNone) {
            ASSERT_NE(m_model->GetELImpl(), nullptr);
            EXPECT_EQ(c.init(*m_model), 0);  // once only
            // The second init must not take another reference, so the count of extra ones is still
            // 0 after two calls.
            EXPECT_EQ(COVELMechanism::GetMechanism(c.registered)->GetExtraRefs(), 0);
        }
    }
    ASSERT_NE(m_model->GetELImpl(), nullptr);
    EXPECT_NE(m_model->GetELImpl()->GetMechInst(ELMechBasic), nullptr);
    // Ended here and not left to TearDown, so that the release of the engines can be checked; the
    // reset in TearDown then finds an empty pointer and does nothing.
    m_model.reset();
    COVELMechanism* left = nullptr;
    EXPECT_EQ(COVELMechanism::EnumMechanisms(1, left), 0);  // the model's end released them
}

// Kind, debugger and language are asked without InitELBasic, so they have to come from the
// configured name and not from a loaded engine. The name matches without regard to case, but its
// extension counts: "BASICMECH.DLL" is Basic, while "basicmech" is no known kind.
TEST_F(ScriptModelTest, TheBasicEngineKindFollowsItsLibraryName) {
    struct Case { const char* library; int kind; const char* debugger; };
    const Case cases[] = {
        {"basicmech.dll", ELMechBasic, "COVBasicDebugger"},
        {"BASICMECH.DLL", ELMechBasic, "COVBasicDebugger"},
        {"vbamech.dll", ELMechVBA, "COVVBADebugger"},
        {"basicmech", ELMechNone, ""},
        {"", ELMechNone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        Config().m_basicDLL = c.library;
        EXPECT_EQ(m_model->GetScriptMechtype(), c.kind);
        // The old text shows that the name is overwritten even when the answer is no: the rows of
        // kind ELMechNone expect it empty.
        std::string name = "old";
        EXPECT_EQ(m_model->GetScriptDebugService(name), c.kind != ELMechNone);
        EXPECT_EQ(name, c.debugger);
        EXPECT_EQ(m_model->GetScriptProgrammingLang(name), c.kind != ELMechNone);
        EXPECT_EQ(name.empty(), c.kind == ELMechNone);
    }
}

// The handler before the method can keep it from running, the one after it cannot undo it. Cancel
// and stop both answer 0 and leave USD, so a caller cannot tell from the status that nothing ran.
// A script error answers ELMSG_EVENT_SCRIPT_ERROR in both places, but the currency is USD when it
// came before the method and EUR when it came after.
TEST_F(ScriptModelTest, ApplicationMethodsRunBetweenTheirEvents) {
    struct Case {
        const char* what;
        const char* script;
        const char* method;
        uint16_t status;
        const char* currency;  // afterwards
    };
    const Case cases[] = {
        {"no handler", "", "SetCurrencyCode", 0, "EUR"},
        {"handled", "on Application_PreInvokeMethod continue", "setcurrencycode", 0, "EUR"},
        {"cancelled: not run", "on Application_PreInvokeMethod cancel", "SetCurrencyCode", 0, "USD"},
        {"stopped: not run", "on Application_PreInvokeMethod stop", "SetCurrencyCode", 0, "USD"},
        {"a script error", "on Application_PreInvokeMethod error", "SetCurrencyCode", ELMSG_EVENT_SCRIPT_ERROR, "USD"},
        {"after it ran, a script error", "on Application_InvokeMethod error", "SetCurrencyCode",
         ELMSG_EVENT_SCRIPT_ERROR, "EUR"},
        {"an unknown method", "", "NoSuchMethod", 27243, "USD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one model, so the currency is put back to a value other than the
        // argument; otherwise an EUR from the row before would pass for a method that ran.
        m_model->SetCurrencyCode("USD");
        ASSERT_TRUE(BasicPeer(c.script));
        CStringArray args{"EUR"};
        std::string result = "old";
        EXPECT_EQ(m_model->InvokeMethod(c.method, args, result), c.status) << storetest::FirstMessage(*m_model);
        // The result starts as "old" and must come back empty from each row, the failing ones
        // included.
        EXPECT_EQ(result, "");
        EXPECT_EQ(m_model->GetCurrencyCode(), c.currency);
    }
    CStringArray none;
    std::string result;
    // The method is known but its argument is missing, which has a number of its own, 27168, apart
    // from the 27243 of an unknown method.
    EXPECT_EQ(m_model->InvokeMethod("SetCurrencyCode", none, result), 27168);
}

TEST_F(ScriptModelTest, TheApplicationPeerAnswersScripts) {
    ASSERT_TRUE(BasicPeer(""));
    COVELApplicationImpl* app = m_model->GetELImpl();
    EXPECT_EQ(COVELApplicationIface::GetThreadApplicationIface(), app);
    std::string value;
    struct Case {
        const char* what;
        std::function<uint16_t()> call;
        // The number the script gets back; message below is the one left on the peer. They differ
        // for the same failure: an empty global name returns 4107 and leaves
        // ELMSG_EMPTY_PROPERTY_NAME.
        uint16_t status;
        uint16_t message;
    };
    // The rows build on each other and must keep their order. Globals "A" and "a" are both set
    // before "A" is read as "upper", which shows that their names differ by case. An empty trace
    // file name is refused while no trace is open, accepted once "script-peer.trc" has been
    // opened, and the last row closes that trace.
    const Case cases[] = {
        {"global A set", [&] { return app->SetSharedGlobal("A", "upper"); }, 0, 0},
        {"global a set", [&] { return app->SetSharedGlobal("a", "lower"); }, 0, 0},
        {"global A read",
         [&] {
             const uint16_t status = app->GetSharedGlobal("A", value);
             EXPECT_EQ(value, "upper");
             return status;
         },
         0, 0},
        {"a global never set",
         [&] {
             value = "old";
             const uint16_t status = app->GetSharedGlobal("B", value);
             // A global that was never set is no error: the call answers 0 and empties the value.
             EXPECT_EQ(value, "");
             return status;
         },
         0, 0},
        {"a global without a name", [&] { return app->SetSharedGlobal("", "x"); }, 4107, ELMSG_EMPTY_PROPERTY_NAME},
        {"reading one without a name", [&] { return app->GetSharedGlobal("", value); }, 4107, ELMSG_EMPTY_PROPERTY_NAME},
        {"another configuration", [&] { return app->LoadConfig("other.cfg"); }, 4104, ELMSG_NOT_IN_CLIENT},
        {"a user-interface request", [&] {
             COVELAppletIface* applet = nullptr;
             return app->ActiveApplet(applet);
         }, 4104, ELMSG_NOT_IN_CLIENT},
        {"the login", [&] {
             const uint16_t status = app->GetLoginName(value);
             EXPECT_EQ(value, m_model->GetLoginName());
             // Guards the comparison above, which two empty names would also pass.
             EXPECT_FALSE(value.empty());
             return status;
         }, 0, 0},
        {"a trace of no kind", [&] { return app->TraceOn("s.trc", "bogus", "all"); }, ELExternal(ELMSG_BAD_TRACE_KIND),
         ELMSG_BAD_TRACE_KIND},
        {"an allocation trace of no engine", [&] { return app->TraceOn("s.trc", "Allocation", "perl"); },
         ELExternal(ELMSG_BAD_TRACE_SELECTION), ELMSG_BAD_TRACE_SELECTION},
        {"no file name, no trace open", [&] { return app->TraceOn("", "sql", ""); }, ELExternal(ELMSG_TRACE_NOT_OPENED),
         ELMSG_TRACE_NOT_OPENED},
        {"a trace opened", [&] { return app->TraceOn("script-peer.trc", "allocation", "all"); }, 0, 0},
        {"no file name follows the open trace", [&] { return app->TraceOn("", "SQL", ""); }, 0, 0},
        {"trace off", [&] { return app->TraceOff(); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status) << storetest::FirstMessage(*app);
        // A success must leave 0 here even after a failure: "the login" follows a row that left
        // ELMSG_NOT_IN_CLIENT on the same peer.
        EXPECT_EQ(app->GetErrorCode(), c.message);
    }
}

// Asking twice for the same name gives two peers over two separate business objects, so one
// script's queries do not move another's records.
TEST_F(ScriptModelTest, ScriptsGetBusinessObjectsOfTheirOwn) {
    ASSERT_TRUE(BasicPeer(""));
    COVELApplicationImpl* app = m_model->GetELImpl();
    COVELBusObjIface* first = nullptr;
    COVELBusObjIface* second = nullptr;
    ASSERT_EQ(app->GetBusObject("Account", first, ELMechBasic), 0) << storetest::FirstMessage(*app);
    ASSERT_EQ(app->GetBusObject("Account", second, ELMechBasic), 0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(static_cast<COVELBusObjImpl*>(first)->GetBusObject(), static_cast<COVELBusObjImpl*>(second)->GetBusObject());
    EXPECT_TRUE(first->WasELCreated());
    // Starts as a valid pointer, so the null checked below shows that a failed call clears it.
    COVELBusObjIface* none = first;
    EXPECT_NE(app->GetBusObject("No Such Object", none, ELMechBasic), 0);
    EXPECT_EQ(none, nullptr);
    first->Release();  // the script lets it go: the business object goes with its peer
    COVBusObj* bo = nullptr;
    int loaded = 0;
    // An argument of 1 starts the walk and 0 continues it. Two objects were made and one was let
    // go, so 1 is left; the failed request must not have added any.
    for (int more = m_model->EnumLoadedBusObjs(1, bo); more; more = m_model->EnumLoadedBusObjs(0, bo)) ++loaded;
    EXPECT_EQ(loaded, 1);
}

// A component's peer under a name of another script.
class RenamedPeer : public COVELBusCompImpl {
public:
    // The base class ties the peer to the component, so it goes when the component does and the
    // test does not delete it.
    RenamedPeer(COVBusComp* bc, std::string name) : COVELBusCompImpl(bc), m_name(std::move(name)) {}
    // The search by name asks the peer for its name, so this override is enough to make it answer
    // to a name other than the component's.
    int GetObjectName(std::string& name) override {
        name = m_name;
        return 1;
    }

private:
    std::string m_name;
};

TEST_F(ScriptModelTest, NamesCompareWithoutCaseInEveryScript) {
    COVBusObj* bo = nullptr;
    COVBusComp* account = nullptr;
    COVELApplicationImpl* app = AppWithAccount(bo, account);
    ASSERT_TRUE(app);
    auto* peer = new RenamedPeer(account, "\xc3\x84nderungen \xce\xa9");  // "Anderungen" with diaeresis, omega
    struct Case { const char* name; bool found; };
    // The names are UTF-8, where the two cases of a letter differ in their bytes: C3 84 and C3 A4
    // for the A with diaeresis, CE A9 and CF 89 for omega. Folding ASCII letters alone would miss
    // the second and third rows. The diaeresis still counts, and the beginning of a name is no
    // match.
    const Case cases[] = {
        {"\xc3\x84nderungen \xce\xa9", true},
        {"\xc3\xa4NDERUNGEN \xcf\x89", true},
        {"\xc3\xa4nderungen \xcf\x89", true},
        {"Anderungen \xcf\x89", false},
        {"\xc3\xa4nderungen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app->GetChildByName(ELIfaceBusComp, c.name, ELMechNone), c.found ? peer : nullptr);
    }
    bo->Release();
}

TEST_F(ScriptModelTest, NamesFindOnlyWhatAScriptTouched) {
    COVBusObj* bo = nullptr;
    COVBusComp* account = nullptr;
    COVELApplicationImpl* app = AppWithAccount(bo, account);
    ASSERT_TRUE(app);
    COVELIface* object = nullptr;
    // Both objects are loaded in the model at this point, yet neither is found, because the search
    // goes over script peers. Asking does not make a peer either.
    EXPECT_EQ(app->LocateObject("BusComp Account", object), ELMSG_SPEC_NO_APP_CHILD);
    EXPECT_EQ(app->LocateObject("BusObject Account", object), ELMSG_SPEC_NO_APP_CHILD);
    auto* peer = new COVELBusCompImpl(account);  // a script touched it
    EXPECT_EQ(app->LocateObject("BusComp account", object), 0) << storetest::FirstMessage(*app);
    EXPECT_EQ(object, peer);
    // A peer for the component makes none for the business object that holds it; that one is found
    // once its own peer is constructed below.
    EXPECT_EQ(app->LocateObject("BusObject Account", object), ELMSG_SPEC_NO_APP_CHILD);
    auto* boPeer = new COVELBusObjImpl(bo);
    EXPECT_EQ(app->LocateObject("BusObject ACCOUNT", object), 0);
    EXPECT_EQ(object, boPeer);
    EXPECT_EQ(app->LocateObject("Applet [Account List Applet]", object), ELMSG_SPEC_NO_APP_CHILD);
    bo->Release();
}

}  // namespace
