// Cached updates over a component and its children: the component on which they begin owns the
// list of write requests that every component below it collects into, and writes or undoes the
// pending records of its tree when they end. Also the new-field-data blocks.
#include <string>
#include <utility>
#include <vector>

#include "datamgr/sql/cached_upd.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/om_messages.h"

namespace {

using CachedTreePositions = std::vector<std::pair<COVBusComp*, std::string>>;

// The queried components of a tree, parents before their children, each with its current row id.
void CollectCachedTree(COVBusComp* bc, CachedTreePositions& positions) {
    if (!bc->IsExecuted()) return;
    std::string id;
    if (bc->GetIdValue(id)) {
        id.clear();
        bc->ClearErrorMsg();
    }
    positions.emplace_back(bc, id);
    int first = 1;
    std::string name, position;
    for (COVBusComp* child = nullptr; bc->EnumChildBusComps(first, name, child, position); first = 0)
        CollectCachedTree(child, positions);
}

// Writes given up had been shown as written: the top is queried again and each component of the
// tree goes back to its record where that is still there (a child is queried by its parent's move).
uint16_t ReadCachedTreeAgain(COVBusComp* top, const CachedTreePositions& positions) {
    for (const auto& [bc, id] : positions) {
        if (bc != top && !bc->IsExecuted()) continue;
        uint16_t status = bc == top ? bc->Execute(0, 0, 0) : 0;
        if (!status) status = bc->InvalidateMvgBusComps();
        if (!status && !id.empty() && bc->PositionById(id, 0) == 0) {
            bc->NotifyNewData();
            continue;
        }
        if (!status) {
            bc->ClearErrorMsg();
            status = bc->Home();
        }
        if (status) {
            if (bc != top) top->SetErrorMsg(status, nullptr, bc);
            return status;
        }
    }
    return 0;
}

}  // namespace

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
    // Collected writes given up leave the tree showing them: it reads its rows again at the end.
    CachedTreePositions positions;
    if (!commit && m_pCachedUpdArray && m_pCachedUpdArray->GetNumDescs() > 0) CollectCachedTree(this, positions);
    if (uint16_t status = SqlEndCachedUpdates(commit)) return status;
    m_bCachedUpdMode = 0;
    int first = 1;
    std::string name, position;
    for (COVBusComp* child = nullptr; EnumChildBusComps(first, name, child, position); first = 0)
        if (child->m_bCachedUpdMode)
            if (uint16_t status = child->EndCachedUpdates(commit)) return SetStatus(status, child);
    if (uint16_t status = ReadCachedTreeAgain(this, positions)) return status;
    ClearErrorMsg();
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
