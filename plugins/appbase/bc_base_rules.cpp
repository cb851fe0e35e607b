// COVBCBase's rules and named methods: "On Field Update Set" sets a field from an expression when
// another one changes, "On Field Update Invoke" invokes a method on a component of the business
// object when a field changes or after every write, and "Named Method" defines methods by name
// that set a field or invoke a method on one or every record of a component. A rule that comes
// back to a field whose rules are still running fails the field set (27495).
#include <algorithm>
#include <memory>

#include "common/datum.h"
#include "common/string_utils.h"
#include "common/string_value.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/bc_base.h"
#include "plugins/appbase/list_property.h"

namespace {

// Turns user properties into rules and runs them as the component's data changes. The loading
// methods parse the properties into arrays of set rules, invoke rules and named methods, which are
// later searched by field or by name. RunFieldRules handles one changed field: it converts
// currencies, then sets dependent fields, then invokes methods, and stops at the first failure. A
// rule sets its target through SetFieldValue, so one rule can start another, and m_arrRulesRunning
// holds the fields in progress. Work on another component goes through WithBusComp, which restores
// that component afterwards.
constexpr const char* kModeSet = "SET";
constexpr const char* kModeInvokeAll = "INVOKEALL";

}  // namespace

// --- Loading -------------------------------------------------------------------------------------------

uint16_t COVBCBase::ParseExpression(const std::string& text, std::unique_ptr<COVQuery>& query) {
    // The resolver and the sources are attached before Parse, so that they are there when the text
    // is read. After a failure query still holds the object, from which LoadOnFieldUpdateSet
    // reports the error.
    query = std::make_unique<COVQuery>();
    query->SetFieldResolver(m_pSqlObj);
    query->SetRecordSource(m_pSqlObj->GetRecordSource());
    query->SetLovSource(COVDataMgrLovSource::ThreadSource());
    return query->Parse(text);
}

// An entry is a name, a mode, a target and a fourth part, which is an expression for SET and a
// method name otherwise. Invalid entries are stored too, so IsNamedMethod still knows the name
// while CanInvokeNamedMethod refuses it.
void COVBCBase::LoadNamedMethods() {
    CStringArray entries;
    GetListUserProperty("Named Method", entries);
    for (const std::string& text : entries) {
        COVListEntry entry(text);
        NamedMethod method;
        std::string fourth;
        entry.Next(method.name);
        entry.Next(method.mode);
        entry.Next(method.target);
        entry.Next(fourth);
        const bool named = !method.name.empty() && !method.target.empty();
        if (method.mode == kModeSet) {
            // An expression that does not parse leaves the entry invalid, nothing more.
            if (!fourth.empty() && ParseExpression(fourth, method.expression)) method.expression.reset();
            method.valid = named && method.expression;
        } else {
            // Every mode other than SET counts as an invoke; INVOKEALL makes a difference only
            // when the entry runs.
            method.method = fourth;
            method.valid = named && !fourth.empty();
        }
        m_arrNamedMethods.push_back(std::move(method));
    }
    ClearOwnErrors();
}

