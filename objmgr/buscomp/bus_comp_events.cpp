// Script events of a business component, delivered through its script peer. A bit per event
// says whether a script may handle it: all set when a peer attaches or the engines change,
// cleared when the engine reports no handler, so an unhandled event costs one engine call until
// the next change. An event raised again from inside its own handler is not delivered twice.
#include <functional>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/scripting/el_impl.h"
#include "objmgr/om_messages.h"

namespace {

// Turns each step of a component's work into a call on its script peer and turns the peer's answer
// into a status. The Event methods pair one bit with one peer call and hand both to DeliverEvent.
// CallPeer makes such a call, marks the bit as in progress meanwhile, and maps cancel, error and
// missing handler to a result. The handled bits start from this mask, which must cover every value
// of EventBit: a further event at 0x40000 would need 0x7ffff.
inline constexpr int kAllScriptEvents = 0x3ffff;

// Each value is a single bit, because the handled and in-progress states are masks that hold
// several events at once.
enum EventBit : int {
    kPreSetFieldValue = 0x1,
    kSetFieldValue = 0x2,
    kPreGetFieldValue = 0x4,
    kPreCopyRecord = 0x8,
    kCopyRecord = 0x10,
    kPreNewRecord = 0x20,
    kNewRecord = 0x40,
    kPreAssociate = 0x80,
    kAssociate = 0x100,
    kPreDeleteRecord = 0x200,
    kDeleteRecord = 0x400,
    kPreWriteRecord = 0x800,
    kWriteRecord = 0x1000,
    kChangeRecord = 0x2000,
    kPreQuery = 0x4000,
    kQuery = 0x8000,
    kPreInvoke = 0x10000,
    kInvoke = 0x20000,
};

// A pre event may be refused; the others only fail.
constexpr bool IsPreEvent(int bit) {
    // For kPreQuery (0x4000) the mask leaves 0x4000, which converts to true; for kQuery (0x8000)
    // it leaves 0.
    return bit & (kPreSetFieldValue | kPreGetFieldValue | kPreCopyRecord | kPreNewRecord | kPreAssociate |
                  kPreDeleteRecord | kPreWriteRecord | kPreQuery | kPreInvoke);
}

}  // namespace

uint16_t COVBusComp::CallPeer(int bit, const std::function<int(COVELBusCompIface&)>& call) {
    COVELBusCompImpl* peer = m_pELImpl;
    // Different events may nest. A field read inside a kSetFieldValue handler makes the mask 0x2 |
    // 0x4 = 0x6, and clearing the inner bit afterwards leaves 0x2 for the outer event.
    m_nScriptEventsInProgress |= bit;
    const int answer = call(*peer);
    m_nScriptEventsInProgress &= ~bit;
    switch (answer) {
    case ELEventNoHandler:
        m_nScriptEventsHandled &= ~bit;
        return 0;
    case ELEventCancel:
        // A cancel after the fact cannot take the step back, so for an event that is not a pre
        // event it counts as success.
        return IsPreEvent(bit) ? Fail(OVMSG_SCRIPT_REFUSED) : 0;
    case ELEventError:
    case ELEventStop:
        // The peer's error is copied first, because the code returned on the next line is read
        // from this component.
        CopyErrorMsg(peer);
        return GetErrorCode();
    default:
        return 0;
    }
}

void COVBusComp::SetELImpl(COVELBusCompImpl* impl) {
    m_pELImpl = impl;
    // Short reads are decided anew: ReadFieldValue sets this again only while no peer is attached,
    // so that reads do not pass by a script that has just arrived.
    m_pShortReadsClass = nullptr;
    m_nScriptEventsHandled = impl ? kAllScriptEvents : 0;
}

void COVBusComp::ELMechChanged() { m_nScriptEventsHandled = kAllScriptEvents; }

uint16_t COVBusComp::EventPreSetFieldValue(const std::string& field, const std::string& value) {
    return DeliverEvent(kPreSetFieldValue, [&](COVELBusCompIface& peer) { return peer.OnPreSetFieldValue(field, value); });
}

