// The script and the call record of the recording test connector (the plug-in dmtestconn): the
// rows its cursors answer for each statement, the calls that fail, and every call the engine
// made of its connection, cursors and SQL objects, in order. A test reaches the one script of
// the loaded plug-in through its entry "RecConnGetScript" (RecConn::Script below).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/object_base.h"
#include "platform/core/library.h"

class RecConnScript {
public:
    using Row = CStringArray;

    // Forgets the record, the answers and the failures, and sets the defaults.
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_answers.clear();
        m_failures.clear();
        m_losses.clear();
        m_nthFailures.clear();
        m_callCounts.clear();
        m_sqlStyle = 1;
        m_reconnectSupported = 0;
        m_rowsLeftKnown = 0;
        m_writeRows = 1;
        m_logonStatus = 0;
        m_recordBatches = 0;
        m_fetchFailAfter = -1;
        m_fetchFailStatus = 0;
    }

    // --- What the connector answers -----------------------------------------------------------
    // The rows a cursor of that statement fetches, whatever its bind values.
    void AddRows(const std::string& sql, std::vector<Row> rows) { AddAnswer(sql, false, {}, std::move(rows)); }
    // The rows for that statement with exactly these bind values (tried before AddRows answers).
    void AddRows(const std::string& sql, CStringArray binds, std::vector<Row> rows) {
        AddAnswer(sql, true, std::move(binds), std::move(rows));
    }
    // The rows for a statement and its bind values: an exact answer, else one for any values,
    // else none.
    std::vector<Row> RowsFor(const std::string& sql, const CStringArray& binds) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Answer* any = nullptr;
        for (const Answer& a : m_answers) {
            if (a.sql != sql) continue;
            if (a.exactBinds && a.binds == binds) return a.rows;
            if (!a.exactBinds && !any) any = &a;
        }
        return any ? any->rows : std::vector<Row>{};
    }
    // The call (the first word of its record: "prepare", "execute", "fetch", "close", "begin",
    // "commit", "rollback", "dirty", "reconnect", "write", "finish") fails with status; 0 lets it
    // pass again.
    void FailCall(const std::string& call, uint16_t status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures[call] = status;
    }
    uint16_t FailureOf(const std::string& call) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_failures.find(call);
        return it == m_failures.end() ? 0 : it->second;
    }
    // Only the n-th call of that kind from now on (1 the next one) fails with status, once.
    void FailNthCall(const std::string& call, int n, uint16_t status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callCounts[call] = 0;
        m_nthFailures[call] = {n, status};
    }
    // The failure of this call of that kind: counts it for FailNthCall, else as FailureOf.
    uint16_t TakeFailure(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto nth = m_nthFailures.find(call);
        if (nth != m_nthFailures.end() && ++m_callCounts[call] == nth->second.first) {
            const uint16_t status = nth->second.second;
            m_nthFailures.erase(nth);
            return status;
        }
        auto it = m_failures.find(call);
        return it == m_failures.end() ? 0 : it->second;
    }
    // The call fails with status as FailCall does, and the connection finds itself lost
    // (m_bConnected cleared) while it fails; 0 lets the call pass again.
    void LoseConnectionOn(const std::string& call, uint16_t status) {
        FailCall(call, status);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (status) {
            m_losses[call] = 1;
        } else {
            m_losses.erase(call);
        }
    }
    bool LosesConnection(const std::string& call) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_losses.count(call) != 0;
    }
    void SetSqlStyle(uint16_t style) { m_sqlStyle = style; }
    uint16_t GetSqlStyle() const { return m_sqlStyle; }
    void SetReconnectSupported(int on) { m_reconnectSupported = on; }
    int GetReconnectSupported() const { return m_reconnectSupported; }
    // Cursors tell the rows they have left.
    void SetRowsLeftKnown(int on) { m_rowsLeftKnown = on; }
    int GetRowsLeftKnown() const { return m_rowsLeftKnown; }
    // The rows each write statement changes.
    void SetWriteRows(unsigned long rows) { m_writeRows = rows; }
    unsigned long GetWriteRows() const { return m_writeRows; }
    // The status of the logon entry (its connection is handed out all the same).
    void SetLogonStatus(uint16_t status) { m_logonStatus = status; }
    uint16_t GetLogonStatus() const { return m_logonStatus; }
    // Each batch of write statements is recorded as "batch <count>" before its statements.
    void SetRecordBatches(int on) { m_recordBatches = on; }
    int GetRecordBatches() const { return m_recordBatches; }

    // --- Failed fetches ----------------------------------------------------------------------
    // A cursor's fetch after that many rows fails (answers -1) with status; 0 lets fetches pass.
    void FailFetchAfter(int rows, uint16_t status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fetchFailAfter = rows;
        m_fetchFailStatus = status;
    }
    std::pair<int, uint16_t> FetchFailure() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_fetchFailAfter, m_fetchFailStatus};
    }

    // --- What the engine did ------------------------------------------------------------------
    void Record(std::string call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // The calls recorded since the last take, which are forgotten.
    CStringArray TakeCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        CStringArray calls;
        calls.swap(m_calls);
        return calls;
    }

private:
    struct Answer {
        std::string sql;
        bool exactBinds;
        CStringArray binds;
        std::vector<Row> rows;
    };
    void AddAnswer(const std::string& sql, bool exact, CStringArray binds, std::vector<Row> rows) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Exact answers go first so that they are found before an answer for any values.
        Answer answer{sql, exact, std::move(binds), std::move(rows)};
        if (exact) {
            m_answers.insert(m_answers.begin(), std::move(answer));
        } else {
            m_answers.push_back(std::move(answer));
        }
    }

    mutable std::mutex m_mutex;
    CStringArray m_calls;
    std::vector<Answer> m_answers;
    std::map<std::string, uint16_t> m_failures;
    std::map<std::string, int> m_losses;
    std::map<std::string, std::pair<int, uint16_t>> m_nthFailures;
    std::map<std::string, int> m_callCounts;
    uint16_t m_sqlStyle = 1;
    int m_reconnectSupported = 0;
    int m_rowsLeftKnown = 0;
    unsigned long m_writeRows = 1;
    uint16_t m_logonStatus = 0;
    int m_recordBatches = 0;
    int m_fetchFailAfter = -1;
    uint16_t m_fetchFailStatus = 0;
};

// The script of a loaded recording connector, held open for the test's lifetime.
class RecConn {
public:
    explicit RecConn(const char* dll = "dmtestconn.dll") {
        std::string error;
        m_lib = ov::Library::Load(dll, error);
        if (m_lib) {
            if (auto entry = m_lib->EntryAs<RecConnScript* (*)()>("RecConnGetScript")) m_script = entry();
        }
        m_error = error;
    }
    explicit operator bool() const { return m_script != nullptr; }
    const std::string& Error() const { return m_error; }
    RecConnScript& Script() const { return *m_script; }
    RecConnScript* operator->() const { return m_script; }

private:
    std::unique_ptr<ov::Library> m_lib;
    RecConnScript* m_script = nullptr;
    std::string m_error;
};
