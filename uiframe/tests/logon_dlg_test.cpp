// The logon dialog on the sample's configuration and on fixtures with hidden and non-SQL data
// sources: what reaches the caller, the limits, the data-source box, the password kept out of the
// picture, the tree dump and the message log, and the wipe when the dialog goes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "uiframe/dialogs/logon_dlg.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

// Five data sources in the map's order ARCHIVE, FIELD, LEDGER, MAIL, VAULT; Ledger shares Field's
// label; Mail is not SQL and Vault hidden, so neither is listed.
std::string FixtureConfig(const std::string& current, bool allHidden) {
    // One flag hides the three sources that would otherwise be listed. Vault carries its own
    // Hidden line and Mail is not SQL, so with allHidden set nothing is left for the box.
    const char* hide = allHidden ? "Hidden = TRUE\n" : "";
    return "[Orvane]\nApplicationTitle = Harbour Field Sales\nDataSource = " + current +
           "\n\n[DataSources]\nField = Field Office\nArchive =\nLedger = Field Office\nVault = Vault Store\n"
           "Mail = Mail Store\n\n[Field]\nConnectString = field.db\n" + hide +
           "\n[Archive]\nConnectString = archive.db\n" + hide + "\n[Ledger]\nConnectString = ledger.db\n" + hide +
           "\n[Vault]\nConnectString = vault.db\nHidden = TRUE\n\n[Mail]\nConnectString = mail.db\nNonSQL = TRUE\n";
}

class LogonDialog : public DialogsTest {
protected:
    void ReadFixture(COVProductConfig& cfg, const std::string& current, bool allHidden = false) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadFile opens it. Each call overwrites the file of the one before.
        std::ofstream("logon-fixture.cfg", std::ios::binary) << FixtureConfig(current, allHidden);
        ASSERT_EQ(cfg.ReadFile("logon-fixture.cfg"), 1);
    }
    static ovui::Edit& EditOf(ovui::Dialog& d, uint32_t id) { return *dynamic_cast<ovui::Edit*>(d.getDlgItem(id)); }
    static ovui::ComboBox& Box(ovui::Dialog& d) {
        return *dynamic_cast<ovui::ComboBox*>(d.getDlgItem(OVIDC_LOGON_DATASOURCE));
    }
    static std::vector<std::string> Entries(ovui::Dialog& d) {
        std::vector<std::string> out;
        for (int i = 0; i < Box(d).getCount(); ++i) out.push_back(Box(d).getLBText(i));
        return out;
    }
    static std::string Selected(ovui::Dialog& d) {
        const int sel = Box(d).getCurSel();
        return sel < 0 ? "<none>" : Box(d).getLBText(sel);
    }
    // Must run before doModal, which blocks until the dialog ends: it registers the handler that
    // then drives the dialog from inside. The handler keeps its own copy of drive but only a
    // reference to dlg, so dlg and the locals captured by drive have to live until doModal
    // returns.
    void Answer(std::function<void(COVLogonDlg&)> drive, COVLogonDlg& dlg) {
        env.modal.answer(ovui::ModalKind::Dialog, "11465", [&dlg, drive](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            drive(dlg);
            // drive has to end the dialog itself, by a button or a key. The 0 returned below is
            // not what doModal gives back: callers get IDOK or IDCANCEL through the same handler.
            EXPECT_TRUE(dlg.ended());
            return 0;
        });
    }
};

