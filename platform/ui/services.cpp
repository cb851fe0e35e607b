// The system services, the timer service and its production clock, help, prompts, modal loops,
// cursors and the painter's plumbing.
#include "platform/ui/system.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {

// ---- the production system

namespace {

Qt::CursorShape shapeOf(Cursor c) {
    switch (c) {
    case Cursor::IBeam: return Qt::IBeamCursor;
    case Cursor::Wait: return Qt::WaitCursor;
    case Cursor::SizeWE: return Qt::SizeHorCursor;
    case Cursor::SizeNS: return Qt::SizeVerCursor;
    case Cursor::Hand: return Qt::PointingHandCursor;
    case Cursor::Help: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

// Answers from Qt's screen, style and application settings. Its one piece of state is the last
// named cursor, kept for setCursor's return value.
class PlatformSystem : public System {
public:
    Size screenSize() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? Size{s->geometry().width(), s->geometry().height()} : Size{};
    }
    // A metric without a case gives 0. The defaults passed to pm count only when the application
    // has no style.
    int metric(SystemMetric which) const override {
        QStyle* st = QApplication::style();
        auto pm = [st](QStyle::PixelMetric m, int def) { return st ? st->pixelMetric(m) : def; };
        switch (which) {
        case SM_CXSCREEN: return screenSize().cx;
        case SM_CYSCREEN: return screenSize().cy;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CXHSCROLL:
        case SM_CXHTHUMB: return pm(QStyle::PM_ScrollBarExtent, 16);
        // The font's height, a margin above and below, and 4 more: a font 16 high with a margin of
        // 2 gives 16 + 4 + 4 = 24.
        case SM_CYMENU: return QFontMetrics(QApplication::font()).height() + 2 * pm(QStyle::PM_MenuBarVMargin, 2) + 4;
        case SM_CYCAPTION: return pm(QStyle::PM_TitleBarHeight, 18);
        case SM_CXBORDER: return 1;
        case SM_CXEDGE: return 2;
        case SM_CXFRAME: return 4;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CXDRAG:
        case SM_CYDRAG: return QApplication::startDragDistance();
        }
        return 0;
    }
    uint32_t doubleClickTime() const override { return uint32_t(QApplication::doubleClickInterval()); }
    uint32_t dragDelay() const override { return uint32_t(QApplication::startDragTime()); }
    Point cursorPos() const override {
        QPoint p = QCursor::pos();
        return {p.x(), p.y()};
    }
    // Tells only Arabic, Hebrew and Persian apart; a system in any other language gives 0.
    int userPrimaryLanguage() const override {
        switch (QLocale::system().language()) {
        case QLocale::Arabic: return 1;
        case QLocale::Hebrew: return 13;
        case QLocale::Persian: return 41;
        default: return 0;
        }
    }
    // Returns the cursor named before, so that a caller can put it back. The name is kept even
    // when there is no application to show it.
    Cursor setCursor(Cursor cursor) override {
        Cursor previous = m_cursor;
        m_cursor = cursor;
        if (!QGuiApplication::instance()) return previous;
        // Replaces the override cursor once there is one. Pushing a new one at each call would
        // make Qt's override stack grow, as nothing here pops it.
        if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(QCursor(shapeOf(cursor)));
        else QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
        return previous;
    }
    // Leaves m_cursor alone, so the next setCursor returns the last named cursor and not this
    // image.
    void setCursorImage(const CursorImage& cursor) override {
        if (!QGuiApplication::instance() || cursor.isNull()) return;
        const QCursor c(QPixmap::fromImage(cursor.image.impl().image), cursor.hotSpot.x, cursor.hotSpot.y);
        if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(c);
        else QGuiApplication::setOverrideCursor(c);
    }

private:
    Cursor m_cursor = Cursor::Arrow;
};

// Not owned: whoever installs a system keeps it alive until setSystem gets another or null, which
// brings the platform's back.
System* g_system = nullptr;

}  // namespace

System& system() {
    static PlatformSystem platform;
    return g_system ? *g_system : platform;
}

void setSystem(System* s) { g_system = s; }

// Time comes from the timer service's clock, so a clock installed there moves tickCount, now and
// the timers together.
uint32_t System::tickCount() const { return TimerService::instance().clock().tickCount(); }
std::chrono::system_clock::time_point System::now() const { return TimerService::instance().clock().now(); }
uint32_t System::messageTime() const { return ui().messageTime; }

// Reads the key and button flags kept in the UI state, not the hardware. Only the keys listed are
// known; others read as up. Down is 0x8000, which is negative as an int16_t, so callers may test
// either the high bit or the sign.
int16_t System::keyState(uint32_t vk) const {
    const UiState& s = ui();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = s.shift; break;
    case VK_CONTROL: down = s.control; break;
    case VK_MENU: down = s.alt; break;
    case VK_LBUTTON: down = s.lbutton; break;
    case VK_RBUTTON: down = s.rbutton; break;
    default: break;
    }
    return down ? int16_t(0x8000) : int16_t(0);
}

