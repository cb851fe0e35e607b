// List applets on a copy of the sample: the columns from the definition or the component's active
// fields, the record buffer's slots, query mode's lengths, the work set by the grid's height, the
// horizontal scroll arrows, the row spacing and the check-box cells the list paints.
#include <gtest/gtest.h>

#include "common/datum.h"
#include "objmgr/buscomp/field.h"
#include "platform/ui/font.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/tests/list_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class ListApplet : public ListSession {};

TEST_F(ListApplet, ColumnsTakeTheirWidthsLengthsTitlesAndLooksFromTheDefinition) {
    ASSERT_NE(List("Crate List View"), nullptr);
    // Widths: pixels, or ten characters at 4.5 pixels; the check box with a glyph shows it in
    // its title; the link column underlined with the link cursor.
    const std::vector<std::string> columns = Dumped("column");
    ASSERT_EQ(columns.size(), 5u);
    struct Expected {
        const char* start;
        const char* cursors;
    };
    const Expected expected[] = {
        {"column 0 \"Name\" width 160 chars 23 length 31 left state editable", "cursors ibeam/11699"},
        {"column 1 \"Port\" width 120 chars 17 length 41 left state editable", "cursors ibeam/own"},
        {"column 2 \"Weight\" width 45 chars 6 length ", "cursors ibeam/own"},
        {"column 3 \"\" width 60 chars 9 length 2 left state read-only,check-box", ""},
        {"column 4 \"Label\" width 80 chars 11 length 9 left state read-only", "cursors ibeam/own"},
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i]);
        EXPECT_EQ(columns[i].rfind(expected[i].start, 0), 0u);
        if (*expected[i].cursors)
            EXPECT_NE(columns[i].find(expected[i].cursors), std::string::npos);
        else
            EXPECT_EQ(columns[i].find("cursors"), std::string::npos);
    }
    EXPECT_NE(columns[2].find(" right "), std::string::npos);
    // The record buffer: three bytes and each column's length with its NUL.
    EXPECT_EQ(list->GetRecordLength(), 3 + 31 + 41 + grid->columnDataLength(2) + 2 + 9);
    // Every crate, in the component's order, in display form; the marker on the first, which the
    // active list marks as the selected one.
    EXPECT_EQ(Column(0), kCrates);
    EXPECT_EQ(Dumped("row")[0], "row 0 \"Amber\" \"Porto\" \"120\" \"Y\" \"A€€\" marked");
    EXPECT_EQ(grid->cursorRow(), 0);
    EXPECT_EQ(list->GetCurrentRecordRow(), 0);
    EXPECT_EQ(Column(0), WorkSetNames());
}

TEST_F(ListApplet, WithoutColumnsOfItsOwnAListShowsEachActiveFieldAHundredPixelsWide) {
    ASSERT_NE(List("Crate Columns View", "Crate Default Applet"), nullptr);
    ASSERT_TRUE(list->IsDefaultColumns());
    CStringArray fields;
    ASSERT_EQ(bc->GetActiveFieldArray(fields), 0);
    ASSERT_EQ(list->GetNumColumns(), fields.size());
    ASSERT_FALSE(fields.empty());
    for (unsigned i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i]);
        COVFieldItem* column = list->GetColumn(i);
        EXPECT_EQ(column->m_strFieldName, fields[i]);
        EXPECT_EQ(list->GetColumn(fields[i].c_str()), column);
        EXPECT_EQ(grid->columnWidth(static_cast<int>(i)), 100);
        COVField* field = nullptr;
        ASSERT_EQ(bc->ValidateFieldDef(fields[i], field), 0);
        EXPECT_EQ(grid->columnTitle(static_cast<int>(i)), field->GetDisplayName());
        EXPECT_EQ(column->m_bEditable, field->IsReadOnly() ? 0 : 1);
    }
    const auto name = std::find(fields.begin(), fields.end(), "Name");
    ASSERT_NE(name, fields.end());
    EXPECT_EQ(Column(static_cast<int>(name - fields.begin())), kCrates);
}

