/*
 * Records changes to components as actions and plays them backwards or forwards. The list holds
 * finished actions, with m_nDone as the border: those before it can be undone, those from it on
 * redone. AddAction opens an action, or nests it in the one already open, and each EndAction
 * closes the innermost open one; an outermost action enters the list only when it is committed.
 * Each kind of action notes record ids or values when created and when closed, and uses them to
 * find its row again. During a replay the list takes no new actions and ignores clears.
 */
#include "objmgr/buscomp/undo.h"

#include <algorithm>

#include "datamgr/repository/bo_def.h"
#include "objmgr/special/assoc_list.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVUndoAction, COVObject)
OV_IMPLEMENT_DYNCREATE(COVUndoInsert, COVUndoAction)
OV_IMPLEMENT_DYNCREATE(COVUndoUpdate, COVUndoAction)
OV_IMPLEMENT_DYNCREATE(COVUndoDelete, COVUndoAction)
OV_IMPLEMENT_DYNCREATE(COVUndoAssoc, COVUndoInsert)
OV_IMPLEMENT_DYNCREATE(COVUndo, COVObject)

namespace {

// The first count characters of text, never cutting a character's bytes.
std::string FirstChars(const std::string& text, size_t count) {
    // Counts in characters but cuts at a byte position, which is limited to the text's length in
    // case the last step went past it.
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) pos = ov::NextChar(text, pos);
    return text.substr(0, std::min(pos, text.size()));
}

std::string Format(uint16_t number, const CStringArray& parameters) {
    std::string text;
    COVObject::ovwsprintf(number, parameters, text);
    return text;
}

// How many characters of the old or new value an update's description shows.
constexpr size_t kValueStart = 25;

}  // namespace

// --- The action ---------------------------------------------------------------------------------

COVUndoAction::COVUndoAction() = default;

COVUndoAction::COVUndoAction(const std::string& name) { SetName(name); }

// Created before the change, so the id read here is that of the row active beforehand. If it
// cannot be read it stays empty, and GotoRecord then does not move.
COVUndoAction::COVUndoAction(const std::string& name, COVBusComp* bc, const std::string& field)
    : m_strField(field), m_pBusComp(bc) {
    SetName(name);
    if (bc) {
        bc->LockErrorMsg();
        if (bc->GetIdValue(m_strRecordId)) m_strRecordId.clear();
        bc->UnLockErrorMsg();
    }
}

COVUndoAction::~COVUndoAction() = default;

uint16_t COVUndoAction::DoEndAction(int) { return 0; }

// The field's error name, or the plain field name if the component does not know it; without a
// field, the component's name.
std::string COVUndoAction::Label() const {
    if (!m_strField.empty()) {
        COVField* field = nullptr;
        if (m_pBusComp && m_pBusComp->GetFieldDef(m_strField, field)) return field->GetErrorName();
        return m_strField;
    }
    return m_pBusComp ? m_pBusComp->GetName() : std::string();
}

// Builds both descriptions from the label as it is now, so the component and field must be set
// first. Derived constructors call it again with their own text.
void COVUndoAction::SetName(const std::string& name) {
    m_strName = name;
    const std::string label = Label();
    if (label.empty()) {
        m_strRedoDesc = Format(OVSTR_REDO_DESC, {name});
        m_strUndoDesc = Format(OVSTR_UNDO_DESC, {name});
    } else {
        m_strRedoDesc = Format(OVSTR_REDO_DESC_LABEL, {name, label});
        m_strUndoDesc = Format(OVSTR_UNDO_DESC_LABEL, {name, label});
    }
}

uint16_t COVUndoAction::Failed(uint16_t status, COVObjectBase* source) {
    SetErrorMsg(status, nullptr, source);
    return status;
}

// Hangs the action under the innermost open one. It is owned from the first line, so one that is
// refused because a nested action is already closed is deleted.
bool COVUndoAction::AddAction(COVUndoAction* action) {
    std::unique_ptr<COVUndoAction> taken(action);
    COVUndoAction* parent = this;
    while (parent->m_pOpenNested) {
        parent = parent->m_pOpenNested.get();
        if (!parent->m_bOpen) return false;
    }
    parent->m_pOpenNested = std::move(taken);
    return true;
}

