/*
 * Carries calls from automation clients to the scripting interfaces and turns outcomes into a
 * status number and one error text for the process. Entries hand a lambda to Run, RunNamed or
 * RunWrapped, which find the interface behind the peer, make the call and move its messages into
 * g_lastError. An interface that comes back is wrapped in a new peer, so a client starts at the
 * application and works its way to the other objects. The next call replaces the error text, so a
 * client reads it with GetLastErrText right after a failure. InitMechanism must run before
 * Instance can return the engine object.
 */
#include "extlang/olemech/ole_mechanism.h"

#include <mutex>

#include "common/string_utils.h"
#include "extlang/el_applet.h"
#include "extlang/el_application.h"
#include "extlang/el_business.h"

namespace {

inline constexpr uint16_t kEmptyNameMsg = 27263;

// The mutex is not recursive, so code holding it must not drop the last reference to the
// mechanism, whose destructor takes it again.
std::mutex g_lock;
COVELOleMechanism* g_mechanism = nullptr;
// One text for the whole process, as the automation client reads it.
std::string g_lastError;

// Messages are set under the internal number; the client gets the translated one as status.
uint16_t External(uint16_t number) { return static_cast<uint16_t>(GetTranslatedErrCode(number)); }

// The last error text from the messages of from: joined by CR LF, each with its own line breaks
// turned into blanks; the messages then leave from.
void KeepLastError(COVObjectBase& from, uint16_t status) {
    // Emptied before the status is looked at, so a success leaves no text of an earlier failure.
    g_lastError.clear();
    if (status == 0) return;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; from.GetErrorMsg(i, number, text, more); ++i) {
        if (text.empty()) continue;
        if (i > 0) g_lastError += "\r\n";
        for (size_t p = 0; p < text.size(); ++p) {
            // The pair counts as one break and gives one blank: "a\r\nb\nc" becomes "a b c". The
            // bound is tested first because a text may end in a carriage return, which is copied
            // as it is.
            if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') {
                g_lastError += ' ';
                ++p;
            } else {
                g_lastError += text[p] == '\n' ? ' ' : text[p];
            }
        }
    }
    // Without this the next failure on the same object could report these messages again.
    from.ClearErrorMsg();
}

// Where a peer's failure is told: its interface, or the peer itself once the interface is gone.
COVObjectBase& Holder(COVELMechInst& peer) {
    COVELIface* iface = peer.GetELIface();
    return iface ? static_cast<COVObjectBase&>(*iface) : peer;
}

// Fails a call without reaching the interface. The message goes onto the holder first, because
// KeepLastError takes its text from there.
uint16_t FailWith(COVELMechInst& peer, uint16_t number) {
    COVObjectBase& holder = Holder(peer);
    holder.SetErrorMsg(number);
    const uint16_t status = External(number);
    KeepLastError(holder, status);
    return status;
}

// The status of call on the peer's interface of kind Iface, the last error text kept.
template <class Iface, class Call>
uint16_t Run(COVELMechInst& peer, Call&& call) {
    // The cast is not checked at run time, so Iface must be the peer's kind. CreateMechInst
    // ensures this for the application, the KindOf pairs for peers made by RunWrapped.
    auto* iface = static_cast<Iface*>(peer.GetELIface());
    // A client can hold its peer longer than the interface lives; such a call ends here with a
    // message instead of using a null pointer.
    if (!iface) return FailWith(peer, ELMSG_OBJECT_GONE);
    const uint16_t status = call(*iface);
    // iface is used once more after the call, so call must not destroy it.
    KeepLastError(*iface, status);
    return status;
}

// As Run, refusing an empty name without calling the interface.
template <class Iface, class Call>
uint16_t RunNamed(COVELMechInst& peer, const std::string& name, Call&& call) {
    // The name is checked before the interface, so an empty name on a peer whose interface is gone
    // reports kEmptyNameMsg and not ELMSG_OBJECT_GONE.
    if (name.empty()) return FailWith(peer, kEmptyNameMsg);
    return Run<Iface>(peer, call);
}

