// COVFrameMgr, the frame manager: one per main window. It turns a view definition into live
// applets (BuildView), creates each applet by its class name (BuildFrame), keeps them by sector
// and by name, and holds what the client program and the plug-ins read and write directly.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/udf_app.h"
#include "common/udf_font.h"
#include "datamgr/repository/ov_object.h"
#include "ids/command_ids.h"
#include "platform/ui/geometry.h"
#include "uiframe/applets/applet_host.h"

namespace ovui {
class ChildFrame;
class ComboBox;
class Font;
class Menu;
class StatusBar;
class Window;
}  // namespace ovui

class COVAlarmMgr;
class COVBCBookmark;
class COVBusComp;
class COVBusObj;
class COVDatum;
class COVDrilldownDef;
class COVFontSpec;
class COVFrame;
class COVIconBar;
class COVMessageBar;
class COVModel;
class COVPrfVelmor;
class COVSession;
class COVThreadArray;
class COVThreadBarIface;
class COVProductConfig;
class COVReport;
class COVReportDef;
class COVUdfLoader;
class COVUdfView;
class COVViewBookmark;
class COVDDM;
class COVDDMDataSource;
class COVInternalDragData;
class COVOleDropSource;

// The mode of a view build.
enum BUILDSCREEN : int {
    BUILDSCREEN_NAVIGATE = 1,
    BUILDSCREEN_DRILLDOWN_KEEP = 2,
    BUILDSCREEN_DRILLDOWN_VALUE = 3,
    BUILDSCREEN_CONTINUE_THREAD = 4,
    BUILDSCREEN_REPLAY = 5,
    BUILDSCREEN_SAME_SCREEN = 6,
    BUILDSCREEN_BOOKMARK = 7,
};

class COVFrameMgr : public COVObject, public COVAppletHost {
public:
    // The frame manager of no configuration, for the controls' tests.
    COVFrameMgr();
    COVFrameMgr(COVProductConfig* config, const char* language, const char* resourceLanguage, int reportMenuPos);
    ~COVFrameMgr() override;
    COVFrameMgr(const COVFrameMgr&) = delete;
    COVFrameMgr& operator=(const COVFrameMgr&) = delete;

    // What the controls it shows take of it.
    bool ControlsRightToLeft() const override;
    bool ControlsFocused() const override;
    const std::string& ControlString(uint16_t id) const override;
    const ovui::Font* ControlFont(int sizeIndex, bool bold) override;
    bool StartControlTimer(ovui::Window* control, uint32_t interval) override;
    void StopControlTimer(ovui::Window* control) override;
    bool ControlButtonLook(ButtonLook& look) override;
    bool LoadCustomColors(COLORREF (&colors)[16]) override;
    void StoreCustomColors(const COLORREF (&colors)[16]) override;

    // Second stage after logon: fonts and the application-method menu.
    void Init();
    // 1 when the view was built, 0 otherwise (an empty view name closes the view).
    int BuildView(const char* view, BUILDSCREEN mode, COVViewBookmark* bookmark, int populate, COVBusObj* busObj,
                  COVDrilldownDef* drilldown);
    // One applet by its repository name; null on failure (the error shown).
    COVFrame* BuildFrame(const char* appletName);
    // The start-up view of the preferences, built when it is accessible and defined; a failed
    // build shows its error.
    void FinishInit();
    // The label check: every view built in turn and each applet's labels measured once into the
    // configuration's label check log; nothing when that log cannot be opened.
    void CheckViewTextSize();
    // The start-up view preference's text for "the last view".
    static constexpr uint16_t kLastViewText = 22522;
    void Populate();
    // The main toolbar's query combo box filled again from the current business object's saved
    // queries (newQuery: its default query applied when none is); nothing without the box.
    void BuildQueryList(int newQuery, int mode);
    // The combo box emptied, shown or hidden, filled in order and the entry named selected
    // selected (none when it lacks it); nothing without the box.
    void InitQueryList(const CStringArray& list, int show, const std::string& selected);
    // The descriptions of the saved queries of the view's business object, from a business
    // object of its own; failures are shown and leave what was gathered.
    void GetQueryListByView(const char* viewName, CStringArray& list);
    // The saved query run over the whole view, every live applet told before and after: 1, or 0
    // when the active applet keeps its changes or the query fails (shown).
    int ExecNamedQuery(const char* queryName);
    COVFrame* GetFrame(const char* appletName) const;
    COVFrame* GetNextFrame(COVFrame* frame, int backwards) const;
    COVFrame* GetActiveFrame() const { return m_pActiveFrame; }
    void FrameRotated() { ++m_nRotated; }
    void FrameUnRotated() { --m_nRotated; }
    int IsAnyFrameRotated() const { return m_nRotated != 0; }

