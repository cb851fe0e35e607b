// The sample's quotes as a user reaches them: the Screens menu's Quotes, the item list made
// active, its applet menu in the menu bar, and its "Update All Prices" pricing every item of the
// quote from the price list (read back with SQLite). The view's picture goes to build/pictures/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/client_fixture.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/frame_list.h"

namespace client::test {
namespace {

class Quotes : public ClientTest {
protected:
    // The sample as built, under its own application.
    void SetUp() override {
        ClientTest::SetUp();
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(ov::test::SampleDir() + "/orvane.db", ov::JoinPath(m_root, "orvane.db"), overwrite);
        std::filesystem::copy_file(ov::test::SampleRepository(), ov::JoinPath(m_root, "OBJECTS/orvane.rep"), overwrite);
        std::string error;
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(m_root, "orvane.db"), m_secret, error)) << error;
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Orvane", "ApplicationName", "Orvane Sales"));
        ASSERT_TRUE(profile->Save(error)) << error;
    }
    std::vector<std::string> Sql(const std::string& statement) const {
        return omtest::SqlRows(ov::JoinPath(m_root, "orvane.db"), statement);
    }
    // The menu bar's popup of that title, or null.
    std::shared_ptr<ovui::Menu> BarMenu(const std::string& title) const {
        const std::shared_ptr<ovui::Menu> bar = Main()->menu();
        for (int i = 0; bar && i < bar->getMenuItemCount(); ++i)
            if (bar->getMenuString(uint32_t(i), ovui::MF_BYPOSITION) == title) return bar->getSubMenu(i);
        return nullptr;
    }
};

TEST_F(Quotes, UpdateAllPricesFromTheItemListsMenuPricesTheQuote) {
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    const uint32_t view = ViewId("Quote Detail View");
    ASSERT_NE(view, 0u) << "the Screens menu has no quotes";
    Command(view);
    env.idle();
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Quote Detail View");
    auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetFrame("Quote Item List Applet"));
    ASSERT_NE(list, nullptr);
    ovui::CDataTbl* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    ovui::Rect cell;
    ASSERT_EQ(grid->cellRect(1, 0, cell), 0);
    env.click(*grid, {cell.left + 4, cell.top + 4});
    env.pump();
    ASSERT_EQ(Mgr()->GetActiveFrame(), list);

    const std::shared_ptr<ovui::Menu> menu = BarMenu("Quote &Items");
    ASSERT_NE(menu, nullptr) << "the item list's menu is not in the menu bar";
    std::vector<std::string> texts;
    uint32_t updateAll = 0;
    for (int i = 0; i < menu->getMenuItemCount(); ++i) {
        texts.push_back(menu->getMenuString(uint32_t(i), ovui::MF_BYPOSITION));
        if (texts.back() == "Update All Prices") updateAll = menu->getMenuItemID(i);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Update Price", "Update All Prices"}));
    ASSERT_NE(updateAll, 0u);
    EXPECT_TRUE(Update(updateAll).enabled);
    ASSERT_EQ(Sql("SELECT count(*) FROM OV_QUOTE_ITEM WHERE BASE_PRICE IS NOT NULL"), std::vector<std::string>{"0"});

    Command(updateAll);
    env.pump();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Base price, discount percent and amount, the next tier's offer.
    EXPECT_EQ(Sql("SELECT LINE_NUM || '|' || BASE_PRICE || '|' || ifnull(DISCNT_PCT, '') || '|' || "
                  "ifnull(DISCNT_AMT, '') || '|' || ifnull(VOL_UPSELL_MSG, '') FROM OV_QUOTE_ITEM "
                  "WHERE QUOTE_ID = '0-QTE1' ORDER BY LINE_NUM"),
              (std::vector<std::string>{
                  "1|100||8|",
                  "2|100|10||Order 6 more to reach the next tier: 20% off the whole line.",
                  "3|15|||",
                  "4|100||0|Order 7 more to reach the next tier: 10% off the units from there on.",
              }));
    const ovui::test::Picture shot = ovui::test::Env::render(*Main());
    std::string error;
    EXPECT_TRUE(shot.savePng(ov::test::PicturesDir() + "/client-quote-view.png", error)) << error;
}

}  // namespace
}  // namespace client::test