// Maps a peer's base class to its interface and to the class created for it. The general template
// has no body, so an out type without an entry below fails to compile.
template <class Peer> struct KindOf;
template <> struct KindOf<COVELAppletMechInst> { using Iface = COVELAppletIface; using Ole = COVELOleAppletInst; };
template <> struct KindOf<COVELControlMechInst> { using Iface = COVELControlIface; using Ole = COVELOleControlInst; };
template <> struct KindOf<COVELBusObjMechInst> { using Iface = COVELBusObjIface; using Ole = COVELOleBusObjInst; };
template <> struct KindOf<COVELBusCompMechInst> { using Iface = COVELBusCompIface; using Ole = COVELOleBusCompInst; };

// As Run for an operation that returns an interface: out is a new peer of it on success, else null.
template <class Iface, class Out, class Call>
uint16_t RunWrapped(COVELMechInst& peer, Out*& out, Call&& call) {
    out = nullptr;
    typename KindOf<Out>::Iface* got = nullptr;
    const uint16_t status = Run<Iface>(peer, [&](Iface& iface) { return call(iface, got); });
    // Status 0 with no interface leaves out null, so a client has to test the pointer as well as
    // the status. Two calls that yield the same interface give two separate peers.
    if (status == 0 && got) out = new typename KindOf<Out>::Ole(got);
    return status;
}

// The interface behind a peer passed as an argument.
template <class Peer>
typename KindOf<Peer>::Iface* IfaceOf(Peer* peer) {
    // Null stands both for no peer and for a peer whose interface is gone; the called method
    // cannot tell them apart.
    return peer ? static_cast<typename KindOf<Peer>::Iface*>(peer->GetELIface()) : nullptr;
}

// Goes around Run, because a missing name is no failure here: when the interface is gone or
// GetObjectName fails, the name is empty and the status still 0.
uint16_t NameOf(COVELMechInst& peer, std::string& name) {
    COVELIface* iface = peer.GetELIface();
    if (!iface || !iface->GetObjectName(name)) name.clear();
    g_lastError.clear();
    return 0;
}

using App = COVELApplicationIface;
using BO = COVELBusObjIface;
using BC = COVELBusCompIface;
using Applet = COVELAppletIface;
using Control = COVELControlIface;

}  // namespace

COVELOleMechanism::~COVELOleMechanism() {
    std::lock_guard guard(g_lock);
    // Only the registered object may clear the pointer; another instance that is destroyed leaves
    // it alone.
    if (g_mechanism == this) g_mechanism = nullptr;
}

COVELMechInst* COVELOleMechanism::CreateMechInst(COVELIface* iface) {
    g_lastError.clear();
    // The null test has to come before GetType. Only the application gets a peer this way; peers
    // of the other kinds come from RunWrapped.
    if (!iface || iface->GetType() != ELIfaceApplication) return nullptr;
    return new COVELOleApplicationInst(iface);
}

COVELOleMechanism* COVELOleMechanism::Instance() {
    std::lock_guard guard(g_lock);
    // No reference is added, so the pointer holds only as long as someone else keeps the mechanism
    // alive.
    return g_mechanism;
}

// Application entries.

