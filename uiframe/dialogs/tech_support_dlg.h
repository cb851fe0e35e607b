// COVTechnicalSupportDlg: what a support engineer asks for: the repository file, the current data
// source's connection settings, the user, the product and database schema versions, and the
// support numbers and web page, which are rows (name, value) of the support entries' business
// component. A double click on the repository file's line opens the repository file information.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class COVBusComp;
class COVFrameMgr;

inline constexpr uint16_t OVDLG_TECH_SUPPORT = 11468;
inline constexpr uint32_t OVIDC_TS_REPOSITORY = 11723, OVIDC_TS_CONNECT = 11724, OVIDC_TS_FILE_SYSTEM = 11760,
                          OVIDC_TS_TABLE_OWNER = 11732, OVIDC_TS_LOGIN = 11733, OVIDC_TS_VERSION = 11734,
                          OVIDC_TS_LINK = 11731, OVIDC_TS_SCHEMA = 11730, OVIDC_TS_DOCK_VERSION = 11797,
                          OVIDC_TS_IMPORT_VERSION = 11798;
// The four numbers' boxes, in the order they are looked up.
inline constexpr uint32_t OVIDC_TS_NUMBER1 = 11729, OVIDC_TS_NUMBER2 = 11728, OVIDC_TS_NUMBER3 = 11726,
                          OVIDC_TS_NUMBER4 = 11727;
// The support entries' object and component, their name and value fields, the word for no value.
inline constexpr uint16_t OVSTR_TS_ENTRIES = 25723, OVSTR_TS_NAME_FIELD = 25935, OVSTR_TS_VALUE_FIELD = 26033,
                          OVSTR_TS_NONE = 26820;
// The entries' names: the four numbers in lookup order, then the web page.
inline constexpr uint16_t OVSTR_TS_NUMBER1 = 22677, OVSTR_TS_NUMBER2 = 22675, OVSTR_TS_NUMBER3 = 22673,
                          OVSTR_TS_NUMBER4 = 22674, OVSTR_TS_WEB_PAGE = 22676;

class COVTechnicalSupportDlg : public ovui::Dialog {
public:
    COVTechnicalSupportDlg(ovui::Window* parent, COVFrameMgr* frameMgr);
    ~COVTechnicalSupportDlg() override;

    // The support page's address the link opens; empty while the link is hidden.
    const std::string& GetSupportURL() const { return m_strSupportURL; }
    // A double click on a static text reaches the dialog, as the window system hands clicks on
    // such texts to their parent.
    bool preTranslateMessage(ovui::Message& msg) override;

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;

    void OnLButtonDblClk(uint32_t flags, ovui::Point point);
    void InitSchemaVersion();
    void InitSupportNumbers();
    void SetSupportNumber(uint16_t entry, uint32_t id, COVBusComp* busComp);
    void SetSupportURL(uint16_t entry, COVBusComp* busComp);
    // The repository file information, read-only, over this dialog.
    virtual void ShowRepositoryFileInfo();

    // Members in their order; the link's address stands for the link button's.
    std::string m_strRepositoryFile;
    std::string m_strConnectString;
    std::string m_strFileSystem;
    std::string m_strTableOwner;
    std::string m_strLoginName;
    std::string m_strVersion;
    std::string m_strSupportURL;
    COVFrameMgr* m_pFrameMgr;

private:
    // The entry's value ("" without a row); false when the lookup failed (shown).
    bool LookUp(uint16_t entry, COVBusComp* busComp, std::string& value);
    bool IsNone(const std::string& value) const;
};
