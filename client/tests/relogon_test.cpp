// Logging on again while the client runs: through command 15380 and the logon dialog, through the
// re-logon message with the frame manager's hand-over, refused by pending changes, cancelled,
// failed, to a second user who may not open the current view, and to a missing local database.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "client/command_registry.h"
#include "client/cti_bars.h"
#include "client/cti_object.h"
#include "client/tests/client_fixture.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/toolbar.h"

namespace client::test {
namespace {

constexpr uint32_t kCmdReconnect = 15380;
constexpr const char* kGuest = "ORVGUEST";
constexpr const char* kGuestPassword = "Tide-Lantern-42";

// An applet that keeps its pending changes: the re-logon must leave everything as it is.
class COVKeepingFrame : public COVFrame {
public:
    int PostChangesToBC(int) override { return 0; }
};

// What a logon dialog showed when it opened.
struct ShownLogon {
    std::string user, password;
};

class Relogon : public ClientTest {
protected:
    // The next logon dialogs get these answers (an empty user: cancelled); what they showed is kept.
    void AnswerDialogs(std::vector<std::pair<std::string, std::string>> answers) {
        m_dialogAnswers = std::move(answers);
        env.modal.answer(ovui::ModalKind::Dialog, "11465", [this](ovui::ModalRequest& r) -> intptr_t {
            auto& dlg = *static_cast<COVLogonDlg*>(r.window);
            shown.push_back({dlg.getDlgItem(OVIDC_LOGON_USER)->text(), dlg.getDlgItem(OVIDC_LOGON_PASSWORD)->text()});
            const size_t n = shown.size() - 1;
            if (n >= m_dialogAnswers.size() || m_dialogAnswers[n].first.empty()) {
                dlg.endDialog(ovui::IDCANCEL);
                return ovui::IDCANCEL;
            }
            dlg.getDlgItem(OVIDC_LOGON_USER)->setText(m_dialogAnswers[n].first);
            dlg.getDlgItem(OVIDC_LOGON_PASSWORD)->setText(m_dialogAnswers[n].second);
            env.click(*dlg.getDlgItem(ovui::IDOK), {4, 4});
            return ovui::IDOK;
        });
    }
    // A second user of the copy, who may open only the Solo view.
    void AddGuest() {
        char hash[crypto_pwhash_STRBYTES];
        ASSERT_GE(sodium_init(), 0);
        ASSERT_EQ(crypto_pwhash_str(hash, kGuestPassword, strlen(kGuestPassword), crypto_pwhash_OPSLIMIT_MIN,
                                    crypto_pwhash_MEMLIMIT_MIN),
                  0);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ov::JoinPath(m_root, "orvane.db").c_str(), &db), SQLITE_OK);
        const std::string sql =
            "INSERT INTO OV_EMPLOYEE (ROW_ID, LOGIN_NAME, FIRST_NAME, LAST_NAME, JOB_TITLE, CONFIG_ID, CURR_POSTN_ID,"
            " PRIMARY_POSTN_ID) VALUES ('0-EMP9', 'ORVGUEST', 'Tove', 'Berglund', 'Clerk', '0-CFG1', '0-POS3', '0-POS3');"
            "INSERT INTO OV_EMPLOYEE_POSITION (ROW_ID, EMPLOYEE_ID, POSITION_ID) VALUES ('0-EXP9', '0-EMP9', '0-POS3');"
            "INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES"
            " ('0-VWC9', '0-EMP9', 'Solo View', 'Y', NULL);"
            "INSERT INTO OV_DB_LOGIN (LOGIN_NAME, PASSWORD_HASH) VALUES ('ORVGUEST', '" +
            std::string(hash) + "');";
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }
    // Started as ORVDEMO with the view open.
    void StartInView(const std::string& view) {
        ASSERT_EQ(StartLoggedOn(), 1) << (errors.empty() ? "" : errors[0]);
        ASSERT_EQ(Mgr()->BuildView(view.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
        ASSERT_EQ(Mgr()->m_strViewName, view);
    }
    void Command(uint32_t id) { Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(id, 0)); }
    int ScreensItems() const { return Main()->menu()->getSubMenu(3)->getMenuItemCount(); }
    // Every text the layer's message log holds.
    std::string LogText() {
        std::ostringstream out;
        for (const auto& e : env.log().entries())
            out << e.className << " " << e.message << " " << e.wParam << " " << e.lParam << "\n";
        return out.str();
    }
    bool Posted(uint32_t message, uintptr_t wParam) {
        for (const auto& e : env.log().entries())
            if (e.kind == ovui::test::Log::Entry::Posted && e.hwnd == Main()->id() && e.message == message &&
                e.wParam == wParam)
                return true;
        return false;
    }

    std::vector<ShownLogon> shown;

private:
    std::vector<std::pair<std::string, std::string>> m_dialogAnswers;
};

TEST_F(Relogon, WhatStopsARelogonChangesNothing) {
    AnswerDialogs({});
    StartInView("Desk One View");
    const int items = ScreensItems();
    COVUdfLoader* model = Mgr()->m_pModel;
    // Pending changes that the active applet keeps: no dialog, the view and menus stay.
    COVKeepingFrame keeping;
    COVFrame* active = Mgr()->m_pActiveFrame;
    Mgr()->m_pActiveFrame = &keeping;
    Command(kCmdReconnect);
    Mgr()->m_pActiveFrame = active;
    EXPECT_TRUE(shown.empty());
    // The dialog cancelled: the old login, view, menus, preferences and session stay.
    Command(kCmdReconnect);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Mgr()->m_pModel, model);
    EXPECT_EQ(model->GetLoginName(), "ORVDEMO");
    EXPECT_EQ(Mgr()->m_strViewName, "Desk One View");
    EXPECT_EQ(ScreensItems(), items);
    EXPECT_TRUE(Mgr()->HasPrefs());
    EXPECT_NE(Mgr()->GetSession(), nullptr);
    EXPECT_TRUE(errors.empty());
}

