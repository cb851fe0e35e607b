// The pickers of the date, date-time and time popups: modeless child dialogs of their popup, each
// the popup's key target. COVDatePickerDlg (template 11447) shows a month grid with month and
// year buttons and menus; COVDateTimePickerDlg (11446) adds the hour, minute and AM/PM boxes,
// which COVTimePickerDlg (11470) shows alone. Return closes keeping the working value; Escape
// puts the start value back and closes; the popup writes the working value back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/date_value.h"
#include "platform/ui/dialog.h"

class COVFrameMgr;
class COVMonthWnd;
class COVPopup;

namespace ovui {
class Menu;
}

// The controls of the pickers' templates and their menus' commands.
struct OVPickerIds {
    static constexpr uint32_t kMonthGrid = 1079, kPlaceholder = 11565, kPreviousMonth = 11563, kNextMonth = 11564,
                              kMonthButton = 11566, kYearButton = 11567, kPreviousYear = 11569, kNextYear = 11570,
                              kHourBox = 11561, kMinuteBox = 11562, kAmPmBox = 11560, kSeparator = 11568;
    static constexpr uint32_t kFirstMonthCommand = 1026, kLastMonthCommand = 1037, kFirstYearCommand = 1038,
                              kShownYearCommand = 1039, kLastYearCommand = 1042;
    static constexpr uint16_t kFirstYearText = 23387, kFirstMinuteText = 22182, kMinuteTexts = 12;
};

// The hour, minute and AM/PM boxes of a picker over its working value.
class COVTimeBoxes {
public:
    // hourFormat: how the hour box writes the hour ("%d" or "%2d").
    COVTimeBoxes(ovui::Dialog& dialog, COVDateTime& working, const char* hourFormat);

    // The lists filled from the locale's clock and the working value shown.
    void Setup();
    // The working value's hour and minute in the boxes.
    void Show();
    // The boxes' commands: 1 when handled.
    int OnCommand(uint32_t id, uint32_t code);
    // The first Up or Down arrow in the minute box moves by the step rule: 1 when it did.
    int FirstArrow(uint32_t vk);

    // The entry the minute step rule gives for minute from a list of ascending entries (Down
    // forward, Up back), as an index.
    static size_t StepMinute(const std::vector<int>& entries, int minute, bool down);

    int Is24Hour() const { return m_b24Hour; }
    const CStringArray& GetHourLabels() const { return m_hours; }
    int GetShownHour() const { return m_nHour; }
    int GetShownMinute() const { return m_nMinute; }

private:
    // Reads the boxes (hour or minute given by a choice instead of the box's text) and sets the
    // working time; 0 when the range check refused them.
    int Take(const int* hour, const int* minute);
    // Take, with the remembered time put back and shown when it fails.
    void TakeOrRestore(const int* hour, const int* minute);
    void Remember();
    std::vector<int> MinuteEntries() const;
    ovui::Window* Box(uint32_t id) const;

    ovui::Dialog& m_dialog;
    COVDateTime& m_working;
    const char* m_hourFormat;
    CStringArray m_hours;
    std::string m_strAM, m_strPM, m_strSeparator;
    int m_b24Hour = 0;
    int m_nHour = 0, m_nMinute = 0;
    int m_nRememberedHour = 0, m_nRememberedMinute = 0;
    int m_bFirstArrow = 1;
};

class COVDatePickerDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplateId = 11447;
    static constexpr uint32_t kHelpContext = 0x20000 + kTemplateId;

    COVDatePickerDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVDateTime& start, uint16_t templateId = kTemplateId);
    ~COVDatePickerDlg() override;

    // The dialog as a child of the popup; false when it, or its month grid, cannot be made.
    bool Create();
    // The working value, read when the popup writes back.
    const COVDateTime& GetValue() const { return m_working; }
    COVMonthWnd* GetMonthWnd() const;
    int IsHelpPending() const { return m_bHelp; }
    const std::shared_ptr<ovui::Menu>& GetMonthMenu() const { return m_pMonthMenu; }
    const std::shared_ptr<ovui::Menu>& GetYearMenu() const { return m_pYearMenu; }
    // The picker's focus: the month grid.
    virtual void TakeFocus();

    // The twelve abbreviated month names and the five initial year-menu texts, loaded once.
    static const CStringArray& MonthNames();

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    bool preTranslateMessage(ovui::Message& msg) override;
    intptr_t onGetDlgCode() override { return ovui::DLGC_WANTARROWS; }
    intptr_t onMessage(const ovui::Message& msg) override;
    uint32_t onHelpHitTest(ovui::Point point) override;
    // A day picked in the grid: the date picker takes it whole.
    virtual void DayPicked(const COVDate& date);

    void Refresh();
    // Closes the popup: keep the working value, or put the start value back first.
    void Close(bool keep);
    // What the pre-translation takes of any picker: the key remembered, and Return and Escape.
    bool TakeReturnAndEscape(const ovui::Message& msg);

    COVDateTime m_start, m_working;
    COVFrameMgr* m_pFrameMgr;
    COVPopup* m_pPopup;
    ovui::WindowId m_nGridId = 0;
    ovui::Rect m_rectGrid;
    std::shared_ptr<ovui::Menu> m_pMonthMenu, m_pYearMenu;
    int m_bHelp = 0;
    uint32_t m_nLastKey = 0;

private:
    void TrackMenu(uint32_t buttonId, const std::shared_ptr<ovui::Menu>& menu);
    void MenuCommand(uint32_t id);
    bool m_bReady = false;
};

class COVDateTimePickerDlg : public COVDatePickerDlg {
public:
    static constexpr uint16_t kTemplateId = 11446;

    COVDateTimePickerDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVDateTime& start);
    COVTimeBoxes& GetTimeBoxes() { return m_boxes; }

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    bool preTranslateMessage(ovui::Message& msg) override;
    // The date part only: the time chosen stays.
    void DayPicked(const COVDate& date) override;

private:
    COVTimeBoxes m_boxes;
};

class COVTimePickerDlg : public ovui::Dialog {
public:
    static constexpr uint16_t kTemplateId = 11470;
    static constexpr uint32_t kHelpContext = 0x20000 + kTemplateId;

    COVTimePickerDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVTime& start);

    bool Create();
    const COVTime& GetValue() const { return m_working; }
    COVTimeBoxes& GetTimeBoxes() { return m_boxes; }
    int IsHelpPending() const { return m_bHelp; }
    // The picker's focus: the hour box.
    void TakeFocus();

protected:
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    bool preTranslateMessage(ovui::Message& msg) override;
    uint32_t onHelpHitTest(ovui::Point point) override;

private:
    void Close(bool keep);

    COVTime m_start, m_working;
    COVPopup* m_pPopup;
    COVTimeBoxes m_boxes;
    int m_bHelp = 0;
    uint32_t m_nLastKey = 0;
};
