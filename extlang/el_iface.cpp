/*
 * Keeps the peers attached to a scriptable object, walks them to deliver events, and decides when
 * the object may be deleted. Release asks the peers through CanDelete, then deletes the object,
 * marks it for deletion or queues it on the thread's deletion list. ForwardEvent and
 * AboutToRelease raise m_nDelivering while they walk a copy of the peer list, so Release does not
 * free an object that is being walked. Weak handles are filed in buckets chosen from the
 * interface's address, which lets Invalidate find the handles of one object.
 */
#include "extlang/el_iface.h"

#include <algorithm>
#include <cstdint>

#include "common/string_utils.h"
#include "extlang/el_application.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "extlang/el_trace.h"

namespace {
// BucketOf divides by the table size, so this must stay above zero.
constexpr int kHandleTableSize = 103;
}  // namespace

COVELIface::COVELIface() = default;

COVELIface::~COVELIface() {
    if (m_nAllocId != 0) ELTraceRecordRelease(m_nAllocId);
    m_bLive = 0;
    if (COVELApplicationIface* app = COVELApplicationIface::GetThreadApplicationIface()) {
        // Repeats until no entry is found, because one left behind would point to freed memory.
        const auto& list = app->GetDeletionList();
        while (std::find(list.begin(), list.end(), this) != list.end()) app->RemoveDeletionItem(this);
    }
    COVELIfaceHandle::Invalidate(this);
    // Each peer is detached before it hears of the end, so its destructor leaves this alone. The
    // list is emptied only after all were told: a peer that an earlier one deletes leaves it
    // through its destructor (never emptying it, so nothing releases this again) and is passed over.
    const std::vector<COVELMechInst*> peers = m_mechInstList;
    for (COVELMechInst* inst : peers) {
        if (!IsAttached(inst)) continue;
        inst->m_pIface = nullptr;
        inst->IfaceDeleted();
    }
    m_mechInstList.clear();
}

void COVELIface::ELMechChanged() {}
int COVELIface::WasELCreated() { return 0; }
int COVELIface::IsValid() const { return 0; }
COVELIface* COVELIface::GetNamingParent() { return nullptr; }
COVELIface* COVELIface::GetChildByName(ELIfaceType, const std::string&, ELMechType) { return nullptr; }

int COVELIface::GetChildrenList(COVELIfaceList& list) {
    list.clear();
    return 0;
}

void COVELIface::Release() {
    // Once m_bLive is 0 the peers are no longer asked, so a second Release overrides a refusal.
    // The test must come before the next line, which clears the flag.
    const bool deleteNow = !m_bLive || CanDelete();
    m_bLive = 0;
    if (deleteNow) {
        // A delivery further up the call stack still uses this object, so the deletion is only
        // noted here.
        if (m_nDelivering > 0) {
            m_bDeletePending = true;
        } else {
            delete this;
        }
        return;
    }
    if (COVELApplicationIface* app = COVELApplicationIface::GetThreadApplicationIface()) app->AddDeletionItem(this);
}

bool COVELIface::IsAttached(const COVELMechInst* inst) const {
    return std::find(m_mechInstList.begin(), m_mechInstList.end(), inst) != m_mechInstList.end();
}

// The position belongs to the object, so two enumerations of the same object disturb each other.
// At the end it stays at the list size, so a peer attached later is returned by the next call even
// without a restart.
int COVELIface::EnumMechInsts(int first, COVELMechInst*& inst) {
    if (first) m_mechInstPos = 0;
    if (m_mechInstPos < m_mechInstList.size()) {
        inst = m_mechInstList[m_mechInstPos++];
        return 1;
    }
    inst = nullptr;
    return 0;
}

COVELMechInst* COVELIface::GetMechInst(ELMechType mech) {
    for (COVELMechInst* inst : m_mechInstList) {
        COVELMechanism* engine = inst->GetMechanism();
        if (engine && engine->GetType() == mech) return inst;
    }
    return nullptr;
}

// Runs inside the COVELMechInst constructor, so an ELMechChanged override must not rely on the
// derived part of the new peer.
void COVELIface::AddMechInst(COVELMechInst* inst) {
    if (!inst || IsAttached(inst)) return;
    m_mechInstList.push_back(inst);
    ELMechChanged();
}

