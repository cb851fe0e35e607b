// The quote component: a quote made from the sample's opportunity (products, then the service
// covering the first, the note left out, each item priced), undone and redone with its row id;
// the methods by name; the quotes each view mode shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/quotefcst/bc_quote.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

constexpr const char* kOpportunity = "0-OPT1";

class QuoteCompTest : public qttest::QuoteTest {
protected:
    // The opportunity's quotes in an "Opportunity" business object of their own.
    COVBCQuote* OpportunityQuotes(const std::string& opportunityId = kOpportunity) {
        COVBusObj* bo = BusObj("Opportunity");
        if (!bo) return nullptr;
        m_quoteBO = bo;
        COVBusComp* opportunity = BusComp(bo, "Opportunity");
        EXPECT_EQ(opportunity->SetSearchSpec("Id", opportunityId, 1, 0), 0) << storetest::FirstMessage(*opportunity);
        EXPECT_EQ(opportunity->Execute(0, 0, 0), 0) << storetest::FirstMessage(*opportunity);
        EXPECT_EQ(opportunity->Home(), 0) << storetest::FirstMessage(*opportunity);
        auto* quotes = dynamic_cast<COVBCQuote*>(BusComp(bo, "Quote"));
        EXPECT_TRUE(quotes) << "Quote is not made as COVBCQuote";
        if (!quotes) return nullptr;
        EXPECT_EQ(quotes->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quotes);
        quotes->Home();
        return quotes;
    }
    // The quote's items: "product|service flag|covered item|opportunity product|base price".
    std::vector<std::string> QuoteItems(const std::string& quoteId) const {
        return Sql("SELECT PRODUCT_ID, SRVC_FLG, IFNULL(COVERED_ITEM_ID, ''), IFNULL(OPTY_PROD_ID, ''), "
                   "IFNULL(BASE_PRICE, '') FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "' ORDER BY LINE_NUM");
    }
    std::vector<std::string> ItemIds(const std::string& quoteId) const {
        return Sql("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "' ORDER BY LINE_NUM");
    }
    std::vector<std::string> OpportunityQuoteIds() const {
        return Sql("SELECT ROW_ID FROM OV_QUOTE WHERE OPTY_ID = '0-OPT1' ORDER BY ROW_ID");
    }
};

// Products first in line order, then the service, which covers the lamp's new item; the note
// is left out; every item is priced from the price list the new quote starts on (the care plan
// at 5 plus a tenth of the lamp's 100).
TEST_F(QuoteCompTest, AQuoteTakesTheOpportunitysProductsThenItsServices) {
    COVBCQuote* quotes = OpportunityQuotes();
    ASSERT_TRUE(quotes);
    const std::vector<std::string> before = OpportunityQuoteIds();
    ASSERT_EQ(Invoke(quotes, "Quote"), "") << storetest::FirstMessage(*quotes);
    std::string quoteId;
    ASSERT_EQ(quotes->GetIdValue(quoteId), 0);
    std::vector<std::string> after = OpportunityQuoteIds();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Named after the opportunity, on the price list a new quote starts on.
    EXPECT_EQ(Column("OV_QUOTE", "NAME || '|' || PRICE_LIST_ID || '|' || CURCY_CD", quoteId),
              "Harbour Supplies Second Floor|0-QPL1|EUR");
    const std::vector<std::string> ids = ItemIds(quoteId);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(QuoteItems(quoteId), (std::vector<std::string>{"0-QPR1|||0-OPP1|100", "0-QPR2|||0-OPP2|100",
                                                             "0-QPR3|Y|" + ids[0] + "|0-OPP3|15"}));
}

// Undo removes the made quote with its items; redo makes it again under the same row id.
TEST_F(QuoteCompTest, UndoRemovesTheQuoteAndRedoMakesItAgain) {
    COVBCQuote* quotes = OpportunityQuotes();
    ASSERT_TRUE(quotes);
    ASSERT_EQ(quotes->Quote(), 0) << storetest::FirstMessage(*quotes);
    std::string quoteId;
    ASSERT_EQ(quotes->GetIdValue(quoteId), 0);
    ASSERT_EQ(quotes->HasUndo(), 1);
    ASSERT_EQ(quotes->Undo(), 0) << storetest::FirstMessage(*quotes);
    EXPECT_EQ(Column("OV_QUOTE", "ROW_ID", quoteId), "<no row>");
    EXPECT_TRUE(ItemIds(quoteId).empty());
    ASSERT_EQ(quotes->HasRedo(), 1);
    ASSERT_EQ(quotes->Redo(), 0) << storetest::FirstMessage(*quotes);
    EXPECT_EQ(Column("OV_QUOTE", "OPTY_ID", quoteId), kOpportunity);
    EXPECT_EQ(ItemIds(quoteId).size(), 3u);
}

}  // namespace
