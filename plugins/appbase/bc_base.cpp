// COVBCBase: its creation from the user properties, the checks on the current record, the
// overridden record operations in the order of their steps, and its methods by name.
#include "plugins/appbase/bc_base.h"

#include <algorithm>

#include "common/datum.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/model/service.h"
#include "plugins/appbase/app_txn.h"
#include "plugins/appbase/appbase_messages.h"
#include "plugins/appbase/cleanse_base.h"
#include "plugins/appbase/list_property.h"
#include "platform/core/text.h"

// Turns user properties into behaviour: SqlCreate reads them into members, and the overridden
// checks and record operations consult those members before or after calling COVBusComp. The
// Can... checks share a few small tests of the current row, so an inactive record or protected
// seed data is refused in the same way by each of them. A new or copied record gets its numbers
// and, for a copy, its children before the operation reports success, and is undone if a step
// fails. Field sets pass through validation, storage and rules in that order, while undo and redo
// compare watched values to find which rules to run. Methods called by name are looked up in one
// table that both CanInvokeMethod and DoInvokeMethod use.
OV_IMPLEMENT_DYNCREATE(COVBCBase, COVBusComp)

namespace {

using omguard::ErrorLock;

enum class BaseMethod { Assign, DoDeDuplicate, Hello, RefreshRecord, Revise, Sequence, SetInsertFirstLast, UpdateCurrencyAll, None };

// Case is ignored, and a null name matches nothing. None tells both callers to hand the name on to
// COVBusComp, so a new built-in method needs a table entry as well as a case in each of the two
// switches.
BaseMethod FindBaseMethod(const char* name) {
    static constexpr struct {
        const char* name;
        BaseMethod method;
    } kMethods[] = {{"Assign", BaseMethod::Assign},
                    {"DoDeDuplicate", BaseMethod::DoDeDuplicate},
                    {"Hello", BaseMethod::Hello},
                    {"RefreshRecord", BaseMethod::RefreshRecord},
                    {"Revise", BaseMethod::Revise},
                    {"Sequence", BaseMethod::Sequence},
                    {"SetInsertFirstLast", BaseMethod::SetInsertFirstLast},
                    {"UpdateCurrencyAll", BaseMethod::UpdateCurrencyAll}};
    for (const auto& entry : kMethods)
        if (name && ov::EqualsNoCase(name, entry.name)) return entry.method;
    return BaseMethod::None;
}

// The component in which the "Employee" child stays updatable on seed data.
constexpr const char* kResponsibilityBC = "Responsibility";
constexpr const char* kEmployeeChild = "Employee";

}  // namespace

// The state exists from construction on because SqlSetFieldValue and DoInvokeMethod dereference it
// without a test. The header only declares its type, so the constructor and destructor have to be
// defined here, where the type is complete.
COVBCBase::COVBCBase() : m_pClnsDDup(std::make_unique<COVClnsDDupState>()) {}

COVBCBase::~COVBCBase() {
    ReleaseChildBCs();
    ReleaseStateEngine();
    if (m_pSrvrReqService) m_pSrvrReqService->Release();
    m_pSrvrReqService = nullptr;
}

// --- Creation ----------------------------------------------------------------------------------------

void COVBCBase::GetListUserProperty(const std::string& name, CStringArray& values) const {
    OVReadListProperty([this](const std::string& key, std::string& value) { return GetUserProperty(key, value) != 0; },
                       name, values);
}

// The comparison is exact: a missing property, a lower-case "y" or a longer word such as "Yes" all
// count as off.
int COVBCBase::IsPropertyYes(const char* name) const {
    std::string value;
    return GetUserProperty(name, value) && value == kAppFlagYes ? 1 : 0;
}

// The base goes first, and the first non-zero status ends the creation with the later steps not
// run. The links are applied before the rule lists are loaded.
uint16_t COVBCBase::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBusComp::SqlCreate(def, busObj, kind, sqlObj)) return status;
    LoadSettings();
    if (uint16_t status = ApplyOwnerLinks()) return status;
    GetUserProperty("Assignment Object", m_strAssignObject);
    GetUserProperty("Assignment Results BusComp", m_strAssignResultsBC);
    if (uint16_t status = LoadLists()) return status;
    if (uint16_t status = LoadClnsDDup()) return status;
    if (uint16_t status = LoadStateModel()) return status;
    // Reached only when every step succeeded, so messages left by lookups that were allowed to
    // find nothing do not stay behind on a usable component.
    if (m_pBusObj) m_pBusObj->ClearErrorMsg();
    ClearOwnErrors();
    return 0;
}

