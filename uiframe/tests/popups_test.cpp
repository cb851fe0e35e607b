// The popup editors on the market stall form of a copy of the sample: where a popup opens, how it
// closes and what it writes back, the long-text editor, the popup applets and their classes, and
// a picker whose month grid cannot be made.
#include <gtest/gtest.h>

#include <algorithm>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/edit.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/resources.h"
#include "uiframe/applets/date_picker.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/month_wnd.h"
#include "uiframe/applets/popup_applet.h"
#include "uiframe/applets/popup_editors.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/testing/sample_session.h"

namespace uiframe::test {
namespace {

using ovui::Rect;
using ovui::Size;

// Drives popups over the fields of one built form with clicks and keys, then checks the field's
// text, the stored value, the focus and the child windows that remain. Open clicks the edit part
// before the glyph and hands back the popup the editor then holds, which the frame reports as its
// own too. After a closing key or a posted close the tests pump the queue before they look at what
// is left. MdiClient gives the placement test its origin in screen coordinates, and ChildFrames
// gives the counts that show nothing stays behind.
class Popups : public UiSampleSession {
protected:
    // The editor focused and its popup opened through its glyph.
    COVPopup* Open(COVFrame* frame, const char* control) {
        COVUIField* editor = Editor(frame, control);
        EXPECT_NE(editor, nullptr);
        // EXPECT_NE records a failure but runs on, so this guard keeps the clicks from a null
        // editor. A missing glyph returns nullptr with no failure of its own, so callers check the
        // result.
        if (!editor || !editor->GetGlyph()) return nullptr;
        env.click(*editor->GetSubEdit(), {4, 4});
        env.click(*editor->GetGlyph(), {4, 4});
        return editor->GetPopup();
    }
    Rect MdiClient() {
        ovui::Workspace* workspace = main.clientArea();
        return workspace->clientToScreen(workspace->clientRect());
    }
    int ChildFrames() { return static_cast<int>(main.clientArea()->childFrames().size()); }
};

// A popup of a given style whose content has a given size.
class ProbePopup : public COVPopup {
public:
    // The constructor cannot return the result of Open, so it goes out through created, which the
    // test checks before it measures. m_content is set in the initializer list because onCreate
    // reads it.
    ProbePopup(const Rect& field, uint32_t style, Size content, int& created) : COVPopup(nullptr, nullptr, field), m_content(content) {
        created = Open(style, kMsgAppletFrame);
    }

protected:
    // SizeOurWindow takes the size of the content, not of the window: the test expects the window
    // to be larger by its frame.
    bool onCreate() override {
        SizeOurWindow(m_content);
        return true;
    }

private:
    Size m_content;
};

TEST_F(Popups, APopupOpensRightAlignedUnderItsFieldInsideTheClientArea) {
    const Rect mdi = MdiClient();
    const uint32_t border = ovui::WS_CHILD | ovui::WS_BORDER, caption = ovui::WS_CHILD | ovui::WS_CAPTION | ovui::WS_SYSMENU;
    const int least = env.system.metric(ovui::SM_CXMIN);
    struct Case {
        const char* what;
        Rect field;  // relative to the client area's top-left corner
        uint32_t style;
        Size content;
        // Where the window goes, relative to the client area: its right edge and top (or, with
        // above, its bottom edge), and its left edge when it is not right-aligned (-1).
        int right, topOrBottom, left;
        bool above;
    };
    // A window 200 wide ending at 150 would start left of -50, so that case expects its left edge
    // at 20 and gives up right alignment. Near the bottom only 40 pixels are left under the field,
    // too few for 150, so the window's bottom edge meets the field's top at height - 60.
    const Case cases[] = {
        {"in the middle", {400, 300, 520, 320}, border, {200, 150}, 520, 320, -1, false},
        {"near the left edge: 20 pixels inside", {30, 300, 150, 320}, border, {200, 150}, -1, 320, 20, false},
        {"near the bottom: above the field", {400, mdi.height() - 60, 520, mdi.height() - 40}, border, {200, 150},
         520, mdi.height() - 60, -1, true},
        // The system's least width of a captioned window: placed again for the wider content.
        {"widened by the system", {400, 300, 520, 320}, caption, {40, 60}, 520, 320, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is relative to the client area but the popup takes and reports screen
        // coordinates, so the offset is added here and taken off again before comparing.
        const Rect field = c.field.offset(mdi.left, mdi.top);
        int created = 0;
        auto* popup = new ProbePopup(field, c.style, c.content, created);
        ASSERT_EQ(created, 1);
        const Rect r = popup->windowRect().offset(-mdi.left, -mdi.top);
        const Rect outer = popup->windowRect(), inner = popup->clientRect();
        // The frame's thickness is measured from the window itself, so the expected sizes hold for
        // both styles without fixed border widths.
        const Size frame{outer.width() - inner.width(), outer.height() - inner.height()};
        // Only the captioned window has the system's least width. Its content is 40 wide, so when
        // 40 plus the frame falls short of that width, the window is wider than asked and its
        // right edge must still be at 520.
        EXPECT_EQ(r.width(), std::max(c.content.cx + frame.cx, c.style == caption ? least : 0));
        EXPECT_EQ(r.height(), c.content.cy + frame.cy);
        if (c.right >= 0) {
            EXPECT_EQ(r.right, c.right);
        }
        if (c.left >= 0) {
            EXPECT_EQ(r.left, c.left);
        }
        EXPECT_EQ(c.above ? r.bottom : r.top, c.topOrBottom);
        // The popup was made with new and no editor or frame was given to it, so the test itself
        // disposes of it before the next case.
        COVPopup::Discard(popup);
    }
}

TEST_F(Popups, ADatePopupWritesOnReturnAndNothingWhenClosedDirectly) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* what;
        bool close;
        const char* text;
    };
    // The closed case must run first because it leaves 03/01/24 in the field. After the Return
    // case the field holds 03/02/24, and the right arrow would then reach day 3 instead of the 2
    // expected below.
    const Case cases[] = {{"closed", true, "03/01/24"}, {"Return", false, "03/02/24"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVUIField* opened = Editor(frame, "Opened");
        auto* popup = dynamic_cast<COVPopupDate*>(Open(frame, "Opened"));
        ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
        EXPECT_EQ(frame->GetPopup(), popup);
        // The month grid has taken its placeholder's place.
        const std::string tree = ovui::test::Env::dumpTree(*popup);
        // The blank after the number is part of the search, so a longer id that starts with the
        // same digits does not match.
        EXPECT_NE(tree.find("ctl=1079 "), std::string::npos) << tree;
        EXPECT_EQ(tree.find("ctl=11565 "), std::string::npos) << tree;
        // Keys go to the focused window, so the test stops here if the grid does not have the
        // focus.
        ASSERT_EQ(ovui::Window::focus(), static_cast<ovui::Window*>(popup->GetPicker()->GetMonthWnd()));
        env.key(ovui::VK_RIGHT);
        // The picker's value moves at once, while the field is written only on Return; the closed
        // case shows that the moved day is dropped.
        EXPECT_EQ(popup->GetPicker()->GetValue().GetDay(), 2);
        if (c.close)
            popup->postMessage(ovui::WM_CLOSE);
        else
            env.key(ovui::VK_RETURN);
        env.pump();
        EXPECT_EQ(opened->GetPopup(), nullptr);
        EXPECT_EQ(frame->GetPopup(), nullptr);
        EXPECT_EQ(ChildFrames(), 2);  // the host child and the applet's
        EXPECT_EQ(opened->text(), c.text);
    }
}

TEST_F(Popups, TheCalculatorWritesItsResultIntoTheNumberField) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* control;
        const char* before;  // the field's text; with an operation typed into it, or the glyph
        const char* typed;
        const char* keys;    // in the calculator
        const char* shown;   // the field's text after
        const char* stored;
    };
    // 12 + 3 gives 15, shown as 15.00 but stored as 15; 1,250 * 2 gives 2,500, stored without the
    // separator. The last case has no Return: the equals sign alone both works out the result and
    // closes the calculator.
    const Case cases[] = {
        {"Price", "12", "+", "3\r", "15.00", "15"},
        {"Stock", "1,250", nullptr, "5\x1b", "1,250", "1250"},  // Escape gives the start value back
        {"Stock", "1,250", "*", "2=", "2,500", "2500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.keys);
        COVUIField* editor = Editor(frame, c.control);
        env.click(*editor->GetSubEdit(), {4, 4});
        editor->setText(c.before);
        editor->SelectField();
        // Puts an empty selection behind the last character, after SelectField, so that the typed
        // operation follows the number and does not replace it.
        editor->GetSubEdit()->setSel(static_cast<int>(editor->text().size()), -1);
        if (c.typed)
            env.type(c.typed);
        else
            env.click(*editor->GetGlyph(), {4, 4});
        auto* popup = dynamic_cast<COVPopupCalc*>(editor->GetPopup());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(editor->text(), c.before);  // the operation typed went to the calculator
        // Return and Escape are sent as key presses and the rest as typed characters, one at a
        // time.
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '\r') env.key(ovui::VK_RETURN);
            else if (*k == '\x1b') env.key(ovui::VK_ESCAPE);
            else env.type(std::string(1, *k));
        }
        env.pump();
        EXPECT_EQ(editor->GetPopup(), nullptr);
        EXPECT_EQ(editor->text(), c.shown);
        std::string stored;
        // The component already has the new value although the focus never left the field, so
        // closing the calculator commits it.
        frame->GetBusComp()->FieldValue(c.control, stored);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(ovui::Window::focus(), editor->GetSubEdit());
    }
}

