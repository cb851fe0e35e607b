/*
 * Builds the client's main window and routes its commands and messages. Create runs in a fixed
 * order: window, frame manager, model with login, preferences, telephony, bars, history, session
 * and menus, each step using what earlier ones stored in the window or the frame manager.
 * CreateModel logs on through OVLogonCallback and lets HandleLoginResult turn the login's status
 * into going on or giving up. Afterwards handleCmdMsg sorts commands by id range, and onMessage
 * offers messages to the window's own handlers before the frame's.
 */
#include "client/main_window.h"

#include "client/client_messages.h"
#include "client/command_registry.h"
#include "client/cti_bars.h"
#include "client/cti_object.h"
#include "client/dock_session_dlg.h"
#include "client/logon_callback.h"
#include "client/ole_automation.h"
#include "client/status_bar.h"
#include "client/velmor_app.h"
#include "common/udf_app.h"
#include "common/udf_font.h"
#include "datamgr/model/product_config.h"
#include "objmgr/model/service.h"
#include "objmgr/upgrade/version_check.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/dialog_bar.h"
#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/system.h"
#include "platform/ui/workspace.h"
#include "uiframe/exchange/mail.h"
#include "uiframe/shell/drop_source.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/icon_bar.h"
#include "uiframe/shell/message_bar.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/shell/toolbar_builder.h"
#include "uiframe/shell/toolbar_combo.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint16_t kCaptionTitle = 25287;
constexpr uint16_t kMsgBarsFailed = 21546;
constexpr int kSmallToolbarHeight = 17, kToolbarHeight = 28, kScreenBarHeight = 20, kViewBarWidth = 128;
constexpr const char* kProgID = "OrvaneAppServer.ApplicationObject";

// A navigation bar font from a configuration text.
std::unique_ptr<ovui::Font> NavBarFont(const std::string& spec) {
    COVFontSpec font;
    font = spec.c_str();
    OVFontDescription d;
    font.CreateFont(&d);
    return std::make_unique<ovui::Font>(
        ovui::FontSpec::fromPointTenths(d.m_faceName, d.m_height, d.m_weight, d.m_italic != 0, d.m_underline != 0));
}

// The first error text of the object when its code is number, else the local text of number.
std::string PromptText(COVObjectBase& object, uint16_t number) {
    uint16_t first = 0;
    std::string text;
    int more = 0;
    // The object's text is used only if both its error code and its first message carry this
    // number; otherwise an unrelated message could be shown as the question.
    if (object.GetErrorCode() == number && object.GetErrorMsg(0, first, text, more) && first == number) return text;
    return OVFormatMessage(number, {}, 8);
}

}  // namespace

const std::vector<uint32_t>& COVMainWindow::StatusPanes() {
    // The order is the pane order: CreateBars changes the style of pane 0, the entry with id 0.
    static const std::vector<uint32_t> panes = {0, 15359, 15381, 59137, 59138, 59139};
    return panes;
}

COVMainWindow::COVMainWindow(COVVelmorApp* app) : m_pApp(app) {}

// The caller owns the result and gives it up with Release, as CreateModel does when the start
// fails.
COVUdfLoader* COVMainWindow::NewModel() { return new COVUdfLoader(m_pFrameMgr.get()); }

std::string COVMainWindow::CaptionText() const {
    COVProductConfig* config = OVGetProductConfig();
    std::string title = config ? config->m_captionPrefix : std::string();
    // The string resource stands in for a missing prefix. With prefix "Sales" and data source
    // caption "Demo" the title is "Sales - Demo".
    if (title.empty()) ov::LoadString(kCaptionTitle, title);
    if (config && !config->m_dataSourceCaption.empty()) title += " - " + config->m_dataSourceCaption;
    return title;
}

bool COVMainWindow::onCreate() {
    setText(CaptionText());
    return ovui::MainFrame::onCreate();
}

