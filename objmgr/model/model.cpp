/*
 * Keeps the session's business objects and builds the components they use. GetBusObj puts each new
 * object into the model's list, and an object being deleted takes itself out through RemoveBusObj;
 * disconnecting and destruction both empty that list first. ConstructBusComp turns a definition's
 * class name into a live component. GetFormatDatum lends out values cached by data type.
 */
#include "objmgr/model/model.h"

#include <algorithm>

#include "common/commonlib.h"
#include "common/datum.h"
#include "datamgr/repository/bc_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"

COVModel::COVModel(int multiThread, int thinClient) : COVModelPhysDef(multiThread, thinClient) {}

COVModel::~COVModel() {
    DetachServices();
    DeleteBusObjs();
    EndScripting();
}

void COVModel::DeleteBusObjs() {
    // Each business object leaves the list as it goes.
    while (!m_arrBusObjs.empty()) delete m_arrBusObjs.back();
}

void COVModel::RemoveBusObj(const COVBusObj* busObj) {
    auto it = std::find(m_arrBusObjs.begin(), m_arrBusObjs.end(), busObj);
    if (it != m_arrBusObjs.end()) m_arrBusObjs.erase(it);
}

uint16_t COVModel::DisConnect() {
    DeleteBusObjs();
    m_setAccessibleViews.clear();
    m_strDbVersion.clear();
    const uint16_t status = COVModelPhysDef::DisConnect();
    // The code is set only when the physical model has not already recorded the same one, so its
    // more detailed message survives.
    if (!status) {
        ClearErrorMsg();
    } else if (GetErrorCode() != status) {
        SetErrorMsg(status);
    }
    return status;
}

uint16_t COVModel::GetBusObj(const char* name, COVBusObj*& busObj) {
    busObj = nullptr;
    COVBODef* def = nullptr;
    if (uint16_t status = GetBusObjDef(name ? name : "", def)) return status;
    busObj = new COVBusObj(def, this);
    m_arrBusObjs.push_back(busObj);
    return 0;
}

int COVModel::EnumLoadedBusObjs(int first, COVBusObj*& busObj) {
    // The position is kept in the model, so one enumeration has to end before another begins.
    if (first) m_nBusObjEnumPos = 0;
    if (m_nBusObjEnumPos < 0 || m_nBusObjEnumPos >= static_cast<int>(m_arrBusObjs.size())) {
        busObj = nullptr;
        return 0;
    }
    busObj = m_arrBusObjs[m_nBusObjEnumPos++];
    return 1;
}

void COVModel::ConstructBusComp(COVSqlBCDef* def, COVBusObj* busObj, COVBusComp*& busComp, uint16_t kind,
                                COVSqlObj* sqlObj) {
    busComp = nullptr;
    // Most classes live in this library or the program and have no class library: a failed load
    // matters only when the class is not found, and then its messages stay on the model.
    LoadClassDll(def->m_className, 0);
    const ov::RuntimeClass* cls = QRXGetRuntimeClass(def->m_className.c_str());
    // The base class check is what makes the static_cast below valid.
    if (!cls || !cls->IsDerivedFrom(OV_RUNTIME_CLASS(COVBusComp))) return;
    ClearErrorMsg();
    ov::Object* made = cls->CreateObject();
    if (!made) return;
    busComp = static_cast<COVBusComp*>(made);
    if (busComp->SqlCreate(def, busObj, kind, sqlObj) == 0) {
        busObj->ClearErrorMsg();
        return;
    }
    busObj->CopyErrorMsg(busComp);
    busComp->Release();
    busComp = nullptr;
}

uint16_t COVModel::GetFormatDatum(COVField* field, COVDatum*& datum) {
    // Fields of one data type share a single value, so a result must be used before the next call
    // for that type.
    std::unique_ptr<COVDatum>& kept = m_mapFormatDatums[field->GetDataType()];
    if (!kept) kept.reset(field->GetDatum());
    datum = field->InitDatum(kept.get());
    return datum ? 0 : OVSTAT_NOT_SUPPORTED;
}
