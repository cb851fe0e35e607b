// COVBCCalendar by method names, the calendars the user may see and change, the shown employee and
// the duration bars of the calendar list.
#include <string>

#include "common/method_args.h"
#include "common/string_utils.h"
#include "datamgr/model/bc_reader.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "plugins/calendar/calendarbc/bc_calendar.h"
#include "plugins/calendar/calendarbc/rep_appt_mgr.h"

namespace {

// The answer of "InitCalendar" that fails, whatever the failure was.
constexpr uint16_t kInitCalendarFailed = 0xFFFF;
constexpr const char* kReplyOk = "OK";
constexpr const char* kReplyNotOk = "NOTOK";

enum class Method {
    None, SetActiveRow, ResetInited, EmptyApptArray, BuildApptArray, IsRecordRepAppt, SetAvailCalendars,
    GetAvailEmpName, GetAvailEmpId, SetEmployeeId, SetActivityContact, GetOverrideMappedId, SetGridBeginEndDate,
    InitCalendar, IsInited, SetCurrentViewDate, IsRepApptId, SetAlarmFilter,
};

struct MethodName {
    const char* name;
    Method method;
    int args;  // the arguments it reads
};

// The count is the least number of arguments, and DoInvokeMethod checks it before a case indexes
// args. A case that reads args[n] therefore needs at least n + 1 here: InitCalendar reads up to
// args[6], hence 7. A count set too low would let the case read past the end of the array.
constexpr MethodName kMethods[] = {
    {"SetActiveRow", Method::SetActiveRow, 0},
    {"ResetInited", Method::ResetInited, 0},
    {"EmptyApptArray", Method::EmptyApptArray, 0},
    {"BuildApptArray", Method::BuildApptArray, 0},
    {"IsRecordRepAppt", Method::IsRecordRepAppt, 0},
    {"SetAvailCalendars", Method::SetAvailCalendars, 0},
    {"GetAvailEmpName", Method::GetAvailEmpName, 0},
    {"GetAvailEmpId", Method::GetAvailEmpId, 0},
    {"SetEmployeeId", Method::SetEmployeeId, 1},
    {"SetActivityContact", Method::SetActivityContact, 1},
    {"GetOverrideMappedId", Method::GetOverrideMappedId, 1},
    {"SetGridBeginEndDate", Method::SetGridBeginEndDate, 2},
    {"InitCalendar", Method::InitCalendar, 7},
    {"IsInited", Method::IsInited, 0},
    {"SetCurrentViewDate", Method::SetCurrentViewDate, 1},
    {"IsRepApptId", Method::IsRepApptId, 1},
    {"SetAlarmFilter", Method::SetAlarmFilter, 1},
};

// Compares without regard to case and returns null for a null or unknown name, which
// DoInvokeMethod takes as the sign to ask the base class.
const MethodName* FindMethod(const char* name) {
    if (!name) return nullptr;
    for (const MethodName& method : kMethods)
        if (ov::EqualsNoCase(name, method.name)) return &method;
    return nullptr;
}

// Methods that answer "OK" or "NOTOK".
bool AnswersOk(Method method) {
    // Must name the same methods whose cases in DoInvokeMethod set kReplyOk. It is asked only when
    // arguments are missing, so that the caller still finds "NOTOK" in the result although the
    // case itself never ran.
    return method == Method::SetAvailCalendars || method == Method::SetEmployeeId ||
           method == Method::SetActivityContact || method == Method::InitCalendar;
}

std::string Packed(CStringArray values) {
    std::string text;
    COVInvokeMethodUtility::ArrayToString(values, text);
    return text;
}

// Reverses the choice of kind made for InitCalendar, so the text reported by IsInited can be
// passed back to InitCalendar. A value outside the three kinds gives an empty text.
const char* KindName(CALENDARTYPE kind) {
    switch (kind) {
    case CALENDARTYPE_DAY: return "DAY";
    case CALENDARTYPE_WEEK: return "WEEK";
    case CALENDARTYPE_MONTH: return "MONTH";
    }
    return "";
}

}  // namespace

