// The frame manager's reports, menus and named queries: the report pop-up of the main menu
// rebuilt for each view, report engines made by class name, the application-method menu's
// lookup, right-to-left menus, the screens' view list, the printer orientation, and saved queries
// run over the whole view or listed for a view.
#include <algorithm>
#include <memory>

#include "common/commonlib.h"
#include "common/udf_app.h"
#include "datamgr/repository/report_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Used both when the repository has no such report and when the engine fails without a message of
// its own.
constexpr uint16_t kMsgNoReport = 21699;
constexpr uint16_t kMsgNoReportClass = 21763;
constexpr const char* kGetQueryDesc = "GetQueryDesc";

// A report's menu text: its caption, else its name.
const std::string& MenuCaption(const COVReportDef& report) {
    return report.m_text1.empty() ? report.m_name : report.m_text1;
}

}  // namespace

// --- The report pop-up ---------------------------------------------------------------------------

void COVFrameMgr::GetDynamicReports(COVUdfView* view, std::vector<COVReportDef*>& reports, std::vector<int>& positions) {
    reports.clear();
    positions.clear();
    if (!view) return;
    for (size_t i = 0; i < view->m_reports.size(); ++i) {
        if (!view->m_reports[i]) continue;
        reports.push_back(view->m_reports[i]);
        // The position is the index in the view's own list, gaps included: a list of A, null, B
        // gives the positions 0 and 2. The menu command carries this number and BuildReport(int)
        // reads the same list with it, so the entries must not be renumbered.
        positions.push_back(static_cast<int>(i));
    }
}

void COVFrameMgr::ResetDynamicReportMenu(COVUdfView* view) {
    auto* main = dynamic_cast<ovui::MainFrame*>(GetMainWnd());
    if (!main) return;
    // 1. A column holds what fits the screen's height below the menu bar, less two.
    const int barHeight = std::max(1, ovui::system().metric(ovui::SM_CYMENU));
    // A screen 768 high with a menu bar of 20 gives 768 / 20 - 2 = 36 items to a column. Both
    // values are held at 1 or more, as they serve as divisors here and below.
    const int perColumn = std::max(1, ovui::system().screenSize().cy / barHeight - 2);
    // 2.
    std::shared_ptr<ovui::Menu> bar = main->menu();
    if (bar && m_nReportMenuPos >= 0) {
        std::shared_ptr<ovui::Menu> popup = bar->getSubMenu(m_nReportMenuPos);
        if (popup) {
            const int keep = std::max(0, m_nFixedReportItems);
            // The item at the position "keep" is deleted again and again, because the following
            // ones move up into its place. The fixed items before it stay. With a null view the
            // menu is left with just these.
            while (popup->getMenuItemCount() > keep)
                popup->deleteMenu(static_cast<uint32_t>(keep), ovui::MF_BYPOSITION);
            std::vector<COVReportDef*> reports;
            std::vector<int> positions;
            GetDynamicReports(view, reports, positions);
            // The separator is added only when there is something on both sides of it.
            if (keep > 0 && !reports.empty()) popup->appendMenu(ovui::MF_SEPARATOR, 0);
            for (size_t i = 0; i < reports.size(); ++i) {
                // The break falls on each multiple of the column size except 0: with 36 to a
                // column, items 36 and 72 start a new one.
                const uint32_t breakColumn = i > 0 && i % static_cast<size_t>(perColumn) == 0 ? ovui::MF_MENUBARBREAK : 0;
                popup->appendMenu(ovui::MF_STRING | breakColumn, kFirstReportCommand + static_cast<uint32_t>(positions[i]),
                                  MenuCaption(*reports[i]));
            }
        }
    }
    main->drawMenuBar();
}

// --- Report engines ------------------------------------------------------------------------------

COVReport* COVFrameMgr::BuildReport(int position) {
    COVUdfView* view = nullptr;
    // The position refers to the current view's list, so without a view there is no report. The
    // refusals in this overload return null without a message.
    if (!m_pModel || m_strViewName.empty() || m_pModel->GetViewDef(m_strViewName, view, 1) || !view) return nullptr;
    if (position < 0 || static_cast<size_t>(position) >= view->m_reports.size() || !view->m_reports[position])
        return nullptr;
    // The name is copied, so it no longer depends on the view's definition while the report is
    // looked up and built.
    const std::string name = view->m_reports[position]->m_name;
    return BuildReport(name.c_str());
}

