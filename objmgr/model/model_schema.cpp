/*
 * Reads the schema versions through a temporary "System" business object and caches them in the
 * model. All three texts are served from the cache while the database version there is non-empty.
 */
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"

uint16_t COVModel::InitSchemaVersion(std::string& dbVersion, std::string& dockCustom, std::string& vodCustom) {
    if (!m_strDbVersion.empty()) {
        dbVersion = m_strDbVersion;
        dockCustom = m_strDockCustomVersion;
        vodCustom = m_strVodCustomVersion;
        return 0;
    }
    COVBusObj* bo = nullptr;
    if (uint16_t status = GetBusObj("System", bo)) return status;
    COVBusComp* bc = nullptr;
    uint16_t status = bo->GetBusComp("Database Version", bc);
    // Tracks whose messages explain a failure: the business object until the component exists,
    // then the component.
    COVObjectBase* failing = bo;
    if (!status) {
        failing = bc;
        status = bc->Execute(0, 0, 0);
        if (!status) status = bc->Home();
        // Without an active row the caller's texts stay as passed in and are cached below.
        if (!status && bc->CheckActiveRow() == 0) {
            std::string parts[4];
            const char* fields[] = {"DB Major Version", "DB Minor Version", "DB Maintenance Version",
                                    "DB Custom Version"};
            for (int i = 0; i < 4 && !status; ++i) status = bc->FieldValue(fields[i], parts[i]);
            if (!status) status = bc->FieldValue("Dock Custom Version", dockCustom);
            if (!status) status = bc->FieldValue("VOD Custom Version", vodCustom);
            if (!status) dbVersion = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
        }
    }
    if (!status) {
        m_strDbVersion = dbVersion;
        m_strDockCustomVersion = dockCustom;
        m_strVodCustomVersion = vodCustom;
    } else {
        SetErrorMsg(status, nullptr, failing);
    }
    // The component is null when GetBusComp failed. Both releases come after the error has been
    // copied.
    if (bc) bc->Release();
    bo->Release();
    return status;
}
