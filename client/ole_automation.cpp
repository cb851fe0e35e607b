/*
 * Serves the client's scripting objects to other programs over the bus. The factory makes an
 * application object for each request, and its methods hand out further objects, each under its
 * own path and bound to the caller that asked for it. Each object wraps a peer, to which its
 * method table forwards calls; the tables are built from the templates Plain, Valued, Handing and
 * Invoking, which check the peer, run the operation and put the status last in the reply. The last
 * error, the served paths, the live objects and the callers' dialog switches are shared by all
 * objects of the process.
 */
#include "client/ole_automation.h"

#include <algorithm>
#include <map>
#include <set>

#include "client/automation_server.h"
#include "client/velmor_app.h"
#include "common/method_args.h"
#include "common/string_utils.h"
#include "extlang/el_application.h"
#include "extlang/el_mechanism.h"
#include "objmgr/scripting/el_impl.h"
#include "platform/core/text.h"
#include "platform/core/variant.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr const char* kNoCheckerText = "Purify is not running";
// Stands for "no object" in a reply. The signature "on" promises a path even when the call fails,
// so the slot has to be filled.
constexpr const char* kNullPath = "/";

// Objects that a client can address now, by path. The map does not own them: HandOut adds an entry
// and the callback it registers removes it before the object is released.
std::map<std::string, COVOleAutomationBase*>& OleServed() {
    static std::map<std::string, COVOleAutomationBase*> served;
    return served;
}

// Objects that exist, from constructor to destructor. This can be more than the served ones: a
// parent whose client has let go of it stays here while a child still holds a reference.
std::set<COVOleAutomationBase*>& OleLiveObjects() {
    static std::set<COVOleAutomationBase*> live;
    return live;
}

// Narrows the translated code to the 16 bits that a status has in this code.
uint16_t OleExternal(uint16_t number) { return static_cast<uint16_t>(GetTranslatedErrCode(number)); }

// A call's arguments, with its caller.
using OleArgs = ovui::BusCall;
// std::get throws when the argument holds another type, so the "in" signature in the method table
// must agree with the accessor used: "s" for OleText, "b" for OleFlag, "n" for OleShort. The index
// must lie within that signature too.
const std::string& OleText(const OleArgs& call, size_t i) { return std::get<std::string>(call.args[i]); }
int OleFlag(const OleArgs& call, size_t i) { return std::get<bool>(call.args[i]) ? 1 : 0; }
int OleShort(const OleArgs& call, size_t i) { return std::get<int16_t>(call.args[i]); }
// The peer of the object at the path argument i when that is the caller's own object of class
// Object; else null.
template <class Object, class Peer>
Peer* PeerArg(const OleArgs& call, size_t i) {
    // FromPath settles whose object it is and the dynamic_cast its class: a control's path given
    // where an applet is wanted is found, but ends as null. The static_cast to Peer is not
    // checked, so Object and Peer must be the same pair as in the Handing entries.
    auto* object = dynamic_cast<Object*>(
        COVOleAutomationBase::FromPath(std::get<ovui::BusPath>(call.args[i]).path, call.caller));
    return object ? static_cast<Peer*>(object->GetMechInst()) : nullptr;
}

// A refusal of the automation object's own: kept as the last error, answered translated.
uint16_t OleRefused(uint16_t code) {
    // The untranslated code is stored because GetLastErrText looks its message up by that number;
    // only the answer to the client is translated.
    COVOleAutomationBase::s_nLastError = code;
    return OleExternal(code);
}

// Gives a Valued method's reply signature: the letter of the result, then "n" for the status. The
// general template has no body, so a new result type needs its own specialisation.
template <class T>
constexpr const char* SignatureOf();
template <>
constexpr const char* SignatureOf<std::string>() {
    return "sn";
}
template <>
constexpr const char* SignatureOf<bool>() {
    return "bn";
}
template <>
constexpr const char* SignatureOf<int16_t>() {
    return "nn";
}

// The frame manager's error handler of an InvokeMethod without error dialogs: the stack is kept
// for GetLastErrText instead of shown.
void KeepShownError(COVObjectBase* frameMgr, void*) {
    // The stack and the code are copied first, since ClearErrorMsg then empties the frame manager.
    // The code left in s_nLastError is also what lets InvokeWithoutDialogs report a failure when
    // the call itself returned 0.
    COVObject& errors = COVOleAutomationBase::ErrorObject();
    errors.CopyErrorMsg(frameMgr);
    COVOleAutomationBase::s_nLastError = frameMgr->GetErrorCode();
    frameMgr->ClearErrorMsg();
}

