/*
 * Checks the records of a state model as they are edited and written. A model's write first
 * queries a second instance of its own component for models whose time overlaps. A state's name is
 * picked from the governed field's list of values: HasPickList walks from the parent model to that
 * list and leaves its type in m_strLovType, which GetPickList then filters by. A transition
 * empties rule parts that no longer apply as fields are set, and its write refuses a rule with a
 * part missing.
 */
#include "plugins/appbase/bc_state_model.h"

#include "common/string_utils.h"
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/state_model_names.h"

OV_IMPLEMENT_DYNCREATE(COVBCStateModel, COVBusComp)
OV_IMPLEMENT_DYNCREATE(COVBCStateModelState, COVBusComp)
OV_IMPLEMENT_DYNCREATE(COVBCStateTransition, COVBusComp)

namespace {

using omguard::ErrorLock;

constexpr const char* kRuleField = "Rule Field Name";
constexpr const char* kRuleOperator = "Rule Operator";
constexpr const char* kRuleValue = "Rule Value";

std::string QuotedState(std::string text) {
    AddQuotes(text, '"');
    return text;
}

// The operators that take no value.
bool IsValuelessOperator(const std::string& op) {
    // No operator at all counts here too, so a rule's value stays locked until an operator that
    // takes one is chosen.
    return op.empty() || op == "IS NULL" || op == "IS NOT NULL" || op == "IS UPDATED";
}

}  // namespace

// Gives 1 only for a pick list that has a type value and whose component reads the list-of-values
// table. The type is emptied first, so a 0 leaves it empty. GetPickListDef returns nonzero for
// success, GetSqlBCDef for failure, hence the opposite tests.
int OVStateLovTypeOf(COVModel* model, const std::string& pickListName, std::string& type) {
    type.clear();
    COVPickListDef* pickDef = nullptr;
    if (!model || !model->GetPickListDef(pickListName, pickDef) || !pickDef || pickDef->m_typeValue.empty()) return 0;
    COVSqlBCDef* pickBC = nullptr;
    if (model->GetSqlBCDef(pickDef->m_busCompName, pickBC, 1, 0) || !pickBC) {
        // A pick list whose component cannot be loaded is an ordinary no, so its message must not
        // stay on the model.
        model->ClearErrorMsg();
        return 0;
    }
    if (!ov::EqualsNoCase(pickBC->m_tableName, kLovTable)) return 0;
    type = pickDef->m_typeValue;
    return 1;
}

// --- Models --------------------------------------------------------------------------------------------

uint16_t COVBCStateModel::SqlWriteRecord() {
    if (uint16_t status = ValidateOverlappedActiveStateModel()) return status;
    return COVBusComp::SqlWriteRecord();
}

// Two spans overlap when the other model is active at this one's activation, or starts between
// this one's activation and expiration. For a model of 10 to 20 March, one of 1 to 10 March meets
// the first test, as the bounds are inclusive, and one starting on 15 March the second. The
// model's own Id is left out, so rewriting it does not clash with itself.
uint16_t COVBCStateModel::ValidateOverlappedActiveStateModel() {
    COVBusComp* other = nullptr;
    m_pModel->ConstructBusComp(m_pSqlBCDef, m_pBusObj, other, 0, nullptr);
    if (!other) return Fail(OVMSG_APP_CHILD_NOT_MADE, {m_strName});
    // Runs on each return below, after the return value is computed, so SetStatus can still read
    // the error from the other component.
    struct Releaser {
        COVBusComp* bc;
        ~Releaser() {
            bc->ClearBusObj();
            bc->Release();
        }
    } release{other};
    std::string id, busComp, field, activation, expiration;
    uint16_t status = GetIdValue(id);
    if (!status) status = FieldValue("BusComp Name", busComp);
    if (!status) status = FieldValue("Field Name", field);
    if (!status) status = FieldValue("Activation Date/Time", activation);
    if (!status) status = FieldValue("Expiration Date/Time", expiration);
    if (status) return status;
    const std::string a = QuotedState(activation);
    // Without an expiration this model has no end, so a model that starts at any later time
    // overlaps.
    const std::string later = expiration.empty()
                                  ? "([Activation Date/Time] >= " + a + ")"
                                  : "(([Activation Date/Time] >= " + a + ") AND ([Activation Date/Time] <= " +
                                        QuotedState(expiration) + "))";
    const std::string spec = "([Id] <> " + QuotedState(id) + ") AND ([BusComp Name] = " + QuotedState(busComp) +
                             ") AND ([Field Name] = " + QuotedState(field) + ") AND ((([Activation Date/Time] <= " + a +
                             ") AND (([Expiration Date/Time] >= " + a + ") OR ([Expiration Date/Time] IS NULL))) OR " +
                             later + ")";
    status = other->SetNamedSearch(kStateModelSearch, spec, 1);
    if (!status) status = other->Execute(0, 0, 1);
    if (!status) status = other->Home();
    if (COVBusComp::IsEndOfRows(status)) return 0;
    if (status) return SetStatus(status, other);
    std::string names;
    while (other->CheckActiveRow() == 0) {
        std::string name;
        if (uint16_t read = other->FieldValue("Name", name)) return SetStatus(read, other);
        names += (names.empty() ? "\t'" : "\n\t'") + name + "'";
        if (other->NextRecord()) break;
    }
    if (names.empty()) return 0;
    return Fail(OVMSG_APP_MODELS_OVERLAP, {names});
}

