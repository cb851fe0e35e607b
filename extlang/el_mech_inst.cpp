/*
 * Ties an engine's peer to its interface for the peer's lifetime and supplies the default answers
 * of a peer without a script. The constructor attaches and the destructor detaches, unless the
 * interface died first and has already cleared m_pIface. The typed peers add only constructors
 * that pass the interface on.
 */
#include "extlang/el_mech_inst.h"

#include "extlang/el_iface.h"
#include "extlang/el_mechanism.h"

COVELMechInst::COVELMechInst(COVELIface* iface) : m_pIface(iface) {
    if (m_pIface) m_pIface->AddMechInst(this);
}

COVELMechInst::~COVELMechInst() {
    // This can delete the interface when the last peer leaves, so m_pIface must not be used
    // afterwards.
    if (m_pIface) m_pIface->RemoveMechInst(this);
}

ELEventState COVELMechInst::CallEvent(const std::string&, CStringArray&) { return ELEventNoHandler; }
int COVELMechInst::CanDelete() { return 1; }
void COVELMechInst::IfaceReleasing() {}
// The peer must have been created with new. Its destructor does not call back, because the
// interface cleared m_pIface beforehand.
void COVELMechInst::IfaceDeleted() { delete this; }

uint16_t COVELMechInst::SetCompiledData(unsigned char*, int) {
    if (COVELMechanism* mech = GetMechanism()) {
        const char* name = mech->GetTypeName();
        SetErrorMsg(ELMSG_NO_COMPILER, CStringArray{name ? name : ""});
    } else {
        SetErrorMsg(ELMSG_NO_COMPILER);
    }
    return ELMSG_NO_COMPILER;
}

int COVELMechInst::HasScript() const { return 0; }

ELIfaceType COVELMechInst::GetType() const {
    return m_pIface ? m_pIface->GetType() : static_cast<ELIfaceType>(0);
}

const char* COVELMechInst::GetTypeName() const { return m_pIface ? m_pIface->GetTypeName() : nullptr; }

void COVELMechInst::MechInstChanged() {
    if (m_pIface) m_pIface->ELMechChanged();
}

COVELApplicationMechInst::COVELApplicationMechInst(COVELIface* iface) : COVELMechInst(iface) {}
COVELApplicationMechInst::~COVELApplicationMechInst() = default;
COVELBusObjMechInst::COVELBusObjMechInst(COVELIface* iface) : COVELMechInst(iface) {}
COVELBusObjMechInst::~COVELBusObjMechInst() = default;
COVELBusCompMechInst::COVELBusCompMechInst(COVELIface* iface) : COVELMechInst(iface) {}
COVELBusCompMechInst::~COVELBusCompMechInst() = default;
COVELAppletMechInst::COVELAppletMechInst(COVELIface* iface) : COVELMechInst(iface) {}
COVELAppletMechInst::~COVELAppletMechInst() = default;
COVELControlMechInst::COVELControlMechInst(COVELIface* iface) : COVELMechInst(iface) {}
COVELControlMechInst::~COVELControlMechInst() = default;