uint16_t COVELOleApplicationInst::ActiveApplet(COVELAppletMechInst*& applet) {
    // A call traced: RunWrapped nulls applet, Run fetches the application interface, the lambda
    // fills got, and on status 0 a COVELOleAppletInst around got goes out through applet.
    return RunWrapped<App>(*this, applet, [](App& app, COVELAppletIface*& got) { return app.ActiveApplet(got); });
}
uint16_t COVELOleApplicationInst::ActiveControl(COVELControlMechInst*& control) {
    return RunWrapped<App>(*this, control, [](App& app, COVELControlIface*& got) { return app.ActiveControl(got); });
}
uint16_t COVELOleApplicationInst::ActiveBusObject(COVELBusObjMechInst*& busObj) {
    return RunWrapped<App>(*this, busObj, [](App& app, COVELBusObjIface*& got) { return app.ActiveBusObject(got); });
}
uint16_t COVELOleApplicationInst::ActiveBusComp(COVELBusCompMechInst*& busComp) {
    return RunWrapped<App>(*this, busComp, [](App& app, COVELBusCompIface*& got) { return app.ActiveBusComp(got); });
}
uint16_t COVELOleApplicationInst::ActiveViewName(std::string& name) {
    return Run<App>(*this, [&](App& app) { return app.ActiveViewName(name); });
}
uint16_t COVELOleApplicationInst::FindApplet(const std::string& name, COVELAppletMechInst*& applet) {
    return RunWrapped<App>(*this, applet, [&](App& app, COVELAppletIface*& got) { return app.FindApplet(name, got); });
}
uint16_t COVELOleApplicationInst::GetBusObject(const std::string& name, COVELBusObjMechInst*& busObj) {
    // ELMechOle, the kind of this engine, goes along with the name. GetBusComp of the business
    // object does the same; the other lookups pass no kind.
    return RunWrapped<App>(*this, busObj,
                           [&](App& app, COVELBusObjIface*& got) { return app.GetBusObject(name, got, ELMechOle); });
}
uint16_t COVELOleApplicationInst::GotoView(const std::string& view, COVELBusObjMechInst* busObj, int flag) {
    // The application works on interfaces, not peers, so busObj is unwrapped first; a null busObj
    // goes on as null.
    return Run<App>(*this, [&](App& app) { return app.GotoView(view, IfaceOf(busObj), flag); });
}
uint16_t COVELOleApplicationInst::GotoApplet(COVELAppletMechInst* applet) {
    return Run<App>(*this, [&](App& app) { return app.GotoApplet(IfaceOf(applet)); });
}
uint16_t COVELOleApplicationInst::ShowStatus(const std::string& text) {
    return Run<App>(*this, [&](App& app) { return app.ShowStatus(text); });
}
uint16_t COVELOleApplicationInst::InvokeMethod(const std::string& method, CStringArray& args, std::string& result) {
    return Run<App>(*this, [&](App& app) { return app.InvokeMethod(method, args, result); });
}
uint16_t COVELOleApplicationInst::LoginId(std::string& id) {
    return Run<App>(*this, [&](App& app) { return app.GetLoginId(id); });
}
uint16_t COVELOleApplicationInst::LoginName(std::string& name) {
    return Run<App>(*this, [&](App& app) { return app.GetLoginName(name); });
}
uint16_t COVELOleApplicationInst::PositionId(std::string& id) {
    return Run<App>(*this, [&](App& app) { return app.GetPositionId(id); });
}
uint16_t COVELOleApplicationInst::PositionName(std::string& name) {
    return Run<App>(*this, [&](App& app) { return app.GetPositionName(name); });
}
uint16_t COVELOleApplicationInst::CurrencyCode(std::string& code) {
    return Run<App>(*this, [&](App& app) { return app.GetCurrencyCode(code); });
}
uint16_t COVELOleApplicationInst::GetSharedGlobal(const std::string& name, std::string& value) {
    return RunNamed<App>(*this, name, [&](App& app) { return app.GetSharedGlobal(name, value); });
}
uint16_t COVELOleApplicationInst::SetSharedGlobal(const std::string& name, const std::string& value) {
    return RunNamed<App>(*this, name, [&](App& app) { return app.SetSharedGlobal(name, value); });
}
uint16_t COVELOleApplicationInst::GetLastErrText(std::string& text) {
    // Goes around Run, which would replace the text with the outcome of this very call. Reading
    // does not empty it, so a second read gives the same text.
    text = g_lastError;
    return 0;
}
uint16_t COVELOleApplicationInst::TraceOn(const std::string& file, const std::string& type, const std::string& selection) {
    // Both are tested before the interface, as in RunNamed. An empty file passes; ELTraceOn takes
    // one as going on with the open trace.
    if (type.empty() || selection.empty()) return FailWith(*this, kEmptyNameMsg);
    return Run<App>(*this, [&](App& app) { return app.TraceOn(file, type, selection); });
}
uint16_t COVELOleApplicationInst::TraceOff() {
    return Run<App>(*this, [](App& app) { return app.TraceOff(); });
}
uint16_t COVELOleApplicationInst::Trace(const std::string& text) {
    return Run<App>(*this, [&](App& app) { return app.TraceComment(text); });
}

// Business object entries.

uint16_t COVELOleBusObjInst::GetBusComp(const std::string& name, COVELBusCompMechInst*& busComp) {
    return RunWrapped<BO>(*this, busComp,
                          [&](BO& bo, COVELBusCompIface*& got) { return bo.GetBusComp(name, got, ELMechOle); });
}
uint16_t COVELOleBusObjInst::Name(std::string& name) { return NameOf(*this, name); }

// Business component entries.