// --- Methods by name -------------------------------------------------------------------------------------

uint16_t COVBCCalendar::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const MethodName* found = FindMethod(name);
    if (!found) return COVBCActCal::DoInvokeMethod(name, args, result);
    const Method method = found->method;
    // Extra arguments are not read; too few are the caller's fault.
    if (static_cast<int>(args.size()) < found->args) {
        if (AnswersOk(method)) result = kReplyNotOk;
        return CheckNumMethodParms(name, args, found->args);
    }
    // Cases that can fail leave their code here, and the common end of the method turns it into an
    // error message. InitCalendar is the exception and returns from its own case.
    uint16_t status = 0;
    switch (method) {
    case Method::SetActiveRow:
        // The qualified name calls the COVBusComp version directly and skips any override in the
        // classes between.
        COVBusComp::SetActiveRow(0);
        break;
    case Method::ResetInited:
        ResetInited();
        break;
    case Method::EmptyApptArray:
        EmptyApptArray();
        break;
    case Method::BuildApptArray:
        status = BuildApptArray();
        break;
    case Method::IsRecordRepAppt:
        result = IsRecordRepAppt(nullptr) ? kCalFlagYes : kCalFlagNo;
        break;
    case Method::SetAvailCalendars:
        status = SetAvailCalendars();
        result = status ? kReplyNotOk : kReplyOk;
        break;
    case Method::GetAvailEmpName:
        // Names and ids are kept in the same order, so a caller can pair the two answers by
        // position. Neither call fills the lists; SetAvailCalendars has to run first.
        result = Packed(m_arrViewableNames);
        break;
    case Method::GetAvailEmpId:
        result = Packed(m_arrViewableIds);
        break;
    case Method::SetEmployeeId:
        status = SetEmployeeId(args[0].c_str());
        result = status ? kReplyNotOk : kReplyOk;
        break;
    case Method::SetActivityContact:
        status = SetActivityContact(args[0].c_str(), 1);
        result = status ? kReplyNotOk : kReplyOk;
        break;
    case Method::GetOverrideMappedId:
        GetOverrideMappedId(args[0].c_str(), result);
        break;
    case Method::SetGridBeginEndDate:
        SetGridBeginEndDate(COVDate(args[0].c_str()), COVDate(args[1].c_str()));
        break;
    case Method::InitCalendar: {
        // Set before anything can fail, so the early return below leaves "NOTOK" behind; only a
        // completed InitCalendar replaces it.
        result = kReplyNotOk;
        const std::string& view = args[6];
        // The view is matched exactly, unlike the method name: "WEEK" is accepted and "week"
        // yields 0. This relies on none of the three kinds having the value 0.
        const CALENDARTYPE kind = view == "DAY"     ? CALENDARTYPE_DAY
                                  : view == "WEEK"  ? CALENDARTYPE_WEEK
                                  : view == "MONTH" ? CALENDARTYPE_MONTH
                                                    : CALENDARTYPE(0);
        // An unknown kind stops the test before InitCalendar runs, so the current settings stay
        // untouched. A failure of InitCalendar itself is reported with the same code, and its own
        // status is not passed on.
        if (!kind || InitCalendar(COVDate(args[0].c_str()), COVDate(args[1].c_str()), COVDate(args[2].c_str()),
                                  COVTime(args[3].c_str()), COVTime(args[4].c_str()), args[5] == "Y", kind))
            return Fail(kInitCalendarFailed);
        result = kReplyOk;
        break;
    }
    case Method::IsInited: {
        COVDate view, begin, end;
        COVTime start, finish;
        int grid = 0;
        CALENDARTYPE kind = CALENDARTYPE_DAY;
        // The seven parts are packed in the order in which InitCalendar reads its arguments.
        // Before the calendar is initialised the result is left as the caller passed it.
        if (IsInited(view, begin, end, start, finish, grid, kind))
            result = Packed({OVCalText(view), OVCalText(begin), OVCalText(end), OVCalText(start), OVCalText(finish), grid ? kCalFlagYes : kCalFlagNo,
                             KindName(kind)});
        break;
    }
    case Method::SetCurrentViewDate:
        SetCurrentViewDate(COVDate(args[0].c_str()));
        break;
    case Method::IsRepApptId: {
        std::string series;
        const int repeating = IsRepApptId(args[0].c_str(), series);
        // Two parts are packed in either case. For an appointment that does not repeat, the first
        // is blanked so that nothing left in the series id reaches the caller.
        result = Packed({repeating ? series : std::string(), repeating ? kCalFlagYes : kCalFlagNo});
        break;
    }
    case Method::SetAlarmFilter:
        // Only the exact text "ON" switches the filter on; any other value, "on" included,
        // switches it off.
        SetAlarmFilter(args[0] == "ON");
        break;
    case Method::None:
        break;
    }
    if (status) {
        // A message already set by the failing method is more specific, so the general one for the
        // status is used only when there is none.
        if (!HasErrorMsg()) SetErrorMsg(status, CStringArray{});
        return status;
    }
    return SetStatus(0, nullptr);
}

