/*
 * Creates quotes from an opportunity's products, writes quote items back to those products, and
 * verifies a quote against its price list, offered items and solutions. CanInvokeMethod gates the
 * methods that DoInvokeMethod dispatches by name. The three operations share a shape: an inner
 * routine walks related components reached through multi-value or pick fields and may return early
 * with a status, while the outer part ends the long operation and undoes a half-made record. Quote
 * links each item to the product it came from, and UpdateOppty relies on that link to find the
 * product again. COVUndoQuoteAuto redoes a quote by running Quote again under the old row id.
 */
#include "plugins/quotefcst/bc_quote.h"

#include <initializer_list>
#include <map>
#include <set>
#include <vector>

#include "common/date_value.h"
#include "common/method_args.h"
#include "common/number_value.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "plugins/quotefcst/bc_quote_item.h"
#include "plugins/quotefcst/bc_quote_solution.h"
#include "plugins/quotefcst/quote_strings.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBCQuote, COVBCBase)
OV_IMPLEMENT_DYNCREATE(COVUndoQuoteAuto, COVUndoInsert)

namespace {

using omguard::ErrorLock;

constexpr const char* kFlagYes = "Y";
constexpr const char* kQuoteBC = "Quote";
// One search name serves all the view modes, so a change of mode sets the same named search again
// instead of adding another beside it.
constexpr const char* kVisibilitySearch = "Visibility Rules";
// Lines flagged Y sort after the others, so Quote has made the items of ordinary products before
// it meets the first service that may cover one of them.
constexpr const char* kProductSort =
    "Sales Service Flag (ASCENDING),                           Line Number        (ASCENDING)";

enum class QuoteMethod { Quote, UpdateOppty, Verify, None };

// Names match in any letter case. A null or unknown name gives None, which the callers hand on to
// COVBCBase.
QuoteMethod FindQuoteMethod(const char* name) {
    if (!name) return QuoteMethod::None;
    if (ov::EqualsNoCase(name, "Quote")) return QuoteMethod::Quote;
    if (ov::EqualsNoCase(name, "UpdateOppty")) return QuoteMethod::UpdateOppty;
    if (ov::EqualsNoCase(name, "Verify")) return QuoteMethod::Verify;
    return QuoteMethod::None;
}

// The loops here end on either status: no active row, as with an empty result, or the end of the
// rows. The callers turn both into success and treat other statuses as real failures.
bool IsOutOfRows(uint16_t status) { return status == OVMSG_NO_ACTIVE_ROW || COVBusComp::IsEndOfRows(status); }

// A value as a quoted literal of a search text, each double quote doubled.
std::string Quoted(const std::string& value) {
    std::string text = "\"";
    for (char c : value) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    return text + "\"";
}

std::string Message(uint16_t number, const CStringArray& parameters) {
    std::string text;
    COVObject::ovwsprintf(number, parameters, text);
    return text;
}

// Whole days: later than (1), equal to (0) or earlier than (-1) other; both non-empty.
int CompareDays(const std::string& day, const std::string& other) {
    // Both dates become day numbers that are compared as integers. With a list starting on 10
    // March and a quote on 1 March, x is nine more than y and the result is 1.
    COVDate a(day.c_str());
    COVDate b(other.c_str());
    const int32_t x = a;
    const int32_t y = b;
    return x > y ? 1 : x < y ? -1 : 0;
}

// An amount in the quote's currency as the user reads it.
std::string Amount(double value, const std::string& currency) {
    // The value is assigned again after the currency is set, so the text shows the number passed
    // in under that currency.
    COVCurrency amount(value);
    amount.SetCurrency(currency.c_str());
    amount = value;
    std::string text;
    amount.GetAsFormattedString(text, nullptr);
    return text;
}

// The fields read of a component reached by a multi-value field, active before its query.
uint16_t ActivateAll(COVBusComp& bc, std::initializer_list<std::string> fields) {
    // Fields already active are left alone. The first failure stops the loop and leaves the
    // earlier fields active; the caller sets the status on the component.
    for (const std::string& field : fields)
        if (!bc.IsFieldActive(field))
            if (uint16_t status = bc.ActivateField(field, std::string(), std::string())) return status;
    return 0;
}

// Empty or unreadable text counts as 0, so two prices can be compared without a separate test. A
// caller that must tell a missing price from a zero one has to test the text itself.
double NumberOf(const std::string& text) {
    COVNumber number;
    if (text.empty() || number.SetAsString(text.c_str())) return 0;
    return number;
}

}  // namespace

// --- Methods by name ------------------------------------------------------------------------------

int COVBCQuote::CanInvokeMethod(const char* name) {
    // Quote needs no current record because it makes its own, while the other two work on the
    // current quote and ask for one first.
    switch (FindQuoteMethod(name)) {
    case QuoteMethod::Quote:
        return 1;
    case QuoteMethod::UpdateOppty: {
        if (!HasRecord()) return 0;
        std::string opportunity;
        ErrorLock lock(*this);
        // A failed read of the opportunity id counts as "not allowed" and is not reported, since
        // this is only a question about availability. A quote without an opportunity has no
        // products to write back to.
        return SqlValue(GetLocalString(OVSTR_QT_OPPORTUNITY_ID), opportunity) == 0 && !opportunity.empty() ? 1 : 0;
    }
    case QuoteMethod::Verify:
        return HasRecord() && IsActive() ? 1 : 0;
    case QuoteMethod::None:
        break;
    }
    return COVBCBase::CanInvokeMethod(name);
}

