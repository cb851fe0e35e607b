/*
 * Runs the product configurator over the items of a quote solution, and copies or deletes those
 * items along with their solution. DoInvokeMethod leads both method names to Configure, which
 * checks that the solution can be configured, calls RunConfigurator and cleans up after it.
 * RunConfigurator hands the attributes and item lines to a local configuration object, then either
 * starts the configurator and passes modified lines to WriteBackLine or verifies the lines and
 * collects messages. Copy and delete treat the items according to whether the solution names a
 * model file. ProductId keeps its product component for later calls, until the destructor.
 */
#include "plugins/quotefcst/bc_quote_solution.h"

#include "common/method_args.h"
#include "common/number_value.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/configurator/model_config.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "plugins/quotefcst/quote_strings.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBCQuoteSolution, COVBCBase)

namespace {

using omguard::ErrorLock;

constexpr const char* kConfigure = "Configure";
constexpr const char* kVerify = "Verify";
constexpr const char* kInteractiveArg = "TRUE";
constexpr const char* kCascadeLink = "Quote Solution/Quote Item (Cascade Delete)";
constexpr const char* kPlainLink = "Quote Solution/Quote Item";

bool IsSolutionMethod(const char* name) {
    return name && (ov::EqualsNoCase(name, kConfigure) || ov::EqualsNoCase(name, kVerify));
}

// Both statuses are the normal end of a walk, including one over no items.
bool IsOutOfItems(uint16_t status) { return status == OVMSG_NO_ACTIVE_ROW || COVBusComp::IsEndOfRows(status); }

}  // namespace

// --- Methods by name ------------------------------------------------------------------------------

int COVBCQuoteSolution::CanInvokeMethod(const char* name) {
    if (!IsSolutionMethod(name)) return COVBCBase::CanInvokeMethod(name);
    // Both methods need a current record that may be updated, even "Verify", which only checks.
    return HasRecord() && CanUpdate(1) ? 1 : 0;
}

// The method name is matched without regard to case, but the argument is not: "configure" with
// "TRUE" starts the configurator, with "true" it only checks. A method that cannot be invoked
// returns 0 and leaves result as it was.
uint16_t COVBCQuoteSolution::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (!IsSolutionMethod(name)) return COVBCBase::DoInvokeMethod(name, args, result);
    if (!CanInvokeMethod(name)) return 0;
    // "Verify" checks the configuration as "Configure" without "TRUE" does.
    const int interactive = ov::EqualsNoCase(name, kConfigure) && !args.empty() && args[0] == kInteractiveArg;
    CStringArray messages;
    const uint16_t status = Configure(interactive, messages);
    COVInvokeMethodUtility::ArrayToString(messages, result);
    return status;
}

void COVBCQuoteSolution::RegInternalFields() {
    COVBCBase::RegInternalFields();
    for (uint16_t id : {OVSTR_QS_QUOTE_NUMBER, OVSTR_QS_QUOTE_NAME, OVSTR_QS_MODEL_PRODUCT, OVSTR_QS_MODEL_FILE,
                        OVSTR_QS_QUOTE_ID})
        RegInternalField(GetLocalString(id));
}

// --- Configuring ----------------------------------------------------------------------------------

int COVBCQuoteSolution::CanConfigure() {
    if (!HasRecord()) return 0;
    std::string model;
    // A model file name that cannot be read counts as none.
    if (SqlValue(nullptr, GetLocalString(OVSTR_QS_MODEL_FILE), model)) return 0;
    return model.empty() ? 0 : 1;
}

uint16_t COVBCQuoteSolution::Configure(int interactive, CStringArray& messages) {
    if (!CanInvokeMethod(kConfigure)) return 0;
    NotifyBeginLongOp();
    messages.clear();
    COVBusComp* items = nullptr;
    // RunConfigurator has many early returns; called from here, they all come back to the closing
    // notice and the undo below.
    uint16_t status = CanConfigure() ? RunConfigurator(interactive, messages, items) : Fail(OVMSG_QS_NO_MODEL);
    NotifyEndLongOp();
    // A failure can leave an item begun but not written. It is undone with this component's errors
    // locked, so that the failure's own message stays the current one.
    if (status && items && items->IsCommitPending()) {
        ErrorLock lock(*this);
        items->UndoRecord(0);
    }
    // Also done after a failure, because some lines may have been written by then.
    if (interactive && items) UpdateBusComp(items->GetName());
    ClearUndo(nullptr);
    return status;
}