uint16_t COVELOleBusCompInst::GetFieldValue(const std::string& field, std::string& value) {
    // Emptied first, so a failure that never reaches the interface leaves no old value that could
    // be taken for the field's.
    value.clear();
    return Run<BC>(*this, [&](BC& bc) { return bc.GetFieldValue(field, value); });
}
uint16_t COVELOleBusCompInst::SetFieldValue(const std::string& field, const std::string& value) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetFieldValue(field, value); });
}
uint16_t COVELOleBusCompInst::GetFormattedFieldValue(const std::string& field, std::string& value) {
    value.clear();
    return Run<BC>(*this, [&](BC& bc) { return bc.GetFormattedFieldValue(field, value); });
}
uint16_t COVELOleBusCompInst::SetFormattedFieldValue(const std::string& field, const std::string& value) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetFormattedFieldValue(field, value); });
}
uint16_t COVELOleBusCompInst::NewRecord(int mode) {
    // mode goes on as given. This layer tests no number ranges, here or in ExecuteQuery,
    // SetViewMode, Associate and Drilldown.
    return Run<BC>(*this, [&](BC& bc) { return bc.NewRecord(mode); });
}
uint16_t COVELOleBusCompInst::DeleteRecord() {
    return Run<BC>(*this, [](BC& bc) { return bc.DeleteRecord(); });
}
uint16_t COVELOleBusCompInst::WriteRecord() {
    return Run<BC>(*this, [](BC& bc) { return bc.WriteRecord(); });
}
uint16_t COVELOleBusCompInst::UndoRecord() {
    return Run<BC>(*this, [](BC& bc) { return bc.UndoRecord(); });
}
uint16_t COVELOleBusCompInst::FirstRecord(int& found) {
    // With the interface gone found is not written, so a caller must look at the status before
    // using it. The same holds for the other record moves below.
    return Run<BC>(*this, [&](BC& bc) { return bc.FirstRecord(found); });
}
uint16_t COVELOleBusCompInst::LastRecord(int& found) {
    return Run<BC>(*this, [&](BC& bc) { return bc.LastRecord(found); });
}
uint16_t COVELOleBusCompInst::NextRecord(int& found) {
    return Run<BC>(*this, [&](BC& bc) { return bc.NextRecord(found); });
}
uint16_t COVELOleBusCompInst::PreviousRecord(int& found) {
    return Run<BC>(*this, [&](BC& bc) { return bc.PreviousRecord(found); });
}
uint16_t COVELOleBusCompInst::FirstSelected(int& found) {
    return Run<BC>(*this, [&](BC& bc) { return bc.FirstSelected(found); });
}
uint16_t COVELOleBusCompInst::NextSelected(int& found) {
    return Run<BC>(*this, [&](BC& bc) { return bc.NextSelected(found); });
}
uint16_t COVELOleBusCompInst::DeactivateFields() {
    return Run<BC>(*this, [](BC& bc) { return bc.DeactivateFields(); });
}
uint16_t COVELOleBusCompInst::ActivateField(const std::string& field) {
    return Run<BC>(*this, [&](BC& bc) { return bc.ActivateField(field); });
}
uint16_t COVELOleBusCompInst::ClearToQuery() {
    return Run<BC>(*this, [](BC& bc) { return bc.ClearToQuery(); });
}
uint16_t COVELOleBusCompInst::RefineQuery() {
    return Run<BC>(*this, [](BC& bc) { return bc.RefineQuery(); });
}
uint16_t COVELOleBusCompInst::GetNamedSearch(const std::string& name, std::string& spec) {
    // Unlike in GetFieldValue, spec is not emptied beforehand, so with the interface gone it still
    // holds the caller's text.
    return Run<BC>(*this, [&](BC& bc) { return bc.GetNamedSearch(name, spec); });
}
uint16_t COVELOleBusCompInst::SetNamedSearch(const std::string& name, const std::string& spec) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetNamedSearch(name, spec); });
}
uint16_t COVELOleBusCompInst::GetSearchSpec(const std::string& field, std::string& spec) {
    return Run<BC>(*this, [&](BC& bc) { return bc.GetSearchSpec(field, spec); });
}
uint16_t COVELOleBusCompInst::SetSearchSpec(const std::string& field, const std::string& spec) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetSearchSpec(field, spec); });
}
uint16_t COVELOleBusCompInst::GetSearchExpr(std::string& expr) {
    return Run<BC>(*this, [&](BC& bc) { return bc.GetSearchExpr(expr); });
}
uint16_t COVELOleBusCompInst::SetSearchExpr(const std::string& expr) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetSearchExpr(expr); });
}
uint16_t COVELOleBusCompInst::SetSortSpec(const std::string& spec) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetSortSpec(spec); });
}
uint16_t COVELOleBusCompInst::ExecuteQuery(int first, int second) {
    return Run<BC>(*this, [&](BC& bc) { return bc.ExecuteQuery(first, second); });
}
uint16_t COVELOleBusCompInst::SuppressNotification() {
    return Run<BC>(*this, [](BC& bc) { return bc.SuppressNotification(); });
}
uint16_t COVELOleBusCompInst::AllowNotification() {
    return Run<BC>(*this, [](BC& bc) { return bc.AllowNotification(); });
}
uint16_t COVELOleBusCompInst::InvokeMethod(const std::string& method, CStringArray& args, std::string& result) {
    return Run<BC>(*this, [&](BC& bc) { return bc.InvokeMethod(method, args, result); });
}
uint16_t COVELOleBusCompInst::GetMVGBusComp(const std::string& field, COVELBusCompMechInst*& busComp) {
    // The result has the same class as this peer, so the entries of this section work on it too,
    // among them a further GetMVGBusComp.
    return RunWrapped<BC>(*this, busComp, [&](BC& bc, COVELBusCompIface*& got) { return bc.GetMVGBusComp(field, got); });
}
uint16_t COVELOleBusCompInst::GetPicklistBusComp(const std::string& field, COVELBusCompMechInst*& busComp) {
    return RunWrapped<BC>(*this, busComp,
                          [&](BC& bc, COVELBusCompIface*& got) { return bc.GetPicklistBusComp(field, got); });
}
uint16_t COVELOleBusCompInst::GetAssocBusComp(COVELBusCompMechInst*& busComp) {
    return RunWrapped<BC>(*this, busComp, [](BC& bc, COVELBusCompIface*& got) { return bc.GetAssocBusComp(got); });
}
uint16_t COVELOleBusCompInst::ParentBusComp(COVELBusCompMechInst*& busComp) {
    return RunWrapped<BC>(*this, busComp, [](BC& bc, COVELBusCompIface*& got) { return bc.ParentBusComp(got); });
}
uint16_t COVELOleBusCompInst::GetViewMode(int& mode) {
    return Run<BC>(*this, [&](BC& bc) { return bc.GetViewMode(mode); });
}
uint16_t COVELOleBusCompInst::SetViewMode(int mode) {
    return Run<BC>(*this, [&](BC& bc) { return bc.SetViewMode(mode); });
}
uint16_t COVELOleBusCompInst::Name(std::string& name) { return NameOf(*this, name); }
uint16_t COVELOleBusCompInst::Pick() {
    return Run<BC>(*this, [](BC& bc) { return bc.Pick(); });
}
uint16_t COVELOleBusCompInst::Associate(int where) {
    return Run<BC>(*this, [&](BC& bc) { return bc.Associate(where); });
}
uint16_t COVELOleBusCompInst::SetUserProperty(const std::string& name, const std::string& value) {
    // RunNamed refuses an empty property name for the setter and the getter alike, while field
    // names in the entries above go on unchecked.
    return RunNamed<BC>(*this, name, [&](BC& bc) { return bc.SetUserProperty(name, value); });
}
uint16_t COVELOleBusCompInst::GetUserProperty(const std::string& name, std::string& value) {
    return RunNamed<BC>(*this, name, [&](BC& bc) { return bc.GetUserProperty(name, value); });
}
uint16_t COVELOleBusCompInst::BusObject(COVELBusObjMechInst*& busObj) {
    // Makes a new peer even if the client still holds one for this business object, so comparing
    // peer pointers does not show whether two objects are the same.
    return RunWrapped<BC>(*this, busObj, [](BC& bc, COVELBusObjIface*& got) { return bc.BusObject(got); });
}
uint16_t COVELOleBusCompInst::IsExecuted(int& executed) {
    return Run<BC>(*this, [&](BC& bc) { return bc.IsExecuted(executed); });
}

