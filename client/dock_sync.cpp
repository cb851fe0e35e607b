// Remote synchronisation from the main window: the library bound at first use, its one object
// set up for a synchronisation run or a first initialisation of the local database, the action
// lists, the session window, and the session's state in the status bar. The library's callback
// only posts the state message, so it may come from any thread.
#include <algorithm>
#include <string>

#include "client/client_messages.h"
#include "client/dock_dialogs.h"
#include "client/dock_session_dlg.h"
#include "client/main_window.h"
#include "client/status_bar.h"
#include "client/velmor_app.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/ov_object.h"
#include "outside/dockui/dockui.h"
#include "platform/core/console.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "platform/core/window_post.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/flip_anim.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr const char* kDockLibrary = "dockui.dll";
constexpr uint16_t kMsgNoLibrary = 21439, kMsgLibraryNotReady = 21438, kMsgSessionRuns = 21252,
                   kMsgNoReconnect = 21253;
// The numbers GetSyncStateText can answer. The two kAnim ones come only when it is asked for the
// animation (forText 0), and OnDockState merely compares them to pick sequence 0 or 1; the others
// are loaded as strings.
constexpr int kStrConnecting = 15384, kStrError = 15402, kStrPaused = 15403, kStrInput = 15404,
              kStrSynchronize = 15381, kAnimTransfer = 15382, kAnimCommit = 15383, kStrProgressPane = 15359;

// The synchronisation run's action list: kind and whether it is made active.
struct ListedAction {
    int kind;
    // False leaves SetActive uncalled, so such an action keeps the state it was created with.
    bool active;
};
// BuildSyncActions creates and adds one action per entry, in this order, so the order of the
// entries is the order of the list. Kind 6 stands here twice and makes two separate actions.
constexpr ListedAction kSyncActions[] = {{1, true},  {2, true},   {11, true},  {9, true},  {5, false}, {6, true},
                                         {17, true}, {12, false}, {13, false}, {14, false}, {6, true},  {7, true},
                                         {8, true},  {15, false}, {16, true},  {3, true},  {4, true}};
constexpr ListedAction kInitActions[] = {{5, false}, {6, true}, {17, true}, {8, true}};

// Posts the state message; the context is the main window's handle, fixed before the session runs.
void DockStateCallback(void* context) {
    // The context serves twice: as the window to post to and as the message's last argument.
    // Posting does not wait for the window to handle the message, so the session is not held up by
    // a refresh.
    ov::PostWindowMessage(reinterpret_cast<uintptr_t>(context), COVMainWindow::kMsgDockState, 0,
                          reinterpret_cast<intptr_t>(context));
}

// A pane's text: the string up to its line break (the rest is the pane's tip).
std::string LocalText(int number) {
    // A negative number, GetSyncStateText's "no text", loads nothing and gives an empty string.
    // Without a line break find answers npos and substr keeps the whole text; "Paused\nThe session
    // waits" gives "Paused".
    std::string text;
    if (number >= 0) ov::LoadString(uint16_t(number), text);
    return text.substr(0, text.find('\n'));
}

COVPrfVelmor* Prefs(COVFrameMgr* mgr) { return mgr ? mgr->GetPrefs() : nullptr; }

}  // namespace

std::unique_ptr<ov::Library> COVMainWindow::LoadSyncLibrary(const std::string& name, std::string& error) {
    return ov::Library::Load(name, error);
}