uint16_t COVBCQuote::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const QuoteMethod which = FindQuoteMethod(name);
    if (which == QuoteMethod::None) return COVBCBase::DoInvokeMethod(name, args, result);
    // A method that is not available now does nothing and reports success, leaving result as it
    // was.
    if (!CanInvokeMethod(name)) return 0;
    switch (which) {
    case QuoteMethod::Quote:
        return Quote();
    case QuoteMethod::UpdateOppty:
        return UpdateOppty();
    case QuoteMethod::Verify: {
        CStringArray errors, warnings, messages;
        const uint16_t status = Verify(errors, warnings, messages);
        if (errors.empty() && warnings.empty() && messages.empty()) return status;
        CStringArray packed;
        // Each list is preceded by its count so that the caller can split the flat array again.
        // Errors {E1, E2}, no warnings and messages {S, M, ""} pack as 2, E1, E2, 0, 3, S, M, "".
        // When all three lists are empty, result is not touched.
        for (const CStringArray* list : {&errors, &warnings, &messages}) {
            packed.push_back(std::to_string(static_cast<long>(list->size())));
            packed.insert(packed.end(), list->begin(), list->end());
        }
        COVInvokeMethodUtility::ArrayToString(packed, result);
        return status;
    }
    case QuoteMethod::None:
        break;
    }
    return 0;
}

void COVBCQuote::RegInternalFields() {
    COVBCBase::RegInternalFields();
    // The names come from string ids, so the fields registered here are the same ones that the
    // rest of the class looks up by those ids.
    for (uint16_t id : {OVSTR_QT_NUMBER, OVSTR_QI_SOLUTION_NAME, OVSTR_QT_REVISION, OVSTR_QT_STATUS,
                        OVSTR_QT_SOLUTIONS, OVSTR_QT_POSITION_ID})
        RegInternalField(GetLocalString(id));
}

// Administration mode lifts the dependence on position, in step with SqlSetViewMode, which sets no
// restriction in that mode.
int COVBCQuote::IsPositionDependent() { return GetAdminMode() ? 0 : 1; }

uint16_t COVBCQuote::OnNewRecord(int before) {
    // The price list is settled before the general handling of a new record; if that fails, the
    // handling is not run and the status goes back to the caller.
    if (uint16_t status = UpdatePickField(GetLocalString(OVSTR_QT_PRICE_LIST), 0)) return status;
    return COVBusComp::OnNewRecord(before);
}

uint16_t COVBCQuote::SqlSetViewMode(uint16_t mode) {
    // The restrictions below name fields of the component called Quote, so a component of this
    // class under another name takes the base behaviour.
    if (GetName() != kQuoteBC) return COVBCBase::SqlSetViewMode(mode);
    // Nothing changes in these cases: the search and m_nViewMode both keep their values. Under a
    // parent only mode 3 goes further.
    if (GetAdminMode() || mode == 4 || (HasParent() && mode != 3)) return 0;
    // Indexed by mode: 0 keeps the quotes of the user's own position, 1 those whose sales rep
    // reports to that position, and 2 those the user created but that belong to another position.
    static const char* const kRestrictions[] = {
        "[Sales Rep Position Id]  = PositionId ()",
        "[Sales Rep Reports To]   = PositionId ()",
        "[Created By] = LoginId () AND                      [Sales Rep Position Id] <> PositionId ()",
        "",
    };
    // Guards the table index: only 0 to 3 may reach kRestrictions[mode], so a new entry in the
    // table needs this bound moved with it.
    if (mode > 3) return COVBCBase::SqlSetViewMode(mode);
    // The rows held were read under the old restriction, so the component must count as not
    // queried before the new search is set.
    SetExecuted(0);
    if (uint16_t status = SqlSetNamedSearch(kVisibilitySearch, kRestrictions[mode], 1)) return status;
    // Recorded only once the search is in place, so a failure leaves the old mode on record.
    m_nViewMode = static_cast<int16_t>(mode);
    return 0;
}

// --- Making a quote -----------------------------------------------------------------------------

