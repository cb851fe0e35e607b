// The script objects of applets and controls, and the collection of the errors a view build or
// a drill-down shows on behalf of a script.
#include "uiframe/shell/script_objects.h"

#include <memory>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/scripting/el_impl.h"
#include "platform/core/text.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/script_errors.h"

namespace {

constexpr uint16_t kMethodFailed = 27009;
constexpr uint16_t kNotActive = 27010;
constexpr uint16_t kNoDrilldown = 27012;
constexpr uint16_t kNoApplet = 27023;
constexpr uint16_t kOtherApplet = 27024;
constexpr uint16_t kNoControlName = 27040;
constexpr uint16_t kNoControl = 27055;
// A status an applet's method can answer when it leaves no message to fetch; InvokeMethod turns it
// into kMethodFailed.
constexpr uint16_t kNoOwnError = 0xFFFF;

}  // namespace

// Null gives null, which the BusObject calls below rely on: they pass on the component's business
// object without testing it.
COVELBusObjIface* OVScriptBusObj(COVBusObj* busObj) {
    if (!busObj) return nullptr;
    if (COVELBusObjImpl* peer = busObj->GetELImpl()) return peer;
    return new COVELBusObjImpl(busObj);
}

COVELBusCompIface* OVScriptBusComp(COVBusComp* busComp) { return COVELBusCompImpl::PeerOf(busComp); }

// --- Collecting a script's errors ------------------------------------------------------------------

COVScriptErrorCollector::COVScriptErrorCollector(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr) {
    if (!m_pFrameMgr) return;
    // The handler in place must be read before the collector installs itself. The other way round
    // the collector would save itself as the previous handler, and the destructor would put back a
    // pointer to a dead object.
    m_pFrameMgr->GetErrorHandler(m_pfnPrevious, m_pPreviousData);
    m_pFrameMgr->SetErrorHandler(&COVScriptErrorCollector::Collect, this);
}

COVScriptErrorCollector::~COVScriptErrorCollector() {
    // Collectors may nest as long as they end in reverse order, since each puts back what it
    // found. The frame manager must outlive the collector.
    if (m_pFrameMgr) m_pFrameMgr->SetErrorHandler(m_pfnPrevious, m_pPreviousData);
}

// Static because the frame manager keeps a plain function and a data pointer; self is the
// collector given to SetErrorHandler.
void COVScriptErrorCollector::Collect(COVObjectBase* shown, void* self) {
    auto* collector = static_cast<COVScriptErrorCollector*>(self);
    // The first error shown is the cause; what follows from it is not kept.
    if (!collector->m_nCode) {
        // A code of 0 means nothing is held yet. Messages 27009 "A" and 27010 "B" on one object
        // leave the code 27009 and the text "A", a line break, "B".
        uint16_t number = 0;
        std::string text;
        int more = 0;
        for (uint16_t i = 0; shown->GetErrorMsg(i, number, text, more); ++i) {
            if (i == 0) collector->m_nCode = number;
            if (i > 0) collector->m_strText += "\r\n";
            collector->m_strText += text;
            if (!more) break;
        }
    }
    // Cleared even when the messages were dropped as a later error, so the object does not keep
    // messages that were already taken from it.
    shown->ClearErrorMsg();
}

int COVScriptErrorCollector::Deliver(COVObjectBase& target) const {
    if (!m_nCode) return 0;
    // Anything already on target goes first, so the collected error is the only one a script finds
    // there.
    target.ClearErrorMsg();
    target.AddErrorMsg(m_nCode, m_strText.c_str(), 0);
    return 1;
}

// --- The applet's script object --------------------------------------------------------------------

COVELAppletImpl::COVELAppletImpl(COVFrame* frame) : m_pFrame(frame) {
    // An object already registered stays the applet's own; a second one made directly is bound to
    // the applet but never replaces it.
    if (m_pFrame && !m_pFrame->GetELImpl()) m_pFrame->SetELImpl(this);
}

COVELAppletImpl::~COVELAppletImpl() {
    // Only the registered object takes itself off. After ClearFrame the pointer is null, so an
    // applet that is going is not touched from here.
    if (m_pFrame && m_pFrame->GetELImpl() == this) m_pFrame->SetELImpl(nullptr);
    m_pFrame = nullptr;
}

COVELAppletImpl* COVELAppletImpl::Of(COVFrame* frame) {
    if (!frame) return nullptr;
    if (COVELAppletImpl* impl = frame->GetELImpl()) return impl;
    // The constructor registers the new object, so the next call for the same applet finds it
    // instead of making another.
    return new COVELAppletImpl(frame);
}

// Operations call this before they touch m_pFrame and return at once on a non-zero answer.
// Clearing the stack here is what leaves it empty after a success.
uint16_t COVELAppletImpl::Begin() {
    if (!m_pFrame) return ELGone(*this);
    ClearErrorMsg();
    return 0;
}

void COVELAppletImpl::ELMechChanged() {
    if (m_pFrame) m_pFrame->ELMechChanged();
}

int COVELAppletImpl::GetObjectName(std::string& name) {
    name = m_pFrame ? m_pFrame->GetName() : std::string();
    return 1;
}

