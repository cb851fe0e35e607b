// An engine's peer of one scriptable object, and the typed peer bases whose operation tables an
// automation engine fills in (one entry per automation method, in this order).
#pragma once
#include <cstdint>
#include <string>

#include "datamgr/repository/ov_object.h"
#include "extlang/el_types.h"

// Pointers are all this header needs of these two classes, so their own headers are included only
// in the source file.
class COVELIface;
class COVELMechanism;

// Peer and interface point at each other without counting references, and whichever is destroyed
// first cuts the link. A destroyed peer leaves the interface's list; a destroyed interface clears
// m_pIface and calls IfaceDeleted. Since engines live in libraries of their own, adding or
// reordering virtual methods here requires rebuilding them against this header.
class COVELMechInst : public COVObject {
public:
    // Attaches the peer to iface when it is not null.
    explicit COVELMechInst(COVELIface* iface);
    // Detaches the peer from its interface.
    ~COVELMechInst() override;
    // A copy would carry the interface pointer without being in its peer list, and its destructor
    // would then ask to be removed from a list it never joined.
    COVELMechInst(const COVELMechInst&) = delete;
    COVELMechInst& operator=(const COVELMechInst&) = delete;

    // The engine the peer belongs to.
    virtual COVELMechanism* GetMechanism() = 0;
    // Runs the script's handler of event; args may be changed in place.
    virtual ELEventState CallEvent(const std::string& event, CStringArray& args);
    // Zero makes the interface's first Release wait on the deletion list. It cannot hold the
    // object for good, since a second Release deletes without asking.
    virtual int CanDelete();
    // The client object is about to go away.
    virtual void IfaceReleasing();
    // The interface is being destroyed (already detached); the base deletes the peer.
    virtual void IfaceDeleted();
    // Loads compiled script; the base refuses with 27045.
    virtual uint16_t SetCompiledData(unsigned char* data, int length);
    // The base answers 0, so a peer that does hold a script has to override this.
    virtual int HasScript() const;

    // Null for a peer created without an interface and again once the interface has been
    // destroyed, so test it before use.
    COVELIface* GetELIface() const { return m_pIface; }
    // The interface's kind (0 without interface) and type name (null without interface).
    ELIfaceType GetType() const;
    // Asked of the interface on each call, so the answer turns to null when the interface goes.
    const char* GetTypeName() const;
    // Tells the interface that what this peer handles has changed.
    void MechInstChanged();

private:
    // The interface's destructor clears m_pIface directly before it calls IfaceDeleted.
    friend class COVELIface;
    // Not owned. It is set at construction and cleared only by the interface's destructor.
    COVELIface* m_pIface;
};

// The typed peers hand each other out through their methods, so the names must be known before the
// first class that mentions them.
class COVELAppletMechInst;
class COVELBusCompMechInst;
class COVELBusObjMechInst;
class COVELControlMechInst;

// Every operation is pure, so an engine's class must define all of them, along with GetMechanism,
// before it can be created. Keep the order of the entries, since the operation table follows it.
class COVELApplicationMechInst : public COVELMechInst {
public:
    // The base constructor attaches the peer before any engine class derived from this one is
    // built. Code reached through ELMechChanged at that moment must not call the pure operations.
    explicit COVELApplicationMechInst(COVELIface* iface);
    ~COVELApplicationMechInst() override;

    // The peer comes back through the reference to the caller's pointer, which leaves the return
    // value for a status number.
    virtual uint16_t ActiveApplet(COVELAppletMechInst*& applet) = 0;
    virtual uint16_t ActiveControl(COVELControlMechInst*& control) = 0;
    virtual uint16_t ActiveBusObject(COVELBusObjMechInst*& busObj) = 0;
    virtual uint16_t ActiveBusComp(COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t ActiveViewName(std::string& name) = 0;
    virtual uint16_t FindApplet(const std::string& name, COVELAppletMechInst*& applet) = 0;
    virtual uint16_t GetBusObject(const std::string& name, COVELBusObjMechInst*& busObj) = 0;
    // Here the peer is an input passed by value, so the callee cannot replace the caller's pointer
    // as GetBusObject can.
    virtual uint16_t GotoView(const std::string& view, COVELBusObjMechInst* busObj, int flag) = 0;
    virtual uint16_t GotoApplet(COVELAppletMechInst* applet) = 0;
    virtual uint16_t ShowStatus(const std::string& text) = 0;
    // The array is not const, so the callee may alter the caller's arguments; pass a copy if the
    // originals are needed later.
    virtual uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) = 0;
    virtual uint16_t LoginId(std::string& id) = 0;
    virtual uint16_t LoginName(std::string& name) = 0;
    virtual uint16_t PositionId(std::string& id) = 0;
    virtual uint16_t PositionName(std::string& name) = 0;
    virtual uint16_t CurrencyCode(std::string& code) = 0;
    virtual uint16_t GetSharedGlobal(const std::string& name, std::string& value) = 0;
    virtual uint16_t SetSharedGlobal(const std::string& name, const std::string& value) = 0;
    virtual uint16_t GetLastErrText(std::string& text) = 0;
    virtual uint16_t TraceOn(const std::string& file, const std::string& type, const std::string& selection) = 0;
    virtual uint16_t TraceOff() = 0;
    virtual uint16_t Trace(const std::string& text) = 0;
};

