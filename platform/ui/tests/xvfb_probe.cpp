// The probe: a small program of the layer, started as a client program starts (runApplication,
// no platform header here), with a main frame and its menu bar, an MDI child with a view, a
// modal dialog, a message box owned by the frame and a tracked popup menu. Each menu command
// runs one of them. Its log (one line each, flushed) tells the driver what happened ("step"
// lines: the messages posted, the commands routed, the modal runs and their answers) and where
// the platform's windows are ("at" lines, xvfb_probe_platform.h).
//
//   ov_ui_probe --log FILE [--picture FILE.png]   the production runner, on the platform given
//   ov_ui_probe --log FILE --fake                 FakeModalRunner answers as the driver does, and
//                                                 the probe posts the commands the menus would
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/start.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/xvfb_probe_platform.h"
#include "platform/ui/view.h"
#include "platform/ui/workspace.h"

namespace ovui::probe {
namespace {

constexpr uint32_t kNew = 57600, kOpen = 57601, kExit = 57665, kDialog = 32801, kBox = 32802, kPopup = 32803;
constexpr uint32_t kCut = 57632, kCopy = 57634, kPaste = 57637;
constexpr uint16_t kTemplate = 30300;
constexpr uint32_t kPostedToDialog = WM_USER + 50;

FILE* g_log = nullptr;
bool g_fake = false;

void log(const std::string& line) {
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

std::string nameOf(const Window* w) { return w ? w->text() : std::string("none"); }

// The layer's messages the driver compares between the fake and the production runs.
class Observer : public MessageObserver {
public:
    void sent(const Message&, intptr_t) override {}
    void posted(const Message& m, bool accepted) override {
        if (m.message == WM_COMMAND || m.message >= WM_USER)
            log("step posted " + std::to_string(m.message) + " " + std::to_string(loWord(m.wParam)) + " to " +
                nameOf(Window::fromId(m.hwnd)) + (accepted ? "" : " (dropped)"));
    }
    void commandRouted(uint32_t id, uint32_t code, bool handled) override {
        if (code == CN_COMMAND) log("step routed " + std::to_string(id) + (handled ? " handled" : " unhandled"));
    }
};

// Notes each modal run around the runner that answers it: the production loop, or the fake.
class NotingRunner : public ModalRunner {
public:
    ModalRunner* fake = nullptr;
    intptr_t run(ModalRequest& request) override {
        static const char* kinds[] = {"dialog", "box", "popup"};
        log("step modal " + std::string(kinds[int(request.kind)]) + " " + request.key + " owner " +
            (request.owner ? (request.owner->isEnabled() ? "enabled" : "disabled") : "none"));
        const intptr_t answer = fake ? fake->run(request) : (request.run ? request.run() : 0);
        log("step modal end " + std::to_string(answer));
        return answer;
    }
};

class ProbeDialog : public Dialog {
public:
    using Dialog::Dialog;

protected:
    bool onInitDialog() override {
        postMessage(kPostedToDialog);
        return Dialog::onInitDialog();
    }
    intptr_t onMessage(const Message& msg) override {
        if (msg.message == kPostedToDialog) log(std::string("step dialog got its post") + (ended() ? " after it ended" : ""));
        return Dialog::onMessage(msg);
    }
};

class ProbeView : public View {
protected:
    void onChar(uint32_t ch, uint32_t r, uint32_t f) override {
        log("input view char " + std::string(1, char(ch)));
        View::onChar(ch, r, f);
    }
};

class ProbeFrame : public MainFrame {
public:
    std::deque<uint32_t> script;  // the fake run's commands, one posted at each first idle pass
    ChildFrame child;
    ProbeView view;

    void postNext() {
        if (script.empty()) return;
        postMessage(WM_COMMAND, makeWParam(script.front(), 0), 0);
        script.pop_front();
    }

protected:
    bool handleCmdMsg(uint32_t cmd, uint32_t code, CmdUI* cmdUI) override {
        if (cmd != kNew && cmd != kOpen && cmd != kExit && cmd != kDialog && cmd != kBox && cmd != kPopup) return false;
        if (code == CN_UPDATE_COMMAND_UI && cmdUI) cmdUI->enable(true);
        if (code != CN_COMMAND) return true;
        run(cmd);
        return true;
    }

private:
    void run(uint32_t cmd) {
        const WindowId me = id();
        switch (cmd) {
        case kDialog: {
            ProbeDialog dialog(kTemplate, &view);
            log("step dialog ended " + std::to_string(dialog.doModal()));
            log("step focus " + nameOf(Window::focus()));
            break;
        }
        case kBox: {
            const int answer = Prompt::instance().messageBox(this, "Save the changes?", "Probe Question", MB_OKCANCEL);
            log("step box answered " + std::to_string(answer) + (isWindow(me) ? ", the frame alive" : ", the frame gone"));
            break;
        }
        case kPopup: {
            auto popup = Menu::createPopupMenu();
            popup->setName("probe-popup");
            popup->appendMenu(MF_STRING, kCut, "Cu&t");
            popup->appendMenu(MF_STRING, kCopy, "&Copy");
            popup->appendMenu(MF_STRING, kPaste, "&Paste");
            const Point at = view.clientToScreen(Point{20, 20});
            log("step tracked " + std::to_string(MenuService::track(popup, at, &view, TPM_RETURNCMD)));
            break;
        }
        case kExit: destroy(); break;
        default: break;
        }
    }
};

std::shared_ptr<Menu> menuBar() {
    auto file = Menu::createPopupMenu();
    file->appendMenu(MF_STRING, kNew, "&New");
    file->appendMenu(MF_STRING, kOpen, "&Open");
    file->appendMenu(MF_SEPARATOR, 0);
    file->appendMenu(MF_STRING, kExit, "E&xit");
    auto tools = Menu::createPopupMenu();
    tools->appendMenu(MF_STRING, kDialog, "&Dialog...");
    tools->appendMenu(MF_STRING, kBox, "Message &Box");
    tools->appendMenu(MF_STRING, kPopup, "&Popup Menu");
    auto bar = Menu::createMenu();
    bar->appendMenu(MF_POPUP, file, "&File");
    bar->appendMenu(MF_POPUP, tools, "&Tools");
    return bar;
}

void addDialogTemplate(test::MemoryResources& res) {
    ov::DialogTemplate d;
    d.id = kTemplate;
    d.caption = "Probe Dialog";
    d.cx = 240;
    d.cy = 120;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const uint32_t child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    d.items = {{200, "Edit", "", {10, 10, 230, 32}, child | WS_GROUP, 0},
               {uint16_t(IDOK), "Button", "OK", {40, 80, 110, 104}, child | BS_DEFPUSHBUTTON, 0},
               {uint16_t(IDCANCEL), "Button", "Cancel", {130, 80, 200, 104}, child, 0}};
    res.table().dialogs.push_back(d);
    res.enter();
}

// The probe's application: its frame, and in the fake run the runner's answers.
class ProbeApp : public Application {
public:
    test::MemoryResources resources;
    test::FakeModalRunner fakeRunner;
    NotingRunner runner;
    Observer observer;
    ProbeFrame frame;
    std::deque<int> boxAnswers{IDOK, IDOK, IDCANCEL};  // the driver's OK click, Return, Escape

    bool start() {
        addDialogTemplate(resources);
        setMessageObserver(&observer);
        if (g_fake) {
            fakeRunner.answer(ModalKind::Dialog, std::to_string(kTemplate), [](ModalRequest& r) -> intptr_t {
                r.window->sendMessage(WM_COMMAND, makeWParam(IDOK, 0), 0);  // as Return does
                return intptr_t(IDOK);  // what the production loop answers then
            });
            fakeRunner.answer(ModalKind::MessageBox, "Save the changes?", [this](ModalRequest&) -> intptr_t {
                const int answer = boxAnswers.front();
                boxAnswers.pop_front();
                return answer;
            });
            fakeRunner.answer(ModalKind::PopupMenu, "probe-popup", [](ModalRequest&) { return intptr_t(kCopy); });
            runner.fake = &fakeRunner;
            // What the driver chooses under the real display, in its order.
            frame.script = {kNew, kOpen, kDialog, kBox, kBox, kBox, kPopup, kExit};
        }
        ModalRunner::install(&runner);
        if (!frame.create("Orvane Probe", {40, 30, 840, 630})) return false;
        frame.setMenu(menuBar());
        const Rect whole = frame.clientArea()->clientRect();
        if (!frame.child.create(frame.clientArea(), "Probe Child", WS_CHILD | WS_VISIBLE, &whole)) return false;
        CreateParams p;
        p.parent = &frame.child;
        p.rect = frame.child.clientRect();
        p.style = WS_CHILD | WS_VISIBLE;
        p.text = "ProbeView";
        if (!frame.view.create(p)) return false;
        frame.child.setActiveView(&frame.view, false);
        frame.show(SW_SHOW);
        frame.clientArea()->mdiActivate(&frame.child);
        frame.view.setFocus();
        log("step started, focus " + nameOf(Window::focus()));
        return true;
    }
    // The fake run's next command comes once the loop has done the last one, as a person acts.
    bool onIdle(long count) override {
        const bool more = Application::onIdle(count);
        if (count == 0 && frame.id()) frame.postNext();
        return more;
    }
    ~ProbeApp() override {
        ModalRunner::install(nullptr);
        setMessageObserver(nullptr);
    }
};

}  // namespace
}  // namespace ovui::probe

int main(int argc, char** argv) {
    using namespace ovui::probe;
    std::string logPath, picture;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fake") g_fake = true;
        else if (a == "--log" && i + 1 < argc) logPath = argv[++i];
        else if (a == "--picture" && i + 1 < argc) picture = argv[++i];
    }
    g_log = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "w");
    if (!g_log) {
        std::fprintf(stderr, "ov_ui_probe: cannot write %s\n", logPath.c_str());
        return 2;
    }
    const int code = ovui::runApplication(argc, argv, [&picture]() -> std::unique_ptr<ovui::Application> {
        auto app = std::make_unique<ProbeApp>();
        watchPlatformWindows(log, picture);
        if (!app->start()) return nullptr;
        return app;
    });
    log("step exit " + std::to_string(code));
    if (g_log != stdout) std::fclose(g_log);
    return code;
}
