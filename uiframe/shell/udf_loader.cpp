// The client's application model: its start-up and shut-down, services given the frame manager,
// the warm-up of the definition caches, pictures from the repository's bitmaps, and the
// application methods by name.
#include <functional>
#include <memory>

#include "common/string_utils.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/service.h"
#include "platform/core/text.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/about_dlg.h"
#include "uiframe/controls/dib.h"
#include "uiframe/dialogs/find_dlg.h"
#include "uiframe/dialogs/query_dlgs.h"
#include "uiframe/exchange/report.h"
#include "uiframe/dialogs/tech_support_dlg.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "utils/verinfo/verinfo.h"

namespace {

constexpr uint16_t kNoFrameMgr = 27051;
constexpr uint16_t kNoServiceArguments = 27053;
constexpr uint16_t kNoService = 27022;
constexpr uint16_t kNoServiceMethod = 27028;
constexpr uint16_t kNoServiceBusComp = 27020;
constexpr const char* kPimSyncService = "COVPIMSyncUIService";
constexpr const char* kUpdateQuerySpec = "UpdateQuerySpec";
// The main window's first toolbar: the main toolbar.
constexpr uint32_t kMainToolBarId = 0xE800;

// A null name matches no method.
bool Is(const char* name, const char* method) { return name && ov::EqualsNoCase(name, method); }

const std::string& Arg(const CStringArray& args, size_t i) {
    static const std::string empty;
    // A missing argument reads as empty text, so callers need no size check. The result refers
    // into args, or to the static string, so args must outlive it.
    return i < args.size() ? args[i] : empty;
}

// The active applet's pending changes written: false when it keeps them.
bool PostPending(COVFrameMgr& mgr) {
    COVFrame* active = mgr.GetActiveFrame();
    // With no active applet there is nothing to write, which counts as success.
    return !active || active->PostChangesToBC(1);
}

ovui::ControlBar* HistoryBar(COVFrameMgr& mgr) { return dynamic_cast<ovui::ControlBar*>(mgr.m_pThreadBar); }

ovui::ControlBar* MainToolBar(COVFrameMgr& mgr) {
    ovui::Window* main = mgr.GetMainWnd();
    return main ? dynamic_cast<ovui::ControlBar*>(main->childFromControlId(kMainToolBarId)) : nullptr;
}

// Looks at the bar's own style bit, which stays set while the main window is hidden or minimised,
// so the toggle follows the bar's setting and not what is on the screen.
bool BarShown(const ovui::ControlBar* bar) { return bar && (bar->style() & ovui::WS_VISIBLE) != 0; }

// Shown when hidden, hidden when shown, at once.
void ToggleBar(COVFrameMgr& mgr, ovui::ControlBar* bar) {
    auto* main = dynamic_cast<ovui::MainFrame*>(mgr.GetMainWnd());
    if (!main || !bar) return;
    main->showControlBar(bar, !BarShown(bar), false);
}

// The business object's saved-query component, or null.
COVBusComp* QueryList(COVFrameMgr* mgr) {
    COVBusComp* list = nullptr;
    // A nonzero status from GetQueryList is a failure and gives null, so the callers have one test
    // for no frame manager, no business object and no list.
    if (!mgr || !mgr->m_pBusObj || mgr->m_pBusObj->GetQueryList(list)) return nullptr;
    return list;
}

}  // namespace

// --- Start-up, shut-down and services ------------------------------------------------------------

uint16_t COVUdfLoader::Load(COVProductConfig* config) { return COVModel::Load(config); }

uint16_t COVUdfLoader::DisConnect() {
    m_viewMenuList.clear();
    const uint16_t status = COVModel::DisConnect();
    if (status) {
        // A message left by the base class says more than the bare status and is kept.
        if (!HasErrorMsg()) SetErrorMsg(status);
    } else {
        ClearErrorMsg();
    }
    return status;
}