uint16_t COVBCQuoteSolution::RunConfigurator(int interactive, CStringArray& messages, COVBusComp*& items) {
    COVModelConfig config;
    config.SetCfgFile(m_pModel ? m_pModel->GetProductConfig() : nullptr);
    if (uint16_t status = config.SetModel(m_pModel)) return SetStatus(status, &config);
    COVModelInfo info;
    std::string model;
    if (uint16_t status = FieldValue(OVSTR_QS_MODEL_FILE, model)) return status;
    info.SetConfigModelFileName(model);
    for (uint16_t id : {OVSTR_QS_QUOTE_NUMBER, OVSTR_QS_QUOTE_NAME, OVSTR_QS_MODEL_PRODUCT, OVSTR_QI_SOLUTION_NAME}) {
        std::string value;
        if (uint16_t status = FieldValue(id, value)) return status;
        if (uint16_t status = info.SetAttribute(GetLocalString(id), value)) return SetStatus(status, &config);
    }
    // The model file comes from the record: one outside its folder is refused, nothing started.
    if (uint16_t status = config.AddModelInfo(info)) return SetStatus(status, &config);

    const std::string itemsField = GetLocalString(OVSTR_QS_ITEMS);
    if (uint16_t status = UpdateMvgField(itemsField)) return status;
    // From here on Configure can see items through the reference, which its cleanup needs.
    if (uint16_t status = GetMvgBusComp(itemsField.c_str(), items, 1)) return SetStatus(status, this);
    if (!items) return Fail(OVMSG_QS_NOT_MADE, {itemsField});
    // A solution without items skips the loop with an end status and is configured with no lines.
    uint16_t status = items->Home();
    if (!status) status = items->CheckActiveRow();
    while (!status) {
        COVModelLine line;
        std::string value;
        if (!status) status = items->GetIdValue(value);
        line.SetRowId(value);
        if (!status) status = items->FieldValue(OVSTR_QI_LINE_NUMBER, value);
        line.SetLineItem(value);
        if (!status) status = items->FieldValue(OVSTR_QI_PRODUCT, value);
        line.SetProductName(value);
        if (!status) status = items->FieldValue(OVSTR_QI_QUANTITY, value);
        line.SetProductQuantity(value);
        if (!status) status = items->FieldValue(OVSTR_QI_CONFIG_INFO, value);
        line.SetProductConfigInfo(value);
        // A line with a failed read is dropped here and not added half filled.
        if (status) break;
        config.AddModelLine(line);
        status = items->NextRecord();
    }
    // The loop is left only with a nonzero status, so the normal end has to be told from a failure
    // here.
    if (!IsOutOfItems(status)) return SetStatus(status, items);

    COVModelLine* line = nullptr;
    if (interactive) {
        std::string quoteId;
        // Read before the configurator starts, so that a failure here does not cost the user a
        // finished configuration.
        if (uint16_t read = FieldValue(OVSTR_QS_QUOTE_ID, quoteId)) return read;
        if (uint16_t started = config.StartConfigurator()) return SetStatus(started, &config);
        for (int more = config.EnumNewModelLines(1, line); more && line; more = config.EnumNewModelLines(0, line)) {
            if (!line->IsLineModified()) continue;
            if (!WriteBackLine(*items, *line, quoteId)) continue;
            // The line is reported and the walk goes on.
            uint16_t number = 0;
            std::string error;
            int rest = 0;
            // The text is fetched before the undo, while items still holds the error of this line.
            items->GetErrorMsg(0, number, error, rest);
            {
                ErrorLock lock(*items);
                items->UndoRecord(0);
            }
            messages.push_back(Message(OVMSG_QS_LINE, {LineText(line->GetLineItem(), "---"), line->GetProductName(), error}));
        }
        // Lines that could not be written do not make the call fail; they show up in messages
        // only.
        return SetStatus(0, nullptr);
    }
    if (uint16_t verified = config.VerifyConfiguration()) return SetStatus(verified, &config);
    for (int more = config.EnumNewModelLines(1, line); more && line; more = config.EnumNewModelLines(0, line)) {
        if (line->IsLineValid()) continue;
        // An error text without a product stands alone. Otherwise line number, product and error
        // are put together, with "---" for a missing number.
        if (line->GetProductName().empty() && !line->GetErrorText().empty())
            messages.push_back(line->GetErrorText());
        else
            messages.push_back(Message(OVMSG_QS_LINE, {LineText(line->GetLineItem(), "---"), line->GetProductName(),
                                                        line->GetErrorText()}));
    }
    return SetStatus(0, nullptr);
}

