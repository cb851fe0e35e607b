/*
 * Expands series of repeating appointments into dated occurrences for a range of days, and turns
 * an edit or delete of one occurrence into changes of the stored series. GenRepAppts walks the
 * queried records, ExpandSeries works out the dates and AddApptToDateMap collects entries per day;
 * the sorted result ends in m_arrRepAppts, with m_arrDayStart marking where each day begins.
 * Enumeration and the lookup of occurrence ids read those two arrays, so they find nothing until
 * GenRepAppts has filled them. Edits use m_pSqlObj for the series, an auxiliary SQL object for new
 * series and override records, and the owner's SQL object for plain appointments.
 */
#include "plugins/calendar/calendarbc/rep_appt_mgr.h"

#include <algorithm>
#include <utility>

#include "common/bool_value.h"
#include "common/string_utils.h"
#include "datamgr/model/lov_cache.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/model/model.h"
#include "plugins/calendar/calendarbc/bc_calendar.h"

namespace {

// No entry to position on.
constexpr uint16_t kNoEntry = 27356;
// The length of a stored date text ("%m/%d/%Y"), the tail of an occurrence id.
constexpr size_t kDateTextLength = 10;

// Empty text and a null date both give 0, which callers read as "no date": a repeat end of 0 means
// the series has no end, a start of 0 means there is nothing to expand.
int32_t DayOf(const std::string& text) {
    if (text.empty()) return 0;
    const COVDate date(text.c_str());
    return date.IsNull() ? 0 : date.GetDayNumber();
}

std::string DateText(int32_t day) {
    std::string text;
    COVDate(day).GetAsString(text);
    return text;
}

// A missing time becomes kNoTime, so an appointment without a start time still has a value to be
// sorted by within its day.
int32_t SecondsOf(const std::string& text) {
    if (text.empty()) return COVApptHeader::kNoTime;
    const COVTime time(text.c_str());
    return time.IsNull() ? COVApptHeader::kNoTime : static_cast<int32_t>(time);
}

// Each kind of override has two codes that are handled alike, such as UPDATE and NUPDATE.
bool IsType(const std::string& type, const char* one, const char* other) { return type == one || type == other; }

// The fields whose edited values go into a new record: stored in the base table, read, not
// computed; system fields are the new record's own.
constexpr int kCopiedFields =
    kSkipMultiValued | kSkipInactive | kSkipCalculated | kSkipSystem | kSkipNotBaseTable | kSkipTransCode;

}  // namespace

// The values of the record the walk stands on, converted once so that expanding many days reads no
// field again. GenRepAppts refills one object for each record; text is only scratch space for
// dates and times on their way to numbers.
struct COVRepApptMgr::Series {
    std::string id;
    std::string description;
    std::string frequency;
    std::string seriesId;
    std::string overrideType;
    std::string duration;
    std::string text;
    int32_t start = 0;
    int32_t repeatEnd = 0;
    int32_t time = COVApptHeader::kNoTime;
    int minutes = 0;
    bool isDelete = false;
    bool isUpdate = false;
};

COVRepApptMgr::~COVRepApptMgr() = default;

int COVRepApptMgr::OwnerAlarmFilter() const { return m_pOwner ? m_pOwner->GetAlarmFilter() : 0; }

// --- Creation and the query ------------------------------------------------------------------------------

uint16_t COVRepApptMgr::SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) {
    if (uint16_t status = COVBCActCal::SqlCreate(def, busObj, kind, sqlObj)) return status;
    const std::string& repeating = FieldName(OVSTR_CAL_REPEATING);
    const std::string& excluded = FieldName(OVSTR_CAL_EXCLUDE);
    // The NULL test is needed because a comparison with NULL does not hold in SQL: with = 'N'
    // alone, a series whose exclude flag was never set would be lost.
    const std::string spec = repeating + " = 'Y' AND (" + excluded + " = 'N' OR " + excluded + " IS NULL)";
    if (uint16_t status = SqlSetNamedSearch(kCalRepeatSearch, spec.c_str(), 1)) return status;
    // A series is read before its override records, which are made after it.
    return SetSortSpec(FieldName(OVSTR_CAL_CREATED) + " (ASCENDING)", 0);
}

uint16_t COVRepApptMgr::Init(const std::string& employeeId) {
    std::string quoted = employeeId;
    AddQuotes(quoted, '"');
    const std::string spec = FieldName(OVSTR_CAL_OWNER_ID) + " = " + quoted;
    if (uint16_t status = SqlSetNamedSearch(FieldName(OVSTR_CAL_OWNER_SEARCH).c_str(), spec.c_str(), 1)) return status;
    return Execute(0, 0, 1);
}

