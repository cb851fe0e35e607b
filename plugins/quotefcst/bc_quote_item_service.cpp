// Service items: the orderable service products, and one service item added per selected item
// of the quote, written through a quote business object of its own.
#include "plugins/quotefcst/bc_quote_item.h"

#include "common/method_args.h"
#include "common/string_utils.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "plugins/quotefcst/quote_strings.h"

namespace {

// Extra conditions are appended to this text, so they have to start with " AND ".
constexpr const char* kOrderableServices =
    "[Sales Product Flag] = 'Y' AND [Sales Service Flag] = 'Y' AND [Orderable] = 'Y'";

}  // namespace

// Runs the product search on a component that is made at first use and kept for later calls. No
// matching product is still a success with products set, so callers compare the active row with
// the number of cached rows before they read; products stays null only on failure.
uint16_t COVBCQuoteItem::QueryOrderableServices(const std::string& extraCondition, COVBusComp*& products) {
    products = nullptr;
    if (!m_pInternalProductBC) {
        COVBusObj* bo = nullptr;
        if (uint16_t status = m_pModel->GetBusObj(kQIInternalProduct, bo)) return SetStatus(status, m_pModel);
        m_pInternalProductBO = bo;
        COVBusComp* bc = nullptr;
        if (uint16_t status = bo->GetBusComp(kQIInternalProduct, bc)) return SetStatus(status, bo);
        m_pInternalProductBC = bc;
    }
    COVBusComp* bc = m_pInternalProductBC;
    uint16_t status = bc->SetNamedSearch(kQIOrderableSearch, kOrderableServices + extraCondition, 1);
    if (!status) status = bc->Execute(0, 0, 1);
    if (!status) status = bc->Home();
    if (status && !IsEndOfRows(status)) return SetStatus(status, bc);
    products = bc;
    return 0;
}

uint16_t COVBCQuoteItem::GetSalesServiceProduct(std::string& result) {
    COVBusComp* products = nullptr;
    uint16_t status = QueryOrderableServices("", products);
    CStringArray names;
    if (!status) {
        uint16_t row = 0;
        products->GetActiveRow(row);
        // What was collected before a failure is still the answer.
        for (bool more = row < products->GetNumCachedRows(); more && !status;) {
            std::string name;
            status = products->FieldValue("Name", name);
            if (status) break;
            names.push_back(name);
            status = products->NextRecord();
            // Both statuses mean that the last product has been read, so they end the loop as a
            // success.
            if (IsEndOfRows(status) || status == OVMSG_NO_ACTIVE_ROW) {
                status = 0;
                more = false;
            }
        }
        if (status) SetStatus(status, products);
    }
    COVInvokeMethodUtility::ArrayToString(names, result);
    return status;
}

uint16_t COVBCQuoteItem::Service(CStringArray& args, std::string& /*result*/) {
    if (args.empty()) return CheckNumMethodParms("Service", args, 1);
    const std::string product = args[0];
    // Written before anything else, so a record that cannot be saved ends the method with no
    // service item added.
    if (uint16_t status = WriteRecord()) return status;
    std::string name = product;
    // Only the copy for the search expression is quoted; product keeps the plain text that is
    // later written to the field.
    AddQuotes(name, '"');
    COVBusComp* products = nullptr;
    if (uint16_t status = QueryOrderableServices(" AND [Name] = " + name, products)) return status;
    uint16_t row = 0;
    products->GetActiveRow(row);
    // A product that is unknown or not orderable adds nothing and is no error.
    if (row >= products->GetNumCachedRows()) return SetStatus(0, nullptr);

    COVBusObj* quoteBusObj = nullptr;
    if (uint16_t status = m_pModel->GetBusObj(kQIQuoteBO, quoteBusObj)) return SetStatus(status, m_pModel);
    uint16_t status = AddServiceItems(*quoteBusObj, product);
    // The quote object is released and the position restored before status is looked at, so both
    // also happen when adding fails.
    ReleaseHeldBusObj(quoteBusObj);
    // The walk over the selection moved the SQL object; back to the current record.
    if (HasRecord()) {
        LockErrorMsg();
        SqlPositionOnRec(m_arrRowCache[static_cast<size_t>(m_nActiveRow)]);
        UnLockErrorMsg();
    }
    if (status) return status;
    UpdateBusComp(m_strName);
    return SetStatus(0, nullptr);
}

