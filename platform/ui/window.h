// A window of the system: a node of the process's window tree with an id that is never reused,
// a class name, style words with the window system's values, a z-order among its siblings, a
// client rectangle inside its non-client edges, a paint cycle and typed message handlers. Each
// window keeps its widget behind an implementation pointer, so no platform type shows here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/geometry.h"
#include "platform/ui/message.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/system.h"
#include "platform/ui/tool_tip.h"

namespace ovui {

class Font;
class Painter;

inline constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                          WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000,
                          WS_CLIPCHILDREN = 0x02000000, WS_CAPTION = 0x00C00000,
                          WS_BORDER = 0x00800000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                          WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                          WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_EX_TOPMOST = 0x8, WS_EX_CLIENTEDGE = 0x200, WS_EX_RIGHT = 0x1000,
                          WS_EX_RTLREADING = 0x2000, WS_EX_LEFTSCROLLBAR = 0x4000;
inline constexpr uint32_t SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4,
                          SWP_NOREDRAW = 0x8, SWP_NOACTIVATE = 0x10, SWP_SHOWWINDOW = 0x40,
                          SWP_HIDEWINDOW = 0x80;
inline constexpr int SW_HIDE = 0, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5, SW_SHOWNA = 8, SW_RESTORE = 9;

// The class name of a window created without one.
inline constexpr const char* kDefaultClassName = "OvWnd";

class Window;

struct CreateParams {
    std::string className;  // empty: the default class
    std::string text;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;  // a child's in its parent's client coordinates, a top-level's on the screen
    Window* parent = nullptr;
    uint32_t controlId = 0;
    Color background = Color::rgb(255, 255, 255);  // what the default erase fills
    Cursor cursor = Cursor::Arrow;                 // the class cursor
};

// Where setWindowPos puts a window in the z-order: one of the places or after a sibling.
struct InsertAfter {
    enum Place { Top, Bottom, Topmost, NoTopmost, After };
    InsertAfter(Place p) : place(p) {}
    InsertAfter(Window* w) : place(After), window(w) {}
    Place place;
    Window* window = nullptr;
};

class Window : public CommandTarget {
public:
    struct Impl;

    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool create(const CreateParams& params);
    void destroy();

    // Identity and tree.
    WindowId id() const;
    static Window* fromId(WindowId id);
    static bool isWindow(WindowId id);
    Window* parent() const;
    std::vector<Window*> children() const;  // from the top of the z-order
    Window* topLevel() const;
    // The top-level windows, from the top of their z-order.
    static std::vector<Window*> topLevels();
    bool isChild(const Window* ancestor) const;  // a descendant of ancestor
    Window* parentFrame() const;                 // nearest frame ancestor
    virtual bool isFrame() const { return false; }
    uint32_t controlId() const;
    void setControlId(uint32_t id);
    const std::string& className() const;
    // The window's logical pixels per inch upright; 0 without a window.
    int logicalDpiY() const;
    Window* childFromControlId(uint32_t controlId) const;

    virtual std::string text() const;
    virtual void setText(const std::string& text);
    const Font* font() const;
    void setFont(const Font* font, bool redraw);

    // Style words; every change re-applies their meaning.
    uint32_t style() const;
    uint32_t exStyle() const;
    void modifyStyle(uint32_t remove, uint32_t add);
    void modifyStyleEx(uint32_t remove, uint32_t add);

    // Geometry.
    void moveWindow(const Rect& rect, bool repaint = true);
    void setWindowPos(InsertAfter after, const Rect& rect, uint32_t flags);
    Rect windowRect() const;  // on the screen
    Rect clientRect() const;  // {0, 0, width, height} of the client area
    Point clientToScreen(Point p) const;
    Point screenToClient(Point p) const;
    Rect clientToScreen(const Rect& r) const;
    Rect screenToClient(const Rect& r) const;
    // Maps points from one window's client coordinates to another's (nullptr: the screen).
    static void mapPoints(const Window* from, const Window* to, Point* points, int count);
    void show(int cmd);
    bool isVisible() const;  // itself and every ancestor
    bool isIconic() const;
    // The visible child whose rectangle holds the client point, else this window.
    Window* childWindowFromPoint(Point point) const;
    int zIndex() const;  // 0 at the top of the siblings

    void enable(bool on);
    bool isEnabled() const;  // the window's own flag

    // Paint cycle.
    void invalidate(const Rect* rect = nullptr, bool erase = true);
    void validate(const Rect* rect = nullptr);
    void updateWindow();
    bool hasInvalidArea() const;
    // While one lives, updateWindow of a window under the top-level paints nothing at once:
    // the invalid areas wait for the platform's next paint, which paints each of them once.
    class HeldPaint {
    public:
        explicit HeldPaint(Window* window);
        ~HeldPaint();
        HeldPaint(const HeldPaint&) = delete;
        HeldPaint& operator=(const HeldPaint&) = delete;

    private:
        WindowId m_top = 0;
    };

    // Messages.
    intptr_t sendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    bool postMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    virtual intptr_t windowProc(Message& msg);
    virtual bool preTranslateMessage(Message& msg);

    // Focus, activation, capture.
    void setFocus();
    static Window* focus();
    static void clearFocus();
    Window* nextTabStop(Window* from, bool backwards) const;
    void activate();
    static Window* active();
    void setForeground();
    void setCapture();
    static void releaseCapture();
    static Window* capture();