// The process's telephony object back to off, however the test ends.
struct RelogonTelephonyOff {
    ~RelogonTelephonyOff() {
        OVGetCTIObject().Shutdown();
        OVGetCTIObject().SetEnabled(0);
        OVGetCTIObject().SetSimulation(0);
    }
};

TEST_F(Relogon, ActiveTelephonyAsksFirstAndStartsAgainAfterTheLogin) {
    RelogonTelephonyOff off;
    {
        std::ofstream script(ov::JoinPath(ov::DirName(m_cfg), "CTI.DEF"));
        script << "DN=4100\nRing=1\n";
    }
    AnswerDialogs({{"ORVDEMO", m_secret}});
    ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1);
    COVCTIObject& cti = OVGetCTIObject();
    ASSERT_EQ(cti.IsActive(), 1);
    cti.OnIdle(0);  // rings
    OVCmdUIState answer(11151);
    cti.UpdateCommandUI(11151, answer);
    ASSERT_TRUE(answer.enabled);
    COVUdfLoader* model = Mgr()->m_pModel;
    const std::string title = Main()->menu()->getMenuString(7, ovui::MF_BYPOSITION);
    EXPECT_FALSE(title.empty());
    // No: nothing changes, the call still rings.
    env.prompt.script(ovui::IDNO);
    Command(kCmdReconnect);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].caption, "Telephony");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Mgr()->m_pModel, model);
    cti.UpdateCommandUI(11151, answer);
    EXPECT_TRUE(answer.enabled);
    // Yes: telephony ends, the login runs, and a new device manager starts idle.
    env.prompt.script(ovui::IDYES);
    Command(kCmdReconnect);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(cti.IsActive(), 1);
    OVCmdUIState again(11151);
    cti.UpdateCommandUI(11151, again);
    EXPECT_FALSE(again.enabled);
    // The telephony menu is there again, under its title.
    ovui::Menu& bar = *Main()->menu();
    EXPECT_EQ(bar.getMenuString(7, ovui::MF_BYPOSITION), title);
    ASSERT_TRUE(bar.getSubMenu(7));
    EXPECT_EQ(bar.getSubMenu(7)->getMenuItemID(0), 11150u);
    // The bars again: a new floating bar made, and the docked one (the preference's choice) shown
    // with the new device manager.
    EXPECT_EQ(cti.GetDockedBar(), Main()->m_pCTIBarLink.get());
    ASSERT_NE(cti.GetFloatingBar(), nullptr);
    EXPECT_EQ(cti.GetFloatingBar()->HasWindow(), 1);
    ASSERT_EQ(Mgr()->GetPrefs()->GetCTIEmbedToolbar(), 1);
    EXPECT_EQ(cti.IsBarVisible(), 1);
    EXPECT_NE(static_cast<COVCTIToolBarLink*>(cti.GetDockedBar())->GetDeviceManager(), nullptr);
}

