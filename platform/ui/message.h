// Messages as the system's windows see them: the numbers system code sends, posts or compares,
// with the window system's layouts of the two parameters for keys and mouse.
#pragma once
#include <cstdint>

#include "platform/core/window_post.h"
#include "platform/ui/geometry.h"

namespace ovui {

using WindowId = ov::WindowHandle;

struct Message {
    WindowId hwnd = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;  // tick count when the input arrived or the message was posted
    Point pt;           // pointer position then, in screen coordinates
};

inline constexpr uint32_t WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_SIZE = 0x0005,
                          WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                          WM_PAINT = 0x000F, WM_SHOWWINDOW = 0x0018, WM_CHILDACTIVATE = 0x0022, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
                          WM_GETTEXTLENGTH = 0x000E, WM_CLOSE = 0x0010, WM_ERASEBKGND = 0x0014,
                          WM_SETCURSOR = 0x0020, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
                          WM_CONTEXTMENU = 0x007B, WM_NCDESTROY = 0x0082, WM_GETDLGCODE = 0x0087,
                          WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                          WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                          WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
                          WM_VSCROLL = 0x0115, WM_MOUSEMOVE = 0x0200,
                          WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
                          WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
                          WM_CAPTURECHANGED = 0x0215, WM_CUT = 0x0300, WM_COPY = 0x0301,
                          WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304,
                          WM_IDLEUPDATECMDUI = 0x0363, WM_HELPHITTEST = 0x0366,
                          WM_COMMANDHELP = 0x0365, WM_USER = 0x0400;

// Menu prompts: WM_MENUSELECT is sent to the menu's owner as an item is highlighted (wParam: the
// item's id, or a popup's position, and its MF_ flags; lParam: the menu) and once the menu
// closes (flags kMenuClosed, lParam 0); WM_SETMESSAGESTRING asks a frame to show a command's
// prompt (wParam the id) in its status bar, as a toolbar does while a button is hot.
inline constexpr uint32_t WM_MENUSELECT = 0x011F, WM_SETMESSAGESTRING = 0x0362;
inline constexpr uint32_t kMenuClosed = 0xFFFF;

// A control's notification with its details: wParam is the control id, lParam points at a
// structure that starts with this header.
inline constexpr uint32_t WM_NOTIFY = 0x004E;
struct NotifyHeader {
    WindowId from = 0;
    uint32_t idFrom = 0;
    int code = 0;
};

// WM_SYSCOMMAND's keyboard access to the menu bar; lParam is the mnemonic's character, or 0 when
// Alt or F10 was pressed alone.
inline constexpr uintptr_t SC_KEYMENU = 0xF100;

// WM_MENUCHAR: Alt and a character that is no menu title's mnemonic, sent to the frame (wParam's
// low word the character). The answer's high word: MNC_IGNORE beeps, MNC_CLOSE does nothing,
// MNC_EXECUTE and MNC_SELECT open the title at the low word's position.
inline constexpr uint32_t WM_MENUCHAR = 0x0120;
inline constexpr uint32_t MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3;

// Button messages: the check state and the style word.
inline constexpr uint32_t BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_SETSTYLE = 0x00F4;

// Activation states and the hit-test code of the client area.
inline constexpr uint32_t WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2, HTCLIENT = 1;

// Mouse key flags in wParam.
inline constexpr uintptr_t MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8;

// Dialog codes a window answers to WM_GETDLGCODE.
inline constexpr intptr_t DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4,
                          DLGC_WANTCHARS = 0x80;

// Virtual keys.
inline constexpr uint32_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_BACK = 0x08, VK_TAB = 0x09,
                          VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
                          VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
                          VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                          VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                          VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
                          VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70,
                          VK_F10 = 0x79, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_OEM_1 = 0xBA,
                          VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
                          VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
                          VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

// Key-message lParam: repeat count, scan code, extended key, context (Alt) and previous state.
inline constexpr intptr_t KF_EXTENDED = 1 << 24, KF_ALTDOWN = 1 << 29, KF_REPEAT = 1 << 30,
                          KF_UP = intptr_t(1) << 31;

inline constexpr uintptr_t makeWParam(uint32_t low, uint32_t high) {
    return uintptr_t((low & 0xFFFF) | (high & 0xFFFF) << 16);
}
inline constexpr intptr_t makeLParam(int low, int high) {
    return intptr_t(int32_t(uint32_t(low & 0xFFFF) | uint32_t(high & 0xFFFF) << 16));
}
inline constexpr uint32_t loWord(uintptr_t v) { return uint32_t(v & 0xFFFF); }
inline constexpr uint32_t hiWord(uintptr_t v) { return uint32_t(v >> 16 & 0xFFFF); }
// The signed point a mouse message carries in lParam.
inline constexpr Point pointFromLParam(intptr_t l) {
    return {int(int16_t(uintptr_t(l) & 0xFFFF)), int(int16_t(uintptr_t(l) >> 16 & 0xFFFF))};
}

}  // namespace ovui
