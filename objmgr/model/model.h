// COVModel, the application model of one session over the physical model: its start-up (client
// folders, repository, preference defaults), the login with the start-up version check, the
// business objects of the session and, by the class name of their definitions, the business
// components, the views the user may open and the preference and session files.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "datamgr/model/model_phys_def.h"
#include "objmgr/model/dir_mgr.h"

class COVBCBookmark;
class COVBitmapDef;
class COVBOBookmark;
class COVELAppletIface;
class COVELBusCompIface;
class COVELBusObjIface;
class COVELCTIServiceIface;
class COVELControlIface;
class COVPageTabDef;
class COVBusComp;
class COVBusObj;
class COVAppRunLoopExtBase;
class COVELAppletIface;
class COVELApplicationImpl;
class COVELIface;
class COVELBusCompIface;
class COVELBusObjIface;
class COVELControlIface;
class COVELCTIServiceIface;
class COVELSScriptIface;
class COVDatum;
class COVField;
class COVModelExport;
class COVService;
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
    // Deletes every business object, forgets the accessible views and the schema versions, then
    // the physical model's logoff; its status is the model's error.
    uint16_t DisConnect() override;

    // --- Start-up and login (model_load.cpp) ----------------------------------------------------
    // In order, stopping at the first failure (set as the model's error): the client folders,
    // the repository file qualified in OBJECTS and read, the script engines and the application
    // script, the export setting, the preference defaults.
    uint16_t Load(COVProductConfig* config) override;
    // The directory manager set up from the configuration: an empty or relative client root, temporary,
    // reports or users folder is taken from the configuration file's folder. 27058 from the
    // directory manager, whose messages are copied.
    uint16_t InitDirMgr(COVProductConfig* config);
    // The physical login, then the start-up version check unless "ComponentName" is none (any
    // case); the check's status is the login's. Virtual, so that the client's tests can give the
    // answers of an installation the sample is not.
    virtual uint16_t Login(LogonCallback logonCallback, OVSqlTextCallback sqlTextCallback);
    // Set when the user chose to work on without the upgrade the login reported.
    int IsUpgradeDeferred() const { return m_bUpgradeDeferred; }
    void SetUpgradeDeferred(int deferred) { m_bUpgradeDeferred = deferred ? 1 : 0; }
    COVDirectoryMgr& GetDirMgr() { return m_dirMgr; }
    int GetHoldExportConnection() const { return m_bHoldExportConnection; }
    // The model's value for formatting values of the field's data type, made on first use and
    // initialised for the field on every call; the model keeps it.
    uint16_t GetFormatDatum(COVField* field, COVDatum*& datum);
    // Forgets a business object that is being deleted.
    void RemoveBusObj(const COVBusObj* busObj);
    // The database schema version (the four numbers of the "Database Version" record of "System"
    // joined by points) and the dock and VOD custom versions, read once and then given from the
    // cache; without a record the given texts are cached as they are.
    uint16_t InitSchemaVersion(std::string& dbVersion, std::string& dockCustom, std::string& vodCustom);
    // Puts the database schema version into the cache, so that it is not read from the database
    // (a local database that does not exist yet); an empty text makes the next reading query again.
    void SetCachedSchemaVersion(const std::string& dbVersion) { m_strDbVersion = dbVersion; }
    // What the report exports keep: the driver manager and the open export connections (model_export.cpp).
    COVModelExport& GetExportState();

    // --- Views (model_views.cpp) ----------------------------------------------------------------
    // The views the user may open: those of the "View Access For User" rows ("Local Access" N
    // rows only when docked) that are on a screen of the screen menu, with each row's call
    // script. Neither list is emptied first.
    uint16_t RestrictViews();
    int IsViewAccessible(const std::string& view) const;
    // In name order; 0 and an empty name past the end.
    int EnumAccessibleViews(int first, std::string& view, size_t& position) const;
    // The screen's accessible views in screen order; whether there are any.
    int GetAccessibleViews(const std::string& screen, CStringArray& views);
    // Whether an accessible view of the screen shows all records through a visibility applet on
    // the component.
    int HasAllViewAccessible(const std::string& screen, const std::string& busCompName);
    // Whether the component may show all records: HasAllViewAccessible on the screen of the view
    // (an empty view: on any screen of the screen menu). The component form asks about the view
    // being opened, if any. A bookmark's all-records mode and a script's need this.
    int CanUseAllRecords(const std::string& view, const std::string& busCompName);
    int CanUseAllRecords(const COVBusComp* busComp);
    int GetViewQuorix(const std::string& view, std::string& scriptId) const;
    int EnumViewQuorixs(int first, std::string& view, std::string& scriptId, size_t& position) const;
    // Opening a view, first half: the view's business object (made when createBO is set, else
    // bo), admin mode, then per applet its component with the applet's fields activated inside
    // an activation block; bcNames gets each component once. Each applet's component keeps the
    // reference GetBusComp gave it.
    uint16_t BeginSetupView(const std::string& view, COVBusObj*& bo, CStringArray& bcNames, int createBO,
                            int adminMode);
    uint16_t BeginSetupView(const std::string& view, COVBusObj*& bo, int createBO, int adminMode);
    // Second half: the activation block ended, then the object's bookmark, its saved queries,
    // the component's bookmark and the drill-down, stopping at the first failure.
    uint16_t EndSetupView(COVBusObj* bo, const std::string& view, COVBOBookmark* boBookmark, COVBCBookmark* bcBookmark,
                          const std::string& bcName, const std::string& drillField, const std::string& drillValue,
                          uint16_t viewMode, int applyDefaultQuery, const char* preferredQuery,
                          CStringArray& queryNames, std::string& currentQuery, int& hasQueryList);
    uint16_t EndSetupView(COVBusObj* bo, const std::string& view, COVPropertySet* boBookmark,
                          COVPropertySet* bcBookmark, const std::string& bcName, const std::string& drillField,
                          const std::string& drillValue, uint16_t viewMode, int applyDefaultQuery,
                          const char* preferredQuery, CStringArray& queryNames, std::string& currentQuery,
                          int& hasQueryList);

    // --- Repository ids, currency and the rest (model_methods.cpp) ---------------------------
    // The row id of the repository object (of the project's object) of that name, looked up
    // once with the names as field values; the lookup's failure with its messages.
    uint16_t GetRepositoryId(const std::string& name, std::string& id);
    uint16_t GetReposProjId(const std::string& project, const std::string& name, std::string& id);
    void ClearRepositoryIds();
    // Empties the project ids when a repository id is kept under the project's name.
    void ClearReposProjIds(const std::string& project);

    // 0 for exactly expected arguments, else 27168 (method, given, expected).
    uint16_t CheckNumMethodParms(const char* method, const CStringArray& args, int expected);
    // The amount formatted in the session's currency, else the functional currency.
    uint16_t FormatCurrency(std::string& out, const char* amount, const char* code);

    // The bitmap's image, loaded from its binary object on first use: 1, or 0 and null.
    int GetBitmapData(COVBitmapDef* def, void*& data, int& size);
    uint16_t GetPageTabDropView(COVPageTabDef* tab, const char* text, std::string& view, std::string& busObj);

    // --- Preference and session files (prefs.cpp) -------------------------------------------
    // 1 for success, 0 for failure. The file name goes into path; a missing file keeps the
    // defaults (1); a refused or unreadable file gives 0. The dirty flag ends clear.
    int LoadPreferences(std::string* path);
    // Writes the whole set when it is dirty, through a new file renamed over the old one.
    int SavePreferences();
    int GetSession(COVPropertySet* set);
    int PutSession(COVPropertySet* set);
    // The built-in defaults, then the dirty flag cleared; 0.
    uint16_t InitPreferences();
    // The preference and session files of every model of the process.
    static std::recursive_mutex m_syncPrefFile;
    static std::recursive_mutex m_syncSessFile;

    // --- Services (model_services.cpp) ---------------------------------------------------------
    // The first registered service of that name (no reference added), else a new one of the
    // class of that name, named and registered with its construction reference; 0xFFFF and
    // null when there is no such class.
    virtual uint16_t GetService(const char* name, COVService*& service);
    void RegisterService(COVService* service);
    // Forgets the first registration of service; nothing when it is not registered.
    void UnRegisterService(COVService* service);

    // --- Pause key --------------------------------------------------------------------------------
    // A long operation asks whether the user pressed the pause key since the last ask. The user
    // interface installs the probe; without one the key is never pressed.
    void SetPauseCheck(std::function<bool()> probe) { m_pauseCheck = std::move(probe); }
    bool PausePressed() const { return m_pauseCheck && m_pauseCheck(); }

