// The automation objects the client hands to outside programs on the session bus: the
// application object its factory makes, and the business-object, business-component, applet and
// control objects that their methods return. Each is a thin facade over its peer of the
// automation engine ("Ole2"), which calls the scriptable interface of the client object. Every
// method answers its results first and its status last; the status of an engine call comes back
// as the engine gave it, the objects' own refusals as their external numbers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "extlang/el_mech_inst.h"
#include "platform/ui/bus.h"

inline constexpr uint16_t kOVOleNoInstance = 27258, kOVOleNotApplet = 27260, kOVOleNotControl = 27261;

class COVOleAutomationBase {
public:
    COVOleAutomationBase(std::unique_ptr<COVELMechInst> inst, COVOleAutomationBase* parent);
    virtual ~COVOleAutomationBase();
    COVOleAutomationBase(const COVOleAutomationBase&) = delete;
    COVOleAutomationBase& operator=(const COVOleAutomationBase&) = delete;

    void AddRef() { ++m_nRefs; }
    // The last release deletes the peer, releases the parent, then the object.
    void Release();

    COVELMechInst* GetMechInst() const { return m_pMechInst.get(); }
    // The peer deleted while its interface still exists: the object is no longer connected.
    void Disconnect() { m_pMechInst.reset(); }
    COVOleAutomationBase* GetParent() const { return m_pParent; }
    // The path it is served at for its caller; empty before.
    const std::string& GetPath() const { return m_path; }

    // Served at a new path for caller, which holds one reference until it releases the object or
    // leaves the bus; the path, or "/" when the bus refused it (the reference then dropped).
    std::string HandOut(const std::string& caller);
    // The object served at path for caller, or null (also for another caller's object).
    static COVOleAutomationBase* FromPath(const std::string& path, const std::string& caller);

    // --- Process-wide state ---------------------------------------------------------------------
    static uint16_t s_nLastError;     // 0: none
    static COVObject& ErrorObject();  // the messages GetLastErrText joins
    // The callers (unique names) whose InvokeMethod errors are kept instead of shown; each
    // caller's switch goes with its last object.
    static std::set<std::string>& NoErrorDialogCallers();
    // Tests: how many automation objects exist.
    static int LiveCount();

protected:
    virtual const char* BusInterface() const = 0;
    virtual std::vector<ovui::BusMethod> BusMethods() = 0;

    // Step 1 of every method: without a peer, the last error and the status are 27258's; true
    // with status set when the call must not go on. Otherwise the last error is cleared.
    bool NoInstance(uint16_t& status);
    // A method of no result: op(peer) gives the status.
    template <class Inst, class Op>
    ovui::BusMethod Plain(const char* name, const char* in, Op op);
    // A method whose one result comes with the status: op(peer, args, result).
    template <class Inst, class Result, class Op>
    ovui::BusMethod Valued(const char* name, const char* in, Op op);
    // A method that answers a new automation object of class Object for the peer op gives;
    // withParent keeps this object referenced by it.
    template <class Inst, class Object, class Got, class Op>
    ovui::BusMethod Handing(const char* name, const char* in, bool withParent, Op op);
    // InvokeMethod(name, arguments): the arguments copied; then own (when given) may answer the
    // name itself; else the peer's InvokeMethod, under the no-error-dialogs handler withHandler.
    using OwnMethods = std::function<bool(const std::string& caller, const std::string& method,
                                          const CStringArray& args, std::string& result)>;
    template <class Inst>
    ovui::BusMethod Invoking(bool withHandler, OwnMethods own = nullptr);
    // InvokeMethod's arguments (a text or a list of texts) copied: 0 or the copy's status, set as
    // the last error.
    static uint16_t CopyArguments(const ovui::BusValue& value, CStringArray& args);
    // The frame manager's error handler of an InvokeMethod while the caller's no-error-dialogs
    // switch is on.
    static uint16_t InvokeWithoutDialogs(const std::string& caller, const std::function<uint16_t()>& call);

    std::unique_ptr<COVELMechInst> m_pMechInst;

private:
    COVOleAutomationBase* m_pParent;
    int m_nRefs = 1;
    std::string m_path;
    std::string m_caller;  // the unique name of the connection it was handed to
};

class COVOleApplicationObjectInterface : public COVOleAutomationBase {
public:
    // With a frame manager whose model has an application interface: locks the application and
    // takes the automation engine's peer of that interface.
    COVOleApplicationObjectInterface();
    ~COVOleApplicationObjectInterface() override;
    // GetLastErrText: the kept code's message and what the error object collected, or the
    // engine's last error text.
    std::string GetLastErrText();

protected:
    const char* BusInterface() const override { return "OrvaneAppServer.ApplicationObject"; }
    std::vector<ovui::BusMethod> BusMethods() override;

private:
    bool m_bLocked = false;
};

class COVOleBusObjInterface : public COVOleAutomationBase {
public:
    using COVOleAutomationBase::COVOleAutomationBase;

protected:
    const char* BusInterface() const override { return "OrvaneAppServer.BusObject"; }
    std::vector<ovui::BusMethod> BusMethods() override;
};

class COVOleBusCompInterface : public COVOleAutomationBase {
public:
    using COVOleAutomationBase::COVOleAutomationBase;

protected:
    const char* BusInterface() const override { return "OrvaneAppServer.BusComp"; }
    std::vector<ovui::BusMethod> BusMethods() override;
};

class COVOleAppletInterface : public COVOleAutomationBase {
public:
    using COVOleAutomationBase::COVOleAutomationBase;

protected:
    const char* BusInterface() const override { return "OrvaneAppServer.Applet"; }
    std::vector<ovui::BusMethod> BusMethods() override;
};

class COVOleControlInterface : public COVOleAutomationBase {
public:
    using COVOleAutomationBase::COVOleAutomationBase;

protected:
    const char* BusInterface() const override { return "OrvaneAppServer.Control"; }
    std::vector<ovui::BusMethod> BusMethods() override;
};

// Before the model ends: every automation object lets its peer go while the interfaces exist;
// from then on its methods answer 27258.
void OVDisconnectAutomationObjects();

// The application objects' factory at /ApplicationObject.
bool OVServeApplicationFactory(std::string& error);
