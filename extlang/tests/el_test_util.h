// What the scripting tests share: the test engine (a plug-in whose peers answer from a script of
// results), and small interfaces of each kind standing in for the client's objects.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "common/tests/test_messages.h"
#include "extlang/el_applet.h"
#include "extlang/el_application.h"
#include "extlang/el_business.h"
#include "extlang/el_callscript.h"
#include "extlang/el_iface.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "extlang/el_outside.h"

namespace eltest {

// Supplies the scripting tests with an engine they can start and stop and with interfaces whose
// answers they control. Engine wraps the plug-in: it starts it, attaches scripted peers to
// interfaces, reads what the plug-in recorded and empties the registry. Named keeps name,
// validity, parent and children as plain data, and the classes built on it mostly answer through
// CheckValid, so setting m_valid to 0 turns their operations from success into failure.
// ScriptingTest joins both: its application interface exists before the engine starts and goes
// after it stops.
inline constexpr const char* kEngineLibrary = "eltestmech.dll";

// The test engine: started through the engine library rule, its journal read through the
// library's own entries.
class Engine {
public:
    // Starts the engine (one more reference when it runs already); the engine, or null.
    static COVELMechanism* Start() {
        COVObject model;
        // Loading reports only a status, so the engine itself is then fetched from the registry by
        // its kind. Any status but 0 gives null.
        if (COVELMechanism::LoadMechanismLibrary(kEngineLibrary, ELEngineLibrary::Basic, &model) != 0) return nullptr;
        return COVELMechanism::GetMechanism(ELMechBasic);
    }
    // A new peer of the engine for iface, loaded with script.
    static COVELMechInst* Peer(COVELIface* iface, const std::string& script = {}) {
        // Does not start the engine by itself: without an earlier Start the answer is null.
        COVELMechanism* mech = COVELMechanism::GetMechanism(ELMechBasic);
        if (!mech) return nullptr;
        COVELMechInst* inst = mech->CreateMechInst(iface);
        // An empty script is not loaded at all, so Peer(iface) gives the peer just as the engine
        // created it. The length comes from the string and not from a terminator, and the casts
        // are there because the parameter is a pointer to non-const bytes.
        if (inst && !script.empty())
            inst->SetCompiledData(reinterpret_cast<unsigned char*>(const_cast<char*>(script.data())),
                                  static_cast<int>(script.size()));
        return inst;
    }
    static std::string Journal() {
        // The entry is looked up by its exported name. A library without it gives a fixed text, so
        // a comparison fails readably where a call through null would crash.
        auto entry = Library()->EntryAs<const char* (*)()>("ELTestMechJournal");
        return entry ? entry() : "(no journal)";
    }
    static void ClearJournal() {
        // Without such an entry in the library the call does nothing.
        if (auto entry = Library()->EntryAs<void (*)()>("ELTestMechClearJournal")) entry();
    }
    // Releases every engine still registered, whatever its references.
    static void StopAll() {
        COVELMechanism* mech = nullptr;
        // Asks for the first engine on every round, because the final release takes that engine
        // out of the registry and another may then be first; a position that counted up would skip
        // some. An engine started three times has two extra references: the inner loop makes two
        // releases and the line after it the third.
        while (COVELMechanism::EnumMechanisms(1, mech)) {
            while (mech->GetExtraRefs() > 0) mech->Release();
            mech->Release();
        }
    }

private:
    static ov::Library* Library() {
        // Loaded on first use and kept until the program ends, so the journal entries stay
        // callable after StopAll has released the engine.
        static std::unique_ptr<ov::Library> library = QRXLoadLibrary(kEngineLibrary);
        return library.get();
    }
};

// Uses the kind's number as an index, so the order of the names has to follow the numbering of
// ELIfaceType. Entry 0 is a filler, as the kinds start at 1.
inline const char* TypeNameOf(ELIfaceType type) {
    static const char* const names[] = {"",        "Application", "Applet",     "Control",    "BusObject",
                                        "BusComp", "CTIData",     "CTIService", "Quorix",     "QuorixPage",
                                        "QuorixQuestion", "CfgItem", "CfgSolution"};
    // The range test keeps other numbers away from the array: 5 gives "BusComp", 12 gives
    // "CfgSolution", and 0 or 13 gives an empty string.
    return type >= 1 && type <= 12 ? names[type] : "";
}

// An interface of the kind Kind with the name, validity and naming parent a test sets.
template <class Kind>
class Named : public Kind {
public:
    // The optional flag is set to true by the destructor, so a test can see when an interface
    // deletes itself. The flag has to outlive the object.
    explicit Named(std::string name = {}, bool* destroyed = nullptr) : m_name(std::move(name)), m_destroyed(destroyed) {}
    ~Named() override {
        if (m_destroyed) *m_destroyed = true;
    }
    // An empty name counts as having none: name is cleared and the answer is 0.
    int GetObjectName(std::string& name) override {
        name = m_name;
        return !m_name.empty();
    }
    // Plain data in place of a real check, so a test makes the object disappear and return by
    // writing m_valid.
    int IsValid() const override { return m_valid; }
    COVELIface* GetNamingParent() override { return m_parent; }
    // The first of m_children of that kind and name.
    COVELIface* GetChildByName(ELIfaceType type, const std::string& name, ELMechType) override {
        // The engine kind is ignored. A child without a name is passed over because its
        // GetObjectName answers 0, so a search for an empty name finds nothing even when such a
        // child exists.
        for (COVELIface* child : m_children) {
            std::string childName;
            if (child->GetType() == type && child->GetObjectName(childName) && childName == name) return child;
        }
        return nullptr;
    }