// Sets up the quote component like this one, finds the current quote, then writes one item per
// selected row. An item is written before the next is begun, and a failure returns at once without
// taking back those already written.
uint16_t COVBCQuoteItem::AddServiceItems(COVBusObj& quoteBusObj, const std::string& product) {
    COVBusComp* quote = nullptr;
    COVBusComp* items = nullptr;
    if (uint16_t status = quoteBusObj.GetBusComp(kQIQuoteBC, quote)) return SetStatus(status, &quoteBusObj);
    if (uint16_t status = quoteBusObj.GetBusComp(m_strName.c_str(), items)) return SetStatus(status, &quoteBusObj);
    // The fields are switched off first and then on again only where this component has them
    // active and the quote defines one of the same name.
    if (uint16_t status = quote->DeactivateFields()) return SetStatus(status, quote);
    std::string fieldName;
    COVField* field = nullptr;
    for (int more = EnumAllFields(1, fieldName, field); more; more = EnumAllFields(0, fieldName, field)) {
        COVField* there = nullptr;
        if (field->IsInactive(2) || !quote->GetFieldDef(fieldName, there)) continue;
        if (uint16_t status = quote->ActivateField(fieldName, field->GetDisplayName(), field->GetDisplayFormat()))
            return SetStatus(status, quote);
    }
    if (HasParent()) {
        COVBusComp* parent = nullptr;
        GetParentBusComp(parent);
        if (parent)
            if (uint16_t status = quote->SetViewMode(static_cast<uint16_t>(parent->GetViewMode()), 0))
                return SetStatus(status, quote);
    }
    std::string quoteId;
    if (uint16_t status = FieldValue("Quote Id", quoteId)) return status;
    if (!quoteId.empty()) {
        AddQuotes(quoteId, '"');
        if (uint16_t status = quote->SetNamedSearch(kQICurrentQuoteSearch, "[Id] = " + quoteId, 1))
            return SetStatus(status, quote);
    }
    uint16_t status = quote->Execute(0, 0, 1);
    if (!status) status = quote->Home();
    // No quote found means there is nothing to add to, which is reported as success.
    if (IsEndOfRows(status)) return SetStatus(0, nullptr);
    if (status) return SetStatus(status, quote);
    // The item component is of the same business object as the quote, so it is run once the quote
    // has its current row.
    if (uint16_t run = items->Execute(0, 0, 1)) return SetStatus(run, items);
    if (uint16_t run = items->InvokeMethod("SetInsertFirstLast")) return SetStatus(run, items);

    std::string id;
    for (int more = EnumAllSelections(1, id); more; more = EnumAllSelections(0, id)) {
        std::string selected = id;
        if (uint16_t moved = SqlPositionById(selected, nullptr)) return SetStatus(moved, m_pSqlObj);
        std::string serviceFlag;
        if (uint16_t read = SqlValue("Sales Service Flag", serviceFlag)) return read;
        // A selected item that is a service itself gets no service item.
        if (serviceFlag == "Y") continue;
        struct Copied {
            const char* field;
            const char* from;
        };
        // Quote Id has to stay the first entry: it is written on its own from values[0], ahead of
        // the covered item's id, and the loop over the rest starts at 1.
        static constexpr Copied kCopied[] = {{"Quote Id", "Quote Id"},
                                             {"Covered Line Number", "Line Number"},
                                             {"Covered Product", "Product"},
                                             {"Quantity Requested", "Quantity Requested"}};
        // The source values are all read before NewRecord, so a failing read leaves no half-filled
        // item behind.
        std::string values[std::size(kCopied)];
        for (size_t i = 0; i < std::size(kCopied); ++i)
            if (uint16_t read = SqlValue(kCopied[i].from, values[i])) return read;
        uint16_t written = items->NewRecord(0);
        // The first failure skips the remaining steps, WriteRecord included.
        if (!written) written = items->SetFieldValue("Product", product.c_str(), 0, 0);
        if (!written) written = items->SetFieldValue("Quote Id", values[0].c_str(), 0, 0);
        if (!written) written = items->SetFieldValue("Covered Quote Item Id", selected.c_str(), 0, 0);
        for (size_t i = 1; i < std::size(kCopied) && !written; ++i)
            written = items->SetFieldValue(kCopied[i].field, values[i].c_str(), 0, 0);
        if (!written) written = items->WriteRecord();
        if (written) return SetStatus(written, items);
    }
    return 0;
}
