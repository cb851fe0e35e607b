// Speed of the calendar (COVBCCalendar with its repeating-appointment manager, calendarbc) on a
// copy of the sample whose activities are replaced by 2000 series of the sample user's (every
// frequency, one in ten with two override records) and 1000 plain appointments: the calendar's
// query run again and the series read again, expanded over the range and merged with the plain
// appointments into one array, for a month grid (June 1999, five weeks) and for the whole of 1999.
// The baseline runs the same two statements (the manager's and the calendar's, taken from the
// session's trace with their values) on a plain SQLite connection, every column read as text, and
// expands the series with std::chrono under the same rules into a vector in the same order (date,
// start time, duration; occurrences before plain appointments of the same three). Run interleaved
// (harness.h); each run is checked by a digest of the date, time, duration and id of every entry
// in order, which must be the baseline's; before each round one series moves by a minute, so the
// result changes. --benchmark_filter=REGEX and --benchmark_repetitions=N as in the other programs.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/digest.h"
#include "bench/engine_fixture.h"
#include "bench/harness.h"
#include "bench/sample_root.h"
#include "datamgr/model/product_config.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "platform/core/text.h"
#include "plugins/calendar/calendarbc/bc_calendar.h"

namespace {

namespace chr = std::chrono;

constexpr int kSeries = 2000;
constexpr int kPlain = 1000;
constexpr const char* kOwnerId = "0-EMP1";
// The series that moves before each round: weekly from Monday 4 January 1999, without an end.
constexpr const char* kMoved = "B-S1";

// The ranges: the calendar's view and its grid dates.
struct Range {
    const char* name;
    const char* what;
    const char* view;
    const char* begin;
    const char* end;
};
constexpr Range kRanges[] = {
    {"Month", "calendar: month grid, 5 weeks", "06/15/1999", "06/15/1999", "06/15/1999"},
    {"Year", "calendar: the year 1999", "01/01/1999", "01/01/1999", "01/01/2000"},
};

// --- Dates as the baseline counts them ------------------------------------------------------------

// "YYYY-MM-DD" as days since 1970 (0 when not a date: no row holds that day).
int DayOf(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return 0;
    const int y = std::atoi(std::string(text.substr(0, 4)).c_str());
    const unsigned m = static_cast<unsigned>(std::atoi(std::string(text.substr(5, 2)).c_str()));
    const unsigned d = static_cast<unsigned>(std::atoi(std::string(text.substr(8, 2)).c_str()));
    const chr::year_month_day ymd{chr::year{y}, chr::month{m}, chr::day{d}};
    return ymd.ok() ? static_cast<int>(chr::sys_days{ymd}.time_since_epoch().count()) : 0;
}
chr::year_month_day Ymd(int day) { return chr::year_month_day{chr::sys_days{chr::days{day}}}; }
// "YYYY-MM-DD" and "MM/DD/YYYY" of a day.
std::string Stored(int day) {
    const chr::year_month_day ymd = Ymd(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}
std::string Shown(int day) {
    const chr::year_month_day ymd = Ymd(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
    return text;
}
// The start plus whole months, the day cut to the month's length.
int AddMonths(int start, int months) {
    const chr::year_month_day ymd = Ymd(start);
    const chr::year_month ym = chr::year_month{ymd.year(), ymd.month()} + chr::months{months};
    const chr::day last = chr::year_month_day_last{ym.year(), chr::month_day_last{ym.month()}}.day();
    return static_cast<int>(chr::sys_days{ym / std::min(ymd.day(), last)}.time_since_epoch().count());
}
int Weekday(int day) { return static_cast<int>(chr::weekday{chr::sys_days{chr::days{day}}}.c_encoding()); }
// "HH:MM:SS" as seconds, -1 when empty (it sorts first, as the database orders it).
int SecondsOf(std::string_view text) {
    if (text.size() < 8) return -1;
    return std::atoi(std::string(text.substr(0, 2)).c_str()) * 3600 + std::atoi(std::string(text.substr(3, 2)).c_str()) * 60 +
           std::atoi(std::string(text.substr(6, 2)).c_str());
}
std::string TimeText(int seconds) {
    if (seconds < 0) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

enum class Repeat { None, Daily, Weekly, Monthly, Quarterly, Yearly };
// The frequencies as the rows hold them (the texts the list of values shows).
constexpr const char* kFrequencies[] = {"Daily", "Weekly", "Monthly", "Every 3 Months", "Yearly"};
Repeat RepeatOf(std::string_view text) {
    for (int i = 0; i < 5; ++i)
        if (text == kFrequencies[i]) return static_cast<Repeat>(i + 1);
    return Repeat::None;
}
// The n-th occurrence of a series from its start (n from 0), without an end.
int Occurrence(int start, Repeat kind, int n) {
    switch (kind) {
    case Repeat::Daily: return start + n;
    case Repeat::Weekly: return start + 7 * n;
    case Repeat::Monthly: return AddMonths(start, n);
    case Repeat::Quarterly: return AddMonths(start, 3 * n);
    case Repeat::Yearly: return AddMonths(start, 12 * n);
    case Repeat::None: break;
    }
    return start;
}

// --- The data -----------------------------------------------------------------------------------------

std::string Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string error = message ? message : "sqlite3_exec failed";
    sqlite3_free(message);
    return error;
}

// One row of OV_ACTIVITY (empty texts are NULL).
struct Row {
    std::string id, created, description, start, time, duration, repeating, frequency, repeatEnd, overrideType, series,
        excluded;
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    const int first = DayOf("1998-07-01");
    auto created = [](int base, int n) {
        return Stored(DayOf("2020-01-01") + base) + " " + TimeText(n % 86400);
    };
    for (int n = 0; n < kSeries; ++n) {
        const auto kind = static_cast<Repeat>(n % 5 + 1);
        // The first five start in the first days of 1999 and never end, so every range has them.
        const int start = n < 5 ? DayOf("1999-01-01") + n + (n == 1 ? 3 : 0) : first + n * 53 % 600;
        int end = 0;
        if (n >= 5) {
            if (kind == Repeat::Daily) end = start + 20 + n % 70;
            else if (kind == Repeat::Weekly) end = n % 3 == 0 ? start + 7 * (10 + n % 30) : 0;
            else end = n % 4 == 0 ? start + 400 : 0;
        }
        const int time = n % 97 == 0 ? -1 : 7 * 3600 + 900 * (n % 44);
        Row series{"B-S" + std::to_string(n), created(0, n), "Series " + std::to_string(n), Stored(start), TimeText(time),
                   std::to_string(15 * (1 + n % 8)), "Y", kFrequencies[n % 5], end ? Stored(end) : "", "", "", "N"};
        rows.push_back(series);
        if (n % 10) continue;
        // One in ten: its second occurrence left out, its third later and shorter.
        Row removed = series;
        removed.id = "B-D" + std::to_string(n);
        removed.created = created(1, n);
        removed.start = removed.repeatEnd = Stored(Occurrence(start, kind, 1));
        removed.overrideType = "DELETE";
        removed.series = series.id;
        Row moved = removed;
        moved.id = "B-U" + std::to_string(n);
        moved.start = moved.repeatEnd = Stored(Occurrence(start, kind, 2));
        moved.overrideType = "UPDATE";
        moved.time = TimeText(time < 0 ? 12 * 3600 : time + 1800);
        moved.duration = "10";
        moved.description = series.description + ", moved";
        rows.push_back(removed);
        rows.push_back(moved);
    }
    for (int n = 0; n < kPlain; ++n) {
        // Some excluded and some without a time: the month's query takes neither.
        const int time = n % 60 == 0 ? -1 : 8 * 3600 + 900 * (n % 40);
        rows.push_back({"B-P" + std::to_string(n), created(2, n), "Appointment " + std::to_string(n),
                        Stored(DayOf("1999-01-01") + n * 7 % 365), TimeText(time), std::to_string(30 + n % 3 * 15), "N", "",
                        "", "", "", n % 50 == 0 ? "Y" : "N"});
    }
    return rows;
}

std::string Generate(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return file + ": cannot be opened";
    }
    std::string error = Exec(db, "BEGIN; DELETE FROM OV_ACT_CONTACT; DELETE FROM OV_ACTIVITY");
    sqlite3_stmt* insert = nullptr;
    if (error.empty() &&
        sqlite3_prepare_v2(db,
                           "INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, REPEAT_FLG, "
                           "REPEAT_FREQ, REPEAT_END_DT, OVERRIDE_TYPE, SERIES_ID, EXCLUDE_FLG, ALARM_FLG, OWNER_ID) VALUES "
                           "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'N', ?13)",
                           -1, &insert, nullptr) != SQLITE_OK)
        error = sqlite3_errmsg(db);
    for (const Row& row : Rows()) {
        if (!error.empty()) break;
        int at = 0;
        for (const std::string* value : {&row.id, &row.created, &row.description, &row.start, &row.time, &row.duration,
                                         &row.repeating, &row.frequency, &row.repeatEnd, &row.overrideType, &row.series,
                                         &row.excluded}) {
            ++at;
            if (value->empty()) sqlite3_bind_null(insert, at);
            else sqlite3_bind_text(insert, at, value->c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_bind_text(insert, 13, kOwnerId, -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) error = sqlite3_errmsg(db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (error.empty()) error = Exec(db, "COMMIT");
    sqlite3_close(db);
    return error;
}

// --- The session -------------------------------------------------------------------------------------

std::vector<std::string>& TracedSql() {
    static std::vector<std::string> traced;
    return traced;
}
void TraceSql(const char* text) { TracedSql().push_back(text ? text : ""); }

// A statement as SQLite takes it, with the values the session bound to it (as stored texts).
struct Statement {
    std::string sql;
    std::vector<std::string> values;
};

// The statements on OV_ACTIVITY in the trace, in order: each begins with SELECT; its bound values
// follow it, each after a line "Bind variable <n>: ".
std::vector<Statement> ActivityStatements(std::string& error) {
    std::vector<Statement> found;
    const std::vector<std::string>& lines = TracedSql();
    bool ours = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("SELECT", 0) == 0) {
            ours = line.find("OV_ACTIVITY") != std::string::npos;
            if (!ours) continue;
            found.push_back({bench::SqliteText(line, error), {}});
            if (!error.empty()) return {};
        } else if (ours && line.rfind("Bind variable ", 0) == 0 && i + 1 < lines.size()) {
            std::string value = lines[++i];
            // A date is bound as the layer stores it.
            if (value.size() == 19 && value[2] == '/' && value[5] == '/' && value.substr(10) == " 00:00:00")
                value = value.substr(6, 4) + "-" + value.substr(0, 2) + "-" + value.substr(3, 2);
            found.back().values.push_back(value);
        }
    }
    return found;
}

struct CalendarSession {
    std::string error;
    std::string folder, file, password;
    bool started = false;
    std::unique_ptr<COVProductConfig> config;
    std::unique_ptr<COVModel> model;
    // Per range: the manager's statement and the calendar's.
    std::vector<Statement> manager, calendar;

    void Start() {
        folder = bench::NewTempFolder("ov-bench-calendar-", error);
        if (folder.empty()) return;
        file = bench::CopySampleRoot(folder, password, error);
        if (file.empty()) return;
        if (std::string e = Generate(file); !e.empty()) {
            error = "the appointments: " + e;
            return;
        }
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(folder, "locks").c_str(), 1);
        if (QRXObjMgrDLLInit("ENU") != 0) {
            error = "the object manager did not start";
            return;
        }
        started = true;
        config = std::make_unique<COVProductConfig>();
        if (!config->ReadFile(ov::JoinPath(folder, "ORVANE.CFG").c_str())) {
            error = "the configuration: " + bench::FirstMessage(*config);
            return;
        }
        model = std::make_unique<COVModel>();
        if (model->Load(config.get()) || model->SetupDataSource() || model->Login(storetest::SampleLogon(password), TraceSql)) {
            error = "the session: " + bench::FirstMessage(*model);
            return;
        }
        // Each range executed once, traced: the manager reads its series, then the calendar its rows.
        for (const Range& range : kRanges) {
            COVBusObj* bo = nullptr;
            COVBCCalendar* shown = Open(bo);
            if (!shown) return;
            TracedSql().clear();
            if (shown->InitCalendar(COVDate(range.view), COVDate(range.begin), COVDate(range.end), COVTime(), COVTime(),
                                    1, CALENDARTYPE_MONTH) ||
                shown->Execute(0, 0, 0))
                error = "the calendar: " + bench::FirstMessage(*shown);
            bo->Release();
            if (!error.empty()) return;
            std::vector<Statement> statements = ActivityStatements(error);
            if (!error.empty()) return;
            if (statements.size() != 2) {
                error = std::to_string(statements.size()) + " statements on the activities in the trace, not 2";
                return;
            }
            manager.push_back(statements[0]);
            calendar.push_back(statements[1]);
        }
        model->SetSqlTextCallback(nullptr);
    }
    // A new business object "Calendar" and its calendar, or null with the error.
    COVBCCalendar* Open(COVBusObj*& bo) {
        COVBusComp* bc = nullptr;
        if (model->GetBusObj("Calendar", bo) || !bo || bo->GetBusComp("Calendar", bc)) {
            error = "the business object Calendar: " + bench::FirstMessage(*model);
            return nullptr;
        }
        auto* shown = dynamic_cast<COVBCCalendar*>(bc);
        if (!shown) error = "Calendar is not a COVBCCalendar";
        return shown;
    }
    ~CalendarSession() {
        model.reset();
        config.reset();
        if (started) QRXObjMgrDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

CalendarSession* g_session = nullptr;

CalendarSession& Session() {
    if (!g_session) {
        g_session = new CalendarSession;
        g_session->Start();
    }
    return *g_session;
}

// --- The sides -----------------------------------------------------------------------------------------

class Engine : public bench::Side {
public:
    explicit Engine(const Range& range) : m_range(range) {}
    ~Engine() override {
        if (m_bo) m_bo->Release();
    }
    std::string Setup() override {
        CalendarSession& s = Session();
        if (!s.error.empty()) return s.error;
        m_calendar = s.Open(m_bo);
        if (!m_calendar) return s.error;
        if (m_calendar->InitCalendar(COVDate(m_range.view), COVDate(m_range.begin), COVDate(m_range.end), COVTime(),
                                     COVTime(), 1, CALENDARTYPE_MONTH))
            return "InitCalendar: " + bench::FirstMessage(*m_calendar);
        return {};
    }
    std::string Run(int iterations, bench::Stopwatch& watch) override {
        watch.Start();
        for (int n = 0; n < iterations; ++n) {
            // The query again, and the manager's series read again.
            if (m_calendar->InitCalendarReset() || m_calendar->Execute(0, 0, 0))
                return "execute: " + bench::FirstMessage(*m_calendar);
        }
        watch.Stop();
        return {};
    }
    std::string Check(std::string& digest) override {
        bench::Digest sum;
        std::string text;
        for (int i = 0; i < m_calendar->GetApptCount(); ++i) {
            const COVApptHeader& entry = *m_calendar->GetAppt(i);
            entry.GetStartDate().GetAsString(text);
            sum.Add(text);
            entry.GetStartTime().GetAsString(text);
            sum.Add(text);
            sum.Add(std::to_string(entry.GetDuration()));
            sum.Add(entry.GetId());
            sum.EndRow();
        }
        digest = sum.Text();
        return m_calendar->GetApptCount() ? std::string() : "no appointments";
    }

private:
    const Range& m_range;
    COVBusObj* m_bo = nullptr;
    COVBCCalendar* m_calendar = nullptr;
};

class Baseline : public bench::Side {
public:
    explicit Baseline(size_t range) : m_range(range) {}
    ~Baseline() override {
        sqlite3_finalize(m_series);
        sqlite3_finalize(m_rows);
        sqlite3_close(m_db);
    }
    std::string Setup() override {
        CalendarSession& s = Session();
        if (!s.error.empty()) return s.error;
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return "sqlite3_open_v2 failed";
        sqlite3_stmt* attach = nullptr;
        if (sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS ORVSALES", -1, &attach, nullptr) != SQLITE_OK)
            return sqlite3_errmsg(m_db);
        sqlite3_bind_text(attach, 1, s.file.c_str(), -1, SQLITE_TRANSIENT);
        const int attached = sqlite3_step(attach);
        sqlite3_finalize(attach);
        if (attached != SQLITE_DONE) return sqlite3_errmsg(m_db);
        if (std::string e = PrepareStatement(s.manager[m_range], m_series); !e.empty()) return "the manager's statement: " + e;
        if (std::string e = PrepareStatement(s.calendar[m_range], m_rows); !e.empty()) return "the calendar's statement: " + e;
        // The range: the calendar's first two values.
        m_begin = DayOf(s.calendar[m_range].values.at(0));
        m_end = DayOf(s.calendar[m_range].values.at(1)) - 1;
        if (!m_begin || m_end < m_begin) return "the range is not in the calendar's statement";
        if (std::string e = Find(m_series, kSeriesColumns, m_seriesAt); !e.empty()) return "the manager's statement: " + e;
        if (std::string e = Find(m_rows, kRowColumns, m_rowAt); !e.empty()) return "the calendar's statement: " + e;
        return {};
    }
    std::string Run(int iterations, bench::Stopwatch& watch) override {
        watch.Start();
        for (int n = 0; n < iterations; ++n)
            if (std::string e = Once(); !e.empty()) return e;
        watch.Stop();
        return {};
    }
    std::string Check(std::string& digest) override {
        bench::Digest sum;
        for (const Entry& entry : m_result) {
            sum.Add(Stored(entry.day));
            sum.Add(TimeText(entry.time));
            sum.Add(std::to_string(entry.duration));
            sum.Add(entry.id);
            sum.EndRow();
        }
        digest = sum.Text();
        return m_result.empty() ? "no appointments" : std::string();
    }

private:
    struct Entry {
        int day = 0;
        int time = -1;
        int duration = 0;
        std::string description;
        std::string id;
    };

    std::string PrepareStatement(const Statement& statement, sqlite3_stmt*& stmt) {
        if (sqlite3_prepare_v2(m_db, statement.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(m_db);
        for (size_t i = 0; i < statement.values.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), statement.values[i].c_str(), -1, SQLITE_TRANSIENT);
        return {};
    }
    static std::string_view Column(sqlite3_stmt* stmt, int at) {
        const unsigned char* text = sqlite3_column_text(stmt, at);
        return text ? std::string_view(reinterpret_cast<const char*>(text),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, at)))
                    : std::string_view();
    }
    // The columns the expansion reads, by the names the statements give them.
    static constexpr const char* kSeriesColumns[] = {"ROW_ID",      "START_DT",      "START_TM",      "DURATION", "DESCRIPTION",
                                                     "REPEAT_FREQ", "REPEAT_END_DT", "OVERRIDE_TYPE", "SERIES_ID"};
    static constexpr const char* kRowColumns[] = {"ROW_ID", "START_DT", "START_TM", "DURATION", "DESCRIPTION"};
    template <size_t N>
    static std::string Find(sqlite3_stmt* stmt, const char* const (&names)[N], std::vector<size_t>& at) {
        at.clear();
        for (const char* name : names) {
            int i = 0;
            while (i < sqlite3_column_count(stmt) && std::string_view(sqlite3_column_name(stmt, i)) != name) ++i;
            if (i == sqlite3_column_count(stmt)) return std::string("no column ") + name;
            at.push_back(static_cast<size_t>(i));
        }
        return {};
    }
    static int Minutes(std::string_view text) { return text.empty() ? 0 : std::atoi(std::string(text).c_str()); }

    // Every column of every row read as text, as a record holds them.
    void ReadColumns(sqlite3_stmt* stmt) {
        const int columns = sqlite3_column_count(stmt);
        if (static_cast<int>(m_values.size()) < columns) m_values.resize(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) m_values[static_cast<size_t>(i)].assign(Column(stmt, i));
    }

    std::string Once() {
        const size_t days = static_cast<size_t>(m_end - m_begin + 1);
        m_dayLists.assign(days, {});
        m_made.clear();
        // The series and override records, in the order they were made.
        sqlite3_reset(m_series);
        int step = 0;
        while ((step = sqlite3_step(m_series)) == SQLITE_ROW) {
            ReadColumns(m_series);
            const std::string& id = m_values[m_seriesAt[0]];
            const int start = DayOf(m_values[m_seriesAt[1]]);
            const int time = SecondsOf(m_values[m_seriesAt[2]]);
            const int minutes = Minutes(m_values[m_seriesAt[3]]);
            const std::string& description = m_values[m_seriesAt[4]];
            const Repeat kind = RepeatOf(m_values[m_seriesAt[5]]);
            const int repeatEnd = DayOf(m_values[m_seriesAt[6]]);
            const std::string& type = m_values[m_seriesAt[7]];
            const std::string& series = m_values[m_seriesAt[8]];
            if (repeatEnd && repeatEnd < m_begin) continue;
            if (kind == Repeat::None || !start) continue;
            const bool isUpdate = type == "UPDATE" || type == "NUPDATE";
            const bool isDelete = type == "DELETE" || type == "NDELETE";
            const int last = repeatEnd ? std::min(m_end, repeatEnd) : m_end;
            const int first = std::max(start, m_begin);
            auto add = [&](int day) {
                std::vector<int>& list = m_dayLists[static_cast<size_t>(day - m_begin)];
                if (isUpdate || isDelete) {
                    if (series.empty()) return;
                    auto it = std::find_if(list.begin(), list.end(), [&](int at) { return m_made[static_cast<size_t>(at)].id == series; });
                    if (it == list.end()) return;
                    const int at = *it;
                    list.erase(it);
                    if (isDelete) return;
                    Entry& moved = m_made[static_cast<size_t>(at)];
                    moved.time = time;
                    moved.duration = minutes;
                    moved.description = description;
                    list.push_back(at);
                    return;
                }
                list.push_back(static_cast<int>(m_made.size()));
                m_made.push_back({day, time, minutes, description, id});
            };
            if (kind == Repeat::Daily || kind == Repeat::Weekly) {
                const int every = kind == Repeat::Daily ? 1 : 7;
                int day = first;
                if (kind == Repeat::Weekly) day += (7 + Weekday(start) - Weekday(day)) % 7;
                for (; day <= last; day += every) add(day);
            } else {
                const int every = kind == Repeat::Monthly ? 1 : kind == Repeat::Quarterly ? 3 : 12;
                const chr::year_month_day from = Ymd(first), begun = Ymd(start);
                const int before = (static_cast<int>(from.year()) - static_cast<int>(begun.year())) * 12 +
                                   static_cast<int>(static_cast<unsigned>(from.month())) -
                                   static_cast<int>(static_cast<unsigned>(begun.month()));
                for (int months = before > 0 ? before / every * every : 0;; months += every) {
                    const int day = AddMonths(start, months);
                    if (day > last) break;
                    if (day >= first) add(day);
                }
            }
        }
        if (step != SQLITE_DONE) return std::string("the series: ") + sqlite3_errmsg(m_db);
        // The occurrences day by day, each day by time and duration, ties as they came.
        m_occurrences.clear();
        for (size_t i = 0; i < days; ++i) {
            std::vector<int>& list = m_dayLists[i];
            if (list.empty()) continue;
            std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
                const Entry& x = m_made[static_cast<size_t>(a)];
                const Entry& y = m_made[static_cast<size_t>(b)];
                return x.time != y.time ? x.time < y.time : x.duration < y.duration;
            });
            const std::string shown = Shown(m_begin + static_cast<int>(i));
            for (int at : list) {
                m_occurrences.push_back(std::move(m_made[static_cast<size_t>(at)]));
                m_occurrences.back().id += shown;
            }
        }
        // The plain appointments in the statement's order.
        m_plain.clear();
        sqlite3_reset(m_rows);
        while ((step = sqlite3_step(m_rows)) == SQLITE_ROW) {
            ReadColumns(m_rows);
            m_plain.push_back({DayOf(m_values[m_rowAt[1]]), SecondsOf(m_values[m_rowAt[2]]), Minutes(m_values[m_rowAt[3]]),
                               m_values[m_rowAt[4]], m_values[m_rowAt[0]]});
        }
        if (step != SQLITE_DONE) return std::string("the appointments: ") + sqlite3_errmsg(m_db);
        // Merged: an occurrence before the appointments of the same date, time and duration.
        m_result.clear();
        m_result.reserve(m_occurrences.size() + m_plain.size());
        std::merge(std::make_move_iterator(m_occurrences.begin()), std::make_move_iterator(m_occurrences.end()),
                   std::make_move_iterator(m_plain.begin()), std::make_move_iterator(m_plain.end()),
                   std::back_inserter(m_result), [](const Entry& row, const Entry& occurrence) {
                       if (row.day != occurrence.day) return row.day < occurrence.day;
                       if (row.time != occurrence.time) return row.time < occurrence.time;
                       return row.duration < occurrence.duration;
                   });
        return {};
    }

    size_t m_range;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_series = nullptr;
    sqlite3_stmt* m_rows = nullptr;
    int m_begin = 0, m_end = 0;
    std::vector<size_t> m_seriesAt, m_rowAt;
    std::vector<std::string> m_values;
    std::vector<std::vector<int>> m_dayLists;
    std::vector<Entry> m_made, m_occurrences, m_plain, m_result;
};

// Before each round: the moved series one minute later (from 10:00 on), so that both results change.
std::string MoveSeries() {
    static int minute = 0;
    ++minute;
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(Session().file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) error = "cannot be opened";
    if (error.empty())
        error = Exec(db, "UPDATE OV_ACTIVITY SET START_TM = '" + TimeText(10 * 3600 + 60 * (minute % 600)) +
                             "' WHERE ROW_ID = '" + kMoved + "'");
    sqlite3_close(db);
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    if (!Session().error.empty()) {
        std::cerr << Session().error << "\n";
        return 2;
    }
    std::vector<bench::Pair> pairs;
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        bench::Pair pair;
        pair.name = kRanges[i].name;
        pair.what = kRanges[i].what;
        pair.goal = {"<= 2.0x", 2.0, false};
        pair.repetitions = 15;
        pair.seconds = 0.25;
        pair.engine = std::make_unique<Engine>(kRanges[i]);
        pair.baseline = std::make_unique<Baseline>(i);
        pair.change = MoveSeries;
        pairs.push_back(std::move(pair));
    }
    std::vector<bench::Outcome> outcomes = bench::RunPairs(pairs, options, &std::cout);
    delete g_session;
    return bench::FinishProgram(std::cout, outcomes);
}
