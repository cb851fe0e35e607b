// Changing fields of many records on the sample's account list, read back from the database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/change_records_dlg.h"
#include "client/tests/client_fixture.h"
#include "common/datum.h"
#include "common/object_base.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/file.h"
#include "platform/core/resource.h"
#include "platform/ui/application.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "platform/ui/status_bar.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_list.h"

namespace client::test {
namespace {

// Every account's column, by row id order: "id=value;...".
std::string AccountColumn(const std::string& db, const std::string& column) {
    sqlite3* handle = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT ROW_ID, COALESCE(" + column + ", '') FROM OV_ACCOUNT ORDER BY ROW_ID";
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "=" +
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)) + ";";
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return out;
}

// The first column of the database's accounts with a name changed by hand (a trigger that makes
// every write of that account fail).
bool RunSql(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    const bool ok = sqlite3_open(db.c_str(), &handle) == SQLITE_OK &&
                    sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

class ChangeRecords : public ClientTest {
protected:
    bool OpenAccounts() {
        if (StartLoggedOn() != 1) return false;
        env.pump();
        Command(ViewId("Account List View"));
        return Mgr()->m_strViewName == "Account List View" && Accounts();
    }
    COVFrame* Applet() const { return Mgr()->GetActiveFrame(); }
    COVBusComp* Accounts() const { return Applet() ? Applet()->GetBusComp() : nullptr; }
    std::string Db() const { return ov::JoinPath(m_root, "orvane.db"); }

    // The explicit selection of the accounts by row id.
    void Select(const CStringArray& ids) { Accounts()->SetSelectionState(1, 0, ids); }

    // Opens the dialog; inside, the rows are set (field caption, value), then act runs (OK by
    // default). What is left open afterwards is cancelled. The dialog's end code.
    int Run(std::vector<std::pair<std::string, std::string>> rows,
            std::function<void(COVChangeRecordsDlg&)> act = nullptr) {
        int code = -1;
        env.modal.answer(ovui::ModalKind::Dialog, "15058", [&](ovui::ModalRequest& r) -> intptr_t {
            auto& dlg = *static_cast<COVChangeRecordsDlg*>(r.window);
            for (size_t i = 0; i < rows.size(); ++i) SetRow(dlg, int(i), rows[i].first, rows[i].second);
            if (act) act(dlg);
            else Click(dlg, ovui::IDOK);
            if (!dlg.ended()) dlg.endDialog(ovui::IDCANCEL);
            return 0;
        });
        ovui::Dialog* seen = nullptr;
        (void)seen;
        Command(15376);
        for (const auto& request : env.modal.requests)
            if (request.key == "15058") code = 0;
        return code;
    }
    static void Click(ovui::Dialog& dlg, uint32_t id) { dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(id, 0)); }
    static ovui::ComboBox* Box(ovui::Dialog& dlg, int r) {
        return static_cast<ovui::ComboBox*>(dlg.getDlgItem(COVChangeRecordsDlg::kFirstFieldBox + uint32_t(r)));
    }
    static ovui::Edit* Value(ovui::Dialog& dlg, int r) {
        return static_cast<ovui::Edit*>(dlg.getDlgItem(COVChangeRecordsDlg::kFirstValueEdit + uint32_t(r)));
    }
    static void SetRow(ovui::Dialog& dlg, int r, const std::string& caption, const std::string& value) {
        ovui::ComboBox* box = Box(dlg, r);
        box->setCurSel(box->findStringExact(-1, caption));
        dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVChangeRecordsDlg::kFirstFieldBox + uint32_t(r), ovui::CBN_SELCHANGE));
        Value(dlg, r)->setText(value);
        dlg.sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVChangeRecordsDlg::kFirstValueEdit + uint32_t(r), ovui::EN_KILLFOCUS));
    }
    // Edit, Undo, with the current record's restored value written as leaving it would.
    void Undo() {
        Command(57643);
        EXPECT_EQ(Accounts()->WriteRecord(), 0);
    }
    std::string Status() const {
        std::string text;
        Mgr()->GetStatusBarText(text, 0);
        return text;
    }
};