void COVELIface::RemoveMechInst(COVELMechInst* inst) {
    if (!inst) return;
    auto it = std::find(m_mechInstList.begin(), m_mechInstList.end(), inst);
    if (it != m_mechInstList.end()) {
        // With the position at 2, removing the peer at index 0 lowers it to 1, where the peer
        // formerly at index 2 now sits.
        const size_t index = static_cast<size_t>(it - m_mechInstList.begin());
        m_mechInstList.erase(it);
        // An enumeration in progress goes on with the peer after the one removed.
        if (index < m_mechInstPos) --m_mechInstPos;
    }
    ELMechChanged();
    // Must stay the last step, since Release may delete this object.
    if (m_mechInstList.empty() && (WasELCreated() || !IsValid())) Release();
}

int COVELIface::CanDelete() {
    for (COVELMechInst* inst : m_mechInstList)
        if (!inst->CanDelete()) return 0;
    return 1;
}

int COVELIface::EnumMechanisms(int first, COVELMechanism*& mech) { return COVELMechanism::EnumMechanisms(first, mech); }

COVELMechanism* COVELIface::GetMechanism(ELMechType mech) { return COVELMechanism::GetMechanism(mech); }

void COVELIface::AboutToRelease() {
    // Peers may leave during IfaceReleasing, which would upset a walk over the member list.
    // IsAttached compares addresses only, so a peer already deleted is skipped without being
    // dereferenced.
    const std::vector<COVELMechInst*> peers = m_mechInstList;
    ++m_nDelivering;
    for (COVELMechInst* inst : peers)
        if (IsAttached(inst)) inst->IfaceReleasing();
    // A release asked for meanwhile (the last peer left) is left to the owner's Release, which
    // follows and deletes at once (m_bLive is 0 by now); deleting here would leave it none.
    if (--m_nDelivering == 0) m_bDeletePending = false;
}

void COVELIface::GetDisplayName(std::string& text) {
    const char* typeName = GetTypeName();
    text = typeName ? typeName : "";
    std::string name;
    if (GetObjectName(name) && !name.empty()) text += " [" + name + "]";
    // The parent adds its own parents by recursion, which ends at the application or at an object
    // without a parent, so the chain must not form a loop.
    COVELIface* parent = GetNamingParent();
    if (parent && parent->GetType() != ELIfaceApplication) {
        std::string outer;
        parent->GetDisplayName(outer);
        text += " in " + outer;
    }
}

std::unique_ptr<COVELIfaceHandle> COVELIface::MakeHandle() {
    // An object waiting on the deletion list gets no new handles, though those made earlier still
    // lead to it until it is destroyed.
    if (!m_bLive) return nullptr;
    return std::make_unique<COVELIfaceHandle>(this);
}

void COVELIface::RecordAllocation(ELMechType mech) {
    std::string name;
    if (!GetObjectName(name)) name.clear();
    m_nAllocId = ELTraceRecordAllocation(mech, GetTypeName(), name);
}

ELEventState COVELIface::ForwardEvent(const std::string& event) {
    CStringArray none;
    return ForwardEvent(event, none);
}

ELEventState COVELIface::ForwardInvokeEvent(const std::string& event, const std::string& method,
                                            const CStringArray& args) {
    // Arguments "a" and "b" for method "M" are delivered as "M", "a", "b". Peers change this local
    // array, so their changes do not reach the caller.
    CStringArray all;
    all.reserve(args.size() + 1);
    all.push_back(method);
    all.insert(all.end(), args.begin(), args.end());
    return ForwardEvent(event, all);
}

