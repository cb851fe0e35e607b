// COVControlEnv, what the owner-drawn controls take from the frame manager that shows them: the
// reading direction, whether its window has the focus, its strings and fonts, its timers and the
// looks and colours the user keeps. The frame manager implements it; a control given none draws
// in the system's colours, left to right.
#pragma once
#include <cstdint>
#include <string>

#include "uiframe/controls/display_scheme.h"  // COLORREF

namespace ovui {
class Font;
class Window;
}  // namespace ovui

class COVControlEnv {
public:
    virtual ~COVControlEnv() = default;

    // The frame buttons' look the user chose.
    struct ButtonLook {
        bool threeD = false;
        COLORREF face = 0, text = 0, focus = 0;
    };

    virtual bool ControlsRightToLeft() const = 0;
    virtual bool ControlsFocused() const = 0;
    virtual const std::string& ControlString(uint16_t id) const = 0;
    // The frames' font at a size index (null when there is none).
    virtual const ovui::Font* ControlFont(int sizeIndex, bool bold) = 0;
    // Ticks to the control's timer handler every interval milliseconds; false when refused.
    virtual bool StartControlTimer(ovui::Window* control, uint32_t interval) = 0;
    virtual void StopControlTimer(ovui::Window* control) = 0;
    // False when no preferences are loaded (the looks and colours stay the system's).
    virtual bool ControlButtonLook(ButtonLook& look) = 0;
    virtual bool LoadCustomColors(COLORREF (&colors)[16]) = 0;
    virtual void StoreCustomColors(const COLORREF (&colors)[16]) = 0;
};