    // Timers: the id, or 0 for a window that is gone.
    uintptr_t setTimer(uintptr_t id, uint32_t ms);
    bool killTimer(uintptr_t id);

    // Deletes the object after its window is gone (onNcDestroy's default).
    bool autoDelete() const;
    void setAutoDelete(bool on);

    // Layer controls take focus on a click and keep their widget's own handling as default.
    virtual bool isControl() const { return false; }
    // Every pixel of the window is painted by its erase, paint and edges: the platform then
    // paints no ancestor beneath it.
    virtual bool paintsWholeArea() const { return false; }

    // What the parent answers this control before it paints (onCtlColor), and the owner-drawn
    // request the parent draws or hands back (onDrawItem); both go to the parent first.
    ColorSpec askCtlColor(int ctlType);
    void askDrawItem(DrawItem& item);
    void askMeasureItem(MeasureItem& item);
    // The control's own answers, reached by the parent's defaults (reflection).
    virtual bool ctlColor(int ctlType, ColorSpec& spec);
    virtual void drawItem(DrawItem& item);

    // Tips over the window's tools, asked of onToolHitTest and onToolTipText.
    void enableToolTips(bool on);
    const ToolTipCtl* toolTips() const;
    // The window's own answers to those two questions, for a child that shows its parent's tips.
    ToolHit toolHitTest(Point point) { return onToolHitTest(point); }
    bool toolTipText(const ToolHit& hit, std::string& text) { return onToolTipText(hit, text); }
    // For a child that shows its parent's tips: the parent's tool at the point, made to cover the
    // whole child; no tool without a parent.
    ToolHit parentToolHitTest(Point point);

    Impl& impl() const { return *m_impl; }

protected:
    // Typed handlers; each default is default processing.
    virtual intptr_t onMessage(const Message& msg);
    virtual intptr_t defWindowProc(const Message& msg);
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}
    virtual void onNcDestroy();
    virtual void onSize(int cx, int cy);
    virtual bool onEraseBkgnd(Painter& painter);
    virtual void onPaint(Painter& painter);
    virtual void onSetFocus(Window* old);
    virtual void onKillFocus(Window* next);
    virtual void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags);
    virtual void onKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags);
    virtual void onSysKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags);
    virtual void onSysKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags);
    virtual void onChar(uint32_t ch, uint32_t repeat, uint32_t flags);
    virtual void onSysChar(uint32_t ch, uint32_t repeat, uint32_t flags);
    virtual void onMouseMove(uint32_t flags, Point point);
    virtual void onLButtonDown(uint32_t flags, Point point);
    virtual void onLButtonUp(uint32_t flags, Point point);
    virtual void onLButtonDblClk(uint32_t flags, Point point);
    virtual void onRButtonDown(uint32_t flags, Point point);
    virtual void onRButtonUp(uint32_t flags, Point point);
    virtual void onRButtonDblClk(uint32_t flags, Point point);
    virtual bool onSetCursor(Window* over, uint32_t hitTest, uint32_t message);
    virtual void onCaptureChanged(Window* newCapture);
    virtual void onTimer(uintptr_t id);
    virtual void onContextMenu(Window* window, Point screenPoint);
    // A scroll bar control's SB_ code, the thumb position where it carries one, and the bar.
    virtual void onHScroll(uint32_t code, int pos, Window* bar);
    virtual void onVScroll(uint32_t code, int pos, Window* bar);
    virtual bool onCommand(uint32_t id, uint32_t code, Window* control);
    virtual void onClose();
    virtual intptr_t onGetDlgCode();
    virtual uint32_t onHelpHitTest(Point point);
    virtual bool onCommandHelp();
    virtual void onIdleUpdateCmdUI();
    virtual void onActivate(uint32_t state, Window* other);
    // Default: the control's own ctlColor, else the system colours of the kind.
    virtual ColorSpec onCtlColor(Window* child, int ctlType);
    // Default: the control's own drawItem.
    virtual void onDrawItem(uint32_t controlId, DrawItem& item);
    // Default: the font's height.
    virtual void onMeasureItem(uint32_t controlId, MeasureItem& item);
    // Before a move or resize takes effect: the window may change the rectangle (parent
    // coordinates) it is given.
    virtual void onWindowPosChanging(Rect& rect);
    // After a style word changed (its meaning already re-applied by the layer).
    virtual void onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle);
    // After the window's visible bit changed (also at creation of a visible window).
    virtual void onShowWindow(bool show);
    // Frames that are children (MDI children) hear of a press or a focus change into them first.
    virtual void onChildActivate() {}
    // Paints the non-client edges the layer does not draw itself (a child's caption), in window
    // coordinates, before the client area.
    virtual void onNcPaint(Painter& painter);
    // The smallest size setWindowPos gives the window.
    virtual Size minimumSize() const { return {}; }

    // The window's own tool tips: the tool under a client point (default: the child there and its
    // control id) and its text (default: the string of the id, after its first line break if any).
    virtual ToolHit onToolHitTest(Point point);
    virtual bool onToolTipText(const ToolHit& hit, std::string& text);

    // The widget's own handling of the input being dispatched (layer controls).
    void defaultProcessing();

private:
    friend struct WindowAccess;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
