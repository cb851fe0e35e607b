/*
 * Checks buttons and static controls against a parent form that answers their colour requests, may
 * draw them and records what they notify. Pictures rendered off the form show whose colours and
 * whose drawing reached the pixels, while the recorded notes and actions show what clicks and keys
 * sent. The records grow through a whole test, so they are cleared just before the step whose
 * effect is compared. Simulated time is moved on between clicks so that each counts as a single
 * one.
 */
#include <gtest/gtest.h>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/button.h"
#include "platform/ui/painter.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tests/canvas.h"

namespace ovui::test {
namespace {

// Each source of drawing has its own colour, so one pixel tells whether the form, a label, the
// owner's drawing or the control's own drawing made it.
const Color kForm = Color::rgb(200, 220, 240), kLabel = Color::rgb(120, 0, 0), kOwner = Color::rgb(0, 120, 0),
            kSelf = Color::rgb(0, 0, 120);

// A form that records notifications, colour requests and owner-draw requests; it answers group
// boxes opaque and other statics transparent, and draws buttons whose text starts with '~'.
class ButtonForm : public Window {
public:
    // The defaulted comparison lets whole lists of notes be compared and searched.
    struct Note {
        uint32_t id, code;
        friend bool operator==(const Note&, const Note&) = default;
    };
    std::vector<Note> notes;
    std::vector<std::pair<std::string, int>> colorAsks;  // class name, type
    std::vector<std::string> draws;                       // "parent"/"fallback" per request
    // Draw reasons (ODA_ values) in the order received, noted whether or not the form draws the
    // item itself.
    std::vector<uint32_t> actions;

