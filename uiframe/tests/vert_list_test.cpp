// The transposed list on a copy of the sample with fixtures/vertlists.rdef: parcels side by side,
// one record per grid column, read through the grid's dump, the component and the drivers at cell
// centres; the grid window's arithmetic, the attached list, bookmarks, editing, the keys, the
// check-box cells and the picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/property_set.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/archive.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/frame_vert_list.h"
#include "uiframe/applets/list_grid_wnd.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/view_bookmark.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/tests/grid_drivers.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using Log = ovui::test::Log;

// Rows of "Parcel Grid Applet", in definition order.
enum Row { kName, kLabel, kTags, kPort, kWeight, kShipped, kSealed, kFragile, kRemark };
const ovui::Color kGlyphInk = ovui::Color::rgb(0, 96, 0);
constexpr int kGlyphSide = 13;

class VertList : public UiSampleSession {
protected:
    VertList() : UiSampleSession("vertlists", "Orvane Parcels Test") {}
    void SetUp() override {
        // The check glyph: a green tick, two pixels thick, on white.
        ovui::Bitmap glyph(kGlyphSide, kGlyphSide);
        for (int x = 2; x <= 10; ++x) {
            const int y = x <= 5 ? 5 + x - 2 : 8 - (x - 5);
            glyph.setPixel(x, y, kGlyphInk);
            glyph.setPixel(x, y + 1, kGlyphInk);
        }
        resources.addBitmap(1, "VLTICK", ovui::test::pngBytes(glyph));
        resources.enter();
        UiSampleSession::SetUp();
    }

    COVFrameVertList* Open(const char* view = "Parcel Grid View") {
        vl = dynamic_cast<COVFrameVertList*>(Build(view));
        grid = vl ? vl->GetGrid() : nullptr;
        bc = vl ? vl->GetBusComp() : nullptr;
        return vl;
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> out;
        for (int row = 0; row < grid->rowCount(); ++row) {
            std::string text;
            grid->GetCellText(column, row, text);
            out.push_back(text);
        }
        return out;
    }
    std::string Cell(int column, int row) const {
        std::string text;
        grid->GetCellText(column, row, text);
        return text;
    }
    int ActiveRow() const { return ActiveWorkSetRow(*bc, vl->GetRegistration()); }
    std::string Value(const char* field) const { return CurrentValue(*bc, field); }
    void ClickCell(int column, int row) { env.click(*grid, CellCentre(*grid, column, row)); }
    std::vector<uint32_t> GridCodes() { return SentGridCodes(env.log(), *vl, *grid); }
    int Posted(uint32_t command) {
        int n = 0;
        for (const Log::Entry& e : env.log().entries())
            if (e.kind == Log::Entry::Posted && e.message == ovui::WM_COMMAND && ovui::loWord(e.wParam) == command) ++n;
        return n;
    }
    int Record() const { return grid->cursorColumn(); }
    std::string EditorText() const { return vl->GetFloatingEditor() ? vl->GetFloatingEditor()->text() : "-"; }
    // The width every record column gets for n record columns.
    int RecordWidth(int n) const {
        const ovui::Rect client = grid->GridClient();
        return (client.right - grid->GetCaptionWidth() - grid->metrics().rowHeaderWidth) / n;
    }

    ovui::test::MemoryResources resources;
    COVFrameVertList* vl = nullptr;
    COVListGridWnd* grid = nullptr;
    COVBusComp* bc = nullptr;
};

// --- Set-up and layout ---------------------------------------------------------------------------

TEST(VertListColumns, NumberOfColumnsReadsItsLeadingNumberWithinOneToTwelve) {
    struct Case {
        const char* text;
        uint32_t want;
    };
    const Case cases[] = {
        {"0", 1},  {"", 1},  {"x", 1},  {"20", 12}, {"-3", 12}, {"12", 12}, {"1", 1}, {"5 records", 5},
        {" 7", 7}, {"13", 12}, {"99999999999999999999999", 12},  // huge: no wrap to a small number
        {"4294967298", 12},                                          // 2^32 + 2 is not 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(COVFrameVertList::ParseRecordColumns(c.text), c.want);
    }
}

