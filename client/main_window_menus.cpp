// The menu bar of the main window: resource 128 with the items of switched-off features taken
// out, the Screens menu filled with the screens and views the user may open, the application
// method menu before the last pop-up; and the view pop-up menu of the history bar's last button.
#include "client/main_window.h"
#include "client/cti_object.h"

#include <algorithm>
#include <map>

#include "client/velmor_app.h"
#include "common/udf_app.h"
#include "datamgr/repository/report_def.h"
#include "datamgr/model/product_config.h"
#include "ids/command_ids.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/text.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// These ids must match the command ids of the items in the menu resource: RemoveCommand finds
// items by id, so a wrong value here would leave the item in the menu.
constexpr uint32_t kCmdLogOnAgain = 15380, kCmdMergeRecords = 15361,
                   kCmdShowTotals = 15347, kCmdChangePosition = 15362, kCmdTelephonyBar = 15377,
                   kCmdAboutView = 15373, kCmdAboutRepository = 15405;
// Zero-based places on the bar as the resource lays it out. They hold only while nothing before
// them is removed or inserted: once the telephony pop-up at 7 is deleted, Help moves from 8 to 7,
// which is why BuildMenus fetches Help first.
constexpr int kPosFile = 0, kPosEdit = 1, kPosView = 2, kPosScreens = 3, kPosTelephony = 7, kPosHelp = 8;
constexpr int kStyleWithoutMerge = 4;
constexpr int kSysPrefDatabaseStyle = 2;

// Deletes the item with the command id from the pop-up.
void RemoveCommand(ovui::Menu& popup, uint32_t id) { popup.deleteMenu(id, ovui::MF_BYCOMMAND); }

// The database style: the docked data source's own SQL style, else the system preference.
int DatabaseStyle(COVUdfLoader& model, COVProductConfig& config) {
    COVDataSource* source = nullptr;
    if (config.m_bDocked && config.LookupDataSource(config.m_dataSourceName.c_str(), source) && source)
        return source->m_sqlStyle;
    // Starting at 0 means that a lookup which leaves the value alone yields a style other than
    // kStyleWithoutMerge, so the merge command stays in the menu.
    int style = 0;
    model.LockErrorMsg();
    model.GetSystemPreference(kSysPrefDatabaseStyle, style);
    model.UnLockErrorMsg();
    return style;
}

// The running count of items in the current column; a new column starts when it reaches the limit.
struct Columns {
    int perColumn = 0;  // 0: no breaks
    int count = 0;
    // Must be called once for each item appended, because the call itself does the counting. With
    // perColumn 3, items one to three get 0; the fourth finds count at 3, gets the break flag and
    // restarts the count at 1, so the seventh is the next to break. A negative limit works like 0.
    uint32_t Break() {
        uint32_t flags = 0;
        if (perColumn > 0 && count >= perColumn) {
            flags = ovui::MF_MENUBARBREAK;
            count = 0;
        }
        ++count;
        return flags;
    }
};

}  // namespace

// Makes a deep copy of a pop-up and hangs it on target under the given text, returning 1 on
// success and 0 as soon as one append fails. Command ids are carried over unchanged, so copied
// items trigger the same commands.
int COVMainWindow::CopyPopupMenu(const ovui::Menu& source, ovui::Menu& target, const std::string& text) {
    auto copy = ovui::Menu::createPopupMenu();
    for (const ovui::Menu::Item& item : source.items()) {
        bool ok = false;
        if (item.flags & ovui::MF_SEPARATOR) {
            ok = copy->appendMenu(ovui::MF_SEPARATOR, 0);
        } else if (item.submenu) {
            // The recursive call attaches the nested copy to this level's copy, so the tree is
            // built from the inside out.
            ok = CopyPopupMenu(*item.submenu, *copy, item.text);
        } else {
            ok = copy->appendMenu(item.flags & ~ovui::MF_POPUP, item.id, item.text);
        }
        if (!ok) return 0;
    }
    // The copy joins target last, once it is complete; a failure further up leaves target as it
    // was.
    return target.appendMenu(ovui::MF_POPUP, copy, text) ? 1 : 0;
}

