/*
 * Carries out a script's calls on the application, mostly by forwarding them to the model. The
 * usual path empties the output argument, clears this peer's old message, calls the model and, on
 * failure, copies the model's message here, where the script's side can read it. Model and peer
 * point at each other; methods that need the model answer with ELGone once that pointer is null.
 * Shared globals are kept in the peer itself, and they and the calls that stop or annotate a trace
 * work without a model.
 */
#include "objmgr/scripting/el_impl.h"

#include "extlang/el_applet.h"
#include "extlang/el_trace.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"

// Registers the peer with the model, so that the model can reach it; the destructor undoes this.
COVELApplicationImpl::COVELApplicationImpl(COVModel* model) : m_pModel(model) {
    if (m_pModel) m_pModel->SetELImpl(this);
}

COVELApplicationImpl::~COVELApplicationImpl() {
    if (!m_pModel) return;
    COVModel* model = m_pModel;
    // Cleared before the model is told, so a call that comes back into this peer meanwhile finds
    // no model, and the model is not left pointing at a destroyed peer.
    m_pModel = nullptr;
    model->SetELImpl(nullptr);
}

// Returns 1 with the name or 0 with an empty one, the reverse of the status convention of
// ELGetName, where 0 is success. A missing name is not an error, so the message is cleared.
int COVELApplicationImpl::GetObjectName(std::string& name) {
    name.clear();
    if (!m_pModel) return 0;
    if (m_pModel->ELGetName(name) == 0) return 1;
    name.clear();
    ClearErrorMsg();
    return 0;
}

// Hands the status back unchanged after copying the model's message. Callers test m_pModel first,
// because the message is taken from it.
uint16_t COVELApplicationImpl::Passed(uint16_t status) {
    if (status) CopyErrorMsg(m_pModel);
    return status;
}

namespace {

// The peer's name of a business object or component, compared without regard to case.
bool NameIs(COVELIface* peer, const std::string& name) {
    std::string own;
    // A null peer matches nothing, so callers may pass GetELImpl() results and a missing active
    // object without testing them.
    return peer && peer->GetObjectName(own) && ov::EqualsFoldingCase(own, name);
}

// Looks only at components already loaded in bo and opens none. A component without a script peer
// is passed over, even if its own name would fit.
COVELIface* LoadedBusCompNamed(COVBusObj* bo, const std::string& name) {
    COVBusComp* bc = nullptr;
    for (int more = bo->EnumLoadedBusComps(1, bc); more; more = bo->EnumLoadedBusComps(0, bc))
        if (NameIs(bc->GetELImpl(), name)) return bc->GetELImpl();
    return nullptr;
}

}  // namespace

// Finds an applet through the model, or a business object or component among those already loaded.
// Other types, unknown names and a missing model give null. No peer is created for a business
// object or component, unlike in GetBusObject.
COVELIface* COVELApplicationImpl::GetChildByName(ELIfaceType type, const std::string& name, ELMechType) {
    if (!m_pModel) return nullptr;
    COVELIface* found = nullptr;
    if (type == ELIfaceApplet) {
        COVELAppletIface* applet = nullptr;
        if (FindApplet(name, applet) == 0) found = applet;
        if (!found) ClearErrorMsg();
        return found;
    }
    if (type != ELIfaceBusObject && type != ELIfaceBusComp) return nullptr;
    COVELBusObjIface* active = nullptr;
    COVBusObj* activeBo = nullptr;
    // The downcast relies on the model's active business object peer being a COVELBusObjImpl;
    // another implementation of the interface would break it.
    if (m_pModel->ELActiveBusObject(active) == 0 && active)
        activeBo = static_cast<COVELBusObjImpl*>(active)->GetBusObject();
    // Having no active business object is normal here, so a message left by the query is dropped
    // and the search goes on through the loaded objects.
    m_pModel->ClearErrorMsg();
    if (type == ELIfaceBusObject) {
        if (NameIs(active, name)) found = active;
        COVBusObj* bo = nullptr;
        for (int more = m_pModel->EnumLoadedBusObjs(1, bo); !found && more; more = m_pModel->EnumLoadedBusObjs(0, bo))
            if (NameIs(bo->GetELImpl(), name)) found = bo->GetELImpl();
    } else {
        // The active object is searched first, so when two loaded objects each hold a component of
        // this name, the active one's is returned.
        if (activeBo) found = LoadedBusCompNamed(activeBo, name);
        COVBusObj* bo = nullptr;
        for (int more = m_pModel->EnumLoadedBusObjs(1, bo); !found && more; more = m_pModel->EnumLoadedBusObjs(0, bo))
            found = LoadedBusCompNamed(bo, name);
    }
    if (found) ClearErrorMsg();
    return found;
}

