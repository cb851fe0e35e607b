/*
 * Runs the application's main window: its menu bar, docked bars, workspace, status prompts,
 * keyboard shortcuts and command routing. create builds the platform window and then the
 * workspace, after which recalcLayout gives the bars their strips and the workspace what is left.
 * Bars are remembered by window id, in an order that decides their placement. Menu and key input
 * turns into messages and commands, which onCmdMsg offers to the active child, the frame and then
 * the application. Handlers may destroy the frame, so several methods keep its id and test it
 * before going on.
 */
#include "platform/ui/main_frame.h"

#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

#include <algorithm>

#include "platform/core/resource.h"
#include "platform/ui/accel.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/view.h"
#include "platform/ui/workspace.h"

namespace ovui {

namespace {
// The frame's platform window: the menu bar's host; our bars and the workspace are plain children
// the frame places itself, so their rectangles stay exact.
class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(MainFrame* owner) : m_owner(owner) {
        setAttribute(Qt::WA_NoSystemBackground);
        // The menu bar, the bars and the workspace cover the whole frame.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }
    MainFrame* m_owner;

private:
    WindowWidget::ShowRepaint m_showRepaint;

protected:
    bool event(QEvent* e) override {
        if (m_showRepaint.drop(e)) return true;
        const bool geometry = e->type() == QEvent::Move || e->type() == QEvent::Resize;
        const bool handled = QMainWindow::event(e);
        // Done after the base class has handled the event. Geometry events that arrive while the
        // frame has no id stay with Qt alone.
        if (geometry && m_owner && m_owner->id()) followWindowSystem(*m_owner);
        return handled;
    }
    void showEvent(QShowEvent* e) override {
        QMainWindow::showEvent(e);
        m_showRepaint.shown(*this);
    }
};
}  // namespace

// Bars are held by id and not by pointer, so a bar destroyed elsewhere resolves to nothing.
struct MainFrame::Impl {
    FrameWidget* widget = nullptr;
    std::unique_ptr<Workspace> workspace;
    struct Docked {
        WindowId bar;
        DockSide side;
    };
    std::vector<Docked> bars;  // in docking order
    struct Pending {
        WindowId bar;
        bool show;
    };
    // Shows and hides put off by showControlBar, carried out in order by the next recalcLayout, so
    // the last request for a bar wins.
    std::vector<Pending> pendingShows;
    bool delayedLayout = false;
    // Set by the first showing, so that onShowWindow updates the bars just once.
    bool shownOnce = false;
};

MainFrame::MainFrame() : m_frame(std::make_unique<Impl>()) {}

MainFrame::~MainFrame() {
    // The window must go while m_frame still exists, so it is destroyed here and not left to the
    // base class.
    if (id()) destroy();
}

// Gives false if the frame already has a window. If the workspace fails, the frame's own window
// exists by then and stays until it is destroyed.
bool MainFrame::create(const std::string& title, const Rect& rect, uint32_t style,
                       std::unique_ptr<Workspace> workspace) {
    if (id()) return false;
    m_frame->widget = new FrameWidget(this);
    impl().widget = m_frame->widget;
    CreateParams p;
    p.className = "OvMainFrame";
    p.text = title;
    p.rect = rect;
    p.style = style & ~(WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_BORDER);
    p.background = Color::rgb(192, 192, 192);
    if (!Window::create(p)) return false;
    m_frame->workspace = workspace ? std::move(workspace) : std::make_unique<Workspace>();
    const Rect client = clientRect();
    if (!m_frame->workspace->create(this, client)) return false;
    // Registered only after both the frame and the workspace have been created.
    Application::instance().setMainWindow(this);
    recalcLayout();
    return true;
}

void MainFrame::onDestroy() {
    // Another frame may have become the main window meanwhile; its registration is left alone.
    if (Application::instance().mainWindow() == this) Application::instance().setMainWindow(nullptr);
}

Workspace* MainFrame::clientArea() const { return m_frame->workspace.get(); }

ChildFrame* MainFrame::activeChild() const {
    Workspace* ws = clientArea();
    // The workspace object exists before its window does, so both are tested.
    return ws && ws->id() ? ws->activeChild() : nullptr;
}

void MainFrame::setIcon(const Bitmap& icon) {
    if (m_frame->widget && !icon.isNull()) m_frame->widget->setWindowIcon(QIcon(QPixmap::fromImage(icon.impl().image)));
}

// ---- menus

void MainFrame::setMenu(std::shared_ptr<Menu> menu) {
    // Before create this only stores the menu, as drawMenuBar does nothing without a window.
    // create does not build the bar, so drawMenuBar is needed afterwards.
    m_menu = std::move(menu);
    drawMenuBar();
}

// Rebuilds the whole bar from m_menu, so it must be called again after the top-level items change.
// Popups get their contents when they open, not here.
void MainFrame::drawMenuBar() {
    FrameWidget* fw = m_frame->widget;
    if (!fw || !id()) return;
    if (!m_menu || m_menu->getMenuItemCount() <= 0) {
        // menuWidget() is asked instead of menuBar(), which would create a bar where there is
        // none.
        if (fw->menuWidget()) fw->setMenuWidget(nullptr);
    } else {
        QMenuBar* bar = fw->menuBar();
        bar->clear();
        // The id is captured by value in the handlers below, so they can test whether the frame
        // still exists without touching it.
        const WindowId me = id();
        const intptr_t handle = intptr_t(m_menu.get());
        const auto& items = m_menu->items();
        for (size_t position = 0; position < items.size(); ++position) {
            const Menu::Item& it = items[position];
            if (it.flags & MF_SEPARATOR) {
                bar->addSeparator();
                continue;
            }
            // A menu break is shown as a separator, except in front of the first title.
            if ((it.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) && !bar->actions().isEmpty()) bar->addSeparator();
            const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
            if (it.submenu) {
                QMenu* popup = bar->addMenu(QString::fromStdString(it.text));
                popup->setEnabled(enabled);
                // A weak reference keeps the handler from holding a replaced menu alive. Once the
                // menu is gone, lock() fails and the popup is not filled.
                std::weak_ptr<Menu> weak = it.submenu;
                // A popup has no command id, so its position goes in the low word, with MF_POPUP
                // marking it as such.
                const uintptr_t select = makeWParam(uint32_t(position), it.flags | MF_POPUP);
                QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup, weak, me, select, handle] {
                    std::shared_ptr<Menu> m = weak.lock();
                    if (!m || !isWindow(me)) return;
                    sendMessage(WM_MENUSELECT, select, handle);
                    // Updating comes before filling, so the popup is built from the menu's state
                    // at the moment of opening.
                    m->updateFromFrame(*this);
                    fillQMenu(popup, m, this, nullptr, me, me);
                });
                QObject::connect(popup, &QMenu::aboutToHide, popup, [me] { sendMenuClosedLater(me); });
            } else {
                QAction* a = bar->addAction(QString::fromStdString(it.text));
                a->setEnabled(enabled);
                const uint32_t cmd = it.id;
                // The command is posted, not sent, so it runs after Qt has finished with the
                // triggered signal. A command that rebuilds the menu bar therefore does not remove
                // the action in the middle of its own signal.
                QObject::connect(a, &QAction::triggered, a,
                                 [me, cmd] { ovui::postMessage(me, WM_COMMAND, makeWParam(cmd, 0), 0); });
            }
        }
    }
    // The menu bar is non-client room: the client area starts below it.
    const int top = fw->menuWidget() ? fw->menuWidget()->sizeHint().height() : 0;
    // Only a changed height matters. A bar 22 high appearing over a client area 600 high leaves
    // 578: the children are placed again from the new origin, and WM_SIZE reports the new size.
    if (impl().extraEdges.top != top) {
        impl().extraEdges.top = top;
        for (Window* c : children()) c->impl().placeWidget();
        const Rect client = clientRect();
        sendMessage(WM_SIZE, 0, makeLParam(client.right, client.bottom));
    }
}

