/*
 * Takes the client from its command line to its exit code. InitInstance runs numbered steps that
 * rely on one another: paths and languages first, then the resource library that holds the message
 * texts, the upgrade check, the configuration, the second pass over the options, logon, and the
 * main window. While the loop runs, idle time, messages and commands are shared out among the
 * framework, the frame manager, the telephony object and a run-loop extension. ExitInstance closes
 * the window before ReleaseAll gives back the libraries. The current application, configuration,
 * main window and frame manager are reached through file-level pointers.
 */
#include "client/velmor_app.h"

#include <cstdio>
#include <fstream>
#include <optional>

#include "client/automation_server.h"
#include "client/client_help.h"
#include "client/client_messages.h"
#include "client/cti_object.h"
#include "client/logon_callback.h"
#include "client/main_window.h"
#include "client/status_window.h"
#include "datamgr/model/product_config.h"
#include "extlang/el_application.h"
#include "platform/core/console.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/core/profile.h"
#include "platform/core/resource.h"
#include "platform/core/run_loop.h"
#include "platform/core/text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/picture.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/about_dlg.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/splash_wnd.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/uiframe.h"

namespace {

constexpr const char* kConfigName = "ORVANE.CFG";
constexpr const char* kMarkerName = "ORVANE.TRM";
constexpr const char* kResourceBase = "shellrespack";
constexpr const char* kLanguageSection = "Orvane";
constexpr size_t kLanguageChars = 511;
constexpr uint16_t kMsgNoConfiguration = 21604, kMsgUnknownDataSource = 21605, kMsgRefusedStart = 21339,
                   kMsgUnknownOption = 21757;
constexpr uint32_t kCmdAbout = 57664, kCmdAboutToo = 15359, kCmdExit = 57665, kCmdHelpIndex = 57666,
                   kCmdHelpFinder = 57671, kCmdUsingHelp = 57668, kCmdContextHelp = 57670, kCmdHelp = 57669;
constexpr uint16_t kStatusWindowInterval = 1000;
constexpr const char* kPreloadedReportClass = "COVActuateReportViewer";

// These pointers own nothing. The application's constructor sets the first two and its destructor
// clears them; the other two change through OVSetMainWindow and OVSetFrameMgr and are null until
// then, so callers have to test them.
COVProductConfig* g_config = nullptr;
COVVelmorApp* g_app = nullptr;
COVMainWindow* g_mainWindow = nullptr;
COVFrameMgr* g_frameMgr = nullptr;

// A function-local static is made on first use and lives until the process ends, so the pointer
// given to Help::install stays valid until ReleaseAll takes it back.
COVClientHelp& TheHelp() {
    static COVClientHelp help;
    return help;
}

// The fixed English box of a resource library that cannot be used: no texts are loaded yet.
void ShowResourceFailure(const char* reason, const std::string& file) {
    ovui::Prompt::instance().messageBox(
        nullptr, std::string(reason) + " resource dll \"" + file + "\"\n(this message is available only in English)",
        "Orvane - Error", ovui::MB_OK | ovui::MB_ICONSTOP);
}

// The configuration when it exists and reads.
std::optional<ov::Profile> OpenConfiguration(const std::string& configFile) {
    std::string error;
    // A missing file and one that does not read both give nullopt, and the error text is dropped;
    // ReadLanguage then uses its defaults.
    if (!ov::FileExists(configFile)) return std::nullopt;
    return ov::Profile::Open(configFile, error);
}

}  // namespace

COVProductConfig* OVGetProductConfig() { return g_config; }
COVVelmorApp* OVGetApp() { return g_app; }
COVMainWindow* OVGetMainWindow() { return g_mainWindow; }
COVFrameMgr* OVGetFrameMgr() { return g_frameMgr; }
void OVSetMainWindow(COVMainWindow* window) { g_mainWindow = window; }
void OVSetFrameMgr(COVFrameMgr* frameMgr) { g_frameMgr = frameMgr; }

