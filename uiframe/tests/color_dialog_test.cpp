// The colour dialog through the fake modal runner: the swatches' places and marks, the values
// text and the preview, the three arrangements and the one the process remembers, the custom
// colours of the preferences through the common chooser, and the swatches' pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/color_chooser.h"
#include "platform/ui/colors.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/controls/color_dialog.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Rect;

// The modal runner files a dialog under its template id as text, so this key must equal the one
// COVColorDialog asks for; otherwise the answer set up in RunDialog would not be matched to it.
constexpr const char* kTemplate = "11486";

// Null when the dialog has no control of that id or the control is not a swatch. Marked checks for
// this, while the other callers dereference the result and so must pass ids of existing swatches.
COVColorSwatch* SwatchOf(const COVColorDialog& dlg, unsigned id) {
    return dynamic_cast<COVColorSwatch*>(dlg.getDlgItem(id));
}

// The ids of the marked swatches.
std::vector<unsigned> Marked(const COVColorDialog& dlg) {
    std::vector<unsigned> out;
    // The range runs over the grid first and ends after the sixteen basic swatches, so a colour
    // present in both comes out as the grid's id, then the basic one's. The expected vectors below
    // rely on that order.
    for (unsigned id = COVColorDialog::kFirstSwatch; id < COVColorDialog::kFirstBasicSwatch + 16; ++id)
        if (COVColorSwatch* s = SwatchOf(dlg, id); s && s->IsSelected()) out.push_back(id);
    return out;
}

std::string Values(const COVColorDialog& dlg) { return dlg.getDlgItem(COVColorDialog::kValuesEdit)->text(); }

// The grid's swatch of a colour, 0 for none.
unsigned GridIdOf(const COVColorDialog& dlg, COLORREF color) {
    // 216 is 6 x 6 x 6, the six levels of red, green and blue. The lookup goes by colour and not
    // by position, so it still finds the swatch after the grid has been rearranged.
    for (unsigned n = 0; n < 216; ++n)
        if (SwatchOf(dlg, COVColorDialog::kFirstSwatch + n)->GetColor() == color) return COVColorDialog::kFirstSwatch + n;
    return 0;
}

// Runs the dialog; drive acts while it is open; OK ends it unless drive did.
void RunDialog(ovui::test::Env& env, COVColorDialog& dlg, const std::function<void(COVColorDialog&)>& drive) {
    // The answer is set up before doModal because the runner calls it from inside that call. For
    // the same reason it may capture dlg and drive by reference: both outlive the doModal below.
    env.modal.answer(ovui::ModalKind::Dialog, kTemplate, [&](ovui::ModalRequest& r) -> intptr_t {
        EXPECT_EQ(r.window, &dlg);
        drive(dlg);
        return ovui::IDOK;
    });
    // By the time this returns the dialog has ended, so callers read GetColor and WasChanged
    // afterwards as a real caller of the dialog would.
    EXPECT_EQ(dlg.doModal(), ovui::IDOK);
}

class ColorDialog : public DialogsTest {
protected:
    // The arrangement is a static of the dialog class and outlives each dialog. Without this reset
    // a test would start in whatever order the previous one left, and fixed positions such as
    // entry 40 would hold other colours.
    void SetUp() override { COVColorDialog::s_nArrangement = COVColorDialog::GenerationOrder; }
    // A click at the middle of a swatch or button, on a radio button's mark.
    void Click(COVColorDialog& dlg, unsigned id) {
        env.advance(1000);  // each a click of its own
        ovui::Window* w = dlg.getDlgItem(id);
        const Rect r = w->clientRect();
        const bool radio = id >= COVColorDialog::kFirstArrangement && id <= COVColorDialog::kLastArrangement;
        // Only x differs for a radio button: 6 pixels from the left is on its mark however wide
        // the label is, while other controls are hit in the centre.
        env.click(*w, {radio ? 6 : r.width() / 2, r.height() / 2});
    }
};

