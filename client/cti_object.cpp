// The telephony object: the device manager's library and pack, its start and stop, and the
// forwarding of the telephony commands.
#include "client/cti_object.h"

#include <algorithm>

#include "datamgr/model/product_config.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "client/command_registry.h"
#include "common/udf_app.h"
#include "platform/ui/command.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "uiframe/dialogs/find_dlg.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/shell/udf_loader.h"

#include "common/commonlib.h"

namespace {

constexpr const char* kSection = "CTI";
constexpr size_t kValueChars = 127;  // a 128-character buffer
constexpr uint32_t kCmdTelephonyBar = 15377, kViewMenuPosition = 2;
constexpr int kFloatBarVariant = 1;

bool BarVisible(ovui::ControlBar* bar) { return bar && (bar->style() & ovui::WS_VISIBLE) != 0; }

// The device manager's view of one command-UI element.
class CmdUIAdapter : public CTICommandUI {
public:
    explicit CmdUIAdapter(ovui::CmdUI& ui) : m_ui(ui) {}
    void Enable(int on) override { m_ui.enable(on != 0); }
    void SetCheck(int state) override { m_ui.setCheck(state); }

private:
    ovui::CmdUI& m_ui;
};

}  // namespace

COVCTIObject::COVCTIObject()
    : m_newFloatBar([](COVFrameMgr* frameMgr) { return std::make_unique<COVCTIToolWindow>(frameMgr); }) {}

// Members are destroyed in reverse order of declaration, which would free m_pLibrary before
// m_pDevManager; hence the explicit resets. The driver is not stopped here and no bar state is
// stored: Shutdown does both.
COVCTIObject::~COVCTIObject() {
    // The device manager's code lives in the library: it goes first.
    m_pFloatBar.reset();
    m_pDevManager.reset();
    m_pAccelerators = nullptr;
}

COVCTIObject& OVGetCTIObject() {
    static COVCTIObject object;
    return object;
}

// The window, frame manager and configuration are borrowed and must outlive their use here. Load
// needs the language and the names read by ReadConfiguration, so Init comes before it. Without a
// configuration the defaults in the header stay.
void COVCTIObject::Init(ovui::Window* mainWindow, COVFrameMgr* frameMgr, COVProductConfig* config,
                        const std::string& language) {
    m_pMainWindow = mainWindow;
    m_pFrameMgr = frameMgr;
    m_pConfig = config;
    m_strLanguage = language;
    if (config) ReadConfiguration(config->m_cfgFileName);
}

// A file that cannot be opened changes nothing. The current names go in as the defaults, so a
// missing key is meant to leave CTI.DEF, CTI.SES or an earlier value in place.
void COVCTIObject::ReadConfiguration(const std::string& cfgFile) {
    std::string error;
    std::optional<ov::Profile> profile = ov::Profile::Open(cfgFile, error);
    if (!profile) return;
    m_strCfgFolder = ov::DirName(cfgFile);
    // Telephony already switched on through SetEnabled is not switched off by the file. The
    // accepted word comes from the string resources; the test for an empty value keeps a missing
    // key from equalling a text that did not load.
    if (!m_bEnabled) {
        std::string enable = profile->Get(kSection, "Enable", "", kValueChars), yes;
        ov::LoadString(kMsgEnableTrue, yes);
        m_bEnabled = !enable.empty() && ov::EqualsNoCase(enable, yes) ? 1 : 0;
    }
    m_strDeviceDriver = profile->Get(kSection, "DeviceDriver", m_strDeviceDriver, kValueChars);
    m_strConfigFileName = profile->Get(kSection, "ConfigFileName", m_strConfigFileName, kValueChars);
    m_strSettingsFileName = profile->Get(kSection, "SettingsFileName", m_strSettingsFileName, kValueChars);
}

// A relative file name is taken from the configuration file's folder.
std::string COVCTIObject::FromConfigFolder(const std::string& name) const {
    // An empty name stays empty, since joining it would give the folder itself. With the folder
    // /app/cfg, CTI.SES becomes /app/cfg/CTI.SES, while /data/CTI.SES is returned as it stands.
    if (name.empty() || ov::IsAbsolutePath(name) || m_strCfgFolder.empty()) return name;
    return ov::JoinPath(m_strCfgFolder, name);
}

