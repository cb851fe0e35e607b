// Opening a business object's components: the activation block, executing the top-level
// components, and resetting their state and positions.
#include <utility>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"

void COVBusObj::EndActivationBlock() {
    if (m_bActivation && !m_mapActivation.empty()) {
        // Ids are collected for the whole block before the first Execute, since querying a parent
        // again can also move its children off their rows.
        std::vector<std::pair<COVBusComp*, std::string>> requery;
        for (auto& [name, busComp] : m_mapActivation) {
            if (!busComp->IsExecuted()) continue;
            int needed = 0;
            busComp->CheckActivation(needed);
            if (!needed) continue;
            std::string id;
            // An unreadable id becomes empty, and the component then stays where Execute leaves
            // it.
            if (busComp->HasCurrentRecord() && busComp->GetIdValue(id)) id.clear();
            requery.emplace_back(busComp, id);
        }
        for (auto& [busComp, id] : requery) {
            // A failed Execute ends the work for this component only; the others still get theirs.
            if (busComp->Execute(0, 0, 0) || id.empty()) continue;
            // Notification is switched back on only where it was on before.
            const int notify = busComp->IsNotifyEnabled();
            if (notify) busComp->DisableNotify();
            if (busComp->PositionById(id, 1)) busComp->Home();
            if (notify) busComp->EnableNotify();
        }
    }
    // Cleared outside the test, so that a block with no components ends too.
    m_bActivation = 0;
}

uint16_t COVBusObj::Execute(int predefOnly) {
    for (auto& [name, busComp] : m_mapBusComps) {
        if (busComp->HasParent() || busComp->m_pAggregateOwner) continue;
        if (predefOnly && !busComp->CanSetPredefQuery()) continue;
        uint16_t status = busComp->Execute(0, 0, 0);
        // Home runs only after a successful Execute, and a failure of either is reported with this
        // component's messages.
        if (!status) status = busComp->Home();
        if (status) {
            SetErrorMsg(status, nullptr, busComp);
            return status;
        }
    }
    ClearErrorMsg();
    return 0;
}

void COVBusObj::Reset() {
    for (auto& [name, busComp] : m_mapBusComps) busComp->SetActiveState(0, 0, 1);
}

uint16_t COVBusObj::ResetPosition() {
    for (auto& [name, busComp] : m_mapBusComps) {
        // Inactive components are passed over without an error.
        if (!busComp->IsActivated() || busComp->HasParent()) continue;
        if (uint16_t status = busComp->ResetPosition()) {
            SetErrorMsg(status, nullptr, busComp);
            return status;
        }
    }
    ClearErrorMsg();
    return 0;
}

int COVBusObj::IsExecuted() const {
    // One executed component is enough; with none loaded the answer is 0.
    for (const auto& [name, busComp] : m_mapBusComps)
        if (busComp->IsExecuted()) return 1;
    return 0;
}