uint16_t COVUdfLoader::GetService(const char* name, COVService*& service) {
    uint16_t status = COVModel::GetService(name, service);
    if (status == 0 && service) {
        // Set at each lookup, so a service of this kind gets the model's present frame manager.
        if (auto* ui = dynamic_cast<COVUIService*>(service)) ui->SetFrameMgr(m_pFrameMgr);
        // A lookup that works also drops a message left from before. A failure that already has a
        // message passes through with its own status. Status 0 with a null service is possible,
        // which is why callers test both.
        ClearErrorMsg();
    } else if (status && !HasErrorMsg()) {
        // The lookup found no class of that name and leaves no message: the user is told which.
        status = kNoService;
        SetErrorMsg(status, name ? name : "");
    }
    return status;
}

void COVUdfLoader::PreloadViews() {
    COVProductConfig* config = GetProductConfig();
    if (!config) return;
    // The names are copied, so loading definitions during the loop cannot disturb the list being
    // walked.
    const CStringArray views = config->m_preloadViews;
    for (const std::string& name : views) {
        COVUdfView* view = nullptr;
        // Any view or applet that cannot be loaded is skipped; the warm-up goes on with the next.
        if (GetViewDef(name, view, 1) || !view) continue;
        const CStringArray applets = view->m_appletNames;
        for (const std::string& appletName : applets) {
            COVUdfFrame* applet = nullptr;
            if (GetFrameDef(appletName, applet) || !applet || applet->m_busCompName.empty()) continue;
            COVSqlBCDef* busComp = nullptr;
            // The definition itself is not used here: the call is made for the cache it fills, so
            // its status does not matter.
            GetSqlBCDef(applet->m_busCompName, busComp, 1, 1);
        }
    }
    // Failed lookups above may have left a message, and the user asked for none of them.
    ClearErrorMsg();
}

COVDIB* COVUdfLoader::CreateDIB(COVBitmapDef* bitmap) { return OVPictureOfBitmapDef(this, bitmap); }

// --- Argument splitting --------------------------------------------------------------------------

CStringArray COVUdfLoader::SplitArguments(const std::string& text) {
    // Splits at commas outside quotes: a,"b,c",,"d""e" gives the four items a then b,c then an
    // empty one then d"e. Blanks are kept, and the quotes that enclose an item are dropped.
    CStringArray items;
    std::string item;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one; the extra step keeps its second half
            // from closing the quoted part.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                item += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it. Empty text therefore gives one empty item, and callers
    // may read items[0] without a check. A quote left open takes the rest of the text, commas
    // included.
    items.push_back(item);
    return items;
}

// --- The application methods ---------------------------------------------------------------------

uint16_t COVUdfLoader::Finish(uint16_t status, const char* parameter, COVObjectBase* source) {
    // The common end of the application methods: success clears the model's message, and a failure
    // sets one from the status, its parameter and the object it came from.
    if (status == 0)
        ClearErrorMsg();
    else
        SetErrorMsg(status, parameter, source);
    // The caller receives the translated code, which need not equal the status passed in.
    return static_cast<uint16_t>(GetTranslatedErrCode(status));
}

// One application method: can tells whether it is to be offered now, run does the work. Both are
// given the model as a parameter because the table is shared by all models.
struct COVUdfLoader::AppMethod {
    const char* name;
    std::function<int(COVUdfLoader&)> can;
    std::function<uint16_t(COVUdfLoader&, CStringArray&, std::string&)> run;
};