// Applet entries.

uint16_t COVELOleAppletInst::ActiveControl(COVELControlMechInst*& control) {
    return RunWrapped<Applet>(*this, control,
                              [](Applet& applet, COVELControlIface*& got) { return applet.ActiveControl(got); });
}
uint16_t COVELOleAppletInst::FindControl(const std::string& name, COVELControlMechInst*& control) {
    return RunWrapped<Applet>(*this, control,
                              [&](Applet& applet, COVELControlIface*& got) { return applet.FindControl(name, got); });
}
uint16_t COVELOleAppletInst::FindActiveXControl(const std::string& name, void*& dispatch) {
    dispatch = nullptr;
    // Takes the interface's answer apart from dispatch, so a pointer set by a call that then fails
    // does not reach the client.
    void* found = nullptr;
    const uint16_t status = Run<Applet>(*this, [&](Applet& applet) { return applet.FindActiveXControl(name, found); });
    // The pointer goes out raw: no peer is built around it and no reference is added here.
    if (status == 0) dispatch = found;
    return status;
}
uint16_t COVELOleAppletInst::BusObject(COVELBusObjMechInst*& busObj) {
    return RunWrapped<Applet>(*this, busObj, [](Applet& applet, COVELBusObjIface*& got) { return applet.BusObject(got); });
}
uint16_t COVELOleAppletInst::BusComp(COVELBusCompMechInst*& busComp) {
    return RunWrapped<Applet>(*this, busComp, [](Applet& applet, COVELBusCompIface*& got) { return applet.BusComp(got); });
}
uint16_t COVELOleAppletInst::Drilldown(const std::string& name, int mode) {
    return Run<Applet>(*this, [&](Applet& applet) { return applet.Drilldown(name, mode); });
}
uint16_t COVELOleAppletInst::GotoControl(COVELControlMechInst* control) {
    // Either interface may be gone, with different results: without the applet's the call fails in
    // Run, without the control's it goes ahead with null.
    return Run<Applet>(*this, [&](Applet& applet) { return applet.GotoControl(IfaceOf(control)); });
}
uint16_t COVELOleAppletInst::PostChanges(int& result) {
    return Run<Applet>(*this, [&](Applet& applet) { return applet.PostChanges(result); });
}
uint16_t COVELOleAppletInst::InvokeMethod(const std::string& method, CStringArray& args, std::string& result) {
    return Run<Applet>(*this, [&](Applet& applet) { return applet.InvokeMethod(method, args, result); });
}
uint16_t COVELOleAppletInst::Name(std::string& name) { return NameOf(*this, name); }