// Makes a rule of each entry: a watched field, a target and an optional expression. The entry
// "Start, End" copies Start into End whenever Start changes. An entry with unusable fields is
// skipped, but an expression that does not parse fails the load.
uint16_t COVBCBase::LoadOnFieldUpdateSet() {
    CStringArray entries;
    GetListUserProperty("On Field Update Set", entries);
    for (const std::string& text : entries) {
        COVListEntry entry(text);
        std::string watched;
        std::string target;
        std::string expression;
        entry.Next(watched);
        // Three cases follow: without a third part the expression refers to the watched field, an
        // empty third part becomes a quoted empty text, and anything else is used as written.
        const bool hasTarget = entry.Next(target);
        // The expression is read only when a comma follows the target directly.
        if (!(hasTarget && entry.CommaFollows() && entry.Next(expression)))
            expression = SearchFieldRef(watched);
        else if (expression.empty())
            AddQuotes(expression, '"');
        COVField* watchedField = nullptr;
        COVField* targetField = nullptr;
        // A rule whose target is its own watched field would start itself again, so it is dropped
        // like one with an unknown field.
        if (watched.empty() || target.empty() || watched == target || !GetFieldDef(watched, watchedField) ||
            !GetFieldDef(target, targetField))
            continue;
        std::unique_ptr<COVQuery> query;
        if (uint16_t status = ParseExpression(expression, query)) return SetStatus(status, query.get());
        m_arrSetRules.push_back({watched, target, std::move(query)});
        // The answer depends on the watched field alone, so further rules for the same field need
        // not work it out again.
        if (m_mapTriggerOnly.count(watched)) continue;
        // A calculated field (or a multi-value field whose surrogate is calculated) stores
        // nothing: setting it only runs its rules.
        bool triggerOnly = watchedField->IsCalculated() != 0;
        if (COVSqlField* sqlField = watchedField->GetSqlField(); !triggerOnly && sqlField && sqlField->IsMultiValued()) {
            COVSqlField* surrogate = nullptr;
            triggerOnly = sqlField->GetSurrogateField(surrogate) == 0 && surrogate && surrogate->IsCalculated();
            // Failing to get a surrogate only means that the field is not trigger-only, so the
            // error is dropped.
            ClearOwnErrors();
        }
        m_mapTriggerOnly[watched] = triggerOnly ? kAppFlagYes : kAppFlagNo;
        // The field has to accept a set, since that is what starts its rules.
        if (triggerOnly) watchedField->SetReadOnly(0);
    }
    return 0;
}

// Entries are stored without checks. An empty watched field marks a rule to run after every write
// and raises the flag for it; an empty method asks for a refresh of the component instead of a
// call.
void COVBCBase::LoadOnFieldUpdateInvoke() {
    CStringArray entries;
    GetListUserProperty("On Field Update Invoke", entries);
    for (const std::string& text : entries) {
        COVListEntry entry(text);
        InvokeRule rule;
        entry.Next(rule.watched);
        entry.Next(rule.busComp);
        entry.Next(rule.method);
        if (rule.watched.empty()) m_bInvokeOnWrite = 1;
        m_arrInvokeRules.push_back(std::move(rule));
    }
}

// --- Running the rules -----------------------------------------------------------------------------------

template <class Call>
uint16_t COVBCBase::WithBusComp(const std::string& name, Call call) {
    // Runs call on a component of the business object, then restores its state and its active
    // setting. The active setting is read first because GetBusComp may load the component. One
    // that cannot be obtained is passed over as success with the error cleared, so a rule may name
    // a component that is not there.
    int active = 0;
    GetBCState(name, active);
    COVBusComp* bc = nullptr;
    if (!m_pBusObj || m_pBusObj->GetBusComp(name.c_str(), bc) || !bc) {
        if (m_pBusObj) m_pBusObj->ClearErrorMsg();
        return 0;
    }
    COVBCState state;
    uint16_t status = state.SaveBCState(bc, nullptr);
    if (!status) status = call(bc);
    {
        // The state is restored after a failed call too, and the status of the call takes
        // precedence over that of the restore.
        omguard::ErrorLock lock(*bc, status != 0);
        const uint16_t restored = state.RestoreBCState(bc);
        if (!status) status = restored;
    }
    bc->NotifyExecute();
    bc->NotifyNewData();
    if (!active) bc->SetActiveState(0, 1, 0);
    return SetStatus(status, bc);
}

// Evaluates the expression on the active record and stores the result through SetFieldValue. The
// map in values overrides what a field reads as during the evaluation; with null, no field is
// overridden.
uint16_t COVBCBase::SetFromExpression(COVQuery& query, const std::string& target, const COVQueryValueMap* values) {
    COVRecord* record = nullptr;
    if (uint16_t status = GetActiveRecord(record)) return status;
    COVDatum* result = nullptr;
    if (uint16_t status = query.Evaluate(result, record, values, 0)) return SetStatus(status, &query);
    return SetFieldValue(target.c_str(), *result, 0, 0);
}

