// COVMainWindow, the client's one main window: a main frame whose workspace holds the applets'
// windows. Its creation builds what lives as long as the window: the frame manager, the
// application model and the login, the preferences, the toolbars, the status bar and the
// navigation bars, the menus, the registered messages, the drop target and the idle timer.
// The bars are made from the repository's toolbars and the preferences: the toolbars, the status
// bar, the broadcast message bar, the screen and view bars; the navigation history records the
// views the user goes through.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/accel.h"
#include "platform/ui/command.h"
#include "platform/ui/geometry.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "uiframe/shell/conn_info.h"  // OVConnStringWithoutPassword

using CStringArray = std::vector<std::string>;

namespace ovui {
class DialogBar;
class Font;
class StatusBar;
}  // namespace ovui

class COVCTIBarIface;
class COVDockSessionDlg;
class COVFrame;
class COVFrameMgr;
class COVIconBar;
class COVImport;
class COVImportMapFieldDlg;
class DCKDockUI;
namespace ov {
class Library;
}
class COVMDIClientWnd;
class COVMessageBar;
class COVOleDropTarget;
class COVStatusBar;
class COVService;
class COVUdfScreen;
class COVThreadBar;
class COVToolBar;
class COVToolBarCombo;
class COVToolbarDef;
class COVUdfLoader;
class COVVelmorApp;

// The state an update gives a command, kept to be read or handed on.
struct OVCmdUIState : ovui::CmdUI {
    using ovui::CmdUI::CmdUI;
    void enable(bool on) override {
        enabled = on;
        enableChanged = true;
    }
    void setCheck(int state) override { checked = state; }
    void setText(const std::string& value) override { text = value; }
    bool enabled = true;
    int checked = 0;
    std::string text;
};

// The question the merge of selected records asks: 22155 or 22156 with the count and the current
// record's description (null when it has none: 22157 or 22158), 22155 and 22157 when the current
// record is among the selected ones, which it joins otherwise. The count is "???" when it is not
// known; 0 when there is nothing to merge.
struct OVMergeQuestion {
    uint16_t message = 0;
    CStringArray parameters;
};
int OVMakeMergeQuestion(int countKnown, long selected, int currentSelected, const std::string* description,
                        OVMergeQuestion& question);

class COVMainWindow : public ovui::MainFrame {
public:
    // Control ids of the bars.
    static constexpr uint32_t kMainToolbarId = 59392, kStatusBarId = 59393, kScreenBarId = 59402,
                              kViewBarId = 59403, kHistoryBarId = 59404, kCTIBarId = 59405, kFirstToolbarId = 59406;
    // The message bar's id is the framework's "no id" of a control.
    static constexpr uint32_t kMessageBarId = 0xFFFF;
    // The templates of the dialog bars: toolbars and the navigation bars.
    static constexpr uint16_t kToolbarTemplate = 11471, kNavBarTemplate = 11454;
    // The frame's resources (menu, accelerator table, icon) and the panes of the status bar.
    static constexpr uint16_t kFrameResource = 128;
    static const std::vector<uint32_t>& StatusPanes();
    // Posted at creation's end: the idle timer's period and the start of PIM synchronisation.
    static constexpr uint32_t kIdleTimerPeriod = 10000;
    static constexpr uint32_t kMsgPimSync = 1124, kMsgPimOpen = 1125, kMsgDockConnect = 1126;
    static constexpr uint32_t kCmdFinishInit = 15354;
    // The menus' dynamic ranges that begin here.
    static constexpr uint32_t kFirstViewCommand = 16300, kFirstViewPopupCommand = 16100, kFirstAppMethodCommand = 18000;

    explicit COVMainWindow(COVVelmorApp* app);
    ~COVMainWindow() override;

    // The creation sequence; false when the login or the bars fail.
    int Create();
    // The application model made and the user logged in; false on failure (the model released).
    int CreateModel();
    // The prompts for the login results 27533, 27602 and 27603; may change status.
    void HandleLoginResult(uint16_t& status);
    // 0, or -1 when the command registry, the status bar or a navigation bar cannot be made.
    int CreateBars();
    // The navigation history of the frame manager, drawn on the history bar when there is one.
    void CreateNavigationHistory();
    // The screen and view bars take the navigation bar colours of the preferences.
    void ApplyNavBarColors();

