/*
 * Runs the window layer under test without a person or a real window system behind it. While an
 * Env lives, its fakes stand in for the system services and its log observes the messages. The
 * mouse and key drivers build Qt events and send them straight to the widget that should get them,
 * so handlers have run when a driver returns; posted messages wait for pump. Held buttons and the
 * pressed widget carry over from one mouse call to the next. The rest reads state back: open menus
 * and boxes, the window tree and pictures of windows.
 */
#include "platform/ui/testing/env.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>
#include <QPixmap>

#include <cctype>
#include <filesystem>
#include <cstdlib>
#include <sstream>

#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui_internal.h"

namespace ovui::test {

namespace {

// The platform application lives from the first Env to the end of the program.
class PlatformApp : public ::testing::Environment {
public:
    // The test framework owns this object and calls TearDown after the last test, so the
    // application is deleted there and not by a static destructor.
    explicit PlatformApp(QApplication* app) : m_app(app) {}
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app;
};

// Does nothing once an application exists. The arguments are static because QApplication keeps
// referring to argc and argv for as long as it lives.
void ensurePlatformApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static std::string platform;
    static char name[] = "ov_ui_tests";
    static char platformOption[] = "-platform";
    static std::vector<char*> argv{name, nullptr};
    const char* env = std::getenv("QT_QPA_PLATFORM");
    // With the variable unset or plain "offscreen", the platform option names a screen description
    // file, so each run sees the same screen. Any other value leaves argc at 1 and Qt reads the
    // variable itself.
    if (!env || std::string(env) == "offscreen") {
        platform = "offscreen:configfile=" + ov::test::SourceDir() + "/platform/ui/testing/screen-1280x1024.json";
        argv = {name, platformOption, platform.data(), nullptr};
        argc = 3;
    }
    auto* app = new QApplication(argc, argv.data());
    setUpPlatformApplication();  // as the program's start does
    ::testing::AddGlobalTestEnvironment(new PlatformApp(app));
}

Qt::KeyboardModifiers qtMods(uint32_t mods) {
    Qt::KeyboardModifiers m;
    if (mods & kShift) m |= Qt::ShiftModifier;
    if (mods & kCtrl) m |= Qt::ControlModifier;
    if (mods & kAlt) m |= Qt::AltModifier;
    return m;
}

// The US layout: the platform key, text and scan code of a virtual key.
struct UsKey {
    int qt;
    uint32_t scan;
    const char* text;
    const char* shifted;  // nullptr: the same key with the same text
    // 0 means that Shift leaves the Qt key as it is.
    int shiftedQt = 0;
    // Adds Qt's keypad modifier when sent, and keeps Env::type from choosing this key.
    bool keypad = false;
};

// Fills out for a virtual key, or returns false and leaves it alone. The text pointers refer to
// static strings that are written on demand, so they outlive the call without the caller owning
// them.
bool usKey(uint32_t vk, UsKey& out) {
    static const char* letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
    static const uint32_t letterScans[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                                           41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58};
    static std::string lower[26], upper[26], digits[10], shiftedDigits[10];
    if (vk >= 'A' && vk <= 'Z') {
        // The letters stand in keyboard order to match the scan codes: 'A' is at index 10 and gets
        // 38, 'Z' is at 19 and gets 52. All 26 letters are listed, so the search succeeds.
        const size_t i = std::string(letters).find(char(vk));
        lower[i] = std::string(1, char(std::tolower(int(vk))));
        upper[i] = std::string(1, char(vk));
        out = {int(vk), letterScans[i], lower[i].c_str(), upper[i].c_str(), int(vk)};
        return true;
    }
    static const char* shiftDigit = ")!@#$%^&*(";
    static const int shiftQt[] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
                                  Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                  Qt::Key_Asterisk, Qt::Key_ParenLeft};
    if (vk >= '0' && vk <= '9') {
        const int n = int(vk - '0');
        digits[n] = std::string(1, char(vk));
        shiftedDigits[n] = std::string(1, shiftDigit[n]);
        // The scan code of 0 does not come before that of 1, so it has a case of its own. For '7',
        // n is 7: the scan code is digit1 + 6 and the shifted text "&".
        out = {int(Qt::Key_0 + n), n == 0 ? ScanCodes::digit0 : ScanCodes::digit1 + uint32_t(n - 1),
               digits[n].c_str(), shiftedDigits[n].c_str(), shiftQt[n]};
        return true;
    }
    static const uint32_t kpScans[] = {ScanCodes::kp0, ScanCodes::kp1, ScanCodes::kp2, ScanCodes::kp3, ScanCodes::kp4,
                                       ScanCodes::kp5, ScanCodes::kp6, ScanCodes::kp7, ScanCodes::kp8, ScanCodes::kp9};
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        const int n = int(vk - VK_NUMPAD0);
        digits[n] = std::string(1, char('0' + n));
        // No shifted text or key: Shift with a keypad digit still gives the digit here.
        out = {int(Qt::Key_0 + n), kpScans[n], digits[n].c_str(), nullptr, 0, true};
        return true;
    }
    if (vk >= VK_F1 && vk <= VK_F12) {
        const int n = int(vk - VK_F1);
        // The scan codes come in two runs: F1 to F10 are 67 to 76, then F11 and F12 are 95 and 96.
        out = {int(Qt::Key_F1 + n), n < 10 ? uint32_t(67 + n) : uint32_t(95 + n - 10), "", nullptr};
        return true;
    }
    struct Row {
        uint32_t vk;
        UsKey key;
    };
    static const Row rows[] = {
        {VK_BACK, {Qt::Key_Backspace, 22, "\b", nullptr}},
        {VK_TAB, {Qt::Key_Tab, 23, "\t", "\t", Qt::Key_Backtab}},
        {VK_RETURN, {Qt::Key_Return, 36, "\r", nullptr}},
        {VK_ESCAPE, {Qt::Key_Escape, 9, "\x1b", nullptr}},
        {VK_PAUSE, {Qt::Key_Pause, 127, "", nullptr}},
        {VK_SPACE, {Qt::Key_Space, 65, " ", nullptr}},
        {VK_SHIFT, {Qt::Key_Shift, 50, "", nullptr}},
        {VK_CONTROL, {Qt::Key_Control, 37, "", nullptr}},
        {VK_MENU, {Qt::Key_Alt, 64, "", nullptr}},
        {VK_PRIOR, {Qt::Key_PageUp, 112, "", nullptr}},
        {VK_NEXT, {Qt::Key_PageDown, 117, "", nullptr}},
        {VK_END, {Qt::Key_End, 115, "", nullptr}},
        {VK_HOME, {Qt::Key_Home, 110, "", nullptr}},
        {VK_LEFT, {Qt::Key_Left, 113, "", nullptr}},
        {VK_UP, {Qt::Key_Up, 111, "", nullptr}},
        {VK_RIGHT, {Qt::Key_Right, 114, "", nullptr}},
        {VK_DOWN, {Qt::Key_Down, 116, "", nullptr}},
        {VK_INSERT, {Qt::Key_Insert, 118, "", nullptr}},
        {VK_DELETE, {Qt::Key_Delete, 119, "", nullptr}},
        {VK_APPS, {Qt::Key_Menu, 135, "", nullptr}},
        {VK_NUMLOCK, {Qt::Key_NumLock, 77, "", nullptr}},
        {VK_MULTIPLY, {Qt::Key_Asterisk, ScanCodes::kpMultiply, "*", nullptr, 0, true}},
        {VK_ADD, {Qt::Key_Plus, ScanCodes::kpAdd, "+", nullptr, 0, true}},
        {VK_SUBTRACT, {Qt::Key_Minus, ScanCodes::kpSubtract, "-", nullptr, 0, true}},
        {VK_DIVIDE, {Qt::Key_Slash, ScanCodes::kpDivide, "/", nullptr, 0, true}},
        {VK_DECIMAL, {Qt::Key_Period, ScanCodes::kpDecimal, ".", nullptr, 0, true}},
        {VK_OEM_1, {Qt::Key_Semicolon, 47, ";", ":", Qt::Key_Colon}},
        {VK_OEM_PLUS, {Qt::Key_Equal, 21, "=", "+", Qt::Key_Plus}},
        {VK_OEM_COMMA, {Qt::Key_Comma, 59, ",", "<", Qt::Key_Less}},
        {VK_OEM_MINUS, {Qt::Key_Minus, 20, "-", "_", Qt::Key_Underscore}},
        {VK_OEM_PERIOD, {Qt::Key_Period, 60, ".", ">", Qt::Key_Greater}},
        {VK_OEM_2, {Qt::Key_Slash, 61, "/", "?", Qt::Key_Question}},
        {VK_OEM_3, {Qt::Key_QuoteLeft, 49, "`", "~", Qt::Key_AsciiTilde}},
        {VK_OEM_4, {Qt::Key_BracketLeft, 34, "[", "{", Qt::Key_BraceLeft}},
        {VK_OEM_5, {Qt::Key_Backslash, 51, "\\", "|", Qt::Key_Bar}},
        {VK_OEM_6, {Qt::Key_BracketRight, 35, "]", "}", Qt::Key_BraceRight}},
        {VK_OEM_7, {Qt::Key_Apostrophe, 48, "'", "\"", Qt::Key_QuoteDbl}},
    };
    for (const Row& r : rows)
        if (r.vk == vk) {
            out = r.key;
            return true;
        }
    return false;
}