TEST_F(ListApplet, QueryModeWidensTheSlotsAndTheQueryEndRestoresThem) {
    ASSERT_NE(List("Crate Totals View"), nullptr);
    // Name (30), Weight (a number) and Remark (no field, 32).
    const std::vector<int> before = {grid->columnDataLength(0), grid->columnDataLength(1), grid->columnDataLength(2)};
    EXPECT_EQ(before[0], 31);
    EXPECT_EQ(before[2], 33);
    const int length = list->GetRecordLength();
    list->RefineQuery();
    ASSERT_TRUE(bc->IsInQueryState());
    EXPECT_EQ(grid->columnDataLength(0), 513);
    EXPECT_EQ(grid->columnDataLength(1), 513);
    EXPECT_EQ(grid->columnDataLength(2), 33);
    EXPECT_EQ(list->GetRecordLength(), 3 + 513 + 513 + 33);
    // One row of empty criteria; every column may be typed into.
    EXPECT_EQ(Dumped("row"), std::vector<std::string>{"row 0 \"\" \"\" \"\""});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(grid->columnState(i)->editable) << i;
    list->OnActionsCancelQuery();
    ASSERT_FALSE(bc->IsInQueryState());
    EXPECT_EQ((std::vector<int>{grid->columnDataLength(0), grid->columnDataLength(1), grid->columnDataLength(2)}), before);
    EXPECT_EQ(list->GetRecordLength(), length);
    EXPECT_EQ(Column(0).size(), kCrates.size() + 1);  // and the total row
}

TEST_F(ListApplet, TextsLongerThanTheirSlotAreCutBeforeACharacterNeverInsideOne) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        int slot;
        std::string cut;
    };
    const Case cases[] = {
        {"Amber", 9, "Amber"}, {"Amberlight", 6, "Amber"}, {"A€€€", 9, "A€€"},  // ten bytes into eight
        {"€€€", 8, "€€"},      {"€", 3, ""},               {"ab\0cd"s, 9, "ab"},  // up to the NUL
        {"Ünïcödé", 1, ""},    {"Ünïcödé", 4, "Ün"},       {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(COVFrameList::CutToSlot(c.text, c.slot), c.cut) << c.text << " " << c.slot;
    // Through the component: a criterion longer than the query slot of 513 bytes.
    ASSERT_NE(List("Crate List View"), nullptr);
    list->RefineQuery();
    std::string criterion = "A";
    for (int i = 0; i < 200; ++i) criterion += "€";
    ASSERT_EQ(bc->SetSearchSpec("Name", criterion, 0, 1), 0);
    const std::string shown = Column(0)[0];
    EXPECT_EQ(shown.size(), 511u);  // "A" and 170 characters of three bytes
    EXPECT_TRUE(ov::IsValidUtf8(shown));
    EXPECT_EQ(criterion.compare(0, shown.size(), shown), 0);
}

TEST_F(ListApplet, TheWorkSetHoldsTheRowsTheGridsHeightShowsWholly) {
    ASSERT_NE(List("Crate List View"), nullptr);
    auto rowsShown = [&] {
        const ovui::GridMetrics m = grid->metrics();
        const int area = grid->clientRect().height() - m.titleHeight;
        EXPECT_EQ(area % m.rowHeight, 0) << "a part of a row";
        return area / m.rowHeight;
    };
    uint16_t size = 0;
    ASSERT_EQ(bc->GetWorkSetSize(list->GetRegistration(), size), 0);
    EXPECT_EQ(size, rowsShown());
    EXPECT_GE(size, kCrates.size());
    // A lower applet: fewer rows, and the rows shown follow the component's window.
    const ovui::Rect outer = list->GetChildFrame()->windowRect();
    const ovui::Rect placed = main.clientArea()->screenToClient(outer);
    ovui::Size lower{placed.width(), placed.height() / 2};
    list->SizeToFit(lower, 1, 1);
    list->MoveWindow({placed.left, placed.top, placed.left + lower.cx, placed.top + lower.cy}, 1);
    list->CalculateAndSetWorkSetSize();
    ASSERT_EQ(bc->GetWorkSetSize(list->GetRegistration(), size), 0);
    EXPECT_EQ(size, rowsShown());
    EXPECT_LT(size, kCrates.size());
    EXPECT_EQ(Column(0), WorkSetNames());
    EXPECT_EQ(grid->rowCount(), size);
}

TEST_F(ListApplet, TheScrollArrowsNeedTwoColumnsWiderThanTheGrid) {
    struct Case {
        const char* view;
        int width;  // of the applet's child frame; 0: as placed
        bool arrows;
    };
    const Case cases[] = {
        {"Crate List View", 0, false},
        {"Crate List View", 420, true},
        {"Crate Wide View", 0, false},
        {"Crate Wide View", 420, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.width));
        ASSERT_NE(List(c.view), nullptr);
        if (c.width) {
            const ovui::Rect placed = main.clientArea()->screenToClient(list->GetChildFrame()->windowRect());
            ovui::Size size{c.width, placed.height()};
            list->SizeToFit(size, 1, 1);
            list->MoveWindow({placed.left, placed.top, placed.left + c.width, placed.bottom}, 1);
        }
        EXPECT_EQ(grid->scrollArrowsEnabled(), c.arrows);
        // No column is wider than the grid's rows.
        const int room = grid->clientRect().width() - grid->metrics().rowHeaderWidth;
        for (int i = 0; i < grid->columnCount(); ++i) EXPECT_LT(grid->columnWidth(i), room) << i;
    }
}