// Answers 1 when m_pDockUI is ready for use, 0 on failure. Library and object are kept between
// calls, so a later call only hands over the current values. After a 0 the callers run
// AbandonSyncObject, which copes with an object that was never created.
int COVMainWindow::PrepareSyncObject() {
    COVProductConfig* config = OVGetProductConfig();
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!config || !model) return 0;
    COVDataSource* source = nullptr;
    // Source stays null when the lookup finds nothing, so each use below tests it and falls back
    // to an empty string.
    config->LookupDataSource(config->m_dataSourceName.c_str(), source);
    // 1.
    if (!m_pDockLib) {
        std::string error;
        {
            // The inner scope ends the wait cursor before an error is shown.
            ovui::WaitCursor wait;
            m_pDockLib = LoadSyncLibrary(kDockLibrary, error);
        }
        if (!m_pDockLib) {
            m_pFrameMgr->SetErrorMsg(kMsgNoLibrary, kDockLibrary);
            m_pFrameMgr->ProcessError();
            return 0;
        }
        auto init = m_pDockLib->EntryAs<DCKDLLInitFn>("_DCKDLLInit@0");
        if (!init || !init()) {
            m_pFrameMgr->SetErrorMsg(kMsgLibraryNotReady, kDockLibrary);
            m_pFrameMgr->ProcessError();
            // Dropped again so that the next call loads and initialises from the start; a library
            // left in m_pDockLib would skip this block and be used uninitialised.
            m_pDockLib.reset();
            return 0;
        }
    }
    // The 16 values of a synchronisation; the password goes to the library only.
    const char* values[DCKDockUI::kSetupValues] = {
        config->m_dataSourceName.c_str(),
        model->GetLoginName().c_str(),
        model->GetLoginName().c_str(),
        model->GetPassword().c_str(),
        config->m_localDbOdbcDataSource.c_str(),
        source ? source->m_tableOwner.c_str() : "",
        config->m_clientRootDir.c_str(),
        config->m_mainRepositoryName.c_str(),
        config->m_componentName.c_str(),
        nullptr,
        nullptr,
        nullptr,
        source ? source->m_connectString.c_str() : "",
        source ? source->m_fileSystem.c_str() : "",
        config->m_cfgFileName.c_str(),
        model->GetLanguage().c_str(),
    };
    // 2.
    if (m_pDockUI) {
        // A session that is open or running is used as it is; its values are not replaced in the
        // middle of the work.
        if (m_pDockUI->IsSessionOpen() || m_pDockUI->IsRunning()) return 1;
        return m_pDockUI->Initialize(values) == 0 ? 1 : 0;
    }
    // 3. The fixed English texts of the library's creation.
    auto create = m_pDockLib->EntryAs<DCKCreateDockUIFn>("_DCKCreateDockUI@20");
    if (!create) {
        OVShowText("Unable to find CreateUI entry point", ovui::MB_OK | ovui::MB_ICONSTOP, this);
        return 0;
    }
    m_dockTarget = id();
    DCKDockUI* object = nullptr;
    // The library's creating function answers nonzero for success, whereas the object's own
    // methods used here, such as Initialize and Start, answer 0 for success. Hence the opposite
    // tests on either side of this call.
    if (!create(config->m_clientRootDir.c_str(), model->GetLanguage().c_str(), &DockStateCallback,
                reinterpret_cast<void*>(m_dockTarget), &object)) {
        OVShowText("Failed to create dockUI", ovui::MB_OK | ovui::MB_ICONSTOP, this);
        return 0;
    }
    if (!object) {
        OVShowText("Unable to create dockUI", ovui::MB_OK | ovui::MB_ICONSTOP, this);
        return 0;
    }
    // Stored before the checks that follow, so that when one of them fails AbandonSyncObject finds
    // the object, reads its error lines and destroys it.
    m_pDockUI = object;
    // 4.
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr.get());
    if (m_pDockUI->GetCreateStatus() || m_pDockUI->Initialize(values)) return 0;
    if (m_pDockUI->SetRetrievePublishedFiles(prefs ? prefs->GetDockRtrvPublishedDocs() : 0)) return 0;
    if (m_pDockUI->SetRetrieveAutoUpdateFiles(prefs ? prefs->GetDockRtrvAutoUpdDocs() : 0)) return 0;
    return 1;
}

// Gives up the session after a failure: collects the object's error lines, shows them together,
// then drops the window and the object. The lines are read first because they come from the object
// itself. The library stays loaded for the next attempt.
void COVMainWindow::AbandonSyncObject() {
    if (!m_pDockUI) return;
    COVObject errors;
    char line[500];
    for (int i = 0; m_pDockUI->GetSetupErrorLine(i, line, sizeof line, nullptr, nullptr); ++i)
        errors.AddErrorMsg(1, line, 1);
    if (m_pFrameMgr && errors.HasErrorMsg()) {
        m_pFrameMgr->CopyErrorMsg(&errors);
        m_pFrameMgr->ProcessError();
    }
    // The window goes before the object because it keeps a plain pointer to the session and
    // refreshes itself from a timer.
    m_pDockSessionDlg.reset();
    if (auto destroy = m_pDockLib ? m_pDockLib->EntryAs<DCKDestroyDockUIFn>("_DCKDestroyDockUI@4") : nullptr)
        destroy(m_pDockUI);
    // Cleared before the refresh below, which then sees no session: GetSyncStateText answers -1,
    // the pane's text becomes empty and the progress bar is hidden.
    m_pDockUI = nullptr;
    // The panes show that no session is left.
    OnDockState();
}