uint16_t COVBCQuote::Quote() {
    // The undo entry is opened before the first record is made and closed by EndUndo at the
    // bottom, which is told whether the whole run succeeded.
    AddUndo(new COVUndoQuoteAuto(this));
    NotifyBeginLongOp();
    COVBusComp* source = nullptr;
    COVBusComp* target = nullptr;
    // The work sits in a lambda so that an early return at any step still reaches the closing
    // calls below: the end of the long operation, the undo of a pending item and EndUndo.
    uint16_t status = [&]() -> uint16_t {
        if (uint16_t s = NewRecord(1)) return s;
        // The quote is written before its items, which are priced from its price list: one made
        // for an opportunity is named after it unless a name came with the new record.
        std::string name;
        if (uint16_t s = FieldValue(OVSTR_QI_SOLUTION_NAME, name)) return s;
        if (name.empty() && m_pParent) {
            if (uint16_t s = m_pParent->FieldValue(OVSTR_QI_SOLUTION_NAME, name)) return SetStatus(s, m_pParent);
            if (uint16_t s = Set(GetLocalString(OVSTR_QI_SOLUTION_NAME), name)) return s;
        }
        if (uint16_t s = WriteRecord()) return s;
        const std::string productsField = GetLocalString(OVSTR_QT_OPPTY_PRODUCTS);
        const std::string itemsField = GetLocalString(OVSTR_QT_ITEMS);
        // The quote has just become the current record, so both multi-value fields are brought up
        // to date before their components are fetched; source and target then belong to this
        // quote.
        if (uint16_t s = UpdateMvgField(productsField)) return s;
        if (uint16_t s = UpdateMvgField(itemsField)) return s;
        if (uint16_t s = GetMvgBusComp(productsField.c_str(), source, 1)) return SetStatus(s, this);
        if (uint16_t s = GetMvgBusComp(itemsField.c_str(), target, 1)) return SetStatus(s, this);
        if (!source || !target) return Fail(OVMSG_QS_NOT_MADE, {source ? itemsField : productsField});
        // These fields are activated before Execute because the query reads active fields, and the
        // loop below reads each of them.
        if (uint16_t s = ActivateAll(*source, {GetLocalString(OVSTR_QI_PRODUCT_ID), "Product Quantity", "Write-In Product",
                                               "Expected Delivery Date", "Quote Number", "Sales Service Flag",
                                               "Covered Oppty Product Id", "Note Flag", "Line Number"}))
            return SetStatus(s, source);
        if (uint16_t s = source->SetSearchSpec(std::string())) return SetStatus(s, source);
        // Set after the old search has been cleared, so that this is the condition that counts:
        // note lines of the opportunity do not become quote items.
        if (uint16_t s = source->SetSearchSpec("Note Flag", "N", 0, 0)) return SetStatus(s, source);
        if (uint16_t s = source->SetSortSpec(kProductSort, 0)) return SetStatus(s, source);
        if (uint16_t s = source->Execute(0, 0, 0)) return SetStatus(s, source);
        COVField* field = nullptr;
        // The loop sets the product id and the write-in text but not the product name, so the name
        // must not be demanded when the item is written.
        if (target->GetFieldDef(OVSTR_QI_PRODUCT, field) && field) field->SetRequired(0);
        // The loop sets this flag itself on service items, which a read-only field would refuse.
        if (target->GetFieldDef("Sales Service Flag", field) && field) field->SetReadOnly(0);

        std::map<std::string, std::string> productMap;
        // Stays true from the first service line on. The sort puts services last, so each line
        // after that point is handled as a service too.
        bool serviceMet = false;
        // An empty result leaves no current record: nothing to take.
        uint16_t s = source->Home();
        if (!s) s = source->CheckActiveRow();
        while (!s) {
            std::string value, sourceId, targetId;
            auto copy = [&](const std::string& from, const std::string& to) -> uint16_t {
                if (uint16_t r = source->FieldValue(from, value)) return SetStatus(r, source);
                if (uint16_t w = target->SetFieldValue(to.c_str(), value.c_str(), 0, 0)) return SetStatus(w, target);
                return 0;
            };
            if (uint16_t n = target->NewRecord(0)) return SetStatus(n, target);
            if (uint16_t c = copy(GetLocalString(OVSTR_QI_PRODUCT_ID), GetLocalString(OVSTR_QI_PRODUCT_ID))) return c;
            if (uint16_t r = source->FieldValue("Product Quantity", value)) return SetStatus(r, source);
            // The item is quoted for the quantity wanted: written back, an empty quantity would
            // empty the product's.
            if (!value.empty()) {
                // A refused quantity does not stop the quote: the item goes on without it. The
                // second field is set only when the first one accepted the value.
                ErrorLock lock(*target);
                if (target->SetFieldValue("Quantity Requested", value.c_str(), 0, 0) == 0)
                    target->SetFieldValue(GetLocalString(OVSTR_QI_QUANTITY).c_str(), value.c_str(), 0, 0);
            }
            if (uint16_t c = copy("Write-In Product", "Write-In Product")) return c;
            if (uint16_t c = copy("Expected Delivery Date", "Requested Delivery Date")) return c;
            if (uint16_t r = source->GetIdValue(sourceId)) return SetStatus(r, source);
            if (uint16_t r = target->GetIdValue(targetId)) return SetStatus(r, target);
            if (uint16_t r = source->FieldValue("Quote Number", value)) return SetStatus(r, source);
            // The link back to the product is made only when no quote has claimed it yet.
            // UpdateOppty follows this link first; an item without it has to be matched by product
            // and other conditions.
            if (value.empty())
                if (uint16_t w = target->SetFieldValue("Opportunity Product Id", sourceId.c_str(), 0, 0))
                    return SetStatus(w, target);
            std::string serviceFlag;
            if (uint16_t r = source->FieldValue("Sales Service Flag", serviceFlag)) return SetStatus(r, source);
            if (serviceMet || serviceFlag == kFlagYes) {
                serviceMet = true;
                if (uint16_t w = target->SetFieldValue("Sales Service Flag", kFlagYes, 0, 0)) return SetStatus(w, target);
                std::string covered;
                if (uint16_t r = source->FieldValue("Covered Oppty Product Id", covered)) return SetStatus(r, source);
                // Translates the covered product into the item made from it. If product P1 became
                // item Q1, a service covering P1 gets Q1 here. A covered product with no item in
                // this run, for instance one that is itself a service, leaves the field unset.
                if (auto it = productMap.find(covered); !covered.empty() && it != productMap.end())
                    if (uint16_t w = target->SetFieldValue("Covered Quote Item Id", it->second.c_str(), 0, 0))
                        return SetStatus(w, target);
            } else {
                // Only ordinary products are entered, so a service cannot be found as the covered
                // item of another service.
                productMap[sourceId] = targetId;
            }
            CStringArray none;
            std::string priced;
            // Pricing comes after product and quantity are in the item and before the write, so
            // that the price is stored with the same record.
            if (uint16_t p = target->InvokeMethod("UpdatePrice", none, priced)) return SetStatus(p, target);
            if (uint16_t w = target->WriteRecord()) return SetStatus(w, target);
            s = source->NextRecord();
        }
        // Running out of rows is the normal end and is reset to success. An opportunity without
        // products therefore still gives a quote, with no items.
        return IsOutOfRows(s) ? SetStatus(0, nullptr) : SetStatus(s, source);
    }();
    NotifyEndLongOp();
    // After a failure the item being filled may still be uncommitted. Only that one is undone
    // here; ErrorLock surrounds the step, and the status returned stays that of the original
    // failure.
    if (status && target && target->IsCommitPending()) {
        ErrorLock lock(*this);
        target->UndoRecord(0);
    }
    EndUndo(status ? 0 : 1);
    return status;
}

