/*
 * Carries out a script's calls on a business component by handing them to the COVBusComp behind
 * the peer. The shared path is: empty the output, let Begin clear old messages and refuse if the
 * component is gone, run the component's operation, and let Done turn its internal status into an
 * external number with the messages copied. Calls that answer with another component go through
 * Related and PeerOf, which reuse the peer a component already has. Peer and component point at
 * each other, and m_bWasLoaded decides whether destroying the peer releases the component.
 */
#include "objmgr/scripting/el_impl.h"

#include "datamgr/sql/sql_obj.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

namespace {

// 0xFFFF stands for no active row, so row 0 is a real row: 0 gives 1, 65535 gives 0.
int HasCurrentRow(const COVBusComp& busComp) {
    uint16_t row = 0;
    busComp.GetActiveRow(row);
    return row != 0xFFFF ? 1 : 0;
}

}  // namespace

COVELBusCompImpl::COVELBusCompImpl(COVBusComp* busComp) : m_pBusComp(busComp) {
    if (m_pBusComp) m_pBusComp->SetELImpl(this);
}

COVELBusCompImpl::~COVELBusCompImpl() {
    if (!m_pBusComp) return;
    COVBusComp* busComp = m_pBusComp;
    // The pointer is dropped first, so a call back into this peer during teardown finds the
    // component gone. Release comes last, after the component has forgotten the peer, because the
    // component may not exist afterwards.
    m_pBusComp = nullptr;
    busComp->SetELImpl(nullptr);
    if (m_bWasLoaded) busComp->Release();
}

COVELBusCompImpl* COVELBusCompImpl::PeerOf(COVBusComp* busComp) {
    if (!busComp) return nullptr;
    if (COVELBusCompImpl* peer = busComp->GetELImpl()) return peer;
    // The constructor registers the new peer with the component, so the next call for the same
    // component finds it through GetELImpl. Was-loaded stays 0, which keeps the destructor from
    // releasing a component this peer does not own.
    return new COVELBusCompImpl(busComp);
}

void COVELBusCompImpl::ELMechChanged() {
    if (m_pBusComp) m_pBusComp->ELMechChanged();
}

int COVELBusCompImpl::GetObjectName(std::string& name) {
    name = m_pBusComp ? m_pBusComp->GetName() : std::string();
    return 1;
}

// Callers must return a nonzero answer at once: it means m_pBusComp is null, and the number is
// already external, so it must not go through Done.
uint16_t COVELBusCompImpl::Begin() {
    ClearErrorMsg();
    return m_pBusComp ? 0 : ELGone(*this);
}

// Takes internal statuses only. A number from Begin or ELRefuse has been translated already and
// would be translated twice here.
uint16_t COVELBusCompImpl::Done(uint16_t status) {
    if (!status) return 0;
    CopyErrorMsg(m_pBusComp);
    return ELExternal(status);
}

// A status of 0 with no related component is a success with a null busComp, as for a component
// without a parent, so a caller has to test the pointer as well as the status.
uint16_t COVELBusCompImpl::Related(uint16_t status, COVBusComp* related, COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (status) return Done(status);
    busComp = PeerOf(related);
    return 0;
}

uint16_t COVELBusCompImpl::BusObject(COVELBusObjIface*& busObj) {
    busObj = nullptr;
    if (uint16_t status = Begin()) return status;
    COVBusObj* bo = m_pBusComp->GetBusObj();
    if (!bo) return ELGone(*this);
    COVELBusObjImpl* peer = bo->GetELImpl();
    if (!peer) {
        // The new peer takes over this peer's ownership flag: with 1 it releases the business
        // object when it goes, with 0 SetWasLoaded also clears the flag on the peers of the loaded
        // components.
        peer = new COVELBusObjImpl(bo);
        peer->SetWasLoaded(m_bWasLoaded);
    }
    busObj = peer;
    return 0;
}

