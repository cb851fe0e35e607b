// The link to the product configurator: starts the configurator program with an argument vector,
// keeps serving the calls posted to the loop (the configurator's automation calls) while it waits
// for the program to finish, and collects the lines that come back. A configurator library may
// derive its own link from it, so the order of the virtual operations is an interface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objmgr/configurator/model_config.h"

namespace ov {
class ChildProcess;
class LoopSignal;
}

class COVCIO {
public:
    explicit COVCIO(COVModelConfig* config);
    COVCIO(const COVCIO&) = delete;
    COVCIO& operator=(const COVCIO&) = delete;

    // Slot order.
    virtual ~COVCIO();
    virtual void ClearItems();
    // Classifies the returned lines against the sent lines (101 to 104); the sent lines left are
    // moved to the end of the returned lines.
    virtual void CompareAndUpdateNewModelLines();
    virtual int EnumNewModelLines(int first, COVModelLine*& line);
    // 0; a derived link writes the export.
    virtual uint16_t ExportModelInformation(const char* file);
    virtual size_t GetNewLinesCount() const;
    virtual uint16_t GetStatus() const;
    virtual int OLEAutomationInProgress() const;
    // Whether a run of any link is waiting for its configurator.
    static bool IsWaiting() { return s_bWaiting; }
    virtual uint16_t StartConfigurator();
    // Stores accepted and ends the wait: 1, or 0 when no wait is under way.
    virtual int StopConfigurator(int accepted);
    virtual uint16_t VerifyConfiguration();
    // 0 when signalled, 26935 when the program ended first, 26934 without a done signal, 26937
    // when the wait failed.
    virtual uint16_t WaitForOLEClientDoneEvent();
    // True only when the program was still running and the wait saw it end.
    virtual bool WaitUntilProcessTerminates();

    void AddNewModelLine(COVModelLine& line);
    void DeleteNewModelLines();
    static bool DoesFileExist(const char* file);
    // Starts program with argv (argv[0] first); keeps the started program. True on success, else
    // the reason in error.
    bool LaunchConfiguratorApp(const std::string& program, const std::vector<std::string>& argv,
                               std::string& error);
    // The started program's process id, 0 when none.
    int GetProcessId() const;

protected:
    COVModelLineList::iterator m_newNext;
    COVModelLineList::iterator m_newLast;
    uint16_t m_nStatus = 0;
    COVModelConfig* m_pModelConfig;
    COVModelLineList m_newLines;
    std::unique_ptr<ov::ChildProcess> m_process;
    int m_bAccepted = 0;
    int m_bInProgress = 0;

private:
    uint16_t EnterOLEServerMode(int verify);

    std::unique_ptr<ov::LoopSignal> m_doneSignal;
    // A run of any link is waiting: only one at a time.
    static bool s_bWaiting;
};