// Control entries.

uint16_t COVELOleControlInst::Applet(COVELAppletMechInst*& applet) {
    // The interface type is written out in full because inside this class Applet names this
    // method, not the alias above.
    return RunWrapped<Control>(*this, applet, [](Control& control, COVELAppletIface*& got) { return control.Applet(got); });
}
uint16_t COVELOleControlInst::BusObject(COVELBusObjMechInst*& busObj) {
    return RunWrapped<Control>(*this, busObj,
                               [](Control& control, COVELBusObjIface*& got) { return control.BusObject(got); });
}
uint16_t COVELOleControlInst::BusComp(COVELBusCompMechInst*& busComp) {
    return RunWrapped<Control>(*this, busComp,
                               [](Control& control, COVELBusCompIface*& got) { return control.BusComp(got); });
}
uint16_t COVELOleControlInst::GetValue(std::string& value) {
    return Run<Control>(*this, [&](Control& control) { return control.GetValue(value); });
}
uint16_t COVELOleControlInst::SetValue(const std::string& value) {
    return Run<Control>(*this, [&](Control& control) { return control.SetValue(value); });
}
uint16_t COVELOleControlInst::Name(std::string& name) { return NameOf(*this, name); }

// The library's entry: one engine object, a further start adds a reference to it.
extern "C" uint16_t InitMechanism(COVObject* model) {
    {
        // One lock spans the test and the creation, so two starts at the same time cannot make two
        // mechanisms.
        std::lock_guard guard(g_lock);
        if (g_mechanism) {
            // Starts are counted: three of them make one object and add two references to it, so
            // each start needs its own release.
            g_mechanism->AddRef();
        } else {
            g_mechanism = new COVELOleMechanism;
        }
    }
    // The inner block has ended, so this runs without g_lock held. Messages left on model from
    // before cannot be taken for the outcome of this start.
    if (model) model->ClearErrorMsg();
    return 0;
}
