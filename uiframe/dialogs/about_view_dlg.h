// COVAboutViewDlg and COVAboutRecordDlg: what the user looks at. The first shows the current
// view's names, its business object and a map of the view's sectors with each applet and its
// business component placed where the applet sits; the second the active applet's current record:
// who created and last changed it and when, and its other system fields, and (mode 1) the same of
// the intersection record through which the applet's component is linked.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace ovui {
class Button;
class Static;
}  // namespace ovui

class COVBusComp;
class COVFrame;
class COVFrameMgr;

inline constexpr uint16_t OVDLG_ABOUT_VIEW = 11440, OVDLG_ABOUT_RECORD = 11439;
inline constexpr uint32_t OVIDC_AV_BUSOBJ = 11503, OVIDC_AV_STATIC = 11504, OVIDC_AV_TITLE = 11505,
                          OVIDC_AV_SECTOR = 11506, OVIDC_AV_NAME = 11514;
inline constexpr int OV_AV_SECTORS = 8;
inline constexpr uint32_t OVIDC_AR_FIELD = 11518, OVIDC_AR_CREATOR = 11519, OVIDC_AR_CREATED = 11520,
                          OVIDC_AR_GROUP = 11515, OVIDC_AR_MOD_ID = 11521, OVIDC_AR_ROW_ID = 11522,
                          OVIDC_AR_EXPAND = 11516, OVIDC_AR_INTER = 11517, OVIDC_AR_UPDATER = 11523,
                          OVIDC_AR_UPDATED = 11524;
// The system fields' names: creator, creation time, updater, update time, the two further fields
// and the row id; the employees' component and its login field; the intersection field infix.
inline constexpr uint16_t OVSTR_AR_CREATED_BY = 26721, OVSTR_AR_CREATED = 26720, OVSTR_AR_UPDATED_BY = 26726,
                          OVSTR_AR_UPDATED = 26725, OVSTR_AR_MOD_ID = 26724, OVSTR_AR_ROW_ID = 26723,
                          OVSTR_AR_CONFLICT_ID = 26719, OVSTR_AR_EMPLOYEES = 25390, OVSTR_AR_LOGIN = 25924;
// The intersection record's title and the expand button's texts.
inline constexpr uint16_t OVSTR_AR_INTER_TITLE = 20483, OVSTR_AR_EXPAND = 23088, OVSTR_AR_NARROW = 23089;

class COVAboutViewDlg : public ovui::Dialog {
public:
    COVAboutViewDlg(ovui::Window* parent, COVFrameMgr* frameMgr);
    // Deletes the placed-applet entries and their texts.
    ~COVAboutViewDlg() override;

    // One applet placed on the map.
    struct Entry {
        COVFrame* applet = nullptr;
        ovui::Window* box = nullptr;
        ovui::Rect rect;
        std::unique_ptr<ovui::Static> appletText, busCompText;
    };

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;

    // Members in their order.
    ovui::Window* m_ctlBusObj = nullptr;
    ovui::Window* m_ctlTitle = nullptr;
    ovui::Window* m_ctlSectors[OV_AV_SECTORS] = {};
    ovui::Window* m_ctlName = nullptr;
    ovui::Window* m_ctlStatic = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries;
    COVFrameMgr* m_pFrameMgr;

private:
    // Boxes 3 to 5 one place on, the last two hidden, the dialog a row shorter.
    void ArrangeSixSectors();
    void Place(Entry& entry, int lineHeight);
};

class COVAboutRecordDlg : public ovui::Dialog {
public:
    // mode 0: the record itself; 1: its intersection record.
    COVAboutRecordDlg(ovui::Window* parent, COVFrameMgr* frameMgr, int mode);
    ~COVAboutRecordDlg() override;

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnActionsInterRecord();
    void OnActionsAdvanced();

    // Members in their order.
    std::string m_strConflictId;
    std::string m_strCreatorId;
    std::string m_strCreator;
    std::string m_strCreated;
    ovui::Window* m_ctlGroup = nullptr;
    std::string m_strModId;
    std::string m_strRowId;
    ovui::Button* m_ctlExpand = nullptr;
    ovui::Button* m_ctlInterRecord = nullptr;
    std::string m_strUpdaterId;
    std::string m_strUpdater;
    std::string m_strUpdated;
    int m_nMode;
    COVFrameMgr* m_pFrameMgr;
    int m_bWide = 0;

private:
    // The active applet's component when it has a current record; null otherwise.
    COVBusComp* CurrentBusComp() const;
    // Reads the record's fields; false after the first failure (shown).
    bool ReadFields(COVBusComp* busComp);
    // The login names of the creator and the updater, or their ids.
    void LookUpEmployees();
};
