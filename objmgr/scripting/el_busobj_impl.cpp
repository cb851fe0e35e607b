/*
 * Gives scripts the components of a business object, reusing the peer a component already has and
 * making one otherwise. GetBusComp loads one component by name, BusComps those the definition
 * names. A new component peer takes m_bWasLoaded from this peer, so ownership of the components
 * follows that of the business object.
 */
#include "objmgr/scripting/el_impl.h"

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"

COVELBusObjImpl::COVELBusObjImpl(COVBusObj* busObj) : m_pBusObj(busObj) {
    if (m_pBusObj) m_pBusObj->SetELImpl(this);
}

COVELBusObjImpl::~COVELBusObjImpl() {
    if (!m_pBusObj) return;
    COVBusObj* busObj = m_pBusObj;
    m_pBusObj = nullptr;
    busObj->SetELImpl(nullptr);
    if (m_bWasLoaded) busObj->Release();
}

int COVELBusObjImpl::GetObjectName(std::string& name) {
    name.clear();
    if (m_pBusObj) m_pBusObj->GetName(name);
    return 1;
}

void COVELBusObjImpl::SetWasLoaded(int wasLoaded) {
    m_bWasLoaded = wasLoaded;
    // Only 0 is passed down to the loaded components; 1 changes this peer alone. Components
    // without a peer have no flag to clear.
    if (wasLoaded || !m_pBusObj) return;
    COVBusComp* busComp = nullptr;
    for (int more = m_pBusObj->EnumLoadedBusComps(1, busComp); more; more = m_pBusObj->EnumLoadedBusComps(0, busComp))
        if (COVELBusCompImpl* peer = busComp->GetELImpl()) peer->SetWasLoaded(0);
}

COVELBusCompIface* COVELBusObjImpl::PeerOf(COVBusComp* busComp, int wasLoaded) {
    if (COVELBusCompImpl* peer = busComp->GetELImpl()) return peer;
    auto* peer = new COVELBusCompImpl(busComp);
    peer->SetWasLoaded(wasLoaded);
    return peer;
}

uint16_t COVELBusObjImpl::GetBusComp(const std::string& name, COVELBusCompIface*& busComp, ELMechType mech) {
    busComp = nullptr;
    ClearErrorMsg();
    if (!m_pBusObj) return ELGone(*this);
    COVBusComp* existing = nullptr;
    // Has to be asked before GetBusComp, which loads the component; a component loaded earlier
    // keeps its active fields.
    const bool loaded = m_pBusObj->IsBusCompLoaded(name, existing) != 0;
    COVBusComp* bc = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(name.c_str(), bc)) {
        CopyErrorMsg(m_pBusObj);
        return ELExternal(status);
    }
    // A script activates the fields it needs before it queries.
    if (!loaded) bc->DeactivateFields();
    COVELBusCompImpl* peer = bc->GetELImpl();
    if (!peer) {
        peer = new COVELBusCompImpl(bc);
        peer->SetWasLoaded(m_bWasLoaded);
        if (m_bWasLoaded) peer->RecordAllocation(mech);
    } else if (peer->GetTempLoaded()) {
        peer->SetTempLoaded(0);
        peer->SetWasLoaded(m_bWasLoaded);
        if (m_bWasLoaded) peer->RecordAllocation(mech);
    }
    busComp = peer;
    return 0;
}

uint16_t COVELBusObjImpl::BusComps(COVELIfaceList& list) {
    list.clear();
    ClearErrorMsg();
    if (!m_pBusObj) return ELGone(*this);
    // The names are gathered first so that no component is loaded in the middle of an enumeration
    // whose position the business object keeps.
    std::vector<std::string> names;
    std::string name;
    COVBCDef* def = nullptr;
    for (int more = m_pBusObj->EnumBusComps(1, name, def); more; more = m_pBusObj->EnumBusComps(0, name, def))
        names.push_back(name);
    for (const std::string& each : names) {
        COVBusComp* bc = nullptr;
        if (uint16_t status = m_pBusObj->GetBusComp(each.c_str(), bc)) {
            CopyErrorMsg(m_pBusObj);
            return ELExternal(status);
        }
        list.push_back(PeerOf(bc, m_bWasLoaded));
    }
    return 0;
}
