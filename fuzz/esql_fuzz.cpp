// Feeds arbitrary text to the embedded-SQL layer's conversions (outside/sqlany): the dialect
// bridge's statement rewrite, the date and time conversions between the date options' forms and
// the stored ISO 8601 form, number texts and SQLite's unique-constraint messages. The first byte
// picks which:
//   0  a statement (esql::TranslateStatement): a rewrite gives every marker and variable its
//      numbered parameter;
//   1  a date, time or timestamp value read by a date order and written by formats the data
//      picks: a value that reads has a stored form that writes and reads back to itself, and the
//      layer's own call (esql_to_stored, with an output buffer of a size the data picks) gives
//      the same or says why not;
//   2  a stored value written by the data's formats (esql::FromStoredDate and esql_from_stored);
//   3  eight bytes as a floating-point value (esql::NumberText): the text reads back as a
//      number within its fifteen digits;
//   4  a constraint message (esql::ParseUniqueFailure, esql::DuplicateIndexName).
// Each input gets an area of its own, so nothing of one input reaches the next.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outside/sqlany/dialect.h"
#include "outside/sqlany/esql.h"
#include "platform/core/text.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool IsHoldVariable(std::string_view name) { return ov::StartsWithNoCase(name, "Hold_text"); }

void Translate(const std::string& text) {
    esql::Translation t;
    std::string error;
    if (!esql::TranslateStatement(text, IsHoldVariable, t, error)) {
        Check(!error.empty());
        return;
    }
    if (t.kind == esql::StatementKind::createVariable || t.kind == esql::StatementKind::dropVariable) {
        Check(!t.variable.empty());
        return;
    }
    const size_t parameters = static_cast<size_t>(t.markers) + t.variables.size();
    for (size_t n = 1; n <= parameters; ++n) Check(t.sql.find("?" + std::to_string(n)) != std::string::npos);
}

esql::DateKind PickKind(FuzzedDataProvider& in) { return static_cast<esql::DateKind>(in.ConsumeIntegralInRange(1, 3)); }

esql::DateOptions PickOptions(FuzzedDataProvider& in) {
    static const char* const kOrders[] = {"MDY", "DMY", "YMD", "mdy"};
    esql::DateOptions options;
    options.order = kOrders[in.ConsumeIntegralInRange(0, 3)];
    if (in.ConsumeBool()) {
        options.date = in.ConsumeRandomLengthString(16);
        options.time = in.ConsumeRandomLengthString(16);
        options.timestamp = in.ConsumeRandomLengthString(24);
    }
    return options;
}

// The layer's own call on a fresh area gives what the conversion gives, within the buffer.
void SameThroughTheCall(esql::DateKind kind, const std::string& value, bool toStored, bool ok, const std::string& want,
                        int32_t size) {
    EsqlArea area;
    Check(esql_init(&area) == 1);
    std::vector<char> out(static_cast<size_t>(size) + 1, '\x7F');
    (toStored ? esql_to_stored : esql_from_stored)(&area, static_cast<int32_t>(kind), value.c_str(), out.data(), size);
    Check(out[static_cast<size_t>(size)] == '\x7F');  // nothing written past the buffer
    if (size < 1) {
        Check(area.code == ESQL_BAD_CALL);
    } else if (!ok) {
        Check(area.code == ESQL_BAD_VALUE && out[0] == '\0');
    } else if (want.size() >= static_cast<size_t>(size)) {
        Check(area.code == ESQL_BAD_CALL && out[0] == '\0');
    } else {
        Check(area.code == ESQL_OK && want == out.data());
    }
    esql_fini(&area);
}

void Dates(FuzzedDataProvider& in, bool toStored) {
    const esql::DateKind kind = PickKind(in);
    const int32_t size = in.ConsumeIntegralInRange<int32_t>(0, 40);
    const esql::DateOptions options = PickOptions(in);
    const std::string value = in.ConsumeRemainingBytesAsString();
    std::string out, error;
    bool ok = toStored ? esql::ToStoredDate(kind, value, options, out, error)
                       : esql::FromStoredDate(kind, value, options, out, error);
    Check(ok || !error.empty());
    // The same string may be the value and the result.
    std::string same = value;
    Check((toStored ? esql::ToStoredDate(kind, same, options, same, error)
                    : esql::FromStoredDate(kind, same, options, same, error)) == ok);
    Check(!ok || same == out);
    // The area has no connection, so its call works by the default options.
    const esql::DateOptions defaults;
    std::string viaDefaults;
    bool okByDefaults = toStored ? esql::ToStoredDate(kind, value, defaults, viaDefaults, error)
                                 : esql::FromStoredDate(kind, value, defaults, viaDefaults, error);
    if (value.find('\0') == std::string::npos) SameThroughTheCall(kind, value, toStored, okByDefaults, viaDefaults, size);
    if (!toStored || !ok || out.empty()) return;

    // The stored form reads as itself, by any order, and writes as itself in the default forms.
    std::string back, again;
    Check(esql::FromStoredDate(kind, out, defaults, back, error) && back == out);
    Check(esql::ToStoredDate(kind, out, options, again, error) && again == out);
}

void Number(FuzzedDataProvider& in) {
    const double value = in.ConsumeFloatingPoint<double>();
    const std::string text = esql::NumberText(value);
    if (std::isnan(value)) {
        Check(text == "NaN");
        return;
    }
    if (std::isinf(value)) {
        Check(text == (value < 0 ? "-Inf" : "Inf"));
        return;
    }
    Check(text.find_first_not_of("-0123456789.") == std::string::npos);
    const double back = std::strtod(text.c_str(), nullptr);
    Check(std::fabs(back - value) <= std::fabs(value) * 1e-14);
}

void UniqueFailure(const std::string& message) {
    std::string table;
    std::vector<std::string> columns;
    if (!esql::ParseUniqueFailure(message, table, columns)) return;
    Check(!columns.empty());
    const std::vector<esql::IndexColumns> indexes = {{"BY_ALL", false, columns}, {"PK", true, {"ROW_ID"}}};
    Check(esql::DuplicateIndexName(table, columns, indexes) == "BY_ALL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0: Translate(in.ConsumeRemainingBytesAsString()); break;
        case 1: Dates(in, true); break;
        case 2: Dates(in, false); break;
        case 3: Number(in); break;
        default: UniqueFailure(in.ConsumeRemainingBytesAsString()); break;
    }
    return 0;
}
