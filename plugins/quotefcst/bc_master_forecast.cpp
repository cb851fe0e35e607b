/*
 * Keeps the periods of a master forecast consistent when its fields are set or its record is
 * copied, and reports what stands against deleting a forecast or a period. The first query loads
 * the monthly periods into parallel arrays and a map from id to position; the period rules then
 * compare and shift positions instead of dates. SqlSetFieldValue runs the rule of a field before
 * the base class stores the value, so a rule still reads the old values. A copy advances the date
 * and lets the same rules move the periods. The delete checks query related components of the
 * business object.
 */
#include "plugins/quotefcst/bc_master_forecast.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/date_value.h"
#include "common/string_utils.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/bc_state.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"
#include "plugins/quotefcst/forecast_strings.h"

OV_IMPLEMENT_DYNCREATE(COVBCMasterForecast, COVBusComp)
OV_IMPLEMENT_DYNCREATE(COVBCPeriod, COVBusComp)

namespace {

using omguard::ErrorLock;

// Id is read from the period component; the names from Date to History Edit Period are fields of
// the forecast. An id field and its name field are written as a pair by SetPeriod, so that the
// name shown matches the id.
constexpr const char* kFldId = "Id";
constexpr const char* kFldDate = "Date";
constexpr const char* kFldStartId = "Start Period Id";
constexpr const char* kFldStartName = "Start Period";
constexpr const char* kFldEndId = "End Period Id";
constexpr const char* kFldEndName = "End Period";
constexpr const char* kFldHistStartId = "History Start Period Id";
constexpr const char* kFldHistStartName = "History Start Period";
constexpr const char* kFldHistEditId = "History Edit Period Id";
constexpr const char* kFldHistEditName = "History Edit Period";
// From here on the names are fields of the period component, which SetupPeriods makes active
// before it queries.
constexpr const char* kFldPeriodType = "Period Type";
constexpr const char* kFldPeriodStart = "Start Date";
constexpr const char* kFldPeriodEnd = "End Date";
constexpr const char* kFldPeriodName = "Period";

// A text's leading decimal integer (optional sign and digits after leading white space), 0
// without one.
int LeadingInteger(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\r\n\f\v");
    if (i == std::string::npos) return 0;
    int sign = 1;
    if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1 : 1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops before the value can leave the range of int: at most 100000000 goes into another
        // round, which gives 1000000009 at the largest. Longer input is cut off, so "2000000000"
        // yields 200000000.
        if (value > 100000000) break;
    }
    return static_cast<int>(sign * value);
}

// A row number alone is not enough: 0xFFFF stands for no row, and the row must also lie within the
// cached ones. With an empty cache even row 0 fails, since 0 < 0 is false.
bool HasRecord(COVBusComp& bc) {
    uint16_t row = 0;
    bc.GetActiveRow(row);
    return row != 0xFFFF && row < bc.GetNumCachedRows();
}

// The components a delete check gets from the business object; those that were not active
// before are made inactive again when the check ends, whatever its outcome.
class CheckedComponents {
public:
    // Holds the business object without owning it; it must outlive this object, as the destructor
    // still calls its components.
    explicit CheckedComponents(COVBusObj* busObj) : m_busObj(busObj) {}
    ~CheckedComponents() {
        for (COVBusComp* bc : m_inactive) bc->SetActiveState(0, 1, 0);
    }
    CheckedComponents(const CheckedComponents&) = delete;
    CheckedComponents& operator=(const CheckedComponents&) = delete;