// Fills popup with the screen's views. viewList is extended, not cleared, so several screens can
// share one list and their command ids run on without overlap. Returns 0 when the views can't be
// fetched, otherwise 1, even if no view qualified.
int COVMainWindow::AddScreenViewItems(ovui::Menu& popup, const COVUdfScreen& screen, CStringArray& viewList,
                                      uint32_t firstId, int perColumn) {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    CStringArray views;
    if (!model->GetAccessibleViews(screen.m_name, views)) return 0;
    // The views that take part: defined, with a menu text, listed in the menu.
    std::vector<COVUdfView*> defs;
    for (const std::string& name : views) {
        COVUdfView* def = nullptr;
        model->LockErrorMsg();
        const uint16_t status = model->GetViewDef(name, def, 0);
        model->UnLockErrorMsg();
        // A zero status means the definition was found. Views that don't take part leave a null
        // entry, which both passes below have to skip.
        defs.push_back(!status && def && !def->m_menuText.empty() && def->m_inViewMenu ? def : nullptr);
    }
    Columns columns{perColumn, 0};
    auto append = [&](ovui::Menu& menu, const COVUdfView& def, uint32_t flags) {
        // The name goes in first, then the id is taken from its index: with five names already
        // listed, the new one has index 5 and gets firstId + 5. This pairing is what lets
        // onMenuSelect and ShowViewMenu turn a command id back into a view, so the list must never
        // be reordered.
        viewList.push_back(def.m_name);
        menu.appendMenu(flags, firstId + uint32_t(viewList.size() - 1), def.m_menuText);
    };
    std::vector<std::string> categories;
    // First pass: views without a submenu text go straight into the pop-up, while the submenu
    // texts of the others are collected once each, ignoring case.
    for (COVUdfView* def : defs) {
        if (!def) continue;
        if (def->m_subMenuText.empty()) {
            append(popup, *def, columns.Break());
        } else if (std::none_of(categories.begin(), categories.end(),
                                [&](const std::string& c) { return ov::EqualsNoCase(c, def->m_subMenuText); })) {
            categories.push_back(def->m_subMenuText);
        }
    }
    // Second pass: the submenus follow after all the direct items, in order of first appearance
    // and with the first spelling as title. "Sales" and "SALES" give one submenu named "Sales".
    for (const std::string& category : categories) {
        auto sub = ovui::Menu::createPopupMenu();
        // Items inside a submenu get no column breaks; the submenu as a whole counts as one line
        // of the outer pop-up.
        for (COVUdfView* def : defs)
            if (def && ov::EqualsNoCase(def->m_subMenuText, category)) append(*sub, *def, 0);
        popup.appendMenu(ovui::MF_POPUP | columns.Break(), sub, category);
    }
    return 1;
}

