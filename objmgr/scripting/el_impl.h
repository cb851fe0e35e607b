// The script peers of the object manager's objects: what the scripting interfaces of the
// business object and business component do, carried out by the object's own operations. Each
// peer points to its object and the object back to it; an object that a script made is owned by
// its peer (was-loaded) and released when the peer goes. Internal statuses become the external
// numbers scripts see, with the object's messages copied onto the peer.
#pragma once
#include <cstdint>
#include <string>

#include <map>

#include "common/string_utils.h"
#include "extlang/el_application.h"
#include "extlang/el_business.h"

class COVBusComp;
class COVBusObj;
class COVModel;

// The external number scripts see for an internal status.
inline uint16_t ELExternal(uint16_t status) { return static_cast<uint16_t>(GetTranslatedErrCode(status)); }
// Sets number on the peer and returns its external number.
inline uint16_t ELRefuse(COVObjectBase& peer, uint16_t number, const CStringArray& parameters = {}) {
    peer.SetErrorMsg(number, parameters);
    return ELExternal(number);
}
// A peer whose object is gone.
inline uint16_t ELGone(COVObjectBase& peer) { return ELRefuse(peer, ELMSG_OBJECT_GONE); }

inline constexpr uint16_t ELMSG_BAD_ASSOC_PLACE = 27011;   // %1 the value
inline constexpr uint16_t ELMSG_BAD_NEW_MODE = 27014;      // %1 the mode
inline constexpr uint16_t ELMSG_BAD_TRACE_KIND = 27015;    // %1 the kind
inline constexpr uint16_t ELMSG_TRACE_NOT_OPENED = 27016;  // %1 the file name
inline constexpr uint16_t ELMSG_BAD_TRACE_SELECTION = 27017;  // %1 the selection
inline constexpr uint16_t ELMSG_BAD_VIEW_MODE = 27018;     // %1 the mode
inline constexpr uint16_t ELMSG_NOT_ASSOC_LIST = 27048;    // %1 the component
inline constexpr uint16_t ELMSG_RESERVED_SEARCH = 27985;   // %1 the named search

class COVELBusObjImpl : public COVELBusObjIface {
public:
    // Registers itself with busObj when it is not null.
    explicit COVELBusObjImpl(COVBusObj* busObj);

    void ELMechChanged() override {}
    // The business object's name, empty once it is gone; always 1.
    int GetObjectName(std::string& name) override;
    int WasELCreated() override { return m_bWasLoaded; }
    int IsValid() const override { return m_pBusObj != nullptr; }
    // A component of the business object, loaded with no active field when this call made it.
    uint16_t GetBusComp(const std::string& name, COVELBusCompIface*& busComp, ELMechType mech) override;
    // The peers of every component the definition names, loaded as needed.
    uint16_t BusComps(COVELIfaceList& list) override;

    COVBusObj* GetBusObject() const { return m_pBusObj; }
    // Forgets the business object without telling it.
    void ClearBusObj() { m_pBusObj = nullptr; }
    int GetWasLoaded() const { return m_bWasLoaded; }
    // 0 hands the business object and each of its loaded components back to their owners.
    void SetWasLoaded(int wasLoaded);

protected:
    ~COVELBusObjImpl() override;

private:
    COVELBusCompIface* PeerOf(COVBusComp* busComp, int wasLoaded);

    COVBusObj* m_pBusObj;
    int m_bWasLoaded = 0;
};

class COVELBusCompImpl : public COVELBusCompIface {
public:
    // Registers itself with busComp when it is not null.
    explicit COVELBusCompImpl(COVBusComp* busComp);

    // Tells the component that every event may have a handler again.
    void ELMechChanged() override;
    // The component's name, empty once it is gone; always 1.
    int GetObjectName(std::string& name) override;
    int WasELCreated() override { return m_bWasLoaded; }
    int IsValid() const override { return m_pBusComp != nullptr; }

    uint16_t BusObject(COVELBusObjIface*& busObj) override;
    uint16_t GetFieldValue(const std::string& field, std::string& value) override;
    uint16_t SetFieldValue(const std::string& field, const std::string& value) override;
    uint16_t GetFormattedFieldValue(const std::string& field, std::string& value) override;
    uint16_t SetFormattedFieldValue(const std::string& field, const std::string& value) override;
    // 0 and 1 insert before and after the current record, 2 and 3 copy it; else 27014.
    uint16_t NewRecord(int mode) override;
    uint16_t DeleteRecord() override;
    uint16_t WriteRecord() override;
    uint16_t UndoRecord() override;
    uint16_t FirstRecord(int& found) override;
    uint16_t LastRecord(int& found) override;
    // Past the last (or before the first) record: found 0 and 0.
    uint16_t NextRecord(int& found) override;
    uint16_t PreviousRecord(int& found) override;
    uint16_t FirstSelected(int& found) override;
    uint16_t NextSelected(int& found) override;
    uint16_t DeactivateFields() override;
    uint16_t ActivateField(const std::string& field) override;
    uint16_t ClearToQuery() override;
    uint16_t RefineQuery() override;
    uint16_t GetNamedSearch(const std::string& name, std::string& spec) override;
    // A search name the system keeps for itself is refused (27019).
    uint16_t SetNamedSearch(const std::string& name, const std::string& spec) override;
    uint16_t GetSearchSpec(const std::string& field, std::string& spec) override;
    uint16_t SetSearchSpec(const std::string& field, const std::string& spec) override;
    uint16_t GetSearchExpr(std::string& expr) override;
    uint16_t SetSearchExpr(const std::string& expr) override;
    uint16_t SetSortSpec(const std::string& spec) override;
    uint16_t ExecuteQuery(int forwardOnly, int ignoreMaxCursorSize) override;
    uint16_t SuppressNotification() override;
    uint16_t AllowNotification() override;
    uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) override;
    uint16_t GetMVGBusComp(const std::string& field, COVELBusCompIface*& busComp) override;
    uint16_t GetAssocBusComp(COVELBusCompIface*& busComp) override;
    uint16_t GetPicklistBusComp(const std::string& field, COVELBusCompIface*& busComp) override;
    uint16_t ParentBusComp(COVELBusCompIface*& busComp) override;
    uint16_t GetViewMode(int& mode) override;
    // Modes 0 to 4, mode 3 (all records) only where the model grants it to the component; else
    // 27018 with the mode.
    uint16_t SetViewMode(int mode) override;
    uint16_t Pick() override;
    // 0 associates before the current row, 1 after it; else 27011; only an association list
    // (else 27048).
    uint16_t Associate(int where) override;
    uint16_t IsExecuted(int& executed) override;

    COVBusComp* GetBusComp() const { return m_pBusComp; }
    // Forgets the component without telling it.
    void ClearBusComp() { m_pBusComp = nullptr; }
    int GetWasLoaded() const { return m_bWasLoaded; }
    void SetWasLoaded(int wasLoaded) { m_bWasLoaded = wasLoaded; }
    int GetTempLoaded() const { return m_bTempLoaded; }
    void SetTempLoaded(int tempLoaded) { m_bTempLoaded = tempLoaded; }

    // The peer of busComp: its own, or a new one with was-loaded 0; null for null.
    static COVELBusCompImpl* PeerOf(COVBusComp* busComp);