uint16_t COVRepApptMgr::SqlExecute(int, int, int) {
    const int filter = OwnerAlarmFilter();
    // The alarm search also lets through records that have an override type. OverrideRepAppt sets
    // no alarm on the records it writes, so without that part a removed occurrence would show up
    // again as soon as the filter is on.
    if (uint16_t status = SqlSetNamedSearch(kCalMgrAlarmSearch, filter ? kCalMgrAlarmSpec : "", 1)) return status;
    if (uint16_t status = COVBCActCal::SqlExecute(0, 0, 1)) return status;
    // The stamp records which filter value the rows were read with; GenRepAppts compares it with
    // the owner's present filter and queries again when they differ. Both members change only
    // after success, so a failed query is not taken for a fresh one.
    m_bStale = 0;
    m_nQueryStamp = filter;
    return 0;
}

// --- Expansion ---------------------------------------------------------------------------------------------

uint16_t COVRepApptMgr::TranslateFrequency(const std::string& value, Repeat& kind) {
    kind = Repeat::None;
    if (value.empty()) return 0;
    std::string code;
    if (uint16_t status = m_pModel->GetLovValName(value, GetLocalString(OVSTR_CAL_FREQUENCY_LOV), code))
        return SetStatus(status, m_pModel);
    struct Choice {
        uint16_t code;
        uint16_t shown;
        Repeat kind;
    };
    static constexpr Choice kChoices[] = {
        {OVSTR_CAL_CODE_DAILY, OVSTR_CAL_SHOWN_DAILY, Repeat::Daily},
        {OVSTR_CAL_CODE_WEEKLY, OVSTR_CAL_SHOWN_WEEKLY, Repeat::Weekly},
        {OVSTR_CAL_CODE_MONTHLY, OVSTR_CAL_SHOWN_MONTHLY, Repeat::Monthly},
        {OVSTR_CAL_CODE_QUARTERLY, OVSTR_CAL_SHOWN_QUARTERLY, Repeat::Quarterly},
        {OVSTR_CAL_CODE_YEARLY, OVSTR_CAL_SHOWN_YEARLY, Repeat::Yearly},
    };
    // A value not in the list is taken for one of the values shown.
    for (const Choice& choice : kChoices)
        if (code.empty() ? IsLocalString(value.c_str(), choice.shown) : IsLocalString(code.c_str(), choice.code)) {
            kind = choice.kind;
            break;
        }
    // A frequency that matches no choice is not an error: kind stays None and ExpandSeries makes
    // no occurrence of the record.
    return 0;
}

