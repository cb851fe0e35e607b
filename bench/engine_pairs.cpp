#include "bench/engine_pairs.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <string_view>

#include "bench/cheap_read.h"
#include "bench/digest.h"
#include "bench/heap_count.h"
#include "bench/statement_log.h"
#include "common/datum.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/db_conn.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_cursor.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "outside/sqlany/dialect.h"

namespace bench {
namespace {

// The search specification of the search pair: comparisons of text, number and date fields with
// AND, OR, NOT and LIKE.
constexpr const char* kSearchSpec =
    "[Name] LIKE 'Heron*' AND ([Status] = 'Open' OR [Status] = 'Pending') AND [Amount] >= 250.5"
    " AND NOT [City] = 'Leeds' AND [Quantity] < 400 AND [Active] = 'Y'";

constexpr int kPageRows = 20;
// The rows a positioning by id with the search limited compares before it reads the row directly.
constexpr int kSearchedRows = 200;
constexpr int kMaxUpdates = 10000;

std::string TextOf(const unsigned char* text, int bytes) {
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)) : std::string();
}

// The full fetch's statement, its columns and the row ids in its order: the same for every pair.
struct Reference {
    std::string sql;
    int columns = 0;
    int idColumn = -1;
    std::vector<std::string> ids;
    std::string error;
    int Middle() const { return static_cast<int>(ids.size()) / 2; }
};

const Reference& TheReference() {
    static const Reference reference = [] {
        Reference r;
        auto obj = FullObj(r.error);
        if (!obj) return r;
        r.sql = SqliteText(obj->GetSqlText(), r.error);
        RawConnection raw;
        if (r.error.empty()) r.error = raw.Error();
        Statement stmt;
        if (r.error.empty()) r.error = stmt.Prepare(raw.Db(), r.sql);
        if (!r.error.empty()) return r;
        r.columns = sqlite3_column_count(stmt.get());
        for (int c = 0; c < r.columns; ++c)
            if (std::strcmp(sqlite3_column_name(stmt.get(), c), "ROW_ID") == 0) r.idColumn = c;
        while (r.idColumn >= 0 && sqlite3_step(stmt.get()) == SQLITE_ROW)
            r.ids.push_back(TextOf(sqlite3_column_text(stmt.get(), r.idColumn), sqlite3_column_bytes(stmt.get(), r.idColumn)));
        if (r.idColumn < 0)
            r.error = "the full fetch's statement has no ROW_ID column";
        else if (static_cast<int>(r.ids.size()) != Rows())
            r.error = "the full fetch read " + std::to_string(r.ids.size()) + " rows of " + std::to_string(Rows());
        return r;
    }();
    return reference;
}

// One pass of the full fetch's statement with every value added to the digest; the text bytes.
long long DigestPass(sqlite3_stmt* stmt, Digest& digest) {
    sqlite3_reset(stmt);
    const int columns = sqlite3_column_count(stmt);
    long long bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            const int n = sqlite3_column_bytes(stmt, c);
            digest.Add(text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : "");
            bytes += n;
        }
        digest.EndRow();
    }
    sqlite3_reset(stmt);
    return bytes;
}

// Every row of the row cache, every column.
std::string DigestOf(const COVSqlObj& obj) {
    COVDataList* list = obj.m_pDataList;
    if (!list) return "no row cache";
    Digest digest;
    std::vector<std::string_view> views(256);
    for (int more = list->GotoFirstRow(); more; more = list->GotoNextRow()) {
        const int n = std::min(list->DataViews(views.data(), static_cast<int>(views.size())), static_cast<int>(views.size()));
        for (int c = 0; c < n; ++c) digest.Add(views[static_cast<size_t>(c)]);
        digest.EndRow();
    }
    return digest.Text();
}

// --- the engine's statements as they reach the trace ------------------------------------------

// The statements the engine sends while work runs on a new object of every field, in order.
std::string RecordEngine(const std::function<uint16_t(COVSqlObj&, COVRecord&)>& work,
                         std::vector<Recorder::Entry>& entries) {
    std::string error;
    auto obj = FullObj(error);
    if (!obj) return error;
    Recorder recorder;
    COVRecord record;
    TheSession().Model().SetExternalSqlLog(&recorder);
    const uint16_t status = work(*obj, record);
    TheSession().Model().SetExternalSqlLog(nullptr);
    entries = std::move(recorder.entries);
    return status ? FirstMessage(*obj) : std::string();
}

// --- fetch --------------------------------------------------------------------------------------

// Executes the object's query again and moves through every row of its row list from the first,
// each row's fields read into the record; rows receives the rows moved through.
std::string FetchAll(COVSqlObj& obj, COVRecord& record, int& rows) {
    rows = 0;
    uint16_t status = obj.Execute(0, 0, 0);
    if (!status) status = obj.Home(&record);
    while (!status) {
        ++rows;
        status = obj.NextRecord(&record);
    }
    return status == OVMSG_ROWS_AT_END ? std::string() : FirstMessage(obj);
}

}  // namespace