TEST_F(Popups, TheLongTextPopupTypesTabsAndTellsItsOwnerOfTheChange) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* notes = Editor(frame, "Notes");
    auto* popup = dynamic_cast<COVPopupEdit*>(Open(frame, "Notes"));
    ASSERT_NE(popup, nullptr);
    ovui::Edit* edit = popup->GetEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->controlId(), COVPopupEdit::kEditId);
    EXPECT_EQ(edit->style() & ovui::ES_MULTILINE, ovui::ES_MULTILINE);
    // A field narrower than 375 pixels gets the least width.
    EXPECT_EQ(popup->clientRect().size(), (Size{300, 72}));
    EXPECT_EQ(edit->text(), "Fresh fruit");
    ASSERT_EQ(ovui::Window::focus(), edit);
    // Selecting everything makes the first letter replace "Fresh fruit". The Tab that follows must
    // land in the text as a character and not move the focus, or the b would go elsewhere.
    edit->setSel(0, -1);
    env.type("a");
    env.key(ovui::VK_TAB);
    env.type("b");
    EXPECT_EQ(edit->text(), "a\tb");
    // Cleared after the typing, so the count below covers only the messages sent while the popup
    // closes.
    env.log().clear();
    // Escape keeps the text here, unlike in the calculator, where it gives the start value back.
    env.key(ovui::VK_ESCAPE);
    env.pump();
    EXPECT_EQ(notes->GetPopup(), nullptr);
    EXPECT_EQ(notes->text(), "a\tb");
    std::string stored;
    frame->GetBusComp()->FieldValue("Notes", stored);
    EXPECT_EQ(stored, "a\tb");
    int changes = 0;
    // Counts EN_CHANGE notices sent to the applet's window in the name of the Notes field, with
    // its id and its window. One is expected for the whole edit, not one for each character.
    for (const auto& e : env.log().entries())
        changes += e.kind == ovui::test::Log::Entry::Sent && e.message == ovui::WM_COMMAND && e.hwnd == frame->id() &&
                   e.wParam == ovui::makeWParam(notes->controlId(), ovui::EN_CHANGE) &&
                   e.lParam == static_cast<intptr_t>(notes->id());
    EXPECT_EQ(changes, 1);
}

