// The system colours with the window system's indices, from one fixed classic table (the same in
// production and tests, so colour arithmetic and pixel checks stay stable), and brushes.
#pragma once
#include <cstdint>

#include "platform/ui/geometry.h"

namespace ovui {

inline constexpr int COLOR_SCROLLBAR = 0, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
                     COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7,
                     COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_APPWORKSPACE = 12,
                     COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15,
                     COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
                     COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21,
                     COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24;

// Background modes of text drawing.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;

// A solid colour, a system colour (read from the table when used) or the hollow brush that
// paints nothing.
class Brush {
public:
    enum class Kind { Solid, SysColor, Hollow };

    Brush() = default;  // solid white
    explicit Brush(Color color) : m_color(color) {}
    static Brush solid(Color color) { return Brush(color); }
    static Brush sysColor(int index);
    static Brush hollow();

    Kind kind() const { return m_kind; }
    bool isHollow() const { return m_kind == Kind::Hollow; }
    Color color() const;  // the hollow brush: white
    int sysColorIndex() const { return m_index; }
    friend bool operator==(const Brush&, const Brush&) = default;

private:
    Kind m_kind = Kind::Solid;
    Color m_color = Color::rgb(255, 255, 255);
    int m_index = -1;
};

}  // namespace ovui
