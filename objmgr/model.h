// COVModel, the application model of one session over the physical model: it makes the
// business objects of the session and, by the class name of their definitions, the business
// components. Load and Login are the physical model's for now.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/model_phys_def.h"

class COVBusComp;
class COVBusObj;
class COVDatum;
class COVField;
class COVModelExport;
class COVSqlBCDef;
class COVSqlObj;

class COVModel : public COVModelPhysDef {
public:
    COVModel() : COVModel(0, 0) {}
    COVModel(int multiThread, int thinClient);
    // Deletes every business object.
    ~COVModel() override;

    // A new business object of that definition on every call (count 1), kept in the model's
    // list; the definition's status.
    uint16_t GetBusObj(const char* name, COVBusObj*& busObj);
    uint16_t GetBusObj(uint16_t nameId, COVBusObj*& busObj) { return GetBusObj(GetLocalString(nameId).c_str(), busObj); }
    // In creation order; first non-zero restarts; 0 and null past the end.
    int EnumLoadedBusObjs(int first, COVBusObj*& busObj);
    // A component made by the definition's class name and completed with SqlCreate; null when
    // the class is unknown or the completion failed (its messages then on busObj).
    void ConstructBusComp(COVSqlBCDef* def, COVBusObj* busObj, COVBusComp*& busComp, uint16_t kind, COVSqlObj* sqlObj);
    // Deletes every business object, then the physical model's logoff.
    uint16_t DisConnect() override;
    // The model's value for formatting values of the field's data type, made on first use and
    // initialised for the field on every call; the model keeps it.
    uint16_t GetFormatDatum(COVField* field, COVDatum*& datum);
    // Forgets a business object that is being deleted.
    void RemoveBusObj(const COVBusObj* busObj);
    // The database schema version (the four numbers of the "Database Version" record of "System"
    // joined by points) and the dock and VOD custom versions, read once and then given from the
    // cache; without a record the given texts are cached as they are.
    uint16_t InitSchemaVersion(std::string& dbVersion, std::string& dockCustom, std::string& vodCustom);
    // What the report exports keep: the driver manager and the open export connections (model_export.cpp).
    COVModelExport& GetExportState();

private:
    void DeleteBusObjs();

    std::vector<COVBusObj*> m_arrBusObjs;
    int m_nBusObjEnumPos = 0;
    std::map<uint16_t, std::unique_ptr<COVDatum>> m_mapFormatDatums;
    std::string m_strDbVersion;
    std::string m_strDockCustomVersion;
    std::string m_strVodCustomVersion;
    std::shared_ptr<COVModelExport> m_pExportState;  // made by the first export
};