TEST_F(LogonDialog, TheTypedTextsReachTheCallerAndThePasswordIsNeverShown) {
    COVProductConfig cfg;
    const std::string path = ov::test::SourceDir() + "/sample/ORVANE.CFG";
    ASSERT_EQ(cfg.ReadFile(path.c_str()), 1) << path;
    Form owner;
    ASSERT_TRUE(owner.make({100, 80, 900, 680}));
    COVLogonDlg dlg(1, &cfg, &owner);
    std::string dump;
    Answer([&](COVLogonDlg& d) {
        EXPECT_EQ(d.text(), "Orvane Sales");
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"Sample Reports", "Sample Database"}));
        EXPECT_EQ(Selected(d), "Sample Database");
        EXPECT_EQ(State(d, OVIDC_LOGON_DATASOURCE), "enabled");
        EXPECT_EQ(ovui::Window::focus(), d.getDlgItem(OVIDC_LOGON_USER));
        // Centred on its owner.
        const ovui::Rect r = d.windowRect(), o = owner.windowRect();
        // Halving the integer sums can lose half a pixel on either side, so a difference of one is
        // accepted.
        EXPECT_LE(std::abs((r.left + r.right) / 2 - (o.left + o.right) / 2), 1);
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - (o.top + o.bottom) / 2), 1);
        env.log().clear();
        // The blanks tell the two boxes apart: the user name comes back trimmed as "ORVDEMO", the
        // password with its blanks as " pw ".
        env.type("  ORVDEMO  ");
        env.key(ovui::VK_TAB);
        EXPECT_EQ(ovui::Window::focus(), d.getDlgItem(OVIDC_LOGON_PASSWORD));
        env.type(" pw ");
        dump = ovui::test::Env::dumpTree(d);
        const ovui::test::Picture p = ovui::test::Env::render(d);
        SaveAndReadBack(p, "logon-dialog");
        // The password box's pixels depend on the length only: masks. Another text of four
        // characters looks the same; the box's text is put back as typed.
        ovui::Edit& pw = EditOf(d, OVIDC_LOGON_PASSWORD);
        const ovui::test::Picture typed = ovui::test::Env::render(pw);
        pw.setText(" zq ");
        const ovui::test::Picture other = ovui::test::Env::render(pw);
        int differ = 0;
        for (int y = 0; y < typed.size().cy; ++y)
            for (int x = 0; x < typed.size().cx; ++x) differ += !(typed.pixel(x, y) == other.pixel(x, y));
        EXPECT_EQ(differ, 0);
        pw.setText(" pw ");
        env.click(*d.getDlgItem(ovui::IDOK), {4, 4});
    }, dlg);
    EXPECT_EQ(dlg.doModal(), ovui::IDOK);
    EXPECT_EQ(dlg.m_strUserName, "ORVDEMO");
    EXPECT_EQ(dlg.m_strPassword, " pw ");
    // Finding the user name shows that the dump does carry the texts of edit boxes, which gives
    // the missing password its meaning.
    EXPECT_NE(dump.find("ORVDEMO"), std::string::npos);
    EXPECT_EQ(dump.find("pw"), std::string::npos);
    int passwordKeys = 0;
    for (const ovui::test::Log::Entry& e : env.log().entries()) {
        const bool key = e.message == ovui::WM_CHAR || e.message == ovui::WM_KEYDOWN || e.message == ovui::WM_KEYUP;
        if (!key) continue;
        // Capitals are tested too because a letter's key code is its capital, while WM_CHAR
        // carries the character typed. The user name has no P or W, so a hit would come from the
        // password.
        EXPECT_FALSE(e.wParam == 'p' || e.wParam == 'w' || e.wParam == 'P' || e.wParam == 'W') << e.className;
        passwordKeys += e.wParam == 0 && e.message == ovui::WM_CHAR;
    }
    EXPECT_EQ(passwordKeys, 4);  // the four typed characters went by, without their codes
    EXPECT_EQ(cfg.m_dataSourceName, "Sample");
}

TEST_F(LogonDialog, NeitherBoxTakesA34thCharacter) {
    COVProductConfig cfg;
    ReadFixture(cfg, "Field");
    COVLogonDlg dlg(1, &cfg);
    const std::string typed(40, 'k');
    Answer([&](COVLogonDlg& d) {
        env.type(typed);
        env.key(ovui::VK_TAB);
        env.type(typed);
        EXPECT_EQ(EditOf(d, OVIDC_LOGON_USER).text().size(), 33u);
        EXPECT_EQ(EditOf(d, OVIDC_LOGON_PASSWORD).text().size(), 33u);
        env.key(ovui::VK_RETURN);
    }, dlg);
    EXPECT_EQ(dlg.doModal(), ovui::IDOK);
    EXPECT_EQ(dlg.m_strUserName, std::string(33, 'k'));
    EXPECT_EQ(dlg.m_strPassword, std::string(33, 'k'));
}

