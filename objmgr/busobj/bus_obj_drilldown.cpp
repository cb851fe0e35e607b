// Drilling down from a field into a component: its records whose field has the value.
#include "common/string_utils.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"

uint16_t COVBusObj::DrillDownByField(const std::string& busCompName, const std::string& field,
                                     const std::string& value, const std::string& viewName, uint16_t viewMode) {
    COVBusComp* busComp = nullptr;
    if (uint16_t status = GetBusComp(busCompName.c_str(), busComp)) return status;
    // Quoting makes the value one literal to the right of the equals sign, whatever blanks it
    // holds.
    std::string literal = value;
    AddQuotes(literal, '"');
    const std::string spec = SearchFieldRef(field) + " = " + literal;
    uint16_t status = busComp->SetNamedSearch(OVSTR_DRILL_DOWN_SEARCH, spec, 0);
    // View mode 4 leaves the component in the view mode it already has.
    if (!status && viewMode != 4) status = busComp->SetViewMode(viewMode, 0);
    int notify = 0;
    if (!status) {
        notify = busComp->IsNotifyEnabled();
        // Notification is off while the query runs and moves to the first record. It is switched
        // on again after a failure too, but only if it was on before.
        if (notify) busComp->DisableNotify();
        status = busComp->SetDDownByIdViewMode(viewName.c_str(), busCompName.c_str());
        if (!status) status = busComp->Execute(0, 0, 0);
        if (!status) status = busComp->Home();
        if (notify) busComp->EnableNotify();
    }
    if (status) {
        SetErrorMsg(status, nullptr, busComp);
    } else if (!busComp->HasCurrentRecord()) {
        // A query that ran without trouble but left no current record still counts as a failed
        // drilldown.
        status = Fail(OVMSG_NO_RECORD_FOUND);
    } else {
        ClearErrorMsg();
    }
    busComp->Release();
    return status;
}