namespace {
// The title whose '&' mnemonic is ch, without case.
QAction* mnemonicTitle(QMenuBar* bar, uint32_t ch) {
    const char32_t c = char32_t(ch);
    const QString key = QString::fromUcs4(&c, 1).toUpper();
    for (QAction* a : bar->actions()) {
        const QString t = a->text();
        // A doubled ampersand is a literal one and is stepped over as a pair. In "A&&B &File" the
        // search finds index 1, skips to 3, finds 5 and compares 'F'. The first real mnemonic
        // settles the title, matching or not.
        for (qsizetype i = t.indexOf('&'); i >= 0 && i + 1 < t.size(); i = t.indexOf('&', i + 2)) {
            if (t[i + 1] == '&') continue;
            if (QString(t[i + 1]).toUpper() == key && a->isEnabled() && a->isVisible()) return a;
            break;
        }
    }
    return nullptr;
}

// Used when Alt or F10 is pressed without a letter. Null if no title can be opened.
QAction* firstTitle(QMenuBar* bar) {
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->isEnabled() && a->isVisible()) return a;
    return nullptr;
}
// No title has the mnemonic: the frame's WM_MENUCHAR answer decides.
QAction* menuCharTitle(Window& frame, QMenuBar* bar, uint32_t ch) {
    const WindowId self = frame.id();
    const uintptr_t answer = uintptr_t(frame.sendMessage(WM_MENUCHAR, makeWParam(ch & 0xFFFF, 0), 0));
    // The handler may have destroyed the frame and its menu bar with it, so bar must not be
    // touched before this test.
    if (!Window::isWindow(self)) return nullptr;
    // The high word says what to do and the low word which title: MNC_EXECUTE with 2 gives
    // titles[2]. Separators count as positions too.
    const uint32_t what = hiWord(answer), position = loWord(answer);
    if (what == MNC_IGNORE) Prompt::instance().beep(0);
    if (what != MNC_EXECUTE && what != MNC_SELECT) return nullptr;
    const QList<QAction*> titles = bar->actions();
    return position < uint32_t(titles.size()) ? titles[qsizetype(position)] : nullptr;
}
}  // namespace