// --- States -------------------------------------------------------------------------------------------------

int COVBCStateModelState::HasPickList(const char* field) {
    if (!field || !ov::EqualsNoCase(field, "State Name")) return COVBusComp::HasPickList(field);
    // Emptied first, so a lookup that stops early cannot leave the type of an earlier model for
    // GetPickList.
    m_strLovType.clear();
    COVBusComp* parent = nullptr;
    GetParentBusComp(parent);
    if (!parent || parent->GetName() != kStateModelBC) return 0;
    std::string busComp, governed;
    {
        ErrorLock lock(*parent);
        if (parent->FieldValue("BusComp Name", busComp) || parent->FieldValue("Field Name", governed)) return 0;
    }
    if (busComp.empty() || governed.empty()) return 0;
    COVSqlBCDef* def = nullptr;
    if (m_pModel->GetSqlBCDef(busComp, def, 1, 0) || !def) {
        m_pModel->ClearErrorMsg();
        return 0;
    }
    COVSqlFieldDef* fieldDef = nullptr;
    if (def->ValidateSqlFieldDef(governed, fieldDef) || !fieldDef || fieldDef->m_pickListName.empty()) {
        def->ClearErrorMsg();
        return 0;
    }
    std::string type;
    if (!OVStateLovTypeOf(m_pModel, fieldDef->m_pickListName, type)) return 0;
    m_strLovType = type;
    return COVBusComp::HasPickList(field);
}

uint16_t COVBCStateModelState::GetPickList(const char* field, COVBusComp*& pick) {
    if (uint16_t status = COVBusComp::GetPickList(field, pick)) return status;
    // Without a type the list is held to the single Id kJunkRowId, rather than offering values of
    // every type.
    if (!pick || !field || !ov::EqualsNoCase(field, "State Name")) return 0;
    // The type as any other value of the state-model searches: quoted, inner quotes doubled.
    const std::string spec = m_strLovType.empty() ? "[Id] = \"" + std::string(kJunkRowId) + "\""
                                                  : "[Type] = " + QuotedState(m_strLovType);
    return SetStatus(pick->SetNamedSearch(kStateNamePickSearch, spec, 1), pick);
}

// --- Transitions ----------------------------------------------------------------------------------------------

int COVBCStateTransition::CanUpdate(const char* field) {
    // An operator needs a rule field, and a value needs an operator that takes one; a failed read
    // counts as not updatable. With IS NULL chosen, for example, Rule Value is locked. Passing
    // these tests still leaves the answer to the base.
    const std::string name = field ? field : "";
    if (name == kRuleOperator || name == kRuleValue) {
        std::string value;
        ErrorLock lock(*this);
        if (name == kRuleOperator && (FieldValue(kRuleField, value) || value.empty())) return 0;
        if (name == kRuleValue && (FieldValue(kRuleOperator, value) || IsValuelessOperator(value))) return 0;
    }
    return COVBusComp::CanUpdate(field);
}

uint16_t COVBCStateTransition::SqlSetFieldValue(const char* field, const char* value) {
    if (uint16_t status = COVBusComp::SqlSetFieldValue(field, value)) return status;
    const std::string name = field ? field : "";
    const std::string text = value ? value : "";
    ErrorLock lock(*this);
    if (name == kRuleField && text.empty()) {
        SetFieldValue(kRuleOperator, "", 0, 1);
        SetFieldValue(kRuleValue, "", 0, 1);
    } else if (name == kRuleOperator && IsValuelessOperator(text)) {
        SetFieldValue(kRuleValue, "", 0, 1);
    }
    return 0;
}

uint16_t COVBCStateTransition::SqlWriteRecord() {
    std::string ruleField, op, value;
    COVField* def = nullptr;
    if (FieldValue(kRuleField, ruleField) == 0 && !ruleField.empty() && GetFieldDef(kRuleOperator, def)) {
        if (uint16_t status = FieldValue(kRuleOperator, op)) return status;
        if (op.empty()) return Fail(OVMSG_APP_RULE_PART, {kRuleOperator});
        if (!IsValuelessOperator(op) && GetFieldDef(kRuleValue, def)) {
            if (uint16_t status = FieldValue(kRuleValue, value)) return status;
            if (value.empty()) return Fail(OVMSG_APP_RULE_PART, {kRuleValue});
        }
    }
    // A failed read of the rule field only skips the checks above, so a message it left is dropped
    // before the write.
    ClearOwnErrors();
    return COVBusComp::SqlWriteRecord();
}
