// COVLogonDlg: user name, password and, when the caller allows it, the data source. A pick in the
// data-source box changes the configuration's current data source at once; logging on is the
// caller's business. The password is taken exactly as typed and wiped when the dialog goes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"

class COVProductConfig;

inline constexpr uint16_t OVDLG_LOGON = 11465;
inline constexpr uint32_t OVIDC_LOGON_USER = 11684, OVIDC_LOGON_PASSWORD = 11685, OVIDC_LOGON_DATASOURCE = 11686,
                          OVIDC_LOGON_DATASOURCE_LABEL = 11689;

class COVLogonDlg : public ovui::Dialog {
public:
    // allowChange 0: the data-source box is shown but disabled. The parent may be null (the
    // client logs on before its main window exists).
    COVLogonDlg(int allowChange, COVProductConfig* config, ovui::Window* parent = nullptr);
    // Wipes the password.
    ~COVLogonDlg() override;

    // Read by the caller after IDOK.
    std::string m_strPassword;
    std::string m_strUserName;

    // The longest user name and password the boxes take.
    static constexpr int kMaxChars = 33;
    // For tests: called by the destructor with the password member's whole room after the wipe.
    static inline void (*s_pfnWipedHook)(std::string_view room) = nullptr;

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnSelendOk();

    int m_bAllowChange;
    COVProductConfig* m_pProductConfig;
    std::map<std::string, std::string> m_labelMap;  // label as shown -> data-source name
};
