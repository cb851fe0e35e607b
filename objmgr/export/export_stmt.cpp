// The report export's statements: drop, create and index statements of each table, the prepared
// insert with its parameters, the values a record sends, and the names of the columns.
#include "objmgr/export/export.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>

#include "common/datum.h"
#include "common/number_value.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/report_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/export/export_texts.h"
#include "objmgr/buscomp/field.h"
#include "platform/core/intl.h"
#include "platform/core/text.h"

using namespace ovexp;

namespace {

// Tells whether c is a trailing byte of a UTF-8 character (binary 10xxxxxx), so that names are cut
// between characters and not inside one.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The right-most characters of text that fit in at most maxBytes, never starting inside a character.
std::string RightMost(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The start moves forward, not back, when it lands inside a character, so the result can be
    // shorter than maxBytes but not longer. "aé" is three bytes; with maxBytes 1 the start falls
    // on the second byte of "é", moves to the end, and the result is empty.
    size_t start = text.size() - maxBytes;
    while (start < text.size() && IsContinuationByte(text[start])) ++start;
    return text.substr(start);
}

// Replaces from left to right, continuing behind the text just inserted. That lets a replacement
// contain what it replaces, as when QuoteTable doubles a quote; searching again from the same
// place would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop would not finish. An empty
    // message text or separator therefore leaves the text as it is.
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}


// Room for what goes to the report database: a phone number goes in its display form, which
// adds to the stored digits at most a country prefix, the standard layout's separators and the
// extension mark.
constexpr int kPhoneDisplayRoom = 64;

// The longest value, in bytes, that a parameter for this field accepts. BuildColumnStmt takes the
// column width from here too, so a change moves the table and the insert together. A phone field
// of length 30 gives 94; a field that is not text-based gives 100, as its value travels as text.
int ParamSize(const COVField& field) {
    if (!field.IsTextBased()) return 100;
    switch (field.GetDataType()) {
    case DTYPE_ID: return field.GetTextLength() + 15;
    case DTYPE_PHONE: return field.GetTextLength() + kPhoneDisplayRoom;
    default: return field.GetTextLength();
    }
}

}  // namespace

void StripThousandSep(std::string& text) {
    const std::string separator = ov::Intl::GetText("sThousand", ",");
    ReplaceAll(text, separator, "");
}

// Refuses a table or column name that contains a control character, before the name becomes part
// of a statement. The message carries the name and the reason, and the status goes straight back
// through the builders. An empty name passes.
uint16_t COVExport::CheckName(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            CStringArray params{name, Text(kControlCharInName)};
            SetErrorMsg(kTableFailed, params);
            return kTableFailed;
        }
    return 0;
}

// Turns a name into a quoted identifier that fits m_nMaxNameLen, the surrounding quotes included.
// With a limit of 10 and a one-byte quote, 8 bytes are left, so CustomerName becomes "omerName" in
// quotes. When the limit is zero or has no room beyond the two quotes, the name is not shortened.
void COVExport::PatchFieldName(std::string& name) const {
    const std::string& quote = Text(kQuote);
    const size_t budget = m_nMaxNameLen > 0 && static_cast<size_t>(m_nMaxNameLen) > 2 * quote.size()
                              ? static_cast<size_t>(m_nMaxNameLen) - 2 * quote.size()
                              : std::string::npos;
    // Right-most characters first, each quote counted twice as it is written twice.
    std::string inner;
    size_t end = name.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && IsContinuationByte(name[start])) --start;
        std::string piece = name.substr(start, end - start);
        // The doubled quote is measured and inserted as one piece, so the cut can't leave half of
        // a pair, which would end the identifier early.
        if (piece == quote) piece += quote;
        if (budget != std::string::npos && inner.size() + piece.size() > budget) break;
        inner.insert(0, piece);
        end = start;
    }
    name = quote + inner + quote;
}

