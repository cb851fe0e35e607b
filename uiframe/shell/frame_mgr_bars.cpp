// What the frame manager shows in the main window's bars: the saved queries of the current
// business object in the toolbar's query box, and texts in the status bar's panes.
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/status_bar.h"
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

void COVFrameMgr::SetStatusBarText(const char* text, int pane) {
    ovui::Window* main = GetMainWnd();
    auto* bar = main ? dynamic_cast<ovui::StatusBar*>(main->childFromControlId(ovui::kStatusBarId)) : nullptr;
    if (!bar) return;
    bar->setPaneText(pane, text ? text : "", true);
    bar->updateWindow();
}
