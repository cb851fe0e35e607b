// The re-logon: the current login's session, preferences and alarms saved and dropped, the model
// disconnected and logged in again through the logon callback, and what depends on the login
// rebuilt.
#include "client/client_messages.h"
#include "client/logon_callback.h"
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "common/udf_app.h"
#include "datamgr/model/product_config.h"
#include "objmgr/model/service.h"
#include "platform/core/console.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/alarm_mgr.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Positions counted along the menu bar, not command ids; EmptyPopup hands them to getSubMenu.
constexpr int kMenuScreens = 3, kMenuSixth = 6;

// Deletes item 0 until none is left, because the remaining items move up after each deletion. The
// popup itself stays in the bar, ready to be filled again. A negative position is accepted and
// does nothing.
void EmptyPopup(ovui::Menu* bar, int position) {
    if (!bar || position < 0) return;
    if (std::shared_ptr<ovui::Menu> popup = bar->getSubMenu(position))
        while (popup->getMenuItemCount() > 0) popup->deleteMenu(0, ovui::MF_BYPOSITION);
}

}  // namespace

// Asked after the new login, because a view the previous user had may be closed to this one. The
// model's lookups return nonzero on failure, so a view or screen that cannot be found gives 0. The
// view must also be in the view menu and its screen must have a menu text.
int COVMainWindow::ViewComesBack(const std::string& viewName) const {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    if (viewName.empty() || !model || !model->IsViewAccessible(viewName)) return 0;
    COVUdfView* view = nullptr;
    if (model->GetViewDef(viewName, view) || !view || !view->m_inViewMenu || view->m_screenName.empty()) return 0;
    COVUdfScreen* screen = nullptr;
    return !model->GetScreenDef(view->m_screenName, screen) && screen && !screen->m_menuText.empty();
}

