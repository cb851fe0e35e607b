// The business-object and business-component interfaces: what scripts call on the object
// manager's business objects and components (which implement these), the business component's
// events, and its user properties (kept in memory for the life of the interface).
#pragma once
#include <map>
#include <string>

#include "extlang/el_iface.h"

class COVELBusCompIface;

class COVELBusObjIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceBusObject; }
    const char* GetTypeName() override { return "BusObject"; }

    // A business component of this business object by name, loaded for the script when needed
    // (its creation recorded in the script trace under mech).
    virtual uint16_t GetBusComp(const std::string& name, COVELBusCompIface*& busComp, ELMechType mech) = 0;
    // The interfaces of the loaded business components.
    virtual uint16_t BusComps(COVELIfaceList& list) = 0;

protected:
    COVELBusObjIface() = default;
};

// Every scripted operation returns an external error number (0 success) with the detail on the
// error stack; an interface whose component is gone answers 27051 (external 4110).
class COVELBusCompIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceBusComp; }
    const char* GetTypeName() override { return "BusComp"; }

    virtual uint16_t BusObject(COVELBusObjIface*& busObj) = 0;
    virtual uint16_t GetFieldValue(const std::string& field, std::string& value) = 0;
    virtual uint16_t SetFieldValue(const std::string& field, const std::string& value) = 0;
    virtual uint16_t GetFormattedFieldValue(const std::string& field, std::string& value) = 0;
    virtual uint16_t SetFormattedFieldValue(const std::string& field, const std::string& value) = 0;
    virtual uint16_t NewRecord(int mode) = 0;
    virtual uint16_t DeleteRecord() = 0;
    virtual uint16_t WriteRecord() = 0;
    virtual uint16_t UndoRecord() = 0;
    virtual uint16_t FirstRecord(int& found) = 0;
    virtual uint16_t LastRecord(int& found) = 0;
    virtual uint16_t NextRecord(int& found) = 0;
    virtual uint16_t PreviousRecord(int& found) = 0;
    virtual uint16_t FirstSelected(int& found) = 0;
    virtual uint16_t NextSelected(int& found) = 0;
    virtual uint16_t DeactivateFields() = 0;
    virtual uint16_t ActivateField(const std::string& field) = 0;
    virtual uint16_t ClearToQuery() = 0;
    virtual uint16_t RefineQuery() = 0;
    virtual uint16_t GetNamedSearch(const std::string& name, std::string& spec) = 0;
    virtual uint16_t SetNamedSearch(const std::string& name, const std::string& spec) = 0;
    virtual uint16_t GetSearchSpec(const std::string& field, std::string& spec) = 0;
    virtual uint16_t SetSearchSpec(const std::string& field, const std::string& spec) = 0;
    virtual uint16_t GetSearchExpr(std::string& expr) = 0;
    virtual uint16_t SetSearchExpr(const std::string& expr) = 0;
    virtual uint16_t SetSortSpec(const std::string& spec) = 0;
    virtual uint16_t ExecuteQuery(int first, int second) = 0;
    virtual uint16_t SuppressNotification() = 0;
    virtual uint16_t AllowNotification() = 0;
    virtual uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) = 0;
    virtual uint16_t GetMVGBusComp(const std::string& field, COVELBusCompIface*& busComp) = 0;
    virtual uint16_t GetAssocBusComp(COVELBusCompIface*& busComp) = 0;
    virtual uint16_t GetPicklistBusComp(const std::string& field, COVELBusCompIface*& busComp) = 0;
    virtual uint16_t ParentBusComp(COVELBusCompIface*& busComp) = 0;
    virtual uint16_t GetViewMode(int& mode) = 0;
    virtual uint16_t SetViewMode(int mode) = 0;
    virtual uint16_t Pick() = 0;
    virtual uint16_t Associate(int where) = 0;
    virtual uint16_t IsExecuted(int& executed) = 0;

    // A non-empty value is stored under name (case matters), an empty one removes it; an empty
    // name is refused with 27046.
    uint16_t SetUserProperty(const std::string& name, const std::string& value);
    // The stored value, or empty.
    uint16_t GetUserProperty(const std::string& name, std::string& value);

    // Events around the component's operations of the same names.
    ELEventState OnPreSetFieldValue(const std::string& field, const std::string& value);
    ELEventState OnSetFieldValue(const std::string& field);
    // The engines may change the value read; it comes back in value.
    ELEventState OnPreGetFieldValue(const std::string& field, std::string& value);
    ELEventState OnPreCopyRecord();
    ELEventState OnCopyRecord();
    ELEventState OnPreNewRecord();
    ELEventState OnNewRecord();
    ELEventState OnPreAssociate();
    ELEventState OnAssociate();
    ELEventState OnPreDeleteRecord();
    ELEventState OnDeleteRecord();
    ELEventState OnPreWriteRecord();
    ELEventState OnWriteRecord();
    ELEventState OnChangeRecord();
    ELEventState OnPreQuery();
    ELEventState OnQuery();
    ELEventState OnPreInvoke(const std::string& method, CStringArray& args);
    ELEventState OnInvoke(const std::string& method, CStringArray& args);

protected:
    COVELBusCompIface() = default;

private:
    std::map<std::string, std::string> m_userProps;
};