// Refused whatever the argument: the model is not consulted and no state but the message changes.
uint16_t COVELApplicationImpl::LoadConfig(const std::string&) {
    ClearErrorMsg();
    return ELRefuse(*this, ELMSG_NOT_IN_CLIENT);
}

// Both arguments are ignored and the call is refused, as in LoadConfig.
uint16_t COVELApplicationImpl::Login(const std::string&, const std::string&) {
    ClearErrorMsg();
    return ELRefuse(*this, ELMSG_NOT_IN_CLIENT);
}

uint16_t COVELApplicationImpl::ActiveApplet(COVELAppletIface*& applet) {
    applet = nullptr;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELActiveApplet(applet)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::ActiveControl(COVELControlIface*& control) {
    control = nullptr;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELActiveControl(control)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::ActiveBusObject(COVELBusObjIface*& busObj) {
    busObj = nullptr;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELActiveBusObject(busObj)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::ActiveBusComp(COVELBusCompIface*& busComp) {
    busComp = nullptr;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELActiveBusComp(busComp)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::ActiveQuorix(COVELSScriptIface*& script) {
    script = nullptr;
    ClearErrorMsg();
    if (!m_pModel) return ELGone(*this);
    // The model reports no status for this one, so its pointer is passed on as it is, even if
    // null, with status 0.
    script = m_pModel->GetActiveQuorix();
    return 0;
}

uint16_t COVELApplicationImpl::ActiveViewName(std::string& name) {
    name.clear();
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELActiveViewName(name)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::FindApplet(const std::string& name, COVELAppletIface*& applet) {
    applet = nullptr;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELFindApplet(name, applet)) : ELGone(*this);
}

// Gets the business object from the model and returns its script peer, making one only if the
// object has none. An existing peer is reused as it stands: its loaded mark and allocation record
// are not touched, and mech has no effect.
uint16_t COVELApplicationImpl::GetBusObject(const std::string& name, COVELBusObjIface*& busObj, ELMechType mech) {
    busObj = nullptr;
    ClearErrorMsg();
    if (!m_pModel) return ELGone(*this);
    COVBusObj* bo = nullptr;
    if (uint16_t status = m_pModel->GetBusObj(name.c_str(), bo)) {
        CopyErrorMsg(m_pModel);
        // The status goes through ELExternal, as in InvokeMethod, whereas calls using Passed
        // return the model's status as it is.
        return ELExternal(status);
    }
    COVELBusObjImpl* peer = bo->GetELImpl();
    if (!peer) {
        peer = new COVELBusObjImpl(bo);
        peer->SetWasLoaded(1);
        peer->RecordAllocation(mech);
    }
    busObj = peer;
    return 0;
}

uint16_t COVELApplicationImpl::GotoView(const std::string& view, COVELBusObjIface* busObj, int flag) {
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELGotoView(view, busObj, flag)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::GotoApplet(COVELAppletIface* applet) {
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELGotoApplet(applet)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::MsgBox(const std::string& text, unsigned int style, const std::string& title,
                                     unsigned int& result) {
    // Set before any test, so a failed call or a missing model leaves 0 and not the caller's old
    // value.
    result = 0;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELMsgBox(text, style, title, result)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::InputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                                       int x, int y, std::string& result) {
    result.clear();
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELInputBox(prompt, title, initial, x, y, result)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::ShowStatus(const std::string& text) {
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELShowStatus(text)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::GetCTIService(COVELCTIServiceIface*& service) {
    service = nullptr;
    ClearErrorMsg();
    return m_pModel ? Passed(m_pModel->ELGetCTIService(service)) : ELGone(*this);
}

uint16_t COVELApplicationImpl::InvokeMethod(const std::string& method, CStringArray& args, std::string& result) {
    result.clear();
    ClearErrorMsg();
    if (!m_pModel) return ELGone(*this);
    if (uint16_t status = m_pModel->InvokeMethod(method.c_str(), args, result)) {
        CopyErrorMsg(m_pModel);
        return ELExternal(status);
    }
    return 0;
}

namespace {

// One of the session's texts for a script; 27051 once the model is gone.
uint16_t SessionText(COVELApplicationImpl& peer, const std::string& (COVModelPhysDef::*read)() const,
                     std::string& text) {
    text.clear();
    peer.ClearErrorMsg();
    if (!peer.GetModel()) return ELGone(peer);
    // Calls the getter chosen by the caller and copies its text, so the script's string does not
    // depend on the model's afterwards.
    text = (peer.GetModel()->*read)();
    return 0;
}

}  // namespace

uint16_t COVELApplicationImpl::GetLoginId(std::string& id) { return SessionText(*this, &COVModelPhysDef::GetLoginId, id); }
uint16_t COVELApplicationImpl::GetLoginName(std::string& name) {
    return SessionText(*this, &COVModelPhysDef::GetLoginName, name);
}
uint16_t COVELApplicationImpl::GetPositionId(std::string& id) {
    return SessionText(*this, &COVModelPhysDef::GetPositionId, id);
}
uint16_t COVELApplicationImpl::GetPositionName(std::string& name) {
    return SessionText(*this, &COVModelPhysDef::GetPositionName, name);
}
uint16_t COVELApplicationImpl::GetCurrencyCode(std::string& code) {
    return SessionText(*this, &COVModelPhysDef::GetCurrencyCode, code);
}

uint16_t COVELApplicationImpl::GetSharedGlobal(const std::string& name, std::string& value) {
    value.clear();
    ClearErrorMsg();
    if (name.empty()) return ELRefuse(*this, ELMSG_EMPTY_PROPERTY_NAME, {name});
    // Uses find, not the index operator, so reading an unknown name adds no entry. Such a name
    // gives an empty text with status 0, just like a global that was set to an empty text.
    auto it = m_mapGlobals.find(name);
    if (it != m_mapGlobals.end()) value = it->second;
    return 0;
}

uint16_t COVELApplicationImpl::SetSharedGlobal(const std::string& name, const std::string& value) {
    ClearErrorMsg();
    if (name.empty()) return ELRefuse(*this, ELMSG_EMPTY_PROPERTY_NAME, {name});
    // Replaces an earlier value; an empty value is stored and does not remove the entry.
    m_mapGlobals[name] = value;
    return 0;
}

// Turns kind and selection, compared without regard to case, into the trace's type and mechanism
// filter. Both are checked before ELTraceOn is called, so a refused argument never reaches the
// tracer.
uint16_t COVELApplicationImpl::TraceOn(const std::string& file, const std::string& kind, const std::string& selection) {
    ClearErrorMsg();
    if (!m_pModel) return ELGone(*this);
    ELTraceType type = ELTraceSql;
    ELMechType mech = ELMechOle;
    if (ov::EqualsNoCase(kind, "allocation")) {
        type = ELTraceAllocation;
        // Selection counts only for allocation traces: "ALL" gives ELMechNone, "basic" asks the
        // model for its script mechanism, and an unlisted word is refused. For "sql" it is ignored
        // and mech stays ELMechOle.
        if (ov::EqualsNoCase(selection, "basic"))
            mech = static_cast<ELMechType>(m_pModel->GetScriptMechtype());
        else if (ov::EqualsNoCase(selection, "ole"))
            mech = ELMechOle;
        else if (ov::EqualsNoCase(selection, "all"))
            mech = ELMechNone;
        else
            return ELRefuse(*this, ELMSG_BAD_TRACE_SELECTION, {selection});
    } else if (!ov::EqualsNoCase(kind, "sql")) {
        return ELRefuse(*this, ELMSG_BAD_TRACE_KIND, {kind});
    }
    if (!ELTraceOn(file.c_str(), type, mech, m_pModel)) return ELRefuse(*this, ELMSG_TRACE_NOT_OPENED, {file});
    return 0;
}

// Needs no model, so a trace can still be stopped after the model is gone.
uint16_t COVELApplicationImpl::TraceOff() {
    ELTraceOff();
    ClearErrorMsg();
    return 0;
}

uint16_t COVELApplicationImpl::TraceComment(const std::string& text) {
    ELTraceComment(text.c_str());
    ClearErrorMsg();
    return 0;
}
