// Telephony over the simulated phone: the load's failures as a table, the accelerators, and a
// start with /CTISIM where a scripted call rings, is answered from its command and pops the find.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/command_registry.h"
#include "client/cti_bars.h"
#include "client/cti_object.h"
#include "client/tests/client_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "uiframe/dialogs/find_dlg.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/shell/toolbar_builder.h"

namespace client::test {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// A phone that rings at the second idle step, with a screen pop for a contact.
constexpr const char* kScript =
    "# the simulated phone\n"
    "DN=4100\nDN=4101\nRing=2\nCaller=5550142\nFind=Contact\nPreset=Last Name:Orlov\nPreset=First Name:Vera\n";

// The process's one object back to its start-up state.
void ResetTelephony() {
    COVCTIObject& cti = OVGetCTIObject();
    cti.Shutdown();
    cti.SetEnabled(0);
    cti.SetSimulation(0);
    cti.SetReadFile(1);
    cti.m_libraryFolder.clear();
}

class TelephonyObject : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        WriteFile(ov::JoinPath(m_dir, "CTI.DEF"), kScript);
        WriteFile(ov::JoinPath(m_dir, "CTI.SES"), "ScreenPop=1\n");
        WriteFile(ov::JoinPath(m_dir, "ORVANE.CFG"), "[CTI]\nEnable=TRUE\n");
        m_config.m_cfgFileName = ov::JoinPath(m_dir, "ORVANE.CFG");
    }
    std::string m_dir;
    COVProductConfig m_config;
};

// Bars that keep what the telephony object did to them.
struct SeenBar {
    CTIDeviceManager* manager = nullptr;
    CTIBlinkState blink;
    int showTips = -1;
};
class FakeDockedBar : public COVCTIBarIface {
public:
    explicit FakeDockedBar(SeenBar& seen) : m_seen(seen) {}
    void SetDeviceManager(CTIDeviceManager* manager) override { m_seen.manager = manager; }
    void SetBlinking(int on, int seconds) override { m_seen.blink.on = on, m_seen.blink.seconds = seconds; }
    void SetBlinkButtonID(uint32_t id) override { m_seen.blink.button = id; }
    void GetBtnInfo(CCTIBtnInfoArray& buttons) const override { buttons.clear(); }
    void RefreshToolTips() override {}
    void SetShowToolTips(int show) override { m_seen.showTips = show; }
    ovui::ControlBar* GetControlBar() override { return nullptr; }

private:
    SeenBar& m_seen;
};
class FakeFloatBar : public COVCTIFloatBarIface {
public:
    FakeFloatBar(SeenBar& seen, int hasWindow, std::string* restored = nullptr)
        : m_seen(seen), m_hasWindow(hasWindow), m_restored(restored) {}
    int Create(const CCTIBtnInfoArray&, ovui::Window*, int) override { return 1; }
    int HasWindow() const override { return m_hasWindow; }
    void SetDeviceManager(CTIDeviceManager* manager) override { m_seen.manager = manager; }
    void SetBlinking(int on, int seconds) override { m_seen.blink.on = on, m_seen.blink.seconds = seconds; }
    void SetBlinkButtonID(uint32_t id) override { m_seen.blink.button = id; }
    void SetShowToolTips(int show) override { m_seen.showTips = show; }
    std::string GetStateData() const override { return "40,60"; }
    void SetStateData(const std::string& state) override {
        if (m_restored) *m_restored = state;
    }
    void Show(int show) override { m_shown = show; }
    int IsVisible() const override { return m_shown; }

private:
    SeenBar& m_seen;
    int m_hasWindow;
    std::string* m_restored;
    int m_shown = 0;
};