// Closes one level per call, the innermost. With A holding B holding C, the first call ends C, the
// second B and the third A.
void COVUndoAction::EndAction(int commit) {
    if (!m_pOpenNested) {
        DoEndAction(commit);
        m_bOpen = 0;
        return;
    }
    m_pOpenNested->EndAction(commit);
    // Still open means that the call closed something deeper, so the nested action stays where it
    // is.
    if (m_pOpenNested->m_bOpen) return;
    // An action that is not committed, or whose parent keeps no nested ones, is dropped by the
    // reset below.
    if (commit && m_bKeepNested) m_arrNested.push_back(std::move(m_pOpenNested));
    m_pOpenNested.reset();
}

// Looks at this action and its finished nested ones, not at a nested one still open.
int COVUndoAction::HasBCAction(const COVBusComp* bc) const {
    if (m_pBusComp == bc) return 1;
    return std::any_of(m_arrNested.begin(), m_arrNested.end(), [&](const auto& nested) { return nested->HasBCAction(bc); })
               ? 1
               : 0;
}

// Makes the given record, or the action's own, the active one. An empty id or no component counts
// as success without a move.
uint16_t COVUndoAction::GotoRecord(const std::string* id) {
    const std::string& wanted = id ? *id : m_strRecordId;
    if (wanted.empty() || !m_pBusComp) return 0;
    std::string current;
    // Having no active row is no error here: current stays empty, differs from the wanted id, and
    // the row is looked up.
    if (uint16_t status = m_pBusComp->GetIdValue(current); status && status != OVMSG_NO_ACTIVE_ROW)
        return Failed(status, m_pBusComp);
    if (current == wanted) return 0;
    if (uint16_t status = m_pBusComp->PositionById(wanted, 0)) return Failed(status, m_pBusComp);
    return 0;
}

// Replays the nested actions, last one first when undoing, because later changes may build on
// earlier ones. A failure stops the run and does not restore what was already replayed.
uint16_t COVUndoAction::Replay(bool undo) {
    const size_t count = m_arrNested.size();
    for (size_t i = 0; i < count; ++i) {
        COVUndoAction& nested = *m_arrNested[undo ? count - 1 - i : i];
        if (uint16_t status = undo ? nested.Undo() : nested.Redo()) return Failed(status, &nested);
    }
    // Only the outermost action moves to its record and field, so nested ones do not make the
    // position jump about.
    if (!m_bTopLevel) return 0;
    if (uint16_t status = GotoRecord()) return status;
    if (!m_strField.empty() && m_pBusComp) m_pBusComp->NotifyNewActiveField(m_strField.c_str());
    return 0;
}

uint16_t COVUndoAction::Undo() { return Replay(true); }

uint16_t COVUndoAction::Redo() { return Replay(false); }

// --- The kinds ------------------------------------------------------------------------------------

COVUndoInsert::COVUndoInsert(COVBusComp* bc, int before, int copy)
    : COVUndoAction(std::string(), bc, std::string()), m_bBefore(before), m_bCopy(copy) {
    // Changes made inside an insert are not kept: undoing it deletes the row as a whole, and
    // neither Undo nor Redo here replays nested actions.
    m_bKeepNested = 0;
    SetName(GetLocalString(OVSTR_UNDO_INSERT));
}

uint16_t COVUndoInsert::DoEndAction(int commit) {
    // By now the new row has its id. The base class holds the other one, of the row that was
    // active before the insert.
    if (commit && m_pBusComp && m_pBusComp->GetIdValue(m_strNewRecordId)) m_strNewRecordId.clear();
    return 0;
}

uint16_t COVUndoInsert::Undo() {
    if (uint16_t status = GotoRecord(&m_strNewRecordId)) return status;
    if (uint16_t status = m_pBusComp->DeleteRecord(0)) return Failed(status, m_pBusComp);
    return 0;
}

