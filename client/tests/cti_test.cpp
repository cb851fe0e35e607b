// Telephony over the simulated phone: the load's failures as a table, the accelerators, and a
// start with /CTISIM where a scripted call rings, is answered from its command and pops the find.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "client/cti_object.h"
#include "client/tests/client_fixture.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "uiframe/dialogs/find_dlg.h"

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

TEST_F(TelephonyObject, LoadFailuresLeaveItInactive) {
    struct Case {
        const char* what;
        bool emptyLibraryFolder;
        const char* language;
        int16_t status;
    } cases[] = {
        {"no library in its folder", true, "ENU", COVCTIObject::kMsgNoLibrary},
        {"no pack for the language", false, "DEU", COVCTIObject::kMsgNoPack},
        {"a language that names a path", false, "../ENU", COVCTIObject::kMsgNoPack},
        {"everything there", false, "ENU", 0},
    };
    for (const Case& c : cases) {
        COVCTIObject cti;
        cti.SetSimulation(1);
        if (c.emptyLibraryFolder) cti.m_libraryFolder = m_dir;
        cti.Init(nullptr, nullptr, &m_config, c.language);
        EXPECT_EQ(cti.Load(), c.status) << c.what;
        EXPECT_EQ(cti.GetErrorCode(), uint16_t(c.status)) << c.what;
        EXPECT_EQ(cti.IsActive(), c.status == 0 ? 1 : 0) << c.what;
        EXPECT_EQ(cti.GetCommandId("AnswerCall"), c.status == 0 ? 11151u : 0u) << c.what;
        cti.Shutdown();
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
    const uint32_t kF8 = 0x77;
    for (uint32_t message : {uint32_t(ovui::WM_CHAR), 0x0201u /* a button press */, uint32_t(ovui::WM_KEYUP)}) {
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
    cti.Shutdown();
}

class Telephony : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        const std::string folder = ov::DirName(m_cfg);
        WriteFile(ov::JoinPath(folder, "CTI.DEF"), kScript);
        WriteFile(ov::JoinPath(folder, "CTI.SES"), "ScreenPop=0\n");
    }
    void TearDown() override {
        Stop();
        ResetTelephony();
        ClientTest::TearDown();
    }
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
        {"4101", "4101", 0},  // offered: selected
        {"4999", "4100", 1},  // not offered: 25015, the current number kept
    };
    for (const Case& c : cases) {
        SavePreferences([&](COVPrfVelmor& prefs) { prefs.SetCTISelectedDN(c.wanted); });
        ResetTelephony();
        errors.clear();
        ASSERT_EQ(StartLoggedOn({"/CTISIM"}), 1) << c.wanted;
        ASSERT_EQ(OVGetCTIObject().IsActive(), 1) << c.wanted;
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

}  // namespace
}  // namespace client::test