// Answers 1 when the window is ready and 0 when the start is to be given up, including a logon the
// user cancelled.
int COVMainWindow::Create() {
    ovui::WaitCursor wait;
    COVProductConfig* config = OVGetProductConfig();
    // 1. The frame of resource 128: its menu, accelerators and icon; the process's main window.
    const ovui::Size screen = ovui::system().screenSize();
    auto workspace = std::make_unique<COVMDIClientWnd>();
    // The plain pointer is taken now because create receives the ownership.
    COVMDIClientWnd* mdiClient = workspace.get();
    if (!create(CaptionText(), {0, 0, screen.cx, screen.cy}, 0, std::move(workspace))) return 0;
    m_pMDIClient = mdiClient;
    setAutoDelete(true);
    OVSetMainWindow(this);
    if (auto menu = ovui::Resources::loadMenu(kFrameResource)) setMenu(menu);
    m_accel = ovui::Resources::loadAccelTable(kFrameResource);
    setAccelTable(&m_accel);
    setIcon(ovui::Resources::loadIcon(kFrameResource));
    // 2. The frame manager.
    const std::string language = m_pApp ? m_pApp->m_strLanguage : "ENU";
    const std::string resourceLanguage = m_pApp ? m_pApp->m_strResourceLanguage : language;
    m_pFrameMgr = std::make_unique<COVFrameMgr>(config, language.c_str(), resourceLanguage.c_str(), 6);
    // Made known before the model exists, since the steps below reach the preferences, the model
    // and the error display through the frame manager.
    OVSetFrameMgr(m_pFrameMgr.get());
    m_pFrameMgr->m_strProgID = kProgID;
    if (m_pFrameMgr->m_bRightToLeft) modifyStyleEx(0, ovui::WS_EX_RIGHT | ovui::WS_EX_RTLREADING);
    // 3. The hidden child the frame manager activates while no view is open.
    auto host = std::make_unique<ovui::ChildFrame>();
    if (host->create(clientArea(), "", ovui::WS_CHILD)) {
        // An empty rectangle at negative coordinates, so the child takes no visible room.
        host->moveWindow({-100, -100, -100, -100});
        host->setAutoDelete(true);
        // Released only after a successful create, when the window deletes itself; if create
        // fails, the unique_ptr frees it and the frame manager gets no host child.
        m_pFrameMgr->m_pHostChild = host.release();
    }
    // 4, 5.
    if (!CreateModel()) return 0;
    // CreateModel also succeeds when the local database is missing and the user agreed to set it
    // up. No login has been completed then, so a placeholder version is set, and the view
    // restriction below is left out.
    if (m_bLocalDbInitPending) m_pFrameMgr->m_pModel->SetCachedSchemaVersion("0.0.0");
    // 6.
    m_pFrameMgr->Init();
    // The preferences have to be loaded before CreateBars, which takes the font size, bar style,
    // visibility and colours from them.
    m_pFrameMgr->LoadPreferences();
    // 7.
    StartTelephony();
    // 8.
    if (CreateBars() < 0) {
        // Bars already made are not taken down here; the failure is shown and the start ends.
        m_pFrameMgr->SetErrorMsg(kMsgBarsFailed);
        m_pFrameMgr->ProcessError();
        return 0;
    }
    // 9.
    CreateNavigationHistory();
    // Comes after the bars and the navigation history, so both exist when the session is loaded.
    m_pFrameMgr->LoadSession();
    // 10.
    if (!SetUpTelephonyBars(false)) return 0;
    // 11.
    if (!m_bLocalDbInitPending && m_pFrameMgr->m_pModel->RestrictViews())
        m_pFrameMgr->ProcessError(m_pFrameMgr->m_pModel);
    // 12, 13.
    BuildMenus();
    COVMailBase::MapiInit();
    // 14, 15. The pager's notification; the wheel arrives as WM_MOUSEWHEEL, so nothing to look up.
    m_nPageNotifyMsg = ovui::registerWindowMessage("OVWM_PAGENOTIFY");
    // 16. 17: the shell bridge comes with its part.
    m_pDropTarget = std::make_unique<COVOleDropTarget>(m_pFrameMgr.get());
    // The registration gets a plain pointer; the member m_pDropTarget keeps the object alive.
    ovui::registerDropTarget(*this, m_pDropTarget.get());
    // 18.
    if (COVVelmorApp::s_bScriptDebugging) {
        COVUdfLoader* model = m_pFrameMgr->m_pModel;
        std::string serviceName;
        COVService* service = nullptr;
        // The two calls report differently: GetScriptDebugService answers nonzero on success,
        // GetService nonzero on failure. A failure in this block is shown but does not stop the
        // start.
        if (!model->GetScriptDebugService(serviceName) || model->GetService(serviceName.c_str(), service) || !service) {
            m_pFrameMgr->ProcessError(model);
        } else {
            m_pScriptDebugService = service;
            if (service->Start("/client")) m_pFrameMgr->ProcessError(service);
        }
    }
    // 19, 20.
    m_nIdleTimer = m_pFrameMgr->SetTimer(this, kIdleTimerPeriod);
    // Posted rather than called, so it is handled by the message loop and not in the middle of
    // Create.
    postMessage(kMsgPimSync, 1, 0);
    // What other processes' components send through the user's hand-over channel.
    OpenComponentChannel();
    return 1;
}