COVVelmorApp::COVVelmorApp(COVProductConfig* config, CStringArray tokens, std::string programFolder)
    : m_strProgramFolder(programFolder.empty() ? ov::ProgramFolder() : std::move(programFolder)),
      m_pConfig(config),
      m_tokens(std::move(tokens)) {
    g_app = this;
    g_config = config;
    OVInstallFrameOwner(this);
    OVSetLogonConfig(config);
    OVResetLogonState();
}

COVVelmorApp::~COVVelmorApp() {
    OVUninstallFrameOwner(this);
    ReleaseAll();
    // The command-line tokens can hold secrets, so their memory is wiped before the strings are
    // freed.
    for (std::string& token : m_tokens) ov::WipeSecret(token);
    // If another application object has been made since, the globals are its own and must stay as
    // they are.
    if (g_app == this) {
        g_app = nullptr;
        OVWipeLogonSecrets();
        OVSetLogonConfig(nullptr);
        g_config = nullptr;
    }
}

COVMainWindow* COVVelmorApp::GetMainWindow() const { return OVGetMainWindow(); }

COVMainWindow* COVVelmorApp::NewMainWindow() { return new COVMainWindow(this); }

// --- Resource library and languages -----------------------------------------------------------------

std::unique_ptr<ov::Library> COVVelmorApp::LoadResourceLibrary(const char* base, const char* resourceLanguage) {
    // Base "shellrespack" and language "ENU" give the file "shellrespack.ENU". A null language
    // becomes an empty string and goes to the validity test like any other.
    const std::string language = resourceLanguage ? resourceLanguage : "";
    const std::string file = std::string(base ? base : "") + "." + language;
    // The name comes from the command line or the configuration: only a language code makes one.
    if (!ov::IsValidLanguageCode(language)) {
        ShowResourceFailure("Failed to load", file);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<ov::Library> library = ov::Library::Load(file, error);
    if (!library) {
        ShowResourceFailure("Failed to load", file);
        return nullptr;
    }
    // The initialising entry is required: a library without it is reported and dropped on return,
    // so a caller receives either an initialised library or null.
    auto init = library->EntryAs<int (*)()>("_ResourceDLLInit@0");
    if (!init) {
        ShowResourceFailure("Can't initialize", file);
        return nullptr;
    }
    init();
    return library;
}

int COVVelmorApp::FreeResourceLibrary(std::unique_ptr<ov::Library>& library) {
    if (!library) return 0;
    // The exit entry is optional, unlike the initialising one. It is code inside the library and
    // so has to run before reset.
    if (auto exit = library->EntryAs<void (*)()>("_ResourceDLLExit@0")) exit();
    library.reset();
    return 1;
}

// Opens the file for a single read; InitInstance uses the other overload to read two keys from one
// open profile.
int COVVelmorApp::ReadLanguage(const std::string& configFile, std::string& text, int which) {
    const std::optional<ov::Profile> profile = OpenConfiguration(configFile);
    return ReadLanguage(profile ? &*profile : nullptr, text, which);
}

// With which 0 the key is "Language" and the default "ENU"; any other value reads
// "ResourceLanguage", whose empty default lets InitInstance fall back to the language. The text is
// cut to 511 characters and upper-cased, so "deu" becomes "DEU".
int COVVelmorApp::ReadLanguage(const ov::Profile* profile, std::string& text, int which) {
    const char* key = which == 0 ? "Language" : "ResourceLanguage";
    const char* fallback = which == 0 ? "ENU" : "";
    text = profile ? profile->Get(kLanguageSection, key, fallback) : fallback;
    if (text.size() > kLanguageChars) text.resize(kLanguageChars);
    text = ov::ToUpper(text);
    return 1;
}

// Needs the frame manager and its model, so it can succeed only once the main window has been
// created. m_strHelpFile is set on success alone, and ReleaseAll reads it to know whether a help
// object was installed.
int COVVelmorApp::FindHelpFile(const std::string& name) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    if (name.empty() || !mgr || !mgr->m_pModel) return 0;
    std::string file = name;
    if (!mgr->m_pModel->GetDirMgr().SearchClientFile(file, COVDirectoryMgr::HelpDir)) return 0;
    m_strHelpFile = file;
    TheHelp().SetHelpFile(file);
    ovui::Help::install(&TheHelp());
    return 1;
}

// --- Start-up ---------------------------------------------------------------------------------------

