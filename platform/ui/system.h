// The window system's services as one injectable interface (production reads the screen, the
// style and the pointer; tests install a fake), and the services behind help, beeps, message boxes
// and modal loops.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/ui/geometry.h"

namespace ovui {

class Font;
class Window;
struct CursorImage;

enum SystemMetric : int {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CXHTHUMB = 10, SM_CYMENU = 15, SM_CXHSCROLL = 21, SM_CXMIN = 28,
    SM_CYMIN = 29, SM_CXFRAME = 32, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45,
    SM_CXDRAG = 68, SM_CYDRAG = 69,
};

enum class Cursor { Arrow, IBeam, Wait, SizeWE, SizeNS, Hand, Help };

class System {
public:
    virtual ~System() = default;
    virtual Size screenSize() const = 0;
    virtual int metric(SystemMetric which) const = 0;
    virtual uint32_t doubleClickTime() const = 0;
    virtual uint32_t dragDelay() const = 0;
    virtual Point cursorPos() const = 0;
    // 1 Arabic, 13 Hebrew, 41 Farsi, else 0.
    virtual int userPrimaryLanguage() const = 0;
    virtual bool isPaletteDevice() const { return false; }
    // Shows the cursor until the next pointer move; returns the one shown before.
    virtual Cursor setCursor(Cursor cursor) = 0;
    // Shows an image cursor (a resource cursor) until the next pointer move.
    virtual void setCursorImage(const CursorImage& cursor) = 0;

    // These read the layer's own state, the same in production and tests.
    uint32_t tickCount() const;
    std::chrono::system_clock::time_point now() const;
    // The time of the message being handled.
    uint32_t messageTime() const;
    // High bit set while the key or button was down during the message being handled.
    int16_t keyState(uint32_t vk) const;
    Window* foregroundWindow() const;

    // The fixed colour table, by the window system's index (colors.h); unknown indices are black.
    static Color sysColor(int index);
    // What a window that never got a font draws with (the layer's default face at 8 points), and
    // the menus' font.
    static const Font& defaultFont();
    static const Font& menuFont();
};

// The installed system (production's unless a test installed another).
System& system();
void setSystem(System* system);  // nullptr puts back production's

// Context help: the client program installs the handler; nothing happens without one.
class Help {
public:
    virtual ~Help() = default;
    virtual void showContext(uint32_t context) = 0;
    static Help& instance();
    static void install(Help* help);  // nullptr: none
};

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual void beep(uint32_t type) = 0;
    virtual int messageBox(Window* owner, const std::string& text, const std::string& caption,
                           uint32_t type) = 0;
    static Prompt& instance();
    static void install(Prompt* prompt);  // nullptr: production's
};

enum class ModalKind { Dialog, MessageBox, PopupMenu };

struct ModalRequest {
    ModalKind kind = ModalKind::Dialog;
    std::string key;  // template id or class name, box text, or menu name
    Window* owner = nullptr;
    Window* window = nullptr;       // the dialog being run, made before the loop
    Window* caller = nullptr;       // the window that asked: a box's or a menu's owner, a dialog's parent
    std::function<intptr_t()> run;  // production's modal loop
};

// A nested loop that windows wait on: runModal opens one for its request (the owner, the window
// run and the caller), and a long piece of work that pumps messages itself opens a work loop for
// its window. While a loop is open, the windows it keeps (those, every ancestor of one, and the
// main window, whose end ends every loop) are not destroyed under it: a destroy asked meanwhile
// waits until the last loop keeping the window is left, and runs at the next delivery of posted
// messages, once the code that ran the loop has returned. A WM_CLOSE posted before a loop was
// entered waits until that loop is left; under a work loop every posted WM_CLOSE waits.
class LoopScope {
public:
    enum Kind { Modal, Work };
    LoopScope(Kind kind, std::initializer_list<Window*> keep);
    ~LoopScope();
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;
    // The loops open now.
    static int depth();
};

// Every modal entry point goes through the runner; meanwhile the owner is disabled, the capture
// released, idle suspended, a wait cursor shows the arrow and a loop scope keeps the request's
// windows.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual intptr_t run(ModalRequest& request) = 0;
    static void install(ModalRunner* runner);  // nullptr: production's
};
intptr_t runModal(ModalRequest request);
intptr_t runModal(ModalRequest request, ModalRunner& runner);
bool modalActive();

// Keeps the wait cursor across pointer moves until the last guard goes.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    static int depth();
};

}  // namespace ovui