    // The application's main window (its owner's, frame_owner.h); null before it exists.
    ovui::Window* GetMainWnd() const override;
    // The application model as the applets and dialogs use it: the object manager's (null: none).
    COVModel* GetModel() const override;
    // Non-zero when the keyboard focus is in the main window's top-level window.
    int IsFocusedWindow() const;

    // --- View bookmarks, the history's hooks and the session ------------------------------------
    // A business object and a model, and a thread applet with a component and a thread field.
    int CanCreateViewBookmark() const;
    // The current view with the business object's bookmark and one bookmark per live applet; the
    // given applet (else the active one) is marked active. 0 and null without a business object
    // or a view, or when the business object cannot make its bookmark.
    int CreateViewBookmark(std::unique_ptr<COVViewBookmark>& bookmark, COVFrame* applet, int ignoreContext);
    // For bookmark files and drag objects: the bookmark and the view's title with the thread
    // field's value; with clearOtherLinks only the thread applet's component keeps its link.
    int CreateViewBookmark(std::unique_ptr<COVViewBookmark>& bookmark, std::string& title, int ignoreContext,
                           int clearOtherLinks);
    // A bookmark of the current view and the thread field's value (empty without one).
    int GetThreadInfo(std::string& text, std::unique_ptr<COVViewBookmark>& bookmark, COVFrame* applet,
                      int ignoreContext);
    void SetThreadInfo(COVFrame* applet, const char* fieldName);
    // The history's record of a view build; 0 without a history.
    int UpdateHistory(int newThread, int addStep, COVFrame* oldApplet, const COVUdfView* view);
    // Builds the bookmark's view when the user may open it: BuildView's result, else 0.
    int OpenViewBookmark(COVViewBookmark* bookmark);
    // The session made, bound to the history, and filled from the model's session file; a file
    // that cannot be read or is refused applies nothing and keeps the session loaded before.
    int LoadSession();
    // The session handed to the model (with a start-up bookmark under the last-view choice): 1
    // when the model wrote it.
    int SaveSession();
    COVSession* GetSession() const { return m_pSession.get(); }
    // The session object deleted (re-logon); LoadSession makes a new one.
    void DropSession();

    // --- Error display ------------------------------------------------------------------------
    // Shows the object's error stack (copied onto this manager's) in the error dialog, or hands
    // it to the installed error handler; nothing for null, an empty stack, 27052, or while an
    // error is already being shown. Without a handler this manager's stack is cleared.
    void ProcessError(COVObjectBase* object) override;
    // This manager's own stack shown, then cleared.
    void ProcessError() override;
    COVObjectBase& ErrorStack() override { return *this; }
    void ShowFrameError(uint16_t number, const CStringArray& parameters) override;
    using ErrorHandler = void (*)(COVObjectBase* frameMgr, void* userData);
    void SetErrorHandler(ErrorHandler handler, void* userData);
    int GetErrorHandler(ErrorHandler& handler, void*& userData) const;
    using DevMsgHandler = long (*)(unsigned, void*, unsigned);
    void SetDevMsgHandler(DevMsgHandler handler) { m_pfnDevMsgHandler = handler; }
    int GetDevMsgHandler(DevMsgHandler& handler) const {
        handler = m_pfnDevMsgHandler;
        return 1;
    }
    // Every message shown so far, "number: text", oldest first.
    const std::vector<std::string>& GetShownErrors() const { return m_shownErrors; }
    void ClearShownErrors() { m_shownErrors.clear(); }

    // --- Commands posted to the main window ------------------------------------------------------
    // Their names are generated from resources/uiframe/commands.ids (ids/command_ids.h).
    static constexpr uint32_t kCmdCreateRecord = cmd::kCreateRecord, kCmdNewRecord = cmd::kNewRecord,
                              kCmdProcessError = cmd::kProcessError, kCmdActivateFrame = cmd::kActivateFrame,
                              kCmdShowViewMenu = cmd::kShowViewMenu, kCmdBuildView = cmd::kBuildView;
    static constexpr uint32_t kMsgDragDrop = wmsg::kDragDrop, kMsgReconnect = wmsg::kReconnect,
                              kMsgPrinterOrientation = wmsg::kPrinterOrientation;
    void CreateRecordAsync();
    void NewRecordAsync();
    void ProcessErrorAsync(COVFrame* frame) override;
    void ShowViewMenuAsync();
    void BuildViewAsync(const char* view, BUILDSCREEN mode, COVBusObj* busObj, COVDrilldownDef* drilldown);
    // Posts 1127 with the focus window and the current message's time.
    void NotifyDragDrop();