uint16_t COVUndoQuoteAuto::Redo() {
    // An entry whose component is not a COVBCQuote has nothing to redo and reports success.
    auto* quote = dynamic_cast<COVBCQuote*>(m_pBusComp);
    if (!quote) return 0;
    uint16_t status = GotoRecord();
    if (!status) {
        // The remade quote takes the row id it had before, so whatever refers to that id still
        // fits. Quote does all the rest, items included.
        quote->SetNextRowId(m_strNewRecordId, std::string());
        status = quote->Quote();
    }
    // Cleared after success and failure alike; otherwise the next ordinary new record could pick
    // up the id of this one.
    quote->SetNextRowId(std::string(), std::string());
    return status ? Failed(status, quote) : 0;
}

// --- Writing back -----------------------------------------------------------------------------------

uint16_t COVBCQuote::UpdateOppty() {
    NotifyBeginLongOp();
    COVBusComp* items = nullptr;
    COVBusComp* products = nullptr;
    bool itemsWritten = false;
    // As in Quote, the lambda lets each early return pass through the clean-up below. items and
    // products are declared outside it so that the clean-up can reach them.
    uint16_t status = [&]() -> uint16_t {
        std::string number;
        if (uint16_t s = FieldValue(OVSTR_QT_NUMBER, number)) return s;
        const std::string itemsField = GetLocalString(OVSTR_QT_ITEMS);
        const std::string productsField = GetLocalString(OVSTR_QT_OPPTY_PRODUCTS);
        if (uint16_t s = UpdateMvgField(itemsField)) return s;
        if (uint16_t s = UpdateMvgField(productsField)) return s;
        if (uint16_t s = GetMvgBusComp(itemsField.c_str(), items, 1)) return SetStatus(s, this);
        if (uint16_t s = GetMvgBusComp(productsField.c_str(), products, 1)) return SetStatus(s, this);
        // Names the field whose component is missing; when both are, the items field is the one
        // reported.
        if (!items || !products) return Fail(OVMSG_QS_NOT_MADE, {items ? productsField : itemsField});
        if (uint16_t s = ActivateAll(*products, {GetLocalString(OVSTR_QI_PRODUCT_ID), "Product", "Product Quantity",
                                                 "Product Price", "Write-In Product", "Comment", "Expected Delivery Date",
                                                 "Quote Number", "Covered Oppty Product Id", "Covered Product Id",
                                                 "Sales Service Flag", "Line Number", "Note Flag"}))
            return SetStatus(s, products);
        if (uint16_t s = ActivateAll(*items, {"Covered Quote Item Id", "Covered Product Id", "Write-In Product Flag",
                                              "Write-In Product", "Requested Delivery Date", "Opportunity Product Id",
                                              "Note Flag", "Sales Service Flag"}))
            return SetStatus(s, items);
        COVField* field = nullptr;
        // A write-in line has its text in Comment and may have no product, so the name must not be
        // required when the record is written.
        if (products->GetFieldDef("Product", field) && field) field->SetRequired(0);
        if (uint16_t s = products->SetSearchSpec(std::string())) return SetStatus(s, products);
        // Loads the products this quote has claimed and those still free. For quote number 1-7 the
        // condition reads = "1-7" OR IS NULL. Products claimed by another quote stay out of the
        // result, so the matching and the deletion below do not meet them.
        const std::string claim = "= " + Quoted(number) + " OR IS NULL";
        if (uint16_t s = products->SetSearchSpec("Quote Number", claim, 0, 0)) return SetStatus(s, products);
        if (uint16_t s = products->SetSearchSpec("Note Flag", "N", 0, 0)) return SetStatus(s, products);
        if (uint16_t s = products->Execute(0, 0, 0)) return SetStatus(s, products);
        // No products yet is a valid start: each item then gets a new product.
        if (uint16_t s = products->Home(); s && !IsOutOfRows(s)) return SetStatus(s, products);

        const std::string productIdField = GetLocalString(OVSTR_QI_PRODUCT_ID);
        std::map<std::string, std::string> serviceMap;  // product id -> covered quote item id
        std::map<std::string, std::string> itemMap;     // quote item id -> product id
        // Row ids of the products written in this run. The clean-up deletes claimed products that
        // are not in this set, so each product written must be entered here.
        std::set<std::string> kept;
        // Ids are kept, not positions, because the walk over the items moves on before pass 2
        // returns to them.
        std::vector<std::string> deferred;

        // One item written into its product; found is set when pass 1 defers it.
        auto writeItem = [&](int pass, bool& deferredNow) -> uint16_t {
            deferredNow = false;
            std::string link, itemId, value;
            if (uint16_t r = items->GetIdValue(itemId)) return SetStatus(r, items);
            // Pass 2 leaves link empty on purpose: its items either had no link or had one that
            // led nowhere in pass 1, so they go straight to the search by conditions.
            if (pass == 1)
                if (uint16_t r = items->FieldValue("Opportunity Product Id", link)) return SetStatus(r, items);
            bool positioned = false;
            if (!link.empty()) {
                ErrorLock lock(*products);
                // This fails when the linked product is gone or is not among the loaded ones, for
                // example because another quote has claimed it. The item is then treated as
                // unlinked.
                positioned = products->PositionById(link, 0) == 0;
            }
            if (!positioned) {
                link.clear();
                // Each item is located by its own conditions only.
                products->ClearLocateSpec();
                // Only free products may match. Each product written gets the quote number, so one
                // taken by an earlier item no longer meets this condition.
                products->SetEmptyLocateSpec("Quote Number");
                std::string productId, flag;
                if (uint16_t r = items->FieldValue(productIdField, productId)) return SetStatus(r, items);
                products->SetLocateSpec(productIdField, productId);
                if (uint16_t r = items->FieldValue("Sales Service Flag", flag)) return SetStatus(r, items);
                // The same service may be sold for several products, so the covered product must
                // agree as well, or be empty on both sides.
                if (flag == kFlagYes) {
                    if (uint16_t r = items->FieldValue("Covered Product Id", value)) return SetStatus(r, items);
                    if (value.empty()) products->SetEmptyLocateSpec("Covered Product Id");
                    else products->SetLocateSpec("Covered Product Id", value);
                }
                if (uint16_t r = items->FieldValue("Write-In Product Flag", flag)) return SetStatus(r, items);
                // A write-in line is matched by its text, which is compared with Comment because
                // that is where the copy further down stores it. The two places must stay in step.
                if (flag == kFlagYes) {
                    if (uint16_t r = items->FieldValue("Write-In Product", value)) return SetStatus(r, items);
                    if (value.empty()) products->SetEmptyLocateSpec("Comment");
                    else products->SetLocateSpec("Comment", value);
                }
                uint16_t located = 0;
                {
                    ErrorLock lock(*products);
                    located = products->Locate();
                }
                // located is a status: non-zero means that no free product matches, and a new one
                // is made at once.
                if (located) {
                    if (uint16_t n = products->NewRecord(1)) return SetStatus(n, products);
                } else if (pass == 1) {
                    // A match found by conditions alone must wait. Say item 1 has no link and item
                    // 2 is linked to free product P, which also fits item 1: taking P now would
                    // rob item 2. In pass 2 the linked items have already claimed theirs.
                    deferred.push_back(itemId);
                    deferredNow = true;
                    return 0;
                }
            }
            std::string productRowId;
            if (uint16_t r = products->GetIdValue(productRowId)) return SetStatus(r, products);
            // An item that came without a usable link is tied to the product chosen for it, so the
            // next write-back finds that product directly. The item is written here and
            // itemsWritten notes it.
            if (link.empty()) {
                if (uint16_t w = items->SetFieldValue("Opportunity Product Id", productRowId.c_str(), 0, 0))
                    return SetStatus(w, items);
                if (uint16_t w = items->WriteRecord()) return SetStatus(w, items);
                itemsWritten = true;
            }
            auto copy = [&](const std::string& from, const std::string& to) -> uint16_t {
                if (uint16_t r = items->FieldValue(from, value)) return SetStatus(r, items);
                if (uint16_t w = products->SetFieldValue(to.c_str(), value.c_str(), 0, 0)) return SetStatus(w, products);
                return 0;
            };
            if (uint16_t c = copy(productIdField, productIdField)) return c;
            if (uint16_t c = copy(GetLocalString(OVSTR_QI_QUANTITY), "Product Quantity")) return c;
            COVCurrency itemPrice, productPrice;
            if (uint16_t r = items->FieldValue(OVSTR_QI_ITEM_PRICE, itemPrice)) return SetStatus(r, items);
            if (uint16_t r = products->FieldValue("Product Price", productPrice)) return SetStatus(r, products);
            productPrice = itemPrice;
            if (uint16_t w = products->SetFieldValue("Product Price", productPrice, 0, 0)) return SetStatus(w, products);
            std::string flag;
            if (uint16_t r = items->FieldValue("Write-In Product Flag", flag)) return SetStatus(r, items);
            if (flag == kFlagYes)
                if (uint16_t c = copy("Write-In Product", "Comment")) return c;
            if (uint16_t c = copy("Requested Delivery Date", "Expected Delivery Date")) return c;
            if (uint16_t w = products->SetFieldValue("Quote Number", number.c_str(), 0, 0)) return SetStatus(w, products);
            // The old value may point to a product that will be deleted. The clean-up sets it
            // again for services, once the product of each item is known.
            if (uint16_t w = products->SetFieldValue("Covered Oppty Product Id", "", 0, 0)) return SetStatus(w, products);
            if (uint16_t r = items->FieldValue("Sales Service Flag", flag)) return SetStatus(r, items);
            if (flag == kFlagYes) {
                // The covered item may not have its product yet, so only its id is noted. The
                // clean-up goes through itemMap to turn it into a product.
                if (uint16_t r = items->FieldValue("Covered Quote Item Id", value)) return SetStatus(r, items);
                serviceMap[productRowId] = value;
            } else {
                itemMap[itemId] = productRowId;
            }
            kept.insert(productRowId);
            if (uint16_t w = products->WriteRecord()) return SetStatus(w, products);
            return 0;
        };

        // Pass 1 over the items, pass 2 over those whose product was only located.
        uint16_t s = items->Home();
    if (!s) s = items->CheckActiveRow();
        if (!s) s = items->CheckActiveRow();
        while (!s) {
            std::string note;
            if (uint16_t r = items->FieldValue("Note Flag", note)) return SetStatus(r, items);
            if (note != kFlagYes) {
                bool deferredNow = false;
                if (uint16_t w = writeItem(1, deferredNow)) return w;
            }
            s = items->NextRecord();
        }
        // Pass 1 must have ended by running out of items; any other status stops here, before a
        // product could be deleted for want of a match.
        if (!IsOutOfRows(s)) return SetStatus(s, items);
        for (const std::string& id : deferred) {
            if (uint16_t p = items->PositionById(id, 0)) return SetStatus(p, items);
            bool deferredNow = false;
            if (uint16_t w = writeItem(2, deferredNow)) return w;
        }

        // Clean-up: products of this quote no item matches any more go; services point at the
        // products of the items they cover.
        s = products->Home();
        if (!s) s = products->CheckActiveRow();
        while (!s) {
            std::string productRowId, claimed;
            if (uint16_t r = products->GetIdValue(productRowId)) return SetStatus(r, products);
            if (uint16_t r = products->FieldValue("Quote Number", claimed)) return SetStatus(r, products);
            // Three cases: a product not written in this run but claimed by this quote is deleted,
            // a free one is left alone, and a written service gets its covered product. With P1
            // written, P2 claimed and P3 free, only P2 goes.
            if (!kept.count(productRowId)) {
                if (!claimed.empty()) {
                    long before = 0, after = 0;
                    products->GetRowNum(before);
                    if (uint16_t d = products->DeleteRecord(0)) return SetStatus(d, products);
                    // The last row was deleted, so there is nothing left to step to.
                    if (products->GetNumCachedRows() == 0) return SetStatus(0, nullptr);
                    uint16_t moved = 0;
                    {
                        // The row number tells where the deletion left the cursor. Deleting row 3
                        // of 5 with the number still 3 means the old row 4 is now current, and
                        // NextRecord would skip it. Deleting row 5 and landing on 4 makes the
                        // numbers differ, and NextRecord then finds the end.
                        ErrorLock lock(*products);
                        moved = products->GetRowNum(after);
                    }
                    // Already on the next product when the row number stayed.
                    if (!moved && after == before) continue;
                }
            } else if (auto service = serviceMap.find(productRowId); service != serviceMap.end()) {
                // Two steps lead to the value: service product to covered quote item, then that
                // item to its product. If the covered item got no product in this run, the field
                // stays empty.
                if (auto covered = itemMap.find(service->second); covered != itemMap.end()) {
                    const std::string coveredField = "Covered Oppty Product Id";
                    if (uint16_t w = products->SetFieldValue(coveredField.c_str(), covered->second.c_str(), 0, 0))
                        return SetStatus(w, products);
                    // Setting the id directly does not go through a pick, so the pick field is
                    // updated before the write. A component of another class skips this step.
                    if (auto* base = dynamic_cast<COVBCBase*>(products))
                        if (uint16_t p = base->UpdatePickField(coveredField, 0)) return SetStatus(p, products);
                    if (uint16_t w = products->WriteRecord()) return SetStatus(w, products);
                }
            }
            s = products->NextRecord();
        }
        return IsOutOfRows(s) ? SetStatus(0, nullptr) : SetStatus(s, products);
    }();
    NotifyEndLongOp();
    // A record that was being filled when the failure came is taken back in either component.
    // Records already written stay.
    if (status) {
        ErrorLock lock(*this);
        for (COVBusComp* bc : {items, products})
            if (bc && bc->IsCommitPending()) bc->UndoRecord(0);
    }
    // Other views of the items are refreshed only if an item was changed; the products are
    // refreshed whenever they were reached, even after a failure, since some may have been
    // written.
    if (items && itemsWritten) UpdateBusComp(items->GetName());
    if (products) UpdateBusComp(products->GetName());
    ClearUndo(nullptr);
    return status;
}

