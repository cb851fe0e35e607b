/*
 * Turns a dialog template into a window with its controls and runs it modally or modelessly. Both
 * ways go through build, which creates the window hidden, fits it to the template, adds the
 * controls and calls onInitDialog. The OK and Cancel commands lead to endDialog, which stores the
 * code and, in a modal run, stops the event loop so that doModal can destroy the window and return
 * the code. A modeless dialog is only hidden then, and its window stays.
 */
#include "platform/ui/dialog.h"

#include <QEventLoop>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_nav.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_internal.h"

namespace ovui {

Dialog::Dialog(uint16_t templateId, Window* parent) : m_templateId(templateId), m_parent(parent) {}
Dialog::~Dialog() = default;

bool Dialog::build(Window* parent, bool child) {
    const ov::DialogTemplate* t = Resources::findDialogTemplate(m_templateId);
    if (!t) return false;
    m_font = templateFont(*t);
    // Reset before onInitDialog runs, so that an endDialog called from there still counts.
    m_ended = false;
    m_result = 0;
    CreateParams p;
    p.text = t->caption;
    p.exStyle = t->exStyle;
    p.background = System::sysColor(COLOR_BTNFACE);
    if (child) {
        p.style = (t->style & ~WS_POPUP) | WS_CHILD;
        p.rect = {0, 0, t->cx, t->cy};
        p.parent = parent;
    } else {
        // Centred over the owner's top-level window, else on the screen.
        p.style = (t->style & ~WS_CHILD) | WS_POPUP;
        Window* owner = parent ? parent->topLevel() : nullptr;
        const Size screen = system().screenSize();
        const Rect over = owner ? owner->windowRect() : Rect{0, 0, screen.cx, screen.cy};
        const int left = over.left + (over.width() - t->cx) / 2, top = over.top + (over.height() - t->cy) / 2;
        p.rect = {left, top, left + t->cx, top + t->cy};
    }
    const bool visible = p.style & WS_VISIBLE;
    // Created hidden whatever the template says, so that the dialog first appears with its
    // controls in place.
    p.style &= ~WS_VISIBLE;
    if (!Window::create(p)) return false;
    if (!child) setTransientOwner(*this, parent);
    // The template's size is the client area's.
    const Rect outer = windowRect(), inner = clientRect();
    // The template's size was used as the outer size, so the window grows by what the frame takes:
    // a 200x100 template whose client area comes out as 194x75 gives a 206x125 window.
    const int dx = outer.width() - inner.width(), dy = outer.height() - inner.height();
    if (dx || dy) {
        const Rect at = child ? p.rect : outer;
        moveWindow({at.left, at.top, at.left + t->cx + dx, at.top + t->cy + dy}, false);
    }
    if (m_font) setFont(m_font.get(), false);
    if (!createTemplateControls(*this, *t, m_font.get())) {
        destroy();
        return false;
    }
    // An id set before the build wins; otherwise the last BS_DEFPUSHBUTTON among the children
    // gives the one Return presses.
    if (!m_defId)
        for (Window* c : children())
            if (auto* b = dynamic_cast<Button*>(c); b && b->kind() == BS_DEFPUSHBUTTON) m_defId = c->controlId();
    // Shown before the initialisation, so that the focus can go into it.
    if (!child) setWindowPos(InsertAfter::Top, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (visible || m_modal) show(SW_SHOW);
    if (m_modal) activate();
    if (onInitDialog())
        if (Window* first = nextTabStop(nullptr, false)) gotoDlgCtrl(first);
    return true;
}

int Dialog::doModal() {
    // A dialog given no parent belongs to the active window, else to the program's main window:
    // the window system keeps it above that one, and that one is disabled while it runs.
    Window* owner = m_parent ? m_parent->topLevel() : Window::active() ? Window::active() : Application::instance().mainWindow();
    if (owner) owner = owner->topLevel();
    // Ids are kept because either window may be destroyed during the run, which a bare pointer
    // could not show.
    const WindowId ownerId = owner ? owner->id() : 0;
    const WindowId focusId = Window::focus() ? Window::focus()->id() : 0;
    m_modal = true;
    if (!build(owner, false)) {
        m_modal = false;
        return -1;
    }
    ModalRequest request;
    request.kind = ModalKind::Dialog;
    request.key = std::to_string(m_templateId);
    request.owner = owner;
    request.window = this;
    request.caller = m_parent && m_parent->id() ? m_parent : nullptr;
    request.run = [this]() -> intptr_t {
        // After an endDialog from onInitDialog there was no loop to quit yet, so entering one now
        // would wait for a quit already missed.
        if (!m_ended) {
            QEventLoop loop;
            m_quit = [&loop] { loop.quit(); };
            loop.exec();
            // The callback refers to the loop on this stack frame and must not outlive it.
            m_quit = nullptr;
        }
        return m_result;
    };
    const intptr_t answer = runModal(std::move(request));
    // When endDialog was not called, the runner's own answer becomes the result.
    const int result = m_ended ? m_result : int(answer);
    m_modal = false;
    destroy();
    if (ownerId && Window::isWindow(ownerId)) owner->activate();
    // The window that had the focus (the active view) has it again.
    if (Window* had = Window::fromId(focusId); had && had->isVisible() && had->topLevel() == Window::active())
        had->setFocus();
    return result;
}

bool Dialog::createModeless(Window* parent) {
    const ov::DialogTemplate* t = Resources::findDialogTemplate(m_templateId);
    if (!t) return false;
    m_parent = parent;
    // A WS_CHILD template without a parent is built as a popup.
    return build(parent, (t->style & WS_CHILD) && parent);
}

void Dialog::endDialog(int code) {
    m_result = code;
    m_ended = true;
    if (m_quit) m_quit();
    if (!m_modal) show(SW_HIDE);
}

// An id outside the range clears the whole group. With 10 to 12 and id 11, the buttons get 0, 1,
// 0; ids without a button are skipped.
void Dialog::checkRadioButton(uint32_t first, uint32_t last, uint32_t id) {
    for (uint32_t i = first; i <= last; ++i)
        if (auto* b = dynamic_cast<Button*>(getDlgItem(i))) b->setCheck(i == id ? 1 : 0);
}

uint32_t Dialog::getCheckedRadioButton(uint32_t first, uint32_t last) const {
    for (uint32_t i = first; i <= last; ++i)
        if (auto* b = dynamic_cast<Button*>(getDlgItem(i)); b && b->getCheck() == 1) return i;
    return 0;
}

void Dialog::gotoDlgCtrl(Window* control) {
    if (control) gotoDialogControl(control);
}

void Dialog::centerWindow() {
    Window* owner = m_parent ? m_parent->topLevel() : nullptr;
    const Size screen = system().screenSize();
    // The dialog can be its own top-level parent, and then the screen is used. Over an owner 800
    // wide at left 100, a dialog 300 wide goes to 100 + 250 = 350.
    const Rect over = owner && owner != this ? owner->windowRect() : Rect{0, 0, screen.cx, screen.cy};
    const Rect r = windowRect();
    const int left = over.left + (over.width() - r.width()) / 2, top = over.top + (over.height() - r.height()) / 2;
    setWindowPos(InsertAfter::Top, {left, top, left + r.width(), top + r.height()},
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Dialog::updateData(bool saveAndValidate) {
    return runDataExchange(*this, saveAndValidate, [this](DataExchange& dx) { doDataExchange(dx); });
}

bool Dialog::preTranslateMessage(Message& msg) {
    if (isDialogMessage(this, msg, m_defId)) return true;
    return Window::preTranslateMessage(msg);
}

bool Dialog::onInitDialog() { return true; }

void Dialog::onOK() {
    // A failed exchange leaves the dialog open.
    if (updateData(true)) endDialog(IDOK);
}

void Dialog::onCancel() { endDialog(IDCANCEL); }

bool Dialog::onCommand(uint32_t id, uint32_t code, Window* control) {
    // Code 0 is a button click or a menu choice, 1 an accelerator; other notifications from a
    // control with these ids must not end the dialog.
    if (code == 0 || code == 1) {
        if (id == uint32_t(IDOK)) return onOK(), true;
        if (id == uint32_t(IDCANCEL)) return onCancel(), true;
    }
    return Window::onCommand(id, code, control);
}

void Dialog::onClose() { onCancel(); }

bool Dialog::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), onCtlColor(this, CTLCOLOR_DLG).brush);
    return true;
}

}  // namespace ovui