uint16_t COVBusComp::EventSetFieldValue(const std::string& field) {
    return DeliverEvent(kSetFieldValue, [&](COVELBusCompIface& peer) { return peer.OnSetFieldValue(field); });
}

// The script can fill value. The readers in the field code take OVMSG_SCRIPT_REFUSED from here to
// mean that it did, and return that text as a successful read.
uint16_t COVBusComp::EventPreGetFieldValue(const std::string& field, std::string& value) {
    return DeliverEvent(kPreGetFieldValue, [&](COVELBusCompIface& peer) { return peer.OnPreGetFieldValue(field, value); });
}

uint16_t COVBusComp::EventPreCopyRecord() {
    return DeliverEvent(kPreCopyRecord, [](COVELBusCompIface& peer) { return peer.OnPreCopyRecord(); });
}

uint16_t COVBusComp::EventCopyRecord() {
    return DeliverEvent(kCopyRecord, [](COVELBusCompIface& peer) { return peer.OnCopyRecord(); });
}

uint16_t COVBusComp::EventPreNewRecord() {
    return DeliverEvent(kPreNewRecord, [](COVELBusCompIface& peer) { return peer.OnPreNewRecord(); });
}

uint16_t COVBusComp::EventNewRecord() {
    return DeliverEvent(kNewRecord, [](COVELBusCompIface& peer) { return peer.OnNewRecord(); });
}

uint16_t COVBusComp::EventPreAssociate() {
    return DeliverEvent(kPreAssociate, [](COVELBusCompIface& peer) { return peer.OnPreAssociate(); });
}

uint16_t COVBusComp::EventAssociate() {
    return DeliverEvent(kAssociate, [](COVELBusCompIface& peer) { return peer.OnAssociate(); });
}

uint16_t COVBusComp::EventPreDeleteRecord() {
    return DeliverEvent(kPreDeleteRecord, [](COVELBusCompIface& peer) { return peer.OnPreDeleteRecord(); });
}

uint16_t COVBusComp::EventDeleteRecord() {
    return DeliverEvent(kDeleteRecord, [](COVELBusCompIface& peer) { return peer.OnDeleteRecord(); });
}

uint16_t COVBusComp::EventPreWriteRecord() {
    return DeliverEvent(kPreWriteRecord, [](COVELBusCompIface& peer) { return peer.OnPreWriteRecord(); });
}

uint16_t COVBusComp::EventWriteRecord() {
    return DeliverEvent(kWriteRecord, [](COVELBusCompIface& peer) { return peer.OnWriteRecord(); });
}

uint16_t COVBusComp::EventChangeRecord() {
    // Without a current record there is nothing for the handler to look at, so the script is not
    // called and the result is success.
    if (!HasCurrentRecord()) return 0;
    return DeliverEvent(kChangeRecord, [](COVELBusCompIface& peer) { return peer.OnChangeRecord(); });
}

uint16_t COVBusComp::EventPreQuery() {
    return DeliverEvent(kPreQuery, [](COVELBusCompIface& peer) { return peer.OnPreQuery(); });
}

uint16_t COVBusComp::EventQuery() {
    return DeliverEvent(kQuery, [](COVELBusCompIface& peer) { return peer.OnQuery(); });
}

// In CallPeer a cancel under this bit gives OVMSG_SCRIPT_REFUSED, which lets a script stop the
// invocation; under kInvoke the same answer gives 0.
uint16_t COVBusComp::EventPreInvoke(const std::string& name, CStringArray& args) {
    return DeliverEvent(kPreInvoke, [&](COVELBusCompIface& peer) { return peer.OnPreInvoke(name, args); });
}

uint16_t COVBusComp::EventInvoke(const std::string& name, CStringArray& args) {
    return DeliverEvent(kInvoke, [&](COVELBusCompIface& peer) { return peer.OnInvoke(name, args); });
}