// Answers 1 with a usable model in the frame manager, or 0 with the model released and the pointer
// cleared. Status 0 means success throughout; the first step that fails skips those after it.
int COVMainWindow::CreateModel() {
    COVProductConfig* config = OVGetProductConfig();
    COVUdfLoader* model = NewModel();
    // Stored before loading and login because HandleLoginResult takes the model from the frame
    // manager.
    m_pFrameMgr->m_pModel = model;
    model->SetLanguage(m_pFrameMgr->m_strLanguage, m_pFrameMgr->m_strResLanguage.c_str());
    // Long operations of the components stop when the user presses the pause key.
    model->SetPauseCheck([] { return ovui::pausePressed(); });
    uint16_t status = 0;
    {
        // The block ends the wait cursor once loading is done, before the login may open a dialog.
        ovui::WaitCursor wait;
        status = model->Load(config);
    }
    // Set before the login; if the log cannot be set up, no login is tried.
    if (!status && config && config->m_bSqlTrace) status = model->SetSqlLog(config->m_sqlLogFile);
    if (!status) {
        status = model->Login(OVLogonCallback, nullptr);
        // Needed on success and failure alike: a retry dialog writes the typed password into the
        // configuration again, after the callback's own wipe.
        OVWipeLogonSecrets();
        if (status == 0) {
            m_bLocalDbInitPending = 0;
            return 1;
        }
        // The status is passed by reference and may come back changed; the tests below look at the
        // user's decision, not at the login's first answer.
        HandleLoginResult(status);
        // m_bLocalDbInitPending stays 1 here, which is how Create learns that the database is
        // still to be set up.
        if (status == kMsgLocalDbMissing) return 1;
        if (status == kMsgUpgradeAvailable || status == kMsgKitWithSync) {
            m_bLocalDbInitPending = 0;
            return 1;
        }
    }
    // A cancelled logon is the user's own choice and gets no error message.
    if (status != kMsgLogonCancelled) m_pFrameMgr->ProcessError(model);
    // The automation objects are disconnected while the model still exists; releasing it first
    // could leave them with a dangling pointer.
    OVDisconnectAutomationObjects();
    model->Release();
    m_pFrameMgr->m_pModel = nullptr;
    return 0;
}