// There is one session window, made at first need and reused. For an existing one autoConfirm has
// no effect, and show 0 only refreshes it without hiding it.
void COVMainWindow::ShowSyncSession(int autoConfirm, int show) {
    if (m_pDockSessionDlg) {
        m_pDockSessionDlg->OnDockState();
        if (show) m_pDockSessionDlg->show(ovui::SW_SHOW);
        return;
    }
    m_pDockSessionDlg = std::make_unique<COVDockSessionDlg>(m_pDockUI, nullptr, 0, autoConfirm);
    m_pDockSessionDlg->m_pOwner = this;
    if (!m_pDockSessionDlg->createModeless(nullptr)) {
        // A window that could not be created is not kept, so a set m_pDockSessionDlg means a
        // window that exists.
        m_pDockSessionDlg.reset();
        return;
    }
    // Even an unwanted window is created, just hidden: its estimates feed SyncPercent and its
    // texts the progress pane's tip.
    m_pDockSessionDlg->show(show ? ovui::SW_SHOW : ovui::SW_HIDE);
}

// Replaces the session's action list and answers 0 on success, 1 on failure, upon which the
// callers abandon the session. An action belongs to this method until AddAction accepts it, so a
// failure after its creation deletes it here.
int COVMainWindow::BuildSyncActions(int initialisation) {
    COVProductConfig* config = OVGetProductConfig();
    COVDataSource* source = nullptr;
    if (config) config->LookupDataSource(config->m_dataSourceName.c_str(), source);
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr.get());
    std::string setup;
    if (prefs) prefs->GetDockConnSetup(setup);
    // Stays 0 until the list is complete, so a list that failed halfway is not taken for a ready
    // one.
    m_nDockMode = 0;
    // Asks for the first action again each round, since the previous one has left the list. An
    // action is deleted only after its removal; a refused removal ends the method, as the same
    // action would otherwise come back endlessly.
    while (DCKAction* action = m_pDockUI->FirstAction(0)) {
        if (m_pDockUI->RemoveAction(action)) return 1;
        m_pDockUI->DeleteAction(action);
    }
    if (m_pDockUI->Start()) return 1;
    const auto* list = initialisation ? kInitActions : kSyncActions;
    const size_t count = initialisation ? std::size(kInitActions) : std::size(kSyncActions);
    for (size_t i = 0; i < count; ++i) {
        DCKAction* action = nullptr;
        if (m_pDockUI->CreateAction(list[i].kind, &action) || !action) return 1;
        if (list[i].active) action->SetActive(1);
        switch (list[i].kind) {
        case DCKAction::kConfirmPause:
            // The pause is on when Shift is held, when there are no preferences or when automatic
            // start is off. With automatic start set to 1 and no Shift it is off, and
            // OnSynchronize then keeps the window hidden.
            action->SetEnabled(OVShiftHeld() || !prefs || prefs->GetDockAutoStart() == 0 ? 1 : 0);
            break;
        case DCKAction::kConnection:
            if (action->SetConnection(source ? source->m_dockConnString.c_str() : "", setup.c_str())) {
                m_pDockUI->DeleteAction(action);
                return 1;
            }
            break;
        case DCKAction::kCommitBatch:
            action->SetParameters(source ? source->m_dockTxnsPerCommit : 0, 0);
            break;
        case DCKAction::kQuestion:
            if (initialisation) action->SetParameters(1, 0);
            break;
        default:
            break;
        }
        if (m_pDockUI->AddAction(action)) {
            m_pDockUI->DeleteAction(action);
            return 1;
        }
    }
    m_nDockMode = initialisation ? kDockModeInit : kDockModeSync;
    return 0;
}