// Works in three steps: query again if needed, walk the records into per-day lists of indexes,
// then sort each day and flatten the lists into m_arrRepAppts. Both ends of the range count, so 5
// to 11 March is 7 days. The old result is dropped first, so neither a failure nor an empty range
// leaves occurrences of an earlier call behind.
uint16_t COVRepApptMgr::GenRepAppts(const COVDate& begin, const COVDate& end) {
    EmptyRepApptArray();
    const int filter = OwnerAlarmFilter();
    if (m_bStale || m_nQueryStamp != filter)
        if (uint16_t status = Execute(0, 0, 1)) return SetStatus(status, nullptr);
    // Having no records, a null date or an end before the begin is a normal empty result, so the
    // message left by the failed positioning is cleared and 0 returned.
    if (Home() || CheckActiveRow() || begin.IsNull() || end.IsNull() || end.GetDayNumber() < begin.GetDayNumber()) {
        ClearErrorMsg();
        return 0;
    }
    m_nBegin = begin.GetDayNumber();
    m_nEnd = end.GetDayNumber();
    const size_t days = static_cast<size_t>(m_nEnd - m_nBegin) + 1;
    m_arrDateMap.resize(days);
    // resize leaves the lists that already exist as they are, so they are emptied by hand. The
    // lists hold indexes into m_arrMade, and m_arrLeftOut has one flag for each entry of
    // m_arrMade, so all three must be cleared together.
    for (DayList& list : m_arrDateMap) list.clear();
    m_arrMade.clear();
    m_arrLeftOut.clear();

    // Any failure from here on leaves no occurrence.
    auto fail = [this](uint16_t status, COVObjectBase* source) {
        for (DayList& list : m_arrDateMap) list.clear();
        m_arrMade.clear();
        m_arrLeftOut.clear();
        m_pFilterQuery.reset();
        return SetStatus(status, source);
    };
    std::string spec;
    // This is the search of the owner component, which a database query on the series alone could
    // not apply to computed dates. With an empty spec m_pFilterQuery stays null and no occurrence
    // is tested.
    m_pOwnerSqlObj->GetSearchSpec(spec);
    if (!spec.empty()) {
        // The occurrences are tested in the owner's records, so its SQL object names the fields.
        auto query = std::make_unique<COVQuery>();
        query->SetFieldResolver(m_pOwnerSqlObj);
        query->SetRecordSource(m_pOwnerSqlObj->GetRecordSource());
        query->SetLovSource(COVDataMgrLovSource::ThreadSource());
        if (uint16_t status = query->Parse(spec)) return fail(status, query.get());
        m_pFilterQuery = std::move(query);
    }

    const std::string& idField = kCalIdField;
    const std::string& startField = FieldName(OVSTR_CAL_START_DATE);
    const std::string& timeField = FieldName(OVSTR_CAL_START_TIME);
    const std::string& durationField = FieldName(OVSTR_CAL_DURATION);
    const std::string& descriptionField = FieldName(OVSTR_CAL_DESCRIPTION);
    const std::string& frequencyField = FieldName(OVSTR_CAL_FREQUENCY);
    const std::string& endField = FieldName(OVSTR_CAL_REPEAT_END);
    const std::string& seriesField = FieldName(OVSTR_CAL_SERIES_ID);
    const std::string& typeField = FieldName(OVSTR_CAL_OVERRIDE_TYPE);
    // The frequencies met in this walk, translated once each.
    std::vector<std::pair<std::string, Repeat>> translated;
    Series series;
    do {
        if (uint16_t status = FieldValue(endField, series.text)) return fail(status, nullptr);
        series.repeatEnd = DayOf(series.text);
        // A series that ended before the range is passed over before its other fields are read. In
        // a do-while loop, continue jumps to the condition, so NextRecord still moves on.
        if (series.repeatEnd && series.repeatEnd < m_nBegin) continue;
        // After the first failed read the later ones are skipped. The conversions in between may
        // then work on old text, which does no harm because the check below leaves before any of
        // it is used.
        uint16_t status = FieldValue(idField, series.id);
        if (!status) status = FieldValue(startField, series.text);
        series.start = DayOf(series.text);
        if (!status) status = FieldValue(timeField, series.text);
        series.time = SecondsOf(series.text);
        if (!status) status = FieldValue(durationField, series.duration);
        series.minutes = COVApptHeader::ReadMinutes(series.duration);
        if (!status) status = FieldValue(descriptionField, series.description);
        if (!status) status = FieldValue(frequencyField, series.frequency);
        if (!status) status = FieldValue(seriesField, series.seriesId);
        if (!status) status = FieldValue(typeField, series.overrideType);
        if (status) return fail(status, nullptr);
        series.isUpdate = IsType(series.overrideType, kCalOverrideUpdate, kCalOverrideUpdateToo);
        series.isDelete = IsType(series.overrideType, kCalOverrideDelete, kCalOverrideDeleteToo);
        Repeat kind = Repeat::None;
        // Records tend to share a few frequency values, so a linear search of this short list
        // replaces a translation through the list of values for each record.
        auto known = std::find_if(translated.begin(), translated.end(),
                                  [&](const auto& pair) { return pair.first == series.frequency; });
        if (known != translated.end()) {
            kind = known->second;
        } else {
            if ((status = TranslateFrequency(series.frequency, kind))) return fail(status, nullptr);
            translated.emplace_back(series.frequency, kind);
        }
        if ((status = ExpandSeries(series, kind))) return fail(status, nullptr);
    } while (NextRecord() == 0);
    m_pFilterQuery.reset();

    // Each day's entries by start time and duration, ties in the order they came; the day's text
    // completes the Id of each into its occurrence id.
    size_t count = 0;
    for (const DayList& list : m_arrDateMap)
        for (uint32_t index : list) count += m_arrLeftOut[index] ? 0 : 1;
    m_arrRepAppts.reserve(count);
    // One element more than there are days, so that day i always spans m_arrDayStart[i] up to but
    // not including m_arrDayStart[i + 1]. Three days with 2, 0 and 1 occurrences give 0, 2, 2, 3.
    m_arrDayStart.assign(days + 1, 0);
    for (size_t i = 0; i < days; ++i) {
        m_arrDayStart[i] = static_cast<uint32_t>(m_arrRepAppts.size());
        DayList& list = m_arrDateMap[i];
        if (list.empty()) continue;
        std::stable_sort(list.begin(), list.end(), [this](uint32_t a, uint32_t b) {
            const COVApptHeader& x = m_arrMade[a];
            const COVApptHeader& y = m_arrMade[b];
            return x.m_nTime != y.m_nTime ? x.m_nTime < y.m_nTime : x.m_nDuration < y.m_nDuration;
        });
        const std::string day = DateText(m_nBegin + static_cast<int32_t>(i));
        for (uint32_t index : list) {
            // Entries the search rejects stay in the lists until here, because a later override
            // record may still have to find and change them.
            if (m_arrLeftOut[index]) continue;
            // An index stands in one day's list only, and only once, so nothing reads the entry
            // after it is moved from.
            m_arrRepAppts.push_back(std::move(m_arrMade[index]));
            // The date is added only now because overrides are matched against the bare series id
            // during the walk. Id 1-4K2 on 5 March 2024 becomes 1-4K203/05/2024, from which
            // IsRepApptId cuts the last ten characters again.
            m_arrRepAppts.back().m_strId += day;
        }
        list.clear();
    }
    m_arrDayStart[days] = static_cast<uint32_t>(m_arrRepAppts.size());
    m_arrMade.clear();
    m_arrLeftOut.clear();
    return SetStatus(0, nullptr);
}