    // The component, queried when it was not yet and on its first record; a failure of the
    // business object gives source the business object, one of the component the component.
    uint16_t Get(const std::string& name, COVBusComp*& bc, COVObjectBase*& source) {
        bc = nullptr;
        source = m_busObj;
        int active = 0;
        // Asked before GetBusComp, so that the answer is the state the check found and not one
        // that fetching the component brought about.
        const int loaded = m_busObj->GetBCState(name.c_str(), active);
        if (uint16_t status = m_busObj->GetBusComp(name.c_str(), bc)) return status;
        if (!loaded || !active) m_inactive.push_back(bc);
        source = bc;
        return 0;
    }
    // On its first record, queried first when it was not yet; no record is no failure.
    static uint16_t First(COVBusComp& bc) {
        // A component already executed keeps its rows and is just moved to the first one. Who
        // needs fresh rows must reset the executed flag beforehand, as the forecast's delete check
        // does after activating a field.
        if (!bc.IsExecuted())
            if (uint16_t status = bc.Execute(0, 0, 0)) return status;
        const uint16_t status = bc.Home();
        // The end-of-rows status of an empty component becomes 0, so callers have to ask HasRecord
        // before they read a field.
        return COVBusComp::IsEndOfRows(status) ? 0 : status;
    }

private:
    COVBusObj* m_busObj;
    std::vector<COVBusComp*> m_inactive;
};

// Makes the fields read of the component active: a view that shows none of them queries it
// without them. 1 in activated when one was not; the component is then to be queried again.
uint16_t ActivateRead(COVBusComp& bc, std::initializer_list<std::string> fields, int& activated) {
    activated = 0;
    for (const std::string& field : fields) {
        if (bc.IsFieldActive(field)) continue;
        // A failure leaves the fields activated so far active; nothing is rolled back here.
        if (uint16_t status = bc.ActivateField(field, "", "")) return status;
        activated = 1;
    }
    return 0;
}

// The start both delete checks share: the base check, then the flag 0, and a new record may go
// at once. True when that ends the check, with its status.
bool DeleteCheckDone(COVBusComp& bc, int& can, uint16_t& status) {
    // The qualified call goes straight to the base class. A virtual call would enter the override
    // that called this function and recurse without end.
    status = bc.COVBusComp::VerifyCanDelete(can);
    if (status) return true;
    // Cleared after the base check, so that a caller whose later query fails returns with 0. The
    // flag becomes 1 when the check comes to a result, also when that result is a refusal; the
    // status tells the two apart.
    can = 0;
    if (!bc.IsNewRecordPending()) return false;
    can = 1;
    return true;
}

// Locate reports a search without a hit by one of these three; the delete check takes them as
// "nothing submitted here" and other failures as errors.
bool IsNoMatch(uint16_t status) {
    return status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_ACTIVE_ROW || status == OVMSG_NO_ROWS;
}

}  // namespace

// --- Set-up ---------------------------------------------------------------------------------------------

uint16_t COVBCMasterForecast::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBusComp::SqlCreate(def, busObj, kind, sqlObj)) return status;
    // Without a business object there is no period component to fetch, and creation still
    // succeeds; the need for one shows up in SetupPeriods.
    if (!m_pBusObj) return SetStatus(0, nullptr);
    if (uint16_t status = m_pBusObj->GetBusComp(kMFPeriodBC, m_pPeriodBC)) return SetStatus(status, m_pBusObj);
    return SetStatus(0, nullptr);
}

uint16_t COVBCMasterForecast::SqlExecute(int, int, int) {
    // The flag is cleared after a successful set-up, so a failed one is tried again at the next
    // query. The arguments of the call are not passed on: the base class gets 0, 0, 1.
    if (m_bPeriodsPending) {
        if (uint16_t status = SetupPeriods()) return status;
        m_bPeriodsPending = 0;
    }
    return COVBusComp::SqlExecute(0, 0, 1);
}