// The first run builds the action list. Later runs find the mode already set and reuse it: a
// finished session ('F') is started again, while one in any other state only has its window
// brought up.
void COVMainWindow::OnSynchronize() {
    // 1.
    if (!PostActiveChanges()) return;
    int show = 1;
    // 2.
    if (!PrepareSyncObject()) {
        AbandonSyncObject();
        return;
    }
    // 3.
    if (m_nDockMode == kDockModeSync) {
        if (m_pDockUI->GetState() == 'F') {
            DCKAction* pause = m_pDockUI->FirstAction(DCKAction::kConfirmPause);
            // Shift only ever turns the pause on here; without it the pause stays as it was.
            if (pause && OVShiftHeld()) pause->SetEnabled(1);
            // With no enabled pause there is nothing to confirm before the work begins, so the
            // window stays hidden.
            if (!pause || !pause->IsEnabled()) show = 0;
            if (m_pDockUI->Start()) {
                AbandonSyncObject();
                return;
            }
        }
        ShowSyncSession(0, show);
        return;
    }
    // 4, 5.
    if (BuildSyncActions(0)) {
        AbandonSyncObject();
        return;
    }
    DCKAction* pause = m_pDockUI->FirstAction(DCKAction::kConfirmPause);
    if (!pause || !pause->IsEnabled()) show = 0;
    ShowSyncSession(0, show);
}

// Runs the first initialisation with the login the user enters, prefilled from the current one.
// Cancelling the dialog leaves everything untouched. Unlike OnSynchronize it shows the window each
// time and asks for automatic confirmation.
void COVMainWindow::OnDockConnect() {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model) return;
    // 1.
    COVDockInitDlg dialog(1, nullptr);
    dialog.m_strLoginName = model->GetLoginName();
    dialog.m_strUserName = model->GetLoginName();
    dialog.m_strPassword = model->GetPassword();
    if (dialog.doModal() != ovui::IDOK) return;
    // 2.
    const char* values[DCKDockUI::kSetupValues] = {nullptr, dialog.m_strLoginName.c_str(), dialog.m_strUserName.c_str(),
                                                   dialog.m_strPassword.c_str()};
    // The order matters: PrepareSyncObject hands over the configured values first, then the
    // dialog's names and password follow. The entries after the first four are null.
    if (!PrepareSyncObject() || m_pDockUI->Initialize(values)) {
        AbandonSyncObject();
        return;
    }
    // 3.
    if (m_nDockMode == kDockModeInit) {
        if (m_pDockUI->GetState() == 'F' && m_pDockUI->Start()) {
            AbandonSyncObject();
            return;
        }
        ShowSyncSession(1, 1);
        return;
    }
    // 4.
    if (BuildSyncActions(1)) {
        AbandonSyncObject();
        return;
    }
    ShowSyncSession(1, 1);
}

// Answers a string or animation number, or -1 for none. While the session works, the text is -1
// and the animation takes its place: with a commit as current action, forText 1 gives -1 and
// forText 0 gives kAnimCommit.
int COVMainWindow::GetSyncStateText(int forText) {
    if (!m_pDockUI) return -1;
    DCKAction* current = m_pDockUI->GetCurrentAction();
    const int kind = current ? current->GetKind() : 0;
    switch (m_pDockUI->GetState()) {
    case 'C':
        return kStrConnecting;
    case 'E':
    case 'X':
        return kStrError;
    case 'F':
        return -1;
    case 'I':
        return kind == DCKAction::kConfirmPause ? kStrPaused : kStrInput;
    default:
        // A current commit counts as work even when IsRunning says no, so it does not fall back to
        // the idle text.
        if (!m_pDockUI->IsRunning() && kind != DCKAction::kCommitBatch) return kStrSynchronize;
        if (forText) return -1;
        return kind == DCKAction::kCommitBatch ? kAnimCommit : kAnimTransfer;
    }
}

// The overall progress from the session window's estimates; 0 without them.
static int SyncPercent(const COVDockSessionDlg* dlg) {
    if (!dlg || !dlg->m_bEstimatesKnown || dlg->m_nTotal == 0) return 0;
    // Widened to 64 bits because the multiplication by 100 would overflow 32 bits from about 43
    // million on. A total of 200 with 50 remaining gives 150 * 100 / 200 = 75.
    return int((uint64_t(dlg->m_nTotal) - dlg->m_nRemaining) * 100 / dlg->m_nTotal);
}

