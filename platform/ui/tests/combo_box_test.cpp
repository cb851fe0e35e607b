/*
 * Checks a drop-down list box through the notifications its parent form receives and the sizes it
 * reports. A combo box has two heights, the closed box and the box with its list dropped, and the
 * rectangle given on creation or in a move sets the dropped one. Key presses go through the
 * simulated environment to the focused box, and the codes the form collects are compared in order.
 */
#include <gtest/gtest.h>

#include "platform/ui/combo_box.h"
#include "platform/ui/font.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/notify_form.h"

namespace ovui::test {
namespace {

// Member order matters: the combo is destroyed before its form, and both before the environment
// they run in.
struct ComboFixture {
    Env env;
    NotifyForm form;
    ComboBox combo;
    // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow.
    ComboFixture() {
        EXPECT_TRUE(form.make());
        EXPECT_TRUE(combo.create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, {10, 10, 150, 210}, &form, 11566));
        // Added out of order and in mixed case; CBS_SORT puts them as February, january, March.
        for (const char* s : {"March", "january", "February"}) combo.addString(s);
        combo.setCurSel(0);
        combo.setFocus();
        // Must come last, so that what the setup itself caused is not counted among a test's
        // codes.
        form.codes.clear();
    }
    // Focus codes are left out, so the expected lists hold only the codes for dropping, choosing
    // and closing.
    std::vector<uint32_t> selectionCodes() const {
        std::vector<uint32_t> out;
        for (uint32_t c : form.codes)
            if (c != CBN_SETFOCUS && c != CBN_KILLFOCUS) out.push_back(c);
        return out;
    }
};

TEST(ComboBox, SortedRowsAndClosedAndDroppedRectanglesAndWidths) {
    ComboFixture f;
    EXPECT_EQ(f.combo.getLBText(0), "February");
    EXPECT_EQ(f.combo.getLBText(1), "january");
    EXPECT_EQ(f.combo.findStringExact(-1, "MARCH"), 2);
    const Rect closed = f.combo.windowRect(), dropped = f.combo.getDroppedControlRect();
    // The rectangle runs from 10 to 210, so the dropped height is 200, while the closed box is
    // only about one row high.
    EXPECT_EQ(dropped.height(), 200);
    EXPECT_LT(closed.height(), 40);
    EXPECT_EQ(closed.top, dropped.top);
    // A move keeps the closed height and takes the new dropped one.
    f.combo.moveWindow({20, 20, 160, 120});
    EXPECT_EQ(f.combo.windowRect().height(), closed.height());
    // The new rectangle runs from 20 to 120, hence 100.
    EXPECT_EQ(f.combo.getDroppedControlRect().height(), 100);
    // Index -1 means the closed box's own field, not a row; 20 for the field and 6 around it make
    // the 26 checked next. The dropped height stays 100.
    f.combo.setItemHeight(-1, 20);
    EXPECT_EQ(f.combo.windowRect().height(), 26);
    EXPECT_EQ(f.combo.getDroppedControlRect().height(), 100);
    // The dropped list is as wide as set, never narrower than the box.
    EXPECT_EQ(f.combo.getDroppedWidth(), 140);
    f.combo.setDroppedWidth(300);
    EXPECT_EQ(f.combo.getDroppedWidth(), 300);
    // 10 is less than the box's own width of 140, from 20 to 160, so 140 is reported.
    f.combo.setDroppedWidth(10);
    EXPECT_EQ(f.combo.getDroppedWidth(), 140);
}

// Owner-drawn rows: measured by the parent (its default: the font's height) and drawn by it.
class Measuring : public NotifyForm {
public:
    std::vector<uint32_t> drawn;

protected:
    void onMeasureItem(uint32_t id, MeasureItem& item) override {
        // The base class must run first, as it fills in the font's height; the 6 added then proves
        // that the parent's answer is used.
        NotifyForm::onMeasureItem(id, item);
        item.itemHeight += 6;
    }
    // Records the row and does not call the base class, so the parent alone answers for the
    // drawing.
    void onDrawItem(uint32_t, DrawItem& item) override { drawn.push_back(item.itemId); }
};

TEST(ComboBox, OwnerDrawnRowsAreMeasuredAndDrawnByTheParent) {
    Env env;
    Measuring form;
    ASSERT_TRUE(form.make());
    ComboBox combo;
    ASSERT_TRUE(combo.create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, {10, 10, 150, 210}, &form, 5));
    EXPECT_EQ(combo.getItemHeight(0), System::defaultFont().metrics().height + 6);
    combo.addString("one");
    combo.addString("two");
    combo.showDropDown(true);
    // The list is painted when events are handled, so they must run while it is still open.
    env.pump();
    combo.showDropDown(false);
    env.pump();
    EXPECT_FALSE(form.drawn.empty());
}

TEST(ComboBox, NotificationOrdersForPickCancelAndArrow) {
    struct Case {
        const char* name;
        std::function<void(ComboFixture&)> act;
        std::vector<uint32_t> codes;
        int sel;
    };
    // On the closed list an arrow key chooses at once. In the dropped list the choice is confirmed
    // first and CBN_SELCHANGE follows the closing, while escape sends no CBN_SELCHANGE and leaves
    // row 0 selected.
    const std::vector<Case> cases = {
        {"arrow on the closed list", [](ComboFixture& f) { f.env.key(VK_DOWN); }, {CBN_SELENDOK, CBN_SELCHANGE}, 1},
        {"pick in the dropped list",
         [](ComboFixture& f) {
             f.combo.showDropDown(true);
             f.env.key(VK_DOWN);
             f.env.key(VK_RETURN);
             f.env.pump();
         },
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 1},
        {"escape",
         [](ComboFixture& f) {
             f.combo.showDropDown(true);
             f.env.key(VK_ESCAPE);
             f.env.pump();
         },
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new fixture, so it starts on row 0 with the list closed and no codes
        // recorded.
        ComboFixture f;
        c.act(f);
        EXPECT_EQ(f.selectionCodes(), c.codes);
        EXPECT_EQ(f.combo.getCurSel(), c.sel);
        EXPECT_FALSE(f.combo.getDroppedState());
    }
}

}  // namespace
}  // namespace ovui::test
