// What the baselines share with the engine's statements: a statement prepared once on a plain
// connection, a value bound as the layer binds it, and the recorder of the statements the engine
// sends (their texts with their bind values, in order), given to the model's SQL trace.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/datum.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_field.h"
#include "outside/sqlany/dialect.h"

namespace bench {

// A statement prepared once, finalized with its owner.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }
    std::string Prepare(sqlite3* db, const std::string& sql) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) == SQLITE_OK) return {};
        return std::string("prepare: ") + sqlite3_errmsg(db) + " in " + sql;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

inline void BindText(sqlite3_stmt* stmt, int index, const std::string& value) {
    sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// A value as the layer binds it: a number variable's value that reads as a number as that
// number, anything else as text.
inline void BindValue(sqlite3_stmt* stmt, int index, const std::string& value, bool number) {
    esql::MarkerNumber n;
    if (number && esql::ReadMarkerNumber(value, n)) {
        if (n.integer) {
            sqlite3_bind_int64(stmt, index, n.whole);
        } else {
            sqlite3_bind_double(stmt, index, n.real);
        }
        return;
    }
    BindText(stmt, index, value);
}

// The time of a change in its stored form, as a baseline writes it.
inline std::string StoredNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

class Recorder : public COVExternalSqlLog {
public:
    struct Entry {
        std::string text;
        std::vector<std::string> values;
        // Which values the connector hands the layer as numbers: those of number, currency and
        // integer fields.
        std::vector<bool> numbers;
    };
    std::vector<Entry> entries;

    uint16_t LogStmt(const std::string& text, COVBindVarArray* binds, const std::string&) override {
        Entry e{text, {}, {}};
        for (int i = 0; binds && i < binds->GetNumBindVars(); ++i) {
            const COVBindVar* b = binds->GetBindVar(i);
            const uint16_t type = b->m_pField ? b->m_pField->GetDataType() : 0;
            e.values.push_back(b->m_strValue);
            e.numbers.push_back(type == DTYPE_NUMBER || type == DTYPE_CURRENCY || type == DTYPE_INTEGER);
        }
        entries.push_back(std::move(e));
        return 0;
    }
    uint16_t LogExecuteTime(long) override { return 0; }
};

}  // namespace bench