// Returns to the row active before the insert, since the new row is placed relative to it and a
// copy is made from it.
uint16_t COVUndoInsert::Redo() {
    if (uint16_t status = GotoRecord()) return status;
    // Passes on the id of the first insert, so that other actions holding that id can still find
    // the row. It is cleared after the call, on failure too, so that it does not reach a later
    // insert.
    m_pBusComp->SetNextRowId(m_strNewRecordId, std::string());
    const uint16_t status = m_bCopy ? m_pBusComp->CopyRecord(m_bBefore) : m_pBusComp->NewRecord(m_bBefore);
    m_pBusComp->SetNextRowId(std::string(), std::string());
    return status ? Failed(status, m_pBusComp) : 0;
}

COVUndoUpdate::COVUndoUpdate(COVBusComp* bc, const std::string& field) : COVUndoAction(std::string(), bc, field) {
    SetName(GetLocalString(OVSTR_UNDO_UPDATE));
    if (bc) {
        bc->LockErrorMsg();
        // Read at creation, so the action must be made before the field is written; DoEndAction
        // reads the new value afterwards.
        if (bc->FieldValue(field, m_strOldValue)) m_strOldValue.clear();
        bc->UnLockErrorMsg();
    }
}

uint16_t COVUndoUpdate::DoEndAction(int commit) {
    if (!commit || !m_pBusComp) return 0;
    m_pBusComp->LockErrorMsg();
    if (m_pBusComp->FieldValue(m_strField, m_strNewValue)) m_strNewValue.clear();
    m_pBusComp->UnLockErrorMsg();
    const std::string label = Label();
    // Replaces the descriptions from SetName with ones that show the start of the new value for
    // redo and of the old one for undo.
    m_strRedoDesc = Format(OVSTR_REDO_DESC_UPDATE, {label, FirstChars(m_strNewValue, kValueStart)});
    m_strUndoDesc = Format(OVSTR_UNDO_DESC_UPDATE, {label, FirstChars(m_strOldValue, kValueStart)});
    return 0;
}

// Goes to the record, writes the old value, then lets the base class undo the nested actions. Redo
// keeps this same order with the new value.
uint16_t COVUndoUpdate::Undo() {
    if (uint16_t status = GotoRecord()) return status;
    if (uint16_t status = m_pBusComp->SetFieldValue(m_strField.c_str(), m_strOldValue.c_str(), 1, 0))
        return Failed(status, m_pBusComp);
    return COVUndoAction::Undo();
}

uint16_t COVUndoUpdate::Redo() {
    if (uint16_t status = GotoRecord()) return status;
    if (uint16_t status = m_pBusComp->SetFieldValue(m_strField.c_str(), m_strNewValue.c_str(), 1, 0))
        return Failed(status, m_pBusComp);
    return COVUndoAction::Redo();
}

COVUndoDelete::COVUndoDelete(COVBusComp* bc) : COVUndoAction(std::string(), bc, std::string()) {
    SetName(GetLocalString(OVSTR_UNDO_DELETE));
}

// Leaves bringing the row back to the component and does not position first, as the deleted row
// cannot be found by its id.
uint16_t COVUndoDelete::Undo() {
    if (uint16_t status = m_pBusComp->UndoDelete()) return Failed(status, m_pBusComp);
    return 0;
}

uint16_t COVUndoDelete::Redo() {
    if (uint16_t status = GotoRecord()) return status;
    if (uint16_t status = m_pBusComp->DeleteRecord(1)) return Failed(status, m_pBusComp);
    return 0;
}

COVUndoAssoc::COVUndoAssoc(COVBusComp* bc, COVAssocList* list, int before) : COVUndoInsert(bc, before, 0), m_pAssocList(list) {
    SetName(GetLocalString(OVSTR_UNDO_ASSOCIATE));
    if (list) {
        list->LockErrorMsg();
        // The row chosen in the association list at creation; Redo has to select it again before
        // it can add the association.
        if (list->GetIdValue(m_strAssocRecordId)) m_strAssocRecordId.clear();
        list->UnLockErrorMsg();
    }
}

