// The alphabet tab bar: tabs from the local strings (whole UTF-8 characters), the layout, clicks
// driven by the mouse, and the pixels of its two looks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/alpha_tab_bar.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// Builds real tab bars on a form and compares tab data, rectangles, sent commands and rendered
// pixels with expected values. The fixture's Make registers the strings under new ids, creates a
// bar from them and keeps it alive until the test ends. Tests then read the tabs through Probe,
// drive the mouse through env, and look at the result in the message log or in a picture of the
// form. Right-to-left is a flag on the shared frame manager, so it has to be set before a bar is
// made. The last test uses a full session instead, since its colours come from preferences.
constexpr uint32_t kStyle = ovui::WS_CHILD | ovui::WS_VISIBLE;
constexpr unsigned kBarId = 700;
constexpr Color kBlack = Color::rgb(0, 0, 0);

// The using-declarations make HitTest and Tabs callable from the tests and inherit the
// constructors, so a Probe is created and behaves exactly like the bar itself.
class Probe : public COVAlphaTabBar {
public:
    using COVAlphaTabBar::COVAlphaTabBar;
    using COVAlphaTabBar::HitTest;
    using COVAlphaTabBar::Tabs;
    // Copies the rectangles in tab order. The copy does not follow a later resize or font change,
    // so take it again after one.
    std::vector<Rect> Rects() const {
        std::vector<Rect> out;
        for (const auto& t : Tabs()) out.push_back(t->rect);
        return out;
    }
};

Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// "prefix", "range", "set", "all", or what is wrong.
std::string KindOf(const COVAlphaTabBar& bar, unsigned id) {
    // Adds up the four answers so that an id matching two kinds, or none, shows up as a failure.
    // An id without a tab gives "kinds: 0", which the lookup test relies on.
    const int kinds = bar.IsPrefixTab(id) + bar.IsRangeTab(id) + bar.IsSetTab(id) + bar.IsAllTab(id);
    if (kinds != 1) return "kinds: " + std::to_string(kinds);
    return bar.IsPrefixTab(id) ? "prefix" : bar.IsRangeTab(id) ? "range" : bar.IsSetTab(id) ? "set" : "all";
}

// Every text gets an id of its own: the local strings are cached by id for the whole program.
uint16_t FreshTextId() {
    // The counter is static and is not reset between tests, because a reused id would bring back
    // the text cached for an earlier one. From 41000 a uint16_t leaves 24536 ids before it wraps
    // to 0, the value Make uses for "no labels".
    static uint16_t next = 41000;
    return next++;
}

class AlphaTabBar : public DialogsTest {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the form without
    // checking it.
    void SetUp() override { ASSERT_TRUE(form.make({0, 0, 480, 320})); }

    // A bar of the form over the letters and the labels (null: none asked for).
    Probe* Make(const std::string& letters, const char* labels, uint32_t style = kStyle, Rect rect = {8, 8, 472, 32}) {
        const uint16_t lettersId = FreshTextId();
        res.addString(lettersId, letters);
        // Id 0 stands for no labels asked for. An empty but non-null string still gets an id of
        // its own, which is a different case: the bar is then asked for labels that turn out
        // empty.
        uint16_t labelsId = 0;
        if (labels) {
            labelsId = FreshTextId();
            res.addString(labelsId, labels);
        }
        // In the expected tables, numbered tabs count up from 11000 and the "*" tab has 11350.
        auto bar = std::make_unique<Probe>(&mgr, nullptr, 11000, 11099, 11350);
        // The control id grows with the number of bars kept, 700, 701 and so on, so bars sharing
        // the form can be told apart. If creation fails, the bar is destroyed here, nothing is
        // added and the caller gets null.
        if (!bar->CreateTabs(lettersId, labelsId, style, rect, &form, kBarId + unsigned(bars.size()))) return nullptr;
        bars.push_back(std::move(bar));
        return bars.back().get();
    }
    ovui::test::Picture Picture() {
        // Handles the waiting messages first, so that the picture shows the state after the last
        // input or change.
        env.pump();
        return ovui::test::Env::render(form);
    }
    // The commands the form was sent by the bars.
    std::vector<uintptr_t> Commands() {
        std::vector<uintptr_t> out;
        for (const auto& e : env.log().entries()) {
            // The log holds messages for other windows and of other kinds too; what counts is
            // WM_COMMAND sent to the form. Entries stay until the log is cleared, so clear it
            // before the action under test.
            if (e.kind != ovui::test::Log::Entry::Sent || e.message != ovui::WM_COMMAND || e.hwnd != form.id()) continue;
            out.push_back(e.wParam);
            // A non-fatal check, as gtest's fatal ones cannot be used in a function that returns a
            // value.
            EXPECT_EQ(e.lParam, 0);
        }
        return out;
    }