TEST_F(LogonDialog, TheDataSourceBoxListsTheVisibleSourcesAndAPickIsMadeAtOnce) {
    // One row is one run of the dialog: box is the expected state of the data-source box and its
    // label, selected the entry shown when the driving ends, after the configuration's source once
    // the dialog has closed.
    struct Case {
        const char* what;
        const char* current;
        bool allHidden;
        int allow;
        std::string keys;  // typed in the box after two tabs: D down
        int button;
        std::vector<std::string> entries;
        std::string selected, box, after;
    };
    const std::vector<std::string> visible = {"Archive", "Field Office", "Field Office"};
    // The last row traced: Archive at index 0 is selected and one Down moves to index 1, the first
    // "Field Office". That entry stands for Field, yet the configuration ends on Ledger, since a
    // label is resolved to the later source that bears it. Cancel does not undo this.
    const Case cases[] = {
        {"all hidden", "Field", true, 1, "", ovui::IDOK, {}, "<none>", "enabled", "Field"},
        {"the current one hidden", "Vault", false, 1, "", ovui::IDOK, visible, "<none>", "enabled", "Vault"},
        {"the current one selected, its name in another case", "archive", false, 1, "", ovui::IDOK, visible,
         "Archive", "enabled", "Archive"},
        {"allow 0: shown, disabled", "Archive", false, 0, "", ovui::IDOK, visible, "Archive", "disabled", "Archive"},
        {"a pick then Cancel stays current; an equal label means the later source", "Archive", false, 1, "D",
         ovui::IDCANCEL, visible, "Field Office", "enabled", "Ledger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVProductConfig cfg;
        ReadFixture(cfg, c.current, c.allHidden);
        // Taken after the read. In the "archive" row both checks at the end must hold, so the read
        // itself must already have given the spelling "Archive".
        const std::string before = cfg.m_dataSourceName;
        COVLogonDlg dlg(c.allow, &cfg);
        Answer([&](COVLogonDlg& d) {
            EXPECT_EQ(d.text(), "Harbour Field Sales");
            EXPECT_EQ(Entries(d), c.entries);
            EXPECT_EQ(State(d, OVIDC_LOGON_DATASOURCE), c.box);
            EXPECT_EQ(State(d, OVIDC_LOGON_DATASOURCE_LABEL), c.box);
            if (!c.keys.empty()) {
                env.key(ovui::VK_TAB);
                env.key(ovui::VK_TAB);
                EXPECT_EQ(ovui::Window::focus(), d.getDlgItem(OVIDC_LOGON_DATASOURCE));
                for (char k : c.keys)
                    if (k == 'D') env.key(ovui::VK_DOWN);
            }
            EXPECT_EQ(Selected(d), c.selected);
            env.click(*d.getDlgItem(uint32_t(c.button)), {4, 4});
        }, dlg);
        EXPECT_EQ(dlg.doModal(), c.button);
        if (c.keys.empty()) {
            EXPECT_EQ(cfg.m_dataSourceName, before);
        }
        EXPECT_EQ(cfg.m_dataSourceName, c.after);
    }
}

// What the destructor leaves of the password member: every byte of its room overwritten, after the
// caller took the password.
TEST_F(LogonDialog, TheDestructorWipesThePasswordAfterTheCallerTookIt) {
    // The hook's lambda captures nothing, so what it sees has to go into statics.
    static std::string s_room;
    static const char* s_at = nullptr;
    COVLogonDlg::s_pfnWipedHook = [](std::string_view room) {
        s_room.assign(room.data(), room.size());
        s_at = room.data();
    };
    // 4 and 29 characters, both within the limit of 33. In common standard libraries the first
    // fits inside the string object and the second needs the heap, so both kinds of storage are
    // covered.
    const std::string cases[] = {" pw ", "a longer pass phrase of 30 ch"};
    for (const std::string& typed : cases) {
        SCOPED_TRACE(typed);
        COVProductConfig cfg;
        ReadFixture(cfg, "Field");
        auto dlg = std::make_unique<COVLogonDlg>(1, &cfg);
        Answer([&](COVLogonDlg&) {
            env.key(ovui::VK_TAB);
            env.type(typed);
            env.key(ovui::VK_RETURN);
        }, *dlg);
        ASSERT_EQ(dlg->doModal(), ovui::IDOK);
        const std::string taken = dlg->m_strPassword;  // the caller's copy, exactly as typed
        // Just the address is used later, to show that the hook was given the member's own buffer
        // and not a copy.
        const char* member = dlg->m_strPassword.data();
        // Emptied so that a hook that is not called fails the size check below instead of passing
        // on the previous round's bytes.
        s_room.clear();
        dlg.reset();
        EXPECT_EQ(taken, typed);
        EXPECT_EQ(s_at, member);
        EXPECT_GE(s_room.size(), typed.size());
        EXPECT_EQ(s_room, std::string(s_room.size(), '\0'));
    }
    // The hook is static and outlives the test, so it is taken out for dialogs destroyed later.
    COVLogonDlg::s_pfnWipedHook = nullptr;
}

}  // namespace
}  // namespace uiframe::test
