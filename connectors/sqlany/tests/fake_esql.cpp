/*
 * Stands in for the embedded-SQL layer: a table of functions leads to one process-wide object that
 * records calls and answers from a script. Most calls pass through one gate, which resets the
 * area, writes the record, counts the call by kind and applies a failure set for that count. A
 * prepared statement's number leads to its text, declaring copies the text into a cursor, and
 * opening looks up the scripted rows by exactly that text. Fetches advance the cursor, and pieces
 * are read from the last row fetched. State lasts across tests until it is reset.
 */
#include "connectors/sqlany/tests/fake_esql.h"

#include <algorithm>
#include <cstring>

#include "platform/core/text.h"

namespace fakeesql {

namespace {

// A value of exactly 40 bytes is still written in full; one of 41 becomes "<41 bytes>".
std::string Shown(const Value& v) {
    if (!v) return "NULL";
    if (v->size() > 40) return "<" + std::to_string(v->size()) + " bytes>";
    return *v;
}

// A negative indicator means NULL whatever the buffer holds. Otherwise the value ends at the first
// zero byte, or at the variable's length if there is none.
Value VarValue(const EsqlVar& v) {
    if (v.indicator && *v.indicator < 0) return std::nullopt;
    return std::string(v.data, strnlen(v.data, static_cast<size_t>(v.length)));
}

// As the layer does: cut to the variable's length, the indicator telling NULL or the full length.
size_t PutValue(EsqlVar& v, const Value& value, size_t offset) {
    int32_t indicator = 0;
    size_t n = 0;
    if (!value) {
        indicator = -1;
    } else {
        // An offset at or past the end leaves nothing to copy, so the variable becomes an empty
        // string, not NULL.
        const size_t rest = offset < value->size() ? value->size() - offset : 0;
        n = std::min(rest, static_cast<size_t>(v.length));
        std::memcpy(v.data, value->data() + offset, n);
        // The indicator gives the length of the whole value, not of the rest. With 10 bytes and a
        // variable of length 4, offset 0 copies 4 and sets 10; offset 8 copies the last 2 and sets
        // 0.
        if (n < rest) indicator = static_cast<int32_t>(value->size());
    }
    // The terminator may land at data[length], so the buffer needs one byte more than the
    // variable's length.
    v.data[n] = '\0';
    v.filled = static_cast<int32_t>(n);
    if (v.indicator) *v.indicator = indicator;
    return n;
}

bool IsChange(const std::string& sql) {
    for (const char* word : {"INSERT", "UPDATE", "DELETE"})
        if (ov::StartsWithNoCase(sql, word)) return true;
    return false;
}

// The marking conversions of dates: visible in the record, reversible by eye.
void Convert(EsqlArea* area, const char* prefix, const char* value, char* out, int32_t size) {
    // Conversions bypass Begin, so they reset the area themselves, leave no record and cannot be
    // made to fail through Fail.
    std::memset(area->diag, 0, sizeof area->diag);
    area->code = 0;
    const std::string text = std::string(prefix) + (value ? value : "");
    // The terminator needs a byte too: with size 12, the mark and 9 characters fit, while 10
    // characters are refused with an empty result.
    if (text.size() >= static_cast<size_t>(size)) {
        area->code = ESQL_BAD_CALL;
        out[0] = '\0';
        return;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    area->diag[2] = static_cast<int32_t>(text.size());
}

Fake& F() { return Fake::Get(); }

}  // namespace

// The text starts with a blank so that it can be appended directly to a statement. A NULL number
// variable reads "N:NULL".
std::string ValuesText(const EsqlDescriptor* d) {
    if (!d || d->used == 0) return "";
    std::string text = " [";
    for (int i = 0; i < d->used; ++i)
        text += (i ? ", " : "") + std::string(d->var[i].type == ESQL_NUMBER ? "N:" : "") + Shown(VarValue(d->var[i]));
    return text + "]";
}

Fake& Fake::Get() {
    static Fake fake;
    return fake;
}

// The count of live descriptors is kept, because descriptors allocated before the reset may still
// be freed after it. Statement numbers start again at 1, so a number held from before can name a
// new statement.
void Fake::Reset() {
    m_script = Script{};
    m_calls.clear();
    m_counts.clear();
    m_failures.clear();
    m_statements.clear();
    m_nextStatement = 1;
    m_cursors.clear();
    m_lastConnect.clear();
    m_error.clear();
}

// Setting the same kind and number again replaces the failure. Counts only grow between resets, so
// each entry strikes at most once, and one for a number already passed does not strike.
void Fake::Fail(const std::string& call, int nth, int32_t code, const std::string& text, const std::string& arg) {
    m_failures[{call, nth}] = Failure{code, text, arg};
}

// Taking the record leaves the counts alone, so the numbering used by Fail runs on across takes.
std::vector<std::string> Fake::TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(m_calls);
    return calls;
}

std::vector<std::string> Fake::Calls(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& c : m_calls)
        if (c == kind || c.rfind(kind + " ", 0) == 0) out.push_back(c);
    return out;
}

