// The automation engine ("Ole2"): it runs no scripts. It gives the client program's automation
// objects one flat table of entries per kind of scriptable object; each entry calls the
// interface operation of its name, wraps every interface it returns in a new peer of this engine,
// and keeps the text of the last failure for GetLastErrText. A peer belongs to whoever received
// it; its interface is not deleted while any automation peer of it exists.
#pragma once
#include <string>

#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"

// Hands the client's objects out to automation callers, through one peer class for each of five
// kinds of object. A caller starts with CreateMechInst and the application interface; from that
// application peer it reaches business objects, components, applets and controls, whose peers come
// back through reference parameters. The peers share a small template base that ties them to the
// engine. Entries report a uint16_t status, 0 for success, and the text of a failure is read
// afterwards from the application peer, whichever peer failed.
class COVELOleMechanism : public COVELMechanism {
public:
    COVELOleMechanism() = default;
    ~COVELOleMechanism() override;

    // Loading the library registers the engine under this kind, and
    // COVELMechanism::GetMechanism(ELMechOle) then finds it.
    ELMechType GetType() const override { return ELMechOle; }
    const char* GetTypeName() const override { return "Ole2"; }
    // The application peer for the application interface; null for every other object.
    COVELMechInst* CreateMechInst(COVELIface* iface) override;

    // The library's one engine, or null.
    static COVELOleMechanism* Instance();
};

// What every automation peer shares: its engine, and a refusal of deletion.
template <class Base>
class COVELOlePeer : public Base {
public:
    using Base::Base;
    // The engine is looked up at each call and not stored in the peer, so the answer is null when
    // there is no engine.
    COVELMechanism* GetMechanism() override { return COVELOleMechanism::Instance(); }
    // Overridden here once for all five kinds; a new peer class has to derive from this template
    // to give the same answer.
    int CanDelete() override { return 0; }
};

// The only peer CreateMechInst makes. The other kinds are reached through its entries, or through
// entries of the peers those return.
class COVELOleApplicationInst : public COVELOlePeer<COVELApplicationMechInst> {
public:
    using COVELOlePeer::COVELOlePeer;
    uint16_t ActiveApplet(COVELAppletMechInst*& applet) override;
    uint16_t ActiveControl(COVELControlMechInst*& control) override;
    uint16_t ActiveBusObject(COVELBusObjMechInst*& busObj) override;
    // With no active component the entry succeeds and sets busComp to null, so a caller has to
    // test the pointer as well as the status. With the application gone it answers 4110, also with
    // null. Two calls for one component give two different peers, and each has to be deleted.
    uint16_t ActiveBusComp(COVELBusCompMechInst*& busComp) override;
    uint16_t ActiveViewName(std::string& name) override;
    uint16_t FindApplet(const std::string& name, COVELAppletMechInst*& applet) override;
    uint16_t GetBusObject(const std::string& name, COVELBusObjMechInst*& busObj) override;
    uint16_t GotoView(const std::string& view, COVELBusObjMechInst* busObj, int flag) override;
    uint16_t GotoApplet(COVELAppletMechInst* applet) override;
    uint16_t ShowStatus(const std::string& text) override;
    uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) override;
    uint16_t LoginId(std::string& id) override;
    uint16_t LoginName(std::string& name) override;
    uint16_t PositionId(std::string& id) override;
    uint16_t PositionName(std::string& name) override;
    uint16_t CurrencyCode(std::string& code) override;
    // An empty name is answered with 4119 and the application is not called.
    uint16_t GetSharedGlobal(const std::string& name, std::string& value) override;
    uint16_t SetSharedGlobal(const std::string& name, const std::string& value) override;
    // Copies the text out and leaves it in place, so a second read gives the same. The next entry
    // that succeeds empties it, so read it straight after the failing call.
    uint16_t GetLastErrText(std::string& text) override;
    // An empty type or selection is refused with 4119 before the application is called, but an
    // empty file name is passed on: ("", "sql", "all") reaches the application, ("t.txt", "",
    // "all") does not.
    uint16_t TraceOn(const std::string& file, const std::string& type, const std::string& selection) override;
    uint16_t TraceOff() override;
    uint16_t Trace(const std::string& text) override;
};

class COVELOleBusObjInst : public COVELOlePeer<COVELBusObjMechInst> {
public:
    using COVELOlePeer::COVELOlePeer;
    // Tells the interface that the request comes from ELMechOle. When the interface answers the
    // same component twice, the caller still gets two peers.
    uint16_t GetBusComp(const std::string& name, COVELBusCompMechInst*& busComp) override;
    uint16_t Name(std::string& name) override;
};

