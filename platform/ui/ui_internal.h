// What the layer's sources share: the widget behind each window, the window's private state and
// the process-wide state of input, focus, capture and idle. UI thread only, unless said otherwise.
#pragma once
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

class QEvent;
class QMenu;

namespace ovui {

struct Font::Impl {
    FontSpec spec;
    QFont font;
};

struct Bitmap::Impl {
    QImage image;
};

struct Painter::Impl {
    QPainter* painter = nullptr;
    QRegion area;  // what may be painted at all, client coordinates
    QRegion clip;  // the current clip, inside area
    Pen pen;
    Brush brush;
    Font font;
    Color textColor{0};
    Color bkColor = Color::rgb(255, 255, 255);
    int bkMode = OPAQUE;
    Point position;

    // A painter over qp, whose transform maps client coordinates, limited to area.
    static std::unique_ptr<Impl> make(QPainter* qp, const QRegion& area, const Font& font);
    void applyClip();
};

inline QColor toQColor(Color c) { return QColor(c.red(), c.green(), c.blue()); }
inline Color fromQRgb(QRgb c) { return Color::rgb(qRed(c), qGreen(c), qBlue(c)); }

// DT_ flags as the platform's text flags, and the size of text laid out with them.
int qtTextFlags(uint32_t flags);
Rect measureText(const QFont& font, const std::string& text, int width, uint32_t flags);
// measureText's height alone: without word breaks, by the count of lines.
int measureTextHeight(const QFont& font, const std::string& text, int width, uint32_t flags);

class WindowWidget : public QWidget {
public:
    WindowWidget(Window* owner, QWidget* parent);
    ~WindowWidget() override;
    Window* owner = nullptr;  // cleared once the window lets go of the widget

    // Qt posts every widget it shows a repaint of the whole widget for later, which repaints it
    // again after the paint that shows it (an exposure, an updateWindow). Ours asks for that
    // repaint when it is shown and drops the later one.
    class ShowRepaint {
    public:
        void shown(QWidget& widget) {
            m_pending = true;
            widget.update();
        }
        // True for the later repaint of the last show (the first one Qt posts after it).
        bool drop(QEvent* event);

    private:
        bool m_pending = false;
    };

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ShowRepaint m_showRepaint;
};

struct Window::Impl {
    Window* self = nullptr;
    WindowId id = 0;
    QWidget* widget = nullptr;
    QWidget* inner = nullptr;  // a control's platform widget over the client area
    // A control's connections to its platform widget live as long as this: none outlives the window.
    std::unique_ptr<QObject> signalContext;
    std::unique_ptr<ToolTipCtl> tips;  // the window's own tips, when enabled
    Window* parent = nullptr;
    std::vector<Window*> children;  // from the top of the z-order
    std::string className;
    std::string text;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t controlId = 0;
    Rect rect;  // window rectangle in the parent's client coordinates (top-level: the screen)
    Color background;
    Cursor cursor = Cursor::Arrow;
    const Font* font = nullptr;
    bool alive = false;
    bool destroying = false;
    bool autoDelete = false;
    bool deleted = false;
    bool ending = false;  // the object is being deleted: its destroy cannot be put off
    QRegion invalid;  // widget coordinates
    bool eraseRequested = false;
    int paintsHeld = 0;  // top-level: the Window::HeldPaint scopes alive on it
    QEvent* currentEvent = nullptr;  // the platform event being dispatched, for default processing
    Rect extraEdges;  // non-client room the window's own widget keeps (a frame's menu bar)
    WindowId owner = 0;  // a top-level window's owner, which the window system keeps it above

