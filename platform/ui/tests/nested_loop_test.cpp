// A window is never destroyed under a loop it runs: the production loops of a box, a dialog and
// a menu run here (offscreen), and a close that reaches the window inside one puts its
// destruction off until the loop has returned and the code that ran it is done. A close posted
// before a loop waits until the loop is left; under a work loop that pumps messages every close
// waits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/workspace.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

constexpr uint16_t kLoopTemplate = 30190;
constexpr uint32_t kRun = WM_USER + 40;

void addLoopTemplate(MemoryResources& res) {
    ov::DialogTemplate d;
    d.id = kLoopTemplate;
    d.caption = "Loop Dialog";
    d.cx = 200;
    d.cy = 80;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.items = {{IDCANCEL, "Button", "Cancel", {8, 8, 80, 28}, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0}};
    res.table().dialogs.push_back(d);
    res.enter();
}

// A window of its own (deleted with its window, so a use after its end is the sanitizer's) that
// runs a loop when told, and notes what it finds once the loop has returned.
class LoopWindow : public Probe {
public:
    using Probe::Probe;
    std::function<void(LoopWindow&)> loop;
    Dialog* dialog = nullptr;  // the dialog it runs, while it runs
    bool aliveAfterLoop = false;

protected:
    intptr_t onMessage(const Message& msg) override {
        if (msg.message != kRun) return Probe::onMessage(msg);
        note("loop");
        loop(*this);
        note("loop returned");
        aliveAfterLoop = Window::isWindow(id());
        return 0;
    }
};

struct LoopCase {
    const char* what;
    std::function<void(LoopWindow&)> run;  // the loop, which the queued calls end
    std::function<void(LoopWindow&)> end;  // ends the loop from inside it
};

const LoopCase kLoops[] = {
    {"its box", [](LoopWindow& w) { Prompt::instance().messageBox(&w, "Go on?", "Orvane", MB_OK); },
     [](LoopWindow&) { Env::dismissPlatformWindows(); }},
    {"its dialog",
     [](LoopWindow& w) {
         Dialog dialog(kLoopTemplate, &w);
         w.dialog = &dialog;
         dialog.doModal();
         w.dialog = nullptr;
     },
     [](LoopWindow& w) {
         if (w.dialog) w.dialog->endDialog(IDCANCEL);
     }},
    {"its menu",
     [](LoopWindow& w) {
         auto popup = Menu::createPopupMenu();
         popup->appendMenu(MF_STRING, 57600, "&New");
         MenuService::track(popup, {20, 20}, &w, TPM_RETURNCMD);
     },
     [](LoopWindow&) { Env::dismissPlatformWindows(); }},
};

class NestedLoops : public ::testing::Test {
protected:
    void SetUp() override {
        Prompt::install(nullptr);
        ModalRunner::install(nullptr);
        addLoopTemplate(res);
    }
    // A window of its own on the heap, gone with its window.
    LoopWindow* makeWindow(const char* name) {
        auto* w = new LoopWindow(journal, name);
        w->setAutoDelete(true);
        if (!w->make(nullptr, {0, 0, 320, 240})) {
            delete w;
            return nullptr;
        }
        return w;
    }

    Env env;
    MemoryResources res;
    Journal journal;
};

TEST_F(NestedLoops, AWindowClosedInsideItsOwnLoopIsDestroyedAfterTheLoop) {
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.what);
        journal.clear();
        LoopWindow* w = makeWindow("w");
        ASSERT_NE(w, nullptr);
        const WindowId id = w->id();
        w->loop = c.run;
        bool aliveInside = false, stuck = false;
        // Inside the loop a close reaches the window; the loop then ends by its own means.
        Env::whenLoopRuns([&] {
            postMessage(id, WM_CLOSE, 0, 0);
            Env::whenLoopRuns([&] {
                aliveInside = Window::isWindow(id);
                c.end(*w);
                Env::whenLoopRuns([&stuck] { stuck = Env::dismissPlatformWindows(); });
            });
        });
        sendMessage(id, kRun, 0, 0);
        EXPECT_FALSE(stuck);
        EXPECT_TRUE(aliveInside);
        EXPECT_TRUE(w->aliveAfterLoop);
        ASSERT_TRUE(Window::isWindow(id));
        // The handler that ran the loop has returned: the next delivery destroys the window.
        env.pump();
        EXPECT_FALSE(Window::isWindow(id));
        // (A menu tells its owner that it closed, a dialog activates its owner again: only the
        // loop and the window's end are looked at.)
        std::erase_if(journal, [](const std::string& line) {
            return line != "w:loop" && line != "w:loop returned" && line != "w:destroy" && line != "w:ncdestroy";
        });
        EXPECT_EQ(journal, (Journal{"w:loop", "w:loop returned", "w:destroy", "w:ncdestroy"}));
    }
}

