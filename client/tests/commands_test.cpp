// The main window's fixed commands on the sample's "Account List View" (the client fixture adds
// the account "Zephyr Fixture Works"), the merge questions, saving a query, the repository file's
// information and the components of other programs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/status_bar.h"
#include "client/tests/client_fixture.h"
#include "client/tests/runtime_folder.h"
#include "common/object_base.h"
#include "ids/command_ids.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/grid.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/message_bar_service.h"
#include "uiframe/testing/script_session.h"
#include "uiframe/dialogs/about_cdf_dlg.h"
#include "uiframe/dialogs/import_dlgs.h"
#include "uiframe/dialogs/tech_support_dlg.h"

namespace client::test {
namespace {

// The number a query of the database file answers.
long long Count(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return n;
}

// The first column of the query's first row as text.
std::string Text(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    std::string text = "<none>";
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return text;
}

bool Exec(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    bool ok = sqlite3_open(db.c_str(), &handle) == SQLITE_OK &&
              sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

class Commands : public ClientTest {
protected:
    // Logged on with the account list open; false when it did not open.
    bool OpenAccounts(CStringArray more = {}) {
        if (StartLoggedOn(std::move(more)) != 1) return false;
        env.pump();  // the finish of the start
        Command(ViewId("Account List View"));
        return Mgr()->m_strViewName == "Account List View" && Accounts();
    }
    COVBusComp* Accounts() const {
        COVFrame* applet = Mgr()->GetActiveFrame();
        return applet ? applet->GetBusComp() : nullptr;
    }
    std::string Name() const {
        std::string name;
        if (COVBusComp* accounts = Accounts()) accounts->FieldValue("Name", name);
        return name;
    }
    std::string Db() const { return ov::JoinPath(m_root, "orvane.db"); }
};

TEST_F(Commands, TheFixedCommandsOnTheAccountList) {
    ASSERT_TRUE(OpenAccounts());
    ASSERT_EQ(Name(), "Blue Fern Studio");
    const long long accounts = Count(Db(), "SELECT COUNT(*) FROM OV_ACCOUNT");
    struct Case {
        const char* what;
        std::function<void()> before;
        uint32_t id;
        bool enabled;
        bool run;
        std::function<void()> check;
    };
    const auto none = [] {};
    const Case cases[] = {
        {"first", none, 15343, true, false, none},
        {"last", none, 15344, true, false, none},
        {"previous", none, 15306, true, false, none},
        {"next moves to the second account", none, 15307, true, true,
         [&] { EXPECT_EQ(Name(), "Harbour Supplies"); }},
        {"previous moves back", none, 15306, true, true, [&] { EXPECT_EQ(Name(), "Blue Fern Studio"); }},
        {"no create record while insertion is off", [] { OVGetProductConfig()->m_bEnableInsertRecord = 0; }, cmd::kCreateRecord,
         false, false, [] { OVGetProductConfig()->m_bEnableInsertRecord = 1; }},
        {"create record while it is on", none, cmd::kCreateRecord, true, false, none},
        {"a new record", none, cmd::kNewRecord, true, true, [&] { EXPECT_EQ(Name(), ""); }},
        {"undone: no new row", none, 15303, true, true,
         [&] {
             EXPECT_EQ(Count(Db(), "SELECT COUNT(*) FROM OV_ACCOUNT"), accounts);
             EXPECT_EQ(Name(), "Blue Fern Studio");
         }},
        {"the last account", none, 15344, true, true, [&] { EXPECT_EQ(Name(), "Zephyr Fixture Works"); }},
        {"deleted", [&] { env.prompt.script(ovui::IDYES); }, 15305, true, true,
         [&] {
             // The deferred delete is written when the applet posts its changes.
             EXPECT_EQ(Name(), "Kettleby Mills");
             EXPECT_EQ(Mgr()->GetActiveFrame()->PostChangesToBC(1), 1);
             EXPECT_EQ(Count(Db(), "SELECT COUNT(*) FROM OV_ACCOUNT WHERE ROW_ID = '0-ACCX'"), 0);
             EXPECT_EQ(Count(Db(), "SELECT COUNT(*) FROM OV_ACCOUNT"), accounts - 1);
         }},
        {"find with the repository's finds", none, 15325, true, false, none},
        {"no find while the local database waits", [&] { Main()->m_bLocalDbInitPending = 1; }, 15325, false, false,
         [&] { Main()->m_bLocalDbInitPending = 0; }},
        {"the main toolbar checked as shown", none, 59392, true, false,
         [&] { EXPECT_EQ(Update(59392).checked, 1); }},
        {"change records wants several records selected", none, 15376, false, false, none},
        {"sending mail comes later", none, 15367, false, false, none},
        {"import into the accounts", none, 15366, true, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_EQ(Update(c.id).enabled, c.enabled);
        if (c.run) Command(c.id);
        c.check();
    }
    // The undo-record item reads as the applet says, else as 22154.
    unsigned textId = 0;
    Mgr()->GetActiveFrame()->CanCancelRecordEdits(&textId);
    EXPECT_EQ(Update(15303).text, OVFormatMessage(uint16_t(textId ? textId : 22154), {}, 0));
    // The wheel turned towards the user moves to the next record.
    Command(15343);
    const std::string first = Name();
    EXPECT_EQ(Main()->sendMessage(0x020A, ovui::makeWParam(0, uint32_t(uint16_t(-120)))), 1);
    EXPECT_NE(Name(), first);
    EXPECT_EQ(Main()->sendMessage(0x020A, ovui::makeWParam(0, 120)), 1);
    EXPECT_EQ(Name(), first);
    // Without an expense view the new expense is refused; a developer message without a handler.
    AnswerBoxes(1);
    env.prompt.boxes.clear();
    Command(15411);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(21628, {}, 8)}));
    EXPECT_EQ(Main()->sendMessage(1025, 3), 20965);
}

TEST_F(Commands, WithoutAnActiveAppletTheAppletsCommandsAreDisabledAndDoNothing) {
    // The broadcast service (the tests' stand-in) broadcasts.
    COVMessageBarService::ResetScript();
    ASSERT_EQ(StartLoggedOn(), 1);
    ASSERT_EQ(Mgr()->GetActiveFrame(), nullptr);
    for (uint32_t id : {57634u, 57643u, 15302u, 15304u, 15305u, 15310u, 15343u, 15307u, 15361u, 15336u, 15373u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Update(id).enabled);
        Command(id);
    }
    // Without a view the find still opens from the repository's finds; the bars follow theirs.
    EXPECT_TRUE(Update(15325).enabled);
    EXPECT_TRUE(Update(59393).enabled);
    EXPECT_EQ(Update(59393).checked, 1);
    // The message bar is made, shown as its preference says; its command hides and shows it.
    ASSERT_NE(Main()->m_pMessageBar, nullptr);
    EXPECT_TRUE(Update(15401).enabled);
    EXPECT_EQ(Update(15401).checked, 1);
    EXPECT_TRUE(Main()->m_pMessageBar->isVisible());
    Command(15401);
    EXPECT_EQ(Update(15401).checked, 0);
    EXPECT_FALSE(Main()->m_pMessageBar->isVisible());
    Command(15401);
    EXPECT_EQ(Update(15401).checked, 1);
    // Nothing seen yet to go back or forward to.
    EXPECT_FALSE(Update(15388).enabled);
    EXPECT_FALSE(Update(15389).enabled);
    EXPECT_TRUE(env.prompt.boxes.empty());
}

// The navigation history: a view change and a drill-down each give a way back, Back and Forward
// walk it, and the next start finds the threads the session file kept.
TEST_F(Commands, BackAndForwardWalkTheViewsAndDrillDownsSeen) {
    ASSERT_TRUE(OpenAccounts());
    ASSERT_NE(Mgr()->m_pThreadArray, nullptr);
    const auto view = [&] { return Mgr()->m_strViewName; };
    const auto go = [&](uint32_t id) {
        Command(id);
        env.pump();
    };
    go(ViewId("Contact List View"));
    ASSERT_EQ(view(), "Contact List View");
    EXPECT_TRUE(Update(15388).enabled);
    EXPECT_FALSE(Update(15389).enabled);
    go(15388);
    EXPECT_EQ(view(), "Account List View");
    EXPECT_TRUE(Update(15389).enabled);
    go(15389);
    EXPECT_EQ(view(), "Contact List View");
    // The account's name drills down to its detail; Back returns to the list on that account.
    go(ViewId("Account List View"));
    go(15307);
    const std::string account = Name();
    ASSERT_EQ(account, "Harbour Supplies");
    EXPECT_TRUE(Update(15342).enabled);
    go(15342);
    ASSERT_EQ(view(), "Account Detail View");
    ASSERT_NE(Mgr()->GetFrame("Contact List Applet"), nullptr);
    EXPECT_EQ(Name(), account);
    EXPECT_TRUE(Update(15388).enabled);
    go(15388);
    EXPECT_EQ(view(), "Account List View");
    EXPECT_EQ(Name(), account);
    const size_t saved = Mgr()->m_pThreadArray->GetSavedThreads().size();
    EXPECT_GT(saved, 0u);
    Stop();
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    ASSERT_NE(Mgr()->m_pThreadArray, nullptr);
    EXPECT_GE(Mgr()->m_pThreadArray->GetSavedThreads().size(), saved);
    EXPECT_TRUE(env.prompt.boxes.empty());
}

TEST_F(Commands, TheMergeQuestionNamesTheRecordsToMerge) {
    ASSERT_TRUE(OpenAccounts());
    COVBusComp* accounts = Accounts();
    struct Case {
        const char* what;
        std::function<void()> select;
        uint16_t message;
        std::vector<std::string> parameters;
    };
    const Case cases[] = {
        // All four selected, the current one among them.
        {"all", [&] { ASSERT_EQ(accounts->SelectAll(), 0); }, 22155, {"4", "Blue Fern Studio"}},
        // None selected: the current record is the one more.
        {"none", [&] { ASSERT_EQ(accounts->InvertSelection(), 0); }, 22156, {"1", "Blue Fern Studio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        env.prompt.boxes.clear();
        env.prompt.script(ovui::IDCANCEL);
        Command(15361);
        std::string description;
        accounts->BldPrimeKeyDesc(description);
        CStringArray parameters = c.parameters;
        parameters[1] = description;
        EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(c.message, parameters, 8)}));
    }
}

