// COVBCBase's state models: the models active for the component when it is made, the check of a
// governed field's new value against the allowed transitions (positions and rule expressions
// included), and the pick list of a governed field narrowed to the states reachable from the
// current one. A missing engine, model or component never blocks a change.
#include <string>

#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/string_utils.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/bc_base.h"
#include "plugins/appbase/state_model_names.h"

namespace {

using omguard::ErrorLock;

std::string Quoted(std::string text) {
    AddQuotes(text, '"');
    return text;
}

}  // namespace

// --- Loading ----------------------------------------------------------------------------------------

void COVBCBase::ReleaseHeldBusObj(COVBusObj*& busObj) {
    // The caller's pointer is cleared before anything is released, so it cannot be used or
    // released a second time.
    COVBusObj* held = busObj;
    busObj = nullptr;
    if (!held || !m_pModel) return;
    COVBusObj* loaded = nullptr;
    // The held pointer is only compared until the model lists it as loaded. An object the model
    // has already dropped is left untouched, because calling Release on it would use a dead
    // object. The first pass starts the enumeration with 1, the later ones continue it with 0.
    for (int first = 1; m_pModel->EnumLoadedBusObjs(first, loaded); first = 0)
        if (loaded == held) {
            held->Release();
            return;
        }
}

void COVBCBase::ReleaseStateEngine() {
    // Both components were obtained from the engine and are not released separately; their
    // pointers are cleared before the engine goes.
    m_pStateModels = nullptr;
    m_pStateTransitions = nullptr;
    ReleaseHeldBusObj(m_pStateEngine);
}

uint16_t COVBCBase::LoadStateModel() {
    if (!IsPropertyYes("State Model") || !m_pModel) return 0;
    {
        // Within this block a missing engine or component is no error: the lock keeps the
        // component's own error state, and the component works on without state models.
        ErrorLock lock(*this);
        COVBusObj* engine = nullptr;
        if (m_pModel->GetBusObj(kStateEngineBO, engine) || !engine) {
            m_pModel->ClearErrorMsg();
            return 0;
        }
        m_pStateEngine = engine;
        if (engine->GetBusComp(kStateModelBC, m_pStateModels) || !m_pStateModels ||
            engine->GetBusComp(kStateTransitionBC, m_pStateTransitions) || !m_pStateTransitions) {
            ReleaseStateEngine();
            return 0;
        }
    }
    COVDateTime now;
    now.SetToNow();
    std::string stamp;
    now.GetAsString(stamp);
    // A model counts when it is already activated and not yet expired. One activated yesterday
    // without an expiration date is loaded; one activated tomorrow is not, and is not picked up
    // later by this instance, since the search runs only here.
    const std::string spec = "([BusComp Name] = " + Quoted(m_strName) + ") AND ([Activation Date/Time] <= " +
                             Quoted(stamp) + ") AND (([Expiration Date/Time] IS NULL) OR ([Expiration Date/Time] >= " +
                             Quoted(stamp) + "))";
    uint16_t status = m_pStateModels->SetNamedSearch(kStateModelSearch, spec, 1);
    if (!status) status = m_pStateModels->Execute(0, 0, 1);
    if (!status) status = m_pStateModels->Home();
    // Having no model for this component is a normal result.
    if (status && COVBusComp::IsEndOfRows(status)) status = 0;
    while (!status && m_pStateModels->CheckActiveRow() == 0) {
        std::string field;
        std::string id;
        status = m_pStateModels->FieldValue("Field Name", field);
        if (!status) status = m_pStateModels->GetIdValue(id);
        if (status) break;
        // Keyed by field name, so if two active models govern the same field, the one read last is
        // used.
        m_mapStateModels[field] = id;
        const uint16_t next = m_pStateModels->NextRecord();
        if (COVBusComp::IsEndOfRows(next) || next == OVMSG_NO_ACTIVE_ROW) break;
        status = next;
    }
    if (status) {
        SetStatus(status, m_pStateModels);
        // A partly read map is thrown away, so a failed load does not leave some fields governed
        // and others not.
        m_mapStateModels.clear();
        ReleaseStateEngine();
        return status;
    }
    m_pStateModels->ClearErrorMsg();
    if (m_mapStateModels.empty()) {
        // Without models the engine is given up at once. Afterwards m_bHasStateModel is still
        // unset, and the check returns early.
        ReleaseStateEngine();
        return 0;
    }
    m_bHasStateModel = 1;
    // One expression object serves all the rules. Its fields are resolved against this component's
    // SQL object, so a rule reads the record being changed and not the transition row.
    m_pStateExpr = std::make_unique<COVQuery>();
    m_pStateExpr->SetFieldResolver(m_pSqlObj);
    m_pStateExpr->SetRecordSource(m_pSqlObj->GetRecordSource());
    return 0;
}

// --- Helpers --------------------------------------------------------------------------------------------