int COVVelmorApp::InitInstance() {
    ovui::WaitCursor wait;
    // 1, 2.
    m_strConfigFile = kConfigName;
    m_strMarkerFile = kMarkerName;
    if (!OVTakeScreenshotOption(m_tokens, m_strScreenshotFile)) {
        std::fprintf(stderr, "orvane: --screenshot needs the file to write the picture to\n");
        return 0;
    }
    // The first pass yields just what is needed before the messages and the configuration are
    // loaded; the remaining options wait for ApplySecondPass.
    const OVFirstPass first = OVReadFirstPass(m_tokens);
    if (first.configFile) m_strConfigFile = *first.configFile;
    if (first.language) m_strLanguage = *first.language;
    s_bSkipUpgradeCheck = first.skipUpgradeCheck;
    // 3. Names without a folder are the program folder's; without /C and a configuration there,
    // the built sample's beside the program folder is used.
    if (!m_strProgramFolder.empty()) {
        // A name with a slash in it is used as given.
        if (m_strConfigFile.find('/') == std::string::npos) {
            const std::string inFolder = ov::JoinPath(m_strProgramFolder, m_strConfigFile);
            const std::string sample = ov::JoinPath(ov::DirName(m_strProgramFolder), std::string("sample/") + kConfigName);
            // With the program folder "/opt/app/bin", no /C and no ORVANE.CFG in it,
            // "/opt/app/sample/ORVANE.CFG" is taken if it exists. In every other case the path in
            // the program folder stands, even when that file is missing, and step 8 then names it
            // in its message.
            m_strConfigFile = !first.configFile && !ov::FileExists(inFolder) && ov::FileExists(sample) ? sample : inFolder;
        }
        m_strMarkerFile = ov::JoinPath(m_strProgramFolder, kMarkerName);
    }
    // 4.
    {
        // The block ends the profile's life before step 8 reads the same file; read points into it
        // and must not be used afterwards.
        const std::optional<ov::Profile> config = OpenConfiguration(m_strConfigFile);
        const ov::Profile* read = config ? &*config : nullptr;
        // A language from the command line wins over the configured one.
        if (!first.language) ReadLanguage(read, m_strLanguage, 0);
        ReadLanguage(read, m_strResourceLanguage, 1);
    }
    // Language "DEU" without a ResourceLanguage thus loads "shellrespack.DEU".
    if (m_strResourceLanguage.empty()) m_strResourceLanguage = m_strLanguage;
    // 5.
    m_hResourceLib = LoadResourceLibrary(kResourceBase, m_strResourceLanguage.c_str());
    // The steps below show their messages from this library's texts, so the start cannot go on
    // without it.
    if (!m_hResourceLib) return 0;
    // 6.
    if (QRXUIMgrDLLInit(m_strResourceLanguage.c_str()) != 0) return 0;
    // Set only after a successful QRXUIMgrDLLInit, so that ReleaseAll calls the matching exit once
    // and not after a failed start.
    m_bUIMgrEntered = 1;
    // 7.
    if (CheckUpgrade()) return 0;
    // 8.
    if (!m_pConfig || !m_pConfig->ReadFile(m_strConfigFile.c_str())) {
        OVShowMessage(kMsgNoConfiguration, {m_strConfigFile}, ovui::MB_OK | ovui::MB_ICONSTOP);
        return 0;
    }
    // 9. The object services need no start here. 10.
    auto made = std::make_unique<COVDocTemplate>(129, [] { return std::make_unique<COVVelmorDoc>(); }, nullptr, nullptr);
    m_pDocTemplate = static_cast<COVDocTemplate*>(addDocTemplate(std::move(made)));
    ovui::CreateContext context;
    context.docTemplate = m_pDocTemplate;
    COVFrame::SetCreateContext(context);
    // 11. A name another client owns leaves automation off (logged).
    if (m_pConfig->m_bEnableOLE) OVRegisterAutomationServer();
    // 12.
    if (!ApplySecondPass()) return 0;
    // 13.
    ShowLegalTermsOnce();
    // 14.
    COVDataSource* source = nullptr;
    // This comes after the second pass, which may have chosen another data source. With integrated
    // security the system's user name replaces both the configured one and one given as an option;
    // an empty name leaves them.
    if (m_pConfig->LookupDataSource(m_pConfig->m_dataSourceName.c_str(), source) && source &&
        source->m_bIntegratedSecurity) {
        const std::string name = ov::CurrentUserName(256);
        if (!name.empty()) m_pConfig->m_userName = name;
    }
    // 15.
    {
        // Only the success of the logon counts here. The password is wiped before the result is
        // tested, so the failing path wipes it too.
        std::string user, password, root;
        int upperCased = 0;
        const int obtained = OVLogonCallback(user, password, 0, "", "", upperCased, root);
        ov::WipeSecret(password);
        if (!obtained) return 0;
    }
    // 16. The splash window stays up until start-up ends, however it ends.
    COVMainWindow* main = NewMainWindow();
    // A local object, so every return below takes the splash window down.
    COVSplashWnd splash(main, m_pConfig->m_applicationSplashText.c_str());
    splash.ShowSplashScreen(1);
    // 17.
    if (!main->Create()) {
        // If the window exists despite the failure it is asked to close; the object is deleted
        // directly only when there is no window.
        if (ovui::Window::isWindow(main->id())) main->sendMessage(ovui::WM_CLOSE);
        else delete main;
        return 0;
    }
    // 18.
    COVFrameMgr* mgr = main->GetFrameMgr();
    int width = 0, height = 0;
    // A size that parses puts the window at the screen's origin, not maximised, and is also kept
    // in the frame manager.
    if (OVParseWindowSize(m_strWindowSize, width, height)) {
        mgr->m_nScreenWidth = width;
        mgr->m_nScreenHeight = height;
        main->moveWindow({0, 0, width, height});
        main->show(ovui::SW_SHOW);
    } else {
        // Maximised: the window system fits its frame into the screen's room.
        main->show(ovui::SW_SHOWMAXIMIZED);
    }
    // 19.
    main->updateWindow();
    main->setFocus();
    mgr->CalculateSectors();
    // 20.
    const std::string candidates[] = {m_pConfig->m_helpFile, "orvn" + m_strLanguage + ".hlp",
                                      "orvn" + m_strResourceLanguage + ".hlp", "orvane.hlp"};
    // The first file found wins. With language "DEU" and resource language "ENU" the order is the
    // configured file, "orvnDEU.hlp", "orvnENU.hlp", "orvane.hlp"; an empty configured name is
    // refused by FindHelpFile and the next one is tried.
    for (const std::string& candidate : candidates)
        if (FindHelpFile(candidate)) break;
    // 21.
    main->postMessage(ovui::WM_COMMAND, ovui::makeWParam(COVMainWindow::kCmdFinishInit, 0), 0);
    // 22.
    if (m_pStatusWindow) m_pStatusWindow->SetInterval(kStatusWindowInterval);
    // 23.
    if (!m_pConfig->m_labelQAFile.empty()) mgr->CheckViewTextSize();
    // Reached only when every step succeeded; ExitInstance turns an unset flag into exit code 1.
    m_bStarted = 1;
    return 1;
}