// The six entries of a memory checker: this platform has none.
bool IsCheckerMethod(const std::string& method) {
    static const char* const kNames[] = {"_purifyClearInUse", "_purifyAllInUse", "_purifyNewInUse",
                                         "_purifyClearLeaks", "_purifyAllLeaks", "_purifyNewLeaks"};
    for (const char* name : kNames)
        if (ov::EqualsNoCase(method, name)) return true;
    return false;
}

// The status crosses the bus as a signed number, so one above 32767 arrives negative: 40000 is
// seen as -25536. The client has to read it as unsigned to get the code back.
ovui::BusReply TextAndStatus(std::string text, uint16_t status) { return {{std::move(text), int16_t(status)}}; }

}  // namespace

// Untranslated code of the last failure noted here, 0 for none. NoInstance clears it at the start
// of a call, and GetLastErrText clears it after reading. Peers' own failing statuses are not
// stored in it.
uint16_t COVOleAutomationBase::s_nLastError = 0;

// Callers whose InvokeMethod calls on the application and on applets run without error dialogs.
// "_noErrorDialogs" adds or removes a caller, and HandOut's callback removes it with the caller's
// last object.
std::set<std::string>& COVOleAutomationBase::NoErrorDialogCallers() {
    static std::set<std::string> callers;
    return callers;
}

// Holds the messages that KeepShownError took from the frame manager until GetLastErrText reads
// and clears them.
COVObject& COVOleAutomationBase::ErrorObject() {
    static COVObject errors;
    return errors;
}

int COVOleAutomationBase::LiveCount() { return int(OleLiveObjects().size()); }

// The loop walks the live set itself, so Disconnect must neither create nor destroy one of these
// objects: constructor and destructor change the set.
void OVDisconnectAutomationObjects() {
    for (COVOleAutomationBase* object : OleLiveObjects()) object->Disconnect();
}

// The reference on the parent keeps it, and the peer it wraps, in place for as long as this object
// exists, even if the client gives up the parent first.
COVOleAutomationBase::COVOleAutomationBase(std::unique_ptr<COVELMechInst> inst, COVOleAutomationBase* parent)
    : m_pMechInst(std::move(inst)), m_pParent(parent) {
    if (m_pParent) m_pParent->AddRef();
    OleLiveObjects().insert(this);
}

COVOleAutomationBase::~COVOleAutomationBase() { OleLiveObjects().erase(this); }

void COVOleAutomationBase::Release() {
    if (--m_nRefs > 0) return;
    // The order matters. The object's own peer goes first, while the parent it may have come from
    // still stands; then the parent's reference is given back, which can end the parent in turn.
    // Example: a client releases the application and a business object but keeps a component got
    // from them; releasing the component then takes down all three. After "delete this" no member
    // may be touched.
    m_pMechInst.reset();
    COVOleAutomationBase* parent = m_pParent;
    m_pParent = nullptr;
    if (parent) parent->Release();
    delete this;
}

std::string COVOleAutomationBase::HandOut(const std::string& caller) {
    // Stored before the object is offered, because the callback below compares callers by it.
    m_caller = caller;
    std::string path = OVHandOutObject(kOVApplicationFactoryPath, BusInterface(), BusMethods(), caller, [this] {
        // The entry leaves the map before the search, so the object does not count itself among
        // the caller's remaining ones.
        OleServed().erase(m_path);
        // The caller's switch goes with its last object.
        const bool more = std::any_of(OleServed().begin(), OleServed().end(),
                                      [this](const auto& served) { return served.second->m_caller == m_caller; });
        // A caller holding an application object and an applet keeps its switch when one of them
        // goes and loses it with the second. Release has to come last in the callback, since it
        // may delete this object.
        if (!more) NoErrorDialogCallers().erase(m_caller);
        Release();
    });
    // The object may no longer exist at this point, so nothing of it is read or set.
    if (path.empty()) return kNullPath;  // released already
    m_path = path;
    OleServed()[path] = this;
    return path;
}

// An unknown path and a path that belongs to another caller get the same answer, null.
COVOleAutomationBase* COVOleAutomationBase::FromPath(const std::string& path, const std::string& caller) {
    auto it = OleServed().find(path);
    return it == OleServed().end() || it->second->m_caller != caller ? nullptr : it->second;
}

// Opens each call that needs the peer. True means the call must stop and answer the status set
// here; false also clears the last error, so that what is found there afterwards stems from this
// call.
bool COVOleAutomationBase::NoInstance(uint16_t& status) {
    if (!m_pMechInst) {
        status = OleRefused(kOVOleNoInstance);
        return true;
    }
    s_nLastError = 0;
    status = 0;
    return false;
}