    bool make(Rect r) {
        CreateParams p;
        p.rect = r;
        p.style = WS_VISIBLE;
        p.background = kForm;
        return create(p);
    }

protected:
    // Returns true to report each notification as handled.
    bool onCommand(uint32_t id, uint32_t code, Window*) override {
        notes.push_back({id, code});
        return true;
    }
    ColorSpec onCtlColor(Window* child, int type) override {
        colorAsks.push_back({child->className(), type});
        // Other types are recorded too, then answered with the base class's defaults.
        if (type != CTLCOLOR_STATIC) return Window::onCtlColor(child, type);
        ColorSpec s;
        s.text = kLabel;
        s.bk = kForm;
        // The low four bits of a button's style hold its kind. The class name is checked as well,
        // because the same bits mean something else in a static's style.
        if ((child->style() & 0xF) == BS_GROUPBOX && child->className() == "Button") {
            s.bkMode = OPAQUE;
            s.brush = Brush::solid(kForm);
        } else {
            s.bkMode = TRANSPARENT;
            s.brush = Brush::hollow();
        }
        return s;
    }
    void onDrawItem(uint32_t id, DrawItem& item) override {
        actions.push_back(item.action);
        if (item.item->text().starts_with("~")) {
            draws.push_back("parent");
            item.painter.fillRect(item.rc, kOwner);
            return;
        }
        draws.push_back("fallback");
        // The base class hands the drawing back to the control, which is how SelfDrawn::drawItem
        // comes to run.
        Window::onDrawItem(id, item);
    }
};

// Counts the times its own drawing is used, so a test can tell that the parent's drawing replaced
// it entirely.
class SelfDrawn : public Button {
public:
    int own = 0;
    void drawItem(DrawItem& item) override {
        ++own;
        item.painter.fillRect(item.rc, kSelf);
    }
};

TEST(ControlColors, GroupBoxFillsOpaqueLabelDrawsTransparentOverItsParent) {
    Env env;
    ButtonForm form;
    ASSERT_TRUE(form.make({0, 0, 200, 100}));
    Button group;
    Static label;
    ASSERT_TRUE(group.create("Group", WS_VISIBLE | BS_GROUPBOX, {10, 10, 100, 90}, &form, 100));
    ASSERT_TRUE(label.create("&Name", WS_VISIBLE, {110, 10, 190, 40}, &form, 101));
    Picture p = Env::render(form);
    std::string error;
    EXPECT_TRUE(p.savePng(ov::test::PicturesDir() + "/controls-colours.png", error)) << error;
    // Searched rather than compared as a list, so extra repaints or another order of requests do
    // not matter.
    EXPECT_NE(std::find(form.colorAsks.begin(), form.colorAsks.end(), std::pair<std::string, int>{"Button", CTLCOLOR_STATIC}),
              form.colorAsks.end());
    EXPECT_NE(std::find(form.colorAsks.begin(), form.colorAsks.end(), std::pair<std::string, int>{"Static", CTLCOLOR_STATIC}),
              form.colorAsks.end());
    // The group box's inside is the answered brush, its text is the label colour.
    EXPECT_EQ(hex(p.pixel(50, 60)), hex(kForm));
    const Rect groupInk = inkBox(p, {18, 10, 100, 25}, kForm);
    EXPECT_FALSE(groupInk.isEmpty());
    // The label's pixels are the form's background where there is no text, the label colour on
    // its text (an underlined N: the prefix).
    EXPECT_EQ(hex(p.pixel(185, 35)), hex(kForm));
    // The box spans all pixels of the label that differ from the form colour. With no such pixel
    // its left would exceed its right, so emptiness is ruled out before the scan.
    const Rect ink = inkBox(p, {110, 10, 190, 40}, kForm);
    ASSERT_FALSE(ink.isEmpty());
    // One pixel of exactly the label colour is enough, since the edges of letters can be blends of
    // text and background.
    bool labelColour = false;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) labelColour |= p.pixel(x, y) == kLabel;
    EXPECT_TRUE(labelColour);
}

TEST(OwnerDraw, ParentDrawsFirstAndTheControlOnlyWhenItFallsBack) {
    Env env;
    ButtonForm form;
    ASSERT_TRUE(form.make({0, 0, 200, 100}));
    SelfDrawn mine, theirs;
    ASSERT_TRUE(mine.create("~Title", WS_VISIBLE | BS_OWNERDRAW, {10, 10, 60, 40}, &form, 200));
    ASSERT_TRUE(theirs.create("Plain", WS_VISIBLE | BS_OWNERDRAW, {70, 10, 120, 40}, &form, 201));
    Picture p = Env::render(form);
    EXPECT_EQ(hex(p.pixel(30, 20)), hex(kOwner));
    EXPECT_EQ(hex(p.pixel(90, 20)), hex(kSelf));
    // The form drew "~Title" itself, so the control's drawing must not have run even once; "Plain"
    // went through the fallback.
    EXPECT_EQ(mine.own, 0);
    EXPECT_GE(theirs.own, 1);

    // Press and release: SELECT each time, BN_CLICKED once; a double click notifies too.
    form.actions.clear();
    // The point is in the button's own coordinates, and the button's id 200 is what the form gets
    // back.
    env.click(mine, {5, 5});
    EXPECT_EQ(form.notes, (std::vector<ButtonForm::Note>{{200, BN_CLICKED}}));
    EXPECT_NE(std::find(form.actions.begin(), form.actions.end(), ODA_SELECT), form.actions.end());
    EXPECT_NE(std::find(form.actions.begin(), form.actions.end(), ODA_FOCUS), form.actions.end());
    form.notes.clear();
    // Moves the clock past the double-click time, so the earlier click is not counted into the
    // double click that follows.
    env.advance(1000);
    env.dblClick(mine, {5, 5});
    EXPECT_NE(std::find(form.notes.begin(), form.notes.end(), ButtonForm::Note{200, BN_DOUBLECLICKED}), form.notes.end());
}

TEST(Button, CheckStatesClicksAndRadioGroups) {
    Env env;
    ButtonForm form;
    ASSERT_TRUE(form.make({0, 0, 300, 200}));
    // An automatic three-state box cycles 0, 1, 2; a plain three-state box keeps its state.
    struct Case {
        uint32_t kind;
        std::vector<int> after;  // the state after each click, from 0
    };
    // Three clicks each, starting from 0. The plain BS_3STATE box stays at 0 because changing the
    // state is left to its parent, which here does nothing.
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {1, 0, 1}},
        {BS_AUTO3STATE, {1, 2, 0}},
        {BS_3STATE, {0, 0, 0}},
    };
    uint32_t cid = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new button for each kind, destroyed at the end of the turn, so the state starts at 0
        // and no earlier box lies over the same place.
        Button b;
        ASSERT_TRUE(b.create("Box", WS_VISIBLE | c.kind, {10, 10, 100, 30}, &form, ++cid));
        form.notes.clear();
        for (int expected : c.after) {
            env.advance(1000);
            env.click(b, {5, 5});
            EXPECT_EQ(b.getCheck(), expected);
        }
        // One note per click, also for the BS_3STATE box, whose state did not change.
        EXPECT_EQ(form.notes.size(), c.after.size());
        // Setting the check sends nothing; the indeterminate state shows.
        form.notes.clear();
        b.setCheck(BST_INDETERMINATE);
        EXPECT_TRUE(form.notes.empty());
        // A two-state box cannot show the third state, so asking for it leaves the box checked.
        EXPECT_EQ(b.getCheck(), c.kind == BS_AUTOCHECKBOX ? BST_CHECKED : BST_INDETERMINATE);
    }

    // Two groups of automatic radio buttons: WS_GROUP starts each, in z-order.
    Button r[4];
    // Buttons 0 and 1 form the first group, 2 and 3 the second: a group runs from one WS_GROUP
    // button to the next. Creation order matters, since it sets the z-order.
    const uint32_t styles[] = {WS_GROUP, 0, WS_GROUP, 0};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(r[i].create("Radio", WS_VISIBLE | BS_AUTORADIOBUTTON | styles[i], {10, 40 + 30 * i, 100, 60 + 30 * i},
                                &form, 400 + i));
    env.advance(1000);
    env.click(r[0], {5, 5});
    env.advance(1000);
    env.click(r[2], {5, 5});
    EXPECT_EQ(r[0].getCheck(), 1);
    EXPECT_EQ(r[2].getCheck(), 1);
    env.advance(1000);
    env.click(r[1], {5, 5});
    // Choosing button 1 clears button 0 in its own group, while button 2 in the other group stays
    // checked.
    EXPECT_EQ(r[0].getCheck(), 0);
    EXPECT_EQ(r[1].getCheck(), 1);
    EXPECT_EQ(r[2].getCheck(), 1);
    // Space clicks the focused push button.
    Button push;
    ASSERT_TRUE(push.create("&OK", WS_VISIBLE | BS_PUSHBUTTON, {150, 10, 230, 35}, &form, 1));
    push.setFocus();
    // Cleared after the focus is set, so the list holds just what the key causes.
    form.notes.clear();
    env.key(VK_SPACE);
    EXPECT_EQ(form.notes, (std::vector<ButtonForm::Note>{{1, BN_CLICKED}}));
}

}  // namespace
}  // namespace ovui::test
