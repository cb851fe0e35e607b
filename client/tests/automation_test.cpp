// The automation objects on the session bus of the test's own (the program runs under
// dbus-run-session), called as an outside program calls them: from a second connection.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "client/automation_server.h"
#include "client/ole_automation.h"
#include "platform/ui/testing/bus_peer.h"
#include "client/tests/client_fixture.h"
#include "common/method_args.h"
#include "common/string_utils.h"
#include "extlang/el_mechanism.h"
#include "platform/core/file.h"
#include "uiframe/dialogs/about_dlg.h"

namespace client::test {
namespace {

using bustest::BusAnswer;
using ovui::BusPath;
using ovui::BusValue;
using Texts = std::vector<std::string>;

constexpr const char* kAppIface = "OrvaneAppServer.ApplicationObject";
constexpr const char* kBusObjIface = "OrvaneAppServer.BusObject";
constexpr const char* kBusCompIface = "OrvaneAppServer.BusComp";
constexpr const char* kAppletIface = "OrvaneAppServer.Applet";
constexpr const char* kFactoryIface = "OrvaneAppServer.Factory";

int16_t BusStatus(uint16_t internal) { return int16_t(GetTranslatedErrCode(internal)); }

// One account's column read from the database.
std::string BusAccountColumn(const std::string& db, const std::string& rowId, const std::string& column) {
    sqlite3* handle = nullptr;
    std::string out = "(none)";
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT " + column + " FROM OV_ACCOUNT WHERE ROW_ID = ?";
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, rowId.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return out;
}

class Automation : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The switches and code of an earlier test's objects do not reach this one.
        COVOleAutomationBase::NoErrorDialogCallers().clear();
        COVOleAutomationBase::s_nLastError = 0;
        SetAutomation("TRUE");
        OVSetAutomationLog([this](const std::string& line) { log.push_back(line); });
        ASSERT_TRUE(peer.Connected()) << "no session bus: the tests run under dbus-run-session";
    }
    void TearDown() override {
        ClientTest::TearDown();
        ovui::SessionBus::SetServedUser(-1);
        OVSetAutomationLog(nullptr);
    }
    void SetAutomation(const char* value) {
        std::string error;
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "EnableOLEAutomation", value));
        ASSERT_TRUE(profile->Set("Orvane", "OLEAutomationDLL", "olemech.dll"));
        ASSERT_TRUE(profile->Save(error)) << error;
    }
    // Logged on, the account list open.
    bool StartServing() {
        if (StartLoggedOn() != 1) return false;
        env.pump();
        Command(ViewId("Account List View"));
        return Mgr()->m_strViewName == "Account List View" && Mgr()->GetActiveFrame();
    }
    BusAnswer Call(const std::string& path, const char* iface, const char* method, const std::string& signature = {},
                   const std::vector<BusValue>& args = {}, bustest::BusPeer* from = nullptr) {
        return (from ? *from : peer).Call(kOVAutomationBusName, path, iface, method, signature, args);
    }
    std::string NewApp(bustest::BusPeer* from = nullptr) {
        return Call(kOVApplicationFactoryPath, kFactoryIface, kOVFactoryMethod, {}, {}, from).Path();
    }
    // A method handing out an object: its path, the status checked to be 0.
    std::string Hand(const std::string& path, const char* iface, const char* method, const std::string& signature = {},
                     const std::vector<BusValue>& args = {}) {
        const BusAnswer answer = Call(path, iface, method, signature, args);
        EXPECT_EQ(answer.Status(), 0) << method << ": " << answer.errorText;
        return answer.Path();
    }
    std::string Db() const { return ov::JoinPath(m_root, "orvane.db"); }

    bustest::BusPeer peer{"peer"};
    std::vector<std::string> log;
};

TEST_F(Automation, TheNameIsOnTheBusOnlyWithTheKeyOn) {
    struct Case {
        const char* key;
        bool served;
    };
    for (const Case& c : {Case{"TRUE", true}, Case{"FALSE", false}, Case{"yes", false}}) {
        SCOPED_TRACE(c.key);
        SetAutomation(c.key);
        ASSERT_EQ(StartLoggedOn(), 1);
        EXPECT_EQ(peer.NameOwned(kOVAutomationBusName), c.served);
        Stop();
        EXPECT_FALSE(peer.NameOwned(kOVAutomationBusName));
    }
}