intptr_t MainFrame::onMessage(const Message& msg) {
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    if (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_KEYMENU) {
        keyMenu(uint32_t(msg.lParam));
        return 0;
    }
    if (msg.message == WM_MENUSELECT) {
        onMenuSelect(loWord(msg.wParam), hiWord(msg.wParam), msg.lParam);
        return 0;
    }
    if (msg.message == WM_SETMESSAGESTRING) {
        setMessageString(uint32_t(msg.wParam));
        return 0;
    }
    return Window::onMessage(msg);
}

// ---- prompts

void MainFrame::onMenuSelect(uint32_t id, uint32_t flags, intptr_t menu) {
    // Closing the menus brings back the idle prompt. Popups and separators have no prompt of their
    // own, and id 0 clears the text.
    if (flags == kMenuClosed && menu == 0) setMessageString(IDS_IDLEMESSAGE);
    else setMessageString(flags & (MF_POPUP | MF_SEPARATOR) ? 0 : id);
}

void MainFrame::getMessageString(uint32_t id, std::string& text) const {
    text.clear();
    // String ids have 16 bits. Without the range test 0x10001 would be cut to 1 and load an
    // unrelated string.
    if (id == 0 || id > 0xFFFF || !ov::LoadString(uint16_t(id), text)) return;
    // Only the part before the first newline is the prompt: "Open a file\nOpen" gives "Open a
    // file".
    if (const size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
}

void MainFrame::setMessageString(uint32_t id) {
    std::string text;
    getMessageString(id, text);
    setMessageText(text, id);
}

void MainFrame::setMessageText(const std::string& text, uint32_t trackedId) {
    // Recorded even when there is no status bar to show the text.
    m_trackedId = trackedId;
    auto* bar = dynamic_cast<StatusBar*>(childFromControlId(kStatusBarId));
    if (!bar || bar->paneCount() == 0) return;
    bar->setPaneText(0, text, true);
    bar->updateWindow();
}

void MainFrame::keyMenu(uint32_t ch) {
    auto* bar = qobject_cast<QMenuBar*>(m_frame->widget ? m_frame->widget->menuWidget() : nullptr);
    if (!bar || !bar->isVisible() || bar->actions().isEmpty()) return;
    // Alt or F10 alone opens the first menu; arrows then move from menu to menu.
    QAction* title = ch ? mnemonicTitle(bar, ch) : firstTitle(bar);
    // The frame is asked only about a real character; Alt alone with no usable title ends here.
    if (!title && ch) title = menuCharTitle(*this, bar, ch);
    if (!title) return;
    if (!title->menu()) {
        // A title without a popup runs its command when its letter is pressed, but Alt alone does
        // not set it off.
        if (ch) title->trigger();
        return;
    }
    // This opens the popup, and its aboutToShow handler fills it. The search for a first item must
    // come after, as the popup has no current items before.
    bar->setActiveAction(title);
    // Opened from the keyboard: its first item is highlighted.
    if (QMenu* popup = title->menu(); popup->isVisible())
        for (QAction* a : popup->actions())
            if (!a->isSeparator() && a->isEnabled()) {
                popup->setActiveAction(a);
                break;
            }
}

// ---- accelerators and routing

const AccelTable* MainFrame::defaultAccelerator() const {
    // The active child's document comes first; without a child, a document or a table of its own,
    // the frame's table is the answer.
    if (ChildFrame* child = activeChild())
        if (Document* doc = child->document())
            if (const AccelTable* t = doc->defaultAccelerator()) return t;
    return m_accel;
}

bool MainFrame::preTranslateMessage(Message& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // The frame's keys are its own windows': not a dialog's, nor while a modal window runs.
    const Window* target = fromId(msg.hwnd);
    if (!target || target->topLevel() != this || !isEnabled()) return false;
    // This may be m_accel itself. The comparison in the last line then keeps the same table from
    // being tried twice for one key.
    const AccelTable* table = defaultAccelerator();
    const WindowId me = id();
    if (table && table->translate(this, msg)) return true;
    // A key the document's table does not hold is the frame's.
    return table != m_accel && m_accel && isWindow(me) && m_accel->translate(this, msg);
}

// The first taker ends the search. The active child comes before the frame, so a document's
// handler overrides the frame's for the same id.
bool MainFrame::onCmdMsg(uint32_t id, uint32_t code, CmdUI* cmdUI) {
    if (ChildFrame* child = activeChild())
        if (child->onCmdMsg(id, code, cmdUI)) return true;
    if (handleCmdMsg(id, code, cmdUI)) return true;
    if (id == ID_CONTEXT_HELP || id == ID_HELP) {
        // Reached only if neither the child nor the frame has a handler, so the help commands are
        // enabled by default.
        if (code == CN_UPDATE_COMMAND_UI && cmdUI) cmdUI->enable(true);
        if (code != CN_COMMAND) return true;
        if (id == ID_CONTEXT_HELP) {
            Application::enterContextHelpMode();
            return true;
        }
        // The focus window answers, or the first of its ancestors that does.
        for (Window* w = Window::focus(); w; w = w->parent()) {
            // The id is taken before sending because the handler may destroy w. The loop must then
            // stop, as w->parent() would read a dead window.
            const WindowId wid = w->id();
            if (w->sendMessage(WM_COMMANDHELP, 0, 0) || !isWindow(wid)) break;
        }
        return true;
    }
    return Application::instance().onCmdMsg(id, code, cmdUI);
}

// ---- bars

void MainFrame::dockControlBar(ControlBar* bar, DockSide side) {
    if (!bar || !bar->id() || side == DockSide::None) return;
    auto& bars = m_frame->bars;
    // Docking a bar again removes its old entry first, so it holds one place and moves behind the
    // others on its side.
    std::erase_if(bars, [bar](const Impl::Docked& d) { return d.bar == bar->id(); });
    // The status bar is the bottom-most bar, whenever it docks.
    if (dynamic_cast<StatusBar*>(bar) && side == DockSide::Bottom)
        bars.insert(bars.begin(), {bar->id(), side});
    else
        bars.push_back({bar->id(), side});
    bar->setDockSide(side);
    recalcLayout();
}

// In docking order, leaving out bars whose window is gone. The pointers are good only as long as
// the bars live.
std::vector<ControlBar*> MainFrame::controlBars() const {
    std::vector<ControlBar*> out;
    for (const Impl::Docked& d : m_frame->bars)
        if (auto* b = dynamic_cast<ControlBar*>(fromId(d.bar))) out.push_back(b);
    return out;
}

void MainFrame::showControlBar(ControlBar* bar, bool show, bool delay) {
    if (!bar || !bar->id()) return;
    if (delay) {
        // Visibility stays as it is until the next recalcLayout, at the latest in the idle update,
        // so several changes can share one layout.
        m_frame->pendingShows.push_back({bar->id(), show});
        m_frame->delayedLayout = true;
        return;
    }
    bar->show(show ? SW_SHOWNA : SW_HIDE);
    recalcLayout();
}

// Each visible bar cuts its strip from the remaining rectangle. In a client area of 800 by 600, a
// top bar of 28 and a status bar of 20 leave 28 to 580; a left bar of 100 takes that height, and
// the workspace gets 100 to 800 across.
void MainFrame::recalcLayout() {
    Impl& f = *m_frame;
    f.delayedLayout = false;
    for (const Impl::Pending& p : f.pendingShows)
        if (Window* b = fromId(p.bar)) b->show(p.show ? SW_SHOWNA : SW_HIDE);
    f.pendingShows.clear();
    std::erase_if(f.bars, [](const Impl::Docked& d) { return !isWindow(d.bar); });
    Rect rest = clientRect();
    // Top and bottom rows span the width; left and right columns share what is between them.
    for (DockSide side : {DockSide::Top, DockSide::Bottom, DockSide::Left, DockSide::Right}) {
        // Works on a copy, since measuring or moving a bar can lead to code that docks another one
        // and changes f.bars.
        for (const Impl::Docked& d : std::vector<Impl::Docked>(f.bars)) {
            auto* bar = dynamic_cast<ControlBar*>(fromId(d.bar));
            // A hidden bar takes no room but keeps its entry, so it returns to the same place when
            // shown.
            if (!bar || d.side != side || !(bar->style() & WS_VISIBLE)) continue;
            const bool horizontal = side == DockSide::Top || side == DockSide::Bottom;
            const Size s = bar->calcFixedLayout(true, horizontal);
            Rect r = rest;
            switch (side) {
            // Clamped to what is left: with 10 remaining, a bar asking for 28 gets 10, and the
            // rectangle never turns inside out.
            case DockSide::Top: r.bottom = std::min(rest.bottom, rest.top + s.cy); rest.top = r.bottom; break;
            case DockSide::Bottom: r.top = std::max(rest.top, rest.bottom - s.cy); rest.bottom = r.top; break;
            case DockSide::Left: r.right = std::min(rest.right, rest.left + s.cx); rest.left = r.right; break;
            case DockSide::Right: r.left = std::max(rest.left, rest.right - s.cx); rest.right = r.left; break;
            case DockSide::None: break;
            }
            bar->moveWindow(r);
        }
    }
    if (Workspace* ws = clientArea(); ws && ws->id()) ws->moveWindow(rest);
}

void MainFrame::updateBars() {
    for (ControlBar* bar : controlBars()) {
        const WindowId me = id();
        bar->onUpdateCmdUI(this, true);
        // A bar's update handlers can destroy the frame, so its id is tested before the next bar
        // is visited.
        if (!isWindow(me)) return;
    }
}

void MainFrame::onIdleUpdateCmdUI() {
    const WindowId me = id();
    updateBars();
    if (isWindow(me)) onUpdateFrameTitle(true);
    // Comes last, so that bar shows queued by the updates above take effect in the same idle pass.
    if (isWindow(me) && m_frame->delayedLayout) recalcLayout();
}

void MainFrame::onShowWindow(bool show) {
    if (!show || m_frame->shownOnce) return;
    m_frame->shownOnce = true;
    // Brings the bars up to date at the first showing, without waiting for the idle update.
    updateBars();
}

void MainFrame::onSize(int, int) {
    // Sizes can arrive during create, before there is a workspace. They are ignored, as create
    // ends with a layout of its own.
    if (clientArea()) recalcLayout();
}

}  // namespace ovui
