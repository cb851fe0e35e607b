// COVUndoPopup, the undo action of a popup opening or closing: undoing an opening closes the
// popup, undoing a closing goes back to the record and opens the popup on its field again; redo
// does the other. The popup hosts record one on opening and one on closing.
#pragma once
#include <cstdint>

#include "objmgr/buscomp/undo.h"
#include "platform/ui/window.h"

class COVFrame;
class COVFrameMgr;
class COVPopup;

class COVUndoPopup : public COVUndoAction {
    OV_DECLARE_DYNCREATE(COVUndoPopup)

public:
    static constexpr uint16_t kName = 23291;

    COVUndoPopup() = default;
    COVUndoPopup(COVPopup* host, int opening);
    ~COVUndoPopup() override;

    uint16_t Undo() override;
    uint16_t Redo() override;
    int IsOpening() const { return m_bOpening; }

    // The host's opening (1) or closing (0) recorded on its owner's component, unless an undo or
    // redo runs, the popup marks no undo or it hosts an association list.
    static void Record(COVPopup* host, int opening);

private:
    COVFrame* TargetApplet() const;

    COVFrameMgr* m_pFrameMgr = nullptr;
    ovui::WindowId m_nTargetId = 0;
    int m_bOpening = 0;
};