TEST_F(ChangeRecords, TheCandidatesAreTheUpdatableCaptionedControls) {
    ASSERT_TRUE(OpenAccounts());
    Select({"0-ACC3", "0-ACC1"});
    EXPECT_TRUE(Update(15376).enabled);
    std::vector<std::string> entries;
    Run({}, [&](COVChangeRecordsDlg& dlg) {
        for (int i = 0; i < Box(dlg, 0)->getCount(); ++i) entries.push_back(Box(dlg, 0)->getLBText(i));
        EXPECT_FALSE(Value(dlg, 0)->isEnabled());
        // A row with its field enables its value; the picture is kept for a look.
        SetRow(dlg, 0, "Location", "Porto");
        EXPECT_TRUE(Value(dlg, 0)->isEnabled());
        const ovui::test::Picture picture = ovui::test::Env::render(dlg);
        std::string error;
        EXPECT_TRUE(picture.savePng(ov::test::PicturesDir() + "/client-change-records.png", error)) << error;
    });
    // The title (a control without a field) is kept; the read-only primary contact is no candidate.
    EXPECT_EQ(entries, (std::vector<std::string>{"", "Accounts", "Name", "Location", "Main Phone"}));
}

TEST_F(ChangeRecords, TheApplyAsATableReadBack) {
    ASSERT_TRUE(OpenAccounts());
    // Whether the application base's texts are there before the dialog: the sample's calendar,
    // which the alarm service reads at logon, holds them for the session.
    std::string text;
    const bool textsBefore = ov::LoadString(27069, text);
    const std::string names = AccountColumn(Db(), "NAME");
    struct Case {
        const char* what;
        CStringArray select;
        std::vector<std::pair<std::string, std::string>> rows;
        std::string error;   // the error dialog's text, empty for none
        std::string status;  // the status bar's text at the end
        std::string column;
        std::string expected;
    };
    // The list's order is by name: Blue Fern Studio (0-ACC3), Harbour Supplies (0-ACC1), Kettleby
    // Mills (0-ACC2), Zephyr Fixture Works (0-ACCX).
    const std::string locations = "0-ACC1=Lisbon;0-ACC2=Leeds;0-ACC3=Utrecht;0-ACCX=Oslo;";
    const Case cases[] = {
        {"no row with a field: nothing", {"0-ACC3", "0-ACC1"}, {}, "", "", "LOCATION", locations},
        {"an empty required literal stops before any change", {"0-ACC3", "0-ACC1"}, {{"Location", "Faro"}, {"Name", ""}},
         "The field Name cannot be left empty.", "", "LOCATION", locations},
        {"a literal on the two selected", {"0-ACC3", "0-ACC1"}, {{"Location", "Porto"}}, "", OVFormatMessage(23303, {"2", "0"}, 8),
         "LOCATION", "0-ACC1=Porto;0-ACC2=Leeds;0-ACC3=Porto;0-ACCX=Oslo;"},
        {"an expression gives each record its own value", {"0-ACC1", "0-ACC2"}, {{"Location", "=[Name]"}}, "",
         OVFormatMessage(23303, {"2", "0"}, 8), "LOCATION",
         "0-ACC1=Harbour Supplies;0-ACC2=Kettleby Mills;0-ACC3=Porto;0-ACCX=Oslo;"},
        {"a record that cannot be written stops the walk", {"0-ACC3", "0-ACC1", "0-ACC2"}, {{"Location", "Braga"}}, "The changes could not be written to the server database.", "", "LOCATION",
         "0-ACC1=Harbour Supplies;0-ACC2=Kettleby Mills;0-ACC3=Braga;0-ACCX=Oslo;"},
    };
    ASSERT_TRUE(RunSql(Db(), "CREATE TRIGGER LOCKED_ACCOUNT BEFORE UPDATE ON OV_ACCOUNT WHEN OLD.ROW_ID = '0-ACC1' "
                             "AND NEW.LOCATION = 'Braga' BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.select);
        errors.clear();
        Mgr()->SetStatusBarText("", 0);
        Run(c.rows);
        EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(AccountColumn(Db(), c.column), c.expected);
        EXPECT_EQ(AccountColumn(Db(), "NAME"), names);
    }
    // The application base's texts were the dialog's for its life only: no use of them is left.
    EXPECT_EQ(ov::LoadString(27069, text), textsBefore);
}

// Presses Pause once the status bar shows the first record's progress.
class PauseAtFirstProgress : public ovui::MessageObserver {
public:
    PauseAtFirstProgress(ovui::test::Env& env, COVFrameMgr* mgr) : m_env(env), m_mgr(mgr) {}
    void sent(const ovui::Message&, intptr_t) override {
        std::string text;
        if (m_pressed || !m_mgr->GetStatusBarText(text, 0) || text.empty()) return;
        m_pressed = true;
        m_env.key(ovui::VK_PAUSE);
    }
    void posted(const ovui::Message&, bool) override {}
    void commandRouted(uint32_t, uint32_t, bool) override {}

private:
    ovui::test::Env& m_env;
    COVFrameMgr* m_mgr;
    bool m_pressed = false;
};

TEST_F(ChangeRecords, PauseStopsAfterTheCurrentRecordAndUndoRestoresTheValues) {
    ASSERT_TRUE(OpenAccounts());
    const std::string before = AccountColumn(Db(), "LOCATION");
    Select({"0-ACC3", "0-ACC1", "0-ACC2"});
    Mgr()->SetStatusBarText("", 0);
    PauseAtFirstProgress pause(env, Mgr());
    ovui::setMessageObserver(&pause);
    Run({{"Location", "Evora"}});
    ovui::setMessageObserver(nullptr);
    // The list's first selected record only; the final message counts it.
    EXPECT_EQ(AccountColumn(Db(), "LOCATION"), "0-ACC1=Lisbon;0-ACC2=Leeds;0-ACC3=Evora;0-ACCX=Oslo;");
    EXPECT_EQ(Status(), OVFormatMessage(23303, {"1", "0"}, 8));
    Undo();
    EXPECT_EQ(AccountColumn(Db(), "LOCATION"), before);

    // All records: every one changed, then undone as one step.
    ASSERT_EQ(Accounts()->SelectAll(), 0);
    Run({{"Location", "Tavira"}});
    EXPECT_EQ(AccountColumn(Db(), "LOCATION"), "0-ACC1=Tavira;0-ACC2=Tavira;0-ACC3=Tavira;0-ACCX=Tavira;");
    Undo();
    EXPECT_EQ(AccountColumn(Db(), "LOCATION"), before);
}

// Undo's item, highlighted, names the step it would take while one record is chosen; with
// several selected, or with nothing to undo, its own prompt.
// Posts the main window's close (as its close box does) once the status bar shows the first
// record's progress.
class CloseAtFirstProgress : public ovui::MessageObserver {
public:
    CloseAtFirstProgress(COVMainWindow* main, COVFrameMgr* mgr) : m_main(main), m_mgr(mgr) {}
    void sent(const ovui::Message&, intptr_t) override {
        std::string text;
        if (m_posted || !m_mgr->GetStatusBarText(text, 0) || text.empty()) return;
        m_posted = true;
        m_main->postMessage(ovui::WM_CLOSE);
    }
    void posted(const ovui::Message&, bool) override {}
    void commandRouted(uint32_t, uint32_t, bool) override {}
    bool m_posted = false;

private:
    COVMainWindow* m_main;
    COVFrameMgr* m_mgr;
};

// The write loop pumps messages so that the window stays alive: a close that arrives meanwhile
// waits until the loop is done, then closes the client.
TEST_F(ChangeRecords, ACloseDuringTheWritesWaitsUntilTheyAreDone) {
    ASSERT_TRUE(OpenAccounts());
    Select({"0-ACC3", "0-ACC1", "0-ACC2"});
    Mgr()->SetStatusBarText("", 0);
    CloseAtFirstProgress closer(Main(), Mgr());
    ovui::setMessageObserver(&closer);
    Run({{"Location", "Sintra"}});
    ovui::setMessageObserver(nullptr);
    ASSERT_TRUE(closer.m_posted);
    EXPECT_EQ(AccountColumn(Db(), "LOCATION"), "0-ACC1=Sintra;0-ACC2=Sintra;0-ACC3=Sintra;0-ACCX=Oslo;");
    ASSERT_NE(Main(), nullptr);
    env.pump();
    EXPECT_EQ(Main(), nullptr);
}

TEST_F(ChangeRecords, TheHighlightedUndoItemNamesTheStepItWouldTake) {
    ASSERT_TRUE(OpenAccounts());
    const intptr_t edit = intptr_t(Main()->menu()->getSubMenu(1).get());
    auto highlightUndo = [&] {
        Main()->sendMessage(ovui::WM_MENUSELECT, ovui::makeWParam(57643, 0), edit);
        return Status();
    };
    const std::string prompt = "Undo the last change";
    EXPECT_EQ(highlightUndo(), prompt);  // nothing done yet
    Select({"0-ACC3", "0-ACC1"});
    Run({{"Location", "Evora"}});
    EXPECT_EQ(highlightUndo(), prompt);  // several records selected
    Accounts()->SetSelectionState(0, 0, {});
    std::string name, step;
    ASSERT_TRUE(Accounts()->EnumUndo(1, name, step));
    EXPECT_NE(step, prompt);
    EXPECT_FALSE(step.empty());
    EXPECT_EQ(highlightUndo(), step);
    Main()->sendMessage(ovui::WM_MENUSELECT, ovui::makeWParam(0, ovui::kMenuClosed), 0);
    EXPECT_EQ(Status(), "Ready");
}

TEST_F(ChangeRecords, ABooleanValueAndTheRememberedRows) {
    ASSERT_TRUE(OpenAccounts());
    Select({"0-ACC3", "0-ACC1"});
    // The sample has no boolean column on the list: its Location column is made one here.
    auto* list = dynamic_cast<COVFrameList*>(Applet());
    ASSERT_NE(list, nullptr);
    COVFieldItem* location = list->GetColumn(1);
    ASSERT_EQ(location->m_strCaption, "Location");
    location->m_nDataType = DTYPE_BOOL;
    std::vector<std::string> shown;
    Run({}, [&](COVChangeRecordsDlg& dlg) {
        SetRow(dlg, 0, "Location", "y");
        shown.push_back(Value(dlg, 0)->text());
        errors.clear();
        SetRow(dlg, 1, "Location", "yes");
        shown.push_back(errors.empty() ? "" : errors.front());
    });
    location->m_nDataType = DTYPE_TEXT;
    EXPECT_EQ(shown, (std::vector<std::string>{"Y", OVFormatMessage(21550, {}, 8)}));

    // Applied rows come back with Ctrl+R on the same applet, Ctrl+Q clears them.
    Run({{"Location", "Sines"}});
    std::vector<std::string> recalled;
    Run({}, [&](COVChangeRecordsDlg& dlg) {
        env.key('R', ovui::test::kCtrl);
        recalled.push_back(Box(dlg, 0)->getCurSel() < 0 ? "" : Box(dlg, 0)->getLBText(Box(dlg, 0)->getCurSel()));
        recalled.push_back(Value(dlg, 0)->text());
        env.key('Q', ovui::test::kCtrl);
        recalled.push_back(std::to_string(Box(dlg, 0)->getCurSel()));
    });
    EXPECT_EQ(recalled, (std::vector<std::string>{"Location", "Sines", "-1"}));
    // On another applet the remembered rows are not this one's: Ctrl+R clears.
    Mgr()->m_strChangeRecordsApplet = "Contact List Applet";
    recalled.clear();
    Run({}, [&](COVChangeRecordsDlg& dlg) {
        SetRow(dlg, 0, "Name", "Kept");
        env.key('R', ovui::test::kCtrl);
        recalled.push_back(std::to_string(Box(dlg, 0)->getCurSel()));
        recalled.push_back(Value(dlg, 0)->text());
    });
    EXPECT_EQ(recalled, (std::vector<std::string>{"-1", ""}));
}

}  // namespace
}  // namespace client::test