uint16_t COVBCMasterForecast::SetupPeriods() {
    std::string month;
    if (uint16_t status = m_pModel->GetLovNameVal(kMFMonthCode, kMFPeriodTypeLov, month))
        return SetStatus(status, m_pModel);
    // Periods are matched by the text of their type, so the name from the list of values is
    // needed; when the list gives none, the code itself serves as the type.
    if (month.empty()) month = kMFMonthCode;
    if (!m_pPeriodBC) return SetStatus(OVMSG_NO_ACTIVE_ROW, nullptr);

    // The four arrays are parallel: one index is one period in each of them, and the map leads
    // from an id to that index. They are emptied together and filled together, and a change to one
    // must be made to the others.
    m_arrPeriodIds.clear();
    m_arrPeriodNames.clear();
    m_arrPeriodStartDates.clear();
    m_arrPeriodEndDates.clear();
    m_mapPeriodIndex.clear();

    int activated = 0;
    if (uint16_t status = ActivateRead(*m_pPeriodBC, {kFldPeriodType, kFldPeriodStart, kFldPeriodEnd, kFldPeriodName},
                                       activated))
        return SetStatus(status, m_pPeriodBC);

    // The period component belongs to the business object and may be in use elsewhere, so its
    // state is saved before the query and restored below on success and on failure.
    COVBCState state;
    uint16_t status = state.SaveBCState(m_pPeriodBC, "");
    COVObjectBase* source = m_pPeriodBC;
    // Queried again, so that a set-up tried again sees the periods entered since.
    if (!status) status = m_pPeriodBC->Execute(0, 0, 0);
    if (!status) {
        status = m_pPeriodBC->Home();
        // Home can succeed without leaving a record to read, which counts as a failure here. A
        // period list with no records thus fails at this step, while one that has records but no
        // months fails below with OVMSG_MF_NO_MONTH.
        if (!status && !HasRecord(*m_pPeriodBC)) status = OVMSG_NO_ACTIVE_ROW;
        while (!status) {
            std::string type;
            std::string values[4];
            status = m_pPeriodBC->FieldValue(kFldPeriodType, type);
            // Periods of other types are skipped, so neighbouring positions are neighbouring
            // months. Nothing is sorted here: the rules that add to and compare positions rely on
            // the query returning the periods in date order.
            if (!status && type == month) {
                const char* fields[4] = {kFldId, kFldPeriodStart, kFldPeriodEnd, kFldPeriodName};
                for (int i = 0; i < 4 && !status; ++i) status = m_pPeriodBC->FieldValue(fields[i], values[i]);
                if (!status) {
                    m_arrPeriodIds.push_back(values[0]);
                    m_arrPeriodStartDates.push_back(values[1]);
                    m_arrPeriodEndDates.push_back(values[2]);
                    m_arrPeriodNames.push_back(values[3]);
                }
            }
            if (!status) {
                status = m_pPeriodBC->NextRecord();
                // Running out of rows is the normal end of the loop and not a failure.
                if (status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_ACTIVE_ROW) {
                    status = 0;
                    break;
                }
            }
        }
    }
    if (!status && m_arrPeriodIds.empty()) {
        status = OVMSG_MF_NO_MONTH;
        source = nullptr;
    }
    if (!status) {
        m_arrPeriodIds.shrink_to_fit();
        m_arrPeriodNames.shrink_to_fit();
        m_arrPeriodStartDates.shrink_to_fit();
        m_arrPeriodEndDates.shrink_to_fit();
        // A later period with the same id replaces an earlier one.
        for (size_t i = 0; i < m_arrPeriodIds.size(); ++i) m_mapPeriodIndex[m_arrPeriodIds[i]] = static_cast<int>(i);
    }
    // Recorded before the restore, while the period component still holds the message that belongs
    // to this status.
    if (status) SetErrorMsg(status, nullptr, source);
    {
        // The restore's own failure does not replace the status.
        ErrorLock ownLock(*this);
        ErrorLock periodLock(*m_pPeriodBC);
        state.RestoreBCState(m_pPeriodBC);
    }
    // A partly filled list would let the rules accept some periods and reject others, so a failure
    // leaves none.
    if (status) {
        m_arrPeriodIds.clear();
        m_arrPeriodNames.clear();
        m_arrPeriodStartDates.clear();
        m_arrPeriodEndDates.clear();
        m_mapPeriodIndex.clear();
        return status;
    }
    return SetStatus(0, nullptr);
}

// Gives -1 for an id that is not a loaded month, which includes the ids of periods of other types.
int COVBCMasterForecast::FindPeriod(const std::string& id) const {
    auto it = m_mapPeriodIndex.find(id);
    return it == m_mapPeriodIndex.end() ? -1 : it->second;
}

// --- The period rules ---------------------------------------------------------------------------------