uint16_t COVELBusCompImpl::GetFieldValue(const std::string& field, std::string& value) {
    value.clear();
    if (uint16_t status = Begin()) return status;
    // Inside a read of a record buffer or of an observer's row (a script handling the read's
    // event), the script reads that same record.
    uint16_t status = 0;
    // The record being read wins over an observer's registration, and that over the current row.
    // Registrations count from 0, so only a negative number means there is none.
    if (COVRecord* record = m_pBusComp->GetRecordBeingRead())
        status = m_pBusComp->GetRecFieldValue(record, field, value, 0);
    else if (const int registration = m_pBusComp->GetWSReadRegistration(); registration >= 0)
        status = m_pBusComp->WSFieldValue(field, value, static_cast<uint16_t>(registration));
    else
        status = m_pBusComp->FieldValue(field, value);
    if (status) value.clear();
    return Done(status);
}

uint16_t COVELBusCompImpl::SetFieldValue(const std::string& field, const std::string& value) {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->SetFieldValue(field.c_str(), value.c_str(), 0, 0));
}

uint16_t COVELBusCompImpl::GetFormattedFieldValue(const std::string& field, std::string& value) {
    value.clear();
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->GetFormattedValue(field, value, nullptr));
}

uint16_t COVELBusCompImpl::SetFormattedFieldValue(const std::string& field, const std::string& value) {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->SetFormattedValue(field.c_str(), value.c_str(), nullptr, 0, 0));
}

uint16_t COVELBusCompImpl::NewRecord(int mode) {
    if (uint16_t status = Begin()) return status;
    // Tested before the query below, so a bad mode such as 4 is refused without executing the
    // component.
    if (mode < 0 || mode > 3) return ELRefuse(*this, ELMSG_BAD_NEW_MODE, {std::to_string(mode)});
    // A component never queried gets an empty result set to insert into.
    if (!m_pBusComp->IsExecuted()) m_pBusComp->Execute(0, 1, 0);
    // The mode carries two choices: 0 and 1 create, 2 and 3 copy, and the even mode of each pair
    // passes 1 to insert before the current record. Mode 2 becomes CopyRecord(1); the default
    // branch can only be mode 3.
    switch (mode) {
    case 0: return Done(m_pBusComp->NewRecord(1, nullptr));
    case 1: return Done(m_pBusComp->NewRecord(0, nullptr));
    case 2: return Done(m_pBusComp->CopyRecord(1));
    default: return Done(m_pBusComp->CopyRecord(0));
    }
}

uint16_t COVELBusCompImpl::DeleteRecord() {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->DeleteRecord(0));
}

uint16_t COVELBusCompImpl::WriteRecord() {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->WriteRecord());
}

uint16_t COVELBusCompImpl::UndoRecord() {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->UndoRecord(0));
}

uint16_t COVELBusCompImpl::FirstRecord(int& found) {
    found = 0;
    if (uint16_t status = Begin()) return status;
    const uint16_t status = m_pBusComp->Home();
    // Found tells whether a row is active after the move, not whether the move succeeded, so it is
    // set even when status is an error.
    found = HasCurrentRow(*m_pBusComp);
    return Done(status);
}

uint16_t COVELBusCompImpl::LastRecord(int& found) {
    found = 0;
    if (uint16_t status = Begin()) return status;
    const uint16_t status = m_pBusComp->End();
    found = HasCurrentRow(*m_pBusComp);
    return Done(status);
}

uint16_t COVELBusCompImpl::NextRecord(int& found) {
    found = 0;
    if (uint16_t status = Begin()) return status;
    return Moved(m_pBusComp->NextRecord(), OVMSG_NO_NEXT_ROW, found);
}

uint16_t COVELBusCompImpl::PreviousRecord(int& found) {
    found = 0;
    if (uint16_t status = Begin()) return status;
    return Moved(m_pBusComp->PriorRecord(), OVMSG_NO_PRIOR_ROW, found);
}

// Relies on the caller having set found to 0. A step past the last row brings the atEnd status:
// the component's message is cleared and the script sees 0 with found 0, so a loop can end without
// an error. Another nonzero status is a failure and goes through Done.
uint16_t COVELBusCompImpl::Moved(uint16_t status, uint16_t atEnd, int& found) {
    if (status == atEnd) {
        m_pBusComp->ClearErrorMsg();
        return 0;
    }
    found = status == 0 ? 1 : 0;
    return Done(status);
}

