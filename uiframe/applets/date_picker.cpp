/*
 * Implements the popup's date, date-time and time pickers. Each dialog edits a working copy and
 * keeps the start value beside it: Return or a picked day keeps the working copy, Escape puts the
 * start value back, and both then finish the popup. The date pickers route the month grid's keys
 * to the dialog, change the working date and redraw the buttons and the grid from it. The hour,
 * minute and half-day boxes belong to a helper that holds a reference to the dialog's working
 * value and writes into it directly. Its Setup has to run once the controls exist, because it
 * determines the 12- or 24-hour mode the other methods rely on.
 */
#include "uiframe/applets/date_picker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_nav.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/month_wnd.h"
#include "uiframe/applets/popup.h"

namespace {

using Ids = OVPickerIds;

// The buffer holds the longest 32-bit int, 11 characters with its sign, and the terminator;
// snprintf would cut off anything longer.
std::string Printed(const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The five texts the year menu shows before its first opening relabels it.
const CStringArray& YearTexts() {
    // Loaded on the first call and shared by later pickers; the menu labels are changed in each
    // picker's own menu, not in this array.
    static const CStringArray texts = [] {
        CStringArray loaded(5);
        for (uint16_t i = 0; i < 5; ++i) ov::LoadString(static_cast<uint16_t>(Ids::kFirstYearText + i), loaded[i]);
        return loaded;
    }();
    return texts;
}

// A picker's popup finishes and takes the focus back.
void FinishPicker(COVPopup* popup) {
    if (!popup) return;
    popup->Finish();
    popup->setFocus();
}

COVDate DateOf(const COVDateTime& value) { return COVDate(value.GetYear(), value.GetMonth(), value.GetDay()); }

// The keys every picker answers alike: Return closes keeping the value; Escape only ends the
// wish for context help when Shift+F1 started it, else closes with the start value; F1 is help,
// Shift+F1 context help; any other key beeps and the popup takes the focus back.
template <class CloseFn>
void PickerKey(uint32_t vk, int& helpFlag, uint32_t context, COVPopup* popup, CloseFn close) {
    // The pickers' preTranslateMessage normally closes on Return and Escape before they get here.
    // It lets them through in context help mode, which Shift+F1 enters below, and that is when the
    // help flag matters.
    switch (vk) {
    case ovui::VK_RETURN: close(true); return;
    case ovui::VK_ESCAPE:
        if (helpFlag) helpFlag = 0;
        else close(false);
        return;
    case ovui::VK_F1:
        if (COVPopup::ShiftHeld()) {
            helpFlag = 1;
            ovui::Application::enterContextHelpMode();
        } else {
            ovui::Help::instance().showContext(context);
        }
        return;
    default:
        COVPopup::Beep();
        if (popup) popup->setFocus();
        return;
    }
}

}  // namespace

// --- The time boxes ------------------------------------------------------------------------------

COVTimeBoxes::COVTimeBoxes(ovui::Dialog& dialog, COVDateTime& working, const char* hourFormat)
    : m_dialog(dialog), m_working(working), m_hourFormat(hourFormat) {}

ovui::Window* COVTimeBoxes::Box(uint32_t id) const { return m_dialog.getDlgItem(id); }

void COVTimeBoxes::Setup() {
    // Only the working value becomes the current time. The dialog's start value stays null, so
    // Escape still gives back no value.
    if (m_working.IsNull()) m_working.SetToNow();
    CStringArray labels;
    COVTime().GetClock(labels, m_strAM, m_strPM, m_strSeparator);
    // The number of labels decides the mode: 24 means a 24-hour clock, and any other count is
    // treated as a 12-hour one with a half-day box.
    m_b24Hour = labels.size() == 24;
    // A 12-hour list runs from 1 to 11 and ends with the label of hour 0.
    m_hours.clear();
    if (m_b24Hour) {
        m_hours = labels;
    } else if (!labels.empty()) {
        m_hours.assign(labels.begin() + 1, labels.end());
        m_hours.push_back(labels.front());
    }
    if (ovui::Window* separator = Box(Ids::kSeparator)) separator->setText(m_strSeparator);
    auto* hours = dynamic_cast<ovui::ComboBox*>(Box(Ids::kHourBox));
    auto* minutes = dynamic_cast<ovui::ComboBox*>(Box(Ids::kMinuteBox));
    auto* ampm = dynamic_cast<ovui::ComboBox*>(Box(Ids::kAmPmBox));
    if (hours) {
        hours->resetContent();
        for (const std::string& label : m_hours) hours->addString(label);
        hours->limitText(2);
    }
    if (minutes) {
        minutes->resetContent();
        for (uint16_t i = 0; i < Ids::kMinuteTexts; ++i) {
            std::string text;
            ov::LoadString(static_cast<uint16_t>(Ids::kFirstMinuteText + i), text);
            minutes->addString(text);
        }
        minutes->limitText(2);
    }
    if (ampm) {
        ampm->resetContent();
        if (m_b24Hour) {
            ampm->show(ovui::SW_HIDE);
        } else {
            ampm->addString(m_strAM);
            ampm->addString(m_strPM);
        }
    }
    const int hour = m_working.GetHour();
    // On a 12-hour clock hours 0 and 12 both read 12 and hour 13 reads 1; a 24-hour clock shows
    // the hour as it is. The loop compares labels as numbers, so a label "09" still matches hour
    // 9.
    const int shown = m_b24Hour ? hour : (hour % 12 == 0 ? 12 : hour % 12);
    if (hours)
        for (size_t i = 0; i < m_hours.size(); ++i)
            if (std::atoi(m_hours[i].c_str()) == shown) hours->setCurSel(static_cast<int>(i));
    // Comes last so that the hour box ends up with the text in m_hourFormat rather than the list's
    // label, and so that m_nHour and m_nMinute are filled.
    Show();
}

// Copies the working time into m_nHour and m_nMinute and writes it to the boxes. On a 12-hour
// clock, hour 0 shows as 12 with AM, hour 12 as 12 with PM, and hour 15 as 3 with PM.
void COVTimeBoxes::Show() {
    m_nHour = m_working.GetHour();
    m_nMinute = m_working.GetMinute();
    int shown = m_nHour;
    bool pm = false;
    if (!m_b24Hour) {
        pm = m_nHour > 11;
        if (m_nHour > 12) shown = m_nHour - 12;
        if (m_nHour == 0) shown = 12;
    }
    if (ovui::Window* hours = Box(Ids::kHourBox)) hours->setText(Printed(m_hourFormat, shown));
    if (ovui::Window* minutes = Box(Ids::kMinuteBox)) minutes->setText(Printed("%02d", m_nMinute));
    if (auto* ampm = dynamic_cast<ovui::ComboBox*>(Box(Ids::kAmPmBox)); ampm && !m_b24Hour) ampm->setCurSel(pm ? 1 : 0);
}

// Called when the hour or minute box gets the focus. The time saved here is what TakeOrRestore
// returns to when a later entry cannot be read.
void COVTimeBoxes::Remember() {
    m_nRememberedHour = m_nHour;
    m_nRememberedMinute = m_nMinute;
}

// Reads the boxes into the working value and returns 1, or returns 0 with the working value
// unchanged. A number passed in replaces the text of its box and is not range-checked; a null
// pointer means the box is read.
int COVTimeBoxes::Take(const int* givenHour, const int* givenMinute) {
    int hour = 0, minute = 0;
    const bool read = ovui::runDataExchange(m_dialog, true, [&](ovui::DataExchange& dx) {
        if (givenHour) {
            hour = *givenHour;
        } else {
            ovui::ddxText(dx, Ids::kHourBox, hour);
            // A 12-hour clock accepts 0 as well as 12: with AM it stays hour 0, with PM it becomes
            // 12.
            ovui::ddvMinMaxInt(dx, hour, 0, m_b24Hour ? 23 : 12);
        }
        if (givenMinute) {
            minute = *givenMinute;
        } else {
            ovui::ddxText(dx, Ids::kMinuteBox, minute);
            ovui::ddvMinMaxInt(dx, minute, 0, 59);
        }
    });
    if (!read) return 0;
    // Turns the shown hour into 0 to 23: 3 PM becomes 15, 12 PM stays 12, and 12 AM becomes 0. If
    // the half-day text matches neither label, the hour is left as read.
    if (!m_b24Hour) {
        const std::string half = Box(Ids::kAmPmBox) ? Box(Ids::kAmPmBox)->text() : std::string();
        if (ov::EqualsNoCase(half, m_strPM) && hour < 12) hour += 12;
        else if (ov::EqualsNoCase(half, m_strAM) && hour == 12) hour = 0;
    }
    // The boxes show no seconds, so those of the working value are carried over.
    const int second = m_working.IsNull() ? 0 : m_working.GetSecond();
    m_working.SetTime(hour, minute, second);
    m_nHour = hour;
    m_nMinute = minute;
    return 1;
}

// Runs on each edit, so an entry is checked while it is being typed. Typing 75 as minutes is
// accepted at 7, then fails at 75, and the time remembered when the box got the focus comes back,
// in the working value and in the boxes.
void COVTimeBoxes::TakeOrRestore(const int* hour, const int* minute) {
    if (Take(hour, minute)) return;
    m_working.SetTime(m_nRememberedHour, m_nRememberedMinute, m_working.IsNull() ? 0 : m_working.GetSecond());
    Show();
}

// Keeps the list's order, so an index into the result is also an index into the minute box.
// FirstArrow passes it straight to setCurSel.
std::vector<int> COVTimeBoxes::MinuteEntries() const {
    std::vector<int> entries;
    if (auto* minutes = dynamic_cast<ovui::ComboBox*>(Box(Ids::kMinuteBox)))
        for (int i = 0; i < minutes->getCount(); ++i) entries.push_back(std::atoi(minutes->getLBText(i).c_str()));
    return entries;
}

// Returns the index of the next entry down or up the list, which must be in ascending order. With
// entries 0, 5, 10, minute 5 goes down to index 2 or up to index 0, and minute 7 goes down to
// index 2 or up to index 1. An exact match stops at either end. A minute above the last entry goes
// down to index 0 or up to the last.
size_t COVTimeBoxes::StepMinute(const std::vector<int>& entries, int minute, bool down) {
    if (entries.empty()) return 0;
    const size_t last = entries.size() - 1;
    for (size_t i = 0; i <= last; ++i)
        if (entries[i] == minute) return down ? std::min(i + 1, last) : (i > 0 ? i - 1 : 0);
    const auto above = std::find_if(entries.begin(), entries.end(), [minute](int e) { return e > minute; });
    if (above == entries.end()) return down ? 0 : last;
    const size_t at = static_cast<size_t>(above - entries.begin());
    return down ? at : (at > 0 ? at - 1 : 0);
}

// Setup gives the minute box a text but no selected entry, so the first Up or Down is worked out
// here from m_nMinute. That selects an entry, and later arrows return 0 and are left to the box
// itself.
int COVTimeBoxes::FirstArrow(uint32_t vk) {
    if (!m_bFirstArrow || (vk != ovui::VK_UP && vk != ovui::VK_DOWN)) return 0;
    m_bFirstArrow = 0;
    auto* minutes = dynamic_cast<ovui::ComboBox*>(Box(Ids::kMinuteBox));
    const std::vector<int> entries = MinuteEntries();
    if (!minutes || entries.empty()) return 0;
    const size_t at = StepMinute(entries, m_nMinute, vk == ovui::VK_DOWN);
    minutes->setCurSel(static_cast<int>(at));
    const int minute = entries[at];
    TakeOrRestore(nullptr, &minute);
    return 1;
}

// Returns 1 when the notification was dealt with; on 0 the owning dialog handles the command
// itself.
int COVTimeBoxes::OnCommand(uint32_t id, uint32_t code) {
    const bool timeBox = id == Ids::kHourBox || id == Ids::kMinuteBox;
    if (timeBox && code == ovui::CBN_SETFOCUS) {
        Remember();
        return 1;
    }
    if (timeBox && code == ovui::CBN_EDITCHANGE) {
        TakeOrRestore(nullptr, nullptr);
        return 1;
    }
    if (id == Ids::kAmPmBox && code == ovui::CBN_SELCHANGE) {
        TakeOrRestore(nullptr, nullptr);
        return 1;
    }
    auto* box = dynamic_cast<ovui::ComboBox*>(Box(id));
    if (!box || !timeBox) return 0;
    if (code == ovui::CBN_SELCHANGE) {
        const int chosen = box->getCurSel();
        // With nothing selected there is no entry to convert. The minute box is then read by its
        // text, while the hour stays as it was.
        if (chosen < 0) {
            if (id == Ids::kMinuteBox) TakeOrRestore(nullptr, nullptr);
            return 1;
        }
        // The number is the label's, not yet a 24-hour one: choosing 3 while PM is shown passes 3,
        // and Take makes it 15.
        const int number = std::atoi(box->getLBText(chosen).c_str());
        if (id == Ids::kHourBox)
            TakeOrRestore(&number, nullptr);
        else
            TakeOrRestore(nullptr, &number);
        return 1;
    }
    if (code == ovui::CBN_DROPDOWN && id == Ids::kMinuteBox) {
        // A single typed character matches no entry, except "5", which is the second one.
        const std::string typed = box->text();
        if (typed == "5")
            box->setCurSel(1);
        else if (typed.size() == 1)
            box->setText(typed + " ");
        return 1;
    }
    return 0;
}

// --- The date picker ---------------------------------------------------------------------------

const CStringArray& COVDatePickerDlg::MonthNames() {
    static const CStringArray names = [] {
        CStringArray twelve;
        // Any year would do, as only the month name is read. Starting on day 1 keeps each step
        // inside the next month, since every month has that day.
        COVDateTime month(1995, 1, 1, 0, 0, 0);
        for (int i = 0; i < 12; ++i, month.AddMonths(1)) {
            std::string name;
            month.GetMonth(name, 1);
            twelve.push_back(name);
        }
        return twelve;
    }();
    return names;
}

COVDatePickerDlg::COVDatePickerDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVDateTime& start, uint16_t templateId)
    : ovui::Dialog(templateId, popup), m_start(start), m_working(start), m_pFrameMgr(frameMgr), m_pPopup(popup) {}