int COVBCBase::GetStateLovType(const std::string& field, std::string& type) {
    type.clear();
    COVSqlFieldDef* def = nullptr;
    // A field without a pick list has no list type. The result 0 makes ConvertState pass its
    // values through unchanged.
    if (m_pSqlBCDef->ValidateSqlFieldDef(field, def) || !def || def->m_pickListName.empty()) {
        m_pSqlBCDef->ClearErrorMsg();
        return 0;
    }
    return OVStateLovTypeOf(m_pModel, def->m_pickListName, type);
}

uint16_t COVBCBase::PositionOnStateModel(const std::string& field, std::string& modelId) {
    auto found = m_mapStateModels.find(field);
    // Here 1 means that the field is not governed, and it is not an error code. A model row that
    // can no longer be found gives the same answer, so the change is let through.
    if (!m_bHasStateModel || found == m_mapStateModels.end() || !m_pStateModels) return 1;
    modelId = found->second;
    ErrorLock lock(*m_pStateModels);
    return m_pStateModels->PositionById(modelId, 0) ? 1 : 0;
}

// A return of 0 does not yet mean that the field is governed: callers must also test
// governed.governed, which is set last, after the old value has been read. On success the model
// component stands on the field's model, which StartingState relies on.
uint16_t COVBCBase::ReadGovernedField(const std::string& field, GovernedField& governed) {
    governed = GovernedField();
    if (PositionOnStateModel(field, governed.modelId)) return 0;
    governed.lov = GetStateLovType(field, governed.type);
    if (uint16_t status = FieldValue(field, governed.oldValue)) return status;
    governed.governed = true;
    return 0;
}

uint16_t COVBCBase::ConvertState(int lov, const std::string& type, const std::string& text, int toName,
                                 std::string& out) {
    // Transitions are stored by state name while the field holds the displayed value. With toName
    // set, a value shown as "Offen" for the name "Open" becomes "Open"; without it the conversion
    // goes the other way. An empty text needs no lookup.
    if (!lov || text.empty()) {
        out = text;
        return 0;
    }
    const uint16_t status = toName ? m_pModel->GetLovValName(text, type, out) : m_pModel->GetLovNameVal(text, type, out);
    if (status) return SetStatus(status, m_pModel);
    // A text the list does not know is used as it stands.
    if (out.empty()) out = text;
    return 0;
}

uint16_t COVBCBase::StartingState(int lov, const std::string& type, std::string& value) {
    std::string start;
    // Reads the model row that is active now, so ReadGovernedField must have succeeded for the
    // field first.
    if (uint16_t status = m_pStateModels->FieldValue("State Name", start)) return SetStatus(status, m_pStateModels);
    return ConvertState(lov, type, start, 0, value);
}

uint16_t COVBCBase::SearchTransitions(const std::string& modelId, const std::string& from, const std::string* to) {
    // A null "to" leaves the target open and finds all transitions leaving the state, as the pick
    // list needs; the check passes the target as well.
    std::string spec = "([State Model Id] = " + Quoted(modelId) + ") AND ([From State Name] = " + Quoted(from) + ")";
    if (to) spec += " AND ([To State Name] = " + Quoted(*to) + ")";
    // A transition counts when it is public or when the user's current position is among its
    // positions.
    spec += " AND (([Public Flag] = \"Y\") OR (EXISTS ([Position Id] = " + Quoted(GetPositionId()) + ")))";
    uint16_t status = m_pStateTransitions->SetNamedSearch(kStateTransitionSearch, spec, 1);
    if (!status) status = m_pStateTransitions->Execute(0, 0, 1);
    if (!status) {
        status = m_pStateTransitions->Home();
        // Finding no transition is still success here; the callers see it from CheckActiveRow.
        if (COVBusComp::IsEndOfRows(status)) status = 0;
    }
    if (status) return SetStatus(status, m_pStateTransitions);
    m_pStateTransitions->ClearErrorMsg();
    return 0;
}

// Gives 1 only for a boolean result that is true. A missing record, a parse or evaluation error
// and a result of another type all give 0, which VerifyStateModel treats as a rule that does not
// hold.
int COVBCBase::EvalBoolExpr(const std::string& expression) {
    if (!m_pStateExpr) return 0;
    COVRecord* record = nullptr;
    if (GetActiveRecord(record)) return 0;
    if (uint16_t status = m_pStateExpr->Parse(expression)) {
        SetStatus(status, m_pStateExpr.get());
        return 0;
    }
    COVDatum* result = nullptr;
    if (uint16_t status = m_pStateExpr->Evaluate(result, record, nullptr, 0)) {
        SetStatus(status, m_pStateExpr.get());
        return 0;
    }
    const auto* flag = dynamic_cast<const COVBool*>(result);
    return flag && static_cast<int>(*flag) ? 1 : 0;
}

// --- The check ---------------------------------------------------------------------------------------------

