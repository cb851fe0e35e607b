#include "platform/ui/dialog_nav.h"

#include "platform/ui/button.h"
#include "platform/ui/static_control.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace ovui {

namespace {
// The dialog's direct child holding w.
Window* controlOf(Window* dialog, Window* w) {
    while (w && w->parent() != dialog) w = w->parent();
    return w;
}

// The siblings from the group's WS_GROUP control to the next one, in z-order.
Window* nextInGroup(Window* dialog, Window* from, bool backwards) {
    std::vector<Window*> list = dialog->children();
    const int n = int(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[size_t(i)] == from) at = i;
    if (at < 0) return nullptr;
    int start = at;
    while (start > 0 && !(list[size_t(start)]->style() & WS_GROUP)) --start;
    int end = at + 1;
    while (end < n && !(list[size_t(end)]->style() & WS_GROUP)) ++end;
    const int size = end - start;
    for (int step = 1; step < size; ++step) {
        const int i = start + ((at - start + (backwards ? -step : step)) % size + size) % size;
        Window* c = list[size_t(i)];
        if (c->isVisible() && c->isEnabled()) return c;
    }
    return nullptr;
}

uint32_t lowerAscii(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Whether the text underlines ch: its first single ampersand stands before it ("&&" is an ampersand).
bool underlines(const std::string& text, uint32_t ch) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return lowerAscii(static_cast<unsigned char>(text[i + 1])) == lowerAscii(ch);
    }
    return false;
}

// The dialog's visible, enabled button or label that underlines ch; an edit's text is the user's.
Window* mnemonicOwner(Window* dialog, uint32_t ch) {
    for (Window* c : dialog->children()) {
        if (!c->isVisible() || !c->isEnabled()) continue;
        const bool label = dynamic_cast<Static*>(c) && !(c->style() & SS_NOPREFIX);
        if ((label || dynamic_cast<Button*>(c)) && underlines(c->text(), ch)) return c;
    }
    return nullptr;
}

// Alt and an underlined letter: a button is clicked (a check box or a radio button takes the
// focus first), a label or a group box gives the focus to the next control after it.
bool pressMnemonic(Window* dialog, uint32_t ch) {
    Window* owner = ch > ' ' ? mnemonicOwner(dialog, ch) : nullptr;
    if (!owner) return false;
    if (auto* button = dynamic_cast<Button*>(owner); button && button->kind() != BS_GROUPBOX) {
        const uint32_t kind = button->kind();
        if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_OWNERDRAW) gotoDialogControl(button);
        button->click();
        return true;
    }
    if (Window* next = dialog->nextTabStop(owner, false)) gotoDialogControl(next);
    return true;
}

// As the button's click: BN_CLICKED from the button when there is one.
void sendButton(Window* dialog, uint32_t id) {
    Window* button = dialog->childFromControlId(id);
    dialog->sendMessage(WM_COMMAND, makeWParam(id, 0), button ? intptr_t(button->id()) : 0);
}
}  // namespace

void gotoDialogControl(Window* c) {
    c->setFocus();
    if (c->sendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) c->sendMessage(EM_SETSEL, 0, -1);
}

bool isDialogMessage(Window* dialog, const Message& msg, uint32_t defaultId) {
    if (!dialog || (msg.message != WM_KEYDOWN && msg.message != WM_SYSCHAR)) return false;
    Window* target = Window::fromId(msg.hwnd);
    if (!target || (target != dialog && !target->isChild(dialog))) return false;
    // A letter no control underlines goes on to the menus.
    if (msg.message == WM_SYSCHAR) return (msg.lParam & KF_ALTDOWN) && pressMnemonic(dialog, uint32_t(msg.wParam));
    Window* focus = Window::focus();
    Window* control = controlOf(dialog, focus && focus->isChild(dialog) ? focus : nullptr);
    const intptr_t code = focus ? focus->sendMessage(WM_GETDLGCODE, msg.wParam, 0) : 0;
    if (code & DLGC_WANTALLKEYS) return false;
    const bool shift = system().keyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        if (Window* next = dialog->nextTabStop(control, shift)) gotoDialogControl(next);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if ((code & DLGC_WANTARROWS) || !control) return false;
        if (Window* next = nextInGroup(dialog, control, msg.wParam == VK_LEFT || msg.wParam == VK_UP))
            gotoDialogControl(next);
        return true;
    }
    case VK_RETURN: sendButton(dialog, defaultId ? defaultId : uint32_t(kIdOk)); return true;
    case VK_ESCAPE: sendButton(dialog, kIdCancel); return true;
    default: return false;
    }
}

}  // namespace ovui
