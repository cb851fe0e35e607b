#include "platform/ui/accel.h"

#include "platform/ui/window.h"

namespace ovui {

AccelTable AccelTable::create(std::vector<AccelEntry> entries) {
    AccelTable t;
    t.m_entries = std::move(entries);
    return t;
}

bool AccelTable::translate(Window* frame, const Message& msg) const {
    if (!frame || !frame->id()) return false;
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const System& sys = system();
    const bool shift = sys.keyState(VK_SHIFT) < 0, control = sys.keyState(VK_CONTROL) < 0;
    const bool alt = msg.message == WM_SYSKEYDOWN ? (msg.lParam & KF_ALTDOWN) != 0 || sys.keyState(VK_MENU) < 0
                                                  : sys.keyState(VK_MENU) < 0;
    for (const AccelEntry& e : m_entries) {
        if (!(e.fVirt & FVIRTKEY) || e.key != msg.wParam) continue;
        if (bool(e.fVirt & FSHIFT) != shift || bool(e.fVirt & FCONTROL) != control || bool(e.fVirt & FALT) != alt)
            continue;
        frame->sendMessage(WM_COMMAND, makeWParam(e.cmd, 1), 0);
        return true;
    }
    return false;
}

}  // namespace ovui
