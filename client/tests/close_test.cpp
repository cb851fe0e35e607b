// Closing the main window on a sample copy: what keeps the client open (an open mail message, a
// script refusing the pre-close event, changes that cannot be posted, a paused guided script
// resumed), what is shown and passed over (a failing pre-close event, files that cannot be written), what the close
// writes (pending changes, the session and the preferences the next start reads) and a close
// after a start that failed before the model; the synchronisation connect string without its
// password.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/command_registry.h"
#include "client/tests/client_fixture.h"
#include "extlang/el_callscript.h"
#include "extlang/el_mech_inst.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/tests/sample_fixture.h"
#include "outside/mapi/tests/mail_scratch.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/exchange/s_mail.h"

namespace client::test {
namespace {

// A guided script of the component's interface in a given play state, recording what it is asked.
class TestScript : public COVELSScriptIface {
public:
    explicit TestScript(int state) : m_state(state) {}
    int GetObjectName(std::string& name) override { return GetScriptName(name) == 0; }
    uint16_t GetPlayState(int& state) override {
        state = m_state;
        return 0;
    }
    uint16_t GetScriptName(std::string& name) override {
        name = "Renewal Call";
        return 0;
    }
    uint16_t Cancel() override {
        ++cancels;
        return 0;
    }
    int cancels = 0;

private:
    int m_state;
};

class Close : public ClientTest {
protected:
    std::string Db() const { return ov::JoinPath(m_root, "orvane.db"); }
    // The sample's first account shown in the Account view, its applet active.
    COVFrame* AccountApplet() {
        env.pump();
        EXPECT_EQ(Mgr()->BuildView("Account List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
        env.pump();
        COVFrame* applet = Mgr()->GetActiveFrame();
        EXPECT_NE(applet, nullptr);
        return applet;
    }
    // The application script held by the Basic test engine.
    void ApplicationScript(const std::string& script) {
        config->m_bEnableBasic = 1;
        config->m_basicDLL = "basicmech.dll";
        COVUdfLoader* model = Mgr()->m_pModel;
        ASSERT_EQ(model->InitELBasic(), 0);
        COVELMechInst* peer = model->GetELImpl()->GetMechInst(ELMechBasic);
        ASSERT_NE(peer, nullptr);
        m_script = script;
        peer->SetCompiledData(reinterpret_cast<unsigned char*>(m_script.data()), int(m_script.size()));
    }
    bool Closed() const { return Main() == nullptr; }
    void CloseWindow() { Main()->sendMessage(ovui::WM_CLOSE, 0, 0); }
    // The user's files the close writes, by extension.
    std::vector<std::string> UserFiles(const std::string& extension) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_root))
            if (e.path().extension() == extension) out.push_back(e.path().string());
        return out;
    }

