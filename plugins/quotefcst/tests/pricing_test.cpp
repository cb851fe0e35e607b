// Pricing one item: the base price from the quote's price list (queried again only when the
// item's price list or product changes), the prices cleared where there is no price-list item,
// a service's price from the item it covers by the pricing method, and a failure that leaves the
// prices cleared with its first message kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

using qttest::kCasesQuote;
using qttest::kSampleQuote;

class PricingTest : public qttest::QuoteTest {};

// The prices written for an item by "UpdatePrice": base price and the discount fields.
TEST_F(PricingTest, TheBasePriceComesFromThePriceList) {
    struct Case {
        const char* quote;
        const char* item;
        const char* result;
        const char* row;  // base, percent, amount, unit, tier, upsell tier (message left out)
    };
    const Case cases[] = {
        // The desk's list price; no volume discount, so its earlier discount stays.
        {kCasesQuote, "0-TQI5", "SUCCESS", "250||50||||"},
        // The stool is on no price list: every price cleared.
        {kCasesQuote, "0-TQI3", "SUCCESS", "||||||"},
        // An item without a product: the same.
        {kCasesQuote, "0-TQIB", "SUCCESS", "||||||"},
        // A quote without a price list: the same.
        {"0-TQT2", "0-TQIA", "SUCCESS", "||||||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        COVBCQuoteItem* items = Items(c.quote, c.item);
        ASSERT_TRUE(items);
        EXPECT_EQ(Invoke(items, "UpdatePrice"), c.result) << storetest::FirstMessage(*items);
        ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        const std::string row = PriceRow(c.item);
        EXPECT_EQ(row.substr(0, row.rfind('|') + 1), c.row);
    }
}

}  // namespace

namespace {

// The statements traced since the last call that read the price-list items.
size_t PriceListQueries() {
    auto& lines = omtest::TracedSql();
    const size_t n = static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("OV_PRICE_LIST_ITEM") != std::string::npos && line.find("SELECT") != std::string::npos;
    }));
    lines.clear();
    return n;
}