    // Non-client edges: left, top, right, bottom widths.
    Rect edges() const;
    bool decoratedByWindowSystem() const;
    void applyStyle(uint32_t oldStyle, uint32_t oldExStyle);
    void placeWidget();
    void restack();
};

// Friends' door into a window's protected handlers.
struct WindowAccess {
    static void ncDestroy(Window& w) { w.onNcDestroy(); }
    static void destroyNotice(Window& w) { w.onDestroy(); }
    static bool eraseBkgnd(Window& w, Painter& p) { return w.onEraseBkgnd(p); }
    static void paint(Window& w, Painter& p) { w.onPaint(p); }
    static bool setCursor(Window& w, Window* over, uint32_t hit, uint32_t msg) {
        return w.onSetCursor(over, hit, msg);
    }
    static uint32_t helpHitTest(Window& w, Point p) { return w.onHelpHitTest(p); }
    static void idleUpdate(Window& w) { w.onIdleUpdateCmdUI(); }
    static void activateNotice(Window& w, uint32_t state, Window* other) { w.onActivate(state, other); }
    static ToolHit toolHitTest(Window& w, Point p) { return w.onToolHitTest(p); }
    static bool toolTipText(Window& w, const ToolHit& hit, std::string& text) { return w.onToolTipText(hit, text); }
    static void ncPaint(Window& w, Painter& p) { w.onNcPaint(p); }
};

struct UiState {
    Window* focus = nullptr;
    Window* capture = nullptr;
    Window* active = nullptr;
    bool captureIsImplicit = false;  // a control's press grab standing for its capture
    bool contextHelp = false;
    bool pausePressed = false;  // a Pause press not yet asked for (pausePressed)
    bool dropKeys = false;      // while pausePressed delivers the input pending
    long idleCount = 0;
    bool idleStopped = false;
    int modalDepth = 0;
    int waitCursors = 0;
    Cursor cursor = Cursor::Arrow;
    uint32_t messageTime = 0;
    Point lastMovePoint{-32768, -32768};
    WindowId lastMoveWindow = 0;
    // Key and button state during the message being handled.
    bool shift = false, control = false, alt = false, lbutton = false, rbutton = false;
    // VK_MENU or VK_F10 while it is down with no other key or button since: its release gives
    // the menu bar the keyboard.
    uint32_t menuKey = 0;
    // The last press, for double clicks.
    uint32_t lastPressMessage = 0;
    uint32_t lastPressTime = 0;
    WindowId lastPressWindow = 0;
    Point lastPressPoint;
    InputHook inputHook;
    MessageObserver* observer = nullptr;
    bool manualIdle = false;  // tests run idle passes themselves
    // The widget the platform delivered the input event being handled to, and whether a
    // control's default processing is handing it on (the input filter lets it pass then).
    QObject* eventReceiver = nullptr;
    bool forwarding = false;
    WindowId quitWhenGone = 0;  // the window whose destruction ends the program's loop
    // The loops open now (LoopScope), innermost last, with the windows each keeps.
    struct OpenLoop {
        bool work = false;
        std::vector<WindowId> kept;
    };
    std::vector<OpenLoop> loops;
    std::vector<WindowId> destroyLater;  // destroys asked for under a loop that keeps the window
    struct HeldClose {
        Message msg;
        size_t depth;  // the loops open when it was posted
    };
    std::vector<HeldClose> heldCloses;
};
UiState& ui();

// Loops and the destroys and closes that wait on them (services.cpp).
// True when an open loop keeps w: the destroy is put off (w is noted for later).
bool deferDestroy(Window* w);
// True when a WM_CLOSE posted with depth loops open must wait: it is kept until it may go.
bool holdPostedClose(const Message& msg, size_t depth);
// The destroys put off whose windows no loop keeps any longer, run now (the posted queue's
// delivery calls it first).
void runDueDestroys();
// The posted queue's side (messages.cpp): a held message back at the end of the queue, and a
// wake-up for the queue's delivery.
void requeuePosted(const Message& msg, size_t depth);
void wakePostedQueue();
// The loops open now, as a post records them (0 off the user-interface thread).
size_t postDepth();

// Registry.
WindowId registerWindow(Window* w);  // a new id, never reused
void unregisterWindow(WindowId id);
std::vector<Window*> topLevelWindows();  // from the top of the z-order
void resetUiState();                    // a fresh state, for each test
// The layer window a widget belongs to: its own, or a control's inner part; nullptr for the
// platform's own windows, whatever their parent.
Window* findWindow(const QWidget* widget);
// The window whose own widget this is.
Window* windowOfWidget(const QWidget* widget);
// A top-level window's rectangle taken again from the window system, with WM_SIZE when its size
// changed (its widget's move and resize events).
void followWindowSystem(Window& w);
// Ends a control's press grab (the capture a press gave it), as its release or a platform popup
// that takes the mouse does.
void endImplicitCapture();
// Makes a top-level window the transient of its owner's top-level window.
void setTransientOwner(Window& w, const Window* owner);

// Delivery of a message retrieved from the queue or from input: hook (input only), the
// pre-translate walk, dispatch. False when the walk consumed it.
bool deliverRetrieved(Message& msg, bool input);
bool preTranslateWalk(Message& msg);
void noteIdleActivity(const Message& msg);
void deliverTimer(WindowId window, uintptr_t id);

// The application-wide input filter, installed once a platform application exists.
void installInputFilter();
void ensureDispatcher();
// What the program's start and the tests' environment both give a new platform application:
// the style, palette and fonts, the input filter and the posted queue's dispatcher.
void setUpPlatformApplication();

// Mouse routing.
Window* windowFromScreenPoint(Point screen);
void updateCursorForMove(Window* target);
void dropCaptureFor(Window* w);
// A press or focus change into w: the child frames around it activate first.
void childActivateChain(Window* w);

class Menu;
// Fills a platform menu from the model: a chosen item is stored in chosen, or else posted as
// WM_COMMAND to postTo; submenus ask frame's routing when they open; a highlighted item sends
// WM_MENUSELECT to selectTo.
void fillQMenu(QMenu* menu, const std::shared_ptr<Menu>& model, CommandTarget* frame, uint32_t* chosen,
               WindowId postTo, WindowId selectTo);
// WM_MENUSELECT's closed form to owner once no menu is open any more (a popup hides also when the
// menu bar moves on to the next one).
void sendMenuClosedLater(WindowId owner);

// Production's message boxes.
Prompt& platformPrompt();

QRect toQRect(const Rect& r);
Rect fromQRect(const QRect& r);

// The modal request of a common chooser dialog under key, owned by the owner's top-level window
// (none for an owner without a window); topId names that window for the production run.
inline ModalRequest chooserRequest(const char* key, Window* owner, WindowId& topId) {
    ModalRequest request;
    request.kind = ModalKind::Dialog;
    request.key = key;
    Window* top = owner && owner->id() ? owner->topLevel() : nullptr;
    request.owner = top;
    request.caller = owner && owner->id() ? owner : nullptr;
    topId = top ? top->id() : 0;
    return request;
}

}  // namespace ovui