COVDatePickerDlg::~COVDatePickerDlg() = default;

// onInitDialog returns false on success and on failure alike, so m_bReady, set as its last step,
// is what tells whether the grid was made.
bool COVDatePickerDlg::Create() { return createModeless(m_pPopup) && m_bReady; }

// The grid is held by window id rather than by pointer and looked up on each use, so callers must
// check for null.
COVMonthWnd* COVDatePickerDlg::GetMonthWnd() const { return dynamic_cast<COVMonthWnd*>(ovui::Window::fromId(m_nGridId)); }

bool COVDatePickerDlg::onInitDialog() {
    if (m_working.IsNull()) m_working.SetToNow();
    MonthNames();
    YearTexts();
    // The grid takes the placeholder's place; without one the picker cannot work.
    ovui::Window* placeholder = getDlgItem(Ids::kPlaceholder);
    if (!placeholder) return false;
    // The placeholder's rectangle has to be read before it is destroyed; it gives the grid both
    // its position and its size.
    m_rectGrid = screenToClient(placeholder->windowRect());
    placeholder->destroy();
    const COVDate shown = DateOf(m_working);
    auto* grid = new COVMonthWnd(m_pFrameMgr, {m_rectGrid.left, m_rectGrid.top}, this, &shown, 1);
    if (!grid->Create(ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_GROUP | ovui::WS_TABSTOP, m_rectGrid.size(), Ids::kMonthGrid)) {
        // No window was made and m_nGridId is not set yet, so this is the last reference to the
        // object.
        delete grid;
        return false;
    }
    m_nGridId = grid->id();
    m_pMonthMenu = ovui::Menu::createPopupMenu();
    m_pMonthMenu->setName("PickerMonthMenu");
    const CStringArray& names = MonthNames();
    // Command ids follow the month order without gaps, because MenuCommand gets the month by
    // subtracting the first id.
    for (uint32_t i = 0; i < 12; ++i) m_pMonthMenu->appendMenu(ovui::MF_STRING, Ids::kFirstMonthCommand + i, names[i]);
    m_pYearMenu = ovui::Menu::createPopupMenu();
    m_pYearMenu->setName("PickerYearMenu");
    const CStringArray& years = YearTexts();
    for (uint32_t i = 0; i < 5; ++i) m_pYearMenu->appendMenu(ovui::MF_STRING, Ids::kFirstYearCommand + i, years[i]);
    Refresh();
    show(ovui::SW_SHOW);
    m_bReady = true;
    return false;
}

