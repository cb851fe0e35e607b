// Observers of a business component: registrations, the fan-out of each notification (to every
// observer or the first, with or without regard to the notification switch), the window
// adjustments, the long-operation bracket, the field-change propagation and the state reports.
#include "objmgr/buscomp/bus_comp.h"

#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/buscomp/bus_comp_notify.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"

// --- Registrations ------------------------------------------------------------------------------------

uint16_t COVBusComp::RegNotifyObj(COVBusCompNotify* notify, uint16_t& registration) {
    // The new entry belongs to m_arrNotifyInfo until UnRegNotifyObj deletes it. It starts at the
    // active row, or at row 0 when there is none (m_nActiveRow below 0), with the component's
    // cache size as its window size.
    auto* info = new COVNotifyInfo;
    info->m_pNotify = notify;
    info->m_nCurRow = m_nActiveRow >= 0 ? static_cast<uint16_t>(m_nActiveRow) : 0;
    info->m_nWorkSetSize = m_nCacheSize;
    // The first empty slot is reused before the array grows. With slots 0 to 2 in use and 1
    // released, the next observer gets 1, and the one after it gets 3.
    size_t slot = 0;
    while (slot < m_arrNotifyInfo.size() && m_arrNotifyInfo[slot]) ++slot;
    if (slot == m_arrNotifyInfo.size())
        m_arrNotifyInfo.push_back(info);
    else
        m_arrNotifyInfo[slot] = info;
    registration = static_cast<uint16_t>(slot);
    ClearErrorMsg();
    return 0;
}

// The other overload returns 0 on every path, so its status can be dropped and the id returned in
// its place.
int COVBusComp::RegNotifyObj(COVBusCompNotify* notify) {
    uint16_t registration = 0;
    RegNotifyObj(notify, registration);
    return registration;
}

// The slot is set to null and not erased, because an id is an index and erasing would shift the
// ids of later observers. An id out of range is ignored, and a repeated call deletes a null
// pointer, which does nothing. After this call the id may be given to another observer.
void COVBusComp::UnRegNotifyObj(int id) {
    if (id < 0 || id >= static_cast<int>(m_arrNotifyInfo.size())) return;
    delete m_arrNotifyInfo[static_cast<size_t>(id)];
    m_arrNotifyInfo[static_cast<size_t>(id)] = nullptr;
}

// An unknown or released id gives null and raises no error. Registration does the same lookup but
// fails with OVMSG_NO_REGISTRATION.
void COVBusComp::GetNotifyInfo(uint16_t registration, COVNotifyInfo*& info) {
    info = registration < m_arrNotifyInfo.size() ? m_arrNotifyInfo[registration] : nullptr;
}

COVNotifyInfo* COVBusComp::Registration(uint16_t id) {
    COVNotifyInfo* info = id < m_arrNotifyInfo.size() ? m_arrNotifyInfo[id] : nullptr;
    if (!info) Fail(OVMSG_NO_REGISTRATION);
    return info;
}

// Gives the observer in the lowest occupied slot, which need not be slot 0: if slot 0 was
// released, slot 1 takes over the notifications meant for the first observer.
COVBusCompNotify* COVBusComp::FirstObserver() const {
    for (COVNotifyInfo* info : m_arrNotifyInfo)
        if (info && info->m_pNotify) return info->m_pNotify;
    return nullptr;
}

// --- The notification switch -------------------------------------------------------------------------

int COVBusComp::IsNotifyEnabled() { return m_bNotifyEnabled; }

// The switch is a flag and not a counter, so one EnableNotify undoes several DisableNotify calls.
// Code that turns it off for a while should remember whether it was on, as FillPickListRecord
// does. The state report still gets out, because NotifyStateChanged goes to the first observer
// whatever the switch says.
void COVBusComp::DisableNotify() {
    m_bNotifyEnabled = 0;
    NotifyStateChanged("bNotifyEnabled", 0);
}

void COVBusComp::EnableNotify() {
    m_bNotifyEnabled = 1;
    NotifyStateChanged("bNotifyEnabled", 1);
}

// --- Fan-out -----------------------------------------------------------------------------------------