TEST(MergeQuestion, TheMessageAndItsCountByWhatTheComponentTells) {
    const std::string description = "Blue Fern Studio";
    struct Case {
        int known;
        long selected;
        int current;
        bool described;
        int asked;
        uint16_t message;
        CStringArray parameters;
    };
    const Case cases[] = {
        {1, 2, 0, true, 1, 22156, {"3", description}},  // two selected without the current one: three
        {1, 2, 1, true, 1, 22155, {"2", description}},
        {1, 2, 1, false, 1, 22157, {"2"}},
        {1, 2, 0, false, 1, 22158, {"3"}},
        {0, 0, 1, true, 1, 22155, {"???", description}},  // the count failed
        {0, 0, 0, false, 1, 22158, {"???"}},
        {1, 0, 1, true, 0, 0, {}},  // nothing to merge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.known) + " " + std::to_string(c.selected) + " " + std::to_string(c.current) +
                     " " + std::to_string(c.described));
        OVMergeQuestion question;
        EXPECT_EQ(OVMakeMergeQuestion(c.known, c.selected, c.current, c.described ? &description : nullptr, question),
                  c.asked);
        if (!c.asked) continue;
        EXPECT_EQ(question.message, c.message);
        EXPECT_EQ(question.parameters, c.parameters);
    }
}

