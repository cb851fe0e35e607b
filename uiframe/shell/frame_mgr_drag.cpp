// The frame manager's drag and drop: the drag-drop manager made at Init with the bookmark file
// type, the navigation handler, the drag object and the drop source, and the drag of the active
// applet's records.
#include "platform/core/library.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/drop_source.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

constexpr uint16_t kStrExtension = 25021, kStrDisplayName = 25022;
constexpr const char* kTypeName = "OrvaneData";

}  // namespace

void COVFrameMgr::InitDragDrop() {
    // 3.
    if (!m_pDDM) m_pDDM = std::make_unique<COVDDM>();
    DDM_TYPEINFO type;
    type.extension = GetLocalString(kStrExtension);
    type.typeName = kTypeName;
    type.displayName = GetLocalString(kStrDisplayName);
    type.iconFile = ov::ProgramPath();
    m_pDDM->Initialize(this, &type, 1);
    m_pDDM->RegisterShellOpenHandler(&OVNavigationHandler, reinterpret_cast<intptr_t>(this), 0);
    // 4.
    if (!m_pDragData) m_pDragData = std::make_unique<COVInternalDragData>();
    if (!m_pDropSource) m_pDropSource = std::make_unique<COVOleDropSource>(this);
}

int COVFrameMgr::DoDragDrop(ovui::Window* window, ovui::Point press) {
    COVFrame* frame = m_pActiveFrame;
    if (!window || !frame || !frame->IsDragSource() || !m_pDDM || !m_pDropSource) return 0;
    m_pDragSource = m_pDDM->CreateDataSource();
    m_bInternalDrag = 1;
    m_pDropSource->m_pDataSource = m_pDragSource.get();
    m_pDropSource->NeedToBeginDrag(*window, press, [this](int) {
        m_bInternalDrag = 0;
        m_pDropSource->ResetState();
    });
    return 1;
}