// For methods that answer only a status. The operation runs only if the peer exists. The cast to
// Inst is unchecked, so a table may name only the class of its own object's peer, and the entry
// captures this, so it must not be called after the object is gone.
template <class Inst, class Op>
ovui::BusMethod COVOleAutomationBase::Plain(const char* name, const char* in, Op op) {
    return {name, in, "n", [this, op](const ovui::BusCall& call) {
                uint16_t status = 0;
                if (!NoInstance(status)) status = op(static_cast<Inst&>(*m_pMechInst), call);
                return ovui::BusReply{{int16_t(status)}};
            }};
}

// For methods that answer a value and a status. The value starts as "", false or 0, so a call
// stopped by a missing peer still gives a reply that matches its signature.
template <class Inst, class Result, class Op>
ovui::BusMethod COVOleAutomationBase::Valued(const char* name, const char* in, Op op) {
    return {name, in, SignatureOf<Result>(), [this, op](const ovui::BusCall& call) {
                uint16_t status = 0;
                Result result{};
                if (!NoInstance(status)) status = op(static_cast<Inst&>(*m_pMechInst), call, result);
                return ovui::BusReply{{result, int16_t(status)}};
            }};
}

// For methods that answer a new object. withParent decides whether the new object holds a
// reference on this one.
template <class Inst, class Object, class Got, class Op>
ovui::BusMethod COVOleAutomationBase::Handing(const char* name, const char* in, bool withParent, Op op) {
    return {name, in, "on", [this, withParent, op](const ovui::BusCall& call) {
                uint16_t status = 0;
                std::string path = kNullPath;
                if (!NoInstance(status)) {
                    // The operation passes ownership through got. It goes into the unique_ptr at
                    // once, so a peer delivered along with a failing status is freed and not
                    // handed out.
                    Got* got = nullptr;
                    status = op(static_cast<Inst&>(*m_pMechInst), call, got);
                    std::unique_ptr<COVELMechInst> peer(got);
                    // The new object is owned by its hand-out and released by the callback that
                    // HandOut registers. If the operation returns 0 but leaves got null, the reply
                    // is "/" with status 0, so a client must look at the path as well as the
                    // status.
                    if (status == 0 && peer)
                        path = (new Object(std::move(peer), withParent ? this : nullptr))->HandOut(call.caller);
                }
                return ovui::BusReply{{ovui::BusPath{path}, int16_t(status)}};
            }};
}

// The steps are the peer check, the copying of the arguments, the object's own methods, then the
// peer. Arguments that cannot be copied therefore stop even an own method. An own method that
// returns true ends the call with status 0, and the peer never sees that name; own may also be
// empty.
template <class Inst>
ovui::BusMethod COVOleAutomationBase::Invoking(bool withHandler, OwnMethods own) {
    return {"InvokeMethod", "sv", "sn", [this, withHandler, own](const ovui::BusCall& call) {
                uint16_t status = 0;
                if (NoInstance(status)) return TextAndStatus({}, status);
                CStringArray args;
                if (uint16_t copied = CopyArguments(call.args[1], args)) return TextAndStatus({}, OleExternal(copied));
                const std::string& method = OleText(call, 0);
                std::string result;
                if (own && own(call.caller, method, args, result)) return TextAndStatus(result, 0);
                auto& peer = static_cast<Inst&>(*m_pMechInst);
                auto invoke = [&] { return peer.InvokeMethod(method, args, result); };
                status = withHandler ? InvokeWithoutDialogs(call.caller, invoke) : invoke();
                return TextAndStatus(result, status);
            }};
}

// Accepts one string or a list of strings. A list becomes a one-dimensional array in the same
// order, which is the form that QRXCopyFromSafeArray takes apart again.
uint16_t COVOleAutomationBase::CopyArguments(const ovui::BusValue& value, CStringArray& args) {
    ov::Variant variant;  // any other type stays empty, which the copy refuses
    if (const auto* text = std::get_if<std::string>(&value)) variant = ov::Variant::FromString(ov::Utf8ToWide(*text));
    if (const auto* texts = std::get_if<std::vector<std::string>>(&value)) {
        std::vector<std::u16string> elements;
        for (const std::string& t : *texts) elements.push_back(ov::Utf8ToWide(t));
        variant = ov::Variant::FromArray(ov::SafeArray::OneDimensional(std::move(elements)));
    }
    // Success is stored as well, so the last error is 0 when the method itself starts.
    s_nLastError = QRXCopyFromSafeArray(args, variant);
    return s_nLastError;
}