TEST_F(VertList, RecordsStandSideBySideAndTheColumnCountComesFromTheDefinition) {
    ASSERT_NE(Open(), nullptr);
    // Without the property: three record columns, the captions in column 0.
    EXPECT_EQ(vl->GetRecordColumns(), 3u);
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Name", "Label", "Tags", "Port", "Weight", "Shipped", "Sealed", "Fragile", "Remark"}));
    EXPECT_EQ(Column(1)[kName], "Anchor");
    EXPECT_EQ(Column(2)[kName], "Basin");
    EXPECT_EQ(Column(3)[kPort], "Leeds");
    EXPECT_EQ(Column(1)[kSealed], "Y");
    EXPECT_EQ(grid->cursorColumn(), 1);
    EXPECT_EQ(vl->GetCurrentRecord(), 0);
    EXPECT_EQ(grid->columnWidth(0), 120);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid->columnWidth(c), RecordWidth(3)) << c;
    // The row attributes: check boxes owner-painted, the link row underlined in the link colour.
    EXPECT_EQ(grid->rowStyle(kSealed).value_or(0) & COVFrameVertList::kRowCheckBox, COVFrameVertList::kRowCheckBox);
    EXPECT_EQ(grid->rowStyle(kPort).value_or(0) & COVFrameVertList::kRowCheckBox, 0u);
    EXPECT_EQ(grid->rowStyle(kName).value_or(0) & COVFrameVertList::kRowLink, COVFrameVertList::kRowLink);
    EXPECT_EQ(grid->cellColors(2, kName)->text, ovui::Color{mgr->GetPrefs()->GetHyperLinkColor(0)});
    // The host of the view's attached list.
    EXPECT_EQ(vl->IsAttachedHost(), 1);
    // "RowExtra" from the text height.
    const int h = mgr->GetFont(mgr->GetFontSizeIndex(), 0)->textExtent("Ay").cy;
    EXPECT_EQ(grid->GetSetting("RowExtra"), COVFrameList::RowSpacing(mgr->GetPrefs()->GetListSpacingIndex(), h));
}

TEST_F(VertList, AWorkSetShorterThanTheColumnsKeepsTheirWidths) {
    // "20": twelve record columns, five parcels.
    ASSERT_NE(Open("Parcel Wide View"), nullptr);
    EXPECT_EQ(vl->GetRecordColumns(), 12u);
    EXPECT_EQ(grid->columnCount(), 6);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(grid->columnWidth(c), RecordWidth(12)) << c;
    EXPECT_EQ(Column(5)[0], "Elm");
    // The property's name in any case, its value's leading number.
    ASSERT_NE(Open("Parcel Pair View"), nullptr);
    EXPECT_EQ(vl->GetRecordColumns(), 2u);
    EXPECT_EQ(grid->columnCount(), 3);
}

TEST_F(VertList, ACurrencyRowNeedsTheClientsSwitchOrTheAppletsMultiCurrency) {
    struct Case {
        const char* view;
        int clientSwitch;
        bool shown;
    };
    const Case cases[] = {
        {"Parcel Pair View", 0, false},  // neither
        {"Parcel Pair View", 1, true},   // the client's switch
        {"Parcel Wide View", 0, true},   // the applet's "MultiCurrency" "Y"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.clientSwitch));
        config->m_bMultiCurrency = c.clientSwitch;
        ASSERT_NE(Open(c.view), nullptr);
        const std::vector<std::string> captions = Column(0);
        EXPECT_EQ(std::find(captions.begin(), captions.end(), "Exchanged") != captions.end(), c.shown);
        EXPECT_EQ(vl->GetColumn("Exchange Date") != nullptr, c.shown);
    }
}

TEST_F(VertList, SetDimensionsTouchesNothingTwiceAndRebuildsAfterTheQueryLayout) {
    ASSERT_NE(Open(), nullptr);
    const std::string before = grid->dump();
    const int layouts = grid->GetLayoutCount();
    env.log().clear();
    grid->SetDimensions(4, 4, 9);
    EXPECT_EQ(grid->GetLayoutCount(), layouts);
    EXPECT_EQ(grid->dump(), before);
    EXPECT_TRUE(env.log().entries().empty());
    // The query layout: two columns, the query column editable.
    grid->SetDimensions(4, -1, 9);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->GetLastColumns(), -1);
    EXPECT_TRUE(grid->columnState(1)->editable);
    // Back with two columns again: rebuilt although the count is the same.
    grid->SetDimensions(4, 2, 9);
    EXPECT_EQ(grid->GetLayoutCount(), layouts + 2);
    EXPECT_EQ(grid->GetLastColumns(), 2);
    EXPECT_FALSE(grid->columnState(1)->editable);
    EXPECT_EQ(grid->GetColumnStyle(1), COVListGridWnd::kRecordColumnStyle);
    EXPECT_EQ(grid->GetColumnStyle(0), COVListGridWnd::kCaptionColumnStyle);
    EXPECT_TRUE(grid->columnState(0)->locked);
}