uint16_t COVELBusCompImpl::FirstSelected(int& found) {
    found = 0;
    if (uint16_t status = Begin()) return status;
    std::string id;
    // The 1 starts the enumeration over. With nothing selected the call succeeds with found 0 and
    // does no positioning.
    if (!m_pBusComp->EnumAllSelections(1, id)) return 0;
    if (uint16_t status = m_pBusComp->PositionById(id, 0)) return Done(status);
    found = 1;
    return 0;
}

// The peer keeps no position of its own; the current record is the place in the selection. If A
// and C are selected and A is current, id goes in as A, comes back as C, and C becomes current.
// The following call finds nothing more and answers 0 with found 0. Moving to another record in
// between changes where the walk goes on.
uint16_t COVELBusCompImpl::NextSelected(int& found) {
    found = 0;
    if (uint16_t status = Begin()) return status;
    if (!HasCurrentRow(*m_pBusComp)) return 0;
    // The enumeration goes on after the current record.
    std::string id;
    if (uint16_t status = m_pBusComp->FieldValue(OVSTR_ID_FIELD, id)) return Done(status);
    if (!m_pBusComp->EnumAllSelections(0, id)) return 0;
    if (uint16_t status = m_pBusComp->PositionById(id, 0)) return Done(status);
    found = 1;
    return 0;
}

uint16_t COVELBusCompImpl::DeactivateFields() {
    if (uint16_t status = Begin()) return status;
    m_pBusComp->DeactivateFields();
    return 0;
}

uint16_t COVELBusCompImpl::ActivateField(const std::string& field) {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->ActivateField(field, std::string(), std::string()));
}

uint16_t COVELBusCompImpl::ClearToQuery() {
    if (uint16_t status = Begin()) return status;
    m_pBusComp->SetSearchSpec(std::string());
    m_pBusComp->SetSortSpec(std::string(), 0);
    m_pBusComp->ClearErrorMsg();
    return 0;
}

uint16_t COVELBusCompImpl::RefineQuery() {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->BeginQuery());
}

uint16_t COVELBusCompImpl::GetNamedSearch(const std::string& name, std::string& spec) {
    spec.clear();
    if (uint16_t status = Begin()) return status;
    m_pBusComp->GetNamedSearch(name, spec);
    return 0;
}

uint16_t COVELBusCompImpl::SetNamedSearch(const std::string& name, const std::string& spec) {
    if (uint16_t status = Begin()) return status;
    // The system's own named searches are not a script's to set or remove.
    if (IsReservedNamedSearch(name)) return ELRefuse(*this, ELMSG_RESERVED_SEARCH, {name});
    return Done(m_pBusComp->SetNamedSearch(name, spec, 1));
}

uint16_t COVELBusCompImpl::GetSearchSpec(const std::string& field, std::string& spec) {
    spec.clear();
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->GetSearchSpec(field, spec, 0));
}

uint16_t COVELBusCompImpl::SetSearchSpec(const std::string& field, const std::string& spec) {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->SetSearchSpec(field, spec, 0, 0));
}

uint16_t COVELBusCompImpl::GetSearchExpr(std::string& expr) {
    expr.clear();
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->GetSearchSpec(expr));
}

uint16_t COVELBusCompImpl::SetSearchExpr(const std::string& expr) {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->SetSearchSpec(expr));
}

uint16_t COVELBusCompImpl::SetSortSpec(const std::string& spec) {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->SetSortSpec(spec, 1));
}

uint16_t COVELBusCompImpl::ExecuteQuery(int forwardOnly, int ignoreMaxCursorSize) {
    if (uint16_t status = Begin()) return status;
    if (uint16_t status = m_pBusComp->Execute(forwardOnly, 0, ignoreMaxCursorSize)) return Done(status);
    // Home puts the new result set on its first record, so the script need not call FirstRecord.
    // It is skipped when Execute fails; otherwise its status is the answer.
    return Done(m_pBusComp->Home());
}

