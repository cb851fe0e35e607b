// The business object's saved queries: the query list of its definition and applying a saved
// query by name.
#include <algorithm>

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/busobj/query_list.h"

// Makes the list on first use and returns the same one afterwards. A definition that names no list
// component gives status 0 with a null list, so callers must test both.
uint16_t COVBusObj::GetQueryList(COVBusComp*& list) {
    list = m_pQueryList;
    if (list) return 0;
    if (m_pBODef->m_queryListBusComp.empty()) return 0;
    auto* queryList = new COVQueryList();
    COVSqlBCDef* def = nullptr;
    if (m_pModel->GetSqlBCDef(m_pBODef->m_queryListBusComp, def, 1, 0)) {
        delete queryList;
        return Fail(OVMSG_SAVED_QUERY_LIST_FAILED);
    }
    if (queryList->SqlCreate(def, this, 0, nullptr)) {
        // The message is set while the list still exists, since it is given the component.
        SetErrorMsg(OVMSG_SAVED_QUERY_LIST_FAILED, nullptr, queryList);
        delete queryList;
        return OVMSG_SAVED_QUERY_LIST_FAILED;
    }
    // Kept only once it is fully created; after a failure the next call tries again.
    m_pQueryList = list = queryList;
    return 0;
}

uint16_t COVBusObj::BuildQueryList(CStringArray& names, std::string& current, int& hasList, int applyDefault,
                                   const char* preferred) {
    names.clear();
    hasList = 0;
    COVBusComp* list = nullptr;
    if (uint16_t status = GetQueryList(list)) return status;
    if (!list) return 0;
    hasList = 1;
    if (uint16_t status = static_cast<COVQueryList*>(list)->BuildQueryList(names)) {
        SetErrorMsg(status, nullptr, list);
        return status;
    }
    current = m_strNamedQuery;
    // A default is applied only when no saved query is in force. With the names A and B, preferred
    // B gives B, while preferred C or null gives A, the first.
    if (current.empty() && applyDefault && !names.empty()) {
        const std::string wanted = preferred ? preferred : "";
        const bool listed = !wanted.empty() && std::find(names.begin(), names.end(), wanted) != names.end();
        const std::string choice = listed ? wanted : names.front();
        current = choice;
        if (uint16_t status = SetNamedQuery(choice)) return status;
    }
    return 0;
}

// An empty name needs no list and applies an empty text, which clears the components' queries. The
// name is recorded only after its text was applied.
uint16_t COVBusObj::SetNamedQuery(const std::string& name) {
    COVBusComp* list = nullptr;
    if (uint16_t status = GetQueryList(list)) return status;
    std::string text;
    if (!name.empty()) {
        COVQueryList* queryList = static_cast<COVQueryList*>(list);
        // An object without a query list is reported like an unknown name.
        if (!queryList || queryList->GetQuerySpec(name, text)) return Fail(OVMSG_SAVED_QUERY_NOT_FOUND);
    }
    if (uint16_t status = SetQuerySpec(text)) return status;
    m_strNamedQuery = name;
    return 0;
}

uint16_t COVBusObj::ExecNamedQuery(const std::string& name) {
    // A query that could not be set is not executed, so the components aren't run with a partly
    // applied text.
    if (uint16_t status = SetNamedQuery(name)) return status;
    return Execute(1);
}