    std::string m_script;
};

TEST_F(Close, TheApplicationsPreCloseEventDecidesUnlessItFails) {
    struct Case {
        const char* what;
        const char* script;
        bool closed;
        size_t errors;
    };
    const Case cases[] = {
        {"a script refusing keeps the window", "on Application_PreClose cancel", false, 0},
        {"a script allowing closes", "on Application_PreClose continue", true, 0},
        {"a failing event is shown and the close goes on", "on Application_PreClose error", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        ASSERT_EQ(StartLoggedOn(), 1);
        ApplicationScript(c.script);
        CloseWindow();
        EXPECT_EQ(Closed(), c.closed);
        EXPECT_EQ(errors.size(), c.errors);
        if (!Closed()) ApplicationScript("");
        Stop();
    }
}

TEST_F(Close, ChangesThatCannotBePostedAskWhetherToLoseThem) {
    const std::vector<std::string> before = omtest::SqlRows(Db(), "SELECT NAME FROM OV_ACCOUNT ORDER BY ROW_ID");
    ASSERT_EQ(StartLoggedOn(), 1);
    COVFrame* applet = AccountApplet();
    ASSERT_NE(applet, nullptr);
    // The name is required: the record cannot be written without it.
    ASSERT_EQ(applet->GetBusComp()->SetFieldValue("Name", "", 0, 0), 0);
    for (int answer : {ovui::IDNO, ovui::IDYES}) {
        SCOPED_TRACE(answer);
        env.prompt.script(answer);
        const size_t boxes = env.prompt.boxes.size(), shown = errors.size();
        CloseWindow();
        ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
        EXPECT_EQ(env.prompt.boxes.back().text, OVFormatMessage(22595, {}, 8));
        EXPECT_TRUE(env.prompt.boxes.back().type & ovui::MB_ICONSTOP);
        EXPECT_EQ(errors.size(), shown + 1);  // the write's own error first
        EXPECT_EQ(Closed(), answer == ovui::IDYES);
    }
    Stop();
    EXPECT_EQ(omtest::SqlRows(Db(), "SELECT NAME FROM OV_ACCOUNT ORDER BY ROW_ID"), before);
}

TEST_F(Close, AnOpenMailMessageAsksWhetherToCloseIt) {
    ovmapi::testing::MailScratch scratch;
    ASSERT_EQ(StartLoggedOn(), 1);
    auto* mail = new COVSMail(0, "");
    ASSERT_EQ(mail->IsValid(), 1);
    ASSERT_EQ(mail->SendMail(new CStringArray, new CStringArray, nullptr), 1);
    ASSERT_NE(COVMessageSite::GetLastMsgSite(), nullptr);
    for (int answer : {ovui::IDNO, ovui::IDYES}) {
        SCOPED_TRACE(answer);
        env.prompt.script(answer);
        const size_t boxes = env.prompt.boxes.size();
        CloseWindow();
        ASSERT_EQ(env.prompt.boxes.size(), boxes + 1);
        EXPECT_EQ(env.prompt.boxes.back().text, OVFormatMessage(20724, {}, 8));
        EXPECT_EQ(env.prompt.boxes.back().type, unsigned(ovui::MB_YESNO | ovui::MB_ICONQUESTION));
        EXPECT_EQ(Closed(), answer == ovui::IDYES);
        // Yes closes the message window, and with it the site and its sender.
        EXPECT_EQ(COVMessageSite::GetLastMsgSite() == nullptr, answer == ovui::IDYES);
    }
    Stop();
}

TEST_F(Close, AValueTypedInTheFormIsWrittenByTheClose) {
    ASSERT_EQ(StartLoggedOn(), 1);
    ASSERT_NE(AccountApplet(), nullptr);
    COVFrame* form = Mgr()->GetFrame("Account Form Applet");
    ASSERT_NE(form, nullptr);
    std::string id;
    form->GetBusComp()->FieldValue("Id", id);
    ASSERT_FALSE(id.empty());
    const std::string row = "SELECT LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID = '" + id + "'";
    const std::vector<std::string> others = omtest::SqlRows(
        Db(), "SELECT ROW_ID, LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID <> '" + id + "' ORDER BY ROW_ID");
    const std::string before = omtest::SqlRows(Db(), row).at(0);
    auto* location = dynamic_cast<COVUIField*>(form->GetFieldItemWnd("Location"));
    ASSERT_NE(location, nullptr);
    env.click(*location->GetSubEdit(), {4, 4});
    location->SelectField();
    env.type("Porto");
    std::string stored;
    form->GetBusComp()->FieldValue("Location", stored);
    ASSERT_NE(stored, "Porto");  // typed, not yet posted
    CloseWindow();
    EXPECT_TRUE(Closed());
    const std::string after = omtest::SqlRows(Db(), row).at(0);
    EXPECT_EQ(after.substr(0, after.find('|')), "Porto");
    EXPECT_EQ(std::stoi(after.substr(after.find('|') + 1)), std::stoi(before.substr(before.find('|') + 1)) + 1);
    EXPECT_EQ(omtest::SqlRows(Db(), "SELECT ROW_ID, LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT WHERE ROW_ID <> '" + id +
                                        "' ORDER BY ROW_ID"),
              others);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Close, APausedScriptAsksWhetherToResumeIt) {
    struct Case {
        const char* what;
        int state;
        int answer;  // of the paused-script dialog; 0: not shown
        bool closed;
        int cancels;
    };
    const Case cases[] = {
        {"OK resumes and keeps the window", COVELSScriptIface::kPlayPaused, ovui::IDOK, false, 0},
        {"another answer cancels the script and closes", COVELSScriptIface::kPlayPaused, ovui::IDCANCEL, true, 1},
        {"a running script is not asked about", 1, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(StartLoggedOn(), 1);
        TestScript script(c.state);
        Mgr()->m_pModel->SetActiveQuorix(&script);
        std::string text;
        env.modal.answer(ovui::ModalKind::Dialog, "15074", [&](ovui::ModalRequest& r) -> intptr_t {
            auto& dialog = *static_cast<ovui::Dialog*>(r.window);
            text = dialog.getDlgItem(15935)->text();
            dialog.endDialog(c.answer);
            return c.answer;
        });
        const int asked = Requests("15074");
        CloseWindow();
        EXPECT_EQ(Requests("15074") - asked, c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(text, OVFormatMessage(21876, {"Renewal Call"}, 8));
        }
        EXPECT_EQ(Closed(), c.closed);
        EXPECT_EQ(script.cancels, c.cancels);
        if (!Closed()) Mgr()->m_pModel->SetActiveQuorix(nullptr);
        Stop();
    }
}

TEST_F(Close, TheSessionAndThePreferencesAreWrittenAndTheNextStartReadsThem) {
    ASSERT_EQ(StartLoggedOn(), 1);
    Mgr()->GetPrefs()->SetFrameGuttersColor(0x00336699);
    CloseWindow();
    ASSERT_TRUE(Closed());
    Stop();
    EXPECT_EQ(UserFiles(".osf").size(), 1u);
    EXPECT_EQ(UserFiles(".pre").size(), 1u);
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Mgr()->GetPrefs()->GetFrameGuttersColor(1), 0x00336699u);
    EXPECT_NE(Mgr()->GetSession(), nullptr);
}

TEST_F(Close, FilesThatCannotBeWrittenAreShownAndTheCloseGoesOn) {
    // A first close writes the files; folders in their place make the next writes fail.
    ASSERT_EQ(StartLoggedOn(), 1);
    Mgr()->GetPrefs()->SetFrameGuttersColor(0x00112233);
    Stop();
    std::vector<std::string> files = UserFiles(".osf");
    const std::vector<std::string> prefs = UserFiles(".pre");
    files.insert(files.end(), prefs.begin(), prefs.end());
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files) {
        std::filesystem::remove(file);
        std::filesystem::create_directories(ov::JoinPath(file, "held"));
    }
    ASSERT_EQ(StartLoggedOn(), 1);
    Mgr()->GetPrefs()->SetFrameGuttersColor(0x00445566);
    errors.clear();
    CloseWindow();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(errors, (std::vector<std::string>{OVFormatMessage(61720, {}, 8), OVFormatMessage(61721, {}, 8)}));
}

TEST_F(Close, AStartThatFailedBeforeTheModelClosesWithoutEvents) {
    // A refused password, then the logon dialog cancelled: the model is gone when the window closes.
    AnswerLogons({{"ORVDEMO", "not-the-password"}});
    env.prompt.script(ovui::IDOK);  // 21570, enter them again
    env.log().clear();
    EXPECT_EQ(Start({"/C", m_cfg}), 0);
    EXPECT_EQ(logons.size(), 2u);
    // The window was closed and is gone; nothing else was asked or shown.
    EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Sent, ovui::WM_CLOSE), 1);
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(Mgr(), nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{OVFormatMessage(21570, {}, 8)});
    EXPECT_EQ(Requests("15074"), 0);
}

