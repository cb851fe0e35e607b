// The posted queue, sending, the pre-translate walk, the application object and the idle pass.
#include "platform/ui/application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/text.h"
#include "platform/ui/document.h"
#include "platform/ui/edit.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"

namespace ovui {

UiState& ui() {
    static UiState state;
    return state;
}

void resetUiState() {
    UiState& s = ui();
    MessageObserver* observer = s.observer;
    s = UiState{};
    s.observer = observer;
}

namespace {
// A key typed into a password edit: the observer sees it without its key and character codes.
// Asked before delivery, which may destroy the window.
bool secretInput(const Message& msg) {
    switch (msg.message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
        return isPasswordEdit(Window::fromId(msg.hwnd));
    default: return false;
    }
}
Message observed(const Message& msg, bool secret) {
    Message seen = msg;
    if (secret) seen.wParam = 0, seen.lParam = 0;
    return seen;
}
}  // namespace

// ---- the posted queue

namespace {

// Each message with the loops open when it was posted (LoopScope).
struct Queued {
    Message msg;
    size_t depth;
};
std::mutex g_queueMutex;
std::deque<Queued> g_queue;
bool g_wakePending = false;
QObject* g_dispatcher = nullptr;  // guarded by g_queueMutex
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 0x4F56);

// Receives the one wake-up event of a batch of posts.
class Dispatcher : public QObject {
public:
    ~Dispatcher() override {
        std::lock_guard lock(g_queueMutex);
        if (g_dispatcher == this) g_dispatcher = nullptr;
        g_wakePending = false;
    }
    bool event(QEvent* e) override {
        if (e->type() != kWakeEvent) return QObject::event(e);
        {
            // The wake-up is taken: a post made while this drain is on the stack (a modal loop
            // entered from a posted message) wakes the loop that runs then.
            std::lock_guard lock(g_queueMutex);
            g_wakePending = false;
        }
        drainPostedMessages();
        return true;
    }
};

bool poster(ov::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return postMessage(window, message, wParam, lParam);
}

bool takeNext(Message& out, size_t& depth) {
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty()) {
        g_wakePending = false;
        return false;
    }
    out = g_queue.front().msg;
    depth = g_queue.front().depth;
    g_queue.pop_front();
    return true;
}

// Called with g_queueMutex held.
void wakeLocked() {
    if (!g_wakePending && g_dispatcher) {
        g_wakePending = true;
        QCoreApplication::postEvent(g_dispatcher, new QEvent(kWakeEvent));
    }
}

}  // namespace

size_t postDepth() {
    // Another thread's post is no part of a loop: it waits until every loop is left.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) return 0;
    return ui().loops.size();
}

void requeuePosted(const Message& msg, size_t depth) {
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back({msg, depth});
    wakeLocked();
}

void wakePostedQueue() {
    std::lock_guard lock(g_queueMutex);
    wakeLocked();
}

bool postMessage(WindowId target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Message m{target, message, wParam, lParam, TimerService::instance().clock().tickCount(), {}};
    const size_t depth = postDepth();
    std::lock_guard lock(g_queueMutex);
    const bool accepted = Window::isWindow(target);
    if (MessageObserver* o = ui().observer) o->posted(m, accepted);
    if (!accepted) return false;
    g_queue.push_back({m, depth});
    wakeLocked();
    return true;
}

namespace {
std::atomic<uint64_t> g_deliveredPosts{0};
}

uint64_t postedMessagesDelivered() { return g_deliveredPosts.load(); }

int drainPostedMessages() {
    int delivered = 0;
    // Destroys put off under a loop that has been left since.
    runDueDestroys();
    Message m;
    size_t depth = 0;
    while (takeNext(m, depth)) {
        // A message whose target is gone is dropped here; ids are never reused.
        if (!Window::isWindow(m.hwnd)) continue;
        if (holdPostedClose(m, depth)) continue;
        m.pt = system().cursorPos();
        ++g_deliveredPosts;
        deliverRetrieved(m, false);
        ++delivered;
    }
    return delivered;
}