    ovui::test::MemoryResources res;
    COVFrameMgr mgr;
    Form form;
    // Declared last and therefore destroyed first: the bars go before the form they sit on and the
    // frame manager they were given.
    std::vector<std::unique_ptr<Probe>> bars;
};

TEST_F(AlphaTabBar, TabsComeFromTheLettersAndTheLabels) {
    struct Tab {
        unsigned id;
        const char* kind;
        const char* letters;
        const char* label;
    };
    struct Case {
        const char* letters;
        const char* labels;
        std::vector<Tab> tabs;
    };
    // Without a bar sign each character makes a tab; with them each non-empty part does, trimmed
    // of blanks. "*" uses up no number: in "AB*C" the C gets 11002, right after B's 11001. A
    // hyphen alone makes no range: "A-" has two characters and "B-CD" four, so both are sets.
    const Case cases[] = {
        {"ABD*", nullptr, {{11000, "prefix", "A", "A"}, {11001, "prefix", "B", "B"}, {11002, "prefix", "D", "D"},
                           {11350, "all", "*", "*"}}},
        {"|A-E| K |XYZ|*", nullptr, {{11000, "range", "A-E", "A-E"}, {11001, "prefix", "K", "K"},
                                     {11002, "set", "XYZ", "XYZ"}, {11350, "all", "*", "*"}}},
        // Labels by part as far as they go, then "?" and "*".
        {"ABC*", "1|2", {{11000, "prefix", "A", "1"}, {11001, "prefix", "B", "2"}, {11002, "prefix", "C", "?"},
                         {11350, "all", "*", "*"}}},
        // Labels by character, leading white space skipped.
        {"AB*C", "  xy", {{11000, "prefix", "A", "x"}, {11001, "prefix", "B", "y"}, {11350, "all", "*", "*"},
                          {11002, "prefix", "C", "?"}}},
        // Whole characters: two-byte letters are one tab each, and their label one character.
        {"ÄBÖ*", "äbö", {{11000, "prefix", "Ä", "ä"}, {11001, "prefix", "B", "b"}, {11002, "prefix", "Ö", "ö"},
                         {11350, "all", "*", "*"}}},
        // A part of one two-byte character is a prefix, of three characters with a hyphen a range.
        {" | É |Å-Ö|ÆØ|| *", "|Ée | Å–Ö ", {{11000, "prefix", "É", "Ée"}, {11001, "range", "Å-Ö", "Å–Ö"},
                                             {11002, "set", "ÆØ", "?"}, {11350, "all", "*", "*"}}},
        {"|A-|B-CD|", nullptr, {{11000, "set", "A-", "A-"}, {11001, "set", "B-CD", "B-CD"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        Probe* bar = Make(c.letters, c.labels);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->Tabs().size(), c.tabs.size());
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            const Tab& want = c.tabs[i];
            SCOPED_TRACE(want.letters);
            EXPECT_EQ(bar->Tabs()[i]->id, want.id);
            EXPECT_EQ(KindOf(*bar, want.id), want.kind);
            ASSERT_NE(bar->GetTabText(want.id), nullptr);
            // GetTabText gives the letters the tab stands for, not what is painted on it: with
            // "ABC*" and "1|2", tab 11000 has the text "A" and the label "1".
            EXPECT_STREQ(bar->GetTabText(want.id), want.letters);
            EXPECT_EQ(bar->Tabs()[i]->label, want.label);
        }
        // Finds the "*" tab in the last two rows of the expected table, last in "ABD*" and second
        // to last in "AB*C". A new case must keep it there, and needs two rows at least if its
        // last one is not "*".
        EXPECT_EQ(bar->GetAllTabId(), c.tabs.back().id == 11350 || c.tabs[c.tabs.size() - 2].id == 11350 ? 11350u : 0u);
        EXPECT_EQ(bar->text(), "(alpha tab)");
        EXPECT_EQ(bar->style() & ovui::BS_TYPEMASK, ovui::BS_OWNERDRAW);
    }
}

TEST_F(AlphaTabBar, AStringAskedForThatIsEmptyMakesNoWindowAndLookupsFindNothing) {
    for (const auto& [letters, labels] : std::vector<std::pair<std::string, const char*>>{{"ABC", ""}, {"", nullptr}, {"", "1|2"}}) {
        SCOPED_TRACE(letters);
        // Built by hand because Make would destroy the bar on failure, and its id is still to be
        // checked.
        auto bar = std::make_unique<Probe>(&mgr, nullptr, 11000, 11099, 11350);
        const uint16_t lettersId = FreshTextId(), labelsId = labels ? FreshTextId() : 0;
        res.addString(lettersId, letters);
        if (labels) res.addString(labelsId, labels);
        EXPECT_EQ(bar->CreateTabs(lettersId, labelsId, kStyle, {0, 0, 200, 20}, &form, kBarId), 0);
        EXPECT_EQ(bar->id(), 0u);
        EXPECT_EQ(form.childFromControlId(kBarId), nullptr);
    }
    // Case-sensitive lookups of whole texts.
    Probe* bar = Make(" | |", nullptr);
    // Unlike the empty strings above, " | |" has content, so the window is created even though no
    // part yields a tab.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Tabs().size(), 0u);  // a bar with no parts has no tabs
    bar = Make("AaÄ*", nullptr);
    ASSERT_NE(bar, nullptr);
    struct Find {
        const char* text;
        unsigned id;
    };
    // A lookup has to match one tab's whole text: "Aa" finds nothing although "A" and "a" are both
    // tabs. Null and empty text give 0 as well.
    for (const Find f : {Find{"A", 11000}, Find{"a", 11001}, Find{"Ä", 11002}, Find{"*", 11350}, Find{"ä", 0},
                         Find{"Aa", 0}, Find{"", 0}, Find{nullptr, 0}}) {
        EXPECT_EQ(bar->FindTabId(f.text), f.id) << (f.text ? f.text : "null");
    }
    // The first unused number: A, a and Ä take 11000 to 11002, and "*" has its own id.
    EXPECT_EQ(bar->GetTabText(11003), nullptr);
    EXPECT_EQ(KindOf(*bar, 11003), "kinds: 0");
    EXPECT_EQ(Make("AB", nullptr)->GetAllTabId(), 0u);
}

TEST_F(AlphaTabBar, ThePacksAlphabetHasEveryLetterAndAnAllTab) {
    auto bar = std::make_unique<Probe>(&mgr, nullptr, 11000, 11099, 11350);
    // The test registers no text for these two ids, so letters and labels have to come from
    // resources that are already there. 27 tabs are the 26 letters and "*", whose label is "All"
    // here.
    ASSERT_EQ(bar->CreateTabs(20514, 20516, kStyle, {0, 0, 470, 24}, &form, kBarId), 1);
    ASSERT_EQ(bar->Tabs().size(), 27u);
    for (unsigned i = 0; i < 26; ++i) {
        const std::string letter(1, char('A' + i));
        EXPECT_EQ(bar->FindTabId(letter.c_str()), 11000 + i);
        EXPECT_EQ(bar->Tabs()[i]->label, letter);
    }
    EXPECT_EQ(bar->Tabs()[26]->label, "All");
    EXPECT_EQ(bar->GetAllTabId(), 11350u);
}

TEST_F(AlphaTabBar, LayoutInRowsNarrowRightToLeftAndStacked) {
    struct Case {
        const char* what;
        uint32_t style;
        Rect rect;
        int rtl;
    };
    const Case cases[] = {
        {"natural widths", kStyle, {0, 0, 460, 24}, 0},
        {"narrow", kStyle, {0, 0, 100, 24}, 0},
        {"right to left", kStyle, {0, 0, 460, 24}, 1},
        {"narrow right to left", kStyle, {0, 0, 100, 24}, 1},
        {"stacked", kStyle | 1, {0, 0, 40, 300}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Make, so that the bar is laid out in this direction from the start.
        mgr.m_bRightToLeft = c.rtl;
        Probe* bar = Make("AIWM*", nullptr, c.style, c.rect);
        ASSERT_NE(bar, nullptr);
        const auto& tabs = bar->Tabs();
        int w = 0, h = 0;
        // All tabs share one size, so the expected values start from the widest and the highest
        // label.
        for (const auto& t : tabs) {
            EXPECT_GT(t->labelWidth, 0);
            w = std::max(w, t->labelWidth);
            h = std::max(h, t->labelHeight);
        }
        EXPECT_GT(tabs[2]->labelWidth, tabs[1]->labelWidth);  // W is wider than I
        const int count = int(tabs.size()), width = c.rect.width();
        int n = w * 3 / 2;
        // The natural width is one and a half times the widest label. Besides the tabs there is
        // one pixel before each and one after the last, count + 1 in all. With a widest label of
        // 16, five tabs need 5 * 24 + 6 = 126 pixels, too many for a bar of 100, and each gets
        // (100 - 6) / 5 = 18.
        const bool narrow = width < count * n + count + 1;
        if (narrow) n = (width - count - 1) / count;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const Rect r = tabs[size_t(i)]->rect;
            if (c.style & 1) {
                // Stacked tabs fill the width inside a one-pixel border and are 4 pixels higher
                // than the label, with one pixel between them. For a label height of 14 the first
                // runs from 1 to 19 and the second starts at 20.
                EXPECT_EQ(r, (Rect{1, 1 + i * (h + 5), width - 1, 1 + i * (h + 5) + h + 4}));
                continue;
            }
            EXPECT_EQ(r.width(), n);
            EXPECT_EQ(r.top, 1);
            EXPECT_EQ(r.bottom, c.rect.height() - 1);
            // Right to left is the mirror image, counted from the right edge. With width 100 and n
            // = 18 the first tab starts at 81 and the second at 62.
            EXPECT_EQ(r.left, c.rtl ? width - n - 1 - i * (n + 1) : 1 + i * (n + 1));
        }
        if (!(c.style & 1)) {
            // The first tab at the leading edge; a narrow bar holds them all.
            EXPECT_EQ(c.rtl ? tabs.front()->rect.right : tabs.front()->rect.left, c.rtl ? width - 1 : 1);
            // Rounding down leaves spare pixels at the trailing edge: 18-pixel tabs in 100 pixels
            // end at 95, within the limit of 99.
            if (narrow) {
                EXPECT_LE(c.rtl ? width - tabs.back()->rect.left : tabs.back()->rect.right, width - 1);
            }
        }
        // Takes the window off the form before the next case; the object itself stays in bars
        // until the test ends.
        bar->destroy();
    }
}

TEST_F(AlphaTabBar, SizeAndFontLayTheTabsOutAgain) {
    Probe* bar = Make("ABCD", nullptr, kStyle, {0, 0, 400, 24});
    ASSERT_NE(bar, nullptr);
    const int natural = bar->Tabs()[0]->rect.width();
    bar->moveWindow({0, 0, 41, 24});
    // Four tabs and five single pixels in 41 give 36 / 4 = 9 pixels a tab.
    EXPECT_EQ(bar->Tabs()[0]->rect.width(), (41 - 4 - 1) / 4);
    bar->moveWindow({0, 0, 400, 24});
    // Growing back must restore the old width, so the layout has to start from the labels and not
    // from the squeezed tabs.
    EXPECT_EQ(bar->Tabs()[0]->rect.width(), natural);
    const ovui::Font big(ovui::FontSpec::fromPointTenths("DejaVu Sans", 240, ovui::FW_BOLD));
    bar->SetFont(&big);
    // The larger font has room to show: four tabs in 400 pixels can be up to (400 - 5) / 4 = 98
    // wide.
    EXPECT_GT(bar->Tabs()[0]->rect.width(), natural);
    EXPECT_EQ(bar->Tabs()[0]->labelHeight, big.calcRect("A", 0, ovui::DT_SINGLELINE | ovui::DT_NOPREFIX).height());
}

TEST_F(AlphaTabBar, OnlyAReleaseOverThePressedTabClicksIt) {
    Probe* bar = Make("ABC*", nullptr);
    ASSERT_NE(bar, nullptr);
    const std::vector<Rect> r = bar->Rects();
    auto at = [&](int i) { return Centre(r[size_t(i)]); };
    struct Case {
        const char* what;
        std::function<void(Probe&)> act;
        std::vector<uintptr_t> commands;
        unsigned active;
    };
    const std::vector<Case> cases = {
        {"a click", [&](Probe& b) { env.click(b, at(1)); }, {ovui::makeWParam(11001, 0)}, 11001},
        {"the all tab", [&](Probe& b) { env.click(b, at(3)); }, {ovui::makeWParam(11350, 0)}, 11350},
        {"released over another tab",
         [&](Probe& b) {
             // Neither the pressed tab nor the one under the release counts as clicked.
             env.press(b, at(0));
             env.move(b, at(2));
             env.release(b, at(2));
         },
         {}, 0},
        {"out and back in",
         [&](Probe& b) {
             // Leaving the tab does not end the press while the button is down; y = 200 is far
             // below the 24-pixel bar.
             env.press(b, at(0));
             env.move(b, {at(0).x, 200});
             env.move(b, at(0));
             env.release(b, at(0));
         },
         {ovui::makeWParam(11000, 0)}, 11000},
        {"released outside the bar",
         [&](Probe& b) {
             env.press(b, at(0));
             env.release(b, {at(0).x, 200});
         },
         {}, 0},
        {"pressed between the tabs", [&](Probe& b) { env.click(b, {r[0].right, 10}); }, {}, 0},
        {"the capture taken away",
         [&](Probe& b) {
             env.press(b, at(2));
             // The form takes the capture from the bar and gives it up again. The bar must have
             // forgotten its press by then, or the release over the same tab would count as a
             // click.
             form.setCapture();
             ovui::Window::releaseCapture();
             env.release(b, at(2));
         },
         {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the active tab left by the previous case, so that the expected one can only come
        // from this case. The log is emptied last, just before the action.
        bar->SetActiveTab(0);
        env.advance(1000);  // no double click of the last one
        env.log().clear();
        c.act(*bar);
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(bar->GetActiveTab(), c.active);
        // Holds after all the cases, clicks and abandoned presses alike: a bar that kept the
        // capture would go on receiving the form's mouse input.
        EXPECT_NE(ovui::Window::capture(), bar);
    }
    // A double click is two clicks of the tab, and nothing else reaches the parent.
    env.advance(1000);
    env.log().clear();
    env.dblClick(*bar, at(1));
    EXPECT_EQ(Commands(), (std::vector<uintptr_t>{ovui::makeWParam(11001, 0), ovui::makeWParam(11001, 0)}));
    EXPECT_EQ(bar->GetActiveTab(), 11001u);
}

TEST_F(AlphaTabBar, SetActiveTabAndHitTest) {
    Probe* bar = Make("AB*", nullptr);
    ASSERT_NE(bar, nullptr);
    const std::vector<Rect> r = bar->Rects();
    EXPECT_EQ(bar->SetActiveTab(11001), 1);
    // Activating the tab that is already active still reports success.
    EXPECT_EQ(bar->SetActiveTab(11001), 1);
    EXPECT_EQ(bar->GetActiveTab(), 11001u);
    EXPECT_EQ(bar->SetActiveTab(11007), 0);  // unknown: none is active any more
    EXPECT_EQ(bar->GetActiveTab(), 0u);
    EXPECT_EQ(bar->SetActiveTab(11350), 1);
    // 0 means "no tab" and succeeds, while the unknown id above also clears the active tab but
    // returns 0.
    EXPECT_EQ(bar->SetActiveTab(0), 1);
    EXPECT_EQ(bar->GetActiveTab(), 0u);
    // The left and top edges belong to the tab, the right edge does not, so two neighbours never
    // share a pixel.
    EXPECT_EQ(bar->HitTest({r[1].left, r[1].top}), bar->Tabs()[1].get());
    EXPECT_EQ(bar->HitTest({r[1].right, r[1].top}), nullptr);  // the gap
    EXPECT_EQ(bar->HitTest({r[1].left, 0}), nullptr);          // the border
}

// The two looks, left to right and right to left: raised and sunken edges, the flat pattern in
// black on the face, the pressed tab's outline or focus rectangle, the background between tabs.
TEST_F(AlphaTabBar, PicturesOfBothLooksInBothDirections) {
    const Color background = Color::rgb(0, 96, 96), face = Color::rgb(224, 208, 160), focus = Color::rgb(0, 0, 255);
    const ovui::Bitmap mono = ovui::Resources::loadBitmap(uint16_t(11410));
    ASSERT_FALSE(mono.isNull());
    // The pattern repeats from the tab's own corner, not the bar's: with a bitmap 8 pixels wide,
    // the column 10 pixels into a tab shows bitmap column 2. The threshold 384 is about half of 3
    // * 255, so dark bitmap pixels are expected in black and light ones in the face colour.
    auto patternAt = [&](const Rect& tab, int x, int y) {
        const Color m = mono.pixel((x - tab.left) % mono.width(), (y - tab.top) % mono.height());
        return m.red() + m.green() + m.blue() < 384 ? kBlack : face;
    };
    const Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT), dark = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    std::vector<Probe*> made;
    int top = 8;
    // Makes the bars in a fixed order: 3D and flat left to right, then 3D and flat right to left.
    // The checks below work out the look from the index, even for 3D, so the order must stay.
    for (int rtl : {0, 1}) {
        for (int threeD : {1, 0}) {
            mgr.m_bRightToLeft = rtl;
            Probe* bar = Make("ABCDE*", nullptr, kStyle, {8, top, 472, top + 26});
            ASSERT_NE(bar, nullptr);
            bar->SetColors(threeD, background, face, kBlack, focus);
            bar->SetActiveTab(11001);
            made.push_back(bar);
            // Bars of 26 pixels at a step of 34 do not overlap, which the pixel checks need. The
            // tops are 8, 42, 76 and 110, and the stacked bar follows at 144.
            top += 34;
        }
    }
    Probe* stacked = Make("ABC", nullptr, kStyle | 1, {8, top, 48, top + 80});
    ASSERT_NE(stacked, nullptr);
    stacked->SetColors(1, background, face, kBlack, focus);
    stacked->SetActiveTab(11002);

    // One bar at a time holds its fourth tab down.
    for (size_t b = 0; b < made.size(); ++b) {
        SCOPED_TRACE(b);
        Probe* bar = made[b];
        const bool threeD = b % 2 == 0;
        env.press(*bar, Centre(bar->Rects()[3]));
        const ovui::test::Picture p = Picture();
        if (b == 0) SaveAndReadBack(p, "alpha-tab-bar-3d");
        if (b == 3) SaveAndReadBack(p, "alpha-tab-bar-flat-rtl");
        // The picture is in the form's coordinates and the tabs' rectangles are in the bar's; px
        // adds the bar's origin so that the rectangles can be used as they are.
        const Rect origin = form.screenToClient(bar->windowRect());
        auto px = [&](int x, int y) { return p.pixel(origin.left + x, origin.top + y); };
        const std::vector<Rect> r = bar->Rects();
        const Rect up = r[0], active = r[1], held = r[3];
        // Background in the border and between the tabs.
        EXPECT_EQ(px(0, 5), background);
        // Left to right this is the gap after the first tab; right to left the first tab is the
        // rightmost, and the same expression gives the border column.
        EXPECT_EQ(px(r[0].right, 5), background);
        EXPECT_EQ(px(up.left + 5, 0), background);
        if (threeD) {
            EXPECT_EQ(px(up.left, up.top), light);
            EXPECT_EQ(px(up.right - 1, up.bottom - 1), dark);
            EXPECT_EQ(px(up.left + 1, up.top + 1), face);
            // The active tab and the held one are both sunken, with the light and dark edges
            // swapped against the raised tab.
            for (const Rect& down : {active, held}) {
                EXPECT_EQ(px(down.left, down.top), dark);
                EXPECT_EQ(px(down.right - 1, down.bottom - 1), light);
            }
            // The focus rectangle 2 pixels inside the held tab inverts every other pixel.
            const int x = held.left + 2 + (held.left + held.top) % 2, y = held.top + 2;
            // x is chosen so that x + y is even, where the dotted rectangle inverts; the next
            // pixel is odd and keeps the face. With the held tab at (100, 1), x is 103 and y is 3.
            // Inverting the face 224, 208, 160 gives 31, 47, 95.
            EXPECT_EQ(px(x, y), Color::rgb(255 - face.red(), 255 - face.green(), 255 - face.blue()));
            EXPECT_EQ(px(x + 1, y), face);
            // The active tab is sunken but not held, so the same spot shows no focus rectangle.
            EXPECT_EQ(px(active.left + 2, active.top + 2), face);
        } else {
            EXPECT_EQ(px(up.left, up.top), face);
            EXPECT_EQ(px(up.left + 1, up.top + 1), face);
            // The pattern over the active tab's top rows, and the held tab's inside its outline.
            for (int y = active.top; y < active.top + 2; ++y)
                for (int x = active.left; x < active.right; ++x) EXPECT_EQ(px(x, y), patternAt(active, x, y)) << x << "," << y;
            // The row is taken inside the outline, yet the pattern still starts at the tab's
            // corner and not at the inset.
            for (int x = held.left + 1; x < held.right - 1; ++x)
                EXPECT_EQ(px(x, held.top + 1), patternAt(held, x, held.top + 1)) << x;
            EXPECT_EQ(px(held.left, held.top), focus);
            EXPECT_EQ(px(held.right - 1, held.bottom - 1), focus);
            // The active tab has no outline, so the pattern reaches its very corner.
            EXPECT_EQ(px(active.left, active.bottom - 1), patternAt(active, active.left, active.bottom - 1));
        }
        // Released below the bar, so it is no click: the active tab stays as it was and the next
        // bar is pressed with none held.
        env.release(*bar, {0, 200});
    }
    const ovui::test::Picture p = Picture();
    const Rect origin = form.screenToClient(stacked->windowRect());
    const Rect down = stacked->Rects()[2];
    EXPECT_EQ(p.pixel(origin.left + down.left, origin.top + down.top), dark);
    EXPECT_EQ(p.pixel(origin.left + stacked->Rects()[0].left, origin.top + stacked->Rects()[0].top), light);
}

// Colours and look from the preferences and the applet, the font of size index 1 in bold.
class AlphaTabBarColours : public UiSession {};

// Sets the applet's background colour directly, giving the test a frame with a colour it can
// recognise.
class BackgroundFrame : public COVFrame {
public:
    explicit BackgroundFrame(Color background) { m_bkColor = background; }
};

TEST_F(AlphaTabBarColours, ThePreferencesAndTheAppletGiveTheColours) {
    ovui::test::MemoryResources res;
    const uint16_t letters = FreshTextId();
    res.addString(letters, "ABC");
    Form form;
    ASSERT_TRUE(form.make({0, 0, 300, 100}));
    // Above the session's main window.
    form.setWindowPos(ovui::InsertAfter::Topmost, {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE);
    COVPrfVelmor* prefs = mgr->GetPrefs();
    ASSERT_NE(prefs, nullptr);
    // System colours and the 3D look are both switched off, so that the preferences' own colours
    // and the flat look can be told from the defaults.
    prefs->SetSystemColors(0);
    prefs->Set3DControls(0);
    const Color face = Color::rgb(200, 220, 240), text = Color::rgb(160, 0, 0), focus = Color::rgb(0, 160, 0),
                background = Color::rgb(90, 60, 30);
    prefs->SetFrameButtonFaceColor(face.value);
    prefs->SetFrameButtonTextColor(text.value);
    prefs->SetFrameButtonFocusColor(focus.value);
    BackgroundFrame applet(background);
    struct Case {
        const char* what;
        COVFrameMgr* mgr;
        COVFrame* frame;
        bool threeD;
        Color background, face, text;
    };
    const Color btnFace = ovui::System::sysColor(ovui::COLOR_BTNFACE), btnText = ovui::System::sysColor(ovui::COLOR_BTNTEXT);
    // The preferences count when the bar has both a frame manager and an applet's background. If
    // either is missing, it takes the system button colours and the 3D look, although the
    // preferences say flat.
    const Case cases[] = {
        {"preferences and applet", mgr.get(), &applet, false, background, face, text},
        {"no applet", mgr.get(), nullptr, true, btnFace, btnFace, btnText},
        {"no frame manager", nullptr, &applet, true, btnFace, btnFace, btnText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A local copy whose address goes to the bar; declared before the bar, it outlives it.
        // Without an applet the bar gets null and this value is not used.
        const Color frameBackground = c.frame ? c.frame->GetBackgroundColor() : btnFace;
        Probe bar(c.mgr, c.frame ? &frameBackground : nullptr, 11000, 11099, 11350);
        ASSERT_EQ(bar.CreateTabs(letters, 0, kStyle, {10, 10, 290, 40}, &form, kBarId), 1);
        env.press(bar, Centre(bar.Rects()[0]));
        env.pump();
        const ovui::test::Picture p = ovui::test::Env::render(form);
        // The bar sits at (10, 10) on the form, so its tabs are moved by that much to match the
        // picture.
        const Rect up = bar.Rects()[1].offset(10, 10), held = bar.Rects()[0].offset(10, 10);
        EXPECT_EQ(p.pixel(10, 20), c.background);
        EXPECT_EQ(p.pixel(up.left + 1, up.top + 1), c.face);
        EXPECT_EQ(p.pixel(up.left, up.top), c.threeD ? ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT) : c.face);
        EXPECT_EQ(p.pixel(held.left, held.top), c.threeD ? ovui::System::sysColor(ovui::COLOR_BTNSHADOW) : focus);
        // Counts pixels of exactly the text colour, 2 pixels in from the edges so that the frame
        // is not included. One is enough, since smoothed glyph edges may have mixed colours.
        int ink = 0;
        for (int y = up.top + 2; y < up.bottom - 2; ++y)
            for (int x = up.left + 2; x < up.right - 2; ++x) ink += p.pixel(x, y) == c.text;
        EXPECT_GT(ink, 0);
        env.release(bar, {0, 200});
        // Without a frame manager there is no font to compare with. Otherwise the label's width
        // must equal that measured with the bold font, and the weight check makes sure it really
        // is bolder than the plain one.
        if (c.mgr) {
            const ovui::Font* bold = c.mgr->GetFont(1, 1);
            EXPECT_EQ(bar.Tabs()[0]->labelWidth, bold->calcRect("A", 0, ovui::DT_SINGLELINE | ovui::DT_NOPREFIX).width());
            EXPECT_GT(bold->spec().weight, c.mgr->GetFont(1, 0)->spec().weight);
        }
    }
}

}  // namespace
}  // namespace uiframe::test