void COVMainWindow::BuildMenus() {
    // Remembers whether an earlier call has run. The first build trims the bar as it stands; later
    // ones must reload the resource, since items have been deleted and pop-ups inserted since. The
    // flag is set before the checks below, so a call that gives up early counts too.
    const int rebuild = m_bMenusBuilt;
    m_bMenusBuilt = 1;
    std::shared_ptr<ovui::Menu> bar = menu();
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    COVProductConfig* config = OVGetProductConfig();
    if (!bar || !model || !config) return;
    // 2.
    if (rebuild) {
        while (bar->getMenuItemCount() > 0) bar->deleteMenu(0, ovui::MF_BYPOSITION);
        const std::shared_ptr<ovui::Menu> source = ovui::Resources::loadMenu(kFrameResource);
        if (!source) return;
        for (const ovui::Menu::Item& item : source->items()) {
            bool ok = false;
            if (item.flags & ovui::MF_SEPARATOR) ok = bar->appendMenu(ovui::MF_SEPARATOR, 0);
            else if (item.submenu) ok = CopyPopupMenu(*item.submenu, *bar, item.text);
            else ok = bar->appendMenu(item.flags, item.id, item.text);
            if (!ok) return;
        }
    }
    // 3.
    auto popupAt = [&bar](int position) { return bar->getSubMenu(position); };
    // Merging records is taken out for the one database style that goes without it.
    if (auto edit = popupAt(kPosEdit); edit && DatabaseStyle(*model, *config) == kStyleWithoutMerge)
        RemoveCommand(*edit, kCmdMergeRecords);
    auto help = popupAt(kPosHelp);
    if (!help) return;
    if (!COVVelmorApp::s_bDiagnosticItems) {
        RemoveCommand(*help, kCmdAboutView);
        RemoveCommand(*help, kCmdAboutRepository);
    }
    auto file = popupAt(kPosFile);
    if (!file) return;
    if (!config->m_bEnableReconnect) {
        // The item is searched by position because the one after it has to go as well. Once item 4
        // is deleted, the former item 5 sits at 4, so the same index is deleted twice; the count
        // is checked again in case the command was the last item.
        for (int i = 0; i < file->getMenuItemCount(); ++i) {
            if (file->getMenuItemID(i) != kCmdLogOnAgain) continue;
            file->deleteMenu(uint32_t(i), ovui::MF_BYPOSITION);
            if (i < file->getMenuItemCount()) file->deleteMenu(uint32_t(i), ovui::MF_BYPOSITION);
            break;
        }
    }
    auto edit = popupAt(kPosEdit);
    if (!edit) return;
    if (!config->m_bEnableInsertRecord) RemoveCommand(*edit, cmd::kCreateRecord);
    if (!config->m_bEnableShowTotals) RemoveCommand(*edit, kCmdShowTotals);
    if (!config->m_bEnableChangePosition) RemoveCommand(*edit, kCmdChangePosition);
    // 4. The Screens menu.
    auto screens = popupAt(kPosScreens);
    if (!screens) return;
    if (screens->getMenuItemCount() > 0) screens->deleteMenu(0, ovui::MF_BYPOSITION);
    const int menuHeight = ovui::system().metric(ovui::SM_CYMENU);
    const int lines = menuHeight > 0 ? ovui::system().metric(ovui::SM_CYSCREEN) / menuHeight : 0;
    // Two lines are held back from the screen height. A 1080 pixel screen with 20 pixel menu lines
    // gives 54 lines and a limit of 52; with fewer than 3 lines there are no breaks.
    Columns columns{lines >= 3 ? lines - 2 : 0, 0};
    std::string screenName;
    int position = 0;
    // The argument 1 starts the enumeration and 0 continues it; position carries the place between
    // calls and must not be changed in the loop.
    for (int more = model->EnumMenuScreens(1, screenName, position); more;
         more = model->EnumMenuScreens(0, screenName, position)) {
        COVUdfScreen* screen = nullptr;
        model->LockErrorMsg();
        const uint16_t status = model->GetScreenDef(screenName, screen);
        model->UnLockErrorMsg();
        CStringArray views;
        if (status || !screen || screen->m_menuText.empty() || !model->GetAccessibleViews(screenName, views)) continue;
        // A screen with a single view becomes a plain command with the view's own menu text
        // instead of a pop-up. It shares the list and id scheme of AddScreenViewItems, so the name
        // must be pushed before the id is computed.
        if (views.size() == 1) {
            COVUdfView* view = nullptr;
            model->LockErrorMsg();
            const uint16_t viewStatus = model->GetViewDef(views[0], view, 0);
            model->UnLockErrorMsg();
            if (viewStatus || !view || view->m_menuText.empty()) continue;
            model->m_viewMenuList.push_back(views[0]);
            screens->appendMenu(columns.Break(), kFirstViewCommand + uint32_t(model->m_viewMenuList.size() - 1),
                                view->m_menuText);
            continue;
        }
        auto popup = ovui::Menu::createPopupMenu();
        // On very small or unknown heights lines - 2 is zero or negative, which Columns takes as
        // no breaks.
        AddScreenViewItems(*popup, *screen, model->m_viewMenuList, kFirstViewCommand, lines - 2);
        screens->appendMenu(ovui::MF_POPUP | columns.Break(), popup, screen->m_menuText);
    }
    // 5. The telephony menu from the device manager, gone when it stays empty or telephony is off.
    COVCTIObject& cti = OVGetCTIObject();
    if (auto popup = popupAt(kPosTelephony)) {
        if (cti.IsActive()) cti.BuildMenu(*popup);
        if (!cti.IsActive() || popup->getMenuItemCount() == 0)
            bar->deleteMenu(uint32_t(kPosTelephony), ovui::MF_BYPOSITION);
    }
    // The command stays while a telephony bar exists, even with telephony inactive. The View
    // pop-up stands before the telephony one, so the deletion above hasn't moved it.
    if (!cti.IsActive() && !m_pCTIBar)
        if (auto view = popupAt(kPosView)) RemoveCommand(*view, kCmdTelephonyBar);
    // 6. The report menu's placeholder.
    auto reports = popupAt(m_pFrameMgr->m_nReportMenuPos);
    // Returning here also skips the method menu, the screen bar, the mirroring and the redraw.
    if (!reports) return;
    if (reports->getMenuItemCount() > 0) reports->deleteMenu(0, ovui::MF_BYPOSITION);
    // 7. The application method menu before the last pop-up.
    if (m_pFrameMgr->m_pMethodMenu) {
        // The first build uses the method menu already held by the frame manager. A rebuild makes
        // a new one from the model's definition and, without a definition, inserts the held one
        // again.
        if (rebuild) {
            COVUdfMenu* def = nullptr;
            model->GetMethodMenu(def);
            if (def) m_pFrameMgr->m_pMethodMenu = OVMenuFromTree(def->BuildMenu(kFirstAppMethodCommand).get());
        }
        if (m_pFrameMgr->m_pMethodMenu) {
            // With eight entries on the bar, last is 7: the method menu takes place 7 and the
            // former last pop-up moves to 8. The max keeps an empty bar from turning -1 into a
            // huge unsigned position.
            const int last = bar->getMenuItemCount() - 1;
            bar->insertMenu(uint32_t(std::max(last, 0)), ovui::MF_BYPOSITION | ovui::MF_POPUP, m_pFrameMgr->m_pMethodMenu,
                            m_pFrameMgr->m_strMethodMenuTitle);
        }
    }
    // 8.
    if (m_pScreenBar) {
        // Without this a rebuild would add every tab a second time.
        if (rebuild) m_pScreenBar->RemoveAll();
        COVPageTabDef* tab = nullptr;
        int tabPosition = 0;
        for (int more = model->EnumPageTabDefs(1, tab, tabPosition); more && tab;
             more = model->EnumPageTabDefs(0, tab, tabPosition)) {
            CStringArray views;
            // Tabs whose screen offers the user no view are left out.
            if (!model->GetAccessibleViews(tab->m_screenName, views) || views.empty()) continue;
            m_pScreenBar->AddScreenItem(tab->m_tabText.c_str(), tab->m_tabText2.c_str(), nullptr,
                                        tab->m_screenName.c_str(), 0);
        }
        m_pScreenBar->Rebuild();
    }
    // 9.
    if (m_pFrameMgr->m_bRightToLeft) COVFrameMgr::MakeMenuRTL(*bar);
    // Changes to a menu bar don't show until it is redrawn, so this comes after the last change.
    drawMenuBar();
}