COVPrfVelmor* COVCTIObject::Prefs() const { return m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr; }

// CopyErrorMsg takes the message from this object, so SetErrorMsg must have run before. Without a
// frame manager the error stays here, unshown.
void COVCTIObject::ShowError() {
    if (!m_pFrameMgr) return;
    m_pFrameMgr->CopyErrorMsg(this);
    m_pFrameMgr->ProcessError();
}

// A chain that ends at the first failure and returns its status. A missing library is shown here
// at once, whereas a failed pack, settings file or driver is just set on this object. Library and
// pack are kept between calls, so a second Load creates a new device manager from code already
// loaded.
int16_t COVCTIObject::Load() {
    ClearErrorMsg();
    // 1.
    Unload();
    std::string error;
    // 2. and 3. The library and its class, by plain name from the program folder only.
    if (!m_pLibrary)
        m_pLibrary = m_libraryFolder.empty() ? ov::Library::Load(kLibrary, error)
                                             : ov::Library::LoadFrom(m_libraryFolder, kLibrary, error);
    const ov::RuntimeClass* cls = m_pLibrary ? QRXGetRuntimeClass(kClass) : nullptr;
    ov::Object* object = cls ? cls->CreateObject() : nullptr;
    if (!object) {
        SetErrorMsg(kMsgNoLibrary, kLibrary);
        ShowError();
        return kMsgNoLibrary;
    }
    // The cast is not checked at run time: kClass must name a class derived from CTIDeviceManager.
    // From here on the unique_ptr owns the object.
    m_pDevManager.reset(static_cast<CTIDeviceManager*>(object));
    // 4.
    m_pDevManager->Initialize(m_pFrameMgr, &COVCTIObject::FindCallback, this, m_strLanguage, m_bSimulation);
    // 5. The pack's name is built from the language: only a checked code makes it.
    std::string packName = std::string(kPack) + "." + m_strLanguage;
    if (ov::IsValidLanguageCode(m_strLanguage) && !m_pResources)
        m_pResources = m_libraryFolder.empty() ? ov::Library::Load(packName, error)
                                               : ov::Library::LoadFrom(m_libraryFolder, packName, error);
    // The code is tested again because a pack kept from an earlier Load would otherwise hide a
    // language that is now invalid.
    if (!ov::IsValidLanguageCode(m_strLanguage) || !m_pResources) {
        Unload();
        DetachBars();
        SetErrorMsg(kMsgNoPack, packName.c_str());
        return kMsgNoPack;
    }
    // 6. to 8.
    int16_t status = m_pDevManager->LoadSettings(FromConfigFolder(m_strSettingsFileName),
                                                 FromConfigFolder(m_strConfigFileName), m_bReadFile);
    // Each step runs while status is still 0, so the first failure's code survives. The settings
    // and the number are in place before the driver starts.
    if (!status) status = ApplySettings();
    if (!status) status = m_pDevManager->StartDriver(m_strDeviceDriver);
    // 9.
    if (!status) {
        // The list belongs to the device manager, so the pointer is good for that manager alone
        // and Unload clears it.
        m_pAccelerators = m_pDevManager->GetAccelerators();
        // Set once the driver has started: Unload calls StopDriver just when this is set, and so
        // does not stop a driver that failed to start.
        m_bActive = 1;
        return 0;
    }
    // 10. and 11.
    std::string detail = m_pDevManager->GetLastError();
    // The text was copied into detail first, because Unload destroys the manager that supplied it.
    Unload();
    DetachBars();
    SetErrorMsg(uint16_t(status), detail.c_str());
    return status;
}

