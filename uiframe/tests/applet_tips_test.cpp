// The applet's tips on the virtual clock, the tip window's place, and accelerator commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/tip_wnd.h"
#include "uiframe/testing/method_bus_comp.h"
#include "uiframe/testing/session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

class ButtonTips : public UiSession {};

// The pointer rests, moves and leaves; each step runs one idle pass, then the clock moves on.
// A tip shows 500 ms after the pointer came to rest on a button with a tip, a move to another
// button starts the delay again, and the tip goes after 5 s or when the pointer leaves.
TEST_F(ButtonTips, ATipFollowsThePointersRestOnTheVirtualClock) {
    ASSERT_EQ(mgr->BuildView("Keys And Tips View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    env.pump();
    COVFrame* frame = mgr->m_frames[0];
    ASSERT_NE(frame, nullptr);
    const std::string bake = "Bake a batch", burn = "Burn the crust of every loaf in the oven";
    struct Step {
        const char* what;
        const char* over;  // the button under the pointer, or null: the applet's empty corner
        uint32_t ms;
        std::string tip;  // the tip shown afterwards, "" for none
    };
    const Step steps[] = {
        {"resting on Bake for 499 ms", "Bake", 499, ""},
        {"500 ms", "Bake", 1, bake},
        {"still shown 4999 ms later", "Bake", 4999, bake},
        {"gone after 5000 ms", "Bake", 1, ""},
        {"resting on brings no second tip", "Bake", 1000, ""},
        {"off the buttons", nullptr, 0, ""},
        {"back on Bake", "Bake", 300, ""},
        {"on Burn the delay starts again", "Burn", 300, ""},
        {"Burn's tip 500 ms after the move", "Burn", 200, burn},
        {"on Bake Burn's tip goes at once", "Bake", 0, ""},
        {"Bake's tip after 500 ms", "Bake", 500, bake},
        {"leaving takes it away", nullptr, 0, ""},
        {"a button without a tip shows none", "Idle", 1000, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ovui::Window* button = s.over ? frame->GetFieldItemWnd(s.over) : nullptr;
        if (button)
            env.move(*button, {10, 10});
        else
            env.move(*frame, {frame->clientRect().right - 8, frame->clientRect().bottom - 8});
        mgr->DispatchIdle(1);
        env.advance(s.ms);
        COVTipWnd* tip = frame->GetToolTipWnd();
        EXPECT_EQ(tip && tip->isVisible() ? tip->GetText() : std::string(), s.tip);
        if (!tip) continue;
        // At the pointer, 16 pixels below it, in the applet's top-level window.
        const ovui::Point cursor = env.system.cursorPos();
        EXPECT_EQ(tip->parent(), frame->topLevel());
        EXPECT_EQ(tip->windowRect().left, cursor.x);
        EXPECT_EQ(tip->windowRect().top, cursor.y + COVTipWnd::kBelowPoint);
    }
}

// A long tip for a button at the main window's bottom-right corner is moved back inside it.
TEST_F(ButtonTips, ATipAtTheWindowsCornerStaysInsideIt) {
    ASSERT_EQ(mgr->BuildView("Right Edge Tips View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    env.pump();
    COVFrame* frame = mgr->m_frames[0];
    ovui::Window* far = frame->GetFieldItemWnd("Far");
    ASSERT_NE(far, nullptr);
    env.move(*far, {far->clientRect().right - 4, far->clientRect().bottom - 4});
    mgr->DispatchIdle(1);
    env.advance(COVFrame::kToolTipDelay);
    COVTipWnd* tip = frame->GetToolTipWnd();
    ASSERT_NE(tip, nullptr);
    const ovui::Rect area = main.clientRect(), placed = main.screenToClient(tip->windowRect());
    const ovui::Point cursor = main.screenToClient(env.system.cursorPos());
    ASSERT_GT(cursor.x + tip->GetTextSize().cx + 8, area.right - 1);  // it would pass the edge
    EXPECT_EQ(placed.right, area.right - 1);
    EXPECT_EQ(placed.width(), tip->GetTextSize().cx + 8);
    EXPECT_EQ(placed.bottom, std::min(area.bottom - 1, cursor.y + COVTipWnd::kBelowPoint + tip->GetTextSize().cy + 5));
}

// The tip lies 16 pixels below the point, as large as its text in the window's font plus 8 x 5,
// and stays inside its top-level window's client area.
TEST_F(ButtonTips, TheTipWindowStaysInsideItsTopLevelWindow) {
    Form top;
    ASSERT_TRUE(top.make({100, 100, 500, 400}));
    Form child;
    ASSERT_TRUE(MakeChild(child, top, {50, 40, 250, 140}));
    const ovui::Font font(ovui::FontSpec::fromPointTenths(ovui::kDefaultFace, 120, ovui::FW_BOLD));
    child.setFont(&font, false);
    const std::string text = "Rye & spelt";
    const ovui::Size extent = font.textExtent(text);
    const int w = extent.cx + 8, h = extent.cy + 5;
    const ovui::Rect area = top.clientRect();
    struct Case {
        const char* what;
        ovui::Point at;  // in the child's client coordinates
        int left, top;   // in the top-level window's
    };
    const Case cases[] = {
        {"below the point", {10, 10}, 60, 66},
        {"at the right edge", {area.right - 60, 10}, area.right - 1 - w, 66},
        {"at the bottom", {10, area.bottom - 50}, 60, area.bottom - 1 - h},
        {"in the corner", {area.right, area.bottom}, area.right - 1 - w, area.bottom - 1 - h},
        {"left of and above the window", {-200, -200}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVTipWnd tip;
        ASSERT_EQ(tip.Create(text.c_str(), c.at.x, c.at.y, &child), 1);
        EXPECT_EQ(tip.parent(), &top);
        EXPECT_FALSE(tip.isVisible());
        tip.show(ovui::SW_SHOWNA);
        EXPECT_EQ(top.screenToClient(tip.windowRect()), (ovui::Rect{c.left, c.top, c.left + w, c.top + h}));
        EXPECT_EQ(tip.GetTextSize(), extent);
        EXPECT_EQ(tip.text(), text);
        tip.destroy();
    }
    // Drawn in the tip colours, framed in the text colour, the ampersand as a character.
    COVTipWnd tip;
    ASSERT_EQ(tip.Create(text.c_str(), 10, 10, &child), 1);
    tip.show(ovui::SW_SHOWNA);
    const ovui::test::Picture picture = ovui::test::Env::render(tip);
    const ovui::Color back = ovui::System::sysColor(ovui::COLOR_INFOBK), ink = ovui::System::sysColor(ovui::COLOR_INFOTEXT);
    EXPECT_EQ(picture.pixel(0, h / 2), ink);
    EXPECT_EQ(picture.pixel(w - 1, h / 2), ink);
    EXPECT_EQ(picture.pixel(w / 2, 0), ink);
    EXPECT_EQ(picture.pixel(2, 2), back);
    EXPECT_EQ(picture.pixel(w - 3, h - 3), back);
    tip.destroy();
    // No window, no tip; no text, the frame alone.
    COVTipWnd orphan;
    EXPECT_EQ(orphan.Create("x", 0, 0, nullptr), 0);
    COVTipWnd empty;
    ASSERT_EQ(empty.Create(nullptr, 10, 10, &child), 1);
    empty.show(ovui::SW_SHOWNA);
    EXPECT_EQ(empty.windowRect().width(), 8);
    EXPECT_EQ(empty.windowRect().height(), 5);
    empty.destroy();
}

class AcceleratorCommands : public UiSession {};

// Alt and a button's letter reach the applet as the letter + 11304: the button's method runs (a
// failure stays on the frame manager's stack, unshown); a letter whose button has no method, or
// an id no button has, beeps.
TEST_F(AcceleratorCommands, AltAndALetterRunsTheButtonsMethodOrBeeps) {
    ASSERT_EQ(mgr->BuildView("Keys And Tips View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    COVFrame* frame = mgr->m_frames[0];
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFieldItem("Bake")->m_nAccelCommand, 'B' + 11304u);
    EXPECT_EQ(frame->GetFieldItem("Burn")->m_nAccelCommand, 'U' + 11304u);
    EXPECT_EQ(frame->GetFieldItem("Far")->m_nAccelCommand, 0u);
    struct Case {
        uint32_t letter;
        std::vector<std::string> invoked;
        size_t beeps;
        uint16_t error;  // left on the frame manager's stack
    };
    const Case cases[] = {
        {'B', {"Bake"}, 0, 0},
        {'U', {"Burn"}, 0, COVTestMethodBusComp::kBurnRefused},
        {'I', {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.letter));
        COVTestMethodBusComp::s_invoked.clear();
        env.prompt.beeps.clear();
        env.log().clear();
        mgr->ClearErrorMsg();
        frame->setFocus();
        env.key(c.letter, ovui::test::kAlt);
        bool routed = false;
        for (const auto& e : env.log().entries())
            routed = routed || (e.kind == ovui::test::Log::Entry::Command && e.message == c.letter + 11304 && e.result);
        EXPECT_TRUE(routed);
        EXPECT_EQ(COVTestMethodBusComp::s_invoked, c.invoked);
        EXPECT_EQ(env.prompt.beeps.size(), c.beeps);
        if (c.beeps) {
            EXPECT_EQ(env.prompt.beeps[0], static_cast<uint32_t>(ovui::MB_ICONEXCLAMATION));
        }
        EXPECT_EQ(mgr->HasErrorMsg() ? mgr->GetErrorCode() : 0, c.error);
        EXPECT_TRUE(mgr->GetShownErrors().empty());
    }
    // An accelerator id that no button has.
    env.prompt.beeps.clear();
    COVTestMethodBusComp::s_invoked.clear();
    frame->OnAccelKey('Q' + 11304);
    EXPECT_EQ(env.prompt.beeps.size(), 1u);
    EXPECT_TRUE(COVTestMethodBusComp::s_invoked.empty());
}

}  // namespace
}  // namespace uiframe::test