void ensureDispatcher() {
    if (!QCoreApplication::instance()) return;
    {
        // One per platform application, which owns it.
        std::lock_guard lock(g_queueMutex);
        if (g_dispatcher) return;
        auto* d = new Dispatcher;
        d->setParent(QCoreApplication::instance());
        g_dispatcher = d;
        if (!g_queue.empty()) {
            g_wakePending = true;
            QCoreApplication::postEvent(g_dispatcher, new QEvent(kWakeEvent));
        }
    }
    ov::SetWindowPoster(&poster);
}

intptr_t sendMessage(WindowId target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Window* w = Window::fromId(target);
    if (!w) return 0;
    Message m{target, message, wParam, lParam, ui().messageTime, system().cursorPos()};
    const bool secret = secretInput(m);
    // A message sent while the window handles a platform event is no part of that event: its
    // default processing hands the widget nothing (a focus change inside a key's handler would
    // otherwise type the key's character).
    QEvent* held = std::exchange(w->impl().currentEvent, nullptr);
    const intptr_t result = w->windowProc(m);
    if (Window::isWindow(target)) w->impl().currentEvent = held;
    if (MessageObserver* o = ui().observer) o->sent(observed(m, secret), result);
    return result;
}

void setMessageObserver(MessageObserver* observer) {
    std::lock_guard lock(g_queueMutex);
    ui().observer = observer;
}

void setInputHook(InputHook hook) { ui().inputHook = std::move(hook); }

// ---- the walk and delivery

bool preTranslateWalk(Message& msg) {
    Window* target = Window::fromId(msg.hwnd);
    Application& app = Application::instance();
    Window* main = app.mainWindow();
    if (main && !Window::isWindow(main->id())) main = nullptr;
    const WindowId mainId = main ? main->id() : 0;
    const bool otherTop = main && target && target->topLevel() != main;
    for (Window* w = target; w; w = w->parent()) {
        const WindowId id = w->id();
        if (ToolTipCtl* tips = w->impl().tips.get()) tips->relayEvent(msg);
        if (!Window::isWindow(id)) break;
        if (w->preTranslateMessage(msg)) return true;
        if (!Window::isWindow(id) || w == main) break;
    }
    // Accelerators over modeless windows: the main window has a last chance (the target may be
    // gone by now: an editor its form closed).
    if (otherTop && Window::isWindow(mainId) && main->preTranslateMessage(msg)) return true;
    return app.preTranslateMessage(msg);
}

void noteIdleActivity(const Message& msg) {
    if (!Application::instance().isIdleMessage(msg)) return;
    ui().idleCount = 0;
    ui().idleStopped = false;
}

bool deliverRetrieved(Message& msg, bool input) {
    UiState& s = ui();
    const uint32_t savedTime = s.messageTime;
    s.messageTime = msg.time;
    noteIdleActivity(msg);
    bool consumed = false;
    if (input && s.inputHook) consumed = s.inputHook(msg);
    if (!consumed) consumed = preTranslateWalk(msg);
    if (!consumed) {
        Window* w = Window::fromId(msg.hwnd);
        if (w) {
            const bool secret = secretInput(msg);
            const intptr_t result = w->windowProc(msg);
            if (MessageObserver* o = s.observer) o->sent(observed(msg, secret), result);
        }
    }
    if (!input) s.messageTime = savedTime;
    return !consumed;
}

void deliverTimer(WindowId window, uintptr_t id) {
    if (!Window::isWindow(window)) return;
    Message m{window, WM_TIMER, id, 0, TimerService::instance().clock().tickCount(), system().cursorPos()};
    deliverRetrieved(m, false);
}

// ---- the application

namespace {
Application* g_current = nullptr;

// Production idle: passes from a zero-interval timer armed when the dispatcher is about to block.
void armIdleTimer() {
    static QPointer<QTimer> timer;
    if (timer || !QCoreApplication::instance()) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (runIdlePasses(1) == 0 || ui().idleStopped) timer->stop();
    });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        const UiState& st = ui();
        if (!st.manualIdle && !st.idleStopped && st.modalDepth == 0 && !timer->isActive()) timer->start();
    });
}
}  // namespace

