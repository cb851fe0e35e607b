// One test's environment: the fakes installed, the virtual clock, input drivers that reach our
// windows through the platform's own event delivery, a log of messages, a tree dump and pictures.
// The first one of a program creates the platform application on the offscreen platform.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/testing/fake_shell.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/window.h"

class QWidget;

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

// The characters a platform line edit holds at one moment, kept readable after the edit changes
// or goes: whether they were overwritten in place or only let go.
class HeldText {
public:
    HeldText();
    ~HeldText();
    HeldText(HeldText&&) noexcept;
    HeldText& operator=(HeldText&&) noexcept;
    // The held characters as UTF-8 (a wiped one reads as '\0'); empty when none was held.
    std::string read() const;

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
    FakeShellIntegration shell;
    Log& log() { return m_log; }

    // Input, in client coordinates of window; mods from kShift, kCtrl, kAlt.
    void click(Window& window, Point point, uint32_t mods = kNoMods);
    void dblClick(Window& window, Point point, uint32_t mods = kNoMods);
    void rightClick(Window& window, Point point, uint32_t mods = kNoMods);
    void press(Window& window, Point point, bool right = false, uint32_t mods = kNoMods);
    void release(Window& window, Point point, bool right = false, uint32_t mods = kNoMods);
    // The buttons go up over a window of the platform's (a drop-down's list): no window of the
    // layer sees the release.
    void releaseElsewhere();
    void move(Window& window, Point point, uint32_t mods = kNoMods);
    void key(uint32_t vk, uint32_t mods = kNoMods);
    void keyDown(uint32_t vk, uint32_t mods = kNoMods);
    void keyUp(uint32_t vk, uint32_t mods = kNoMods);
    // Any UTF-8 text: characters of the US layout by their keys, others as the keys of another
    // layout that have no virtual key deliver them (their text alone).
    void type(const std::string& text);
    void setCursorPos(Point screen) { system.setCursorPos(screen); }

    // The platform's own windows, which the layer did not make: the frame's rendered menu bar,
    // the open popup menu and the open message box. Keys go to them as the platform sends them
    // (an open popup or box, or the menu bar in keyboard mode, has the keyboard).
    void clickMenuTitle(Window& frame, int index);
    static bool popupOpen();
    // The open popup's items, as menuBar() gives them.
    static std::vector<std::string> popupItems();
    void clickPopupItem(int index);
    // Highlights the open popup's item as the pointer or the arrow keys do.
    void highlightPopupItem(int index);
    // The title the frame's menu bar highlights (-1 none).
    static int activeMenuTitle(Window& frame);
    static bool boxOpen();
    // Clicks the open box's button that answers answer (IDOK, IDCANCEL, ...).
    void clickBoxButton(int answer);
    // The open platform colour dialog as its user sees it (false when none is open): its colour
    // and its 16 custom colours; and the user's answer: a colour picked, one custom colour
    // edited, then OK or Cancel.
    struct ColorDialogView {
        Color current;
        std::vector<Color> custom;
    };
    static bool colorDialogOpen(ColorDialogView* view = nullptr);
    static void answerColorDialog(Color picked, int customIndex, Color custom, bool ok);
    // Hides an open popup, box or colour dialog without answering (a test's way out of a stuck loop); true if
    // one was open.
    static bool dismissPlatformWindows();
    // Runs fn from the innermost running loop, after what was queued before it.
    static void whenLoopRuns(std::function<void()> fn);
    // The close box of a top-level window, through the window system.
    static void userClose(Window& window);
    // The window system moves and sizes a top-level window on its own, as a window manager does
    // (client area in screen coordinates), and answers an input method's text to the focus.
    static void windowSystemPlaces(Window& top, Rect clientArea);
    static void inputMethodCommits(const std::string& text);

    int pump();
    int idle(int maxPasses = 100);
    void advance(uint32_t ms) { clock.advance(ms); }

    static std::string dumpTree(const Window& window);
    // The buffer behind a one-line edit's text now (shared with the platform widget, not copied).
    static HeldText holdText(Window& edit);
    // A frame's rendered menu bar: one line per item, "text" or "text (disabled)"; of the popup at
    // index, as opening it shows (its update-on-open runs), when index >= 0.
    static std::vector<std::string> menuBar(Window& frame, int index = -1);
    static Picture render(Window& window);

private:
    void mouse(Window& window, Point point, int type, bool right, uint32_t mods);
    Log m_log;
    uint32_t m_buttons = 0;
    QWidget* m_grabbed = nullptr;  // the widget the pressed buttons deliver to
};

}  // namespace ovui::test