// An id without an entry in the map comes back unchanged, and null counts as an empty id, so
// callers can pass any id without first checking whether it is mapped.
void COVBCCalendar::GetOverrideMappedId(const char* id, std::string& out) const {
    const std::string key = id ? id : "";
    auto found = m_mapOverrideIds.find(key);
    out = found == m_mapOverrideIds.end() ? key : found->second;
}

int COVBCCalendar::IsRepApptId(const char* id, std::string& seriesId) const {
    return m_pRepApptMgr->IsRepApptId(id, seriesId);
}

// Without a record the value comes from the component's own FieldValue. Any non-empty override
// type counts as an override; a field that cannot be read counts as none, and its message is
// cleared so that this plain yes or no question leaves no error behind.
int COVBCCalendar::IsRecordRepApptOverride(COVRecord* record) {
    std::string type;
    const uint16_t status = record ? SqlFieldValue(record, FieldName(OVSTR_CAL_OVERRIDE_TYPE), type)
                                   : FieldValue(OVSTR_CAL_OVERRIDE_TYPE, type);
    if (status) {
        ClearErrorMsg();
        return 0;
    }
    return type.empty() ? 0 : 1;
}

// --- The calendars the user may see and change ---------------------------------------------------------

void COVBCCalendar::AddViewable(const std::string& id, const std::string& name, int editable) {
    // The first entry for an id wins, together with its right to edit. SetAvailCalendars adds the
    // login user, then the employees below, then the shares, so a later share without update
    // rights does not take away a right given earlier, nor does a later one add it.
    for (const std::string& known : m_arrViewableIds)
        if (known == id) return;
    // Both arrays must grow together, because SetEmployeeId uses the index found among the ids to
    // pick the name.
    m_arrViewableIds.push_back(id);
    m_arrViewableNames.push_back(name);
    if (editable) m_setEditableEmps.insert(id);
}

// Passes each row that matches searchField = value to the callback, with the values in the order
// of the requested fields. The two callers ask for name and id in different orders, so each
// callback has to index by its own list.
uint16_t COVBCCalendar::ReadEmployees(uint16_t busCompId, const CStringArray& fields, uint16_t searchField,
                                      const std::string& value, int forwardOnly,
                                      const std::function<void(const CStringArray&)>& row) {
    COVModel* model = GetModel();
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = model->GetSqlBCDef(GetLocalString(busCompId), def, 1, 0)) return SetStatus(status, model);
    // The value enters the search as a literal only.
    const uint16_t status = OVReadBusCompRows(
        model, def, fields,
        [&](COVSqlObj& obj) { return OVSetSearchTerms(obj, {{GetLocalString(searchField), "=", value}}); }, row,
        *this, forwardOnly, 1);
    return status;
}

