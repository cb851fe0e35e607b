// The client's application model: the argument text of the report and service methods split
// into items; the application methods by name with their statuses, results and effects (no
// history, named queries, services, the re-logon with its password handed over once, reports,
// the start-up synchronisation); services given the frame manager; and the applets' backgrounds
// made by the model from the repository's bitmaps, drawn and read back from the picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/string_utils.h"
#include "datamgr/model/product_config.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/status_bar.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/script_session.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/windows.h"
#include "utils/verinfo/verinfo.h"

namespace uiframe::test {
namespace {

uint16_t External(uint16_t number) { return static_cast<uint16_t>(GetTranslatedErrCode(number)); }

TEST(ClientModelArguments, TheArgumentTextSplitsAtCommasOutsideQuotes) {
    struct Case {
        const char* text;
        CStringArray items;
    };
    const Case cases[] = {
        {"Report", {"Report"}},
        {"", {""}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,\"b,c\"", {"a", "", "b,c"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"pre\"mid,dle\"post", {"premid,dlepost"}},
        {"\"unclosed, still one", {"unclosed, still one"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(COVUdfLoader::SplitArguments(c.text), c.items) << c.text;
}

class ClientModelMethods : public ScriptSession {
protected:
    void SetUp() override {
        ScriptSession::SetUp();
        if (HasFatalFailure()) return;
        COVTestRecordingService::Register("COVQueryExporter", model);
    }
    uint16_t Invoke(const char* method, CStringArray args, std::string& result) {
        return model->InvokeMethod(method, args, result);
    }
    std::vector<std::string> Journal(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : ScriptJournal())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(ClientModelMethods, EachMethodAnswersItsStatusAndResult) {
    ASSERT_NE(Build("Script Account View", "Script Account Applet"), nullptr);
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* method;
        CStringArray args;
        uint16_t status;  // the model's error; the answer is its external number
        std::string result;
        Lines journal;    // the recording classes' lines
        std::function<void()> before = [] {};
    };
    const std::vector<Case> cases = {
        {"no history to go back in", "GoBack", {}, 27051, "ERROR", {}},
        {"nor forward", "GoForward", {}, 27051, "ERROR", {}},
        {"a named query with two arguments does nothing", "ExecutePDQ", {"In Leeds", "x"}, 0, "", {}},
        {"a named query over the view, every applet told", "ExecutePDQ", {"In Leeds"}, 0, "",
         {"Script Account Applet pre", "Script Contact Applet pre", "Script Account Applet post",
          "Script Contact Applet post"}},
        {"a service call without arguments", "ServiceInvokeMethod", {}, 27053, "", {}},
        {"a service call naming only the service", "ServiceInvokeMethod", {"COVQueryExporter"}, 27028, "", {}},
        {"a service nobody defines", "ServiceInvokeMethod", {"COVNoSuchService,Go"}, 27022, "", {}},
        {"a service method with its arguments", "ServiceInvokeMethod", {"COVQueryExporter,Export,\"a,b\",,c"}, 0,
         "done", {"service COVQueryExporter Export [a,b] [] [c]"}},
        {"a service method that fails", "ServiceInvokeMethod", {"COVQueryExporter,Refuse"}, 27243, "",
         {"service COVQueryExporter Refuse"}},
        {"a service started", "ServiceStart", {"COVQueryExporter", "now"}, 0, "", {"service COVQueryExporter Start now"}},
        {"a service to start that nobody defines", "ServiceStart", {"COVNoSuchService"}, 27022, "", {}},
        {"a component for a service without its name", "ServiceSetBusComp", {"COVQueryExporter"}, 27020, "", {}},
        {"a component for a service", "ServiceSetBusComp", {"COVQueryExporter,Contact"}, 0, "", {}},
        {"the status text", "GetStatus", {}, 0, "Ready", {}, [&] { mgr->SetStatusBarText("Ready", 0); }},
        {"the version", "GetApplicationVersion", {}, 0, VersionString("ENU"), {}},
        {"the start-up synchronisation with the preference off starts nothing", "PIMSyncAtStartup", {}, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ScriptJournal().clear();
        std::string result = "stale";
        EXPECT_EQ(Invoke(c.method, c.args, result), c.status ? External(c.status) : 0);
        EXPECT_EQ(model->GetErrorCode(), c.status);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ScriptJournal(), c.journal);
    }
    // The named query of one argument was applied, the one of two was not.
    std::string applied;
    mgr->m_pBusObj->GetNamedQuery(applied);
    EXPECT_EQ(applied, "In Leeds");
    // The service that is not found is named in its message.
    std::string result;
    Invoke("ServiceInvokeMethod", {"COVNoSuchService"}, result);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    ASSERT_TRUE(model->GetErrorMsg(0, number, text, more));
    EXPECT_EQ(text, "The service COVNoSuchService could not be found.");
}

// A service the model cannot make is named in the model's error, which the callers show.
TEST_F(ClientModelMethods, AServiceThatCannotBeMadeIsNamedInTheModelsError) {
    struct Case {
        const char* name;
        uint16_t status;
        const char* message;  // the model's first message, empty for none
    };
    const Case cases[] = {
        {"COVNoSuchService", 27022, "The service COVNoSuchService could not be found."},
        {"COVBusComp", 27022, "The service COVBusComp could not be found."},  // a class, but no service
        {"COVQueryExporter", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COVService* service = nullptr;
        EXPECT_EQ(model->GetService(c.name, service), c.status);
        EXPECT_EQ(service == nullptr, c.status != 0);
        EXPECT_EQ(model->GetErrorCode(), c.status);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        if (model->GetErrorMsg(0, number, text, more)) EXPECT_EQ(text, c.message);
        else EXPECT_STREQ(c.message, "");
    }
    // The synchronisation the user asks for shows it through the frame manager.
    const size_t shown = mgr->GetShownErrors().size();
    std::string result;
    EXPECT_EQ(Invoke("SynchronizeCalendars", {}, result), 0);
    ASSERT_EQ(mgr->GetShownErrors().size(), shown + 1);
    EXPECT_NE(mgr->GetShownErrors().back().find("The service COVPIMSyncUIService could not be found."),
              std::string::npos)
        << mgr->GetShownErrors().back();
}

TEST_F(ClientModelMethods, TheBarMethodsShowAndHideTheirBarsAtOnce) {
    // The main toolbar is the main window's first toolbar; the status bar the frame manager's.
    auto* toolbar = new ovui::ControlBar;
    toolbar->setAutoDelete(true);
    ovui::CreateParams p;
    p.style = ovui::WS_CHILD | ovui::WS_VISIBLE;
    p.rect = {0, 0, 200, 28};
    p.parent = &main;
    p.controlId = 0xE800;
    ASSERT_TRUE(toolbar->create(p));
    main.dockControlBar(toolbar, ovui::DockSide::Top);
    main.dockControlBar(status, ovui::DockSide::Bottom);
    auto shown = [](ovui::Window* bar) { return (bar->style() & ovui::WS_VISIBLE) != 0; };
    struct Case {
        const char* method;
        ovui::Window* bar;
        bool after;
    };
    for (const Case& c : {Case{"MainToolBar", toolbar, false}, Case{"StatusBar", status, false},
                          Case{"mainToolBar", toolbar, true}, Case{"STATUSBAR", status, true}}) {
        SCOPED_TRACE(c.method);
        std::string result;
        EXPECT_EQ(Invoke(c.method, {}, result), 0);
        EXPECT_EQ(shown(c.bar), c.after);
    }
    // Without a history bar or a message bar nothing happens.
    std::string result;
    EXPECT_EQ(Invoke("HistoryBar", {}, result), 0);
    EXPECT_EQ(Invoke("MessageBar", {}, result), 0);
    EXPECT_EQ(model->CanInvokeMethod("HistoryList"), 0);
}

TEST_F(ClientModelMethods, WithoutTheFrameManagerTheMethodsThatNeedItAnswerGone) {
    for (const char* method : {"GetStatus", "ExecutePDQ", "Reconnect", "RunReport", "ServiceStart", "GoBack"}) {
        SCOPED_TRACE(method);
        model->SetFrameMgr(nullptr);
        std::string result;
        const uint16_t status = Invoke(method, {"x"}, result);
        model->SetFrameMgr(mgr.get());
        EXPECT_EQ(status, External(27051));
    }
}

TEST_F(ClientModelMethods, TheAvailabilityOfEachMethod) {
    ASSERT_NE(Build("Script Account View", "Script Account Applet"), nullptr);
    struct Case {
        const char* method;
        int can;
    };
    const Case cases[] = {
        {"AboutOrvane", 1}, {"CancelQuorix", 0}, {"DeleteQuery", 1}, {"SaveQueryAs", 1}, {"ExecutePDQ", 0},
        {"GoBack", 0}, {"HistoryList", 0}, {"MainToolBar", 1}, {"RunReport", 0}, {"statusbar", 1},
        {"ServiceInvokeMethod", 0}, {"PIMSyncAtStartup", 1}, {"NoSuchMethod", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(model->CanInvokeMethod(c.method), c.can) << c.method;
}

TEST_F(ClientModelMethods, AReLogonIsAskedOnlyForAKnownDataSourceAndItsPasswordIsHandedOverOnce) {
    static int wipes = 0;
    wipes = 0;
    COVFrameMgr::s_pfnReconnectWipedHook = [](std::string_view room) {
        ++wipes;
        for (char c : room) EXPECT_EQ(c, '\0') << "the password's room was not wiped";
    };
    std::string result;
    // A data source the configuration does not know changes nothing and posts nothing.
    mgr->m_strReconnectSource = "Before";
    EXPECT_EQ(Invoke("Reconnect", {"Nowhere", "ORVDEMO", "s3cret-pass"}, result), 0);
    env.pump();
    EXPECT_TRUE(main.reconnects.empty());
    EXPECT_EQ(mgr->m_strReconnectSource, "");
    EXPECT_EQ(mgr->TakeReconnectPassword(), "");
    // A known one (any case): the message once, with the data source, the user and the password.
    EXPECT_EQ(Invoke("Reconnect", {"sample", "ORVDEMO", "s3cret-pass"}, result), 0);
    env.pump();
    EXPECT_EQ(main.reconnects, std::vector<std::string>{"Sample/ORVDEMO"});
    EXPECT_EQ(main.reconnectPasswords, std::vector<std::string>{"s3cret-pass"});
    // Taken once, its room wiped: the frame manager holds it no more, and it was never shown.
    EXPECT_EQ(mgr->TakeReconnectPassword(), "");
    EXPECT_EQ(wipes, 3);
    for (const std::string& line : mgr->GetShownErrors()) EXPECT_EQ(line.find("s3cret"), std::string::npos);
    COVFrameMgr::s_pfnReconnectWipedHook = nullptr;
}

TEST_F(ClientModelMethods, AReportRunsByItsNameAndSavesPrintsAndPreviewsAsAsked) {
    ASSERT_NE(Build("Script Account View", "Script Account Applet"), nullptr);
    std::string defaultFile = COVUdfLoader::kDefaultReportFile;
    model->GetDirMgr().FormClientFile(defaultFile, 6);
    ASSERT_NE(defaultFile, COVUdfLoader::kDefaultReportFile);
    struct Case {
        const char* what;
        std::string argument;
        uint16_t status;
        std::vector<std::string> journal;
    };
    const std::vector<Case> cases = {
        {"HTML to the default file, printed, not previewed", "Recorded Report,HTML,,Y", 0,
         {"report Initialize", "report SaveAs " + defaultFile + " 3", "report Print"}},
        {"RTF to a file of its own, previewed", "Recorded Report,rtf,/tmp/own.rtf,,Y", 0,
         {"report Initialize", "report SaveAs /tmp/own.rtf 4", "report Preview"}},
        {"any other format is the default", "Recorded Report,PDF", 0,
         {"report Initialize", "report SaveAs " + defaultFile + " 2"}},
        {"a report of a class nobody defines builds nothing", "Classless Report,HTML", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptJournal().clear();
        std::string result;
        EXPECT_EQ(Invoke("RunReport", {c.argument}, result), c.status);
        EXPECT_EQ(ScriptJournal(), c.journal);
    }
    // The class that is not found was shown.
    EXPECT_EQ(TakeShown(), std::vector<int>{21763});
}

TEST_F(ClientModelMethods, TheStartUpSynchronisationFollowsItsPreference) {
    COVTestRecordingService::Register("COVPIMSyncUIService", model);
    struct Case {
        const char* method;
        int preference;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"PIMSyncAtStartup", 0, {}},
        {"PIMSyncAtStartup", 1, {"service COVPIMSyncUIService Start Startup"}},
        {"SynchronizeCalendars", 0, {"service COVPIMSyncUIService Start "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        mgr->GetPrefs()->SetSchSyncRunAtStartup(c.preference);
        ScriptJournal().clear();
        std::string result;
        EXPECT_EQ(Invoke(c.method, {}, result), 0);
        EXPECT_EQ(ScriptJournal(), c.journal);
    }
    // A service with a user interface is given the frame manager.
    COVService* service = nullptr;
    ASSERT_EQ(model->GetService("COVPIMSyncUIService", service), 0);
    auto* ui = dynamic_cast<COVUIService*>(service);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetFrameMgr(), mgr.get());
}

// The applets' background: the model makes the picture from the repository's bitmap, and an
// applet whose definition names none takes the "Default" one, tiled.
class AppletBackground : public UiSession {};

TEST_F(AppletBackground, AnAppletWithoutABackgroundOfItsOwnTilesTheDefaultOne) {
    COVBitmapDef* def = nullptr;
    ASSERT_TRUE(mgr->m_pModel->GetBitmapDef("Applet Backgrounds", "Default", def));
    std::unique_ptr<COVDIB> dib(mgr->m_pModel->CreateDIB(def));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(mgr->m_pModel->CreateDIB(nullptr), nullptr);
    // The bitmap file itself: 16 x 16, 24 bits, rows from the bottom.
    std::string error;
    const std::optional<std::string> file =
        ov::ReadFileBytes(ov::test::SourceDir() + "/uiframe/testing/fixtures/backdrop.bmp", error);
    ASSERT_TRUE(file) << error;
    const std::string& bytes = *file;
    ASSERT_GT(bytes.size(), 54u);
    uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 10, 4);
    ASSERT_EQ(dib->GetWidth(), 16);
    ASSERT_EQ(dib->GetHeight(), 16);
    auto tile = [&](int x, int y) {
        const size_t at = offset + size_t(15 - y) * 48 + size_t(x) * 3;
        const auto b = static_cast<unsigned char>(bytes[at]), g = static_cast<unsigned char>(bytes[at + 1]),
                   r = static_cast<unsigned char>(bytes[at + 2]);
        return ovui::Color::rgb(r, g, b);
    };
    ASSERT_EQ(mgr->BuildView("Bakery Single View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    env.pump();
    COVFrame* frame = mgr->m_frames.front();
    ASSERT_EQ(frame->GetBackgroundMode(), 2);
    SavePicture(ovui::test::Env::render(*frame), "applet-background");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/applet-background.png");
    ASSERT_FALSE(picture.isNull());
    // Away from the frame and the label, every pixel is the tile's at its place: the tiles lie on
    // the screen's grid, so that neighbouring applets' backgrounds meet.
    const ovui::Rect client = frame->clientRect();
    ASSERT_GT(client.bottom, 40);
    auto onGrid = [](int v) { return ((v % 16) + 16) % 16; };
    for (int y = client.bottom / 2; y < client.bottom - 4; y += 7)
        for (int x = 4; x < client.right - 4; x += 5) {
            const ovui::Point screen = frame->clientToScreen(ovui::Point{x, y});
            EXPECT_EQ(picture.pixel(x, y), tile(onGrid(screen.x), onGrid(screen.y))) << x << "," << y;
        }
}

}  // namespace
}  // namespace uiframe::test
