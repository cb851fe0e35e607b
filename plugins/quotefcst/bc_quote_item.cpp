/*
 * Routes a quote line's named methods to their handlers and works out its price. UpdatePrice
 * clears the old prices, finds the price-list item through GetPriceList, copies its list price and
 * then lets the service price and the volume discount build on it, in that order. UpdatePriceAll
 * runs the same steps over the rows of the query and writes each one. The steps pass values to
 * each other through the record's fields, not through arguments, so a step must set its fields
 * before the next one reads them. The last price list and product looked up are kept in members to
 * spare a repeated query.
 */
#include "plugins/quotefcst/bc_quote_item.h"

#include "common/number_value.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "plugins/quotefcst/quote_strings.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBCQuoteItem, COVBCBase)

namespace {

using omguard::ErrorLock;

constexpr const char* kSuccess = "SUCCESS";
constexpr const char* kFailure = "FAILURE";

// None stands for a name that is not handled here; such names go on to the base class.
enum class QuoteItemMethod { UpdatePrice, UpdatePriceAll, UpdateServicePrice, UpdateVolDiscount, Service,
                             GetSalesServiceProduct, None };

// The match ignores case, and a null name matches no entry and yields None.
QuoteItemMethod FindQuoteItemMethod(const char* name) {
    static constexpr struct {
        const char* name;
        QuoteItemMethod method;
    } kMethods[] = {{"UpdatePrice", QuoteItemMethod::UpdatePrice},
                    {"UpdatePriceAll", QuoteItemMethod::UpdatePriceAll},
                    {"UpdateServicePrice", QuoteItemMethod::UpdateServicePrice},
                    {"UpdateVolDiscount", QuoteItemMethod::UpdateVolDiscount},
                    {"Service", QuoteItemMethod::Service},
                    {"GetSalesServiceProduct", QuoteItemMethod::GetSalesServiceProduct}};
    for (const auto& entry : kMethods)
        if (name && ov::EqualsNoCase(name, entry.name)) return entry.method;
    return QuoteItemMethod::None;
}

// Always read, whatever the applets show; the numbers are texts of the resource library.
struct InternalField {
    // The text id counts only when name is null; entries with a literal name carry 0 here.
    uint16_t id;
    const char* name;
};
constexpr InternalField kInternalFields[] = {
    {OVSTR_QI_PRODUCT_TYPE, nullptr},    {OVSTR_QI_LINE_NUMBER, nullptr},   {OVSTR_QI_PRODUCT_ID, nullptr},
    {OVSTR_QI_PRODUCT, nullptr},         {0, "Sales Service Flag"},         {0, "Covered Quote Item Id"},
    {0, "Covered Product Id"},           {OVSTR_QI_PRICE_LIST_ID, nullptr}, {OVSTR_QI_BASE_PRICE, nullptr},
    {0, "Service Price Amount"},         {0, "Service Price Percent"},      {0, "Service Price Method"},
    {0, "Covered Product Base Price"},   {0, "Covered Product Item Price"}, {0, "Volume Discount Id"},
    {0, "Volume Discount Method"},       {0, "Volume Discount Item Id"},    {0, "Volume Discount Min Qty"},
    {0, "Volume Discount Max Qty"},      {0, "Volume Upsell Item Id"},      {0, "Volume Upsell Message"},
    {OVSTR_QI_QUANTITY, nullptr},        {OVSTR_QI_ITEM_PRICE, nullptr},    {0, "Requested Delivery Date"},
    {0, "Opportunity Product Id"},       {0, "Write-In Product Flag"},      {0, "Write-In Product"},
    {0, "Note Flag"},                    {OVSTR_QI_CONFIG_INFO, nullptr},
};

}  // namespace

COVBCQuoteItem::~COVBCQuoteItem() {
    // The component pointer is just dropped; what gets released is the business object held beside
    // it.
    m_pInternalProductBC = nullptr;
    ReleaseHeldBusObj(m_pInternalProductBO);
}

// --- Methods by name ------------------------------------------------------------------------------

int COVBCQuoteItem::CanInvokeMethod(const char* name) {
    switch (FindQuoteItemMethod(name)) {
    case QuoteItemMethod::None:
        return COVBCBase::CanInvokeMethod(name);
    // The walk over the items finds its own first row, so no current record is needed, unlike for
    // the other methods.
    case QuoteItemMethod::UpdatePriceAll:
        return CanUpdate(1) ? 1 : 0;
    default:
        return HasRecord() && CanUpdate(1) ? 1 : 0;
    }
}

