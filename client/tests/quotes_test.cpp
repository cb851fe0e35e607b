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
    // The list applet made active by a click on its first row.
    void ClickFirstRow(const char* applet) {
        auto* list = dynamic_cast<COVFrameList*>(Mgr()->GetFrame(applet));
        ASSERT_NE(list, nullptr) << applet;
        ovui::CDataTbl* grid = list->GetGrid();
        ASSERT_NE(grid, nullptr);
        ovui::Rect cell;
        ASSERT_EQ(grid->cellRect(1, 0, cell), 0);
        env.click(*grid, {cell.left + 4, cell.top + 4});
        env.pump();
        ASSERT_EQ(Mgr()->GetActiveFrame(), list) << applet;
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
    ClickFirstRow("Quote Item List Applet");
    ASSERT_FALSE(HasFatalFailure());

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

// The quote methods as a user reaches them from the applet menus: "Verify" and "Update
// Opportunity" of the quote form, "Configure" of the solution list (the configurator being the
// test library, its model file in the models folder beside the configuration file), then "Quote"
// of an opportunity's quote list. Each is read back with SQLite.
TEST_F(Quotes, TheQuoteMethodsAreReachedFromTheAppletMenus) {
    {
        std::string error;
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("ProductConfigurator", "ConfiguratorDLLName", "qttestconfigurator.so"));
        ASSERT_TRUE(profile->Set("ProductConfigurator", "ConfiguratorModelDir", "models"));
        ASSERT_TRUE(profile->Save(error)) << error;
        std::filesystem::create_directories(ov::JoinPath(m_root, "models"));
        std::filesystem::copy_file(ov::test::SourceDir() + "/sample/models/desk-bundle.ovm",
                                   ov::JoinPath(m_root, "models/desk-bundle.ovm"));
    }
    ASSERT_EQ(StartLoggedOn(), 1);
    env.pump();
    // Runs the item of the menu bar's applet menu of that title; the menu's item texts.
    auto choose = [&](const std::string& title, const std::string& wanted) {
        std::vector<std::string> texts;
        uint32_t command = 0;
        const std::shared_ptr<ovui::Menu> menu = BarMenu(title);
        EXPECT_NE(menu, nullptr) << title << " is not in the menu bar";
        for (int i = 0; menu && i < menu->getMenuItemCount(); ++i) {
            texts.push_back(menu->getMenuString(uint32_t(i), ovui::MF_BYPOSITION));
            if (texts.back() == wanted) command = menu->getMenuItemID(i);
        }
        EXPECT_NE(command, 0u) << wanted;
        if (command) {
            Command(command);
            env.pump();
        }
        EXPECT_TRUE(errors.empty()) << wanted << ": " << errors.front();
        return texts;
    };

    Command(ViewId("Quote Detail View"));
    env.idle();
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Quote Detail View");
    COVFrame* form = Mgr()->GetFrame("Quote Form Applet");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Mgr()->GetActiveFrame(), form);
    const std::vector<std::string> quoteMenu{"Verify", "Update Opportunity"};

    // Q-1001 waits for its prices: the check prices its four items and shows their findings.
    AnswerBoxes(1);
    EXPECT_EQ(choose("&Quote", "Verify"), quoteMenu);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 4), "0\n4\n") << Boxes()[0];
    EXPECT_EQ(Sql("SELECT count(*) FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '0-QTE1' AND BASE_PRICE IS NOT NULL"),
              std::vector<std::string>{"4"});

    // Q-1002, made from the opportunity, is written back to its products.
    ASSERT_EQ(form->InvokeMethod("GotoNext"), 0);
    env.pump();
    ASSERT_EQ(Sql("SELECT count(*) FROM OV_OPTY_PROD WHERE QUOTE_NUM = 'Q-1002'"), std::vector<std::string>{"0"});
    EXPECT_EQ(choose("&Quote", "Update Opportunity"), quoteMenu);
    EXPECT_EQ(Sql("SELECT IFNULL(PRODUCT_ID, '') || '|' || QTY FROM OV_OPTY_PROD WHERE QUOTE_NUM = 'Q-1002' ORDER BY LINE_NUM"),
              (std::vector<std::string>{"0-QPR1|2", "0-QPR2|2", "0-QPR3|1"}));

    // Its desk bundle configured: the care plan dropped, the lamps doubled, a spare chair added.
    ClickFirstRow("Quote Solution List Applet");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(choose("&Solutions", "Configure"), std::vector<std::string>{"Configure"});
    EXPECT_EQ(Sql("SELECT PRODUCT_ID || '|' || QTY || '|' || IFNULL(CFG_INFO, '') FROM OV_QUOTE_ITEM "
                  "WHERE QUOTE_ID = '0-QTE2' ORDER BY LINE_NUM"),
              (std::vector<std::string>{"0-QPR2|2|base", "0-QPR1|3|arm twin", "0-QPR2|1|spare"}));

    // A quote made from the opportunity's products: the two products, then the care plan.
    Command(ViewId("Opportunity Detail View"));
    env.idle();
    env.pump();
    ASSERT_EQ(Mgr()->m_strViewName, "Opportunity Detail View");
    ClickFirstRow("Opportunity Quote List Applet");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(choose("&Opportunity Quotes", "Quote"), std::vector<std::string>{"Quote"});
    const std::vector<std::string> made = Sql("SELECT ROW_ID FROM OV_QUOTE WHERE OPTY_ID = '0-OPT1' AND ROW_ID <> '0-QTE2'");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Sql("SELECT PRODUCT_ID FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + made[0] + "' ORDER BY LINE_NUM"),
              (std::vector<std::string>{"0-QPR1", "0-QPR2", "0-QPR3"}));
    const ovui::test::Picture shot = ovui::test::Env::render(*Main());
    std::string error;
    EXPECT_TRUE(shot.savePng(ov::test::PicturesDir() + "/client-opportunity-view.png", error)) << error;
}

}  // namespace
}  // namespace client::test