// Returns true when the caller should go on to answer the call, false when a failure was set for
// it. A refused call is recorded and counted as well.
bool Fake::Begin(EsqlArea* area, const std::string& kind, const std::string& record) {
    area->code = 0;
    area->argLength = 0;
    area->arg[0] = '\0';
    std::memset(area->diag, 0, sizeof area->diag);
    m_calls.push_back(record.empty() ? kind : kind + " " + record);
    auto it = m_failures.find({kind, ++m_counts[kind]});
    if (it == m_failures.end()) return true;
    area->code = it->second.code;
    // The text stays until another set failure replaces it or Reset clears it; later successful
    // calls do not clear it.
    m_error = it->second.text;
    const size_t n = std::min(it->second.arg.size(), sizeof area->arg - 1);
    std::memcpy(area->arg, it->second.arg.data(), n);
    area->arg[n] = '\0';
    area->argLength = static_cast<int32_t>(n);
    return false;
}

std::string Fake::StatementText(int32_t statement) const {
    auto it = m_statements.find(statement);
    return it == m_statements.end() ? "#" + std::to_string(statement) : it->second;
}

// The parameters are kept apart from the record, which says only "connect", and are kept even when
// the connect is refused.
void Fake::Connect(EsqlArea* area, const char* parameters) {
    m_lastConnect = parameters ? parameters : "";
    Begin(area, "connect", "");
}

// A refused prepare returns 0, which names no statement since numbers start at 1. The same text
// prepared twice gets two numbers.
int32_t Fake::Prepare(EsqlArea* area, const char* sql) {
    if (!Begin(area, "prepare", sql)) return 0;
    m_statements[m_nextStatement] = sql;
    return m_nextStatement++;
}

void Fake::Execute(EsqlArea* area, int32_t statement, const EsqlDescriptor* binds) {
    const std::string sql = StatementText(statement);
    if (!Begin(area, "execute", sql + ValuesText(binds))) return;
    if (IsChange(sql)) {
        area->diag[2] = m_script.writeRows;
        // A change that writes no rows is answered as "no row", though it is recorded like any
        // other.
        if (m_script.writeRows == 0) area->code = ESQL_NO_ROW;
    }
}

void Fake::ExecuteImmediate(EsqlArea* area, const char* sql) {
    if (!Begin(area, "immediate", sql)) return;
    if (IsChange(sql)) {
        area->diag[2] = m_script.writeRows;
        if (m_script.writeRows == 0) area->code = ESQL_NO_ROW;
    }
}

void Fake::Drop(EsqlArea* area, int32_t statement) {
    Begin(area, "drop", StatementText(statement));
    // The statement is forgotten even when the drop was refused; its number then reads as "#" and
    // the number in later records.
    m_statements.erase(statement);
}

void Fake::Declare(EsqlArea* area, const char* cursor, int32_t statement) {
    if (!Begin(area, "declare", StatementText(statement))) return;
    // The cursor holds its own copy of the text, so dropping the statement does not disturb it.
    m_cursors[cursor].sql = StatementText(statement);
}

void Fake::Open(EsqlArea* area, const char* cursor, const EsqlDescriptor* binds) {
    Cursor& c = m_cursors[cursor];
    if (!Begin(area, "open", c.sql + ValuesText(binds))) return;
    auto it = m_script.rows.find(c.sql);
    // The rows are copied, so later edits of the script do not reach an open cursor. A text
    // without scripted rows opens normally, and its first fetch finds no row.
    c.rows = it == m_script.rows.end() ? std::vector<Row>{} : it->second;
    c.next = 0;
    c.hasCurrent = false;
}