// Calls AddApptToDateMap for each date of the series inside the range. Override records come
// through here too: one written by OverrideRepAppt starts and ends on the same day, so whichever
// of the five frequencies it has, it yields that single day.
uint16_t COVRepApptMgr::ExpandSeries(const Series& series, Repeat kind) {
    if (kind == Repeat::None || !series.start) return 0;
    // The last date the range and the repeat end date allow.
    const int32_t last = series.repeatEnd ? std::min(m_nEnd, series.repeatEnd) : m_nEnd;
    const int32_t first = std::max(series.start, m_nBegin);
    switch (kind) {
    case Repeat::Daily:
    case Repeat::Weekly: {
        int32_t day = first;
        int step = 1;
        if (kind == Repeat::Weekly) {
            step = 7;
            // Moves from the first allowed day to the series' weekday. A Monday series in a range
            // that begins on a Thursday gives (7 - 3) % 7 = 4, and Thursday plus 4 is Monday. The
            // added 7 keeps the left side of % from being negative; when the series starts inside
            // the range the shift is 0.
            day += (7 + COVDate(series.start).GetDayOfWeek() - COVDate(day).GetDayOfWeek()) % 7;
        }
        for (; day <= last; day += step)
            if (uint16_t status = AddApptToDateMap(day, series)) return status;
        break;
    }
    case Repeat::Monthly:
    case Repeat::Quarterly:
    case Repeat::Yearly: {
        // Every occurrence is the start date plus whole months, its day cut to the month's length:
        // the day does not drift, and 29 February is 28 February in the years that have no 29th.
        // Those of months before the range's first are not tried.
        const int step = kind == Repeat::Monthly ? 1 : kind == Repeat::Quarterly ? 3 : 12;
        const COVDate start(series.start);
        const COVDate from(first);
        const int before = (from.GetYear() - start.GetYear()) * 12 + from.GetMonth() - start.GetMonth();
        // Rounds the distance in months down to a whole step, so that the dates stay in phase with
        // the start. A quarterly series from 31 January with a range from 10 August has before =
        // 7, which becomes 6: 31 July is tried and skipped as too early, then 9 months give 31
        // October.
        for (int months = before > 0 ? before / step * step : 0;; months += step) {
            COVDate date = start;
            date.AddMonths(months);
            const int32_t day = date.GetDayNumber();
            // This is the loop's only way out. It is always reached, since the date grows with
            // each step and last is never beyond the end of the range.
            if (day > last) break;
            if (day >= first)
                if (uint16_t status = AddApptToDateMap(day, series)) return status;
        }
        break;
    }
    case Repeat::None:
        break;
    }
    return 0;
}

// Adds a plain record's occurrence to the day, or applies an override to the one already there.
// The caller must pass a day between m_nBegin and m_nEnd, as it indexes the list directly.
// Overrides depend on the creation order of the query: one read before its series would find
// nothing to act on.
uint16_t COVRepApptMgr::AddApptToDateMap(int32_t day, const Series& series) {
    DayList& list = m_arrDateMap[static_cast<size_t>(day - m_nBegin)];
    uint32_t index = 0;
    if (series.isDelete || series.isUpdate) {
        // An override acts on its series' occurrence of the day; without one it does nothing.
        if (series.seriesId.empty()) return 0;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](uint32_t at) { return m_arrMade[at].m_strId == series.seriesId; });
        if (it == list.end()) return 0;
        index = *it;
        // The index leaves the list for both kinds of override. For a delete that is all: the
        // entry stays in m_arrMade, where no list refers to it, because erasing it would shift the
        // indexes of the others.
        list.erase(it);
        if (series.isDelete) return 0;
        // Only the description, duration and time are taken over. The entry keeps its day and the
        // series' id, so a second override of the same day still finds it and, being read later,
        // wins.
        COVApptHeader& moved = m_arrMade[index];
        moved.m_strDescription = series.description;
        moved.m_nDuration = series.minutes;
        moved.m_nTime = series.time;
    } else {
        // Indexes are kept rather than pointers because m_arrMade may reallocate as it grows.
        index = static_cast<uint32_t>(m_arrMade.size());
        COVApptHeader& made = m_arrMade.emplace_back();
        made.m_bGenerated = 1;
        made.m_nDay = day;
        made.m_nTime = series.time;
        made.m_nDuration = series.minutes;
        made.m_strDescription = series.description;
        made.m_strId = series.id;
        m_arrLeftOut.push_back(0);
    }
    // A changed occurrence is tested again with its own values: the search may leave out the
    // series' occurrence and keep the changed one, or the other way round.
    if (m_pFilterQuery) m_arrLeftOut[index] = PassesFilter(m_arrMade[index]) ? 0 : 1;
    list.push_back(index);
    return 0;
}

