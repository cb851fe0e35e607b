// One test's environment: the fakes installed, the virtual clock, input drivers that reach our
// windows through the platform's own event delivery, a log of messages, a tree dump and pictures.
// The first one of a program creates the platform application on the offscreen platform.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/window.h"

namespace ovui::test {

inline constexpr uint32_t kNoMods = 0, kShift = 1, kCtrl = 2, kAlt = 4;

// What the layer delivered, in order.
class Log : public MessageObserver {
public:
    struct Entry {
        enum Kind { Sent, Posted, Command } kind;
        uint32_t message;  // the command id for Command
        std::string className;
        WindowId hwnd;
        uintptr_t wParam;
        intptr_t lParam;
        intptr_t result;  // handled for Command, accepted for Posted
    };
    void sent(const Message& msg, intptr_t result) override;
    void posted(const Message& msg, bool accepted) override;
    void commandRouted(uint32_t id, uint32_t code, bool handled) override;

    std::vector<Entry> entries() const;
    int count(Entry::Kind kind, uint32_t message) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

class Picture {
public:
    Picture();
    ~Picture();
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    Size size() const;
    Color pixel(int x, int y) const;
    // Writes a PNG; refuses paths outside the build folder and the working folder.
    bool savePng(const std::string& path, std::string& error) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

class Env {
public:
    Env();
    ~Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    FakeSystem system;
    VirtualClock clock;
    FakeHelp help;
    FakePrompt prompt;
    FakeModalRunner modal;
    Log& log() { return m_log; }

    // Input, in client coordinates of window; mods from kShift, kCtrl, kAlt.
    void click(Window& window, Point point, uint32_t mods = kNoMods);
    void dblClick(Window& window, Point point, uint32_t mods = kNoMods);
    void rightClick(Window& window, Point point, uint32_t mods = kNoMods);
    void press(Window& window, Point point, bool right = false, uint32_t mods = kNoMods);
    void release(Window& window, Point point, bool right = false, uint32_t mods = kNoMods);
    void move(Window& window, Point point, uint32_t mods = kNoMods);
    void key(uint32_t vk, uint32_t mods = kNoMods);
    void keyDown(uint32_t vk, uint32_t mods = kNoMods);
    void keyUp(uint32_t vk, uint32_t mods = kNoMods);
    void type(const std::string& text);
    void setCursorPos(Point screen) { system.setCursorPos(screen); }

    int pump();
    int idle(int maxPasses = 100);
    void advance(uint32_t ms) { clock.advance(ms); }

    static std::string dumpTree(const Window& window);
    // A frame's rendered menu bar: one line per item, "text" or "text (disabled)"; of the popup at
    // index, as opening it shows (its update-on-open runs), when index >= 0.
    static std::vector<std::string> menuBar(Window& frame, int index = -1);
    static Picture render(Window& window);

private:
    void mouse(Window& window, Point point, int type, bool right, uint32_t mods);
    Log m_log;
    uint32_t m_buttons = 0;
};

}  // namespace ovui::test