uint16_t COVBCBase::RunFieldRules(const std::string& field, const std::string& oldValue, const std::string& newValue) {
    if (m_arrCurrencyRules.empty() && m_arrSetRules.empty() && m_arrInvokeRules.empty()) return 0;
    // The field stays listed while its rules run, which lets a rule that leads back to it be
    // recognised.
    m_arrRulesRunning.push_back(field);
    const uint16_t status = [&]() -> uint16_t {
        // For a currency code field the old and new values are the two codes. For any other field
        // no currency rule matches and nothing is converted.
        if (!m_arrCurrencyRules.empty())
            if (uint16_t s = UpdateCurrency(field, oldValue, newValue)) return s;
        if (!m_arrSetRules.empty())
            if (uint16_t s = OnFieldUpdateSet(field, oldValue, newValue)) return s;
        if (!m_arrInvokeRules.empty())
            if (uint16_t s = OnFieldUpdateInvoke(field, oldValue, newValue)) return s;
        return 0;
    }();
    // Removed after a failure as well; an entry left behind would make a later change of the field
    // look like a loop.
    m_arrRulesRunning.pop_back();
    return status;
}

uint16_t COVBCBase::OnFieldUpdateSet(const std::string& field, const std::string&, const std::string& newValue) {
    // The watched field reads as its new value in the expressions, also when nothing was stored.
    std::unique_ptr<COVDatum> value;
    COVQueryValueMap values;
    // Rules run in the order they were loaded, and each is evaluated on the record as the earlier
    // ones left it.
    for (SetRule& rule : m_arrSetRules) {
        if (rule.watched != field) continue;
        // Built for the first matching rule and shared by the rest. The map holds a bare pointer
        // to the datum, so value must live until the last evaluation.
        if (!value) {
            COVField* def = nullptr;
            // The field's own datum type is preferred, so that a number is handled as a number in
            // the expression; a string stands in when there is none.
            value.reset(GetFieldDef(field, def) ? def->GetDatum() : nullptr);
            if (!value) value = std::make_unique<COVString>();
            value->SetAsString(newValue.c_str());
            values[field] = value.get();
        }
        if (uint16_t status = SetFromExpression(*rule.expression, rule.target, &values)) return status;
    }
    return 0;
}

// Calls the method of each rule for the field with the field name, the old value and the new
// value. An empty field name selects the rules meant for after a write. The outcome of a plain
// refresh is ignored, while a failing method ends the run.
uint16_t COVBCBase::OnFieldUpdateInvoke(const std::string& field, const std::string& oldValue,
                                        const std::string& newValue) {
    CStringArray args;
    bool prepared = false;
    for (const InvokeRule& rule : m_arrInvokeRules) {
        if (rule.watched != field) continue;
        if (rule.method.empty()) {
            UpdateBusComp(rule.busComp);
            continue;
        }
        // The links are updated and the arguments built once, and only when there is a method to
        // call.
        if (!prepared) {
            UpdateLinks(1);
            args = {field, oldValue, newValue};
            prepared = true;
        }
        // A fresh copy for each rule, so that a method changing its arguments does not affect the
        // next one.
        CStringArray passed = args;
        std::string result;
        // A method of this component is called directly. WithBusComp would restore the component's
        // state after the call and so could cancel a move the method made.
        if (rule.busComp == m_strName) {
            if (uint16_t status = InvokeMethod(rule.method.c_str(), passed, result)) return status;
            continue;
        }
        if (uint16_t status = WithBusComp(rule.busComp, [&](COVBusComp* bc) {
                return bc->InvokeMethod(rule.method.c_str(), passed, result);
            }))
            return status;
    }
    return 0;
}

// Takes a snapshot of the watched fields for InvokeChangedRules to compare with later. A field is
// read once even if several rules watch it, and rules without a field are left out. A failed read
// ends the collection, and the values read so far are returned.
COVBCBase::WatchedFields COVBCBase::WatchedValues() {
    WatchedFields values;
    omguard::ErrorLock lock(*this);
    for (const InvokeRule& rule : m_arrInvokeRules) {
        if (rule.watched.empty() || std::any_of(values.begin(), values.end(),
                                                [&](const auto& seen) { return seen.first == rule.watched; }))
            continue;
        std::string value;
        if (FieldValue(rule.watched, value)) break;
        values.emplace_back(rule.watched, value);
    }
    return values;
}