// A load that fails once the device manager exists takes it from the bars again; before, there
// is nothing to take.
TEST_F(TelephonyObject, LoadFailuresLeaveItInactive) {
    struct Case {
        const char* what;
        bool emptyLibraryFolder;
        const char* language;
        int16_t status;
        bool detached;
    } cases[] = {
        {"no library in its folder", true, "ENU", COVCTIObject::kMsgNoLibrary, false},
        {"no pack for the language", false, "DEU", COVCTIObject::kMsgNoPack, true},
        {"a language that names a path", false, "../ENU", COVCTIObject::kMsgNoPack, true},
        {"everything there", false, "ENU", 0, false},
    };
    for (const Case& c : cases) {
        COVCTIObject cti;
        cti.SetSimulation(1);
        if (c.emptyLibraryFolder) cti.m_libraryFolder = m_dir;
        cti.Init(nullptr, nullptr, &m_config, c.language);
        // Bars as a blinking call left them.
        auto* sentinel = reinterpret_cast<CTIDeviceManager*>(&cti);
        SeenBar docked{sentinel, {1, 5, 11151}, -1}, floating{sentinel, {1, 5, 11151}, -1};
        FakeDockedBar dockedBar(docked);
        cti.SetDockedBar(&dockedBar);
        cti.m_newFloatBar = [&](COVFrameMgr*) { return std::make_unique<FakeFloatBar>(floating, 1); };
        ASSERT_EQ(cti.CreateFloatingBar(), 1) << c.what;
        EXPECT_EQ(cti.Load(), c.status) << c.what;
        for (const SeenBar* seen : {&docked, &floating}) {
            EXPECT_EQ(seen->manager, c.detached ? nullptr : sentinel) << c.what;
            EXPECT_EQ(seen->blink.on, c.detached ? 0 : 1) << c.what;
            EXPECT_EQ(seen->blink.seconds, c.detached ? 0 : 5) << c.what;
            EXPECT_EQ(seen->blink.button, c.detached ? 0u : 11151u) << c.what;
        }
        EXPECT_EQ(cti.GetErrorCode(), uint16_t(c.status)) << c.what;
        EXPECT_EQ(cti.IsActive(), c.status == 0 ? 1 : 0) << c.what;
        EXPECT_EQ(cti.GetCommandId("AnswerCall"), c.status == 0 ? 11151u : 0u) << c.what;
        cti.Shutdown();
        cti.SetDockedBar(nullptr);
        EXPECT_EQ(cti.IsActive(), 0) << c.what;
    }
}

TEST_F(TelephonyObject, ConfigurationEnablesOnlyWithTheTrueText) {
    WriteFile(m_config.m_cfgFileName, "[CTI]\nEnable=yes\nDeviceDriver=simline\nConfigFileName=other.def\n");
    COVCTIObject off;
    off.Init(nullptr, nullptr, &m_config, "ENU");
    EXPECT_EQ(off.IsEnabled(), 0);
    EXPECT_EQ(off.DeviceDriver(), "simline");
    EXPECT_EQ(off.ConfigFileName(), "other.def");
    EXPECT_EQ(off.SettingsFileName(), "CTI.SES");
    // An option's enabling is kept.
    COVCTIObject on;
    on.SetEnabled(1);
    on.Init(nullptr, nullptr, &m_config, "ENU");
    EXPECT_EQ(on.IsEnabled(), 1);
}

TEST_F(TelephonyObject, OnlyKeyMessagesAreTranslated) {
    COVCTIObject cti;
    cti.SetSimulation(1);
    cti.Init(nullptr, nullptr, &m_config, "ENU");
    ASSERT_EQ(cti.Load(), 0);
    cti.OnIdle(0);
    cti.OnIdle(1);  // rings
    OVCmdUIState answer(11151);
    cti.UpdateCommandUI(11151, answer);
    ASSERT_TRUE(answer.enabled);
    const uint32_t kF8 = 0x77;  // also the character 'w'
    // Every mouse and character message the window layer has, and the key releases.
    for (uint32_t message : {ovui::WM_CHAR, ovui::WM_SYSCHAR, ovui::WM_KEYUP, ovui::WM_SYSKEYUP, ovui::WM_MOUSEMOVE,
                             ovui::WM_LBUTTONDOWN, ovui::WM_LBUTTONUP, ovui::WM_LBUTTONDBLCLK, ovui::WM_RBUTTONDOWN,
                             ovui::WM_RBUTTONUP, ovui::WM_RBUTTONDBLCLK}) {
        ovui::Message msg;
        msg.message = message;
        msg.wParam = kF8;
        EXPECT_EQ(cti.TranslateAccelerator(nullptr, msg), 0) << message;
    }
    ovui::Message key;
    key.message = ovui::WM_KEYDOWN;
    key.wParam = kF8;
    EXPECT_EQ(cti.TranslateAccelerator(nullptr, key), 1);
    OVCmdUIState release(11152);
    cti.UpdateCommandUI(11152, release);
    EXPECT_TRUE(release.enabled);  // answered
    // A system key press is a key message too: F9 releases the call.
    key.message = ovui::WM_SYSKEYDOWN;
    key.wParam = 0x78;
    EXPECT_EQ(cti.TranslateAccelerator(nullptr, key), 1);
    OVCmdUIState make(11150);
    cti.UpdateCommandUI(11150, make);
    EXPECT_TRUE(make.enabled);
    cti.Shutdown();
}