Window* System::foregroundWindow() const { return ui().active; }

// ---- help, prompts, modal loops

namespace {
class NoHelp : public Help {
public:
    void showContext(uint32_t) override {}
};
Help* g_help = nullptr;

Prompt* g_prompt = nullptr;

class PlatformModalRunner : public ModalRunner {
public:
    // A request without a run function ends at once with 0.
    intptr_t run(ModalRequest& request) override { return request.run ? request.run() : 0; }
};
ModalRunner* g_runner = nullptr;
}  // namespace

Help& Help::instance() {
    static NoHelp none;
    return g_help ? *g_help : none;
}
void Help::install(Help* help) { g_help = help; }

Prompt& Prompt::instance() {
    return g_prompt ? *g_prompt : platformPrompt();
}
void Prompt::install(Prompt* prompt) { g_prompt = prompt; }

void ModalRunner::install(ModalRunner* runner) { g_runner = runner; }

intptr_t runModal(ModalRequest request) {
    static PlatformModalRunner platform;
    return runModal(std::move(request), g_runner ? *g_runner : platform);
}

// Runs the request with its owner disabled and puts the state back in reverse order. The loop
// scope closes first, so closes it held are looked at again before the owner is enabled.
intptr_t runModal(ModalRequest request, ModalRunner& runner) {
    UiState& s = ui();
    // A window that had captured the mouse would otherwise go on getting the input meant for the
    // modal window.
    Window::releaseCapture();
    Window* owner = request.owner;
    // The id is taken now because the owner may be gone when the run returns; only the id can then
    // be asked about.
    const WindowId ownerId = owner ? owner->id() : 0;
    // An owner that was already disabled stays so. With two nested runs on one owner, the inner
    // one finds it disabled and leaves the enabling to the outer one.
    const bool reenable = owner && owner->isEnabled();
    if (reenable) owner->enable(false);
    // A modal window takes input: the wait cursor of the work around it gives way to the arrow
    // until it closes.
    const int waits = s.waitCursors;
    if (waits > 0) {
        s.waitCursors = 0;
        system().setCursor(Cursor::Arrow);
    }
    ++s.modalDepth;
    intptr_t result = 0;
    {
        LoopScope loop(LoopScope::Modal, {request.owner, request.window, request.caller});
        result = runner.run(request);
    }
    --s.modalDepth;
    if (waits > 0) {
        // Adds instead of assigning, to keep what changed during the run. With 2 waits put aside,
        // a WaitCursor from before that ended inside leaves -1, and -1 + 2 gives the 1 still open.
        s.waitCursors += waits;
        system().setCursor(Cursor::Wait);
    }
    if (reenable && Window::isWindow(ownerId)) owner->enable(true);
    return result;
}

bool modalActive() { return ui().modalDepth > 0; }

// ---- loops that windows wait on

LoopScope::LoopScope(Kind kind, std::initializer_list<Window*> keep) {
    // Windows are remembered by id, not by pointer, so one that goes away during the loop is
    // simply not found later.
    UiState::OpenLoop loop;
    loop.work = kind == Work;
    for (Window* w : keep)
        if (w && w->id()) loop.kept.push_back(w->id());
    ui().loops.push_back(std::move(loop));
}