TEST_F(Commands, SavingAQueryUpdatesItsNamedQueryOrAsksForAName) {
    ASSERT_TRUE(OpenAccounts());
    COVBusObj* busObj = Mgr()->m_pBusObj;
    ASSERT_NE(busObj, nullptr);
    std::string before;
    ASSERT_EQ(busObj->GetQuerySpec(before), 0);
    ASSERT_TRUE(Exec(Db(), "INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES "
                           "('0-SQX', 'Account', 'Client Saved Accounts', " + Quoted(before) + ")"));
    // Without a named query: the save-as dialog.
    env.modal.answer(ovui::ModalKind::Dialog, "15055", [](ovui::ModalRequest& r) -> intptr_t {
        static_cast<ovui::Dialog*>(r.window)->endDialog(ovui::IDCANCEL);
        return ovui::IDCANCEL;
    });
    Command(15331);
    EXPECT_EQ(Requests("15055"), 1);
    // With one: its text replaced by the current query, without a dialog.
    ASSERT_EQ(busObj->SetNamedQuery("Client Saved Accounts"), 0);
    ASSERT_EQ(Accounts()->SetSearchSpec("Name", "Blue*", 0, 0), 0);
    std::string after;
    ASSERT_EQ(busObj->GetQuerySpec(after), 0);
    ASSERT_NE(after, before);
    Command(15331);
    EXPECT_EQ(Requests("15055"), 1);
    EXPECT_EQ(Text(Db(), "SELECT QUERY_TEXT FROM OV_SAVED_QUERY WHERE ROW_ID = '0-SQX'"), after);
}