// Makes a name usable as a single word: special characters become underscores or words, the suffix
// is added, and the result is in upper case. The result is still unquoted; callers pass it to
// PatchFieldName afterwards.
void COVExport::ConvertFieldNameToOneWord(std::string& name) const {
    for (uint16_t id : {kBlank, kUnderscoreChar2, kLinkColumnJoin, kUnderscoreChar1}) ReplaceAll(name, Text(id), "_");
    ReplaceAll(name, Text(kNumberChar), Text(kNumberWord));
    ReplaceAll(name, Text(kPercentChar), Text(kPercentWord));
    ReplaceAll(name, Text(kDollarChar), "Dlr");
    ReplaceAll(name, Text(kMarker), Text(kMarkerWord));
    name += Text(kOneWordSuffix);
    // The cut comes after the suffix is added and keeps the right end, so the suffix takes part in
    // the length and the beginning of the name is what gets lost.
    if (m_nMaxNameLen > 0) name = RightMost(name, static_cast<size_t>(m_nMaxNameLen));
    // Checked after the cut, as the cut can bring a digit to the front. The digit is overwritten,
    // not prefixed, so the length stays the same: 401k starts as X01K.
    if (!name.empty() && ov::IsAsciiDigit(name[0])) name[0] = 'X';
    name = ov::ToUpper(name);
}

// Gives the final quoted column name and records it in used, in upper case, so names that differ
// only in case count as the same. The counter depends on which names came before, so the create
// and insert builders must add their columns in the same order, or the insert would name other
// columns than the table has.
uint16_t COVExport::ColumnName(const std::string& fieldName, int interMode, std::set<std::string>& used,
                               std::string& column) {
    std::string name = fieldName;
    if (interMode) {
        const size_t dot = name.find(Text(kLinkColumnJoin));
        if (dot != std::string::npos) name = name.substr(dot + Text(kLinkColumnJoin).size());
    }
    if (uint16_t status = CheckName(name)) return status;
    if (m_pReportDef && m_pReportDef->m_bOneWordNames) ConvertFieldNameToOneWord(name);
    column = name;
    PatchFieldName(column);
    // Names cut to their right-most characters can meet: a counter keeps them apart.
    for (int n = 2; used.count(ov::ToUpper(column)); ++n) {
        // The counter goes at the right end because shortening drops characters from the left. It
        // is added to the unquoted name on each turn, so a second Amount becomes Amount2 and a
        // third Amount3, not Amount23.
        column = name + std::to_string(n);
        if (m_pReportDef && m_pReportDef->m_bOneWordNames && m_nMaxNameLen > 0)
            column = RightMost(column, static_cast<size_t>(m_nMaxNameLen));
        PatchFieldName(column);
    }
    used.insert(ov::ToUpper(column));
    return 0;
}

namespace {

// A table name between identifier quotes, quotes inside doubled; never shortened.
std::string QuoteTable(const std::string& table, const std::string& quote) {
    std::string inner = table;
    ReplaceAll(inner, quote, quote + quote);
    return quote + inner + quote;
}

}  // namespace

uint16_t COVExport::DropTable(const std::string& table) {
    if (uint16_t status = CheckName(table)) return status;
    std::string driverText;
    uint16_t status = 0;
    if (!ExecDirect(Text(kDropTable) + Text(kBlank) + QuoteTable(table, Text(kQuote)), &driverText)) {
        CStringArray params{table, driverText};
        SetErrorMsg(kTableFailed, params);
        status = kTableFailed;
    }
    // Runs after a failed drop as well, once the driver's text is in the message. It ends the
    // connection's current transaction, so rows that must still be open to a rollback may not be
    // pending when a table is dropped.
    Commit();
    return status;
}

// Builds the create statement from the row number column, the system fields and then the fields
// listed for the table in m_tableColumns, which must be filled beforehand. Fields that the
// component doesn't have are skipped, as in BuildInsertStmt. System fields are also filtered by
// type; listed ones are not.
uint16_t COVExport::BuildCreateTblStmt(COVBusComp* busComp, const CStringArray& sysFields, const std::string& table,
                                       std::string& stmt, COVSubReportDef*, int interMode, int rowNumber) {
    if (uint16_t status = CheckName(table)) return status;
    const std::string& quote = Text(kQuote);
    const std::string& blank = Text(kBlank);
    stmt = Text(kCreateTable) + blank + QuoteTable(table, quote) + blank + Text(kOpenParen);
    std::set<std::string> used;
    if (m_pReportDef->m_bSystemColumns && rowNumber) {
        const std::string column = quote + Text(kRowNumberColumn) + quote;
        // Reserves the row number column's name, so a field that happens to have the same name
        // gets a counter instead of a duplicate column.
        used.insert(ov::ToUpper(column));
        stmt += column + blank + Text(kIntegerType) + Text(kColumnSeparator);
    }
    for (const std::string& name : sysFields) {
        COVField* field = nullptr;
        if (!FindField(busComp, name, field) || !IsExportedType(field->GetDataType())) continue;
        if (uint16_t status = BuildColumnStmt(field, stmt, interMode, used)) return status;
    }
    for (const std::string& name : m_tableColumns[table]) {
        COVField* field = nullptr;
        if (!FindField(busComp, name, field)) continue;
        if (uint16_t status = BuildColumnStmt(field, stmt, interMode, used)) return status;
    }
    // Each column was added with a separator behind it, so the last one found is the trailing one,
    // even if a column name contains the same text. It becomes the closing parenthesis.
    const size_t comma = stmt.rfind(Text(kColumnSeparator));
    if (comma != std::string::npos) stmt.replace(comma, Text(kColumnSeparator).size(), Text(kCloseParen));
    return 0;
}