uint16_t COVBCQuoteItem::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const QuoteItemMethod which = FindQuoteItemMethod(name);
    if (which == QuoteItemMethod::None) return COVBCBase::DoInvokeMethod(name, args, result);
    // A method that is not available now ends with status 0 and an untouched result, so a caller
    // cannot tell this from the status alone.
    if (!CanInvokeMethod(name)) return 0;
    // The four updates report their outcome only in the result.
    auto outcome = [&](uint16_t status) {
        result = status ? kFailure : kSuccess;
        return uint16_t{0};
    };
    switch (which) {
    case QuoteItemMethod::UpdatePrice:
        return outcome(UpdatePrice(0));
    case QuoteItemMethod::UpdatePriceAll:
        return outcome(UpdatePriceAll());
    case QuoteItemMethod::UpdateServicePrice:
        return outcome(UpdateServicePrice());
    case QuoteItemMethod::UpdateVolDiscount:
        return outcome(UpdateVolDiscount());
    case QuoteItemMethod::Service:
        // Unlike the four updates, this method and the next one hand their own status back to the
        // caller.
        return Service(args, result);
    case QuoteItemMethod::GetSalesServiceProduct:
        return GetSalesServiceProduct(result);
    case QuoteItemMethod::None:
        break;
    }
    return 0;
}

void COVBCQuoteItem::RegInternalFields() {
    COVBCBase::RegInternalFields();
    for (const InternalField& field : kInternalFields)
        RegInternalField(field.name ? std::string(field.name) : GetLocalString(field.id));
}

// The solution is set before the base step runs, and a failure to set it keeps the base step from
// running.
uint16_t COVBCQuoteItem::OnNewRecord(int before) {
    if (uint16_t status = DefaultSolution()) return status;
    return COVBCBase::OnNewRecord(before);
}

// A new item takes the solution the quote's solution list stands on.
uint16_t COVBCQuoteItem::DefaultSolution() {
    const std::string field = GetLocalString(OVSTR_QI_SOLUTION);
    // An inactive solution field or a missing business object means no default, which is not a
    // failure.
    if (!IsFieldActive(field) || !m_pBusObj) return 0;
    COVBusComp* solutions = nullptr;
    if (!m_pBusObj->IsBusCompLoaded(GetLocalString(OVSTR_QI_SOLUTION_BC), solutions) || !solutions) return 0;
    uint16_t row = 0;
    solutions->GetActiveRow(row);
    // The list must have been queried and must stand on a cached row. With an empty list, row 0 is
    // not below a count of 0 and the item gets no default.
    if (!solutions->IsExecuted() || row >= solutions->GetNumCachedRows()) return 0;
    std::string name;
    if (uint16_t status = solutions->FieldValue(OVSTR_QI_SOLUTION_NAME, name)) return SetStatus(status, solutions);
    return Set(field, name);
}

// --- Helpers ----------------------------------------------------------------------------------------

uint16_t COVBCQuoteItem::SqlValue(const std::string& field, std::string& value) {
    value.clear();
    if (uint16_t status = m_pSqlObj->FieldValue(nullptr, field, value)) return SetStatus(status, m_pSqlObj);
    return 0;
}

uint16_t COVBCQuoteItem::SqlCurrency(const std::string& field, COVCurrency& value) {
    if (uint16_t status = m_pSqlObj->FieldValue(nullptr, field, value)) return SetStatus(status, m_pSqlObj);
    return 0;
}

// Writes to the SQL object directly, whereas Set goes through the component's SetFieldValue.
uint16_t COVBCQuoteItem::SqlSet(const std::string& field, const std::string& value) {
    if (uint16_t status = m_pSqlObj->SetFieldValue(field, value)) return SetStatus(status, m_pSqlObj);
    return 0;
}

uint16_t COVBCQuoteItem::LovValue(const char* code, const char* type, std::string& value) {
    value.clear();
    if (uint16_t status = m_pModel->GetLovNameVal(code, type, value)) return SetStatus(status, m_pModel);
    return 0;
}

// --- Pricing ------------------------------------------------------------------------------------------