class Telephony : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        const std::string folder = ov::DirName(m_cfg);
        WriteFile(ov::JoinPath(folder, "CTI.DEF"), std::string(kScript) + "Journal=phone.log\n");
        WriteFile(ov::JoinPath(folder, "CTI.SES"), "ScreenPop=0\n");
        m_journal = ov::JoinPath(folder, "phone.log");
        m_newFloatBar = OVGetCTIObject().m_newFloatBar;
    }
    void TearDown() override {
        Stop();
        ResetTelephony();
        OVGetCTIObject().m_newFloatBar = m_newFloatBar;
        ClientTest::TearDown();
    }
    // What the phone was asked since the last look.
    std::vector<std::string> Journal() {
        std::vector<std::string> lines;
        std::ifstream in(m_journal);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        in.close();
        std::remove(m_journal.c_str());
        return lines;
    }
    // Started on the simulated phone with the bar the preference chooses, the start finished.
    void StartWithBar(int embed) {
        SavePreferences([&](COVPrfVelmor& prefs) {
            prefs.SetCTIEmbedToolbar(embed);
            prefs.SetCTISelectedDN("");
        });
        ResetTelephony();
        ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1);
        ASSERT_EQ(OVGetCTIObject().IsActive(), 1);
        env.pump();
        Journal();
    }
    COVCTIToolBarLink& Docked() { return *static_cast<COVCTIToolBarLink*>(OVGetCTIObject().GetDockedBar()); }
    COVCTIToolWindow& Floating() { return *static_cast<COVCTIToolWindow*>(OVGetCTIObject().GetFloatingBar()); }

    std::string m_journal;
    std::function<std::unique_ptr<COVCTIFloatBarIface>(COVFrameMgr*)> m_newFloatBar;
};

TEST_F(Telephony, ASimulatedCallRingsIsAnsweredAndPopsTheFind) {
    SavePreferences([](COVPrfVelmor& prefs) { prefs.SetCTIScreenPop(1); });
    ResetTelephony();
    ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1);
    COVCTIObject& cti = OVGetCTIObject();
    ASSERT_EQ(cti.IsActive(), 1);
    std::string tip;
    cti.GetToolTip(11151, tip);
    EXPECT_EQ(tip, "Answer the ringing call");
    EXPECT_TRUE(Update(11150).enabled);
    EXPECT_FALSE(Update(11151).enabled);

    std::vector<std::string> shown;
    env.modal.answer(ovui::ModalKind::Dialog, std::to_string(OVDLG_FIND), [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dialog = *static_cast<COVFindDlg*>(r.window);
        shown = {dialog.text(), dialog.getDlgItem(OVIDC_FIND_VALUE)->text(), dialog.getDlgItem(OVIDC_FIND_VALUE + 1)->text()};
        dialog.endDialog(ovui::IDCANCEL);
        return ovui::IDCANCEL;
    });
    app->OnIdle(0);
    EXPECT_FALSE(Update(11151).enabled);
    app->OnIdle(1);  // the script's ring
    EXPECT_TRUE(Update(11151).enabled);
    EXPECT_FALSE(Update(11150).enabled);
    EXPECT_EQ(Requests(std::to_string(OVDLG_FIND)), 0);

    Command(11151);
    EXPECT_EQ(Requests(std::to_string(OVDLG_FIND)), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Contact", "Orlov", "Vera"}));
    EXPECT_FALSE(Update(11151).enabled);
    EXPECT_TRUE(Update(11152).enabled);
    Command(11152);
    EXPECT_TRUE(Update(11150).enabled);

    // The telephony menu holds the device manager's items; the bar's item stays.
    ovui::Menu& bar = *Main()->menu();
    auto popup = bar.getSubMenu(7);
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->getMenuItemCount(), 6);
    EXPECT_EQ(popup->getMenuItemID(0), 11150u);
    EXPECT_EQ(popup->getMenuItemID(5), 11155u);

    Stop();  // the close shuts it down
    EXPECT_EQ(cti.IsActive(), 0);
}