uint16_t COVBCMasterForecast::Current(const char* field, std::string& value) {
    value.clear();
    // While CopyAndAdvance runs, m_pCopyRecord is the new record, so the rules read the values
    // just copied into it; at other times null is passed.
    if (uint16_t status = m_pSqlObj->FieldValue(m_pCopyRecord, field, value)) return SetStatus(status, m_pSqlObj);
    return 0;
}

// Builds the message from the values the fields hold, such as a period's name, and not from the
// field names. If a value cannot be read, that failure is returned instead of the message.
uint16_t COVBCMasterForecast::FailNaming(uint16_t message, std::initializer_list<const char*> fields) {
    CStringArray names;
    for (const char* field : fields) {
        names.emplace_back();
        if (uint16_t status = Current(field, names.back())) return status;
    }
    return Fail(message, names);
}

uint16_t COVBCMasterForecast::LookUp(const std::string& id, int& position) {
    position = FindPeriod(id);
    if (position < 0) return Fail(OVMSG_MF_UNKNOWN_PERIOD, {id});
    return 0;
}

// An empty field is valid and gives position -1 with status 0. An id that is filled in but not
// loaded is an error, so callers may treat -1 as "not set".
uint16_t COVBCMasterForecast::LookUpOrNone(const char* field, int& position) {
    position = -1;
    std::string id;
    if (uint16_t status = Current(field, id)) return status;
    return id.empty() ? 0 : LookUp(id, position);
}

uint16_t COVBCMasterForecast::SetThrough(const char* field, const std::string& value) {
    // Writes to the SQL object directly and so goes round SqlSetFieldValue: no period rule runs on
    // this value, which the caller must have checked. The base class is bypassed too, hence the
    // notification that follows.
    if (uint16_t status = m_pSqlObj->SetFieldValue(field, value)) return SetStatus(status, m_pSqlObj);
    NotifyNewData(field);
    return 0;
}

uint16_t COVBCMasterForecast::SetPeriod(const char* idField, const char* nameField, int position) {
    // The position is used unchecked as an index, so callers must bring it into the range of the
    // arrays first.
    const size_t at = static_cast<size_t>(position);
    if (uint16_t status = SetThrough(idField, m_arrPeriodIds[at])) return status;
    return SetThrough(nameField, m_arrPeriodNames[at]);
}

uint16_t COVBCMasterForecast::SqlSetFieldValue(const char* field, const char* value) {
    const std::string name = field ? field : "";
    uint16_t status = 0;
    if (name == kFldStartId)
        status = SetStartPeriod(value);
    else if (name == kFldEndId)
        status = SetEndPeriod(value);
    else if (name == kFldHistStartId)
        status = SetHistoryStartPeriod(value);
    else if (name == kFldHistEditId)
        status = SetHistoryEditPeriod(value);
    else if (name == kFldDate)
        status = SetDate(value);
    // A refused value is not stored. The rules have to run before the base call, because they
    // compare the new value with what the record still holds; after it the old start would be lost
    // and the other periods could not be shifted by the difference.
    if (status) return status;
    return COVBusComp::SqlSetFieldValue(field, value);
}