private:
    void DeleteBusObjs();
    // The preference ("pre") or session ("osf") file of the user; false with the directory
    // manager's messages copied to the model.
    bool FormUserFile(const char* extension, std::string& file);
    uint16_t LookupReposId(uint16_t busCompText, const std::string* project, const std::string& name,
                           std::string& id);

    int m_bHoldExportConnection = 0;
    int m_bUpgradeDeferred = 0;
    COVDirectoryMgr m_dirMgr;
    // Filled by RestrictViews; the accessible views are forgotten by DisConnect.
    std::set<std::string> m_setAccessibleViews;
    std::map<std::string, std::string> m_mapViewQuorixs;
    std::string m_strSetupView;
    std::map<std::string, std::string> m_mapRepositoryIds;
    std::map<std::string, std::string> m_mapReposProjIds;
    // Each registered service is detached (so that its release leaves no registration) and
    // released once.
    void DetachServices();
    std::vector<COVService*> m_arrServices;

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
    // The run-loop hook an outside engine may give; not owned, nothing here calls it.
    COVAppRunLoopExtBase* GetRunLoopExt() const { return m_pRunLoopExt; }
    void SetRunLoopExt(COVAppRunLoopExtBase* ext) { m_pRunLoopExt = ext; }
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
    // Shows a script object's errors where the model has a user interface; nothing here.
    virtual void ProcessError(COVELIface* iface);

private:
    // At the model's end: the scripting's final clean-up, the application object released.
    void EndScripting();
    // One engine by the shared steps; loaded is its flag.
    uint16_t InitEngine(int enabled, const std::string& library, int family, int& loaded);
    uint16_t NoUserInterface();

    COVELApplicationImpl* m_pELImpl = nullptr;
    COVELSScriptIface* m_pActiveQuorix = nullptr;
    COVAppRunLoopExtBase* m_pRunLoopExt = nullptr;
    int m_bBasicLoaded = 0;
    int m_bOleLoaded = 0;
    int m_bCorbaLoaded = 0;
    std::shared_ptr<COVModelExport> m_pExportState;  // made by the first export

    std::function<bool()> m_pauseCheck;
};