// Copies the remaining options into the configuration and the application. A refused start or an
// unknown data source shows a box and returns false, which ends the start; an unknown option is
// only reported at the end, after the options that were read have been applied.
bool COVVelmorApp::ApplySecondPass() {
    m_secondPass = OVReadSecondPass(m_tokens);
    OVSecondPass& pass = m_secondPass;
    if (pass.stop == OVSecondPass::Stop::Refused) {
        OVShowMessage(kMsgRefusedStart, {}, ovui::MB_OK | ovui::MB_ICONSTOP);
        return false;
    }
    if (pass.dataSource && !m_pConfig->SetDataSourceName(pass.dataSource->c_str())) {
        OVShowMessage(kMsgUnknownDataSource, {*pass.dataSource, m_strConfigFile}, ovui::MB_OK | ovui::MB_ICONSTOP);
        return false;
    }
    if (pass.telephony) OVGetCTIObject().SetEnabled(1);
    if (pass.telephonySimulation) OVGetCTIObject().SetSimulation(1);
    if (pass.clearCTIReadFile) OVGetCTIObject().SetReadFile(0);
    if (pass.scriptDebugging) s_bScriptDebugging = 1;
    if (pass.diagnosticItems) s_bDiagnosticItems = 1;
    if (pass.statusWindow) {
        m_pStatusWindow = std::make_unique<COVStatusWindow>();
        m_pStatusWindow->Create();
    }
    // The old password is wiped before it is overwritten, and the typed copy is wiped whether or
    // not the read succeeded. A failed read keeps the configured password.
    if (pass.password == OVSecondPass::Password::StandardInput) {
        std::string typed;
        const std::string prompt = "Password" + (pass.user ? " for " + *pass.user : std::string()) + ": ";
        if (ov::ReadSecretLine(prompt.c_str(), typed)) {
            ov::WipeSecret(m_pConfig->m_password);
            m_pConfig->m_password = typed;
        }
        ov::WipeSecret(typed);
    }
    if (pass.labelQAFile) m_pConfig->m_labelQAFile = *pass.labelQAFile;
    if (pass.windowSize) m_strWindowSize = *pass.windowSize;
    if (pass.sqlTrace) {
        m_pConfig->m_bSqlTrace = 1;
        m_pConfig->m_sqlLogFile = pass.sqlLogFile;
    }
    // Step 14 can still replace this name when the data source uses integrated security.
    if (pass.user) m_pConfig->m_userName = *pass.user;
    if (pass.editSeedData) m_pConfig->m_bEditSeedData = 1;
    if (pass.waitUntilBrowserPageLoaded) m_pConfig->m_bWaitUntilBrowserPageLoaded = 1;
    if (pass.logProdCfg) m_pConfig->m_bLogProdCfg = 1;
    if (pass.qmdPriCache) m_pConfig->m_bSmePriCache = 1;
    if (pass.stop == OVSecondPass::Stop::UnknownOption)
        OVShowMessage(kMsgUnknownOption, {pass.stopToken}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION);
    return true;
}