    // --- Menus (main_window_menus.cpp) -------------------------------------------------------
    // Builds the menu bar, or builds it again from resource 128 after the first time.
    void BuildMenus();
    // Fills a screen's pop-up with its accessible views, those of a category in a pop-up of their
    // own; each view goes to the end of viewList and takes firstId + its index. 0 without views.
    int AddScreenViewItems(ovui::Menu& popup, const COVUdfScreen& screen, CStringArray& viewList, uint32_t firstId,
                           int perColumn);
    // Appends a copy of source (pop-ups copied in turn) to target as a pop-up named text; 0 on failure.
    int CopyPopupMenu(const ovui::Menu& source, ovui::Menu& target, const std::string& text);
    // The pop-up menu of the current screen's views that can be switched to (command 15314).
    void ShowViewMenu();

    // --- Commands (main_window_commands.cpp) ----------------------------------------------------
    // 1 when a dynamic range took the command word (id and notification code).
    int RouteDynamicCommand(uintptr_t commandWord);
    // 1 when a dynamic range answered the update.
    int UpdateDynamicCommand(uint32_t id, ovui::CmdUI& cmdUI);
    // The end of the start-up once the loop runs (command 15354); once.
    void FinishInit();
    int m_bViewSwitch = 0;  // the next view command builds in mode 6, until a build succeeds

    // --- Other components (main_window_commands.cpp) --------------------------------------------
    // The frame manager's developer-message handler called with the number; 20965 without one.
    intptr_t DevMessage(uintptr_t number);
    // Data a component of this process copies to the window: the handler gets the data with its
    // own size; 20965 without a handler or without data.
    intptr_t CopyData(uintptr_t number, const std::string& data);
    int m_bInitFinished = 0;

    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr.get(); }
    // The status-bar prompt of a command: a telephony command's tip, else the id's string.
    void GetMessageString(uint32_t id, std::string& text) const;

    // --- Closing (main_window_close.cpp) ------------------------------------------------------
    // The questions that may keep the client open; 0 when one did.
    int QueryClose();
    // The applets' layouts saved, then a running synchronisation session ended; 0 when the user
    // keeps the client open.
    int QueryCloseSaving();
    // What the user set saved and the model told it closes; errors are shown and passed over.
    void SaveOnClose();
    // The synchronisation session's connect string kept in the data source's section of the
    // configuration file, its password parts left out; written only when it differs from the
    // stored one. 1 when the file holds it afterwards, 0 when the data source is unknown or the
    // file cannot be written (the error is on the frame manager).
    int SaveDockConnString(const std::string& dataSource, const std::string& connString);

    // --- Re-logon and the messages of other components (relogon.cpp, main_window_messages.cpp) ---
    // Logs on again, to the data source named (else the current one, through the logon dialog);
    // each argument may be null. Nothing changes when the user cancels.
    void Reconnect(const char* dataSource, const char* user, const char* password);
    // Components of other processes of the user reach the window through the drag-drop
    // manager's dispatcher (the user's one hand-over channel): from the window's creation to
    // its end their developer messages and copied data go to DevMessage and CopyData.
    void OpenComponentChannel();
    void CloseComponentChannel();
    // --- Remote synchronisation (dock_sync.cpp) ---------------------------------------------
    static constexpr uint32_t kMsgDockState = 1026;
    static constexpr int kDockModeSync = 'D', kDockModeInit = 'I';
    // The library loaded and the object made or set up again; 1 when the object can be used.
    int PrepareSyncObject();
    // The object's set-up errors shown, the session window and the object destroyed.
    void AbandonSyncObject();
    // The session window refreshed (and shown with show), or made (hidden without show).
    void ShowSyncSession(int autoConfirm, int show);
    // The message number of the session's state for the pane's text (forText) or the
    // animation; -1 for none.
    int GetSyncStateText(int forText);
    // Commands 15358 and 15381.
    void OnSynchronize();
    // The first set-up of a missing local database (1126).
    void OnDockConnect();
    // The session's state in the status bar and the session window (1026).
    intptr_t OnDockState();
    void OnUpdateSynchronize(ovui::CmdUI& cmdUI, int withText);
    void OnUpdateProgressPane(ovui::CmdUI& cmdUI);
    // The close's steps: 0 when the user keeps the client open while a session runs (the
    // session is stopped and waited for otherwise); then the session's options saved.
    int QueryCloseSync();
    void SaveSyncOptions();
    // The preferences handed to the object after the preferences command.
    void ApplySyncPreferences();
    // 1, with message 21253 shown, while a session is not finished: a re-logon is refused.
    int SyncRefusesReconnect();
    // The tips of the status bar's panes 15381 and 15359.
    std::string SyncPaneTip();
    std::string ProgressPaneTip();
    DCKDockUI* GetSyncObject() const { return m_pDockUI; }
    COVDockSessionDlg* GetSyncSessionDlg() const { return m_pDockSessionDlg.get(); }
    int GetSyncMode() const { return m_nDockMode; }

    // --- The window's fields ---------------------------------------------------------------------
    int m_bLocalDbInitPending = 0;
    COVStatusBar* m_pStatusBar = nullptr;
    COVMDIClientWnd* m_pMDIClient = nullptr;  // the workspace, owned by the frame
    COVToolBarCombo* m_pMainToolbar = nullptr;
    COVIconBar* m_pScreenBar = nullptr;  // null with navigation style 0
    COVIconBar* m_pViewBar = nullptr;    // only with navigation style 2
    COVThreadBar* m_pHistoryBar = nullptr;
    COVToolBar* m_pCTIBar = nullptr;          // null while telephony is off
    std::unique_ptr<COVCTIBarIface> m_pCTIBarLink;  // the telephony object's view of it
    COVMessageBar* m_pMessageBar = nullptr;   // the broadcast message bar
    COVService* m_pScriptDebugService = nullptr;
    COVService* m_pPIMSyncService = nullptr;
    std::vector<COVToolBar*> m_toolbars;      // every toolbar made, in creation order
    ovui::Rect m_rectLogo;
    std::vector<uint32_t> m_viewMenuMap;
    std::unique_ptr<ovui::Font> m_pNavBarItemFont, m_pNavBarSelectFont, m_pNavBarTitleFont;
    int m_bMenusBuilt = 0;
    int m_bCustomizing = 0;
    uintptr_t m_nIdleTimer = 0;
    // The registered window messages and the wheel's settings.
    uint32_t m_nPageNotifyMsg = 0;
    int m_nWheelScrollLines = 3;