uint16_t COVOleAutomationBase::InvokeWithoutDialogs(const std::string& caller, const std::function<uint16_t()>& call) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    // A caller without the switch, or a client without a frame manager, gets the plain call with
    // the error handling as it stands.
    if (!NoErrorDialogCallers().count(caller) || !mgr) return call();
    COVFrameMgr::ErrorHandler before = nullptr;
    void* beforeData = nullptr;
    // The handler in force is saved and put back, not simply reset, so that a call made inside
    // another one leaves the outer call's handler in place.
    mgr->GetErrorHandler(before, beforeData);
    mgr->SetErrorHandler(&KeepShownError, nullptr);
    uint16_t status = call();
    mgr->SetErrorHandler(before, beforeData);
    // Some failures reach only the error handler. If the call returns 0 but KeepShownError noted
    // code 500, the client gets the translation of 500. This works because the last error was set
    // to 0 before the call.
    if (status == 0 && s_nLastError) status = OleExternal(s_nLastError);
    return status;
}

// --- The application object --------------------------------------------------------------------------

COVOleApplicationObjectInterface::COVOleApplicationObjectInterface() : COVOleAutomationBase(nullptr, nullptr) {
    // Keeps the application locked while this object lives; m_bLocked tells the destructor that
    // there is a lock to give back.
    OVLockApp();
    m_bLocked = true;
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVELMechanism* engine = COVELMechanism::GetMechanism(ELMechOle);
    COVELApplicationIface* app = mgr && mgr->m_pModel ? mgr->m_pModel->GetELImpl() : nullptr;
    // Without an engine or a loaded model the peer stays null. The object can still be handed out,
    // but its methods that need the peer then answer kOVOleNoInstance.
    if (engine && app) m_pMechInst.reset(engine->CreateMechInst(app));
}

COVOleApplicationObjectInterface::~COVOleApplicationObjectInterface() {
    if (m_bLocked) OVUnlockApp();
}

// An error noted by this layer comes first; only if there is none is the peer asked for its text.
// Without a peer the text is empty.
std::string COVOleApplicationObjectInterface::GetLastErrText() {
    std::string text;
    if (s_nLastError) {
        COVObject& errors = ErrorObject();
        errors.SetErrorMsg(s_nLastError);
        uint16_t number = 0;
        std::string message;
        int more = 0;
        // Messages are read by index until GetErrorMsg finds no more and are joined by line
        // breaks, with none at the end: "A" and "B" give "A\r\nB".
        for (uint16_t i = 0; errors.GetErrorMsg(i, number, message, more); ++i) {
            if (i > 0) text += "\r\n";
            text += message;
        }
        // Reading uses the error up, so a second call in a row goes to the peer.
        errors.ClearErrorMsg();
        s_nLastError = 0;
        return text;
    }
    if (COVELMechInst* peer = GetMechInst()) static_cast<COVELApplicationMechInst&>(*peer).GetLastErrText(text);
    return text;
}

