// The main window on the sample with the client fixture: its toolbars in the repository's order
// with their ids, the telephony bar left out, a saved layout, the navigation bars by style, the
// status bar, the idle timer and the posted start of synchronisation; the login's results through
// a model that answers them; a repository without commands; and its picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/command_registry.h"
#include "client/tests/client_fixture.h"
#include "platform/ui/dialog_bar.h"
#include "platform/ui/message_box.h"
#include "client/status_bar.h"
#include "platform/ui/status_bar.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/shell/toolbar_combo.h"

namespace client::test {
namespace {

class MainWindow : public ClientTest {
protected:
    static std::vector<std::string> Items(const COVToolBar& bar) {
        std::vector<std::string> items;
        for (int i = 0; i < bar.GetButtonCount(); ++i) {
            const COVToolBarBtn* b = bar.GetButton(i);
            items.push_back(b->IsSeparator() ? "|" : b->m_strCommand + "=" + std::to_string(b->m_nID));
        }
        return items;
    }
};

TEST_F(MainWindow, TheToolbarsTakeTheirIdsInTheRepositorysOrderAndTelephonyMakesNone) {
    ASSERT_EQ(StartLoggedOn(), 1);
    std::vector<std::string> bars;
    for (COVToolBar* bar : Main()->m_toolbars)
        bars.push_back(bar->GetName() + "=" + std::to_string(bar->controlId()) + " " + bar->GetDisplayName());
    // The application's order: Alpha, Main, History, cti, Beta, Gamma.
    EXPECT_EQ(bars, (std::vector<std::string>{"Alpha=59406 Alpha Tools", "Main=59392 Main", "History=59404 History",
                                              "Beta=59407 Beta Tools", "Gamma=59408 Gamma Tools"}));
    EXPECT_EQ(Main()->m_pMainToolbar->controlId(), 59392u);
    EXPECT_EQ(Main()->m_pHistoryBar->controlId(), 59404u);
    EXPECT_EQ(Main()->m_pCTIBar, nullptr);
    EXPECT_EQ(Main()->childFromControlId(COVMainWindow::kCTIBarId), nullptr);
    // The buttons by the registry: an unknown command is left out, a separator stays.
    const COVToolBar& alpha = *Main()->m_toolbars[0];
    EXPECT_EQ(Items(alpha), (std::vector<std::string>{"Copy=57634", "|", "Greet One=19000"}));
    EXPECT_EQ(alpha.GetButton(0)->m_strToolTip, "Copy");
    EXPECT_NE(alpha.GetButton(0)->m_pImage, nullptr);
    EXPECT_EQ(Items(*Main()->m_pHistoryBar), (std::vector<std::string>{"Back=15388", "History List=15410"}));
    EXPECT_EQ(Main()->m_pHistoryBar->GetButton(1)->m_strCaption, OVFormatMessage(22690, {}, 8));
    EXPECT_TRUE(alpha.isVisible());
}

TEST_F(MainWindow, ASavedLayoutReplacesTheDefinitionsButtons) {
    SavePreferences([](COVPrfVelmor& prefs) {
        COVPrfToolbar layout;
        layout.m_strName = "Alpha";
        layout.m_bShown = 1;
        layout.m_commands = {"Copy", "---", "Not A Command"};
        prefs.AddToolbar(&layout);
        COVPrfToolbar hidden;
        hidden.m_strName = "Beta";
        hidden.m_bShown = 0;
        hidden.m_commands = {"Greet Two"};
        prefs.AddToolbar(&hidden);
    });
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Items(*Main()->m_toolbars[0]), (std::vector<std::string>{"Copy=57634", "|"}));
    EXPECT_TRUE(Main()->m_toolbars[0]->isVisible());
    EXPECT_FALSE(Main()->m_toolbars[3]->isVisible());  // Beta, saved as not shown
    EXPECT_TRUE(Main()->m_toolbars[4]->isVisible());   // Gamma, without a saved layout: shown
}

TEST_F(MainWindow, TheNavigationStyleDecidesTheBarsAndTheStatusBarFollowsItsPreference) {
    struct Case {
        int style;
        int showStatus;
        bool screenBar, viewBar;
    };
    const Case cases[] = {{0, 1, false, false}, {1, 1, true, false}, {2, 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SavePreferences([&c](COVPrfVelmor& prefs) {
            prefs.SetNavStyle(c.style);
            prefs.SetShowStatusBar(c.showStatus);
        });
        ASSERT_EQ(StartLoggedOn(), 1);
        EXPECT_EQ(Main()->m_pScreenBar != nullptr, c.screenBar);
        EXPECT_EQ(Main()->m_pViewBar != nullptr, c.viewBar);
        EXPECT_EQ(Main()->childFromControlId(COVMainWindow::kScreenBarId) != nullptr, c.screenBar);
        EXPECT_EQ(Main()->childFromControlId(COVMainWindow::kViewBarId) != nullptr, c.viewBar);
        if (c.viewBar) {
            EXPECT_EQ(Main()->m_pViewBar->dockSide(), ovui::DockSide::Left);
        }
        ASSERT_NE(Main()->m_pStatusBar, nullptr);
        EXPECT_EQ(Main()->m_pStatusBar->controlId(), COVMainWindow::kStatusBarId);
        EXPECT_EQ(Main()->m_pStatusBar->isVisible(), c.showStatus != 0);
        std::vector<uint32_t> panes;
        for (int i = 0; i < Main()->m_pStatusBar->paneCount(); ++i) {
            uint32_t id = 0, style = 0;
            int width = 0;
            Main()->m_pStatusBar->getPaneInfo(i, id, style, width);
            panes.push_back(id);
        }
        EXPECT_EQ(panes, COVMainWindow::StatusPanes());
        EXPECT_EQ(Stop(), 0);
    }
}

TEST_F(MainWindow, CreationStartsTheIdleTimerAndPostsTheSynchronisationStartAndTheFinish) {
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(Mgr()->GetTimerInterval(Main()), COVMainWindow::kIdleTimerPeriod);
    std::vector<std::string> posted;
    for (const auto& e : env.log().entries())
        if (e.kind == ovui::test::Log::Entry::Posted && e.hwnd == Main()->id())
            posted.push_back(std::to_string(e.message) + "/" + std::to_string(e.wParam));
    const std::string finish = std::to_string(ovui::WM_COMMAND) + "/" + std::to_string(COVMainWindow::kCmdFinishInit);
    EXPECT_EQ(posted, (std::vector<std::string>{"1124/1", finish}));
    EXPECT_EQ(Main()->text(), "Orvane Sales - Sample Database");
}

// A model that logs on to the sample and then answers the login with a status of the test's.
class AnsweringModel : public COVUdfLoader {
public:
    AnsweringModel(COVFrameMgr* mgr, uint16_t answer, std::string parameter, bool logOn)
        : COVUdfLoader(mgr), m_answer(answer), m_parameter(std::move(parameter)), m_logOn(logOn) {}
    uint16_t Login(LogonCallback callback, OVSqlTextCallback trace) override {
        if (m_logOn)
            if (uint16_t status = COVUdfLoader::Login(std::move(callback), trace)) return status;
        if (m_answer) SetErrorMsg(m_answer, m_parameter.c_str());
        return m_answer;
    }

private:
    uint16_t m_answer;
    std::string m_parameter;
    bool m_logOn;
};

class AnsweringWindow : public COVMainWindow {
public:
    AnsweringWindow(COVVelmorApp* app, uint16_t answer, bool logOn)
        : COVMainWindow(app), m_answer(answer), m_logOn(logOn) {}

protected:
    COVUdfLoader* NewModel() override { return new AnsweringModel(GetFrameMgr(), m_answer, "orvane.db", m_logOn); }

private:
    uint16_t m_answer;
    bool m_logOn;
};

class AnsweringApp : public COVVelmorApp {
public:
    AnsweringApp(COVProductConfig* config, CStringArray tokens, std::string folder, uint16_t answer, bool logOn)
        : COVVelmorApp(config, std::move(tokens), std::move(folder)), m_answer(answer), m_logOn(logOn) {}

protected:
    COVMainWindow* NewMainWindow() override { return new AnsweringWindow(this, m_answer, m_logOn); }

private:
    uint16_t m_answer;
    bool m_logOn;
};

class LoginResults : public ClientTest {
protected:
    std::unique_ptr<COVVelmorApp> MakeApp(const CStringArray& tokens) override {
        return std::make_unique<AnsweringApp>(config.get(), tokens, m_program, m_answer, m_logOn);
    }
    uint16_t m_answer = 0;
    bool m_logOn = true;
};

TEST_F(LoginResults, ThePromptsAnswersDecideWhetherTheSessionGoesOn) {
    const int Y = ovui::IDYES, N = ovui::IDNO;
    struct Case {
        uint16_t status;
        int answer;  // 0: no prompt
        int created;
        int localDb;
        int deferred;
        std::vector<uint16_t> toldAfter;  // messages in boxes after the prompt
        int errorShown;
    };
    const Case cases[] = {
        {27533, Y, 1, 1, 0, {}, 0},
        {27533, N, 0, 0, 0, {}, 0},
        {27603, Y, 1, 0, 1, {27607}, 0},
        {27603, N, 0, 0, 0, {}, 0},
        {27602, N, 1, 0, 1, {27607}, 0},
        // The kits are chosen, never started: with none to choose (the sample needs no upgrade)
        // the check answers 0, which stands for a wizard that took over, and the client ends.
        {27602, Y, 0, 0, 0, {}, 0},
        {27609, 0, 1, 0, 0, {}, 0},
        {27166, 0, 0, 0, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.answer == Y ? " yes" : c.answer == N ? " no" : ""));
        env.prompt.boxes.clear();
        errors.clear();
        m_answer = c.status;
        if (c.answer) env.prompt.script(c.answer);
        for (size_t i = 0; i < c.toldAfter.size(); ++i) env.prompt.script(ovui::IDOK);
        env.log().clear();
        ASSERT_EQ(StartLoggedOn(), c.created);
        std::vector<std::string> expected;
        if (c.answer) expected.push_back(c.status == 27533 ? OVFormatMessage(27533, {"orvane.db"}, 8)
                                                           : OVFormatMessage(c.status, {"orvane.db"}, 8));
        for (uint16_t told : c.toldAfter) expected.push_back(OVFormatMessage(told, {}, 8));
        EXPECT_EQ(Boxes(), expected);
        EXPECT_EQ(int(errors.size()), c.errorShown);
        if (c.created) {
            EXPECT_EQ(Main()->m_bLocalDbInitPending, c.localDb);
            EXPECT_EQ(Mgr()->m_pModel->IsUpgradeDeferred(), c.deferred);
            EXPECT_EQ(env.log().count(ovui::test::Log::Entry::Posted, COVMainWindow::kMsgDockConnect), c.localDb);
            if (c.localDb) {
                std::string db, dock, vod;
                EXPECT_EQ(Mgr()->m_pModel->InitSchemaVersion(db, dock, vod), 0);
                EXPECT_EQ(db, "0.0.0");
            }
        } else {
            EXPECT_EQ(Main(), nullptr);
        }
        EXPECT_EQ(Stop(), c.created ? 0 : 1);
    }
}

TEST_F(LoginResults, ARepositoryWithoutCommandsCannotMakeTheBars) {
    std::filesystem::copy_file(ov::test::BuildDir() + "/client/fixtures/empty.rep", ov::JoinPath(m_root, "OBJECTS/orvane.rep"),
                               std::filesystem::copy_options::overwrite_existing);
    m_logOn = false;
    AnswerLogons({});
    EXPECT_EQ(StartLoggedOn(), 0);
    // The connection identity's schema version cannot be read from such a repository either: that
    // is shown first, once.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], OVFormatMessage(26973, {"Business Object", "System"}, 8));
    EXPECT_EQ(errors[1], OVFormatMessage(21546, {}, 8));
    EXPECT_EQ(Main(), nullptr);
}

TEST_F(MainWindow, ThePictureShowsTheBarsWithTheButtonsPictures) {
    ASSERT_EQ(StartLoggedOn({"/R", "1024x700"}), 1);
    env.idle();
    env.pump();
    const ovui::test::Picture picture = ovui::test::Env::render(*Main());
    std::string error;
    ASSERT_TRUE(picture.savePng(ov::test::PicturesDir() + "/client-main-window.png", error)) << error;
    const ovui::Bitmap back = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/client-main-window.png");
    ASSERT_EQ(back.size(), picture.size());
    const ovui::Point origin{Main()->windowRect().left, Main()->windowRect().top};
    // Each button's picture at the centre of its rectangle, in the window's picture: an enabled
    // button shows its black-and-white copy (a saturated colour is black), a disabled one its grey
    // copy (the shadow colour).
    struct Case {
        COVToolBar* bar;
        int button;
        int enabled;
    };
    const Case cases[] = {
        {Main()->m_toolbars[0], 0, 0},  // Copy: no applet to copy from
        {Main()->m_toolbars[0], 2, 1},  // Greet One: a repository method
        {Main()->m_pHistoryBar, 0, 0},  // Back: nothing to go back to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar->GetName() + " " + std::to_string(c.button));
        const COVToolBarBtn* b = c.bar->GetButton(c.button);
        EXPECT_EQ(b->m_bEnabled, c.enabled);
        const ovui::Rect& r = b->m_rect;
        const ovui::Point centre = c.bar->clientToScreen(ovui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        const ovui::Color seen = back.pixel(centre.x - origin.x, centre.y - origin.y);
        const ovui::Color want = c.enabled ? ovui::Color::rgb(0, 0, 0) : ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
        EXPECT_EQ(seen, want) << int(seen.red()) << "," << int(seen.green()) << "," << int(seen.blue());
    }
}

}  // namespace
}  // namespace client::test