void Fake::Fetch(EsqlArea* area, const char* cursor, EsqlDescriptor* into, int32_t rows) {
    Cursor& c = m_cursors[cursor];
    if (!Begin(area, "fetch", c.sql + " rows=" + std::to_string(rows))) return;
    // The descriptor holds the rows one after another: 6 variables for 3 rows make 2 columns, and
    // the second column of the second row is var[3].
    const int perRow = into && rows > 0 ? into->used / rows : 0;
    int32_t fetched = 0;
    int32_t cut = 0;
    while (fetched < rows && c.next < c.rows.size()) {
        const Row& row = c.rows[c.next++];
        for (int col = 0; col < perRow; ++col) {
            EsqlVar& v = into->var[fetched * perRow + col];
            // A scripted row shorter than the columns asked for is filled up with NULL.
            const Value value = col < static_cast<int>(row.size()) ? row[static_cast<size_t>(col)] : Value();
            // A date variable gets the marked form of a value without its trailing blanks, as the
            // conversion writes it, where it fits.
            std::string_view text = value ? std::string_view(*value) : std::string_view();
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            // The 2 is the room for "D:": a date of 10 characters needs a length of at least 12,
            // otherwise the value is put unmarked and may be cut.
            v.shown = v.type != ESQL_STRING && !text.empty() && text.size() + 2 <= static_cast<size_t>(v.length);
            const size_t n = PutValue(v, v.shown ? Value("D:" + std::string(text)) : value, 0);
            if (value && !v.shown && n < value->size()) ++cut;
        }
        c.hasCurrent = true;
        ++fetched;
    }
    area->diag[2] = fetched;
    area->diag[3] = cut;
    // The rows delivered still count. With 5 scripted rows fetched by 3, the first call gives 3
    // with code 0, the second gives 2 with ESQL_NO_ROW.
    if (fetched < rows) area->code = ESQL_NO_ROW;
}

// Shares the kind "fetch" and its count with Fetch, but hands each row to the sink instead of
// filling variables, so nothing is cut.
void Fake::FetchRows(EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count, int32_t rows,
                     EsqlRowSink sink, void* context) {
    Cursor& c = m_cursors[cursor];
    if (!Begin(area, "fetch", c.sql + " rows=" + std::to_string(rows))) return;
    int32_t fetched = 0;
    // Sized once before the loop, because the values point into these strings. Each row overwrites
    // them, so the sink must copy what it wants to keep.
    std::vector<std::string> texts(static_cast<size_t>(std::max(count, 0)));
    std::vector<EsqlValue> values(texts.size());
    while (fetched < rows && c.next < c.rows.size()) {
        const Row& row = c.rows[c.next++];
        for (int col = 0; col < count; ++col) {
            const Value value = col < static_cast<int>(row.size()) ? row[static_cast<size_t>(col)] : Value();
            EsqlValue& v = values[static_cast<size_t>(col)];
            if (!value) {
                // A null pointer marks NULL; an empty string has length 0 too, but a pointer that
                // is not null.
                v = {nullptr, 0, 0};
                continue;
            }
            // A date column gets the marked form of a value without its trailing blanks, as the
            // conversion writes it, where it fits.
            std::string_view text(*value);
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            const bool shown = columns && columns[col].type != ESQL_STRING && !text.empty() &&
                               text.size() + 2 <= static_cast<size_t>(columns[col].length);
            std::string& held = texts[static_cast<size_t>(col)];
            held = shown ? "D:" + std::string(text) : *value;
            v = {held.c_str(), static_cast<int32_t>(held.size()), shown ? 1 : 0};
        }
        c.hasCurrent = true;
        if (sink) sink(context, values.data(), count);
        ++fetched;
    }
    area->diag[2] = fetched;
    if (fetched < rows) area->code = ESQL_NO_ROW;
}

void Fake::GetPiece(EsqlArea* area, const char* cursor, int32_t column, int32_t offset, EsqlDescriptor* into) {
    Cursor& c = m_cursors[cursor];
    if (!Begin(area, "piece", c.sql + " col=" + std::to_string(column) + " offset=" + std::to_string(offset))) return;
    if (!c.hasCurrent || !into || into->used < 1) {
        area->code = ESQL_BAD_CALL;
        return;
    }
    // The fetch has already moved next past the row, so the current one is at next - 1; hasCurrent
    // ensures that next is at least 1. After a fetch of several rows it is the last of them.
    const Row& row = c.rows[c.next - 1];
    const Value value = static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : Value();
    area->diag[2] = static_cast<int32_t>(PutValue(into->var[0], value, static_cast<size_t>(offset)));
    // Reading ends here: 10 bytes in pieces of 4 come as 4, 4 and 2 at offsets 0, 4 and 8, and
    // offset 10 answers ESQL_NO_ROW. A NULL keeps code 0 and shows only in the indicator.
    if (value && static_cast<size_t>(offset) >= value->size()) area->code = ESQL_NO_ROW;
}

