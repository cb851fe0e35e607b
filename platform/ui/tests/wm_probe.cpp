// The window-manager probe: a program of the layer (runApplication, no platform header) whose
// windows a window manager moves, maximises and stacks. Its main frame shows four cells, each a
// child that logs the client point of a press on it, and a button that runs a modal dialog,
// whose Ask button runs a message box owned by the dialog. Each window logs where its parts lie
// inside its top-level window ("at NAME DX DY W H", from the top-level window's origin), so that
// the driver computes screen points from where the window system says the window is.
//
//   ov_ui_wm_probe LOG
#include <cstdio>
#include <memory>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/start.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/view.h"
#include "platform/ui/workspace.h"

namespace ovui::wmprobe {
namespace {

constexpr uint16_t kTemplate = 30310;
constexpr uint32_t kAsk = 301, kOpenDialog = 401;

FILE* g_log = nullptr;

void log(const std::string& line) {
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

// Where a window lies in its top-level window, from that window's origin.
void logPlace(const std::string& name, const Window& w) {
    const Rect top = w.topLevel()->windowRect();
    const Rect r = w.windowRect();
    log("at " + name + " " + std::to_string(r.left - top.left) + " " + std::to_string(r.top - top.top) + " " +
        std::to_string(r.width()) + " " + std::to_string(r.height()));
}

class Cell : public Window {
public:
    explicit Cell(std::string name) : m_name(std::move(name)) {}

protected:
    void onLButtonDown(uint32_t, Point p) override {
        log("click " + m_name + " " + std::to_string(p.x) + " " + std::to_string(p.y));
    }

private:
    std::string m_name;
};

class WmDialog : public Dialog {
public:
    using Dialog::Dialog;

protected:
    bool onInitDialog() override {
        logPlace("OK", *getDlgItem(IDOK));
        logPlace("Ask", *getDlgItem(kAsk));
        log("dialog shown");
        return Dialog::onInitDialog();
    }
    bool onCommand(uint32_t id, uint32_t code, Window* control) override {
        if (id == kAsk && code == BN_CLICKED) {
            const int answer = Prompt::instance().messageBox(this, "Keep the place?", "WM Question", MB_OKCANCEL);
            log("box answered " + std::to_string(answer));
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
};

class ProbeView : public View {
public:
    Cell cells[4] = {Cell("A"), Cell("B"), Cell("C"), Cell("D")};
    Button open;

    bool make() {
        // Four cells of 60 by 40 pixels in a row, 20 pixels apart: a click 20 pixels off lands
        // on another one or on none.
        for (int i = 0; i < 4; ++i) {
            CreateParams p;
            p.parent = this;
            p.style = WS_CHILD | WS_VISIBLE;
            p.rect = {20 + 80 * i, 20, 80 + 80 * i, 60};
            p.background = Color::rgb(uint8_t(40 + 50 * i), 90, uint8_t(200 - 40 * i));
            p.text = std::string(1, char('A' + i));
            if (!cells[i].create(p)) return false;
        }
        return open.create("Dialog...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {20, 80, 120, 104}, this, kOpenDialog);
    }

protected:
    bool onCommand(uint32_t id, uint32_t code, Window* control) override {
        if (id == kOpenDialog && code == BN_CLICKED) {
            WmDialog dialog(kTemplate, this);
            log("dialog ended " + std::to_string(dialog.doModal()));
            return true;
        }
        return View::onCommand(id, code, control);
    }
};

class ProbeFrame : public MainFrame {
public:
    ChildFrame child;
    ProbeView view;

protected:
    void onSize(int cx, int cy) override {
        MainFrame::onSize(cx, cy);
        log("size " + std::to_string(windowRect().width()) + " " + std::to_string(windowRect().height()));
    }
};

void addDialogTemplate(test::MemoryResources& res) {
    ov::DialogTemplate d;
    d.id = kTemplate;
    d.caption = "WM Dialog";
    d.cx = 260;
    d.cy = 120;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const uint32_t child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    d.items = {{uint16_t(kAsk), "Button", "&Ask", {20, 70, 100, 96}, child, 0},
               {uint16_t(IDOK), "Button", "OK", {160, 70, 240, 96}, child | BS_DEFPUSHBUTTON, 0}};
    res.table().dialogs.push_back(d);
    res.enter();
}

class ProbeApp : public Application {
public:
    test::MemoryResources resources;
    ProbeFrame frame;

    bool start() {
        addDialogTemplate(resources);
        if (!frame.create("WM Probe", {40, 30, 640, 430})) return false;
        const Rect whole = frame.clientArea()->clientRect();
        if (!frame.child.create(frame.clientArea(), "WM Child", WS_CHILD | WS_VISIBLE, &whole)) return false;
        CreateParams p;
        p.parent = &frame.child;
        p.rect = frame.child.clientRect();
        p.style = WS_CHILD | WS_VISIBLE;
        p.text = "WmView";
        if (!frame.view.create(p) || !frame.view.make()) return false;
        frame.child.setActiveView(&frame.view, false);
        frame.show(SW_SHOW);
        frame.clientArea()->mdiActivate(&frame.child);
        for (int i = 0; i < 4; ++i) logPlace(std::string(1, char('A' + i)), frame.view.cells[i]);
        logPlace("Dialog", frame.view.open);
        log("started");
        return true;
    }
};

}  // namespace
}  // namespace ovui::wmprobe

int main(int argc, char** argv) {
    using namespace ovui::wmprobe;
    if (argc < 2) {
        std::fprintf(stderr, "usage: ov_ui_wm_probe LOG\n");
        return 2;
    }
    g_log = std::fopen(argv[1], "w");
    if (!g_log) return 2;
    const int code = ovui::runApplication(argc, argv, []() -> std::unique_ptr<ovui::Application> {
        auto app = std::make_unique<ProbeApp>();
        if (!app->start()) return nullptr;
        return app;
    });
    log("exit " + std::to_string(code));
    std::fclose(g_log);
    return code;
}