std::string StepEveryColumn(sqlite3_stmt* stmt, int iterations, long long bytesPerPass) {
    const int columns = sqlite3_column_count(stmt);
    std::string wrong;
    for (int i = 0; i < iterations; ++i) {
        sqlite3_reset(stmt);
        long long rows = 0;
        long long bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                benchmark::DoNotOptimize(text);
                bytes += sqlite3_column_bytes(stmt, c);
            }
            ++rows;
        }
        if (rows != Rows() || bytes != bytesPerPass)
            wrong = std::to_string(rows) + " rows of " + std::to_string(bytes) + " bytes read, not " +
                    std::to_string(Rows()) + " of " + std::to_string(bytesPerPass);
    }
    return wrong;
}

namespace {

class FetchRaw : public Side {
public:
    std::string Setup() override {
        const Reference& ref = TheReference();
        if (!ref.error.empty()) return ref.error;
        if (!m_raw.Error().empty()) return m_raw.Error();
        return m_stmt.Prepare(m_raw.Db(), ref.sql);
    }

    // The checksum and the bytes of the data as the run will read it, from a pass of its own.
    std::string Prepare() override {
        Digest digest;
        m_bytes = DigestPass(m_stmt.get(), digest);
        m_digest = digest.Text();
        return {};
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        watch.Start();
        m_wrong = StepEveryColumn(m_stmt.get(), iterations, m_bytes);
        watch.Stop();
        return {};
    }

    std::string Check(std::string& digest) override {
        digest = m_digest;
        return m_wrong;
    }

private:
    RawConnection m_raw;
    Statement m_stmt;
    long long m_bytes = 0;
    std::string m_digest;
    std::string m_wrong;
};

// --- search -------------------------------------------------------------------------------------

// The search specification set (parsed) and the statement built without running it.
std::string BuildSearch(COVSqlObj& obj) {
    if (obj.SetSearchSpec(kSearchSpec) || obj.Execute(1, 0, 0)) return FirstMessage(obj);
    return {};
}

std::string StatementDigest(const std::string& sql) {
    return "a statement of " + std::to_string(sql.size()) + " bytes, checksum " + Hex(Fnv(kFnvStart, sql));
}

class SearchEngine : public Side {
public:
    std::string Setup() override {
        std::string error;
        m_obj = FullObj(error);
        return error;
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        watch.Start();
        for (int i = 0; i < iterations; ++i) {
            // An empty search first, so that each pass parses and builds anew.
            m_obj->SetSearchSpec("");
            if (std::string e = BuildSearch(*m_obj); !e.empty()) return e;
            benchmark::DoNotOptimize(m_obj->GetSqlText().data());
        }
        watch.Stop();
        return {};
    }

    std::string Check(std::string& digest) override {
        std::string error;
        const std::string sql = SqliteText(m_obj->GetSqlText(), error);
        digest = StatementDigest(sql);
        return error;
    }

private:
    Session::SqlObjPtr m_obj;
};

class SearchPrepare : public Side {
public:
    std::string Setup() override {
        std::string error;
        auto obj = FullObj(error);
        if (obj) error = BuildSearch(*obj);
        if (error.empty()) m_sql = SqliteText(obj->GetSqlText(), error);
        if (error.empty()) error = m_raw.Error();
        return error;
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        m_failed = 0;
        watch.Start();
        for (int i = 0; i < iterations; ++i) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(m_raw.Db(), m_sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) ++m_failed;
            sqlite3_finalize(stmt);
        }
        watch.Stop();
        return {};
    }

    std::string Check(std::string& digest) override {
        digest = StatementDigest(m_sql);
        return m_failed ? std::to_string(m_failed) + " prepares failed: " + sqlite3_errmsg(m_raw.Db()) : std::string();
    }

private:
    RawConnection m_raw;
    std::string m_sql;
    int m_failed = 0;
};

// --- page and position --------------------------------------------------------------------------

// The rows a page read: each the texts of the full fetch's columns.
using PageRows = std::vector<std::vector<std::string>>;

// The ids the page must hold: from the middle row on (position), or the middle row and the rows
// after the searched ones (page, search limited).
std::vector<std::string> PageIds(bool searchLimited) {
    const Reference& ref = TheReference();
    std::vector<std::string> ids{ref.ids[static_cast<size_t>(ref.Middle())]};
    const int from = searchLimited ? kSearchedRows : ref.Middle() + 1;
    for (int i = from; static_cast<int>(ids.size()) < kPageRows; ++i) ids.push_back(ref.ids[static_cast<size_t>(i)]);
    return ids;
}

std::string CheckPage(const PageRows& rows, int read, const std::vector<std::string>& ids, std::string& digest) {
    const Reference& ref = TheReference();
    if (read != kPageRows) return "a page of " + std::to_string(read) + " rows, not " + std::to_string(kPageRows);
    Digest d;
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto& row = rows[k];
        if (static_cast<int>(row.size()) != ref.columns)
            return "row " + std::to_string(k + 1) + " of the page has " + std::to_string(row.size()) + " columns, not " +
                   std::to_string(ref.columns);
        if (row[static_cast<size_t>(ref.idColumn)] != ids[k])
            return "row " + std::to_string(k + 1) + " of the page is " + row[static_cast<size_t>(ref.idColumn)] + ", not " + ids[k];
        for (const std::string& value : row) d.Add(value);
        d.EndRow();
    }
    digest = "rows " + ids.front() + ", " + ids[1] + " .. " + ids.back() + ": " + d.Text();
    return {};
}

