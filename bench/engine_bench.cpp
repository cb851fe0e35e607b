// Speed of the data engine on a generated database of 100 000 rows of the bench business component
// (12 fields of mixed types and the system fields), each against a baseline of plain SQLite calls
// measured in the same run:
//   fetch:  query and full fetch of every row and field through the SQL object into its row cache,
//           against sqlite3_prepare_v2 / sqlite3_step / sqlite3_column_text of the same statement;
//   search: a search specification parsed and the SQL object's statement written, against
//           sqlite3_prepare_v2 of that statement;
//   page:   a page of 20 rows positioned by id in the middle of the table, the search limited as
//           the business component positions (the row read directly past the searched rows),
//           against the same statements stepped as far;
//   update: 10 000 guarded updates through the engine, against the same UPDATE statements, each
//           side committing every row; compared by CPU time, as the wait for the disk to flush a
//           commit is the same on both sides and varies far more than the work itself;
//   memory: the row cache's peak heap bytes for the full fetch against the text size of the data.
// The program ends with a table of the ratios and their goals.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/tests/alloc_count.h"
#include "bench/engine_fixture.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

namespace {

using bench::Session;

// The search specification of the search benchmark: comparisons of text, number and date fields
// with AND, OR, NOT and LIKE.
constexpr const char* kSearchSpec =
    "[Name] LIKE 'Heron*' AND ([Status] = 'Open' OR [Status] = 'Pending') AND [Amount] >= 250.5"
    " AND NOT [City] = 'Leeds' AND [Quantity] < 400 AND [Active] = 'Y'";

// Text bytes of the full fetch and the row cache's heap bytes, filled by the memory benchmark.
struct MemoryFigures {
    long long textBytes = 0;
    long long peakBytes = 0;
    long long keptBytes = 0;
};
MemoryFigures g_memory;

bool Ready(benchmark::State& state, const std::string& error) {
    if (error.empty()) return true;
    state.SkipWithError(error.c_str());
    return false;
}

std::string FirstText(COVObjectBase& o) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    return o.GetErrorMsg(0, number, text, more) ? std::to_string(number) + ": " + text : std::string("no message");
}

// A SQL object of the bench component with every field in its select list, its statement built.
Session::SqlObjPtr FullObj(std::string& error) {
    Session& session = bench::TheSession();
    if (!session.Error().empty()) {
        error = session.Error();
        return {};
    }
    auto obj = session.NewSqlObj();
    if (!obj) {
        error = session.Error();
        return {};
    }
    COVSqlField* field = nullptr;
    int position = 0;
    std::vector<std::string> names;
    for (int more = obj->EnumAllSqlFields(1, 0, field, position); more;
         more = obj->EnumAllSqlFields(0, 0, field, position))
        names.push_back(field->GetName());
    for (const std::string& name : names) obj->ActivateField(name, 0);
    if (obj->Execute(1, 0, 0)) error = "statement: " + FirstText(*obj);
    return obj;
}

// The statement of the full fetch as SQLite is given it.
const std::string& FetchStatement(std::string& error) {
    static const std::string text = [&] {
        auto obj = FullObj(error);
        return obj ? bench::SqliteText(obj->GetSqlText(), error) : std::string();
    }();
    if (text.empty() && error.empty()) error = "no statement";
    return text;
}

// --- fetch ------------------------------------------------------------------------------------

void BM_FetchRaw(benchmark::State& state) {
    std::string error;
    const std::string& sql = FetchStatement(error);
    bench::RawConnection raw;
    if (error.empty()) error = raw.Error();
    if (!Ready(state, error)) return;
    long long bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw.Db(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw.Db()));
            break;
        }
        const int columns = sqlite3_column_count(stmt);
        int rows = 0;
        bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                benchmark::DoNotOptimize(text);
                bytes += sqlite3_column_bytes(stmt, c);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != bench::kRows) {
            state.SkipWithError("the raw fetch did not read every row");
            break;
        }
    }
    g_memory.textBytes = bytes;
    state.counters["rows"] = bench::kRows;
}

// Executes the object's query again and moves through every row of its row list from the first,
// each row's fields read into a record.
bool FetchAll(COVSqlObj& obj, std::string& error) {
    COVRecord record;
    int rows = 0;
    uint16_t status = obj.Execute(0, 0, 0);
    if (!status) status = obj.Home(&record);
    while (!status) {
        ++rows;
        status = obj.NextRecord(&record);
    }
    if (rows != bench::kRows || !obj.m_pDataList || obj.m_pDataList->GetNumRows() != bench::kRows) {
        error = "the row list does not hold every row: " + FirstText(obj);
        return false;
    }
    return true;
}

