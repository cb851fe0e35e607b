#include "platform/ui/accel.h"

#include "platform/ui/window.h"

namespace ovui {

namespace {
struct AccelKeyName {
    uint16_t code;
    const char* name;
};

constexpr AccelKeyName kAccelKeyNames[] = {
    {0x08, "Back"},     {0x09, "Tab"},     {0x0C, "Clear"},    {0x0D, "Enter"},     {0x1B, "Esc"},
    {0x20, "Spc"},      {0x21, "PgUp"},    {0x22, "PgDn"},     {0x23, "End"},       {0x24, "Home"},
    {0x25, "Left"},     {0x26, "Up"},      {0x27, "Right"},    {0x28, "Down"},      {0x29, "Select"},
    {0x2A, "Print"},    {0x2B, "Execute"}, {0x2C, "Snapshot"}, {0x2D, "Ins"},       {0x2E, "Del"},
    {0x2F, "Help"},     {0x6A, "Multiply"}, {0x6B, "Add"},     {0x6C, "Separator"}, {0x6D, "Subtract"},
    {0x6E, "Decimal"},  {0x6F, "Divide"},
};

constexpr uint16_t kFirstFunctionKey = 0x70, kLastFunctionKey = 0x87;
}  // namespace

std::string acceleratorText(uint8_t flags, uint16_t key) {
    std::string text;
    if (flags & FALT) text += "Alt+";
    if (flags & FCONTROL) text += "Ctrl+";
    if (flags & FSHIFT) text += "Shift+";
    if (key >= kFirstFunctionKey && key <= kLastFunctionKey) return text + "F" + std::to_string(key - kFirstFunctionKey + 1);
    for (const AccelKeyName& k : kAccelKeyNames)
        if (k.code == key) return text + k.name;
    return text + static_cast<char>(key & 0xFF);
}

const AccelEntry* AccelTable::entryFor(uint16_t cmd) const {
    for (const AccelEntry& e : m_entries)
        if ((e.fVirt & FVIRTKEY) && e.cmd == cmd) return &e;
    return nullptr;
}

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