TEST_F(VertList, ColoursAndSettingsByNameAndTheWindowsStyleFlags) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(grid->GetColor("NeverSet"), ovui::Color{});
    EXPECT_EQ(grid->GetSetting("NeverSet"), 0);
    grid->SetColor(nullptr, ovui::Color::rgb(1, 2, 3));
    grid->SetColor("", ovui::Color::rgb(1, 2, 3));
    EXPECT_EQ(grid->GetColor(""), ovui::Color{});
    grid->SetColor("ListBackColor", ovui::Color::rgb(10, 20, 30));
    EXPECT_EQ(grid->GetColor("ListBackColor"), ovui::Color::rgb(10, 20, 30));
    EXPECT_EQ(grid->GetColor("listbackcolor"), ovui::Color{});  // exact names
    // The window style: clip siblings, a vertical scroll bar, tab stop, single-column marking.
    EXPECT_EQ(COVListGridWnd::WindowStyleOf(COVListGridWnd::kWindowStyle),
              ovui::WS_CLIPSIBLINGS | ovui::WS_VSCROLL | ovui::WS_TABSTOP);
    EXPECT_TRUE(grid->gridStyle().singleColumnMarking);
    EXPECT_NE(grid->style() & ovui::WS_VSCROLL, 0u);
    // Grid lines follow the settings as ApplySettings hands them over.
    grid->SetSetting("HorizontalListGrid", 0);
    grid->SetSetting("VerticalListGrid", 1);
    grid->SetSetting("List3DStyle", 1);
    grid->ApplySettings();
    EXPECT_FALSE(grid->gridStyle().horizontalLines);
    EXPECT_TRUE(grid->gridStyle().verticalLines);
    EXPECT_TRUE(grid->gridStyle().look3d);
    EXPECT_FALSE(grid->gridStyle().multiLineRows);
    const uint32_t header = grid->GetColumnStyle(ovui::CDataTbl::RowHeader);
    EXPECT_EQ(header & (COVListGridWnd::kColHeaderMovable | COVListGridWnd::kColHeaderSizable), 0u);
    EXPECT_NE(header & COVListGridWnd::kColHeaderArrow, 0u);
    // Cell texts are cut at 1024 characters, and at the slot's bytes never inside a character.
    ASSERT_GE(grid->SetCellText(1, kRemark, std::string(1030, 'x')), 0);
    EXPECT_EQ(Cell(1, kRemark), std::string(1024, 'x'));
    std::string euros;
    for (int i = 0; i < 1030; ++i) euros += "\xE2\x82\xAC";
    ASSERT_GE(grid->SetCellText(1, kRemark, euros), 0);
    EXPECT_EQ(Cell(1, kRemark), euros.substr(0, 341 * 3));
}

