// The sample application end to end, on the real object manager, engine, connector and SQLite:
// the built sample's database and repository copied into the test's own folder (only its user
// may open it), the application model loaded and logged on as the sample's user with the
// sample's password file, the frame manager over the test main window building "Account List
// View". An account's location is changed in the list's cell and written, read back from
// SQLite, the main window's picture written and checked, and a change another session made
// meanwhile refuses the next write.
#include <gtest/gtest.h>

#include <filesystem>

#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "objmgr/om_messages.h"
#include "objmgr/tests/client_root.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/grid.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/message_box.h"
#include "platform/ui/status_bar.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/dialogs/error_dlg.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/main_window.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"
#include "uiframe/uiframe.h"

namespace uiframe::test {
namespace {

// Each notification the Account component gives, with the number of messages the window layer
// had delivered when it came.
class RoadObserver : public COVRecordingObserver {
public:
    explicit RoadObserver(ovui::test::Env& env) : m_env(env) {}
    void NotifyNewData(const char* field) override { Stamp("NotifyNewData " + std::string(field ? field : "")); }
    void NotifyNewData() override { Stamp("NotifyNewData"); }
    void NotifyNewRecordData() override { Stamp("NotifyNewRecordData"); }
    void NotifyNewActiveRow() override { Stamp("NotifyNewActiveRow"); }
    void NotifyScrollData(int forward) override { Stamp("NotifyScrollData " + std::to_string(forward)); }
    struct Line {
        size_t delivered;
        std::string text;
    };
    std::vector<Line> lines;

private:
    void Stamp(std::string text) { lines.push_back({m_env.log().entries().size(), std::move(text)}); }
    ovui::test::Env& m_env;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        env.modal.answer(ovui::ModalKind::Dialog, std::to_string(OVDLG_ERROR), [this](ovui::ModalRequest& request) -> intptr_t {
            ovui::Window* text = request.window ? request.window->childFromControlId(OVIDC_ERROR_TEXT) : nullptr;
            errorDialogs.push_back(dynamic_cast<COVErrorDlg*>(request.window) && text ? text->text() : "?");
            return ovui::IDOK;
        });
    }
    void TearDown() override { Stop(); }