const COVUdfLoader::AppMethod* COVUdfLoader::FindMethod(const char* name) {
    using Args = CStringArray;
    using Result = std::string;
    auto always = [](COVUdfLoader&) { return 1; };
    auto never = [](COVUdfLoader&) { return 0; };
    // Runs body with the frame manager, else 27051.
    auto withMgr = [](std::function<uint16_t(COVUdfLoader&, COVFrameMgr&, Args&, Result&)> body) {
        // The body is captured by value, as the helper's parameter is gone by the time the method
        // runs. Methods wrapped this way, such as Reconnect and RunReport, may use m_pFrameMgr
        // without a test of their own.
        return [body](COVUdfLoader& m, Args& args, Result& result) -> uint16_t {
            if (!m.m_pFrameMgr) return m.Finish(kNoFrameMgr);
            return body(m, *m.m_pFrameMgr, args, result);
        };
    };
    // The history's step back or on; the current view's name.
    auto step = [](bool back) {
        return [back](COVUdfLoader& m, Args&, Result& result) -> uint16_t {
            // The frame manager is tested here instead of through withMgr, because a failure must
            // also put ERROR in the result.
            COVThreadArray* history = m.m_pFrameMgr ? m.m_pFrameMgr->m_pThreadArray.get() : nullptr;
            if (!history) {
                result = "ERROR";
                return m.Finish(kNoFrameMgr);
            }
            // A step that is not possible is left out without an error; the result is then the
            // name of the view that stays.
            if (back ? history->CanGoBack() : history->CanGoForward()) back ? history->GoBack() : history->GoForward();
            result = m.m_pFrameMgr->m_strViewName;
            return m.Finish(0);
        };
    };
    auto canStep = [](bool back) {
        return [back](COVUdfLoader& m) {
            COVThreadArray* history = m.m_pFrameMgr ? m.m_pFrameMgr->m_pThreadArray.get() : nullptr;
            return history && (back ? history->CanGoBack() : history->CanGoForward()) ? 1 : 0;
        };
    };
    // The active applet's changes written, then the bar shown or hidden.
    auto toggle = [withMgr](std::function<ovui::ControlBar*(COVFrameMgr&)> which) {
        return withMgr([which](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
            // When the applet keeps its changes the bar stays as it is, and the method still ends
            // with status 0.
            if (PostPending(mgr)) ToggleBar(mgr, which(mgr));
            return m.Finish(0);
        });
    };
    auto pimSync = [](const char* argument, int onlyAtStartup) {
        // Only the pointer is captured, so the argument has to be a string literal or something
        // else that lives as long as the table.
        return [argument, onlyAtStartup](COVUdfLoader& m, Args&, Result&) -> uint16_t {
            m.StartPimSync(argument, onlyAtStartup);
            return m.Finish(0);
        };
    };

    // Built once, on the first call, and kept, so a returned entry stays valid. An entry marked
    // never is not offered by CanInvokeMethod, yet DoInvokeMethod does not ask can and still runs
    // it by name. That is also why the bodies repeat checks that can has made.
    static const std::vector<AppMethod> kMethods = {
        {"AboutOrvane", always, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             COVAboutDlg dialog(nullptr, &mgr);
             dialog.doModal();
             return m.Finish(0);
         })},
        {"CancelQuorix", never, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args&, Result&) -> uint16_t {
             // No deliverable registers a running guided call script with the model.
             return m.Finish(0);
         })},
        {"DeleteQuery", [](COVUdfLoader& m) { return QueryList(m.m_pFrameMgr) ? 1 : 0; },
         withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             // Without a business object there are no saved queries to delete, and the method ends
             // quietly.
             if (mgr.m_pBusObj) {
                 COVQueryDeleteDlg dialog(&mgr, mgr.GetMainWnd());
                 dialog.doModal();
             }
             return m.Finish(0);
         })},
        {"ExecutePDQ", never, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args& args, Result&) -> uint16_t {
             // Runs only with exactly one argument; any other number does nothing and still gives
             // status 0.
             if (args.size() == 1) mgr.ExecNamedQuery(args[0].c_str());
             return m.Finish(0);
         })},
        {"Find",
         [](COVUdfLoader& m) {
             // One find definition is enough for the dialog to be offered.
             COVFindDef* def = nullptr;
             int position = 0;
             return m.EnumFindDefs(1, def, position) ? 1 : 0;
         },
         withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             // Returns without Finish, so a message the model holds is not cleared.
             if (!PostPending(mgr)) return 0;
             COVFindDlg dialog(&mgr, nullptr, nullptr);
             dialog.doModal();
             return m.Finish(0);
         })},
        {"GetStatus", never, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result& result) -> uint16_t {
             mgr.GetStatusBarText(result, 0);
             return m.Finish(0);
         })},
        {"GetApplicationVersion", always,
         withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result& result) -> uint16_t {
             const char* version = VersionString(mgr.m_strLanguage.c_str());
             result = version ? version : "";
             return m.Finish(0);
         })},
        {"GetTableOwner", always, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args&, Result& result) -> uint16_t {
             COVDataSource* source = nullptr;
             // The result was emptied before the method ran, so it stays empty when no data source
             // is found.
             if (m.GetDataSource("", source) == 0 && source) result = source->m_tableOwner;
             return m.Finish(0);
         })},
        {"GoBack", canStep(true), step(true)},
        {"GoForward", canStep(false), step(false)},
        {"HistoryBar", always, toggle(HistoryBar)},
        {"HistoryList",
         [](COVUdfLoader& m) { return m.m_pFrameMgr && BarShown(HistoryBar(*m.m_pFrameMgr)) ? 1 : 0; },
         withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             // BarShown is false for a null bar, so passing it also proves that m_pThreadBar may
             // be used.
             if (BarShown(HistoryBar(mgr))) mgr.m_pThreadBar->OpenHistory();
             return m.Finish(0);
         })},
        {"MainToolBar", always, toggle(MainToolBar)},
        {"MessageBar", always, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             if (mgr.m_pMessageBar && PostPending(mgr)) mgr.m_pMessageBar->ToggleState();
             return m.Finish(0);
         })},
        {"Reconnect", always, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args& args, Result&) -> uint16_t {
             return m.Reconnect(args);
         })},
        {"RestoreWindow", never, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             if (ovui::Window* main = mgr.GetMainWnd()) {
                 // A minimised window is restored; any other is only brought forward, which leaves
                 // a maximised one at its size.
                 if (main->isIconic())
                     main->show(ovui::SW_RESTORE);
                 else
                     main->activate();
             }
             return m.Finish(0);
         })},
        {"ResumeQuorix", never, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             mgr.ResumeQuorix();
             return m.Finish(0);
         })},
        {"RunQuorix", never, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args& args, Result&) -> uint16_t {
             // Arguments the caller left out are passed on as empty strings.
             mgr.StartQuorix(Arg(args, 0).c_str(), Arg(args, 1).c_str(), Arg(args, 2).c_str(), Arg(args, 3).c_str(),
                             Arg(args, 4).c_str());
             return m.Finish(0);
         })},
        {"RunReport", never, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args& args, Result&) -> uint16_t {
             return m.RunReport(args);
         })},
        {"SaveQuery",
         [](COVUdfLoader& m) {
             COVBusComp* list = QueryList(m.m_pFrameMgr);
             return list && list->CanDelete() ? 1 : 0;
         },
         withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             // The applet's changes are written first; if it keeps them, nothing is saved.
             if (!mgr.m_pBusObj || !PostPending(mgr)) return m.Finish(0);
             std::string name;
             mgr.m_pBusObj->GetNamedQuery(name);
             // A query without a name cannot be updated in place, so the user is asked for one, as
             // in SaveQueryAs.
             if (name.empty()) {
                 COVQuerySaveAsDlg dialog(&mgr, mgr.GetMainWnd());
                 dialog.doModal();
                 return m.Finish(0);
             }
             std::string spec, result;
             COVBusComp* list = QueryList(&mgr);
             // A nonzero status is a failure here and in InvokeMethod below. Either is shown to
             // the user on the spot through ProcessError, so the method itself still ends with
             // status 0.
             if (mgr.m_pBusObj->GetQuerySpec(spec)) {
                 mgr.ProcessError(mgr.m_pBusObj);
             } else if (list) {
                 // The order is fixed: the query's name first, then its new specification.
                 CStringArray update{name, spec};
                 if (list->InvokeMethod(kUpdateQuerySpec, update, result)) mgr.ProcessError(list);
             }
             return m.Finish(0);
         })},
        {"SaveQueryAs", [](COVUdfLoader& m) { return QueryList(m.m_pFrameMgr) ? 1 : 0; },
         withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             if (mgr.m_pBusObj && PostPending(mgr)) {
                 COVQuerySaveAsDlg dialog(&mgr, mgr.GetMainWnd());
                 dialog.doModal();
             }
             return m.Finish(0);
         })},
        {"ServiceInvokeMethod", never, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args& args, Result& result) -> uint16_t {
             return m.ServiceInvokeMethod(args, result);
         })},
        {"ServiceSetBusComp", never, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args& args, Result&) -> uint16_t {
             return m.ServiceSetBusComp(args);
         })},
        {"ServiceStart", never, withMgr([](COVUdfLoader& m, COVFrameMgr&, Args& args, Result&) -> uint16_t {
             return m.ServiceStart(args);
         })},
        {"StatusBar", always, toggle([](COVFrameMgr& mgr) -> ovui::ControlBar* { return mgr.GetStatusBar(); })},
        {"SynchronizeCalendars", always, pimSync("", 0)},
        {"PIMSyncStart", always, pimSync("", 0)},
        {"PIMSyncOpenObject", always, pimSync("", 0)},
        {"PIMSyncAtStartup", always, pimSync("Startup", 1)},
        {"TechnicalSupport", always, withMgr([](COVUdfLoader& m, COVFrameMgr& mgr, Args&, Result&) -> uint16_t {
             COVTechnicalSupportDlg dialog(mgr.GetMainWnd(), &mgr);
             dialog.doModal();
             return m.Finish(0);
         })},
    };
    for (const AppMethod& method : kMethods)
        if (Is(name, method.name)) return &method;
    return nullptr;
}