// Derives the pop-up from the Screens menu that BuildMenus has filled, not from the model, so it
// keeps that menu's order and grouping. Does nothing when the current view, its screen or that
// screen's pop-up can't be found.
void COVMainWindow::ShowViewMenu() {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model || !menu()) return;
    if (m_pFrameMgr->m_bRightToLeft) COVFrameMgr::MakeMenuRTL(*menu());
    COVUdfView* current = nullptr;
    COVUdfScreen* screen = nullptr;
    model->LockErrorMsg();
    const bool found = !model->GetViewDef(m_pFrameMgr->m_strViewName, current, 0) && current &&
                       !model->GetScreenDef(current->m_screenName, screen) && screen;
    model->UnLockErrorMsg();
    if (!found) return;
    std::map<std::string, std::string> hidden;
    m_pFrameMgr->GetHiddenViews(hidden);
    std::shared_ptr<ovui::Menu> screens = menu()->getSubMenu(kPosScreens);
    if (!screens) return;
    std::shared_ptr<ovui::Menu> screenPopup;
    for (int i = 0; i < screens->getMenuItemCount(); ++i) {
        // The screen is recognised by its menu text, and the first match ends the search. Screens
        // with a single view have no pop-up there, so nothing is shown for them.
        if (screens->getMenuString(uint32_t(i), ovui::MF_BYPOSITION) != screen->m_menuText) continue;
        screenPopup = screens->getSubMenu(i);
        break;
    }
    if (!screenPopup) return;
    // Has to be emptied before filling, since the new command ids are counted from its size.
    m_viewMenuMap.clear();
    auto qualifies = [&](uint32_t id) {
        // The lower bound is tested first so that the unsigned subtraction can't wrap around.
        if (id < kFirstViewCommand || id - kFirstViewCommand >= model->m_viewMenuList.size()) return false;
        COVUdfView* def = nullptr;
        model->LockErrorMsg();
        const uint16_t status = model->GetViewDef(model->m_viewMenuList[id - kFirstViewCommand], def, 0);
        model->UnLockErrorMsg();
        // A view qualifies if it works on the same business object as the current one, or if the
        // screen shows all views, and in both cases if it isn't hidden.
        return !status && def && (def->m_busObjName == current->m_busObjName || screen->m_showAllViews) &&
               !hidden.count(def->m_name);
    };
    auto fill = [&](const ovui::Menu& from, ovui::Menu& into, auto& self) -> void {
        // The lambda gets itself as an argument in order to recurse. Submenus left without a
        // qualifying view are dropped, and separators aren't copied.
        for (const ovui::Menu::Item& item : from.items()) {
            if (item.submenu) {
                auto sub = ovui::Menu::createPopupMenu();
                self(*item.submenu, *sub, self);
                if (sub->getMenuItemCount() > 0) into.appendMenu(ovui::MF_POPUP, sub, item.text);
            } else if (!(item.flags & ovui::MF_SEPARATOR) && qualifies(item.id)) {
                // Each item gets a new id, and the map keeps the original at the matching index:
                // the third item gets kFirstViewPopupCommand + 2, and m_viewMenuMap[2] holds its
                // Screens menu command.
                into.appendMenu(0, kFirstViewPopupCommand + uint32_t(m_viewMenuMap.size()), item.text);
                m_viewMenuMap.push_back(item.id);
            }
        }
    };
    auto popup = ovui::Menu::createPopupMenu();
    fill(*screenPopup, *popup, fill);
    ovui::Point at = ovui::system().cursorPos();
    // At the last step button of the history bar.
    if (const COVIndexButton* last = m_pHistoryBar ? m_pHistoryBar->GetThreadBtn(m_pHistoryBar->GetThreadBtnCount() - 1) : nullptr;
        last && last->id()) {
        // Opens at seven eighths of the button's width and half its height: for an 80 by 24 button
        // that is (70, 12), then converted to screen coordinates. Without such a button the cursor
        // position is used.
        const ovui::Rect r = last->clientRect();
        at = last->clientToScreen(ovui::Point{r.width() * 7 / 8, r.height() / 2});
    }
    popup->setName("view menu");
    if (m_pFrameMgr->m_bRightToLeft) COVFrameMgr::MakeMenuRTL(*popup);
    ovui::MenuService::track(popup, at, this, ovui::TPM_LEFTALIGN);
}