// Takes an occurrence off a day's list by its bare series id, without the date. The lists are
// filled only while GenRepAppts walks the records; a day outside the range or an id that is not
// there changes nothing.
void COVRepApptMgr::DeleteApptFromDateMap(int32_t day, const char* id) {
    if (day < m_nBegin || day > m_nEnd || static_cast<size_t>(day - m_nBegin) >= m_arrDateMap.size()) return;
    DayList& list = m_arrDateMap[static_cast<size_t>(day - m_nBegin)];
    const std::string name = id ? id : "";
    auto it = std::find_if(list.begin(), list.end(), [&](uint32_t at) { return m_arrMade[at].m_strId == name; });
    if (it != list.end()) list.erase(it);
}

// Tests one occurrence against the owner's search by building a full record for it. An entry is
// left out only when the expression yields a false truth value: if the record cannot be built, the
// evaluation fails, or the result is missing or of another type, the entry is kept.
bool COVRepApptMgr::PassesFilter(const COVApptHeader& entry) {
    // The record is built from the entry's series; the walk goes on from the record it is on.
    std::string walking;
    const bool onRecord = GetIdValue(walking) == 0;
    COVRecord record;
    const uint16_t built = m_pOwner->InitRepApptRec(&record, &entry);
    std::string now;
    // Building the record can move this component to another row. Without going back, NextRecord
    // in GenRepAppts would continue from the wrong place and skip or repeat series.
    if (onRecord && (GetIdValue(now) || now != walking)) PositionById(walking, 0);
    ClearErrorMsg();
    if (built) {
        m_pOwner->ClearErrorMsg();
        return true;
    }
    COVDatum* result = nullptr;
    if (m_pFilterQuery->Evaluate(result, &record, nullptr, 0) || !result) return true;
    const auto* truth = dynamic_cast<const COVBool*>(result);
    return !truth || static_cast<int>(*truth) != 0;
}

void COVRepApptMgr::EmptyRepApptArray() {
    // Emptying m_arrDayStart as well makes IsRepApptId answer 0 at once, instead of using offsets
    // into an array that is gone.
    m_arrRepAppts.clear();
    m_arrDayStart.clear();
}

// --- The occurrences -----------------------------------------------------------------------------------------

int COVRepApptMgr::EnumRepAppts(int first, COVDate& date, COVTime& time, int& duration, std::string& description,
                                std::string& occurrenceId) {
    // A nonzero first restarts at entry 0, otherwise the cursor moves on by one. Past the end the
    // result is 0 and the output arguments keep their old values.
    m_nEnumCursor = first ? 0 : m_nEnumCursor + 1;
    m_bFound = m_nEnumCursor >= 0 && static_cast<size_t>(m_nEnumCursor) < m_arrRepAppts.size() ? 1 : 0;
    if (m_bFound) {
        const COVApptHeader& entry = m_arrRepAppts[static_cast<size_t>(m_nEnumCursor)];
        date = entry.GetStartDate();
        time = entry.GetStartTime();
        duration = entry.m_nDuration;
        description = entry.m_strDescription;
        occurrenceId = entry.m_strId;
    }
    return m_bFound;
}

int COVRepApptMgr::IsRepApptId(const char* id, std::string& seriesId) const {
    const std::string_view text = id ? id : "";
    // An occurrence id needs at least one character of series id in front of the ten of the date.
    if (text.size() <= kDateTextLength || m_arrDayStart.empty()) return 0;
    // The tail must be a date of the range in its stored form; the day's occurrences are searched.
    const std::string tail(text.substr(text.size() - kDateTextLength));
    const int32_t day = DayOf(tail);
    // The range check keeps the index into m_arrDayStart valid. Writing the day back and comparing
    // refuses a tail that reads as a date but is not in the stored form, since no occurrence id
    // could end that way.
    if (!day || day < m_nBegin || day > m_nEnd || DateText(day) != tail) return 0;
    const size_t at = static_cast<size_t>(day - m_nBegin);
    for (uint32_t i = m_arrDayStart[at]; i < m_arrDayStart[at + 1]; ++i)
        if (m_arrRepAppts[i].m_strId == text) {
            seriesId.assign(text.substr(0, text.size() - kDateTextLength));
            return 1;
        }
    return 0;
}

uint16_t COVRepApptMgr::SqlPositionById(std::string& id, COVRecord* record) {
    std::string series;
    // An occurrence has no row of its own, so its id is replaced by that of its series; any other
    // id is looked up as given.
    if (!IsRepApptId(id.c_str(), series)) series = id;
    return COVBCActCal::SqlPositionById(series, record);
}

uint16_t COVRepApptMgr::PositionOnAppt(const COVApptHeader* entry) {
    if (!entry) entry = CursorAppt();
    if (!entry) return Fail(kNoEntry);
    return PositionById(entry->m_strId, 0);
}

