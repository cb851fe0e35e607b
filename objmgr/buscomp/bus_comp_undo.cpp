// The undo operations of a business component: each reaches the list of its undo owner, so a
// pick, an association or a change in a group lands in the list of the component being edited.
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/undo.h"

void COVBusComp::GetUndoBusComp(COVBusComp*& owner) {
    owner = nullptr;
    if (m_nType == 2)
        GetParentBusComp(owner);
    else
        GetMasterBusComp(owner);
    if (!owner) owner = this;
}

COVUndo& COVBusComp::UndoList() {
    COVBusComp* bc = this;
    // A chain of owners is short; the bound keeps a faulty cycle from looping.
    for (int depth = 0; depth < 16; ++depth) {
        COVBusComp* owner = nullptr;
        bc->GetUndoBusComp(owner);
        if (owner == bc) break;
        bc = owner;
    }
    return *bc->m_pUndo;
}

void COVBusComp::AddUndo(COVUndoAction* action) { UndoList().AddAction(action); }
void COVBusComp::EndUndo(int commit) { UndoList().EndAction(commit); }
void COVBusComp::ClearUndo(COVBusComp* bc) { UndoList().Clear(bc); }
int COVBusComp::HasUndo() { return UndoList().HasUndo(); }
int COVBusComp::HasRedo() { return UndoList().HasRedo(); }
int COVBusComp::IsUndoRedoInProgress() { return UndoList().IsUndoRedoInProgress(); }

int COVBusComp::EnumUndo(int first, std::string& name, std::string& text) {
    return UndoList().EnumUndo(first, name, text);
}

int COVBusComp::EnumRedo(int first, std::string& name, std::string& text) {
    return UndoList().EnumRedo(first, name, text);
}

uint16_t COVBusComp::Undo() {
    COVUndo& list = UndoList();
    return SetStatus(list.Undo(), &list);
}

uint16_t COVBusComp::Redo() {
    COVUndo& list = UndoList();
    return SetStatus(list.Redo(), &list);
}