void COVBCBase::LoadSettings() {
    m_bAdminNoDelete = IsPropertyYes("Admin NoDelete");
    m_bAdminNoUpdate = IsPropertyYes("Admin NoUpdate");
    const COVProductConfig* config = m_pModel ? m_pModel->GetProductConfig() : nullptr;
    // Protection needs the property and a product configuration that does not permit editing seed
    // data. Without a model or a configuration the property decides alone.
    m_bProtectSeedData = IsPropertyYes("Protect Seed Data") && !(config && config->m_bEditSeedData) ? 1 : 0;
    GetUserProperty("Active Field", m_strActiveField);
    GetUserProperty("Revision Field", m_strRevisionField);
    GetListUserProperty("Revision Copy Field", m_arrRevisionCopyFields);
    GetUserProperty("Sequence Field", m_strSequenceField);
    m_bSequenced = m_strSequenceField.empty() ? 0 : 1;
    std::string useMax;
    // This setting is on by default: a missing property leaves it as it was, and any value other
    // than the flag turns it off. The other flags here are off when their property is missing.
    if (GetUserProperty("Sequence Use Max", useMax)) m_bSequenceUseMax = useMax == kAppFlagYes ? 1 : 0;
    GetUserProperty("Source Field", m_strSourceField);
    m_bHasSourceField = m_strSourceField.empty() ? 0 : 1;
}

// A component of a business object without a link of its own shows only the records of the
// logged-in employee, else of the current position.
uint16_t COVBCBase::ApplyOwnerLinks() {
    std::string own;
    if (m_nType != 0 || !m_pBusObj || m_pBusObj->GetBCLinkName(m_strName, own)) return 0;
    std::string link;
    if (GetUserProperty("Employee Link", link))
        if (uint16_t status = SqlSetLinkSpec(link.c_str(), GetLoginId().c_str(), nullptr, 0)) return status;
    // Asked for after the employee link was tried, so a link set just above, or one that was there
    // already, keeps the position link from replacing it.
    COVLinkDef* current = nullptr;
    GetLinkDef(current);
    if (!current && GetUserProperty("Position Link", link))
        if (uint16_t status = SqlSetLinkSpec(link.c_str(), GetPositionId().c_str(), nullptr, 0)) return status;
    return 0;
}

uint16_t COVBCBase::LoadLists() {
    GetListUserProperty("No Clear Field", m_arrNoClearFields);
    LoadCurrencyRules();
    LoadNamedMethods();
    if (uint16_t status = LoadOnFieldUpdateSet()) return status;
    LoadOnFieldUpdateInvoke();
    GetListUserProperty("Deep Copy", m_arrDeepCopy);
    GetListUserProperty("Deep Delete", m_arrDeepDelete);
    LoadUpdateFKey();
    // The cleansing configuration comes with its feature.
    return 0;
}

void COVBCBase::LoadCurrencyRules() {
    CStringArray names;
    GetListUserProperty("Currency Field", names);
    for (const std::string& name : names) {
        COVField* field = nullptr;
        // Names without a field definition, and fields of another type, are skipped without
        // failing the creation. The rule takes its code and date fields from the field definition,
        // not from the property.
        if (!GetFieldDef(name, field) || field->GetDataType() != DTYPE_CURRENCY) continue;
        m_arrCurrencyRules.push_back({name, field->GetCurrCodeField(), field->GetExchDateField()});
    }
}

// --- Checks ---------------------------------------------------------------------------------------------

uint16_t COVBCBase::GetActiveRecord(COVRecord*& record) {
    record = nullptr;
    if (uint16_t status = CheckActiveRow()) return status;
    // CheckActiveRow must have succeeded before this index is used; on failure the caller gets its
    // status and a null record.
    record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    return 0;
}

// With three cached rows, positions 0 to 2 pass while -1 and 3 do not. Unlike GetActiveRecord it
// reports no status, which suits the yes/no checks.
int COVBCBase::HasActiveRow() const {
    return m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size()) ? 1 : 0;
}

