/*
 * Loads business components on demand and joins them into parent and child trees. A request for a
 * name not yet in m_mapBusComps checks the definition, has the model construct the component and
 * enters it in the map; admin mode, links and query text follow in that order. Link definitions
 * met on the way stay in m_arrLinks, so a parent and child are joined whichever is loaded first.
 * Failures return a status and leave the message on this object.
 */
#include "objmgr/busobj/bus_obj.h"

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

COVBusObj::COVBusObj(COVBODef* def, COVModel* model) : m_pBODef(def), m_pModel(model) {}

COVBusObj::~COVBusObj() {
    if (COVELBusObjImpl* peer = m_pELImpl) {
        peer->AboutToRelease();
        peer->ClearBusObj();
        m_pELImpl = nullptr;
        peer->Release();
    }
    // Each component leaves the map as it is destroyed; its count does not matter here.
    while (!m_mapBusComps.empty()) {
        // The pointer is saved and its entry erased before the delete, and each pass restarts at
        // begin(), so no iterator is held while the destruction may change the map.
        COVBusComp* busComp = m_mapBusComps.begin()->second;
        m_mapBusComps.erase(m_mapBusComps.begin());
        busComp->ClearBusObj();
        delete busComp;
    }
    if (m_pModel) m_pModel->RemoveBusObj(this);
    if (m_pQueryList) m_pQueryList->Release();
}

void COVBusObj::Release() {
    // The count starts at 1, so a Release with no AddRef before it destroys the object; do not
    // touch it afterwards.
    if (--m_nRefCount <= 0) delete this;
}

void COVBusObj::GetName(std::string& name) const { name = m_pBODef ? m_pBODef->m_name : std::string(); }

int COVBusObj::IsBusCompLoaded(const std::string& name, COVBusComp*& busComp) const {
    auto it = m_mapBusComps.find(name);
    busComp = it == m_mapBusComps.end() ? nullptr : it->second;
    return busComp ? 1 : 0;
}

int COVBusObj::GetBCState(const char* name, int& active) const {
    active = 0;
    COVBusComp* loaded = nullptr;
    if (!IsBusCompLoaded(name ? name : "", loaded)) return 0;
    active = loaded->IsActivated();
    return 1;
}

void COVBusObj::RemoveBusComp(const COVBusComp* busComp) {
    for (auto it = m_mapBusComps.begin(); it != m_mapBusComps.end(); ++it)
        if (it->second == busComp) {
            m_mapBusComps.erase(it);
            break;
        }
    // Without this, EndActivationBlock would call into the destroyed component.
    for (auto it = m_mapActivation.begin(); it != m_mapActivation.end(); ++it)
        if (it->second == busComp) {
            m_mapActivation.erase(it);
            break;
        }
}

int COVBusObj::EnumBusComps(int first, std::string& name, COVBCDef*& def) {
    // The position is kept in the object, so only one enumeration can run at a time. With two
    // definitions, calls with first 1, 0, 0 return 1, 1, 0.
    if (first) m_nBusCompEnumPos = 0;
    name.clear();
    def = nullptr;
    if (!m_pBODef || m_nBusCompEnumPos >= static_cast<int>(m_pBODef->m_busCompDefs.size())) return 0;
    auto it = std::next(m_pBODef->m_busCompDefs.begin(), m_nBusCompEnumPos++);
    name = it->first;
    def = it->second.get();
    return 1;
}

int COVBusObj::EnumLoadedBusComps(int first, COVBusComp*& busComp) {
    if (first) m_nLoadedEnumPos = 0;
    busComp = nullptr;
    if (m_nLoadedEnumPos >= static_cast<int>(m_mapBusComps.size())) return 0;
    busComp = std::next(m_mapBusComps.begin(), m_nLoadedEnumPos++)->second;
    return 1;
}

int COVBusObj::GetBCLinkName(const std::string& busCompName, std::string& link) const {
    link.clear();
    if (!m_pBODef) return 0;
    auto it = m_pBODef->m_busCompDefs.find(busCompName);
    if (it != m_pBODef->m_busCompDefs.end()) link = it->second->m_linkName;
    return link.empty() ? 0 : 1;
}

uint16_t COVBusObj::SetAdminMode(int mode) {
    for (auto& [name, busComp] : m_mapBusComps)
        if (uint16_t status = busComp->SetAdminMode(mode)) {
            SetErrorMsg(status, nullptr, busComp);
            return status;
        }
    // Written only after every loaded component took the mode, because GetBusComp hands this value
    // to components made later.
    m_bAdminMode = mode;
    ClearErrorMsg();
    return 0;
}

void COVBusObj::BeginActivationBlock() {
    m_bActivation = 1;
    // EndActivationBlock leaves its entries in place, so they are dropped here.
    m_mapActivation.clear();
}