LoopScope::~LoopScope() {
    UiState& s = ui();
    // Scopes have to end in the reverse order of their making, because the last entry is taken to
    // be this one's.
    if (!s.loops.empty()) s.loops.pop_back();
    // The closes that waited only on this loop go back to the queue, in their order.
    std::vector<UiState::HeldClose> held = std::move(s.heldCloses);
    // The list has to be empty before the pass below, as holdPostedClose adds to it again each
    // close that another loop still holds.
    s.heldCloses.clear();
    for (UiState::HeldClose& h : held)
        if (!holdPostedClose(h.msg, h.depth)) requeuePosted(h.msg, h.depth);
    // Destroys put off for this loop may be due now. They are not run from this destructor, whose
    // caller may still be using the windows.
    if (!s.destroyLater.empty()) wakePostedQueue();
}

int LoopScope::depth() { return int(ui().loops.size()); }

namespace {
// With a loop open, the main window is kept whether or not it was named. Other windows are kept
// when a loop named them or when isChild of a named window holds for them. Without an open loop
// nothing is kept.
bool keptByLoop(const Window* w) {
    const UiState& s = ui();
    if (s.loops.empty() || !w || !w->id()) return false;
    if (w == Application::instance().mainWindow()) return true;
    for (const UiState::OpenLoop& loop : s.loops)
        for (WindowId id : loop.kept)
            if (const Window* k = Window::fromId(id); k && (k == w || k->isChild(w))) return true;
    return false;
}
}  // namespace

// True means that the destroy was put off and the caller must leave the window alone for now. An
// id goes into the list once, however often it is asked for.
bool deferDestroy(Window* w) {
    if (!keptByLoop(w)) return false;
    std::vector<WindowId>& later = ui().destroyLater;
    if (std::find(later.begin(), later.end(), w->id()) == later.end()) later.push_back(w->id());
    return true;
}

// Holds a WM_CLOSE while more loops are open than its depth, or while the innermost loop is a work
// loop. With depth 1 and two loops open it is held; when one ends, 1 is no longer more than 1, and
// it goes back to the queue unless the loop left is a work loop. Other messages are not held.
bool holdPostedClose(const Message& msg, size_t depth) {
    UiState& s = ui();
    if (msg.message != WM_CLOSE || s.loops.empty()) return false;
    if (s.loops.size() <= depth && !s.loops.back().work) return false;
    // Held in order, until the end of a loop lets it go.
    s.heldCloses.push_back({msg, depth});
    return true;
}

void runDueDestroys() {
    UiState& s = ui();
    if (s.destroyLater.empty()) return;
    // Works on a copy, since destroying a window can change destroyLater while the pass runs.
    const std::vector<WindowId> later = s.destroyLater;
    for (WindowId id : later) {
        Window* w = Window::fromId(id);
        if (w && keptByLoop(w)) continue;
        // The id leaves the list before destroy runs, so a nested call does not take the same
        // window again. An id whose window is already gone is dropped here too.
        std::erase(s.destroyLater, id);
        if (w) w->destroy();
    }
}

// ---- cursors

void updateCursorForMove(Window* target) {
    // Context help wins over the wait cursor, and both win over the window's own choice. A window
    // that answers WM_SETCURSOR with 0 gets the arrow; without a target the cursor stays as it is.
    UiState& s = ui();
    if (s.contextHelp) {
        system().setCursor(Cursor::Help);
    } else if (s.waitCursors > 0) {
        system().setCursor(Cursor::Wait);
    } else if (target) {
        if (!target->sendMessage(WM_SETCURSOR, target->id(), makeLParam(int(HTCLIENT), int(WM_MOUSEMOVE))))
            system().setCursor(Cursor::Arrow);
    }
}

WaitCursor::WaitCursor() {
    // Wait cursors nest by count: only the first one changes the cursor, and only the end of the
    // last one gives it back.
    if (ui().waitCursors++ == 0) system().setCursor(Cursor::Wait);
}

WaitCursor::~WaitCursor() {
    if (--ui().waitCursors > 0) return;
    // The cursor of the window under the pointer comes back.
    if (Window* w = windowFromScreenPoint(system().cursorPos())) updateCursorForMove(w);
    else system().setCursor(Cursor::Arrow);
}

int WaitCursor::depth() { return ui().waitCursors; }

// ---- timers