// Errors are left on items, since RunConfigurator takes the text for its message from there. A
// status other than 0 has the line reported and its pending record undone.
uint16_t COVBCQuoteSolution::WriteBackLine(COVBusComp& items, const COVModelLine& line, const std::string& quoteId) {
    // Works on the current row of items, so the cases below position or create it first.
    // WriteRecord comes last, and a field that fails keeps the row from being written.
    auto setFields = [&]() -> uint16_t {
        const std::string product = GetLocalString(OVSTR_QI_PRODUCT);
        if (uint16_t status = items.SetFieldValue(product.c_str(), line.GetProductName().c_str(), 0, 0))
            return status;
        // The product id follows the name: a name the product list lacks cannot be written.
        std::string productId;
        if (uint16_t status = ProductId(items, line.GetProductName(), productId)) return status;
        if (uint16_t status = items.SetFieldValue(GetLocalString(OVSTR_QI_PRODUCT_ID).c_str(), productId.c_str(), 0, 0))
            return status;
        if (uint16_t status = items.SetFieldValue(GetLocalString(OVSTR_QI_QUANTITY).c_str(),
                                                  line.GetProductQuantity().c_str(), 0, 0))
            return status;
        if (uint16_t status = items.SetFieldValue(GetLocalString(OVSTR_QI_CONFIG_INFO).c_str(),
                                                  line.GetProductConfigInfo().c_str(), 0, 0))
            return status;
        return items.WriteRecord();
    };
    switch (line.GetLineStatus()) {
    case OVCFG_LINE_DELETED:
        if (uint16_t status = items.PositionById(line.GetRowId(), 0)) return status;
        return items.DeleteRecord(0);
    case OVCFG_LINE_CHANGED:
        if (uint16_t status = items.PositionById(line.GetRowId(), 0)) return status;
        return setFields();
    case OVCFG_LINE_NEW:
        // New lines are added from the end of the list; an empty list is no obstacle.
        if (uint16_t status = items.End(); status && !IsOutOfItems(status)) return status;
        if (uint16_t status = items.NewRecord(0)) return status;
        // The items are reached from the solution: a new one is put on the solution's quote.
        if (uint16_t status = items.SetFieldValue(GetLocalString(OVSTR_QS_QUOTE_ID).c_str(), quoteId.c_str(), 0, 0))
            return status;
        return setFields();
    default:
        return 0;
    }
}

// --- Copy and delete ----------------------------------------------------------------------------------

uint16_t COVBCQuoteSolution::SqlCopyRecord(COVRecord* source, COVRecord* copy, int before) {
    // The base makes the copy first, because the items need its new Id. Items are copied only for
    // a solution with a model file, and if that fails the copied solution is undone as well.
    if (uint16_t status = COVBCBase::SqlCopyRecord(source, copy, before)) return status;
    std::string model;
    uint16_t status = SqlValue(source, GetLocalString(OVSTR_QS_MODEL_FILE), model);
    if (!status && !model.empty()) status = CopyQuoteItems(source, copy);
    if (status) {
        ErrorLock lock(*this);
        m_pSqlObj->UndoRecord();
    }
    return status;
}

uint16_t COVBCQuoteSolution::CopyQuoteItems(COVRecord* source, COVRecord* copy) {
    const std::string itemBC = GetLocalString(OVSTR_QS_ITEM_BC);
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = m_pModel->GetSqlBCDef(itemBC, def, 1, 0)) return SetStatus(status, m_pModel);
    COVBusComp* instance = nullptr;
    m_pModel->ConstructBusComp(def, m_pBusObj, instance, 0, nullptr);
    if (!instance) return Fail(OVMSG_QS_NOT_MADE, {itemBC});
    int copied = 0;
    // Wrapped in a lambda so that its early returns still reach the error copy and the release
    // below.
    uint16_t status = [&]() -> uint16_t {
        std::string sourceId, newId;
        if (uint16_t read = SqlValue(source, "Id", sourceId)) return read;
        const std::string solutionField = GetLocalString(OVSTR_QS_ITEM_SOLUTION_ID);
        if (uint16_t s = instance->SetSearchSpec(solutionField, sourceId, 0, 0)) return s;
        if (uint16_t s = instance->Execute(0, 0, 1)) return s;
        uint16_t s = instance->Home();
        if (IsOutOfItems(s)) return 0;
        if (s) return s;
        if (uint16_t read = SqlValue(copy, "Id", newId)) return read;
        if (auto* base = dynamic_cast<COVBCBase*>(instance)) base->SetSequenceUseMax(1);
        while (!s) {
            s = instance->CopyRecord(0);
            // The copied item is put on the new solution before it is written.
            if (!s) s = instance->SetFieldValue(solutionField.c_str(), newId.c_str(), 0, 0);
            if (!s) s = instance->WriteRecord();
            if (!s) ++copied;
            if (!s) s = instance->NextRecord();
        }
        return IsOutOfItems(s) ? 0 : s;
    }();
    if (status) {
        // SqlValue sets its error on this component, the item calls on instance. Only an error not
        // yet here is copied, and that has to happen before instance is released.
        if (status != GetErrorCode()) CopyErrorMsg(instance);
        ErrorLock lock(*instance);
        instance->UndoRecord(0);
    }
    // The business object is this component's own, lent at construction, so it is detached before
    // the release.
    instance->ClearBusObj();
    instance->Release();
    if (copied) UpdateBusComp(itemBC);
    return status;
}