// To every observer, in id order, only while notification is enabled.
#define OV_NOTIFY_ENABLED(call)                                                              \
    do {                                                                                     \
        if (m_bNotifyEnabled) ForEachRegistration([&](COVNotifyInfo& r, size_t) { r.m_pNotify->call; }); \
    } while (0)
// To every observer whether notification is enabled or not.
#define OV_NOTIFY_ALWAYS(call) ForEachRegistration([&](COVNotifyInfo& r, size_t) { r.m_pNotify->call; })
// To the first observer whether notification is enabled or not.
#define OV_NOTIFY_FIRST(call)                               \
    do {                                                    \
        if (COVBusCompNotify* n = FirstObserver()) n->call; \
    } while (0)

// From here to NotifySelModeChange an event raised while the switch is off is dropped. Nothing is
// queued for EnableNotify to send later.
void COVBusComp::NotifyBeginQuery() { OV_NOTIFY_ENABLED(NotifyBeginQuery()); }
void COVBusComp::NotifyChangeSelection() { OV_NOTIFY_ENABLED(NotifyChangeSelection()); }
void COVBusComp::NotifyEndQuery() { OV_NOTIFY_ENABLED(NotifyEndQuery()); }
void COVBusComp::NotifyExecute() { OV_NOTIFY_ENABLED(NotifyExecute()); }
void COVBusComp::NotifyGeneric(const char* name, const CStringArray& args) { OV_NOTIFY_ENABLED(NotifyGeneric(name, args)); }
void COVBusComp::NotifyLongOpProgress(const char* text) { OV_NOTIFY_ENABLED(NotifyLongOpProgress(text)); }
void COVBusComp::NotifyNewActiveField(const char* field) { OV_NOTIFY_ENABLED(NotifyNewActiveField(field)); }
void COVBusComp::NotifyNewActiveRow() { OV_NOTIFY_ENABLED(NotifyNewActiveRow()); }
void COVBusComp::NotifyNewQuerySpec(const char* field) { OV_NOTIFY_ENABLED(NotifyNewQuerySpec(field)); }
void COVBusComp::NotifyNewQuerySpec() { OV_NOTIFY_ENABLED(NotifyNewQuerySpec()); }
void COVBusComp::NotifyNewSelection(int selected) { OV_NOTIFY_ENABLED(NotifyNewSelection(selected)); }
void COVBusComp::NotifySelModeChange(int multiSelect) { OV_NOTIFY_ENABLED(NotifySelModeChange(multiSelect)); }
// Sent with the switch off too, since an observer that missed the component's end could go on
// using it.
void COVBusComp::NotifyDestroy() { OV_NOTIFY_ALWAYS(NotifyDestroy()); }
void COVBusComp::NotifyNewFieldList() { OV_NOTIFY_ALWAYS(NotifyNewFieldList()); }
// Work set changes go to one observer and ignore the switch, so turning notification off does not
// hide them from it.
void COVBusComp::NotifyDeleteWorkSet(uint16_t row, COVRecord* record) { OV_NOTIFY_FIRST(NotifyDeleteWorkSet(row, record)); }
void COVBusComp::NotifyInsertWorkSet(uint16_t row, COVRecord* record) { OV_NOTIFY_FIRST(NotifyInsertWorkSet(row, record)); }
void COVBusComp::NotifyInfo() { OV_NOTIFY_FIRST(NotifyInfo()); }
void COVBusComp::NotifyNewDataWS(const char* field) { OV_NOTIFY_FIRST(NotifyNewDataWS(field)); }
void COVBusComp::NotifyNewPrimary() { OV_NOTIFY_FIRST(NotifyNewPrimary()); }
void COVBusComp::NotifyNewSelIds() {
    // The observer gets the list by a reference it can write through, so Reindex has to come after
    // the call to take in what it changed.
    OV_NOTIFY_FIRST(NotifyNewSelIds(m_arrSelectedIds.List()));
    m_arrSelectedIds.Reindex();
}
void COVBusComp::NotifyStateChanged(const char* name, int value) { OV_NOTIFY_FIRST(NotifyStateChanged(name, value)); }

void COVBusComp::NotifyNewData() {
    if (!m_bNotifyEnabled) return;
    ForEachRegistration([&](COVNotifyInfo& r, size_t i) {
        r.m_pNotify->NotifyNewData();
        // The observer may unregister inside NotifyNewData, which deletes r. IsStillRegistered
        // must therefore pass before r is used a second time.
        if (m_bMultiSelect && IsStillRegistered(i, r)) r.m_pNotify->NotifyChangeSelection();
    });
}