int COVUdfLoader::CanInvokeMethod(const char* name) {
    const AppMethod* method = FindMethod(name);
    // An unknown name gives 0; the base class is not asked, although DoInvokeMethod does pass such
    // names on to it.
    return method ? method->can(*this) : 0;
}

uint16_t COVUdfLoader::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // Emptied first, so a method that returns nothing does not hand back the caller's old text.
    result.clear();
    if (const AppMethod* method = FindMethod(name)) return method->run(*this, args, result);
    return COVModel::DoInvokeMethod(name, args, result);
}

uint16_t COVUdfLoader::Reconnect(const CStringArray& args) {
    COVFrameMgr& mgr = *m_pFrameMgr;
    // An earlier request is dropped before the new one is examined, so a missing or unknown data
    // source leaves no reconnection waiting.
    mgr.ClearReconnect();
    COVProductConfig* config = GetProductConfig();
    COVDataSource* source = nullptr;
    // LookupDataSource is true when it finds the source, unlike the calls here that return a
    // status, where 0 is success.
    if (args.empty() || !config || !config->LookupDataSource(args[0].c_str(), source) || !source) return Finish(0);
    mgr.m_strReconnectSource = source->GetName();
    mgr.m_strReconnectUser = Arg(args, 1);
    if (args.size() > 2) mgr.SetReconnectPassword(args[2]);
    // Posted, not sent: this method returns before the message is handled. Source, user and
    // password must therefore already be stored in the frame manager.
    if (ovui::Window* main = mgr.GetMainWnd()) main->postMessage(COVFrameMgr::kMsgReconnect, 0, 0);
    return Finish(0);
}