void COVDatePickerDlg::TakeFocus() {
    if (COVMonthWnd* grid = GetMonthWnd()) grid->setFocus();
}

// Brings the two buttons and the grid in line with m_working, so it has to follow every change of
// the date that leaves the picker open. Months count from 1 and the names from 0, hence the
// subtraction.
void COVDatePickerDlg::Refresh() {
    if (ovui::Window* year = getDlgItem(Ids::kYearButton)) year->setText(std::to_string(m_working.GetYear()));
    if (ovui::Window* month = getDlgItem(Ids::kMonthButton))
        month->setText(MonthNames()[static_cast<size_t>(m_working.GetMonth() - 1)]);
    if (COVMonthWnd* grid = GetMonthWnd()) {
        const COVDate shown = DateOf(m_working);
        grid->Update(&shown);
        grid->updateWindow();
    }
}

// The start value is put back before the popup finishes, so that anything reading the picker from
// then on gets the right value.
void COVDatePickerDlg::Close(bool keep) {
    if (!keep) m_working = m_start;
    FinishPicker(m_pPopup);
}

// Notes each key pressed, even one it does not consume. In context help mode Return and Escape are
// passed on, so that they do not close the picker.
bool COVDatePickerDlg::TakeReturnAndEscape(const ovui::Message& msg) {
    if (msg.message != ovui::WM_KEYDOWN) return false;
    m_nLastKey = static_cast<uint32_t>(msg.wParam);
    if (ovui::Application::contextHelpMode()) return false;
    if (msg.wParam == ovui::VK_RETURN || msg.wParam == ovui::VK_ESCAPE) {
        Close(msg.wParam == ovui::VK_RETURN);
        return true;
    }
    return false;
}

