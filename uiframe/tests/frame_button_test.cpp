/*
 * Drives owner-drawn push buttons, check boxes, radio buttons and group boxes with simulated input
 * and window messages, then checks their state, the notifications their parent receives and the
 * pixels they draw. A fixture holds the environment, the resources, the frame manager and the
 * parent form, and places buttons that free themselves together with their windows. Notifications
 * pile up in the form's list and in the environment's log, so tests that count them from a certain
 * point clear both or one of them first. Pending messages are pumped before the form is rendered,
 * so that pixels reflect the latest state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/bmp_fixture.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using ovui::Color;
using ovui::Point;
using ovui::Rect;

// The face colour doubles as the background in the pixel checks: what differs from it inside a
// label counts as ink.
constexpr Color kFace = Color::rgb(192, 192, 192), kBlack = Color::rgb(0, 0, 0);
constexpr uint32_t kId = 501;

// The geometry and the parts the tests look at.
class Probe : public COVFrameButton {
public:
    // The flag is optional and belongs to the test, so it has to outlive the button, whose
    // destructor writes to it.
    explicit Probe(COVFrameMgr* mgr, bool* deleted = nullptr) : COVFrameButton(mgr), m_deleted(deleted) {}
    ~Probe() override {
        if (m_deleted) *m_deleted = true;
    }
    using COVFrameButton::GetBitmapRect;
    using COVFrameButton::GetCheckRect;
    using COVFrameButton::GetTextRect;

private:
    bool* m_deleted;
};

// Members are destroyed in reverse order, so the form goes first, while the manager its buttons
// were given and the environment still exist.
struct Fixture {
    ovui::test::Env env;
    std::unique_ptr<ovui::ResourcePack> pack;
    COVFrameMgr mgr;
    Form form;
    // Loads the resource pack before any button is made. A failure is reported with the loader's
    // own error text.
    Fixture() {
        std::string error;
        pack = ovui::ResourcePack::load("ENU", error);
        EXPECT_NE(pack, nullptr) << error;
        EXPECT_TRUE(form.make());
    }
    // A button of the form, which deletes itself with its window.
    Probe* make(uint32_t style, const std::string& text = "Go", Rect rect = {10, 10, 90, 34}, uint32_t id = kId) {
        // Held by a smart pointer until the window exists, so a failed creation frees the object.
        auto b = std::make_unique<Probe>(&mgr);
        if (!b->create(text, style | ovui::WS_VISIBLE | ovui::WS_TABSTOP, rect, &form, id)) {
            ADD_FAILURE() << "the button was not created";
            return nullptr;
        }
        // From here the window owns the button. Tests must not delete it; they call destroy() or
        // leave it to the form.
        return b.release();
    }
    // Pumps first, so that posted messages and repaints are done before the pixels are taken.
    // Positions in the result are relative to the form.
    ovui::test::Picture picture() {
        env.pump();
        return ovui::test::Env::render(form);
    }
};

// The requested kind decides the button type and whether clicks change the state, but it does not
// remain in the window style, which always reads owner-drawn here.
TEST(FrameButton, TheStyleKindGivesTypeAndSwitchesAndTheWindowIsOwnerDrawnAndEnabled) {
    Fixture f;
    struct Case {
        uint32_t kind;
        COVFrameButton::ButtonType type;
        std::vector<int> clicks;  // the check state after each click; empty: clicks change nothing
    };
    // Only the automatic kinds list click results. The three-state box runs downwards, from 0 to
    // 2, then 1, then 0, and an automatic radio button toggles like a two-state box.
    const Case cases[] = {
        {ovui::BS_PUSHBUTTON, COVFrameButton::PushButton, {}},
        {ovui::BS_DEFPUSHBUTTON, COVFrameButton::PushButton, {}},
        {ovui::BS_OWNERDRAW, COVFrameButton::PushButton, {}},
        {ovui::BS_CHECKBOX, COVFrameButton::CheckBox, {}},
        {ovui::BS_AUTOCHECKBOX, COVFrameButton::CheckBox, {1, 0, 1}},
        {ovui::BS_3STATE, COVFrameButton::CheckBox, {}},
        {ovui::BS_AUTO3STATE, COVFrameButton::CheckBox, {2, 1, 0}},
        {ovui::BS_RADIOBUTTON, COVFrameButton::RadioButton, {}},
        {ovui::BS_AUTORADIOBUTTON, COVFrameButton::RadioButton, {1, 0, 1}},
        {ovui::BS_GROUPBOX, COVFrameButton::GroupBox, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // Asks for a disabled window on purpose: the button must turn this into its read-only
        // state and leave the window enabled.
        Probe* b = f.make(c.kind | ovui::WS_DISABLED);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetButtonType(), c.type);
        EXPECT_EQ(b->style() & ovui::BS_TYPEMASK, ovui::BS_OWNERDRAW);
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(b->IsReadOnly(), 1);  // the disabled look instead
        // Lifts the read-only state that came from WS_DISABLED, since a read-only box would ignore
        // the clicks that follow.
        b->SetReadOnly(0);
        std::vector<int> states;
        // Kinds without listed results still get one click, which must leave their state at 0.
        for (size_t i = 0; i < std::max<size_t>(c.clicks.size(), 1); ++i) {
            f.env.advance(1000);  // single clicks, no double click
            f.env.click(*b, {5, 5});
            states.push_back(b->getCheck());
        }
        EXPECT_EQ(states, c.clicks.empty() ? std::vector<int>{0} : c.clicks);
        // The next case uses the same place and the same id, so the old button has to be gone
        // before it is made.
        b->destroy();
    }
}

TEST(FrameButton, ClicksAndKeysOfAutomaticBoxesNotifyTheParent) {
    Fixture f;
    // Keeps the final state apart from the number of notifications, because the two do not go
    // together: a click released outside restores the state and still notifies once.
    struct Case {
        const char* name;
        uint32_t kind;
        int start;
        std::function<void(Fixture&, Probe&)> act;
        int end;
        int clicks;  // BN_CLICKED sent
    };
    // Traced from 0, space and return on a three-state box give 2 and then 1, hence the end state
    // 1 with two notifications.
    const std::vector<Case> cases = {
        {"three states by clicks", ovui::BS_AUTO3STATE, 0,
         [](Fixture& x, Probe& b) {
             for (int i = 0; i < 3; ++i) {
                 x.env.advance(1000);
                 x.env.click(b, {4, 4});
             }
         },
         0, 3},
        {"a checked radio button clicked", ovui::BS_AUTORADIOBUTTON, 1, [](Fixture& x, Probe& b) { x.env.click(b, {4, 4}); }, 0, 1},
        {"space and return", ovui::BS_AUTO3STATE, 0,
         [](Fixture& x, Probe& b) {
             b.setFocus();
             x.env.key(ovui::VK_SPACE);
             x.env.key(ovui::VK_RETURN);
         },
         1, 2},
        {"released outside: the old state", ovui::BS_AUTOCHECKBOX, 0,
         [](Fixture& x, Probe& b) {
             x.env.press(b, {4, 4});
             // The button is 80 pixels wide, so x = 200 is outside it while the mouse is still
             // captured.
             x.env.move(b, {200, 4});
             x.env.release(b, {200, 4});
         },
         0, 1},
        {"dragged out and back in: the new state", ovui::BS_AUTOCHECKBOX, 0,
         [](Fixture& x, Probe& b) {
             x.env.press(b, {4, 4});
             x.env.move(b, {200, 4});
             x.env.move(b, {6, 6});
             x.env.release(b, {6, 6});
         },
         1, 1},
        {"the capture taken away: the old state", ovui::BS_AUTOCHECKBOX, 0,
         [](Fixture& x, Probe& b) {
             x.env.press(b, {4, 4});
             // The state changes on the press already, not on the release. This is why leaving the
             // button or losing the capture has something to undo.
             EXPECT_EQ(b.getCheck(), 1);
             // The form takes the capture over in mid-press, so the release that follows no longer
             // completes the click.
             x.form.setCapture();
             ovui::Window::releaseCapture();
             x.env.release(b, {4, 4});
         },
         0, 1},
        // The press, release, double click (a posted release and press) and release: two clicks
        // and the posted release's notification.
        {"double click", ovui::BS_AUTOCHECKBOX, 0,
         [](Fixture& x, Probe& b) {
             x.env.press(b, {4, 4});
             x.env.release(b, {4, 4});
             x.env.press(b, {4, 4});
             // Delivers the posted release and press of the double click before the real release
             // arrives; without it the sequence would be handled in another order.
             x.env.pump();
             x.env.release(b, {4, 4});
         },
         0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* b = f.make(c.kind);
        ASSERT_NE(b, nullptr);
        // The start state is set before the lists are cleared, so that only the action itself is
        // counted.
        b->setCheck(c.start);
        f.form.commands.clear();
        f.env.log().clear();
        c.act(f, *b);
        EXPECT_EQ(b->getCheck(), c.end);
        const std::vector<uint32_t> codes = f.form.codes(kId);
        // Counts BN_CLICKED alone, because the same list also holds focus notifications.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), ovui::BN_CLICKED), c.clicks);
        // Each one is a WM_COMMAND the parent was sent, with the button's id and window.
        int sent = 0;
        // Checks the same number independently in the message log, where the parent's window, the
        // id with its code and the button's handle must all match.
        for (const auto& e : f.env.log().entries()) {
            sent += e.kind == ovui::test::Log::Entry::Sent && e.message == ovui::WM_COMMAND && e.hwnd == f.form.id() &&
                    e.wParam == ovui::makeWParam(kId, ovui::BN_CLICKED) && e.lParam == intptr_t(b->id());
        }
        EXPECT_EQ(sent, c.clicks);
        // Whichever way the action ended, the button must not keep the mouse capture.
        EXPECT_NE(ovui::Window::capture(), b);
        b->destroy();
    }
}

TEST(FrameButton, PushButtonsClickAndEveryButtonReportsTheFocus) {
    Fixture f;
    Probe* push = f.make(ovui::BS_PUSHBUTTON);
    Probe* other = f.make(ovui::BS_AUTOCHECKBOX, "Other", {10, 50, 90, 70}, kId + 1);
    ASSERT_TRUE(push && other);
    f.env.click(*push, {5, 5});
    // The press gives the button the focus before the release makes the click, so the focus
    // notification comes first.
    EXPECT_EQ(f.form.codes(kId), (std::vector<uint32_t>{COVFrameButton::kFocusNotification, ovui::BN_CLICKED}));
    // Released outside: no click of a push button.
    f.env.press(*push, {5, 5});
    // x = 150 lies outside the 80 pixel button. The count stays at 2: there is no click, and the
    // button already had the focus, so no second focus notification either. An automatic box does
    // notify in this situation.
    f.env.release(*push, {150, 5});
    EXPECT_EQ(f.form.codes(kId).size(), 2u);
    other->setFocus();
    EXPECT_EQ(f.form.codes(kId + 1), (std::vector<uint32_t>{COVFrameButton::kFocusNotification}));
}

// Read-only is not the same as disabled: the button still accepts the focus and reports it, but
// mouse and space key leave the check state alone and send no click.
TEST(FrameButton, ReadOnlyTakesTheFocusKeepsItsStateAndGreysItsLabel) {
    Fixture f;
    Probe* b = f.make(ovui::BS_AUTOCHECKBOX, "Keep", {10, 10, 110, 30});
    Probe* other = f.make(ovui::BS_PUSHBUTTON, "Other", {10, 50, 90, 70}, kId + 1);
    ASSERT_TRUE(b && other);
    b->setCheck(1);
    b->SetReadOnly(1);
    EXPECT_EQ(b->IsReadOnly(), 1);
    // Moves the focus away first, so that the click on the read-only box has a focus change to
    // report.
    other->setFocus();
    f.form.commands.clear();
    f.env.click(*b, {5, 5});
    EXPECT_EQ(ovui::Window::focus(), b);
    EXPECT_EQ(b->getCheck(), 1);
    f.env.key(ovui::VK_SPACE);
    EXPECT_EQ(b->getCheck(), 1);
    EXPECT_EQ(f.form.codes(kId), std::vector<uint32_t>{COVFrameButton::kFocusNotification});
    // The label's ink is the grey text colour; read-write again, the text colour.
    other->setFocus();
    // Collects the pixels in the label area that differ from the face. The text rectangle is
    // relative to the button, whose corner is at (10, 10) in the form, hence the offset. The focus
    // is elsewhere at this point, so no focus rectangle adds to the ink.
    auto labelInk = [&] {
        const ovui::test::Picture p = f.picture();
        const Rect t = b->GetTextRect().offset(10, 10);
        std::vector<Color> ink;
        for (int y = t.top; y < t.bottom; ++y)
            for (int x = t.left; x < t.right; ++x)
                if (p.pixel(x, y) != kFace) ink.push_back(p.pixel(x, y));
        return ink;
    };
    std::vector<Color> ink = labelInk();
    ASSERT_FALSE(ink.empty());
    // Every ink pixel must have the grey text colour, which also rules out a second, differently
    // coloured copy of the label.
    EXPECT_EQ(std::count(ink.begin(), ink.end(), ovui::System::sysColor(ovui::COLOR_GRAYTEXT)), long(ink.size()));
    b->SetReadOnly(0);
    ink = labelInk();
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(std::count(ink.begin(), ink.end(), kBlack), long(ink.size()));
}

// The window messages and the C++ calls have to reach one and the same check state, and a style
// message must change the behaviour of a button that already exists.
TEST(FrameButton, CheckMessagesAndTheStyleMessage) {
    Fixture f;
    Probe* box = f.make(ovui::BS_CHECKBOX);
    Probe* push = f.make(ovui::BS_PUSHBUTTON, "Push", {10, 50, 90, 70}, kId + 1);
    ASSERT_TRUE(box && push);
    struct Case {
        uintptr_t sent;
        int state;
    };
    // Setting answers with the state that results, not the value sent: 5 lies beyond the last
    // state and becomes 2.
    for (const Case c : {Case{1, 1}, Case{5, 2}, Case{0, 0}, Case{2, 2}}) {
        EXPECT_EQ(box->sendMessage(ovui::BM_SETCHECK, c.sent), c.state) << c.sent;
        EXPECT_EQ(box->sendMessage(ovui::BM_GETCHECK), c.state);
        EXPECT_EQ(box->getCheck(), c.state);
    }
    box->setCheck(1);
    EXPECT_EQ(box->sendMessage(ovui::BM_GETCHECK), 1);
    // Through the layer's button, as dialogs and data exchange reach it.
    static_cast<ovui::Button*>(box)->setCheck(0);
    EXPECT_EQ(box->sendMessage(ovui::BM_GETCHECK), 0);
    // A push button has no check state to tell.
    push->sendMessage(ovui::BM_SETCHECK, 1);
    EXPECT_EQ(push->sendMessage(ovui::BM_GETCHECK), 0);

    // The style message makes the box automatic and three-state; the window stays owner-drawn.
    const uint32_t high = box->style() & 0xFFFF0000;
    EXPECT_EQ(box->sendMessage(ovui::BM_SETSTYLE, ovui::BS_AUTO3STATE | ovui::BS_LEFTTEXT, 1),
              intptr_t(ovui::BS_AUTO3STATE | ovui::BS_LEFTTEXT));
    // In the lower half the requested kind is replaced by owner-drawn, while the flag for text on
    // the left is kept. The three-state behaviour is therefore held by the button and not by its
    // window style.
    EXPECT_EQ(box->style(), high | ovui::BS_OWNERDRAW | ovui::BS_LEFTTEXT);
    EXPECT_EQ(box->GetButtonType(), COVFrameButton::CheckBox);
    box->setCheck(0);
    // One click taking the box from 0 to 2 proves that it is now automatic and three-state.
    f.env.click(*box, {70, 5});  // the box is at the right edge now
    EXPECT_EQ(box->getCheck(), 2);
    // The button is 80 by 24 pixels and the box 13 square: its left edge is 80 - 13 = 67 and its
    // top (24 - 13) / 2 = 5, rounded down.
    EXPECT_EQ(box->GetCheckRect(), (Rect{80 - 13, 5, 80, 18}));
}

// Boxes refuse images through each of the three calls and keep their own picture. A push button
// shows its image in place of the label until the image is removed or a load fails.
TEST(FrameButton, ImagesOnlyForPushButtons) {
    Fixture f;
    ovui::test::MemoryResources res;
    Bmp red;
    red.width = 80;
    red.height = 24;
    red.palette = {0xFF0000};
    red.clrUsed = 1;
    red.pixels.assign(80 * 24, 0);
    const std::string bytes = Write(red);
    // The same picture is registered once by name and once by number, because LoadBitmaps takes
    // either.
    res.addBitmap(0, "FULLU", bytes);
    res.addBitmap(41002, "", bytes);
    res.enter();
    Probe* box = f.make(ovui::BS_AUTOCHECKBOX);
    Probe* push = f.make(ovui::BS_PUSHBUTTON, "Label", {10, 50, 90, 74}, kId + 1);
    ASSERT_TRUE(box && push);
    EXPECT_EQ(box->SetBitmap(std::make_unique<COVDIB>()), 0);
    EXPECT_EQ(box->LoadBitmaps("FULLU", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(box->LoadBitmaps(41002u, 0u, 0u, 0u), 0);
    EXPECT_EQ(box->GetCheckRect(), (Rect{0, 5, 13, 18}));  // its own box picture kept

    // An image the size of the button is clipped 2 pixels inside its border.
    ASSERT_EQ(push->LoadBitmaps(41002u, 0u, 0u, 0u), 1);
    EXPECT_EQ(push->GetBitmapRect(), (Rect{0, 0, 80, 24}));
    ovui::test::Picture p = f.picture();
    const Color red24 = Color::rgb(255, 0, 0);
    // With a size of 80 by 24, a clip of 2 pixels leaves columns 2 to 77 and rows 2 to 21 for the
    // image. The checks below look one pixel further out and must not find red.
    EXPECT_EQ(p.pixel(10 + 2, 50 + 2), red24);
    EXPECT_EQ(p.pixel(10 + 77, 50 + 21), red24);
    EXPECT_NE(p.pixel(10 + 1, 50 + 1), red24);
    EXPECT_NE(p.pixel(10 + 78, 50 + 22), red24);
    EXPECT_NE(p.pixel(10 + 0, 50 + 12), red24);

    // A missing up image leaves the button without images: the label shows again.
    EXPECT_EQ(push->LoadBitmaps("MISSINGU", "FULLU", nullptr, "FULLU"), 0);
    p = f.picture();
    EXPECT_NE(p.pixel(10 + 2, 50 + 2), red24);
    bool ink = false;
    // Looks along the middle row for black, since the exact position of the letters depends on the
    // font.
    for (int x = 20; x < 80; ++x) ink |= p.pixel(10 + x, 50 + 12) == kBlack;
    EXPECT_TRUE(ink);

    // SetBitmap owns the image; its grey copy shows while read-only.
    auto image = std::make_unique<COVDIB>();
    ASSERT_EQ(image->Load(41002u), 1);
    // Ownership moves to the button with the call, so the test must not use the image afterwards.
    ASSERT_EQ(push->SetBitmap(std::move(image)), 1);
    push->SetReadOnly(1);
    p = f.picture();
    EXPECT_EQ(p.pixel(10 + 40, 50 + 12), ovui::System::sysColor(ovui::COLOR_BTNSHADOW));
    // Null is accepted and removes the image, with 1 as the answer.
    EXPECT_EQ(push->SetBitmap(nullptr), 1);
    p = f.picture();
    // Sampled in row 2 instead of row 12: the button is still read-only, and its greyed label may
    // cross the middle row.
    EXPECT_NE(p.pixel(10 + 40, 50 + 2), ovui::System::sysColor(ovui::COLOR_BTNSHADOW));
}

TEST(FrameButton, AutoLoadTakesTheControlsPlaceAndItsTextNamesTheImages) {
    Fixture f;
    ovui::test::MemoryResources res;
    Bmp blue;
    blue.width = 16;
    blue.height = 16;
    blue.palette = {0x0000FF};
    blue.clrUsed = 1;
    blue.pixels.assign(16 * 16, 0);
    // The image name is the control's text with a U appended, so the control named SEND finds
    // SENDU.
    res.addBitmap(0, "SENDU", Write(blue));
    res.enter();
    // A plain button stands in the form first, so that there is a control whose id, place, order
    // and text can be taken over.
    auto* plain = new ovui::Button;
    plain->setAutoDelete(true);
    ASSERT_TRUE(plain->create("SEND", ovui::WS_VISIBLE | ovui::BS_PUSHBUTTON, {20, 20, 60, 60}, &f.form, 610));
    auto* after = new ovui::Button;
    after->setAutoDelete(true);
    ASSERT_TRUE(after->create("", ovui::WS_VISIBLE | ovui::BS_PUSHBUTTON, {100, 20, 140, 60}, &f.form, 611));
    // Read before AutoLoad, because afterwards the replacement stands under this id. The sibling
    // made after it gives the order a meaning.
    const int z = plain->zIndex();
    auto b = std::make_unique<Probe>(&f.mgr);
    ASSERT_EQ(b->AutoLoad(610, &f.form), 1);
    // The object now lives with its window, so the smart pointer lets go of it.
    Probe* taken = b.release();
    EXPECT_EQ(f.form.childFromControlId(610), taken);
    EXPECT_EQ(taken->zIndex(), z);
    EXPECT_EQ(taken->windowRect(), f.form.clientToScreen(Rect{20, 20, 60, 60}));
    EXPECT_EQ(taken->text(), "SEND");
    const ovui::test::Picture p = f.picture();
    // The 16 by 16 image is centred in the 40 by 40 button at (20, 20), so the form's point (40,
    // 40) lies in its middle.
    EXPECT_EQ(p.pixel(40, 40), Color::rgb(0, 0, 255));
    // Without a text there is nothing to load.
    auto untitled = std::make_unique<Probe>(&f.mgr);
    // An answer of 0 covers two situations. For 611, an existing control, the object is still
    // handed over to its window; for 999, which no control has, the temporary object is simply
    // freed.
    EXPECT_EQ(untitled->AutoLoad(611, &f.form), 0);
    untitled.release();
    EXPECT_EQ(std::make_unique<Probe>(&f.mgr)->AutoLoad(999, &f.form), 0);
}

TEST(FrameButton, ColoursTipAndGoingAwayWithTheWindow) {
    Fixture f;
    bool deleted = false;
    auto owned = std::make_unique<Probe>(&f.mgr, &deleted);
    ASSERT_TRUE(owned->create("Tip", ovui::WS_VISIBLE | ovui::BS_PUSHBUTTON, {10, 10, 90, 34}, &f.form, kId));
    Probe* b = owned.release();
    std::string tip = "old";
    EXPECT_EQ(b->GetToolTip(tip), 0);
    // Without a tip the call also empties the caller's string, so an old text cannot be taken for
    // the current one.
    EXPECT_EQ(tip, "");
    b->SetToolTip("Send the mail");
    EXPECT_EQ(b->GetToolTip(tip), 1);
    EXPECT_EQ(tip, "Send the mail");
    b->SetToolTip(nullptr);
    EXPECT_EQ(b->GetToolTip(tip), 0);

    const Color face = Color::rgb(10, 120, 200);
    // The first argument chooses the 3-D look, followed by the face, the focus outline and the
    // text colour. In this look the corners keep the system's highlight and shadow colours
    // whatever face is given.
    b->SetColors(1, face, Color::rgb(255, 0, 0), Color::rgb(255, 255, 0));
    ovui::test::Picture p = f.picture();
    EXPECT_EQ(p.pixel(10 + 5, 10 + 5), face);
    EXPECT_EQ(p.pixel(10, 10), ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(p.pixel(10 + 79, 10 + 23), ovui::System::sysColor(ovui::COLOR_BTNSHADOW));
    b->SetColors(0, face, Color::rgb(255, 0, 0), Color::rgb(255, 255, 0));
    b->setFocus();
    p = f.picture();
    EXPECT_EQ(p.pixel(10, 10), Color::rgb(255, 0, 0));  // the flat look's focus outline

    // Destroying the parent takes the button's window with it, and the button must then delete
    // itself. It happens while the local flag is still alive.
    f.form.destroy();
    EXPECT_TRUE(deleted);
}

// Checks rectangles relative to the button, so the offset used to place it in the form must not
// show up in the results.
TEST(FrameButton, GeometryOfBoxesAndLabels) {
    Fixture f;
    struct Case {
        uint32_t style;
        Rect rect;
        Rect box, label;
    };
    // In a 100 by 20 button the box starts at row (20 - 13) / 2 = 3, rounded down, and the label 1
    // pixel after it, at 14. With text on the left the box is at 100 - 13 = 87 and the label ends
    // at 86. At a width of 10 the box would start at -3 and is put back to 0, while the label's
    // right edge becomes 10 - 14 = -4, an inverted rectangle with no room for text.
    const Case cases[] = {
        {ovui::BS_AUTOCHECKBOX, {0, 0, 100, 20}, {0, 3, 13, 16}, {14, 1, 100, 19}},
        {ovui::BS_AUTOCHECKBOX | ovui::BS_LEFTTEXT, {0, 0, 100, 20}, {87, 3, 100, 16}, {0, 1, 86, 19}},
        {ovui::BS_AUTORADIOBUTTON, {0, 0, 60, 15}, {0, 0, 13, 13}, {14, 1, 60, 14}},
        // Narrower than the box: back at the left edge.
        {ovui::BS_AUTOCHECKBOX | ovui::BS_LEFTTEXT, {0, 0, 10, 20}, {0, 3, 13, 16}, {0, 1, -4, 19}},
        {ovui::BS_PUSHBUTTON, {0, 0, 50, 20}, {}, {1, 1, 49, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.rect.width());
        Probe* b = f.make(c.style, "x", c.rect.offset(20, 20));
        ASSERT_NE(b, nullptr);
        // A push button has no box, so its table entry is left empty and not compared.
        if (b->GetButtonType() != COVFrameButton::PushButton) {
            EXPECT_EQ(b->GetCheckRect(), c.box);
        }
        EXPECT_EQ(b->GetTextRect(), c.label);
        b->destroy();
    }
}

// The looks: the 3-D and the flat push button pressed and focused, the boxes in their states, a
// radio button and a group box; and right to left.
TEST(FrameButtonPicture, LooksPressedFocusedAndRightToLeft) {
    Fixture f;
    // Makes room for all rows and puts the form at the origin, which lets the buttons' window
    // rectangles serve directly as positions in the picture.
    f.form.moveWindow({0, 0, 300, 200});
    const Color focus = Color::rgb(0, 0, 255);
    // Makes two lines of buttons and returns them in a fixed order: 0 plain, 1 pressed, 2 group
    // box, 3 off, 4 on, 5 mixed, 6 radio. The checks below rely on these indexes.
    auto row = [&](int y, int threeD) {
        std::vector<Probe*> made;
        int x = 8;
        auto add = [&](uint32_t style, const char* text, int w, int check = 0) {
            // Count and row both enter the id, so the second line, 26 pixels lower, cannot repeat
            // an id of the first.
            Probe* b = f.make(style, text, {x, y, x + w, y + 22}, kId + uint32_t(made.size()) + uint32_t(y));
            b->SetColors(threeD, kFace, focus, kBlack);
            b->setCheck(check);
            made.push_back(b);
            x += w + 6;
        };
        add(ovui::BS_PUSHBUTTON, "Plain", 56);
        add(ovui::BS_PUSHBUTTON, "Pressed", 56);
        add(ovui::BS_GROUPBOX, "Group", 92);
        // The inner function refers to these variables, so changing them here moves the buttons
        // added next to a new line.
        y += 26;
        x = 8;
        add(ovui::BS_AUTO3STATE, "Off", 50, 0);
        add(ovui::BS_AUTO3STATE, "On", 50, 1);
        add(ovui::BS_AUTO3STATE, "Mixed", 60, 2);
        add(ovui::BS_AUTORADIOBUTTON, "Radio", 60, 1);
        return made;
    };
    // The flat boxes load their flat pictures when made in the flat look.
    const std::vector<Probe*> threeD = row(8, 1);
    COVFrameButton* flatPlain = nullptr;
    std::vector<Probe*> flat;
    {
        Probe* b = nullptr;
        int x = 8;
        for (const char* t : {"Plain", "Pressed"}) {
            auto p = std::make_unique<Probe>(&f.mgr);
            // The colours are set before create(), unlike in the fixture's own make(), because a
            // box picks its flat or 3-D picture when it is created.
            p->SetColors(0, kFace, focus, kBlack);
            ASSERT_TRUE(p->create(t, ovui::WS_VISIBLE | ovui::BS_PUSHBUTTON, {x, 70, x + 56, 92}, &f.form, 700 + uint32_t(x)));
            b = p.release();
            flat.push_back(b);
            x += 62;
        }
        flatPlain = flat[0];
        x = 8;
        for (int state : {0, 1, 2}) {
            auto p = std::make_unique<Probe>(&f.mgr);
            p->SetColors(0, kFace, focus, kBlack);
            ASSERT_TRUE(p->create("Flat", ovui::WS_VISIBLE | ovui::BS_AUTO3STATE, {x, 96, x + 56, 118}, &f.form, 800 + uint32_t(x)));
            p->setCheck(state);
            flat.push_back(p.release());
            x += 62;
        }
    }
    ASSERT_NE(flatPlain, nullptr);
    // Held down by the mouse: pressed, and focused by the press.
    f.env.press(*threeD[1], {5, 5});
    ovui::test::Picture p = f.picture();
    SavePicture(p, "frame-buttons-3d");
    const Color light = ovui::System::sysColor(ovui::COLOR_BTNHIGHLIGHT), dark = ovui::System::sysColor(ovui::COLOR_BTNSHADOW);
    const Rect plain = threeD[0]->windowRect(), pressed = threeD[1]->windowRect(), focused = pressed;
    EXPECT_EQ(p.pixel(plain.left, plain.top), light);
    EXPECT_EQ(p.pixel(plain.right - 1, plain.bottom - 1), dark);
    EXPECT_EQ(p.pixel(pressed.left, pressed.top), dark);  // the edge turned round
    EXPECT_EQ(p.pixel(pressed.right - 1, pressed.bottom - 1), light);
    // The focus rectangle, 2 pixels inside, inverts every other pixel of the face.
    EXPECT_EQ(p.pixel(focused.left + 2, focused.top + 2), Color::rgb(63, 63, 63));
    EXPECT_EQ(p.pixel(focused.left + 3, focused.top + 2), kFace);
    // The boxes: the pictures of their states at their box rectangles.
    for (int i = 3; i < 7; ++i) {
        // Moves the box rectangle from the button's coordinates to the form's. Column 6 is the
        // middle of the 13 pixel box, where square and round boxes alike have their dark upper
        // edge.
        const Rect box = threeD[size_t(i)]->GetCheckRect().offset(threeD[size_t(i)]->windowRect().left,
                                                                 threeD[size_t(i)]->windowRect().top);
        EXPECT_EQ(p.pixel(box.left + 6, box.top), dark) << i;
    }
    const Rect on = threeD[4]->GetCheckRect().offset(threeD[4]->windowRect().left, threeD[4]->windowRect().top);
    EXPECT_EQ(p.pixel(on.left + 5, on.top + 8), kBlack);  // the check mark
    const Rect off = threeD[3]->GetCheckRect().offset(threeD[3]->windowRect().left, threeD[3]->windowRect().top);
    EXPECT_EQ(p.pixel(off.left + 5, off.top + 8), Color::rgb(255, 255, 255));
    // Ends the first press before the flat button is pressed, since one mouse serves both.
    f.env.release(*threeD[1], {5, 5});

    // The flat look: pressed in the pattern, the focus outline in the focus colour.
    f.env.press(*flat[1], {5, 5});
    p = f.picture();
    SavePicture(p, "frame-buttons-flat");
    const Rect fp = flat[1]->windowRect(), ff = fp, fl = flat[0]->windowRect();
    // Two neighbouring pixels of the pressed face must differ, which a plainly filled face could
    // not give.
    EXPECT_NE(p.pixel(fp.left + 10, fp.top + 4), p.pixel(fp.left + 11, fp.top + 4));
    EXPECT_EQ(p.pixel(ff.left, ff.top), focus);
    // The flat button without the focus has no edge at all, so even its corner shows the face
    // colour.
    EXPECT_EQ(p.pixel(fl.left, fl.top), kFace);
    f.env.release(*flat[1], {5, 5});

    // Right to left: the labels read right to left.
    auto labelled = [&](int rtl) {
        // Set before the button is made and drawn. Each call sets its own value, so the order in
        // which the two calls below run does not matter.
        f.mgr.m_bRightToLeft = rtl;
        Probe* b = f.make(ovui::BS_PUSHBUTTON | ovui::BS_LEFT, "Name:", {8, 150, 120, 172}, 900);
        ovui::test::Picture pic = f.picture();
        if (rtl) SavePicture(pic, "frame-buttons-rtl");
        std::vector<Color> line;
        for (int y = 152; y < 170; ++y)
            for (int x = 10; x < 118; ++x) line.push_back(pic.pixel(x, y));
        // Removes the button so that the second run draws at the same place, under the same id, on
        // an empty form.
        b->destroy();
        return line;
    };
    EXPECT_NE(labelled(1), labelled(0));
}

}  // namespace
}  // namespace uiframe::test