// Rewrites the status for CreateModel: kMsgLocalDbMissing, kMsgUpgradeAvailable and
// kMsgKitWithSync let the start go on, while kMsgLogonCancelled ends it quietly. Other codes pass
// through unchanged and are shown as errors.
void COVMainWindow::HandleLoginResult(uint16_t& status) {
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    COVProductConfig* config = OVGetProductConfig();
    const uint32_t question = ovui::MB_YESNO | ovui::MB_ICONQUESTION;
    switch (status) {
    case kMsgLocalDbMissing:
        if (OVShowText(PromptText(*model, status), question, this) == ovui::IDYES) {
            m_bLocalDbInitPending = 1;
            // Posted, so that onMessage starts the docking from the message loop, not from within
            // the login.
            postMessage(kMsgDockConnect, 0, 0);
        } else {
            status = kMsgLogonCancelled;
        }
        return;
    case kMsgUpgradeRequired:
        if (OVShowText(PromptText(*model, status), question, this) == ovui::IDYES) {
            model->SetUpgradeDeferred(1);
            OVShowMessage(kMsgReadOnlyUntilUpgrade, {}, ovui::MB_OK | ovui::MB_ICONINFORMATION, this);
            // Accepting read-only work turns "required" into "available", which CreateModel lets
            // through. The switch is not entered again, so the user gets no second question.
            status = kMsgUpgradeAvailable;
        } else {
            status = kMsgLogonCancelled;
        }
        return;
    case kMsgUpgradeAvailable:
        if (OVShowText(PromptText(*model, status), question, this) == ovui::IDYES) {
            // The kits are chosen, never fetched or started: they are shown and the session goes
            // on read-only.
            status = GetUpgKitInfo(model, config ? config->m_componentName : std::string(), nullptr, nullptr);
            if (status == kMsgUpgradeAvailable) {
                m_pFrameMgr->ProcessError(model);
            } else if (status == kMsgKitWithSync) {
                model->SetUpgradeDeferred(1);
                OVShowMessage(kMsgUpgradeWithSync, {}, ovui::MB_OK | ovui::MB_ICONINFORMATION, this);
            }
        } else {
            // Declining keeps the status at kMsgUpgradeAvailable, so the session still opens, with
            // the upgrade deferred.
            model->SetUpgradeDeferred(1);
            const uint16_t told = config && config->m_bDocked ? kMsgUpgradeWithSync : kMsgReadOnlyUntilUpgrade;
            OVShowMessage(told, {}, ovui::MB_OK | ovui::MB_ICONINFORMATION, this);
        }
        return;
    default:
        return;
    }
}

void COVMainWindow::CreateNavigationHistory() {
    // Must follow CreateBars, which sets m_pHistoryBar. That pointer is null if the repository's
    // toolbars include no fitting "History" bar.
    m_pFrameMgr->m_pThreadArray = std::make_unique<COVThreadArray>(m_pFrameMgr.get(), m_pHistoryBar);
    m_pFrameMgr->m_pThreadBar = m_pHistoryBar;
}

COVToolBar* COVMainWindow::MakeToolbar(const COVToolbarDef& def, uint32_t id) {
    const int height = m_pFrameMgr->m_bSmallScreen ? kSmallToolbarHeight : kToolbarHeight;
    std::unique_ptr<COVToolBar> bar = OVMakeToolBar(*m_pFrameMgr, *this, def, id, height, OVRegistryToolBarCommand);
    if (!bar) return nullptr;
    COVToolBar* made = bar.get();
    // m_toolbars holds plain pointers for use, m_ownedToolbars the ownership; an entry of the
    // first is valid only as long as its partner in the second.
    m_toolbars.push_back(made);
    m_ownedToolbars.push_back(std::move(bar));
    return made;
}

COVIconBar* COVMainWindow::MakeNavBar(uint32_t id, ovui::DockSide side, int thickness, int retractable) {
    const bool across = side == ovui::DockSide::Top || side == ovui::DockSide::Bottom;
    // The view bar's edge changes its width; the screen bar keeps its height.
    auto bar = std::make_unique<COVIconBar>(m_pFrameMgr.get(), across ? IconBarHorizontal : IconBarVertical,
                                            IconBarNoBitmaps, retractable, across ? 0 : 1);
    // On failure the unique_ptr still owns the bar and frees it; after success the bar deletes
    // itself and the window keeps a plain pointer.
    if (!bar->Create(this, side, id)) return nullptr;
    bar->setAutoDelete(true);
    COVIconBar* made = bar.release();
    // The bar is given plain pointers to the window's fonts, so CreateBars has to make the fonts
    // before any navigation bar.
    made->SetFonts(m_pNavBarItemFont.get(), m_pNavBarSelectFont.get(), m_pNavBarTitleFont.get());
    made->SetWidth(thickness);
    return made;
}

void COVMainWindow::ApplyNavBarColors() {
    COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr;
    if (!prefs) return;
    for (COVIconBar* bar : {m_pScreenBar, m_pViewBar}) {
        // Either bar may be absent, depending on the navigation style.
        if (!bar) continue;
        bar->SetColors(prefs->GetNavBar3DStyle(), prefs->GetNavBarViewTitleColor(0),
                       prefs->GetNavBarViewTitleTextColor(0), prefs->GetNavBarInactiveTitleColor(0),
                       prefs->GetNavBarInactiveTitleTextColor(0), prefs->GetNavBarActiveTitleColor(0),
                       prefs->GetNavBarActiveTitleTextColor(0), prefs->GetNavBarArrowColor(0),
                       prefs->GetNavBarHighlightColor(0));
        bar->Invalidate(1);
    }
}