int16_t COVCTIObject::ApplySettings() {
    if (!m_pDevManager) return 0;
    COVPrfVelmor* prefs = Prefs();
    // 1. and 2.
    const CTISettings settings = ExchangeSettingsFromPrefs();
    // ExchangeSettingsFromPrefs leaves autoAcdLogin as the device manager had it, so the loaded
    // settings supply this preference until ApplyPreferences marks the preferences as the user's
    // own.
    if (prefs && !prefs->GetCTIPrefSetByUser()) prefs->SetCTIAutoACDLogin(settings.autoAcdLogin);
    // 3.
    std::vector<std::string> list;
    std::string current, wanted;
    m_pDevManager->GetDNList(list, current);
    if (prefs) prefs->GetCTISelectedDN(wanted);
    if (wanted.empty() || wanted == current) return 0;
    for (const std::string& dn : list) {
        if (dn != wanted) continue;
        int16_t status = m_pDevManager->SelectDN(dn);
        ShowDeviceError(status);
        return status;
    }
    // The preferred number is not in the list: the preference falls back to the current number,
    // the message names both, and 0 is returned so that Load goes on to start the driver.
    if (prefs) prefs->SetCTISelectedDN(current);
    if (m_pFrameMgr) {
        // The message is a notice and not a failure of Load, so the earlier error code is put back
        // once it has been shown.
        uint16_t previous = m_pFrameMgr->GetErrorCode();
        CStringArray parameters;
        parameters.push_back(wanted);
        parameters.push_back(current);
        m_pFrameMgr->SetErrorMsg(kMsgDNNotOffered, parameters);
        m_pFrameMgr->ProcessError();
        m_pFrameMgr->SetErrorMsg(previous);
    }
    return 0;
}

// The driver is stopped while the manager still exists, then the manager is destroyed. Library and
// pack stay loaded for the next Load, and the bars are not touched: DetachBars is a separate step.
void COVCTIObject::Unload() {
    if (m_pDevManager) {
        if (m_bActive) m_pDevManager->StopDriver();
        m_bActive = 0;
        m_pDevManager.reset();
    }
    m_pAccelerators = nullptr;
}

// The order matters: the driver stops, the bars let go of the manager, the floating bar's state is
// stored, and the library goes last, after the manager's destructor has run from it.
void COVCTIObject::Shutdown() {
    Unload();
    DetachBars();
    if (m_pFloatBar) {
        // A bar that never got its window leaves the stored state alone.
        COVPrfVelmor* prefs = Prefs();
        if (m_pFloatBar->HasWindow() && prefs) prefs->SetCTIFloatBarStatus(m_pFloatBar->GetStateData());
        m_pFloatBar.reset();
    }
    m_pResources.reset();
    m_pLibrary.reset();
}

void COVCTIObject::EndSession() {
    if (m_pDevManager) m_pDevManager->EndSession();
}

// For the numbers 201 and 202 the stored text is "201;202;". The number in use is stored as the
// selected one, so a different value found later by ApplyPreferences is the user's change.
void COVCTIObject::StoreDNList() {
    COVPrfVelmor* prefs = Prefs();
    if (!m_pDevManager || !prefs) return;
    std::vector<std::string> list;
    std::string current, text;
    m_pDevManager->GetDNList(list, current);
    for (const std::string& dn : list) text += dn + ";";
    prefs->SetCTIDNList(text);
    prefs->SetCTISelectedDN(current);
}

// No device manager counts as success. A failure has been shown by the time this returns, so
// ApplyPreferences does not show it again.
int16_t COVCTIObject::AcdLogin() {
    if (!m_pDevManager) return 0;
    int16_t status = m_pDevManager->AcdLogin();
    ShowDeviceError(status);
    return status;
}

void COVCTIObject::ExecuteCommand(uint32_t id) {
    if (m_pDevManager) m_pDevManager->ExecuteCommand(id);
}

void COVCTIObject::UpdateCommandUI(uint32_t id, ovui::CmdUI& ui) {
    if (!m_pDevManager) {
        ui.enable(false);
        return;
    }
    CmdUIAdapter adapter(ui);
    m_pDevManager->UpdateCommandUI(id, adapter, 0);
}