void COVBusComp::NotifyScrollData(int forward) {
    if (!m_bNotifyEnabled) return;
    ForEachRegistration([&](COVNotifyInfo& r, size_t i) {
        r.m_pNotify->NotifyScrollData(forward);
        // The selection follows a scroll in single selection as well, unlike in NotifyNewData. The
        // check is needed for the same reason as there.
        if (IsStillRegistered(i, r)) r.m_pNotify->NotifyChangeSelection();
    });
}

void COVBusComp::NotifyNewRecordData() {
    // The status is dropped on purpose of the flow: without an active row the first observer's
    // work set call is skipped, but the enabled observers are still told below.
    NotifyNewRecordDataWS();
    OV_NOTIFY_ENABLED(NotifyNewRecordData());
}

uint16_t COVBusComp::NotifyNewRecordDataWS() {
    // Without an active row nobody is told and the caller gets the status of the check.
    if (uint16_t status = CheckActiveRow()) return status;
    OV_NOTIFY_FIRST(NotifyNewRecordDataWS());
    return 0;
}

void COVBusComp::NotifyDeleteRecord(int phase, int rowsKept) {
    if (!m_bNotifyEnabled) return;
    ForEachRegistration([&](COVNotifyInfo& r, size_t) {
        // Each observer gets its own copy, so a 0 set for one window does not carry over to the
        // next observer.
        int kept = rowsKept;
        // A window that no longer fits in the cached rows moves up by one. With m_nBeginRow 5, a
        // window of 10 and 14 cached rows, 14 < 15 holds, so the window starts at 4 and the
        // observer is told 0. With 15 cached rows it stays put and rowsKept is passed on. A window
        // that starts at row 0 cannot move up.
        if (phase == 0 && r.m_nBeginRow > 0 &&
            static_cast<int>(m_arrRowCache.size()) < r.m_nBeginRow + r.m_nWorkSetSize) {
            --r.m_nBeginRow;
            --r.m_nCurRow;
            kept = 0;
        }
        r.m_pNotify->NotifyDeleteRecord(phase, kept);
    });
    // In a group whose link has a primary id field, a deletion can affect which row is primary, so
    // the current record's data is reported again. This runs after the loop, when the windows have
    // been adjusted.
    if (phase == 0 && m_nType == 2 && m_pMVLinkDef && !m_pMVLinkDef->m_primaryIdField.empty() && HasCurrentRecord())
        NotifyNewRecordData();
}

void COVBusComp::NotifyNewRecord(int before) {
    ForEachRegistration([&](COVNotifyInfo& r, size_t) {
        int told = before;
        // A window whose last row lies above the active row moves down by one. With m_nBeginRow 0
        // and a window of 10, the last row is 9: an active row of 10 moves the start to 1 and the
        // observer is told 0, while an active row of 9 leaves the window alone and passes on
        // before.
        if (r.m_nBeginRow + r.m_nWorkSetSize - 1 < m_nActiveRow) {
            ++r.m_nBeginRow;
            ++r.m_nCurRow;
            told = 0;
        }
        // The switch gates the call alone. The window has been adjusted by now, so it stays in
        // step with the rows while notification is off.
        if (m_bNotifyEnabled) r.m_pNotify->NotifyNewRecord(told);
    });
}