// The services found by name: a missing one shows the model's error; the preferences offer the
// synchronisation page only off a docked data source and give the workspace its gutters colour.
TEST_F(Commands, TheServicesAreFoundByNameAndAMissingOneIsShown) {
    ASSERT_EQ(StartLoggedOn(), 1);
    errors.clear();
    Command(15392);
    EXPECT_EQ(errors, (std::vector<std::string>{"The service COVPreferencesService could not be found."}));
    std::vector<std::string>& journal = uiframe::test::ScriptJournal();
    journal.clear();
    COVTestRecordingService::Register("COVPreferencesService", Mgr()->m_pModel);
    COVTestRecordingService::Register("COVExternalSearch", Mgr()->m_pModel);
    Mgr()->GetPrefs()->SetFrameGuttersColor(0x00336699);
    Command(15392);
    Command(15374);
    OVGetProductConfig()->m_bDocked = 1;
    Command(15392);
    OVGetProductConfig()->m_bDocked = 0;
    EXPECT_EQ(journal, (std::vector<std::string>{"service COVPreferencesService Start AddDockPP",
                                                          "service COVExternalSearch Start ",
                                                          "service COVPreferencesService Start "}));
    EXPECT_EQ(Main()->m_pMDIClient->GetColor(), 0x00336699u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Commands, TheRepositorysInformationShowsTheFullCompile) {
    ASSERT_EQ(StartLoggedOn({"/X"}), 1);
    std::vector<std::string> seen;
    env.modal.answer(ovui::ModalKind::Dialog, "11438", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dialog = *static_cast<ovui::Dialog*>(r.window);
        for (uint32_t id : {OVIDC_CDF_VERSION_NUMBER, OVIDC_CDF_FILE}) seen.push_back(dialog.getDlgItem(id)->text());
        seen.push_back(dialog.getDlgItem(OVIDC_CDF_FULL)->isEnabled() ? "full" : "-");
        seen.push_back(dialog.getDlgItem(OVIDC_CDF_INCREMENTAL)->isEnabled() ? "incremental" : "-");
        seen.push_back(dialog.getDlgItem(OVIDC_CDF_COMPILE[0])->text().empty() ? "-" : "time");
        dialog.endDialog(ovui::IDOK);
        return ovui::IDOK;
    });
    EXPECT_TRUE(Update(15405).enabled);
    Command(15405);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "12");
    EXPECT_EQ(std::filesystem::path(seen[1]).filename(), "orvane.rep");
    EXPECT_EQ(seen[2], "full");
    EXPECT_EQ(seen[3], "-");
    EXPECT_EQ(seen[4], "time");
}