TEST_F(Automation, ANameAnotherClientOwnsLeavesAutomationOff) {
    ASSERT_TRUE(peer.OwnName(kOVAutomationBusName));
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_FALSE(OVAutomationServerRunning());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("automation stays off: another program owns the name"), std::string::npos) << log[0];
    peer.ReleaseName(kOVAutomationBusName);
}

TEST_F(Automation, WithoutAnInstanceEveryMethodAnswers27258) {
    // Automation off in the configuration: no engine is loaded, so the application object of the
    // server started by hand has no peer.
    SetAutomation("FALSE");
    ASSERT_TRUE(StartServing());
    ASSERT_EQ(COVELMechanism::GetMechanism(ELMechOle), nullptr);
    ASSERT_TRUE(OVRegisterAutomationServer());
    const std::string app = NewApp();
    ASSERT_NE(app, "/");
    struct Case {
        const char* method;
        std::string signature;
        std::vector<BusValue> args;
        BusValue empty;
    };
    const Case cases[] = {
        {"GetBusObject", "s", {std::string("Account")}, BusPath{"/"}},
        {"ActiveBusComp", "", {}, BusPath{"/"}},
        {"LoginName", "", {}, std::string()},
        {"GotoView", "so", {std::string("Account List View"), BusPath{"/"}}, int16_t(0)},
        {"InvokeMethod", "sv", {std::string("_noErrorDialogs"), Texts{}}, std::string()},
        {"ActiveViewName", "", {}, std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const BusAnswer answer = Call(app, kAppIface, c.method, c.signature, c.args);
        ASSERT_FALSE(answer.error) << answer.errorText;
        EXPECT_EQ(answer.Status(), BusStatus(kOVOleNoInstance));
        if (answer.results.size() == 2) {
            EXPECT_EQ(answer.results[0], c.empty);
        }
    }
    // The code's own text.
    EXPECT_EQ(Call(app, kAppIface, "GetLastErrText").Text(), OVFormatMessage(kOVOleNoInstance, {}, 0));
    EXPECT_TRUE(COVOleAutomationBase::NoErrorDialogCallers().empty());
}

TEST_F(Automation, ObjectsOfTheWrongKindAreRefused) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    const std::string busObj = Hand(app, kAppIface, "GetBusObject", "s", {std::string("Account")});
    const std::string busComp = Hand(busObj, kBusObjIface, "GetBusComp", "s", {std::string("Account")});
    const std::string applet = Hand(app, kAppIface, "ActiveApplet");
    ASSERT_NE(applet, "/");
    const std::string viewBefore = Call(app, kAppIface, "ActiveViewName").Text();
    struct Case {
        const char* what;
        std::string target;
        const char* iface;
        const char* method;
        std::string argument;
        uint16_t code;
    };
    const Case cases[] = {
        {"a business component to GotoApplet", app, kAppIface, "GotoApplet", busComp, kOVOleNotApplet},
        {"no object to GotoApplet", app, kAppIface, "GotoApplet", "/", kOVOleNotApplet},
        {"a business component to GotoControl", applet, kAppletIface, "GotoControl", busComp, kOVOleNotControl},
        {"an applet to GotoControl", applet, kAppletIface, "GotoControl", applet, kOVOleNotControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(c.target, c.iface, c.method, "o", {BusPath{c.argument}}).Status(), BusStatus(c.code));
        EXPECT_EQ(Call(app, kAppIface, "GetLastErrText").Text(), OVFormatMessage(c.code, {}, 0));
    }
    EXPECT_EQ(viewBefore, "Account List View");
    EXPECT_EQ(Call(app, kAppIface, "ActiveViewName").Text(), viewBefore);
}