    // Valid from the start. A test that sets it to 0 on a local object has to set it back before
    // the last automation peer goes, or that peer would release an object that was not created
    // with new.
    int m_valid = 1;
    // Neither the parent nor the children are owned; the test keeps them alive while they are
    // linked.
    COVELIface* m_parent = nullptr;
    std::vector<COVELIface*> m_children;

private:
    std::string m_name;
    // Null when nobody watches the destruction.
    bool* m_destroyed;
};

// A scriptable object of any kind, whose events a test raises itself.
class TestIface : public Named<COVELIface> {
public:
    // The kind is chosen for each object, which lets one class serve for any of them; without
    // arguments it is ELIfaceCTIData.
    explicit TestIface(ELIfaceType type = ELIfaceCTIData, std::string name = {}, bool* destroyed = nullptr)
        : Named(std::move(name), destroyed), m_type(type) {}
    ELIfaceType GetType() override { return m_type; }
    const char* GetTypeName() override { return TypeNameOf(m_type); }
    // Answers what the test put in m_elCreated, 0 unless changed.
    int WasELCreated() override { return m_elCreated; }
    // Only counts, so a test can check how often the interface was told that its engine side
    // changed.
    void ELMechChanged() override { ++m_changes; }

    using COVELIface::CheckValid;
    using COVELIface::ForwardEvent;