// Appends the column definition of one field, or four for a currency: the amount, its code, the
// functional amount and the functional code. BuildInsertStmt adds its currency parameters in the
// same order and with the same suffixes; the two must change together.
uint16_t COVExport::BuildColumnStmt(COVField* field, std::string& stmt, int interMode, std::set<std::string>& used) {
    const std::string& blank = Text(kBlank);
    auto add = [&](const std::string& fieldName, int inter, const std::string& type) -> uint16_t {
        std::string column;
        if (uint16_t status = ColumnName(fieldName, inter, used, column)) return status;
        stmt += blank + column + blank + type + Text(kColumnSeparator);
        return 0;
    };
    auto textType = [&](int length) {
        return Text(kTextType) + Text(kOpenParen) + std::to_string(length) + Text(kCloseParen);
    };
    const uint16_t type = field->GetDataType();
    if (type == DTYPE_CURRENCY) {
        const std::string& name = field->GetName();
        // The list's elements run in order, and all four columns are added before the first status
        // is looked at. The three companions pass 0 for the intersection mode, so they keep the
        // link prefix that the amount column loses.
        for (uint16_t status : {add(name, interMode, Text(kNumberType)), add(name + Text(kCurrencyCodeSuffix), 0, textType(10)),
                                add(name + Text(kFuncAmountSuffix), 0, Text(kNumberType)),
                                add(name + Text(kFuncCodeSuffix), 0, textType(10))})
            if (status) return status;
        return 0;
    }
    std::string typeText;
    if (field->IsTextBased())
        typeText = field->GetTextLength() > 255 ? Text(kLongTextType) : textType(ParamSize(*field));
    else if (type == DTYPE_NUMBER)
        typeText = Text(kNumberType);
    else if (type == DTYPE_INTEGER)
        typeText = Text(kIntegerType);
    else
        typeText = Text(kDateType);
    return add(field->GetName(), interMode, typeText);
}

// Recreates the index on the row id column; the index has the table's own name. The column name is
// formed as in ColumnName but without its counter, so it matches the table only if the row id
// field was the first to take that name.
uint16_t COVExport::CreateIndexOnRowId(const std::string& table) {
    std::string column = Text(kRowIdField);
    if (m_pReportDef->m_bOneWordNames) ConvertFieldNameToOneWord(column);
    PatchFieldName(column);
    const std::string& blank = Text(kBlank);
    const std::string quoted = QuoteTable(table, Text(kQuote));
    // The index may already be gone or not be possible: neither is reported.
    ExecDirect(Text(kDropIndex) + blank + quoted, nullptr);
    ExecDirect(Text(kCreateIndex) + blank + quoted + blank + Text(kIndexOn) + blank + quoted + blank +
                   Text(kOpenParen) + column + Text(kCloseParen),
               nullptr);
    Commit();
    return 0;
}

uint16_t COVExport::AddParam(COVExportParams& params, COVExportParam::Kind kind, COVField* field,
                             const std::string& name, int size, short sqlType) {
    COVExportParam param;
    param.kind = kind;
    param.field = field;
    param.fieldName = name;
    param.size = size;
    param.sqlType = sqlType;
    // One byte more than the longest value, for the terminating NUL that the driver looks for; a
    // row number has 15 characters and the NUL.
    const int bufferSize = kind == COVExportParam::RowNumber ? 16 : size + 1;
    param.buffer.assign(static_cast<size_t>(bufferSize), '\0');
    params.push_back(std::move(param));
    return 0;
}

