// The quote item's methods by name and what it does besides pricing: the can-invoke rules, a
// method that cannot run doing nothing, the orderable service products, service items added for
// the selected items (the product name kept a literal of the search), the default solution of a
// new item and the fields always read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/method_args.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/quote_strings.h"
#include "plugins/quotefcst/tests/quote_fixture.h"

namespace {

using qttest::kCasesQuote;
using qttest::kSampleQuote;

class MethodsTest : public qttest::QuoteTest {
protected:
    // The items of the quote that cover another item, "product|covered item|line|covered line|
    // covered product|quantity requested|service flag" in line order.
    std::vector<std::string> Services(const std::string& quoteId) const {
        return Sql("SELECT PRODUCT_ID, COVERED_ITEM_ID, LINE_NUM, COVERED_LINE_NUM, COVERED_PROD, QTY_REQ, SRVC_FLG "
                   "FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "' AND COVERED_ITEM_ID IS NOT NULL ORDER BY LINE_NUM");
    }
    size_t ItemCount(const std::string& quoteId) const {
        return Sql("SELECT ROW_ID FROM OV_QUOTE_ITEM WHERE QUOTE_ID = '" + quoteId + "'").size();
    }
};

constexpr const char* kMethods[] = {"UpdatePrice",       "UpdatePriceAll", "UpdateServicePrice",
                                    "UpdateVolDiscount", "Service",        "GetSalesServiceProduct"};

// Every method needs updates of the current record allowed (a strict update check, which
// "UpdatePriceAll" makes alone, needs a current record too).
TEST_F(MethodsTest, TheMethodsCanBeInvokedOnAnUpdatableCurrentRecord) {
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI1");
    ASSERT_TRUE(items);
    for (const char* method : kMethods) EXPECT_EQ(items->CanInvokeMethod(method), 1) << method;
    // Names are compared without regard to case; the base's own methods stay the base's.
    EXPECT_EQ(items->CanInvokeMethod("updatepriceall"), 1);
    EXPECT_EQ(items->CanInvokeMethod("SetInsertFirstLast"), 1);

    ASSERT_EQ(items->SetSearchSpec("Line Number", "999", 1, 0), 0);
    ASSERT_EQ(items->Execute(0, 0, 0), 0) << storetest::FirstMessage(*items);
    items->Home();
    ASSERT_NE(items->CheckActiveRow(), 0);
    for (const char* method : kMethods) EXPECT_EQ(items->CanInvokeMethod(method), 0) << method;

    COVBusComp* locked = BusComp(BusObj("QT Forecast"), "QT Locked Item");
    ASSERT_TRUE(locked);
    ASSERT_EQ(locked->Execute(0, 0, 0), 0) << storetest::FirstMessage(*locked);
    ASSERT_EQ(locked->Home(), 0);
    ASSERT_EQ(locked->CheckActiveRow(), 0);
    for (const char* method : kMethods) EXPECT_EQ(locked->CanInvokeMethod(method), 0) << method;
}

// A method that cannot be invoked does nothing and gives 0 with an empty result.
TEST_F(MethodsTest, AMethodThatCannotBeInvokedDoesNothing) {
    const std::string before = PriceRow("0-QTI1");
    const size_t items = ItemCount(kSampleQuote);
    COVBusComp* locked = BusComp(BusObj("QT Forecast"), "QT Locked Item");
    ASSERT_TRUE(locked);
    ASSERT_EQ(locked->SetSearchSpec("Id", "0-QTI1", 1, 0), 0);
    ASSERT_EQ(locked->Execute(0, 0, 0), 0) << storetest::FirstMessage(*locked);
    ASSERT_EQ(locked->Home(), 0);
    for (const char* method : kMethods) {
        SCOPED_TRACE(method);
        EXPECT_EQ(Invoke(locked, method, {"Care Plan"}), "");
        EXPECT_EQ(locked->WriteRecord(), 0);
    }
    EXPECT_EQ(PriceRow("0-QTI1"), before);
    EXPECT_EQ(ItemCount(kSampleQuote), items);
}

TEST_F(MethodsTest, TheOrderableServiceProductsArePackedByName) {
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI1");
    ASSERT_TRUE(items);
    // Not "Retired Plan", which cannot be ordered, nor the products that are no services.
    CStringArray names{"Base Plan", "Care Plan", "Flat Plan", "Open Plan", "Plan \"Gold\""};
    std::string packed;
    COVInvokeMethodUtility::ArrayToString(names, packed);
    EXPECT_EQ(Invoke(items, "GetSalesServiceProduct"), packed);
    // Asked again, the same.
    EXPECT_EQ(Invoke(items, "GetSalesServiceProduct"), packed);
}

// One service item per selected item that is no service itself, covering it, numbered after the
// quote's last line; the component is queried again.
TEST_F(MethodsTest, ServiceAddsAnItemPerSelectedItem) {
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI1");
    ASSERT_TRUE(items);
    items->SetSelectionState(1, 0, CStringArray{"0-QTI1", "0-QTI2", "0-QTI3"});
    EXPECT_EQ(Invoke(items, "Service", {"Care Plan"}), "") << storetest::FirstMessage(*items);
    EXPECT_EQ(Services(kSampleQuote), (std::vector<std::string>{"0-QPR3|0-QTI1|3|1|Lumen Desk Lamp|1|Y",
                                                                "0-QPR3|0-QTI1|5|1|Lumen Desk Lamp|25|Y",
                                                                "0-QPR3|0-QTI2|6|2|Fjord Task Chair|15|Y"}));
    EXPECT_EQ(omtest::Rows(items, "Line Number").size(), 6u);
}

// The product's name is a literal of the search: a name with a double quote is found as it is,
// and a name that would widen the search finds nothing.
TEST_F(MethodsTest, TheServiceProductsNameStaysALiteral) {
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI4");
    ASSERT_TRUE(items);
    EXPECT_EQ(Invoke(items, "Service", {"Plan \"Gold\""}), "") << storetest::FirstMessage(*items);
    const auto services = Services(kSampleQuote);
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[1], "0-TPR9|0-QTI4|5|4|Lumen Desk Lamp|4|Y");