// Help, Technical Support on the sample: its support lines and web page from the system
// preferences ("None" shows as nothing), the logon's user, and no error.
TEST_F(Commands, TechnicalSupportShowsTheSamplesSupportEntries) {
    ASSERT_EQ(StartLoggedOn(), 1);
    std::vector<std::string> seen;
    bool link = false;
    env.modal.answer(ovui::ModalKind::Dialog, std::to_string(OVDLG_TECH_SUPPORT), [&](ovui::ModalRequest& r) -> intptr_t {
        auto& dialog = *static_cast<ovui::Dialog*>(r.window);
        for (uint32_t id : {OVIDC_TS_NUMBER1, OVIDC_TS_NUMBER2, OVIDC_TS_NUMBER3, OVIDC_TS_NUMBER4, OVIDC_TS_LOGIN})
            seen.push_back(dialog.getDlgItem(id)->text());
        link = dialog.getDlgItem(OVIDC_TS_LINK)->isVisible();
        dialog.endDialog(ovui::IDOK);
        return ovui::IDOK;
    });
    errors.clear();
    EXPECT_TRUE(Update(15335).enabled);
    Command(15335);
    // Main, Asia ("None"), Europe, Americas; the user.
    EXPECT_EQ(seen, (std::vector<std::string>{"+44 113 000 0900", "", "+31 30 000 0901", "+1 617 000 0902", "ORVDEMO"}));
    EXPECT_TRUE(link);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The user's own programs reach the developer-message handler through the hand-over channel:
// the data as received, with its own size, whatever the message claims.
TEST_F(Commands, OtherProgramsMessagesComeThroughTheChannelWithTheDataTheySent) {
    PrivateRuntimeFolder runtime;
    ASSERT_EQ(StartLoggedOn(), 1);
    static std::vector<std::string> seen;
    seen.clear();
    Mgr()->SetDevMsgHandler([](unsigned number, void* data, unsigned size) -> long {
        seen.push_back(std::to_string(number) + ":" + (data ? std::string(static_cast<char*>(data), size) : "-") + ":" +
                       std::to_string(size));
        return 33;
    });
    std::string error;
    const auto served = ovui::ShellOpenChannel::defaultPath(error);
    ASSERT_TRUE(served) << error;
    const std::string& path = *served;
    // A pointer-like lParam and a payload with a zero inside.
    const std::string parcel("par\0cel", 7);
    ASSERT_TRUE(ovui::ShellOpenChannel::send(path, {0x004A, 9, 0x7fff0000, parcel}, error)) << error;
    ASSERT_TRUE(ovui::ShellOpenChannel::send(path, {1025, 4, 0, "ignored"}, error)) << error;
    ASSERT_TRUE(ovui::ShellOpenChannel::send(path, {0x004A, 5, 0, ""}, error)) << error;  // no data
    env.pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"9:" + parcel + ":7", "4:-:0"}));
    Mgr()->SetDevMsgHandler(nullptr);
    Stop();
}

}  // namespace
}  // namespace client::test

namespace client::test {
namespace {

// The finish of the start: the window painted before the start-up view's applets are made, each
// step's effect there; then the first view of the Screens menu opened and its picture read.
TEST_F(Commands, TheFinishOfTheStartThenTheAccountListsPicture) {
    SavePreferences([](COVPrfVelmor& prefs) {
        prefs.SetStartupView("Solo View");
        prefs.SetListFontSizeIndex(2);
    });
    ASSERT_EQ(StartLoggedOn({"/R", "1024x700"}), 1);
    ASSERT_TRUE(Mgr()->m_strViewName.empty());
    ASSERT_TRUE(Mgr()->GetAlarmDate().empty());
    const size_t from = env.log().entries().size();
    env.pump();
    EXPECT_EQ(Main()->m_bInitFinished, 1);
    // 2 before 9: the window's bars painted at once, then the start-up view's applets made; the
    // command's entry is logged once it has been handled.
    const auto entries = env.log().entries();
    using Entry = ovui::test::Log::Entry;
    size_t finish = entries.size(), painted = entries.size(), created = entries.size();
    for (size_t i = from; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.kind == Entry::Command && e.message == COVMainWindow::kCmdFinishInit) {
            finish = i;
            break;
        }
        if (e.kind != Entry::Sent) continue;
        if (e.message == ovui::WM_PAINT && painted == entries.size()) painted = i;
        if (e.message == ovui::WM_CREATE && created == entries.size()) created = i;
    }
    EXPECT_LT(painted, created);
    EXPECT_LT(created, finish);
    EXPECT_LT(finish, entries.size());
    // 5, 6, 7 and 9.
    EXPECT_GT(Mgr()->m_rectSectors.right, Mgr()->m_rectSectors.left);
    EXPECT_FALSE(Mgr()->GetAlarmDate().empty());
    EXPECT_EQ(Mgr()->GetFontSizeIndex(), 2);
    EXPECT_EQ(Mgr()->m_strViewName, "Solo View");
    // Once only.
    Command(COVMainWindow::kCmdFinishInit);
    EXPECT_EQ(Mgr()->m_strViewName, "Solo View");