void COVBusComp::NotifyNewData(const char* field) {
    // The name is copied because it has to outlive the observers' calls and the recursion below. A
    // null field is treated as an empty name.
    const std::string name = field ? field : "";
    NotifyNewDataWS(name.c_str());
    // While a block is open, each name gets past this line once; a repeat ends here. The first
    // observer's work set call above has been made by then, for repeats too.
    if (m_nNewFldDataBlockDepth > 0 && !m_setNewFldDataBlockNames.insert(name).second) return;
    // An empty set marks the outermost call. With fields A and B depending on each other, A is
    // entered, then B through the recursion, and B's dependent A is skipped because the set holds
    // it.
    const bool outermost = m_setFieldsNotified.empty();
    m_setFieldsNotified.insert(name);
    OV_NOTIFY_ENABLED(NotifyNewData(name.c_str()));
    // Each dependent field once per outermost call, however the dependencies loop.
    COVField* def = nullptr;
    // A field without a definition or an SQL field has no dependents to follow. The enumeration
    // keeps its place in position, a local variable, so the recursive calls do not disturb it.
    if (COVSqlField* sqlField = GetFieldDef(name, def) ? def->GetSqlField() : nullptr) {
        COVSqlField* dependent = nullptr;
        int position = 0;
        for (int more = sqlField->EnumForwardDeps(1, 0, dependent, position); more;
             more = sqlField->EnumForwardDeps(0, 0, dependent, position))
            if (!dependent->IsInactive(4) && !m_setFieldsNotified.count(dependent->GetFieldName()))
                NotifyNewData(dependent->GetFieldName().c_str());
    }
    if (m_nType == 2 && m_pMVLinkDef && m_pMaster && m_pMaster != this)
        for (const auto& [masterField, childField] : m_pMVLinkDef->m_parentChildFields)
            if (childField == name) m_pMaster->NotifyNewData(masterField.c_str());
    // Left to the outermost call: if a nested one cleared the set, a loop of dependencies would no
    // longer be stopped.
    if (outermost) m_setFieldsNotified.clear();
}

// --- Long operations ---------------------------------------------------------------------------------

void COVBusComp::NotifyBeginLongOp() {
    // Slot 0 itself is used here and not FirstObserver. If it is empty, the operation is neither
    // counted nor reported, even when later slots have observers.
    COVNotifyInfo* first = m_arrNotifyInfo.empty() ? nullptr : m_arrNotifyInfo[0];
    if (!m_bNotifyEnabled || !m_pBusObj || !first || !first->m_pNotify) return;
    // The depth lives in the business object, so components that share it share one bracket. Two
    // nested begins take it from 0 to 1, which is reported, and from 1 to 2, which is silent.
    if (m_pBusObj->LongOpDepth()++ == 0) first->m_pNotify->NotifyBeginLongOp();
}

void COVBusComp::NotifyEndLongOp() {
    COVNotifyInfo* first = m_arrNotifyInfo.empty() ? nullptr : m_arrNotifyInfo[0];
    // The test for depth 0 keeps an end without a begin from taking the counter below zero.
    if (!m_bNotifyEnabled || !m_pBusObj || m_pBusObj->LongOpDepth() == 0 || !first || !first->m_pNotify) return;
    // Reported by the end that closes the bracket: from 2 to 1 is silent, from 1 to 0 is told.
    if (--m_pBusObj->LongOpDepth() == 0) first->m_pNotify->NotifyEndLongOp();
}

#undef OV_NOTIFY_ENABLED
#undef OV_NOTIFY_ALWAYS
#undef OV_NOTIFY_FIRST

// --- State reports -----------------------------------------------------------------------------------

namespace {

// Reports name when value differs from the snapshot's, which then takes it.
template <typename T>
void Report(COVBusComp& bc, void (COVBusComp::*notify)(const char*, int), const char* name, T& kept, T value) {
    if (kept == value) return;
    // Stored before the call, so if the observer triggers another state report, this value counts
    // as known and is not sent again.
    kept = value;
    (bc.*notify)(name, static_cast<int>(value));
}

}  // namespace

void COVBusComp::SaveBusCompStates() {
    if (!m_pStateSnapshot) m_pStateSnapshot = new COVTCBusCompState;
    COVTCBusCompState& state = *m_pStateSnapshot;
    auto notify = &COVBusComp::NotifyStateChanged;
    long rowNumber = -1;
    // A component without a current row is a normal state here: it is reported as row -1 and the
    // error is cleared.
    if (GetRowNum(rowNumber)) rowNumber = -1;
    ClearErrorMsg();
    Report(*this, notify, "curRowNum", state.m_nCurRowNum, rowNumber);
    long rows = 0;
    // The result tells whether the count is known. It is reported before the count, so an observer
    // has the flag when the number arrives.
    const int rowsKnown = GetNumRows(rows);
    Report(*this, notify, "bNumRowsKnown", state.m_bNumRowsKnown, rowsKnown);
    Report(*this, notify, "numRows", state.m_nNumRows, rows);
    long selected = 0;
    const int selectedKnown = GetNumSelected(selected);
    // Single selection is the current record: none without one.
    if (!m_bMultiSelect && !HasCurrentRecord()) selected = 0;
    Report(*this, notify, "bNumSelectedKnown", state.m_bNumSelectedKnown, selectedKnown);
    Report(*this, notify, "numSelected", state.m_nNumSelected, selected);
    if (state.m_arrSelectedIds != m_arrSelectedIds.List()) {
        // The snapshot is emptied for the call and filled again after it, because the observer can
        // change the list it is given. The copy taken afterwards is what the next comparison must
        // start from.
        state.m_arrSelectedIds.clear();
        NotifyNewSelIds();
        state.m_arrSelectedIds = m_arrSelectedIds.List();
    }
    // The cast is needed for the template: kept and value must deduce the same T, here uint16_t.
    Report(*this, notify, "viewMode", state.m_nViewMode, static_cast<uint16_t>(m_nViewMode));
}