uint16_t COVBCQuoteSolution::SqlDeleteRecord(COVRecord* record) {
    const std::string itemBC = GetLocalString(OVSTR_QS_ITEM_BC);
    std::string model;
    uint16_t status = SqlValue(record, GetLocalString(OVSTR_QS_MODEL_FILE), model);
    if (!status) {
        // The link decides what the base's delete does with the items, so it is set first:
        // cascading for a solution with a model file, plain for one without.
        status = m_pSqlObj->SetDeleteLink(itemBC, model.empty() ? kPlainLink : kCascadeLink);
        if (status) SetStatus(status, m_pSqlObj);
    }
    if (!status) status = COVBCBase::SqlDeleteRecord(record);
    UpdateBusComp(itemBC);
    return status;
}

// --- Helpers ----------------------------------------------------------------------------------------

COVBCQuoteSolution::~COVBCQuoteSolution() {
    // Only the business object is released; the component was obtained from it.
    m_pProductBC = nullptr;
    ReleaseHeldBusObj(m_pProductBO);
}

// An empty name succeeds with an empty id, so a line without a product gets an empty product id.
// Failures are put on items, as WriteBackLine's caller expects.
uint16_t COVBCQuoteSolution::ProductId(COVBusComp& items, const std::string& name, std::string& id) {
    id.clear();
    if (name.empty()) return 0;
    if (!m_pProductBC) {
        COVBusObj* bo = nullptr;
        if (uint16_t status = m_pModel->GetBusObj(kQIInternalProduct, bo)) {
            items.CopyErrorMsg(m_pModel);
            return status;
        }
        m_pProductBO = bo;
        COVBusComp* bc = nullptr;
        if (uint16_t status = bo->GetBusComp(kQIInternalProduct, bc)) {
            items.CopyErrorMsg(bo);
            return status;
        }
        m_pProductBC = bc;
    }
    // The name as field data: its quotes and wildcards find only itself.
    uint16_t status = m_pProductBC->SetSearchSpec("Name", name, 1, 0);
    if (!status) status = m_pProductBC->Execute(0, 0, 1);
    if (!status) status = m_pProductBC->Home();
    if (!status) status = m_pProductBC->GetIdValue(id);
    // No match leaves id empty and falls through to the message that names the product.
    if (status && !IsOutOfItems(status)) {
        items.CopyErrorMsg(m_pProductBC);
        return status;
    }
    if (id.empty()) return items.Fail(OVMSG_QS_NO_PRODUCT, {name});
    return 0;
}

uint16_t COVBCQuoteSolution::SqlValue(COVRecord* record, const std::string& field, std::string& value) {
    value.clear();
    if (uint16_t status = m_pSqlObj->FieldValue(record, field, value)) return SetStatus(status, m_pSqlObj);
    return 0;
}

std::string COVBCQuoteSolution::LineText(const std::string& lineItem, const std::string& none) {
    if (lineItem.empty()) return none;
    COVNumber number;
    // Text that is no number is shown as it stands.
    if (number.SetAsString(lineItem.c_str())) return lineItem;
    std::string text;
    number.GetAsFormattedString(text, kQSLineNumberFormat);
    return text;
}

std::string COVBCQuoteSolution::Message(uint16_t number, const CStringArray& parameters) {
    std::string text;
    ovwsprintf(number, parameters, text);
    return text;
}
