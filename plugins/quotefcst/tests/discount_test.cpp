// Volume discounts, priced through "UpdatePrice" and read back from the database: the tiered walk
// (each tier's units at its own percentage, the first counting tier from unit 1, a gap at the
// percentage below it), the per-tier lookup with its quick test of the tier applied last, the
// next tier suggested, and a quantity that is not a number.
#include <gtest/gtest.h>

#include <string>

#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

using qttest::kCasesQuote;
using qttest::kSampleQuote;

class DiscountTest : public qttest::QuoteTest {
protected:
    // The item priced at that quantity, its price fields as written.
    // The suggestion of an earlier pricing is emptied first: it stays where none is made.
    std::string PricedAt(const char* quote, const char* item, const char* quantity) {
        Sql(std::string("UPDATE OV_QUOTE_ITEM SET VOL_UPSELL_MSG = NULL WHERE ROW_ID = '") + item + "'");
        COVBCQuoteItem* items = Items(quote, item);
        if (!items) return "<no items>";
        EXPECT_EQ(items->SetFieldValue("Quantity", quantity, 0, 0), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(Invoke(items, "UpdatePrice"), "SUCCESS") << storetest::FirstMessage(*items);
        EXPECT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        return PriceRow(item);
    }
    // The suggestion's text: message, quantity needed, percent (none without a number).
    struct Upsell {
        uint16_t number = 0;
        const char* needed = "";
        const char* percent = "";
        std::string Text() const { return number ? Message(number, CStringArray{needed, percent}) : ""; }
    };
};

// Price 100 throughout. Columns: base, percent, amount, unit, tier applied, upsell tier, message.
TEST_F(DiscountTest, TieredTiersDiscountEachUnitAtItsTiersPercentage) {
    struct Case {
        const char* what;
        const char* quote;
        const char* item;
        const char* quantity;
        const char* row;  // without the suggestion's text
        Upsell upsell;
    };
    const uint16_t tiered = OVMSG_QI_UPSELL_TIERED;
    const Case cases[] = {
        // 1-10 at 0 %, 11-20 at 10 %, 21 and above at 20 %: 0 + 100 + 100 = 200 over 25 units.
        {"three tiers, 25", kSampleQuote, "0-QTI1", "25", "100||8||0-QVT3|", {}},
        // 100 over 20 units; the open tier is suggested from 21.
        {"three tiers, 20", kSampleQuote, "0-QTI1", "20", "100||5||0-QVT2|0-QVT3", {tiered, "1", "20"}},
        // The first tier gives nothing: 0 per unit, and 7 more reach the second.
        {"three tiers, 4", kSampleQuote, "0-QTI1", "4", "100||0||0-QVT1|0-QVT2", {tiered, "7", "10"}},
        // No quantity: nothing computed, the first tier suggested with its minimum.
        {"three tiers, 0", kSampleQuote, "0-QTI1", "0", "100|||||0-QVT1", {tiered, "1", "0"}},
        // A single tier 10-19 at 5 %: all 15 units discounted, 75 over 15; nothing above it.
        {"single tier, 15", kCasesQuote, "0-TQI1", "15", "100||5||0-TVT1|", {}},
        // A gap 11-14 after 1-10 at 0 %: nothing, the first tier applied, 3 more to 15.
        {"gap, 12", kCasesQuote, "0-TQI2", "12", "100||0||0-TVT2|0-TVT3", {tiered, "3", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string row = PricedAt(c.quote, c.item, c.quantity);
        EXPECT_EQ(row, std::string(c.row) + "|" + c.upsell.Text());
    }
}

TEST_F(DiscountTest, PerTierTheTierHoldingTheQuantityGivesItsPercentage) {
    struct Case {
        const char* quantity;
        const char* row;
        Upsell upsell;
    };
    const uint16_t perTier = OVMSG_QI_UPSELL_PER_TIER;
    const Case cases[] = {
        // 11-20 at 10 %; 6 more reach 21 and its 20 %.
        {"15", "100|10|||0-QVT5|0-QVT6", {perTier, "6", "20"}},
        // The open tier: nothing above it.
        {"25", "100|20|||0-QVT6|", {}},
        {"5", "100|0|||0-QVT4|0-QVT5", {perTier, "6", "10"}},
        {"0", "100|||||0-QVT4", {perTier, "1", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        const std::string row = PricedAt(kSampleQuote, "0-QTI2", c.quantity);
        EXPECT_EQ(row, std::string(c.row) + "|" + c.upsell.Text());
    }
}

// The tier applied last still holds the quantity: nothing is read or changed, the suggestion
// included; outside its bounds the tiers are read again.
TEST_F(DiscountTest, PerTierKeepsTheTierAppliedWhileItHoldsTheQuantity) {
    const std::string before = PriceRow("0-TQI4");
    ASSERT_EQ(before, "100|10|||0-QVT5|0-QVT6|Kept as it was");
    for (const char* quantity : {"15", "11", "20"}) {
        SCOPED_TRACE(quantity);
        COVBCQuoteItem* items = Items(kCasesQuote, "0-TQI4");
        ASSERT_TRUE(items);
        ASSERT_EQ(items->SetFieldValue("Quantity", quantity, 0, 0), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(Invoke(items, "UpdateVolDiscount"), "SUCCESS");
        ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(PriceRow("0-TQI4"), before);
    }
    COVBCQuoteItem* items = Items(kCasesQuote, "0-TQI4");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->SetFieldValue("Quantity", "21", 0, 0), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Invoke(items, "UpdateVolDiscount"), "SUCCESS");
    ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Column("OV_QUOTE_ITEM", "DISCNT_PCT, VOL_DISCNT_ITEM_ID, VOL_UPSELL_ITEM_ID", "0-TQI4"), "20|0-QVT6|");
}

// A quantity stored as text that is not a number counts as 0: the tier search holds the number
// 0 and nothing of the text, and the item is priced as at quantity 0.
TEST_F(DiscountTest, AQuantityThatIsNoNumberCountsAsZero) {
    const std::string atZero = PricedAt(kSampleQuote, "0-QTI2", "0");
    std::string zeroSearch;
    ASSERT_EQ(Sibling(kQIVolDiscountItemBC)->GetSearchSpec(zeroSearch), 0);
    ASSERT_NE(zeroSearch.find("<= 0"), std::string::npos) << zeroSearch;
    for (const char* text : {"1) OR ([Minimum Quantity] > 0", "abc", "12 apples", "--3", "1 000"}) {
        SCOPED_TRACE(text);
        Sql("UPDATE OV_QUOTE_ITEM SET QTY = '" + std::string(text) + "', BASE_PRICE = NULL WHERE ROW_ID = '0-QTI2'");
        ASSERT_EQ(Column("OV_QUOTE_ITEM", "QTY", "0-QTI2"), text);
        COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI2");
        ASSERT_TRUE(items);
        EXPECT_EQ(Invoke(items, "UpdatePrice"), "SUCCESS") << storetest::FirstMessage(*items);
        std::string search;
        ASSERT_EQ(Sibling(kQIVolDiscountItemBC)->GetSearchSpec(search), 0);
        EXPECT_EQ(search, zeroSearch);
        ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(PriceRow("0-QTI2"), atZero);
    }
}

}  // namespace
