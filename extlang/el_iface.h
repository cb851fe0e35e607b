// The scriptable-object interface: what script engines see of one of the client's objects. The
// owner of the client object creates the interface (one class per kind derives from COVELIface),
// every engine that works with the object attaches its own peer (COVELMechInst), events go to all
// peers in attachment order, and the interface stays alive after its owner let it go for as long
// as a peer refuses deletion (deferred release through the thread's deletion list). Weak handles
// (COVELIfaceHandle) are cleared when the interface is destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "extlang/el_types.h"

class COVELMechInst;
class COVELMechanism;
class COVELIfaceHandle;

class COVELIface : public COVObject {
public:
    COVELIface(const COVELIface&) = delete;
    COVELIface& operator=(const COVELIface&) = delete;

    // The implementation re-reads which events have handlers.
    virtual void ELMechChanged();
    // True when the object has a name, which is stored in name.
    virtual int GetObjectName(std::string& name) = 0;
    virtual ELIfaceType GetType() = 0;
    virtual const char* GetTypeName() = 0;
    // True when the object exists only because a script asked for it.
    virtual int WasELCreated();
    // True while the interface still has its client object.
    virtual int IsValid() const;
    // The object within which this one is named, or null.
    virtual COVELIface* GetNamingParent();
    // The child of that kind and name, or null (without an error left on the object).
    virtual COVELIface* GetChildByName(ELIfaceType type, const std::string& name, ELMechType mech);
    virtual int GetChildrenList(COVELIfaceList& list);
    // Deletes the object when every peer allows it; else it waits on the thread's deletion list.
    // A second call deletes it at once.
    virtual void Release();

    // Enumeration of the peers: first non-zero restarts at the head; 0 and null at the end.
    int EnumMechInsts(int first, COVELMechInst*& inst);
    // The first peer whose engine is of kind mech, or null.
    COVELMechInst* GetMechInst(ELMechType mech);
    // Attaches inst (ignored when null or attached already).
    void AddMechInst(COVELMechInst* inst);
    // Detaches inst; the last peer leaving an invalid or script-created object releases it.
    void RemoveMechInst(COVELMechInst* inst);
    // True when every peer allows deletion.
    int CanDelete();
    // The registry's enumeration and lookup of engines.
    int EnumMechanisms(int first, COVELMechanism*& mech);
    COVELMechanism* GetMechanism(ELMechType mech);
    // Tells every peer that the client object is about to go away. A release that a leaving peer
    // causes meanwhile is left to the owner's Release, which follows.
    void AboutToRelease();
    // The type name, the name in brackets, and " in " with the naming parent's display name
    // below the application: Control [N] in Applet [A].
    void GetDisplayName(std::string& text);
    // A weak handle to this object, or null once it was released.
    std::unique_ptr<COVELIfaceHandle> MakeHandle();
    // Records the object's creation at a script's request in the script trace.
    void RecordAllocation(ELMechType mech);

    int IsLive() const { return m_bLive; }
    uint32_t GetAllocId() const { return m_nAllocId; }

protected:
    COVELIface();
    ~COVELIface() override;

    // Delivers the event to every peer and combines their results.
    ELEventState ForwardEvent(const std::string& event, CStringArray& args);
    ELEventState ForwardEvent(const std::string& event);
    // An invoke-method event: the engines get method followed by each element of args.
    ELEventState ForwardInvokeEvent(const std::string& event, const std::string& method, const CStringArray& args);
    // 0 with the error stack cleared while valid; else 27051 set and its external number returned.
    uint16_t CheckValid();

private:
    bool IsAttached(const COVELMechInst* inst) const;

    int32_t m_bLive = 1;
    std::vector<COVELMechInst*> m_mechInstList;
    size_t m_mechInstPos = 0;
    uint32_t m_nAllocId = 0;
    // Deliveries (events, AboutToRelease) in progress, and a deletion asked for during one: it
    // happens once the outermost event delivery has ended, so no delivery walks a deleted object.
    int m_nDelivering = 0;
    bool m_bDeletePending = false;
};

// A weak reference to an interface, kept in a process-wide table of buckets.
class COVELIfaceHandle : public ov::Object {
public:
    explicit COVELIfaceHandle(COVELIface* iface);
    ~COVELIfaceHandle() override;
    COVELIfaceHandle(const COVELIfaceHandle&) = delete;
    COVELIfaceHandle& operator=(const COVELIfaceHandle&) = delete;

    // The interface, or null once it was destroyed or the table was cleared.
    COVELIface* GetPointer() const { return m_pIface; }

    // Clears every handle of iface.
    static void Invalidate(COVELIface* iface);
    // Clears every handle and frees the table.
    static void InvalidateAll();
    // The number of buckets (0 before the first handle and after InvalidateAll).
    static int GetTableSize() { return m_nTableSize; }

private:
    static size_t BucketOf(const COVELIface* iface);
    static void Unlink(COVELIfaceHandle*& head, const COVELIfaceHandle* handle);

    COVELIface* m_pIface;
    COVELIfaceHandle* m_pNextInBucket = nullptr;

    static std::unique_ptr<COVELIfaceHandle*[]> m_pTable;
    static int m_nTableSize;
};