TEST_F(Popups, ThePopupAppletHostTakesOnlyPopupAppletClasses) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* applet;
        int message;  // 0: made
        const char* named;
    };
    // The three failing rows name what the message must mention: the required class, the class
    // that is not known, or the applet that is not found. The last row is the one that opens.
    const Case cases[] = {
        {"Stall Wrong Popup Applet", 21555, "COVFramePopup"},
        {"Stall Unknown Popup Applet", 21759, "COVNoSuchPopupClass"},
        {"No Such Popup Applet", 21510, "No Such Popup Applet"},
        {"Stall Notes Popup Applet", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applet);
        mgr->ClearShownErrors();
        const int frames = ChildFrames();
        // No editor is given, so the popup belongs to the frame alone and is placed by the frame's
        // own rectangle.
        COVPopup* popup = OVOpenPopup<COVPopupApplet>(nullptr, frame, frame->windowRect(), c.applet);
        if (c.message) {
            EXPECT_EQ(popup, nullptr);
            EXPECT_EQ(frame->GetPopup(), nullptr);
            EXPECT_EQ(ChildFrames(), frames);
            // The list must hold exactly this one number, which is why the errors were cleared at
            // the start of the case.
            ASSERT_EQ(ShownNumbers(), std::vector<int>{c.message});
            EXPECT_NE(mgr->GetShownErrors().front().find(c.named), std::string::npos) << mgr->GetShownErrors().front();
            continue;
        }
        ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
        auto* hosted = dynamic_cast<COVFramePopup*>(popup->GetHostedFrame());
        ASSERT_NE(hosted, nullptr);
        EXPECT_EQ(hosted->GetHost(), popup);
        EXPECT_EQ(hosted->GetBusComp(), frame->GetBusComp());
        EXPECT_EQ(popup->text(), "Stall Notes");
        EXPECT_EQ(popup->clientRect().size(), hosted->windowRect().size());
        EXPECT_EQ(mgr->GetActiveFrame(), hosted);
        // The popup goes through its owner, and the hosted applet's window must go with it for the
        // count to return to its start.
        frame->DeletePopup();
        EXPECT_EQ(ChildFrames(), frames);
    }
}

