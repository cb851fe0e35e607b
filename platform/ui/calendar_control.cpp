// The calendar control "Orvane.Calendar.1": a month over the platform's calendar widget. Its
// value is a date in the canonical text form (MM/DD/YYYY; also read from YYYY-MM-DD; empty for
// none); its state keeps the first day of the week and the week numbers.
#include <QCalendarWidget>
#include <QDate>
#include <QTableView>

#include <cstdio>
#include <string>

#include "platform/core/compound_file.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/embedded_control.h"
#include "platform/ui/property_sheet.h"

namespace ovui {
namespace {

// Events are numbered apart from members: kDateChanged and kValue are both 1 without clashing,
// because one goes out through fireEvent and the other comes in through invoke.
enum : long { kValue = 1, kFirstDayOfWeek = 2, kShowWeekNumbers = 3, kToday = 4, kGoToToday = 10, kAddDays = 11 };
enum : long { kDateChanged = 1, kDayDblClick = 2 };
constexpr const char* kStateStream = "Contents";
// The index is the stored first day, 0 for Sunday to 6 for Saturday. The page's list and
// predefinedStrings both rely on this order.
constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// The property page: its template, the first-day list and the week-number box.
constexpr uint16_t kPageTemplate = 11482;
constexpr uint32_t kPageFirstDay = 11770, kPageWeekNumbers = 11771;

// An invalid date, which stands for no value, gives empty text; 5 March 2024 gives "03/05/2024".
std::string DateText(const QDate& d) {
    if (!d.isValid()) return {};
    char out[16];
    std::snprintf(out, sizeof out, "%02d/%02d/%04d", d.month(), d.day(), d.year());
    return out;
}

// Empty text succeeds with a null date, which is how a caller clears the value. For "2024-03-05"
// the first pattern stops after reading 20, since no slash follows, and the second pattern then
// reads all three numbers afresh.
bool ParseDate(const std::string& text, QDate& date) {
    if (text.empty()) {
        date = QDate();
        return true;
    }
    int y = 0, m = 0, d = 0;
    // Stays 0 when the text ends with the date, so three conversions are enough. "03/05/2024
    // 10:30" leaves a space here and passes; "03/05/20245" leaves a 5 and is refused.
    char tail = 0;
    // A time after the date is ignored.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &m, &d, &y, &tail) >= 3 && (tail == 0 || tail == ' ')) {
        date = QDate(y, m, d);
    } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) >= 3 && (tail == 0 || tail == ' ')) {
        date = QDate(y, m, d);
    } else {
        return false;
    }
    // The patterns check only the shape, so a day such as 02/30/2024 is refused here.
    return date.isValid();
}

// Qt counts Monday as 1 to Sunday as 7, so only Sunday, 0 here, needs translating.
Qt::DayOfWeek QtDay(int day) { return day == 0 ? Qt::Sunday : Qt::DayOfWeek(day); }

class CalendarControl;

// The window around the Qt calendar. It keeps no date of its own and passes the user's selections
// and double clicks to the owning control.
class CalendarWnd : public Window {
public:
    bool create(CalendarControl& owner, Window* host, const Rect& rect, uint32_t controlId);
    bool isControl() const override { return true; }
    QCalendarWidget* calendar = nullptr;

protected:
    // The day the double click's first click chose.
    void onLButtonDblClk(uint32_t flags, Point point) override;

private:
    CalendarControl* m_owner = nullptr;
};