void COVMainWindow::OnUpdateFrameTitle(int addToTitle) {
    std::string title = CaptionText();
    if (addToTitle && m_pFrameMgr && !m_pFrameMgr->GetViewTitle().empty()) title += " - " + m_pFrameMgr->GetViewTitle();
    // The text is set only when it differs, which spares the window a needless title update.
    if (text() != title) setText(title);
}

// --- Menu prompts ----------------------------------------------------------------------------------

void COVMainWindow::onMenuSelect(uint32_t id, uint32_t flags, intptr_t menu) {
    // Chooses the prompt for the highlighted menu item. Views, reports and Undo or Redo get their
    // own text; whatever isn't resolved falls through to the base class at the end.
    if (m_bCustomizing) return;
    // The closing notice is ruled out first, so that its flags aren't read as those of an item.
    const bool closed = flags == ovui::kMenuClosed && menu == 0;
    const bool item = !closed && !(flags & (ovui::MF_POPUP | ovui::MF_SEPARATOR));
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    constexpr uint32_t kLastView = 16999, kLastReport = 17499, kCmdUndo = 57643, kCmdRedo = 57644;
    if (item && model && id >= kFirstViewCommand && id <= kLastView) {
        // Reverses the id scheme of the Screens menu: the offset from kFirstViewCommand is the
        // index into m_viewMenuList.
        const size_t n = id - kFirstViewCommand;
        COVUdfView* view = nullptr;
        model->LockErrorMsg();
        const bool found =
            n < model->m_viewMenuList.size() && !model->GetViewDef(model->m_viewMenuList[n], view, 0) && view;
        // The view's help id, else its screen's, else -1.
        int help = found ? view->m_helpId : 0;
        COVUdfScreen* screen = nullptr;
        // The screen is looked up only when the view has no help id of its own, and still within
        // the error message lock.
        if (found && !help) {
            const bool screenHelp = !model->GetScreenDef(view->m_screenName, screen) && screen && screen->m_helpId;
            help = screenHelp ? screen->m_helpId : -1;
        }
        model->UnLockErrorMsg();
        if (found) {
            setMessageText(view->m_statusText, uint32_t(help));
            return;
        }
    }
    if (item && model && id >= COVFrameMgr::kFirstReportCommand && id <= kLastReport) {
        // The current view's report: its number is its help id (-1 when it has none).
        COVUdfView* view = nullptr;
        model->LockErrorMsg();
        const bool found = !model->GetViewDef(m_pFrameMgr->m_strViewName, view, 0) && view;
        model->UnLockErrorMsg();
        const size_t n = id - COVFrameMgr::kFirstReportCommand;
        // The offset is checked against the current view's reports, and a null entry falls through
        // to the base class.
        if (found && n < view->m_reports.size() && view->m_reports[n]) {
            const COVReportDef& report = *view->m_reports[n];
            setMessageText(report.m_statusText, report.m_number10 ? uint32_t(report.m_number10) : uint32_t(-1));
            return;
        }
    }
    if (item && (id == kCmdUndo || id == kCmdRedo)) {
        // The step Undo or Redo would take, when the applet has one.
        COVFrame* applet = ActiveApplet();
        COVBusComp* bc = applet ? applet->GetBusComp() : nullptr;
        // bc is non-null only if applet is, so the applet calls after it need no test of their
        // own. During a query or with several records selected, the base class gives the prompt.
        if (bc && !bc->IsInQueryState() && !applet->IsMultiRecSelected() &&
            (id == kCmdUndo ? applet->HasUndo() : applet->HasRedo())) {
            std::string name, text;
            if (id == kCmdUndo) bc->EnumUndo(1, name, text);
            else bc->EnumRedo(1, name, text);
            setMessageText(text, id);
            return;
        }
    }
    ovui::MainFrame::onMenuSelect(id, flags, menu);
}
