// Scripts and the client: the applet's script events through the test engine (a pre-invoke
// handler that cancels runs nothing, a missing handler is asked once until the mechanism
// changes, a script error is shown, the focus events on activation), the application model's
// user-interface requests (views built with their errors collected for the script, views the
// user may not open, applets found among hidden toggle partners, message and input boxes), and
// the applet and control objects a script holds, which the applets answer through their own
// operations until they are gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/string_utils.h"
#include "extlang/el_mech_inst.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/status_bar.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/shell/script_objects.h"
#include "uiframe/testing/script_session.h"

namespace uiframe::test {
namespace {

uint16_t External(uint16_t number) { return static_cast<uint16_t>(GetTranslatedErrCode(number)); }

// The object's messages: "number: text", one each.
std::vector<std::string> Messages(COVObjectBase& object) {
    std::vector<std::string> out;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; object.GetErrorMsg(i, number, text, more); ++i) {
        out.push_back(std::to_string(number) + ": " + text);
        if (!more) break;
    }
    return out;
}

bool ErrorDialogShown(const ovui::test::FakeModalRunner& modal) {
    for (const auto& seen : modal.requests)
        if (seen.key == "11448") return true;
    return false;
}

class ScriptRequests : public ScriptSession {
protected:
    COVFrame* Accounts() { return Build("Script Account View", "Script Account Applet"); }
    // The applet's engine peer given a script of results, every event allowed again.
    void Script(COVFrame* frame, const std::string& script) {
        ASSERT_NE(frame->GetELImpl(), nullptr);
        COVELMechInst* peer = frame->GetELImpl()->GetMechInst(ELMechBasic);
        ASSERT_NE(peer, nullptr);
        std::string text = script;
        peer->SetCompiledData(reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(text.size()));
        frame->ELMechChanged();
        ClearEngineJournal();
        ScriptJournal().clear();
    }
    std::vector<std::string> Ran(const std::string& applet) const {
        std::vector<std::string> out;
        for (const std::string& line : ScriptJournal())
            if (line.rfind(applet + " ran ", 0) == 0) out.push_back(line.substr(applet.size() + 5));
        return out;
    }
};

TEST_F(ScriptRequests, TheAppletsScriptHearsItsFocusWhenTheViewIsBuilt) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    // The repository's script was loaded into the Basic engine for the applet's object.
    ASSERT_NE(frame->GetELImpl(), nullptr);
    COVELMechInst* peer = frame->GetELImpl()->GetMechInst(ELMechBasic);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->HasScript());
    EXPECT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(Asked("Applet_GotFocus"), 1) << EngineJournal();
    // The applet beside it has no script: no object, and activation goes on without one.
    COVFrame* contacts = mgr->GetFrame("Script Contact Applet");
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->GetELImpl(), nullptr);
    ClearEngineJournal();
    mgr->FrameHasFocus(contacts);
    EXPECT_EQ(mgr->GetActiveFrame(), contacts);
    EXPECT_EQ(Asked("Applet_LostFocus"), 1) << EngineJournal();
}

TEST_F(ScriptRequests, ScriptEventsDecideWhetherTheOperationGoesOn) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* what;
        std::string script;
        int calls;                      // InvokeMethod("GotoFirst") this often
        int asked;                      // the pre-invoke event reached the engine this often
        std::vector<std::string> ran;   // what the applet ran
        bool shown;                     // an error dialog was shown
        int invokeAsked;                // the invoke event after the method
    };
    const std::vector<Case> cases = {
        {"a pre-invoke handler that cancels runs nothing", "on Applet_PreInvokeMethod cancel", 1, 1, {}, false, 0},
        {"stop is as cancel", "on Applet_PreInvokeMethod stop", 1, 1, {}, false, 0},
        {"a handler that lets it go on", "on Applet_PreInvokeMethod continue", 1, 1, {"GotoFirst"}, false, 1},
        {"a missing handler is asked once", "on Applet_InvokeMethod continue", 2, 1, {"GotoFirst", "GotoFirst"}, false, 2},
        {"a script error is shown and nothing runs", "on Applet_PreInvokeMethod error", 1, 1, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(frame, c.script);
        env.modal.requests.clear();
        mgr->ClearShownErrors();
        for (int i = 0; i < c.calls; ++i) {
            CStringArray args;
            std::string result;
            EXPECT_EQ(frame->InvokeMethod("GotoFirst", args, result), 0);
        }
        EXPECT_EQ(Asked("Applet_PreInvokeMethod"), c.asked) << EngineJournal();
        EXPECT_EQ(Asked("Applet_InvokeMethod"), c.invokeAsked) << EngineJournal();
        EXPECT_EQ(Ran("Script Account Applet"), c.ran);
        EXPECT_EQ(ErrorDialogShown(env.modal), c.shown);
        if (c.shown) {
            EXPECT_EQ(TakeShown(), std::vector<int>{27021});
        }
    }
    // After the mechanism changed, the missing handler is asked again, once.
    Script(frame, "on Applet_InvokeMethod continue");
    CStringArray args;
    std::string result;
    frame->InvokeMethod("GotoFirst", args, result);
    frame->InvokeMethod("GotoFirst", args, result);
    EXPECT_EQ(Asked("Applet_PreInvokeMethod"), 1);
    frame->GetELImpl()->ELMechChanged();
    frame->InvokeMethod("GotoFirst", args, result);
    EXPECT_EQ(Asked("Applet_PreInvokeMethod"), 2) << EngineJournal();
}