void COVVelmorApp::ShowLegalTermsOnce() {
    // The marker's existence is all that counts; its content is never read, and it is written
    // empty.
    if (std::ifstream(m_strMarkerFile).is_open()) return;
    COVLegalTermsDlg terms(nullptr);
    terms.doModal();
    // A marker that cannot be made only brings the terms again at the next start.
    std::string error;
    ov::WriteFileBytes(m_strMarkerFile, "", error);
}

// --- The loop ----------------------------------------------------------------------------------------

int COVVelmorApp::OnIdle(long count) {
    // The results are collected rather than returned at the first non-zero one, so each party gets
    // its turn in every round. A result of 1 asks for another idle call.
    int more = ovui::Application::onIdle(count) ? 1 : 0;
    COVFrameMgr* mgr = OVGetFrameMgr();
    if (mgr && mgr->DispatchIdle(count) > 0) more = 1;
    if (OVGetCTIObject().OnIdle(count)) more = 1;
    COVUdfLoader* model = mgr ? mgr->m_pModel : nullptr;
    if (model && m_pConfig && m_pConfig->m_bPreloadActuateReport && !s_bReportViewerPreloaded) {
        // Set before the load, so a failed load, or an idle call made during it, does not start a
        // second attempt.
        s_bReportViewerPreloaded = 1;
        // Its result is not examined: a viewer that is not installed is no error of the session's.
        model->LockErrorMsg();
        model->LoadClassDll(kPreloadedReportClass, 0);
        model->UnLockErrorMsg();
    }
    if (COVAppRunLoopExtBase* ext = model ? model->GetRunLoopExt() : nullptr; ext && ext->RunLoopIdle(int(count)))
        more = 1;
    return more;
}

int COVVelmorApp::PreTranslateMessage(ovui::Message& msg) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVAppRunLoopExtBase* ext = mgr && mgr->m_pModel ? mgr->m_pModel->GetRunLoopExt() : nullptr;
    // The extension sees the message first, then the framework, then the telephony accelerators;
    // the first to take it ends the search.
    if (ext && ext->RunLoopPreTranslate(&msg)) return 1;
    if (ovui::Application::preTranslateMessage(msg)) return 1;
    return OVGetCTIObject().TranslateAccelerator(mainWindow(), msg);
}