// What both sides of a page pair hold: the ids the page must show and the rows read.
class PageSide : public Side {
public:
    explicit PageSide(bool searchLimited) : m_searchLimited(searchLimited) {}

    std::string Setup() override {
        const Reference& ref = TheReference();
        if (!ref.error.empty()) return ref.error;
        m_ids = PageIds(m_searchLimited);
        m_rows.assign(kPageRows, std::vector<std::string>(static_cast<size_t>(ref.columns)));
        return {};
    }

    std::string Check(std::string& digest) override { return CheckPage(m_rows, m_read, m_ids, digest); }

protected:
    const bool m_searchLimited;
    std::vector<std::string> m_ids;
    PageRows m_rows;
    int m_read = 0;
};

// The engine: the query run again, the row list positioned on the middle row's id, then moved
// through the page, each row's record read.
class PositionEngine : public PageSide {
public:
    explicit PositionEngine(bool searchLimited) : PageSide(searchLimited) {}

    std::string Setup() override {
        if (std::string e = PageSide::Setup(); !e.empty()) return e;
        const Reference& ref = TheReference();
        std::string error;
        m_obj = FullObj(error);
        if (!m_obj) return error;
        // The record slot of each column of the statement.
        m_slots.assign(static_cast<size_t>(ref.columns), -1);
        COVSqlField* field = nullptr;
        int position = 0;
        for (int more = m_obj->EnumAllSqlFields(1, 0, field, position); more;
             more = m_obj->EnumAllSqlFields(0, 0, field, position))
            if (field->m_nColumn >= 0 && field->m_nColumn < ref.columns)
                m_slots[static_cast<size_t>(field->m_nColumn)] = field->m_nSlot;
        if (std::count(m_slots.begin(), m_slots.end(), -1)) return "a column of the statement has no field";
        return {};
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        const std::string& id = m_ids.front();
        watch.Start();
        for (int i = 0; i < iterations; ++i) {
            int moved = 0;
            m_read = 0;
            bool ok = m_obj->Execute(0, 0, 0) == 0 && m_obj->PositionById(id, &m_record, moved, m_searchLimited) == 0;
            while (ok) {
                auto& row = m_rows[static_cast<size_t>(m_read)];
                for (size_t c = 0; c < row.size(); ++c) {
                    const std::string* value = nullptr;
                    m_record.GetFieldData(m_slots[c], value);
                    row[c].assign(value ? *value : std::string());
                }
                if (++m_read == kPageRows) break;
                ok = m_obj->NextRecord(&m_record) == 0;
            }
            if (!ok) return FirstMessage(*m_obj);
        }
        watch.Stop();
        return {};
    }

private:
    Session::SqlObjPtr m_obj;
    COVRecord m_record;
    std::vector<int16_t> m_slots;
};

// The baselines' reading of a row: every column as text into the page's row.
void CopyRow(sqlite3_stmt* stmt, std::vector<std::string>& row) {
    for (size_t c = 0; c < row.size(); ++c) {
        const int i = static_cast<int>(c);
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row[c].assign(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
    }
}

// Whether the row stepped to is the one of the id, every column read as text first, as the
// engine's row list keeps each row it steps over.
bool StepsOnto(sqlite3_stmt* stmt, int columns, int idColumn, const std::string& id) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
    const unsigned char* text = sqlite3_column_text(stmt, idColumn);
    return text && static_cast<size_t>(sqlite3_column_bytes(stmt, idColumn)) == id.size() &&
           std::memcmp(text, id.data(), id.size()) == 0;
}

// The baselines of the page pairs: the full fetch's statement, prepared once.
class PositionRawBase : public PageSide {
public:
    explicit PositionRawBase(bool searchLimited) : PageSide(searchLimited) {}

    std::string Setup() override {
        if (std::string e = PageSide::Setup(); !e.empty()) return e;
        if (!m_raw.Error().empty()) return m_raw.Error();
        return m_stmt.Prepare(m_raw.Db(), TheReference().sql);
    }

protected:
    RawConnection m_raw;
    Statement m_stmt;
};

// The same statement stepped from the first row to the id, then 19 rows further.
class PositionRaw : public PositionRawBase {
public:
    PositionRaw() : PositionRawBase(false) {}

    std::string Run(int iterations, Stopwatch& watch) override {
        const Reference& ref = TheReference();
        sqlite3_stmt* stmt = m_stmt.get();
        const std::string& id = m_ids.front();
        watch.Start();
        for (int i = 0; i < iterations; ++i) {
            sqlite3_reset(stmt);
            m_read = 0;
            while (m_read < kPageRows && sqlite3_step(stmt) == SQLITE_ROW) {
                if (m_read == 0 && !StepsOnto(stmt, ref.columns, ref.idColumn, id)) continue;
                CopyRow(stmt, m_rows[static_cast<size_t>(m_read++)]);
            }
        }
        watch.Stop();
        // Its read ends, so that the other connections can write.
        sqlite3_reset(stmt);
        return {};
    }
};