// --- Verifying --------------------------------------------------------------------------------------

bool COVBCQuote::PausePressed() const { return m_pModel && m_pModel->PausePressed(); }

// The findings go into the lists and do not make the status fail: a quote with errors still
// returns 0. A non-zero status means that the check itself could not be finished or was stopped by
// the user.
uint16_t COVBCQuote::Verify(CStringArray& errors, CStringArray& warnings, CStringArray& configMessages) {
    errors.clear();
    warnings.clear();
    NotifyBeginLongOp();
    NotifyLongOpProgress(GetLocalString(OVSTR_QT_PROGRESS).c_str());
    COVBusComp* items = nullptr;
    uint16_t status = VerifyQuote(errors, warnings, configMessages, items);
    NotifyLongOpProgress("");
    NotifyEndLongOp();
    // Repricing changes items during the check, so a failure can leave a changed item uncommitted;
    // it is undone here. VerifyQuote hands items back by reference for this purpose.
    if (status && items && items->IsCommitPending()) {
        ErrorLock lock(*this);
        items->UndoRecord(0);
    }
    if (items) UpdateBusComp(items->GetName());
    ClearUndo(nullptr);
    return status;
}

uint16_t COVBCQuote::VerifyQuote(CStringArray& errors, CStringArray& warnings, CStringArray& configMessages,
                                 COVBusComp*& items) {
    // An earlier press does not count.
    PausePressed();
    if (PausePressed()) return Fail(OVMSG_QT_STOPPED);
    std::string start, end, listId, listName, currency;
    if (uint16_t s = FieldValue(OVSTR_QT_START_DATE, start)) return s;
    if (uint16_t s = FieldValue(OVSTR_QT_END_DATE, end)) return s;
    // A missing date is recorded and the check goes on. The comparisons below skip an empty date
    // on either side, which thus sets no limit.
    if (start.empty()) errors.push_back(Message(OVMSG_QT_NO_START, {}));
    if (end.empty()) errors.push_back(Message(OVMSG_QT_NO_END, {}));
    if (uint16_t s = FieldValue(OVSTR_QI_PRICE_LIST_ID, listId)) return s;
    if (uint16_t s = FieldValue(OVSTR_QT_PRICE_LIST, listName)) return s;
    // An id without a name counts as no price list. From here on, an empty listId also means that
    // the items are not repriced.
    if (listName.empty()) listId.clear();
    const std::string priceListField = GetLocalString(OVSTR_QT_PRICE_LIST);
    if (listId.empty()) {
        // The missing list is an error only where the quote has that field active.
        if (IsFieldActive(priceListField)) errors.push_back(Message(OVMSG_QT_NO_PRICE_LIST, {}));
    } else {
        COVBusComp* lists = nullptr;
        if (uint16_t s = GetPickList(priceListField.c_str(), lists)) return s;
        if (!lists) return Fail(OVMSG_QS_NOT_MADE, {priceListField});
        // The dates are read of the list: a list queried without them is queried again.
        const bool dated = lists->IsFieldActive(GetLocalString(OVSTR_QT_START_DATE)) &&
                           lists->IsFieldActive(GetLocalString(OVSTR_QT_END_DATE));
        if (uint16_t s = ActivateAll(*lists, {GetLocalString(OVSTR_QT_START_DATE), GetLocalString(OVSTR_QT_END_DATE)}))
            return SetStatus(s, lists);
        // dated was worked out before the activation, which makes both fields active and would
        // hide that the rows held were read without them.
        if (!lists->IsExecuted() || !dated)
            if (uint16_t s = lists->Execute(0, 0, 1)) return SetStatus(s, lists);
        // Holds a status, not a truth value: zero means that the row was found. The same goes for
        // the variable of this name in the item loop.
        uint16_t found = 0;
        {
            ErrorLock lock(*lists);
            found = lists->PositionById(listId, 0);
        }
        if (found) {
            errors.push_back(Message(OVMSG_QT_LIST_UNKNOWN, {listName}));
            // Clearing the id keeps the items from being repriced against a list that could not be
            // found; they are checked with the base price they already have.
            listId.clear();
        } else {
            std::string listStart, listEnd;
            if (uint16_t s = lists->FieldValue(OVSTR_QT_START_DATE, listStart)) return SetStatus(s, lists);
            if (uint16_t s = lists->FieldValue(OVSTR_QT_END_DATE, listEnd)) return SetStatus(s, lists);
            // The list must cover the whole span of the quote. For a quote from 1 to 31 March, a
            // list starting on 10 March compares as 1 and is an error, while one ending on 31
            // March compares as 0 on the end date and passes.
            if (!start.empty() && !listStart.empty() && CompareDays(listStart, start) > 0)
                errors.push_back(Message(OVMSG_QT_LIST_LATER, {start, listName, listStart}));
            if (!end.empty() && !listEnd.empty() && CompareDays(listEnd, end) < 0)
                errors.push_back(Message(OVMSG_QT_LIST_EARLIER, {listName, listEnd}));
        }
    }
    if (uint16_t s = FieldValue(OVSTR_QT_CURRENCY, currency)) return s;
    const std::string offeredField = GetLocalString(OVSTR_QT_OFFERED_ITEMS);
    COVBusComp* offered = nullptr;
    if (uint16_t s = GetPickList(offeredField.c_str(), offered)) return s;
    if (!offered) return Fail(OVMSG_QS_NOT_MADE, {offeredField});
    if (uint16_t s = ActivateAll(*offered, {GetLocalString(OVSTR_QT_START_DATE), GetLocalString(OVSTR_QT_END_DATE)}))
        return SetStatus(s, offered);

    const std::string itemsField = GetLocalString(OVSTR_QT_ITEMS);
    if (uint16_t s = UpdateMvgField(itemsField)) return s;
    if (uint16_t s = GetMvgBusComp(itemsField.c_str(), items, 1)) return SetStatus(s, this);
    if (!items) return Fail(OVMSG_QS_NOT_MADE, {itemsField});
    // The floor price is no field the items always read: a query without it is run again.
    const std::string floorField = GetLocalString(OVSTR_QT_FLOOR_PRICE);
    if (!items->IsFieldActive(floorField)) {
        if (uint16_t s = ActivateAll(*items, {floorField})) return SetStatus(s, items);
        if (uint16_t s = items->Execute(0, 0, 0)) return SetStatus(s, items);
    }
    auto* quoteItems = dynamic_cast<COVBCQuoteItem*>(items);
    uint16_t s = items->Home();
    if (!s) s = items->CheckActiveRow();
    while (!s) {
        // A stop among the items ends the check with a failure status, unlike VerifySolutions,
        // which ends normally and leaves a message.
        if (PausePressed()) return Fail(OVMSG_QT_STOPPED);
        std::string writeIn, note, line, name, productId;
        if (uint16_t r = items->FieldValue("Write-In Product Flag", writeIn)) return SetStatus(r, items);
        if (uint16_t r = items->FieldValue("Note Flag", note)) return SetStatus(r, items);
        // Write-ins and notes are not looked up among the offered items and have no price to
        // check.
        if (writeIn != kFlagYes && note != kFlagYes) {
            if (uint16_t r = items->FieldValue(OVSTR_QI_LINE_NUMBER, line)) return SetStatus(r, items);
            if (uint16_t r = items->FieldValue(OVSTR_QI_PRODUCT, name)) return SetStatus(r, items);
            line = COVBCQuoteSolution::LineText(line, "");
            NotifyLongOpProgress(Message(OVSTR_QT_PROGRESS_LINE, {line}).c_str());
            if (uint16_t r = items->FieldValue(OVSTR_QI_PRODUCT_ID, productId)) return SetStatus(r, items);
            uint16_t found = 0;
            {
                ErrorLock lock(*offered);
                found = offered->Find(GetLocalString(OVSTR_QT_OFFERED_KEY).c_str(), productId.c_str());
            }
            if (found) {
                errors.push_back(Message(OVMSG_QT_NOT_IN_LIST, {line, name}));
                break;
            }
            std::string itemStart, itemEnd;
            if (uint16_t r = offered->FieldValue(OVSTR_QT_START_DATE, itemStart)) return SetStatus(r, offered);
            if (uint16_t r = offered->FieldValue(OVSTR_QT_END_DATE, itemEnd)) return SetStatus(r, offered);
            if (!start.empty() && !itemStart.empty() && CompareDays(itemStart, start) > 0)
                errors.push_back(Message(OVMSG_QT_ITEM_LATER, {line, name, itemStart}));
            if (!end.empty() && !itemEnd.empty() && CompareDays(itemEnd, end) < 0)
                errors.push_back(Message(OVMSG_QT_ITEM_EARLIER, {line, name, itemEnd}));
            std::string base;
            if (!listId.empty()) {
                std::string old;
                // The old price must be read first, because UpdatePrice changes the item itself.
                // Without a COVBCQuoteItem no repricing takes place and the two values stay equal.
                if (uint16_t r = items->FieldValue(OVSTR_QI_BASE_PRICE, old)) return SetStatus(r, items);
                if (quoteItems)
                    if (uint16_t r = quoteItems->UpdatePrice(0)) return SetStatus(r, items);
                if (uint16_t r = items->FieldValue(OVSTR_QI_BASE_PRICE, base)) return SetStatus(r, items);
                if (base.empty()) {
                    // Which error is given depends on whether the item had a base price before the
                    // repricing.
                    errors.push_back(Message(old.empty() ? OVMSG_QT_NO_PRICE_NOW : OVMSG_QT_PRICE_GONE,
                                             {line, name, listName}));
                } else if (NumberOf(base) != NumberOf(old)) {
                    // The prices are compared as numbers, so 100 and 100.00 raise no warning,
                    // while a change from 100 to 120 gives one that shows both amounts.
                    warnings.push_back(Message(OVMSG_QT_REPRICED, {line, Amount(NumberOf(old), currency),
                                                                   Amount(NumberOf(base), currency)}));
                }
            } else if (uint16_t r = items->FieldValue(OVSTR_QI_BASE_PRICE, base)) {
                return SetStatus(r, items);
            }
            // An empty floor sets no limit, and a base price equal to the floor passes: with a
            // floor of 50, 50 is accepted and 49.99 is not. An empty base price counts as 0 and so
            // falls below any positive floor.
            std::string floor;
            if (uint16_t r = items->FieldValue(OVSTR_QT_FLOOR_PRICE, floor)) return SetStatus(r, items);
            if (!floor.empty() && NumberOf(base) < NumberOf(floor))
                errors.push_back(Message(OVMSG_QT_BELOW_FLOOR, {line, name, Amount(0, currency)}));
        }
        s = items->NextRecord();
    }
    // s is still zero when the loop was left by break, and out of rows is its normal end; in both
    // cases the solutions are checked next.
    if (s && !IsOutOfRows(s)) return SetStatus(s, items);
    return VerifySolutions(configMessages);
}