    const size_t count = ItemCount(kSampleQuote);
    for (const char* name : {"Care Plan\" OR [Name] LIKE \"*", "Retired Plan", "Lumen Desk Lamp", "No Such Plan"}) {
        SCOPED_TRACE(name);
        items = Items(kSampleQuote, "0-QTI4");
        ASSERT_TRUE(items);
        EXPECT_EQ(Invoke(items, "Service", {name}), "") << storetest::FirstMessage(*items);
        EXPECT_EQ(ItemCount(kSampleQuote), count);
    }
    // Without the product's name.
    EXPECT_EQ(Invoke(items, "Service"), "status " + std::to_string(OVMSG_METHOD_ARG_COUNT));
}

// The quote's id is a literal of the search for the current quote: an id with a double quote
// finds its own quote, and the service item is added there.
TEST_F(MethodsTest, TheQuoteIdStaysALiteralOfTheCurrentQuotesSearch) {
    const std::string quote = "0-TQ\"3";
    COVBCQuoteItem* items = Items(quote, "0-TQIC");
    ASSERT_TRUE(items);
    EXPECT_EQ(Invoke(items, "Service", {"Care Plan"}), "") << storetest::FirstMessage(*items);
    EXPECT_EQ(Services(quote), (std::vector<std::string>{"0-QPR3|0-TQIC|2|1|Lumen Desk Lamp|2|Y"}));
}

// A new item takes the name of the solution the quote's solutions stand on, when they are loaded
// and queried.
TEST_F(MethodsTest, ANewItemTakesTheCurrentSolution) {
    COVBCQuoteItem* items = Items(kCasesQuote);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->NewRecord(0), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Value(items, "Solution"), "");
    ASSERT_EQ(items->UndoRecord(0), 0);

    COVBusComp* solutions = Sibling("Quote Solution");
    ASSERT_TRUE(solutions);
    ASSERT_EQ(items->NewRecord(0), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Value(items, "Solution"), "") << "loaded, not queried";
    ASSERT_EQ(items->UndoRecord(0), 0);

    ASSERT_EQ(solutions->Execute(0, 0, 0), 0) << storetest::FirstMessage(*solutions);
    ASSERT_EQ(solutions->Home(), 0);
    ASSERT_EQ(items->NewRecord(0), 0) << storetest::FirstMessage(*items);
    EXPECT_EQ(Value(items, "Solution"), "Reading Corner");
}

// The fields always read, in their order.
TEST_F(MethodsTest, TheInternalFieldsAreRegisteredInOrder) {
    struct Probe : COVBCQuoteItem {
        CStringArray Registered() {
            RegInternalFields();
            return m_arrInternalFields;
        }
    };
    COVBCQuoteItem* items = Items(kSampleQuote, "0-QTI1");  // the texts loaded
    ASSERT_TRUE(items);
    const CStringArray expected{
        "Product Type", "Line Number", "Product Id", "Product", "Sales Service Flag", "Covered Quote Item Id",
        "Covered Product Id", "Price List Id", "Base Price", "Service Price Amount", "Service Price Percent",
        "Service Price Method", "Covered Product Base Price", "Covered Product Item Price", "Volume Discount Id",
        "Volume Discount Method", "Volume Discount Item Id", "Volume Discount Min Qty", "Volume Discount Max Qty",
        "Volume Upsell Item Id", "Volume Upsell Message", "Quantity", "Item Price", "Requested Delivery Date",
        "Opportunity Product Id", "Write-In Product Flag", "Write-In Product", "Note Flag", "Configuration Info"};
    auto* probe = new Probe;
    EXPECT_EQ(probe->Registered(), expected);
    probe->Release();

    // With the fields an applet shows taken away, these stay.
    ASSERT_EQ(items->DeactivateFields(), 0) << storetest::FirstMessage(*items);
    for (const std::string& field : expected) EXPECT_TRUE(items->IsFieldActive(field)) << field;
    EXPECT_FALSE(items->IsFieldActive("Quantity Requested"));
}

}  // namespace