    // --- Drag and drop (frame_mgr_drag.cpp) ------------------------------------------------------
    COVDDM* GetDDM() const { return m_pDDM.get(); }
    COVInternalDragData* GetDragData() const { return m_pDragData.get(); }
    COVOleDropSource* GetDropSource() const { return m_pDropSource.get(); }
    // When the active applet allows dragging: a new data source, and from the press at a client
    // point of window the drop source decides whether a drag of it runs; 0 otherwise.
    int DoDragDrop(ovui::Window* window, ovui::Point press);
    int InternalDragInProgress() const { return m_bInternalDrag; }
    COVDDMDataSource* GetDragDataSource() const { return m_pDragSource.get(); }

    // --- Idle pass and timers ----------------------------------------------------------------------
    // 0 for null or a window that is gone; 1 otherwise (registered once).
    int RegisterForIdle(ovui::Window* window);
    void UnregisterForIdle(ovui::Window* window);
    // The attached applets synchronized, then 1027 sent to each registered window (a window
    // that is gone is dropped): the number of non-zero answers.
    int DispatchIdle(long count);
    void SynchronizeFrames();
    // A view hidden while a field of an applet's component has a value.
    struct HideViewRule {
        std::string view, field, value;
        COVBusComp* busComp = nullptr;
    };
    // The current rules replaced by these (each rule's field activated in its component).
    void SetHiddenViews(const std::map<std::string, HideViewRule>& rules);
    const std::vector<HideViewRule>& GetHideViewRules() const { return m_hideViewRules; }
    // The views whose rule holds now, other than the current view, each with an empty value.
    void GetHiddenViews(std::map<std::string, std::string>& hidden);
    // At most every kHideViewInterval ms: the hidden views collected again (the idle pass).
    void HideViews();
    static constexpr uint32_t kHideViewInterval = 500;
    // The views found hidden by the last check, which the view bar hides, and its tick.
    const std::map<std::string, std::string>& GetLastHiddenViews() const { return m_lastHiddenViews; }
    uint32_t GetLastHideViewCheck() const { return m_nLastHideViewCheck; }
    // One timer per window from a table of 7; the timer id, or 0.
    uintptr_t SetTimer(ovui::Window* window, uint32_t interval);
    uintptr_t KillTimer(ovui::Window* window);
    uint32_t GetTimerInterval(ovui::Window* window) const;

    // --- Queued methods and the player -----------------------------------------------------------
    struct QueuedMethod {
        std::string applet, method;
        CStringArray arguments;
    };
    void QueueMethod(const char* applet, const char* method, const CStringArray& arguments);
    const std::vector<QueuedMethod>& GetQueuedMethods() const { return m_queuedMethods; }
    // The player view built after the start methods were queued; business objects and
    // components travel as handles of this manager's object table.
    int StartQuorix(const std::map<std::string, std::string>& cfgParameters,
                    const std::map<std::string, std::string>& ctiParameters, COVBusObj* busObj,
                    const std::vector<COVBusComp*>& busComps);
    int StartQuorix(const char* scriptName, const char* scriptId, const char* languageCode, const char* currencyCode,
                    const char* viewName);
    int ResumeQuorix();
    // The object behind a handle text of StartQuorix; null for an unknown or released handle.
    COVBusObj* ResolveBusObjHandle(const std::string& handle) const;
    COVBusComp* ResolveBusCompHandle(const std::string& handle) const;
    // The alarm manager made on the first call, then the alarms of the date (canonical text;
    // today for null or empty) loaded.
    void InitAlarmMgr(const char* date);
    const std::string& GetAlarmDate() const { return m_strAlarmDate; }

    // --- Bars and page tabs ---------------------------------------------------------------------
    // The screen bar marks the screen; the view bar is filled again when the screen or the
    // business object changed, then marks the view. Empty names clear the view bar.
    void UpdateToolbars(const char* screenName, const char* viewName);
    // The view a page tab opens: the screen's default view when accessible (the calendar's by
    // the preference), else its first accessible view; null when there is none.
    void GetPageTabView(const char* pageTabName, COVUdfView*& view);
    // Builds the page tab's view: 1, or 0 when the tab has no view to open.
    int GotoPageTab(const char* pageTabName);
    // For every screen of the screen menu and each of its views the user may open: "screen
    // caption - view menu text" and the view's name.
    void GetScreenAndMenuStringList(CStringArray& captions, CStringArray& viewNames);