    // A fresh copy of the built sample in a folder of the test's own, the session on it and the
    // view built.
    void Start(const std::string& name) {
        dir = ov::JoinPath(ov::test::FreshTestFolder(), name);
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        using std::filesystem::perms;
        ASSERT_EQ(std::filesystem::status(dir).permissions() & (perms::group_all | perms::others_all), perms::none);
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(dir, "locks").c_str(), 1);
        std::string error;
        ASSERT_TRUE(storetest::CopySample(dir, secret, error)) << error;
        ASSERT_FALSE(secret.empty());
        omtest::MakeClientRoot(dir);
        std::filesystem::copy_file(ov::test::SampleDir() + "/OBJECTS/orvane.rep", dir + "/OBJECTS/orvane.rep");
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(dir, "orvane.db"), secret, error)) << error;
        ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
        entered = true;
        config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(config->ReadFile(ov::JoinPath(dir, "ORVANE.CFG").c_str()), 1);
        mgr = std::make_unique<COVFrameMgr>(config.get(), "ENU", "ENU", 3);
        auto* model = new COVUdfLoader(mgr.get());
        mgr->m_pModel = model;
        ASSERT_EQ(model->Load(config.get()), 0) << storetest::FirstMessage(*model);
        ASSERT_EQ(model->SetupDataSource(), 0) << storetest::FirstMessage(*model);
        omtest::TracedSql().clear();
        ASSERT_EQ(model->Login(storetest::SampleLogon(secret), omtest::TraceSql), 0) << storetest::FirstMessage(*model);
        ASSERT_EQ(model->RestrictViews(), 0) << storetest::FirstMessage(*model);
        main = std::make_unique<TestMainWindow>();
        ASSERT_TRUE(main->make(*mgr));
        auto* status = new ovui::StatusBar;
        status->setAutoDelete(true);
        ASSERT_TRUE(status->create(main.get()));
        status->setIndicators({0, 0xE710});
        mgr->m_pStatusBar = status;
        mgr->Init();
        ASSERT_EQ(mgr->LoadPreferences(), 1);
        ASSERT_EQ(mgr->BuildView("Account List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1)
            << ::testing::PrintToString(mgr->GetShownErrors());
        env.pump();
        // The password is in no trace, from the logon on, nor in a message shown.
        EXPECT_EQ(Trace().find(secret), std::string::npos);
        for (const std::string& shown : mgr->GetShownErrors()) EXPECT_EQ(shown.find(secret), std::string::npos);
        list = dynamic_cast<COVFrameList*>(mgr->GetFrame("Account List Applet"));
        form = mgr->GetFrame("Account Form Applet");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(form, nullptr);
        grid = list->GetGrid();
        bc = list->GetBusComp();
        ASSERT_EQ(form->GetBusComp(), bc);
        ASSERT_EQ(bc->RegNotifyObj(&road, registration), 0);
        registered = true;
    }
    void Stop() {
        if (registered && bc) bc->UnRegNotifyObj(registration);
        registered = false;
        list = nullptr;
        form = nullptr;
        grid = nullptr;
        bc = nullptr;
        EndSampleSession(mgr, config, entered);
        if (main && main->id()) main->destroy();
        main.reset();
    }

    std::vector<std::string> Sql(const std::string& statement) const {
        return omtest::SqlRows(ov::JoinPath(dir, "orvane.db"), statement);
    }
    std::vector<std::string> Column(int column) const { return GridColumn(*grid, column); }
    // A point of the cell right of its text: the names are links to their drill-down.
    ovui::Point Beside(int column, int row) const {
        ovui::Rect cell;
        EXPECT_EQ(grid->cellRect(column, row, cell), 0);
        return {cell.right - 4, (cell.top + cell.bottom) / 2};
    }
    ovui::Point Centre(int column, int row) const {
        ovui::Rect cell;
        EXPECT_EQ(grid->cellRect(column, row, cell), 0);
        return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    std::string FormText(const char* control) const {
        auto* editor = dynamic_cast<COVUIField*>(form->GetFieldItemWnd(control));
        return editor ? editor->text() : "-";
    }
    std::string Trace() const {
        std::string all;
        for (const std::string& piece : omtest::TracedSql()) all += piece;
        return all;
    }
    // The grid's codes to its applet and the component's notifications, each notification
    // after the code whose handling it came in.
    std::vector<std::string> Road(size_t from) {
        std::vector<std::string> out;
        const auto entries = env.log().entries();
        size_t next = 0;
        while (next < road.lines.size() && road.lines[next].delivered < from) ++next;
        for (size_t i = from; i < entries.size(); ++i) {
            const auto& e = entries[i];
            if (e.kind != ovui::test::Log::Entry::Sent || e.message != ovui::WM_COMMAND || e.hwnd != list->id() ||
                ovui::loWord(e.wParam) != grid->controlId())
                continue;
            const uint32_t code = ovui::hiWord(e.wParam);
            if (code != ovui::DTN_CLICK && code != ovui::DTN_POSCHANGED) continue;
            out.push_back("grid " + std::to_string(code));
            // The entry is kept once its message was handled: what came before it came during it.
            for (; next < road.lines.size() && road.lines[next].delivered <= i; ++next) out.push_back(road.lines[next].text);
        }
        for (; next < road.lines.size(); ++next) out.push_back(road.lines[next].text);
        return out;
    }

    struct Seen {
        std::vector<std::string> rows;
        std::string update;  // its statement and bind variables, the time of the change left out
        std::vector<uint32_t> pixels;
    };
    void Scenario(Seen& seen);

    ovui::test::Env env;
    ovui::Application app;
    std::string dir, secret;
    std::unique_ptr<COVProductConfig> config;
    std::unique_ptr<TestMainWindow> main;
    std::unique_ptr<COVFrameMgr> mgr;
    bool entered = false;
    COVFrameList* list = nullptr;
    COVFrame* form = nullptr;
    ovui::CDataTbl* grid = nullptr;
    COVBusComp* bc = nullptr;
    RoadObserver road{env};
    uint16_t registration = 0;
    bool registered = false;
    std::vector<std::string> errorDialogs;
};

constexpr int kName = 0, kLocation = 1;

void EndToEnd::Scenario(Seen& seen) {
    // 1. The rows are the accounts as SQLite has them, in the component's order (by name); the
    // form shows the current record, the first.
    const std::vector<std::string> accounts = Sql("SELECT NAME, LOCATION FROM OV_ACCOUNT ORDER BY NAME");
    ASSERT_EQ(accounts.size(), 3u);
    std::vector<std::string> shown;
    for (int row = 0; row < grid->rowCount(); ++row) shown.push_back(Column(kName)[row] + "|" + Column(kLocation)[row]);
    EXPECT_EQ(shown, accounts);
    seen.rows = shown;
    const std::string first = ov::Split(accounts[0], '|')[0], second = ov::Split(accounts[1], '|')[0];
    EXPECT_EQ(FormText("Name"), first);
    EXPECT_EQ(grid->cursorRow(), 0);

    // 2. The second row's Location cell: the click, then the row change; the form follows.
    size_t from = env.log().entries().size();
    env.click(*grid, Centre(kLocation, 1));
    std::vector<std::string> road2 = Road(from);
    EXPECT_EQ(road2.front(), "grid 18");
    EXPECT_NE(std::find(road2.begin(), road2.end(), "grid 15"), road2.end());
    EXPECT_EQ(grid->cursorRow(), 1);
    EXPECT_EQ(FormText("Name"), second);
    ASSERT_NE(list->GetFloatingEditor(), nullptr);

    // 3. "Porto" over the selected text, then the first row's Name cell (beside its link): the
    // field stored, the record written with one guarded UPDATE.
    const std::vector<std::string> before =
        Sql("SELECT ROW_ID, MODIFICATION_NUM FROM OV_ACCOUNT WHERE NAME = '" + second + "'");
    ASSERT_EQ(before.size(), 1u);
    const std::string id = ov::Split(before[0], '|')[0];
    const int modification = std::stoi(ov::Split(before[0], '|')[1]);
    env.type("Porto");
    omtest::TracedSql().clear();
    from = env.log().entries().size();
    env.click(*grid, Beside(kName, 0));
    const std::string trace = Trace();
    std::vector<std::string> updates;
    for (size_t at = trace.find("UPDATE "); at != std::string::npos; at = trace.find("UPDATE ", at + 1)) updates.push_back(trace.substr(at));
    ASSERT_EQ(updates.size(), 1u) << trace;
    const std::string& update = updates[0];
    EXPECT_NE(update.find("ORVSALES.OV_ACCOUNT SET"), std::string::npos) << update;
    EXPECT_NE(update.find("ROW_ID = ? AND MODIFICATION_NUM = ?"), std::string::npos) << update;
    EXPECT_NE(update.find("Bind variable 1: Porto"), std::string::npos) << update;
    // The password is never traced.
    EXPECT_EQ(Trace().find(secret), std::string::npos);
    // The road: the click, the field's new data and the written record in its handling, then
    // the row change and the rows shown again.
    const std::vector<std::string> road3 = Road(from);
    auto at = [&](const std::string& line) {
        return static_cast<int>(std::find(road3.begin(), road3.end(), line) - road3.begin());
    };
    EXPECT_EQ(at("grid 18"), 0) << testing::PrintToString(road3);
    EXPECT_LT(at("grid 18"), at("NotifyNewData Location")) << testing::PrintToString(road3);
    EXPECT_LT(at("NotifyNewData Location"), at("NotifyNewRecordData")) << testing::PrintToString(road3);
    EXPECT_LT(at("NotifyNewRecordData"), at("grid 15")) << testing::PrintToString(road3);
    EXPECT_LT(at("grid 15"), at("NotifyNewActiveRow")) << testing::PrintToString(road3);
    EXPECT_LT(at("NotifyNewActiveRow"), static_cast<int>(road3.size())) << testing::PrintToString(road3);
    // The update without the time of the change (its third bind variable).
    seen.update = update.substr(0, update.find("Bind variable 3:")) + update.substr(update.find("Bind variable 4:"));

    // 4. SQLite has the change, the form shows it once the row is current again.
    EXPECT_EQ(Sql("SELECT LOCATION, MODIFICATION_NUM, LAST_UPD_BY FROM OV_ACCOUNT WHERE ROW_ID = '" + id + "'"),
              std::vector<std::string>{"Porto|" + std::to_string(modification + 1) + "|0-EMP1"});
    EXPECT_EQ(Column(kLocation)[1], "Porto");
    EXPECT_EQ(grid->cursorRow(), 0);
    env.click(*grid, Centre(kLocation, 1));
    EXPECT_EQ(FormText("Location"), "Porto");
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());

    // 5. The main window's picture.
    env.pump();
    SavePicture(ovui::test::Env::render(*main), "account-list-view");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/account-list-view.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), main->clientRect().right);
    EXPECT_EQ(picture.height(), main->clientRect().bottom);
    auto pixel = [&](ovui::Window& window, ovui::Point p) {
        const ovui::Point in = main->screenToClient(window.clientToScreen(p));
        return picture.pixel(in.x, in.y);
    };
    COVPrfVelmor* prefs = mgr->GetPrefs();
    ASSERT_EQ(mgr->GetActiveFrame(), list);
    const ovui::Rect l = list->clientRect(), f = form->clientRect();
    EXPECT_EQ(pixel(*list, {1, l.bottom - 1 - 1}), ovui::Color{prefs->GetFrameHighlightColor(0)});
    EXPECT_EQ(pixel(*list, {l.right - 2, l.bottom / 2}), ovui::Color{prefs->GetFrameHighlightColor(0)});
    EXPECT_EQ(pixel(*form, {1, f.bottom - 2}), ovui::Color{prefs->GetFrameUnhighlightColor(0)});
    EXPECT_EQ(pixel(*form, {f.right - 2, f.bottom / 2}), ovui::Color{prefs->GetFrameUnhighlightColor(0)});
    // The active list's title filled in the active title colour.
    ovui::Window* title = list->GetFieldItemWnd("AppletTitle");
    ASSERT_NE(title, nullptr);
    const ovui::Rect t = title->clientRect();
    EXPECT_EQ(pixel(*title, {t.right - 4, t.bottom / 2}), ovui::Color{prefs->GetFrameActiveTitleColor(0)});
    // The marker in the row header of the current record (the second).
    ovui::Rect header;
    ASSERT_EQ(grid->cellRect(ovui::CDataTbl::RowHeader, 1, header), 0);
    const ovui::Color marker{prefs->GetListChevronColor(0)};
    int markers = 0;
    for (int y = header.top; y < header.bottom; ++y)
        for (int x = header.left; x < header.right; ++x) markers += pixel(*grid, {x, y}) == marker;
    EXPECT_GT(markers, 4);
    // Text in the edited cell, left of where its editor stands.
    ovui::Rect edited;
    ASSERT_EQ(grid->cellRect(kLocation, 1, edited), 0);
    int ink = 0;
    const ovui::Color back{prefs->GetListBackColor(0)}, alternate{prefs->GetListAltBackColor(0)};
    for (int y = edited.top; y < edited.bottom; ++y)
        for (int x = edited.left; x < edited.right; ++x) {
            const ovui::Color c = pixel(*grid, {x, y});
            ink += !(c == back) && !(c == alternate);
        }
    EXPECT_GT(ink, 20);
    // A sample of the picture for the next run to compare, without the open editor: its caret
    // shows only while the display has given the window the focus.
    ovui::Rect editor;
    if (COVUIField* open = list->GetFloatingEditor()) {
        const ovui::Rect r = open->clientRect();
        const ovui::Point topLeft = main->screenToClient(open->clientToScreen(ovui::Point{r.left, r.top}));
        const ovui::Point bottomRight = main->screenToClient(open->clientToScreen(ovui::Point{r.right, r.bottom}));
        editor = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            if (!(x >= editor.left && x < editor.right && y >= editor.top && y < editor.bottom))
                seen.pixels.push_back(picture.pixel(x, y).value);

    // 6. Another session changes the same row meanwhile: the next write is refused with 27535,
    // shown in the error dialog, and the cursor stays on the row.
    Sql("UPDATE OV_ACCOUNT SET MODIFICATION_NUM = MODIFICATION_NUM + 1, LOCATION = 'Braga' WHERE ROW_ID = '" + id + "'");
    env.click(*grid, Centre(kLocation, 1));
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    env.type("Faro");
    errorDialogs.clear();
    env.click(*grid, Beside(kName, 2));
    std::vector<int> shownNumbers;
    for (const std::string& line : mgr->GetShownErrors()) shownNumbers.push_back(std::stoi(line));
    EXPECT_EQ(shownNumbers, std::vector<int>{OVMSG_ROW_CHANGED});
    ASSERT_EQ(errorDialogs.size(), 1u);
    const std::string expected = mgr->GetShownErrors().back().substr(mgr->GetShownErrors().back().find(": ") + 2);
    EXPECT_EQ(errorDialogs[0], expected);
    EXPECT_EQ(grid->cursorRow(), 1);
    EXPECT_EQ(Sql("SELECT LOCATION FROM OV_ACCOUNT WHERE ROW_ID = '" + id + "'"), std::vector<std::string>{"Braga"});
}

TEST_F(EndToEnd, AnAccountsLocationChangedInTheListIsWrittenAndShownAndAConcurrentChangeRefusesTheNext) {
    Seen first, again;
    Start("first");
    Scenario(first);
    if (HasFatalFailure()) return;
    // The sample's own database is never written: the test works on its copy.
    EXPECT_EQ(omtest::SqlRows(ov::test::SampleDir() + "/orvane.db", "SELECT NAME, LOCATION, MODIFICATION_NUM FROM OV_ACCOUNT ORDER BY NAME"),
              (std::vector<std::string>{"Blue Fern Studio|Utrecht|0", "Harbour Supplies|Lisbon|0", "Kettleby Mills|Leeds|0"}));
    Stop();
    // A second run on a fresh copy sees the same.
    Start("again");
    Scenario(again);
    EXPECT_EQ(again.rows, first.rows);
    EXPECT_EQ(again.update, first.update);
    EXPECT_TRUE(again.pixels == first.pixels);
}

}  // namespace
}  // namespace uiframe::test
