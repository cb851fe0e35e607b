// The picture of a list applet on the sample's copy: its rows, the current record's marker, a
// check-box column with its glyphs and the editor over a cell, read back from the file.
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/bitmap.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class ListPicture : public ListSession {};

TEST_F(ListPicture, RowsTheMarkerCheckBoxGlyphsAndTheEditorOverACell) {
    ASSERT_NE(List("Crate List View"), nullptr);
    ClickCell(1, 2);
    ASSERT_NE(list->GetFloatingEditor(), nullptr);
    env.pump();
    SavePicture(ovui::test::Env::render(main), "list-applet");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/list-applet.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), main.clientRect().right);
    // The pixels of a rectangle of a window, as the main window's picture shows them.
    auto count = [&](ovui::Window& window, const ovui::Rect& r, auto wanted) {
        const ovui::Rect in = main.screenToClient(window.clientToScreen(r));
        int n = 0;
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x) n += wanted(picture.pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto cell = [&](int column, int row) {
        ovui::Rect r;
        EXPECT_EQ(grid->cellRect(column, row, r), 0);
        return r;
    };
    const ovui::Color back{mgr->GetPrefs()->GetListBackColor(0)};
    const ovui::Color alternate{mgr->GetPrefs()->GetListAltBackColor(0)};
    auto ink = [&](ovui::Color c) { return !(c == back) && !(c == alternate); };
    // Text in the cells of the rows.
    EXPECT_GT(count(*grid, cell(0, 4), ink), 20);   // cobalt
    EXPECT_GT(count(*grid, cell(2, 8), ink), 10);   // 90
    // The marker in the row header of the current record, and in no other.
    const ovui::Color marker{mgr->GetPrefs()->GetListChevronColor(0)};
    auto isMarker = [&](ovui::Color c) { return c == marker; };
    EXPECT_GT(count(*grid, cell(ovui::CDataTbl::RowHeader, 2), isMarker), 4);
    EXPECT_EQ(count(*grid, cell(ovui::CDataTbl::RowHeader, 0), isMarker), 0);
    EXPECT_EQ(count(*grid, cell(ovui::CDataTbl::RowHeader, 3), isMarker), 0);
    // The glyph in the sealed crates' cells only.
    auto tick = [](ovui::Color c) { return c == ovui::Color::rgb(0, 96, 0); };
    EXPECT_GT(count(*grid, cell(3, 0), tick), 8);
    EXPECT_EQ(count(*grid, cell(3, 1), tick), 0);
    EXPECT_GT(count(*grid, cell(3, 2), tick), 8);
    // The editor over the Port cell of that row, its text selected on the platform's blue; the
    // cell below it has none.
    COVUIField* editor = list->GetFloatingEditor();
    auto selected = [](ovui::Color c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 20; };
    const ovui::Rect over = list->screenToClient(editor->windowRect());
    const ovui::Rect below = list->screenToClient(grid->clientToScreen(cell(1, 3)));
    EXPECT_GT(count(*list, over, selected), 40);
    EXPECT_EQ(count(*list, below, selected), 0);
    EXPECT_EQ(over.top, list->screenToClient(grid->clientToScreen(cell(1, 2))).top + (cell(1, 2).height() - over.height()) / 2);
    // The cell beside the editor shows none of its own text; once the editor goes, it shows it.
    const ovui::Rect edited = cell(1, 2);
    const ovui::Rect beside = list->screenToClient(grid->clientToScreen(edited));
    const ovui::Rect strip{beside.left, beside.top, over.left, beside.bottom - 1};
    // The cell's own background, at its right end, which no text reaches.
    const ovui::Rect edge = main.screenToClient(grid->clientToScreen(edited));
    const ovui::Color paper = picture.pixel(edge.right - 3, edge.top + 1);
    EXPECT_EQ(count(*list, strip, [&](ovui::Color c) { return !(c == paper); }), 0);
    list->DeleteDynUIField();
    env.pump();
    SavePicture(ovui::test::Env::render(main), "list-applet-closed");
    const ovui::Bitmap closed = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/list-applet-closed.png");
    ASSERT_FALSE(closed.isNull());
    int inked = 0;
    for (int y = edge.top; y < edge.bottom - 1; ++y)
        for (int x = edge.left; x < edge.right - 1; ++x) inked += closed.pixel(x, y) == paper ? 0 : 1;
    EXPECT_GT(inked, 10);
}

}  // namespace
}  // namespace uiframe::test
