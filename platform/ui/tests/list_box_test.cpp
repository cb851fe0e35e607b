/*
 * Takes one sorted, extended-selection list box through its life: filling, selecting by mouse and
 * keyboard, scrolling and deleting. The form collects the notification codes, which shows that
 * user input notifies the parent while calls from code do not. Later steps build on the rows and
 * selection left by earlier ones.
 */
#include <gtest/gtest.h>

#include "platform/ui/list_box.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/notify_form.h"

namespace ovui::test {
namespace {

using Form = NotifyForm;

TEST(ListBox, SortedRowsExtendedSelectionTopIndexAndItemRects) {
    Env env;
    Form form;
    ASSERT_TRUE(form.make());
    ListBox list;
    ASSERT_TRUE(list.create(WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL, {10, 10, 160, 110},
                            &form, 11612));
    for (const char* s : {"delta", "Alpha", "charlie", "bravo"}) list.addString(s);
    EXPECT_EQ(list.getText(0), "Alpha");
    EXPECT_EQ(list.getText(3), "delta");
    EXPECT_EQ(list.findStringExact(-1, "CHARLIE"), 2);
    list.setItemData(2, 77);
    EXPECT_EQ(list.getItemData(2), 77u);
    // Index -1 appends without sorting, so the four sorted rows keep their places and the total
    // becomes 20.
    for (int i = 0; i < 16; ++i) list.insertString(-1, "row " + std::to_string(i));
    EXPECT_TRUE(form.codes.empty());  // programmatic changes notify nothing

    // Rows stack without gaps.
    const Rect r0 = list.getItemRect(0), r1 = list.getItemRect(1);
    ASSERT_FALSE(r0.isEmpty());
    EXPECT_EQ(r1.top, r0.bottom);
    EXPECT_EQ(r1.height(), r0.height());

    // Click, shift-click, ctrl-click.
    env.click(list, {r0.left + 5, r0.top + 2});
    // Lets the double-click time run out, so that the next press counts as a fresh click.
    env.advance(1000);
    const Rect r2 = list.getItemRect(2);
    env.click(list, {r2.left + 5, r2.top + 2}, kShift);
    EXPECT_EQ(list.getSelItems(), (std::vector<int>{0, 1, 2}));
    env.advance(1000);
    // Ctrl toggles a single row: taking 1 out of {0, 1, 2} leaves {0, 2}.
    env.click(list, {r1.left + 5, r1.top + 2}, kCtrl);
    EXPECT_EQ(list.getSelItems(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.getSelCount(), 2);
    EXPECT_GE(std::count(form.codes.begin(), form.codes.end(), LBN_SELCHANGE), 3);
    // The keyboard notifies the same way.
    form.codes.clear();
    env.key(VK_DOWN);
    EXPECT_EQ(form.codes, (std::vector<uint32_t>{LBN_SELCHANGE}));

    form.codes.clear();
    // Index -1 stands for all rows.
    list.setSel(-1, true);
    EXPECT_EQ(list.getSelCount(), list.getCount());
    list.setSel(-1, false);
    EXPECT_EQ(list.getSelCount(), 0);
    EXPECT_TRUE(form.codes.empty());

    EXPECT_EQ(list.getTopIndex(), 0);
    list.setTopIndex(5);
    EXPECT_EQ(list.getTopIndex(), 5);
    EXPECT_EQ(list.getItemRect(5).top, r0.top);

    env.advance(1000);
    const Rect r6 = list.getItemRect(6);
    env.dblClick(list, {r6.left + 5, r6.top + 2});
    EXPECT_EQ(form.codes.back(), LBN_DBLCLK);
    // The result is the number of rows left, 20 - 1.
    EXPECT_EQ(list.deleteString(0), 19);
    EXPECT_EQ(list.deleteString(99), LB_ERR);
}

}  // namespace
}  // namespace ovui::test