protected:
    // The model start-up makes; tests make a model of their own.
    virtual COVUdfLoader* NewModel();
    // The synchronisation library by its plain name from the program folder; tests load others.
    virtual std::unique_ptr<ov::Library> LoadSyncLibrary(const std::string& name, std::string& error);
    // The window title: the configuration's caption prefix (else local text 25287) and " - " with
    // the data source's caption when it has one.
    std::string CaptionText() const;

    bool onCreate() override;
    // The close's questions and saves, then the view closed and the window destroyed.
    void onClose() override;
    void onDestroy() override;
    void onSize(int cx, int cy) override;
    ovui::ColorSpec onCtlColor(ovui::Window* child, int ctlType) override;
    intptr_t onMessage(const ovui::Message& msg) override;
    // Help: the active applet's first, else the application's general help (0x20000).
    bool onCommandHelp() override;
    // 0 over an active applet (it answers for itself), else the general help.
    uint32_t onHelpHitTest(ovui::Point point) override;
    // The framework's activation, then the model's run-loop extension told.
    void onActivate(uint32_t state, ovui::Window* other) override;
    // The repository commands' range 19000-19499: the command's method invoked on the model;
    // then the fixed commands.
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;
    // The title, then " - " and the current view's title when there is one.
    void onUpdateFrameTitle(bool addToTitle) override { OnUpdateFrameTitle(addToTitle ? 1 : 0); }
    void OnUpdateFrameTitle(int addToTitle);
    // Nothing while customising; a view of the Screens menu shows its status text, Undo and Redo
    // the step they would take; the rest as the framework does, with GetMessageString's prompts.
    void onMenuSelect(uint32_t id, uint32_t flags, intptr_t menu) override;
    void getMessageString(uint32_t id, std::string& text) const override { GetMessageString(id, text); }
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