// The engine's statements: the query stepped over the searched rows comparing ids, the row read
// by its id with the engine's own statement for it (recorded from the engine, prepared once),
// then 19 rows of the query after the searched ones.
class PageRaw : public PositionRawBase {
public:
    PageRaw() : PositionRawBase(true) {}

    std::string Setup() override {
        if (std::string e = PositionRawBase::Setup(); !e.empty()) return e;
        // The engine's direct read, the last statement of its positioning.
        std::vector<Recorder::Entry> entries;
        const std::string& id = m_ids.front();
        std::string error = RecordEngine(
            [&id](COVSqlObj& obj, COVRecord& record) {
                int moved = 0;
                uint16_t status = obj.Execute(0, 0, 0);
                return status ? status : obj.PositionById(id, &record, moved, 1);
            },
            entries);
        if (!error.empty()) return "the engine's positioning: " + error;
        if (entries.size() < 2) return "the engine read no row by its id";
        const Recorder::Entry* read = &entries.back();
        if (read->values.size() != 1 || read->values.front() != id)
            return "the engine's read by id binds other values than the id";
        const std::string sql = SqliteText(read->text, error);
        if (!error.empty()) return error;
        return m_row.Prepare(m_raw.Db(), sql);
    }

    std::string Run(int iterations, Stopwatch& watch) override {
        const Reference& ref = TheReference();
        sqlite3_stmt* stmt = m_stmt.get();
        sqlite3_stmt* row = m_row.get();
        const std::string& id = m_ids.front();
        watch.Start();
        for (int i = 0; i < iterations; ++i) {
            sqlite3_reset(stmt);
            m_read = 0;
            bool found = false;
            for (int searched = 0; !found && searched < kSearchedRows && sqlite3_step(stmt) == SQLITE_ROW; ++searched)
                found = StepsOnto(stmt, ref.columns, ref.idColumn, id);
            if (found) {
                CopyRow(stmt, m_rows[static_cast<size_t>(m_read++)]);
            } else {
                sqlite3_reset(row);
                BindText(row, 1, id);
                if (sqlite3_step(row) == SQLITE_ROW) CopyRow(row, m_rows[static_cast<size_t>(m_read++)]);
                sqlite3_reset(row);
            }
            while (m_read && m_read < kPageRows && sqlite3_step(stmt) == SQLITE_ROW)
                CopyRow(stmt, m_rows[static_cast<size_t>(m_read++)]);
        }
        watch.Stop();
        sqlite3_reset(stmt);
        return {};
    }

private:
    Statement m_row;
};

// --- update -------------------------------------------------------------------------------------

// A status no row has held before: each run writes its own.
std::string NewStatus() {
    static int runs = 0;
    return "Run " + std::to_string(++runs);
}

}  // namespace

class RowStates {
public:
    std::string Setup() {
        if (!m_raw.Error().empty()) return m_raw.Error();
        return m_stmt.Prepare(m_raw.Db(), std::string("SELECT MODIFICATION_NUM, STATUS FROM ") + kOwner + "." + kTable +
                                              " WHERE ROW_ID = ?1");
    }

    std::string Read(std::vector<long long>& nums, std::vector<std::string>* statuses) {
        const Reference& ref = TheReference();
        nums.clear();
        if (statuses) statuses->clear();
        sqlite3_stmt* stmt = m_stmt.get();
        for (int i = 0; i < Updates(); ++i) {
            const std::string& id = ref.ids[static_cast<size_t>(ref.Middle() + i)];
            sqlite3_reset(stmt);
            BindText(stmt, 1, id);
            if (sqlite3_step(stmt) != SQLITE_ROW) {
                sqlite3_reset(stmt);
                return "no row " + id + ": " + sqlite3_errmsg(m_raw.Db());
            }
            nums.push_back(sqlite3_column_int64(stmt, 0));
            if (statuses) statuses->push_back(TextOf(sqlite3_column_text(stmt, 1), sqlite3_column_bytes(stmt, 1)));
        }
        sqlite3_reset(stmt);
        return {};
    }

    // Every row raised by one and holding the status.
    std::string Verify(const std::vector<long long>& before, const std::string& status, std::string& digest) {
        std::vector<long long> after;
        std::vector<std::string> statuses;
        if (std::string e = Read(after, &statuses); !e.empty()) return e;
        int wrong = 0;
        std::string first;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i] + 1 && statuses[i] == status) continue;
            if (!wrong++)
                first = TheReference().ids[static_cast<size_t>(TheReference().Middle()) + i] + " has modification number " +
                        std::to_string(after[i]) + " (before " + std::to_string(before[i]) + ") and status '" + statuses[i] + "'";
        }
        digest = std::to_string(after.size()) + " rows, each raised by one and holding its run's status";
        if (!wrong) return {};
        return std::to_string(wrong) + " of " + std::to_string(after.size()) + " rows were not written once with '" + status +
               "': " + first;
    }

