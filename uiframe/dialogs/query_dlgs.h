// The named-query dialogs over the current business object's saved queries (its query list,
// driven through the list's methods by name): COVQuerySaveAsDlg saves the object's current query
// under a typed name, COVQueryDeleteDlg deletes one the user may delete. A refusal is shown
// through the frame manager and leaves the dialog open; the toolbar's query box is rebuilt after
// each change.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace ovui {
class ListBox;
}

class COVBusComp;
class COVBusObj;
class COVFrameMgr;

inline constexpr uint16_t OVDLG_QUERY_DELETE = 15054, OVDLG_QUERY_SAVEAS = 15055;
inline constexpr uint32_t OVIDC_QUERY_LIST = 15608, OVIDC_QUERY_NAME = 15609;

class COVQuerySaveAsDlg : public ovui::Dialog {
public:
    COVQuerySaveAsDlg(COVFrameMgr* frameMgr, ovui::Window* parent);
    ~COVQuerySaveAsDlg() override;

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;

    COVFrameMgr* m_pFrameMgr;
    ovui::ListBox* m_ctlQueries = nullptr;
    std::string m_strName;
};

class COVQueryDeleteDlg : public ovui::Dialog {
public:
    COVQueryDeleteDlg(COVFrameMgr* frameMgr, ovui::Window* parent);
    ~COVQueryDeleteDlg() override;

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;

    COVFrameMgr* m_pFrameMgr;
    ovui::ListBox* m_ctlQueries = nullptr;
};