// After the insert's own step has noted the new row's id, this also notes the id of the row in the
// link's intersection table. A link without such a table has nothing more to note.
uint16_t COVUndoAssoc::DoEndAction(int commit) {
    COVUndoInsert::DoEndAction(commit);
    if (!commit || !m_pBusComp) return 0;
    COVLinkDef* link = nullptr;
    m_pBusComp->GetLinkDef(link);
    if (!link || link->m_interTable.empty()) return 0;
    const std::string field =
        link->m_interTable + GetLocalString(OVSTR_QUERY_SEPARATOR) + GetLocalString(OVSTR_ID_FIELD);
    m_pBusComp->LockErrorMsg();
    if (m_pBusComp->FieldValue(field, m_strInterRecordId)) m_strInterRecordId.clear();
    m_pBusComp->UnLockErrorMsg();
    return 0;
}

uint16_t COVUndoAssoc::Redo() {
    if (uint16_t status = GotoRecord()) return status;
    if (m_pAssocList && !m_strAssocRecordId.empty()) {
        std::string current;
        m_pAssocList->LockErrorMsg();
        // An id that cannot be read counts as empty and so differs from the wanted one, which
        // leads to a positioning by id.
        if (m_pAssocList->GetIdValue(current)) current.clear();
        m_pAssocList->UnLockErrorMsg();
        if (current != m_strAssocRecordId)
            if (uint16_t status = m_pAssocList->PositionById(m_strAssocRecordId, 0)) return Failed(status, m_pAssocList);
    }
    // Both ids are passed on, that of the associated row and that of the intersection row, and
    // both are cleared after the call whatever its outcome.
    m_pBusComp->SetNextRowId(m_strNewRecordId, m_strInterRecordId);
    const uint16_t status = m_pBusComp->AddAssociation(m_bBefore);
    m_pBusComp->SetNextRowId(std::string(), std::string());
    return status ? Failed(status, m_pBusComp) : 0;
}

// --- The list ---------------------------------------------------------------------------------------

COVUndo::COVUndo() = default;

COVUndo::~COVUndo() = default;

// Owns the action at once, so one that arrives during a replay is deleted. This keeps the changes
// made by an undo or redo from being recorded as new ones.
void COVUndo::AddAction(COVUndoAction* action) {
    std::unique_ptr<COVUndoAction> taken(action);
    if (m_bInProgress || !action) return;
    if (m_pOpen) {
        m_pOpen->AddAction(taken.release());
        return;
    }
    taken->m_bTopLevel = 1;
    m_pOpen = std::move(taken);
}

void COVUndo::EndAction(int commit) {
    if (m_bInProgress || !m_pOpen) return;
    // A requested clear of everything also covers the action still open, so it is closed without
    // being kept.
    if (m_bClearAllPending) commit = 0;
    m_pOpen->EndAction(commit);
    if (m_pOpen->m_bOpen) return;
    if (commit) {
        // A new change makes the undone actions impossible to redo, so they go before it is
        // appended.
        RemoveRedo();
        // In this case the open action was already dropped and the pending clears were done.
        if (BeginEndAdjacent()) return;
        m_actions.push_back(std::move(m_pOpen));
        m_nDone = m_actions.size();
        // The oldest action goes and m_nDone moves with it, so that it still marks the same
        // border.
        if (m_actions.size() > kMaxActions) {
            m_actions.pop_front();
            --m_nDone;
        }
    }
    m_pOpen.reset();
    DoPendingClears();
}

// Runs only after m_pOpen is reset; with an action still open, Clear would just put the request
// off again.
void COVUndo::DoPendingClears() {
    if (m_bClearAllPending) Clear(nullptr);
    if (COVBusComp* bc = m_pDeferredClear) Clear(bc);
}

// Handles an action that ends a span, one whose m_spanMarker is false. If only actions of the same
// component lie between it and the begin marker, both markers are dropped and the actions stay:
// begin, A, B and the end leave A, B. An action of another component in between returns false, and
// the end marker is kept in the list.
bool COVUndo::BeginEndAdjacent() {
    if (!m_pOpen->m_spanMarker || *m_pOpen->m_spanMarker) return false;
    for (size_t i = m_nDone; i-- > 0;) {
        COVUndoAction& action = *m_actions[i];
        if (action.m_spanMarker && *action.m_spanMarker) {
            m_actions.erase(m_actions.begin() + static_cast<long>(i));
            --m_nDone;
            break;
        }
        if (action.m_pBusComp != m_pOpen->m_pBusComp) return false;
    }
    m_pOpen.reset();
    DoPendingClears();
    return true;
}