private:
    RawConnection m_raw;
    Statement m_stmt;
};

namespace {

// Each row written in a transaction of its own with the UPDATE the engine writes for a change of
// its status (recorded from the engine's write of a row outside the updated ones), prepared
// once; its values bound as text, as the layer binds them.
class UpdateRaw : public Side {
public:
    std::string Setup() override {
        const Reference& ref = TheReference();
        if (!ref.error.empty()) return ref.error;
        if (!m_raw.Error().empty()) return m_raw.Error();
        if (std::string e = m_states.Setup(); !e.empty()) return e;
        // The engine's write of the first row of the result, outside the updated ones.
        std::vector<Recorder::Entry> entries;
        const std::string status = NewStatus();
        if (std::string e = RecordEngine(
                [&status](COVSqlObj& obj, COVRecord& record) {
                    uint16_t s = obj.Execute(0, 0, 0);
                    if (!s) s = obj.Home(&record);
                    if (!s) s = obj.UpdateRecord(&record);
                    if (!s) s = obj.SetFieldValue("Status", status);
                    return s ? s : obj.WriteRecord(nullptr, 1);
                },
                entries);
            !e.empty())
            return "the engine's update: " + e;
        const Recorder::Entry* update = nullptr;
        for (const auto& e : entries)
            if (std::regex_search(e.text, std::regex("^\\s*UPDATE\\b"))) update = &e;
        if (!update) return "the engine wrote no UPDATE";
        // What each marker stands for, by its column.
        const std::regex marker("([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*\\?");
        int mods = 0;
        for (auto it = std::sregex_iterator(update->text.begin(), update->text.end(), marker); it != std::sregex_iterator();
             ++it) {
            const std::string column = (*it)[1];
            const size_t index = m_roles.size();
            if (column == "STATUS") {
                m_roles.push_back(Role::status);
            } else if (column == "LAST_UPD") {
                m_roles.push_back(Role::now);
            } else if (column == "LAST_UPD_BY" && index < update->values.size()) {
                m_roles.push_back(Role::login);
                m_login = update->values[index];
            } else if (column == "ROW_ID") {
                m_roles.push_back(Role::id);
            } else if (column == "MODIFICATION_NUM") {
                m_roles.push_back(mods++ ? Role::oldNum : Role::newNum);
            } else {
                return "the engine's UPDATE sets a column the baseline does not know: " + column;
            }
        }
        std::string error;
        esql::Translation t;
        if (!esql::TranslateStatement(update->text, [](std::string_view) { return false; }, t, error)) return error;
        if (t.markers != static_cast<int>(m_roles.size()) || update->values.size() != m_roles.size() || mods != 2)
            return "the engine's UPDATE has markers the baseline cannot tell apart: " + update->text;
        m_numbers = update->numbers;
        if (std::string e = m_update.Prepare(m_raw.Db(), t.sql); !e.empty()) return e;
        if (std::string e = m_begin.Prepare(m_raw.Db(), "BEGIN IMMEDIATE"); !e.empty()) return e;
        return m_commit.Prepare(m_raw.Db(), "COMMIT");
    }

    std::string Prepare() override {
        m_status = NewStatus();
        return m_states.Read(m_before, nullptr);
    }

    std::string Run(int, Stopwatch& watch) override {
        const Reference& ref = TheReference();
        sqlite3* db = m_raw.Db();
        sqlite3_stmt* update = m_update.get();
        for (int i = 0; i < Updates(); ++i) {
            const std::string& id = ref.ids[static_cast<size_t>(ref.Middle() + i)];
            const long long num = m_before[static_cast<size_t>(i)];
            watch.Start();
            sqlite3_reset(update);
            sqlite3_clear_bindings(update);
            for (size_t m = 0; m < m_roles.size(); ++m) {
                const int index = static_cast<int>(m) + 1;
                const bool number = m_numbers[m];
                switch (m_roles[m]) {
                    case Role::status: BindValue(update, index, m_status, number); break;
                    case Role::now: BindValue(update, index, StoredNow(), number); break;
                    case Role::login: BindValue(update, index, m_login, number); break;
                    case Role::id: BindValue(update, index, id, number); break;
                    case Role::newNum: BindValue(update, index, std::to_string(num + 1), number); break;
                    case Role::oldNum: BindValue(update, index, std::to_string(num), number); break;
                }
            }
            bool ok = Step(m_begin.get()) == SQLITE_DONE && Step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
            ok = Step(m_commit.get()) == SQLITE_DONE && ok;
            watch.Stop();
            if (!ok) return "update of " + id + ": " + sqlite3_errmsg(db);
        }
        return {};
    }

    std::string Check(std::string& digest) override { return m_states.Verify(m_before, m_status, digest); }

