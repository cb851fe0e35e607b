/*
 * Runs dialogs built from in-memory templates and checks their results, focus, ownership and
 * keyboard navigation. In the modal tests, doModal calls a lambda registered beforehand with
 * env.modal.answer under the template id as text; the lambda stands where the message loop would
 * be, sends input through Env and has to leave the dialog ended. Whatever concerns the live window
 * is checked inside that lambda, because the window is gone once doModal returns. Templates must
 * be in the resource table before a dialog is run or created. The modeless test needs no answer
 * and sends its input straight from the test body.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/font.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/frame_fixture.h"
#include "platform/ui/tests/probe.h"
#include "platform/ui/workspace.h"

namespace ovui::test {
namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// These ids are also the keys of the modal answers, as text: kTemplate is answered under "30100".
constexpr uint16_t kTemplate = 30100, kChildTemplate = 30101, kComboTemplate = 30102;
// The radio ids run without a gap, since checkRadioButton and getCheckedRadioButton take a first
// and a last id. kApply is a push button in kTemplate but the combo box in kComboTemplate.
constexpr uint32_t kName = 200, kRadio1 = 201, kRadio2 = 202, kRadio3 = 203, kWantsArrows = 204, kApply = 205;

// Places a control in the common column, 112 wide and 20 high: top 36 gives {8, 36, 120, 56}. The
// child and visible bits are added here, so callers pass only what differs.
ov::DialogItemTemplate item(uint16_t id, const char* cls, const char* text, int top, uint32_t style) {
    return {id, cls, text, {8, top, 120, top + 20}, kChild | style, 0};
}

// A name edit, three radio buttons in a group, an edit asking for arrows, OK (default), Apply and
// Cancel.
void addTemplates(MemoryResources& res) {
    ov::DialogTemplate d;
    d.id = kTemplate;
    d.caption = "Test Dialog";
    d.cx = 240;
    d.cy = 260;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.fontFace = "MS Sans Serif";
    d.fontPointTenths = 80;
    // The order here is the tab order, and each WS_GROUP starts a group that lasts until the next
    // one. Only the first radio button is a tab stop, so Tab enters the group once and the arrows
    // do the rest. Adding or removing an item changes the "init 8" that the modal test expects.
    d.items = {item(kName, "Edit", "start", 8, WS_TABSTOP | WS_GROUP),
               item(kRadio1, "Button", "One", 36, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP),
               item(kRadio2, "Button", "Two", 60, BS_AUTORADIOBUTTON),
               item(kRadio3, "Button", "Three", 84, BS_AUTORADIOBUTTON),
               item(kWantsArrows, "Edit", "", 112, WS_TABSTOP | WS_GROUP),
               item(IDOK, "Button", "OK", 140, BS_DEFPUSHBUTTON | WS_TABSTOP),  // in the edit's group
               item(kApply, "Button", "Apply", 168, WS_TABSTOP),
               item(IDCANCEL, "Button", "Cancel", 196, WS_TABSTOP)};
    res.table().dialogs.push_back(d);
    // Copied after d is complete, so caption, size and font carry over and only the id, style and
    // items are replaced.
    ov::DialogTemplate c = d;
    c.id = kChildTemplate;
    // Replaces the popup and caption bits: this template is used for a dialog living inside a
    // child frame.
    c.style = WS_CHILD | WS_VISIBLE;
    c.items = {item(kName, "Edit", "", 8, WS_TABSTOP | WS_GROUP), item(IDOK, "Button", "OK", 36, WS_TABSTOP)};
    res.table().dialogs.push_back(c);
    ov::DialogTemplate b = d;
    b.id = kComboTemplate;
    // The combo box is spelled out because item() would make it 20 high; its 100 units take in the
    // dropped list, as usual for a drop-down. WS_GROUP on OK ends the combo box's group.
    b.items = {item(kName, "Edit", "", 8, WS_TABSTOP | WS_GROUP),
               {kApply, "ComboBox", "", {8, 36, 120, 136}, kChild | CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 0},
               item(IDOK, "Button", "OK", 140, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP)};
    res.table().dialogs.push_back(b);
    res.enter();
}

// Logs each handler's call before passing it to Dialog, so the tests see both the route taken and
// the normal ending. The first entry is the init one; tests compare the rest by order.
class TestDialog : public Dialog {
public:
    using Dialog::Dialog;
    std::vector<std::string> calls;
    // Returned from onInitDialog, so it has to be set before the dialog runs. True lets the dialog
    // place the first focus, false leaves the focus alone.
    bool initResult = true;

protected:
    bool onInitDialog() override {
        // The child count shows that the controls already exist when initialisation runs.
        calls.push_back("init " + std::to_string(children().size()));
        // Runs for the other two templates as well, which have no radio buttons, so ids without a
        // control must be tolerated.
        checkRadioButton(kRadio1, kRadio3, kRadio2);
        return initResult;
    }
    void onOK() override {
        calls.push_back("ok");
        Dialog::onOK();
    }
    void onCancel() override {
        calls.push_back("cancel");
        Dialog::onCancel();
    }
    bool onCommand(uint32_t id, uint32_t code, Window* control) override {
        // Apply's click ends here and does not reach Dialog, so it leaves the dialog open; a test
        // that presses Apply has to call endDialog itself.
        if (id == kApply && code == BN_CLICKED) {
            calls.push_back("apply");
            return true;
        }
        return Dialog::onCommand(id, code, control);
    }
};

// The id must belong to a Button of this dialog, because the result of the cast is dereferenced at
// once.
Button& button(Dialog& d, uint32_t id) { return *dynamic_cast<Button*>(d.getDlgItem(id)); }

TEST(Dialog, RunsModallyFromItsTemplateAndEndsThroughItsControls) {
    Env env;
    MemoryResources res;
    addTemplates(res);
    Journal j;
    // A real top-level window, so that its being disabled during the run and enabled afterwards
    // can be observed.
    Probe owner(j, "owner");
    ASSERT_TRUE(owner.make(nullptr, {0, 0, 640, 480}));
    struct Case {
        const char* what;
        std::function<void(Env&, TestDialog&)> drive;
        int result;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"OK clicked", [](Env& e, TestDialog& d) { e.click(button(d, IDOK), {4, 4}); }, IDOK, {"ok"}},
        {"Cancel clicked", [](Env& e, TestDialog& d) { e.click(button(d, IDCANCEL), {4, 4}); }, IDCANCEL,
         {"cancel"}},
        {"Enter to the default button", [](Env& e, TestDialog&) { e.key(VK_RETURN); }, IDOK, {"ok"}},
        {"Enter to a changed default", [](Env& e, TestDialog& d) {
             // Enter now presses Apply instead of OK. Apply only logs, so endDialog(7) supplies
             // the result, and the absence of "ok" from the calls shows that the old default was
             // not pressed.
             d.setDefID(kApply);
             e.key(VK_RETURN);
             d.endDialog(7);
         }, 7, {"apply"}},
        {"Escape", [](Env& e, TestDialog&) { e.key(VK_ESCAPE); }, IDCANCEL, {"cancel"}},
        {"close box", [](Env&, TestDialog& d) { d.sendMessage(WM_CLOSE); }, IDCANCEL, {"cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so the call log starts empty and no earlier result remains.
        TestDialog dlg(kTemplate, &owner);
        // Starts as true, so the check for false after the run also proves that the answer was
        // called.
        bool ownerEnabled = true;
        env.modal.answer(ModalKind::Dialog, std::to_string(kTemplate), [&](ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            EXPECT_EQ(r.owner, &owner);
            ownerEnabled = owner.isEnabled();
            // Made from the template, with its font; the focus on the first tab stop.
            EXPECT_EQ(dlg.text(), "Test Dialog");
            EXPECT_EQ(dlg.clientRect(), (Rect{0, 0, 240, 260}));
            EXPECT_EQ(dlg.getDlgItem(kName)->text(), "start");
            EXPECT_EQ(dlg.getDlgItem(kRadio2)->controlId(), kRadio2);
            // windowRect is in screen coordinates; subtracting the client origin gives back the
            // template's top, 168, so template units map one to one to pixels here.
            EXPECT_EQ(dlg.getDlgItem(kApply)->windowRect().top - dlg.clientToScreen(Point{0, 0}).y, 168);
            EXPECT_EQ(Window::focus(), dlg.getDlgItem(kName));
            EXPECT_EQ(dlg.getDlgItem(kName)->font()->spec(), dlg.font()->spec());
            EXPECT_EQ(dlg.getCheckedRadioButton(kRadio1, kRadio3), kRadio2);
            c.drive(env, dlg);
            // The lambda's own return value is 0 in each case, while the expected results are
            // IDOK, IDCANCEL or 7: doModal's result comes from how the dialog was ended.
            EXPECT_TRUE(dlg.ended());
            return 0;
        });
        EXPECT_EQ(dlg.doModal(), c.result);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_EQ(dlg.calls.front(), "init 8");
        EXPECT_EQ(std::vector<std::string>(dlg.calls.begin() + 1, dlg.calls.end()), c.calls);
        // The C++ object outlives its window, which doModal has destroyed by now.
        EXPECT_FALSE(Window::isWindow(dlg.id()));
    }
    // A missing template runs nothing.
    TestDialog missing(1, &owner);
    // The failure comes before any modal request, which is why the request count below still
    // equals the number of cases.
    EXPECT_EQ(missing.doModal(), -1);
    EXPECT_EQ(env.modal.requests.size(), cases.size());
}

TEST(Dialog, TheFocusGoesBackToTheViewThatHadItWhenAModalRunEnds) {
    FrameFixture f;
    MemoryResources res;
    addTemplates(res);
    NoteChild child(f.journal, "child");
    ASSERT_TRUE(child.make(&f.ws()));
    child.view.setFocus();
    ASSERT_EQ(Window::focus(), &child.view);
    // The parent given is a view deep inside the frame, so the test covers both the frame becoming
    // active again and the exact view getting the focus back.
    TestDialog dlg(kTemplate, &child.view);
    f.env.modal.answer(ModalKind::Dialog, std::to_string(kTemplate), [&](ModalRequest&) -> intptr_t {
        EXPECT_EQ(Window::focus(), dlg.getDlgItem(kName));
        f.env.key(VK_RETURN);
        return 0;
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(Window::active(), &f.frame);
    EXPECT_EQ(Window::focus(), &child.view);
}

// A dialog given no parent belongs to the active window: centred over it, it is disabled meanwhile.
TEST(Dialog, ADialogWithoutAParentBelongsToTheActiveWindow) {
    FrameFixture f;
    MemoryResources res;
    addTemplates(res);
    // Moves the frame's centre to 400,300, away from the screen's centre at 640,512, so centring
    // over the wrong one would show.
    f.frame.moveWindow({100, 50, 700, 550});
    f.frame.activate();
    ASSERT_EQ(Window::active(), &f.frame);
    TestDialog dlg(kTemplate);
    f.env.modal.answer(ModalKind::Dialog, std::to_string(kTemplate), [&](ModalRequest& request) -> intptr_t {
        EXPECT_EQ(request.owner, &f.frame);
        EXPECT_FALSE(f.frame.isEnabled());
        const Rect over = f.frame.windowRect(), at = dlg.windowRect();
        // Compares the sums of opposite edges, which are twice the centres, without dividing; the
        // tolerance of 1 allows for half a pixel of rounding.
        EXPECT_LE(std::abs((at.left + at.right) - (over.left + over.right)), 1);
        EXPECT_LE(std::abs((at.top + at.bottom) - (over.top + over.bottom)), 1);
        dlg.endDialog(IDCANCEL);
        return 0;
    });
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    EXPECT_TRUE(f.frame.isEnabled());
    EXPECT_EQ(Window::active(), &f.frame);
}

TEST(Dialog, NavigatesByTabAndArrowsAndSetsRadioButtons) {
    Env env;
    MemoryResources res;
    addTemplates(res);
    TestDialog dlg(kTemplate);
    env.modal.answer(ModalKind::Dialog, std::to_string(kTemplate), [&](ModalRequest&) -> intptr_t {
        auto* name = dynamic_cast<Edit*>(dlg.getDlgItem(kName));
        env.key(VK_TAB);
        EXPECT_EQ(Window::focus(), dlg.getDlgItem(kRadio1));
        // The arrow reaches the second button although it is no tab stop, because arrows move
        // within the group.
        env.key(VK_DOWN);
        EXPECT_EQ(Window::focus(), dlg.getDlgItem(kRadio2));
        // Skips the third radio button, which has no WS_TABSTOP, and lands in the next group.
        env.key(VK_TAB);
        Window* arrows = dlg.getDlgItem(kWantsArrows);
        EXPECT_EQ(Window::focus(), arrows);
        env.key(VK_DOWN);  // an edit keeps its arrows, though the buttons are in its group
        EXPECT_EQ(Window::focus(), arrows);
        env.key(VK_TAB);
        EXPECT_EQ(Window::focus(), dlg.getDlgItem(IDOK));
        // Three steps back from OK: the arrows edit, the radio group as one stop, then the name
        // edit.
        env.key(VK_TAB, kShift);
        env.key(VK_TAB, kShift);
        env.key(VK_TAB, kShift);
        EXPECT_EQ(Window::focus(), name);
        // Values that no selection has, so getSel must really write them; "start" has five
        // characters, hence 0 to 5.
        int start = -1, end = -1;
        name->getSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 5);  // reached by Tab: all selected
        // Moves the check from the second button, set in onInitDialog, and must clear the others
        // in the range.
        dlg.checkRadioButton(kRadio1, kRadio3, kRadio3);
        EXPECT_EQ(button(dlg, kRadio1).getCheck(), 0);
        EXPECT_EQ(button(dlg, kRadio2).getCheck(), 0);
        EXPECT_EQ(button(dlg, kRadio3).getCheck(), 1);
        dlg.gotoDlgCtrl(dlg.getDlgItem(kApply));
        EXPECT_EQ(Window::focus(), dlg.getDlgItem(kApply));
        dlg.endDialog(IDCANCEL);
        return 0;
    });
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
}

// The arrows are a combo box's own in a dialog: they move its selection, not the focus.
TEST(Dialog, ArrowsMoveAComboBoxsSelectionAndCentringTakesTheWholeWindow) {
    Env env;
    MemoryResources res;
    addTemplates(res);
    TestDialog dlg(kComboTemplate);
    env.modal.answer(ModalKind::Dialog, std::to_string(kComboTemplate), [&](ModalRequest&) -> intptr_t {
        auto* box = dynamic_cast<ComboBox*>(dlg.getDlgItem(kApply));
        box->addString("one");
        box->addString("two");
        box->addString("three");
        box->setCurSel(0);
        env.key(VK_TAB);
        EXPECT_EQ(Window::focus(), box);
        env.key(VK_DOWN);
        env.key(VK_DOWN);
        EXPECT_EQ(Window::focus(), box);
        EXPECT_EQ(box->getCurSel(), 2);
        env.key(VK_UP);
        EXPECT_EQ(box->getCurSel(), 1);
        dlg.centerWindow();
        // The window rectangle includes the caption. With an 18 pixel caption, centring the client
        // area alone would be about 9 pixels off, well beyond the 1 allowed.
        const Rect r = dlg.windowRect();
        const Size screen = system().screenSize();
        EXPECT_LE(std::abs((r.left + r.right) / 2 - screen.cx / 2), 1);
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - screen.cy / 2), 1);
        dlg.endDialog(IDOK);
        return 0;
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
}

TEST(Dialog, InitDialogAnsweringFalseKeepsItsOwnFocus) {
    Env env;
    MemoryResources res;
    addTemplates(res);
    TestDialog dlg(kTemplate);
    dlg.initResult = false;
    // Both pointers are filled while the dialog runs and only compared afterwards, never
    // dereferenced, since the controls are gone by then.
    Window* focus = nullptr;
    Window* first = nullptr;
    env.modal.answer(ModalKind::Dialog, std::to_string(kTemplate), [&](ModalRequest&) -> intptr_t {
        focus = Window::focus();
        first = dlg.getDlgItem(kName);
        dlg.endDialog(IDOK);
        return 0;
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    // Without this, a lookup that found no name edit would let the comparison below pass for
    // nothing.
    ASSERT_NE(first, nullptr);
    EXPECT_NE(focus, first);
}

TEST(Dialog, ModelessChildDialogInsideAChildFrameNavigates) {
    Env env;
    MemoryResources res;
    addTemplates(res);
    Journal j;
    Probe top(j, "top");
    ASSERT_TRUE(top.make(nullptr, {0, 0, 640, 480}));
    // Key input goes to the focus, so the top window is made active before the dialog is created
    // inside it.
    top.activate();
    Workspace ws;
    ASSERT_TRUE(ws.create(&top, {0, 0, 640, 480}));
    ChildFrame popup;
    const Rect r{0, 0, 300, 300};
    ASSERT_TRUE(popup.create(&ws, "popup", WS_CHILD | WS_VISIBLE, &r));
    TestDialog dlg(kChildTemplate);
    ASSERT_TRUE(dlg.createModeless(&popup));
    EXPECT_EQ(dlg.parent(), &popup);
    EXPECT_TRUE(dlg.style() & WS_CHILD);
    EXPECT_TRUE(dlg.isVisible());
    // createModeless returns with the dialog running and never goes through the modal hook.
    EXPECT_EQ(env.modal.requests.size(), 0u);
    EXPECT_EQ(Window::focus(), dlg.getDlgItem(kName));
    env.key(VK_TAB);
    EXPECT_EQ(Window::focus(), dlg.getDlgItem(IDOK));
    // This template has no Cancel button, yet Escape still arrives at onCancel.
    env.key(VK_ESCAPE);
    EXPECT_EQ(dlg.calls.back(), "cancel");
    EXPECT_TRUE(dlg.ended());
    EXPECT_FALSE(dlg.isVisible());  // a modeless dialog hides when it ends
}

}  // namespace
}  // namespace ovui::test