uint16_t COVBCQuoteItem::GetPriceList(COVBusComp*& priceListItem) {
    // Null together with status 0 tells the caller that no price-list item exists; a nonzero
    // status is a real failure.
    priceListItem = nullptr;
    std::string listId, productId;
    if (uint16_t status = SqlValue(OVSTR_QI_PRICE_LIST_ID, listId)) return status;
    if (uint16_t status = SqlValue(OVSTR_QI_PRODUCT_ID, productId)) return status;
    // A new item does not read its quote's price list through the join until it is read back:
    // the quote it is made under has it.
    if (listId.empty() && m_pParent && IsNewRecordPending()) {
        COVField* field = nullptr;
        // The parent is asked for its price list only if it defines that field.
        if (m_pParent->GetFieldDef(OVSTR_QI_PRICE_LIST_ID, field) && field)
            if (uint16_t status = m_pParent->FieldValue(OVSTR_QI_PRICE_LIST_ID, listId)) return SetStatus(status, m_pParent);
    }
    if (listId.empty() || productId.empty()) return 0;
    COVBusComp* items = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(kQIPriceListItemBC, items)) return SetStatus(status, m_pBusObj);
    // The component is queried again only for a new pair of price list and product. Otherwise its
    // current row is used as it stands, which relies on the rows of the last lookup still being
    // there.
    if (listId != m_strPriceListId || productId != m_strProductId) {
        // The keys are emptied before the query and set after it. If a step fails in between, the
        // next call finds no match, since both ids are non-empty by now, and queries again.
        m_strPriceListId.clear();
        m_strProductId.clear();
        uint16_t status = items->SetSearchSpec("Price List Id", listId, 0, 0);
        if (!status) status = items->SetSearchSpec("Product Id", productId, 0, 0);
        if (!status) status = items->Execute(0, 0, 0);
        if (!status) status = items->Home();
        // Finding no rows is accepted and the keys are still kept, so a product missing from the
        // list is not searched for twice.
        if (status && !IsEndOfRows(status)) return SetStatus(status, items);
        m_strPriceListId = listId;
        m_strProductId = productId;
    }
    uint16_t row = 0;
    items->GetActiveRow(row);
    if (row < items->GetNumCachedRows()) priceListItem = items;
    // Clears the status that an empty query may have left behind.
    return SetStatus(0, nullptr);
}

// Each flag empties its own group. ClearPrice(0, 0, 1), for instance, removes an applied tier but
// keeps the base price, the service terms and the volume discount id.
uint16_t COVBCQuoteItem::ClearPrice(int base, int service, int volume) {
    if (base)
        if (uint16_t status = Set(OVSTR_QI_BASE_PRICE, "")) return status;
    if (service && IsFieldActive("Service Price Percent"))
        for (const char* field : {"Service Price Amount", "Service Price Percent", "Service Price Method"})
            if (uint16_t status = Set(field, "")) return status;
    if (base || volume) {
        // The applied tier must be read before its id is emptied below. Without an applied tier
        // the discount percent, discount amount and unit price did not come from one, so they are
        // left alone.
        std::string applied;
        if (uint16_t status = SqlValue("Volume Discount Item Id", applied)) return status;
        if (!applied.empty())
            for (const char* field : {"Discount Percent", "Discount Amount", "Unit Price"})
                if (uint16_t status = Set(field, "")) return status;
        for (const char* field : {"Volume Discount Item Id", "Volume Upsell Item Id"})
            if (uint16_t status = Set(field, "")) return status;
        // The discount id goes only with the base price; clearing just the tier keeps it, so the
        // tiers can be searched again.
        if (base)
            if (uint16_t status = Set("Volume Discount Id", "")) return status;
    }
    return 0;
}

