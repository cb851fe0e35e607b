// COVBCQuoteItem, the component of a quote's lines. It prices an item from the price list of its
// quote: the base price from the price-list item of its product, a service item's price from the
// price of the item it covers, and a volume discount from the discount tiers of the price-list
// item, with the next tier suggested to the user. It adds service items for the selected items,
// lists the orderable service products, and gives the product forecast the quantities and prices
// of quoted products within a period.
#pragma once
#include <cstdint>
#include <string>

#include "plugins/appbase/bc_base.h"

class COVBusObj;
class COVCurrency;

class COVBCQuoteItem : public COVBCBase {
    OV_DECLARE_DYNCREATE(COVBCQuoteItem)

public:
    COVBCQuoteItem() = default;

protected:
    // Releases the internal product business object.
    ~COVBCQuoteItem() override;

public:
    // --- Overrides, in the order of their slots ----------------------------------------------------
    int CanInvokeMethod(const char* name) override;
    // The default solution, then the base step.
    uint16_t OnNewRecord(int before) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void RegInternalFields() override;

public:
    // --- Pricing ---------------------------------------------------------------------------------------
    // Empties the base price (base), the service terms (service) and the applied tier's results
    // (base or volume); the upsell message stays.
    uint16_t ClearPrice(int base, int service, int volume);
    // Prices the current item from its price list: base price, service price, volume discount. No
    // price-list item is no failure; a failure leaves the prices cleared.
    uint16_t UpdatePrice(int fromAll);
    // UpdatePrice and a write on every item of the query; the position is kept.
    uint16_t UpdatePriceAll();

    // --- Forecasts, over the rows of the current query, the current record untouched -----------------
    // 0 when the product is quoted on a row with an end date; 27274 when it is quoted only on rows
    // without one, 27275 when it is not quoted.
    uint16_t CheckForecast(const std::string& productId);
    // The quantity quoted in the period and its average price; when no row has a positive
    // quantity, the plain average price of the rows.
    uint16_t CalculateForecast(const std::string& start, const std::string& end, const std::string& productId,
                               double& quantity, COVCurrency& price);
    // The price of the first row whose dates overlap the period and whose quantity bounds hold the
    // quantity; 0 without one.
    uint16_t CalculateForecastPrice(const std::string& start, const std::string& end, const std::string& productId,
                                    double quantity, COVCurrency& price);

private:
    // The price-list item of the current item, or null; queried again only when the item's price
    // list or product differs from the last lookup's.
    uint16_t GetPriceList(COVBusComp*& priceListItem);
    uint16_t UpdateServicePrice();
    // The discount of the tiers, then the three result fields re-displayed.
    uint16_t UpdateVolDiscount();
    uint16_t ApplyVolDiscount();
    // The next tier from the tier component's current row: its id and the upsell message.
    uint16_t SuggestUpsell(COVBusComp& tiers, double covered, double quantity, bool tiered);
    uint16_t DefaultSolution();
    uint16_t GetSalesServiceProduct(std::string& result);
    uint16_t Service(CStringArray& args, std::string& result);
    // Adds the service items on the quote's component of a business object of its own.
    uint16_t AddServiceItems(COVBusObj& quoteBusObj, const std::string& product);
    // The "Internal Product" component, made on first use, its orderable service products searched.
    uint16_t QueryOrderableServices(const std::string& extraCondition, COVBusComp*& products);

    // The rows of the current query that pass the forecast filter, through the SQL object; visit
    // returns true to stop. The SQL object is put back on the current record afterwards.
    template <class Visit>
    uint16_t WalkForecastRows(Visit visit);

    // Values of the SQL object's current row.
    uint16_t SqlValue(const std::string& field, std::string& value);
    uint16_t SqlValue(uint16_t fieldId, std::string& value) { return SqlValue(GetLocalString(fieldId), value); }
    uint16_t SqlCurrency(const std::string& field, COVCurrency& value);
    uint16_t SqlSet(const std::string& field, const std::string& value);
    // A value of the current record.
    uint16_t Set(const std::string& field, const std::string& value) {
        return SetFieldValue(field.c_str(), value.c_str(), 0, 0);
    }
    uint16_t Set(uint16_t fieldId, const std::string& value) { return Set(GetLocalString(fieldId), value); }
    // The display value of a list-of-values code.
    uint16_t LovValue(const char* code, const char* type, std::string& value);
    bool HasRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < GetNumCachedRows(); }

    std::string m_strPriceListId;
    std::string m_strProductId;
    COVBusObj* m_pInternalProductBO = nullptr;
    COVBusComp* m_pInternalProductBC = nullptr;
};
