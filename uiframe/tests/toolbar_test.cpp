// The toolbar's buttons: what it takes and refuses, where a button goes, the zoom factors, and a
// click that sends the button's command to its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/main_frame.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

class Toolbar : public DialogsTest {};

// A frame that records the commands it is sent.
class RecordingFrame : public ovui::MainFrame {
public:
    std::vector<uint32_t> commands;

protected:
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI*) override {
        if (code == ovui::CN_COMMAND) commands.push_back(id);
        return code == ovui::CN_COMMAND || code == ovui::CN_HAS_HANDLER;
    }
};

std::vector<std::string> Layout(const COVToolBar& bar) {
    std::vector<std::string> out;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const COVToolBarBtn* b = bar.GetButton(i);
        EXPECT_EQ(b->m_nIndex, i);
        EXPECT_EQ(b->m_pToolBar, &bar);
        out.push_back(b->IsSeparator() ? "|" : b->m_strCommand);
    }
    return out;
}

TEST_F(Toolbar, ButtonsNeedAPictureNameOrACaptionAndGoWhereTheyAreInserted) {
    COVToolBar bar("Tools", nullptr);
    EXPECT_EQ(bar.AddButton("Plain", 19000, "", "", "tip", "", 0), 0);          // neither
    EXPECT_EQ(bar.AddButton("Zero", 0, "", "Zero", "tip", "", 0), 0);           // no command id
    EXPECT_EQ(bar.AddButton("Named", 19001, "named", "", "tip", "", 0), 1);     // a picture's name
    EXPECT_EQ(bar.AddButton("Captioned", 19002, "", "Go", "tip", "Ctrl+G", 0), 1);
    EXPECT_EQ(bar.InsertButton(0, "First", 19003, "", "1st", "", "", 0), 1);
    EXPECT_EQ(bar.InsertButton(99, "Last", 19004, "", "Nth", "", "", 0), 1);      // out of range: appended
    EXPECT_EQ(bar.InsertSeparator(2), 1);
    EXPECT_EQ(Layout(bar), (std::vector<std::string>{"First", "Named", "|", "Captioned", "Last"}));
    EXPECT_EQ(bar.RemoveButton(1), 1);
    EXPECT_EQ(bar.RemoveButton(7), 0);
    EXPECT_EQ(Layout(bar), (std::vector<std::string>{"First", "|", "Captioned", "Last"}));
    EXPECT_EQ(bar.GetButton(4), nullptr);
    EXPECT_EQ(bar.GetButton(2)->m_strText, "Ctrl+G");
    // Zoom factors from 1 to 10 only.
    for (int factor : {0, 11, -1}) EXPECT_EQ(bar.SetZoomFactor(factor), 0) << factor;
    EXPECT_EQ(bar.SetZoomFactor(2), 1);
    EXPECT_EQ(bar.GetZoomFactor(), 2);
    bar.ClearButtons();
    EXPECT_EQ(bar.GetButtonCount(), 0);
}

TEST_F(Toolbar, AClickSendsTheButtonsCommandToTheFrameAndASeparatorTakesNoRoom) {
    RecordingFrame frame;
    ASSERT_TRUE(frame.create("Tools", {0, 0, 640, 480}, ovui::WS_VISIBLE));
    COVToolBar bar("Tools", nullptr);
    bar.AddButton("One", 19010, "", "One", "", "", 0);
    bar.AddSeparator();
    bar.AddButton("Two", 19011, "", "Two", "", "", 0);
    ASSERT_TRUE(bar.CreateBar(&frame, 59406));
    env.pump();
    const ovui::Rect one = bar.GetButtonRect(0), two = bar.GetButtonRect(2);
    EXPECT_TRUE(bar.GetButtonRect(1).isEmpty());
    EXPECT_EQ(one.left, COVToolBar::kLeftMargin);
    EXPECT_EQ(two.left, one.right + COVToolBar::kSeparatorWidth);
    EXPECT_EQ(bar.windowRect().height(), bar.GetBarHeight());
    env.click(bar, {two.left + 3, two.top + 3});
    env.click(bar, {one.right + 2, one.top + 3});  // the separator's room: nothing
    env.pump();
    EXPECT_EQ(frame.commands, (std::vector<uint32_t>{19011}));
    // A press that leaves the button before the release sends nothing.
    env.press(bar, {one.left + 3, one.top + 3});
    env.move(bar, {two.left + 3, two.top + 3});
    env.release(bar, {two.left + 3, two.top + 3});
    env.pump();
    EXPECT_EQ(frame.commands.size(), 1u);
}

}  // namespace
}  // namespace uiframe::test