int COVBCBase::IsActive() {
    if (!HasActiveRow()) return 0;
    if (m_strActiveField.empty()) return 1;
    std::string value;
    ErrorLock lock(*this);
    // A failed read gives the same answer as a value other than the flag: not active.
    return FieldValue(m_strActiveField, value) == 0 && value == kAppFlagYes ? 1 : 0;
}

// IsActive is 0 without a current row, so a component with an active field counts as inactive
// then, and one without an active field does not.
int COVBCBase::IsInactiveRecord() { return !m_strActiveField.empty() && !IsActive() ? 1 : 0; }

int COVBCBase::IsSeedData() {
    if (!HasActiveRow()) return 0;
    std::string id;
    ErrorLock lock(*this);
    // An id that cannot be read or is empty is not seed data; the empty test also has to come
    // before the first character is looked at.
    return GetIdValue(id) == 0 && !id.empty() && id[0] == '0' ? 1 : 0;
}

int COVBCBase::IsProtectedSeed() { return m_bProtectSeedData && IsSeedData() ? 1 : 0; }

int COVBCBase::IsYes(const std::string& field) {
    if (!HasActiveRow() || !IsFieldActive(field)) return 0;
    std::string value;
    ErrorLock lock(*this);
    return FieldValue(field, value) == 0 && value == kAppFlagYes ? 1 : 0;
}

int COVBCBase::CanDelete() {
    // A new record that is still pending skips the administration and seed checks, so it can be
    // discarded even where stored records may not be deleted. The base still has its say.
    if (!m_bNewRecordPending) {
        COVLinkDef* link = nullptr;
        GetLinkDef(link);
        // Over an intersection table that keeps the child a delete only removes the association.
        const bool associationOnly = link && !link->m_interTable.empty() && !link->m_bInterChildDelete;
        if (!associationOnly && ((m_bAdminMode && m_bAdminNoDelete) || IsProtectedSeed())) return 0;
    }
    return COVBusComp::CanDelete();
}

int COVBCBase::CanUpdate(const char* field) {
    const std::string name = field ? field : "";
    // The active field itself stays open on an inactive record, otherwise the record could not be
    // made active again. A null field becomes the empty name, which never equals a configured
    // active field, and is therefore refused.
    if (IsInactiveRecord() && name != m_strActiveField) return 0;
    if (IsProtectedSeed()) return 0;
    if (m_bAdminMode && m_bAdminNoUpdate) {
        COVField* def = nullptr;
        if (IsFieldReadOnlyFieldSet(name) || !GetFieldDef(name, def) || def->IsReadOnly()) return 0;
    }
    return COVBusComp::CanUpdate(field);
}

int COVBCBase::CanUpdate(int strict) { return COVBusComp::CanUpdate(strict); }

int COVBCBase::CanSetPrimary(const char* mvLinkName) {
    if (IsInactiveRecord() || IsProtectedSeed()) return 0;
    return COVBusComp::CanSetPrimary(mvLinkName);
}

// The seed exception lifts only the seed check: an inactive record is refused before it is
// considered, and the base can still disable the child. The component name is compared with regard
// to case, the child name without.
int COVBCBase::IsChildUpdateDisabled(const char* childName) {
    if (IsInactiveRecord()) return 1;
    if (IsProtectedSeed() &&
        !(m_strName == kResponsibilityBC && childName && ov::EqualsNoCase(childName, kEmployeeChild)))
        return 1;
    return COVBusComp::IsChildUpdateDisabled(childName);
}

uint16_t COVBCBase::GetPickList(const char* field, COVBusComp*& pick) {
    if (uint16_t status = COVBusComp::GetPickList(field, pick)) return status;
    // The base has already made the pick list; without a state model it is returned unrestricted,
    // otherwise the search specification narrows it for the governed field.
    if (!m_bHasStateModel || !pick || !field) return 0;
    return ConstructStateModelPickListSearchSpec(field, pick);
}

// --- Record operations ------------------------------------------------------------------------------------

uint16_t COVBCBase::EarlySequence(int before, std::string& number) {
    return m_bSequenceUseMax ? GetNextSequence(m_strSequenceField, number)
                             : GetNextSequence(before, m_strSequenceField, number);
}