uint16_t COVBCQuoteItem::UpdatePrice(int fromAll) {
    auto price = [&]() -> uint16_t {
        // Old prices go first, so an item without a price-list entry ends with empty prices rather
        // than those of its former product.
        if (uint16_t status = ClearPrice(1, 1, 1)) return status;
        COVBusComp* item = nullptr;
        if (uint16_t status = GetPriceList(item)) return status;
        if (!item) return 0;
        std::string listPrice;
        if (uint16_t status = item->FieldValue(OVSTR_QI_LIST_PRICE, listPrice)) return SetStatus(status, item);
        if (uint16_t status = Set(OVSTR_QI_BASE_PRICE, listPrice)) return status;
        if (IsYes("Sales Service Flag") && IsFieldActive("Service Price Percent")) {
            std::string percent, method;
            if (uint16_t status = item->FieldValue("Service Price Percent", percent)) return SetStatus(status, item);
            if (uint16_t status = item->FieldValue("Pricing Method", method)) return SetStatus(status, item);
            // For a service the list price serves as the fixed amount. All three terms must be set
            // before UpdateServicePrice, which reads them back from the record.
            if (uint16_t status = Set("Service Price Amount", listPrice)) return status;
            if (uint16_t status = Set("Service Price Percent", percent)) return status;
            if (uint16_t status = Set("Service Price Method", method)) return status;
            // The covered item's prices as they are now.
            if (!fromAll)
                if (uint16_t status = UpdatePickField("Covered Quote Item Id", 0)) return status;
            // Replaces the base price set above, unless the method or the percentage is empty;
            // then the list price stays.
            if (uint16_t status = UpdateServicePrice()) return status;
        }
        std::string discount;
        if (uint16_t status = item->FieldValue("Volume Discount Id", discount)) return SetStatus(status, item);
        if (uint16_t status = Set("Volume Discount Id", discount)) return status;
        // The discount comes last because tiered discounts are computed from the base price, which
        // the service step may just have changed.
        return discount.empty() ? 0 : UpdateVolDiscount();
    };
    const uint16_t status = price();
    if (status) {
        // The caller gets the status of the step that failed; the outcome of this clearing is
        // ignored.
        ErrorLock lock(*this);
        ClearPrice(1, 1, 1);
    }
    return status;
}

uint16_t COVBCQuoteItem::UpdatePriceAll() {
    NotifyBeginLongOp();
    // Saved before the query is executed again, so that the user's position can be restored after
    // the walk.
    COVBCState state;
    uint16_t status = state.SaveBCState(this, "");
    if (!status) status = Execute(0, 0, 0);
    if (!status) status = Home();
    while (!status) {
        // The argument 1 skips re-picking the covered item for each service line.
        status = UpdatePrice(1);
        // Each item is written before the walk moves on. The first failure ends the loop, so if
        // the third item fails, the first two have already been written.
        if (!status) status = WriteRecord();
        if (!status) status = NextRecord();
    }
    // Running out of items ends the walk.
    if (status == OVMSG_NO_ACTIVE_ROW || IsEndOfRows(status)) status = SetStatus(0, nullptr);
    NotifyEndLongOp();
    {
        ErrorLock lock(*this, status != 0);
        // Undoes the failed item's pending changes while it is still the current record; restoring
        // the state comes after.
        if (status) UndoRecord(0);
        state.RestoreBCState(this);
    }
    NotifyExecute();
    NotifyNewData();
    return status;
}

// A service costs a percentage of the covered item's own price plus its fixed amount (the net
// price method), or a percentage of the covered product's base price (any other method).
uint16_t COVBCQuoteItem::UpdateServicePrice() {
    COVCurrency amount;
    std::string percentText, method;
    if (uint16_t status = SqlCurrency("Service Price Amount", amount)) return status;
    if (uint16_t status = SqlValue("Service Price Percent", percentText)) return status;
    if (uint16_t status = SqlValue("Service Price Method", method)) return status;
    COVNumber percent;
    percent.SetAsString(percentText.c_str());
    // Without a method or a percentage there is nothing to compute, and the base price stays as it
    // is.
    if (method.empty() || percent.IsNull()) return 0;
    std::string netPrice;
    // The record holds the display value of the method, so the code is translated before the two
    // are compared.
    if (uint16_t status = LovValue(kQINetPriceCode, kQIPricingMethodType, netPrice)) return status;
    COVCurrency price;
    const char* covered = method == netPrice ? "Covered Product Item Price" : "Covered Product Base Price";
    if (uint16_t status = SqlCurrency(covered, price)) return status;
    // With a covered price of 200, a percentage of 10 and an amount of 5, the service costs 200 *
    // 10 / 100 + 5 = 25.
    if (!price.IsNull()) price *= static_cast<double>(percent) / 100;
    if (!amount.IsNull()) price += amount;
    std::string text;
    // A price that is still null leaves the text empty, and the base price is then emptied.
    if (!price.IsNull()) price.GetAsString(text);
    return Set(OVSTR_QI_BASE_PRICE, text);
}
