/*
 * Keeps a forecast component's rows limited to one master forecast, working in both directions.
 * When the master forecast component changes, the observer calls NotifyChangedMstrFcst, which
 * rebuilds the search from the master's current name and queries again if the text differs. When a
 * search naming a master forecast is set from outside, SqlSetNamedSearch positions the master
 * first and stores the search only if that succeeds. SqlCreate must have registered the observer
 * for either direction to work; while m_pMstrFcstBC is null, queries and searches go straight to
 * the base class.
 */
#include "plugins/quotefcst/bc_mstr_fcst_child.h"

#include <cstring>

#include "common/string_utils.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "plugins/quotefcst/forecast_strings.h"

OV_IMPLEMENT_DYNCREATE(COVBCMstrFcstChild, COVBusComp)

namespace {

constexpr const char* kChildName = "Name";
constexpr const char* kChildId = "Id";
constexpr const char* kSetFalseFirstExecute = "SetFalseFirstExecuteMstrFcst";
constexpr const char* kNotifyChanged = "NotifyChangedMstrFcst";

// What a locate that finds no record answers.
bool IsNotFound(uint16_t status) {
    return status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_ROWS || status == OVMSG_NO_ACTIVE_ROW;
}

}  // namespace

// --- The observer -----------------------------------------------------------------------------------------

void COVMstrFcstNotify::NotifyDeleteRecord(int, int) {
    if (m_pOwner) m_pOwner->NotifyChangedMstrFcst();
}
void COVMstrFcstNotify::NotifyDestroy() {
    if (m_pOwner) m_pOwner->NotifyDestroyMstrFcst();
}
void COVMstrFcstNotify::NotifyNewActiveRow() {
    if (m_pOwner) m_pOwner->NotifyChangedMstrFcst();
}
void COVMstrFcstNotify::NotifyNewData() {
    if (m_pOwner) m_pOwner->NotifyChangedMstrFcst();
}
void COVMstrFcstNotify::NotifyNewRecord(int) {
    if (m_pOwner) m_pOwner->NotifyChangedMstrFcst();
}
void COVMstrFcstNotify::NotifyScrollData(int) {
    if (m_pOwner) m_pOwner->NotifyChangedMstrFcst();
}

// --- The component ----------------------------------------------------------------------------------------

COVBCMstrFcstChild::~COVBCMstrFcstChild() {
    // The observer is a member and dies with this object, so the master must not keep a pointer to
    // it.
    if (m_pMstrFcstBC) m_pMstrFcstBC->UnRegNotifyObj(m_nRegistration);
}

uint16_t COVBCMstrFcstChild::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBusComp::SqlCreate(def, busObj, kind, sqlObj)) return status;
    // Without a business object there is no master to look up; creation still succeeds and
    // m_pMstrFcstBC stays null.
    if (!m_pBusObj) return SetStatus(0, nullptr);
    COVBusComp* master = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(kMFMasterForecastBC, master)) return SetStatus(status, m_pBusObj);
    m_notify.SetOwner(this);
    uint16_t registration = 0;
    if (uint16_t status = master->RegNotifyObj(&m_notify, registration)) return SetStatus(status, master);
    // Stored only after registration succeeded, so a non-null pointer means m_nRegistration is
    // valid for the later UnRegNotifyObj.
    m_pMstrFcstBC = master;
    m_nRegistration = registration;
    return SetStatus(0, nullptr);
}

void COVBCMstrFcstChild::NotifyDestroyMstrFcst() {
    if (!m_pMstrFcstBC) return;
    m_pMstrFcstBC->UnRegNotifyObj(m_nRegistration);
    // Also keeps the destructor from unregistering a second time.
    m_pMstrFcstBC = nullptr;
}

uint16_t COVBCMstrFcstChild::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (name && std::strcmp(name, kSetFalseFirstExecute) == 0) {
        // The first query then leaves the master forecast component as it is, neither running it
        // nor matching the search to it.
        m_bFirstExecute = 0;
        return SetStatus(0, nullptr);
    }
    if (name && std::strcmp(name, kNotifyChanged) == 0) {
        NotifyChangedMstrFcst();
        return SetStatus(0, nullptr);
    }
    return COVBusComp::DoInvokeMethod(name, args, result);
}

uint16_t COVBCMstrFcstChild::SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize) {
    if (m_bFirstExecute) {
        if (m_pMstrFcstBC) {
            if (m_pMstrFcstBC->IsExecuted()) {
                NotifyChangedMstrFcst();
            } else {
                if (uint16_t status = m_pMstrFcstBC->Execute(0, 0, 1)) return SetStatus(status, m_pMstrFcstBC);
                // An empty master list is no error here; any other failure stops the query.
                if (uint16_t status = m_pMstrFcstBC->Home(); status && !IsEndOfRows(status))
                    return SetStatus(status, m_pMstrFcstBC);
            }
        }
        // Reached only when the master step succeeded, so a failed one is tried again at the next
        // query.
        m_bFirstExecute = 0;
    }
    return COVBusComp::SqlExecute(noQuery, forwardOnly, ignoreMaxCursorSize);
}

