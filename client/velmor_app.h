// COVVelmorApp, the client program's application object: made once the platform application is
// up, it turns the command line and the client configuration into a logged-on user with a main
// window (InitInstance), feeds the idle pass and the pre-translation of messages while the loop
// runs, and unloads what start-up loaded when the loop ends (ExitInstance).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/command_line.h"
#include "platform/ui/application.h"
#include "platform/ui/printer.h"
#include "uiframe/controls/frame_owner.h"

namespace ov {
class Library;
class Profile;
}

class COVDocTemplate;
class COVFrameMgr;
class COVMainWindow;
class COVProductConfig;
class COVStatusWindow;

class COVVelmorApp : public ovui::Application, public COVFrameOwner {
public:
    // config: the process's configuration, which outlives this object. tokens: the program's
    // arguments after its name. programFolder: where the configuration, the legal-terms marker
    // and the help files are looked for (the running program's folder when empty).
    COVVelmorApp(COVProductConfig* config, CStringArray tokens, std::string programFolder = {});
    // Releases the resource library and leaves the framework library once more (both do nothing
    // after ExitInstance).
    ~COVVelmorApp() override;

    // The frame manager's owner while this object lives: the framework's road to the main window.
    ovui::Window* OwnerMainWindow() const override { return mainWindow(); }

    // The start-up; false ends the program (ExitInstance still runs).
    int InitInstance();
    // Unloads what start-up loaded, the parts loaded only; the program's exit code: 0 after a
    // start-up that completed, 1 after one that ended early.
    int ExitInstance();
    int OnIdle(long count);
    int PreTranslateMessage(ovui::Message& msg);
    int IsIdleMessage(const ovui::Message& msg);

    // base + "." + resourceLanguage from the program folder, its "_ResourceDLLInit@0" entry called;
    // null after the fixed English box when it cannot be loaded or has no such entry. A language
    // that is no valid code is not loaded.
    std::unique_ptr<ov::Library> LoadResourceLibrary(const char* base, const char* resourceLanguage);
    // Calls "_ResourceDLLExit@0" when the library has it and frees it: 1, or 0 when there was none;
    // the handle is null afterwards.
    static int FreeResourceLibrary(std::unique_ptr<ov::Library>& library);
    // which 0: "Language" (default "ENU"); 1: "ResourceLanguage" (default empty); from section
    // "Orvane", at most 511 characters, upper-cased. 1.
    static int ReadLanguage(const std::string& configFile, std::string& text, int which);
    // The same from the configuration already read (null: none).
    static int ReadLanguage(const ov::Profile* profile, std::string& text, int which);
    // The help folder's file of that name (a qualified name as it is): when it exists it becomes
    // the help file and the result is 1.
    int FindHelpFile(const std::string& name);
    // The upgrade check (upgrade_check.cpp), skipped with /BC: a delivered wizard put in place, and
    // with an upgrade waiting the wizard started and 1 (start-up ends); else 0. A wizard that is no
    // safe file of the program folder is neither moved nor started: 21770 and 1.
    int CheckUpgrade();
    // The default printer's page orientation, its settings fetched on first use and kept as the
    // application's; 0 when the machine has no printer.
    int SetDefaultPrinterOrientation(int16_t orientation);
    // The printer defaults kept; none before the first use or without a printer.
    const std::optional<ovui::PrinterDefaults>& PrinterDefaults() const { return m_printerDefaults; }

    // --- The application's fields --------------------------------------------------------------
    std::unique_ptr<ov::Library> m_hResourceLib;
    std::string m_strLanguage;
    std::string m_strResourceLanguage;
    std::string m_strProgramFolder;
    COVDocTemplate* m_pDocTemplate = nullptr;  // the application's own once added
    std::unique_ptr<COVStatusWindow> m_pStatusWindow;

    // --- What start-up read and keeps ------------------------------------------------------------
    std::string m_strConfigFile;
    std::string m_strMarkerFile;
    std::string m_strWindowSize;  // /R as given
    std::string m_strHelpFile;    // the help file found, empty for none
    OVSecondPass m_secondPass;
    int m_bUIMgrEntered = 0;
    int m_bStarted = 0;  // InitInstance completed
    // --screenshot FILE: the main window's picture once the start-up view is drawn, then the end.
    std::string m_strScreenshotFile;
    int m_bScreenshotFailed = 0;

    // Process-wide switches of the command line.
    static inline int s_bSkipUpgradeCheck = 0;
    static inline int s_bScriptDebugging = 0;
    static inline int s_bDiagnosticItems = 0;
    static inline int s_bReportViewerPreloaded = 0;

    // After the finish-start with --screenshot: posted, so that the start-up view is drawn first;
    // then the picture is written and the main window closed (a picture that cannot be written
    // is told on standard error and the exit code is 1).
    void ScheduleScreenshot();

    COVMainWindow* GetMainWindow() const;
    // The program's arguments, a password written on the command line wiped.
    const CStringArray& CommandLineTokens() const { return m_tokens; }
    COVProductConfig* GetConfig() const { return m_pConfig; }

protected:
    bool onIdle(long count) override { return OnIdle(count) != 0; }
    bool preTranslateMessage(ovui::Message& msg) override { return PreTranslateMessage(msg) != 0; }
    bool isIdleMessage(const ovui::Message& msg) override { return IsIdleMessage(msg) != 0; }
    int exitInstance(int) override { return ExitInstance(); }
    bool onCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) override;

    // The main window start-up makes; tests give one of their own.
    virtual COVMainWindow* NewMainWindow();

private:
    // Steps 12 to 14: the second pass in force; false when start-up must end.
    bool ApplySecondPass();
    void ShowLegalTermsOnce();
    void OnAppAbout();
    void OnAppExit();
    void ReleaseAll();

    COVProductConfig* m_pConfig;
    CStringArray m_tokens;
    std::optional<ovui::PrinterDefaults> m_printerDefaults;
};

// The process's configuration, application object, main window and frame manager; null before
// they exist.
COVProductConfig* OVGetProductConfig();
COVVelmorApp* OVGetApp();
COVMainWindow* OVGetMainWindow();
COVFrameMgr* OVGetFrameMgr();
void OVSetMainWindow(COVMainWindow* window);
void OVSetFrameMgr(COVFrameMgr* frameMgr);