int COVVelmorApp::IsIdleMessage(const ovui::Message& msg) {
    // A timer message carries the timer's id in wParam. Id 0xF000 and above returns 0, so such a
    // timer does not set off a new round of idle work; 0xEFFF still goes to the base class.
    if (msg.message == ovui::WM_TIMER && msg.wParam >= 0xF000) return 0;
    return ovui::Application::isIdleMessage(msg) ? 1 : 0;
}

bool COVVelmorApp::onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    const bool mine = id == kCmdAbout || id == kCmdAboutToo || id == kCmdExit || id == kCmdHelpIndex ||
                      id == kCmdHelpFinder || id == kCmdUsingHelp || id == kCmdContextHelp || id == kCmdHelp;
    if (!mine) return ovui::Application::onCmdMsg(id, code, cmdUI);
    // This code only asks whether a handler exists, so the answer is given without running the
    // command.
    if (code == ovui::CN_HAS_HANDLER) return true;
    if (code != ovui::CN_COMMAND) return false;
    switch (id) {
    case kCmdAbout:
    case kCmdAboutToo: OnAppAbout(); break;
    case kCmdExit: OnAppExit(); break;
    case kCmdContextHelp: enterContextHelpMode(); break;
    // The four remaining help commands all open the help at context 0.
    default: ovui::Help::instance().showContext(0); break;
    }
    return true;
}

void COVVelmorApp::OnAppAbout() {
    COVAboutDlg about(nullptr, OVGetFrameMgr());
    about.doModal();
}

void COVVelmorApp::OnAppExit() {
    // Posted, not sent, so the command's handler returns before the window starts to close.
    if (ovui::Window* main = mainWindow()) main->postMessage(ovui::WM_CLOSE);
}

// --- Exit ----------------------------------------------------------------------------------------------

int COVVelmorApp::ExitInstance() {
    // The automation objects go first: they reach the model.
    OVRevokeAutomationServer();
    // The main window holds the model, which the libraries below must outlive.
    if (COVMainWindow* main = OVGetMainWindow(); main && ovui::Window::isWindow(main->id()))
        main->sendMessage(ovui::WM_CLOSE);
    // The close above is sent, not posted, so it has been handled by the time the libraries go.
    ReleaseAll();
    // A start that ended early, including one handed over to the upgrade wizard, gives 1, and so
    // does a picture that was not written.
    return m_bStarted && !m_bScreenshotFailed ? 0 : 1;
}

void COVVelmorApp::ScheduleScreenshot() {
    if (m_strScreenshotFile.empty()) return;
    // The work runs later from the loop and captures this, so the application object has to
    // outlive it. The window is looked up again then because it may be gone by that time.
    ov::PostToLoop([this] {
        COVMainWindow* main = OVGetMainWindow();
        if (!main || !ovui::Window::isWindow(main->id())) return;
        main->updateWindow();
        std::string png, error;
        if (!ovui::renderPng(*main, png)) error = "the window could not be drawn";
        // An empty error means success so far: a failed drawing skips the write, and either
        // failure is printed and changes the exit code.
        if (error.empty()) ov::ReplaceFileDurably(m_strScreenshotFile, png, error);
        if (!error.empty()) {
            std::fprintf(stderr, "orvane: the picture %s was not written: %s\n", m_strScreenshotFile.c_str(), error.c_str());
            m_bScreenshotFailed = 1;
        }
        // Sent on failure as well, so a run made for a picture ends by itself.
        main->postMessage(ovui::WM_CLOSE);
    });
}

// Runs from ExitInstance and again from the destructor. Each step leaves a state that makes its
// repetition do nothing: a null library, a cleared flag, an empty pointer and an empty help file
// name.
void COVVelmorApp::ReleaseAll() {
    FreeResourceLibrary(m_hResourceLib);
    if (m_bUIMgrEntered) QRXUIMgrDLLExit();
    m_bUIMgrEntered = 0;
    m_pStatusWindow.reset();
    if (m_strHelpFile.size()) ovui::Help::install(nullptr);
    m_strHelpFile.clear();
}
