// The undo list of a business component and its actions. A change made through a component
// (a field set, a record inserted, copied or deleted, an association, a pick) is recorded as an
// action: opened with AddAction before the change, closed with EndAction(1) on success or
// EndAction(0) on failure. An action opened while another is open becomes its nested action.
// The list keeps the 25 newest closed actions; Undo and Redo replay one top action at a time.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "objmgr/buscomp/bus_comp.h"

class COVAssocList;

class COVBusComp;

class COVUndoAction : public COVObject {
    OV_DECLARE_DYNCREATE(COVUndoAction)
    friend class COVUndo;

public:
    COVUndoAction();
    explicit COVUndoAction(const std::string& name);
    // Names the action and remembers the row id of bc's current record (empty without one).
    COVUndoAction(const std::string& name, COVBusComp* bc, const std::string& field);
    ~COVUndoAction() override;

    virtual uint16_t DoEndAction(int commit);
    virtual uint16_t Redo();
    virtual uint16_t Undo();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetUndoDesc() const { return m_strUndoDesc; }
    const std::string& GetRedoDesc() const { return m_strRedoDesc; }
    const std::string& GetFieldName() const { return m_strField; }
    const std::string& GetRecordId() const { return m_strRecordId; }
    COVBusComp* GetBusComp() const { return m_pBusComp; }
    // Null for an ordinary action, true for a begin marker, false for an end marker.
    const std::optional<bool>& GetSpanMarker() const { return m_spanMarker; }
    int IsOpen() const { return m_bOpen; }
    int IsTopLevel() const { return m_bTopLevel; }
    size_t GetNumNested() const { return m_arrNested.size(); }

protected:
    // Nests action under the innermost open action; false (action deleted) when a closed one
    // is met on the way.
    bool AddAction(COVUndoAction* action);
    // Ends the innermost open action, keeping it in its parent when commit and keep-nested.
    void EndAction(int commit);
    // Moves the component to id (null: the recorded record); an empty id does nothing.
    uint16_t GotoRecord(const std::string* id = nullptr);
    // Whether this action or one nested in it, at any depth, is of bc.
    int HasBCAction(const COVBusComp* bc) const;
    // Sets the name and both descriptions from the field's label or the component's name.
    void SetName(const std::string& name);
    // The status with source's error stack behind it.
    uint16_t Failed(uint16_t status, COVObjectBase* source);
    // The nested actions undone last to first (redone first to last); then a top action goes
    // back to its record and asks for the focus on its field.
    uint16_t Replay(bool undo);

    std::string m_strRedoDesc;
    std::string m_strUndoDesc;
    std::optional<bool> m_spanMarker;
    int m_bOpen = 1;
    int m_bKeepNested = 1;
    int m_bTopLevel = 0;
    std::string m_strField;
    std::string m_strName;
    COVBusComp* m_pBusComp = nullptr;
    std::unique_ptr<COVUndoAction> m_pOpenNested;
    std::string m_strRecordId;
    std::vector<std::unique_ptr<COVUndoAction>> m_arrNested;

    // The label of the descriptions: the field's display name, else the component's name.
    std::string Label() const;
};

// A new record or a copy: undone by deleting it, redone with the same row id.
class COVUndoInsert : public COVUndoAction {
    OV_DECLARE_DYNCREATE(COVUndoInsert)

public:
    COVUndoInsert() = default;
    COVUndoInsert(COVBusComp* bc, int before, int copy);
    uint16_t DoEndAction(int commit) override;
    uint16_t Redo() override;
    uint16_t Undo() override;
    const std::string& GetNewRecordId() const { return m_strNewRecordId; }

protected:
    int m_bBefore = 0;
    int m_bCopy = 0;
    std::string m_strNewRecordId;
};

// A field value set: undone and redone without validation.
class COVUndoUpdate : public COVUndoAction {
    OV_DECLARE_DYNCREATE(COVUndoUpdate)

public:
    COVUndoUpdate() = default;
    // Remembers the field's value before the change.
    COVUndoUpdate(COVBusComp* bc, const std::string& field);
    uint16_t DoEndAction(int commit) override;
    uint16_t Redo() override;
    uint16_t Undo() override;
    const std::string& GetOldValue() const { return m_strOldValue; }
    const std::string& GetNewValue() const { return m_strNewValue; }

protected:
    std::string m_strNewValue;
    std::string m_strOldValue;
};

