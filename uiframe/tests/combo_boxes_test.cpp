/*
 * Checks two owner-drawn drop-down boxes, COVBitmapCombo with a picture before its rows and
 * COVFrameCombo with a 3-D or flat frame, mostly by their pixels. Rows are drawn by calling
 * drawItem on a surface and comparing it with the same row painted independently; frames, buttons
 * and arrows are sampled at computed points of the rendered form. ComboFixture supplies the form,
 * the resources and the frame manager, whose right-to-left flag the tests set before making a box.
 * Hot tracking and suspended painting are driven by focus, pointer moves, idle messages and redraw
 * switches, with the picture taken again after each change that should show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/bmp_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// The form's green shows where a box has painted nothing. The yellow serves twice: as the
// picture's transparent colour, and in DrawRow as a ground that a drawn row has to cover.
constexpr Color kFormColour = Color::rgb(0, 128, 0), kKeyYellow = Color::rgb(255, 255, 0), kPictureBlue = Color::rgb(0, 0, 255);
constexpr uint16_t kPictureId = 41010;

Color SysColour(int i) { return ovui::System::sysColor(i); }

// Records the draw requests it is asked.
class Recording : public COVBitmapCombo {
public:
    using COVBitmapCombo::COVBitmapCombo;
    std::vector<uint32_t> states;
    void drawItem(ovui::DrawItem& item) override {
        // The state is noted before the base class decides whether to draw, so requests that paint
        // nothing are recorded as well.
        states.push_back(item.state);
        COVBitmapCombo::drawItem(item);
    }
};

class Going : public COVFrameCombo {
public:
    Going(COVFrameMgr* mgr, bool* gone) : COVFrameCombo(mgr), m_gone(gone) {}
    // Writes through the pointer given to the constructor, so the flag must outlive the box. It
    // lets a test see the deletion without touching the deleted object.
    ~Going() override { *m_gone = true; }

private:
    bool* m_gone;
};

// Members are destroyed in reverse order, so the form goes first, while the manager, the resources
// and the environment that its child boxes use still exist. Keep it last.
struct ComboFixture {
    ovui::test::Env env;
    ovui::Application app;  // its main window is the form
    std::unique_ptr<ovui::ResourcePack> pack;
    ovui::test::MemoryResources res;
    COVFrameMgr mgr;
    Form form;
    // Without the pack, the pictures it supplies cannot be loaded; a FrameCombo case uses this to
    // see the button without its arrow.
    explicit ComboFixture(bool withPack = true) {
        if (withPack) {
            std::string error;
            pack = ovui::ResourcePack::load("ENU", error);
            EXPECT_NE(pack, nullptr) << error;
        }
        // A 10 x 8 blue picture whose first column is yellow, the transparent colour.
        Bmp b;
        b.width = 10;
        b.height = 8;
        b.bits = 24;
        for (int row = 0; row < 8; ++row) {
            // A 24-bit bitmap stores blue, green, red, so this is yellow and the 255, 0, 0 below
            // is blue. Ten pixels take 30 bytes, and the two zero bytes pad the row to the
            // multiple of four that the format requires.
            b.pixels.insert(b.pixels.end(), {0, 255, 255});
            for (int x = 1; x < 10; ++x) b.pixels.insert(b.pixels.end(), {255, 0, 0});
            b.pixels.insert(b.pixels.end(), {0, 0});
        }
        res.addBitmap(kPictureId, "", Write(b));
        res.enter();
        // The form sits at the origin, which lets the tests use a box's windowRect directly as
        // coordinates in the rendered picture.
        EXPECT_TRUE(form.make({0, 0, 320, 200}, kFormColour));
        app.setMainWindow(&form);
    }
    ovui::test::Picture picture() {
        // Handles waiting messages first, so that paints requested by the last change are in the
        // picture.
        env.pump();
        return ovui::test::Env::render(form);
    }
};

std::vector<Color> Pixels(const ovui::Bitmap& b) {
    std::vector<Color> out;
    // Row by row, so the pixel at x, y has index y x width + x. The shape is lost, so only bitmaps
    // of equal size should be compared this way.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) out.push_back(b.pixel(x, y));
    return out;
}

// An item drawn by the box, and what it must look like: the picture and the text at their places.
struct ItemDraw {
    ovui::Bitmap drawn, expected;
};

// Draws one row twice: by the box itself, and by hand from the layout it is expected to keep. The
// caller passes the indent and the text without its tab, so the box's handling of the tab is
// checked and not repeated here.
ItemDraw DrawRow(COVBitmapCombo& combo, int index, uint32_t state, bool picture, int indent, bool rtl,
                 const std::string& text) {
    const Rect rc{0, 0, 150, 20};
    ovui::Surface s(150, 20);
    // Starting from yellow proves that the box clears the row itself; if drawItem does nothing,
    // the yellow stays, which the suspended case looks for.
    s.painter().fillRect(rc, kKeyYellow);
    // An index of -1 becomes 0xFFFFFFFF in the unsigned item id, the value Windows passes for a
    // box with no item to draw.
    ovui::DrawItem item{ovui::ODT_COMBOBOX, combo.controlId(), uint32_t(index), ovui::ODA_DRAWENTIRE, state, &combo,
                        s.painter(), rc, 0};
    combo.drawItem(item);
    ovui::Surface e(150, 20);
    ovui::Painter& p = e.painter();
    p.fillRect(rc, SysColour(ovui::COLOR_WINDOW));
    const ovui::Bitmap pic = ovui::Resources::loadBitmap(kPictureId);
    // The picture takes its width plus 4. With the 10-pixel picture and an indent of 14, the
    // picture starts at 16 and the text at 14 + 2 + 14 = 30; with neither, the text starts at 2.
    const int room = picture ? pic.width() + 4 : 0;
    // Right to left mirrors the place but not the picture: with an indent of 14 it starts at 150 -
    // 14 - 10 - 2 = 124. Vertically it is centred, (20 - 8) / 2 = 6.
    if (picture) p.drawTransparent(pic, rtl ? rc.right - indent - pic.width() - 2 : indent + 2, (20 - pic.height()) / 2, kKeyYellow);
    const bool selected = state & ovui::ODS_SELECTED;
    // The row was filled with the window colour even when selected; the highlight comes only from
    // the text's background, so the picture and the margins keep the window colour.
    p.setBkColor(SysColour(selected ? ovui::COLOR_HIGHLIGHT : ovui::COLOR_WINDOW));
    p.setTextColor(SysColour(selected ? ovui::COLOR_HIGHLIGHTTEXT : ovui::COLOR_BTNTEXT));
    const Rect t = rtl ? Rect{2, 1, 150 - indent - 2 - room, 19} : Rect{indent + 2 + room, 1, 148, 19};
    p.drawText(text, t, ovui::DT_SINGLELINE | ovui::DT_VCENTER | ovui::DT_NOPREFIX | (rtl ? ovui::DT_RIGHT | ovui::DT_RTLREADING : 0));
    return {s.toBitmap(), e.toBitmap()};
}

TEST(BitmapCombo, ItemsWithTheirPictureATabIndentAndRightToLeft) {
    ComboFixture f;
    struct Case {
        const char* name;
        bool picture, rtl;
        const char* item;
        uint32_t state;
        int indent;
        const char* shown;
    };
    // A tab indents by the picture's width plus 4: 10 + 4 = 14 with the picture, 0 + 4 = 4
    // without.
    const Case cases[] = {
        {"picture and text", true, false, "Top", 0, 0, "Top"},
        {"a tab: no tab, indented by the picture and 4", true, false, "\tChild", 0, 14, "Child"},
        {"selected", true, false, "Top", ovui::ODS_SELECTED, 0, "Top"},
        {"no picture: 2 pixels from the edge", false, false, "Top", 0, 0, "Top"},
        {"no picture, a tab: indented by 4", false, false, "\tChild", 0, 4, "Child"},
        {"right to left", true, true, "\tChild", 0, 14, "Child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.mgr.m_bRightToLeft = c.rtl;
        COVBitmapCombo combo(&f.mgr);
        ASSERT_TRUE(combo.create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {10, 10, 170, 110}, &f.form, 40));
        // Id 0 also returns 1: asking for no picture is a valid request, unlike the id without a
        // resource tried at the end.
        EXPECT_EQ(combo.LoadBitmap(c.picture ? kPictureId : 0, kKeyYellow), 1);
        combo.addString(c.item);
        const ItemDraw d = DrawRow(combo, 0, c.state, c.picture, c.indent, c.rtl, c.shown);
        EXPECT_EQ(Pixels(d.drawn), Pixels(d.expected));
        if (c.picture && !c.rtl) {
            // The picture's yellow column is left out; its blue shows.
            EXPECT_EQ(d.drawn.pixel(c.indent + 2, 6), SysColour(ovui::COLOR_WINDOW));
            // One pixel further right, on the picture's top row at y 6, lies its first blue
            // column. The two samples together fix the horizontal place of the picture as well as
            // its transparency.
            EXPECT_EQ(d.drawn.pixel(c.indent + 3, 6), kPictureBlue);
        }
        // A negative index draws only the background.
        const ItemDraw none = DrawRow(combo, -1, 0, false, 0, false, "");
        // The row must be wholly the window colour, without text or picture, although the box may
        // have a picture loaded.
        EXPECT_EQ(Pixels(none.drawn), std::vector<Color>(150 * 20, SysColour(ovui::COLOR_WINDOW)));
    }
    // A missing picture: 0, and none.
    COVBitmapCombo combo(&f.mgr);
    // This box has no window, so loading works before create. A good id is tried first to show
    // that the 0 below comes from the missing resource.
    EXPECT_EQ(combo.LoadBitmap(kPictureId, kKeyYellow), 1);
    EXPECT_EQ(combo.LoadBitmap(60002, kKeyYellow), 0);
}

TEST(BitmapCombo, RowsAreMeasuredByTheBox) {
    ComboFixture f;
    COVBitmapCombo combo(&f.mgr);
    ASSERT_TRUE(combo.create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {10, 10, 170, 110}, &f.form, 40));
    // A row is the text height plus 2, but at least 16. The closed box adds 6, three pixels above
    // and three below.
    const int row = std::max(16, ovui::System::defaultFont().textExtent("Ay").cy + 2);
    EXPECT_EQ(combo.getItemHeight(0), row);
    EXPECT_EQ(combo.GetRowHeight(), row + 6);
    // The 100 pixels given to create include the room for the dropped list; the closed window
    // takes only the height of its row and border.
    EXPECT_EQ(combo.windowRect().height(), row + 6);
    ASSERT_EQ(combo.LoadBitmap(kPictureId, kKeyYellow), 1);
    ovui::MeasureItem mi{};
    combo.MeasureItem(mi);
    EXPECT_EQ(mi.itemWidth, 160 - 6);
    EXPECT_EQ(mi.itemHeight, row);  // the picture's 8 + 2 is lower
    ASSERT_EQ(combo.LoadBitmap(11480, kKeyYellow), 1);  // the splash picture, 240 high
    combo.MeasureItem(mi);
    // A picture higher than the text decides the row: 240 + 2 = 242. The width is unaffected by
    // the picture and stays the box's 160 less 6.
    EXPECT_EQ(mi.itemHeight, 242);
}

// The lowered and the raised box, its button and arrow at computed points, in both directions.
TEST(BitmapCombo, FrameButtonAndArrowLoweredRaisedAndRightToLeft) {
    for (int rtl : {0, 1}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ComboFixture f;
        // Set before the box is made, since the next checks expect the extended styles to follow
        // it as soon as the window exists.
        f.mgr.m_bRightToLeft = rtl;
        COVBitmapCombo box(&f.mgr);
        COVBitmapCombo* combo = &box;
        ASSERT_TRUE(combo->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {20, 30, 180, 130}, &f.form, 41));
        EXPECT_EQ(combo->exStyle() & COVOwnerCombo::kRightToLeftStyles, rtl ? COVOwnerCombo::kRightToLeftStyles : 0u);
        combo->addString("Alpha");
        combo->setCurSel(0);
        const Rect w = combo->windowRect();
        const int h = w.height();
        // The button is 16 wide and 3 pixels inside the box: x from 141 to 157 left to right, from
        // 3 to 19 right to left, with the end exclusive.
        const Rect b = rtl ? Rect{3, 3, 19, h - 3} : Rect{160 - 19, 3, 160 - 3, h - 3};
        auto at = [&](const ovui::test::Picture& p, int x, int y) { return p.pixel(w.left + x, w.top + y); };
        const Color face = SysColour(ovui::COLOR_BTNFACE), window = SysColour(ovui::COLOR_WINDOW), text = SysColour(ovui::COLOR_BTNTEXT);
        const Color light = SysColour(ovui::COLOR_BTNHIGHLIGHT), dark = SysColour(ovui::COLOR_BTNSHADOW);
        ovui::test::Picture p = f.picture();
        // Lowered: the flat frame 2 pixels wide, the window colour inside, the button's face.
        EXPECT_EQ(at(p, 0, 0), face);
        EXPECT_EQ(at(p, 1, h - 2), face);
        EXPECT_EQ(at(p, 159, h / 2), face);
        // The sample lies just inside the frame on the side away from the button, so it changes
        // ends with the direction.
        EXPECT_EQ(at(p, rtl ? 157 : 2, 2), window);
        EXPECT_EQ(at(p, b.left, b.top), face);
        EXPECT_EQ(at(p, b.right - 1, b.bottom - 1), face);
        // The arrow: 8 wide, 4 high, centred in the button.
        const int left = b.left + 4, top = b.top + (b.height() - 4) / 2;
        // The rows of the arrow are 8, 6, 4 and 2 wide. The top one covers left to left + 7, and
        // the last only left + 3 and left + 4, so left + 2 there must already be the button's
        // face.
        EXPECT_EQ(at(p, left, top), text);
        EXPECT_EQ(at(p, left + 7, top), text);
        EXPECT_EQ(at(p, left + 8, top), face);
        EXPECT_EQ(at(p, left + 3, top + 3), text);
        EXPECT_EQ(at(p, left + 2, top + 3), face);
        EXPECT_EQ(at(p, left, top - 1), face);
        // The selected item in the field: ink in the text colour on the window colour.
        bool ink = false;
        // The scan stops two pixels short of the button, because the arrow has the text colour too
        // and would count as ink even if the item were not drawn.
        for (int x = rtl ? b.right + 2 : 3; x < (rtl ? 157 : b.left - 2); ++x)
            for (int y = 2; y < h - 2; ++y) ink |= at(p, x, y) == text;
        EXPECT_TRUE(ink);

        // Raised: a sunken box round a raised button, the separator beside it.
        combo->setFocus();
        // The move raises the box only because the focus was given to it just before; without
        // focus in the window it would stay lowered.
        f.env.move(*combo, {40, 5});
        ASSERT_TRUE(combo->IsRaised());
        p = f.picture();
        // Dark at the top left and light at the bottom right make the box look sunken; the button
        // has them the other way round. Its right and bottom are exclusive, so b.right and
        // b.bottom are already one pixel outside, matching b.left - 1.
        EXPECT_EQ(at(p, 0, 0), dark);
        EXPECT_EQ(at(p, 159, h - 1), light);
        EXPECT_EQ(at(p, b.left - 1, b.top - 1), light);
        EXPECT_EQ(at(p, b.right, b.bottom), dark);
        EXPECT_EQ(at(p, rtl ? b.right + 1 : b.left - 2, b.top + 2), face);
    }
}

TEST(BitmapCombo, HotTrackingFollowsThePointerTheFocusAndIdle) {
    ComboFixture f;
    COVBitmapCombo box(&f.mgr);
    COVBitmapCombo* combo = &box;
    ASSERT_TRUE(combo->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {20, 30, 180, 130}, &f.form, 41));
    combo->addString("Alpha");
    // A second control in the form gives the focus a place that is in the window but not in the
    // box, which is all that hot tracking needs.
    auto* other = new ovui::Button;
    other->setAutoDelete(true);
    ASSERT_TRUE(other->create("Other", ovui::WS_VISIBLE | ovui::BS_PUSHBUTTON, {20, 100, 100, 124}, &f.form, 42));
    // Inside the form but outside both the box and the button.
    const Point away = f.form.clientToScreen(Point{300, 190});
    auto idle = [&] { return combo->sendMessage(COVBitmapCombo::kIdleMessage, 1); };

    // No focus in the client's window: a move raises nothing.
    ovui::Window::clearFocus();
    // The same move raises the box a few lines below; only the focus differs.
    f.env.move(*combo, {40, 5});
    EXPECT_FALSE(combo->IsRaised());
    // The focus elsewhere in the window: a move over the box raises it, the idle message with
    // the pointer away lowers it; with the pointer still over it, it stays.
    other->setFocus();
    f.env.move(*combo, {40, 5});
    EXPECT_TRUE(combo->IsRaised());
    // The idle message returns 0 whether or not it changes the box.
    EXPECT_EQ(idle(), 0);
    EXPECT_TRUE(combo->IsRaised());
    f.env.setCursorPos(away);
    EXPECT_EQ(idle(), 0);
    EXPECT_FALSE(combo->IsRaised());
    // Hot tracking off lowers a raised box at once, and moves then raise nothing.
    f.env.move(*combo, {40, 5});
    ASSERT_TRUE(combo->IsRaised());
    // Both calls return 1, although one switches tracking off and the other on, so the result is
    // not the former setting.
    EXPECT_EQ(combo->SetDeferRedraw(0), 1);
    EXPECT_FALSE(combo->IsRaised());
    // Another point than before, so the pointer really moves and the box has a reason to react if
    // tracking were still on.
    f.env.move(*combo, {41, 5});
    EXPECT_FALSE(combo->IsRaised());
    EXPECT_EQ(combo->SetDeferRedraw(1), 1);
    // A dropped list raises the box on the idle message while the focus is in the window.
    combo->setFocus();
    // With the pointer away, only the open list can raise the box here. After it closes, the next
    // idle message lowers the box, so having the focus is not enough to keep it raised.
    combo->showDropDown(true);
    f.env.pump();
    f.env.setCursorPos(away);
    idle();
    EXPECT_TRUE(combo->IsRaised());
    combo->showDropDown(false);
    f.env.pump();
    idle();
    EXPECT_FALSE(combo->IsRaised());
}

TEST(BitmapCombo, SuspendedPaintingShowsNothingOfTheClosedBoxButTheListStillDraws) {
    ComboFixture f;
    Recording box(&f.mgr);
    Recording* combo = &box;
    ASSERT_TRUE(combo->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {20, 30, 180, 130}, &f.form, 43));
    ASSERT_EQ(combo->LoadBitmap(kPictureId, kKeyYellow), 1);
    combo->addString("Alpha");
    combo->addString("Beta");
    combo->setCurSel(0);
    // With the focus here a move would normally raise the box, so the unraised state checked below
    // is due to the suspension.
    combo->setFocus();
    EXPECT_EQ(combo->SetNoRedraw(1), 1);
    ovui::test::Picture p = f.picture();
    const Rect w = combo->windowRect();
    // Every pixel of the window must still be the form's. ASSERT stops at the first wrong one
    // instead of reporting thousands.
    for (int y = w.top; y < w.bottom; ++y)
        for (int x = w.left; x < w.right; ++x) ASSERT_EQ(p.pixel(x, y), kFormColour) << x << "," << y;
    // The pointer over it changes nothing.
    f.env.move(*combo, {40, 5});
    EXPECT_FALSE(combo->IsRaised());
    // The inner parts' colours: the button text colour on a transparent background.
    const ovui::ColorSpec spec = combo->askCtlColor(ovui::CTLCOLOR_EDIT);
    EXPECT_EQ(spec.text, SysColour(ovui::COLOR_BTNTEXT));
    EXPECT_EQ(spec.bkMode, ovui::TRANSPARENT);
    EXPECT_TRUE(spec.brush.isHollow());
    // The dropped list draws its items; the closed field is not drawn.
    combo->states.clear();
    combo->showDropDown(true);
    // The list paints while messages are handled, so they have to be pumped before it is closed
    // again.
    f.env.pump();
    combo->showDropDown(false);
    f.env.pump();
    // Requests for the closed field carry ODS_COMBOBOXEDIT and are left out of the count. At least
    // two are expected because a row may be asked for more than once.
    const long rows = std::count_if(combo->states.begin(), combo->states.end(),
                                    [](uint32_t s) { return !(s & ovui::ODS_COMBOBOXEDIT); });
    EXPECT_GE(rows, 2);
    // Only the drawn half of the result matters here: the yellow ground must survive untouched for
    // the field, while a list row without the flag must change it.
    const ItemDraw field = DrawRow(*combo, 0, ovui::ODS_COMBOBOXEDIT, true, 0, false, "Alpha");
    EXPECT_EQ(Pixels(field.drawn), std::vector<Color>(150 * 20, kKeyYellow));
    const ItemDraw row = DrawRow(*combo, 1, 0, true, 0, false, "Beta");
    EXPECT_NE(Pixels(row.drawn), std::vector<Color>(150 * 20, kKeyYellow));

    // Resumed: painted whole again, with the standard colours.
    EXPECT_EQ(combo->SetNoRedraw(0), 1);
    p = f.picture();
    // The face colour at the corner is the flat frame of a lowered box, and shows that switching
    // painting on again repaints the box unasked.
    EXPECT_EQ(p.pixel(w.left, w.top), SysColour(ovui::COLOR_BTNFACE));
    EXPECT_NE(combo->askCtlColor(ovui::CTLCOLOR_EDIT).bkMode, ovui::TRANSPARENT);
}

TEST(FrameCombo, FrameButtonAndArrowIn3dFlatAndRightToLeft) {
    struct Case {
        const char* name;
        bool pack, threeD, rtl;
    };
    const Case cases[] = {
        {"3-D", true, true, false},
        {"flat", true, false, false},
        {"right to left", true, true, true},
        {"no arrow picture", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComboFixture f(c.pack);
        f.mgr.m_bRightToLeft = c.rtl;
        // Unlike one another, so a sample tells which setting was used. The third colour passed to
        // SetColors appears in none of the expectations here.
        const Color face = Color::rgb(200, 180, 160), outline = Color::rgb(128, 0, 128);
        auto* combo = new COVFrameCombo(&f.mgr);
        combo->SetColors(c.threeD, face, Color::rgb(1, 2, 3), outline);
        ASSERT_TRUE(combo->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {20, 30, 180, 130}, &f.form, 44));
        combo->addString("Alpha");
        combo->setCurSel(0);
        const Rect w = combo->windowRect();
        const int h = w.height();
        EXPECT_EQ(h, std::max(16, ovui::System::defaultFont().textExtent("Ay").cy + 2) + 6);
        // This box keeps its button 2 pixels from the edge, not 3 as the bitmap box does: x from
        // 142 to 158 left to right.
        const Rect b = c.rtl ? Rect{2, 2, 18, h - 2} : Rect{160 - 18, 2, 160 - 2, h - 2};
        const ovui::test::Picture p = f.picture();
        auto at = [&](int x, int y) { return p.pixel(w.left + x, w.top + y); };
        const Color light = SysColour(ovui::COLOR_BTNHIGHLIGHT), dark = SysColour(ovui::COLOR_BTNSHADOW);
        // In 3-D the box is sunken and its button raised, so dark and light change places between
        // them. Flat, the box has one outline colour all round and the button no edge at all.
        EXPECT_EQ(at(0, 0), c.threeD ? dark : outline);
        EXPECT_EQ(at(159, h - 1), c.threeD ? light : outline);
        EXPECT_EQ(at(b.left, b.top), c.threeD ? light : face);
        EXPECT_EQ(at(b.right - 1, b.bottom - 1), c.threeD ? dark : face);
        EXPECT_EQ(at(b.left + 1, b.top + 1), face);
        // The arrow picture (9 x 13) centred: its black triangle's top row.
        const int ax = b.left + (16 - 9) / 2, ay = b.top + (b.height() - 13) / 2;
        // The centring rounds down: (16 - 9) / 2 = 3. In the picture the triangle begins at column
        // 1 of row 5 and narrows to column 4 at row 8. Without the pack both points must show the
        // bare face, the button being painted all the same.
        EXPECT_EQ(at(ax + 1, ay + 5), c.pack ? Color::rgb(0, 0, 0) : face);
        EXPECT_EQ(at(ax + 4, ay + 8), c.pack ? Color::rgb(0, 0, 0) : face);
        EXPECT_EQ(at(ax, ay + 5), face);  // the picture's light grey left out
        // The selected item beside the button, on the window colour.
        bool ink = false;
        // Stops before the button, as anything dark in there would hide a missing item text.
        for (int x = c.rtl ? b.right + 2 : 2; x < (c.rtl ? 158 : b.left - 2); ++x)
            for (int y = 1; y < h - 1; ++y) ink |= at(x, y) == SysColour(ovui::COLOR_BTNTEXT);
        EXPECT_TRUE(ink);
        EXPECT_EQ(at(c.rtl ? 157 : 3, 2), SysColour(ovui::COLOR_WINDOW));
    }
}

TEST(FrameCombo, ItemsRowsAndGoingAwayWithTheWindow) {
    ComboFixture f;
    bool gone = false;
    // On the heap with no delete in the test: the box is expected to delete itself when its window
    // goes.
    auto* combo = new Going(&f.mgr, &gone);
    ASSERT_TRUE(combo->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {20, 30, 180, 130}, &f.form, 45));
    combo->addString("Alpha");
    ovui::MeasureItem mi{};
    combo->MeasureItem(mi);
    // The box's 160 less 2, where the bitmap box takes off 6.
    EXPECT_EQ(mi.itemWidth, 158);
    EXPECT_EQ(mi.itemHeight, std::max(16, ovui::System::defaultFont().textExtent("Ay").cy + 2));
    // An item: the window colour, its text 1 pixel in; selected on the highlight.
    for (uint32_t state : {0u, uint32_t(ovui::ODS_SELECTED)}) {
        ovui::Surface s(100, 20), e(100, 20);
        ovui::DrawItem item{ovui::ODT_COMBOBOX, 45, 0, ovui::ODA_DRAWENTIRE, state, combo, s.painter(), {0, 0, 100, 20}, 0};
        combo->drawItem(item);
        ovui::Painter& p = e.painter();
        p.fillRect({0, 0, 100, 20}, SysColour(ovui::COLOR_WINDOW));
        // As in the other box, selection colours only the text's background, so the one-pixel
        // margin beside it stays in the window colour.
        const bool selected = state & ovui::ODS_SELECTED;
        p.setBkColor(SysColour(selected ? ovui::COLOR_HIGHLIGHT : ovui::COLOR_WINDOW));
        p.setTextColor(SysColour(selected ? ovui::COLOR_HIGHLIGHTTEXT : ovui::COLOR_BTNTEXT));
        p.drawText("Alpha", Rect{1, 0, 99, 20}, ovui::DT_SINGLELINE | ovui::DT_VCENTER | ovui::DT_NOPREFIX);
        EXPECT_EQ(Pixels(s.toBitmap()), Pixels(e.toBitmap())) << state;
    }
    // Destroying the form destroys its child windows, and the box must delete itself in the course
    // of it; the flag is read right after, while both it and the fixture still exist.
    f.form.destroy();
    EXPECT_TRUE(gone);
}

// Both boxes in both directions: the toolbar's box lowered and raised with its pictures, the
// applet's box 3-D and flat.
TEST(ComboPicture, TheToolbarListsShowOnePictureBeforeEachRow) {
    // Needed for the resource pack it loads, from which the pictures come.
    ComboFixture f;
    for (unsigned id : {11431u, 11433u}) {  // the query list's, the history list's
        SCOPED_TRACE(id);
        COVBitmap picture;
        ASSERT_TRUE(picture.LoadBitmap(id));
        // A strip of several pictures would be wider than high, and the box would draw all of it
        // before each row, since it has a single picture for its rows.
        EXPECT_EQ(picture.GetWidth(), picture.GetHeight());  // one square, not a strip of them
    }
}

TEST(ComboPicture, BothBoxesInBothDirections) {
    for (int rtl : {0, 1}) {
        ComboFixture f;
        f.mgr.m_bRightToLeft = rtl;
        f.form.moveWindow({0, 0, 200, 150});
        // Declared after the fixture, so these two are destroyed before the form. The frame boxes
        // below are on the heap and go with their windows.
        COVBitmapCombo lowered(&f.mgr), raised(&f.mgr);
        for (COVBitmapCombo* b : {&lowered, &raised}) {
            const int top = b == &lowered ? 10 : 40;
            // The heights of 100 overlap the next box, but they only count when the list is
            // dropped. The control id comes from the position, 60 and 90 here and 130 and 160
            // below, so each is unique.
            ASSERT_TRUE(b->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {10, top, 190, top + 100}, &f.form, uint32_t(50 + top)));
            ASSERT_EQ(b->LoadBitmap(11431, ovui::Color::rgb(192, 192, 192)), 1);
            b->addString("Saved query");
            b->addString("\tIndented query");
            // The raised box shows the row with the tab, so the picture also has the indent in a
            // closed field.
            b->setCurSel(b == &lowered ? 0 : 1);
        }
        raised.setFocus();
        // The pointer can be over only one box, so the other stays lowered and both looks are in
        // one picture.
        f.env.move(raised, {30, 5});
        ASSERT_TRUE(raised.IsRaised());
        for (int threeD : {1, 0}) {
            auto* c = new COVFrameCombo(&f.mgr);
            c->SetColors(threeD, SysColour(ovui::COLOR_BTNFACE), SysColour(ovui::COLOR_BTNTEXT), SysColour(ovui::COLOR_BTNTEXT));
            const int top = threeD ? 80 : 110;
            ASSERT_TRUE(c->create(ovui::WS_VISIBLE | ovui::CBS_DROPDOWNLIST, {10, top, 190, top + 100}, &f.form, uint32_t(50 + top)));
            c->addString(threeD ? "Three-dimensional" : "Flat");
            c->setCurSel(0);
        }
        const ovui::test::Picture p = f.picture();
        // The drop buttons at the edge of the direction.
        const Rect l = lowered.windowRect();
        const Color face = SysColour(ovui::COLOR_BTNFACE);
        // Four pixels from the edge and the top is inside the button but clear of its arrow; the
        // mirrored point on the other side must be the field's window colour, so a button on the
        // wrong side fails both checks.
        EXPECT_EQ(p.pixel(rtl ? l.left + 4 : l.right - 5, l.top + 4), face);
        EXPECT_EQ(p.pixel(rtl ? l.right - 5 : l.left + 4, l.top + 4), SysColour(ovui::COLOR_WINDOW));
        // Each direction has its own name, so the second picture does not replace the first.
        SavePicture(p, rtl ? "combo-boxes-rtl" : "combo-boxes");
    }
}

}  // namespace
}  // namespace uiframe::test