TEST_F(Telephony, ThePreferredDirectoryNumberIsSelectedOrTakesTheCurrentOne) {
    struct Case {
        const char *wanted, *selected;
        size_t boxes;
    } cases[] = {
        {"", "4100", 0},      // no preference: the phone's current number
        {"4100", "4100", 0},  // the current number: nothing to select
        {"4101", "4101", 0},  // offered: selected
        {"4999", "4100", 1},  // not offered: 25015, the current number kept
    };
    for (const Case& c : cases) {
        SavePreferences([&](COVPrfVelmor& prefs) { prefs.SetCTISelectedDN(c.wanted); });
        ResetTelephony();
        errors.clear();
        Journal();
        ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1) << c.wanted;
        ASSERT_EQ(OVGetCTIObject().IsActive(), 1) << c.wanted;
        // Only an offered number other than the current one is selected.
        std::vector<std::string> selections;
        for (const std::string& line : Journal())
            if (line.starts_with("SelectDN")) selections.push_back(line);
        EXPECT_EQ(selections, std::string(c.wanted) == "4101" ? std::vector<std::string>{"SelectDN 4101"}
                                                              : std::vector<std::string>{})
            << c.wanted;
        ASSERT_EQ(errors.size(), c.boxes) << c.wanted;
        if (c.boxes) {
            EXPECT_EQ(errors[0], "The directory number 4999 is not offered by the phone; 4100 is used.");
        }
        OVGetCTIObject().StoreDNList();
        std::string list, selected;
        Mgr()->GetPrefs()->GetCTIDNList(list);
        Mgr()->GetPrefs()->GetCTISelectedDN(selected);
        EXPECT_EQ(list, "4100;4101;") << c.wanted;
        EXPECT_EQ(selected, c.selected) << c.wanted;
        Stop();
        ResetTelephony();
    }
}

TEST_F(Telephony, TheConfigurationsTrueTextSwitchesItOn) {
    std::string error;
    auto profile = ov::Profile::Open(m_cfg, error);
    ASSERT_TRUE(profile) << error;
    ASSERT_TRUE(profile->Set("CTI", "Enable", "true"));
    ASSERT_TRUE(profile->Set("CTI", "DeviceDriver", "simline"));
    ASSERT_TRUE(profile->Save(error)) << error;
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(OVGetCTIObject().IsEnabled(), 1);
    EXPECT_EQ(OVGetCTIObject().IsActive(), 1);
    EXPECT_TRUE(Update(11150).enabled);
}

TEST_F(Telephony, WithoutAnOptionItStaysOffAndItsCommandsAreDisabled) {
    ASSERT_EQ(StartLoggedOn(), 1);
    EXPECT_EQ(OVGetCTIObject().IsActive(), 0);
    EXPECT_FALSE(Update(11151).enabled);
}

TEST_F(Telephony, ThePreferenceChoosesTheBarAnd15377ShowsAndHidesIt) {
    for (int embed : {1, 0}) {
        SCOPED_TRACE(embed);
        StartWithBar(embed);
        COVCTIObject& cti = OVGetCTIObject();
        COVToolBar* docked = Docked().GetToolBar();
        ASSERT_EQ(docked, Main()->m_pCTIBar);
        EXPECT_EQ(docked->controlId(), COVMainWindow::kCTIBarId);
        ASSERT_TRUE(Floating().HasWindow());
        // The floating bar holds the docked bar's buttons.
        COVToolBar* floating = Floating().GetToolBar();
        ASSERT_EQ(floating->GetButtonCount(), docked->GetButtonCount());
        EXPECT_EQ(floating->GetButton(0)->m_nID, 11150u);
        // The chosen bar is shown with the device manager, the other hidden.
        EXPECT_EQ((docked->style() & ovui::WS_VISIBLE) != 0, embed == 1);
        EXPECT_EQ(Floating().IsVisible(), embed == 0 ? 1 : 0);
        EXPECT_NE(embed ? Docked().GetDeviceManager() : Floating().GetDeviceManager(), nullptr);
        EXPECT_EQ(cti.IsBarVisible(), 1);
        EXPECT_EQ(Update(15377).checked, 1);
        Command(15377);
        EXPECT_EQ(cti.IsBarVisible(), 0);
        EXPECT_EQ(Update(15377).checked, 0);
        EXPECT_EQ(docked->style() & ovui::WS_VISIBLE, 0u);
        EXPECT_EQ(Floating().IsVisible(), 0);
        Command(15377);
        EXPECT_EQ(cti.IsBarVisible(), 1);
        // The tool-tip preference reaches both bars.
        for (int show : {1, 0}) {
            Mgr()->GetPrefs()->SetShowToolTips(show);
            cti.UpdateToolTips();
            EXPECT_EQ(docked->GetShowToolTips(), show);
            EXPECT_EQ(floating->GetShowToolTips(), show);
        }
        Stop();
        ResetTelephony();
    }
}