TEST_F(VertList, ComputeRecordColumnsClampsTheWidthsItReads) {
    ASSERT_NE(Open(), nullptr);
    const int w = grid->GetLastClient().width();
    const int b = grid->GetRecordWidth();
    struct Case {
        const char* what;
        int caption, record1;
        int wantCaption, wantColumns;
    };
    const Case cases[] = {
        {"nothing changed", 120, b, 120, 0},
        {"caption 5 gives 10", 5, b, 10, (w - 10 + b / 2) / b},
        {"more than half gives half", w, b, w / 2, (w - w / 2 + b / 2) / b},
        {"a 1 px record column gives 20", 120, 1, 120, (w - 120 + 10) / 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetupColumn(4, 0);
        for (int i = 1; i < grid->columnCount(); ++i) grid->SetupColumn(4, i);
        grid->setColumnWidth(0, c.caption);
        grid->setColumnWidth(1, c.record1);
        EXPECT_EQ(grid->ComputeRecordColumns(), c.wantColumns);
        EXPECT_EQ(grid->GetCaptionWidth(), c.wantCaption);
        // Back to the first caption width for the next case.
        grid->setColumnWidth(0, 120);
        grid->ComputeRecordColumns();
    }
    // Through the applet: as many columns as fit, capped at twelve, then shown.
    grid->setColumnWidth(1, 1);
    EXPECT_EQ(vl->OnColResized(), 1);
    EXPECT_EQ(vl->GetRecordColumns(), std::min(12u, static_cast<uint32_t>((w - 120 + 10) / 20)));
    EXPECT_EQ(grid->columnCount(), 6);  // five parcels
    // Ignored while laying out and in query state.
    const uint32_t n = vl->GetRecordColumns();
    vl->NewQuery();
    grid->setColumnWidth(1, 300);
    vl->OnColResized();
    EXPECT_EQ(vl->GetRecordColumns(), n);
}

TEST_F(VertList, FitRowsRaisesTheBottomToWholeRows) {
    ASSERT_NE(Open(), nullptr);
    ovui::Rect windowRect, fitted;
    grid->FitRows(windowRect, fitted);
    const ovui::GridMetrics m = grid->metrics();
    const int s = ovui::system().metric(ovui::SM_CXHSCROLL);
    const int spare = (grid->clientRect().height() - m.titleHeight - s) % m.rowHeight;
    EXPECT_EQ(windowRect, vl->screenToClient(grid->windowRect()));
    EXPECT_EQ(fitted, (ovui::Rect{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom - spare - s}));
    // A column as wide as the window is narrowed to fit it.
    grid->setColumnWidth(2, 5000);
    grid->FitRows(windowRect, fitted);
    EXPECT_EQ(grid->columnWidth(2), windowRect.width() - m.rowHeaderWidth - 1);
    EXPECT_EQ(grid->GetRecordWidth(), windowRect.width() - m.rowHeaderWidth - 1);
}

TEST_F(VertList, SizingFitsTheGridToWholeRowsWithTheRecordBarBelowIt) {
    ASSERT_NE(Open(), nullptr);
    const ovui::Rect placed = main.clientArea()->screenToClient(vl->GetChildFrame()->windowRect());
    ovui::Size lower{placed.width() - 37, placed.height() * 3 / 4};
    vl->SizeToFit(lower, 1, 1);
    const ovui::GridMetrics m = grid->metrics();
    EXPECT_EQ((grid->clientRect().height() - m.titleHeight) % m.rowHeight, 0) << "a part of a row";
    const ovui::Rect g = vl->screenToClient(grid->windowRect());
    ovui::Window* bar = vl->GetFieldItemWnd(vl->GetFieldItem("List Scroll Bar"));
    ASSERT_NE(bar, nullptr);
    const ovui::Rect b = vl->screenToClient(bar->windowRect());
    EXPECT_EQ(b, (ovui::Rect{g.left, g.bottom + 1, g.right - ovui::system().metric(ovui::SM_CXVSCROLL),
                             g.bottom + 1 + ovui::system().metric(ovui::SM_CYHSCROLL)}));
    EXPECT_NE(grid->style() & ovui::WS_VSCROLL, 0u);
}

TEST_F(VertList, SavedColumnStatesPutTheirRowsFirstAndTheOthersFollowInOrder) {
    mgr->LoadSession();
    ASSERT_NE(mgr->GetSession(), nullptr);
    auto states = std::make_unique<COVFLColStateArray>();
    for (const char* name : {"Weight", "Port", "No Such Row"}) {
        auto state = std::make_unique<COVFLColState>();
        state->m_strColName = name;
        states->m_states.push_back(std::move(state));
    }
    states->m_states[1]->m_bHidden = 1;
    mgr->GetSession()->SetFLColStateArray("Parcel Grid ViewColumnsParcel Grid Applet", std::move(states));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Weight", "Port", "Name", "Label", "Tags", "Shipped", "Sealed", "Fragile", "Remark"}));
    EXPECT_EQ(vl->GetColumn(1u)->m_strCaption, "Port");
    EXPECT_EQ(vl->GetColumn(1u)->m_bHidden, 1);
    EXPECT_EQ(vl->GetColumn("Port")->m_nColumn, 1);
    EXPECT_EQ(Column(1)[0], "120");
}

// --- Query state, clicks, selection ----------------------------------------------------------------

TEST_F(VertList, QueryStateHasTwoColumnsAndOpensThePreviouslyActiveRow) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(2, kPort);
    ASSERT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kPort));
    vl->NewQuery();
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->cursorColumn(), 1);
    EXPECT_EQ(grid->cursorRow(), kPort);
    EXPECT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kPort));
    ASSERT_NE(vl->GetFloatingEditor(), nullptr);
    EXPECT_EQ(Column(1), std::vector<std::string>(9));
    // A criterion typed and run.
    env.type("Leeds");
    env.key(ovui::VK_TAB);
    vl->ExecuteQuery();
    EXPECT_EQ(grid->columnCount(), 2);  // one parcel
    EXPECT_EQ(Column(1)[kName], "Copper");
}

TEST_F(VertList, AClickInTheActiveRecordOnlySelectsAndOneInAnotherMovesTheRecord) {
    ASSERT_NE(Open(), nullptr);
    env.log().clear();
    ClickCell(1, kPort);
    // The row change of the cursor is reported too; the record stays.
    EXPECT_EQ(GridCodes(), (std::vector<uint32_t>{ovui::DTN_CLICK, ovui::DTN_POSCHANGED}));
    EXPECT_EQ(ActiveRow(), 0);
    EXPECT_EQ(Value("Name"), "Anchor");
    EXPECT_EQ(EditorText(), "Porto");
    EXPECT_EQ(bc->IsCurWSRecSelected(vl->GetRegistration()), 0) << "work set at its home";
    env.log().clear();
    ClickCell(3, kPort);
    EXPECT_EQ(GridCodes(), (std::vector<uint32_t>{ovui::DTN_CLICK, ovui::DTN_POSCHANGED}));
    EXPECT_EQ(ActiveRow(), 2);
    EXPECT_EQ(Value("Name"), "Copper");
    EXPECT_EQ(vl->GetCurrentRecord(), 2);
    EXPECT_EQ(grid->cursorColumn(), 3);
    EXPECT_EQ(EditorText(), "Leeds");
    // The selection mark is on the current record's column only.
    EXPECT_EQ(grid->isColumnMarked(3), 1);
    EXPECT_EQ(grid->isColumnMarked(1), 0);
    // A click on the caption column opens nothing.
    env.log().clear();
    ClickCell(0, kPort);
    EXPECT_EQ(ActiveRow(), 2);
    EXPECT_EQ(grid->cursorColumn(), 3);
}

