// The fixture of the quote tests: a copy of the sample with tests/pricing/pricing.rdef and its
// rows added, the model loaded and the sample's user logged on. The quote items are made by the
// object manager, COVBCQuoteItem from the library its repository class names.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/quotefcst/bc_quote_item.h"

namespace qttest {

// Quotes and items of the sample and of the fixture's rows.
inline constexpr const char* kSampleQuote = "0-QTE1";
inline constexpr const char* kCasesQuote = "0-TQT1";

class QuoteTest : public omtest::SampleTest {
protected:
    std::string Fixture() const override { return "pricing"; }
    std::string FixtureFolder() const override { return "plugins/quotefcst/fixtures"; }

    // The quote's items in a "Quote" business object of their own, on the item of that id (the
    // first item when empty); the quote component stays positioned on the quote.
    COVBCQuoteItem* Items(const std::string& quoteId, const std::string& itemId = "") {
        m_quoteBO = BusObj("Quote");
        if (!m_quoteBO) return nullptr;
        COVBusComp* quote = BusComp(m_quoteBO, "Quote");
        if (!quote) return nullptr;
        EXPECT_EQ(quote->SetSearchSpec("Id", quoteId, 1, 0), 0) << storetest::FirstMessage(*quote);
        EXPECT_EQ(quote->Execute(0, 0, 0), 0) << storetest::FirstMessage(*quote);
        EXPECT_EQ(quote->Home(), 0) << storetest::FirstMessage(*quote);
        COVBusComp* bc = BusComp(m_quoteBO, "Quote Item");
        if (!bc) return nullptr;
        auto* items = dynamic_cast<COVBCQuoteItem*>(bc);
        EXPECT_TRUE(items) << "Quote Item is not made as COVBCQuoteItem";
        if (!items) return nullptr;
        EXPECT_EQ(items->Execute(0, 0, 0), 0) << storetest::FirstMessage(*items);
        items->Home();
        if (!itemId.empty()) {
            EXPECT_EQ(items->PositionById(itemId, 0), 0) << storetest::FirstMessage(*items);
        }
        items->ClearErrorMsg();
        return items;
    }
    // A component of the business object Items opened.
    COVBusComp* Sibling(const char* name) { return m_quoteBO ? BusComp(m_quoteBO, name) : nullptr; }

    // One column of one row of the copy's database.
    std::string Column(const std::string& table, const std::string& column, const std::string& rowId) const {
        const auto rows = Sql("SELECT " + column + " FROM " + table + " WHERE ROW_ID = '" + rowId + "'");
        return rows.empty() ? "<no row>" : rows.front();
    }
    // The item's price fields as written: base price, discount percent, discount amount, unit
    // price, tier applied, upsell tier, upsell message, each "|"-separated.
    std::string PriceRow(const std::string& itemId) const {
        return Column("OV_QUOTE_ITEM",
                      "BASE_PRICE, DISCNT_PCT, DISCNT_AMT, UNIT_PRICE, VOL_DISCNT_ITEM_ID, VOL_UPSELL_ITEM_ID, "
                      "VOL_UPSELL_MSG",
                      itemId);
    }
    // A method by name, its result or "status <n>".
    static std::string Invoke(COVBusComp* bc, const char* method, CStringArray args = {}) {
        std::string result;
        if (uint16_t status = bc->InvokeMethod(method, args, result)) return "status " + std::to_string(status);
        return result;
    }
    static std::string Value(COVBusComp* bc, const std::string& field) {
        std::string value;
        EXPECT_EQ(bc->FieldValue(field, value), 0) << field << ": " << storetest::FirstMessage(*bc);
        return value;
    }
    // The text of a message with its parameters.
    static std::string Message(uint16_t number, const CStringArray& parameters) {
        std::string text;
        COVObject::ovwsprintf(number, parameters, text);
        return text;
    }

    COVBusObj* m_quoteBO = nullptr;
};

}  // namespace qttest