TEST_F(NestedLoops, ACloseOfTheMainWindowWaitsUntilEveryLoopIsLeft) {
    // The main window's end would end every loop: a box of another window keeps it too.
    MainFrame main;
    ASSERT_TRUE(main.create("Main", {0, 0, 400, 300}));
    const WindowId mainId = main.id();
    LoopWindow* other = makeWindow("other");
    ASSERT_NE(other, nullptr);
    other->loop = kLoops[0].run;
    bool aliveInside = false;
    Env::whenLoopRuns([&] {
        main.postMessage(WM_CLOSE);
        Env::whenLoopRuns([&] {
            aliveInside = Window::isWindow(mainId);
            Env::dismissPlatformWindows();
        });
    });
    other->sendMessage(kRun);
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(Window::isWindow(mainId));
    env.pump();
    EXPECT_FALSE(Window::isWindow(mainId));
    other->destroy();
}

class Closer : public Probe {
public:
    using Probe::Probe;
    std::function<void()> work;

protected:
    void onClose() override {
        note("close");
        Probe::onClose();
    }
    intptr_t onMessage(const Message& msg) override {
        if (msg.message != kRun) return Probe::onMessage(msg);
        work();
        note("work done");
        return 0;
    }
};

TEST_F(NestedLoops, AClosePostedBeforeALoopWaitsUntilTheLoopIsLeft) {
    Closer* w = new Closer(journal, "w");
    w->setAutoDelete(true);
    ASSERT_TRUE(w->make(nullptr, {0, 0, 200, 100}));
    const WindowId id = w->id();
    bool closedInside = true;
    w->work = [&] {
        postMessage(id, WM_CLOSE, 0, 0);
        Env::whenLoopRuns([&] {
            Env::whenLoopRuns([&] {
                closedInside = journal.size() > 0;
                Env::dismissPlatformWindows();
            });
        });
        Prompt::instance().messageBox(w, "Stopped.", "Orvane", MB_OK);
    };
    w->sendMessage(kRun);
    EXPECT_FALSE(closedInside);
    ASSERT_TRUE(Window::isWindow(id));
    env.pump();
    EXPECT_FALSE(Window::isWindow(id));
    EXPECT_EQ(journal, (Journal{"w:work done", "w:close", "w:destroy", "w:ncdestroy"}));
}

TEST_F(NestedLoops, UnderAWorkLoopThatPumpsEveryCloseWaitsAndEveryDestroyOfItsWindow) {
    Closer* w = new Closer(journal, "w");
    w->setAutoDelete(true);
    ASSERT_TRUE(w->make(nullptr, {0, 0, 200, 100}));
    const WindowId id = w->id();
    int pumped = 0;
    w->work = [&] {
        LoopScope work(LoopScope::Work, {w});
        for (int step = 0; step < 3; ++step) {
            // A close posted between the steps, and one asked of the window directly.
            postMessage(id, WM_CLOSE, 0, 0);
            if (step == 1) w->destroy();
            Application::pumpMessages();
            pumped += Window::isWindow(id) ? 1 : 0;
        }
    };
    w->sendMessage(kRun);
    EXPECT_EQ(pumped, 3);
    ASSERT_TRUE(Window::isWindow(id));
    EXPECT_EQ(journal, Journal{"w:work done"});
    env.pump();
    EXPECT_FALSE(Window::isWindow(id));
    EXPECT_EQ(journal, (Journal{"w:work done", "w:destroy", "w:ncdestroy"}));
}

TEST_F(NestedLoops, TheFakeBoxDeliversWhatWasPostedWhenToldAndHoldsAnEarlierClose) {
    Prompt::install(&env.prompt);
    Journal seen;
    Probe w(seen, "w");
    ASSERT_TRUE(w.make(nullptr, {0, 0, 100, 100}));
    struct Case {
        bool deliver;
        size_t arrived;  // the posted command reached the window inside the box
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.deliver);
        env.prompt.deliverPosted(c.deliver);
        env.prompt.script(IDOK);
        const size_t before = w.seen.size();
        w.postMessage(WM_USER + 41);
        w.postMessage(WM_CLOSE);
        EXPECT_EQ(Prompt::instance().messageBox(&w, "text", "Orvane", MB_OK), IDOK);
        EXPECT_EQ(w.seen.size() - before, c.arrived);
        EXPECT_TRUE(w.id());  // the close waited
        env.pump();
        EXPECT_EQ(w.id(), 0u);
        ASSERT_TRUE(w.make(nullptr, {0, 0, 100, 100}));
    }
}

}  // namespace
}  // namespace ovui::test