TEST_F(Telephony, ACommandOfTheBarRoutesUpdatesAndShowsItsTip) {
    for (int embed : {1, 0}) {
        SCOPED_TRACE(embed);
        StartWithBar(embed);
        COVToolBar& bar = embed ? *Docked().GetToolBar() : *Floating().GetToolBar();
        // The floating bar updates itself at the idle pass, the docked one with the main window's.
        if (!embed) bar.sendMessage(COVFrameMgr::kMsgIdle, 0, 0);
        else bar.onUpdateCmdUI(Main(), true);
        COVToolBarBtn* dial = bar.GetButton(0);
        ASSERT_EQ(dial->m_nID, 11150u);
        EXPECT_EQ(dial->m_bEnabled, 1);
        // The device manager's tip, not the repository's, on the bar and in the status bar.
        std::string tip, prompt;
        bar.GetToolTip(dial, tip);
        EXPECT_EQ(tip, "Make a call");
        Main()->GetMessageString(11150, prompt);
        EXPECT_EQ(prompt, "Make a call");
        Main()->GetMessageString(11152, prompt);
        EXPECT_EQ(prompt, "Release the call");
        const ovui::Rect r = dial->m_rect;
        env.click(bar, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        env.pump();
        // Connected: making a call is off, releasing on.
        EXPECT_TRUE(Update(11152).enabled);
        // The floating bar updates itself at the idle pass, the docked one with the main window's.
        if (!embed) bar.sendMessage(COVFrameMgr::kMsgIdle, 0, 0);
        else bar.onUpdateCmdUI(Main(), true);
        EXPECT_EQ(dial->m_bEnabled, 0);
        Command(11152);
        Stop();
        ResetTelephony();
    }
}

// The registry asks the phone for its telephony commands' ids; one it does not number gets none,
// never one of the phone's others (an id of our own could be its Answer).
TEST_F(Telephony, TelephonyCommandsTakeThePhonesIdsAndHangUpDropsTheCall) {
    StartWithBar(1);
    struct Case {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"Dial", 11150},     // MakeCall
        {"Hang Up", 11152},  // DropCall, the phone's release
        {"Pass On", 11156},  // TransferCall: the phone has no such command; the next id it does not use
    };
    COVToolBar& bar = *Docked().GetToolBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVCommandEntry* entry = nullptr;
        ASSERT_EQ(FindCommandByName(c.name, entry), 1);
        EXPECT_EQ(entry->m_nCommandID, c.id);
        if (bar.GetButtonCount() && bar.GetButton(0)->m_strCommand == c.name) continue;
        OVToolBarCommand command;
        OVToolBarCommandOf(*entry, command);
        ASSERT_EQ(bar.InsertButton(bar.GetButtonCount(), command.name.c_str(), command.id, command.bitmap.c_str(),
                                   command.caption.c_str(), command.toolTip.c_str(), command.shortcut.c_str(),
                                   command.helpId),
                  1);
    }
    bar.LayoutAll(1);
    ASSERT_EQ(bar.GetButtonCount(), 3);
    COVToolBarBtn& hangUp = *bar.GetButton(1);
    COVToolBarBtn& passOn = *bar.GetButton(2);
    auto press = [&](COVToolBarBtn& button) {
        const ovui::Rect r = button.m_rect;
        env.click(bar, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        env.pump();
        bar.onUpdateCmdUI(Main(), true);
    };

    // A call: Hang Up is on and drops it.
    Command(11150);
    bar.onUpdateCmdUI(Main(), true);
    EXPECT_EQ(hangUp.m_bEnabled, 1);
    EXPECT_EQ(passOn.m_bEnabled, 0);
    press(hangUp);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Execute MakeCall", "Execute DropCall"}));
    std::string prompt;  // the hot button's prompt: the phone's tip
    Mgr()->GetStatusBarText(prompt, 0);
    EXPECT_EQ(prompt, "Release the call");
    EXPECT_TRUE(Update(11150).enabled);  // idle again
    EXPECT_EQ(hangUp.m_bEnabled, 0);

    // A ringing call: the command the phone does not know stays off and asks the phone nothing;
    // nothing answers the call.
    for (long count = 0; count < 8 && !Update(11151).enabled; ++count) app->OnIdle(count);
    ASSERT_TRUE(Update(11151).enabled);
    press(passOn);
    EXPECT_EQ(passOn.m_bEnabled, 0);
    EXPECT_TRUE(Journal().empty());
    Command(11152);
    EXPECT_TRUE(Update(11151).enabled);  // still ringing: the release has no call to drop
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Execute DropCall"}));
}

