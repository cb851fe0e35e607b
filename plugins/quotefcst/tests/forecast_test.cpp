// What the product forecast reads of the quoted items, over the fixture's forecast quotes in
// forecast order: Q-7001 in revision 2 (1-10 lamps at 90, chairs 0 at 50, April) with its older
// revision 1 (99 lamps at 10) left out by the row filter, Q-7002 (5 lamps at 120 in tier 11-20,
// chairs -1 at 70, from 15 April to 20 May) and Q-7003 without dates (2 desks at 250).
#include <gtest/gtest.h>

#include <string>

#include "common/number_value.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

constexpr const char* kLamp = "0-QPR1";
constexpr const char* kChair = "0-QPR2";
constexpr const char* kDesk = "0-TPR3";
constexpr const char* kCarePlan = "0-QPR3";

// A product over a period (dates as the session writes them) with a quantity and a price, given
// or expected.
struct PeriodCase {
    const char* what;
    const char* product;
    const char* start;
    const char* end;
    double quantity;
    double price;
};

class ForecastTest : public qttest::QuoteTest {
protected:
    // The forecast items on their first row, the query limited to the forecast quotes.
    COVBCQuoteItem* Forecast(const char* numbers = "Q-7*") {
        auto* bc = dynamic_cast<COVBCQuoteItem*>(BusComp(BusObj("QT Forecast"), "QT Forecast Item"));
        EXPECT_TRUE(bc);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->SetSearchSpec("Quote Number", numbers, 0, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        return bc;
    }
};

TEST_F(ForecastTest, TheCheckFindsTheProductOnADatedQuote) {
    COVBCQuoteItem* bc = Forecast();
    ASSERT_TRUE(bc);
    struct Case {
        const char* product;
        uint16_t status;
    };
    const Case cases[] = {
        {kLamp, 0},
        {kDesk, OVMSG_QI_FCST_UNDATED},      // quoted only without an end date
        {kCarePlan, OVMSG_QI_FCST_NOT_QUOTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        EXPECT_EQ(bc->CheckForecast(c.product), c.status);
        if (c.status) {
            EXPECT_EQ(bc->GetErrorCode(), c.status);
        }
    }
    // The current record and its values are untouched.
    EXPECT_EQ(Value(bc, "Id"), "0-TFI1");
    // An empty query: not quoted.
    bc = Forecast("Q-0*");
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->CheckForecast(kLamp), OVMSG_QI_FCST_NOT_QUOTED);
}

// A forecast component not yet queried is queried first.
TEST_F(ForecastTest, TheCheckQueriesAComponentNotYetQueried) {
    auto* bc = dynamic_cast<COVBCQuoteItem*>(BusComp(BusObj("QT Forecast"), "QT Forecast Item"));
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->CheckForecast(kLamp), 0);
    EXPECT_EQ(bc->IsExecuted(), 1);
}

TEST_F(ForecastTest, TheQuantityAndAveragePriceOfAPeriod) {
    COVBCQuoteItem* bc = Forecast();
    ASSERT_TRUE(bc);
    const PeriodCase cases[] = {
        // Only revision 2 counts: 10 at 90 (99 at 10 left out).
        {"April lamps", kLamp, "04/01/2025", "04/30/2025", 10, 90},
        // 10 at 90 and 5 at 120: 1500 over 15.
        {"April to May lamps", kLamp, "04/01/2025", "05/31/2025", 15, 100},
        // The end day counts; 20 May is the second quote's end.
        {"May lamps", kLamp, "05/20/2025", "05/20/2025", 5, 120},
        {"June lamps", kLamp, "06/01/2025", "06/30/2025", 0, 0},
        // No positive quantity: the plain average of 50 and 70.
        {"April to May chairs", kChair, "04/01/2025", "05/31/2025", 0, 60},
        // Undated rows never count.
        {"desks", kDesk, "01/01/2000", "12/31/2099", 0, 0},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sums start from the price given, which callers give as 0 in the quote's currency.
        double quantity = -1;
        COVCurrency price(0.0);
        price.SetCurrency("EUR");
        EXPECT_EQ(bc->CalculateForecast(c.start, c.end, c.product, quantity, price), 0) << storetest::FirstMessage(*bc);
        EXPECT_DOUBLE_EQ(quantity, c.quantity);
        EXPECT_DOUBLE_EQ(static_cast<double>(price), c.price);
    }
}

// The price of the first row whose dates overlap the period and whose tier holds the quantity.
TEST_F(ForecastTest, ThePriceForAQuantity) {
    COVBCQuoteItem* bc = Forecast();
    ASSERT_TRUE(bc);
    const PeriodCase cases[] = {
        {"April, 5 lamps: the first quote's tier 1-10", kLamp, "04/01/2025", "04/30/2025", 5, 90},
        {"April, 15 lamps: the second quote's tier 11-20", kLamp, "04/01/2025", "04/30/2025", 15, 120},
        {"May, 5 lamps: the first quote ended", kLamp, "05/01/2025", "05/31/2025", 5, 0},
        {"May, 15 lamps", kLamp, "05/01/2025", "05/31/2025", 15, 120},
        {"March: no quote yet", kLamp, "03/01/2025", "03/31/2025", 5, 0},
        // Only revision 1 has no tier and would hold 50; it does not count.
        {"April, 50 lamps", kLamp, "04/01/2025", "04/30/2025", 50, 0},
        // Rows without bounds hold any quantity.
        {"April chairs", kChair, "04/01/2025", "04/30/2025", 1000, 50},
        {"undated desks", kDesk, "01/01/2000", "12/31/2099", 2, 0},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        COVCurrency price(7.0);
        EXPECT_EQ(bc->CalculateForecastPrice(c.start, c.end, c.product, c.quantity, price), 0)
            << storetest::FirstMessage(*bc);
        EXPECT_DOUBLE_EQ(static_cast<double>(price), c.price);
    }
    EXPECT_EQ(Value(bc, "Id"), "0-TFI1");
}

}  // namespace
