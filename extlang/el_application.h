// The application interface: the root scriptable object, one per thread. It keeps the thread's
// registration and the deletion list of interfaces whose release was deferred because a peer
// refused, with the idle and final clean-up; it raises the application events, resolves naming
// specs (Control [Last Name] in Applet [Contact List]) into interfaces, and declares what scripts
// ask of the running client, which the object manager implements.
#pragma once
#include <string>
#include <vector>

#include "extlang/el_iface.h"

class COVELAppletIface;
class COVELBusCompIface;
class COVELBusObjIface;
class COVELControlIface;
class COVELCTIServiceIface;
class COVELSScriptIface;

// One segment of a parsed naming spec.
class COVELObjectSpec {
public:
    ELIfaceType m_type = static_cast<ELIfaceType>(0);  // 0 when unset
    int32_t m_bByName = 0;                              // 1: m_name is a name; 0: an id
    std::string m_name;
    COVELIface* m_pIface = nullptr;                     // what the segment resolved to
};

// The run-loop extension an outside engine may give the model; the client calls it.
class COVAppRunLoopExtBase {
public:
    COVAppRunLoopExtBase() = default;
    COVAppRunLoopExtBase(const COVAppRunLoopExtBase&) = default;
    COVAppRunLoopExtBase& operator=(const COVAppRunLoopExtBase&) = default;
    virtual ~COVAppRunLoopExtBase() = default;

    virtual void RunLoopEnter() = 0;
    virtual void RunLoopLeave() = 0;
    virtual int RunLoopIdle(int count) = 0;
    virtual int RunLoopPreTranslate(void* message) = 0;
    virtual void RunLoopTerminate() = 0;
    // The main window became active (1) or not (0).
    virtual void RunLoopActivate(int /*active*/) {}
};

class COVELApplicationIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceApplication; }
    const char* GetTypeName() override { return "Application"; }
    COVELIface* GetNamingParent() override { return nullptr; }
    // Every implementation finds its applets, business objects and components by name.
    COVELIface* GetChildByName(ELIfaceType type, const std::string& name, ELMechType mech) override = 0;

    // What scripts ask of the client. Each answers an external error number (0 success) with the
    // detail on the error stack; interfaces returned are null on failure.
    virtual uint16_t LoadConfig(const std::string& file) = 0;
    virtual uint16_t Login(const std::string& user, const std::string& password) = 0;
    virtual uint16_t ActiveApplet(COVELAppletIface*& applet) = 0;
    virtual uint16_t ActiveControl(COVELControlIface*& control) = 0;
    virtual uint16_t ActiveBusObject(COVELBusObjIface*& busObj) = 0;
    virtual uint16_t ActiveBusComp(COVELBusCompIface*& busComp) = 0;
    virtual uint16_t ActiveQuorix(COVELSScriptIface*& script) = 0;
    virtual uint16_t ActiveViewName(std::string& name) = 0;
    virtual uint16_t FindApplet(const std::string& name, COVELAppletIface*& applet) = 0;
    // A business object by name, made for the script when needed (traced under mech).
    virtual uint16_t GetBusObject(const std::string& name, COVELBusObjIface*& busObj, ELMechType mech) = 0;
    virtual uint16_t GotoView(const std::string& view, COVELBusObjIface* busObj, int flag) = 0;
    virtual uint16_t GotoApplet(COVELAppletIface* applet) = 0;
    // Empty title: the application's name; result is the button chosen.
    virtual uint16_t MsgBox(const std::string& text, unsigned int style, const std::string& title,
                            unsigned int& result) = 0;
    // Cancel gives an empty result.
    virtual uint16_t InputBox(const std::string& prompt, const std::string& title, const std::string& initial,
                              int x, int y, std::string& result) = 0;
    virtual uint16_t ShowStatus(const std::string& text) = 0;
    virtual uint16_t InvokeMethod(const std::string& method, CStringArray& args, std::string& result) = 0;
    virtual uint16_t GetLoginId(std::string& id) = 0;
    virtual uint16_t GetLoginName(std::string& name) = 0;
    virtual uint16_t GetPositionId(std::string& id) = 0;
    virtual uint16_t GetPositionName(std::string& name) = 0;
    virtual uint16_t GetCurrencyCode(std::string& code) = 0;
    virtual uint16_t GetSharedGlobal(const std::string& name, std::string& value) = 0;
    virtual uint16_t SetSharedGlobal(const std::string& name, const std::string& value) = 0;
    virtual uint16_t GetCTIService(COVELCTIServiceIface*& service) = 0;
    // type "allocation" or "sql"; selection "basic", "ole" or "all".
    virtual uint16_t TraceOn(const std::string& file, const std::string& type, const std::string& selection) = 0;
    virtual uint16_t TraceOff() = 0;
    virtual uint16_t TraceComment(const std::string& text) = 0;

    // Application events.
    ELEventState OnStart(const std::string& text);
    ELEventState OnPreClose();
    ELEventState OnClose();
    ELEventState OnPreInvoke(const std::string& method, CStringArray& args);
    ELEventState OnInvoke(const std::string& method, CStringArray& args);

    // Parses text into at most count segments (count is the capacity on entry, the number parsed
    // on return): 0, or 27030 or 27033 to 27037 with the message set.
    uint16_t ParseNamingSpec(const std::string& text, COVELObjectSpec* specs, int& count);
    // Resolves text from its last segment outwards, each asked of the one before: 0 with object
    // set, or 27030 to 27038 with the message set.
    uint16_t LocateObject(const std::string& text, COVELIface*& object);

    // The application interface registered for the calling thread, or null.
    static COVELApplicationIface* GetThreadApplicationIface();

    void AddDeletionItem(COVELIface* iface);
    // Removes the first occurrence of iface.
    void RemoveDeletionItem(COVELIface* iface);
    // Deletes the deferred interfaces that may now go, then lets every engine clean up.
    void IdleCleanup();
    // At the model's end: idle clean-up, forgets what is still deferred, clears every handle,
    // lets every engine finish and releases the engines.
    void FinalCleanup();

    const std::vector<COVELIface*>& GetDeletionList() const { return m_deletionList; }

protected:
    // Registers the object for the calling thread, replacing an earlier registration.
    COVELApplicationIface();
    // Removes the calling thread's registration when it is this object.
    ~COVELApplicationIface() override;

private:
    std::vector<COVELIface*> m_deletionList;
};