TEST_F(Automation, NoErrorDialogsAsATable) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    struct Case {
        const char* what;
        Texts args;
        bool on;
    };
    const Case cases[] = {
        {"no argument", {}, true},        {"\"0\"", {"0"}, false},
        {"\"1\"", {"1"}, true},           {"\"1\" and more", {"1", "0"}, true},
        {"another text", {"yes"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BusAnswer set = Call(app, kAppIface, "InvokeMethod", "sv", {std::string("_noErrorDialogs"), c.args});
        EXPECT_EQ(set.Status(), 0);
        EXPECT_EQ(set.Text(), "");
        // The synchronisation service is not in the sample: the method shows its error.
        errors.clear();
        const BusAnswer run = Call(app, kAppIface, "InvokeMethod", "sv", {std::string("PIMSyncStart"), Texts{}});
        if (c.on) {
            EXPECT_TRUE(errors.empty());
            EXPECT_NE(run.Status(), 0);
            EXPECT_NE(Call(app, kAppIface, "GetLastErrText").Text(), "");
        } else {
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_EQ(run.Status(), 0);
        }
        // No handler is left on the frame manager after the call.
        COVFrameMgr::ErrorHandler handler = nullptr;
        void* data = nullptr;
        Mgr()->GetErrorHandler(handler, data);
        EXPECT_EQ(handler, nullptr);
    }
}

TEST_F(Automation, InvokeMethodTakesATextOrAListOfTexts) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    struct Case {
        const char* what;
        BusValue args;
        int16_t status;
        std::string result;
    };
    const Case cases[] = {
        {"a number", int32_t(7), BusStatus(OVMSG_ARGS_BAD_VARIANT), ""},
        {"a flag", true, BusStatus(OVMSG_ARGS_BAD_VARIANT), ""},
        {"a path", BusPath{"/ApplicationObject"}, BusStatus(OVMSG_ARGS_BAD_VARIANT), ""},
        {"a text", std::string("x"), 0, "Purify is not running"},
        {"a list of texts", Texts{"a", "b"}, 0, "Purify is not running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BusAnswer answer = Call(app, kAppIface, "InvokeMethod", "sv", {std::string("_PURIFYallLeaks"), c.args});
        EXPECT_EQ(answer.Status(), c.status);
        EXPECT_EQ(answer.Text(), c.result);
    }
    for (const char* checker : {"_purifyClearInUse", "_purifyAllInUse", "_purifyNewInUse", "_purifyClearLeaks",
                                "_purifyAllLeaks", "_purifyNewLeaks"})
        EXPECT_EQ(Call(app, kAppIface, "InvokeMethod", "sv", {std::string(checker), Texts{}}).Text(),
                  "Purify is not running");
    // A call of another shape is the bus's error, not a status.
    const BusAnswer wrong = Call(app, kAppIface, "InvokeMethod", "ss", {std::string("GetStatus"), std::string("x")});
    EXPECT_TRUE(wrong.error);
    EXPECT_EQ(wrong.errorName, "org.freedesktop.DBus.Error.InvalidArgs");
}

TEST_F(Automation, AppletsAndControlsOfTheViewAndTheEnginesErrorText) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    const std::string form = Hand(app, kAppIface, "FindApplet", "s", {std::string("Account Form Applet")});
    EXPECT_EQ(Call(form, kAppletIface, "Name").Text(), "Account Form Applet");
    const std::string name = Hand(form, kAppletIface, "FindControl", "s", {std::string("Name")});
    EXPECT_EQ(Call(name, "OrvaneAppServer.Control", "Name").Text(), "Name");
    const std::string shown = Call(name, "OrvaneAppServer.Control", "GetValue").Text();
    const std::string busComp = Hand(form, kAppletIface, "BusComp");
    EXPECT_EQ(Call(busComp, kBusCompIface, "GetFieldValue", "s", {std::string("Name")}).Text(), shown);
    const std::string owner = Hand(name, "OrvaneAppServer.Control", "Applet");
    EXPECT_EQ(Call(owner, kAppletIface, "Name").Text(), "Account Form Applet");
    // The applet handed over moves the focus there.
    EXPECT_EQ(Call(app, kAppIface, "GotoApplet", "o", {BusPath{form}}).Status(), 0);
    EXPECT_EQ(Call(Hand(app, kAppIface, "ActiveApplet"), kAppletIface, "Name").Text(), "Account Form Applet");
    // A control's own automation object does not cross the bus.
    const BusAnswer activeX = Call(form, kAppletIface, "FindActiveXControl", "s", {std::string("Name")});
    EXPECT_EQ(activeX.Path(), "/");
    // A failure of the engine's comes back as it gave it, with its text; the next success clears it.
    const BusAnswer failed = Call(app, kAppIface, "GetBusObject", "s", {std::string("No Such Object")});
    EXPECT_NE(failed.Status(), 0);
    EXPECT_EQ(failed.Path(), "/");
    EXPECT_NE(Call(app, kAppIface, "GetLastErrText").Text(), "");
    EXPECT_EQ(Call(app, kAppIface, "LoginName").Status(), 0);
    EXPECT_EQ(Call(app, kAppIface, "GetLastErrText").Text(), "");
}

