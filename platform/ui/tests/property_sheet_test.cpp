// Property sheets: the size of the largest page, the tabs that switch pages when both pages
// agree, the sheet's own modal loop that leaves its owner enabled, and Cancel turned into Close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/tests/test_paths.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/memory_resources.h"

namespace ovui::test {
namespace {

constexpr uint16_t kSmallPage = 30210, kLargePage = 30211;
constexpr uint32_t kPageButton = 300;

void addPages(MemoryResources& res) {
    for (const auto& [id, cx, cy] : {std::tuple<uint16_t, int, int>{kSmallPage, 160, 90}, {kLargePage, 220, 140}}) {
        ov::DialogTemplate d;
        d.id = id;
        d.cx = cx;
        d.cy = cy;
        d.style = WS_CHILD;
        d.items = {{uint16_t(kPageButton), "Button", "Act", {8, 8, 80, 30}, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0}};
        res.table().dialogs.push_back(d);
    }
    res.enter();
}

// A page that records what it was told and may refuse to give way.
class Page : public PropertyPage {
public:
    Page(uint16_t id, const char* caption, std::vector<std::string>& journal)
        : PropertyPage(id, caption), m_journal(journal) {}
    bool keep = false;

protected:
    bool onSetActive() override { return m_journal.push_back(caption() + " shown"), true; }
    bool onKillActive() override { return m_journal.push_back(caption() + " leaves"), !keep; }

private:
    std::vector<std::string>& m_journal;
};

struct SheetScene {
    SheetScene() {
        addPages(res);
        EXPECT_TRUE(owner.create({"", "Owner", WS_CAPTION | WS_VISIBLE, 0, {0, 0, 800, 600}}));
        sheet.addPage(&first);
        sheet.addPage(&second);
    }
    Env env;
    MemoryResources res;
    Window owner;
    std::vector<std::string> journal;
    Page first{kSmallPage, "General", journal}, second{kLargePage, "Advanced Options", journal};
    PropertySheet sheet{"Settings", 1};
};

TEST(PropertySheet, IsAsLargeAsItsLargestPageAndOpensOnTheFirstPageAsked) {
    SheetScene s;
    ASSERT_TRUE(s.sheet.create(&s.owner, WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(s.sheet.getActiveIndex(), 1);
    EXPECT_EQ(s.journal, (std::vector<std::string>{"Advanced Options shown"}));
    EXPECT_FALSE(s.first.isVisible());
    EXPECT_TRUE(s.second.isVisible());
    const Rect page = s.sheet.pageRect();
    EXPECT_EQ(page.width(), 220);
    EXPECT_EQ(page.height(), 140);
    // Both pages sit at the page place; the buttons are below it, OK left of Cancel.
    EXPECT_EQ(s.first.windowRect().left - s.sheet.clientToScreen(Point{0, 0}).x, page.left);
    const Rect ok = s.sheet.getDlgItem(IDOK)->windowRect(), cancel = s.sheet.getDlgItem(IDCANCEL)->windowRect();
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_GT(ok.top, s.sheet.clientToScreen(Point{0, page.bottom}).y);
    // The tabs stand side by side, each wide enough for its caption.
    EXPECT_EQ(s.sheet.tabRect(0).right, s.sheet.tabRect(1).left);
    EXPECT_GT(s.sheet.tabRect(1).width(), s.sheet.tabRect(0).width());
}

TEST(PropertySheet, ATabClickSwitchesPagesOnlyWhenTheShownPageGivesWay) {
    SheetScene s;
    ASSERT_TRUE(s.sheet.create(&s.owner, WS_CAPTION | WS_SYSMENU));
    s.journal.clear();
    const Rect tab = s.sheet.tabRect(0);
    s.second.keep = true;
    s.env.click(s.sheet, {tab.left + 4, tab.top + 4});
    EXPECT_EQ(s.sheet.getActiveIndex(), 1);
    s.second.keep = false;
    s.env.advance(1000);  // not a double click
    s.env.click(s.sheet, {tab.left + 4, tab.top + 4});
    EXPECT_EQ(s.sheet.getActiveIndex(), 0);
    EXPECT_TRUE(s.first.isVisible());
    EXPECT_FALSE(s.second.isVisible());
    EXPECT_EQ(s.journal, (std::vector<std::string>{"Advanced Options leaves", "Advanced Options leaves",
                                                   "General shown"}));
    EXPECT_FALSE(s.sheet.setActivePage(5));
    // The picture: the active tab joins its page in the button face; the others stand lower.
    const Picture p = Env::render(s.sheet);
    // The picture holds the whole window: client points move by the frame.
    const Point origin = s.sheet.clientToScreen(Point{0, 0});
    const int dx = origin.x - s.sheet.windowRect().left, dy = origin.y - s.sheet.windowRect().top;
    const Rect active = s.sheet.tabRect(0), other = s.sheet.tabRect(1);
    EXPECT_EQ(p.pixel(dx + active.left + 4, dy + active.top), System::sysColor(COLOR_3DLIGHT));
    EXPECT_EQ(p.pixel(dx + other.left + 4, dy + other.top + 1), System::sysColor(COLOR_BTNFACE));
    EXPECT_EQ(p.pixel(dx + active.left + 4, dy + active.bottom), System::sysColor(COLOR_BTNFACE));
    std::string error;
    EXPECT_TRUE(p.savePng(ov::test::PicturesDir() + "/property-sheet.png", error)) << error;
}

TEST(PropertySheet, ItsOwnLoopLeavesTheOwnerEnabledAndCancelToCloseLeavesOneButton) {
    SheetScene s;
    ASSERT_TRUE(s.sheet.create(&s.owner, WS_CAPTION | WS_SYSMENU));
    bool ownerEnabled = false, inLoop = false;
    s.env.modal.answer(ModalKind::Dialog, "PropertySheet", [&](ModalRequest& r) -> intptr_t {
        EXPECT_EQ(r.window, &s.sheet);
        ownerEnabled = s.owner.isEnabled();
        inLoop = s.sheet.inModalLoop();
        s.second.cancelToClose();
        EXPECT_EQ(s.sheet.getDlgItem(IDOK)->text(), PropertySheet::kCloseText);
        EXPECT_FALSE(s.sheet.getDlgItem(IDCANCEL)->isVisible());
        s.env.click(*s.sheet.getDlgItem(IDOK), {4, 4});
        return 0;
    });
    EXPECT_EQ(s.sheet.runModalLoop(), IDOK);
    EXPECT_TRUE(ownerEnabled);
    EXPECT_TRUE(inLoop);
    EXPECT_FALSE(s.sheet.inModalLoop());
}

}  // namespace
}  // namespace ovui::test