    // The UPDATE as SQLite runs it on both sides.
    std::string UpdateText() const { return m_update.get() ? sqlite3_sql(m_update.get()) : std::string(); }

private:
    enum class Role { status, now, login, id, newNum, oldNum };

    static int Step(sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    }

    RawConnection m_raw;
    RowStates m_states;
    Statement m_update;
    Statement m_begin;
    Statement m_commit;
    std::vector<Role> m_roles;
    std::vector<bool> m_numbers;  // by marker: bound as a number, as the layer binds it
    std::string m_login;
    std::vector<long long> m_before;
    std::string m_status;
};

// The rows of a page as a baseline reads them (from a statement of its own): its digest, as
// CheckPage gives it.
std::string PageDigest(std::string& digest) {
    const Reference& ref = TheReference();
    RawConnection raw;
    Statement stmt;
    if (std::string e = raw.Error().empty() ? stmt.Prepare(raw.Db(), ref.sql) : raw.Error(); !e.empty()) return e;
    const std::vector<std::string> ids = PageIds(false);
    PageRows rows(kPageRows, std::vector<std::string>(static_cast<size_t>(ref.columns)));
    int read = 0;
    while (read < kPageRows && sqlite3_step(stmt.get()) == SQLITE_ROW) {
        if (read == 0 && !StepsOnto(stmt.get(), ref.columns, ref.idColumn, ids.front())) continue;
        CopyRow(stmt.get(), rows[static_cast<size_t>(read++)]);
    }
    sqlite3_reset(stmt.get());
    return CheckPage(rows, read, ids, digest);
}

// The cheapest reads: of every row of the full fetch, and of the position's rows.
std::unique_ptr<Side> CheapFetch() {
    auto stmt = std::make_shared<RawConnection>();
    return std::make_unique<CheapRead>(
        [](std::string& sql, CheapRead::Position&) {
            sql = TheReference().sql;
            return TheReference().error;
        },
        [stmt](std::string& digest) {
            Statement all;
            if (std::string e = stmt->Error().empty() ? all.Prepare(stmt->Db(), TheReference().sql) : stmt->Error();
                !e.empty())
                return e;
            Digest d;
            DigestPass(all.get(), d);
            digest = d.Text();
            return std::string();
        });
}

std::unique_ptr<Side> CheapPosition() {
    return std::make_unique<CheapRead>(
        [](std::string& sql, CheapRead::Position& position) {
            const Reference& ref = TheReference();
            sql = ref.sql;
            position = {ref.idColumn, ref.ids.empty() ? std::string() : ref.ids[static_cast<size_t>(ref.Middle())], kPageRows};
            return ref.error;
        },
        PageDigest);
}

}  // namespace

int Updates() { return std::min(kMaxUpdates, Rows() / 10); }

// Before each round: the city of the row of id (which the pair reads) set to a text no row held
// before, through a plain connection of its own, committed.
std::function<std::string()> CityChange(std::function<std::string()> id) {
    struct Changer {
        RawConnection raw;
        Statement stmt;
    };
    auto changer = std::make_shared<Changer>();
    return [changer, id = std::move(id)]() -> std::string {
        static int changes = 0;
        if (!changer->raw.Error().empty()) return changer->raw.Error();
        if (!changer->stmt.get())
            if (std::string e = changer->stmt.Prepare(changer->raw.Db(), std::string("UPDATE ") + kOwner + "." + kTable +
                                                                              " SET CITY = ?1 WHERE ROW_ID = ?2");
                !e.empty())
                return e;
        const std::string row = id();
        sqlite3_stmt* stmt = changer->stmt.get();
        sqlite3_reset(stmt);
        BindText(stmt, 1, "Changed " + std::to_string(++changes));
        BindText(stmt, 2, row);
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(changer->raw.Db()) == 1;
        sqlite3_reset(stmt);
        return ok ? std::string() : "no row " + row + " changed: " + sqlite3_errmsg(changer->raw.Db());
    };
}

Session::SqlObjPtr FullObj(std::string& error, const std::string& leaveOut) {
    Session& session = TheSession();
    if (!session.Error().empty()) {
        error = session.Error();
        return {};
    }
    auto obj = session.NewSqlObj();
    if (!obj) {
        error = session.Error();
        return {};
    }
    obj->DeactivateFields(0);
    COVSqlField* field = nullptr;
    int position = 0;
    std::vector<std::string> names;
    for (int more = obj->EnumAllSqlFields(1, 0, field, position); more;
         more = obj->EnumAllSqlFields(0, 0, field, position))
        if (field->GetName() != leaveOut) names.push_back(field->GetName());
    for (const std::string& name : names) obj->ActivateField(name, 0);
    if (obj->Execute(1, 0, 0)) error = "statement: " + FirstMessage(*obj);
    return obj;
}

// --- FetchEngine ---------------------------------------------------------------------------------

Session::SqlObjPtr FetchEngine::MakeObj(std::string& error) { return FullObj(error); }

std::string FetchEngine::Setup() {
    std::string error;
    m_obj = MakeObj(error);
    return error;
}