namespace {

// Counts milliseconds from its own making on the steady clock, so a change of the system's time
// does not move deadlines. Only now() follows the system's time.
class PlatformClock : public Clock {
public:
    PlatformClock() : m_start(std::chrono::steady_clock::now()) {}
    uint64_t elapsed() const override {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
                            .count());
    }
    // Keeps the low 32 bits and so starts again from 0 after 4294967296 ms, about 49.7 days.
    // Deadlines use elapsed(), which has 64 bits.
    uint32_t tickCount() const override { return uint32_t(elapsed()); }
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
    // Takes a point on the elapsed() scale, not a delay; 0 means that no timer is waiting. A
    // single platform timer serves all entries, each call replacing the one before.
    void schedule(uint64_t deadline) override {
        if (!QCoreApplication::instance()) return;
        // The application owns the timer and deletes it with itself; the QPointer then reads as
        // null, and a later application gets a new one.
        if (!m_timer) {
            m_timer = new QTimer(QCoreApplication::instance());
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, [] { TimerService::instance().fireDue(); });
        }
        if (deadline == 0) {
            m_timer->stop();
            return;
        }
        const uint64_t now = elapsed();
        // A deadline already past becomes a delay of 0. The cap of 2^30 ms, about 12.4 days, keeps
        // the delay within an int; after such an early wake fireDue finds nothing due and
        // schedules the rest.
        m_timer->start(int(deadline > now ? std::min<uint64_t>(deadline - now, 1u << 30) : 0));
    }

private:
    std::chrono::steady_clock::time_point m_start;
    QPointer<QTimer> m_timer;  // the platform application's
};

}  // namespace

TimerService& TimerService::instance() {
    static TimerService service;
    return service;
}

Clock& TimerService::clock() const {
    static PlatformClock platform;
    return m_clock ? *m_clock : platform;
}

void TimerService::setClock(Clock* clock) {
    // Setting the same clock again must not restart the timers, which the code below would do.
    if (m_clock == clock) return;
    m_clock = clock;
    // Deadlines are on the clock's own scale: timers left over start again on the new one.
    const uint64_t now = this->clock().elapsed();
    for (Entry& e : m_entries) e.deadline = now + e.interval;
    reschedule();
}

// A timer is known by its window and id together, so setting it again replaces it. The new entry
// gets a new order number, by which fireDue tells it from the one it replaced.
void TimerService::set(WindowId window, uintptr_t id, uint32_t ms) {
    kill(window, id);
    const uint32_t interval = std::max(ms, kMinimumInterval);
    m_entries.push_back({clock().elapsed() + interval, m_order++, window, id, interval});
    reschedule();
}

bool TimerService::kill(WindowId window, uintptr_t id) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.window == window && e.id == id; });
    if (it == m_entries.end()) return false;
    m_entries.erase(it);
    reschedule();
    return true;
}

void TimerService::killAll(WindowId window) {
    const size_t before = m_entries.size();
    std::erase_if(m_entries, [&](const Entry& e) { return e.window == window; });
    if (m_entries.size() != before) reschedule();
}

// Gives 0 when there are no timers, which schedule takes as the request to stop.
uint64_t TimerService::nextDeadline() const {
    uint64_t best = 0;
    for (const Entry& e : m_entries)
        if (best == 0 || e.deadline < best) best = e.deadline;
    return best;
}

void TimerService::fireDue() {
    // One pass: each timer due now fires once, re-armed from when it fires; a handler slower
    // than its interval makes its timer due again for the next pass, after the loop has run
    // what else is waiting.
    const uint64_t now = clock().elapsed();
    // Copies the due entries, since a handler may set or kill timers and so move the elements of
    // m_entries.
    std::vector<Entry> due;
    for (const Entry& e : m_entries)
        if (e.deadline <= now) due.push_back(e);
    // Earliest deadline first, and the timer set first on a tie: at 105, one due at 90 goes before
    // one due at 100.
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
    });
    for (const Entry& d : due) {
        // Killed or set again by an earlier handler of this pass: not this setting any more.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.order == d.order; });
        if (it == m_entries.end()) continue;
        // Re-armed before delivery, because the handler may open a loop of its own or kill the
        // timer, after which the iterator is no good. Missed periods are not made up: an interval
        // of 50 due at 100 but fired at 130 is next due at 180.
        it->deadline = clock().elapsed() + it->interval;
        reschedule();
        deliverTimer(d.window, d.id);
    }
    // Needed also when nothing was due, because the single-shot platform timer has run out.
    reschedule();
}

void TimerService::reschedule() { clock().schedule(nextDeadline()); }

}  // namespace ovui