void COVBCMstrFcstChild::NotifyChangedMstrFcst() {
    const std::string name = kChildName + GetLocalString(OVSTR_MF_NAME_SEPARATOR) + kChildName;
    std::string current;
    // A name that cannot be read counts as no current master forecast.
    if (m_pMstrFcstBC && m_pMstrFcstBC->FieldValue(kChildName, current)) current.clear();
    AddQuotes(current, '"');
    const std::string blank = GetLocalString(OVSTR_MF_BLANK);
    const std::string spec = std::string("[") + kChildName + "]" + blank + GetLocalString(OVSTR_MF_EQUALS) + blank + current;

    std::string old;
    SqlGetNamedSearch(name.c_str(), old);
    // Scrolls and data changes that leave the name alone end here without another query.
    if (old == spec) return;
    if (SqlSetNamedSearch(name.c_str(), spec.c_str(), 0)) return;

    if (!IsActivated()) {
        SetExecuted(0);
        return;
    }
    // Before the first query, storing the search is enough.
    if (!IsExecuted()) return;
    if (Execute(0, 0, 1)) return;
    // A line under a parent forecast opens on its first record, a forecast list on its latest.
    if (HasParent())
        Home();
    else
        End();
}

uint16_t COVBCMstrFcstChild::SqlSetNamedSearch(const char* nameText, const char* spec, int system) {
    const std::string name = nameText ? nameText : "";
    // Clearing a search, with a null or empty spec, does not move the master.
    if ((name != kMFNameSearch && name != kMFPreferenceSearch) || !spec || !*spec || !m_pMstrFcstBC)
        return COVBusComp::SqlSetNamedSearch(nameText, spec, system);
    // A preference positions only a master that has not been queried yet; afterwards it is stored
    // under its own name and the current position stands.
    if (name == kMFPreferenceSearch && m_pMstrFcstBC->IsExecuted())
        return COVBusComp::SqlSetNamedSearch(nameText, spec, system);

    // The master forecast's notification is off while a preference positions it.
    const bool quiet = name == kMFPreferenceSearch && m_pMstrFcstBC->IsNotifyEnabled();
    if (quiet) m_pMstrFcstBC->DisableNotify();
    const uint16_t status = SetMstrFcstSearch(name, spec, system);
    // Runs on failure too, and only undoes a switch-off made here, so a caller's own DisableNotify
    // stays in force.
    if (quiet && !m_pMstrFcstBC->IsNotifyEnabled()) m_pMstrFcstBC->EnableNotify();
    return status;
}

uint16_t COVBCMstrFcstChild::SetMstrFcstSearch(const std::string& name, const char* spec, int system) {
    std::string wanted;
    const char* cursor = spec;
    // Each call overwrites wanted, so the third token remains: [Name] = "Q1" leaves the quoted
    // name, and Q1 once the quotes are off.
    for (int i = 0; i < 3; ++i) GetNextToken(wanted, cursor);
    DelQuotes(wanted, '"');

    COVBusComp* master = m_pMstrFcstBC;
    bool executedHere = false;
    if (!master->IsExecuted()) {
        if (uint16_t status = master->Execute(0, 0, 1)) return SetStatus(status, master);
        executedHere = true;
    }
    std::string current;
    std::string currentId;
    if (master->CheckActiveRow() == 0) {
        if (uint16_t status = master->FieldValue(kChildName, current)) return SetStatus(status, master);
        if (uint16_t status = master->FieldValue(kChildId, currentId)) return SetStatus(status, master);
    } else {
        // Having no active row is acceptable, so its message is dropped. Both current values stay
        // empty, and an empty wanted name then matches without a locate.
        master->ClearErrorMsg();
    }
    if (wanted != current) {
        master->ClearLocateSpec();
        if (uint16_t status = master->SetLocateSpec(kChildName, wanted)) return SetStatus(status, master);
        if (uint16_t status = master->Locate()) {
            if (!IsNotFound(status)) return SetStatus(status, master);
            // A failed locate is undone before failing: a master queried only for this is marked
            // unqueried again, and one that stood on a record returns to it by id. The search
            // itself is not stored.
            if (executedHere) {
                master->SetExecuted(0);
            } else if (!currentId.empty()) {
                if (uint16_t back = master->PositionById(currentId, 0)) return SetStatus(back, master);
            }
            return Fail(OVMSG_MF_NOT_FOUND);
        }
    }
    // A preference is stored as the ordinary name search, the one it stands in for, so it replaces
    // that search instead of adding a second condition.
    const char* stored = name == kMFPreferenceSearch ? kMFNameSearch : name.c_str();
    return COVBusComp::SqlSetNamedSearch(stored, spec, system);
}