std::string FetchEngine::Run(int iterations, Stopwatch& watch) {
    COVRecord record;
    watch.Start();
    for (int i = 0; i < iterations; ++i)
        if (std::string e = FetchAll(*m_obj, record, m_rows); !e.empty()) return e;
    watch.Stop();
    return {};
}

std::string FetchEngine::Check(std::string& digest) {
    const int cached = m_obj->m_pDataList ? m_obj->m_pDataList->GetNumRows() : 0;
    if (m_rows != Rows() || cached != Rows())
        return "moved through " + std::to_string(m_rows) + " rows and cached " + std::to_string(cached) + ", not " +
               std::to_string(Rows());
    digest = DigestOf(*m_obj);
    return {};
}

// --- UpdateEngine ----------------------------------------------------------------------------------

uint16_t UpdateEngine::UpdateRow(COVSqlObj& obj, COVRecord& record, const std::string& value) {
    if (uint16_t status = obj.UpdateRecord(&record)) return status;
    if (uint16_t status = obj.SetFieldValue("Status", value)) return status;
    return obj.WriteRecord(nullptr, 1);
}

std::string UpdateEngine::Setup() {
    const Reference& ref = TheReference();
    if (!ref.error.empty()) return ref.error;
    std::string error;
    m_obj = FullObj(error);
    m_record = std::make_unique<COVRecord>();
    m_check = std::make_unique<RowStates>();
    if (error.empty()) error = m_check->Setup();
    return error;
}

// The query run again and positioned on the middle row; the values before the run.
std::string UpdateEngine::Prepare() {
    const Reference& ref = TheReference();
    int moved = 0;
    if (m_obj->Execute(0, 0, 0) || m_obj->PositionById(ref.ids[static_cast<size_t>(ref.Middle())], m_record.get(), moved, 0))
        return FirstMessage(*m_obj);
    m_value = NewStatus();
    return m_check->Read(m_before, nullptr);
}

// Each row's record edited, its status set and written with commit; the move to the next row is
// not timed.
std::string UpdateEngine::Run(int, Stopwatch& watch) {
    for (int i = 0; i < Updates(); ++i) {
        watch.Start();
        const uint16_t status = UpdateRow(*m_obj, *m_record, m_value);
        watch.Stop();
        if (status) return "update " + std::to_string(i + 1) + ": " + FirstMessage(*m_obj);
        if (i + 1 < Updates() && m_obj->NextRecord(m_record.get())) return "move: " + FirstMessage(*m_obj);
    }
    return {};
}

std::string UpdateEngine::Check(std::string& digest) {
    // The cursor goes back to the connection, so that its read of the file as it stood does not
    // outlast the run.
    m_obj->CacheSqlCursor(nullptr);
    return m_check->Verify(m_before, m_value, digest);
}

UpdateEngine::UpdateEngine() = default;
UpdateEngine::~UpdateEngine() = default;

// --- the pairs ---------------------------------------------------------------------------------------

namespace {

Pair MakePair(std::string name, std::string what, Goal goal, int repetitions, double seconds,
              std::unique_ptr<Side> engine, std::unique_ptr<Side> baseline) {
    Pair p;
    p.name = std::move(name);
    p.what = std::move(what);
    p.goal = std::move(goal);
    p.repetitions = repetitions;
    p.seconds = seconds;
    p.engine = std::move(engine);
    p.baseline = std::move(baseline);
    return p;
}

}  // namespace

// The statements of the full fetch's order, whose steps the read pairs count.
std::vector<std::string> FetchStatements() { return {TheReference().sql}; }

std::string RowIdAt(size_t index) {
    const Reference& ref = TheReference();
    return index < ref.ids.size() ? ref.ids[index] : std::string();
}

Pair FetchPair(std::unique_ptr<Side> engine) {
    Pair p = MakePair("Fetch", "query and full fetch, " + std::to_string(Rows()) + " rows", {"<= 1.05x", 1.05, false},
                      15, 0.25, engine ? std::move(engine) : std::make_unique<FetchEngine>(), std::make_unique<FetchRaw>());
    p.limit = CheapFetch();
    p.counted = FetchStatements;
    p.change = CityChange([] { return RowIdAt(static_cast<size_t>(Rows() / 3)); });
    p.defaultCacheToo = true;
    return p;
}

Pair SearchPair() {
    return MakePair("Search", "search spec parse + SQL text", {"< 0.5x", 0.5, true}, 21, 0.1,
                    std::make_unique<SearchEngine>(), std::make_unique<SearchPrepare>());
}

Pair PagePair() {
    Pair p = MakePair("Page", "position by id, search limited, + 19 rows", {}, 21, 0.1,
                      std::make_unique<PositionEngine>(true), std::make_unique<PageRaw>());
    p.counted = FetchStatements;
    p.change = CityChange([] { return PageIds(true)[5]; });
    return p;
}

Pair PositionPair() {
    Pair p = MakePair("Position", "position by id mid-table + 20 rows from it", {"<= 1.1x", 1.1, false}, 15, 0.25,
                      std::make_unique<PositionEngine>(false), std::make_unique<PositionRaw>());
    p.limit = CheapPosition();
    p.counted = FetchStatements;
    p.change = CityChange([] { return PageIds(false)[5]; });
    p.defaultCacheToo = true;
    return p;
}