TEST_F(Popups, APushButtonOpensItsPopupAppletUnderTheApplet) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    env.click(*frame->GetFieldItemWnd("Show Notes"), {4, 4});
    auto* popup = dynamic_cast<COVPopupApplet*>(frame->GetPopup());
    ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(popup->text(), "Stall Notes");
    // A button opened it, so there is no source field, and placement uses the applet's right and
    // bottom edges instead.
    EXPECT_EQ(popup->GetSource(), nullptr);
    const Rect applet = frame->windowRect(), r = popup->windowRect();
    EXPECT_EQ(r.right, applet.right);
    EXPECT_EQ(r.top, applet.bottom);
    // Return in the hosted applet confirms; the owner is active again.
    COVFrame* hosted = popup->GetHostedFrame();
    ASSERT_TRUE(ovui::Window::focus() && ovui::Window::focus()->isChild(hosted));
    env.key(ovui::VK_RETURN);
    env.pump();
    EXPECT_EQ(frame->GetPopup(), nullptr);
    EXPECT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(ChildFrames(), 2);
}

TEST_F(Popups, EscapeClosesAnAppletPopupUnlessItsComponentIsInQueryMode) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    for (bool query : {true, false}) {
        SCOPED_TRACE(query ? "query" : "no query");
        auto* popup = dynamic_cast<COVPopupApplet*>(Open(frame, "Keeper"));
        ASSERT_NE(popup, nullptr) << ::testing::PrintToString(mgr->GetShownErrors());
        COVFrame* hosted = popup->GetHostedFrame();
        ASSERT_NE(hosted, nullptr);
        ASSERT_TRUE(ovui::Window::focus() && ovui::Window::focus()->isChild(hosted));
        // The id is copied while the popup exists, because the pointer may no longer be used once
        // Escape has closed it.
        const ovui::WindowId id = popup->id();
        frame->GetBusComp()->SetQueryState(query ? 1 : 0);
        env.key(ovui::VK_ESCAPE);
        env.pump();
        EXPECT_EQ(ovui::Window::isWindow(id), query);
        // Query mode ends before Return is pressed, so Return is tried in the normal state and the
        // next round starts clean.
        frame->GetBusComp()->SetQueryState(0);
        if (query) {
            // Return confirms instead.
            env.key(ovui::VK_RETURN);
            env.pump();
            EXPECT_FALSE(ovui::Window::isWindow(id));
        }
        EXPECT_EQ(frame->GetPopup(), nullptr);
        EXPECT_EQ(mgr->GetActiveFrame(), frame);
    }
}

TEST_F(Popups, APickerWithoutItsMonthGridOpensNothing) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    // The pack's date picker without the grid's place, for this test only.
    auto* pack = const_cast<ov::DialogTemplate*>(ovui::Resources::findDialogTemplate(COVDatePickerDlg::kTemplateId));
    ASSERT_NE(pack, nullptr);
    // The template is shared by the whole program, so the destructor puts it back however the test
    // ends. The first initializer binds the reference and the second makes the full copy, which
    // must happen before the item is erased.
    struct Restore {
        ov::DialogTemplate& pack;
        ov::DialogTemplate kept;
        ~Restore() { pack = kept; }
    } restore{*pack, *pack};
    std::erase_if(pack->items, [](const ov::DialogItemTemplate& item) { return item.id == OVPickerIds::kPlaceholder; });
    mgr->ClearShownErrors();
    const int frames = ChildFrames();
    EXPECT_EQ(Open(frame, "Opened"), nullptr);
    EXPECT_EQ(frame->GetPopup(), nullptr);
    EXPECT_EQ(ChildFrames(), frames);
    // Exactly one message is expected, and the checks above show that the half-made popup left
    // neither a window nor an entry in the frame.
    EXPECT_EQ(ShownNumbers(), std::vector<int>{COVPopup::kMsgPickerFrame});
}

}  // namespace
}  // namespace uiframe::test