TEST_F(Relogon, TheTelephonyButtonsTakeTheNewDeviceManagersIds) {
    RelogonTelephonyOff off;
    std::ofstream(ov::JoinPath(ov::DirName(m_cfg), "CTI.DEF")) << "DN=4100\n";
    AnswerDialogs({{"ORVDEMO", m_secret}});
    ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1);
    COVToolBarBtn* dial = Main()->m_pCTIBar->GetButton(0);
    ASSERT_EQ(dial->m_strCommand, "Dial");
    // A number the old device manager gave, which the new one does not.
    dial->m_nID = 11300;
    env.prompt.script(ovui::IDYES);
    Command(kCmdReconnect);
    ASSERT_EQ(OVGetCTIObject().IsActive(), 1);
    EXPECT_EQ(Main()->m_pCTIBar->GetButton(0)->m_nID, 11150u);
    // The registry follows: a command the new phone does not number takes an id it does not use
    // (its own run 11150 to 11155), never one of its commands.
    COVCommandEntry* passOn = nullptr;
    ASSERT_EQ(FindCommandByName("Pass On", passOn), 1);
    EXPECT_EQ(passOn->m_nCommandID, 11156u);
    COVCommandEntry* hangUp = nullptr;
    ASSERT_EQ(FindCommandByName("Hang Up", hangUp), 1);
    EXPECT_EQ(hangUp->m_nCommandID, 11152u);
}

TEST_F(Relogon, TheCommandAsksWithEmptyTextsAndTheSameUserGetsTheViewBack) {
    AnswerDialogs({{"orvdemo", m_secret}});
    StartInView("Desk One View");
    env.log().clear();
    Command(kCmdReconnect);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].user, "");
    EXPECT_EQ(shown[0].password, "");
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(Mgr()->m_pModel->GetLoginName(), "ORVDEMO");
    EXPECT_EQ(Mgr()->m_strViewName, "Desk One View");
    EXPECT_GT(ScreensItems(), 0);
    EXPECT_TRUE(Posted(COVMainWindow::kMsgPimSync, 1));
    // The password went to the login and is kept nowhere.
    EXPECT_EQ(OVGetLogonState().password, "");
    EXPECT_EQ(config->m_password, "");
    EXPECT_EQ(LogText().find(m_secret), std::string::npos);
}

TEST_F(Relogon, ASecondUserWithoutAccessToTheViewGetsNoViewBack) {
    AddGuest();
    AnswerDialogs({{kGuest, kGuestPassword}});
    StartInView("Desk One View");
    Command(kCmdReconnect);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(Mgr()->m_pModel->GetLoginName(), kGuest);
    EXPECT_EQ(Mgr()->m_strViewName, "");
    EXPECT_TRUE(Mgr()->m_pModel->IsViewAccessible("Solo View"));
    EXPECT_FALSE(Mgr()->m_pModel->IsViewAccessible("Desk One View"));
}