uint16_t COVUdfLoader::RunReport(const CStringArray& args) {
    if (args.empty()) return Finish(kNoServiceArguments);
    // The whole request is one text: report name, format, file, then Y to print and Y to preview.
    // Sales,HTML,,Y saves as HTML under the default file name and prints, but shows no preview.
    const CStringArray items = SplitArguments(args[0]);
    const std::string& format = Arg(items, 1);
    const EnumReportViewerCommands command = ov::EqualsNoCase(format, "HTML")  ? OV_REPORT_HTML
                                             : ov::EqualsNoCase(format, "RTF") ? OV_REPORT_RTF
                                                                               : OV_REPORT_DEFAULT;
    std::string file = Arg(items, 2);
    if (file.empty()) {
        file = kDefaultReportFile;
        // Only the default name goes through FormClientFile; a file name the caller gives is used
        // as it stands.
        GetDirMgr().FormClientFile(file, 6);
    }
    COVReport* report = m_pFrameMgr->BuildReport(Arg(items, 0).c_str());
    if (!report || !report->Initialize()) return 0;
    uint16_t status = report->SaveAs(file.c_str(), command);
    // Each step runs only if the one before succeeded, so a report that could not be saved is
    // neither printed nor previewed, and the first failure is the status returned.
    if (status == 0 && ov::EqualsNoCase(Arg(items, 3), "Y")) status = report->Print();
    if (status == 0 && ov::EqualsNoCase(Arg(items, 4), "Y")) status = report->Preview();
    return status;
}

