// The small dialogs of remote synchronisation: the wait while a stopping session ends (at the
// close), and the names and password of a first initialisation of the local database.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class COVMainWindow;

// Polls the main window's synchronisation object every 200 ms; ends with IDOK once the session
// has ended.
class COVSyncWaitDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15036;
    static constexpr uintptr_t kTimerId = 123;
    static constexpr uint32_t kPeriod = 200;
    COVSyncWaitDlg(COVMainWindow* mainWindow, ovui::Window* parent);

protected:
    bool onInitDialog() override;
    void onTimer(uintptr_t id) override;

private:
    COVMainWindow* m_pMainWindow;
    uintptr_t m_nTimer = 0;
};

// The caller fills the strings before doModal and reads them after IDOK: the two names and the
// password upper-cased, trailing blanks gone. Without confirm mode the repetition is hidden.
class COVDockInitDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplate = 15068;
    static constexpr uint32_t kUserNameId = 15879, kLoginNameId = 15880, kPasswordId = 15881, kRepeatId = 15882,
                              kRepeatLabelId = 15885, kOkId = 15878;
    COVDockInitDlg(int confirmMode, ovui::Window* parent);

    std::string m_strUserName;   // 15879, at most 50
    std::string m_strLoginName;  // 15880, at most 50
    std::string m_strPassword;   // 15881, at most 30
    std::string m_strRepeat;     // 15882, at most 30

protected:
    bool onInitDialog() override;
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnAccept();

private:
    int m_nConfirmMode;
};