TEST_F(Automation, ABusCompKeepsItsBusObjectAfterTheCallerReleasedIt) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    const std::string busObj = Hand(app, kAppIface, "GetBusObject", "s", {std::string("Account")});
    const std::string busComp = Hand(busObj, kBusObjIface, "GetBusComp", "s", {std::string("Account")});
    const int live = COVOleAutomationBase::LiveCount();
    ASSERT_FALSE(Call(busObj, kBusObjIface, "Release").error);
    // Gone for the caller, alive for its component.
    EXPECT_TRUE(Call(busObj, kBusObjIface, "Name").error);
    EXPECT_EQ(COVOleAutomationBase::LiveCount(), live);
    EXPECT_EQ(Call(busComp, kBusCompIface, "ActivateField", "s", {std::string("Name")}).Status(), 0);
    EXPECT_EQ(Call(busComp, kBusCompIface, "ExecuteQuery", "b", {true}).Status(), 0);
    const BusAnswer first = Call(busComp, kBusCompIface, "FirstRecord");
    EXPECT_EQ(first.Status(), 0);
    EXPECT_TRUE(first.Flag());
    EXPECT_NE(Call(busComp, kBusCompIface, "GetFieldValue", "s", {std::string("Name")}).Text(), "");
    const std::string again = Hand(busComp, kBusCompIface, "BusObject");
    EXPECT_EQ(Call(again, kBusObjIface, "Name").Text(), "Account");
    // The component's end ends the business object it kept.
    Call(again, kBusObjIface, "Release");
    Call(busComp, kBusCompIface, "Release");
    EXPECT_EQ(COVOleAutomationBase::LiveCount(), live - 2);
}

TEST_F(Automation, AFieldSetThroughTheActiveBusCompIsWritten) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    const std::string busComp = Hand(app, kAppIface, "ActiveBusComp");
    ASSERT_NE(busComp, "/");
    const std::string id = Call(busComp, kBusCompIface, "GetFieldValue", "s", {std::string("Id")}).Text();
    ASSERT_NE(BusAccountColumn(Db(), id, "NAME"), "(none)");
    EXPECT_EQ(
        Call(busComp, kBusCompIface, "SetFieldValue", "ss", {std::string("Name"), std::string("Harrowgate Kilns")})
            .Status(),
        0);
    EXPECT_EQ(Call(busComp, kBusCompIface, "WriteRecord").Status(), 0);
    EXPECT_EQ(BusAccountColumn(Db(), id, "NAME"), "Harrowgate Kilns");
    EXPECT_EQ(Call(busComp, kBusCompIface, "GetFieldValue", "s", {std::string("Name")}).Text(), "Harrowgate Kilns");
}

TEST_F(Automation, ACallerOfAnotherUserIsRefused) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    ASSERT_NE(app, "/");
    ovui::SessionBus::SetServedUser(int64_t(getuid()) + 1);
    const BusAnswer factory = Call(kOVApplicationFactoryPath, kFactoryIface, kOVFactoryMethod);
    const BusAnswer object = Call(app, kAppIface, "LoginName");
    for (const BusAnswer* answer : {&factory, &object}) {
        EXPECT_TRUE(answer->error);
        EXPECT_EQ(answer->errorName, "org.freedesktop.DBus.Error.AccessDenied");
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find("refused LoginName on " + app), std::string::npos) << log[1];
    EXPECT_EQ(OVHandedOutCount(), 1u);
    ovui::SessionBus::SetServedUser(-1);
    EXPECT_EQ(Call(app, kAppIface, "LoginName").Text(), "ORVDEMO");
}