uint16_t COVBCBase::VerifyStateModel(const std::string& field, const std::string& newValue) {
    // Undo and redo put back values the field has already had, so they are not tested as new
    // transitions.
    if (!m_bHasStateModel || IsUndoRedoInProgress()) return 0;
    GovernedField governed;
    if (uint16_t status = ReadGovernedField(field, governed); status || !governed.governed) return status;
    const std::string& modelId = governed.modelId;
    const std::string& type = governed.type;
    const int lov = governed.lov;
    const std::string& oldValue = governed.oldValue;
    // A first value needs no transition when it is the model's starting state. With the start
    // "New", empty to "New" passes here, while empty to "Closed" goes on and needs a transition
    // whose from state is empty.
    if (oldValue.empty()) {
        std::string startValue;
        if (uint16_t status = StartingState(lov, type, startValue)) return status;
        if (newValue == startValue) return 0;
    }
    std::string from;
    std::string to;
    if (uint16_t status = ConvertState(lov, type, oldValue, 1, from)) return status;
    if (uint16_t status = ConvertState(lov, type, newValue, 1, to)) return status;
    if (uint16_t status = SearchTransitions(modelId, from, &to)) return status;
    // Nonzero means that no row is active, so no transition visible to this position joins the two
    // states.
    if (m_pStateTransitions->CheckActiveRow()) {
        m_pStateTransitions->ClearErrorMsg();
        return Fail(OVMSG_APP_NO_TRANSITION, {oldValue, newValue});
    }
    // The simple rule, then the full one: each that is given must hold.
    for (const char* rule : {"Rule Expression - Simple", "Rule Expression"}) {
        std::string expression;
        if (uint16_t status = m_pStateTransitions->FieldValue(rule, expression)) return SetStatus(status, m_pStateTransitions);
        // A rule left empty sets no condition. The rules are read from the first transition found.
        if (expression.empty()) continue;
        if (!EvalBoolExpr(expression)) return Fail(OVMSG_APP_RULE_NOT_TRUE, {expression, oldValue, newValue});
    }
    return 0;
}

uint16_t COVBCBase::ConstructStateModelPickListSearchSpec(const std::string& field, COVBusComp* pick) {
    // In a query any state may be searched for, so the narrowing set by an earlier call is taken
    // off.
    if (IsInQueryState()) return SetStatus(pick->SetNamedSearch(kStatePickSearch, "", 1), pick);
    GovernedField governed;
    if (uint16_t status = ReadGovernedField(field, governed); status || !governed.governed) return status;
    const std::string& modelId = governed.modelId;
    const std::string& type = governed.type;
    const int lov = governed.lov;
    const std::string& oldValue = governed.oldValue;
    std::string pickField;
    COVPickMapDef* map = nullptr;
    int index = 0;
    // Looks for the pick list field that is copied into the governed field, since the condition
    // must be put on the pick list's own field.
    for (int more = pick->EnumPickMapDefs(1, map, index); more; more = pick->EnumPickMapDefs(0, map, index))
        if (map->m_field == field) {
            pickField = map->m_pickField;
            break;
        }
    // When the pick does not fill the governed field, the list is left as it is.
    if (pickField.empty()) return 0;
    const std::string target = SearchFieldRef(pickField);
    std::string spec;
    if (oldValue.empty()) {
        std::string value;
        if (uint16_t status = StartingState(lov, type, value)) return status;
        // A field without a value is offered the starting state alone, which VerifyStateModel
        // accepts without a transition.
        spec = target + " = " + Quoted(value);
    } else {
        std::string from;
        if (uint16_t status = ConvertState(lov, type, oldValue, 1, from)) return status;
        if (uint16_t status = SearchTransitions(modelId, from, nullptr)) return status;
        while (m_pStateTransitions->CheckActiveRow() == 0) {
            std::string name;
            std::string value;
            if (uint16_t status = m_pStateTransitions->FieldValue("To State Name", name))
                return SetStatus(status, m_pStateTransitions);
            if (uint16_t status = ConvertState(lov, type, name, 0, value)) return status;
            // The names are turned back into displayed values, as the pick list is searched by
            // those. Transitions to "Pending" and "Closed" give two comparisons joined by OR. The
            // current state is listed only if a transition leads back to it.
            spec += (spec.empty() ? "" : " OR ") + target + " = " + Quoted(value);
            const uint16_t next = m_pStateTransitions->NextRecord();
            if (next) break;
        }
        m_pStateTransitions->ClearErrorMsg();
        // An empty condition would show the whole list, so when no state can be reached the search
        // asks for a row id meant to match nothing.
        if (spec.empty()) spec = "[Id] = \"" + std::string(kJunkRowId) + "\"";
    }
    // The fixed search name makes each call replace the condition of the one before.
    return SetStatus(pick->SetNamedSearch(kStatePickSearch, spec, 1), pick);
}