// The widget the platform delivers keys to: the focus window's, else the active window's.
QWidget* keyReceiver() {
    // An open popup (a combo box's list, a menu) or a box of the platform's has the keyboard, as
    // on the platform.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    // Only a modal widget that belongs to no Window is taken here. A modal dialog of the layer's
    // own falls through, and the layer's focus decides.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !findWindow(modal))
        return modal->focusWidget() ? modal->focusWidget() : modal;
    // With neither a focus nor an active window the first top-level window gets the key, and with
    // no window at all the result is null.
    Window* w = Window::focus();
    if (!w) w = Window::active();
    if (!w) {
        auto tops = topLevelWindows();
        if (!tops.empty()) w = tops.front();
    }
    return w ? w->impl().widget : nullptr;
}

// Sends one key event for a US-layout key. A key missing from the table fails the test, while a
// key with no widget to receive it is dropped silently.
void sendKey(QEvent::Type type, uint32_t vk, uint32_t mods) {
    UsKey k;
    if (!usKey(vk, k)) {
        ADD_FAILURE() << "no US-layout key for virtual key " << vk;
        return;
    }
    QWidget* receiver = keyReceiver();
    if (!receiver) return;
    const bool shift = mods & kShift;
    // The key and the text change separately: Shift+Tab turns the key into Backtab but keeps the
    // tab text, and Shift+Space changes neither.
    int qtKey = shift && k.shiftedQt ? k.shiftedQt : k.qt;
    std::string text = shift && k.shifted ? k.shifted : k.text;
    // Ctrl with a letter types a control character: Ctrl+C gives 'C' - 'A' + 1 = 3. Ctrl with any
    // other key has no text.
    if ((mods & kCtrl) && vk >= 'A' && vk <= 'Z') text = std::string(1, char(vk - 'A' + 1));
    else if (mods & kCtrl) text.clear();
    Qt::KeyboardModifiers m = qtMods(mods);
    if (k.keypad) m |= Qt::KeypadModifier;
    const QString qtext = QString::fromStdString(text);
    if (type == QEvent::KeyPress) {
        // Qt asks with a ShortcutOverride before each key press, so a widget that claims keys that
        // way must see it first here too. A release has none.
        QKeyEvent over(QEvent::ShortcutOverride, qtKey, m, k.scan, 0, 0, qtext);
        QApplication::sendEvent(receiver, &over);
    }
    QKeyEvent event(type, qtKey, m, k.scan, 0, 0, qtext);
    QApplication::sendEvent(receiver, &event);
}

}  // namespace