TEST_F(Automation, ACallersObjectsGoWhenItLeavesTheBus) {
    ASSERT_TRUE(StartServing());
    const int before = COVOleAutomationBase::LiveCount();
    {
        bustest::BusPeer leaving("leaving");
        const std::string app = NewApp(&leaving);
        ASSERT_NE(app, "/");
        const std::string busObj = Call(app, kAppIface, "GetBusObject", "s", {std::string("Account")}, &leaving).Path();
        // Paths are counters under the factory's.
        EXPECT_EQ(busObj.rfind("/ApplicationObject/", 0), 0u) << busObj;
        EXPECT_EQ(OVHandedOutCount(), 2u);
        EXPECT_EQ(OVAppLockCount(), 1);
    }
    EXPECT_TRUE(bustest::BusPeer::ServeUntil([] { return OVHandedOutCount() == 0; }));
    EXPECT_EQ(COVOleAutomationBase::LiveCount(), before);
    EXPECT_EQ(OVAppLockCount(), 0);
}

TEST_F(Automation, AnObjectMadeDuringALogonThatFailsIsNoLongerConnected) {
    // The first dialog is the start's; the second, the data manager's retry after a wrong
    // password, comes with the frame manager made: an outside program gets an application object
    // there, then the logon is cancelled and the model goes with its application interface.
    std::string app;
    BusAnswer early;
    int shown = 0;
    env.modal.answer(ovui::ModalKind::Dialog, "11465", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *static_cast<COVLogonDlg*>(r.window);
        if (++shown == 1) {
            // Before the main window no application object is made.
            early = Call(kOVApplicationFactoryPath, kFactoryIface, kOVFactoryMethod);
            dlg.getDlgItem(OVIDC_LOGON_USER)->setText("ORVDEMO");
            dlg.getDlgItem(OVIDC_LOGON_PASSWORD)->setText("not the password");
            env.click(*dlg.getDlgItem(ovui::IDOK), {4, 4});
            return ovui::IDOK;
        }
        app = NewApp();
        dlg.endDialog(ovui::IDCANCEL);
        return ovui::IDCANCEL;
    });
    AnswerBoxes(4);
    EXPECT_EQ(Start({"/C", m_cfg}), 0);
    ASSERT_EQ(shown, 2);
    EXPECT_EQ(early.errorName, "OrvaneAppServer.Error.NotReady");
    ASSERT_EQ(app.rfind("/ApplicationObject/", 0), 0u) << app;
    const BusAnswer name = Call(app, kAppIface, "LoginName");
    EXPECT_EQ(name.Status(), BusStatus(kOVOleNoInstance));
    EXPECT_EQ(name.Text(), "");
    // The exit ends the object without touching the peer that went.
    EXPECT_EQ(Stop(), 1);
    EXPECT_EQ(OVHandedOutCount(), 0u);
    EXPECT_EQ(COVOleAutomationBase::LiveCount(), 0);
}

TEST_F(Automation, AClosedWindowHidesUntilTheLastObjectGoes) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp();
    ASSERT_EQ(OVAppLockCount(), 1);
    COVMainWindow* main = Main();
    const ovui::WindowId id = main->id();
    main->sendMessage(ovui::WM_CLOSE);
    ASSERT_TRUE(ovui::Window::isWindow(id));
    EXPECT_FALSE(main->isVisible());
    // The objects still answer.
    EXPECT_EQ(Call(app, kAppIface, "LoginName").Text(), "ORVDEMO");
    Call(app, kAppIface, "Release");
    EXPECT_TRUE(bustest::BusPeer::ServeUntil([id] { return !ovui::Window::isWindow(id); }));
    EXPECT_EQ(OVGetMainWindow(), nullptr);
}