    Command(COVMainWindow::kFirstViewCommand);
    ASSERT_EQ(Mgr()->m_strViewName, "Account List View");
    env.idle();
    env.pump();
    // The title names the view.
    EXPECT_EQ(Main()->text(), "Orvane Sales - Sample Database - Accounts");
    auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Account List Applet"));
    COVFrame* form = Mgr()->GetFrame("Account Form Applet");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Mgr()->GetActiveFrame(), list);
    const ovui::test::Picture shot = ovui::test::Env::render(*Main());
    const std::string file = ov::test::PicturesDir() + "/client-account-view.png";
    std::string error;
    ASSERT_TRUE(shot.savePng(file, error)) << error;
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(file);
    ASSERT_FALSE(picture.isNull());
    const ovui::Point origin{Main()->windowRect().left, Main()->windowRect().top};
    auto pixel = [&](ovui::Window& window, ovui::Point p) {
        const ovui::Point at = window.clientToScreen(p);
        return picture.pixel(at.x - origin.x, at.y - origin.y);
    };
    COVPrfVelmor* prefs = Mgr()->GetPrefs();
    const ovui::Rect l = list->clientRect(), f = form->clientRect();
    // The active list's frame highlighted, the form's not.
    EXPECT_EQ(pixel(*list, {1, l.bottom - 2}), ovui::Color{prefs->GetFrameHighlightColor(0)});
    EXPECT_EQ(pixel(*list, {l.right - 2, l.bottom / 2}), ovui::Color{prefs->GetFrameHighlightColor(0)});
    EXPECT_EQ(pixel(*form, {1, f.bottom - 2}), ovui::Color{prefs->GetFrameUnhighlightColor(0)});
    EXPECT_EQ(pixel(*form, {f.right - 2, f.bottom / 2}), ovui::Color{prefs->GetFrameUnhighlightColor(0)});
    // The list's title in the active title colour.
    ovui::Window* title = list->GetFieldItemWnd("AppletTitle");
    ASSERT_NE(title, nullptr);
    const ovui::Rect t = title->clientRect();
    EXPECT_EQ(pixel(*title, {t.right - 4, t.bottom / 2}), ovui::Color{prefs->GetFrameActiveTitleColor(0)});
    // Text in the current row's first cell.
    ovui::CDataTbl* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    ovui::Rect cell;
    ASSERT_EQ(grid->cellRect(0, grid->cursorRow(), cell), 0);
    const ovui::Color back{prefs->GetListBackColor(0)}, alternate{prefs->GetListAltBackColor(0)};
    int ink = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) {
            const ovui::Color c = pixel(*grid, {x, y});
            ink += !(c == back) && !(c == alternate);
        }
    EXPECT_GT(ink, 20);
}

