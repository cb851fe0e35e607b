// The about box and the legal terms: the buttons each mode offers, the title and the bare
// version, the link that opens the maker's address (or not, without auto-launch), the legal terms
// from the about box, and the logo at its place in the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "platform/core/resource.h"
#include "platform/core/tests/test_paths.h"
#include "common/commonlib.h"
#include "uiframe/dialogs/about_dlg.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "utils/verinfo/verinfo.h"

namespace uiframe::test {
namespace {

class AboutBox : public DialogsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(handOff.make());
        QRXShellExecuteInit(uintptr_t(handOff.id()), "");
    }
    void TearDown() override { QRXShellExecuteInit(0, ""); }
    // Where the common library hands the addresses over.
    HandOffWindow handOff;
};

TEST_F(AboutBox, EachModeOfTheLegalTermsOffersItsButtons) {
    struct Case {
        bool parent;
        uint32_t press;
        int result;
        const char* ok;
        const char* agree;
        const char* cancel;
    };
    const Case cases[] = {
        {true, ovui::IDOK, ovui::IDOK, "enabled", "hidden", "hidden"},
        {false, OVIDC_LEGAL_AGREE, ovui::IDOK, "hidden", "enabled", "enabled"},
        {false, ovui::IDCANCEL, ovui::IDCANCEL, "hidden", "enabled", "enabled"},
    };
    Form owner;
    ASSERT_TRUE(owner.make({100, 80, 900, 680}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parent) + " " + std::to_string(c.press));
        COVLegalTermsDlg dlg(c.parent ? &owner : nullptr);
        EXPECT_EQ(dlg.GetMode(), c.parent ? 1 : 2);
        env.modal.answer(ovui::ModalKind::Dialog, "11461", [&](ovui::ModalRequest& r) -> intptr_t {
            auto& d = *static_cast<ovui::Dialog*>(r.window);
            EXPECT_EQ(State(d, ovui::IDOK), c.ok);
            EXPECT_EQ(State(d, OVIDC_LEGAL_AGREE), c.agree);
            EXPECT_EQ(State(d, ovui::IDCANCEL), c.cancel);
            env.click(*d.getDlgItem(c.press), {4, 4});
            EXPECT_TRUE(d.ended());
            return 0;
        });
        EXPECT_EQ(dlg.doModal(), c.result);
    }
}

TEST_F(AboutBox, ItShowsTheTitleTheBareVersionAndOpensTheAddressAndTheTerms) {
    COVProductConfig cfg;
    const std::string path = ov::test::SourceDir() + "/sample/ORVANE.CFG";
    ASSERT_EQ(cfg.ReadFile(path.c_str()), 1);
    COVFrameMgr mgr(&cfg, "ENU", "ENU", 6);
    std::string address;
    ASSERT_TRUE(ov::LoadString(OVSTR_ABOUT_URL, address));
    std::string version = VersionOnlyString("ENU");
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(version.find(' '), std::string::npos);
    int terms = 0;
    env.modal.answer(ovui::ModalKind::Dialog, "11461", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& d = *static_cast<COVLegalTermsDlg*>(r.window);
        EXPECT_EQ(d.GetMode(), 1);
        ++terms;
        d.endDialog(ovui::IDOK);
        return 0;
    });
    std::string picture;
    COVAboutDlg dlg(nullptr, &mgr);
    env.modal.answer(ovui::ModalKind::Dialog, "11437", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& d = *static_cast<COVAboutDlg*>(r.window);
        EXPECT_EQ(d.text(), "Orvane Sales");
        EXPECT_EQ(d.getDlgItem(OVIDC_ABOUT_TITLE)->text(), "Orvane Sales");
        EXPECT_EQ(d.getDlgItem(OVIDC_ABOUT_VERSION)->text(), "Version " + version);
        EXPECT_NE(d.m_pURLButton, nullptr);
        if (!d.m_pURLButton) return 0;
        EXPECT_EQ(d.m_pURLButton->GetAutoLaunch(), 1);
        env.click(*d.m_pURLButton, {4, 4});
        env.pump();
        EXPECT_EQ(handOff.urls, (std::vector<std::string>{address}));
        d.m_pURLButton->SetAutoLaunch(0);  // a plain button now: nothing opens
        env.click(*d.m_pURLButton, {4, 4});
        env.pump();
        EXPECT_EQ(handOff.urls.size(), 1u);
        env.click(*d.getDlgItem(OVIDC_ABOUT_LEGAL_TERMS), {4, 4});
        EXPECT_EQ(terms, 1);
        // The logo where control 11720 was: the teal ring, and the dialog's face where the logo is
        // white (left out).
        const ovui::test::Picture p = ovui::test::Env::render(d);
        SaveAndReadBack(p, "about-box");
        const ovui::Point client = d.clientToScreen(ovui::Point{16, 16});
        const ovui::Point origin{d.windowRect().left, d.windowRect().top};
        const int x = client.x - origin.x, y = client.y - origin.y;
        EXPECT_EQ(p.pixel(x + 31, y + 8), ovui::Color::rgb(0, 128, 128));   // on the ring
        EXPECT_EQ(p.pixel(x + 31, y + 31), p.pixel(x + 70, y + 120));      // its white middle left out
        EXPECT_FALSE(d.getDlgItem(OVIDC_ABOUT_LOGO)->isVisible());
        d.endDialog(ovui::IDOK);
        return 0;
    });
    EXPECT_EQ(dlg.doModal(), ovui::IDOK);
}

}  // namespace
}  // namespace uiframe::test