TEST_F(ScriptRequests, AFocusEventThatRefusesKeepsTheAppletWhereItWas) {
    COVFrame* frame = Accounts();
    COVFrame* contacts = mgr->GetFrame("Script Contact Applet");
    ASSERT_TRUE(frame && contacts);
    // Refused lost focus: the applet stays active.
    Script(frame, "on Applet_LostFocus cancel");
    EXPECT_EQ(frame->SetFrameActive(0, contacts), 0);
    EXPECT_TRUE(frame->IsFrameActive());
    // Refused got focus: it does not become active.
    Script(frame, "on Applet_GotFocus cancel\non Applet_LostFocus continue");
    ASSERT_EQ(frame->SetFrameActive(0, contacts), 1);
    EXPECT_EQ(frame->SetFrameActive(1, nullptr), 0);
    EXPECT_FALSE(frame->IsFrameActive());
    EXPECT_EQ(Asked("Applet_GotFocus"), 1);
}

TEST_F(ScriptRequests, AnEmbeddedControlsEventReachesTheScriptByTheControlsName) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    ovui::Window* name = frame->GetFieldItemWnd("Name");
    ASSERT_NE(name, nullptr);
    struct Case {
        const char* what;
        std::string script;
        ovui::Window* control;
        int answer;
        bool shown;
        int asked;  // the engine heard Name_Changed with the arguments
    };
    const std::vector<Case> cases = {
        {"handled", "on Name_Changed continue", name, 1, false, 1},
        {"no handler", "on Other_Event continue", name, 1, false, 1},
        {"a script error is shown", "on Name_Changed error", name, 0, true, 1},
        {"a window that is no control of the applet", "on Name_Changed continue", &main, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(frame, c.script);
        env.modal.requests.clear();
        CStringArray args{"old", "new"};
        EXPECT_EQ(frame->EventActiveX("Changed", args, c.control), c.answer);
        EXPECT_EQ(ErrorDialogShown(env.modal), c.shown);
        EXPECT_EQ(EngineJournal().find("Name_Changed(old,new)") != std::string::npos, c.asked != 0) << EngineJournal();
        mgr->ClearShownErrors();
    }
}

TEST_F(ScriptRequests, AControlsClickGoesToTheAppletsScript) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    COVFieldItem* name = frame->GetFieldItem("Name");
    ASSERT_NE(name, nullptr);
    struct Case {
        const char* what;
        std::string script;
        int clicks;
        int proceed;  // of the last click
        int asked;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"handled", "on Name_Click continue", 1, 1, 1, false},
        {"cancelled", "on Name_Click cancel", 1, 0, 1, false},
        {"a script error is shown and the click stops", "on Name_Click error", 1, 0, 1, true},
        {"no handler: asked once, the clicks go on", "on Other_Click cancel", 2, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(frame, c.script);
        env.modal.requests.clear();
        int proceed = -1;
        for (int i = 0; i < c.clicks; ++i) EXPECT_EQ(name->EventClick(proceed), 1);
        EXPECT_EQ(proceed, c.proceed);
        EXPECT_EQ(Asked("Name_Click"), c.asked) << EngineJournal();
        EXPECT_EQ(ErrorDialogShown(env.modal), c.shown);
        mgr->ClearShownErrors();
    }
    // A control of an applet without a script clicks on without asking.
    COVFieldItem* lastName = mgr->GetFrame("Script Contact Applet")->GetFieldItem("Last Name");
    ASSERT_NE(lastName, nullptr);
    int proceed = -1;
    EXPECT_EQ(lastName->EventClick(proceed), 1);
    EXPECT_EQ(proceed, 1);
    EXPECT_EQ(Asked("Last_Name_Click"), 0);
}