Application::Application() {
    m_previous = g_current;
    g_current = this;
    if (QCoreApplication::instance()) {
        ensureDispatcher();
        armIdleTimer();
    }
}

DocTemplate* Application::addDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    if (!docTemplate) return nullptr;
    m_templates.push_back(std::move(docTemplate));
    return m_templates.back().get();
}

Application::~Application() {
    if (g_current == this) g_current = m_previous;
    else
        for (Application* a = g_current; a; a = a->m_previous)
            if (a->m_previous == this) {
                a->m_previous = m_previous;
                break;
            }
}

Application& Application::instance() {
    // A default application stands in while the program has none of its own.
    // It is never destroyed, so once made it stays at the bottom of the chain.
    if (!g_current) {
        static Application* standIn = new Application;
        (void)standIn;
    }
    return *g_current;
}

bool Application::preTranslateMessage(Message&) { return false; }

namespace {
void idleUpdateTree(Window* w) {
    const WindowId id = w->id();
    sendMessage(id, WM_IDLEUPDATECMDUI, 0, 0);
    if (!Window::isWindow(id)) return;
    for (Window* c : w->children()) idleUpdateTree(c);
}
}  // namespace

bool Application::onIdle(long count) {
    if (count == 0 && m_mainWindow && Window::isWindow(m_mainWindow->id())) idleUpdateTree(m_mainWindow);
    return count < 1;
}

bool Application::isIdleMessage(const Message& msg) {
    UiState& s = ui();
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        // A move to the previous point is not activity.
        const bool same = msg.hwnd == s.lastMoveWindow && msg.pt == s.lastMovePoint;
        s.lastMoveWindow = msg.hwnd;
        s.lastMovePoint = msg.pt;
        return !same;
    }
    case WM_PAINT: return false;
    case WM_TIMER: return msg.wParam <= 0xEFFF;
    default: return true;
    }
}

void Application::pumpMessages() {
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents();
    drainPostedMessages();
}

bool pausePressed() {
    if (QCoreApplication::instance()) {
        ui().dropKeys = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        ui().dropKeys = false;
    }
    const bool pressed = ui().pausePressed;
    ui().pausePressed = false;
    return pressed;
}

void Application::enterContextHelpMode() {
    ui().contextHelp = true;
    system().setCursor(Cursor::Help);
}

void Application::exitContextHelpMode() {
    if (!ui().contextHelp) return;
    ui().contextHelp = false;
    system().setCursor(Cursor::Arrow);
}

bool Application::contextHelpMode() { return ui().contextHelp; }

int runIdlePasses(int maxPasses) {
    UiState& s = ui();
    int passes = 0;
    while (passes < maxPasses && !s.idleStopped && s.modalDepth == 0) {
        const bool more = Application::instance().onIdle(s.idleCount++);
        ++passes;
        if (!more) s.idleStopped = true;
    }
    return passes;
}

// ---- command targets

bool CommandTarget::onCmdMsg(uint32_t, uint32_t, CmdUI*) { return false; }

void CmdUI::enable(bool) { enableChanged = true; }
void CmdUI::setCheck(int) {}
void CmdUI::setText(const std::string&) {}

bool CmdUI::doUpdate(CommandTarget& target) {
    enableChanged = false;
    const bool handled = target.onCmdMsg(id, CN_UPDATE_COMMAND_UI, this);
    if (MessageObserver* o = ui().observer) o->commandRouted(id, CN_UPDATE_COMMAND_UI, handled);
    return handled;
}

uint32_t registerWindowMessage(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, uint32_t, ov::NoCaseLess> numbers;
    if (name.empty()) return 0;
    std::lock_guard guard(lock);
    auto found = numbers.find(name);
    if (found != numbers.end()) return found->second;
    const uint32_t next = 0xC000 + uint32_t(numbers.size());
    if (next > 0xFFFF) return 0;
    numbers.emplace(name, next);
    return next;
}

}  // namespace ovui
