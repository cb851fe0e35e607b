/*
 * Builds one sample view under different manager settings and checks the windows that its control
 * definitions turn into. Each test gets the applet through a shared helper, then compares the
 * field items, which hold the ids and styles, with the real windows. The font and
 * reading-direction settings are applied before a build, so a test that compares settings takes
 * the view down by building an empty view name and then builds it again. Frame and window pointers
 * from an earlier build must not be used after that.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/font.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

// The bit of an item's style that has to agree with whether its window is visible.
constexpr uint32_t kVisible = 0x10000000;

class AppletCreation : public UiSession {
protected:
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
    // failed build therefore prints the manager's errors and carries on, and an empty frame list
    // gives null, which callers must check.
    COVFrame* Controls() {
        EXPECT_EQ(mgr->BuildView("Controls View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1)
            << testing::PrintToString(mgr->GetShownErrors());
        return mgr->m_frames.empty() ? nullptr : mgr->m_frames[0];
    }
    static ovui::Window* Window(COVFrame* frame, const char* control) { return frame->GetFieldItemWnd(control); }
    static COVFieldItem* Item(COVFrame* frame, const char* control) { return frame->GetFieldItem(control); }
};

TEST_F(AppletCreation, ControlsGetTheirClassesIdsInOrderStylesAndTheFirstOnTop) {
    COVFrame* frame = Controls();
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* control;
        const char* className;
        uint32_t lowBits;  // of the item's style
        bool visible;
    };
    // The order of the rows is part of the test. The index of a row gives its control id and its
    // place from the top, so Bake, at index 3, must have the first id plus 3 and z-index 3.
    const Case cases[] = {
        {"AppletTitle", "Button", ovui::BS_OWNERDRAW, true},
        {"Kind Label", "Static", 0, true},
        {"Frame Group", "Button", ovui::BS_GROUPBOX, true},
        {"Bake", "Button", ovui::BS_PUSHBUTTON, true},
        {"Open", "Button", ovui::BS_AUTOCHECKBOX, true},
        {"Kind", "ComboBox", ovui::CBS_DROPDOWNLIST, true},
        {"Hidden Label", "Static", 0, false},
    };
    // One line per control in the dump, first the topmost.
    const std::string dump = ovui::test::Env::dumpTree(*frame);
    size_t at = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.control);
        COVFieldItem* item = Item(frame, c.control);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nControlId, COVFrame::kFirstControlId + i);
        // The low four bits hold the kind of button or combo box, so other style bits do not
        // disturb this comparison.
        EXPECT_EQ(item->m_nStyle & 0xF, c.lowBits);
        EXPECT_EQ((item->m_nStyle & kVisible) != 0, c.visible);
        ovui::Window* window = Window(frame, c.control);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->className(), c.className);
        EXPECT_EQ(window->controlId(), COVFrame::kFirstControlId + i);
        EXPECT_EQ(window->zIndex(), static_cast<int>(i));
        EXPECT_EQ(window->isVisible(), c.visible);
        // The spaces around the id keep it from matching the beginning of a longer number.
        const size_t line = dump.find(" ctl=" + std::to_string(COVFrame::kFirstControlId + i) + " ");
        ASSERT_NE(line, std::string::npos);
        EXPECT_GT(line, at);  // in order from the top
        at = line;
    }
    // The automatic horizontal scroll bit is cleared for buttons, check boxes and group boxes only.
    EXPECT_EQ(Item(frame, "Frame Group")->m_nStyle & 0x80, 0u);
    EXPECT_EQ(Item(frame, "Bake")->m_nStyle & 0x80, 0u);
    EXPECT_EQ(Item(frame, "Open")->m_nStyle & 0x80, 0u);
    // Compares under the mask of the sort style, so the list must be sorted whatever other bits
    // are set.
    EXPECT_EQ(Item(frame, "Kind")->m_nStyle & ovui::CBS_SORT, ovui::CBS_SORT);
    EXPECT_EQ(dynamic_cast<COVFrameButton*>(Window(frame, "Open"))->GetButtonType(), COVFrameButton::CheckBox);
    EXPECT_NE(dynamic_cast<COVFrameButton*>(Window(frame, "Bake")), nullptr);
    // Captions: the definition's; a form check box without one keeps it empty.
    EXPECT_EQ(Window(frame, "Kind Label")->text(), "Kind");
    EXPECT_EQ(Item(frame, "Open")->m_strCaption, "");
    // The form is the child frame's view under its fixed id, on its own document.
    EXPECT_EQ(frame->controlId(), COVFrame::kFormId);
    EXPECT_EQ(frame->templateId(), COVFrame::kTemplateId);
    EXPECT_EQ(frame->GetChildFrame()->activeView(), frame);
    EXPECT_EQ(frame->GetChildFrame()->exStyle() & ovui::WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(frame->GetChildFrame()->text(), "Controls");
}

TEST_F(AppletCreation, FontsFollowTheClassAndTheBoldAndUniformSettings) {
    struct Case {
        int bold, uniform;
        int comboWeight;  // the editable classes'
    };
    // The third row shows that the uniform setting overrides bold: with both on, the combo box has
    // normal weight.
    const Case cases[] = {{1, 0, ovui::FW_BOLD}, {0, 0, ovui::FW_NORMAL}, {1, 1, ovui::FW_NORMAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bold " << c.bold << " uniform " << c.uniform);
        // Both settings come before the build because the windows receive their fonts as they are
        // created.
        mgr->SetBoldControls(c.bold);
        mgr->SetUniformFont(c.uniform);
        COVFrame* frame = Controls();
        ASSERT_NE(frame, nullptr);
        for (const char* control : {"Kind Label", "Frame Group", "Bake", "Open", "AppletTitle"}) {
            const ovui::Font* font = Window(frame, control)->font();
            ASSERT_NE(font, nullptr) << control;
            EXPECT_EQ(font->spec().weight, ovui::FW_NORMAL) << control;
            // Compares pointers, so these controls must share the manager's own font object and
            // not merely one that looks alike.
            EXPECT_EQ(font, mgr->GetFont(1, 0)) << control;
        }
        const ovui::Font* combo = Window(frame, "Kind")->font();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->spec().weight, c.comboWeight);
        // Bold changes the weight alone; the height stays that of the common font.
        EXPECT_EQ(combo->spec().height, mgr->GetFont(1, 0)->spec().height);
        // Takes the view down so that the next case creates its windows again with its own
        // settings.
        mgr->BuildView("", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr);
    }
}

TEST_F(AppletCreation, RightToLeftTogglesTheReadingLayoutAndTextSide) {
    COVFrame* ltr = Controls();
    ASSERT_NE(ltr, nullptr);
    struct Styles {
        uint32_t style, exStyle;
    };
    // Keeps copies of the style values by control name, since the left-to-right windows are gone
    // once the view is replaced.
    std::map<std::string, Styles> before;
    for (COVFieldItem* item : ltr->GetFieldItems())
        before[item->m_strControlName] = {Window(ltr, item->m_strControlName.c_str())->style(),
                                          Window(ltr, item->m_strControlName.c_str())->exStyle()};
    mgr->BuildView("", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr);
    mgr->m_bRightToLeft = 1;
    COVFrame* rtl = Controls();
    ASSERT_NE(rtl, nullptr);
    struct Case {
        const char* control;
        uint32_t exStyle;  // added
        uint32_t toggled;  // style bits changed
    };
    // Labels gain one extended bit and have a different style bit toggled than the push button and
    // check box. The group box, combo box and title gain all three extended bits but keep their
    // style unchanged.
    const Case cases[] = {
        {"Kind Label", 0x2000, 0x2},   {"Hidden Label", 0x2000, 0x2}, {"Bake", 0x7000, 0x20},
        {"Open", 0x7000, 0x20},        {"Frame Group", 0x7000, 0},    {"Kind", 0x7000, 0},
        {"AppletTitle", 0x7000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ovui::Window* w = Window(rtl, c.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->exStyle() & 0x7000, c.exStyle);
        // The exclusive or leaves exactly the bits that differ between the two builds, so an
        // unexpected change anywhere in the style fails too. For Bake the result must be 0x20 and
        // nothing else.
        EXPECT_EQ(w->style() ^ before[c.control].style, c.toggled);
        // None of these bits was set before, which proves that the right-to-left build added them.
        EXPECT_EQ(before[c.control].exStyle & 0x7000, 0u);
    }
}

}  // namespace
}  // namespace uiframe::test