// --- Edits of single occurrences --------------------------------------------------------------------------

uint16_t COVRepApptMgr::AuxSqlObj(COVSqlObj*& sqlObj) {
    // The auxiliary object is made at first use and then kept. New records are begun on it so that
    // m_pSqlObj stays on the series record, whose edited values CopyEditedFields has yet to read.
    if (!m_pAuxSqlObj) {
        COVSqlObj* made = nullptr;
        if (uint16_t status = RegAuxSqlObj(GetName(), made)) return status;
        if (uint16_t status = made->Execute(1, 1, 0)) return SetStatus(status, made);
        m_pAuxSqlObj = made;
    }
    sqlObj = m_pAuxSqlObj;
    return 0;
}

uint16_t COVRepApptMgr::CopyEditedFields(COVSqlObj* target, const std::vector<std::string>& leftOut) {
    COVRecord* source = nullptr;
    if (uint16_t status = GetActiveRecord(source)) return status;
    COVSqlField* field = nullptr;
    int position = 0;
    for (int more = m_pSqlObj->EnumAllSqlFields(1, kCopiedFields, field, position); more;
         more = m_pSqlObj->EnumAllSqlFields(0, kCopiedFields, field, position)) {
        const std::string& name = field->GetFieldName();
        if (std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end()) continue;
        // While the record is being edited the new values are taken, otherwise the stored ones.
        // Empty values are not copied, so such a field keeps what NewRecord gave it.
        const std::string* value = nullptr;
        if (source->m_bEditing) source->GetNewFieldData(field->m_nSlot, value);
        else source->GetFieldData(field->m_nSlot, value);
        if (!value || value->empty()) continue;
        if (uint16_t status = target->SetFieldValue(name, *value)) return SetStatus(status, target);
    }
    return 0;
}

// Gives the start date the owner's record has now and the one stored before the edit. For an
// occurrence moved from 5 to 7 March these are 03/07 and 03/05: new records start on the first,
// while the series must give up the second.
uint16_t COVRepApptMgr::OwnerDates(std::string& occurrenceDate, std::string& oldDate) {
    if (uint16_t status = m_pOwner->FieldValue(OVSTR_CAL_START_DATE, occurrenceDate)) return SetStatus(status, m_pOwner);
    COVRecord* current = nullptr;
    if (uint16_t status = m_pOwner->GetActiveRecord(current)) return SetStatus(status, m_pOwner);
    COVSqlField* field = nullptr;
    if (uint16_t status = m_pOwnerSqlObj->GetSqlField(FieldName(OVSTR_CAL_START_DATE), field))
        return SetStatus(status, m_pOwnerSqlObj);
    const std::string* stored = nullptr;
    current->GetFieldData(field->m_nSlot, stored);
    oldDate = stored ? *stored : std::string();
    return 0;
}

uint16_t OVSetOwnerFields(COVSqlObj* target, const std::string& idField, const std::string& id,
                        const std::string& nameField, const std::string& name) {
    if (uint16_t status = target->SetFieldValue(idField, id)) return status;
    COVSqlField* field = nullptr;
    // The name is written only where it is a stored column of the target's base table. A
    // calculated or joined name cannot be set there, so the id alone is enough and the result is
    // still 0.
    if (!target->IsSqlField(nameField, field) || field->IsCalculated() || field->GetTableName() != target->GetBaseTable())
        return 0;
    return target->SetFieldValue(nameField, name);
}

// Removes one date from the current series by writing a DELETE override for it, leaving the series
// record unchanged. The new record needs the repeating flag to be found by this component's own
// search, a frequency because ExpandSeries ignores records without one, and the same day as start
// and repeat end so that it covers nothing else.
uint16_t COVRepApptMgr::OverrideRepAppt(const char* date) {
    COVSqlObj* aux = nullptr;
    if (uint16_t status = AuxSqlObj(aux)) return status;
    std::string id, frequency;
    if (uint16_t status = GetIdValue(id)) return status;
    COVRecord* current = nullptr;
    if (uint16_t status = GetActiveRecord(current)) return status;
    if (uint16_t status = m_pSqlObj->FieldValue(current, FieldName(OVSTR_CAL_FREQUENCY), frequency))
        return SetStatus(status, m_pSqlObj);
    COVRecord record;
    if (uint16_t status = aux->NewRecord(&record, 0, nullptr)) return SetStatus(status, aux);
    const std::string day = date ? date : "";
    const std::pair<std::string, std::string> values[] = {
        {FieldName(OVSTR_CAL_SERIES_ID), id},      {FieldName(OVSTR_CAL_REPEATING), kCalFlagYes},
        {FieldName(OVSTR_CAL_FREQUENCY), frequency}, {FieldName(OVSTR_CAL_OVERRIDE_TYPE), kCalOverrideDelete},
        {FieldName(OVSTR_CAL_START_DATE), day},    {FieldName(OVSTR_CAL_REPEAT_END), day},
    };
    uint16_t status = 0;
    for (const auto& [name, value] : values)
        if ((status = aux->SetFieldValue(name, value))) break;
    if (!status)
        status = OVSetOwnerFields(aux, FieldName(OVSTR_CAL_OWNER_ID), m_pOwner->GetCurrentEmployeeId(),
                                FieldName(OVSTR_CAL_OWNER_NAME), m_pOwner->GetCurrentEmployeeName());
    if (!status) status = aux->WriteRecord(nullptr, 1);
    if (status) {
        SetStatus(status, aux);
        // The message is locked during the undo so that the caller sees why the write failed and
        // not something the undo reports.
        LockErrorMsg();
        aux->UndoRecord();
        UnLockErrorMsg();
        return status;
    }
    m_bOverrideWritten = 1;
    return SetStatus(0, nullptr);
}