void BM_FetchEngine(benchmark::State& state) {
    std::string error;
    auto obj = FullObj(error);
    if (!Ready(state, error)) return;
    for (auto _ : state) {
        if (!FetchAll(*obj, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["rows"] = bench::kRows;
}

// One full fetch with the heap counted: the most bytes live at once from the query's start to
// the end of the fetch, and the bytes still held after it.
void BM_RowCacheMemory(benchmark::State& state) {
    std::string error;
    auto obj = FullObj(error);
    if (!Ready(state, error)) return;
    for (auto _ : state) {
        // The rows of an earlier fetch go before the count starts.
        if (obj->m_pDataList) obj->m_pDataList->Empty();
        ov::test::AllocCount count;
        if (!FetchAll(*obj, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        g_memory.peakBytes = count.Peak();
        g_memory.keptBytes = count.Live();
    }
    state.counters["peak_bytes"] = static_cast<double>(g_memory.peakBytes);
    state.counters["kept_bytes"] = static_cast<double>(g_memory.keptBytes);
}

// --- search -----------------------------------------------------------------------------------

// The search specification set (parsed) and the statement built without running it.
bool BuildSearch(COVSqlObj& obj, std::string& error) {
    if (obj.SetSearchSpec(kSearchSpec) || obj.Execute(1, 0, 0)) {
        error = FirstText(obj);
        return false;
    }
    return true;
}

void BM_SearchEngine(benchmark::State& state) {
    std::string error;
    auto obj = FullObj(error);
    if (!Ready(state, error)) return;
    for (auto _ : state) {
        // An empty search first, so that each pass parses and builds anew.
        obj->SetSearchSpec("");
        if (!BuildSearch(*obj, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(obj->GetSqlText().data());
    }
}

void BM_SearchPrepare(benchmark::State& state) {
    std::string error;
    auto obj = FullObj(error);
    bench::RawConnection raw;
    if (error.empty()) error = raw.Error();
    std::string sql;
    if (error.empty() && BuildSearch(*obj, error)) sql = bench::SqliteText(obj->GetSqlText(), error);
    if (!Ready(state, error)) return;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw.Db(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw.Db()));
            break;
        }
        sqlite3_finalize(stmt);
    }
}

// --- page ---------------------------------------------------------------------------------------

constexpr int kPageRows = 20;

// The column of the row id in the full fetch's statement, and the id of the row in the middle of
// its result (the row list's order), read once.
struct Middle {
    int idColumn = -1;
    std::string id;
    std::vector<std::string> ids;  // the ids of the updated rows: the middle row and those after it
};
constexpr int kUpdates = 10000;

const Middle& MiddleRow(std::string& error) {
    static const Middle middle = [&] {
        Middle m;
        const std::string& sql = FetchStatement(error);
        bench::RawConnection raw;
        if (error.empty()) error = raw.Error();
        sqlite3_stmt* stmt = nullptr;
        if (!error.empty() || sqlite3_prepare_v2(raw.Db(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return m;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (std::string(sqlite3_column_name(stmt, c)) == "ROW_ID") m.idColumn = c;
        for (int row = 0; m.idColumn >= 0 && sqlite3_step(stmt) == SQLITE_ROW; ++row) {
            if (row < bench::kRows / 2) continue;
            m.ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, m.idColumn)));
            if (m.ids.size() == kUpdates) break;
        }
        if (m.ids.size() == kUpdates) m.id = m.ids.front();
        sqlite3_finalize(stmt);
        return m;
    }();
    if (middle.id.empty() && error.empty()) error = "no row id in the middle of the result";
    return middle;
}

// Rows a positioning by id compares before it reads the row directly, as the business component
// positions by id (search limited).
constexpr int kSearchedRows = 200;

// The statement of the direct read by id: the object's own statement restricted to the id by a
// named search, whose value reaches SQL as its one bind variable.
const std::string& RowStatement(std::string& error) {
    static const std::string text = [&] {
        const Middle& middle = MiddleRow(error);
        auto obj = error.empty() ? FullObj(error) : Session::SqlObjPtr();
        if (!obj) return std::string();
        if (obj->SetNamedSearch("Bench Row Read", "[Id] = '" + middle.id + "'", 1) || obj->Execute(1, 0, 0)) {
            error = "row statement: " + FirstText(*obj);
            return std::string();
        }
        return bench::SqliteText(obj->GetSqlText(), error);
    }();
    if (text.empty() && error.empty()) error = "no row statement";
    return text;
}

// What the engine's statements do: the query run again and stepped over the searched rows
// comparing ids, the row read by the id with its own statement, then the 19 rows that follow
// the searched ones read from the query; each row's columns read.
void BM_PageRaw(benchmark::State& state) {
    std::string error;
    const std::string& sql = FetchStatement(error);
    const Middle& middle = MiddleRow(error);
    const std::string& rowSql = RowStatement(error);
    bench::RawConnection raw;
    if (error.empty()) error = raw.Error();
    if (!Ready(state, error)) return;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_stmt* row = nullptr;
        if (sqlite3_prepare_v2(raw.Db(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw.Db()));
            break;
        }
        const int columns = sqlite3_column_count(stmt);
        bool found = false;
        // Every column of a stepped row is read, as the engine's row list keeps each row it steps over.
        for (int searched = 0; !found && searched < kSearchedRows && sqlite3_step(stmt) == SQLITE_ROW; ++searched) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            const char* id = reinterpret_cast<const char*>(sqlite3_column_text(stmt, middle.idColumn));
            found = id && middle.id == id;
        }
        int page = 0;
        if (!found && sqlite3_prepare_v2(raw.Db(), rowSql.c_str(), -1, &row, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(row, 1, middle.id.c_str(), static_cast<int>(middle.id.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(row) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(row, c));
                ++page;
            }
            sqlite3_finalize(row);
        }
        while (page && page < kPageRows && sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++page;
        }
        sqlite3_finalize(stmt);
        if (page != kPageRows) {
            state.SkipWithError("the raw page is short");
            break;
        }
    }
}

// The query run again, the row list positioned on the id with the search limited (the row is
// read directly once the searched rows do not hold it) and moved through the page, a record
// filled at each row.
void BM_PageEngine(benchmark::State& state) {
    std::string error;
    const Middle& middle = MiddleRow(error);
    auto obj = error.empty() ? FullObj(error) : Session::SqlObjPtr();
    if (!Ready(state, error)) return;
    COVRecord record;
    for (auto _ : state) {
        int moved = 0;
        bool ok = obj->Execute(0, 0, 0) == 0 && obj->PositionById(middle.id, &record, moved, 1) == 0;
        for (int i = 1; ok && i < kPageRows; ++i) ok = obj->NextRecord(&record) == 0;
        if (!ok) {
            error = FirstText(*obj);
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(record.GetNumFieldData());
    }
}

// --- update -----------------------------------------------------------------------------------


// The modification numbers of the updated rows as the database holds them now.
bool ReadModNums(sqlite3* db, const std::vector<std::string>& ids, std::vector<long long>& nums, std::string& error) {
    const std::string sql = std::string("SELECT MODIFICATION_NUM FROM ") + bench::kOwner + "." + bench::kTable +
                            " WHERE ROW_ID = ?1";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    nums.assign(kUpdates, 0);
    for (int i = 0; i < kUpdates; ++i) {
        const std::string& id = ids[static_cast<size_t>(i)];
        sqlite3_bind_text(stmt, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_ROW) {
            error = "no row " + id;
            break;
        }
        nums[static_cast<size_t>(i)] = sqlite3_column_int64(stmt, 0);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return error.empty();
}

// Each row changed in a transaction of its own, as a record is written: the new status, the time
// and user of the change, the modification number raised, guarded by the number read before.
void BM_UpdateRaw(benchmark::State& state) {
    std::string error;
    const Middle& middle = MiddleRow(error);
    bench::RawConnection raw;
    if (error.empty()) error = raw.Error();
    if (!Ready(state, error)) return;
    // The statement the engine writes for a change of one field.
    const std::string sql = std::string("UPDATE ") + bench::kOwner + "." + bench::kTable +
                            " SET STATUS = ?1, MODIFICATION_NUM = ?2, LAST_UPD = ?3, LAST_UPD_BY = ?4"
                            " WHERE ROW_ID = ?5 AND MODIFICATION_NUM = ?6";
    std::vector<long long> nums;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool read = ReadModNums(raw.Db(), middle.ids, nums, error);
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError(error.c_str());
            break;
        }
        const std::string status = ++pass % 2 ? "Pending" : "Open";
        for (int i = 0; i < kUpdates && error.empty(); ++i) {
            sqlite3_stmt* stmt = nullptr;
            const std::string& id = middle.ids[static_cast<size_t>(i)];
            const long long num = nums[static_cast<size_t>(i)];
            bool ok = sqlite3_exec(raw.Db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_prepare_v2(raw.Db(), sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
            if (ok) {
                sqlite3_bind_text(stmt, 1, status.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(stmt, 2, num + 1);
                sqlite3_bind_text(stmt, 3, "2025-01-02 03:04:05", -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 4, "0-1", -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 5, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(stmt, 6, num);
                ok = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(raw.Db()) == 1;
            }
            sqlite3_finalize(stmt);
            if (!ok || sqlite3_exec(raw.Db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                error = "update of " + id + ": " + sqlite3_errmsg(raw.Db());
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["updates"] = kUpdates;
}

// The same rows through the engine: positioned on the middle row (not timed), then each row's
// record edited, its status set and written with commit; the move to the next row is not timed.
void BM_UpdateEngine(benchmark::State& state) {
    std::string error;
    const Middle& middle = MiddleRow(error);
    auto obj = error.empty() ? FullObj(error) : Session::SqlObjPtr();
    if (!Ready(state, error)) return;
    COVRecord record;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int moved = 0;
        bool ok = obj->Execute(0, 0, 0) == 0 && obj->PositionById(middle.id, &record, moved, 0) == 0;
        state.ResumeTiming();
        const std::string status = ++pass % 2 ? "Won" : "Lost";
        for (int i = 0; ok && i < kUpdates; ++i) {
            ok = obj->UpdateRecord(&record) == 0 && obj->SetFieldValue("Status", status) == 0 &&
                 obj->WriteRecord(nullptr, 1) == 0;
            if (ok && i + 1 < kUpdates) {
                state.PauseTiming();
                ok = obj->NextRecord(&record) == 0;
                state.ResumeTiming();
            }
        }
        if (!ok) {
            error = FirstText(*obj);
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["updates"] = kUpdates;
}

BENCHMARK(BM_FetchRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FetchEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RowCacheMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PageRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPrepare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateRaw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpdateEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the table of ratios ----------------------------------------------------------------------

struct Row {
    const char* what;
    const char* engine;    // benchmark name, null while the engine's side is not built
    const char* baseline;  // benchmark name
    const char* goal;
    double limit;          // the ratio must stay at or below (strictly below when strict)
    bool strict;
    bool cpu = false;      // compared by the thread's CPU time rather than the elapsed time
};

const Row kRowsOfTable[] = {
    {"query and full fetch, 100000 rows", "BM_FetchEngine", "BM_FetchRaw", "<= 1.3x", 1.3, false},
    {"search spec parse + SQL text", "BM_SearchEngine", "BM_SearchPrepare", "< 1.0x", 1.0, true},
    {"page of 20 by id, mid-table", "BM_PageEngine", "BM_PageRaw", "<= 1.5x", 1.5, false},
    {"10000 guarded updates (CPU time)", "BM_UpdateEngine", "BM_UpdateRaw", "<= 1.5x", 1.5, false, true},
};

// Prints the usual table, then each ratio with its goal.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
            m_seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
            m_cpuSeconds[r.run_name.function_name] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& os = GetOutputStream();
        os << "\nengine against its baseline (same run)\n"
           << std::left << std::setw(36) << "benchmark" << std::setw(14) << "engine" << std::setw(14) << "baseline"
           << std::setw(10) << "ratio" << std::setw(10) << "goal" << "\n";
        for (const Row& row : kRowsOfTable) {
            os << std::setw(36) << row.what;
            const double engine = row.engine ? Seconds(row.engine, row.cpu) : 0;
            const double base = row.baseline ? Seconds(row.baseline, row.cpu) : 0;
            if (!row.engine) {
                os << std::setw(38) << "not built yet";
            } else if (engine <= 0 || base <= 0) {
                os << std::setw(38) << "did not run";
            } else {
                const double ratio = engine / base;
                const bool met = row.strict ? ratio < row.limit : ratio <= row.limit;
                os << std::setw(14) << Time(engine) << std::setw(14) << Time(base) << std::setw(10) << Fixed(ratio, 2) + "x";
                os << std::setw(10) << row.goal << (met ? "met" : "MISSED") << "\n";
                continue;
            }
            os << std::setw(10) << row.goal << "\n";
        }
        os << std::setw(36) << "row cache peak / data text";
        if (g_memory.peakBytes > 0 && g_memory.textBytes > 0) {
            os << std::setw(14) << Megabytes(g_memory.peakBytes) << std::setw(14) << Megabytes(g_memory.textBytes)
               << std::setw(10) << Fixed(static_cast<double>(g_memory.peakBytes) / g_memory.textBytes, 2) + "x"
               << std::setw(10) << "reported" << "(kept after the fetch " << Megabytes(g_memory.keptBytes) << ", "
               << Fixed(static_cast<double>(g_memory.keptBytes) / g_memory.textBytes, 2) << "x)\n";
        } else {
            os << std::setw(38) << "did not run" << std::setw(10) << "reported" << "\n";
        }
    }

private:
    double Seconds(const std::string& name, bool cpu) const {
        const auto& seconds = cpu ? m_cpuSeconds : m_seconds;
        const auto it = seconds.find(name);
        return it == seconds.end() ? 0.0 : it->second;
    }
    static std::string Fixed(double v, int digits) {
        std::ostringstream s;
        s << std::fixed << std::setprecision(digits) << v;
        return s.str();
    }
    static std::string Time(double seconds) {
        if (seconds >= 1e-3) return Fixed(seconds * 1e3, 1) + " ms";
        return Fixed(seconds * 1e6, 1) + " us";
    }
    static std::string Megabytes(long long bytes) { return Fixed(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + " MB"; }

    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_cpuSeconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