TEST_F(ScriptRequests, GoingToAViewBringsItsErrorsBackToTheScript) {
    ASSERT_NE(Accounts(), nullptr);
    struct Case {
        const char* what;
        std::string view;
        uint16_t status;                 // internal; the answer is its external number
        std::vector<std::string> lines;  // the model's error text, line by line (empty: no error)
        std::string viewAfter;
    };
    const std::vector<Case> cases = {
        {"an applet of a class nobody defines", "Broken Class View", 21759,
         {"The class COVNoSuchAppletClass of applet Classless Applet is not known."}, "Broken Class View"},
        {"a component that refuses the applet's observer: every message one per line", "Refused Observer View",
         21495, {"*", "*"}, "Refused Observer View"},
        {"a view the user may not open", "Script Secret View", 27057, {"The view Script Secret View has no definition."},
         "Refused Observer View"},
        {"a view without a definition", "Nowhere View", 27057, {"The view Nowhere View has no definition."},
         "Refused Observer View"},
        {"no name", "", 27047, {"No view name was given."}, "Refused Observer View"},
        {"a view that builds", "Script Contact View", 0, {}, "Script Contact View"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.modal.requests.clear();
        EXPECT_EQ(model->ELGotoView(c.view, nullptr, 0), c.status ? External(c.status) : 0);
        EXPECT_EQ(model->GetErrorCode(), c.status);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        std::vector<std::string> lines;
        if (model->GetErrorMsg(0, number, text, more)) {
            for (size_t at = 0;;) {
                const size_t end = text.find("\r\n", at);
                lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
                if (end == std::string::npos) break;
                at = end + 2;
            }
        }
        ASSERT_EQ(lines.size(), c.lines.size()) << text;
        for (size_t i = 0; i < lines.size(); ++i)
            if (c.lines[i] != "*") {
                EXPECT_EQ(lines[i], c.lines[i]);
            }
        // Nothing was shown: the errors went to the script.
        EXPECT_FALSE(ErrorDialogShown(env.modal));
        EXPECT_TRUE(mgr->GetShownErrors().empty());
        EXPECT_EQ(mgr->m_strViewName, c.viewAfter);
    }
    // The frame manager's own error handler is back: a later error is shown again.
    mgr->SetErrorMsg(27009);
    mgr->ProcessError();
    EXPECT_EQ(TakeShown(), std::vector<int>{27009});
}

TEST_F(ScriptRequests, AViewGoesToTheScriptsBusinessObjectOnlyWhenItIsBuilt) {
    ASSERT_NE(Accounts(), nullptr);
    ASSERT_NE(model->GetELImpl(), nullptr);
    COVELBusObjIface* iface = nullptr;
    ASSERT_EQ(model->GetELImpl()->GetBusObject("Account", iface, ELMechBasic), 0);
    auto* scriptObject = dynamic_cast<COVELBusObjImpl*>(iface);
    ASSERT_NE(scriptObject, nullptr);
    COVBusObj* bo = scriptObject->GetBusObject();
    ASSERT_EQ(scriptObject->GetWasLoaded(), 1);
    // Refused: the business object stays the script's.
    EXPECT_EQ(model->ELGotoView("Script Secret View", iface, 0), External(27057));
    EXPECT_EQ(scriptObject->GetWasLoaded(), 1);
    EXPECT_NE(mgr->m_pBusObj, bo);
    // Built: the view takes it over.
    ASSERT_EQ(model->ELGotoView("Report Shelf View", iface, 0), 0);
    EXPECT_EQ(scriptObject->GetWasLoaded(), 0);
    EXPECT_EQ(mgr->m_pBusObj, bo);
    // A business object the script no longer owns is refused.
    EXPECT_EQ(model->ELGotoView("Script Account View", iface, 0), External(27025));
    scriptObject->Release();
}

TEST_F(ScriptRequests, AScriptFindsTheAppletsOfTheViewHiddenPartnersIncluded) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    COVFrame* partner = mgr->m_frameMap["Script Account Partner Applet"];
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(mgr->GetFrame("Script Account Partner Applet"), nullptr);  // not among the live applets
    ASSERT_FALSE(partner->IsVisible());
    struct Case {
        const char* what;
        std::string name;
        uint16_t status;
        COVFrame* found;
    };
    for (const Case& c : {Case{"the hidden partner", "Script Account Partner Applet", 0, partner},
                          Case{"a live applet", "Script Account Applet", 0, frame},
                          Case{"no such applet", "Nowhere Applet", 27054, nullptr},
                          Case{"no name", "", 27039, nullptr}}) {
        SCOPED_TRACE(c.what);
        COVELAppletIface* applet = nullptr;
        EXPECT_EQ(model->ELFindApplet(c.name, applet), c.status ? External(c.status) : 0);
        EXPECT_EQ(model->GetErrorCode(), c.status);
        auto* impl = dynamic_cast<COVELAppletImpl*>(applet);
        EXPECT_EQ(impl ? impl->GetFrame() : nullptr, c.found);
        if (c.found) {
            EXPECT_EQ(c.found->GetELImpl(), impl);  // the applet keeps the one object
        }
    }
    // The active applet, its control and components are handed out by the same objects.
    COVELAppletIface* active = nullptr;
    ASSERT_EQ(model->ELActiveApplet(active), 0);
    EXPECT_EQ(active, frame->GetELImpl());
    std::string viewName;
    ASSERT_EQ(model->ELActiveViewName(viewName), 0);
    EXPECT_EQ(viewName, "Script Account View");
    COVELBusCompIface* busComp = nullptr;
    ASSERT_EQ(model->ELActiveBusComp(busComp), 0);
    EXPECT_EQ(busComp, frame->GetBusComp()->GetELImpl());
    // A script object's error is shown through the frame manager.
    active->SetErrorMsg(27009);
    model->ProcessError(active);
    EXPECT_EQ(TakeShown(), std::vector<int>{27009});
}