// Answers 0 on success and -1 when the command registry, status bar, message bar or a wanted
// navigation bar cannot be made. A toolbar that cannot be made is passed over.
int COVMainWindow::CreateBars() {
    COVProductConfig* config = OVGetProductConfig();
    COVPrfVelmor* prefs = m_pFrameMgr->GetPrefs();
    COVUdfLoader* model = m_pFrameMgr->m_pModel;
    // 1.
    if (prefs) m_pFrameMgr->SetFontSizeIndex(int(prefs->GetListFontSizeIndex()));
    m_pNavBarItemFont = NavBarFont(config ? config->m_navBarItemFont : std::string());
    m_pNavBarSelectFont = NavBarFont(config ? config->m_navBarSelectFont : std::string());
    m_pNavBarTitleFont = NavBarFont(config ? config->m_navBarTitleFont : std::string());
    // 2.
    if (!BuildCommandRegistry(this)) return -1;
    // 3. The toolbars in the repository's order.
    uint32_t nextId = kFirstToolbarId;
    COVToolbarDef* def = nullptr;
    int position = 0;
    for (int more = model->EnumToolbarDefs(1, def, position); more && def;
         more = model->EnumToolbarDefs(0, def, position)) {
        const std::string& name = def->m_name;
        uint32_t id = 0;
        if (ov::EqualsNoCase(name, "Main")) id = kMainToolbarId;
        else if (ov::EqualsNoCase(name, "History")) id = kHistoryBarId;
        else if (ov::EqualsNoCase(name, "CTI")) id = kCTIBarId;
        else id = nextId++;
        if (id == kCTIBarId && !OVGetCTIObject().IsEnabled()) continue;  // telephony is off
        COVToolBar* bar = MakeToolbar(*def, id);
        if (id == kCTIBarId && bar) {
            m_pCTIBar = bar;
            m_pCTIBarLink = std::make_unique<COVCTIToolBarLink>(bar);
        }
        // The cast gives null both for a toolbar that was not made and for one of another class,
        // so the member may be null after the loop.
        if (id == kMainToolbarId) m_pMainToolbar = dynamic_cast<COVToolBarCombo*>(bar);
        if (id == kHistoryBarId) m_pHistoryBar = dynamic_cast<COVThreadBar*>(bar);
    }
    // 4.
    auto status = std::make_unique<COVStatusBar>();
    if (!status->create(this, ovui::WS_CHILD | ovui::WS_VISIBLE, kStatusBarId)) return -1;
    status->setIndicators(StatusPanes());
    status->enableToolTips(true);
    // Clears the no-borders bit of the first pane and leaves its other style bits alone.
    status->setPaneStyle(0, status->getPaneStyle(0) & ~ovui::SBPS_NOBORDERS);
    status->setAutoDelete(true);
    m_pStatusBar = status.release();
    dockControlBar(m_pStatusBar, ovui::DockSide::Bottom);
    // The bar is hidden rather than left out, so m_pStatusBar is set whatever the preference says.
    if (prefs && !prefs->GetShowStatusBar()) showControlBar(m_pStatusBar, false, false);
    // 5.
    auto messages = std::make_unique<COVMessageBar>(m_pFrameMgr.get(), 1);
    if (!messages->Create(this, kMessageBarId)) return -1;
    messages->enableToolTips(true);
    messages->setAutoDelete(true);
    m_pMessageBar = messages.release();
    dockControlBar(m_pMessageBar, ovui::DockSide::Bottom);
    m_pMessageBar->SetToUserPreference();
    m_pMessageBar->InitBroadcast();
    // 6, 7.
    const unsigned style = prefs ? prefs->GetNavStyle() : 0;
    if (style != 0) {
        m_pScreenBar = MakeNavBar(kScreenBarId, ovui::DockSide::Top, kScreenBarHeight,
                                  prefs && prefs->GetRetractScreenBar());
        if (!m_pScreenBar) return -1;
    }
    if (style == 2) {
        // In a right-to-left layout the view bar moves to the opposite edge.
        const ovui::DockSide side = m_pFrameMgr->m_bRightToLeft ? ovui::DockSide::Right : ovui::DockSide::Left;
        m_pViewBar = MakeNavBar(kViewBarId, side, kViewBarWidth, prefs && prefs->GetRetractViewBar());
        if (!m_pViewBar) return -1;
    }
    ApplyNavBarColors();
    // The frame manager gets plain pointers once the bars are complete; either navigation bar may
    // be null.
    m_pFrameMgr->m_pScreenBar = m_pScreenBar;
    m_pFrameMgr->m_pViewBar = m_pViewBar;
    m_pFrameMgr->m_pMessageBar = m_pMessageBar;
    m_pFrameMgr->m_pStatusBar = m_pStatusBar;
    // 8.
    recalcLayout();
    return 0;
}