ELEventState COVELIface::ForwardEvent(const std::string& event, CStringArray& args) {
    // Peers attached or detached by a script during the walk do not disturb it.
    const std::vector<COVELMechInst*> snapshot = m_mechInstList;
    // Peers answering no handler, continue, no handler give a count of 1 and the result
    // ELEventContinue. If the second answered cancel, the third would not be called.
    int handled = 0;
    ELEventState result = ELEventNoHandler;
    bool ended = false;
    ++m_nDelivering;
    for (COVELMechInst* inst : snapshot) {
        if (!IsAttached(inst)) continue;
        // Cleared for each peer, so that HasErrorMsg below speaks of this peer alone.
        ClearErrorMsg();
        const ELEventState state = inst->CallEvent(event, args);
        if (state == ELEventCancel || state == ELEventStop) {
            SetErrorMsg(ELMSG_EVENT_REFUSED);
            result = state;
            ended = true;
            break;
        }
        if (state == ELEventError) {
            // A message the script left on this object through its own calls says more.
            if (!HasErrorMsg()) {
                // The handler may have destroyed its own peer, so the pointer is passed on only
                // while it is still attached.
                COVELMechInst* source = IsAttached(inst) ? inst : nullptr;
                SetErrorMsg(ELMSG_EVENT_SCRIPT_ERROR, CStringArray{event}, source);
            }
            result = ELEventError;
            ended = true;
            break;
        }
        if (state != ELEventNoHandler) ++handled;
    }
    if (!ended) {
        ClearErrorMsg();
        result = handled > 0 ? ELEventContinue : ELEventNoHandler;
    }
    // Only the outermost delivery brings the count to 0. The object may be gone after this line,
    // so callers must not touch its members without knowing that it survived.
    if (--m_nDelivering == 0 && m_bDeletePending) delete this;
    return result;
}

uint16_t COVELIface::CheckValid() {
    if (IsValid()) {
        ClearErrorMsg();
        return 0;
    }
    SetErrorMsg(ELMSG_OBJECT_GONE);
    return static_cast<uint16_t>(GetTranslatedErrCode(ELMSG_OBJECT_GONE));
}

std::unique_ptr<COVELIfaceHandle*[]> COVELIfaceHandle::m_pTable;
int COVELIfaceHandle::m_nTableSize = 0;

size_t COVELIfaceHandle::BucketOf(const COVELIface* iface) {
    // Address 4096 shifted by 2 gives 1024, and 1024 modulo 103 selects bucket 97.
    return (reinterpret_cast<uintptr_t>(iface) >> 2) % static_cast<uintptr_t>(m_nTableSize);
}

void COVELIfaceHandle::Unlink(COVELIfaceHandle*& head, const COVELIfaceHandle* handle) {
    // Walking the links rather than the handles treats the bucket head like any inner link. A
    // handle that is not in the chain changes nothing, which the destructor's full scan relies on.
    for (COVELIfaceHandle** link = &head; *link; link = &(*link)->m_pNextInBucket) {
        if (*link == handle) {
            *link = handle->m_pNextInBucket;
            return;
        }
    }
}

COVELIfaceHandle::COVELIfaceHandle(COVELIface* iface) : m_pIface(iface) {
    // True for the first handle and again for the first one after InvalidateAll.
    if (!m_pTable || m_nTableSize <= 0) {
        m_pTable = std::make_unique<COVELIfaceHandle*[]>(kHandleTableSize);
        m_nTableSize = kHandleTableSize;
    }
    COVELIfaceHandle*& head = m_pTable[BucketOf(iface)];
    m_pNextInBucket = head;
    head = this;
}

COVELIfaceHandle::~COVELIfaceHandle() {
    if (!m_pTable || m_nTableSize <= 0) return;
    if (m_pIface) {
        Unlink(m_pTable[BucketOf(m_pIface)], this);
        return;
    }
    // A cleared handle no longer knows the address that chose its bucket, so every chain is
    // searched.
    for (int i = 0; i < m_nTableSize; ++i) Unlink(m_pTable[static_cast<size_t>(i)], this);
}

void COVELIfaceHandle::Invalidate(COVELIface* iface) {
    if (!iface || !m_pTable || m_nTableSize <= 0) return;
    // Different objects can share a bucket, hence the comparison. Cleared handles stay linked
    // until their own destructors run.
    for (COVELIfaceHandle* h = m_pTable[BucketOf(iface)]; h; h = h->m_pNextInBucket)
        if (h->m_pIface == iface) h->m_pIface = nullptr;
}

void COVELIfaceHandle::InvalidateAll() {
    if (!m_pTable) return;
    for (int i = 0; i < m_nTableSize; ++i)
        for (COVELIfaceHandle* h = m_pTable[static_cast<size_t>(i)]; h; h = h->m_pNextInBucket) h->m_pIface = nullptr;
    m_pTable.reset();
    m_nTableSize = 0;
}