std::vector<ovui::BusMethod> COVOleApplicationObjectInterface::BusMethods() {
    using App = COVELApplicationMechInst;
    // The names and signatures are what clients call by, so a change here changes the interface.
    // GetLastErrText has a direct entry because the templates run NoInstance first, which would
    // clear the very error it is to report. Only GetBusObject ties its result to this object; the
    // active and found objects stand alone.
    std::vector<ovui::BusMethod> methods = {
        Handing<App, COVOleBusObjInterface, COVELBusObjMechInst>(
            "GetBusObject", "s", true,
            [](App& app, const OleArgs& a, COVELBusObjMechInst*& got) { return app.GetBusObject(OleText(a, 0), got); }),
        {"GetLastErrText", "", "s", [this](const ovui::BusCall&) { return ovui::BusReply{{GetLastErrText()}}; }},
        Handing<App, COVOleAppletInterface, COVELAppletMechInst>(
            "ActiveApplet", "", false,
            [](App& app, const OleArgs&, COVELAppletMechInst*& got) { return app.ActiveApplet(got); }),
        Handing<App, COVOleControlInterface, COVELControlMechInst>(
            "ActiveControl", "", false,
            [](App& app, const OleArgs&, COVELControlMechInst*& got) { return app.ActiveControl(got); }),
        Handing<App, COVOleBusObjInterface, COVELBusObjMechInst>(
            "ActiveBusObject", "", false,
            [](App& app, const OleArgs&, COVELBusObjMechInst*& got) { return app.ActiveBusObject(got); }),
        Handing<App, COVOleBusCompInterface, COVELBusCompMechInst>(
            "ActiveBusComp", "", false,
            [](App& app, const OleArgs&, COVELBusCompMechInst*& got) { return app.ActiveBusComp(got); }),
        Handing<App, COVOleAppletInterface, COVELAppletMechInst>(
            "FindApplet", "s", false,
            [](App& app, const OleArgs& a, COVELAppletMechInst*& got) { return app.FindApplet(OleText(a, 0), got); }),
        Plain<App>("GotoView", "so",
                   [](App& app, const OleArgs& a) {
                       // Anything but a business object counts as none.
                       return app.GotoView(OleText(a, 0), PeerArg<COVOleBusObjInterface, COVELBusObjMechInst>(a, 1), 0);
                   }),
        Plain<App>("GotoApplet", "o",
                   [](App& app, const OleArgs& a) {
                       // The applet is required here, unlike the business object of GotoView: a
                       // path of another class, of another caller or of no object is refused
                       // before the peer is called.
                       auto* applet = PeerArg<COVOleAppletInterface, COVELAppletMechInst>(a, 0);
                       return applet ? app.GotoApplet(applet) : OleRefused(kOVOleNotApplet);
                   }),
        Plain<App>("ShowStatus", "s", [](App& app, const OleArgs& a) { return app.ShowStatus(OleText(a, 0)); }),
        Valued<App, std::string>("LoginId", "",
                                 [](App& app, const OleArgs&, std::string& r) { return app.LoginId(r); }),
        Valued<App, std::string>("LoginName", "",
                                 [](App& app, const OleArgs&, std::string& r) { return app.LoginName(r); }),
        Valued<App, std::string>("PositionId", "",
                                 [](App& app, const OleArgs&, std::string& r) { return app.PositionId(r); }),
        Valued<App, std::string>("PositionName", "",
                                 [](App& app, const OleArgs&, std::string& r) { return app.PositionName(r); }),
        Valued<App, std::string>("CurrencyCode", "",
                                 [](App& app, const OleArgs&, std::string& r) { return app.CurrencyCode(r); }),
        Valued<App, std::string>(
            "GetSharedGlobal", "s",
            [](App& app, const OleArgs& a, std::string& r) { return app.GetSharedGlobal(OleText(a, 0), r); }),
        Plain<App>("SetSharedGlobal", "ss",
                   [](App& app, const OleArgs& a) { return app.SetSharedGlobal(OleText(a, 0), OleText(a, 1)); }),
        Plain<App>("TraceOn", "sss",
                   [](App& app, const OleArgs& a) { return app.TraceOn(OleText(a, 0), OleText(a, 1), OleText(a, 2)); }),
        Plain<App>("TraceOff", "", [](App& app, const OleArgs&) { return app.TraceOff(); }),
        Invoking<App>(true,
                      [](const std::string& caller, const std::string& method, const CStringArray& args,
                         std::string& result) {
                          // Answered as a success with a fixed text, so a script that calls these
                          // entries goes on.
                          if (IsCheckerMethod(method)) {
                              result = kNoCheckerText;
                              return true;
                          }
                          // No argument or "1" turns the dialogs off for this caller; any other
                          // first argument, such as "0", turns them on again. The switch takes
                          // effect from the next InvokeMethod, as this one ends here.
                          if (!ov::EqualsNoCase(method, "_noErrorDialogs")) return false;
                          // The caller's own switch: another program's calls keep their dialogs.
                          if (args.empty() || args[0] == "1") NoErrorDialogCallers().insert(caller);
                          else NoErrorDialogCallers().erase(caller);
                          return true;
                      }),
        Valued<App, std::string>("ActiveViewName", "",
                                 [](App& app, const OleArgs&, std::string& r) { return app.ActiveViewName(r); }),
        Plain<App>("Trace", "s", [](App& app, const OleArgs& a) { return app.Trace(OleText(a, 0)); }),
    };
    return methods;
}

// --- Business object, business component, applet, control ---------------------------------------------

std::vector<ovui::BusMethod> COVOleBusObjInterface::BusMethods() {
    using BO = COVELBusObjMechInst;
    // A component got from here keeps its business object alive, so the client may release the two
    // in either order.
    return {
        Handing<BO, COVOleBusCompInterface, COVELBusCompMechInst>(
            "GetBusComp", "s", true,
            [](BO& bo, const OleArgs& a, COVELBusCompMechInst*& got) { return bo.GetBusComp(OleText(a, 0), got); }),
        Valued<BO, std::string>("Name", "", [](BO& bo, const OleArgs&, std::string& r) { return bo.Name(r); }),
    };
}

