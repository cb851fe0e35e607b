// What the frame manager shows in the main window's bars: the saved queries of the current
// business object in the toolbar's query box.
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/combo_box.h"
#include "uiframe/shell/frame_mgr.h"

void COVFrameMgr::BuildQueryList(int newQuery, int mode) {
    if (!m_pQueryCombo || !m_pBusObj) return;
    CStringArray names;
    std::string selected;
    int show = 0;
    if (m_pBusObj->BuildQueryList(names, selected, show, newQuery && mode == 1, nullptr)) {
        ProcessError(m_pBusObj);
        return;
    }
    m_pQueryCombo->resetContent();
    m_pQueryCombo->setCurSel(-1);
    m_pQueryCombo->show(show ? ovui::SW_SHOW : ovui::SW_HIDE);
    if (names.empty()) return;
    for (const std::string& name : names) m_pQueryCombo->addString(name);
    const int at = selected.empty() ? -1 : m_pQueryCombo->findStringExact(-1, selected);
    // findStringExact compares without case; the selection must be the name itself.
    m_pQueryCombo->setCurSel(at >= 0 && m_pQueryCombo->getLBText(at) == selected ? at : -1);
    m_pQueryCombo->invalidate();
}