// An object answers only the connection that made it: another program of the same user is
// refused (and logged) whatever it calls, the owner is still served, and an object of another's
// passed as an argument counts as none. The no-error-dialogs switch is each caller's own.
TEST_F(Automation, AnObjectAnswersOnlyTheConnectionThatMadeIt) {
    ASSERT_TRUE(StartServing());
    bustest::BusPeer other("other");
    const std::string app = NewApp();
    const std::string busObj = Hand(app, kAppIface, "GetBusObject", "s", {std::string("Account")});
    const std::string otherApp = NewApp(&other);
    ASSERT_NE(otherApp, "/");
    log.clear();
    struct Case {
        std::string path;
        const char* iface;
        const char* method;
        std::string signature;
        std::vector<BusValue> args;
    };
    const Case cases[] = {
        {app, kAppIface, "LoginName", "", {}},
        {app, kAppIface, "InvokeMethod", "sv", {std::string("_noErrorDialogs"), Texts{}}},
        {busObj, kBusObjIface, "Name", "", {}},
        {app, kAppIface, "Release", "", {}},
        {busObj, kBusObjIface, "Release", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " on " + c.path);
        const BusAnswer answer = Call(c.path, c.iface, c.method, c.signature, c.args, &other);
        EXPECT_TRUE(answer.error);
        EXPECT_EQ(answer.errorName, "org.freedesktop.DBus.Error.AccessDenied");
    }
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_NE(log[0].find("refused LoginName on " + app), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("belongs to another connection"), std::string::npos) << log[0];
    // Nothing of the first program's went, and it is still served.
    EXPECT_EQ(OVHandedOutCount(), 3u);
    EXPECT_EQ(Call(app, kAppIface, "LoginName").Text(), "ORVDEMO");
    EXPECT_EQ(Call(busObj, kBusObjIface, "Name").Text(), "Account");
    // The other's GotoView with the first's business object: taken as none.
    EXPECT_EQ(Call(otherApp, kAppIface, "GotoView", "so", {std::string("Account List View"), BusPath{busObj}}, &other)
                  .Status(),
              0);
    EXPECT_TRUE(COVOleAutomationBase::NoErrorDialogCallers().empty());
    // The first program's switch keeps its own errors from the dialogs, not the other's.
    ASSERT_EQ(Call(app, kAppIface, "InvokeMethod", "sv", {std::string("_noErrorDialogs"), Texts{}}).Status(), 0);
    errors.clear();
    EXPECT_NE(Call(app, kAppIface, "InvokeMethod", "sv", {std::string("PIMSyncStart"), Texts{}}).Status(), 0);
    EXPECT_TRUE(errors.empty());
    Call(otherApp, kAppIface, "InvokeMethod", "sv", {std::string("PIMSyncStart"), Texts{}}, &other);
    EXPECT_EQ(errors.size(), 1u);
    // The switch goes with the caller's last object.
    ASSERT_EQ(COVOleAutomationBase::NoErrorDialogCallers().size(), 1u);
    Call(busObj, kBusObjIface, "Release");
    Call(app, kAppIface, "Release");
    EXPECT_TRUE(COVOleAutomationBase::NoErrorDialogCallers().empty());
}

// A caller that leaves while one of its objects' methods runs a modal loop: the objects are
// unserved at once, released once the method has returned, and with the window closed before
// the program ends then. Each sequence on the test's own bus, under the sanitizers.
class AutomationLeaving : public Automation {
protected:
    // The caller's end inside the loop: the bus tells the client, which no longer serves its
    // objects; the loop then answers.
    intptr_t LeaveInside(intptr_t answer) {
        leaving.reset();
        EXPECT_TRUE(bustest::BusPeer::ServeUntil([] { return OVHandedOutCount() == 0; }));
        leftInside = OVHandedOutCount() == 0;
        livesInside = COVOleAutomationBase::LiveCount();
        return answer;
    }
    // Sends the call, and serves until the client has ended the caller's objects.
    void CallAndServe(const std::string& path, const char* iface, const char* method, const std::string& signature,
                      const std::vector<BusValue>& args) {
        leaving->CallLater(kOVAutomationBusName, path, iface, method, signature, args);
        EXPECT_TRUE(bustest::BusPeer::ServeUntil([this] { return leftInside && COVOleAutomationBase::LiveCount() == 0; }));
    }

