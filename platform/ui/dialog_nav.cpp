#include "platform/ui/dialog_nav.h"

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
    if (!dialog || msg.message != WM_KEYDOWN) return false;
    Window* target = Window::fromId(msg.hwnd);
    if (!target || (target != dialog && !target->isChild(dialog))) return false;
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