TEST_F(VertList, TheAttachedListShowsTheSameRecordsInPairsOfColumns) {
    ASSERT_NE(Open(), nullptr);
    auto* list = dynamic_cast<COVFrameList*>(Frame("Parcel List Applet"));
    ASSERT_NE(list, nullptr);
    ovui::CDataTbl* attached = list->GetGrid();
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(mgr->m_pAttachedFrame, vl);
    // The third record current in the third record column: L = 2(2 - 3) + 1.
    ClickCell(3, kPort);
    long n = -1;
    ASSERT_EQ(bc->GetRowNum(n), 0);
    ASSERT_EQ(grid->cursorColumn(), 3);
    const int leftmost = static_cast<int>(2 * (n - 3) + 1);
    ASSERT_GE(leftmost, 1);
    // The frame manager's idle pass finds the host and has it synchronise the list.
    mgr->SynchronizeFrames();
    EXPECT_EQ(attached->leftColumn(), leftmost);
    EXPECT_NE(attached->columnFlags(0).value_or(0) & COVListGridWnd::kColLocked, 0u);
    EXPECT_EQ(attached->columnWidth(0), grid->columnWidth(0) - attached->metrics().rowHeaderWidth);
    for (int i = 1; i < grid->columnCount(); ++i) {
        EXPECT_EQ(attached->columnWidth(leftmost + 2 * i - 2), grid->columnWidth(i) / 2) << i;
        EXPECT_EQ(attached->columnWidth(leftmost + 2 * i - 1), grid->columnWidth(i) / 2) << i;
    }
    // Not again until the display asks for it.
    attached->setColumnWidth(0, 33);
    EXPECT_EQ(vl->Synchronize(list, 1), 0);
    EXPECT_EQ(attached->columnWidth(0), 33);
    // A leftmost column the attached grid refuses (beyond its columns): width 0 from its
    // leftmost column on.
    COVFrameVertListBookmark one;
    one.m_bIsActive = 1;
    one.m_nRecordColumns = 1;
    vl->GotoBookmark(&one);
    vl->OnActionsLastrecord();
    ASSERT_EQ(grid->cursorColumn(), 1);
    ASSERT_EQ(bc->GetRowNum(n), 0);
    ASSERT_GE(2 * (n - 1) + 1, attached->columnCount());
    vl->NotifyNewData();
    EXPECT_EQ(vl->Synchronize(list, 1), 0);
    EXPECT_GT(attached->leftColumn(), 0);
    for (int i = std::max(0, attached->leftColumn()); i < attached->columnCount(); ++i) EXPECT_EQ(attached->columnWidth(i), 0) << i;
}

// --- Bookmarks -----------------------------------------------------------------------------------

TEST_F(VertList, BookmarksInMemoryRestoreAndFromAnArchiveRestoreNothing) {
    ASSERT_NE(Open(), nullptr);
    std::unique_ptr<COVFrameBookmark> made;
    vl->CreateBookmark(made);
    auto* mine = dynamic_cast<COVFrameVertListBookmark*>(made.get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->m_nRecordColumns, 3u);
    // Its stored form: the schema, the column count, the reserved word.
    mine->m_nRecordColumns = 2;
    std::vector<uint8_t> bytes;
    {
        ov::Archive out(bytes);
        mine->Serialize(out);
    }
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    // Kept in memory: two record columns and the Port row active again.
    mine->m_bIsActive = 1;
    mine->m_nActiveFieldItemType = FIELDITEM_LIST;
    mine->m_strActiveFieldItemName = "Port";
    std::unique_ptr<COVFrameBookmark> copy = mine->Clone();
    vl->GotoBookmark(copy.get());
    EXPECT_EQ(vl->GetRecordColumns(), 2u);
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kPort));
    EXPECT_EQ(grid->cursorRow(), kPort);
    EXPECT_EQ(vl->GetFloatingEditor(), nullptr);  // without an editor
    EXPECT_EQ(vl->IsFrameActive(), 1);
    // Read back from the archive: the base's construction values, so nothing happens.
    COVFrameVertListBookmark read;
    {
        ov::Archive in(bytes.data(), bytes.size());
        read.Serialize(in);
        EXPECT_TRUE(in.ok());
    }
    EXPECT_EQ(read.m_nRecordColumns, 2u);
    EXPECT_EQ(read.m_bIsActive, 0);
    mine->m_nRecordColumns = 5;
    COVFrameVertListBookmark fromFile;
    {
        std::vector<uint8_t> five{0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
        ov::Archive in(five.data(), five.size());
        fromFile.Serialize(in);
    }
    vl->GotoBookmark(&fromFile);
    EXPECT_EQ(vl->GetRecordColumns(), 2u);
}