// A deferred delete: undone while the delete is still pending.
class COVUndoDelete : public COVUndoAction {
    OV_DECLARE_DYNCREATE(COVUndoDelete)

public:
    COVUndoDelete() = default;
    explicit COVUndoDelete(COVBusComp* bc);
    uint16_t Redo() override;
    uint16_t Undo() override;
};

// An association added to a group through its association list: undone as an insert, redone by
// associating the list's record again with the same row ids.
class COVUndoAssoc : public COVUndoInsert {
    OV_DECLARE_DYNCREATE(COVUndoAssoc)

public:
    COVUndoAssoc() = default;
    COVUndoAssoc(COVBusComp* bc, COVAssocList* list, int before);
    uint16_t DoEndAction(int commit) override;
    uint16_t Redo() override;
    const std::string& GetInterRecordId() const { return m_strInterRecordId; }

protected:
    std::string m_strAssocRecordId;
    COVAssocList* m_pAssocList = nullptr;
    std::string m_strInterRecordId;
};

class COVUndo : public COVObject {
    OV_DECLARE_DYNCREATE(COVUndo)

public:
    // The number of closed actions kept.
    static constexpr size_t kMaxActions = 25;

    COVUndo();
    ~COVUndo() override;

    // Takes action; while an undo or redo runs it is deleted unrecorded.
    void AddAction(COVUndoAction* action);
    void EndAction(int commit);
    // Null: every action; else the actions up to the newest one that involves bc. While an
    // action is open the clear waits for its end.
    void Clear(COVBusComp* bc);
    uint16_t Undo();
    uint16_t Redo();
    int HasUndo() const { return m_nDone > 0 ? 1 : 0; }
    int HasRedo() const { return m_nDone < m_actions.size() ? 1 : 0; }
    int IsUndoRedoInProgress() const { return m_bInProgress; }
    int HasOpenAction() const { return m_pOpen ? 1 : 0; }
    // With first the newest done (undone) action; each call the next older (newer) one.
    int EnumUndo(int first, std::string& name, std::string& text);
    int EnumRedo(int first, std::string& name, std::string& text);

protected:
    // Disposes of a committed end marker with its begin marker when nothing of another
    // component lies between them; true when the action was disposed of.
    bool BeginEndAdjacent();
    void RemoveAll();
    void RemoveRedo();
    void RemoveUndo();

private:
    void DoPendingClears();
    // Undo or Redo: one top action; a failure drops the history on that side.
    uint16_t Replay(bool undo);

    int m_bClearAllPending = 0;
    int m_bInProgress = 0;
    // Enumeration cursors: indices into the actions, -1 at the end.
    long m_nRedoEnum = -1;
    long m_nUndoEnum = -1;
    std::unique_ptr<COVUndoAction> m_pOpen;
    COVBusComp* m_pDeferredClear = nullptr;
    // The oldest at the front; the first m_nDone are done, the rest undone.
    std::deque<std::unique_ptr<COVUndoAction>> m_actions;
    size_t m_nDone = 0;
};

// The recording of one change by the operation that makes it: the action is made and added
// unless an undo or redo runs; it is closed with EndUndo(1) after Commit, else with EndUndo(0)
// when the recording ends.
class COVUndoRecording {
public:
    template <typename Make>
    COVUndoRecording(COVBusComp& bc, Make make) : m_bc(bc) {
        if (bc.IsUndoRedoInProgress()) return;
        bc.AddUndo(make());
        m_bOpen = true;
    }
    ~COVUndoRecording() { End(0); }
    COVUndoRecording(const COVUndoRecording&) = delete;
    COVUndoRecording& operator=(const COVUndoRecording&) = delete;
    void Commit() { End(1); }

private:
    void End(int commit) {
        if (!m_bOpen) return;
        m_bOpen = false;
        m_bc.EndUndo(commit);
    }
    COVBusComp& m_bc;
    bool m_bOpen = false;
};