// Handles the posted state message and is also called directly by AbandonSyncObject. It reads the
// session's state afresh each time, so several messages in a row do no harm.
intptr_t COVMainWindow::OnDockState() {
    COVProductConfig* config = OVGetProductConfig();
    const int docked = config && config->m_bDocked;
    COVStatusBar* bar = m_pStatusBar;
    // 1.
    if (bar && bar->commandToIndex(COVStatusBar::kSyncPane) >= 0 && !docked) {
        bar->setPaneText(bar->commandToIndex(COVStatusBar::kSyncPane), LocalText(GetSyncStateText(1)));
        if (COVWndFlipAnim* anim = bar->m_pFlipAnim) {
            const int number = GetSyncStateText(0);
            if (number == kAnimTransfer || number == kAnimCommit) {
                anim->Start();  // refused while it runs
                const int sequence = number == kAnimTransfer ? 0 : 1;
                // Switched only when the sequence differs, so that frequent refreshes do not set
                // the running animation back.
                if (anim->GetCurrAnim() != sequence) anim->GotoNthAnim(sequence);
            } else {
                anim->Finish();
            }
        }
    }
    // 2.
    if (bar && bar->m_pProgressCtrl) {
        if (m_pDockUI && m_pDockUI->IsRunning()) {
            bar->m_pProgressCtrl->setPos(SyncPercent(m_pDockSessionDlg.get()));
            bar->m_pProgressCtrl->show(ovui::SW_SHOW);
        } else if (bar->m_pProgressCtrl->isVisible()) {
            bar->m_pProgressCtrl->show(ovui::SW_HIDE);
        }
    }
    // 3.
    if (m_pDockSessionDlg) m_pDockSessionDlg->OnDockState();
    return 0;
}

void COVMainWindow::OnUpdateSynchronize(ovui::CmdUI& cmdUI, int withText) {
    COVProductConfig* config = OVGetProductConfig();
    if (config && config->m_bDocked) {
        cmdUI.enable(false);
        return;
    }
    cmdUI.enable(true);
    if (withText) cmdUI.setText(LocalText(GetSyncStateText(1)));
    else cmdUI.setCheck(0);
}

void COVMainWindow::OnUpdateProgressPane(ovui::CmdUI& cmdUI) {
    cmdUI.enable(true);
    COVStatusBar* bar = m_pStatusBar;
    // The pane has two uses: the progress bar while the session runs, otherwise the active
    // applet's track text, or the standard text when no applet is active.
    if (m_pDockUI && m_pDockUI->IsRunning()) {
        if (bar && bar->m_pProgressCtrl) {
            bar->m_pProgressCtrl->setPos(SyncPercent(m_pDockSessionDlg.get()));
            bar->m_pProgressCtrl->show(ovui::SW_SHOW);
        }
        cmdUI.setText(LocalText(kStrProgressPane));
        return;
    }
    if (bar && bar->m_pProgressCtrl && bar->m_pProgressCtrl->isVisible()) bar->m_pProgressCtrl->show(ovui::SW_HIDE);
    std::string text;
    if (COVFrame* applet = ActiveApplet()) applet->GetTrackText(text);
    else text = LocalText(kStrProgressPane);
    cmdUI.setText(text);
}

// A session that was stopped and has ended ('X') is over as well as a finished one.
static int SyncSessionOver(DCKDockUI* session) {
    // An 'X' that has not yet ended still counts as running. No session counts as over, which lets
    // callers use the pointer after a 0.
    return !session || session->GetState() == 'F' || (session->GetState() == 'X' && session->HasEnded());
}

// Answers 1 when the window may close, 0 when the user wants the session to go on. A session
// already stopping is not asked about again; only the wait dialog is shown.
int COVMainWindow::QueryCloseSync() {
    if (SyncSessionOver(m_pDockUI)) return 1;
    COVSyncWaitDlg wait(this, nullptr);
    if (!m_pDockUI->IsStopping()) {
        if (OVShowMessage(kMsgSessionRuns, {}, ovui::MB_YESNO | ovui::MB_ICONQUESTION, this) != ovui::IDYES) return 0;
        m_pDockUI->Stop(1);
    }
    wait.doModal();
    return 1;
}