// The status bar's first pane while a menu item is highlighted: a command's prompt, a telephony
// command's tip from the phone, a view's status text, a report's; the idle text once the menu closed; nothing
// changes while the toolbars are customised.
TEST_F(Telephony, TheStatusBarShowsTheHighlightedItemsPromptThenTheIdleText) {
    StartWithBar(1);
    ovui::Menu& bar = *Main()->menu();
    auto pane = [&] {
        std::string text;
        Mgr()->GetStatusBarText(text, 0);
        return text;
    };
    auto position = [](const ovui::Menu& menu, auto match) {
        const auto& items = menu.items();
        for (size_t i = 0; i < items.size(); ++i)
            if (match(items[i])) return int(i);
        return -1;
    };
    auto byId = [](uint32_t id) { return [id](const ovui::Menu::Item& it) { return it.id == id; }; };
    struct Case {
        const char* what;
        int title;
        uint32_t id;
        const char* prompt;
    };
    const Case cases[] = {
        {"a command's prompt, up to its tip", 0, 57665, "Close Orvane"},
        {"a telephony command's tip from the phone", 7, 11150, "Make a call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.clickMenuTitle(*Main(), c.title);
        ASSERT_TRUE(ovui::test::Env::popupOpen());
        env.highlightPopupItem(position(*bar.getSubMenu(c.title), byId(c.id)));
        EXPECT_EQ(pane(), c.prompt);
        EXPECT_EQ(Main()->trackedId(), c.id);
        ovui::test::Env::dismissPlatformWindows();
        env.pump();
        EXPECT_EQ(pane(), "Ready");
    }

    // A view of the Screens menu: its status text, and its screen's help id as the tracked one.
    ovui::Menu& screens = *bar.getSubMenu(3);
    const int desk = position(screens, [](const ovui::Menu::Item& it) { return it.text == "&Desk"; });
    env.clickMenuTitle(*Main(), 3);
    env.highlightPopupItem(desk);  // opens the screen's pop-up
    auto deskOne = [](const ovui::Menu::Item& it) { return it.text == "Desk One"; };
    env.highlightPopupItem(position(*screens.getSubMenu(desk), deskOne));
    EXPECT_EQ(pane(), "The first desk");
    EXPECT_EQ(Main()->trackedId(), 40u);
    ovui::test::Env::dismissPlatformWindows();
    env.pump();
    EXPECT_EQ(pane(), "Ready");

    // A report of the current view: its status text, its number as the tracked id.
    ASSERT_EQ(Mgr()->BuildView("Desk One View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
    env.pump();
    env.clickMenuTitle(*Main(), 6);
    env.highlightPopupItem(position(*bar.getSubMenu(6), byId(17000)));
    EXPECT_EQ(pane(), "The desk's accounts on paper");
    EXPECT_EQ(Main()->trackedId(), 41u);
    ovui::test::Env::dismissPlatformWindows();
    env.pump();

    // Customising: the highlight and the close leave the pane alone.
    Main()->m_bCustomizing = 1;
    env.clickMenuTitle(*Main(), 0);
    env.highlightPopupItem(position(*bar.getSubMenu(0), byId(57665)));
    EXPECT_EQ(pane(), "Ready");
    ovui::test::Env::dismissPlatformWindows();
    env.pump();
    EXPECT_EQ(pane(), "Ready");
    Main()->m_bCustomizing = 0;
}

// The preferences dialog, as the service the preferences command starts: it sets what its user
// chose.
class PreferencesDialogService : public COVUIService {
public:
    std::function<void()> m_choose;
    uint16_t Start(const char*) override {
        if (m_choose) m_choose();
        return 0;
    }

protected:
    ~PreferencesDialogService() override = default;
};

TEST_F(Telephony, AfterThePreferencesAChangedNumberIsSelectedAndLoggedOnAgainOrTold) {
    const std::string kAsked = "The directory number was changed. Log on to the call distributor with the new number?";
    struct Case {
        const char* wanted;
        int answer;       // of 25011; 0: not asked
        int failStartAt;  // the phone's driver start that fails; 0: none
        std::vector<std::string> phone;
        std::vector<std::string> boxes;
        size_t errors;
        int active;
    } cases[] = {
        {"4100", 0, 0, {}, {}, 0, 1},  // the current number: nothing selected
        {"4101", ovui::IDNO, 0, {"SelectDN 4101"}, {kAsked, "The new directory number is used from the next log-on."}, 0, 1},
        {"4101", ovui::IDYES, 0, {"SelectDN 4101", "StopDriver", "StartDriver", "AcdLogin 4101"}, {kAsked}, 0, 1},
        // The driver does not start again: telephony ends, the failure shown once.
        {"4101", ovui::IDYES, 2, {"SelectDN 4101", "StopDriver", "StartDriver failed"}, {kAsked}, 1, 0},
        {"4999", 0, 0, {}, {}, 1, 1},  // not offered: 24849
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " " + std::to_string(c.answer) + " " + std::to_string(c.failStartAt));
        WriteFile(ov::JoinPath(ov::DirName(m_cfg), "CTI.DEF"),
                  std::string(kScript) + "Journal=phone.log\nFailStart=" + std::to_string(c.failStartAt) + "\n");
        StartWithBar(1);
        COVPrfVelmor& prefs = *Mgr()->GetPrefs();
        prefs.SetCTIPrefSetByUser(0);
        auto* dialog = new PreferencesDialogService;
        dialog->Init("COVPreferencesService", Mgr()->m_pModel);
        std::string listed;
        dialog->m_choose = [&] {
            prefs.GetCTIDNList(listed);
            prefs.SetCTISelectedDN(c.wanted);
        };
        if (c.answer) env.prompt.script(c.answer);
        if (c.answer == ovui::IDNO) env.prompt.script(ovui::IDOK);
        env.prompt.boxes.clear();
        errors.clear();
        Command(15392);
        EXPECT_EQ(listed, "4100;4101;");
        // The phone names the driver the configuration named, if any.
        std::vector<std::string> phone = c.phone;
        for (std::string& line : phone)
            if (line.starts_with("StartDriver")) line.insert(11, " " + OVGetCTIObject().DeviceDriver());
        EXPECT_EQ(Journal(), phone);
        EXPECT_EQ(Boxes(), c.boxes);
        ASSERT_EQ(errors.size(), c.errors);
        if (std::string(c.wanted) == "4999") {
            EXPECT_EQ(errors[0], "The directory number 4999 is not offered by the phone.");
        }
        EXPECT_EQ(prefs.GetCTIPrefSetByUser(), 1);
        EXPECT_EQ(OVGetCTIObject().IsActive(), c.active);
        // An ended telephony leaves the bar without a device manager.
        EXPECT_EQ(Docked().GetDeviceManager() != nullptr, c.active == 1);
        Stop();
        ResetTelephony();
    }
}

TEST_F(Telephony, ShutdownStoresTheFloatingBarsStateOnlyWhenItHasAWindow) {
    struct Case {
        const char* what;
        int fake;       // 0: the tool window
        int hasWindow;  // of the fake
        const char* stored;
    } cases[] = {
        {"a bar with its window", 1, 1, "40,60"},
        {"a bar without one", 1, 0, "12,34"},
        {"the tool window, put where it was", 0, 0, "12,34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavePreferences([](COVPrfVelmor& prefs) { prefs.SetCTIFloatBarStatus("12,34"); });
        ResetTelephony();
        SeenBar seen;
        std::string restored;
        if (c.fake)
            OVGetCTIObject().m_newFloatBar = [&](COVFrameMgr*) {
                return std::make_unique<FakeFloatBar>(seen, c.hasWindow, &restored);
            };
        ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1);
        if (c.fake) {
            EXPECT_EQ(restored, "12,34");
        }
        OVGetCTIObject().Shutdown();
        EXPECT_EQ(OVGetCTIObject().GetFloatingBar(), nullptr);
        std::string stored;
        Mgr()->GetPrefs()->GetCTIFloatBarStatus(stored);
        EXPECT_EQ(stored, c.stored);
        Stop();
        ResetTelephony();
        OVGetCTIObject().m_newFloatBar = m_newFloatBar;
    }
}

TEST_F(Telephony, AFloatingBarThatCannotBeMadeEndsTheStart) {
    OVGetCTIObject().m_newFloatBar = [](COVFrameMgr*) { return std::unique_ptr<COVCTIFloatBarIface>(); };
    EXPECT_EQ(StartLoggedOn({"/CTISIM"}), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The telephony bar could not be created.");
}

TEST_F(Telephony, ThePictureShowsTheDockedBarsButtonByTheCallsState) {
    SavePreferences([](COVPrfVelmor& prefs) { prefs.SetCTIEmbedToolbar(1); });
    ResetTelephony();
    ASSERT_EQ(StartLoggedOn({"/CTISIM", "/R", "1024x700"}), 1);
    env.pump();
    env.idle(1);
    COVToolBar& bar = *Docked().GetToolBar();
    const COVToolBarBtn& dial = *bar.GetButton(0);
    const ovui::Point origin{Main()->windowRect().left, Main()->windowRect().top};
    const ovui::Rect& r = dial.m_rect;
    const ovui::Point centre = bar.clientToScreen(ovui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // An enabled button shows its black-and-white picture (the green handset black), a disabled
    // one its grey copy.
    ovui::test::Picture picture = ovui::test::Env::render(*Main());
    EXPECT_EQ(picture.pixel(centre.x - origin.x, centre.y - origin.y), ovui::Color::rgb(0, 0, 0));
    std::string error;
    EXPECT_TRUE(picture.savePng(ov::test::PicturesDir() + "/client-telephony-bar.png", error)) << error;
    Command(11150);
    bar.onUpdateCmdUI(Main(), true);
    picture = ovui::test::Env::render(*Main());
    EXPECT_EQ(picture.pixel(centre.x - origin.x, centre.y - origin.y), ovui::System::sysColor(ovui::COLOR_BTNSHADOW));
}

TEST_F(Telephony, CustomisingPutsTheFloatingBarsButtonsOnTheDockedBarMeanwhile) {
    StartWithBar(0);
    COVCTIObject& cti = OVGetCTIObject();
    COVPrfVelmor& prefs = *Mgr()->GetPrefs();
    COVToolBar& docked = *Docked().GetToolBar();
    const COVCTIFloatBarIface* before = cti.GetFloatingBar();
    bool opened = false;
    env.modal.answer(ovui::ModalKind::Dialog, "PropertySheet", [&](ovui::ModalRequest& r) -> intptr_t {
        opened = true;
        EXPECT_EQ(prefs.GetCTIEmbedToolbar(), 1);
        EXPECT_NE(docked.style() & ovui::WS_VISIBLE, 0u);
        EXPECT_EQ(Floating().IsVisible(), 0);
        EXPECT_NE(Docked().GetDeviceManager(), nullptr);
        // The user puts a separator before the button.
        docked.InsertSeparator(0);
        r.window->sendMessage(ovui::WM_CLOSE);
        return 0;
    });
    Command(15391);
    ASSERT_TRUE(opened);
    // Back to the floating bar, made anew with the changed buttons.
    EXPECT_EQ(prefs.GetCTIEmbedToolbar(), 0);
    EXPECT_NE(cti.GetFloatingBar(), before);
    EXPECT_EQ(Floating().IsVisible(), 1);
    EXPECT_EQ(docked.style() & ovui::WS_VISIBLE, 0u);
    COVToolBar& floating = *Floating().GetToolBar();
    ASSERT_EQ(floating.GetButtonCount(), 2);
    EXPECT_TRUE(floating.GetButton(0)->IsSeparator());
    EXPECT_EQ(floating.GetButton(1)->m_nID, 11150u);
    EXPECT_NE(Floating().GetDeviceManager(), nullptr);
}

}  // namespace
}  // namespace client::test