TEST_F(VertList, APlainBookmarkFromTheSessionActivatesTheAppletAndKeepsItsColumns) {
    ASSERT_NE(Open(), nullptr);
    auto* list = Frame("Parcel List Applet");
    ASSERT_NE(list, nullptr);
    mgr->FrameHasFocus(list);
    ASSERT_EQ(vl->IsFrameActive(), 0);
    COVFrameBookmark plain;
    plain.m_bIsActive = 1;
    plain.m_nActiveFieldItemType = FIELDITEM_LIST;
    plain.m_strActiveFieldItemName = "Weight";
    auto set = plain.GetAsPropertySet("bookmark");
    COVFrameBookmark back;
    back.SetAsPropertySet(set.get());
    vl->GotoBookmark(&back);
    EXPECT_EQ(vl->IsFrameActive(), 1);
    EXPECT_EQ(vl->GetRecordColumns(), 3u);
    EXPECT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kWeight));
}

// --- Editing and keys ----------------------------------------------------------------------------

TEST_F(VertList, TabPastTheLastRowGoesToTheNextRecordsFirstRowOrStays) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(1, kShipped);
    env.key(ovui::VK_TAB);
    EXPECT_EQ(grid->cursorRow(), kSealed);
    env.key(ovui::VK_DOWN);
    env.key(ovui::VK_TAB);
    ASSERT_EQ(grid->cursorRow(), kRemark);
    // Past the last row: the next record, its first editable row.
    env.key(ovui::VK_TAB);
    EXPECT_EQ(ActiveRow(), 1);
    EXPECT_EQ(grid->cursorColumn(), 2);
    EXPECT_EQ(grid->cursorRow(), kName);
    EXPECT_EQ(EditorText(), "Basin");
    // Shift+Tab before the first row: back to the first record's last row.
    env.key(ovui::VK_TAB, ovui::test::kShift);
    EXPECT_EQ(ActiveRow(), 0);
    EXPECT_EQ(grid->cursorRow(), kRemark);
    // The last record: Tab past its last row keeps that row.
    vl->OnActionsLastrecord();
    ASSERT_EQ(Value("Name"), "Elm");
    const int column = grid->cursorColumn();
    ClickCell(column, kRemark);
    env.key(ovui::VK_TAB);
    EXPECT_EQ(Value("Name"), "Elm");
    EXPECT_EQ(grid->cursorColumn(), column);
    EXPECT_EQ(grid->cursorRow(), kRemark);
    EXPECT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kRemark));
}

TEST_F(VertList, ANewRecordSkipsRowsThatCannotBeUpdatedButNotMultiValueRows) {
    ASSERT_NE(Open(), nullptr);
    vl->NewRecord(0);
    ASSERT_EQ(bc->IsNewRecordPending(), 1);
    ASSERT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kName));
    env.type("Fennel");
    env.key(ovui::VK_TAB);
    // Label is read-only and skipped; Tags is read-only too but a multi-value row.
    EXPECT_EQ(grid->cursorRow(), kTags);
    EXPECT_EQ(Value("Name"), "Fennel");
    env.key(ovui::VK_TAB);
    EXPECT_EQ(grid->cursorRow(), kPort);
    env.key(ovui::VK_TAB, ovui::test::kShift);
    env.key(ovui::VK_TAB, ovui::test::kShift);
    EXPECT_EQ(grid->cursorRow(), kName);
}

TEST_F(VertList, SpaceTogglesACheckBoxRowAndCyclesItsCriterionInQueryState) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(1, kShipped);
    env.key(ovui::VK_DOWN);
    ASSERT_EQ(grid->cursorRow(), kSealed);
    EXPECT_EQ(vl->GetFloatingEditor(), nullptr);  // a check box has none
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(Cell(1, kSealed), "N");
    EXPECT_EQ(Value("Sealed"), "N");
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(Value("Sealed"), "Y");
    // A click in the cursor's column toggles too; in another record's column it only activates.
    ClickCell(1, kFragile);
    EXPECT_EQ(Value("Fragile"), "Y");
    ClickCell(2, kFragile);
    EXPECT_EQ(ActiveRow(), 1);
    EXPECT_EQ(Value("Fragile"), "Y");  // Basin's, unchanged
    // Query state: none, not empty, empty, none; another text only beeps.
    vl->NewQuery();
    ClickCell(1, kShipped);
    env.key(ovui::VK_DOWN);
    ASSERT_EQ(grid->cursorRow(), kSealed);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        env.key(ovui::VK_SPACE);
        seen.push_back(Cell(1, kSealed));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Is Not Null", "Is Null", ""}));
    grid->SetCellText(1, kSealed, "Maybe");
    env.prompt.beeps.clear();
    env.key(ovui::VK_SPACE);
    EXPECT_EQ(Cell(1, kSealed), "Maybe");
    EXPECT_EQ(env.prompt.beeps, std::vector<uint32_t>{ovui::MB_ICONWARNING});
}