    std::unique_ptr<bustest::BusPeer> leaving = std::make_unique<bustest::BusPeer>("leaving");
    bool leftInside = false;
    int livesInside = -1;
};

TEST_F(AutomationLeaving, TheAboutBoxOfAClosedWindowOutlivesItsCallerAndTheProgramEndsAfterIt) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp(leaving.get());
    ASSERT_NE(app, "/");
    // File, Exit: the window hides while the object lives.
    const ovui::WindowId main = Main()->id();
    Main()->sendMessage(ovui::WM_CLOSE);
    ASSERT_TRUE(ovui::Window::isWindow(main));
    ASSERT_FALSE(Main()->isVisible());
    bool mainInside = false;
    env.modal.answer(ovui::ModalKind::Dialog, std::to_string(OVDLG_ABOUT), [&](ovui::ModalRequest&) -> intptr_t {
        const intptr_t answer = LeaveInside(ovui::IDOK);
        mainInside = ovui::Window::isWindow(main);
        return answer;
    });
    CallAndServe(app, kAppIface, "InvokeMethod", "sv", {std::string("AboutOrvane"), Texts{}});
    EXPECT_TRUE(leftInside);
    EXPECT_EQ(livesInside, 1);  // the application object, until its method returned
    EXPECT_TRUE(mainInside);
    // Its release was the last: the program ends.
    EXPECT_EQ(OVAppLockCount(), 0);
    EXPECT_FALSE(ovui::Window::isWindow(main));
    EXPECT_EQ(OVGetMainWindow(), nullptr);
    EXPECT_FALSE(OVAutomationServerRunning());
}

TEST_F(AutomationLeaving, TheLogonOfABusCompAfterAFailedRelogonOutlivesItsCaller) {
    ASSERT_TRUE(StartServing());
    const std::string app = NewApp(leaving.get());
    ASSERT_NE(app, "/");
    // A re-logon whose password is refused and whose second dialog is cancelled: the model is
    // left disconnected, so the component's logon asks again.
    int dialogs = 0;
    bool relogon = true;
    env.modal.answer(ovui::ModalKind::Dialog, "11465", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dlg = *static_cast<COVLogonDlg*>(r.window);
        ++dialogs;
        if (relogon && dialogs == 1) {
            dlg.getDlgItem(OVIDC_LOGON_USER)->setText("ORVDEMO");
            dlg.getDlgItem(OVIDC_LOGON_PASSWORD)->setText("Not-The-Password-3");
            env.click(*dlg.getDlgItem(ovui::IDOK), {4, 4});
            return ovui::IDOK;
        }
        if (relogon) {
            dlg.endDialog(ovui::IDCANCEL);
            return ovui::IDCANCEL;
        }
        // The component's logon, inside GetBusComp: its caller leaves, then Cancel.
        const intptr_t answer = LeaveInside(ovui::IDCANCEL);
        dlg.endDialog(ovui::IDCANCEL);
        return answer;
    });
    AnswerBoxes(1);  // 21570, the refused password
    Command(15380);
    ASSERT_EQ(dialogs, 2);
    relogon = false;
    const std::string busObj =
        leaving->Call(kOVAutomationBusName, app, kAppIface, "GetBusObject", "s", {std::string("Account")}).Path();
    ASSERT_NE(busObj, "/");
    CallAndServe(busObj, kBusObjIface, "GetBusComp", "s", {std::string("Account")});
    EXPECT_EQ(dialogs, 3);
    EXPECT_TRUE(leftInside);
    EXPECT_EQ(livesInside, 2);  // the business object and the application object it keeps
    EXPECT_EQ(COVOleAutomationBase::LiveCount(), 0);
    EXPECT_EQ(OVAppLockCount(), 0);
    // The window was not closed: the program goes on.
    ASSERT_NE(Main(), nullptr);
    EXPECT_TRUE(Main()->isVisible());
}

}  // namespace
}  // namespace client::test