bool COVDatePickerDlg::preTranslateMessage(ovui::Message& msg) {
    if (TakeReturnAndEscape(msg)) return true;
    // The grid's keys are the picker's; only the dialog's navigation takes them first.
    if (msg.message == ovui::WM_KEYDOWN && m_nGridId && msg.hwnd == m_nGridId) {
        // Readdressing the message to the dialog lets dialog navigation look at it first. What
        // navigation leaves goes to onKeyDown below, and the grid itself never receives the key.
        msg.hwnd = id();
        if (!ovui::isDialogMessage(this, msg, getDefID())) sendMessage(ovui::WM_KEYDOWN, msg.wParam, msg.lParam);
        return true;
    }
    return ovui::Dialog::preTranslateMessage(msg);
}

void COVDatePickerDlg::onKeyDown(uint32_t vk, uint32_t, uint32_t) {
    int year = 0, month = 0, day = 0;
    m_working.GetDate(year, month, day);
    switch (vk) {
    case ovui::VK_PRIOR: m_working.AddMonths(-1); break;
    case ovui::VK_NEXT: m_working.AddMonths(1); break;
    case ovui::VK_HOME: m_working.SetDate(year, month, 1); break;
    // The year is needed for leap years: End in February 2024 goes to the 29th, in February 2023
    // to the 28th.
    case ovui::VK_END: m_working.SetDate(year, month, COVDateTime::DaysInMonth(year, month)); break;
    case ovui::VK_LEFT: m_working.AddDays(-1); break;
    case ovui::VK_RIGHT: m_working.AddDays(1); break;
    case ovui::VK_UP: m_working.AddDays(-7); break;
    case ovui::VK_DOWN: m_working.AddDays(7); break;
    // Returns without a refresh, since these keys do not move the date and may already have closed
    // the picker.
    default: PickerKey(vk, m_bHelp, kHelpContext, m_pPopup, [this](bool keep) { Close(keep); }); return;
    }
    Refresh();
}

