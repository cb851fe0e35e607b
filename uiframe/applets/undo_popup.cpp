/*
 * Records the opening or closing of a popup as an undo action on the owner's business component.
 * Record filters out cases that must leave no trace and hands over a new action; the constructor
 * stores the owner's window id rather than a pointer. Undo and Redo then look the applet up again
 * through TargetApplet, and Redo is Undo run with the opening flag turned over.
 */
#include "uiframe/applets/undo_popup.h"

#include <string>
#include <utility>

#include "objmgr/buscomp/bus_comp.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_list_popup.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/popup_applet.h"
#include "uiframe/shell/frame_mgr.h"

OV_IMPLEMENT_DYNCREATE(COVUndoPopup, COVUndoAction)

namespace {

bool IsPopupApplet(const COVFrame* frame) {
    return dynamic_cast<const COVFramePopup*>(frame) || dynamic_cast<const COVFrameListPopup*>(frame);
}

COVPopup* HostOf(COVFrame* frame) {
    if (auto* form = dynamic_cast<COVFramePopup*>(frame)) return form->GetHost();
    if (auto* list = dynamic_cast<COVFrameListPopup*>(frame)) return list->GetHost();
    return nullptr;
}

std::string NameText(COVPopup* host) {
    COVFrameMgr* mgr = host ? host->GetFrameMgr() : nullptr;
    return mgr ? mgr->GetLocalString(COVUndoPopup::kName) : std::string();
}

}  // namespace

COVUndoPopup::COVUndoPopup(COVPopup* host, int opening)
    : COVUndoAction(NameText(host), host && host->GetOwner() ? host->GetOwner()->GetBusComp() : nullptr,
                    host ? host->GetFieldName() : std::string()),
      m_pFrameMgr(host ? host->GetFrameMgr() : nullptr), m_bOpening(opening) {
    COVFrame* owner = host ? host->GetOwner() : nullptr;
    // An owner that is itself a popup applet leaves the id at 0, so TargetApplet works from the
    // active frame instead.
    if (owner && !IsPopupApplet(owner)) m_nTargetId = owner->id();
    // The descriptions name the popup's field.
    m_strUndoDesc = m_strRedoDesc = host ? host->GetFieldName() : std::string();
    if (!opening) std::swap(m_strUndoDesc, m_strRedoDesc);
}

COVUndoPopup::~COVUndoPopup() = default;

void COVUndoPopup::Record(COVPopup* host, int opening) {
    if (!host || host->GetNoUndo()) return;
    COVFrame* owner = host->GetOwner();
    COVBusComp* bc = owner ? owner->GetBusComp() : nullptr;
    COVFrame* hosted = host->GetHostedFrame();
    if (!bc || !hosted || bc->IsUndoRedoInProgress()) return;
    if (auto* list = dynamic_cast<COVFrameListPopup*>(hosted); list && list->IsAssocPopup()) return;
    bc->AddUndo(new COVUndoPopup(host, opening));
    bc->EndUndo(1);
}

COVFrame* COVUndoPopup::TargetApplet() const {
    if (auto* target = dynamic_cast<COVFrame*>(ovui::Window::fromId(m_nTargetId))) return target;
    COVFrame* active = m_pFrameMgr ? m_pFrameMgr->GetActiveFrame() : nullptr;
    // With a popup applet active, the applet that opened it is its host's owner.
    if (m_bOpening && IsPopupApplet(active))
        if (COVPopup* host = HostOf(active)) return host->GetOwner();
    return active;
}

uint16_t COVUndoPopup::Undo() {
    COVFrame* applet = TargetApplet();
    uint16_t status = 0;
    if (!applet) return 0;
    if (m_bOpening) {
        // Marked before the focus moves, so a closing that this brings about makes Record return
        // without adding another action.
        if (COVPopup* popup = applet->GetPopup()) popup->SetNoUndo(1);
        if (m_pFrameMgr) m_pFrameMgr->FrameHasFocus(applet);
        return 0;
    }
    // The record comes first: a nonzero status is returned and the popup stays closed.
    status = GotoRecord();
    if (status == 0 && !m_strField.empty()) {
        applet->NotifyNewActiveField(m_strField.c_str(), nullptr);
        applet->NotifyPickRequired(m_strField.c_str());
    }
    return status;
}

uint16_t COVUndoPopup::Redo() {
    // TargetApplet reads the flag too, so it is flipped for the whole call and then restored.
    m_bOpening = !m_bOpening;
    const uint16_t status = Undo();
    m_bOpening = !m_bOpening;
    return status;
}
