/*
 * Pins down the fixed table of system colours and the default brushes that controls get when no
 * parent chooses others. Both tests are plain tables of expected values and need no window. The
 * second builds on the first: it compares brushes with the system colour of an index, whose value
 * the first test fixes.
 */
#include <gtest/gtest.h>

#include "platform/ui/colors.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/system.h"

namespace ovui {
namespace {

TEST(SysColors, FixedClassicTable) {
    struct Case {
        int index;
        uint32_t rgb;  // 0xRRGGBB
    };
    // The last two rows are indexes outside the table, one below and one above; both must give
    // black rather than read past its ends.
    const Case cases[] = {
        {COLOR_SCROLLBAR, 0xC0C0C0}, {COLOR_ACTIVECAPTION, 0x000080}, {COLOR_INACTIVECAPTION, 0x808080},
        {COLOR_MENU, 0xC0C0C0}, {COLOR_WINDOW, 0xFFFFFF}, {COLOR_WINDOWFRAME, 0x000000},
        {COLOR_MENUTEXT, 0x000000}, {COLOR_WINDOWTEXT, 0x000000}, {COLOR_CAPTIONTEXT, 0xFFFFFF},
        {COLOR_APPWORKSPACE, 0x808080}, {COLOR_HIGHLIGHT, 0x000080}, {COLOR_HIGHLIGHTTEXT, 0xFFFFFF},
        {COLOR_BTNFACE, 0xC0C0C0}, {COLOR_BTNSHADOW, 0x808080}, {COLOR_GRAYTEXT, 0x808080},
        {COLOR_BTNTEXT, 0x000000}, {COLOR_INACTIVECAPTIONTEXT, 0xC0C0C0}, {COLOR_BTNHIGHLIGHT, 0xFFFFFF},
        {COLOR_3DDKSHADOW, 0x000000}, {COLOR_3DLIGHT, 0xDFDFDF}, {COLOR_INFOTEXT, 0x000000},
        {COLOR_INFOBK, 0xFFFFE1}, {-1, 0}, {99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Splits the value into bytes, the shift binding before the mask: 0xFFFFE1 gives 255, 255
        // and 225.
        const Color want = Color::rgb(int(c.rgb >> 16), int(c.rgb >> 8 & 0xFF), int(c.rgb & 0xFF));
        EXPECT_EQ(System::sysColor(c.index), want);
    }
    // The colour word keeps the stored layout 0x00BBGGRR.
    EXPECT_EQ(System::sysColor(COLOR_INFOBK).value, 0xE1FFFFu);
}

TEST(SysColors, BrushesAndDefaultControlColours) {
    EXPECT_EQ(Brush::sysColor(COLOR_BTNFACE).color(), System::sysColor(COLOR_BTNFACE));
    EXPECT_TRUE(Brush::hollow().isHollow());
    EXPECT_EQ(Brush::solid(Color::rgb(1, 2, 3)).color(), Color::rgb(1, 2, 3));
    struct Case {
        int type;
        int brush;
    };
    // Edit fields and list boxes stand on the window colour, scroll bars on their own, and the
    // other types on the button face.
    const Case cases[] = {{CTLCOLOR_EDIT, COLOR_WINDOW}, {CTLCOLOR_LISTBOX, COLOR_WINDOW}, {CTLCOLOR_STATIC, COLOR_BTNFACE},
                          {CTLCOLOR_DLG, COLOR_BTNFACE}, {CTLCOLOR_BTN, COLOR_BTNFACE}, {CTLCOLOR_SCROLLBAR, COLOR_SCROLLBAR},
                          {CTLCOLOR_MSGBOX, COLOR_BTNFACE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ColorSpec s = ColorSpec::defaults(c.type);
        EXPECT_EQ(s.brush, Brush::sysColor(c.brush));
        EXPECT_EQ(s.bkMode, OPAQUE);
    }
}

}  // namespace
}  // namespace ovui