    // --- Reports and menus (frame_mgr_reports.cpp) --------------------------------------------
    // The command of the dynamic report at position n of the current view's reports.
    static constexpr uint32_t kFirstReportCommand = 17000;
    // The report engine of the current view's report at that position, or of that name, made
    // by its definition's class name and created on it; it replaces the last one (m_pReport).
    // Null after a failure, which is shown.
    COVReport* BuildReport(int position);
    COVReport* BuildReport(const char* reportName);
    // The application-method menu's method of the command id: 1, or 0 and an empty name.
    int LookupMenuMethod(unsigned commandId, std::string& methodName);
    // The menu's first item ordered and justified right to left.
    static void MakeMenuRTL(ovui::Menu& menu);
    // Message 11360 with the orientation sent to the main window; always 1.
    int SetPrinterOrientation(int orientation);

    // --- Fonts (made by CreateFonts from the configuration's specifications) --------------------
    // Three normal, three bold and three data fonts by size index 0-2, and the applet title font.
    void CreateFonts(int uniform);
    // An index above 2 is 2 (below 0 is 0).
    const ovui::Font* GetFont(int sizeIndex, int bold) override;
    const ovui::Font* GetDataFont(int sizeIndex) override;
    const ovui::Font* GetTitleFont();
    // The main specification's point size; 0 before any fonts exist.
    int GetFontSize() const { return m_fonts.empty() ? 0 : m_mainFontSpec.m_pointSize; }
    void SetFontSizeIndex(int index) { m_nFontSizeIndex = index > 2 ? 2 : index < 0 ? 0 : index; }
    int GetFontSizeIndex() const { return m_nFontSizeIndex; }
    int IsBoldControls() const { return m_bBoldControls; }
    int IsUniformFont() const { return m_bUniformFont; }
    void SetBoldControls(int on) { m_bBoldControls = on; }
    // Makes the fonts again, uniform or not.
    void SetUniformFont(int on);
    const COVFontSpec& GetMainFontSpec() const { return m_mainFontSpec; }
    const COVFontSpec& GetDataFontSpec() const { return m_dataFontSpec; }
    const COVFontSpec& GetTitleFontSpec() const { return m_titleFontSpec; }
    const COVFontSpec& GetChartFontSpec() const { return m_chartFontSpec; }
    // The shared value object of a data type (text for the types without one of their own).
    COVDatum* GetDatum(int dataType) const;
    // Whether the active applet is drawn highlighted (the applets' draw-active setting).
    int GetHighlightActiveFrame() const { return m_bHighlightActive; }
    // The user preferences; made on first use once the model exists, else null.
    COVPrfVelmor* GetPrefs();
    // Whether the preferences object exists, without making it; DropPreferences deletes it.
    int HasPrefs() const { return m_pPrefs != nullptr; }
    void DropPreferences();
    // The facade made and the user's preference file merged over the defaults: 1; a file that
    // cannot be read shows 21487 with its name and answers 0.
    int LoadPreferences();
    // Writes the preference file when a preference changed: 0 when it could not be written.
    int SavePreferences();
    // Each applet of the view, toggle partners first, saves its own preferences.
    void SaveFramePreferences();

    // --- The status bar ----------------------------------------------------------------------
    // The client's status bar (m_pStatusBar), else the main window's own; null without one.
    ovui::StatusBar* GetStatusBar() const;
    // A pane's text (0 the messages, 1 the record position) with the bar repainted; nothing
    // without a status bar.
    void SetStatusBarText(const char* text, int pane) override;
    // The pane's text and 1; empty and 0 without a status bar.
    int GetStatusBarText(std::string& text, int pane) const;