namespace {

// A found flag of the component's record walk as a bus value.
template <class Walk>
auto OleFound(Walk walk) {
    // Adapts a walk that reports through an int to the bool that Valued expects; any value but 0
    // counts as found. The status travels separately, so "not found" and "failed" can be told
    // apart.
    return [walk](COVELBusCompMechInst& bc, const OleArgs&, bool& found) {
        int flag = 0;
        const uint16_t status = walk(bc, flag);
        found = flag != 0;
        return status;
    };
}

}  // namespace

std::vector<ovui::BusMethod> COVOleBusCompInterface::BusMethods() {
    using BC = COVELBusCompMechInst;
    using Got = COVELBusCompMechInst*;
    // Components reached from this one hold a reference on it, while BusObject hands out an object
    // that stands alone. ExecuteQuery and ExecuteQuery2 call the same peer method: the first
    // passes 0 as the second flag, the second takes it from the client. InvokeMethod is built with
    // false, so a caller's "_noErrorDialogs" has no effect on component calls.
    return {
        Plain<BC>("SetSortSpec", "s", [](BC& bc, const OleArgs& a) { return bc.SetSortSpec(OleText(a, 0)); }),
        Plain<BC>("ExecuteQuery", "b", [](BC& bc, const OleArgs& a) { return bc.ExecuteQuery(OleFlag(a, 0), 0); }),
        Valued<BC, bool>("FirstRecord", "", OleFound([](BC& bc, int& f) { return bc.FirstRecord(f); })),
        Valued<BC, bool>("NextRecord", "", OleFound([](BC& bc, int& f) { return bc.NextRecord(f); })),
        Valued<BC, bool>("LastRecord", "", OleFound([](BC& bc, int& f) { return bc.LastRecord(f); })),
        Valued<BC, bool>("PreviousRecord", "", OleFound([](BC& bc, int& f) { return bc.PreviousRecord(f); })),
        Valued<BC, std::string>(
            "GetFieldValue", "s",
            [](BC& bc, const OleArgs& a, std::string& r) { return bc.GetFieldValue(OleText(a, 0), r); }),
        Plain<BC>("SetFieldValue", "ss",
                  [](BC& bc, const OleArgs& a) { return bc.SetFieldValue(OleText(a, 0), OleText(a, 1)); }),
        Plain<BC>("WriteRecord", "", [](BC& bc, const OleArgs&) { return bc.WriteRecord(); }),
        Plain<BC>("SetSearchSpec", "ss",
                  [](BC& bc, const OleArgs& a) { return bc.SetSearchSpec(OleText(a, 0), OleText(a, 1)); }),
        Plain<BC>("NewRecord", "n", [](BC& bc, const OleArgs& a) { return bc.NewRecord(OleShort(a, 0)); }),
        Plain<BC>("DeleteRecord", "", [](BC& bc, const OleArgs&) { return bc.DeleteRecord(); }),
        Valued<BC, std::string>("Name", "", [](BC& bc, const OleArgs&, std::string& r) { return bc.Name(r); }),
        Plain<BC>("ClearToQuery", "", [](BC& bc, const OleArgs&) { return bc.ClearToQuery(); }),
        Plain<BC>("RefineQuery", "", [](BC& bc, const OleArgs&) { return bc.RefineQuery(); }),
        Plain<BC>("SuppressNotification", "", [](BC& bc, const OleArgs&) { return bc.SuppressNotification(); }),
        Plain<BC>("AllowNotification", "", [](BC& bc, const OleArgs&) { return bc.AllowNotification(); }),
        Handing<BC, COVOleBusCompInterface, BC>(
            "GetMVGBusComp", "s", true,
            [](BC& bc, const OleArgs& a, Got& got) { return bc.GetMVGBusComp(OleText(a, 0), got); }),
        Handing<BC, COVOleBusCompInterface, BC>(
            "GetAssocBusComp", "", true, [](BC& bc, const OleArgs&, Got& got) { return bc.GetAssocBusComp(got); }),
        Handing<BC, COVOleBusCompInterface, BC>("ParentBusComp", "", true,
                                                [](BC& bc, const OleArgs&, Got& got) { return bc.ParentBusComp(got); }),
        Plain<BC>("DeactivateFields", "", [](BC& bc, const OleArgs&) { return bc.DeactivateFields(); }),
        Plain<BC>("ActivateField", "s", [](BC& bc, const OleArgs& a) { return bc.ActivateField(OleText(a, 0)); }),
        Handing<BC, COVOleBusCompInterface, BC>(
            "GetPicklistBusComp", "s", true,
            [](BC& bc, const OleArgs& a, Got& got) { return bc.GetPicklistBusComp(OleText(a, 0), got); }),
        Valued<BC, int16_t>("GetViewMode", "",
                            [](BC& bc, const OleArgs&, int16_t& r) {
                                // The peer fills an int, but the bus type "n" has 16 bits, hence
                                // the local variable and the narrowing.
                                int mode = 0;
                                const uint16_t status = bc.GetViewMode(mode);
                                r = int16_t(mode);
                                return status;
                            }),
        Plain<BC>("SetViewMode", "n", [](BC& bc, const OleArgs& a) { return bc.SetViewMode(OleShort(a, 0)); }),
        Valued<BC, bool>("FirstSelected", "", OleFound([](BC& bc, int& f) { return bc.FirstSelected(f); })),
        Valued<BC, bool>("NextSelected", "", OleFound([](BC& bc, int& f) { return bc.NextSelected(f); })),
        Plain<BC>("Pick", "", [](BC& bc, const OleArgs&) { return bc.Pick(); }),
        Plain<BC>("Associate", "n", [](BC& bc, const OleArgs& a) { return bc.Associate(OleShort(a, 0)); }),
        Plain<BC>("SetUserProperty", "ss",
                  [](BC& bc, const OleArgs& a) { return bc.SetUserProperty(OleText(a, 0), OleText(a, 1)); }),
        Valued<BC, std::string>(
            "GetUserProperty", "s",
            [](BC& bc, const OleArgs& a, std::string& r) { return bc.GetUserProperty(OleText(a, 0), r); }),
        Invoking<BC>(false),
        Plain<BC>("ExecuteQuery2", "bb",
                  [](BC& bc, const OleArgs& a) { return bc.ExecuteQuery(OleFlag(a, 0), OleFlag(a, 1)); }),
        Valued<BC, std::string>(
            "GetFormattedFieldValue", "s",
            [](BC& bc, const OleArgs& a, std::string& r) { return bc.GetFormattedFieldValue(OleText(a, 0), r); }),
        Plain<BC>("SetFormattedFieldValue", "ss",
                  [](BC& bc, const OleArgs& a) { return bc.SetFormattedFieldValue(OleText(a, 0), OleText(a, 1)); }),
        Valued<BC, std::string>(
            "GetNamedSearch", "s",
            [](BC& bc, const OleArgs& a, std::string& r) { return bc.GetNamedSearch(OleText(a, 0), r); }),
        Plain<BC>("SetNamedSearch", "ss",
                  [](BC& bc, const OleArgs& a) { return bc.SetNamedSearch(OleText(a, 0), OleText(a, 1)); }),
        Valued<BC, std::string>(
            "GetSearchSpec", "s",
            [](BC& bc, const OleArgs& a, std::string& r) { return bc.GetSearchSpec(OleText(a, 0), r); }),
        Valued<BC, std::string>("GetSearchExpr", "",
                                [](BC& bc, const OleArgs&, std::string& r) { return bc.GetSearchExpr(r); }),
        Plain<BC>("SetSearchExpr", "s", [](BC& bc, const OleArgs& a) { return bc.SetSearchExpr(OleText(a, 0)); }),
        Plain<BC>("UndoRecord", "", [](BC& bc, const OleArgs&) { return bc.UndoRecord(); }),
        Handing<BC, COVOleBusObjInterface, COVELBusObjMechInst>(
            "BusObject", "", false,
            [](BC& bc, const OleArgs&, COVELBusObjMechInst*& got) { return bc.BusObject(got); }),
    };
}