COVELIface* COVELAppletImpl::GetChildByName(ELIfaceType type, const std::string& name, ELMechType) {
    if (type != ELIfaceControl && type != 0) return nullptr;
    COVELControlIface* control = nullptr;
    if (FindControl(name, control)) {
        // A name that is not found is a plain answer for this lookup, so the refusal FindControl
        // put on the stack is taken off again.
        ClearErrorMsg();
        return nullptr;
    }
    return control;
}

int COVELAppletImpl::GetChildrenList(COVELIfaceList& list) {
    list.clear();
    // The senses are opposite: Controls answers 0 for success, this method 1. On failure the list
    // is handed back empty.
    if (Controls(list) == 0) return 1;
    list.clear();
    ClearErrorMsg();
    return 0;
}

uint16_t COVELAppletImpl::ActiveControl(COVELControlIface*& control) {
    control = nullptr;
    if (uint16_t status = Begin()) return status;
    // When the applet has no active control, Of passes the null on and the script gets null with
    // status 0, not an error.
    control = COVELControlImpl::Of(m_pFrame->GetActiveFieldItem());
    return 0;
}

uint16_t COVELAppletImpl::FindControl(const std::string& name, COVELControlIface*& control) {
    // The output is cleared before the first check, so it is null on every refusal: 27051 when
    // unbound, 27040 for an empty name, 27055 with the name in its text when there is no such
    // control.
    control = nullptr;
    if (uint16_t status = Begin()) return status;
    if (name.empty()) return ELRefuse(*this, kNoControlName);
    COVFieldItem* item = m_pFrame->GetFieldItem(name.c_str());
    if (!item) return ELRefuse(*this, kNoControl, {name});
    control = COVELControlImpl::Of(item);
    return 0;
}

uint16_t COVELAppletImpl::FindActiveXControl(const std::string& name, void*& dispatch) {
    dispatch = nullptr;
    if (uint16_t status = Begin()) return status;
    if (name.empty()) return ELRefuse(*this, kNoControlName);
    return ELRefuse(*this, kNoControl, {name});
}

uint16_t COVELAppletImpl::Controls(COVELIfaceList& controls) {
    if (uint16_t status = Begin()) return status;
    COVFieldItem* item = nullptr;
    // 1 starts the walk, 0 goes on with it, and an answer of 0 ends it. Items are appended to what
    // the list holds, which is why GetChildrenList empties it first.
    for (int more = m_pFrame->EnumFieldItems(1, item); more; more = m_pFrame->EnumFieldItems(0, item))
        controls.push_back(COVELControlImpl::Of(item));
    return 0;
}

uint16_t COVELAppletImpl::BusObject(COVELBusObjIface*& busObj) {
    busObj = nullptr;
    if (uint16_t status = Begin()) return status;
    // An applet without a component is no error: the script gets null and status 0.
    if (COVBusComp* bc = m_pFrame->GetBusComp()) busObj = OVScriptBusObj(bc->GetBusObj());
    return 0;
}

uint16_t COVELAppletImpl::BusComp(COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (uint16_t status = Begin()) return status;
    busComp = OVScriptBusComp(m_pFrame->GetBusComp());
    return 0;
}

uint16_t COVELAppletImpl::Drilldown(const std::string& name, int async) {
    if (uint16_t status = Begin()) return status;
    COVFrameMgr* mgr = m_pFrame->GetFrameMgr();
    if (!mgr || mgr->GetActiveFrame() != m_pFrame) return ELRefuse(*this, kNotActive);
    COVDrillDownField* found = nullptr;
    COVDrillDownField* each = nullptr;
    // The first match wins, in any letter case. The loop's step runs once more after a match and
    // moves each on, so the match is kept apart in found.
    for (int more = m_pFrame->EnumDrillDowns(1, each); more && !found; more = m_pFrame->EnumDrillDowns(0, each))
        if (each && each->m_pDef && ov::EqualsNoCase(each->m_pDef->m_name, name)) found = each;
    if (!found) return ELRefuse(*this, kNoDrilldown, {name});
    // No collector is set up for this form: it would end on return, and the script gets 0 whatever
    // becomes of the navigation.
    if (async) {
        m_pFrame->Navigate(found, 1);
        return 0;
    }
    // Must be in place before Navigate. As a local it puts the previous handler back on every
    // return below.
    COVScriptErrorCollector errors(mgr);
    // The view the drill-down leaves takes the applet with it, and this object too when no
    // script holds it.
    const std::unique_ptr<COVELIfaceHandle> self = MakeHandle();
    m_pFrame->Navigate(found, 0);
    // With the object gone no member may be touched; only the locals are left, so the collected
    // number is returned without putting its text on a stack.
    if (!self->GetPointer()) return errors.GetCode() ? ELExternal(errors.GetCode()) : 0;
    if (!errors.Deliver(*this)) return 0;
    // Deliver has just put the collected error on this object's stack, so this is the external
    // form of its number.
    return ELExternal(GetErrorCode());
}