// ---- the environment

Env::Env() {
    // The application must exist before anything touches widgets. The state is then reset before
    // the fakes go in, so that nothing from an earlier test reaches them.
    ensurePlatformApp();
    resetUiState();
    ui().manualIdle = true;
    setSystem(&system);
    TimerService::instance().setClock(&clock);
    Help::install(&help);
    Prompt::install(&prompt);
    ModalRunner::install(&modal);
    ShellIntegration::install(&shell);
    // Installed last, so the log starts without the messages of the set-up.
    setMessageObserver(&m_log);
}

Env::~Env() {
    // Windows the test left go now, and what was posted to them with them.
    for (Window* w : topLevelWindows()) w->destroy();
    // The fakes and the log are still installed here, so what the closing windows send does not
    // reach the real services. They are taken out only after this.
    drainPostedMessages();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The constructor sets no input hook; this removes one that the test may have set.
    setInputHook(nullptr);
    setMessageObserver(nullptr);
    ShellIntegration::install(nullptr);
    ModalRunner::install(nullptr);
    Prompt::install(nullptr);
    Help::install(nullptr);
    TimerService::instance().setClock(nullptr);
    setSystem(nullptr);
    resetUiState();
}

namespace {

// On a real display the server maps a shown window and reports its exposure later, and the
// platform paints a window only once it is exposed: wait for that (bounded), as a person
// waits for a window to appear. The offscreen platform exposes at once.
void waitForExposure() {
    if (QGuiApplication::platformName() == "offscreen") return;
    // Hidden widgets and those without a native window do not count, as they would never be
    // exposed. After 3 seconds the caller goes on regardless.
    auto pending = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed()) return true;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    while (pending() && clock.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// Returns how many posted messages were delivered. The count is read before the wait for exposure,
// so messages delivered during that wait are included.
int Env::pump() {
    const uint64_t before = postedMessagesDelivered();
    waitForExposure();
    drainPostedMessages();
    // The platform's own deferred events (paints, the queue's wake-up, which then finds it empty,
    // the deletion of widgets whose windows went inside their own handlers).
    QApplication::sendPostedEvents();
    // Deferred deletions are asked for by type because the plain call above can leave them queued
    // when no event loop is running.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Handlers run by the platform's events may have posted more messages, hence a second round.
    drainPostedMessages();
    return int(postedMessagesDelivered() - before);
}

int Env::idle(int maxPasses) { return runIdlePasses(maxPasses); }

// ---- mouse drivers

void Env::mouse(Window& window, Point point, int type, bool right, uint32_t mods) {
    const Point screen = window.clientToScreen(point);
    // Set before the event goes out, so a handler that asks the system for the pointer gets the
    // same place as in the event.
    system.setCursorPos(screen);
    const Qt::MouseButton button =
        type == int(QEvent::MouseMove) ? Qt::NoButton : (right ? Qt::RightButton : Qt::LeftButton);
    // In m_buttons 1 is the left button and 2 the right, so both held is 3.
    const uint32_t bit = right ? 2 : 1;
    // While a button is down the platform delivers to the pressed widget.
    QWidget*& grabbed = m_grabbed;
    QWidget* receiver = nullptr;
    if (m_buttons && grabbed) {
        receiver = grabbed;
    } else {
        Window* under = windowFromScreenPoint(screen);
        Window* to = under ? under : &window;
        receiver = to->impl().widget;
        // The deepest widget there, as the platform delivers (a control's inner parts).
        if (receiver) {
            QWidget* deep = receiver->childAt(receiver->mapFromGlobal(QPoint(screen.x, screen.y)));
            // A child widget that belongs to another Window is not taken; the event then stays
            // with the widget of the window found.
            if (deep && findWindow(deep) == to) receiver = deep;
        }
    }
    // Changed before the event is built, because Qt counts the button in buttons() on its press
    // and no longer on its release.
    if (type == int(QEvent::MouseButtonPress)) m_buttons |= bit;
    if (type == int(QEvent::MouseButtonRelease)) m_buttons &= ~bit;
    Qt::MouseButtons buttons;
    if (m_buttons & 1) buttons |= Qt::LeftButton;
    if (m_buttons & 2) buttons |= Qt::RightButton;
    if (!receiver) return;
    // The grab lasts until no button is down. Left press, right press, left release leaves
    // m_buttons at 2 and the widget grabbed; the right release then lets go.
    grabbed = m_buttons ? receiver : nullptr;
    const QPointF global(screen.x, screen.y);
    // Recomputed for the receiver, so a drag outside the grabbed widget gives positions below zero
    // or past its size.
    const QPointF local = receiver->mapFromGlobal(global.toPoint());
    QMouseEvent event(QEvent::Type(type), local, global, button, buttons, qtMods(mods));
    QApplication::sendEvent(receiver, &event);
}

// Forgets the held buttons and the grab without sending an event, as when the release goes to
// another program. The next mouse call then looks under the pointer again.
void Env::releaseElsewhere() {
    m_buttons = 0;
    m_grabbed = nullptr;
}

void Env::press(Window& window, Point point, bool right, uint32_t mods) {
    mouse(window, point, int(QEvent::MouseButtonPress), right, mods);
}

void Env::release(Window& window, Point point, bool right, uint32_t mods) {
    mouse(window, point, int(QEvent::MouseButtonRelease), right, mods);
}

void Env::move(Window& window, Point point, uint32_t mods) { mouse(window, point, int(QEvent::MouseMove), false, mods); }

void Env::click(Window& window, Point point, uint32_t mods) {
    // Taken before the press, whose handler may destroy the window. From then on the reference may
    // be used only if the id still names a window.
    const WindowId id = window.id();
    press(window, point, false, mods);
    if (Window::isWindow(id)) release(window, point, false, mods);
}

void Env::rightClick(Window& window, Point point, uint32_t mods) {
    const WindowId id = window.id();
    press(window, point, true, mods);
    if (Window::isWindow(id)) release(window, point, true, mods);
}

// Sends two plain clicks and no double-click event of Qt's, so it is up to the layer to see two
// presses as a double click.
void Env::dblClick(Window& window, Point point, uint32_t mods) {
    const WindowId id = window.id();
    click(window, point, mods);
    if (Window::isWindow(id)) click(window, point, mods);
}

// ---- the platform's own windows

namespace {
// Null when the frame's widget is no QMainWindow, or when its menu widget is not a QMenuBar.
QMenuBar* renderedMenuBar(Window& frame) {
    auto* mw = dynamic_cast<QMainWindow*>(frame.impl().widget);
    return mw ? qobject_cast<QMenuBar*>(mw->menuWidget()) : nullptr;
}

// Null also when the open popup is something other than a menu, such as a combo box's list.
QMenu* openPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Finds the box only while it is the active modal widget, so not while another modal window is
// open over it.
QMessageBox* openBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
QColorDialog* openColorDialog() { return qobject_cast<QColorDialog*>(QApplication::activeModalWidget()); }

// Presses and releases the left button on the widget directly, past Env::mouse: the held buttons,
// the grab and the fake pointer position stay as they were.
void clickWidget(QWidget* w, QPoint local) {
    const QPointF global = w->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
}  // namespace

void Env::clickMenuTitle(Window& frame, int index) {
    QMenuBar* bar = renderedMenuBar(frame);
    if (!bar || index < 0 || index >= bar->actions().size()) {
        ADD_FAILURE() << "no menu title " << index;
        return;
    }
    clickWidget(bar, bar->actionGeometry(bar->actions().at(index)).center());
}

bool Env::popupOpen() { return openPopup() != nullptr; }

// Separators appear as "-" and keep their place, so a position in this list is the index that
// clickPopupItem takes. With no menu open the list is empty.
std::vector<std::string> Env::popupItems() {
    std::vector<std::string> out;
    if (QMenu* m = openPopup())
        for (QAction* a : m->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (disabled)"));
    return out;
}

void Env::clickPopupItem(int index) {
    QMenu* m = openPopup();
    if (!m || index < 0 || index >= m->actions().size()) {
        ADD_FAILURE() << "no open popup item " << index;
        return;
    }
    clickWidget(m, m->actionGeometry(m->actions().at(index)).center());
}

void Env::highlightPopupItem(int index) {
    QMenu* m = openPopup();
    if (!m || index < 0 || index >= m->actions().size()) {
        ADD_FAILURE() << "no open popup item " << index;
        return;
    }
    // Makes the item current, as hovering over it would, without choosing it.
    m->setActiveAction(m->actions().at(index));
}

// Gives -1 both when no title is active and when the frame has no menu bar.
int Env::activeMenuTitle(Window& frame) {
    QMenuBar* bar = renderedMenuBar(frame);
    return bar && bar->activeAction() ? int(bar->actions().indexOf(bar->activeAction())) : -1;
}

bool Env::boxOpen() { return openBox() != nullptr; }

void Env::clickBoxButton(int answer) {
    QMessageBox* box = openBox();
    QAbstractButton* button = nullptr;
    if (box)
        for (QAbstractButton* b : box->buttons())
            if (b->property("ovId").toInt() == answer) button = b;
    if (!button) {
        ADD_FAILURE() << "no open box with the answer " << answer;
        return;
    }
    clickWidget(button, button->rect().center());
}

// A null view only asks whether the dialog is open; otherwise its list of custom colours is
// replaced and not added to.
bool Env::colorDialogOpen(ColorDialogView* view) {
    QColorDialog* dialog = openColorDialog();
    if (!dialog) return false;
    if (view) {
        view->current = fromQRgb(dialog->currentColor().rgb());
        view->custom.clear();
        for (int i = 0; i < QColorDialog::customCount(); ++i) view->custom.push_back(fromQRgb(QColorDialog::customColor(i).rgb()));
    }
    return true;
}

void Env::answerColorDialog(Color picked, int customIndex, Color custom, bool ok) {
    QColorDialog* dialog = openColorDialog();
    if (!dialog) {
        ADD_FAILURE() << "no open colour dialog";
        return;
    }
    dialog->setCurrentColor(toQColor(picked));
    // The custom colours belong to QColorDialog as a whole, so this one stays set for later
    // dialogs, even when the answer is to cancel.
    QColorDialog::setCustomColor(customIndex, toQColor(custom));
    if (ok) dialog->accept();
    else dialog->reject();
}

// Hides the active menu, box or colour dialog, one on each pass, because hiding one can make the
// window below it active. Hiding also ends the loop such a window runs in, with nothing chosen.
// Returns whether there was any.
bool Env::dismissPlatformWindows() {
    bool any = false;
    for (int i = 0; i < 8; ++i) {  // a popup over a box at most, in practice
        QWidget* w = openPopup() ? static_cast<QWidget*>(openPopup()) : openBox();
        if (!w) w = openColorDialog();
        if (!w) break;
        any = true;
        w->hide();
    }
    return any;
}

void Env::whenLoopRuns(std::function<void()> fn) {
    // Queued, so fn runs the next time events are served and not now. Called before something that
    // opens a modal loop, it runs inside that loop and can answer it.
    QMetaObject::invokeMethod(QApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void Env::windowSystemPlaces(Window& top, Rect clientArea) {
    // Moves the widget itself, not the Window, so the layer learns of it through the platform's
    // events. Qt's geometry leaves out the frame, which is why a client area is given. Child
    // windows are ignored.
    if (QWidget* w = top.impl().widget; w && w->isWindow()) w->setGeometry(toQRect(clientArea));
}

// Delivers the text as one committed string with no key events, as an input method does for
// composed text.
void Env::inputMethodCommits(const std::string& text) {
    QWidget* receiver = keyReceiver();
    if (!receiver) return;
    QInputMethodEvent event;
    event.setCommitString(QString::fromStdString(text));
    QApplication::sendEvent(receiver, &event);
}

void Env::userClose(Window& window) {
    // Closes the native window, so the request reaches the layer the way a click on the title
    // bar's close button would. A window without a native handle is left alone.
    if (QWidget* w = window.impl().widget; w && w->windowHandle()) w->windowHandle()->close();
}

// ---- key drivers

namespace {
struct ModKey {
    uint32_t bit, vk;
};
constexpr ModKey kModKeys[] = {{kCtrl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};
}  // namespace

// Presses the modifiers first, each with only those already down. For Ctrl+Shift+S: Ctrl with
// none, Shift with Ctrl, then S with both.
void Env::keyDown(uint32_t vk, uint32_t mods) {
    uint32_t held = 0;
    for (const ModKey& m : kModKeys)
        if (mods & m.bit) {
            sendKey(QEvent::KeyPress, m.vk, held);
            held |= m.bit;
        }
    sendKey(QEvent::KeyPress, vk, mods);
}

// Undoes keyDown in reverse: S goes up with both modifiers held, Shift with Ctrl still held, and
// Ctrl last with none.
void Env::keyUp(uint32_t vk, uint32_t mods) {
    sendKey(QEvent::KeyRelease, vk, mods);
    uint32_t held = mods;
    for (auto it = std::rbegin(kModKeys); it != std::rend(kModKeys); ++it)
        if (mods & it->bit) {
            held &= ~it->bit;
            sendKey(QEvent::KeyRelease, it->vk, held);
        }
}

void Env::key(uint32_t vk, uint32_t mods) {
    keyDown(vk, mods);
    keyUp(vk, mods);
}

namespace {
// A key of another layout: its Qt key (a Latin-1 letter's capital, else unknown), no scan code
// and so no virtual key, and its text, as the platform delivers ü, ß or € typed on that layout.
void typeOtherLayoutKey(char32_t ch) {
    QWidget* receiver = keyReceiver();
    if (!receiver) return;
    const QString text = QString::fromUcs4(&ch, 1);
    // For ü (U+00FC) the key is Ü (U+00DC). ß and ÿ are left out because their capitals are "SS"
    // and U+0178, neither a single Latin-1 character; they and € get Key_unknown.
    const int qtKey = ch < 0x100 && ch != U'\u00DF' && ch != U'\u00FF' ? int(text.toUpper().at(0).unicode()) : int(Qt::Key_unknown);
    QKeyEvent over(QEvent::ShortcutOverride, qtKey, Qt::NoModifier, 0, 0, 0, text);
    QApplication::sendEvent(receiver, &over);
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, 0, 0, 0, text);
    QApplication::sendEvent(receiver, &press);
    // Looked up again, because the press may have moved the focus or closed the widget.
    if (QWidget* r = keyReceiver()) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, 0, 0, 0, text);
        QApplication::sendEvent(r, &release);
    }
}
}  // namespace

void Env::type(const std::string& text) {
    const std::u32string chars = QString::fromStdString(text).toStdU32String();
    for (char32_t wide : chars) {
        // Only ASCII is looked up in the US table; other characters are sent as keys of another
        // layout.
        if (wide >= 0x80) {
            typeOtherLayoutKey(wide);
            continue;
        }
        const char c = char(wide);
        bool found = false;
        for (uint32_t vk = 0; vk < 0xFF && !found; ++vk) {
            UsKey k;
            // Without this "*" could come from the keypad; as it is, it is typed as Shift+8, as on
            // the main keys.
            if (!usKey(vk, k) || k.keypad) continue;
            // The unshifted text is tried first: "a" is the plain key, "A" the same key with
            // Shift. Enter is "\r" in the table, so "\n" matches nothing and fails the test.
            if (k.text && k.text[0] == c && k.text[1] == 0) {
                key(vk);
                found = true;
            } else if (k.shifted && k.shifted[0] == c && k.shifted[1] == 0 && k.text[0] != c) {
                key(vk, kShift);
                found = true;
            }
        }
        if (!found) ADD_FAILURE() << "no US-layout key types '" << c << "'";
    }
}

// ---- the log

void Log::sent(const Message& m, intptr_t result) {
    // The class name is taken now, as the window may be gone when the log is read. It stays empty
    // if the window no longer exists.
    Window* w = Window::fromId(m.hwnd);
    std::lock_guard lock(m_mutex);
    m_entries.push_back({Entry::Sent, m.message, w ? w->className() : "", m.hwnd, m.wParam, m.lParam, result});
}

void Log::posted(const Message& m, bool accepted) {
    // Any thread: the class name is looked up when the entries are read.
    std::lock_guard lock(m_mutex);
    // Refused posts are logged as well, with 0 as their result.
    m_entries.push_back({Entry::Posted, m.message, "", m.hwnd, m.wParam, m.lParam, accepted});
}

void Log::commandRouted(uint32_t id, uint32_t code, bool handled) {
    std::lock_guard lock(m_mutex);
    // The command id goes where a message number would be and the code goes into wParam, so
    // count(Entry::Command, id) finds commands too.
    m_entries.push_back({Entry::Command, id, "", 0, code, 0, handled});
}

// Returns a copy made under the lock, so a test can walk through it while other threads go on
// posting.
std::vector<Log::Entry> Log::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

int Log::count(Entry::Kind kind, uint32_t message) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Entry& e : m_entries) n += e.kind == kind && e.message == message;
    return n;
}

void Log::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

// ---- tree dump

namespace {
// Writes one line for a window, then its children in order, each level indented by two more
// spaces. The rectangle is the one stored by the layer and the font is the widget's, so a window
// without a widget shows no font.
void dumpInto(const Window& w, int depth, std::ostringstream& out) {
    const Rect r = w.impl().rect;
    // A password edit's text is never printed.
    const std::string text = isPasswordEdit(&w) ? std::string() : w.text();
    out << std::string(size_t(depth) * 2, ' ') << w.className() << " ctl=" << w.controlId() << " \"" << text
        << "\" rect=(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")"
        << (w.isVisible() ? " visible" : " hidden") << (w.isEnabled() ? " enabled" : " disabled")
        << " z=" << w.zIndex();
    if (Window::focus() == &w) out << " focus";
    if (Window::active() == &w) out << " active";
    if (Window::capture() == &w) out << " capture";
    if (QWidget* qw = w.impl().widget) {
        const QFont f = qw->font();
        out << " font=" << f.family().toStdString() << "," << f.pointSize() << "," << f.weight();
    }
    out << "\n";
    for (Window* c : w.children()) dumpInto(*c, depth + 1, out);
}
}  // namespace

std::string Env::dumpTree(const Window& window) {
    std::ostringstream out;
    dumpInto(window, 0, out);
    return out.str();
}

struct HeldText::Impl {
    // QString copies share one buffer, so this keeps the edit's characters alive after the edit
    // has moved on to another buffer. A change written into the shared buffer in place would show
    // here.
    QString shared;
};

HeldText::HeldText() : impl(std::make_unique<Impl>()) {}
// Defined here and not in the header, because destroying or moving the pointer to Impl needs the
// complete type.
HeldText::~HeldText() = default;
HeldText::HeldText(HeldText&&) noexcept = default;
HeldText& HeldText::operator=(HeldText&&) noexcept = default;

std::string HeldText::read() const {
    // A copy of the characters, so the held buffer stays shared and untouched.
    return QString(impl->shared.constData(), impl->shared.size()).toStdString();
}

HeldText Env::holdText(Window& edit) {
    HeldText held;
    // Only an edit whose inner widget is a QLineEdit gives text; otherwise the held text is empty.
    if (auto* line = qobject_cast<QLineEdit*>(edit.impl().inner)) held.impl->shared = line->text();
    return held;
}

// ---- menu bars

std::vector<std::string> Env::menuBar(Window& frame, int index) {
    std::vector<std::string> out;
    auto* mw = dynamic_cast<QMainWindow*>(frame.impl().widget);
    QWidget* bar = mw ? mw->menuWidget() : nullptr;
    if (!bar) return out;
    QList<QAction*> actions = bar->actions();
    if (index >= 0) {
        if (index >= actions.size() || !actions[index]->menu()) return out;
        QMenu* popup = actions[index]->menu();
        // The menu is not really opened, so its signal is sent by hand for handlers that fill or
        // update the items just before showing. The actions are read only afterwards for that
        // reason.
        emit popup->aboutToShow();
        actions = popup->actions();
    }
    for (QAction* a : actions)
        out.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (disabled)"));
    return out;
}

// ---- pictures

struct Picture::Impl {
    QImage image;
};

Picture::Picture() : impl(std::make_unique<Impl>()) {}
Picture::~Picture() = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

Size Picture::size() const { return {impl->image.width(), impl->image.height()}; }

// The point must lie within the picture. Any transparency is dropped.
Color Picture::pixel(int x, int y) const {
    const QRgb p = impl->image.pixel(x, y);
    return Color::rgb(qRed(p), qGreen(p), qBlue(p));
}

bool Picture::savePng(const std::string& path, std::string& error) const {
    // The folder check and the write both use this normalised path, so the file checked is the
    // file written.
    const std::string full = ov::NormalisePath(path);
    if (!ov::IsInsideFolder(full, ov::test::BuildDir()) && !ov::IsInsideFolder(full, ov::CurrentDirectory())) {
        error = "refused: " + full + " is outside the build folder and the working folder";
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a picture that cannot be encoded, such as an empty one, leaves
    // no file behind or overwritten.
    if (!impl->image.save(&buffer, "PNG")) {
        error = "could not encode the picture";
        return false;
    }
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, the write below fails and
    // reports it.
    std::filesystem::create_directories(ov::DirName(full), ec);
    return ov::WriteFileBytes(full, std::string_view(bytes.constData(), size_t(bytes.size())), error);
}

Picture Env::render(Window& window) {
    Picture picture;
    // The widget paints itself and its children into a pixmap, so other windows lying over it on
    // the screen do not show. A window without a widget gives an empty picture of size 0 by 0.
    if (QWidget* w = window.impl().widget) picture.impl->image = w->grab().toImage();
    return picture;
}

}  // namespace ovui::test