TEST_F(ScriptRequests, ADrillDownOnlyFromTheActiveApplet) {
    COVFrame* frame = Accounts();
    COVFrame* contacts = mgr->GetFrame("Script Contact Applet");
    ASSERT_TRUE(frame && contacts);
    COVELAppletImpl* accounts = COVELAppletImpl::Of(frame);
    COVELAppletImpl* other = COVELAppletImpl::Of(contacts);
    // The script holds the object across the view its drill-down builds.
    Hold(accounts);
    struct Case {
        const char* what;
        COVELAppletImpl* applet;
        std::string name;
        uint16_t status;
    };
    for (const Case& c : {Case{"an applet that is not active", other, "Contacts", 27010},
                          Case{"a drill-down the applet lacks", accounts, "Nowhere", 27012}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.applet->Drilldown(c.name, 0), External(c.status));
        EXPECT_EQ(c.applet->GetErrorCode(), c.status);
        EXPECT_EQ(mgr->m_strViewName, "Script Account View");
    }
    // The active applet's drill-down (found without regard to case) builds its view; the
    // account's name is no contact's, which the script hears instead of a dialog.
    env.modal.requests.clear();
    EXPECT_EQ(accounts->Drilldown("contacts", 0), External(27231));
    EXPECT_EQ(Messages(*accounts), std::vector<std::string>{"27231: No record matches."});
    EXPECT_FALSE(ErrorDialogShown(env.modal));
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    EXPECT_EQ(mgr->m_strViewName, "Script Contact View");
}

TEST_F(ScriptRequests, AScriptObjectKeptAfterTheViewChangedAnswersGone) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    COVELAppletIface* applet = nullptr;
    ASSERT_EQ(model->ELFindApplet("Script Account Applet", applet), 0);
    COVELControlIface* control = nullptr;
    ASSERT_EQ(applet->FindControl("Name", control), 0);
    ASSERT_NE(control, nullptr);
    // The script holds both objects.
    Hold(applet);
    Hold(control);
    ASSERT_NE(Build("Script Contact View", "Script Person Applet"), nullptr);
    EXPECT_FALSE(applet->IsValid());
    EXPECT_FALSE(control->IsValid());
    const uint16_t gone = External(27051);
    std::vector<std::pair<const char*, std::function<uint16_t()>>> calls = {
        {"ActiveControl", [&] { COVELControlIface* c = nullptr; return applet->ActiveControl(c); }},
        {"FindControl", [&] { COVELControlIface* c = nullptr; return applet->FindControl("Name", c); }},
        {"Controls", [&] { COVELIfaceList l; return applet->Controls(l); }},
        {"BusComp", [&] { COVELBusCompIface* b = nullptr; return applet->BusComp(b); }},
        {"Drilldown", [&] { return applet->Drilldown("Contacts", 0); }},
        {"PostChanges", [&] { int ok = 0; return applet->PostChanges(ok); }},
        {"InvokeMethod", [&] { CStringArray a; std::string r; return applet->InvokeMethod("GotoFirst", a, r); }},
        {"GotoApplet", [&] { return model->ELGotoApplet(applet); }},
        {"GetValue", [&] { std::string v; return control->GetValue(v); }},
        {"SetValue", [&] { return control->SetValue("x"); }},
        {"Applet", [&] { COVELAppletIface* a = nullptr; return control->Applet(a); }},
    };
    for (auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(), gone);
    }
    std::string name = "kept";
    EXPECT_EQ(applet->GetObjectName(name), 1);
    EXPECT_EQ(name, "");
}