TEST_F(Close, TheWindowsEndLeavesNoFrameManagerOrCommands) {
    ASSERT_EQ(StartLoggedOn(), 1);
    COVCommandEntry* entry = nullptr;
    ASSERT_TRUE(FindCommandById(19000, entry));
    CloseWindow();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Mgr(), nullptr);
    EXPECT_FALSE(FindCommandById(19000, entry));
}

TEST(ConnStringWithoutPassword, PasswordPartsAreLeftOut) {
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"UID=ANNA;PWD=secret;DBF=remote.db", "UID=ANNA;DBF=remote.db"},
        {"uid=anna;pwd=secret", "uid=anna"},                   // any case
        {"Password=secret;Server=hub", "Server=hub"},
        {"UID=ANNA; password = secret ;DBF=x", "UID=ANNA;DBF=x"},  // blanks around the key
        {"PWD=only", ""},
        {"UID=ANNA;PWDHINT=cat", "UID=ANNA;PWDHINT=cat"},      // only the whole key
        {"", ""},
        // A value in braces or quotes is one value, whatever it holds.
        {"UID=ANNA;PWD={se;cret};DBF=x", "UID=ANNA;DBF=x"},
        {"PASSWORD={x}};UID=B};UID=C", "UID=C"},                // "}}" is a brace in the value
        {"UID=ANNA;PWD=\"p;w\"\"d;\";DBF=x", "UID=ANNA;DBF=x"},  // '""' is a quote in it
        {"UID=ANNA;PWD={open;DBF=x", "UID=ANNA"},              // never closed: all of it
        {"UID={A;NNA};PWD=s;DBF={x;y}", "UID={A;NNA};DBF={x;y}"},  // other braced values kept
        // A ";" written into the password unbraced: what follows up to the next key goes too.
        {"Pwd=a;b", ""},
        {"UID=ANNA;Pwd=a;b;DBF=x", "UID=ANNA;DBF=x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(OVConnStringWithoutPassword(c.given), c.kept);
    }
    // A long string keeps all of its other parts.
    const std::string server(300, 'h');
    EXPECT_EQ(OVConnStringWithoutPassword("UID=ANNA;PWD={a;b};Server=" + server + ";PWD=c"),
              "UID=ANNA;Server=" + server);
}