// Works on copies of the two settings, so the control's own stay untouched until showPropertyPages
// copies them back after OK.
class CalendarPage : public PropertyPage {
public:
    CalendarPage(int firstDay, bool weekNumbers, const std::string& caption)
        : PropertyPage(kPageTemplate, caption), m_firstDay(firstDay), m_weekNumbers(weekNumbers) {}
    int firstDay() const { return m_firstDay; }
    bool weekNumbers() const { return m_weekNumbers; }
    // What the page's controls hold now.
    void read() {
        // A list without a selection, or a missing control, leaves the earlier setting in place.
        if (auto* list = dynamic_cast<ComboBox*>(getDlgItem(kPageFirstDay)); list && list->getCurSel() >= 0)
            m_firstDay = list->getCurSel();
        if (auto* box = dynamic_cast<Button*>(getDlgItem(kPageWeekNumbers))) m_weekNumbers = box->getCheck() == 1;
    }

protected:
    bool onInitDialog() override {
        // read() takes the selected index back as the day, so the names must go in by kDayNames
        // order into an emptied list.
        if (auto* list = dynamic_cast<ComboBox*>(getDlgItem(kPageFirstDay))) {
            list->resetContent();
            for (const char* name : kDayNames) list->addString(name);
            list->setCurSel(m_firstDay);
        }
        if (auto* box = dynamic_cast<Button*>(getDlgItem(kPageWeekNumbers))) box->setCheck(m_weekNumbers ? 1 : 0);
        return true;
    }

private:
    int m_firstDay;
    bool m_weekNumbers;
};

// The members hold the settings and the date whether or not a window exists; Apply and SetValue
// push them to the widget when there is one. User changes come back through UserSelected, and
// m_quiet keeps the two directions from feeding each other.
class CalendarControl : public EmbeddedControl {
public:
    CalendarControl() : EmbeddedControl(CalendarClassId(), "Orvane.Calendar.1") { BuildTypeInfo(); }

    const ClassTypeInfo* classTypeInfo() const override { return &m_info; }
    bool persistsStorage() const override { return true; }
    bool browsesProperties() const override { return true; }
    bool specifiesPropertyPages() const override { return true; }
    bool hasOleObject() const override { return true; }