TEST_F(ScriptRequests, AControlsValueGoesThroughItsApplet) {
    COVFrame* frame = Accounts();
    ASSERT_NE(frame, nullptr);
    COVBusComp* bc = frame->GetBusComp();
    std::string expected;
    ASSERT_EQ(bc->FieldValue("Location", expected), 0);
    COVELAppletImpl* applet = COVELAppletImpl::Of(frame);
    COVELControlIface* location = nullptr;
    ASSERT_EQ(applet->FindControl("Location", location), 0);
    std::string value;
    ASSERT_EQ(location->GetValue(value), 0);
    EXPECT_EQ(value, expected);
    ASSERT_EQ(location->SetValue("Porto"), 0);
    ASSERT_EQ(bc->FieldValue("Location", value), 0);
    EXPECT_EQ(value, "Porto");
    // The control names its applet; an unknown control is refused with its name.
    COVELAppletIface* parent = nullptr;
    ASSERT_EQ(location->Applet(parent), 0);
    EXPECT_EQ(parent, applet);
    COVELControlIface* none = nullptr;
    EXPECT_EQ(applet->FindControl("Turnover", none), External(27055));
    EXPECT_EQ(Messages(*applet), std::vector<std::string>{"27055: The control Turnover is not in the applet."});
    EXPECT_EQ(applet->FindControl("", none), External(27040));
    // Controls come in the applet's order.
    COVELIfaceList controls;
    ASSERT_EQ(applet->Controls(controls), 0);
    std::vector<std::string> names;
    for (COVELIface* each : controls) {
        std::string n;
        each->GetObjectName(n);
        names.push_back(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Location"}));
}

TEST_F(ScriptRequests, MessageAndInputBoxesAnswerTheScript) {
    ASSERT_NE(Accounts(), nullptr);
    struct Case {
        const char* what;
        unsigned type;
        std::string title;
        int scripted;
        unsigned answer;
        std::string caption;
    };
    const std::vector<Case> cases = {
        {"the answer of the box", ovui::MB_YESNO, "Question", ovui::IDNO, ovui::IDNO, "Question"},
        {"no title: the client's name", ovui::MB_OKCANCEL, "", ovui::IDCANCEL, ovui::IDCANCEL, config->m_clientName},
        {"an answer of a button the box does not show", ovui::MB_YESNO | 0xF0000, "T", 42, ovui::IDYES, "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.prompt.boxes.clear();
        env.prompt.script(c.scripted);
        unsigned answer = 0;
        EXPECT_EQ(model->ELMsgBox("<b>plain</b>", c.type, c.title, answer), 0);
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(env.prompt.boxes.size(), 1u);
        EXPECT_EQ(env.prompt.boxes[0].text, "<b>plain</b>");
        EXPECT_EQ(env.prompt.boxes[0].caption, c.caption);
    }
    // The input box runs with the main window disabled, which is enabled again after.
    bool disabled = false;
    env.modal.answer(ovui::ModalKind::Dialog, "11460", [&](ovui::ModalRequest&) -> intptr_t {
        disabled = !main.isEnabled();
        env.type("typed");
        env.key(ovui::VK_RETURN);
        return 0;
    });
    std::string typed;
    EXPECT_EQ(model->ELInputBox("Name?", "", "", 0, 0, typed), 0);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(typed, "typed");
    // The status text goes to the first pane.
    EXPECT_EQ(model->ELShowStatus("Working"), 0);
    EXPECT_EQ(status->getPaneText(0), "Working");
}

}  // namespace
}  // namespace uiframe::test