// Null clears everything, a component only what concerns it. While an action is open the request
// is noted, and EndAction carries it out.
void COVUndo::Clear(COVBusComp* bc) {
    if (m_bInProgress) return;
    if (!bc) {
        if (m_pOpen) {
            m_bClearAllPending = 1;
            return;
        }
        m_bClearAllPending = 0;
        RemoveAll();
        return;
    }
    if (m_pOpen) {
        m_pDeferredClear = bc;
        return;
    }
    m_pDeferredClear = nullptr;
    size_t newest = m_actions.size();
    for (size_t i = m_actions.size(); i-- > 0;)
        if (m_actions[i]->HasBCAction(bc)) {
            newest = i;
            break;
        }
    if (newest == m_actions.size()) return;
    // Actions are replayed in order, so those older than a removed one cannot be reached and go as
    // well. With 5 actions, 4 of them done, and the newest match at index 1, the first two go and
    // m_nDone becomes 2. A match that is last or already undone empties the list.
    if (newest + 1 == m_actions.size() || newest >= m_nDone) {
        RemoveAll();
        return;
    }
    m_actions.erase(m_actions.begin(), m_actions.begin() + static_cast<long>(newest + 1));
    m_nDone -= newest + 1;
}

void COVUndo::RemoveAll() {
    m_actions.clear();
    m_nDone = 0;
}

void COVUndo::RemoveRedo() { m_actions.erase(m_actions.begin() + static_cast<long>(m_nDone), m_actions.end()); }

void COVUndo::RemoveUndo() {
    m_actions.erase(m_actions.begin(), m_actions.begin() + static_cast<long>(m_nDone));
    m_nDone = 0;
}

// Undo takes the action just before the border and redo the one at it; the border moves only on
// success. With nothing to replay, the result is 0 and the message is cleared.
uint16_t COVUndo::Replay(bool undo) {
    if (undo ? !m_nDone : m_nDone >= m_actions.size()) {
        ClearErrorMsg();
        return 0;
    }
    m_bInProgress = 1;
    COVUndoAction& action = *m_actions[undo ? m_nDone - 1 : m_nDone];
    const uint16_t status = undo ? action.Undo() : action.Redo();
    m_bInProgress = 0;
    if (status) {
        // Must come before the removal below, which destroys the action it refers to.
        SetErrorMsg(status, nullptr, &action);
        // After a failure the remaining steps on that side no longer fit the data, so that whole
        // side is dropped and the other one stays.
        if (undo)
            RemoveUndo();
        else
            RemoveRedo();
        return status;
    }
    m_nDone = undo ? m_nDone - 1 : m_nDone + 1;
    ClearErrorMsg();
    return 0;
}

uint16_t COVUndo::Undo() { return Replay(true); }

uint16_t COVUndo::Redo() { return Replay(false); }

// Lists what can be undone, newest first. The first call sets the cursor and each later one moves
// it back; 0 with empty strings marks the end.
int COVUndo::EnumUndo(int first, std::string& name, std::string& text) {
    if (first) m_nUndoEnum = static_cast<long>(m_nDone) - 1;
    name.clear();
    text.clear();
    if (m_nUndoEnum < 0 || m_nUndoEnum >= static_cast<long>(m_actions.size())) return 0;
    const COVUndoAction& action = *m_actions[static_cast<size_t>(m_nUndoEnum--)];
    name = action.GetName();
    text = action.GetUndoDesc();
    return 1;
}

int COVUndo::EnumRedo(int first, std::string& name, std::string& text) {
    // Starts with the action that would be redone next and moves towards the end of the list; -1
    // means there is nothing to redo.
    if (first) m_nRedoEnum = m_nDone < m_actions.size() ? static_cast<long>(m_nDone) : -1;
    name.clear();
    text.clear();
    if (m_nRedoEnum < 0 || m_nRedoEnum >= static_cast<long>(m_actions.size())) return 0;
    const COVUndoAction& action = *m_actions[static_cast<size_t>(m_nRedoEnum++)];
    name = action.GetName();
    text = action.GetRedoDesc();
    return 1;
}