uint32_t COVDatePickerDlg::onHelpHitTest(ovui::Point) { return kHelpContext; }

void COVDatePickerDlg::TrackMenu(uint32_t buttonId, const std::shared_ptr<ovui::Menu>& menu) {
    ovui::Window* button = getDlgItem(buttonId);
    if (!button || !menu) return;
    const ovui::Point under = button->clientToScreen(ovui::Point{0, button->clientRect().bottom});
    // The dialog can be destroyed while the menu is open. Its id is saved first and checked
    // afterwards, so no member is touched once the window is gone. A result of 0 means nothing was
    // chosen.
    const ovui::WindowId me = id();
    const uint32_t chosen = ovui::MenuService::track(menu, under, this, ovui::TPM_LEFTALIGN | ovui::TPM_RETURNCMD);
    if (chosen && ovui::Window::isWindow(me)) MenuCommand(chosen);
}

void COVDatePickerDlg::MenuCommand(uint32_t id) {
    int year = 0, month = 0, day = 0;
    m_working.GetDate(year, month, day);
    if (id >= Ids::kFirstMonthCommand && id <= Ids::kLastMonthCommand) {
        const int chosen = static_cast<int>(id - Ids::kFirstMonthCommand) + 1;
        if (chosen != month) m_working.SetDate(year, chosen, day);
    } else if (id >= Ids::kFirstYearCommand && id <= Ids::kLastYearCommand) {
        // The distance from kShownYearCommand is the number of years to move: with 2024 shown, the
        // entry after it gives 2025. This fits the labels, which start one year before the shown
        // one, only while kShownYearCommand is the second entry.
        if (id != Ids::kShownYearCommand) m_working.SetDate(year + static_cast<int>(id) - static_cast<int>(Ids::kShownYearCommand), month, day);
    } else {
        return;
    }
    Refresh();
}