void COVCTIObject::GetToolTip(uint32_t id, std::string& text) {
    text.clear();
    if (m_pDevManager) m_pDevManager->GetCommandTip(id, text);
}

uint32_t COVCTIObject::GetCommandId(const std::string& method) {
    const uint32_t id = m_pDevManager ? m_pDevManager->GetCommandId(method) : 0;
    // Only the telephony range routes to the device manager.
    return id >= kFirstCTICommand && id <= kLastCTICommand ? id : 0;
}

int COVCTIObject::OnIdle(long count) { return m_pDevManager ? m_pDevManager->OnIdle(count) : 0; }

// Compares the virtual key in wParam, and the first match wins. With a window the command travels
// as WM_COMMAND through the usual routing; without one it goes straight to ExecuteCommand.
int COVCTIObject::TranslateAccelerator(ovui::Window* window, ovui::Message& msg) {
    if (!m_pAccelerators || msg.message < 0x100 || msg.message > 0x108) return 0;
    if (msg.message != ovui::WM_KEYDOWN && msg.message != ovui::WM_SYSKEYDOWN) return 0;
    for (const CTIAccelerator& accel : *m_pAccelerators) {
        if (uintptr_t(accel.key) != msg.wParam) continue;
        if (window) window->sendMessage(ovui::WM_COMMAND, accel.command, 0);
        else ExecuteCommand(accel.command);
        return 1;
    }
    return 0;
}

std::vector<std::pair<uint32_t, std::string>> COVCTIObject::MenuItems() {
    std::vector<std::pair<uint32_t, std::string>> items;
    if (m_pDevManager) m_pDevManager->FillMenu(items, 0);
    return items;
}

std::set<uint32_t> COVCTIObject::CommandIdsInUse() {
    std::set<uint32_t> ids;
    for (const auto& [id, text] : MenuItems()) ids.insert(id);
    if (m_pAccelerators)
        for (const CTIAccelerator& accel : *m_pAccelerators) ids.insert(accel.command);
    return ids;
}

void COVCTIObject::BuildMenu(ovui::Menu& popup) {
    if (!m_pDevManager) return;
    // A popup fresh from InsertMenu has no placeholder to remove. A second call on a filled popup
    // would drop one entry and append the list again, so a popup is built once.
    if (popup.getMenuItemCount() > 0) popup.deleteMenu(0, ovui::MF_BYPOSITION);
    for (const auto& [id, text] : MenuItems()) popup.appendMenu(ovui::MF_STRING, id, text);
}

// Has to run before InsertMenu, which uses the title kept here. Without a submenu at the view
// position the bar's item text stays as it was.
void COVCTIObject::SaveMenuTexts(const ovui::Menu& bar) {
    m_strMenuTitle = bar.getMenuString(kMenuPosition, ovui::MF_BYPOSITION);
    if (auto view = bar.getSubMenu(int(kViewMenuPosition)))
        m_strBarMenuText = view->getMenuString(kCmdTelephonyBar, ovui::MF_BYCOMMAND);
}

void COVCTIObject::InsertMenu(ovui::Menu& bar) {
    auto popup = ovui::Menu::createPopupMenu();
    BuildMenu(*popup);
    if (popup->getMenuItemCount() > 0) bar.insertMenu(kMenuPosition, ovui::MF_BYPOSITION | ovui::MF_POPUP, popup, m_strMenuTitle);
}

// Load passes this object as the context when it initializes the device manager, which is what
// makes the cast right.
void COVCTIObject::FindCallback(void* context, const std::string& findName,
                                const std::map<std::string, std::string>& presets) {
    static_cast<COVCTIObject*>(context)->OnFindRequest(findName, presets);
}

void COVCTIObject::OnFindRequest(const std::string& findName, const std::map<std::string, std::string>& presets) {
    if (!m_pFrameMgr) return;
    COVFindDlg dialog(m_pFrameMgr, nullptr, findName.c_str());
    dialog.m_pPresetValues = &presets;
    dialog.doModal();
}

