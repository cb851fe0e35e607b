// COVMainWindow, the client's one main window: a main frame whose workspace holds the applets'
// windows. Its creation builds what lives as long as the window: the frame manager, the
// application model and the login, the preferences, the toolbars, the status bar and the
// navigation bars, the menus, the registered messages and the idle timer. Objects of parts that
// are not built yet (telephony, the message bar, the screen and view bars' own classes, the
// navigation history, mail, the drop target, the shell bridge) are declared here and passed over.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/accel.h"
#include "platform/ui/geometry.h"
#include "platform/ui/main_frame.h"

namespace ovui {
class DialogBar;
class Font;
class StatusBar;
}  // namespace ovui

class COVFrameMgr;
class COVService;
class COVToolBar;
class COVUdfLoader;
class COVVelmorApp;

class COVMainWindow : public ovui::MainFrame {
public:
    // Control ids of the bars.
    static constexpr uint32_t kMainToolbarId = 59392, kStatusBarId = 59393, kScreenBarId = 59402,
                              kViewBarId = 59403, kHistoryBarId = 59404, kCTIBarId = 59405, kFirstToolbarId = 59406;
    // The templates of the dialog bars: toolbars and the navigation bars.
    static constexpr uint16_t kToolbarTemplate = 11471, kNavBarTemplate = 11454;
    // The frame's resources (menu, accelerator table, icon) and the panes of the status bar.
    static constexpr uint16_t kFrameResource = 128;
    static const std::vector<uint32_t>& StatusPanes();
    // Posted at creation's end: the idle timer's period and the start of PIM synchronisation.
    static constexpr uint32_t kIdleTimerPeriod = 10000;
    static constexpr uint32_t kMsgPimSync = 1124, kMsgDockConnect = 1126;
    static constexpr uint32_t kCmdFinishInit = 15354;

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
    // The navigation history comes with its own part: nothing is made yet.
    void CreateNavigationHistory();

    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr.get(); }

    // --- The window's fields ---------------------------------------------------------------------
    int m_bLocalDbInitPending = 0;
    ovui::StatusBar* m_pStatusBar = nullptr;
    COVToolBar* m_pMainToolbar = nullptr;
    ovui::DialogBar* m_pScreenBar = nullptr;  // null with navigation style 0
    ovui::DialogBar* m_pViewBar = nullptr;    // only with navigation style 2
    COVToolBar* m_pHistoryBar = nullptr;
    COVToolBar* m_pCTIBar = nullptr;          // null while telephony is off
    void* m_pMessageBar = nullptr;            // the broadcast message bar comes with its own part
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
    // The window title: the configuration's caption prefix (else local text 25287) and " - " with
    // the data source's caption when it has one.
    std::string CaptionText() const;

    bool onCreate() override;
    void onDestroy() override;
    void onSize(int cx, int cy) override;
    ovui::ColorSpec onCtlColor(ovui::Window* child, int ctlType) override;
    intptr_t onMessage(const ovui::Message& msg) override;
    // The repository commands' range 19000-19499: the command's method invoked on the model.
    bool handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;

private:
    // Makes one toolbar from a repository definition and fills its buttons.
    COVToolBar* MakeToolbar(const char* name, const std::string& displayName, uint32_t id,
                            const std::vector<std::string>& definitionItems);
    // A navigation bar of template 11454, without its items until the bars' own classes exist.
    ovui::DialogBar* MakeNavBar(uint32_t id, ovui::DockSide side, int thickness);

    COVVelmorApp* m_pApp;
    std::unique_ptr<COVFrameMgr> m_pFrameMgr;
    std::vector<std::unique_ptr<COVToolBar>> m_ownedToolbars;
    ovui::AccelTable m_accel;
    ovui::Size m_lastClient;
};
