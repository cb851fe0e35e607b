// Virtual-key codes from the platform's key, modifiers and native scan code.
#pragma once
#include <cstdint>

namespace ovui {

// Modifier bits as the platform gives them (Qt::KeyboardModifiers' values).
inline constexpr uint32_t kShiftModifier = 0x02000000, kControlModifier = 0x04000000,
                          kAltModifier = 0x08000000, kKeypadModifier = 0x20000000;

// The native scan codes of the keys whose code depends on them: the number row and the keypad
// (the X keyboard's codes; the platform gives 0 where it has none).
struct ScanCodes {
    static constexpr uint32_t digit1 = 10, digit0 = 19;
    static constexpr uint32_t kp7 = 79, kp8 = 80, kp9 = 81, kpSubtract = 82, kp4 = 83, kp5 = 84,
                              kp6 = 85, kpAdd = 86, kp1 = 87, kp2 = 88, kp3 = 89, kp0 = 90,
                              kpDecimal = 91, kpMultiply = 63, kpDivide = 106, kpEnter = 104;
};

// 0 for a key without a code.
uint32_t virtualKey(int qtKey, uint32_t modifiers, uint32_t scanCode);
// Whether the key is one of the extended keys (navigation block, right-hand modifiers).
bool isExtendedKey(uint32_t vk, uint32_t scanCode);

}  // namespace ovui