uint16_t COVBCCalendar::SetAvailCalendars() {
    // A filled list is taken as it is, which makes it cheap for SetEmployeeId to call this each
    // time. Positions or shares changed later show up only once the list has been emptied.
    if (!m_arrViewableNames.empty()) return 0;
    COVModel* model = GetModel();
    // The login user goes in first and is editable, so this entry exists even when there are no
    // employees below and no shares.
    AddViewable(model->GetLoginId(), model->GetLoginName(), 1);
    std::string position;
    int manager = 0;
    if (uint16_t status = model->GetPrimaryPosition(position, manager)) return SetStatus(status, model);
    int below = 0;
    // The preference matters only to a manager, so others are spared the read and below stays 0.
    if (manager)
        if (uint16_t status = model->GetSystemPreference(0, below)) return SetStatus(status, model);
    if (manager && below) {
        const CStringArray fields{GetLocalString(OVSTR_CAL_EMPLOYEE_NAME), GetLocalString(OVSTR_CAL_EMPLOYEE_ID)};
        const uint16_t status = ReadEmployees(OVSTR_CAL_POSITION_BC, fields, OVSTR_CAL_PARENT_POSITION, position, 0,
                                              [&](const CStringArray& values) {
                                                  // Here the name is values[0] and the id values[1].
                                                  // Rows without an employee id are skipped, since
                                                  // there is no calendar to show for them.
                                                  if (!values[1].empty()) AddViewable(values[1], values[0], 1);
                                              });
        if (status) return status;
    }
    const CStringArray fields{kCalIdField, GetLocalString(OVSTR_CAL_LOGIN_NAME), GetLocalString(OVSTR_CAL_SHARE_UPDATE)};
    const uint16_t status =
        ReadEmployees(OVSTR_CAL_SHARE_BC, fields, OVSTR_CAL_SHARE_GRANTEE, model->GetLoginId(), 1,
                      [&](const CStringArray& values) {
                          // Here the id comes first. The calendar can be changed only if the
                          // share's update field equals the localized yes; otherwise it can just
                          // be viewed.
                          if (!values[0].empty()) AddViewable(values[0], values[1], values[2] == GetLocalString(OVSTR_CAL_YES));
                      });
    if (status) return status;
    ClearErrorMsg();
    return 0;
}

uint16_t COVBCCalendar::SetEmployeeId(const char* id) {
    const std::string employee = id ? id : "";
    // Choosing the employee already shown costs neither a check of the list nor a new query.
    if (employee == m_strCurrentEmpId) return 0;
    // Only a calendar the user may view is shown; the login user's always is.
    if (uint16_t status = SetAvailCalendars()) return status;
    size_t at = 0;
    while (at < m_arrViewableIds.size() && m_arrViewableIds[at] != employee) ++at;
    // The search ran through the whole list without a match, so the request is refused before the
    // current employee is touched.
    if (at == m_arrViewableIds.size()) return Fail(OVMSG_CAL_NOT_VIEWABLE, {employee});
    const std::string oldName = m_strCurrentEmpName;
    // The name is in place before ShowEmployee runs and is put back if that fails, so a refused
    // change does not leave the new name beside the former employee's calendar.
    m_strCurrentEmpName = m_arrViewableNames[at];
    if (uint16_t status = ShowEmployee(employee)) {
        m_strCurrentEmpName = oldName;
        return status;
    }
    // A component that has not been executed has no rows to refresh; its first execution will find
    // the new employee.
    if (!IsExecuted()) return 0;
    NotifyBeginLongOp();
    uint16_t status = Execute(0, 0, 1);
    NotifyEndLongOp();
    if (!status) status = Home();
    // An employee without appointments is an ordinary case, not a failure of the change.
    if (status == OVMSG_CAL_NO_ROWS) status = 0;
    return status;
}

// --- Duration bars -------------------------------------------------------------------------------------------