// Runs the invoke rules of the fields that differ from the snapshot: Status read as Open before
// and Closed now passes Status, Open and Closed. Without stopOnFailure a failing rule does not
// keep the others from running, and the result is 0.
uint16_t COVBCBase::InvokeChangedRules(const WatchedFields& before, bool stopOnFailure) {
    for (const auto& [field, oldValue] : before) {
        std::string now;
        {
            // The lock covers the read alone and is gone before the rules run.
            omguard::ErrorLock lock(*this);
            if (FieldValue(field, now)) break;
        }
        if (now == oldValue) continue;
        const uint16_t status = OnFieldUpdateInvoke(field, oldValue, now);
        if (status && stopOnFailure) return status;
    }
    return 0;
}

// --- Named methods -----------------------------------------------------------------------------------------

int COVBCBase::IsNamedMethod(const std::string& name) const {
    return std::any_of(m_arrNamedMethods.begin(), m_arrNamedMethods.end(),
                       [&](const NamedMethod& entry) { return entry.name == name; })
               ? 1
               : 0;
}

// A set needs an active record and a target that can be updated. An invoke is judged by its entry
// alone, since its method is checked on the target component when it runs.
int COVBCBase::CanRunNamedMethod(const NamedMethod& entry) {
    if (!entry.valid) return 0;
    if (entry.mode != kModeSet) return 1;
    return HasActiveRow() && CanUpdate(entry.target.c_str()) ? 1 : 0;
}

// Entries that share a name act as one method, so a single one that cannot run makes the whole
// name unavailable. An unknown name gives 0.
int COVBCBase::CanInvokeNamedMethod(const std::string& name) {
    bool any = false;
    for (const NamedMethod& entry : m_arrNamedMethods) {
        if (entry.name != name) continue;
        if (!CanRunNamedMethod(entry)) return 0;
        any = true;
    }
    return any ? 1 : 0;
}

uint16_t COVBCBase::InvokeNamedMethod(const std::string& name) {
    for (const NamedMethod& entry : m_arrNamedMethods)
        if (entry.name == name)
            if (uint16_t status = RunNamedMethod(entry)) return status;
    return SetStatus(0, nullptr);
}

// Checked again at this point because an earlier entry of the same name may have changed the
// record. An entry that cannot run is skipped as success.
uint16_t COVBCBase::RunNamedMethod(const NamedMethod& entry) {
    if (!CanRunNamedMethod(entry)) return 0;
    if (entry.mode == kModeSet) return SetFromExpression(*entry.expression, entry.target, nullptr);
    const bool every = entry.mode == kModeInvokeAll;
    return WithBusComp(entry.target, [&](COVBusComp* bc) -> uint16_t {
        // INVOKEALL queries again and starts from the first record; any other mode uses the row
        // the component is already on.
        if (every) {
            if (uint16_t status = bc->Execute(0, 0, 0)) return status;
            if (uint16_t status = bc->Home()) return status;
        }
        // The method runs on the current record; a component without records runs it on none.
        while (bc->CheckActiveRow() == 0) {
            uint16_t status = 0;
            auto* base = dynamic_cast<COVBCBase*>(bc);
            // An ordinary method comes before a named one. If neither can be invoked, the record
            // is passed over without an error.
            if (bc->CanInvokeMethod(entry.method.c_str()))
                status = bc->InvokeMethod(entry.method.c_str());
            else if (base && base->IsNamedMethod(entry.method) && base->CanInvokeNamedMethod(entry.method))
                status = base->InvokeNamedMethod(entry.method);
            if (status) return status;
            // For a single record the loop ends after one round and leaves the writing to others.
            if (!every) return 0;
            // Stores what the method changed before the move to the next record.
            if (uint16_t written = bc->WriteRecord()) return written;
            const uint16_t next = bc->NextRecord();
            if (IsEndOfRows(next)) return 0;
            if (next) return next;
        }
        // Reached only when there is no active row, which is no failure here, so the message of
        // that check is cleared.
        bc->ClearErrorMsg();
        return 0;
    });
}