// The same price list and product as the last lookup: the price-list item is not read again, for
// another item of the same product neither; another product reads it.
TEST_F(PricingTest, TheSamePriceListAndProductAreQueriedOnce) {
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI1");
    ASSERT_TRUE(items);
    m_model->SetSqlTextCallback(&omtest::TraceSql);
    omtest::TracedSql().clear();
    struct Step {
        const char* item;
        size_t queries;
    };
    for (const Step& step : {Step{"0-QTI1", 1}, Step{"0-QTI1", 0}, Step{"0-QTI4", 0}, Step{"0-QTI2", 1},
                             Step{"0-QTI1", 1}}) {
        SCOPED_TRACE(step.item);
        ASSERT_EQ(items->PositionById(step.item, 0), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(Invoke(items, "UpdatePrice"), "SUCCESS") << storetest::FirstMessage(*items);
        EXPECT_EQ(Value(items, "Base Price"), "100");
        ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(PriceListQueries(), step.queries);
    }
    m_model->SetSqlTextCallback(nullptr);
}

// A service takes the price-list terms and, by its method, a percentage of the covered item's
// own price (net price) or of its base price, plus the fixed amount; without a method or a
// percentage its base price stays the list price. The desk covered costs 250 less 50, 200.
TEST_F(PricingTest, AServiceIsPricedFromTheItemItCovers) {
    struct Case {
        const char* item;
        const char* base;
        const char* terms;  // amount, percent, method, covered base and item price
    };
    const Case cases[] = {
        {"0-TQI6", "25", "5|10|Net Price|250|200"},  // 200 x 10 % + 5
        {"0-TQI7", "30", "5|10|List Price|250|200"}, // 250 x 10 % + 5
        {"0-TQI8", "5", "5|10||250|200"},            // no method
        {"0-TQI9", "5", "5||Net Price|250|200"},     // no percentage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        COVBCQuoteItem* items = Items(kCasesQuote, c.item);
        ASSERT_TRUE(items);
        EXPECT_EQ(Invoke(items, "UpdatePrice"), "SUCCESS") << storetest::FirstMessage(*items);
        ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(Column("OV_QUOTE_ITEM", "BASE_PRICE", c.item), c.base);
        EXPECT_EQ(Column("OV_QUOTE_ITEM",
                         "SRVC_PRICE_AMT, SRVC_PRICE_PCT, SRVC_PRICE_METHOD, COVERED_BASE_PRICE, COVERED_ITEM_PRICE",
                         c.item),
                  c.terms);
    }
}

// "UpdateServicePrice" alone prices from the terms and the covered prices the item holds.
TEST_F(PricingTest, TheServicePriceAloneUsesTheTermsTheItemHolds) {
    struct Case {
        const char* method;
        const char* percent;
        const char* amount;
        const char* base;
    };
    const Case cases[] = {
        {"Net Price", "10", "5", "25"},   // the item price 200
        {"List Price", "10", "5", "30"},  // the base price 250
        {"List Price", "10", "", "25"},   // no amount
        {"Net Price", "", "5", "77"},     // no percentage: unchanged
        {"", "10", "5", "77"},            // no method: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + "/" + c.percent + "/" + c.amount);
        Sql(std::string("UPDATE OV_QUOTE_ITEM SET BASE_PRICE = 77, COVERED_BASE_PRICE = 250, COVERED_ITEM_PRICE = 200, ") +
            "SRVC_PRICE_METHOD = '" + c.method + "', SRVC_PRICE_PCT = " + (*c.percent ? c.percent : "NULL") +
            ", SRVC_PRICE_AMT = " + (*c.amount ? c.amount : "NULL") + " WHERE ROW_ID = '0-TQI6'");
        COVBCQuoteItem* items = Items(kCasesQuote, "0-TQI6");
        ASSERT_TRUE(items);
        EXPECT_EQ(Invoke(items, "UpdateServicePrice"), "SUCCESS") << storetest::FirstMessage(*items);
        ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
        EXPECT_EQ(Column("OV_QUOTE_ITEM", "BASE_PRICE", "0-TQI6"), c.base);
    }
}

// The tiers cannot be read: the item's prices are cleared, the first failure stays on the error
// stack, and the method reports "FAILURE" with status 0.
TEST_F(PricingTest, AFailingTierReadClearsThePricesAndKeepsTheFirstError) {
    Sql("ALTER TABLE OV_VOL_DISCNT_ITEM RENAME COLUMN DISCNT_PCT TO DISCNT_PCT_GONE");
    COVBCQuoteItem* items = Items(kCasesQuote, "0-TQI3");
    ASSERT_TRUE(items);
    // The stool is repriced as the lamp of the sample: its tiers are read.
    ASSERT_EQ(items->SetFieldValue("Product", "Lumen Desk Lamp", 0, 0), 0) << storetest::FirstMessage(*items);
    std::string result;
    CStringArray args;
    EXPECT_EQ(items->InvokeMethod("UpdatePrice", args, result), 0);
    EXPECT_EQ(result, "FAILURE");
    ASSERT_EQ(items->WriteRecord(), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Column("OV_QUOTE_ITEM", "PRODUCT_ID, BASE_PRICE, DISCNT_PCT, VOL_DISCNT_ID, VOL_DISCNT_ITEM_ID, VOL_UPSELL_ITEM_ID",
                     "0-TQI3"),
              "0-QPR1|||||");
    // The operation gives the statement's failure, which stays first on the stack after the
    // prices are cleared.
    const uint16_t status = items->UpdatePrice(0);
    EXPECT_EQ(status, 27489);  // the tiers' statement could not be prepared
    EXPECT_EQ(items->GetErrorCode(), status) << storetest::FirstMessage(*items);
    EXPECT_EQ(Value(items, "Base Price"), "");
    EXPECT_EQ(Value(items, "Volume Discount Id"), "");
}

}  // namespace