uint16_t COVUdfLoader::ServiceInvokeMethod(const CStringArray& args, std::string& result) {
    if (args.empty()) return Finish(kNoServiceArguments);
    CStringArray items = SplitArguments(args[0]);
    COVService* service = nullptr;
    // Reading items[0] needs no size test, since SplitArguments gives at least one item. The name
    // goes along as the message's parameter.
    if (GetService(items[0].c_str(), service) || !service) return Finish(kNoService, items[0].c_str());
    if (items.size() < 2) return Finish(kNoServiceMethod);
    // The size test above keeps begin() + 2 within the list. Svc,Run,a,b passes a and b to the
    // method Run; Svc,Run passes an empty list.
    CStringArray methodArgs(items.begin() + 2, items.end());
    const uint16_t status = service->InvokeMethod(items[1].c_str(), methodArgs, result);
    // The service is named as the source only after a failure.
    return Finish(status, nullptr, status ? service : nullptr);
}

uint16_t COVUdfLoader::ServiceSetBusComp(const CStringArray& args) {
    COVBusObj* busObj = m_pFrameMgr->m_pBusObj;
    // A missing business object gives the same code as a missing frame manager, which withMgr has
    // already ruled out.
    if (!busObj) return Finish(kNoFrameMgr);
    if (args.empty()) return Finish(kNoServiceArguments);
    const CStringArray items = SplitArguments(args[0]);
    COVService* service = nullptr;
    if (GetService(items[0].c_str(), service) || !service) return Finish(kNoService, items[0].c_str());
    // The service is looked up before this test, so an unknown service is reported ahead of a
    // missing component name.
    if (items.size() < 2) return Finish(kNoServiceBusComp);
    COVBusComp* busComp = nullptr;
    if (uint16_t status = busObj->GetBusComp(items[1].c_str(), busComp)) return Finish(status, nullptr, busObj);
    // The service keeps the reference; the component lives until its business object goes.
    service->SetBusComp(busComp);
    return Finish(0);
}

uint16_t COVUdfLoader::ServiceStart(const CStringArray& args) {
    if (args.empty()) return Finish(kNoServiceArguments);
    COVService* service = nullptr;
    // Unlike the two methods above, the arguments are not split: the name is the whole first
    // argument and the text for Start the second, so commas in either survive.
    if (GetService(args[0].c_str(), service) || !service) return Finish(kNoService, args[0].c_str());
    const uint16_t status = service->Start(Arg(args, 1).c_str());
    return Finish(status, nullptr, status ? service : nullptr);
}

void COVUdfLoader::StartPimSync(const char* argument, int onlyAtStartup) {
    COVService* service = nullptr;
    if (GetService(kPimSyncService, service) || !service) {
        // The user is shown the failed lookup here, because the callers ignore it and end with
        // status 0. Without a frame manager it passes silently.
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(this);
        return;
    }
    if (onlyAtStartup) {
        COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
        // The automatic start needs the user's preference, and without preferences it does not
        // happen. A start the user asks for skips this test.
        if (!prefs || !prefs->GetSchSyncRunAtStartup()) return;
    }
    service->Start(argument);
}