// The second argument gives the direction: 1 fills the record from the device manager, 0 hands it
// back. Reading first keeps fields that get no preference here, such as autoAcdLogin. The record
// returned has the preferences merged in. A device manager must exist; both callers test for it.
CTISettings COVCTIObject::ExchangeSettingsFromPrefs() {
    CTISettings settings;
    m_pDevManager->ExchangeSettings(settings, 1);
    COVPrfVelmor* prefs = Prefs();
    if (!prefs) return settings;
    settings.activateMain = prefs->GetCTIActivateOrvane();
    settings.screenPop = prefs->GetCTIScreenPop();
    settings.context = prefs->GetCTIEnableContext();
    settings.soundPlay = prefs->GetCTIEnableSoundPlay();
    prefs->GetCTISoundFile(settings.soundFile);
    m_pDevManager->ExchangeSettings(settings, 0);
    return settings;
}

void COVCTIObject::ShowDeviceError(int16_t status) {
    if (!status || !m_pFrameMgr) return;
    m_pFrameMgr->SetErrorMsg(uint16_t(status), m_pDevManager ? m_pDevManager->GetLastError().c_str() : "");
    m_pFrameMgr->ProcessError();
}

// Takes up what the dialog stored: settings, bar, number, then a restart of the driver if the user
// wants the new number now. The local shown records that an error has already been on the screen,
// so that the last step does not repeat it.
int16_t COVCTIObject::ApplyPreferences() {
    if (!m_pDevManager) return 0;
    COVPrfVelmor* prefs = Prefs();
    // 1.
    ExchangeSettingsFromPrefs();
    // 2. A changed CTIEmbedToolbar moves the shown bar.
    if (BarVisible(m_pDockedBar ? m_pDockedBar->GetControlBar() : nullptr) || (m_pFloatBar && m_pFloatBar->IsVisible()))
        ShowBar(1);
    // 3.
    std::vector<std::string> list;
    std::string current, wanted;
    m_pDevManager->GetDNList(list, current);
    if (prefs) prefs->GetCTISelectedDN(wanted);
    int16_t result = 0;
    bool shown = false, newLogon = false;
    // Unlike ApplySettings, which falls back to the current number and returns 0, this reports a
    // number missing from the list as an error and leaves the preference alone.
    if (!wanted.empty() && wanted != current) {
        auto found = std::find(list.begin(), list.end(), wanted);
        if (found != list.end()) {
            if (int16_t status = m_pDevManager->SelectDN(*found)) {
                ShowDeviceError(status);
                return status;
            }
            std::string text, title;
            ov::LoadString(kMsgLogonWithNewDN, text);
            ov::LoadString(kStrTitle, title);
            ovui::Prompt& prompt = ovui::Prompt::instance();
            // The device manager has the new number selected in either case. Yes restarts the
            // driver and logs on further down; No leaves the running session alone and just shows
            // a note.
            if (prompt.messageBox(m_pMainWindow, text, title, ovui::MB_YESNO | ovui::MB_ICONQUESTION) == ovui::IDYES) {
                newLogon = true;
            } else {
                ov::LoadString(kMsgNewDNNextLogon, text);
                prompt.messageBox(m_pMainWindow, text, title, ovui::MB_OK | ovui::MB_ICONEXCLAMATION);
            }
        } else if (m_pFrameMgr) {
            m_pFrameMgr->SetErrorMsg(kMsgDNNotOfferedAfterPrefs, wanted.c_str());
            m_pFrameMgr->ProcessError();
            result = int16_t(kMsgDNNotOfferedAfterPrefs);
            shown = true;
        } else {
            result = int16_t(kMsgDNNotOfferedAfterPrefs);
        }
    }
    // 4.
    if (prefs) prefs->SetCTIPrefSetByUser(1);
    // 5. The driver again, then the log-on with the new number.
    if (newLogon) {
        // m_bActive is cleared before StartDriver, so that the Unload after a failed start does
        // not stop the driver a second time.
        m_pDevManager->StopDriver();
        m_bActive = 0;
        if (int16_t status = m_pDevManager->StartDriver(m_strDeviceDriver)) {
            const std::string detail = m_pDevManager->GetLastError();
            Unload();
            DetachBars();
            SetErrorMsg(uint16_t(status), detail.c_str());
            if (m_pFrameMgr) m_pFrameMgr->SetErrorMsg(uint16_t(status), detail.c_str());
            result = status;
        } else {
            m_bActive = 1;
            result = AcdLogin();
            shown = result != 0;
        }
    }
    // 6.
    if (result && !shown && m_pFrameMgr) m_pFrameMgr->ProcessError();
    return result;
}

