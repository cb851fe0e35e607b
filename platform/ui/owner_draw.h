// Control colours and owner draw: what a control asks its parent before painting, and what an
// owner-drawn control asks its parent to draw. The parent answers first; its default hands the
// request back to the control itself.
#pragma once
#include <cstdint>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"

namespace ovui {

class Painter;
class Window;

inline constexpr int CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3,
                     CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;

struct ColorSpec {
    Color text;
    Color bk;
    int bkMode = OPAQUE;
    Brush brush;               // the background; hollow leaves the parent's
    // The system colours of a kind of control.
    static ColorSpec defaults(int ctlType);
};

inline constexpr uint32_t ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
inline constexpr uint32_t ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
inline constexpr uint32_t ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8,
                          ODS_FOCUS = 0x10, ODS_COMBOBOXEDIT = 0x1000;

struct DrawItem {
    uint32_t ctlType = 0;
    uint32_t ctlId = 0;
    uint32_t itemId = 0;
    uint32_t action = 0;
    uint32_t state = 0;
    Window* item = nullptr;
    Painter& painter;
    Rect rc;
    uintptr_t itemData = 0;
};

struct MeasureItem {
    uint32_t ctlType = 0;
    uint32_t ctlId = 0;
    uint32_t itemId = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    uintptr_t itemData = 0;
};

}  // namespace ovui
