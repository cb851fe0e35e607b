// A recording fake of the embedded-SQL layer for the connector's tests: a table of every call
// (EsqlApi) that writes each call into a record and answers from a script, the rows a cursor on a
// statement fetches and the failures of chosen calls. Descriptors are the layer's own.
//
// The record names statements by their text, never by number or cursor name:
//   "prepare SQL", "execute SQL [v1, v2]", "immediate SQL", "drop SQL", "declare SQL",
//   "open SQL [v]", "fetch SQL rows=N", "piece SQL col=C offset=O", "close SQL", "option N=V",
//   "init", "connect", "disconnect", "fini", "commit", "rollback".
// A value longer than 40 bytes is written "<N bytes>", NULL as NULL, the value of a number
// variable with "N:" in front. Dates are converted by
// marking: to the stored form "S:" + value, from it "D:" + value.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "outside/sqlany/esql.h"

namespace fakeesql {

using Value = std::optional<std::string>;
using Row = std::vector<Value>;

struct Script {
    // The rows of a cursor on a statement of that text.
    std::map<std::string, std::vector<Row>> rows;
    // Rows a change reports as written (0 answers 100).
    int32_t writeRows = 1;
};

class Fake {
public:
    static Fake& Get();
    // Forgets the record, the script, the failures and the statements.
    void Reset();
    const EsqlApi* Api() const;

    Script& GetScript() { return m_script; }
    // The n-th call (from 1, counted since Reset) of that kind (the first word of its record)
    // answers code, with text as its error text and arg as the message argument.
    void Fail(const std::string& call, int nth, int32_t code, const std::string& text = "the fake refused it",
              const std::string& arg = {});
    // The record since the last take.
    std::vector<std::string> TakeCalls();
    // The records of one kind since the last take, without taking them.
    std::vector<std::string> Calls(const std::string& kind) const;
    // The parameter text of the last connect.
    const std::string& LastConnect() const { return m_lastConnect; }
    // Descriptors allocated and not freed.
    int LiveDescriptors() const { return m_liveDescriptors; }

    // --- The calls (the table's entries forward here) ------------------------------------------
    bool Begin(EsqlArea* area, const std::string& kind, const std::string& record);
    void Connect(EsqlArea* area, const char* parameters);
    int32_t Prepare(EsqlArea* area, const char* sql);
    void Execute(EsqlArea* area, int32_t statement, const EsqlDescriptor* binds);
    void ExecuteImmediate(EsqlArea* area, const char* sql);
    void Drop(EsqlArea* area, int32_t statement);
    void Declare(EsqlArea* area, const char* cursor, int32_t statement);
    void Open(EsqlArea* area, const char* cursor, const EsqlDescriptor* binds);
    void Fetch(EsqlArea* area, const char* cursor, EsqlDescriptor* into, int32_t rows);
    void FetchRows(EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count, int32_t rows,
                   EsqlRowSink sink, void* context);
    void GetPiece(EsqlArea* area, const char* cursor, int32_t column, int32_t offset, EsqlDescriptor* into);
    void Close(EsqlArea* area, const char* cursor);
    void ErrorText(char* buffer, int32_t size) const;
    EsqlDescriptor* AllocDescriptor(int32_t count);
    void FreeDescriptor(EsqlDescriptor* descriptor);
    std::string StatementText(int32_t statement) const;

private:
    struct Cursor {
        std::string sql;
        std::vector<Row> rows;
        size_t next = 0;
        bool hasCurrent = false;
    };
    struct Failure {
        int32_t code;
        std::string text;
        std::string arg;
    };

    Script m_script;
    std::vector<std::string> m_calls;
    std::map<std::string, int> m_counts;
    std::map<std::pair<std::string, int>, Failure> m_failures;
    std::map<int32_t, std::string> m_statements;
    int32_t m_nextStatement = 1;
    std::map<std::string, Cursor> m_cursors;
    std::string m_lastConnect;
    std::string m_error;
    int m_liveDescriptors = 0;
};

// "[v1, v2]" of a descriptor's values, "" for none.
std::string ValuesText(const EsqlDescriptor* d);

}  // namespace fakeesql
