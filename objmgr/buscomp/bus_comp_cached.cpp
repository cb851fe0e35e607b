// Cached updates over a component and its children: the component on which they begin owns the
// list of write requests that every component below it collects into, and writes or undoes the
// pending records of its tree when they end. Also the new-field-data blocks.
#include "datamgr/sql/cached_upd.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/om_messages.h"

COVCachedUpdArray* COVBusComp::GetCachedUpdArray() const {
    for (const COVBusComp* bc = this; bc; bc = bc->m_pParent)
        if (bc->m_pCachedUpdArray) return bc->m_pCachedUpdArray;
    return nullptr;
}

uint16_t COVBusComp::BeginCachedUpdates() {
    if (!m_bCachedUpdAllowed) return Fail(OVMSG_CACHED_UPD_REFUSED, {m_strName});
    if (m_bCachedUpdMode) return Fail(OVMSG_CACHED_UPD_BEGUN, {m_strName});
    const bool owner = !GetCachedUpdArray();
    if (owner) m_pCachedUpdArray = new COVCachedUpdArray;
    std::vector<COVBusComp*> begun;
    auto undo = [&](uint16_t status, COVObjectBase* source) {
        for (COVBusComp* child : begun) child->EndCachedUpdates(0);
        if (owner) {
            delete m_pCachedUpdArray;
            m_pCachedUpdArray = nullptr;
        }
        return source ? SetStatus(status, source) : status;
    };
    int first = 1;
    std::string name, position;
    for (COVBusComp* child = nullptr; EnumChildBusComps(first, name, child, position); first = 0) {
        if (uint16_t status = child->BeginCachedUpdates()) return undo(status, child);
        begun.push_back(child);
    }
    if (uint16_t status = SqlBeginCachedUpdates()) return undo(status, nullptr);
    return 0;
}

uint16_t COVBusComp::EndCachedUpdates(int commit) {
    if (!m_bCachedUpdMode) return Fail(OVMSG_CACHED_UPD_NOT_BEGUN, {m_strName});
    if (m_pCachedUpdArray)
        if (uint16_t status = commit ? WriteChildRecs() : UndoChildRecs()) return status;
    if (uint16_t status = SqlEndCachedUpdates(commit)) return status;
    m_bCachedUpdMode = 0;
    int first = 1;
    std::string name, position;
    for (COVBusComp* child = nullptr; EnumChildBusComps(first, name, child, position); first = 0)
        if (child->m_bCachedUpdMode)
            if (uint16_t status = child->EndCachedUpdates(commit)) return SetStatus(status, child);
    return 0;
}

uint16_t COVBusComp::WriteChildRecs() {
    if (uint16_t status = WriteRecord()) return status;
    int first = 1;
    std::string name, position;
    for (COVBusComp* child = nullptr; EnumChildBusComps(first, name, child, position); first = 0)
        if (uint16_t status = child->WriteChildRecs()) return SetStatus(status, child);
    return 0;
}

uint16_t COVBusComp::UndoChildRecs() {
    if (uint16_t status = UndoRecord(0)) return status;
    int first = 1;
    std::string name, position;
    for (COVBusComp* child = nullptr; EnumChildBusComps(first, name, child, position); first = 0)
        if (uint16_t status = child->UndoChildRecs()) return SetStatus(status, child);
    return 0;
}

void COVBusComp::BeginNewFldDataBlock() {
    if (m_nNewFldDataBlockDepth++ == 0 && m_nType == 2 && m_pMaster && m_pMaster != this)
        m_pMaster->BeginNewFldDataBlock();
}

void COVBusComp::EndNewFldDataBlock() {
    if (m_nNewFldDataBlockDepth == 0) return;
    if (--m_nNewFldDataBlockDepth > 0) return;
    m_setNewFldDataBlockNames.clear();
    if (m_nType == 2 && m_pMaster && m_pMaster != this) m_pMaster->EndNewFldDataBlock();
}
