// COVFindDlg: a search by the repository's finds. The user picks a find, types values into at
// most six labelled boxes, and OK opens the find's view, makes its applet active and queries its
// business component with the values as patterns; with the current view among the find's views,
// Ctrl+N starts a new record from the values instead. Ctrl+R recalls the last find, Ctrl+Q empties
// the boxes. The frame manager keeps the last find's name and values for the next dialog.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "common/object_base.h"
#include "platform/ui/dialog.h"

class COVBusComp;
class COVFrame;
class COVFrameMgr;

inline constexpr uint16_t OVDLG_FIND = 15038;
// The six value boxes and their labels follow on from the first of each.
inline constexpr uint32_t OVIDC_FIND_VALUE = 15571, OVIDC_FIND_LIST = 15577, OVIDC_FIND_LABEL = 15578;
inline constexpr int OV_FIND_BOXES = 6;
inline constexpr uint16_t OVMSG_FIND_NOTHING = 21506, OVMSG_FIND_NO_APPLET = 21510;
// The labels' suffix and the undo action of a new record from the values.
inline constexpr uint16_t OVSTR_FIND_LABEL_SUFFIX = 20650, OVSTR_FIND_NEW_RECORD = 26745;

class COVFindDlg : public ovui::Dialog {
public:
    // findName: the find selected at first (null: the last one, else the application's default).
    COVFindDlg(COVFrameMgr* frameMgr, ovui::Window* parent, const char* findName);
    ~COVFindDlg() override;

    // The search pattern of a value: "*" appended unless it ends with one, in double quotes with
    // its own double quotes doubled.
    static std::string Pattern(const std::string& value);

    // The release of N, Q or R with Ctrl held runs the new record, the new query or the recall.
    bool preTranslateMessage(ovui::Message& msg) override;

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

    void OnChangeFind();
    void OnListSelChange();
    void OnEditCreateRecord();
    void OnQueryNewQuery();
    void OnQueryEnterQuery();

    // Members in their order.
    COVFrameMgr* m_pFrameMgr;
    CStringArray m_arrFindNames;
    CStringArray m_arrSpare;
    CStringArray m_arrFindFields;
    std::string m_strAppletName;
    std::string m_strFindName;
    std::string m_strValues[OV_FIND_BOXES];
    CStringArray m_arrViewNames;

public:
    // Set by the caller before the dialog runs (the telephony object's values): by find field
    // name, for the first find shown only. Not owned.
    const std::map<std::string, std::string>* m_pPresetValues = nullptr;

private:
    // Whether the user may open the view and its definition loads.
    bool IsOpenable(const std::string& view) const;
    // The applet may take a new record from the values: see OnEditCreateRecord.
    bool CanCreateRecord(COVFrame* frame) const;
    // The pick list of field picks the one record its later values find.
    void PickFromValues(COVBusComp* busComp, int field);
    void EnableOK();
};