TEST_F(Relogon, TheMessageTakesTheHandOverOnceAndAnUnknownSourceAsksAsTheCommandDoes) {
    AnswerDialogs({});
    StartInView("Desk One View");
    // A known data source: the hand-over's user and password, no dialog.
    Mgr()->m_strReconnectSource = config->m_dataSourceName;
    Mgr()->m_strReconnectUser = "ORVDEMO";
    Mgr()->SetReconnectPassword(m_secret);
    env.log().clear();
    EXPECT_EQ(Main()->sendMessage(COVFrameMgr::kMsgReconnect), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(Mgr()->m_pModel->GetLoginName(), "ORVDEMO");
    EXPECT_EQ(Mgr()->TakeReconnectPassword(), "");
    EXPECT_EQ(Mgr()->m_strReconnectSource, "");
    EXPECT_EQ(OVGetLogonState().password, "");
    EXPECT_EQ(OVGetLogonState().relogonInProgress, 0);
    EXPECT_EQ(LogText().find(m_secret), std::string::npos);
    // An unknown one: the dialog, cancelled here, and the login stays.
    Mgr()->m_strReconnectSource = "No Such Source";
    Mgr()->m_strReconnectUser = "ORVDEMO";
    EXPECT_EQ(Main()->sendMessage(COVFrameMgr::kMsgReconnect), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].user, "");
    EXPECT_EQ(Mgr()->m_pModel->GetLoginName(), "ORVDEMO");
}

TEST_F(Relogon, AFailedLoginReloadsThePreferencesAndTheSessionAndLeavesTheMenusEmpty) {
    // A wrong password, asked again (21570) and then cancelled.
    AnswerDialogs({{"ORVDEMO", "Wrong-Guess-7"}});
    AnswerBoxes(1);
    StartInView("Desk One View");
    Command(kCmdReconnect);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(21570, {}, 8)}));
    EXPECT_TRUE(errors.empty()) << errors[0];  // a cancelled retry is not an error to show
    EXPECT_TRUE(Mgr()->HasPrefs());
    EXPECT_NE(Mgr()->GetSession(), nullptr);
    EXPECT_EQ(ScreensItems(), 0);
    EXPECT_EQ(Mgr()->m_strViewName, "");
    EXPECT_EQ(OVGetLogonState().password, "");
}

// A model whose second login reports a missing local database.
class MissingLocalModel : public COVUdfLoader {
public:
    using COVUdfLoader::COVUdfLoader;
    uint16_t Login(LogonCallback callback, OVSqlTextCallback trace) override {
        if (uint16_t status = COVUdfLoader::Login(std::move(callback), trace)) return status;
        if (++m_logins < 2) return 0;
        SetErrorMsg(27533, "orvane.db");
        return 27533;
    }

private:
    int m_logins = 0;
};

class MissingLocalWindow : public COVMainWindow {
public:
    using COVMainWindow::COVMainWindow;

protected:
    COVUdfLoader* NewModel() override { return new MissingLocalModel(GetFrameMgr()); }
};

class MissingLocalApp : public COVVelmorApp {
public:
    using COVVelmorApp::COVVelmorApp;

protected:
    COVMainWindow* NewMainWindow() override { return new MissingLocalWindow(this); }
};

class RelogonToLocal : public Relogon {
protected:
    std::unique_ptr<COVVelmorApp> MakeApp(const CStringArray& tokens) override {
        return std::make_unique<MissingLocalApp>(config.get(), tokens, m_program);
    }
};

TEST_F(RelogonToLocal, AMissingLocalDatabaseAnsweredYesKeepsTheOldSchemaVersionAndAsksForItsSetUp) {
    AnswerDialogs({{"ORVDEMO", m_secret}});
    StartInView("Desk One View");
    env.prompt.script(ovui::IDYES);
    env.log().clear();
    Command(kCmdReconnect);
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(Main()->m_bLocalDbInitPending, 1);
    std::string version, dock, vod;
    EXPECT_EQ(Mgr()->m_pModel->InitSchemaVersion(version, dock, vod), 0);
    EXPECT_EQ(version, "0.0.0");
    EXPECT_TRUE(Posted(COVMainWindow::kMsgDockConnect, 0));
    EXPECT_TRUE(Posted(COVMainWindow::kMsgPimSync, 1));
    // No accessible views were built, so the view does not come back.
    EXPECT_EQ(Mgr()->m_strViewName, "");
}

}  // namespace
}  // namespace client::test