uint16_t COVBCBase::SqlNewRecord(COVRecord* record, int before, const char* id) {
    // The number is determined before the base makes the record, because numbering after a
    // neighbour depends on the SQL object's current record, which the new one would take over. A
    // failure here leaves nothing to undo.
    std::string number;
    if (m_bSequenced)
        if (uint16_t status = EarlySequence(before, number)) return status;
    if (uint16_t status = COVBusComp::SqlNewRecord(record, before, id)) return status;
    if (!m_bSequenced) return 0;
    // The record exists by now, so a number that cannot be stored takes the record away again. The
    // status returned is that of the failed set, not of the undo.
    if (uint16_t status = SetSqlValue(m_strSequenceField, number)) {
        ErrorLock lock(*this);
        m_pSqlObj->UndoRecord();
        return status;
    }
    return 0;
}

uint16_t COVBCBase::SqlCopyRecord(COVRecord* from, COVRecord* to, int before) {
    m_bInsertFirstLast = 0;
    std::string number;
    // Only neighbour numbering is worked out before the copy, since it depends on the position.
    // Numbering from the highest value waits until the copy exists.
    if (m_bSequenced && !m_bSequenceUseMax)
        if (uint16_t status = GetNextSequence(before, m_strSequenceField, number)) return status;
    if (uint16_t status = COVBusComp::SqlCopyRecord(from, to, before)) return status;
    // The steps after the copy run in a lambda so that each early return ends at the single check
    // below, which undoes the record. A step added outside it would leave a half-filled copy when
    // it failed.
    const uint16_t status = [&]() -> uint16_t {
        if (m_bHasSourceField) {
            std::string id;
            if (uint16_t read = SqlGetIdValue(from, id)) return read;
            if (uint16_t set = SetSqlValue(m_strSourceField, id)) return set;
        }
        // These values are set only for a copy made as a revision. They are read from the source
        // record, while the revision number is the next highest one and not the source's value
        // plus one.
        if (m_bRevising) {
            for (const std::string& field : m_arrRevisionCopyFields) {
                std::string value;
                if (uint16_t read = SqlFieldValue(from, field, value)) return read;
                if (uint16_t set = SetSqlValue(field, value)) return set;
            }
            std::string revision;
            if (uint16_t next = GetNextSequence(m_strRevisionField, revision)) return next;
            if (uint16_t set = SetSqlValue(m_strRevisionField, revision)) return set;
        }
        if (m_bSequenced) {
            if (m_bSequenceUseMax)
                if (uint16_t next = GetNextSequence(m_strSequenceField, number)) return next;
            if (uint16_t set = SetSqlValue(m_strSequenceField, number)) return set;
        }
        if (m_arrDeepCopy.empty() && !m_bUpdateFKey) return 0;
        // The children's copies and the picked keys go in one transaction.
        COVAppTxn txn(m_pModel, m_pSqlObj);
        uint16_t deep = txn.Begin();
        if (deep) SetStatus(deep, m_pModel);
        if (!deep) deep = DeepCopy(from, to);
        if (!deep && m_bUpdateFKey) {
            // The copy is being made: its field sets go to it, as to a pending new record.
            const int commitPending = m_bCommitPending;
            const int newPending = m_bNewRecordPending;
            m_bCommitPending = m_bNewRecordPending = 1;
            deep = UpdateFKey(1);
            // Restored whether or not UpdateFKey succeeded, and before the transaction ends, so
            // neither flag keeps its temporary value.
            m_bCommitPending = commitPending;
            m_bNewRecordPending = newPending;
        }
        // End receives the result so far and its return value replaces it, so a failure in ending
        // the transaction also counts as a failed copy.
        deep = txn.End(deep);
        if (deep) {
            // With the id cleared, a later undo does not look for children of a copy that failed.
            // The cached child instances are dropped too and are made again when next needed.
            m_strDeepCopyId.clear();
            ErrorLock lock(*this);
            ReleaseChildBCs();
        }
        return deep;
    }();
    if (status) {
        ErrorLock lock(*this);
        m_pSqlObj->UndoRecord();
    }
    return status;
}

uint16_t COVBCBase::SqlDeleteRecord(COVRecord* record) { return DeepDelete(record); }