    // --- Sectors, toggle groups and focus -----------------------------------------------------
    // The workspace's client rectangle cut down to whole multiples of the columns and rows.
    void CalculateSectors();
    // The window rectangle of an applet in the workspace, by its sectors, share and the gutter.
    void GetFramePosition(COVFrame* frame, ovui::Rect& rect);
    // Sizes, moves and shows an applet and hides its toggle partners at the same place.
    void PositionFrame(COVFrame* frame, int resizing);
    // Lays every live applet out again after the main window changed size.
    void Resize();
    int CanToggleFrame(COVFrame* frame, int type) const;
    // Types: 0 next, 1 previous, 2 next with wrap-around, 3 the member named appletName.
    int ToggleFrame(COVFrame* frame, int type, const char* appletName, int activate);
    // Switches a dynamic group to the member whose field condition holds.
    int ToggleFrameDynamic(COVFrame* frame);
    // The applet received the focus: it becomes the active applet.
    void FrameHasFocus(COVFrame* frame) override;
    void FocusOnFirstFrame();
    // An applet refused to give up activation: it is activated again by a posted command.
    void ActivateFrameAsync(COVFrame* frame);

    // Called by the applets.
    void EnterFrame(const std::string& name, COVFrame* frame);
    void LeaveFrame(const std::string& name, COVFrame* frame);
    // The visibility applet and mode of the view being built.
    const std::string& GetVisibilityApplet() const { return m_strVisibilityApplet; }
    uint16_t GetVisibilityMode() const { return m_nVisibilityMode; }
    // The title the applets' documents take.
    const std::string& GetViewTitle() const { return m_strViewTitle; }

    // --- Public members -----------------------------------------------------------------------
    COVProductConfig* m_pProductConfig = nullptr;
    std::string m_strLanguage, m_strResLanguage;
    COVProductConfig* GetProductConfig() const override { return m_pProductConfig; }
    const std::string& GetLanguage() const override { return m_strLanguage; }
    COVUdfLoader* m_pModel = nullptr;
    std::unique_ptr<COVDDM> m_pDDM;
    std::unique_ptr<COVInternalDragData> m_pDragData;
    std::unique_ptr<COVOleDropSource> m_pDropSource;
    std::unique_ptr<COVDDMDataSource> m_pDragSource;
    int m_bInternalDrag = 0;
    // Init's drag-drop manager, its open handler, the drag data and the drop source.
    void InitDragDrop();
    COVBusObj* m_pBusObj = nullptr;
    COVBusObj* GetBusObj() const override { return m_pBusObj; }
    std::string m_strViewName;
    COVFrame* m_pActiveFrame = nullptr;
    std::vector<COVFrame*> m_frames;
    std::map<std::string, COVFrame*> m_frameMap;
    std::vector<std::unique_ptr<std::vector<COVFrame*>>> m_toggleGroups;
    int m_bViewReady = 1;
    int m_bDynamicToggles = 0;
    COVFrame* m_pAttachedFrame = nullptr;
    COVFrame* m_pThreadFrame = nullptr;
    std::string m_strThreadField;
    std::string m_strViewLongTitle;
    std::shared_ptr<ovui::Menu> m_pMethodMenu;
    std::string m_strMethodMenuTitle;
    ovui::ChildFrame* m_pHostChild = nullptr;
    int m_nColumns = 2, m_nRows = 4, m_nSectors = 8;
    int m_bSmallScreen = 0;
    OVRect m_rectSectors;
    int m_nScreenWidth = 0, m_nScreenHeight = 0;
    // 1 when the user-interface language is written right to left.
    int m_bRightToLeft = 0;
    std::string m_strProgID;
    int m_nReportMenuPos = 0, m_nFixedReportItems = 0;
    std::string m_strAsyncView;
    BUILDSCREEN m_nAsyncMode = BUILDSCREEN_NAVIGATE;
    COVBusObj* m_pAsyncBusObj = nullptr;
    COVDrilldownDef* m_pAsyncDrilldown = nullptr;
    COVFrame* m_pAsyncActivateFrame = nullptr;
    COVFrame* m_pAsyncErrorFrame = nullptr;
    std::string m_strReconnectSource, m_strReconnectUser;
    // The re-logon's password, stored with the re-logon message and handed over once: the
    // caller gets it and the stored copy is wiped. Never logged.
    void SetReconnectPassword(const std::string& password);
    std::string TakeReconnectPassword();
    // The re-logon data source, user and password emptied (the password wiped).
    void ClearReconnect();
    // Sees the password's room after the wipe (tests).
    static inline void (*s_pfnReconnectWipedHook)(std::string_view room) = nullptr;
    int m_bViewBarPick = 0;
    std::string m_strPlayerView;
    // Currency controls open the calculator (the configuration has no such switch yet: off).
    int m_bCurrencyCalculator = 0;
    // The client's status bar, or null.
    ovui::StatusBar* m_pStatusBar = nullptr;
    // Off: the applets keep their typed values and write no records (PostChangesToBC).
    int m_bPostChanges = 1;
    int IsPostingChanges() const override { return m_bPostChanges; }
    // The last find: its name and its six values (made by the find dialog on first use).
    std::string m_strLastFind;
    std::unique_ptr<CStringArray> m_pLastFindValues;
    // The last change of many records: its applet, and the four rows' captions and values (made
    // by the change-records dialog on first use).
    std::string m_strChangeRecordsApplet;
    std::unique_ptr<CStringArray> m_pChangeRecordsFields;
    std::unique_ptr<CStringArray> m_pChangeRecordsValues;
    // The main toolbar's query combo box; null until the toolbar exists.
    ovui::ComboBox* m_pQueryCombo = nullptr;
    // The navigation history (owned; the client program makes it) and the history bar (not
    // owned, may be null).
    std::unique_ptr<COVThreadArray> m_pThreadArray;
    COVThreadBarIface* m_pThreadBar = nullptr;
    // The bars the client program makes (not owned) and the alarm manager (owned, made by
    // InitAlarmMgr).
    COVIconBar* m_pScreenBar = nullptr;
    COVIconBar* m_pViewBar = nullptr;
    COVMessageBar* m_pMessageBar = nullptr;
    std::unique_ptr<COVAlarmMgr> m_pAlarmMgr;
    // The last report built (owned).
    std::unique_ptr<COVReport> m_pReport;

protected:
    // Closes the current view: every applet saved and killed, the host child active.
    void Clear();
    // The view's reports and their positions in its report list.
    void GetDynamicReports(COVUdfView* view, std::vector<COVReportDef*>& reports, std::vector<int>& positions);
    // The report pop-up of the main menu rebuilt for the view (null: no reports).
    void ResetDynamicReportMenu(COVUdfView* view);

private:
    // BuildView's "fail": the model told that nothing was set up; 0.
    int FailBuild();
    // Creates the applets of the view definition; 0 when one could not be made.
    int CreateViewFrames(const COVUdfView& def);
    // One applet of a sector with the sector and share rules applied.
    COVFrame* BuildSectorFrame(const std::string& name, const OVRect& rect, const COVUdfView& def);
    void ActivateHostChild();
    // The index of the live applet in m_frames, or -1.
    int LiveIndex(const COVFrame* frame) const;