public:
    bool onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;
    // The ids the fixed commands' handlers answer, in their table's order.
    static std::vector<uint32_t> FixedCommandIds();

protected:

private:
    COVFrame* ActiveApplet() const;
    // --- Fixed commands (main_window_handlers.cpp) -----------------------------------------------
    struct FixedCommand;
    static const std::vector<FixedCommand>& FixedCommands();
    bool HandleFixedCommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI);
    // The telephony commands 11150-11349, through the telephony object (cti_commands.cpp).
    bool HandleCTICommand(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI);
    // Creation's telephony step: the object set up and, when enabled, started.
    void StartTelephony();
    // The re-logon's telephony steps: asks 25016 while it is active (false on No) and ends it;
    // after the new login it starts again.
    bool EndTelephonyForRelogon();
    void RestartTelephony();
    // The telephony bars handed to the telephony object and the floating one made (21545 shown
    // when it cannot be), shown when asked, and the agent logged on as the preference says; false
    // when the floating bar failed.
    bool SetUpTelephonyBars(bool show);
    void OnPostedCommand(uint32_t id);
    // 1 when the model may invoke the method.
    int ModelCan(const char* method) const;
    // The model's method invoked, a failure shown.
    void InvokeModelMethod(const char* method);
    // The service found by name on the model and started; a failure shown with the model's or the
    // service's error. Its status.
    uint16_t StartService(const char* name, const char* arguments);
    // 1 without an active applet or when it accepted its pending changes.
    int PostActiveChanges();
    int HasFindDefs() const;
    void OnFind();
    void OnMergeRecords(COVFrame& applet);
    void OnSaveQuery();
    void OnSaveQueryAs();
    void OnAboutRepository();
    void OnNewCorrespondence();
    void OnImport();
    int RunImport(COVImport& engine, COVImportMapFieldDlg& mapping);
    void OnFileService();
    void OnPreferences();
    void OnNewExpense();
    // Re-logon (1029), PIM synchronisation (1124, 1125), drag start (1127), printer orientation
    // (11360); handled false for others.
    intptr_t OnPrivateMessage(const ovui::Message& msg, bool& handled);
    intptr_t OnReconnectMessage();
    void OnPimSync(uintptr_t atStartup);
    intptr_t OnBeginDrag(uintptr_t focusWindow, intptr_t pressTime);
    // The preferences and the session loaded again, the list font size taken from them.
    void ReloadPreferences();
    // 1 when the view is accessible, listed in the menus and under a screen with a menu text.
    int ViewComesBack(const std::string& viewName) const;
    // The wheel, the developer messages and copied data; handled false for other messages.
    intptr_t OnComponentMessage(const ovui::Message& msg, bool& handled);
    // Makes one toolbar from a repository definition, its buttons from the command registry;
    // null when its window cannot be made.
    COVToolBar* MakeToolbar(const COVToolbarDef& def, uint32_t id);
    // A navigation bar of template 11454 docked on side: the screens across, or the current
    // screen's views down.
    COVIconBar* MakeNavBar(uint32_t id, ovui::DockSide side, int thickness, int retractable);

    COVVelmorApp* m_pApp;
    std::unique_ptr<COVFrameMgr> m_pFrameMgr;
    std::vector<std::unique_ptr<COVToolBar>> m_ownedToolbars;
    ovui::AccelTable m_accel;
    ovui::Size m_lastClient;
    // What is dropped on the window from outside any applet: bookmark files and drag objects.
    std::unique_ptr<COVOleDropTarget> m_pDropTarget;
    // Remote synchronisation: the library (loaded at first use), its object, the session window
    // and the mode of the action list built (0, 'D' or 'I').
    void ReleaseSync();
    // Every action removed and freed, Start, then the list's actions made and added; 0 on success.
    int BuildSyncActions(int initialisation);
    std::unique_ptr<ov::Library> m_pDockLib;
    DCKDockUI* m_pDockUI = nullptr;
    std::unique_ptr<COVDockSessionDlg> m_pDockSessionDlg;
    int m_nDockMode = 0;
    uintptr_t m_dockTarget = 0;  // the window the library's callback posts to, fixed before it runs
};