std::vector<ovui::BusMethod> COVOleAppletInterface::BusMethods() {
    using AP = COVELAppletMechInst;
    // None of the objects handed out here holds a reference on the applet's object, so each can
    // outlive it. InvokeMethod is built with true and without own methods: it honours the dialog
    // switch, but the switch can only be set through the application object.
    return {
        Valued<AP, std::string>("Name", "", [](AP& ap, const OleArgs&, std::string& r) { return ap.Name(r); }),
        Handing<AP, COVOleControlInterface, COVELControlMechInst>(
            "ActiveControl", "", false,
            [](AP& ap, const OleArgs&, COVELControlMechInst*& got) { return ap.ActiveControl(got); }),
        Handing<AP, COVOleControlInterface, COVELControlMechInst>(
            "FindControl", "s", false,
            [](AP& ap, const OleArgs& a, COVELControlMechInst*& got) { return ap.FindControl(OleText(a, 0), got); }),
        Handing<AP, COVOleBusObjInterface, COVELBusObjMechInst>(
            "BusObject", "", false,
            [](AP& ap, const OleArgs&, COVELBusObjMechInst*& got) { return ap.BusObject(got); }),
        Handing<AP, COVOleBusCompInterface, COVELBusCompMechInst>(
            "BusComp", "", false, [](AP& ap, const OleArgs&, COVELBusCompMechInst*& got) { return ap.BusComp(got); }),
        Plain<AP>("GotoControl", "o",
                  [](AP& ap, const OleArgs& a) {
                      // Works like GotoApplet: without a control of this caller the peer is not
                      // called, and the refusal is kept for GetLastErrText.
                      auto* control = PeerArg<COVOleControlInterface, COVELControlMechInst>(a, 0);
                      return control ? ap.GotoControl(control) : OleRefused(kOVOleNotControl);
                  }),
        Valued<AP, bool>("PostChanges", "",
                         [](AP& ap, const OleArgs&, bool& posted) {
                             // The peer reports through an int, which becomes the bool of the
                             // reply as in OleFound.
                             int result = 0;
                             const uint16_t status = ap.PostChanges(result);
                             posted = result != 0;
                             return status;
                         }),
        Invoking<AP>(true),
        Plain<AP>("Drilldown", "s", [](AP& ap, const OleArgs& a) { return ap.Drilldown(OleText(a, 0), 0); }),
        // A control's own automation object is an address of this process: it does not cross the
        // bus, so the answer is the status alone.
        {"FindActiveXControl", "s", "on",
         [this](const ovui::BusCall& call) {
             // Written out by hand because Handing would wrap the result in a served object. The
             // peer is still asked, so its status reaches the client, and the path is "/" whatever
             // the outcome.
             uint16_t status = 0;
             if (!NoInstance(status)) {
                 void* dispatch = nullptr;
                 status = static_cast<AP&>(*m_pMechInst).FindActiveXControl(OleText(call, 0), dispatch);
             }
             return ovui::BusReply{{ovui::BusPath{kNullPath}, int16_t(status)}};
         }},
    };
}

