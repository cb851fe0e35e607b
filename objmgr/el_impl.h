// The script peers of the object manager's objects: what the scripting interfaces of the
// business object and business component do, carried out by the object's own operations. Each
// peer points to its object and the object back to it; an object that a script made is owned by
// its peer (was-loaded) and released when the peer goes. Internal statuses become the external
// numbers scripts see, with the object's messages copied onto the peer.
#pragma once
#include <cstdint>
#include <string>

#include "common/string_utils.h"
#include "extlang/el_business.h"

class COVBusComp;
class COVBusObj;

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
    // Modes 0 to 4; else 27018 with the mode.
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
