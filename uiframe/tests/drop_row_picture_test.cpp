// The drop row of a list applet in a fake drag: the row under the pointer highlighted through the
// applet's drop target, moved with the pointer, gone when the drag leaves; the picture read back
// from its file.
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/testing/fake_drag.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class DropRowPicture : public ListSession {
protected:
    // The centre of a cell in the applet's client coordinates.
    ovui::Point Over(int column, int row) {
        ovui::Rect r;
        EXPECT_EQ(grid->cellRect(column, row, r), 0);
        return list->screenToClient(grid->clientToScreen(ovui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    }
    std::vector<int> Marked() {
        std::vector<int> rows;
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->isRowMarked(row) == 1) rows.push_back(row);
        return rows;
    }
};

TEST_F(DropRowPicture, TheRowUnderAFakeDragIsHighlightedUntilTheDragLeaves) {
    ASSERT_NE(List("Crate List View"), nullptr);
    list->SetDropHighlight(1);
    ASSERT_EQ(list->RegisterDropTarget(list), 1);
    ovui::DropTarget* target = ovui::dropTargetOf(*list);
    ASSERT_NE(target, nullptr);
    ovui::DataSource source;
    source.offerText("a crate");
    auto data = ovui::DataObject::fromSource(source);
    // The current record's row is marked as selected before the drag.
    const std::vector<int> before = Marked();
    ASSERT_EQ(before, (std::vector<int>{0}));
    // The list takes no text, but the row under the pointer shows where a drop would go.
    EXPECT_EQ(target->onDragEnter(*data, 0, Over(0, 3)), ovui::DROPEFFECT_NONE);
    EXPECT_EQ(Marked(), (std::vector<int>{0, 3}));
    env.pump();
    SavePicture(ovui::test::Env::render(main), "drop-row");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/drop-row.png");
    ASSERT_FALSE(picture.isNull());
    auto count = [&](int column, int row, ovui::Color wanted) {
        ovui::Rect r;
        EXPECT_EQ(grid->cellRect(column, row, r), 0);
        const ovui::Rect in = main.screenToClient(grid->clientToScreen(r));
        int n = 0;
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x) n += picture.pixel(x, y) == wanted ? 1 : 0;
        return std::make_pair(n, r.width() * r.height());
    };
    const ovui::Color marked = grid->cellColors(0, 3)->markedBackground;
    ASSERT_FALSE(marked == grid->cellColors(0, 2)->background);
    const auto [inRow, area] = count(0, 3, marked);
    EXPECT_GT(inRow, area / 2);                   // the drop row's cell is on the marked colour
    EXPECT_EQ(count(0, 2, marked).first, 0);      // the row above is not
    EXPECT_EQ(count(0, 4, marked).first, 0);      // nor the row below
    EXPECT_GT(count(1, 3, marked).first, 0);      // the whole row is
    // The highlight follows the pointer and goes with the drag.
    EXPECT_EQ(target->onDragOver(0, Over(1, 5)), ovui::DROPEFFECT_NONE);
    EXPECT_EQ(Marked(), (std::vector<int>{0, 5}));
    target->onDragLeave();
    EXPECT_EQ(Marked(), before);

    // A whole drag through the runner: over a row, then cancelled.
    ovui::test::FakeDragRunner runner;
    ovui::DragRunner::install(&runner);
    runner.moveTo(*list, Over(0, 2));
    runner.endWithCancel();
    EXPECT_EQ(ovui::doDragDrop(source, ovui::DROPEFFECT_COPY), ovui::DROPEFFECT_NONE);
    ovui::DragRunner::install(nullptr);
    ASSERT_EQ(runner.calls.size(), 2u);
    EXPECT_NE(runner.calls[0].find("enter"), std::string::npos);
    EXPECT_NE(runner.calls[1].find("leave"), std::string::npos);
    EXPECT_EQ(Marked(), before);
    list->RevokeDropTarget();
}

}  // namespace
}  // namespace uiframe::test