protected:
    ~COVELBusCompImpl() override;

private:
    // 0 with the stack cleared when the component is there, else 27051 translated.
    uint16_t Begin();
    // The translated status, the component's messages copied when it failed.
    uint16_t Done(uint16_t status);
    uint16_t Related(uint16_t status, COVBusComp* related, COVELBusCompIface*& busComp);
    // A move's status: found 1 when it moved; atEnd (no record that way) is found 0 and 0.
    uint16_t Moved(uint16_t status, uint16_t atEnd, int& found);

    COVBusComp* m_pBusComp;
    int m_bWasLoaded = 0;
    int m_bTempLoaded = 0;
};

class COVELApplicationImpl : public COVELApplicationIface {
public:
    // Registers itself with model when it is not null.
    explicit COVELApplicationImpl(COVModel* model);

    void ELMechChanged() override {}
    // The model's name for scripts; 0 with an empty name when it has none.
    int GetObjectName(std::string& name) override;
    int IsValid() const override { return m_pModel != nullptr; }
    // An applet, business object or component by name (any case) among those scripts already
    // touched; null without touching the error stack when there is none.
    COVELIface* GetChildByName(ELIfaceType type, const std::string& name, ELMechType mech) override;

    uint16_t LoadConfig(const std::string& file) override;
    uint16_t Login(const std::string& user, const std::string& password) override;
    uint16_t ActiveApplet(COVELAppletIface*& applet) override;
    uint16_t ActiveControl(COVELControlIface*& control) override;
    uint16_t ActiveBusObject(COVELBusObjIface*& busObj) override;
    uint16_t ActiveBusComp(COVELBusCompIface*& busComp) override;
    uint16_t ActiveQuorix(COVELSScriptIface*& script) override;
    uint16_t ActiveViewName(std::string& name) override;
    uint16_t FindApplet(const std::string& name, COVELAppletIface*& applet) override;
    // A new business object for the script, owned by its new peer.
    uint16_t GetBusObject(const std::string& name, COVELBusObjIface*& busObj, ELMechType mech) override;
    uint16_t GotoView(const std::string& view, COVELBusObjIface* busObj, int flag) override;
    uint16_t GotoApplet(COVELAppletIface* applet) override;
    uint16_t MsgBox(const std::string& text, unsigned int style, const std::string& title, unsigned int& result) override;
    uint16_t InputBox(const std::string& prompt, const std::string& title, const std::string& initial, int x, int y,
                      std::string& result) override;
    uint16_t ShowStatus(const std::string& text) override;
    uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) override;
    uint16_t GetLoginId(std::string& id) override;
    uint16_t GetLoginName(std::string& name) override;
    uint16_t GetPositionId(std::string& id) override;
    uint16_t GetPositionName(std::string& name) override;
    uint16_t GetCurrencyCode(std::string& code) override;
    // Names compare with regard to case; an empty name is refused (27046).
    uint16_t GetSharedGlobal(const std::string& name, std::string& value) override;
    uint16_t SetSharedGlobal(const std::string& name, const std::string& value) override;
    uint16_t GetCTIService(COVELCTIServiceIface*& service) override;
    // kind "allocation" (selection "basic", "ole" or "all") or "sql", any case: 27015 or 27017
    // otherwise, 27016 when the trace cannot be opened.
    uint16_t TraceOn(const std::string& file, const std::string& kind, const std::string& selection) override;
    uint16_t TraceOff() override;
    uint16_t TraceComment(const std::string& text) override;

    COVModel* GetModel() const { return m_pModel; }
    // Forgets the model without telling it.
    void ClearModel() { m_pModel = nullptr; }

protected:
    ~COVELApplicationImpl() override;

private:
    // A user-interface request passed to the model: its answer as it is, the model's messages
    // copied when it failed.
    uint16_t Passed(uint16_t status);

    COVModel* m_pModel;
    std::map<std::string, std::string> m_mapGlobals;
};