std::vector<ovui::BusMethod> COVOleControlInterface::BusMethods() {
    using CT = COVELControlMechInst;
    // As with applets, the objects handed out here stand alone and do not keep the control's
    // object alive.
    return {
        Valued<CT, std::string>("Name", "", [](CT& ct, const OleArgs&, std::string& r) { return ct.Name(r); }),
        Handing<CT, COVOleAppletInterface, COVELAppletMechInst>(
            "Applet", "", false, [](CT& ct, const OleArgs&, COVELAppletMechInst*& got) { return ct.Applet(got); }),
        Handing<CT, COVOleBusObjInterface, COVELBusObjMechInst>(
            "BusObject", "", false,
            [](CT& ct, const OleArgs&, COVELBusObjMechInst*& got) { return ct.BusObject(got); }),
        Handing<CT, COVOleBusCompInterface, COVELBusCompMechInst>(
            "BusComp", "", false, [](CT& ct, const OleArgs&, COVELBusCompMechInst*& got) { return ct.BusComp(got); }),
        Valued<CT, std::string>("GetValue", "", [](CT& ct, const OleArgs&, std::string& r) { return ct.GetValue(r); }),
        Plain<CT>("SetValue", "s", [](CT& ct, const OleArgs& a) { return ct.SetValue(OleText(a, 0)); }),
    };
}

// --- The factory -----------------------------------------------------------------------------------------

bool OVServeApplicationFactory(std::string& error) {
    // Each request gets an application object of its own, even from the same caller, so one client
    // can hold several. They share the caller's dialog switch, which lasts until the last of that
    // caller's objects is released.
    return OVServeAutomationFactory(
        kOVApplicationFactoryPath, "OrvaneAppServer.Factory",
        [](const std::string& caller) {
            // Automation is enabled only while a frame manager exists.
            if (!OVGetFrameMgr())
                return ovui::BusReply::Error("OrvaneAppServer.Error.NotReady", "The client has no main window yet.");
            // Nothing here keeps the pointer: from HandOut on, the object belongs to its hand-out
            // and ends through the release callback. A failed hand-out shows as the path "/" in an
            // otherwise normal reply.
            auto* object = new COVOleApplicationObjectInterface;
            return ovui::BusReply{{ovui::BusPath{object->HandOut(caller)}}};
        },
        error);
}