uint16_t COVBusObj::GetBusComp(const char* nameText, COVBusComp*& busComp) {
    const std::string name = nameText ? nameText : "";
    std::string objName;
    GetName(objName);
    busComp = nullptr;
    auto loaded = m_mapBusComps.find(name);
    if (loaded != m_mapBusComps.end()) {
        busComp = loaded->second;
        busComp->AddRef();
        busComp->SetActiveState(1, 1, 0);
    } else {
        if (!m_pBODef || !m_pBODef->m_busCompDefs.count(name)) return Fail(OVMSG_BC_NOT_IN_BO, {name, objName});
        COVSqlBCDef* def = nullptr;
        if (m_pModel->GetSqlBCDef(name, def, 1, 0) || !def) {
            SetErrorMsg(OVMSG_BC_NOT_IN_BO, CStringArray{name, objName}, m_pModel);
            return OVMSG_BC_NOT_IN_BO;
        }
        COVBusComp* made = nullptr;
        m_pModel->ConstructBusComp(def, this, made, 0, nullptr);
        if (!made || m_pModel->HasErrorMsg() || HasErrorMsg()) {
            COVObjectBase* source = m_pModel->HasErrorMsg() ? static_cast<COVObjectBase*>(m_pModel) : this;
            CStringArray parameters{name, objName};
            if (source == this) {
                // The component's messages are on this object; keep them behind the new one.
                COVObject messages;
                messages.CopyErrorMsg(this);
                SetErrorMsg(OVMSG_BC_NOT_CREATED, parameters, &messages);
            } else {
                SetErrorMsg(OVMSG_BC_NOT_CREATED, parameters, source);
            }
            // The map takes ownership even here, so the destructor deletes the component; the
            // caller's busComp stays null.
            if (made) m_mapBusComps[made->GetName()] = made;
            return OVMSG_BC_NOT_CREATED;
        }
        busComp = made;
        // Entered before wiring, so a failure in the steps below returns a status with busComp set
        // and the component still owned by the map.
        m_mapBusComps[made->GetName()] = made;
        if (uint16_t status = made->SetAdminMode(m_bAdminMode)) {
            SetErrorMsg(status, nullptr, made);
            return status;
        }
        if (uint16_t status = WireBusComp(made)) return status;
        if (uint16_t status = ApplyQueryText(made)) return status;
    }
    // Only the first request in a block deactivates the fields; a second one for the same name
    // must keep those activated in between.
    if (m_bActivation && !m_mapActivation.count(name)) {
        busComp->DeactivateFields();
        m_mapActivation[name] = busComp;
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusObj::WireBusComp(COVBusComp* made) {
    const std::string& name = made->GetName();
    std::string objName;
    GetName(objName);
    std::string linkName;
    COVBusComp* parent = nullptr;
    if (GetBCLinkName(name, linkName)) {
        COVLinkDef* link = nullptr;
        if (uint16_t status = made->GetSqlBCDef()->GetLinkDef(linkName, link)) {
            SetErrorMsg(status, nullptr, made->GetSqlBCDef());
            return status;
        }
        // Kept even when the parent is not loaded. If child C is made before its parent P, C's
        // link waits here, and the loop below finds it when P is made and attaches C.
        m_arrLinks.push_back(link);
        if (IsBusCompLoaded(link->m_parentBusComp, parent)) {
            if (uint16_t status = Attach(parent, made, link)) return status;
        }
    }
    for (COVLinkDef* link : m_arrLinks) {
        if (link->m_parentBusComp != name) continue;
        COVBusComp* child = nullptr;
        if (!IsBusCompLoaded(link->m_childBusComp, child) || child == made) continue;
        // parent is null when none is loaded, and then never matches. It matches when A is the
        // child of B and B is also the child of A.
        if (child == parent) return Fail(OVMSG_BC_LINK_CYCLE, {linkName, link->m_name, objName});
        if (uint16_t status = Attach(made, child, link)) return status;
    }
    return 0;
}

uint16_t COVBusObj::Attach(COVBusComp* parent, COVBusComp* child, COVLinkDef* link) {
    parent->AddChild(child);
    child->SetParentBusComp(parent);
    child->SetIgnoreMaxCursorSize(parent->IsIgnoreMaxCursorSize());
    uint16_t status = child->SqlSetLinkSpec(link->m_name.c_str(), "", nullptr, 0);
    // The child joins cached updates only when its link was accepted and the parent is already in
    // that mode.
    if (!status && parent->IsInCachedUpdMode()) status = child->BeginCachedUpdates();
    if (status) SetErrorMsg(status, nullptr, child);
    return status;
}