// Up to the answer of the logon callback the function can still return with session, preferences
// and model connection in place. After it, everything is taken down, and the steps that follow run
// only while status is 0.
void COVMainWindow::Reconnect(const char* dataSource, const char* user, const char* password) {
    COVFrameMgr& mgr = *m_pFrameMgr;
    COVProductConfig* config = OVGetProductConfig();
    // 1.
    if (COVFrame* applet = ActiveApplet(); applet && !applet->PostChangesToBC(1)) return;
    // 2. Not while a synchronisation session runs.
    if (SyncRefusesReconnect()) return;
    // 3.
    if (!EndTelephonyForRelogon()) return;
    // 4.
    OVLogonState& logon = OVGetLogonState();
    // Remembers that this call raised relogonInProgress, so that each later exit lowers it only in
    // that case.
    int setRelogon = 0;
    std::string userName, secret;
    COVDataSource* source = nullptr;
    // Without a known data source the name and password stay empty and are passed to the callback
    // like that.
    if (dataSource && *dataSource && config && config->LookupDataSource(dataSource, source) && source) {
        logon.relogonInProgress = 1;
        setRelogon = 1;
        config->m_dataSourceName = source->GetName();
        userName = user && *user ? user : config->m_userName;
        secret = password && *password ? password : config->m_password;
    }
    // 5. The callback keeps the credentials for the login and hands them on once.
    int upperCased = 0;
    std::string rootFolder;
    const int answered = OVLogonCallback(userName, secret, 1, "", "", upperCased, rootFolder);
    // Wiped before the answer is looked at, so both outcomes are covered.
    ov::WipeSecret(secret);
    if (!answered) {
        OVWipeLogonSecrets();
        if (setRelogon) logon.relogonInProgress = 0;
        return;
    }
    // 6.
    ovui::WaitCursor wait;
    COVUdfLoader* model = mgr.m_pModel;
    COVObjectBase* failed = nullptr;
    // A copy, taken before the current view is removed, for ViewComesBack once the new login
    // stands.
    const std::string keptView = mgr.m_strViewName;
    mgr.m_strViewLongTitle.clear();
    mgr.BuildView(nullptr, BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr);
    if (mgr.m_pScreenBar) mgr.m_pScreenBar->SetActiveItem(-1);
    if (mgr.m_pViewBar) mgr.m_pViewBar->SetActiveItem(-1);
    // 7.
    if (std::shared_ptr<ovui::Menu> bar = menu()) {
        EmptyPopup(bar.get(), kMenuScreens);
        EmptyPopup(bar.get(), kMenuSixth);
        // The last popup but one: with 9 entries that is position 7. A bar with a single entry
        // gives -1, which EmptyPopup ignores.
        if (mgr.m_pMethodMenu) EmptyPopup(bar.get(), bar->getMenuItemCount() - 2);
    }
    // 8.
    if (mgr.GetSession()) {
        // Saved first, then the threads are deleted, and only then is the session dropped. All of
        // this comes before DisConnect, while the model still has the old login.
        mgr.SaveSession();
        if (mgr.m_pThreadArray) mgr.m_pThreadArray->DeleteThreads();
        mgr.DropSession();
    }
    mgr.m_pAlarmMgr.reset();
    if (mgr.HasPrefs()) {
        mgr.SavePreferences();
        mgr.DropPreferences();
    }
    // Stopped before the model disconnects; InitBroadcast starts it again only after a successful
    // login.
    if (mgr.m_pMessageBar) mgr.m_pMessageBar->StopBroadcast();
    if (m_pPIMSyncService) {
        m_pPIMSyncService->InvokeMethod("Close");
        m_pPIMSyncService = nullptr;
    }
    uint16_t status = 0;
    if (model) {
        // 9.
        status = model->DisConnect();
        // A status of 0 means success, so each step runs only when the one before it succeeded.
        if (!status) status = model->SetupDataSource();
        // 10.
        if (!status) {
            model->SetUpgradeDeferred(0);
            m_bLocalDbInitPending = 0;
            status = model->Login(OVLogonCallback, nullptr);
            OVWipeLogonSecrets();
            if (status) {
                // status is nonzero on entry, so a 0 afterwards was set by HandleLoginResult
                // through its reference. The window is then asked to close and nothing is rebuilt.
                HandleLoginResult(status);
                if (status == 0) {
                    sendMessage(ovui::WM_CLOSE);
                    if (setRelogon) logon.relogonInProgress = 0;
                    return;
                }
                // These three results count as a login that may go on: status is zeroed so that
                // the later steps run. A missing local database leaves "0.0.0" as the cached
                // schema version, the other two an empty one.
                if (status == kMsgLocalDbMissing || status == kMsgUpgradeAvailable || status == kMsgKitWithSync) {
                    if (status != kMsgLocalDbMissing) model->SetCachedSchemaVersion("");
                    else model->SetCachedSchemaVersion("0.0.0");
                    status = 0;
                }
            } else {
                model->SetCachedSchemaVersion("");
            }
        }
        if (status) failed = model;
    }
    if (model && !status) {
        // 11.
        if (!m_bLocalDbInitPending && model->RestrictViews()) mgr.ProcessError(model);
        // 12.
        status = model->InitDirMgr(config);
        if (status) failed = model;
    }
    if (model && !status) {
        // 13.
        ReloadPreferences();
        // 14. The message bar comes with its part; its broadcasts with it.
        BuildMenus();
        if (mgr.m_pMessageBar) {
            mgr.m_pMessageBar->SetToUserPreference();
            mgr.m_pMessageBar->InitBroadcast();
        }
        if (!m_bLocalDbInitPending) mgr.InitAlarmMgr(nullptr);
        // 15.
        if (ViewComesBack(keptView)) mgr.BuildView(keptView.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr);
        // 16., 17.
        RestartTelephony();
        // Posted rather than sent, so it is handled after this function has returned.
        postMessage(kMsgPimSync, 1, 0);
    }
    // 18.
    if (!mgr.HasPrefs()) ReloadPreferences();
    // A cancelled logon is the user's own choice and shows no error.
    if (status && status != kMsgLogonCancelled) mgr.ProcessError(failed);
    if (setRelogon) logon.relogonInProgress = 0;
}

void COVMainWindow::ReloadPreferences() {
    COVFrameMgr& mgr = *m_pFrameMgr;
    mgr.LoadPreferences();
    if (COVPrfVelmor* prefs = mgr.GetPrefs()) mgr.SetFontSizeIndex(int(prefs->GetListFontSizeIndex()));
    mgr.LoadSession();
}

// The request is copied and cleared before Reconnect runs, so the pointers passed refer to these
// locals and not to the members being cleared. The password copy is wiped afterwards, whatever the
// result.
intptr_t COVMainWindow::OnReconnectMessage() {
    COVFrameMgr& mgr = *m_pFrameMgr;
    const std::string source = mgr.m_strReconnectSource, user = mgr.m_strReconnectUser;
    std::string password = mgr.TakeReconnectPassword();
    mgr.ClearReconnect();
    Reconnect(source.c_str(), user.c_str(), password.c_str());
    ov::WipeSecret(password);
    return 1;
}