void COVBusComp::SaveCanMethodStates() {
    // All rights are worked out before the first report, so an observer's reaction to one cannot
    // alter the others within this pass.
    const int canAssociate = CanAssociate();
    const int canDelete = CanDelete();
    const int canInsert = CanInsert(0);
    const int canInsertDynamic = CanInsert(1);
    const int canQuery = CanQuery();
    const int canUpdate = CanUpdate(0);
    const int canUpdateDynamic = CanUpdate(1);
    // SqlHasAssocList is asked just when association is allowed; otherwise the answer is 0.
    const int hasAssocList = canAssociate && SqlHasAssocList() ? 1 : 0;
    if (!m_pStateSnapshot) m_pStateSnapshot = new COVTCBusCompState;
    COVTCBusCompState& state = *m_pStateSnapshot;
    auto notify = &COVBusComp::NotifyStateChanged;
    Report(*this, notify, "bCanAssociate", state.m_bCanAssociate, canAssociate);
    Report(*this, notify, "bCanDelete", state.m_bCanDelete, canDelete);
    Report(*this, notify, "bCanInsert", state.m_bCanInsert, canInsert);
    Report(*this, notify, "bCanInsertDynamic", state.m_bCanInsertDynamic, canInsertDynamic);
    Report(*this, notify, "bCanQuery", state.m_bCanQuery, canQuery);
    Report(*this, notify, "bCanUpdate", state.m_bCanUpdate, canUpdate);
    Report(*this, notify, "bCanUpdateDynamic", state.m_bCanUpdateDynamic, canUpdateDynamic);
    Report(*this, notify, "bHasAssocList", state.m_bHasAssocList, hasAssocList);
    int first = 1;
    std::string name;
    size_t i = 0;
    // Fields are matched to the snapshot by position and not by name. EnumAllFields must keep its
    // order from call to call, or a field would be compared with another one's state.
    for (COVField* field = nullptr; EnumAllFields(first, name, field); first = 0, ++i) {
        const auto canSort = static_cast<uint16_t>(CanSort(name.c_str()) ? 1 : 0);
        const auto canUpdateField = static_cast<uint16_t>(CanUpdate(name.c_str()) ? 1 : 0);
        // The field travels inside the state's name, since NotifyStateChanged has no argument for
        // it: a field called Name is reported as fieldCanSort:Name.
        const std::string sortName = "fieldCanSort:" + name;
        const std::string updateName = "fieldCanUpdate:" + name;
        if (i < state.m_arrFieldCanSort.size()) {
            Report(*this, notify, sortName.c_str(), state.m_arrFieldCanSort[i], canSort);
            Report(*this, notify, updateName.c_str(), state.m_arrFieldCanUpdate[i], canUpdateField);
            continue;
        }
        // Observers start from can-sort 1 and can-update 0.
        state.m_arrFieldCanSort.push_back(canSort);
        state.m_arrFieldCanUpdate.push_back(canUpdateField);
        // On a field's first pass just the departures are sent. One that can be sorted and updated
        // causes a single call, for its update state; one that can be sorted but not updated
        // causes none.
        if (!canSort) NotifyStateChanged(sortName.c_str(), 0);
        if (canUpdateField) NotifyStateChanged(updateName.c_str(), 1);
    }
    // The checks above may leave a message behind when a right is missing, which is not an error
    // of this method.
    ClearErrorMsg();
}
