// The frame manager's bars and page tabs: the saved queries of the current business object in
// the toolbar's query box, the screen and view bars brought up to date after a view change, and
// the view a page tab opens.
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

// Fills the query box, refreshes the screen and view bars, and resolves page tabs to views. The
// bars work from screen and view definitions looked up in m_pModel, and the view bar's stored
// screen and business object names decide whether its buttons are rebuilt or just the active one
// changes. A page tab leads to its screen, then to a default view or the first usable accessible
// one, which GotoPageTab hands to BuildView. Preferences can supply the default query and, for one
// screen, the default view.
void COVFrameMgr::BuildQueryList(int newQuery, int mode) {
    if (!m_pQueryCombo || !m_pBusObj) return;
    std::string preferred;
    if (COVPrfVelmor* prefs = GetPrefs()) prefs->GetDefaultQuery(m_strViewName, preferred);
    CStringArray names;
    std::string selected;
    int show = 0;
    if (m_pBusObj->BuildQueryList(names, selected, show, newQuery && mode == 1,
                                  preferred.empty() ? nullptr : preferred.c_str())) {
        ProcessError(m_pBusObj);
        return;
    }
    InitQueryList(names, show, selected);
}

namespace {
constexpr uint16_t kCalendarScreen = 23166;
constexpr const char* kDefaultLogo = "Default";
}  // namespace

void COVFrameMgr::UpdateToolbars(const char* screenName, const char* viewName) {
    // 1.
    COVUdfScreen* screen = nullptr;
    COVUdfView* view = nullptr;
    // A nonzero result or a missing definition both end as null, so the code below has one test
    // for an unusable screen or view.
    if (m_pModel && screenName && *screenName && (m_pModel->GetScreenDef(screenName, screen) || !screen)) screen = nullptr;
    if (m_pModel && viewName && *viewName && (m_pModel->GetViewDef(viewName, view, 1) || !view)) view = nullptr;
    // 2.
    if (m_pScreenBar) m_pScreenBar->SetActiveItemCaption(screen ? screen->m_tabText.c_str() : "");
    if (!m_pViewBar) return;
    // 4.
    if (!screen || !view) {
        // Clearing the stored names matters as much as removing the buttons: the next usable
        // screen and view then differ from them and trigger a full rebuild.
        m_pViewBar->SetScreenName("");
        m_pViewBar->SetBusObjName("");
        m_pViewBar->SetTitleText("");
        if (m_pViewBar->GetCount() > 0) {
            m_pViewBar->RemoveAll();
            m_pViewBar->Rebuild();
        }
        m_pViewBar->SetLogoBitmap(static_cast<const char*>(nullptr));
        return;
    }
    // 3.
    if (m_pViewBar->GetScreenName() != screen->m_name || m_pViewBar->GetBusObjName() != view->m_busObjName) {
        m_pViewBar->SetScreenName(screen->m_name.c_str());
        m_pViewBar->SetBusObjName(view->m_busObjName.c_str());
        m_pViewBar->SetTitleText(screen->m_title.c_str());
        m_pViewBar->RemoveAll();
        // Names and bar items are paired by index, so the shorter list sets the limit: with five
        // names and four items, the fifth view gets no button.
        for (size_t i = 0; i < screen->m_viewNames.size() && i < screen->m_barItems.size(); ++i) {
            const std::string& name = screen->m_viewNames[i];
            const COVViewbarItemDef& item = *screen->m_barItems[i];
            if (!m_pModel->IsViewAccessible(name)) continue;
            // Views on another business object are left out unless the screen asks for all its
            // views.
            if (item.m_busObjName != view->m_busObjName && !screen->m_showAllViews) continue;
            m_pViewBar->AddViewItem(item.m_caption.c_str(), "", nullptr, name.c_str(), item.m_text2.c_str(), 0);
        }
        // The default logo covers both a screen without a bitmap category and a category whose
        // bitmap could not be set.
        if (screen->m_bitmapCategory.empty() || !m_pViewBar->SetLogoBitmap(screen->m_bitmapCategory.c_str()))
            m_pViewBar->SetLogoBitmap(kDefaultLogo);
        m_pViewBar->Rebuild();
    }
    m_pViewBar->SetActiveItemObject(viewName);
}

void COVFrameMgr::GetPageTabView(const char* pageTabName, COVUdfView*& result) {
    // 1.
    result = nullptr;
    COVPageTabDef* tab = nullptr;
    COVUdfScreen* screen = nullptr;
    // GetPageTabDef signals success with nonzero, whereas GetScreenDef and GetViewDef signal it
    // with zero, hence the opposite tests.
    if (!m_pModel || !pageTabName || !m_pModel->GetPageTabDef(pageTabName, tab) || !tab) return;
    if (m_pModel->GetScreenDef(tab->m_screenName, screen) || !screen) return;
    // 2.
    std::string defaultView = screen->m_defaultView;
    if (screen->m_name == GetLocalString(kCalendarScreen)) {
        if (COVPrfVelmor* prefs = GetPrefs()) {
            std::string chosen;
            prefs->GetCalendarDefView(chosen);
            // Each pair holds the string id of a preference value and the string id of the view it
            // selects. If chosen equals string 25453, defaultView becomes string 22553; a value
            // matching no pair keeps the screen's own default.
            static constexpr uint16_t kChoices[][2] = {{25450, 22551}, {25453, 22553}, {25451, 22552}};
            for (const auto& choice : kChoices)
                if (chosen == GetLocalString(choice[0])) defaultView = GetLocalString(choice[1]);
        }
    }
    // 3.
    COVUdfView* def = nullptr;
    // The default must be accessible and have a definition; otherwise the first accessible view
    // with a definition is taken, and result stays null if there is none.
    if (!defaultView.empty() && m_pModel->IsViewAccessible(defaultView) && m_pModel->GetViewDef(defaultView, def, 1) == 0 &&
        def) {
        result = def;
        return;
    }
    // 4.
    CStringArray views;
    m_pModel->GetAccessibleViews(screen->m_name, views);
    for (const std::string& name : views) {
        if (m_pModel->GetViewDef(name, def, 1) == 0 && def) {
            result = def;
            return;
        }
    }
}

int COVFrameMgr::GotoPageTab(const char* pageTabName) {
    ovui::WaitCursor wait;
    COVUdfView* view = nullptr;
    GetPageTabView(pageTabName, view);
    if (!view) return 0;
    const std::string name = view->m_name;
    BuildView(name.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr);
    return 1;
}
