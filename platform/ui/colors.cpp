#include "platform/ui/colors.h"

#include <iterator>

#include "platform/ui/owner_draw.h"
#include "platform/ui/system.h"

namespace ovui {
namespace {

// Indices without an entry here read as black, as the platform answers unknown indices.
constexpr Color kTable[] = {
    Color::rgb(0xC0, 0xC0, 0xC0),  // 0 scroll bar
    Color::rgb(0x00, 0x80, 0x80),  // 1 desktop
    Color::rgb(0x00, 0x00, 0x80),  // 2 active caption
    Color::rgb(0x80, 0x80, 0x80),  // 3 inactive caption
    Color::rgb(0xC0, 0xC0, 0xC0),  // 4 menu
    Color::rgb(0xFF, 0xFF, 0xFF),  // 5 window
    Color::rgb(0x00, 0x00, 0x00),  // 6 window frame
    Color::rgb(0x00, 0x00, 0x00),  // 7 menu text
    Color::rgb(0x00, 0x00, 0x00),  // 8 window text
    Color::rgb(0xFF, 0xFF, 0xFF),  // 9 caption text
    Color::rgb(0xC0, 0xC0, 0xC0),  // 10 active border
    Color::rgb(0xC0, 0xC0, 0xC0),  // 11 inactive border
    Color::rgb(0x80, 0x80, 0x80),  // 12 application workspace
    Color::rgb(0x00, 0x00, 0x80),  // 13 highlight
    Color::rgb(0xFF, 0xFF, 0xFF),  // 14 highlight text
    Color::rgb(0xC0, 0xC0, 0xC0),  // 15 button face
    Color::rgb(0x80, 0x80, 0x80),  // 16 button shadow
    Color::rgb(0x80, 0x80, 0x80),  // 17 grey text
    Color::rgb(0x00, 0x00, 0x00),  // 18 button text
    Color::rgb(0xC0, 0xC0, 0xC0),  // 19 inactive caption text
    Color::rgb(0xFF, 0xFF, 0xFF),  // 20 button highlight
    Color::rgb(0x00, 0x00, 0x00),  // 21 3-D dark shadow
    Color::rgb(0xDF, 0xDF, 0xDF),  // 22 3-D light
    Color::rgb(0x00, 0x00, 0x00),  // 23 info text
    Color::rgb(0xFF, 0xFF, 0xE1),  // 24 info background
};

}  // namespace

Color System::sysColor(int index) {
    if (index < 0 || index >= int(std::size(kTable))) return Color{0};
    return kTable[index];
}

Brush Brush::sysColor(int index) {
    Brush b;
    b.m_kind = Kind::SysColor;
    b.m_index = index;
    b.m_color = Color{0};
    return b;
}

Brush Brush::hollow() {
    Brush b;
    b.m_kind = Kind::Hollow;
    return b;
}

Color Brush::color() const { return m_kind == Kind::SysColor ? System::sysColor(m_index) : m_color; }

ColorSpec ColorSpec::defaults(int ctlType) {
    const bool field = ctlType == CTLCOLOR_EDIT || ctlType == CTLCOLOR_LISTBOX;
    const int face = ctlType == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : field ? COLOR_WINDOW : COLOR_BTNFACE;
    ColorSpec spec;
    spec.text = System::sysColor(ctlType == CTLCOLOR_BTN ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
    spec.bk = System::sysColor(field ? COLOR_WINDOW : COLOR_BTNFACE);
    spec.bkMode = OPAQUE;
    spec.brush = Brush::sysColor(face);
    return spec;
}

}  // namespace ovui
