/*
 * Turns a Qt key, its modifier bits and a native scan code into a Windows virtual-key code.
 * virtualKey goes from the most specific source to the least: scan codes of the number row and
 * keypad, the keypad modifier bit, ranges of Qt keys that map by arithmetic, and last the lookup
 * tables. The first match wins, so the order of the steps is part of the result. isExtendedKey
 * judges such a code together with the scan code. No state is kept between calls.
 */
#include "platform/ui/keys.h"

#include <Qt>

#include "platform/ui/message.h"

namespace ovui {

namespace {

struct KeyRow {
    int qt;
    uint32_t vk;
};

// Keys whose code depends on neither scan code nor keypad.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
};

// The US layout's shifted number row, for platforms without scan codes.
constexpr KeyRow kShiftedDigits[] = {
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

struct ScanRow {
    uint32_t scan;
    uint32_t vk;
};

// Used only while Qt reports a digit. With NumLock off the same scan code arrives with a key such
// as Key_Home, which must fall through to kKeys.
constexpr ScanRow kKeypadDigits[] = {
    {ScanCodes::kp0, VK_NUMPAD0}, {ScanCodes::kp1, VK_NUMPAD0 + 1}, {ScanCodes::kp2, VK_NUMPAD0 + 2},
    {ScanCodes::kp3, VK_NUMPAD0 + 3}, {ScanCodes::kp4, VK_NUMPAD0 + 4}, {ScanCodes::kp5, VK_NUMPAD0 + 5},
    {ScanCodes::kp6, VK_NUMPAD0 + 6}, {ScanCodes::kp7, VK_NUMPAD0 + 7}, {ScanCodes::kp8, VK_NUMPAD0 + 8},
    {ScanCodes::kp9, VK_NUMPAD0 + 9},
};

constexpr ScanRow kKeypadOperators[] = {
    {ScanCodes::kpMultiply, VK_MULTIPLY}, {ScanCodes::kpAdd, VK_ADD},
    {ScanCodes::kpSubtract, VK_SUBTRACT}, {ScanCodes::kpDivide, VK_DIVIDE},
};

bool isDigitKey(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }

// For key events marked as keypad. 0 means no keypad meaning, and the caller goes on with the
// ordinary mappings.
uint32_t keypadKey(int key) {
    if (isDigitKey(key)) return VK_NUMPAD0 + uint32_t(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
    }
}

}  // namespace

// The result for a digit or letter is its ASCII code, which both Qt and the virtual keys use.
uint32_t virtualKey(int key, uint32_t modifiers, uint32_t scan) {
    // The number row keeps its digit under Shift, on any layout.
    if (scan >= ScanCodes::digit1 && scan <= ScanCodes::digit0)
        return scan == ScanCodes::digit0 ? '0' : '1' + (scan - ScanCodes::digit1);
    // The keypad: digits while they are digits (NumLock), operators always.
    for (const ScanRow& r : kKeypadDigits)
        if (r.scan == scan && isDigitKey(key)) return r.vk;
    // The scan code is enough here. Without it or the keypad bit, the keypad's asterisk would
    // reach kShiftedDigits and come out as '8'.
    for (const ScanRow& r : kKeypadOperators)
        if (r.scan == scan) return r.vk;
    // Layouts differ in whether this key types a period or a comma. With NumLock off it is
    // neither, and Key_Delete is found in kKeys.
    if (scan == ScanCodes::kpDecimal && (key == Qt::Key_Period || key == Qt::Key_Comma)) return VK_DECIMAL;
    if (modifiers & kKeypadModifier)
        if (uint32_t vk = keypadKey(key)) return vk;
    if (isDigitKey(key)) return uint32_t(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint32_t(key);
    // Both ranges are contiguous: Key_F5 is 4 past Key_F1, giving VK_F1 + 4, which is VK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + uint32_t(key - Qt::Key_F1);
    for (const KeyRow& r : kShiftedDigits)
        if (r.qt == key) return r.vk;
    for (const KeyRow& r : kKeys)
        if (r.qt == key) return r.vk;
    return 0;
}

bool isExtendedKey(uint32_t vk, uint32_t scan) {
    // Both Enter keys share VK_RETURN, so only the scan code can tell the keypad's one apart.
    if (scan == ScanCodes::kpEnter || vk == VK_DIVIDE) return true;
    // VK_PRIOR to VK_DOWN is an unbroken run: page up and down, end, home and the four arrows.
    return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_APPS;
}

}  // namespace ovui