// Builds the insert text and, in step with it, the parameter list: each column name gets one
// marker and one entry in params, so position i in params is marker i + 1 in the statement.
// BindParameters and InsertRecords rely on that order.
uint16_t COVExport::BuildInsertStmt(COVBusComp* busComp, const CStringArray& sysFields, const std::string& table,
                                    std::string& stmt, COVExportParams& params, int interMode, int rowNumber) {
    if (uint16_t status = CheckName(table)) return status;
    // Sized for the largest statement at once, because BindParameters hands out addresses inside
    // this vector; growing it later would move the words away from what the driver holds.
    m_lengths.assign(kMaxParams, kNts);
    params.clear();
    const std::string& quote = Text(kQuote);
    const std::string& blank = Text(kBlank);
    const std::string& separator = Text(kColumnSeparator);
    const std::string& marker = Text(kMarker);
    stmt = Text(kInsertInto) + blank + QuoteTable(table, quote) + blank;
    std::string columns = Text(kOpenParen);
    std::string markers = Text(kOpenParen);
    std::set<std::string> used;
    auto addColumn = [&](const std::string& fieldName, int inter, COVExportParam::Kind kind, COVField* field,
                         const std::string& valueName, int size, short sqlType) -> uint16_t {
        std::string column;
        if (uint16_t status = ColumnName(fieldName, inter, used, column)) return status;
        columns += column + separator;
        markers += marker + separator;
        return AddParam(params, kind, field, valueName, size, sqlType);
    };
    if (m_pReportDef->m_bSystemColumns && rowNumber) {
        const std::string column = quote + Text(kRowNumberColumn) + quote;
        used.insert(ov::ToUpper(column));
        columns += column + separator;
        markers += marker + separator;
        AddParam(params, COVExportParam::RowNumber, nullptr, {}, 15, SQL_VARCHAR);
    }
    // In intersection mode a system field's value is read under the link's name and the joining
    // text, while its column is named after the plain field. Without a link definition the prefix
    // stays empty and both names are equal.
    std::string linkPrefix;
    if (interMode) {
        COVLinkDef* link = nullptr;
        busComp->GetLinkDef(link);
        if (link) linkPrefix = link->m_name + Text(kLinkColumnJoin);
    }
    for (const std::string& name : sysFields) {
        COVField* field = nullptr;
        const std::string valueName = linkPrefix + name;
        if (!FindField(busComp, valueName, field) || !IsExportedType(field->GetDataType())) continue;
        if (uint16_t status = addColumn(name, 0, COVExportParam::System, field, valueName, ParamSize(*field), SQL_VARCHAR))
            return status;
    }
    for (const std::string& name : m_tableColumns[table]) {
        COVField* field = nullptr;
        if (!FindField(busComp, name, field)) continue;
        const int size = ParamSize(*field);
        uint16_t status = addColumn(name, interMode, COVExportParam::Column, field, name, size,
                                    size >= 255 ? SQL_LONGVARCHAR : SQL_VARCHAR);
        // The companions carry the currency field's own name, but InsertRecords takes their values
        // from the amount it has just read. They must therefore directly follow the amount's
        // parameter. Their size of 10 for codes is the width that BuildColumnStmt gives those
        // columns.
        if (!status && field->GetDataType() == DTYPE_CURRENCY) {
            status = addColumn(name + Text(kCurrencyCodeSuffix), 0, COVExportParam::CurrencyCode, field, name, 10, SQL_VARCHAR);
            if (!status)
                status = addColumn(name + Text(kFuncAmountSuffix), 0, COVExportParam::FunctionalAmount, field, name, size,
                                   SQL_VARCHAR);
            if (!status)
                status = addColumn(name + Text(kFuncCodeSuffix), 0, COVExportParam::FunctionalCode, field, name, 10, SQL_VARCHAR);
        }
        if (status) return status;
        // Tested after a field's whole group is added, so a currency field counts with its four
        // parameters. Reaching kMaxParams already counts as too many.
        if (params.size() >= static_cast<size_t>(kMaxParams)) {
            SetErrorMsg(kTooManyParams);
            return kTooManyParams;
        }
    }
    for (std::string* list : {&columns, &markers}) {
        const size_t comma = list->rfind(separator);
        if (comma != std::string::npos) list->replace(comma, separator.size(), Text(kCloseParen));
    }
    stmt += columns + blank + Text(kValues) + markers;
    return 0;
}