TEST_F(ColorDialog, OpenedOnAColourItMarksItsSwatchesAndShowsItsValues) {
    struct Case {
        const char* what;
        COLORREF color;
        int gridMarks;
        std::string values;
    };
    // A COLORREF keeps red in the low byte and blue in the high one, so 0x0099FF reads 255, 153,
    // 0. Cube levels are multiples of 0x33; 0x123456 has red 0x56, which is none of them, so no
    // grid swatch can match it.
    const Case cases[] = {
        {"a cube colour", 0x0099FF, 1, "255, 153, 0"},
        {"outside the cube", 0x123456, 0, "86, 52, 18"},
        {"no colour", kOVNoColor, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVColorDialog dlg(0, c.color, nullptr, nullptr);
        RunDialog(env, dlg, [&](COVColorDialog& d) {
            const std::vector<unsigned> marked = Marked(d);
            // Marked looks through the basic row as well, but none of these colours is in it, so
            // the count is that of the grid alone.
            EXPECT_EQ(int(marked.size()), c.gridMarks);
            for (unsigned id : marked) EXPECT_EQ(SwatchOf(d, id)->GetColor(), c.color);
            EXPECT_EQ(Values(d), c.values);
            EXPECT_EQ(SwatchOf(d, COVColorDialog::kPreview)->GetColor(), c.color);
            EXPECT_EQ(d.text(), "Color");  // no title id: the template's
        });
        EXPECT_EQ(dlg.GetColor(), c.color);
        // Ending with OK is not itself a change: with no swatch clicked the flag stays 0 and the
        // opening colour comes back as it was, including kOVNoColor.
        EXPECT_EQ(dlg.WasChanged(), 0);
    }
    // From no colour, a click on a swatch changes it.
    COVColorDialog dlg(0, kOVNoColor, nullptr, nullptr);
    RunDialog(env, dlg, [&](COVColorDialog& d) {
        Click(d, COVColorDialog::kFirstSwatch + 40);
        EXPECT_EQ(Marked(d), std::vector<unsigned>{COVColorDialog::kFirstSwatch + 40});
        EXPECT_EQ(Values(d), "204, 255, 51");  // entry 40 = 1 x 36 + 0 x 6 + 4: levels 0xCC, 0xFF, 0x33
    });
    // The same colour as the text 204, 255, 51, with blue 0x33 now in the high byte and red 0xCC
    // in the low one.
    EXPECT_EQ(dlg.GetColor(), 0x33FFCCu);
    EXPECT_EQ(dlg.WasChanged(), 1);
}

TEST_F(ColorDialog, BasicColoursThatAreCubeColoursAreMarkedInTheGridToo) {
    const COLORREF basic[16] = {0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
                                0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
    // The basic colours made only of 0x00 and 0xFF. The others contain 0x80 or 0xC0, which are not
    // multiples of 0x33, so they have no twin in the grid.
    const std::set<COLORREF> inCube = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000000, 0xFFFFFF};
    COVColorDialog dlg(0, kOVNoColor, nullptr, nullptr);
    RunDialog(env, dlg, [&](COVColorDialog& d) {
        for (unsigned n = 0; n < 16; ++n) {
            SCOPED_TRACE(n);
            const unsigned id = COVColorDialog::kFirstBasicSwatch + n;
            EXPECT_EQ(SwatchOf(d, id)->GetColor(), basic[n]);
            Click(d, id);
            std::vector<unsigned> want;
            // The grid's id is pushed before the basic one to match the order in which Marked
            // collects them. Comparing the whole vector also shows that the mark of the previous
            // click has gone.
            if (inCube.count(basic[n])) want.push_back(GridIdOf(d, basic[n]));
            want.push_back(id);
            EXPECT_EQ(Marked(d), want);
            EXPECT_EQ(SwatchOf(d, COVColorDialog::kPreview)->GetColor(), basic[n]);
        }
    });
    EXPECT_EQ(dlg.GetColor(), 0xFFFFFFu);
}

TEST_F(ColorDialog, SwatchesSitInTheirFramesAndAnUnknownSwatchBeeps) {
    COVColorDialog dlg(0, 0x0099FF, nullptr, nullptr);
    RunDialog(env, dlg, [&](COVColorDialog& d) {
        // Frames of 372 x 234 and 372 x 42: swatches of 20 x 18, one pixel apart, centred.
        struct Place {
            unsigned id;
            Rect rect;
        };
        // The grid has 18 columns with a pitch of 20 x 18, each window being one pixel smaller
        // each way. 17715 is column 17 of row 11: 14 + 17 x 20 = 354 and 19 + 11 x 18 = 217. The
        // basic row is 320 wide against the grid's 360, so centring moves it 20 to the right, from
        // 14 to 34.
        for (const Place p : {Place{17500, {14, 19, 33, 36}}, Place{17517, {354, 19, 373, 36}},
                              Place{17518, {14, 37, 33, 54}}, Place{17715, {354, 217, 373, 234}},
                              Place{17716, {34, 260, 53, 277}}, Place{17731, {334, 260, 353, 277}}}) {
            EXPECT_EQ(d.screenToClient(d.getDlgItem(p.id)->windowRect()), p.rect) << p.id;
        }
        EXPECT_EQ(d.getDlgItem(17732), nullptr);
        // The commands are sent directly because no control exists to click for 17740. The single
        // beep expected below belongs to it; 17731, the last basic swatch, is accepted silently
        // and makes white current.
        d.sendMessage(ovui::WM_COMMAND, 17740, 0);
        d.sendMessage(ovui::WM_COMMAND, 17731, 0);
        EXPECT_EQ(env.prompt.beeps, std::vector<uint32_t>{ovui::MB_ICONWARNING});
        EXPECT_EQ(d.GetColor(), 0xFFFFFFu);
    });
}

TEST_F(ColorDialog, ArrangementsOrderTheGridAndTheProcessRemembersTheLast) {
    // Positions the formulas give. By hue: the colours whose green exceeds their blue first (0
    // to 89), then those with less green (90 to 179), then equal green and blue by intensity.
    // By brightness: the sum descending, then blue, then green ascending.
    struct Case {
        unsigned radio;
        int position;
        COLORREF color;
    };
    // By hue, 15 pairs of levels have green above blue, and with 6 reds they give 90 colours; the
    // reverse gives 90 more and equal levels the last 36, from 180 on. By brightness, positions 1
    // to 3 all sum to 714 and are told apart by blue, then green: 0xCCFFFF has the lowest blue,
    // and 0xFFCCFF has less green than 0xFFFFCC.
    const Case cases[] = {
        {11788, 0, 0xFFFFFF}, {11788, 1, 0xCCFFFF}, {11788, 6, 0xFFCCFF}, {11788, 36, 0xFFFFCC}, {11788, 215, 0},
        {11789, 0, 0x0033FF}, {11789, 89, 0xCCFF00}, {11789, 90, 0xFFCC00}, {11789, 179, 0x3300FF},
        {11789, 180, 0x000000}, {11789, 181, 0x000033}, {11789, 214, 0xFFFFCC}, {11789, 215, 0xFFFFFF},
        {11790, 0, 0xFFFFFF}, {11790, 1, 0xCCFFFF}, {11790, 2, 0xFFCCFF}, {11790, 3, 0xFFFFCC}, {11790, 4, 0x99FFFF},
        {11790, 5, 0xCCCCFF}, {11790, 6, 0xCCFFCC}, {11790, 7, 0xFF99FF}, {11790, 8, 0xFFCCCC}, {11790, 9, 0xFFFF99},
        {11790, 215, 0x000000},
    };
    COVColorDialog dlg(0, 0x0099FF, nullptr, nullptr);
    RunDialog(env, dlg, [&](COVColorDialog& d) {
        // 11790 comes twice, after different arrangements, so its order must not depend on the one
        // before. It is also the last, which is what the second dialog below must start with.
        for (unsigned radio : {11789u, 11790u, 11788u, 11790u}) {
            SCOPED_TRACE(radio);
            Click(d, radio);
            EXPECT_EQ(d.getCheckedRadioButton(11788, 11790), radio);
            for (const Case& c : cases)
                if (c.radio == radio) {
                    EXPECT_EQ(SwatchOf(d, 17500 + unsigned(c.position))->GetColor(), c.color) << c.position;
                }
            // Every colour once, the current one marked where it went.
            std::set<COLORREF> colors;
            for (unsigned n = 0; n < 216; ++n) colors.insert(SwatchOf(d, 17500 + n)->GetColor());
            // A set drops duplicates, so 216 entries mean that the rearranged grid neither repeats
            // nor loses a colour.
            EXPECT_EQ(colors.size(), 216u);
            EXPECT_EQ(Marked(d), std::vector<unsigned>{GridIdOf(d, 0x0099FF)});
            EXPECT_EQ(SwatchOf(d, 17716)->GetColor(), 0x000080u);  // the basic row stays
        }
    });
    // Rearranging moves the mark with its colour but is no choice of a colour, so the flag stays
    // 0.
    EXPECT_EQ(dlg.WasChanged(), 0);
    // A new dialog starts in the last arrangement.
    COVColorDialog next(0, 0xFFFFCC, nullptr, nullptr);
    RunDialog(env, next, [&](COVColorDialog& d) {
        EXPECT_EQ(d.getCheckedRadioButton(11788, 11790), 11790u);
        // 0xFFFFCC is at position 3 by brightness but at 36 in generation order, so finding it at
        // 17503 shows that the remembered order was applied to the swatches and not only to the
        // radio buttons.
        EXPECT_EQ(SwatchOf(d, 17503)->GetColor(), 0xFFFFCCu);
        EXPECT_EQ(Marked(d), std::vector<unsigned>{17503});
    });
}

TEST_F(ColorDialog, TheTitleIsTheLocalStringOfItsIdWhenThereIsOne) {
    ovui::test::MemoryResources res;
    res.addString(41301, "Row Selection Color");
    struct Case {
        unsigned id;
        const char* title;
    };
    // The second case passes an id that has no string and the third passes no id; both must leave
    // the template's caption in place.
    for (const Case c : {Case{41301, "Row Selection Color"}, Case{41302, "Color"}, Case{0, "Color"}}) {
        COVColorDialog dlg(c.id, 0, nullptr, nullptr);
        RunDialog(env, dlg, [&](COVColorDialog& d) { EXPECT_EQ(d.text(), c.title) << c.id; });
    }
}

TEST_F(ColorDialog, WithoutAFrameManagerTheCustomButtonAsksForNoChooser) {
    COVColorDialog dlg(0, 0x0099FF, nullptr, nullptr);
    RunDialog(env, dlg, [&](COVColorDialog& d) { Click(d, COVColorDialog::kCustomButton); });
    // The one request is the colour dialog itself; a chooser opened by the button would have been
    // a second. ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(env.modal.requests.size(), 1u);
    EXPECT_EQ(env.modal.requests[0].key, kTemplate);
    EXPECT_EQ(dlg.GetColor(), 0x0099FFu);
}

// A swatch: the button face, a sunken two-pixel border one pixel inside, the colour within, and
// the black outline of a selected one.
TEST_F(ColorDialog, PictureOfTheSwatches) {
    COVColorDialog dlg(0, 0x0099FF, nullptr, nullptr);
    RunDialog(env, dlg, [&](COVColorDialog& d) {
        // Pending messages are handled first so that the swatches are painted in their final
        // state.
        env.pump();
        const ovui::test::Picture p = ovui::test::Env::render(d);
        SaveAndReadBack(p, "color-dialog");
        auto sys = [](int index) { return ovui::System::sysColor(index); };
        const unsigned selected = GridIdOf(d, 0x0099FF);
        // The picture is of the whole window; the rectangles are the client area's.
        const ovui::Point client = d.clientToScreen(ovui::Point{0, 0});
        const int dx = client.x - d.windowRect().left, dy = client.y - d.windowRect().top;
        // One marked swatch, one unmarked from the grid and one from the basic row, so the same
        // border is checked for both kinds and for both outlines.
        for (unsigned id : {selected, 17500u, 17716u}) {
            SCOPED_TRACE(id);
            const Rect r = d.screenToClient(d.getDlgItem(id)->windowRect()).offset(dx, dy);
            const COLORREF color = SwatchOf(d, id)->GetColor();
            EXPECT_EQ(p.pixel(r.left, r.top), id == selected ? Color::rgb(0, 0, 0) : sys(ovui::COLOR_BTNFACE));
            EXPECT_EQ(p.pixel(r.right - 1, r.bottom - 1), id == selected ? Color::rgb(0, 0, 0) : sys(ovui::COLOR_BTNFACE));
            // Moving inwards from the corner, pixel 0 is the outline or bare face, 1 and 2 are the
            // dark border, and the opposite corner mirrors them in light colours. Right and bottom
            // are exclusive, so right - 2 lies as deep as left + 1.
            EXPECT_EQ(p.pixel(r.left + 1, r.top + 1), sys(ovui::COLOR_BTNSHADOW));
            EXPECT_EQ(p.pixel(r.left + 2, r.top + 2), sys(ovui::COLOR_3DDKSHADOW));
            EXPECT_EQ(p.pixel(r.right - 2, r.bottom - 2), sys(ovui::COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(p.pixel(r.right - 3, r.bottom - 3), sys(ovui::COLOR_3DLIGHT));
            EXPECT_EQ(p.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), Color{color});
        }
        const Rect preview = d.screenToClient(d.getDlgItem(COVColorDialog::kPreview)->windowRect()).offset(dx, dy);
        EXPECT_EQ(p.pixel((preview.left + preview.right) / 2, (preview.top + preview.bottom) / 2), Color{0x0099FF});
    });
}

// The custom colours of the preferences through the common chooser.
class ColorDialogCustom : public UiSession {
protected:
    void SetUp() override {
        // The base runs first because it prepares the session; the arrangement is then reset here
        // too, since dialogs of other tests in the process share it.
        UiSession::SetUp();
        COVColorDialog::s_nArrangement = 0;
    }
};

TEST_F(ColorDialogCustom, TheChoosersColourBecomesCurrentAndItsCustomColoursAreStored) {
    COVPrfVelmor* prefs = mgr->GetPrefs();
    ASSERT_NE(prefs, nullptr);
    COLORREF stored[16];
    // Sixteen different values, from 0x010203 to 0x102030, so a custom colour read from or stored
    // to the wrong slot shows up.
    for (int i = 0; i < 16; ++i) stored[i] = COLORREF(0x010203 * (i + 1));
    prefs->SetCustomColors(stored);
    const Color picked = Color::rgb(51, 102, 153), edited = Color::rgb(250, 5, 6);
    // Cancel has to come first. It must leave the stored colours untouched, so the OK round again
    // finds them as set above; the other way round, slot 5 would already hold the edited colour
    // and the check in the chooser would fail.
    for (int answer : {ovui::IDCANCEL, ovui::IDOK}) {
        SCOPED_TRACE(answer);
        // Two answers are in play: this one for the chooser and the one RunDialog sets for the
        // dialog. The click inside the dialog's answer opens the chooser, so this runs nested
        // within it and must be set up beforehand.
        env.modal.answer(ovui::ModalKind::Dialog, ovui::ColorChooser::kModalKey, [&](ovui::ModalRequest&) -> intptr_t {
            ovui::ColorChooser* c = ovui::ColorChooser::running();
            EXPECT_NE(c, nullptr);
            // ASSERT cannot be used in a lambda that returns a value, so a missing chooser is
            // reported above and then left by cancelling.
            if (!c) return ovui::IDCANCEL;
            EXPECT_EQ(c->color(), Color{0x0099FF});
            for (int i = 0; i < 16; ++i) EXPECT_EQ(c->customColors()[size_t(i)], Color{stored[i]}) << i;
            c->setColor(picked);
            c->setCustomColor(5, edited);
            return answer;
        });
        COVColorDialog dlg(0, 0x0099FF, nullptr, mgr.get());
        RunDialog(env, dlg, [&](COVColorDialog& d) {
            env.advance(1000);
            env.click(*d.getDlgItem(COVColorDialog::kCustomButton), {3, 3});
            EXPECT_EQ(Values(d), answer == ovui::IDOK ? "51, 102, 153" : "255, 153, 0");
        });
        EXPECT_EQ(dlg.GetColor(), answer == ovui::IDOK ? picked.value : 0x0099FFu);
        EXPECT_EQ(dlg.WasChanged(), answer == ovui::IDOK ? 1 : 0);
        COLORREF now[16];
        prefs->GetCustomColors(now);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(now[i], i == 5 && answer == ovui::IDOK ? edited.value : stored[i]) << i;
    }
    std::string text;
    // The preference names count from 1, so slot 5 is stored as CustomColor6. The text is the
    // COLORREF in decimal: 250, 5, 6 is 0x0605FA, written as 394746.
    ASSERT_TRUE(mgr->m_pModel->GetPreference("Appearance", "CustomColor6", text));
    EXPECT_EQ(text, std::to_string(edited.value));
}

}  // namespace
}  // namespace uiframe::test