    std::string m_strViewTitle;
    std::string m_strVisibilityApplet;
    uint16_t m_nVisibilityMode = 4;
    int m_nRotated = 0;
    int m_nFontSizeIndex = 1;
    int m_bBoldControls = 1;
    int m_bUniformFont = 0;
    int m_bHighlightActive = 1;
    std::map<int, std::unique_ptr<ovui::Font>> m_fonts;  // by size index * 2 + bold
    std::unique_ptr<ovui::Font> m_dataFonts[3];
    std::unique_ptr<ovui::Font> m_titleFont;
    COVFontSpec m_mainFontSpec, m_dataFontSpec, m_titleFontSpec, m_chartFontSpec;
    int m_bInFrameHasFocus = 0;
    std::unique_ptr<COVPrfVelmor> m_pPrefs;
    std::vector<uint64_t> m_idleWindows;  // window ids
    struct TimerEntry {
        ovui::Window* window;
        uint64_t windowId;
        uintptr_t id;
        uint32_t interval;
    };
    std::vector<TimerEntry> m_timers;
    ErrorHandler m_pfnErrorHandler = nullptr;
    void* m_pErrorHandlerData = nullptr;
    DevMsgHandler m_pfnDevMsgHandler = nullptr;
    int m_bInProcessError = 0;
    std::vector<QueuedMethod> m_queuedMethods;
    std::vector<HideViewRule> m_hideViewRules;
    std::map<std::string, std::string> m_lastHiddenViews;
    uint32_t m_nLastHideViewCheck = 0;
    bool m_bHideViewChecked = false;
    // The player's object table: handle number -> a referenced business object or component.
    std::map<uint64_t, COVBusObj*> m_busObjHandles;
    std::map<uint64_t, COVBusComp*> m_busCompHandles;
    uint64_t m_nNextHandle = 1;
    void ReleaseHandles();
    std::string m_strAlarmDate;
    std::vector<std::string> m_shownErrors;
    std::map<int, std::unique_ptr<COVDatum>> m_scratch;  // by data type
    std::unique_ptr<COVSession> m_pSession;
    std::string m_strReconnectPassword;
};