// Attaches and detaches through the base class like the other typed peers, and leaves its
// operations to the engine.
class COVELBusObjMechInst : public COVELMechInst {
public:
    explicit COVELBusObjMechInst(COVELIface* iface);
    ~COVELBusObjMechInst() override;

    virtual uint16_t GetBusComp(const std::string& name, COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t Name(std::string& name) = 0;
};

// Has the longest operation table of the typed peers. A new operation inserted in the middle
// shifts all those after it, so engines built against the old order would call the wrong entry.
class COVELBusCompMechInst : public COVELMechInst {
public:
    explicit COVELBusCompMechInst(COVELIface* iface);
    ~COVELBusCompMechInst() override;

    virtual uint16_t GetFieldValue(const std::string& field, std::string& value) = 0;
    virtual uint16_t SetFieldValue(const std::string& field, const std::string& value) = 0;
    virtual uint16_t GetFormattedFieldValue(const std::string& field, std::string& value) = 0;
    virtual uint16_t SetFormattedFieldValue(const std::string& field, const std::string& value) = 0;
    virtual uint16_t NewRecord(int mode) = 0;
    virtual uint16_t DeleteRecord() = 0;
    virtual uint16_t WriteRecord() = 0;
    virtual uint16_t UndoRecord() = 0;
    // The found flag is separate from the return value, so the absence of a record need not be
    // reported as an error number. The other stepping operations follow the same pattern.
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
    // Both parameters are plain ints, so the compiler does not notice swapped arguments.
    virtual uint16_t ExecuteQuery(int first, int second) = 0;
    virtual uint16_t SuppressNotification() = 0;
    virtual uint16_t AllowNotification() = 0;
    virtual uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) = 0;
    // Yields a peer of this same class, so a caller can go on working with it through the same
    // operations.
    virtual uint16_t GetMVGBusComp(const std::string& field, COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t GetPicklistBusComp(const std::string& field, COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t GetAssocBusComp(COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t ParentBusComp(COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t GetViewMode(int& mode) = 0;
    virtual uint16_t SetViewMode(int mode) = 0;
    virtual uint16_t Name(std::string& name) = 0;
    virtual uint16_t Pick() = 0;
    virtual uint16_t Associate(int where) = 0;
    virtual uint16_t SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual uint16_t GetUserProperty(const std::string& name, std::string& value) = 0;
    virtual uint16_t BusObject(COVELBusObjMechInst*& busObj) = 0;
    virtual uint16_t IsExecuted(int& executed) = 0;
};

// Leads to control, business object and business component peers through out parameters, so
// callers work with typed peers and need no casts.
class COVELAppletMechInst : public COVELMechInst {
public:
    explicit COVELAppletMechInst(COVELIface* iface);
    ~COVELAppletMechInst() override;

    virtual uint16_t ActiveControl(COVELControlMechInst*& control) = 0;
    virtual uint16_t FindControl(const std::string& name, COVELControlMechInst*& control) = 0;
    // The pointer is untyped, so caller and engine must agree on what it refers to; the compiler
    // cannot check the cast.
    virtual uint16_t FindActiveXControl(const std::string& name, void*& dispatch) = 0;
    virtual uint16_t BusObject(COVELBusObjMechInst*& busObj) = 0;
    virtual uint16_t BusComp(COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t Drilldown(const std::string& name, int mode) = 0;
    virtual uint16_t GotoControl(COVELControlMechInst* control) = 0;
    virtual uint16_t PostChanges(int& result) = 0;
    virtual uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) = 0;
    virtual uint16_t Name(std::string& name) = 0;
};

// The value travels as text in both directions, so any conversion to another type is left to the
// two sides.
class COVELControlMechInst : public COVELMechInst {
public:
    explicit COVELControlMechInst(COVELIface* iface);
    ~COVELControlMechInst() override;

    virtual uint16_t Applet(COVELAppletMechInst*& applet) = 0;
    virtual uint16_t BusObject(COVELBusObjMechInst*& busObj) = 0;
    virtual uint16_t BusComp(COVELBusCompMechInst*& busComp) = 0;
    virtual uint16_t GetValue(std::string& value) = 0;
    virtual uint16_t SetValue(const std::string& value) = 0;
    virtual uint16_t Name(std::string& name) = 0;
};