TEST_F(VertList, PageKeysMoveBySetsButAreNotTakenFromAMultiLineEditor) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(1, kRemark);
    ASSERT_NE(vl->GetFloatingEditor(), nullptr);
    env.key(ovui::VK_NEXT);
    EXPECT_EQ(Value("Name"), "Anchor");
    // From a one-line editor: the next set, the same row opened in the new current record.
    ClickCell(1, kPort);
    env.key(ovui::VK_NEXT);
    EXPECT_NE(Value("Name"), "Anchor");
    EXPECT_EQ(grid->cursorRow(), kPort);
    EXPECT_EQ(grid->cursorColumn(), ActiveRow() + 1);
    EXPECT_EQ(EditorText(), Value("Port"));
    env.key(ovui::VK_PRIOR);
    EXPECT_EQ(Value("Name"), "Anchor");
    // Shift+Right and Shift+Left step by one record.
    env.key(ovui::VK_RIGHT, ovui::test::kShift);
    EXPECT_EQ(Value("Name"), "Basin");
    EXPECT_EQ(EditorText(), "Lisbon");
    env.key(ovui::VK_LEFT, ovui::test::kShift);
    EXPECT_EQ(Value("Name"), "Anchor");
    EXPECT_EQ(EditorText(), "Porto");
}

TEST_F(VertList, AnUnreadableValueIsShownAgainAndItsErrorBringsTheUserBackToTheCell) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(1, kShipped);
    const std::string shown = EditorText();
    ASSERT_FALSE(shown.empty());
    vl->GetFloatingEditor()->setText("someday");
    env.log().clear();
    env.key(ovui::VK_TAB);
    EXPECT_EQ(Posted(COVFrameMgr::kCmdProcessError), 1);
    EXPECT_TRUE(mgr->GetShownErrors().empty());  // after the current message
    EXPECT_EQ(Cell(1, kShipped), shown);
    env.pump();
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21550});
    EXPECT_EQ(grid->cursorRow(), kShipped);
    EXPECT_EQ(vl->GetActiveFieldItem(), vl->GetColumn(kShipped));
    ASSERT_NE(vl->GetFloatingEditor(), nullptr);
    EXPECT_EQ(EditorText(), shown);
}

TEST_F(VertList, TheFloatingEditorSitsInTheCellAndGoesWhenTheGridScrolls) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(2, kPort);
    COVUIField* editor = vl->GetFloatingEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->controlId(), 0u);
    EXPECT_EQ(editor->style() & 0x50010000u, 0x50010000u);
    ovui::Rect cell;
    ASSERT_EQ(grid->cellRect(2, kPort, cell), 0);
    const int h = mgr->GetDataFont(mgr->GetFontSizeIndex())->textExtent("Ay").cy;
    const ovui::Rect want = COVFrameVertList::EditorRect(cell, grid->GridClient().right, h);
    EXPECT_EQ(vl->screenToClient(editor->windowRect()), vl->screenToClient(grid->clientToScreen(want)));
    EXPECT_EQ(want.left, cell.left + 6);
    EXPECT_EQ(want.height(), h + 1);
    // Painting leaves it; the grid's scroll code takes it away.
    grid->invalidate();
    env.pump();
    EXPECT_NE(vl->GetFloatingEditor(), nullptr);
    grid->setNotifyResult(0);
    vl->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(grid->controlId(), ovui::DTN_SCROLLED), static_cast<intptr_t>(grid->id()));
    EXPECT_EQ(vl->GetFloatingEditor(), nullptr);
}

TEST_F(VertList, AClickOnALinksTextFollowsItsDrillDown) {
    ASSERT_NE(Open(), nullptr);
    ovui::Rect cell;
    ASSERT_EQ(grid->cellRect(2, kName, cell), 0);
    // On the painted text of Basin's name.
    env.click(*grid, {cell.left + 6, (cell.top + cell.bottom) / 2});
    EXPECT_EQ(grid->cursorColumn(), 2);
    EXPECT_EQ(vl->GetFloatingEditor(), nullptr);  // without an editor
    env.pump();
    EXPECT_EQ(mgr->m_strViewName, "Parcel Pair View");
}

// --- Check-box cells and the picture ----------------------------------------------------------------

