// The main toolbar on the sample's accounts: the query list after the grip and its label, hidden
// when the area leaves it too narrow, the grip's bounds, and a chosen entry running its query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/font.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/toolbar_combo.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {
namespace {

using ovui::Point;
using ovui::Rect;

class MainToolbar : public DeskSession {
protected:
    void SetUp() override {
        DeskSession::SetUp();
        if (HasFatalFailure()) return;
        bar = std::make_unique<COVToolBarCombo>(mgr.get());
        bar->AddButton("Save", 19001, "", "Save", "", "", 0);
        bar->AddButton("Print", 19002, "", "Print", "", "", 0);
        ASSERT_TRUE(bar->Create(&main, 59392));
        mgr->m_pQueryCombo = bar->GetComboBox();
        env.pump();
    }
    void TearDown() override {
        bar.reset();
        DeskSession::TearDown();
    }
    // The grip dragged to x and let go there.
    void DragGrip(int x) {
        // Apart from the last press by more than the double-click time.
        env.advance(2 * env.system.doubleClickTime());
        const int y = (bar->GetGripRect().top + bar->GetGripRect().bottom) / 2;
        env.press(*bar, {bar->GetGripX() + 2, y});
        env.release(*bar, {x, y});
        env.pump();
    }
    Rect List() const { return bar->screenToClient(bar->GetComboBox()->windowRect()); }

    std::unique_ptr<COVToolBarCombo> bar;
};

TEST_F(MainToolbar, TheListFollowsTheGripAndHidesWhenItsAreaIsTooNarrow) {
    EXPECT_EQ(bar->GetGripPercent(), 77);
    EXPECT_EQ(bar->GetGripX(), bar->clientRect().width() * 77 / 100);
    const int label = ovui::System::menuFont().textExtent(bar->GetQueryLabel()).cx;
    EXPECT_FALSE(bar->GetQueryLabel().empty());
    EXPECT_EQ(List().left, bar->GetGripRect().right + 6 + label + 6);
    bar->SetQueryLabel("");
    EXPECT_EQ(List().left, bar->GetGripRect().right + 6);
    EXPECT_EQ(List().right, bar->GetBarRect().right);
    // The list as wide as the area leaves it: 49 pixels hide it, 50 show it.
    struct Case {
        int width;
        bool shown;
    };
    for (const Case& c : {Case{49, false}, Case{50, true}, Case{49, false}, Case{300, true}}) {
        SCOPED_TRACE(c.width);
        DragGrip(bar->GetBarRect().right - 12 - c.width);
        EXPECT_EQ(List().width(), c.width);
        EXPECT_EQ(bar->GetComboBox()->isVisible(), c.shown);
    }
    // The bar is as high as the list's row needs.
    EXPECT_GE(bar->GetMinHeight(), bar->GetComboBox()->GetRowHeight() + 2);
}

TEST_F(MainToolbar, TheLabelShowsOnlyWithItsList) {
    // The label's room: from the grip to the list, on the bar's height.
    const Rect label{bar->GetGripRect().right + 6, bar->GetBarRect().top, List().left - 6, bar->GetBarRect().bottom};
    const ovui::Color text = ovui::System::sysColor(ovui::COLOR_BTNTEXT);
    auto inked = [&] {
        const ovui::test::Picture p = ovui::test::Env::render(*bar);
        int n = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x) n += p.pixel(x, y) == text;
        return n;
    };
    struct Case {
        const char* what;
        CStringArray queries;
        int show;
    };
    for (const Case& c : {Case{"a view whose object has no queries", {}, 0},
                          Case{"a view with its queries", {"Open Accounts"}, 1}}) {
        SCOPED_TRACE(c.what);
        mgr->InitQueryList(c.queries, c.show, "");
        EXPECT_EQ(bar->GetComboBox()->isVisible(), c.show == 1);
        EXPECT_EQ(inked() > 0, c.show == 1);
    }
}

TEST_F(MainToolbar, TheGripStaysAfterTheButtonsStartAndLeavesTheLabelItsRoom) {
    const int label = ovui::System::menuFont().textExtent(bar->GetQueryLabel()).cx;
    struct Case {
        const char* what;
        int to;
        int grip;
    };
    const Case cases[] = {
        {"before the first button", 5, bar->GetButtonsRect().left},
        {"past the bar's end", bar->clientRect().right, bar->GetBarRect().right - label - 12},
        {"in between", 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragGrip(c.to);
        EXPECT_EQ(bar->GetGripX(), c.grip);
    }
}

TEST_F(MainToolbar, ChoosingAQueryRunsItForTheView) {
    Sql("INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES "
        "('1-DSQ1', 'Account', 'Leeds', ''), ('1-DSQ2', 'Account', 'Lisbon', '')");
    ASSERT_NE(Build("Account Desk View", "Account Desk Applet"), nullptr);
    mgr->BuildQueryList(0, 0);
    COVBitmapCombo* list = bar->GetComboBox();
    ASSERT_EQ(list->getCount(), 2);
    list->setFocus();
    list->showDropDown(true);
    env.key(ovui::VK_DOWN);
    env.key(ovui::VK_DOWN);
    env.key(ovui::VK_RETURN);
    // The list's notifications of the choice are queued.
    env.pump();
    std::string applied;
    mgr->m_pBusObj->GetNamedQuery(applied);
    EXPECT_EQ(applied, list->getLBText(list->getCurSel()));
    EXPECT_EQ(applied, "Lisbon");
    EXPECT_EQ(TakeShown(), std::vector<int>{});
}

}  // namespace
}  // namespace uiframe::test