bool COVDatePickerDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (code == ovui::BN_CLICKED) {
        switch (id) {
        case Ids::kPreviousMonth: m_working.AddMonths(-1); break;
        case Ids::kNextMonth: m_working.AddMonths(1); break;
        case Ids::kPreviousYear: m_working.AddYears(-1); break;
        case Ids::kNextYear: m_working.AddYears(1); break;
        case Ids::kMonthButton: TrackMenu(id, m_pMonthMenu); return true;
        case Ids::kYearButton:
            // Relabelled at each opening, as the year may have changed since: with 2024 shown the
            // entries read 2023 to 2027.
            for (uint32_t i = 0; i < 5; ++i)
                m_pYearMenu->modifyMenu(Ids::kFirstYearCommand + i, ovui::MF_BYCOMMAND | ovui::MF_STRING, Ids::kFirstYearCommand + i,
                                        std::to_string(m_working.GetYear() - 1 + static_cast<int>(i)));
            TrackMenu(id, m_pYearMenu);
            // MenuCommand has already refreshed after a choice, and the dialog may be gone by now,
            // so nothing more is done here.
            return true;
        default: return ovui::Dialog::onCommand(id, code, control);
        }
        Refresh();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

intptr_t COVDatePickerDlg::onMessage(const ovui::Message& msg) {
    // lParam points to the sender's date and is read during this call, so the message has to be
    // sent, not posted, with the date alive until it returns.
    if (msg.message == COVMonthWnd::kMsgDayPicked && msg.lParam) {
        DayPicked(*reinterpret_cast<const COVDate*>(msg.lParam));
        return 0;
    }
    return ovui::Dialog::onMessage(msg);
}

// A plain date has no time of day, so the time is set to midnight; the date-time picker overrides
// this to keep the time.
void COVDatePickerDlg::DayPicked(const COVDate& date) {
    m_working.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
    Close(true);
}

// --- The date-time picker ------------------------------------------------------------------------

COVDateTimePickerDlg::COVDateTimePickerDlg(COVPopup* popup, COVFrameMgr* frameMgr, const COVDateTime& start)
    : COVDatePickerDlg(popup, frameMgr, start, kTemplateId), m_boxes(*this, m_working, "%d") {}

bool COVDateTimePickerDlg::onInitDialog() {
    COVDatePickerDlg::onInitDialog();
    // The base result is false either way, so the grid's presence shows whether its setup
    // succeeded. The base has also replaced a null working value by then.
    if (GetMonthWnd()) m_boxes.Setup();
    return false;
}

bool COVDateTimePickerDlg::preTranslateMessage(ovui::Message& msg) {
    if (TakeReturnAndEscape(msg)) return true;
    ovui::Window* minutes = getDlgItem(OVPickerIds::kMinuteBox);
    // Checked before the base class so that the minute box does not see the first arrow as well.
    if (msg.message == ovui::WM_KEYDOWN && minutes && msg.hwnd == minutes->id() && m_boxes.FirstArrow(static_cast<uint32_t>(msg.wParam)))
        return true;
    return COVDatePickerDlg::preTranslateMessage(msg);
}

bool COVDateTimePickerDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // The time boxes answer only for their own ids, so the month and year buttons still reach the
    // base class.
    if (m_boxes.OnCommand(id, code)) return true;
    return COVDatePickerDlg::onCommand(id, code, control);
}