uint16_t COVBCMasterForecast::SetStartPeriod(const char* value) {
    if (!value || !*value) return 0;
    int start = 0;
    if (uint16_t status = LookUp(value, start)) return status;
    int oldStart = -1;
    int oldEnd = -1;
    // Read while the record still has its old start; the distance between old and new start moves
    // the end and the history.
    if (uint16_t status = LookUpOrNone(kFldStartId, oldStart)) return status;
    if (uint16_t status = LookUpOrNone(kFldEndId, oldEnd)) return status;

    int end = 0;
    // With both old periods known the length is kept: a start moved from position 3 to 5 takes an
    // end at 14 to 16. Otherwise the setting gives the distance from start to end, so 11 with a
    // start at 5 ends at 16, and a missing setting ends the forecast in its start period.
    if (oldStart >= 0 && oldEnd >= 0) {
        end = oldEnd + (start - oldStart);
    } else {
        std::string length;
        m_pModel->GetString(kMFSettingsMap, kMFLengthKey, "", length);
        end = start + LeadingInteger(length);
    }
    // Unsigned, so that a position below 0 is past the end too.
    if (static_cast<unsigned>(end) > m_arrPeriodIds.size() - 1) {
        std::string endId;
        if (uint16_t status = Current(kFldEndId, endId)) return status;
        return Fail(OVMSG_MF_PAST_LAST_PERIOD, {endId});
    }
    // SetPeriod skips the end rule on purpose of order: the new start is not stored yet, and an
    // end moved from 12 to 4 along with a start moved from 10 to 2 would be refused against the
    // old start 10.
    if (uint16_t status = SetPeriod(kFldEndId, kFldEndName, end)) return status;

    const struct {
        const char* id;
        const char* name;
    } history[] = {{kFldHistStartId, kFldHistStartName}, {kFldHistEditId, kFldHistEditName}};
    for (const auto& h : history) {
        int position = -1;
        if (uint16_t status = LookUpOrNone(h.id, position)) return status;
        if (position < 0) continue;
        // A known old start shifts the history by the same distance: position 2 becomes 4 when the
        // start goes from 3 to 5. Without one there is no distance, and the history is just kept
        // from lying after the new start.
        int moved = oldStart < 0 ? std::min(position, start) : position + start - oldStart;
        // Moving back near the first period shortens the history instead of failing: position 1
        // with a start going from 5 to 2 would be -2 and becomes 0.
        if (moved < 0) moved = 0;
        // The history lies before the start, so it cannot pass the last period.
        if (static_cast<size_t>(moved) >= m_arrPeriodIds.size()) moved = static_cast<int>(m_arrPeriodIds.size()) - 1;
        if (uint16_t status = SetPeriod(h.id, h.name, moved)) return status;
    }
    return 0;
}

uint16_t COVBCMasterForecast::SetEndPeriod(const char* value) {
    if (!value || !*value) return 0;
    int end = 0;
    if (uint16_t status = LookUp(value, end)) return status;
    int start = -1;
    if (uint16_t status = LookUpOrNone(kFldStartId, start)) return status;
    // An end equal to the start is a forecast of one period and passes; without a start there is
    // nothing to compare with.
    if (start < 0 || end >= start) return 0;
    return FailNaming(OVMSG_MF_END_BEFORE_START, {kFldStartName});
}

uint16_t COVBCMasterForecast::SetHistoryStartPeriod(const char* value) {
    if (!value || !*value) return 0;
    int historyStart = 0;
    if (uint16_t status = LookUp(value, historyStart)) return status;
    std::string reference;
    const char* referenceName = kFldHistEditName;
    if (uint16_t status = Current(kFldHistEditId, reference)) return status;
    // The nearest later bound applies: the history edit period when there is one, otherwise the
    // start. The name field is chosen along with it, so that the message shows the period that was
    // compared.
    if (reference.empty()) {
        referenceName = kFldStartName;
        if (uint16_t status = Current(kFldStartId, reference)) return status;
    }
    if (reference.empty()) return 0;
    int limit = 0;
    if (uint16_t status = LookUp(reference, limit)) return status;
    if (historyStart <= limit) return 0;
    return FailNaming(OVMSG_MF_HIST_START_AFTER, {referenceName});
}

uint16_t COVBCMasterForecast::SetHistoryEditPeriod(const char* value) {
    if (!value || !*value) return 0;
    int historyEdit = 0;
    int start = -1;
    int historyStart = -1;
    if (uint16_t status = LookUp(value, historyEdit)) return status;
    if (uint16_t status = LookUpOrNone(kFldStartId, start)) return status;
    if (uint16_t status = LookUpOrNone(kFldHistStartId, historyStart)) return status;
    // Both bounds are inclusive, and one that is not set does not restrict. With a history start
    // at 2 and a start at 6, positions 2 to 6 pass, while 1 and 7 are refused.
    if (!((historyStart >= 0 && historyEdit < historyStart) || (start >= 0 && historyEdit > start))) return 0;
    return FailNaming(OVMSG_MF_HIST_EDIT_OUTSIDE, {kFldHistStartName, kFldStartName});
}

