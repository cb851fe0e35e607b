// A main frame with child frames and views that note their activation, focus and commands in a
// shared journal.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/accel.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/document.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/view.h"
#include "platform/ui/workspace.h"

namespace ovui::test {

using Journal = std::vector<std::string>;

// Answers a command it is given, noting who ran it.
struct Handles {
    // A zero command means that this handler takes nothing. The journal must be set before a
    // command can match, because answer writes through it.
    Journal* journal = nullptr;
    std::string name;
    uint32_t command = 0;
    // Accepts only its own command, and only for two codes: CN_COMMAND is written down, while
    // CN_HAS_HANDLER is confirmed silently. An update request is refused, so a command can have a
    // handler here without having an update handler.
    bool answer(uint32_t id, uint32_t code) {
        if (id != command || command == 0) return false;
        if (code == CN_COMMAND) journal->push_back(name + ":command " + std::to_string(id));
        return code == CN_COMMAND || code == CN_HAS_HANDLER;
    }
};

class NoteView : public View {
public:
    // The body fills handles, not the initializer list: handles is declared before m_name and
    // would be initialized before the name it copies.
    NoteView(Journal& j, std::string name) : m_j(j), m_name(std::move(name)) { handles = {&j, m_name}; }
    bool make(Window* parent) {
        CreateParams p;
        p.parent = parent;
        p.rect = {0, 0, 60, 40};
        p.style = WS_CHILD | WS_VISIBLE;
        p.text = m_name;
        return create(p);
    }
    // The entry is written before the base class runs, so it precedes whatever that call causes,
    // such as a focus notice.
    void onActivateView(bool activate, View* view, View* other) override {
        m_j.push_back(m_name + (activate ? ":activateview" : ":deactivateview"));
        View::onActivateView(activate, view, other);
    }
    Handles handles;

protected:
    void onSetFocus(Window*) override { m_j.push_back(m_name + ":setfocus"); }
    bool handleCmdMsg(uint32_t id, uint32_t code, CmdUI*) override { return handles.answer(id, code); }

private:
    Journal& m_j;
    std::string m_name;
};

class NoteChild : public ChildFrame {
public:
    // The view's name is the frame's with "view" in front: "child" gives "viewchild" in the
    // journal.
    NoteChild(Journal& j, const std::string& name) : view(j, "view" + name), m_j(j), m_name(name) {
        handles = {&j, m_name};
    }
    // A child frame with its view at (10, 10) inside.
    bool make(Workspace* ws, uint32_t style = WS_CHILD | WS_VISIBLE, const Rect* rect = nullptr) {
        if (!create(ws, m_name, style, rect) || !view.make(this)) return false;
        // Moves the 60 x 40 view away from the corner, keeping its size.
        view.moveWindow({10, 10, 70, 50});
        setActiveView(&view, false);
        return true;
    }
    void onMdiActivate(bool activate, ChildFrame* other) override {
        m_j.push_back(m_name + (activate ? ":activate" : ":deactivate"));
        ChildFrame::onMdiActivate(activate, other);
    }
    NoteView view;
    Handles handles;
    int closes = 0;

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, CmdUI*) override { return handles.answer(id, code); }
    // The base class is not called, so a close request is counted and noted but the frame stays
    // open.
    void onClose() override {
        ++closes;
        m_j.push_back(m_name + ":close");
    }

private:
    Journal& m_j;
    std::string m_name;
};

class NoteDocument : public Document {
public:
    explicit NoteDocument(Journal& j) { handles = {&j, "doc"}; }
    // An empty table is reported as none, which lets the main frame's own table translate.
    // Otherwise the pointer refers to this document's member and is good only while the document
    // lives.
    const AccelTable* defaultAccelerator() const override { return table.empty() ? nullptr : &table; }
    AccelTable table;
    Handles handles;

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, CmdUI*) override { return handles.answer(id, code); }
};

class NoteFrame : public MainFrame {
public:
    explicit NoteFrame(Journal& j) : m_j(j) { handles = {&j, "main"}; }
    Handles handles;
    // WM_MENUCHAR's answer, noted with its character; unset the frame's own.
    std::optional<intptr_t> menuCharAnswer;

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, CmdUI*) override { return handles.answer(id, code); }
    intptr_t onMessage(const Message& msg) override {
        // Only WM_MENUCHAR with an answer set is intercepted; other messages, and this one without
        // an answer, take the normal path.
        if (msg.message != WM_MENUCHAR || !menuCharAnswer) return MainFrame::onMessage(msg);
        m_j.push_back("main:menuchar " + std::string(1, char(loWord(msg.wParam))));
        return *menuCharAnswer;
    }

private:
    Journal& m_j;
};

class NoteApp : public Application {
public:
    explicit NoteApp(Journal& j) { handles = {&j, "app"}; }
    // Replaces the application's whole routing step, unlike the classes above, which override
    // handleCmdMsg.
    bool onCmdMsg(uint32_t id, uint32_t code, CmdUI*) override { return handles.answer(id, code); }
    Handles handles;
};

// A bar of a given thickness that notes its command updates (command 15312).
class ThickBar : public ControlBar {
public:
    ThickBar(Journal& j, std::string name, int thickness) : m_j(j), m_name(std::move(name)), thickness(thickness) {}
    bool make(MainFrame& f) {
        CreateParams p;
        p.parent = &f;
        p.style = WS_CHILD | WS_VISIBLE;
        p.rect = {0, 0, 10, 10};
        return create(p);
    }
    // The long side asks for 32767 pixels, more than any frame here has, so the layout cuts it to
    // the room available and only the thickness counts.
    Size calcFixedLayout(bool, bool horizontal) override {
        return horizontal ? Size{32767, thickness} : Size{thickness, 32767};
    }
    void onUpdateCmdUI(CommandTarget* target, bool disable) override {
        // Records the outcome of one update. It starts as disabled, so a target that never calls
        // enable is noted as "disabled".
        struct Button : CmdUI {
            using CmdUI::CmdUI;
            bool enabled = false;
            void enable(bool on) override {
                CmdUI::enable(on);
                enabled = on;
            }
        } ui(15312);
        ui.doUpdate(*target);
        m_j.push_back(m_name + ":update " + (ui.enabled ? "enabled" : "disabled") + (disable ? " auto" : ""));
    }
    Journal& m_j;
    std::string m_name;
    int thickness;
};

// A shown main frame of 800 x 600 at the screen's origin.
struct FrameFixture {
    // The members are built in declaration order: the environment, then the journal that the
    // application and the frame refer to. Destruction runs the other way, so the frame goes first.
    FrameFixture() : app(journal), frame(journal) {
        frame.create("Orvane", {0, 0, 800, 600});
        frame.show(SW_SHOW);
    }
    // Valid once create has made the client area, which the constructor sees to.
    Workspace& ws() { return *frame.clientArea(); }
    Env env;
    Journal journal;
    NoteApp app;  // before the frame, which becomes its main window
    NoteFrame frame;
};

}  // namespace ovui::test
