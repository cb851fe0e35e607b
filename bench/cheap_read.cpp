/*
 * Steps one prepared SQLite statement and folds each column's text into a checksum, as a timed run
 * followed by an untimed check. Setup has to come first, since it fills the position and prepares
 * the statement that Pass steps. Run keeps the checksum of its last pass, and Check compares a new
 * pass with it before handing over to the digest callback.
 */
#include "bench/cheap_read.h"

#include <cstring>

#include "outside/sqlany/dialect.h"

namespace bench {

void AddCheapRow(sqlite3_stmt* stmt, int columns, CheapSum& sum, char* number) {
    for (int c = 0; c < columns; ++c) {
        sqlite3_value* value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
            case SQLITE_NULL:
                // A NULL adds the same as an empty text, yet the call still mixes the hash, so the
                // column is not skipped.
                sum.Add("", 0);
                break;
            case SQLITE_INTEGER:
                sum.Add(number, esql::IntegerText(sqlite3_value_int64(value), number));
                break;
            case SQLITE_FLOAT:
                sum.Add(number, esql::NumberText(sqlite3_value_double(value), number));
                break;
            default: {
                // The text is asked for before its byte count, because the conversion to UTF-8 can
                // change the length.
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                sum.Add(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)));
            }
        }
    }
}

CheapRead::CheapRead(std::function<std::string(std::string&, Position&)> setup,
                     std::function<std::string(std::string&)> digest)
    : m_setup(std::move(setup)), m_digest(std::move(digest)), m_number(esql::kNumberTextRoom) {}

// The body runs before the members are destroyed, so the statement is gone when m_raw closes its
// connection.
CheapRead::~CheapRead() { sqlite3_finalize(m_stmt); }

std::string CheapRead::Setup() {
    if (!m_raw.Error().empty()) return m_raw.Error();
    std::string sql;
    if (std::string e = m_setup(sql, m_position); !e.empty()) return e;
    if (sqlite3_prepare_v2(m_raw.Db(), sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
        return std::string("prepare: ") + sqlite3_errmsg(m_raw.Db()) + " in " + sql;
    return {};
}

long long CheapRead::Pass(CheapSum& sum) {
    sqlite3_stmt* stmt = m_stmt;
    const int columns = sqlite3_column_count(stmt);
    char* number = m_number.data();
    long long rows = 0;
    sqlite3_reset(stmt);
    if (m_position.idColumn < 0) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            AddCheapRow(stmt, columns, sum, number);
            ++rows;
        }
    } else {
        const std::string& id = m_position.id;
        bool found = false;
        // The count is tested before the step, so no row past the last wanted one is fetched: with
        // the id on row 10 and a count of 3, rows 10 to 12 are summed after 12 steps.
        while (rows < m_position.count && sqlite3_step(stmt) == SQLITE_ROW) {
            if (!found) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, m_position.idColumn));
                found = text && static_cast<size_t>(sqlite3_column_bytes(stmt, m_position.idColumn)) == id.size() &&
                        std::memcmp(text, id.data(), id.size()) == 0;
                if (!found) continue;
            }
            AddCheapRow(stmt, columns, sum, number);
            ++rows;
        }
    }
    // Its read ends, so that the other connections can write.
    sqlite3_reset(stmt);
    return rows;
}

std::string CheapRead::Run(int iterations, Stopwatch& watch) {
    CheapSum last;
    watch.Start();
    for (int i = 0; i < iterations; ++i) {
        // A new sum for each iteration makes the result that of one pass, whatever the number of
        // iterations.
        CheapSum sum;
        Pass(sum);
        last = sum;
    }
    watch.Stop();
    m_runSum = last.Value();
    return {};
}

std::string CheapRead::Check(std::string& digest) {
    // The same pass again, outside the timed run, on the data as it is now.
    CheapSum sum;
    Pass(sum);
    if (sum.Value() != m_runSum) return "the run's checksum is not the data's";
    return m_digest(digest);
}

}  // namespace bench