uint16_t COVBCCalendar::GetRecordDurWndApptData(std::string& out) {
    // The order is fixed: start date, start time, end time, duration, and the id last. The first
    // value that cannot be read ends the method, and out then keeps its former content.
    CStringArray values(5);
    const uint16_t fields[] = {OVSTR_CAL_START_DATE, OVSTR_CAL_START_TIME, OVSTR_CAL_END_TIME, OVSTR_CAL_DURATION};
    for (size_t i = 0; i < 4; ++i)
        if (uint16_t status = FieldValue(fields[i], values[i])) return status;
    if (uint16_t status = GetIdValue(values[4])) return status;
    out = Packed(values);
    return 0;
}

// Collects one packed bar per appointment by walking the component's own rows. The walk moves the
// current row, so the state is saved first and restored afterwards, on failure too.
uint16_t COVBCCalendar::GetDurWndApptData(CStringArray& out) {
    NotifyBeginLongOp();
    COVBCState state;
    uint16_t status = state.SaveBCState(this, nullptr);
    if (!status) status = Home();
    if (!status && m_nCurrent >= 0) {
        // Home has already placed the first row, so the bar is read before NextRecord moves on.
        // With three appointments the loop adds bars for positions 0, 1 and 2; the next step then
        // reports OVMSG_CAL_PAST_LAST, which is the normal end and is turned into 0 below. A bar
        // that fails leaves through the break with its own status.
        for (; !status; status = NextRecord()) {
            std::string bar;
            if ((status = GetRecordDurWndApptData(bar))) break;
            out.push_back(std::move(bar));
        }
        if (status == OVMSG_CAL_PAST_LAST) status = 0;
    } else if (status == OVMSG_CAL_NO_ROWS) {
        status = 0;
    }
    // Restoring the state must not replace the message of a failed walk, so the message is locked
    // meanwhile.
    LockErrorMsg();
    state.RestoreBCState(this);
    UnLockErrorMsg();
    // NotifyExecute asks for the bars again and so leads back here. Its m_bNotifyingExecute flag
    // ends that circle: the nested call only runs the base notification.
    NotifyExecute();
    NotifyEndLongOp();
    return SetStatus(status, nullptr);
}

void COVBCCalendar::NotifyPopulateApptDurBar() {
    if (!IsNotifyEnabled() || m_bGridMode) return;
    CStringArray bars;
    // After a failure nothing is sent, so observers do not receive a partly filled list.
    if (GetDurWndApptData(bars)) return;
    NotifyGeneric("DurWndApptData", bars);
}

void COVBCCalendar::NotifyAddRecordApptDurBar() {
    if (!IsNotifyEnabled() || m_bGridMode) return;
    std::string bar;
    // One bar that cannot be read is left out, and its message is cleared so that a mere display
    // update does not surface as an error.
    if (GetRecordDurWndApptData(bar)) {
        ClearErrorMsg();
        return;
    }
    NotifyGeneric("DurWndApptDataAppend", CStringArray{bar});
}

// Describes the bar from the current row, so it has to run while the deleted record can still be
// read; NotifyDeleteRecord calls it in its first phase for that reason. A value that cannot be
// read is sent as empty text and the notification still goes out.
void COVBCCalendar::NotifyDeleteRecordApptDurBar() {
    if (!IsNotifyEnabled() || m_bGridMode) return;
    std::string id, date, mapped;
    if (GetIdValue(id)) id.clear();
    if (FieldValue(OVSTR_CAL_START_DATE, date)) date.clear();
    ClearErrorMsg();
    // An id with an entry in the override map is sent as its mapped id, any other as it is.
    GetOverrideMappedId(id.c_str(), mapped);
    NotifyGeneric("DeleteApptDurBar", CStringArray{mapped, date});
}

// There is no notification for changing a bar in place; it is removed and then appended with its
// new values, in that order.
void COVBCCalendar::NotifyUpdateRecordApptDurBar() {
    NotifyDeleteRecordApptDurBar();
    NotifyAddRecordApptDurBar();
}

void COVBCCalendar::NotifySetCurrentViewDate(const COVDate& date) {
    if (!IsNotifyEnabled() || m_bGridMode) return;
    NotifyGeneric("SetCurrentViewDate", CStringArray{OVCalText(date)});
}