// Gives the caller's record and calendar entry the identity of the appointment that has just
// replaced an occurrence. It acts only after OverrideRepAppt has succeeded, and clears the flag
// first so that one override is handled once. Either argument may be null.
uint16_t COVRepApptMgr::ProcessOverrideRec(COVRecord* record, COVApptHeader* entry) {
    if (!m_bOverrideWritten) return 0;
    m_bOverrideWritten = 0;
    std::string newId;
    if (uint16_t status = m_pOwnerSqlObj->FieldValue(nullptr, kCalIdField, newId)) return SetStatus(status, m_pOwnerSqlObj);
    if (entry) entry->m_strId = newId;
    if (record) {
        COVSqlField* idField = nullptr;
        COVSqlField* modField = nullptr;
        if (uint16_t status = m_pOwnerSqlObj->GetSqlField(GetLocalString(OVSTR_CAL_ROW_ID), idField))
            return SetStatus(status, m_pOwnerSqlObj);
        if (uint16_t status = m_pOwnerSqlObj->GetSqlField(GetLocalString(OVSTR_CAL_MOD_ID), modField))
            return SetStatus(status, m_pOwnerSqlObj);
        const std::string* held = nullptr;
        record->GetFieldData(idField->m_nSlot, held);
        // The old id is copied because held points to data of the record, which the next line
        // overwrites; MapOverrideId needs both ids.
        const std::string oldId = held ? *held : std::string();
        record->SetFieldData(idField->m_nSlot, &newId);
        m_pOwner->MapOverrideId(newId, oldId);
        std::string modId;
        if (uint16_t status = m_pOwnerSqlObj->FieldValue(nullptr, GetLocalString(OVSTR_CAL_MOD_ID), modId))
            return SetStatus(status, m_pOwnerSqlObj);
        record->SetFieldData(modField->m_nSlot, &modId);
        if (entry) {
            entry->m_bGenerated = 0;
            // The entry gets a record of its own, as the one passed in belongs to the caller.
            auto copy = std::make_unique<COVRecord>();
            copy->CopyRecord(*record, 1);
            entry->m_pRecord = std::move(copy);
        }
    } else if (entry) {
        entry->m_bGenerated = 0;
    }
    return SetStatus(0, nullptr);
}

uint16_t COVRepApptMgr::SqlDeleteRecord(COVRecord* record) {
    if (uint16_t status = SqlPositionOnRec(record)) return status;
    std::string occurrence, start;
    if (uint16_t status = m_pOwner->FieldValue(OVSTR_CAL_START_DATE, occurrence)) return SetStatus(status, m_pOwner);
    if (uint16_t status = m_pSqlObj->FieldValue(record, FieldName(OVSTR_CAL_START_DATE), start))
        return SetStatus(status, m_pSqlObj);
    // Day numbers are compared, not texts, so two spellings of the same date count as equal.
    const int32_t day = DayOf(occurrence);
    // The first occurrence takes the whole series with it.
    if (day == DayOf(start)) return COVBCActCal::SqlDeleteRecord(record);
    // A later one ends the series the day before, which removes it and every one after it.
    if (uint16_t status = m_pSqlObj->UpdateRecord(record)) return SetStatus(status, m_pSqlObj);
    // In a daily series from 1 March, deleting the occurrence of 5 March sets the repeat end to
    // 03/04, leaving four occurrences.
    uint16_t status = m_pSqlObj->SetFieldValue(FieldName(OVSTR_CAL_REPEAT_END), DateText(day - 1));
    if (!status) status = m_pSqlObj->WriteRecord(nullptr, 1);
    if (status) {
        SetStatus(status, m_pSqlObj);
        LockErrorMsg();
        m_pSqlObj->UndoRecord();
        UnLockErrorMsg();
        return status;
    }
    return SetStatus(0, nullptr);
}