// ShowBar hands the bars a raw pointer to the device manager; this takes it back when the manager
// goes.
void COVCTIObject::DetachBars() {
    if (m_pDockedBar) {
        m_pDockedBar->SetDeviceManager(nullptr);
        m_pDockedBar->SetBlinking(0, 0);
        m_pDockedBar->SetBlinkButtonID(0);
    }
    if (m_pFloatBar) {
        m_pFloatBar->SetDeviceManager(nullptr);
        m_pFloatBar->SetBlinking(0, 0);
        m_pFloatBar->SetBlinkButtonID(0);
    }
}

int COVCTIObject::CreateFloatingBar() {
    COVPrfVelmor* prefs = Prefs();
    // 1.
    if (m_pFloatBar && m_pFloatBar->HasWindow()) {
        // The old bar's state is stored before the bar goes and is read back into the new one
        // below, so it survives the rebuild.
        if (prefs) prefs->SetCTIFloatBarStatus(m_pFloatBar->GetStateData());
        m_pFloatBar.reset();
    }
    // 2. and 3.
    CCTIBtnInfoArray buttons;
    if (m_pDockedBar) m_pDockedBar->GetBtnInfo(buttons);
    m_pFloatBar = m_newFloatBar(m_pFrameMgr);
    const int made = m_pFloatBar ? m_pFloatBar->Create(buttons, m_pMainWindow, kFloatBarVariant) : 0;
    if (made == 1 && prefs) {
        std::string state;
        prefs->GetCTIFloatBarStatus(state);
        m_pFloatBar->SetStateData(state);
    }
    // 4.
    UpdateToolTips();
    return made;
}

// While telephony is inactive just the docked bar is handled. When active, CTIEmbedToolbar picks
// one bar: the other is hidden first, and the chosen one gets the device manager before it is
// shown. Without preferences, or with either bar missing, nothing changes.
void COVCTIObject::ShowBar(int show) {
    auto* frame = dynamic_cast<ovui::MainFrame*>(m_pMainWindow);
    ovui::ControlBar* docked = m_pDockedBar ? m_pDockedBar->GetControlBar() : nullptr;
    if (!m_bActive) {
        if (frame && docked) frame->showControlBar(docked, show != 0, false);
        return;
    }
    COVPrfVelmor* prefs = Prefs();
    if (!prefs || !m_pDockedBar || !m_pFloatBar) return;
    if (prefs->GetCTIEmbedToolbar()) {
        if (m_pFloatBar->HasWindow()) m_pFloatBar->Show(0);
        m_pDockedBar->SetDeviceManager(m_pDevManager.get());
        if (frame && docked) frame->showControlBar(docked, show != 0, false);
        if (m_pMainWindow) m_pMainWindow->invalidate();
    } else {
        if (frame && docked) frame->showControlBar(docked, false, false);
        if (m_pMainWindow) m_pMainWindow->invalidate();
        m_pFloatBar->SetDeviceManager(m_pDevManager.get());
        m_pFloatBar->Show(show);
    }
}

// Makes the same choice as ShowBar, test by test, so the answer concerns the bar ShowBar would act
// on; a change to one has to be made in the other.
int COVCTIObject::IsBarVisible() const {
    ovui::ControlBar* docked = m_pDockedBar ? m_pDockedBar->GetControlBar() : nullptr;
    if (!m_bActive) return BarVisible(docked) ? 1 : 0;
    COVPrfVelmor* prefs = Prefs();
    if (!prefs || !m_pDockedBar || !m_pFloatBar) return 0;
    if (prefs->GetCTIEmbedToolbar()) return BarVisible(docked) ? 1 : 0;
    return m_pFloatBar->IsVisible();
}

