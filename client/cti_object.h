// The client's telephony object: reads the [CTI] section, loads the device manager library and
// its language pack by plain name from the program folder, creates the device manager by class
// name and forwards the telephony commands, their updates, tips, menu, accelerators and idle step
// to it. One instance, for the whole program (OVGetCTIObject).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/cti_bars.h"
#include "datamgr/repository/ov_object.h"
#include "outside/ctimgr/ctimgr.h"

namespace ov {
class Library;
}
namespace ovui {
class CmdUI;
class Menu;
struct Message;
class Window;
}  // namespace ovui
class COVFrameMgr;
class COVProductConfig;
class COVPrfVelmor;
class COVToolBar;

class COVCTIObject : public COVObject {
public:
    static constexpr uint16_t kMsgNoLibrary = 24890, kMsgNoPack = 24893, kMsgDNNotOffered = 25015,
                              kMsgEnableTrue = 26829, kMsgDNNotOfferedAfterPrefs = 24849,
                              kMsgLogonWithNewDN = 25011, kMsgNewDNNextLogon = 25017, kStrTitle = 25009;
    static constexpr const char* kLibrary = "ctimgr";
    static constexpr const char* kPack = "ctirespack";
    static constexpr const char* kClass = "COVTDevManager";

    COVCTIObject();
    ~COVCTIObject() override;

    // Keeps the main window, configuration and language and reads the [CTI] section.
    void Init(ovui::Window* mainWindow, COVFrameMgr* frameMgr, COVProductConfig* config, const std::string& language);
    void SetEnabled(int on) { m_bEnabled = on; }
    int IsEnabled() const { return m_bEnabled; }
    void SetSimulation(int on) { m_bSimulation = on; }
    void SetReadFile(int on) { m_bReadFile = on; }
    int IsActive() const { return m_bActive; }

    // Starts telephony; 0 or the failure's status (also set on this object).
    int16_t Load();
    void Unload();
    void Shutdown();
    void EndSession();
    // Before the preferences dialog: "CTIDNList" (each number and ";") and "CTISelectedDN" from the
    // device manager.
    void StoreDNList();
    // After the preferences dialog: the settings record, the bar chosen, the preferred number
    // (asking for a new log-on when it changed); 0 or the status, which is shown.
    int16_t ApplyPreferences();
    // Logs the agent on to the call distributor; a failure is shown with the device manager's text.
    int16_t AcdLogin();

    // The bars. The docked bar is the main window's; the floating bar this object's.
    void SetDockedBar(COVCTIBarIface* bar) { m_pDockedBar = bar; }
    COVCTIBarIface* GetDockedBar() const { return m_pDockedBar; }
    COVCTIFloatBarIface* GetFloatingBar() const { return m_pFloatBar.get(); }
    // (Re)makes the floating bar from the docked bar's buttons; 1 on success.
    int CreateFloatingBar();
    // Shows or hides the bar the preference CTIEmbedToolbar chooses (the docked bar while inactive).
    void ShowBar(int show);
    int IsBarVisible() const;
    // Both bars lose the device manager and stop blinking.
    void DetachBars();
    // The customise sheet works on the docked bar: the floating one's user sees it there meanwhile.
    void BeforeCustomize();
    void AfterCustomize();
    // The tool-tip preference to both bars.
    void UpdateToolTips();
    // The telephony buttons of the toolbars take the ids the device manager gives their commands.
    void MapButtonIds(const std::vector<COVToolBar*>& toolbars);
    // Makes the floating bar; tests give bars of their own.
    std::function<std::unique_ptr<COVCTIFloatBarIface>(COVFrameMgr*)> m_newFloatBar;

    void ExecuteCommand(uint32_t id);
    void UpdateCommandUI(uint32_t id, ovui::CmdUI& ui);
    void GetToolTip(uint32_t id, std::string& text);
    // The device manager's id for a command method, 0 when it gives none or one outside 11150-11349.
    uint32_t GetCommandId(const std::string& method);
    int OnIdle(long count);
    // 1 when msg is a key message the device manager's accelerators turned into a command.
    int TranslateAccelerator(ovui::Window* window, ovui::Message& msg);
    // The items the device manager gives the telephony menu; empty without it.
    std::vector<std::pair<uint32_t, std::string>> MenuItems();
    // The ids the device manager uses itself (its menu's and its accelerators' commands).
    std::set<uint32_t> CommandIdsInUse();
    // With a device manager: the popup's placeholder goes and the device manager's items come.
    void BuildMenu(ovui::Menu& popup);
    // Keeps the telephony menu's title (top-level position 7) and the text of the telephony bar's
    // item (15377, in the third top-level menu) from the window's menu bar.
    void SaveMenuTexts(const ovui::Menu& bar);
    const std::string& GetBarMenuText() const { return m_strBarMenuText; }
    // A new telephony popup at position 7 when the device manager gives it items.
    void InsertMenu(ovui::Menu& bar);
    static constexpr uint32_t kMenuPosition = 7;

    // The device manager's screen pop: the find dialog with the presets, modally.
    void OnFindRequest(const std::string& findName, const std::map<std::string, std::string>& presets);

    // The library's folder; empty for the program folder (tests give another).
    std::string m_libraryFolder;

    const std::string& ConfigFileName() const { return m_strConfigFileName; }
    const std::string& SettingsFileName() const { return m_strSettingsFileName; }
    const std::string& DeviceDriver() const { return m_strDeviceDriver; }

private:
    int16_t ApplySettings();
    // The preferences into the settings record; the record as the device manager had it.
    CTISettings ExchangeSettingsFromPrefs();
    // status with the device manager's text on the frame manager, shown.
    void ShowDeviceError(int16_t status);
    void ReadConfiguration(const std::string& cfgFile);
    std::string FromConfigFolder(const std::string& name) const;
    COVPrfVelmor* Prefs() const;
    void ShowError();
    static void FindCallback(void* context, const std::string& findName,
                             const std::map<std::string, std::string>& presets);

    ovui::Window* m_pMainWindow = nullptr;
    COVFrameMgr* m_pFrameMgr = nullptr;
    COVProductConfig* m_pConfig = nullptr;
    std::string m_strLanguage;
    std::unique_ptr<CTIDeviceManager> m_pDevManager;
    std::unique_ptr<ov::Library> m_pLibrary;
    std::unique_ptr<ov::Library> m_pResources;
    int m_bActive = 0, m_bEnabled = 0, m_bSimulation = 0, m_bReadFile = 1;
    std::string m_strConfigFileName = "CTI.DEF", m_strDeviceDriver, m_strSettingsFileName = "CTI.SES";
    std::string m_strCfgFolder;
    std::string m_strMenuTitle, m_strBarMenuText;
    COVCTIBarIface* m_pDockedBar = nullptr;
    std::unique_ptr<COVCTIFloatBarIface> m_pFloatBar;
    int m_nSavedEmbed = 0;
    const std::vector<CTIAccelerator>* m_pAccelerators = nullptr;
};

// The program's one telephony object.
COVCTIObject& OVGetCTIObject();