    // Any kind other than a property get or put is handled as a method call. Only the get branch
    // writes to result.
    int32_t invoke(long dispId, InvokeKind kind, const std::vector<ov::Variant>& args, ov::Variant* result,
                   unsigned& argErr) override {
        ov::Variant out;
        if (kind == InvokeKind::PropertyGet) {
            if (!args.empty()) return DISP_E_BADPARAMCOUNT;
            switch (dispId) {
            case kValue: out = ov::Variant::FromString(ov::Utf8ToWide(DateText(m_value))); break;
            case kFirstDayOfWeek: out = ov::Variant::FromShort(int16_t(m_firstDay)); break;
            case kShowWeekNumbers: out = ov::Variant::FromBool(m_weekNumbers); break;
            case kToday: out = ov::Variant::FromString(ov::Utf8ToWide(DateText(QDate::currentDate()))); break;
            default: return DISP_E_MEMBERNOTFOUND;
            }
            if (result) *result = out;
            return S_OK;
        }
        if (kind == InvokeKind::PropertyPut) {
            if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
            // A put has a single argument, so an error in it can only concern index 0.
            argErr = 0;
            switch (dispId) {
            case kValue: {
                std::u16string text;
                QDate date;
                // Parsing goes into a local date, so refused text leaves the current value as it
                // was.
                if (!ov::VariantToString(args[0], text) || !ParseDate(ov::WideToUtf8(text), date))
                    return DISP_E_TYPEMISMATCH;
                SetValue(date);
                break;
            }
            case kFirstDayOfWeek:
                if (!ov::VariantChangeType(args[0], ov::VT_I2, out)) return DISP_E_TYPEMISMATCH;
                // Checked before the assignment: QtDay and kDayNames take only 0 to 6.
                if (out.iVal < 0 || out.iVal > 6) return E_FAIL;
                m_firstDay = out.iVal;
                Apply();
                break;
            case kShowWeekNumbers:
                if (!ov::VariantChangeType(args[0], ov::VT_BOOL, out)) return DISP_E_TYPEMISMATCH;
                // An automation true is -1, so the test is against 0 rather than for 1.
                m_weekNumbers = out.boolVal != 0;
                Apply();
                break;
            default: return DISP_E_MEMBERNOTFOUND;
            }
            // Reached after every accepted put, even one that sets the same value again.
            firePropChanged(dispId);
            return S_OK;
        }
        switch (dispId) {
        case kGoToToday:
            if (!args.empty()) return DISP_E_BADPARAMCOUNT;
            SetValue(QDate::currentDate());
            break;
        case kAddDays: {
            if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
            if (!ov::VariantChangeType(args[0], ov::VT_I2, out)) {
                argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            // Without a value the count starts from today. Negative days go back; 02/28/2024 plus
            // 2 gives 03/01/2024 because of the leap day.
            SetValue((m_value.isValid() ? m_value : QDate::currentDate()).addDays(out.iVal));
            break;
        }
        default: return DISP_E_MEMBERNOTFOUND;
        }
        // Both methods change the date, so the notice names Value, not the method's own id.
        firePropChanged(kValue);
        return S_OK;
    }

    // The two lists run in parallel: entry 1 is "1 - Monday" with cookie 1. predefinedValue turns
    // that cookie back into the property's value.
    bool predefinedStrings(long dispId, std::vector<std::string>& names, std::vector<uint32_t>& cookies) override {
        names.clear();
        cookies.clear();
        if (dispId != kFirstDayOfWeek) return false;
        for (uint32_t i = 0; i < 7; ++i) {
            names.push_back(std::to_string(i) + " - " + kDayNames[i]);
            cookies.push_back(i);
        }
        return true;
    }
    bool predefinedValue(long dispId, uint32_t cookie, ov::Variant& value) override {
        if (dispId != kFirstDayOfWeek || cookie > 6) return false;
        value = ov::Variant::FromShort(int16_t(cookie));
        return true;
    }

    bool save(ov::CompoundFileWriter& storage) override {
        std::string error;
        // The date itself is not stored. load expects these two lines in this order, including the
        // final newline.
        const std::string state = "FirstDayOfWeek=" + std::to_string(m_firstDay) +
                                  "\nShowWeekNumbers=" + (m_weekNumbers ? "1" : "0") + "\n";
        return storage.AddStream(storage.Root(), kStateStream, state, error);
    }

    bool showPropertyPages(Window* owner, const std::string& caption) override {
        CalendarPage page(m_firstDay, m_weekNumbers, "Calendar");
        PropertySheet sheet(caption);
        sheet.addPage(&page);
        if (!sheet.create(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU)) return false;
        const intptr_t answer = sheet.runModalLoop();
        // The page reads its controls, so this has to come before destroy() takes the sheet down.
        page.read();
        sheet.destroy();
        // True means that the sheet was shown, so cancelling also returns true but drops the
        // page's copies.
        if (answer != IDOK) return true;
        m_firstDay = page.firstDay();
        m_weekNumbers = page.weekNumbers();
        Apply();
        return true;
    }
    bool doPropertiesVerb(Window* parent, const Rect&) override { return showPropertyPages(parent, "Calendar"); }

    // The user's day: a changed value is told to the sink.
    void UserSelected(const QDate& date) {
        // One click can raise both of the widget's signals; the second finds the date already
        // stored and stops here, so the sink hears of it once.
        if (m_quiet || date == m_value) return;
        // Stored before the notices, so a sink that asks for Value while handling them gets the
        // new date.
        m_value = date;
        firePropChanged(kValue);
        fireEvent(kDateChanged, {});
    }
    void UserActivated(const QDate& date) {
        if (m_quiet) return;
        fireEvent(kDayDblClick, {ov::Variant::FromString(ov::Utf8ToWide(DateText(date)))});
    }
    // The widget's settings from the control's.
    void Apply() { ApplyTo(Calendar()); }
    // Takes the widget as an argument so that makeWindow can set one up before it has handed the
    // window back.
    void ApplyTo(QCalendarWidget* c) {
        if (!c) return;
        // setSelectedDate raises selectionChanged at once, which would otherwise reach
        // UserSelected and be reported as the user's choice.
        m_quiet = true;
        c->setFirstDayOfWeek(QtDay(m_firstDay));
        c->setVerticalHeaderFormat(m_weekNumbers ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
        if (m_value.isValid()) c->setSelectedDate(m_value);
        m_quiet = false;
    }

protected:
    std::unique_ptr<Window> makeWindow(Window* host, const Rect& rect, uint32_t controlId) override {
        auto w = std::make_unique<CalendarWnd>();
        if (!w->create(*this, host, rect, controlId)) return nullptr;
        // A plain pointer beside the returned owner; Calendar() therefore asks window() before
        // following it.
        m_wnd = w.get();
        ApplyTo(w->calendar);
        return w;
    }

    // All or nothing: the stream is parsed into locals, and the settings change only when both
    // numbers are in range.
    bool load(const ov::CompoundFile& storage) override {
        ov::CompoundFile::Entry entry;
        std::string bytes, error;
        if (!storage.Find(storage.Root(), kStateStream, entry) || entry.isStorage ||
            !storage.ReadStream(entry.id, bytes, error))
            return false;
        int first = -1, weeks = -1;
        char end = 0;
        // The third conversion must be the newline that ends the second line, so a stream cut off
        // after the last digit is refused.
        if (std::sscanf(bytes.c_str(), "FirstDayOfWeek=%d\nShowWeekNumbers=%d%c", &first, &weeks, &end) != 3 ||
            end != '\n' || first < 0 || first > 6 || (weeks != 0 && weeks != 1))
            return false;
        m_firstDay = first;
        m_weekNumbers = weeks == 1;
        Apply();
        return true;
    }

private:
    QCalendarWidget* Calendar() const { return window() ? m_wnd->calendar : nullptr; }
    // For changes made by program: no DateChanged event is fired. A null date clears m_value but
    // leaves the widget's selection alone.
    void SetValue(const QDate& date) {
        m_value = date;
        if (QCalendarWidget* c = Calendar(); c && date.isValid()) {
            m_quiet = true;
            c->setSelectedDate(date);
            m_quiet = false;
        }
    }
    // Describes to callers what invoke accepts, so ids, types and argument counts here must match
    // its cases. In the names list the member's name comes first, then its parameters.
    void BuildTypeInfo() {
        using ov::VT_BOOL, ov::VT_BSTR, ov::VT_EMPTY, ov::VT_I2;
        auto get = [](long id, const char* name, uint16_t vt) { return FuncDesc{id, {name}, InvokeKind::PropertyGet, vt, {}}; };
        auto put = [](long id, const char* name, uint16_t vt) {
            return FuncDesc{id, {name}, InvokeKind::PropertyPut, VT_EMPTY, {vt}};
        };
        m_info.defaultFuncs = {get(kValue, "Value", VT_BSTR),
                               put(kValue, "Value", VT_BSTR),
                               get(kFirstDayOfWeek, "FirstDayOfWeek", VT_I2),
                               put(kFirstDayOfWeek, "FirstDayOfWeek", VT_I2),
                               get(kShowWeekNumbers, "ShowWeekNumbers", VT_BOOL),
                               put(kShowWeekNumbers, "ShowWeekNumbers", VT_BOOL),
                               get(kToday, "Today", VT_BSTR),
                               {kGoToToday, {"GoToToday"}, InvokeKind::Method, VT_EMPTY, {}},
                               {kAddDays, {"AddDays", "Days"}, InvokeKind::Method, VT_EMPTY, {VT_I2}}};
        // The argument types must match what UserSelected and UserActivated pass to fireEvent:
        // nothing, and one string.
        m_info.sourceFuncs = {{kDateChanged, {"DateChanged"}, InvokeKind::Method, VT_EMPTY, {}},
                              {kDayDblClick, {"DayDblClick", "Day"}, InvokeKind::Method, VT_EMPTY, {VT_BSTR}}};
    }

    ClassTypeInfo m_info;
    CalendarWnd* m_wnd = nullptr;
    QDate m_value;
    int m_firstDay = 0;
    bool m_weekNumbers = false;
    // Set while the control itself changes the widget, so that UserSelected and UserActivated
    // ignore the resulting signals.
    bool m_quiet = false;
};

void CalendarWnd::onLButtonDblClk(uint32_t flags, Point point) {
    Window::onLButtonDblClk(flags, point);
    if (m_owner && calendar) m_owner->UserActivated(calendar->selectedDate());
}

bool CalendarWnd::create(CalendarControl& owner, Window* host, const Rect& rect, uint32_t controlId) {
    m_owner = &owner;
    calendar = new QCalendarWidget;
    calendar->setGridVisible(true);
    calendar->setNavigationBarVisible(true);
    // Both signals are needed: clicked covers a click on the day already selected, as when the
    // control has no value yet, and selectionChanged covers moves by keyboard. The lambdas hold
    // the owner by reference, so it must outlive the connections.
    QObject::connect(calendar, &QCalendarWidget::clicked, signalContext(*this),
                     [&owner](QDate date) { owner.UserSelected(date); });
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, signalContext(*this),
                     [this, &owner] { owner.UserSelected(calendar->selectedDate()); });
    return createControl(*this, "OrvaneCalendar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, rect, host, controlId,
                         calendar);
}

// Constructed during static initialization, which makes the control known to the registry without
// an explicit call.
ControlRegistry::Registration g_calendarClass({CalendarClassId(),
                                          "Orvane.Calendar.1",
                                          "Orvane Calendar Control",
                                          {ControlRegistry::kCategoryControl},
                                          [] { return std::make_unique<CalendarControl>(); }});

}  // namespace

