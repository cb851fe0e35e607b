/*
 * Turns a toolbar definition into a live, docked toolbar. The name picks the class, the
 * preferences supply zoom and any saved command list, and a lookup passed in by the caller turns
 * item names into buttons. The buttons are in place before the window is made, and the frame
 * manager is linked to the special bars only once that has succeeded.
 */
#include "uiframe/shell/toolbar_builder.h"

#include "common/udf_app.h"
#include "platform/core/text.h"
#include "platform/ui/main_frame.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/shell/toolbar_combo.h"

// An empty item also counts as a separator, as "---" does; "-x" does not.
bool OVIsToolBarSeparator(const std::string& item) { return item.find_first_not_of('-') == std::string::npos; }

std::unique_ptr<COVToolBar> OVNewToolBar(const std::string& name, COVFrameMgr* frameMgr) {
    if (ov::EqualsNoCase(name, "Main")) return std::make_unique<COVToolBarCombo>(frameMgr);
    if (ov::EqualsNoCase(name, "History")) return std::make_unique<COVThreadBar>(frameMgr, COVThreadBar::kBaseId);
    return std::make_unique<COVToolBar>(name.c_str(), frameMgr);
}

void OVAddToolBarItems(COVToolBar& bar, const std::vector<std::string>& items, const OVFindToolBarCommand& find) {
    for (const std::string& item : items) {
        if (OVIsToolBarSeparator(item)) {
            bar.AddSeparator();
            continue;
        }
        OVToolBarCommand c;
        // An item the lookup does not know is skipped, and without a lookup only separators are
        // added.
        if (!find || !find(item, c)) continue;
        bar.AddButton(c.name.c_str(), c.id, c.bitmap.c_str(), c.caption.c_str(), c.toolTip.c_str(), c.shortcut.c_str(),
                      c.helpId);
    }
}

std::unique_ptr<COVToolBar> OVMakeToolBar(COVFrameMgr& frameMgr, ovui::MainFrame& frame, const COVToolbarDef& def,
                                          uint32_t id, int height, const OVFindToolBarCommand& find) {
    std::unique_ptr<COVToolBar> bar = OVNewToolBar(def.m_name, &frameMgr);
    bar->SetDisplayName(def.m_displayName.c_str());
    COVPrfVelmor* prefs = frameMgr.GetPrefs();
    // Set before the buttons are added, so their pictures are made once, at the final size.
    if (prefs && prefs->GetLargeButtons()) bar->SetZoomFactor(2);
    bar->SetHeight(height);
    bar->SetTileBitmap(unsigned(COVToolBar::kTileBitmap));
    COVPrfToolbar* found = nullptr;
    const bool hasSaved = prefs && prefs->GetToolbarByName(def.m_name.c_str(), found) && found;
    const std::unique_ptr<COVPrfToolbar> saved(found);  // ours to delete
    // A saved list replaces the default items completely, even when it is empty.
    OVAddToolBarItems(*bar, hasSaved ? saved->m_commands : def.m_items, find);
    if (!bar->Create(&frame, id)) return nullptr;
    if (hasSaved && !saved->m_bShown) frame.showControlBar(bar.get(), false, false);
    // The frame manager gets plain pointers into a bar the caller owns.
    if (auto* main = dynamic_cast<COVToolBarCombo*>(bar.get())) frameMgr.m_pQueryCombo = main->GetComboBox();
    if (auto* history = dynamic_cast<COVThreadBar*>(bar.get())) {
        frameMgr.m_pThreadBar = history;
        if (frameMgr.m_pThreadArray) frameMgr.m_pThreadArray->SetThreadBar(history);
    }
    return bar;
}