    int m_elCreated = 0;
    int m_changes = 0;

private:
    ELIfaceType m_type;
};

// An application interface over no client: every request answers as a client still there (0)
// or gone (27051), as m_valid says.
class TestApplication : public Named<COVELApplicationIface> {
public:
    using Named::Named;
    // Ignores the configuration name. As in the other requests here, the status depends on m_valid
    // alone.
    uint16_t LoadConfig(const std::string&) override { return CheckValid(); }
    uint16_t Login(const std::string&, const std::string&) override { return CheckValid(); }
    // The result is cleared before the validity check, so the caller sees null in both cases and
    // has to read the status to tell an absent applet from a client that is gone.
    uint16_t ActiveApplet(COVELAppletIface*& applet) override { applet = nullptr; return CheckValid(); }
    uint16_t ActiveControl(COVELControlIface*& control) override { control = nullptr; return CheckValid(); }
    uint16_t ActiveBusObject(COVELBusObjIface*& busObj) override { busObj = nullptr; return CheckValid(); }
    uint16_t ActiveBusComp(COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    uint16_t ActiveQuorix(COVELSScriptIface*& script) override { script = nullptr; return CheckValid(); }
    uint16_t ActiveViewName(std::string& name) override { name.clear(); return CheckValid(); }
    uint16_t FindApplet(const std::string&, COVELAppletIface*& applet) override { applet = nullptr; return CheckValid(); }
    // Derived test classes override this when a test needs a real object; here even a valid
    // application has none to give.
    uint16_t GetBusObject(const std::string&, COVELBusObjIface*& busObj, ELMechType) override {
        busObj = nullptr;
        return CheckValid();
    }
    uint16_t GotoView(const std::string&, COVELBusObjIface*, int) override { return CheckValid(); }
    uint16_t GotoApplet(COVELAppletIface*) override { return CheckValid(); }
    // No window is shown, so a test never waits for a user; result is 0 in every case.
    uint16_t MsgBox(const std::string&, unsigned int, const std::string&, unsigned int& result) override {
        result = 0;
        return CheckValid();
    }
    uint16_t InputBox(const std::string&, const std::string&, const std::string&, int, int, std::string& result) override {
        result.clear();
        return CheckValid();
    }
    uint16_t ShowStatus(const std::string&) override { return CheckValid(); }
    uint16_t InvokeMethod(const std::string&, CStringArray&, std::string& result) override { result.clear(); return CheckValid(); }
    uint16_t GetLoginId(std::string& id) override { id.clear(); return CheckValid(); }
    uint16_t GetLoginName(std::string& name) override { name.clear(); return CheckValid(); }
    uint16_t GetPositionId(std::string& id) override { id.clear(); return CheckValid(); }
    uint16_t GetPositionName(std::string& name) override { name.clear(); return CheckValid(); }
    uint16_t GetCurrencyCode(std::string& code) override { code.clear(); return CheckValid(); }
    // Nothing is stored: a value written by SetSharedGlobal reads back as empty. A test that needs
    // the value has to override both.
    uint16_t GetSharedGlobal(const std::string&, std::string& value) override { value.clear(); return CheckValid(); }
    uint16_t SetSharedGlobal(const std::string&, const std::string&) override { return CheckValid(); }
    uint16_t GetCTIService(COVELCTIServiceIface*& service) override { service = nullptr; return CheckValid(); }
    uint16_t TraceOn(const std::string&, const std::string&, const std::string&) override { return CheckValid(); }
    uint16_t TraceOff() override { return CheckValid(); }
    uint16_t TraceComment(const std::string&) override { return CheckValid(); }
};
using TestQuestion = Named<COVELOVQuestionIface>;
using TestScript = Named<COVELSScriptIface>;
using TestCfgItem = Named<COVELCfgItemIface>;

// A business component's interface over no component: every operation answers as one whose
// component is still there (0) or gone (27051), as m_valid says.
class TestBusComp : public Named<COVELBusCompIface> {
public:
    using Named::Named;
    uint16_t BusObject(COVELBusObjIface*& busObj) override { busObj = nullptr; return CheckValid(); }
    // Succeeds with an empty value for any field name, known or not, while the component is valid.
    uint16_t GetFieldValue(const std::string&, std::string& value) override { value.clear(); return CheckValid(); }
    uint16_t SetFieldValue(const std::string&, const std::string&) override { return CheckValid(); }
    uint16_t GetFormattedFieldValue(const std::string&, std::string& value) override { value.clear(); return CheckValid(); }
    uint16_t SetFormattedFieldValue(const std::string&, const std::string&) override { return CheckValid(); }
    uint16_t NewRecord(int) override { return CheckValid(); }
    uint16_t DeleteRecord() override { return CheckValid(); }
    uint16_t WriteRecord() override { return CheckValid(); }
    uint16_t UndoRecord() override { return CheckValid(); }
    // Found is 0 even when the status is 0, as for an empty result set, so a loop over the records
    // ends before its first round.
    uint16_t FirstRecord(int& found) override { found = 0; return CheckValid(); }
    uint16_t LastRecord(int& found) override { found = 0; return CheckValid(); }
    uint16_t NextRecord(int& found) override { found = 0; return CheckValid(); }
    uint16_t PreviousRecord(int& found) override { found = 0; return CheckValid(); }
    uint16_t FirstSelected(int& found) override { found = 0; return CheckValid(); }
    uint16_t NextSelected(int& found) override { found = 0; return CheckValid(); }
    uint16_t DeactivateFields() override { return CheckValid(); }
    uint16_t ActivateField(const std::string&) override { return CheckValid(); }
    uint16_t ClearToQuery() override { return CheckValid(); }
    uint16_t RefineQuery() override { return CheckValid(); }
    uint16_t GetNamedSearch(const std::string&, std::string& spec) override { spec.clear(); return CheckValid(); }
    uint16_t SetNamedSearch(const std::string&, const std::string&) override { return CheckValid(); }
    uint16_t GetSearchSpec(const std::string&, std::string& spec) override { spec.clear(); return CheckValid(); }
    uint16_t SetSearchSpec(const std::string&, const std::string&) override { return CheckValid(); }
    uint16_t GetSearchExpr(std::string& expr) override { expr.clear(); return CheckValid(); }
    uint16_t SetSearchExpr(const std::string&) override { return CheckValid(); }
    uint16_t SetSortSpec(const std::string&) override { return CheckValid(); }
    uint16_t ExecuteQuery(int, int) override { return CheckValid(); }
    uint16_t SuppressNotification() override { return CheckValid(); }
    uint16_t AllowNotification() override { return CheckValid(); }
    uint16_t InvokeMethod(const std::string&, CStringArray&, std::string& result) override { result.clear(); return CheckValid(); }
    // A valid component answers success with null here, so callers also get to handle a missing
    // component that comes without an error.
    uint16_t GetMVGBusComp(const std::string&, COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    uint16_t GetAssocBusComp(COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    uint16_t GetPicklistBusComp(const std::string&, COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    uint16_t ParentBusComp(COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    // The mode is fixed at 0; SetViewMode succeeds but does not change what this answers.
    uint16_t GetViewMode(int& mode) override { mode = 0; return CheckValid(); }
    uint16_t SetViewMode(int) override { return CheckValid(); }
    uint16_t Pick() override { return CheckValid(); }
    uint16_t Associate(int) override { return CheckValid(); }
    uint16_t IsExecuted(int& executed) override { executed = 0; return CheckValid(); }
};

// An applet interface with no controls, no component and no business object behind it. Its
// requests succeed with null or empty results while m_valid is 1.
class TestApplet : public Named<COVELAppletIface> {
public:
    using Named::Named;
    // Answers 0 whatever m_valid says, unlike Controls, which clears its list too but reports the
    // validity.
    int GetChildrenList(COVELIfaceList& list) override {
        list.clear();
        return 0;
    }

    uint16_t ActiveControl(COVELControlIface*& control) override { control = nullptr; return CheckValid(); }
    uint16_t FindControl(const std::string&, COVELControlIface*& control) override { control = nullptr; return CheckValid(); }
    uint16_t FindActiveXControl(const std::string&, void*& dispatch) override { dispatch = nullptr; return CheckValid(); }
    uint16_t Controls(COVELIfaceList& controls) override { controls.clear(); return CheckValid(); }
    uint16_t BusObject(COVELBusObjIface*& busObj) override { busObj = nullptr; return CheckValid(); }
    uint16_t BusComp(COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    uint16_t Drilldown(const std::string&, int) override { return CheckValid(); }
    uint16_t GotoControl(COVELControlIface*) override { return CheckValid(); }
    // The result is 0 even on success, so only the status shows whether the applet is still there.
    uint16_t PostChanges(int& result) override { result = 0; return CheckValid(); }
    uint16_t InvokeMethod(const std::string&, CStringArray&, std::string& result) override { result.clear(); return CheckValid(); }
};

// A control whose Applet answers the applet it was given while the control is valid.
class TestControl : public Named<COVELControlIface> {
public:
    // The applet is linked and not owned, so it has to outlive the control's use. It may be null,
    // and Applet then answers success with null.
    TestControl(std::string name, TestApplet* applet) : Named(std::move(name)), m_applet(applet) {}
    // Goes back to the control interface's own rule, which Named would otherwise replace with
    // m_parent. Setting m_parent on a control therefore has no effect on this answer.
    COVELIface* GetNamingParent() override { return COVELControlIface::GetNamingParent(); }

    // Clears the result first, so a control that is gone gives null together with its error status
    // and the caller cannot go on with an applet from an earlier call.
    uint16_t Applet(COVELAppletIface*& applet) override {
        applet = nullptr;
        // The status is kept within the condition: 0 falls through to the assignment, anything
        // else is returned as it is.
        if (uint16_t status = CheckValid()) return status;
        applet = m_applet;
        return 0;
    }
    uint16_t BusObject(COVELBusObjIface*& busObj) override { busObj = nullptr; return CheckValid(); }
    uint16_t BusComp(COVELBusCompIface*& busComp) override { busComp = nullptr; return CheckValid(); }
    uint16_t GetValue(std::string& value) override { value.clear(); return CheckValid(); }
    uint16_t SetValue(const std::string&) override { return CheckValid(); }

private:
    TestApplet* m_applet;
};

// Each test starts with its own application interface and the test engine, and ends with no
// engine registered and the common library's texts loaded.
class ScriptingTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The common library's own error text is added to the failure
    // message, as a failed start would otherwise give only a number.
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
    void SetUp() override {
        // The application interface comes first, so it is there when the engine starts.
        m_app = std::make_unique<TestApplication>();
        // A failed start ends SetUp here and the test body is skipped; TearDown still runs and
        // copes, as StopAll does nothing with an empty registry.
        ASSERT_NE(Engine::Start(), nullptr);
        // The library stays loaded from test to test, so its journal has to be emptied, and after
        // the start, so that a test reads only what it caused itself.
        Engine::ClearJournal();
    }
    void TearDown() override {
        // Stops the engine while the application interface still exists, the reverse of SetUp. It
        // also removes engines and references a test left behind, so the next test starts with an
        // empty registry.
        Engine::StopAll();
        m_app.reset();
    }

    // Owned by the fixture and replaced for each test, so an m_valid that one test changed does
    // not reach the next.
    std::unique_ptr<TestApplication> m_app;
};

}  // namespace eltest