// The checks come first, so a refused value changes nothing: clearing, state transition, then rule
// cycle. After that the value is stored, the rules run and cleansing is requested. A failure in a
// rule is returned with the value already stored.
uint16_t COVBCBase::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    const std::string text = value ? value : "";
    // Undo and redo may put back an empty value, since they restore a state the record already
    // had.
    if (text.empty() && !IsUndoRedoInProgress() &&
        std::find(m_arrNoClearFields.begin(), m_arrNoClearFields.end(), name) != m_arrNoClearFields.end())
        return Fail(OVMSG_APP_NO_CLEAR_FIELD, {name});
    if (m_bHasStateModel)
        if (uint16_t status = VerifyStateModel(name, text)) return status;
    // A field whose rules are still running may not be set again, which would recurse without end.
    // If setting A sets B and B's rule sets A, the running list is A, B and the message shows "A >
    // B > A". Fields that were running before the repeated one are left out of the chain.
    if (auto running = std::find(m_arrRulesRunning.begin(), m_arrRulesRunning.end(), name);
        running != m_arrRulesRunning.end()) {
        std::string chain;
        for (auto it = running; it != m_arrRulesRunning.end(); ++it) chain += *it + " > ";
        return Fail(OVMSG_APP_RULE_CYCLE, {name, chain + name});
    }
    const bool rules = !m_arrCurrencyRules.empty() || !m_arrSetRules.empty() || !m_arrInvokeRules.empty();
    std::string oldValue;
    auto trigger = m_mapTriggerOnly.find(name);
    // A trigger-only field marked with the flag is not stored: the base is not called and the old
    // value stays empty, but the rules still run with the new text.
    if (trigger == m_mapTriggerOnly.end() || trigger->second != kAppFlagYes) {
        // The old value has to be read before the base overwrites it, and is read only when some
        // rule could use it.
        if (rules)
            if (uint16_t status = FieldValue(name, oldValue)) return status;
        if (uint16_t status = COVBusComp::SqlSetFieldValue(field, value)) return status;
    }
    if (uint16_t status = RunFieldRules(name, oldValue, text)) return status;
    const COVClnsDDupState& clns = *m_pClnsDDup;
    // A request is needed as long as one of the two has fields configured and is not yet pending;
    // once both are pending, further field sets skip it.
    if ((!clns.bCleansePending && !clns.cleanseBCFields.empty()) || (!clns.bDeDupPending && !clns.dedupBCFields.empty()))
        if (uint16_t status = RequestClnsDDup(field)) return status;
    return SetStatus(0, nullptr);
}

uint16_t COVBCBase::SqlUndoRecord() {
    // The children copied for an unwritten copy go first, while the record they belong to is still
    // there. If that fails, the record is not undone.
    if (uint16_t status = DropDeepCopy()) return status;
    if (m_bNewRecordPending || m_pDeferDelRecord || m_arrInvokeRules.empty()) return COVBusComp::SqlUndoRecord();
    // The values are taken before the undo so that only rules of fields whose value really changed
    // run afterwards. New records and deferred deletes took the plain path above.
    const WatchedFields before = WatchedValues();
    const uint16_t status = COVBusComp::SqlUndoRecord();
    if (status) return status;
    ErrorLock lock(*this);
    // The undo has already happened, so a failing rule is ignored and the undo still reports
    // success. SqlRedoRecord instead returns the first rule failure.
    InvokeChangedRules(before, false);
    return 0;
}

uint16_t COVBCBase::SqlRedoRecord() {
    if (m_arrInvokeRules.empty()) return COVBusComp::SqlRedoRecord();
    const WatchedFields before = WatchedValues();
    if (uint16_t status = COVBusComp::SqlRedoRecord()) return status;
    // Set only while the rules run, and cleared before the status is returned, so a failing rule
    // does not leave it on.
    m_bCommitPending = 1;
    const uint16_t status = InvokeChangedRules(before, true);
    m_bCommitPending = 0;
    return status;
}