uint16_t COVELAppletImpl::GotoControl(COVELControlIface* control) {
    if (uint16_t status = Begin()) return status;
    COVFrameMgr* mgr = m_pFrame->GetFrameMgr();
    if (!mgr || mgr->GetActiveFrame() != m_pFrame) return ELRefuse(*this, kNotActive);
    // A null control, one of another class, an unbound one and one on another applet all end in
    // the same refusal, before the active field is changed.
    auto* impl = dynamic_cast<COVELControlImpl*>(control);
    COVFieldItem* item = impl ? impl->GetFieldItem() : nullptr;
    if (!item || item->m_pFrame != m_pFrame) return ELRefuse(*this, kOtherApplet);
    m_pFrame->SetFieldActive(item);
    return 0;
}

uint16_t COVELAppletImpl::PostChanges(int& result) {
    result = 0;
    if (uint16_t status = Begin()) return status;
    // The status says only whether the object was bound; how the posting went is in result.
    result = m_pFrame->PostChangesToBC(1);
    return 0;
}

uint16_t COVELAppletImpl::InvokeMethod(const std::string& method, CStringArray& args, std::string& result) {
    result.clear();
    if (uint16_t status = Begin()) return status;
    // The method may close the view, and the applet and this object with it.
    const std::unique_ptr<COVELIfaceHandle> self = MakeHandle();
    const uint16_t status = m_pFrame->InvokeMethod(method.c_str(), args, result);
    if (status == 0) return 0;
    // As in Drilldown, a destroyed object may only return a value made from locals.
    if (!self->GetPointer()) return ELExternal(status);
    // The object can outlive its applet when a script holds it, so m_pFrame is tested again
    // although Begin found it set.
    COVBusComp* bc = m_pFrame ? m_pFrame->GetBusComp() : nullptr;
    if (status == kNoOwnError || !bc) return ELRefuse(*this, kMethodFailed);
    // The reason for the failure is read from the component's messages. If it has none, the status
    // itself becomes the message, so the script does not meet a failure with an empty stack.
    CopyErrorMsg(bc);
    if (!HasErrorMsg()) SetErrorMsg(status);
    return ELExternal(status);
}

// --- The control's script object -------------------------------------------------------------------

COVELControlImpl::COVELControlImpl(COVFieldItem* item) : m_pItem(item) {
    if (m_pItem && !m_pItem->GetELImpl()) m_pItem->SetELImpl(this);
}

COVELControlImpl::~COVELControlImpl() {
    if (m_pItem && m_pItem->GetELImpl() == this) m_pItem->SetELImpl(nullptr);
    m_pItem = nullptr;
}

COVELControlImpl* COVELControlImpl::Of(COVFieldItem* item) {
    if (!item) return nullptr;
    if (COVELControlImpl* impl = item->GetELImpl()) return impl;
    return new COVELControlImpl(item);
}

uint16_t COVELControlImpl::Begin() {
    if (!m_pItem) return ELGone(*this);
    ClearErrorMsg();
    return 0;
}

// Null both for an unbound object and for a control without an applet. Callers that run Begin
// first have ruled out the former, so null then means the latter.
COVFrame* COVELControlImpl::Frame() const { return m_pItem ? m_pItem->m_pFrame : nullptr; }

void COVELControlImpl::ELMechChanged() {
    if (m_pItem) m_pItem->ELMechChanged();
}

int COVELControlImpl::GetObjectName(std::string& name) {
    name = m_pItem ? m_pItem->m_strControlName : std::string();
    return 1;
}

COVELIface* COVELControlImpl::GetNamingParent() { return COVELAppletImpl::Of(Frame()); }

uint16_t COVELControlImpl::Applet(COVELAppletIface*& applet) {
    applet = nullptr;
    if (uint16_t status = Begin()) return status;
    if (!Frame()) return ELRefuse(*this, kNoApplet);
    applet = COVELAppletImpl::Of(Frame());
    return 0;
}

uint16_t COVELControlImpl::BusObject(COVELBusObjIface*& busObj) {
    busObj = nullptr;
    if (uint16_t status = Begin()) return status;
    // Unlike Applet and GetValue, a missing applet is not refused here: the answer is null with
    // status 0.
    if (COVBusComp* bc = Frame() ? Frame()->GetBusComp() : nullptr) busObj = OVScriptBusObj(bc->GetBusObj());
    return 0;
}

uint16_t COVELControlImpl::BusComp(COVELBusCompIface*& busComp) {
    busComp = nullptr;
    if (uint16_t status = Begin()) return status;
    if (Frame()) busComp = OVScriptBusComp(Frame()->GetBusComp());
    return 0;
}

uint16_t COVELControlImpl::GetValue(std::string& value) {
    value.clear();
    if (uint16_t status = Begin()) return status;
    if (!Frame()) return ELRefuse(*this, kNoApplet);
    Frame()->FieldValue(m_pItem, value, 0);
    return 0;
}

uint16_t COVELControlImpl::SetValue(const std::string& value) {
    if (uint16_t status = Begin()) return status;
    if (!Frame()) return ELRefuse(*this, kNoApplet);
    int ok = 1;
    Frame()->SetFieldValue(m_pItem, value.c_str(), ok);
    return 0;
}
