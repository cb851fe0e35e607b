// Windows the tests draw in and drive: a top-level window whose paint runs a test's drawing, and
// a form that records the commands its controls send it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/painter.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/window.h"

namespace ovui {
// Readable failures of geometry checks.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}"; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace ovui

namespace uiframe::test {

class Canvas : public ovui::Window {
public:
    std::function<void(ovui::Painter&)> draw;

    bool make(ovui::Rect rect, ovui::Color background = ovui::Color::rgb(255, 255, 255)) {
        ovui::CreateParams p;
        p.rect = rect;
        p.style = ovui::WS_VISIBLE;
        p.background = background;
        return create(p);
    }

protected:
    void onPaint(ovui::Painter& painter) override {
        if (draw) draw(painter);
    }
};

// The WM_COMMAND each control sent: its id and the notification code, in order.
class Form : public ovui::Window {
public:
    struct Command {
        uint32_t id, code;
        friend bool operator==(const Command&, const Command&) = default;
    };
    std::vector<Command> commands;

    bool make(ovui::Rect rect = {0, 0, 320, 240}, ovui::Color background = ovui::Color::rgb(192, 192, 192)) {
        ovui::CreateParams p;
        p.rect = rect;
        p.style = ovui::WS_VISIBLE;
        p.background = background;
        return create(p);
    }
    // The codes sent by the control with that id.
    std::vector<uint32_t> codes(uint32_t id) const {
        std::vector<uint32_t> out;
        for (const Command& c : commands)
            if (c.id == id) out.push_back(c.code);
        return out;
    }

protected:
    bool onCommand(uint32_t id, uint32_t code, ovui::Window*) override {
        commands.push_back({id, code});
        return true;
    }
};

// A visible child of parent at rect in its client area.
inline bool MakeChild(ovui::Window& child, ovui::Window& parent, const ovui::Rect& rect) {
    ovui::CreateParams p;
    p.parent = &parent;
    p.rect = rect;
    p.style = ovui::WS_CHILD | ovui::WS_VISIBLE;
    return child.create(p);
}

inline void SavePicture(const ovui::test::Picture& picture, const std::string& name) {
    std::string error;
    EXPECT_TRUE(picture.savePng(ov::test::PicturesDir() + "/" + name + ".png", error)) << error;
}

// Records the messages of the numbers it watches, answering 0 to them.
class MessageWindow : public ovui::Window {
public:
    explicit MessageWindow(std::vector<uint32_t> watch = {}) : watched(std::move(watch)) {}
    std::vector<uint32_t> watched;
    std::vector<ovui::Message> got;
    bool make() {
        ovui::CreateParams p;
        p.rect = {0, 0, 10, 10};
        return create(p);
    }

protected:
    // While the message is handled (its parameters may point at the sender's data).
    virtual void Seen(const ovui::Message&) {}
    intptr_t onMessage(const ovui::Message& msg) override {
        if (std::find(watched.begin(), watched.end(), msg.message) == watched.end()) return Window::onMessage(msg);
        got.push_back(msg);
        Seen(msg);
        return 0;
    }
};

// What the common library hands over: the URLs of message 1025, in order.
class HandOffWindow : public MessageWindow {
public:
    HandOffWindow() : MessageWindow({1025}) {}
    std::vector<std::string> urls;

protected:
    void Seen(const ovui::Message& msg) override {
        urls.push_back(msg.lParam ? reinterpret_cast<const char*>(msg.lParam) : "");
    }
};

}  // namespace uiframe::test