class VertListPixels : public VertList {
protected:
    ovui::Rect CellRect(int column, int row) const {
        ovui::Rect r;
        EXPECT_EQ(grid->cellRect(column, row, r), 0);
        return r;
    }
    ovui::Color At(const ovui::test::Picture& p, ovui::Point point) const { return p.pixel(point.x, point.y); }
    // The button square of a cell in the cursor's column.
    ovui::Rect Button(int column, int row) const {
        const ovui::Rect c = CellRect(column, row);
        ovui::Rect b{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
        if (b.width() > b.height()) {
            const int side = b.height();
            b.left += (b.width() - side) / 2;
            b.right = b.left + side;
        }
        return b;
    }
};

TEST_F(VertListPixels, CheckCellsAreSunkenWhenCheckedRaisedWhenNotAndGlyphsKeepTheBackground) {
    ASSERT_NE(Open(), nullptr);
    const ovui::Color shadow = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    const ovui::Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT);
    const ovui::Color face = ovui::System::sysColor(ovui::COLOR_BTNFACE);
    // Anchor is sealed: sunken while its row is active in the cursor's column.
    ClickCell(1, kShipped);
    env.key(ovui::VK_DOWN);
    ovui::test::Picture p = ovui::test::Env::render(*grid);
    ovui::Rect b = Button(1, kSealed);
    EXPECT_EQ(At(p, {b.left, b.top + 3}), shadow);
    EXPECT_EQ(At(p, {b.right - 1, b.bottom - 3}), light);
    const ovui::Rect sealed = CellRect(1, kSealed);
    EXPECT_EQ(At(p, {sealed.left + 1, sealed.top + 2}), face);
    // Anchor is not fragile: raised.
    env.key(ovui::VK_DOWN);
    p = ovui::test::Env::render(*grid);
    b = Button(1, kFragile);
    EXPECT_EQ(At(p, {b.left, b.top + 3}), light);
    EXPECT_EQ(At(p, {b.right - 1, b.bottom - 3}), shadow);
    // Copper (not the cursor's column) is sealed: the glyph's ink in the middle, its white part
    // leaves the cell's background.
    const ovui::Rect copper = CellRect(3, kSealed);
    const ovui::Color back = grid->cellColors(3, kSealed).value_or(grid->gridColors()).background;
    // The glyph's corner, centred in the cell.
    const ovui::Point corner{copper.left + (copper.width() - kGlyphSide) / 2, copper.top + (copper.height() - kGlyphSide) / 2};
    EXPECT_EQ(At(p, {corner.x + 2, corner.y + 5}), kGlyphInk);
    EXPECT_EQ(At(p, {corner.x + 10, corner.y + 3}), kGlyphInk);
    EXPECT_EQ(At(p, corner), back);  // white glyph pixels
    EXPECT_EQ(At(p, {corner.x + 10, corner.y + 10}), back);
    EXPECT_EQ(At(p, {copper.left + 2, copper.top + 2}), back);
    // Basin is not sealed: no glyph.
    const ovui::Rect basin = CellRect(2, kSealed);
    EXPECT_EQ(At(p, {(basin.left + basin.right) / 2, (basin.top + basin.bottom) / 2}), back);
    // A glyph is a resource name, never a path.
    vl->GetColumn(kSealed)->m_strDefText = "fixtures/VLTICK";
    p = ovui::test::Env::render(*grid);
    EXPECT_EQ(At(p, {corner.x + 2, corner.y + 5}), back);
    // An unset criterion is light grey.
    vl->NewQuery();
    p = ovui::test::Env::render(*grid);
    const ovui::Rect unset = CellRect(1, kFragile);
    EXPECT_EQ(At(p, {unset.left + 2, unset.top + 2}), ovui::Color::rgb(0xC0, 0xC0, 0xC0));
}

TEST_F(VertListPixels, ThePictureOfThreeRecordsWithCheckCellsAndTheEditor) {
    ASSERT_NE(Open(), nullptr);
    ClickCell(2, kPort);
    ASSERT_NE(vl->GetFloatingEditor(), nullptr);
    env.pump();
    SavePicture(ovui::test::Env::render(main), "transposed-list");
    const ovui::Bitmap picture = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/transposed-list.png");
    ASSERT_FALSE(picture.isNull());
    auto at = [&](ovui::Window& window, ovui::Point point) {
        const ovui::Point in = main.screenToClient(window.clientToScreen(point));
        return picture.pixel(in.x, in.y);
    };
    auto count = [&](ovui::Window& window, const ovui::Rect& r, auto wanted) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += wanted(at(window, {x, y})) ? 1 : 0;
        return n;
    };
    const ovui::Color back = grid->gridColors().background;
    auto ink = [&](ovui::Color c) { return !(c == back); };
    // Three record columns with their names; the caption column with its captions.
    EXPECT_EQ(grid->columnCount(), 4);
    for (int c = 1; c <= 3; ++c) EXPECT_GT(count(*grid, CellRect(c, kName), ink), 10) << c;
    EXPECT_GT(count(*grid, CellRect(0, kWeight), [&](ovui::Color c) { return !(c == grid->columnColors(0)->background); }), 10);
    // A checked cell shows the glyph, an unchecked one none.
    auto glyph = [](ovui::Color c) { return c == kGlyphInk; };
    EXPECT_GT(count(*grid, CellRect(1, kSealed), glyph), 10);  // Anchor sealed
    EXPECT_EQ(count(*grid, CellRect(1, kFragile), glyph), 0);  // Anchor not fragile
    // The editor over Basin's Port cell, its text selected.
    COVUIField* editor = vl->GetFloatingEditor();
    auto selected = [](ovui::Color c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 20; };
    EXPECT_GT(count(*vl, vl->screenToClient(editor->windowRect()), selected), 40);
    EXPECT_EQ(count(*grid, CellRect(2, kWeight), selected), 0);
}

}  // namespace
}  // namespace uiframe::test