// One run is one pass over the rows, each update timed by itself.
Pair UpdatePair(std::unique_ptr<Side> engine) {
    auto baseline = std::make_unique<UpdateRaw>();
    UpdateRaw* raw = baseline.get();
    Pair p = MakePair("Update", std::to_string(Updates()) + " guarded updates, each committed", {"<= 1.05x", 1.05, false},
                      15, 0, engine ? std::move(engine) : std::make_unique<UpdateEngine>(), std::move(baseline));
    p.byCpu = true;
    p.counted = [raw] { return std::vector<std::string>{raw->UpdateText()}; };
    return p;
}

std::vector<Pair> EnginePairs() {
    std::vector<Pair> pairs;
    pairs.push_back(FetchPair());
    pairs.push_back(SearchPair());
    pairs.push_back(PagePair());
    pairs.push_back(PositionPair());
    pairs.push_back(UpdatePair());
    return pairs;
}

// --- memory ------------------------------------------------------------------------------------------

std::vector<Outcome> MeasureMemory() {
    Outcome cache;
    cache.name = "Memory";
    cache.what = "row cache peak heap / data text";
    cache.goal = {"<= 1.25x", 1.25, false};
    cache.bytes = true;
    Outcome process = cache;
    process.what = "whole process peak heap in the fetch / text";
    process.goal = {};
    auto figures = [](Outcome& o, double engine, double baseline) {
        o.engineWall = o.engineCpu = engine;
        o.baselineWall = o.baselineCpu = baseline;
        const double ratio = engine / baseline;
        o.wall = o.cpu = {ratio, ratio, ratio};
        o.repetitions = o.iterations = 1;
    };
    auto failed = [&](const std::string& error) {
        cache.error = process.error = error;
        return std::vector<Outcome>{cache, process};
    };
    if (!CountingAvailable()) return failed("not counted: this build leaves the allocator to a sanitizer");
    const Reference& ref = TheReference();
    if (!ref.error.empty()) return failed(ref.error);
    RawConnection raw;
    Statement stmt;
    std::string error = raw.Error();
    if (error.empty()) error = stmt.Prepare(raw.Db(), ref.sql);
    if (!error.empty()) return failed(error);
    Digest digest;
    const long long text = DigestPass(stmt.get(), digest);

    // The baseline's fetch, every column read as text.
    long long baselinePeak = 0;
    {
        HeapCount count;
        const int columns = sqlite3_column_count(stmt.get());
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt.get(), c));
        baselinePeak = count.Process().peak;
    }
    sqlite3_reset(stmt.get());

    // The engine's: a new object's first fetch, its row cache made within the count. A cursor
    // the connection kept from an earlier fetch of the statement keeps the row chunk it cut last
    // and would cut the first rows from it, allocated before the count; and an object takes such a
    // cursor as it prepares its statement. So the kept cursors go (those of the object that tells
    // the statement's text too) before the measured object prepares a new one.
    {
        auto probe = FullObj(error);
        if (!probe) return failed(error);
        const std::string sql = probe->GetSqlText();
        COVDbConn* conn = probe->GetDbConn();
        probe.reset();
        if (conn) {
            for (COVSqlCursor* kept = nullptr; conn->GetSqlCursor(sql, kept);) delete kept;
            conn->ClearDataSqlCursor("");
        }
    }
    auto obj = FullObj(error);
    if (!obj) return failed(error);
    COVRecord record;
    int rows = 0;
    HeapFigures outside, whole, sqlite;
    const struct mallinfo2 start = mallinfo2();
    {
        HeapCount count;
        if (error = FetchAll(*obj, record, rows); !error.empty()) return failed(error);
        outside = count.OutsideSqlite();
        whole = count.Process();
        sqlite = count.Sqlite();
    }
    if (const std::string d = DigestOf(*obj); d != digest.Text())
        return failed("the engine's row cache (" + d + ") differs from the data (" + digest.Text() + ")");

    const double megabyte = 1024.0 * 1024.0;
    figures(cache, static_cast<double>(outside.peak), static_cast<double>(text));
    char note[240];
    std::snprintf(note, sizeof note, "baseline: the text of every value; kept after the fetch %.1f MB (%.2fx)",
                  static_cast<double>(outside.live) / megabyte, static_cast<double>(outside.live) / static_cast<double>(text));
    cache.note = note;
    figures(process, static_cast<double>(whole.peak), static_cast<double>(text));
    std::snprintf(note, sizeof note,
                  "SQLite's own peak %.1f MB; the baseline's fetch %.1f MB; the process's heap in use at the peak %.1f MB",
                  static_cast<double>(sqlite.peak) / megabyte, static_cast<double>(baselinePeak) / megabyte,
                  static_cast<double>(start.uordblks + start.hblkhd + static_cast<size_t>(whole.peak)) / megabyte);
    process.note = note;
    return {cache, process};
}

}  // namespace bench