uint16_t COVELBusCompImpl::SuppressNotification() {
    if (uint16_t status = Begin()) return status;
    m_pBusComp->DisableNotify();
    return 0;
}

uint16_t COVELBusCompImpl::AllowNotification() {
    if (uint16_t status = Begin()) return status;
    // Notification is switched on before the new-data notice is raised, so the notice does not
    // fall under the disable made by SuppressNotification.
    m_pBusComp->EnableNotify();
    m_pBusComp->NotifyNewData();
    return 0;
}

uint16_t COVELBusCompImpl::InvokeMethod(const std::string& method, CStringArray& args, std::string& result) {
    result.clear();
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->InvokeMethod(method.c_str(), args, result));
}

uint16_t COVELBusCompImpl::GetMVGBusComp(const std::string& field, COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (uint16_t status = Begin()) return status;
    COVBusComp* group = nullptr;
    const uint16_t status = m_pBusComp->GetMvgBusComp(field.c_str(), group, 1);
    return Related(status, group, busComp);
}

uint16_t COVELBusCompImpl::GetAssocBusComp(COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (uint16_t status = Begin()) return status;
    COVAssocList* list = nullptr;
    const uint16_t status = m_pBusComp->GetAssocList(list, 0);
    return Related(status, list, busComp);
}

uint16_t COVELBusCompImpl::GetPicklistBusComp(const std::string& field, COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (uint16_t status = Begin()) return status;
    COVBusComp* pick = nullptr;
    const uint16_t status = m_pBusComp->GetPickList(field.c_str(), pick);
    return Related(status, pick, busComp);
}

uint16_t COVELBusCompImpl::ParentBusComp(COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (uint16_t status = Begin()) return status;
    COVBusComp* parent = nullptr;
    m_pBusComp->GetParentBusComp(parent);
    return Related(0, parent, busComp);
}

uint16_t COVELBusCompImpl::GetViewMode(int& mode) {
    mode = 0;
    if (uint16_t status = Begin()) return status;
    mode = m_pBusComp->GetViewMode();
    return 0;
}

uint16_t COVELBusCompImpl::SetViewMode(int mode) {
    if (uint16_t status = Begin()) return status;
    // All records only where a view the user may open grants them on this component.
    const bool allRecords = mode == 3 && m_pBusComp->GetModel() && m_pBusComp->GetModel()->CanUseAllRecords(m_pBusComp);
    // The refusal covers both a number out of range and mode 3 without the grant. The range test
    // has to come before the cast below, where -1 would turn into 65535.
    if (mode < 0 || mode > 4 || (mode == 3 && !allRecords))
        return ELRefuse(*this, ELMSG_BAD_VIEW_MODE, {std::to_string(mode)});
    return Done(m_pBusComp->SetViewMode(static_cast<uint16_t>(mode), 0));
}

uint16_t COVELBusCompImpl::Pick() {
    if (uint16_t status = Begin()) return status;
    return Done(m_pBusComp->PickCurrentRow());
}

uint16_t COVELBusCompImpl::Associate(int where) {
    if (uint16_t status = Begin()) return status;
    if (where != 0 && where != 1)
        return ELRefuse(*this, ELMSG_BAD_ASSOC_PLACE, {std::to_string(where)});
    if (m_pBusComp->GetBusCompType() != 3)
        return ELRefuse(*this, ELMSG_NOT_ASSOC_LIST, {m_pBusComp->GetName()});
    // The script's number and the component's flag run opposite ways: where 0 (before) becomes 1,
    // where 1 (after) becomes 0.
    return Done(m_pBusComp->AssocCurrentRow(where == 0 ? 1 : 0));
}

uint16_t COVELBusCompImpl::IsExecuted(int& executed) {
    executed = 0;
    if (uint16_t status = Begin()) return status;
    executed = m_pBusComp->IsExecuted();
    return 0;
}