// Binds once per prepared statement; the driver keeps the addresses of the buffers and length
// words and reads them at each execution. InsertRecords can thus send a new record by refilling
// the buffers, but params and m_lengths must not be resized or destroyed while the statement is in
// use.
uint16_t COVExport::BindParameters(void* stmt, COVExportParams& params) {
    if (m_lengths.size() < params.size()) m_lengths.assign(params.size(), kNts);
    for (size_t i = 0; i < params.size(); ++i) {
        COVExportParam& param = params[i];
        const unsigned long size = param.kind == COVExportParam::RowNumber ? 15 : static_cast<unsigned long>(param.size);
        if (!SQL_SUCCEEDED(m_odbc.SetParam(stmt, static_cast<unsigned short>(i + 1), SQL_C_CHAR, param.sqlType, size, 0,
                                           param.buffer.data(), &m_lengths[i]))) {
            SetErrorMsg(kRowFailed, DriverText(stmt).c_str());
            return kRowFailed;
        }
    }
    return 0;
}

// Fills the bound buffers with one record's values and executes the prepared statement. If a value
// can't be read or doesn't fit, it returns before the execution, so no partly filled record is
// sent. It doesn't roll back itself; the status goes to the caller.
uint16_t COVExport::InsertRecords(COVBusComp* busComp, void* stmt, COVExportParams& params, unsigned long rowNumber) {
    // The previous record may have left null marks here; without the reset, its empty columns
    // would stay null for this record too.
    std::fill(m_lengths.begin(), m_lengths.end(), kNts);
    std::unique_ptr<COVDatum> currency;  // the current currency field's value, for its four parameters
    for (size_t i = 0; i < params.size(); ++i) {
        COVExportParam& param = params[i];
        std::string value;
        bool null = false;
        if (param.kind == COVExportParam::RowNumber) {
            value = std::to_string(rowNumber);
        } else if (param.kind == COVExportParam::System || param.kind == COVExportParam::Column) {
            if (uint16_t status = ReadText(busComp, param.fieldName, value)) return status;
            const uint16_t type = param.field->GetDataType();
            // An empty listed column is sent as NULL, while an empty system field is sent as an
            // empty string.
            null = param.kind == COVExportParam::Column && value.empty();
            const bool formatted = OVIsNumberDataType(type) || OVIsDateDataType(type) ||
                                   (type == DTYPE_PHONE && param.kind == COVExportParam::Column);
            if (!null && !value.empty() && formatted) {
                std::unique_ptr<COVDatum> datum(param.field->GetDatum());
                if (uint16_t status = ReadDatum(busComp, param.fieldName, *datum)) return status;
                // Numbers and dates go in their canonical form, which reads alike whatever the
                // regional settings (and keeps a date's century); a phone number in its display form.
                if (type == DTYPE_PHONE)
                    datum->GetAsFormattedString(value, nullptr);
                else
                    datum->GetAsString(value);
                // The amount is kept after its text has been taken, as the next three parameters
                // are derived from it.
                if (type == DTYPE_CURRENCY) currency = std::move(datum);
            }
            // Without this, an empty amount would be followed by the code and functional amount of
            // an earlier currency field. With nothing kept, its companions become NULL.
            if (type == DTYPE_CURRENCY && param.kind == COVExportParam::Column && null) currency.reset();
        } else if (auto* amount = dynamic_cast<COVCurrency*>(currency.get())) {
            if (param.kind == COVExportParam::CurrencyCode) {
                amount->GetCurrencySymbol(value);
            } else if (param.kind == COVExportParam::FunctionalAmount) {
                // Converts the kept amount in place. The original code must be read before this
                // step, and the functional code after it, which is why the same symbol call gives
                // two different results in the order BuildInsertStmt sets.
                amount->SetToFunctionalCurrency();
                amount->GetAsString(value);
            } else {
                amount->GetCurrencySymbol(value);
            }
            null = value.empty();
        } else {
            null = true;
        }
        if (null) {
            m_lengths[i] = kNullData;
            value.clear();
        }
        // A value that is too long fails the record instead of being cut. The check also protects
        // the buffer: with size 10 it has 11 bytes, so a value of 10 still ends in a NUL.
        if (value.size() > static_cast<size_t>(param.size)) {
            CStringArray p{value, param.field ? param.field->GetName() : Text(kRowNumberColumn), std::to_string(param.size)};
            SetErrorMsg(kValueTooLong, p);
            return kValueTooLong;
        }
        // Clears the previous record's value, as the driver reads up to the NUL. Rome written over
        // Chicago would otherwise go out as Romeago.
        std::fill(param.buffer.begin(), param.buffer.end(), '\0');
        std::copy(value.begin(), value.end(), param.buffer.begin());
    }
    if (!SQL_SUCCEEDED(m_odbc.Execute(stmt))) {
        SetErrorMsg(kRowFailed, DriverText(stmt).c_str());
        return kRowFailed;
    }
    return 0;
}