void COVCTIObject::BeforeCustomize() {
    COVPrfVelmor* prefs = Prefs();
    if (!m_pFloatBar || !prefs) return;
    m_nSavedEmbed = prefs->GetCTIEmbedToolbar();
    if (m_nSavedEmbed) return;
    prefs->SetCTIEmbedToolbar(1);
    // IsVisible is evaluated before ShowBar hides the floating bar, so the docked one takes over
    // its shown or hidden state.
    ShowBar(m_pFloatBar->IsVisible());
}

void COVCTIObject::AfterCustomize() {
    COVPrfVelmor* prefs = Prefs();
    if (!m_pDockedBar || !prefs) return;
    // With 1 saved and 1 current, BeforeCustomize switched nothing, and the floating bar is just
    // rebuilt from the docked bar's buttons. With 0 saved and 1 current, the preference has to be
    // put back.
    if (m_nSavedEmbed == prefs->GetCTIEmbedToolbar()) {
        CreateFloatingBar();
        return;
    }
    // The preference is restored before ShowBar, which reads it to choose the bar. The docked
    // bar's visibility at the end of customising carries over to the floating one.
    prefs->SetCTIEmbedToolbar(m_nSavedEmbed);
    CreateFloatingBar();
    ShowBar(BarVisible(m_pDockedBar->GetControlBar()) ? 1 : 0);
    m_pDockedBar->SetBlinkButtonID(0);
    if (m_pFloatBar) m_pFloatBar->SetBlinkButtonID(0);
    m_pDockedBar->RefreshToolTips();
}

void COVCTIObject::UpdateToolTips() {
    COVPrfVelmor* prefs = Prefs();
    const int show = prefs ? prefs->GetShowToolTips() : 1;
    if (m_pDockedBar) m_pDockedBar->SetShowToolTips(show);
    if (m_pFloatBar) m_pFloatBar->SetShowToolTips(show);
}

void COVCTIObject::MapButtonIds(const std::vector<COVToolBar*>& toolbars) {
    // 1.
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    COVToolbarDef* def = nullptr;
    int position = 0;
    const COVToolbarDef* telephony = nullptr;
    // The first argument 1 starts the enumeration and 0 continues it. The step after a match still
    // moves def on, so the result is held in telephony.
    if (model)
        for (int more = model->EnumToolbarDefs(1, def, position); more && def && !telephony;
             more = model->EnumToolbarDefs(0, def, position))
            if (ov::EqualsNoCase(def->m_name, kSection)) telephony = def;
    // 2. The registry's telephony commands numbered by the new device manager: its own ids, the
    // others the next ids it does not use, so that no button routes to one of its commands.
    OVNumberTelephonyCommands();
    // Collected after the numbering, so the ids are the new ones. Names without a registry entry
    // or definition, and commands whose target is not CTI, are left out.
    std::vector<std::pair<std::string, uint32_t>> ids;
    if (telephony)
        for (const std::string& name : telephony->m_items) {
            COVCommandEntry* entry = nullptr;
            if (!FindCommandByName(name.c_str(), entry) || !entry->m_pDef) continue;
            if (!ov::EqualsNoCase(entry->m_pDef->m_target, kSection)) continue;
            ids.emplace_back(name, entry->m_nCommandID);
        }
    // 3.
    for (COVToolBar* bar : toolbars) {
        if (!bar) continue;
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            COVToolBarBtn* button = bar->GetButton(i);
            if (!button || button->IsSeparator()) continue;
            for (const auto& [name, id] : ids) {
                if (!ov::EqualsNoCase(name, button->m_strCommand)) continue;
                // Buttons are matched by command name, since an id from an earlier numbering may
                // now stand for another command.
                button->m_nID = id;
                // The update pass leaves a button without an id alone.
                if (!id) button->m_bEnabled = 0;
            }
        }
    }
    // 4.
    if (m_pDockedBar) m_pDockedBar->RefreshToolTips();
}