// Saves an edited occurrence in one of three ways: as a plain appointment if it no longer repeats,
// as a change of the whole series if it is the first occurrence, or else by splitting the series
// in two. The dates are read before anything else because the first way begins a new record on the
// owner's SQL object.
uint16_t COVRepApptMgr::SqlWriteRecord() {
    std::string occurrenceDate, oldDate;
    if (uint16_t status = OwnerDates(occurrenceDate, oldDate)) return status;
    COVRecord* series = nullptr;
    if (uint16_t status = GetActiveRecord(series)) return status;
    std::string repeating;
    if (uint16_t status = FieldValue(OVSTR_CAL_REPEATING, repeating)) return status;
    const std::string& ownerIdField = FieldName(OVSTR_CAL_OWNER_ID);
    const std::string& ownerNameField = FieldName(OVSTR_CAL_OWNER_NAME);
    const std::string& startField = FieldName(OVSTR_CAL_START_DATE);
    // A new record of target that was begun (and written) is taken back after a failure.
    auto giveUp = [this](uint16_t status, COVSqlObj* target, COVRecord* made, bool written) {
        SetStatus(status, target);
        LockErrorMsg();
        // A record already written has to be deleted; one only begun is simply undone.
        if (written) target->DeleteRecord(made, 1);
        else target->UndoRecord();
        UnLockErrorMsg();
        return status;
    };
    if (repeating != kCalFlagYes) {
        // The occurrence becomes a plain appointment of its own; the series loses that date.
        COVSqlObj* target = m_pOwnerSqlObj;
        COVRecord made;
        if (uint16_t status = target->NewRecord(&made, 0, nullptr)) return SetStatus(status, target);
        uint16_t status = CopyEditedFields(target, {FieldName(OVSTR_CAL_REPEATING), FieldName(OVSTR_CAL_FREQUENCY),
                                                    FieldName(OVSTR_CAL_REPEAT_END), kCalActivityUid});
        // CopyEditedFields took its values from the series record, so the occurrence's own date
        // has to be set after it.
        if (!status) status = target->SetFieldValue(startField, occurrenceDate);
        if (!status)
            status = OVSetOwnerFields(target, ownerIdField, m_pOwner->GetCurrentEmployeeId(), ownerNameField,
                                    m_pOwner->GetCurrentEmployeeName());
        if (!status) status = target->WriteRecord(nullptr, 1);
        if (status) return giveUp(status, target, &made, false);
        // The override is made for the old date, the one the series still produces. If it fails,
        // the new appointment is deleted again, or the day would show both.
        if ((status = OverrideRepAppt(oldDate.c_str()))) return giveUp(status, target, &made, true);
        // The edits now live in the new appointment, so they are dropped here and the series keeps
        // its own values.
        m_pSqlObj->UndoRecord();
        return SetStatus(0, nullptr);
    }
    COVSqlField* startSqlField = nullptr;
    if (uint16_t status = m_pSqlObj->GetSqlField(startField, startSqlField)) return SetStatus(status, m_pSqlObj);
    const std::string* stored = nullptr;
    series->GetFieldData(startSqlField->m_nSlot, stored);
    // A change at the first occurrence is a change of the whole series.
    if (DayOf(oldDate) == DayOf(stored ? *stored : std::string())) return COVBCActCal::SqlWriteRecord();

    // A later occurrence: a new series from its date with the change, the old one ending before.
    COVSqlObj* aux = nullptr;
    if (uint16_t status = AuxSqlObj(aux)) return status;
    COVRecord made;
    if (uint16_t status = aux->NewRecord(&made, 0, nullptr)) return SetStatus(status, aux);
    // The repeat settings are copied this time, so the new series goes on with the frequency and
    // repeat end of the edited record.
    uint16_t status = CopyEditedFields(aux, {kCalActivityUid});
    if (!status) status = aux->SetFieldValue(startField, occurrenceDate);
    if (!status) status = aux->WriteRecord(nullptr, 1);
    if (status) return giveUp(status, aux, &made, false);
    // The edits must be dropped before the old series is opened again to be shortened; otherwise
    // they would be written to its earlier occurrences too.
    m_pSqlObj->UndoRecord();
    status = m_pSqlObj->UpdateRecord(series);
    // The cut follows the old date, not the new one. If the 18 March occurrence of a weekly series
    // from 4 March is moved to 20 March, the new series starts on 03/20 and the old one gets 03/17
    // as its end, so 11 March is its last.
    if (!status) status = m_pSqlObj->SetFieldValue(FieldName(OVSTR_CAL_REPEAT_END), DateText(DayOf(oldDate) - 1));
    if (!status) status = m_pSqlObj->WriteRecord(nullptr, 1);
    if (status) {
        LockErrorMsg();
        m_pSqlObj->UndoRecord();
        UnLockErrorMsg();
        // The new series is already stored and the old one was not shortened, so the new one is
        // deleted; keeping both would show the later dates twice.
        return giveUp(status, aux, &made, true);
    }
    return SetStatus(0, nullptr);
}
