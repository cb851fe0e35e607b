// A window that records what reaches its handlers, as "name:event" lines in a shared journal.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ovui::test {

using Journal = std::vector<std::string>;

// Handlers turn what the window receives into data a test can compare. Lifetime, focus, capture,
// activation, context menu and onMessage events go through note() into the journal, so windows
// sharing one show their relative order. Keys, characters, timers and mouse input go into vectors
// of the window itself. Set background before make(), which reads it once; the other switches are
// read as each event arrives.
class Probe : public Window {
public:
    Probe(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}

    // Creates a child (or a top-level window when parent is null), visible.
    bool make(Window* parent, Rect rect, uint32_t style = 0, uint32_t controlId = 0) {
        CreateParams p;
        p.parent = parent;
        p.rect = rect;
        // WS_VISIBLE is always added and WS_CHILD only with a parent, so a null parent and style 0
        // give just WS_VISIBLE.
        p.style = style | WS_VISIBLE | (parent ? WS_CHILD : 0);
        p.controlId = controlId;
        p.text = m_name;
        p.background = background;
        return create(p);
    }

    void note(const std::string& what) { m_journal.push_back(m_name + ":" + what); }
    const std::string& name() const { return m_name; }

    Color background = Color::rgb(255, 255, 255);  // the class background make() gives
    bool consumeKeys = false;       // preTranslateMessage consumes key-downs
    bool consumeAll = false;        // preTranslateMessage consumes everything
    uint32_t helpContext = 0;       // what onHelpHitTest answers
    bool noteMoves = false;
    std::vector<Message> seen;      // messages that passed preTranslateMessage here
    std::vector<uint32_t> keys, chars, timers;
    std::vector<std::pair<uint32_t, Point>> mouse;

protected:
    bool preTranslateMessage(Message& msg) override {
        // Stored before the decision below, so consumed messages are in the list too.
        seen.push_back(msg);
        // consumeKeys lets key-ups and character messages through; consumeAll stops those as well.
        return consumeAll || (consumeKeys && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN));
    }
    void onDestroy() override { note("destroy"); }
    void onNcDestroy() override {
        note("ncdestroy");
        Window::onNcDestroy();
    }
    // The arrow gives the direction: "first:setfocus<second" means the focus came from second, and
    // ">" names where it goes.
    void onSetFocus(Window* old) override { note("setfocus<" + nameOf(old)); }
    void onKillFocus(Window* next) override { note("killfocus>" + nameOf(next)); }
    void onKeyDown(uint32_t vk, uint32_t r, uint32_t f) override {
        keys.push_back(vk);
        Window::onKeyDown(vk, r, f);
    }
    void onSysKeyDown(uint32_t vk, uint32_t r, uint32_t f) override {
        // Bit 16 marks a system key, so F10 (0x79) is stored as 0x10079 and stays distinct from a
        // plain key-down in the same list.
        keys.push_back(0x10000 | vk);
        Window::onSysKeyDown(vk, r, f);
    }
    void onChar(uint32_t ch, uint32_t, uint32_t) override { chars.push_back(ch); }
    void onSysChar(uint32_t ch, uint32_t, uint32_t) override { chars.push_back(0x10000 | ch); }
    void onMouseMove(uint32_t flags, Point p) override {
        // The shift binds before the OR: flags of 1 with WM_MOUSEMOVE (0x200) give 0x10200.
        if (noteMoves) mouse.push_back({WM_MOUSEMOVE | flags << 16, p});
    }
    void onLButtonDown(uint32_t, Point p) override { mouse.push_back({WM_LBUTTONDOWN, p}); }
    void onLButtonUp(uint32_t, Point p) override { mouse.push_back({WM_LBUTTONUP, p}); }
    void onLButtonDblClk(uint32_t, Point p) override { mouse.push_back({WM_LBUTTONDBLCLK, p}); }
    void onRButtonDown(uint32_t, Point p) override { mouse.push_back({WM_RBUTTONDOWN, p}); }
    void onCaptureChanged(Window* next) override { note("capturechanged>" + nameOf(next)); }
    void onTimer(uintptr_t id) override { timers.push_back(uint32_t(id)); }
    void onContextMenu(Window* w, Point p) override {
        note("contextmenu " + nameOf(w) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    uint32_t onHelpHitTest(Point) override { return helpContext; }
    void onActivate(uint32_t state, Window* other) override {
        note((state ? "activate<" : "deactivate>") + nameOf(other));
    }
    intptr_t onMessage(const Message& msg) override {
        note("message " + std::to_string(msg.message));
        return Window::onMessage(msg);
    }

    static std::string nameOf(Window* w) {
        // The cast gives null both for a null pointer and for a window that is no Probe; the next
        // line tells them apart as "-" and "?".
        auto* p = dynamic_cast<Probe*>(w);
        return p ? p->name() : (w ? "?" : "-");
    }

private:
    // Held by reference, so the journal must outlive every handler call, including those during
    // destruction.
    Journal& m_journal;
    std::string m_name;
};

}  // namespace ovui::test