// The import of a file of the accounts' source "Ledger" through the wizard's pages: a cancelled
// setup changes nothing, a failing scan shows its error without the later pages, and a run
// imports, shows the status page with the log closed and puts the accounts' query back.
TEST_F(Commands, AnImportRunsTheWizardAndPutsTheAccountsBack) {
    ASSERT_EQ(StartLoggedOn(), 1);
    AnswerBoxes(1);
    Command(15366);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{OVFormatMessage(21537, {}, 8)}));
    Stop();
    ASSERT_TRUE(OpenAccounts());
    COVBusComp* accounts = Accounts();
    ASSERT_EQ(accounts->SetSearchSpec("Name", "Blue*", 0, 0), 0);
    ASSERT_EQ(accounts->Execute(0, 0, 0), 0);
    ASSERT_EQ(accounts->Home(), 0);
    const long long before = Count(Db(), "SELECT COUNT(*) FROM OV_ACCOUNT");
    const std::string log = ov::JoinPath(m_root, "import.log");
    auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = ov::JoinPath(m_dir, name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    auto click = [&](ovui::Dialog& d, uint32_t id) {
        ovui::Window* w = d.getDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        env.click(*w, {w->clientRect().width() / 2, w->clientRect().height() / 2});
    };
    struct Case {
        const char* what;
        std::string file;  // empty: the setup page is cancelled
        std::vector<std::string> errors;
        int mappings;
        std::vector<std::string> status;  // lines, imported, rejected; empty: no status page
        long long added;
        const char* source = "Ledger";
        std::vector<std::string> summary = {"2", "1", "0", "1"};  // the log's last line
    };
    const std::string empty = write("empty.csv", "");
    const std::string ledger =
        write("ledger.csv", "Company,Kind\nQuorn Fixture Traders,Partner\nBlue Fern Studio,Customer\n");
    const std::string noKind = write("no-kind.csv", "Company\nUrsel Fixture Yard\n");
    const std::string listed = write("listed.csv",
                                     "Name,Location,Main Phone\nVantor Fixture Mills,Leeds,0113 496 0001\n"
                                     "Wrenna Fixture Hall,York,01904 496002\n");
    const Case cases[] = {
        {"cancelled", "", {}, 0, {}, 0},
        {"a failing scan", empty, {OVFormatMessage(21532, {empty}, 8)}, 0, {}, 0},
        // A source's column missing: shown, and nothing mapped, run or counted on a status page.
        {"a column missing", noKind, {OVFormatMessage(21354, {"Kind"}, 8)}, 0, {}, 0},
        {"imported, the existing account rejected", ledger, {}, 1, {"2", "1", "1"}, 1},
        {"the list's own columns, the first source", listed, {}, 1, {"2", "2", "0"}, 2, "Account List",
         {"2", "2", "0", "0"}},
    };
    long long imported = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.modal.requests.clear();
        errors.clear();
        env.prompt.boxes.clear();
        std::string logAtStatus;
        std::vector<std::string> shown;
        env.modal.answer(ovui::ModalKind::Dialog, "11458", [&](ovui::ModalRequest& r) -> intptr_t {
            auto* d = static_cast<ovui::Dialog*>(r.window);
            EXPECT_EQ(accounts->IsImportMode(), 1);
            if (c.file.empty()) {
                d->endDialog(ovui::IDCANCEL);
                return ovui::IDCANCEL;
            }
            d->getDlgItem(OVIDC_IMPORT_FILE)->setText(c.file);
            auto* sources = dynamic_cast<ovui::ComboBox*>(d->getDlgItem(OVIDC_IMPORT_SOURCE));
            EXPECT_NE(sources, nullptr);
            if (sources) EXPECT_GE(sources->setCurSel(sources->findStringExact(-1, c.source)), 0);
            click(*d, ovui::IDOK);
            return 0;
        });
        env.modal.answer(ovui::ModalKind::Dialog, "11455", [&](ovui::ModalRequest& r) -> intptr_t {
            click(*static_cast<ovui::Dialog*>(r.window), ovui::IDOK);
            return 0;
        });
        env.modal.answer(ovui::ModalKind::Dialog, "11459", [&](ovui::ModalRequest& r) -> intptr_t {
            auto* d = static_cast<ovui::Dialog*>(r.window);
            for (uint32_t id : {OVIDC_IMPORT_STATUS_LINES, OVIDC_IMPORT_STATUS_INSERTED, OVIDC_IMPORT_STATUS_REJECTED})
                shown.push_back(d->getDlgItem(id)->text());
            std::string error;
            logAtStatus = ov::ReadFileBytes(log, error).value_or(error);
            click(*d, ovui::IDOK);
            return 0;
        });
        Command(15366);
        EXPECT_EQ(Requests("11458"), 1);
        EXPECT_EQ(Requests("11455"), c.mappings);
        EXPECT_EQ(Requests("11459"), c.status.empty() ? 0 : 1);
        EXPECT_EQ(shown, c.status);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(env.prompt.boxes.empty());
        imported += c.added;
        EXPECT_EQ(Count(Db(), "SELECT COUNT(*) FROM OV_ACCOUNT"), before + imported);
        EXPECT_EQ(accounts->IsImportMode(), 0);
        std::string pane = "<none>";
        Mgr()->GetStatusBarText(pane, 0);
        EXPECT_EQ(pane, "");
        // The accounts' own query again (not the import's last key), on its first record.
        std::string spec;
        accounts->GetSearchSpec("Name", spec, 0);
        EXPECT_NE(spec.find("Blue*"), std::string::npos) << spec;
        long rows = 0;
        EXPECT_EQ(accounts->GetNumRows(rows), 1);
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(Name(), "Blue Fern Studio");
        if (c.added) {
            // The status page shows the whole run's log.
            // The rejected line names the key that it would repeat.
            const bool rejected = c.status[2] != "0";
            EXPECT_EQ(logAtStatus.find(OVFormatMessage(27346, {"Name"}, 8)) != std::string::npos, rejected)
                << logAtStatus;
            EXPECT_NE(logAtStatus.find(OVFormatMessage(22068, c.summary, 8)), std::string::npos) << logAtStatus;
        }
    }
    EXPECT_EQ(Text(Db(), "SELECT ACCOUNT_TYPE FROM OV_ACCOUNT WHERE NAME = 'Quorn Fixture Traders'"), "Partner");
    EXPECT_EQ(Text(Db(), "SELECT LOCATION || '/' || MAIN_PHONE FROM OV_ACCOUNT WHERE NAME = 'Wrenna Fixture Hall'"),
              "York/01904 496002");
}

}  // namespace
}  // namespace client::test