void COVMainWindow::onSize(int cx, int cy) {
    ovui::Workspace* workspace = clientArea();
    // The workspace is measured before and after the base class lays out the bars. If the bars
    // take up the whole change, the views are not resized. The frame manager is tested because a
    // size message can arrive before Create has made it.
    const ovui::Size before = workspace ? workspace->clientRect().size() : ovui::Size{};
    ovui::MainFrame::onSize(cx, cy);
    const ovui::Size after = workspace ? workspace->clientRect().size() : ovui::Size{};
    if ((after.cx != before.cx || after.cy != before.cy) && m_pFrameMgr) m_pFrameMgr->Resize();
}

ovui::ColorSpec COVMainWindow::onCtlColor(ovui::Window* child, int ctlType) {
    ovui::ColorSpec spec = ovui::MainFrame::onCtlColor(child, ctlType);
    const ovui::Color lightGrey = ovui::Color::rgb(192, 192, 192);
    // Background colour and brush are set alike, so the area behind a control's text matches the
    // rest of the control. The child and the control type make no difference.
    spec.bk = lightGrey;
    spec.brush = ovui::Brush(lightGrey);
    return spec;
}

bool COVMainWindow::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    // The telephony range is tested first, then everything outside the dynamic range goes to the
    // fixed commands and the frame. What is left belongs to the commands that BuildCommandRegistry
    // set up.
    if (id >= kFirstCTICommand && id <= kLastCTICommand) return HandleCTICommand(id, code, cmdUI);
    if (id < kFirstDynamicCommand || id > kLastDynamicCommand)
        return HandleFixedCommand(id, code, cmdUI) || ovui::MainFrame::handleCmdMsg(id, code, cmdUI);
    COVCommandEntry* entry = nullptr;
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    // The order matters: FindCommandById fills the entry that the later tests read. A command
    // without a definition, a method or a loaded model is unusable.
    const bool usable = FindCommandById(id, entry) && entry->m_pDef && !entry->m_pDef->m_method.empty() && model;
    switch (code) {
    case ovui::CN_UPDATE_COMMAND_UI:
        if (cmdUI) cmdUI->enable(usable);
        return true;
    // Claimed even for an unusable command; the update case above is what disables it.
    case ovui::CN_HAS_HANDLER:
        return true;
    case ovui::CN_COMMAND:
        // A nonzero answer is an error, shown from the model. An unusable command does nothing but
        // still counts as handled, so it does not reach the frame.
        if (usable && model->InvokeMethod(entry->m_pDef->m_method.c_str())) m_pFrameMgr->ProcessError(model);
        return true;
    default:
        return false;
    }
}

intptr_t COVMainWindow::onMessage(const ovui::Message& msg) {
    // The comma operator runs the handler and then answers 0.
    if (msg.message == kMsgDockConnect) return OnDockConnect(), 0;
    if (msg.message == kMsgDockState) return OnDockState();
    // Alt and "-" is no title's: ignored rather than taken by the frame.
    if (msg.message == ovui::WM_MENUCHAR && ovui::loWord(msg.wParam) == '-') return ovui::MNC_IGNORE;
    bool handled = false;
    // The handled flag is kept apart from the answer because 0 is a valid answer too. Private
    // messages go first, then those of the components, and the frame gets what neither took.
    intptr_t answer = OnPrivateMessage(msg, handled);
    if (handled) return answer;
    answer = OnComponentMessage(msg, handled);
    return handled ? answer : ovui::MainFrame::onMessage(msg);
}