uint16_t COVBCBase::SqlWriteRecord() {
    // Cleansing and de-duplication come before the write because they can change the record or
    // refuse it; a refusal means nothing is written.
    if (uint16_t refused = RunClnsDDup()) return refused;
    uint16_t status = COVBusComp::SqlWriteRecord();
    // Neighbour numbering can arrive at a number that is already taken, so a duplicate key is
    // answered with one more attempt using the highest number plus one. Numbering from the highest
    // value, and components without a sequence, return the error at once.
    if ((status == OVMSG_APP_DUPLICATE_KEY || status == OVMSG_APP_DUPLICATE_USER_KEY) && m_bSequenced &&
        !m_bSequenceUseMax) {
        std::string previous;
        std::string next;
        {
            ErrorLock lock(*this);
            // Kept so that a second failure can put the old number back and the user's record does
            // not change its number without being written. An unreadable number is remembered as
            // empty.
            if (m_pSqlObj->FieldValue(nullptr, m_strSequenceField, previous)) previous.clear();
        }
        if (uint16_t failed = GetNextSequence(m_strSequenceField, next)) return failed;
        if (uint16_t failed = SetSqlValue(m_strSequenceField, next)) return failed;
        status = COVBusComp::SqlWriteRecord();
        if (status) {
            ErrorLock lock(*this);
            SetSqlValue(m_strSequenceField, previous);
            return status;
        }
    }
    if (status) return status;
    // Empty arguments select the rules that watch no field. They run only after a successful
    // write, and their failure is returned although the record is already written.
    if (m_bInvokeOnWrite)
        if (uint16_t failed = OnFieldUpdateInvoke("", "", "")) return failed;
    return SetStatus(0, nullptr);
}

// --- Methods by name -----------------------------------------------------------------------------------------

int COVBCBase::CanInvokeMethod(const char* name) {
    // A name from the table gets its final answer here; only unknown names reach the base, so the
    // base cannot allow a built-in method that is refused here.
    switch (FindBaseMethod(name)) {
    case BaseMethod::Assign:
        return !m_strAssignObject.empty() && HasActiveRow() ? 1 : 0;
    case BaseMethod::RefreshRecord:
        return HasActiveRow();
    case BaseMethod::Revise:
        return !m_strRevisionField.empty() && HasActiveRow() ? 1 : 0;
    case BaseMethod::Sequence:
        // Renumbering writes the sequence field, so the field must be updatable too: on an
        // inactive record or protected seed data the method is not offered.
        return m_bSequenced && HasActiveRow() && CanUpdate(m_strSequenceField.c_str()) ? 1 : 0;
    case BaseMethod::DoDeDuplicate:
    case BaseMethod::Hello:
    case BaseMethod::SetInsertFirstLast:
    case BaseMethod::UpdateCurrencyAll:
        return 1;
    case BaseMethod::None:
        break;
    }
    return COVBusComp::CanInvokeMethod(name);
}

uint16_t COVBCBase::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    // Configured methods come before the built-in ones, so an entry named "Revise" replaces the
    // built-in method. When it cannot run now, the call ends with 0 and does not fall back to the
    // built-in one.
    if (IsNamedMethod(method)) return CanInvokeNamedMethod(method) ? InvokeNamedMethod(method) : 0;
    const BaseMethod which = FindBaseMethod(name);
    if (which == BaseMethod::None) return COVBusComp::DoInvokeMethod(name, args, result);
    // A method that is not available now is skipped and still reports 0, so callers that need to
    // know must ask CanInvokeMethod first.
    if (!CanInvokeMethod(name)) return 0;
    switch (which) {
    case BaseMethod::Assign:
        return Assign(result);
    case BaseMethod::RefreshRecord:
        return RefreshRecord();
    case BaseMethod::Revise:
        return Revise();
    case BaseMethod::Sequence:
        return Sequence();
    case BaseMethod::SetInsertFirstLast:
        // Only sets the flag for a later operation; SqlCopyRecord clears it at its start, so it
        // does not outlast the next copy.
        m_bInsertFirstLast = 1;
        return 0;
    case BaseMethod::UpdateCurrencyAll:
        // Expects the code field, the old code and the new code, in that order. Another number of
        // arguments does nothing and reports 0, as it does for DoDeDuplicate with its single id.
        return args.size() == 3 ? UpdateCurrencyAll(args[0], args[1], args[2]) : 0;
    case BaseMethod::DoDeDuplicate:
        return args.size() == 1 ? DoDeDuplicate(args[0]) : 0;
    case BaseMethod::Hello:
        m_pClnsDDup->bDeDupArmed = 1;
        return 0;
    case BaseMethod::None:
        break;
    }
    return 0;
}