void COVDateTimePickerDlg::DayPicked(const COVDate& date) {
    // Changes the date part alone, which keeps the hour and minute already taken from the boxes.
    m_working.SetDate(date.GetYear(), date.GetMonth(), date.GetDay());
    Close(true);
}

// --- The time picker -----------------------------------------------------------------------------

COVTimePickerDlg::COVTimePickerDlg(COVPopup* popup, COVFrameMgr*, const COVTime& start)
    : ovui::Dialog(kTemplateId, popup), m_start(start), m_working(start), m_pPopup(popup),
      m_boxes(*this, m_working, "%2d") {}

// Needs no ready flag like the date picker's, as there is no grid whose creation could fail.
bool COVTimePickerDlg::Create() { return createModeless(m_pPopup); }

bool COVTimePickerDlg::onInitDialog() {
    if (m_working.IsNull()) m_working.SetToNow();
    m_boxes.Setup();
    show(ovui::SW_SHOW);
    return false;
}

void COVTimePickerDlg::TakeFocus() {
    if (ovui::Window* hours = getDlgItem(OVPickerIds::kHourBox)) gotoDlgCtrl(hours);
}

void COVTimePickerDlg::Close(bool keep) {
    if (!keep) m_working = m_start;
    FinishPicker(m_pPopup);
}

// Return and Escape close the picker whichever box has the focus, except in context help mode. The
// first arrow in the minute box comes next, and everything else takes the normal dialog route.
bool COVTimePickerDlg::preTranslateMessage(ovui::Message& msg) {
    if (msg.message == ovui::WM_KEYDOWN) {
        m_nLastKey = static_cast<uint32_t>(msg.wParam);
        if (!ovui::Application::contextHelpMode() && (msg.wParam == ovui::VK_RETURN || msg.wParam == ovui::VK_ESCAPE)) {
            Close(msg.wParam == ovui::VK_RETURN);
            return true;
        }
        ovui::Window* minutes = getDlgItem(OVPickerIds::kMinuteBox);
        if (minutes && msg.hwnd == minutes->id() && m_boxes.FirstArrow(static_cast<uint32_t>(msg.wParam))) return true;
    }
    return ovui::Dialog::preTranslateMessage(msg);
}

void COVTimePickerDlg::onKeyDown(uint32_t vk, uint32_t, uint32_t) {
    // No key moves the time here: apart from Return, Escape and F1, a key that reaches the dialog
    // itself beeps and sends the focus to the popup.
    PickerKey(vk, m_bHelp, kHelpContext, m_pPopup, [this](bool keep) { Close(keep); });
}

bool COVTimePickerDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (m_boxes.OnCommand(id, code)) return true;
    return ovui::Dialog::onCommand(id, code, control);
}

uint32_t COVTimePickerDlg::onHelpHitTest(ovui::Point) { return kHelpContext; }