TEST_F(Close, TheSynchronisationConnectStringIsKeptWithoutItsPassword) {
    ASSERT_EQ(StartLoggedOn(), 1);
    const std::string source = config->m_dataSourceName;
    const auto stored = [&] {
        std::string error;
        auto profile = ov::Profile::Open(m_cfg, error);
        return profile ? profile->Get(source, "DockConnString", "(none)") : error;
    };
    ASSERT_EQ(Main()->SaveDockConnString(source, "UID=ANNA;PWD=Secret1;DBF=hub.db"), 1);
    EXPECT_EQ(stored(), "UID=ANNA;DBF=hub.db");
    // Unchanged once the password is left out: the file is not written again.
    const auto written = std::filesystem::last_write_time(m_cfg);
    std::filesystem::last_write_time(m_cfg, written - std::chrono::hours(1));
    ASSERT_EQ(Main()->SaveDockConnString(source, "UID=ANNA;Password=Other2;DBF=hub.db"), 1);
    EXPECT_EQ(std::filesystem::last_write_time(m_cfg), written - std::chrono::hours(1));
    // An unknown data source writes nothing.
    EXPECT_EQ(Main()->SaveDockConnString("No Such Source", "UID=B"), 0);
    EXPECT_EQ(stored(), "UID=ANNA;DBF=hub.db");
    std::string error;
    const std::string text = ov::ReadFileBytes(m_cfg, error).value_or("");
    EXPECT_FALSE(text.empty()) << error;
    EXPECT_EQ(text.find("Secret1"), std::string::npos);
    EXPECT_EQ(text.find("Other2"), std::string::npos);
}

}  // namespace
}  // namespace client::test