void Fake::Close(EsqlArea* area, const char* cursor) {
    Cursor& c = m_cursors[cursor];
    Begin(area, "close", c.sql);
    // Erased only after the record is written, since c refers to this entry. The cursor goes even
    // when the close was refused, and must be declared again before it is reopened.
    m_cursors.erase(cursor);
}

void Fake::ErrorText(char* buffer, int32_t size) const {
    if (!buffer || size < 1) return;
    const size_t n = std::min(m_error.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, m_error.data(), n);
    buffer[n] = '\0';
}

EsqlDescriptor* Fake::AllocDescriptor(int32_t count) {
    EsqlDescriptor* d = esql_alloc_descriptor(count);
    // Only a successful allocation counts, matching the free below, which ignores null in its
    // count.
    if (d) ++m_liveDescriptors;
    return d;
}

void Fake::FreeDescriptor(EsqlDescriptor* descriptor) {
    if (descriptor) --m_liveDescriptors;
    esql_free_descriptor(descriptor);
}

const EsqlApi* Fake::Api() const {
    // The entries are matched to the members of EsqlApi by position, so their order must follow
    // that struct. Lambdas without captures can serve as plain function pointers, which is why
    // they reach the object through F().
    static const EsqlApi api = {
        [](EsqlArea* area) {
            std::memset(area, 0, sizeof *area);
            return F().Begin(area, "init", "") ? 1 : 0;
        },
        [](EsqlArea* area) { F().Begin(area, "fini", ""); },
        [](EsqlArea* area, const char* parameters) { F().Connect(area, parameters); },
        [](EsqlArea* area) { F().Begin(area, "disconnect", ""); },
        esql_quote_parameter,
        [](EsqlArea* area, const char* name, const EsqlDescriptor* value) {
            F().Begin(area, "option", std::string(name) + "=" + Shown(VarValue(value->var[0])));
        },
        [](EsqlArea* area, const char*, char* out, int32_t) {
            // Answers with an empty text and no row, without a record or a count.
            out[0] = '\0';
            area->code = ESQL_NO_ROW;
        },
        [](EsqlArea* area, const char* sql, int32_t* statement) { *statement = F().Prepare(area, sql); },
        [](EsqlArea* area, int32_t statement, const EsqlDescriptor* binds) { F().Execute(area, statement, binds); },
        [](EsqlArea* area, const char* sql) { F().ExecuteImmediate(area, sql); },
        [](EsqlArea* area, int32_t statement) { F().Drop(area, statement); },
        [](EsqlArea* area, const char* cursor, int32_t statement) { F().Declare(area, cursor, statement); },
        [](EsqlArea* area, const char* cursor, const EsqlDescriptor* binds) { F().Open(area, cursor, binds); },
        [](EsqlArea* area, const char* cursor, EsqlDescriptor* into, int32_t rows) { F().Fetch(area, cursor, into, rows); },
        [](EsqlArea* area, const char* cursor, int32_t column, int32_t offset, EsqlDescriptor* into) {
            F().GetPiece(area, cursor, column, offset, into);
        },
        [](EsqlArea* area, const char* cursor) { F().Close(area, cursor); },
        [](EsqlArea* area) { F().Begin(area, "commit", ""); },
        [](EsqlArea* area) { F().Begin(area, "rollback", ""); },
        [](int32_t count) { return F().AllocDescriptor(count); },
        esql_fill_descriptor,
        [](EsqlDescriptor* d) { F().FreeDescriptor(d); },
        [](const EsqlArea*, char* buffer, int32_t size) { F().ErrorText(buffer, size); },
        [](EsqlArea* area, int32_t, const char* value, char* out, int32_t size) { Convert(area, "S:", value, out, size); },
        [](EsqlArea* area, int32_t, const char* value, char* out, int32_t size) { Convert(area, "D:", value, out, size); },
        [](EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count, int32_t rows, EsqlRowSink sink,
           void* context) { F().FetchRows(area, cursor, columns, count, rows, sink, context); },
    };
    return &api;
}

}  // namespace fakeesql
