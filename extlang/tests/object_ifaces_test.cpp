// The kinds of scriptable objects: their names, display names, user properties, events with the
// texts the engines receive and read back, and the control identifier rule.
#include <gtest/gtest.h>

#include <functional>

#include "extlang/tests/el_test_util.h"
#include "platform/core/text.h"

namespace {

using eltest::Engine;

class ObjectIfacesTest : public eltest::ScriptingTest {};

// White space is dropped before the first character is examined, and a leading digit then gets a
// "_" in front. "  7up" loses its blanks, starts with 7 and becomes "_7up", while the digits of
// "x1 y2" come later and stay as they are. In the case of the symbol before "5" the single "_"
// stands for the symbol itself: the digit is no longer first, so no second one is added.
TEST_F(ObjectIfacesTest, ControlIdentifiers) {
    struct Case { const char* name; const char* want; };
    // Some literals are split in two because a hex escape takes in as many hex digits as follow
    // it. Written in one piece, the "e" after \x9f, the "5" after \xac and the "b" after \x97
    // would become part of the escape.
    const Case cases[] = {
        {"", "Unnamed"},
        {"   \t ", "Unnamed"},                  // white space only
        {"Last Name", "LastName"},              // white space dropped
        {"2nd Address/Line", "_2ndAddress_Line"},
        {"3 D", "_3D"},
        {"  7up", "_7up"},                      // the digit after leading blanks counts
        {"a-b.c", "a_b_c"},                     // other characters become "_"
        {"Stra\xc3\x9f" "e", "Stra\xc3\x9f" "e"},  // a letter of any script is copied whole
        {"\xc3\x84rger 2", "\xc3\x84rger2"},
        {"\xe5\x90\x8d\xe5\x89\x8d", "\xe5\x90\x8d\xe5\x89\x8d"},  // ideographs
        {"\xce\xb1\xce\xb2", "\xce\xb1\xce\xb2"},  // Greek
        {"\xe2\x82\xac" "5", "_5"},              // a symbol beyond ASCII is one character, one "_"
        {"a\xc3\x97" "b", "a_b"},                 // the multiplication sign is no letter
        {"x\xff" "y", "x_y"},                     // a stray byte is no letter
        {"x1 y2", "x1y2"},
    };
    for (const auto& c : cases) EXPECT_EQ(COVELAppletIface::ControlIdentifier(c.name), c.want) << c.name;
}

// Gives each object one peer that answers "continue" to whatever it hears, then raises the events
// one by one and compares the line the peer wrote to the journal with the expected text.
TEST_F(ObjectIfacesTest, EventsReachTheEnginesUnderTheirNames) {
    auto* applet = new eltest::TestApplet("Contact List");
    auto* bc = new eltest::TestBusComp("Contact");
    auto* question = new eltest::TestQuestion;
    auto* script = new eltest::TestScript;
    auto* item = new eltest::TestCfgItem;
    // The peers are numbered in the order they are made, so the application's is p1 and the
    // business component's p3. Six peers keep the numbers to one digit, on which the cut at the
    // fixed offset in the loop below depends.
    for (COVELIface* iface : std::vector<COVELIface*>{m_app.get(), applet, bc, question, script, item})
        Engine::Peer(iface, "on * continue");
    CStringArray args{"x", "y"};

    // The event is held as a callable so that building the table raises nothing. Each one runs in
    // the loop, after the journal has been cleared.
    struct Case { const char* what; std::function<ELEventState()> raise; const char* journal; };
    // The part before "_" is a fixed word for the kind of object, except for control events. A
    // click uses the control's identifier, so "3 D" gives "_3D_Click", and an embedded control's
    // event joins the two names it was given. For the invoke events the method name comes first in
    // the brackets, followed by the elements of args.
    const Case cases[] = {
        {"application start", [&] { return m_app->OnStart("orvane -x"); }, "Application_Start(orvane -x)"},
        {"application closing", [&] { return m_app->OnPreClose(); }, "Application_PreClose()"},
        {"application closed", [&] { return m_app->OnClose(); }, "Application_Close()"},
        {"application pre-invoke", [&] { return m_app->OnPreInvoke("Go", args); }, "Application_PreInvokeMethod(Go,x,y)"},
        {"application invoke", [&] { return m_app->OnInvoke("Go", args); }, "Application_InvokeMethod(Go,x,y)"},
        {"applet focus", [&] { return applet->OnGotFocus(); }, "Applet_GotFocus()"},
        {"applet focus lost", [&] { return applet->OnLostFocus(); }, "Applet_LostFocus()"},
        {"applet pre-invoke", [&] { return applet->OnPreInvoke("Go", args); }, "Applet_PreInvokeMethod(Go,x,y)"},
        {"applet invoke", [&] { return applet->OnInvoke("Go", args); }, "Applet_InvokeMethod(Go,x,y)"},
        {"a click of a blank-named control", [&] { return applet->OnControlClick("   "); }, "Unnamed_Click()"},
        {"a click of control 3 D", [&] { return applet->OnControlClick("3 D"); }, "_3D_Click()"},
        {"an embedded control's event", [&] { return applet->OnActiveXEvent("A", "B", args); }, "A_B(x,y)"},
        {"set field value", [&] { return bc->OnPreSetFieldValue("Name", "Ann"); }, "BusComp_PreSetFieldValue(Name,Ann)"},
        {"field value set", [&] { return bc->OnSetFieldValue("Name"); }, "BusComp_SetFieldValue(Name)"},
        {"copy", [&] { return bc->OnPreCopyRecord(); }, "BusComp_PreCopyRecord()"},
        {"copied", [&] { return bc->OnCopyRecord(); }, "BusComp_CopyRecord()"},
        {"new", [&] { return bc->OnPreNewRecord(); }, "BusComp_PreNewRecord()"},
        {"new done", [&] { return bc->OnNewRecord(); }, "BusComp_NewRecord()"},
        {"associate", [&] { return bc->OnPreAssociate(); }, "BusComp_PreAssociate()"},
        {"associated", [&] { return bc->OnAssociate(); }, "BusComp_Associate()"},
        {"delete", [&] { return bc->OnPreDeleteRecord(); }, "BusComp_PreDeleteRecord()"},
        {"deleted", [&] { return bc->OnDeleteRecord(); }, "BusComp_DeleteRecord()"},
        {"write", [&] { return bc->OnPreWriteRecord(); }, "BusComp_PreWriteRecord()"},
        {"written", [&] { return bc->OnWriteRecord(); }, "BusComp_WriteRecord()"},
        {"record changed", [&] { return bc->OnChangeRecord(); }, "BusComp_ChangeRecord()"},
        {"query", [&] { return bc->OnPreQuery(); }, "BusComp_PreQuery()"},
        {"queried", [&] { return bc->OnQuery(); }, "BusComp_Query()"},
        {"component pre-invoke", [&] { return bc->OnPreInvoke("Calc", args); }, "BusComp_PreInvokeMethod(Calc,x,y)"},
        {"component invoke", [&] { return bc->OnInvoke("Calc", args); }, "BusComp_InvokeMethod(Calc,x,y)"},
        {"question entered", [&] { return question->OnEnter(); }, "Question_Enter()"},
        {"question left soon", [&] { return question->OnPreLeave(); }, "Question_PreLeave()"},
        {"question left", [&] { return question->OnLeave(); }, "Question_Leave()"},
        {"call script open", [&] { return script->OnOpen(); }, "Script_Open()"},
        {"call script cancel", [&] { return script->OnCancel(); }, "Script_Cancel()"},
        {"call script finishing", [&] { return script->OnPreFinish(); }, "Script_PreFinish()"},
        {"call script finished", [&] { return script->OnFinish(); }, "Script_Finish()"},
        {"call script saved", [&] { return script->OnSave(); }, "Script_Save()"},
        {"item solution", [&] { return item->OnInitSolution(); }, "Item_InitSolution()"},
        {"item selected", [&] { return item->PostProcessSelected(); }, "Item_Selected()"},
        {"item processed", [&] { return item->PostProcess(); }, "Item_PostProcess()"},
        {"item quantity, six decimals", [&] { return item->PostQtyChanged(2.5); }, "Item_QtyChanged(2.500000)"},
        {"item saving", [&] { return item->OnPreSaveSelected(); }, "Item_PreSaveSelected()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::ClearJournal();
        EXPECT_EQ(c.raise(), ELEventContinue);
        // The whole rest of the journal is compared, so a second event raised by the same call
        // would fail the case too. "p3 BusComp_Query()" is cut to "BusComp_Query()". An empty
        // journal makes substr throw std::out_of_range, which also fails the test.
        EXPECT_EQ(Engine::Journal().substr(3), std::string(c.journal) + "\n");  // after "pN "
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(args, (CStringArray{"x", "y"}));  // invoke arguments travel as a copy
    // The application is left out because the fixture holds it in m_app and destroys it itself.
    for (COVELIface* iface : std::vector<COVELIface*>{applet, bc, question, script, item}) iface->Release();
}

// An engine may overwrite an argument of an event, and the caller's variable must then hold the
// new text whatever the event's outcome was.
TEST_F(ObjectIfacesTest, ValuesComeBackFromTheEngines) {
    struct Case {
        const char* what;
        const char* script;  // empty: no engine
        ELEventState want;
        const char* value;
    };
    // arg2 is the second argument of the event. For OnPreGetFieldValue the field name "Name" is
    // arg1 and the value is arg2, so "arg2=changed" turns "original" into "changed".
    const Case cases[] = {
        {"no engine: unchanged", nullptr, ELEventNoHandler, "original"},
        {"an engine that does not touch it", "on * continue", ELEventContinue, "original"},
        {"an engine that changes it", "on * continue arg2=changed", ELEventContinue, "changed"},
        {"changed, then cancelled: the change still comes back", "on * cancel arg2=changed", ELEventCancel, "changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new object: a peer left from an earlier case would answer the event as
        // well, and the case without an engine could not be shown.
        auto* bc = new eltest::TestBusComp;
        // A null script attaches no peer at all, which is what makes the event return
        // ELEventNoHandler.
        if (c.script) Engine::Peer(bc, c.script);
        std::string value = "original";
        EXPECT_EQ(bc->OnPreGetFieldValue("Name", value), c.want);
        EXPECT_EQ(value, c.value);
        // Both sides are booleans: the message list must be empty in the cases that do not cancel,
        // and hold something in the one that does.
        EXPECT_EQ(MessageNumbers(*bc).empty(), c.want != ELEventCancel);
        bc->Release();

        // The branch of a question, the argument being the first one.
        auto* question = new eltest::TestQuestion;
        // OnPreBranch passes only the branch, so "on * cancel arg2=changed" is turned into "on *
        // cancel arg1=changed" and the same table serves both events.
        if (c.script) Engine::Peer(question, ov::ReplaceAll(c.script, "arg2", "arg1"));
        std::string branch = "original";
        EXPECT_EQ(question->OnPreBranch(branch), c.want);
        EXPECT_EQ(branch, c.value);
        question->Release();
    }
    // An embedded control's event gets the caller's array itself.
    auto* applet = new eltest::TestApplet("A");
    Engine::Peer(applet, "on * continue arg1=set");
    CStringArray args{"in"};
    EXPECT_EQ(applet->OnActiveXEvent("Grid", "Changed", args), ELEventContinue);
    // The script replaced the one element in place, so "in" has become "set" in the array the test
    // itself holds.
    EXPECT_EQ(args, CStringArray{"set"});
    applet->Release();
}

// The steps share one object and build on each other, so their order matters: "red" is stored,
// stored again, replaced by "blue" and then removed. A step moved elsewhere would start from
// another value.
TEST_F(ObjectIfacesTest, UserProperties) {
    auto* bc = new eltest::TestBusComp;
    // The name read back is separate from the name set, so that a step can store under "Color" and
    // look for "color".
    struct Step { const char* what; const char* name; const char* value; uint16_t want; const char* readName; const char* read; };
    const Step steps[] = {
        {"an empty value on an unset name changes nothing", "Color", "", 0, "Color", ""},
        {"stored", "Color", "red", 0, "Color", "red"},
        {"names are compared exactly", "Color", "red", 0, "color", ""},
        {"replaced", "Color", "blue", 0, "Color", "blue"},
        {"an empty value removes it", "Color", "", 0, "Color", ""},
        {"an empty name is refused", "", "x", 27046, "", ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(bc->SetUserProperty(s.name, s.value), s.want);
        EXPECT_EQ(MessageNumbers(*bc), s.want ? std::vector<uint16_t>{s.want} : std::vector<uint16_t>{});
        // Starting from "stale" shows that reading an unset name empties the caller's string
        // instead of leaving it alone.
        std::string value = "stale";
        // Reading answers 0 for an unset name and even for the empty name, which only setting
        // refuses.
        EXPECT_EQ(bc->GetUserProperty(s.readName, value), 0);
        EXPECT_EQ(value, s.read);
        // In the last step 27046 is listed after the set and gone after the read, so the read adds
        // no message of its own.
        EXPECT_TRUE(MessageNumbers(*bc).empty());
    }
    bc->Release();
}

TEST_F(ObjectIfacesTest, KindsAndTypeNames) {
    // These objects live on the stack and must not be given to Release, which deletes the object.
    // The control is declared after its applet, so it is destroyed first and does not outlive the
    // applet it points to.
    eltest::TestApplet applet("A");
    eltest::TestControl control("C", &applet);
    eltest::TestBusComp bc;
    eltest::TestQuestion question;
    eltest::TestScript script;
    eltest::TestCfgItem item;
    // The override reports success and leaves the name untouched, which is enough here because
    // only the type and its name are asked for.
    struct Cti : COVELCTIDataIface {
        int GetObjectName(std::string&) override { return 0; }
    } cti;
    struct Case { COVELIface* iface; ELIfaceType type; const char* name; };
    // Type names are not the words used in event names: the object whose events start with
    // "Script_" is of type "Quorix", those of "Question_" belong to "QuorixQuestion" and those of
    // "Item_" to "CfgItem".
    const Case cases[] = {
        {m_app.get(), ELIfaceApplication, "Application"}, {&applet, ELIfaceApplet, "Applet"},
        {&control, ELIfaceControl, "Control"}, {&bc, ELIfaceBusComp, "BusComp"},
        {&cti, ELIfaceCTIData, "CTIData"}, {&script, ELIfaceQuorix, "Quorix"},
        {&question, ELIfaceQuorixQuestion, "QuorixQuestion"}, {&item, ELIfaceCfgItem, "CfgItem"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.iface->GetType(), c.type) << c.name;
        EXPECT_STREQ(c.iface->GetTypeName(), c.name);
    }
}

// A display name is the type name, the object's name in brackets if it has one, and then the same
// for each naming parent after " in ". For nested the walk goes from the call to the control and
// on to the applet, and gives three parts.
TEST_F(ObjectIfacesTest, DisplayNames) {
    eltest::TestApplet applet("Contact List");
    eltest::TestControl control("Last Name", &applet);
    eltest::TestBusComp plain("Account");
    eltest::TestBusComp underApp("Account");
    // With the application as parent the text must equal that of plain, which has no parent.
    underApp.m_parent = m_app.get();
    eltest::TestBusComp unnamed;
    eltest::TestIface nested(ELIfaceCTIData, "Call");
    nested.m_parent = &control;
    struct Case { COVELIface* iface; const char* want; };
    const Case cases[] = {
        {&control, "Control [Last Name] in Applet [Contact List]"},
        {&plain, "BusComp [Account]"},
        {&underApp, "BusComp [Account]"},  // the application is not named
        {&unnamed, "BusComp"},
        {&nested, "CTIData [Call] in Control [Last Name] in Applet [Contact List]"},
        {m_app.get(), "Application"},
    };
    for (const auto& c : cases) {
        // The old content must be replaced, not appended to.
        std::string text = "stale";
        c.iface->GetDisplayName(text);
        EXPECT_EQ(text, c.want);
    }
}

TEST_F(ObjectIfacesTest, AControlWhoseAppletCannotBeToldHasNoNamingParent) {
    eltest::TestApplet applet("A");
    eltest::TestControl control("C", &applet);
    EXPECT_EQ(control.GetNamingParent(), &applet);
    // Clearing m_valid marks the client object as gone. The applet can then no longer be asked
    // for, although it still exists in this test.
    control.m_valid = 0;
    EXPECT_EQ(control.GetNamingParent(), nullptr);
    // Asking for the parent fails silently, unlike the scripted GetValue below, which leaves a
    // message.
    EXPECT_TRUE(MessageNumbers(control).empty());
    // The scripted operations of an object whose client object is gone answer 27051's number.
    std::string value;
    // Two numbers are involved: the call returns 4110, while the message left on the object is
    // 27051.
    EXPECT_EQ(control.GetValue(value), 4110);
    EXPECT_EQ(MessageNumbers(control), std::vector<uint16_t>{27051});
}

}  // namespace