class COVELOleBusCompInst : public COVELOlePeer<COVELBusCompMechInst> {
public:
    using COVELOlePeer::COVELOlePeer;
    // A failure leaves value empty and not at its earlier content: "old" becomes "" when the
    // component is gone.
    uint16_t GetFieldValue(const std::string& field, std::string& value) override;
    uint16_t SetFieldValue(const std::string& field, const std::string& value) override;
    uint16_t GetFormattedFieldValue(const std::string& field, std::string& value) override;
    uint16_t SetFormattedFieldValue(const std::string& field, const std::string& value) override;
    uint16_t NewRecord(int mode) override;
    uint16_t DeleteRecord() override;
    uint16_t WriteRecord() override;
    uint16_t UndoRecord() override;
    uint16_t FirstRecord(int& found) override;
    uint16_t LastRecord(int& found) override;
    uint16_t NextRecord(int& found) override;
    uint16_t PreviousRecord(int& found) override;
    uint16_t FirstSelected(int& found) override;
    uint16_t NextSelected(int& found) override;
    uint16_t DeactivateFields() override;
    uint16_t ActivateField(const std::string& field) override;
    uint16_t ClearToQuery() override;
    uint16_t RefineQuery() override;
    uint16_t GetNamedSearch(const std::string& name, std::string& spec) override;
    uint16_t SetNamedSearch(const std::string& name, const std::string& spec) override;
    uint16_t GetSearchSpec(const std::string& field, std::string& spec) override;
    uint16_t SetSearchSpec(const std::string& field, const std::string& spec) override;
    uint16_t GetSearchExpr(std::string& expr) override;
    uint16_t SetSearchExpr(const std::string& expr) override;
    uint16_t SetSortSpec(const std::string& spec) override;
    uint16_t ExecuteQuery(int first, int second) override;
    uint16_t SuppressNotification() override;
    uint16_t AllowNotification() override;
    uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) override;
    uint16_t GetMVGBusComp(const std::string& field, COVELBusCompMechInst*& busComp) override;
    uint16_t GetPicklistBusComp(const std::string& field, COVELBusCompMechInst*& busComp) override;
    uint16_t GetAssocBusComp(COVELBusCompMechInst*& busComp) override;
    uint16_t ParentBusComp(COVELBusCompMechInst*& busComp) override;
    uint16_t GetViewMode(int& mode) override;
    uint16_t SetViewMode(int mode) override;
    // Needs no live component: once it is gone, GetFieldValue answers 4110 while this still
    // answers 0 and the name.
    uint16_t Name(std::string& name) override;
    uint16_t Pick() override;
    uint16_t Associate(int where) override;
    // An empty property name is refused with 4119, here and in GetUserProperty.
    uint16_t SetUserProperty(const std::string& name, const std::string& value) override;
    uint16_t GetUserProperty(const std::string& name, std::string& value) override;
    uint16_t BusObject(COVELBusObjMechInst*& busObj) override;
    uint16_t IsExecuted(int& executed) override;
};

class COVELOleAppletInst : public COVELOlePeer<COVELAppletMechInst> {
public:
    using COVELOlePeer::COVELOlePeer;
    uint16_t ActiveControl(COVELControlMechInst*& control) override;
    uint16_t FindControl(const std::string& name, COVELControlMechInst*& control) override;
    // The result is an untyped pointer and no peer, so the rule that a peer keeps its interface
    // from being deleted does not cover it.
    uint16_t FindActiveXControl(const std::string& name, void*& dispatch) override;
    uint16_t BusObject(COVELBusObjMechInst*& busObj) override;
    uint16_t BusComp(COVELBusCompMechInst*& busComp) override;
    uint16_t Drilldown(const std::string& name, int mode) override;
    uint16_t GotoControl(COVELControlMechInst* control) override;
    uint16_t PostChanges(int& result) override;
    uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) override;
    uint16_t Name(std::string& name) override;
};

class COVELOleControlInst : public COVELOlePeer<COVELControlMechInst> {
public:
    using COVELOlePeer::COVELOlePeer;
    uint16_t Applet(COVELAppletMechInst*& applet) override;
    uint16_t BusObject(COVELBusObjMechInst*& busObj) override;
    uint16_t BusComp(COVELBusCompMechInst*& busComp) override;
    uint16_t GetValue(std::string& value) override;
    uint16_t SetValue(const std::string& value) override;
    uint16_t Name(std::string& name) override;
};