COVReport* COVFrameMgr::BuildReport(const char* reportName) {
    const std::string name = reportName ? reportName : "";
    // Old messages are cleared first, so the test after Create sees only what this call has left.
    ClearErrorMsg();
    // Every failure is shown and answers null.
    auto fail = [&]() -> COVReport* {
        ProcessError();
        return nullptr;
    };
    if (!m_pModel) return nullptr;
    // 1.
    COVReportDef* def = nullptr;
    if (uint16_t status = m_pModel->GetReport(name, def)) {
        SetErrorMsg(status, nullptr, m_pModel);
        return fail();
    }
    if (!def) {
        SetErrorMsg(kMsgNoReport, name.c_str());
        return fail();
    }
    // 2. Only a report engine is made: another class of that name is as unknown.
    auto engineClass = [&]() -> const ov::RuntimeClass* {
        const ov::RuntimeClass* cls = QRXGetRuntimeClass(def->m_className.c_str());
        return cls && QRXClassIsKindOf(cls, OV_RUNTIME_CLASS(COVReport)) ? cls : nullptr;
    };
    const ov::RuntimeClass* cls = engineClass();
    if (!cls) {
        // The library is loaded only if the class is not known yet or is no report engine. The
        // class is then looked up a second time, since loading may have registered it.
        if (uint16_t status = m_pModel->LoadClassDll(def->m_className, 0)) {
            SetErrorMsg(status, nullptr, m_pModel);
            return fail();
        }
        cls = engineClass();
    }
    if (!cls) {
        SetErrorMsg(kMsgNoReportClass, CStringArray{def->m_className, name});
        return fail();
    }
    // 3.
    std::unique_ptr<ov::Object> object(cls->CreateObject());
    auto* report = dynamic_cast<COVReport*>(object.get());
    if (!report || !report->Create(def, this)) {
        // A message left on the manager during Create says more than the general one, so it is
        // kept.
        if (!HasErrorMsg()) SetErrorMsg(kMsgNoReport);
        return fail();
    }
    object.release();
    // The manager takes over the ownership, and the previous report is destroyed. The caller gets
    // a plain pointer that must not be deleted and ends with the next report that is built.
    m_pReport.reset(report);
    return report;
}

// --- Menus ---------------------------------------------------------------------------------------

int COVFrameMgr::LookupMenuMethod(unsigned commandId, std::string& methodName) {
    methodName.clear();
    COVUdfMenu* menu = nullptr;
    if (m_pModel) m_pModel->GetMethodMenu(menu);
    // Without a model or a method menu the answer is 0 and the name is empty, since it was cleared
    // first.
    if (!menu) return 0;
    return menu->GetInvokeMethod(commandId, methodName);
}

void COVFrameMgr::MakeMenuRTL(ovui::Menu& menu) {
    // An empty menu has no first item to read below.
    if (menu.getMenuItemCount() == 0) return;
    const ovui::Menu::Item first = menu.items().front();
    // Only the first item is changed: on Windows, right justification set on an item also covers
    // the items after it.
    const uint32_t flags = first.flags | ovui::MFT_RIGHTORDER | ovui::MFT_RIGHTJUSTIFY;
    if (first.submenu) {
        // A pop-up item is put back with its submenu and the new flags.
        menu.removeMenu(0, ovui::MF_BYPOSITION);
        // The item was taken out with removeMenu and not deleteMenu, since deleting it would
        // destroy the submenu that is put back here.
        menu.insertMenu(0, ovui::MF_BYPOSITION | flags | ovui::MF_POPUP, first.submenu, first.text);
    } else {
        menu.modifyMenu(0, ovui::MF_BYPOSITION | flags, first.id, first.text);
    }
}

void COVFrameMgr::GetScreenAndMenuStringList(CStringArray& captions, CStringArray& viewNames) {
    if (!m_pModel) return;
    std::string screenName;
    int position = 0;
    for (int more = m_pModel->EnumMenuScreens(1, screenName, position); more;
         more = m_pModel->EnumMenuScreens(0, screenName, position)) {
        COVUdfScreen* screen = nullptr;
        // A screen without a usable definition is passed over, and the list goes on with the next
        // one.
        if (m_pModel->GetScreenDef(screenName, screen) || !screen) continue;
        // The names are copied: loading a view's definition may load others.
        const std::string caption = screen->m_tabText;
        const CStringArray views = screen->m_viewNames;
        for (const std::string& name : views) {
            COVUdfView* view = nullptr;
            if (!m_pModel->IsViewAccessible(name) || m_pModel->GetViewDef(name, view, 1) || !view) continue;
            // The two lists grow together, so a caption and its view name share an index: tab text
            // "Accounts" and menu text "My Accounts" give "Accounts - My Accounts". Entries are
            // added to what the caller's lists already hold.
            captions.push_back(caption + " - " + view->m_menuText);
            viewNames.push_back(name);
        }
    }
    // Failed lookups only leave out their entry, so the messages they may have left on the model
    // are dropped and do not show up with a later error.
    m_pModel->ClearErrorMsg();
}