uint16_t COVBCMasterForecast::SetDate(const char* value) {
    const COVDate date(value ? value : "");
    if (date.IsNull()) return 0;
    for (size_t i = 0; i < m_arrPeriodIds.size(); ++i) {
        const COVDate first(m_arrPeriodStartDates[i].c_str());
        const COVDate last(m_arrPeriodEndDates[i].c_str());
        // First and last day both belong to the period. One with an unreadable date is passed
        // over, and the first match in array order wins.
        if (first.IsNull() || last.IsNull() || first.Compare(date) > 0 || last.Compare(date) < 0) continue;
        // Set through SqlSetFieldValue and not SetThrough, so that the start rule runs and carries
        // the end and the history along. If it refuses, the date is not stored either.
        if (uint16_t status = SqlSetFieldValue(kFldStartId, m_arrPeriodIds[i].c_str())) return status;
        NotifyNewData(kFldStartId);
        return SetThrough(kFldStartName, m_arrPeriodNames[i]);
    }
    // A date outside the loaded months is accepted and leaves the periods as they are.
    return 0;
}

// --- Copy ---------------------------------------------------------------------------------------------

uint16_t COVBCMasterForecast::SqlCopyRecord(COVRecord* from, COVRecord* to, int before) {
    // True when this call is the one that switches notifications off. If they were off already,
    // they stay off afterwards, as the caller left them.
    const bool quiet = IsNotifyEnabled() != 0;
    if (quiet) DisableNotify();
    const uint16_t status = CopyAndAdvance(from, to, before);
    if (quiet) EnableNotify();
    return status;
}

uint16_t COVBCMasterForecast::CopyAndAdvance(COVRecord* from, COVRecord* to, int before) {
    std::string interval;
    m_pModel->GetString(kMFSettingsMap, kMFIntervalKey, "", interval);
    std::string skipped;
    std::string count;
    std::string unit;
    const char* cursor = interval.c_str();
    // The setting is read as three tokens, of which the first is dropped: a count of 3 with the
    // unit "months" advances the date by three months.
    GetNextToken(skipped, cursor);
    GetNextToken(count, cursor);
    GetNextToken(unit, cursor);

    if (uint16_t status = m_pSqlObj->CopyRecord(from, to, before)) return SetStatus(status, m_pSqlObj);
    // From here to the reset below, Current reads the copy. The reset must happen on failure as
    // well, or later rules would go on reading this record; the lambda brings its several exits
    // back to one place for that.
    m_pCopyRecord = to;
    uint16_t status = [&]() -> uint16_t {
        std::string text;
        if (uint16_t failed = SqlFieldValue(to, kFldDate, text)) return failed;
        COVDate date(text.c_str());
        // A count without leading digits gives 0, and the copy keeps its date.
        const int n = LeadingInteger(count);
        if (ov::EqualsNoCase(unit, "days"))
            date.AddDays(n);
        else if (ov::EqualsNoCase(unit, "months"))
            date.AddMonths(n);
        else if (ov::EqualsNoCase(unit, "years"))
            date.AddYears(n);
        else
            return Fail(OVMSG_MF_BAD_INTERVAL_UNIT, {unit, kMFIntervalKey, "", m_strName});
        date.GetAsString(text);
        // Goes through the date rule, so the start period is looked up for the new date and the
        // end and history follow. The copied periods serve as the old values for that shift.
        return SqlSetFieldValue(kFldDate, text.c_str());
    }();
    m_pCopyRecord = nullptr;
    if (status) {
        ErrorLock lock(*this);
        // The record was added before the date was worked out, so a failure, such as an unknown
        // unit, has to take it back. The result of the undo is ignored in favour of the first
        // status.
        m_pSqlObj->UndoRecord();
        return status;
    }
    return SetStatus(0, nullptr);
}

// --- Delete checks ------------------------------------------------------------------------------------

