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
class COVELAppletIface;
class COVELApplicationImpl;
class COVELBusCompIface;
class COVELBusObjIface;
class COVELControlIface;
class COVELCTIServiceIface;
class COVELSScriptIface;
class COVDatum;
class COVField;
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

private:
    void DeleteBusObjs();

    std::vector<COVBusObj*> m_arrBusObjs;
    int m_nBusObjEnumPos = 0;
    std::map<uint16_t, std::unique_ptr<COVDatum>> m_mapFormatDatums;
    std::string m_strDbVersion;
    std::string m_strDockCustomVersion;
    std::string m_strVodCustomVersion;

    // --- Scripting (model_scripting.cpp) -------------------------------------------------------
public:
    // Load's script steps: the automation engine, the CORBA engine, then the application script
    // with the Basic engine; the first failure is the model's error.
    uint16_t InitScripting();
    // Each loads its engine once while its switch is on: 27178, 27177, 27176 without a library
    // name; 27137, 27136, 27135 when the library cannot be loaded; the engine's own failure. The
    // Basic engine also needs a peer of the configured kind for the application (else 0xFFFF).
    uint16_t InitELOLE();
    uint16_t InitELCORBA();
    uint16_t InitELBasic();
    // The kind of the configured Basic engine: 3 for "vbamech.dll", 1 for "basicmech.dll", else 0.
    int GetScriptMechtype() const;
    // The debugger and editor services and the language of that kind; whether there is one.
    int GetScriptDebugService(std::string& name) const;
    int GetScriptEditorService(std::string& name) const;
    int GetScriptProgrammingLang(std::string& name) const;
    COVELApplicationImpl* GetELImpl() const { return m_pELImpl; }
    void SetELImpl(COVELApplicationImpl* impl) { m_pELImpl = impl; }
    COVELSScriptIface* GetActiveQuorix() const { return m_pActiveQuorix; }
    void SetActiveQuorix(COVELSScriptIface* script) { m_pActiveQuorix = script; }
    // Application events through the script application object; without one, nothing happens
    // and may-close and proceed are 1.
    uint16_t EventStart(const std::string& text);
    uint16_t EventClose();
    uint16_t EventPreClose(int& mayClose);
    uint16_t EventPreInvoke(const std::string& method, CStringArray& args, int& proceed);
    uint16_t EventInvoke(const std::string& method, CStringArray& args);
    // An application method by name with its script events; one a script cancels is not run (0).
    uint16_t InvokeMethod(const char* name, CStringArray& args, std::string& result);
    uint16_t InvokeMethod(const char* name);
    virtual uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result);
    // What scripts ask that needs the user interface: the client's model answers; this one has
    // none and answers 27029 (external).
    virtual uint16_t ELActiveApplet(COVELAppletIface*& applet);
    virtual uint16_t ELActiveControl(COVELControlIface*& control);
    virtual uint16_t ELActiveBusObject(COVELBusObjIface*& busObj);
    virtual uint16_t ELActiveBusComp(COVELBusCompIface*& busComp);
    virtual uint16_t ELActiveViewName(std::string& name);
    virtual uint16_t ELFindApplet(const std::string& name, COVELAppletIface*& applet);
    virtual uint16_t ELGetCTIService(COVELCTIServiceIface*& service);
    virtual uint16_t ELGetName(std::string& name);
    virtual uint16_t ELGotoView(const std::string& view, COVELBusObjIface* busObj, int flag);
    virtual uint16_t ELGotoApplet(COVELAppletIface* applet);
    virtual uint16_t ELInputBox(const std::string& prompt, const std::string& title, const std::string& initial, int x,
                                int y, std::string& result);
    virtual uint16_t ELMsgBox(const std::string& text, unsigned int style, const std::string& title,
                              unsigned int& result);
    virtual uint16_t ELShowStatus(const std::string& text);

private:
    // At the model's end: the scripting's final clean-up, the application object released.
    void EndScripting();
    // One engine by the shared steps; loaded is its flag.
    uint16_t InitEngine(int enabled, const std::string& library, int family, int& loaded);
    uint16_t NoUserInterface();

    COVELApplicationImpl* m_pELImpl = nullptr;
    COVELSScriptIface* m_pActiveQuorix = nullptr;
    int m_bBasicLoaded = 0;
    int m_bOleLoaded = 0;
    int m_bCorbaLoaded = 0;
};