// Carries the session's settings back into the preferences, the reverse of ApplySyncPreferences.
// The data source is taken from the session, not from the configuration, so that the connection
// string is compared with the source it belongs to.
void COVMainWindow::SaveSyncOptions() {
    if (!m_pDockUI) return;
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr.get());
    // 1.
    char dataSource[256] = "";
    m_pDockUI->GetSettings(dataSource, sizeof dataSource, nullptr, 0);
    COVProductConfig* config = OVGetProductConfig();
    COVDataSource* source = nullptr;
    const int found = config && config->LookupDataSource(dataSource, source) && source;
    // 2.
    if (DCKAction* connection = m_pDockUI->FirstAction(DCKAction::kConnection)) {
        char setup[256] = "";
        connection->GetConnection(nullptr, setup);
        if (prefs) prefs->SetDockConnSetup(setup);
        // The whole string, which the 256 bytes would cut: compared and written whole.
        std::string connString(size_t(std::max(connection->GetConnectionString(nullptr, 0), 0)) + 1, '\0');
        connection->GetConnectionString(connString.data(), int(connString.size()));
        // Removes the terminating zero, which would make the comparison below fail each time. A
        // length of 300 gives a buffer of 301 and a string of 300; a negative length gives an
        // empty string.
        connString.resize(connString.size() - 1);
        if (found && source->m_dockConnString != connString) SaveDockConnString(source->GetName(), connString);
        ov::WipeSecret(connString);
    }
    // 3.
    if (prefs) {
        // The two settings are opposites: an enabled pause is stored as automatic start 0.
        if (DCKAction* pause = m_pDockUI->FirstAction(DCKAction::kConfirmPause))
            prefs->SetDockAutoStart(pause->IsEnabled() ? 0 : 1);
        prefs->SetDockRtrvPublishedDocs(m_pDockUI->GetRetrievePublishedFiles());
        prefs->SetDockRtrvAutoUpdDocs(m_pDockUI->GetRetrieveAutoUpdateFiles());
    }
}

void COVMainWindow::ApplySyncPreferences() {
    COVPrfVelmor* prefs = Prefs(m_pFrameMgr.get());
    if (!m_pDockUI || !prefs) return;
    m_pDockUI->SetRetrievePublishedFiles(prefs->GetDockRtrvPublishedDocs());
    m_pDockUI->SetRetrieveAutoUpdateFiles(prefs->GetDockRtrvAutoUpdDocs());
    if (DCKAction* connection = m_pDockUI->FirstAction(DCKAction::kConnection)) {
        std::string setup;
        prefs->GetDockConnSetup(setup);
        // Only the setup comes from the preferences, so no connection string is passed.
        connection->SetConnection(nullptr, setup.c_str());
    }
    if (DCKAction* pause = m_pDockUI->FirstAction(DCKAction::kConfirmPause))
        pause->SetEnabled(prefs->GetDockAutoStart() == 0 ? 1 : 0);
}

// Answers 1, after telling the user, while a session is not yet over; the test is the one
// QueryCloseSync uses.
int COVMainWindow::SyncRefusesReconnect() {
    if (SyncSessionOver(m_pDockUI)) return 0;
    OVShowMessage(kMsgNoReconnect, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION, this);
    return 1;
}

std::string COVMainWindow::SyncPaneTip() {
    char text[100];
    DCKAction* current = m_pDockUI ? m_pDockUI->GetCurrentAction() : nullptr;
    // GetStatusText answers 0 on success; otherwise, or without a current action, the fixed tip is
    // used.
    if (current && current->GetStatusText(text, sizeof text, nullptr, nullptr) == 0) return text;
    return LocalText(COVStatusBar::kSyncTip);
}

std::string COVMainWindow::ProgressPaneTip() {
    if (!m_pDockUI || !m_pDockUI->IsRunning() || !m_pDockSessionDlg) return {};
    return m_pDockSessionDlg->RemainingLabel() + " " + m_pDockSessionDlg->RemainingText();
}

// Final release, without the error display and pane refresh of AbandonSyncObject. Each pointer is
// cleared, so a second call does nothing.
void COVMainWindow::ReleaseSync() {
    // 3.
    if (m_pDockUI) {
        if (auto destroy = m_pDockLib ? m_pDockLib->EntryAs<DCKDestroyDockUIFn>("_DCKDestroyDockUI@4") : nullptr)
            destroy(m_pDockUI);
        m_pDockUI = nullptr;
    }
    // 4.
    m_pDockSessionDlg.reset();
    // 5.
    if (m_pDockLib) {
        // The library goes last: the destroying function and this exit function are its own code
        // and can be called only while it is loaded.
        if (auto exit = m_pDockLib->EntryAs<DCKDLLExitFn>("_DCKDLLExit@0")) exit();
        m_pDockLib.reset();
    }
}