TEST_F(ListApplet, TheRowSpacingIsNeverBelowTwo) {
    struct Case {
        int index, height, spacing;
    };
    const Case cases[] = {{0, 16, 2}, {1, 16, 5}, {2, 16, 8}, {1, 3, 2}, {2, 2, 2}, {2, 0, 2}, {5, 7, 2}, {5, 8, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(COVFrameList::RowSpacing(c.index, c.height), c.spacing) << c.index << " " << c.height;
    // The grid's rows: the data font and the spacing of the preference.
    ASSERT_NE(List("Crate List View"), nullptr);
    const int h = mgr->GetDataFont(mgr->GetFontSizeIndex())->textExtent("Ay").cy;
    const int spacing = COVFrameList::RowSpacing(mgr->GetPrefs()->GetListSpacingIndex(), h);
    EXPECT_GE(grid->metrics().rowHeight, mgr->GetDataFont(mgr->GetFontSizeIndex())->metrics().height + spacing);
}

TEST_F(ListApplet, ACheckedBoxShowsItsGlyphAndAnEmptyCriterionIsGrey) {
    ASSERT_NE(List("Crate List View"), nullptr);
    env.pump();
    auto inks = [&](const ovui::test::Picture& picture, int row) {
        ovui::Rect cell;
        EXPECT_EQ(grid->cellRect(3, row, cell), 0);
        int n = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) n += picture.pixel(x, y) == ovui::Color::rgb(0, 96, 0);
        return n;
    };
    const ovui::test::Picture shown = ovui::test::Env::render(*grid);
    EXPECT_GT(inks(shown, 0), 8);   // Amber: sealed
    EXPECT_EQ(inks(shown, 1), 0);   // Birch: not
    EXPECT_GT(inks(shown, 2), 8);   // Bronze: sealed
    list->RefineQuery();
    env.pump();
    const ovui::test::Picture query = ovui::test::Env::render(*grid);
    const ovui::Point centre = Centre(3, 0);
    EXPECT_EQ(query.pixel(centre.x, centre.y), ovui::Color::rgb(192, 192, 192));
    EXPECT_EQ(inks(query, 0), 0);
}

}  // namespace
}  // namespace uiframe::test