int COVFrameMgr::SetPrinterOrientation(int orientation) {
    // The message is sent and not posted, so the main window has handled it before this returns.
    // The answer is 1 even without a main window.
    if (ovui::Window* main = GetMainWnd()) main->sendMessage(kMsgPrinterOrientation, static_cast<uintptr_t>(orientation), 0);
    return 1;
}

// --- Named queries -------------------------------------------------------------------------------

void COVFrameMgr::InitQueryList(const CStringArray& list, int show, const std::string& selected) {
    if (!m_pQueryCombo) return;
    m_pQueryCombo->resetContent();
    m_pQueryCombo->setCurSel(-1);
    m_pQueryCombo->show(show ? ovui::SW_SHOW : ovui::SW_HIDE);
    // The bar's label shows and goes with the list.
    if (ovui::Window* bar = m_pQueryCombo->parent()) bar->invalidate();
    // An empty list leaves the box emptied, but shown or hidden as asked.
    if (list.empty()) return;
    for (const std::string& name : list) m_pQueryCombo->addString(name);
    // findStringExact compares without case; the selection must be the name itself.
    int at = -1;
    // The index is looked up in the box itself, because a combo box may sort its entries and so
    // differ from the order of the list. An empty or unknown name leaves -1, which selects
    // nothing.
    for (int i = 0; !selected.empty() && i < m_pQueryCombo->getCount(); ++i)
        if (m_pQueryCombo->getLBText(i) == selected) {
            at = i;
            break;
        }
    m_pQueryCombo->setCurSel(at);
    if (ovui::Window* bar = m_pQueryCombo->parent()) bar->invalidate();
    m_pQueryCombo->invalidate();
}

int COVFrameMgr::ExecNamedQuery(const char* queryName) {
    ovui::WaitCursor wait;
    if (!m_pBusObj) return 0;
    // 1.
    if (COVFrame* active = m_pActiveFrame) {
        if (COVBusComp* bc = active->GetBusComp()) {
            // Pending edits in the active applet are posted first. If that fails, the query is
            // given up before any applet has been cleared or told.
            if (!active->PostChangesToBC(1)) return 0;
            if (bc->IsInQueryState()) {
                // A query being typed in is undone, and the applet's field for it removed, so that
                // it does not mix with the saved query.
                bc->UndoQuery();
                active->DeleteDynUIField();
            }
        }
        active->ClearFrame();
        active->setFocus();
    }
    // 2. The applets are copied: one told may change the view's list.
    const std::vector<COVFrame*> frames = m_frames;
    for (COVFrame* frame : frames)
        if (frame) frame->OnPreExecNamedQuery();
    // A result other than 0 is an error: it is shown, and the applets do not get
    // OnPostExecNamedQuery, which follows only a query that ran.
    if (m_pBusObj->ExecNamedQuery(queryName ? queryName : "")) {
        ProcessError(m_pBusObj);
        return 0;
    }
    for (COVFrame* frame : frames)
        if (frame) frame->OnPostExecNamedQuery();
    return 1;
}

void COVFrameMgr::GetQueryListByView(const char* viewName, CStringArray& list) {
    COVUdfView* view = nullptr;
    if (!m_pModel || !viewName || m_pModel->GetViewDef(viewName, view, 1) || !view) return;
    // The list is cleared only once the view is found. For an unknown view the caller's entries
    // stay as they were.
    list.clear();
    COVBusObj* busObj = nullptr;
    if (m_pModel->GetBusObj(view->m_busObjName.c_str(), busObj) || !busObj) {
        ProcessError(m_pModel);
        return;
    }
    COVBusComp* queries = nullptr;
    if (busObj->GetQueryList(queries)) {
        ProcessError(busObj);
    } else if (queries) {
        // The lambda gives the steps below a common way out: its early returns leave only the
        // lambda, so the bus object is still released at the end.
        [&] {
            // A query list that has already been executed is used as it is and only moved back to
            // its first record.
            if (!queries->IsExecuted() && queries->Execute(0, 0, 1)) {
                ProcessError(queries);
                return;
            }
            if (queries->Home()) {
                ProcessError(queries);
                return;
            }
            // No active row means that there are no saved queries. This is not treated as an
            // error: the message is dropped and the list stays empty.
            if (queries->CheckActiveRow()) {
                queries->ClearErrorMsg();
                return;
            }
            do {
                CStringArray none;
                std::string description;
                // A record whose description cannot be read is left out, and the walk goes on.
                if (queries->InvokeMethod(kGetQueryDesc, none, description) == 0) list.push_back(description);
            } while (queries->NextRecord() == 0);
            // The walk ends when NextRecord fails, so a message left by reaching the end is
            // cleared here instead of being shown.
            queries->ClearErrorMsg();
        }();
    }
    busObj->Release();
}