ClassId CalendarClassId() {
    ClassId id{};
    ParseClassId("{6A1C3F20-5B7E-4D2A-9C41-0E8F2B7D5A13}", id);
    return id;
}

// Finds a day's cell in coordinates of the control window's widget. The result is empty when there
// is no calendar window or the day is not in the month shown.
Rect CalendarDayRect(EmbeddedControl& control, int year, int month, int day) {
    Window* w = control.window();
    auto* wnd = dynamic_cast<CalendarWnd*>(w);
    if (!wnd || !wnd->calendar) return {};
    const QDate want(year, month, day);
    // An impossible date such as February 30 has year 0 in Qt, so it never matches and ends here.
    if (want.year() != wnd->calendar->yearShown() || want.month() != wnd->calendar->monthShown()) return {};
    auto* view = wnd->calendar->findChild<QTableView*>();
    if (!view || !view->model()) return {};
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex index = model->index(row, col);
            bool ok = false;
            // The weekday headings are cells of the same model; their names do not convert to a
            // number and drop out. For day 30, a 30 in row 1 belongs to the month before and is
            // passed over for the one further down.
            const int shown = model->data(index, Qt::DisplayRole).toInt(&ok);
            // The shown month's day: neither a leading day of the month before nor a trailing one after.
            if (!ok || shown != day || (row <= 2 && shown > 20) || (row >= 4 && shown < 15)) continue;
            // With week numbers shown, column 0 holds them, and week 10 would otherwise pass for
            // day 10.
            if (col == 0 && wnd->calendar->verticalHeaderFormat() != QCalendarWidget::NoVerticalHeader) continue;
            const QRect cell = view->visualRect(index);
            // visualRect answers in the viewport's coordinates, which headers and the navigation
            // bar shift from the window's.
            const QPoint topLeft = view->viewport()->mapTo(wnd->impl().widget, cell.topLeft());
            return {topLeft.x(), topLeft.y(), topLeft.x() + cell.width(), topLeft.y() + cell.height()};
        }
    return {};
}

}  // namespace ovui