uint16_t COVBCQuote::VerifySolutions(CStringArray& configMessages) {
    const std::string field = GetLocalString(OVSTR_QT_SOLUTIONS);
    if (uint16_t s = UpdateMvgField(field)) return s;
    COVBusComp* solutions = nullptr;
    if (uint16_t s = GetMvgBusComp(field.c_str(), solutions, 1)) return SetStatus(s, this);
    if (!solutions) return Fail(OVMSG_QS_NOT_MADE, {field});
    auto* configured = dynamic_cast<COVBCQuoteSolution*>(solutions);
    std::string name;
    uint16_t s = solutions->Home();
    if (!s) s = solutions->CheckActiveRow();
    while (!s) {
        // Stopping here is no failure: the price findings gathered so far are kept, and the stop
        // is reported as a message group of its own.
        if (PausePressed()) {
            std::string stopped = GetLocalString(OVMSG_QT_STOPPED);
            // Line breaks become spaces so that the text stays a single line in the list.
            for (char& c : stopped)
                if (c == '\r' || c == '\n') c = ' ';
            configMessages.push_back(name);
            configMessages.push_back(stopped);
            configMessages.push_back(std::string());
            return SetStatus(0, nullptr);
        }
        if (uint16_t r = solutions->FieldValue(OVSTR_QI_SOLUTION_NAME, name)) return SetStatus(r, solutions);
        NotifyLongOpProgress(Message(OVSTR_QT_PROGRESS_SOLUTION, {name}).c_str());
        // Solutions that cannot be configured are passed over without a message, as are all of
        // them when the component is not a COVBCQuoteSolution.
        if (configured && configured->CanConfigure()) {
            CStringArray messages;
            if (uint16_t c = configured->Configure(0, messages)) return SetStatus(c, solutions);
            if (!messages.empty()) {
                // Each group is the solution's name, its messages and an empty string that closes
                // it. Solution S1 with messages m1 and m2 adds S1, m1, m2, "". A solution without
                // messages adds nothing.
                configMessages.push_back(name);
                configMessages.insert(configMessages.end(), messages.begin(), messages.end());
                configMessages.push_back(std::string());
            }
        }
        s = solutions->NextRecord();
    }
    return IsOutOfRows(s) ? SetStatus(0, nullptr) : SetStatus(s, solutions);
}

// --- Helpers ----------------------------------------------------------------------------------------

uint16_t COVBCQuote::SqlValue(const std::string& field, std::string& value) {
    // The value is emptied first so that a failed read cannot leave the caller's old text in
    // place. m_pSqlObj must be set; CanInvokeMethod checks HasRecord before it comes here.
    value.clear();
    if (uint16_t status = m_pSqlObj->FieldValue(nullptr, field, value)) return SetStatus(status, m_pSqlObj);
    return 0;
}