uint16_t COVBCMasterForecast::VerifyCanDelete(int& can) {
    uint16_t started = 0;
    if (DeleteCheckDone(*this, can, started)) return started;
    CheckedComponents components(m_pBusObj);
    bool forecasts = false;
    for (uint16_t nameId : {OVSTR_MF_PERSON_FCST_BC, OVSTR_MF_MANAGED_FCST_BC, OVSTR_MF_ALL_FCST_BC}) {
        COVBusComp* bc = nullptr;
        COVObjectBase* source = nullptr;
        if (uint16_t status = components.Get(GetLocalString(nameId), bc, source)) return SetStatus(status, source);
        const std::string submitted = GetLocalString(OVSTR_MF_SUBMITTED);
        int activated = 0;
        if (uint16_t status = ActivateRead(*bc, {submitted}, activated)) return SetStatus(status, bc);
        // The rows were fetched without the field just activated, so the component is marked as
        // not executed and First queries it again.
        if (activated) bc->SetExecuted(0);
        if (uint16_t status = CheckedComponents::First(*bc)) return SetStatus(status, bc);
        // Noted but not reported yet: a later component may hold a submitted forecast, which has
        // its own message and takes precedence.
        if (HasRecord(*bc)) forecasts = true;
        // Drops a search left by earlier use, which could otherwise narrow this one and hide a
        // submitted forecast.
        bc->ClearLocateSpec();
        if (uint16_t status = bc->SetLocateSpec(submitted, GetLocalString(OVSTR_MF_YES)))
            return SetStatus(status, bc);
        const uint16_t status = bc->Locate();
        if (IsNoMatch(status)) continue;
        if (status) return SetStatus(status, bc);
        can = 1;
        return Fail(OVMSG_MF_HAS_SUBMITTED);
    }
    can = 1;
    return forecasts ? Fail(OVMSG_MF_HAS_FORECASTS) : SetStatus(0, nullptr);
}

uint16_t COVBCPeriod::VerifyCanDelete(int& can) {
    uint16_t started = 0;
    if (DeleteCheckDone(*this, can, started)) return started;
    CheckedComponents components(m_pBusObj);
    COVBusComp* masters = nullptr;
    COVObjectBase* source = nullptr;
    if (uint16_t status = components.Get(GetLocalString(OVSTR_MF_MASTER_FCST_BC), masters, source))
        return SetStatus(status, source);
    std::string id;
    if (uint16_t status = GetIdValue(id)) return status;

    // The id becomes a quoted literal once, before it is used four times in the search below.
    AddQuotes(id, '"');
    const std::string blank = GetLocalString(OVSTR_MF_BLANK);
    const std::string eq = blank + GetLocalString(OVSTR_MF_EQUALS) + blank;
    const std::string orWord = blank + GetLocalString(OVSTR_MF_OR) + blank;
    // One search covers the four fields in which a forecast can refer to a period, so a new period
    // field on the forecast must be added here too. Operators and blanks come from the local
    // strings, not from this code.
    const std::string spec = "[History Start Period Id]" + eq + id + orWord + "[History Edit Period Id]" + eq + id +
                             orWord + "[Start Period Id]" + eq + id + orWord + "[End Period Id]" + eq + id;
    if (uint16_t status = masters->SetSearchSpec(spec)) return SetStatus(status, masters);
    // Executed without asking whether it was before, because rows from an earlier query do not
    // reflect the new search.
    if (uint16_t status = masters->Execute(0, 0, 0)) return SetStatus(status, masters);
    if (uint16_t status = masters->Home(); status && !IsEndOfRows(status)) return SetStatus(status, masters);
    if (HasRecord(*masters)) {
        can = 1;
        return Fail(OVMSG_MF_PERIOD_IN_USE);
    }
    for (const char* name : kMFWideDetailBCs) {
        COVBusComp* detail = nullptr;
        if (uint16_t status = components.Get(name, detail, source)) return SetStatus(status, source);
        // No search is set for these components: any record the business object gives them counts
        // as use of the period.
        if (uint16_t status = CheckedComponents::First(*detail)) return SetStatus(status, detail);
        if (HasRecord(*detail)) {
            can = 1;
            return Fail(OVMSG_MF_PERIOD_IN_USE);
        }
    }
    can = 1;
    return SetStatus(0, nullptr);
}
