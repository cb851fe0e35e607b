/*
 * Imports a delimited text file into a business component, one record per data line.
 * InitializeImport sorts the import fields by how they must be written and opens the log,
 * ScanImportFile parses the file into lines that carry a status, and InitializeMapping ties
 * columns to fields. InsertRows relies on these steps: it takes each line in its own transaction,
 * lets ResolveConflict create or find the record, sets the fields and logs what was refused. The
 * current line index is shared state, as GetImportValue reads the columns of whichever line it
 * points to.
 */
#include "uiframe/exchange/import.h"

#include <algorithm>
#include <cmath>

#include "common/object_base.h"
#include "common/string_utils.h"
#include "common/string_value.h"
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/side_defs.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/system.h"
#include "uiframe/controls/frame_services.h"

namespace {

// The lines a file may hold after its header line.
constexpr int kMaxDataLines = 2000;

// A fixed ASCII set, so the result does not vary with the locale as isspace could.
bool IsImportWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The pick maps of a pick list that fill fields of the target (constraints left out).
std::vector<COVPickMapDef*> PickMaps(const COVBusComp* pick) {
    // Callers pair values with maps by position: ImportPickField builds its values in this order,
    // and AreAllPickFieldsMatch and PickNewRecord index them by it. Changing the filter or the
    // order here changes all three together.
    std::vector<COVPickMapDef*> maps;
    COVPickMapDef* map = nullptr;
    int index = 0;
    for (int more = pick->EnumPickMapDefs(1, map, index); more; more = pick->EnumPickMapDefs(0, map, index))
        if (map && !map->m_constrain) maps.push_back(map);
    return maps;
}

}  // namespace

// The import definition stays null without a target or when the target has none; InitializeImport
// and InitializeMapping then refuse. The set repeats the field array for quick membership tests.
COVImport::COVImport(COVBusComp* target, COVFrameServices* frameMgr) : m_pFrameMgr(frameMgr), m_pBusComp(target) {
    m_strErrorLogName = GetLocalString(OVTXT_IMPORT_LOG_NAME);
    if (m_pBusComp) m_pBusComp->GetImportObjDef(m_pImportObjDef);
    if (m_pImportObjDef) {
        m_arrImportFields = m_pImportObjDef->m_fieldNames;
        m_setImportFields.insert(m_arrImportFields.begin(), m_arrImportFields.end());
    }
}

COVImport::~COVImport() { CloseErrorLog(); }

// The pointer is reset, so closing twice does no harm; both InitializeImport and the destructor
// rely on this.
void COVImport::CloseErrorLog() {
    if (m_pErrorLog) std::fclose(m_pErrorLog);
    m_pErrorLog = nullptr;
}

bool COVImport::IsUserMapped() const {
    return ov::EqualsNoCase(m_strImportSrcName, GetLocalString(OVTXT_IMPORT_USER_SOURCE));
}

// Records the status with the object it came from and hands it back, so a caller can report and
// return in one statement.
uint16_t COVImport::Failed(uint16_t status, COVObjectBase* source) {
    SetErrorMsg(status, nullptr, source);
    return status;
}

// The reference may be to the argument itself when the field has no display name, so the result
// must not outlive a temporary passed in.
const std::string& COVImport::DisplayName(const std::string& field) const {
    const auto it = m_mapFieldToDisplay.find(field);
    return it == m_mapFieldToDisplay.end() ? field : it->second;
}

// Remembers whether a wait cursor was showing, so ResumeWaitCursor brings one back only in that
// case.
void COVImport::PauseWaitCursor() {
    m_bWaitPaused = m_pWaitCursor != nullptr;
    m_pWaitCursor.reset();
}

void COVImport::ResumeWaitCursor() {
    if (m_bWaitPaused) m_pWaitCursor = std::make_unique<ovui::WaitCursor>();
    m_bWaitPaused = false;
}

// A message of 0 leaves the status bar alone and informs only the callback, which may be null.
void COVImport::Progress(OVImportProgress callback, COVObject* context, uint16_t message, int percent) {
    if (message && m_pFrameMgr)
        m_pFrameMgr->SetStatusBarText(OVFormatMessage(message, {std::to_string(percent)}, 8).c_str(), 0);
    if (callback) callback(context, percent);
}

// --- The error log --------------------------------------------------------------------------------

uint16_t COVImport::WriteLog(const std::string& text) {
    // Each entry is flushed at once, so a full disk is noticed at the entry that hit it and not
    // when the log is closed. A log that is not open counts as a failed write.
    const std::string entry = text + "\n";
    if (!m_pErrorLog || std::fwrite(entry.data(), 1, entry.size(), m_pErrorLog) != entry.size() ||
        std::fflush(m_pErrorLog) != 0) {
        SetErrorMsg(OVMSG_IMPORT_LOG_FAILED, m_strErrorLogName.c_str());
        return OVMSG_IMPORT_LOG_FAILED;
    }
    return 0;
}

// The heading with the line number is written just before the first entry for a line, so lines
// without trouble leave nothing in the log. InsertRows resets the flag for each line, and it is
// set only once the heading has been written.
uint16_t COVImport::LogForLine(const std::string& text) {
    if (!m_bLineHeaderWritten) {
        const COVImportLine* line = Line();
        if (uint16_t status = WriteLog(OVFormatMessage(OVMSG_IMPORT_LINE, {std::to_string(line ? line->m_nLineNumber : 0)}, 8)))
            return status;
        m_bLineHeaderWritten = 1;
    }
    return WriteLog(text);
}

// Moves up to two messages of this object into the log. They are cleared before writing, so an
// error found afterwards is the log's own failure.
uint16_t COVImport::LogError() {
    uint16_t number = 0;
    std::string first, second;
    int more = 0;
    GetErrorMsg(0, number, first, more);
    if (more) GetErrorMsg(1, number, second, more);
    ClearErrorMsg();
    if (uint16_t status = LogForLine(first)) return status;
    if (!second.empty()) return LogForLine(second);
    return 0;
}

// --- Preparation ----------------------------------------------------------------------------------

uint16_t COVImport::InitializeImport() {
    if (!m_pBusComp || !m_pImportObjDef) return Fail(OVMSG_IMPORT_NO_FILE);
    for (size_t i = 0; i < m_arrImportFields.size(); ++i) {
        const std::string& name = m_arrImportFields[i];
        COVField* field = nullptr;
        if (uint16_t status = m_pBusComp->ValidateFieldDef(name, field)) return Failed(status, m_pBusComp);
        // Display names run parallel to the field names; where that list is shorter, the field's
        // own name stands in. The two maps are each other's inverse.
        const std::string display =
            i < m_pImportObjDef->m_fieldDisplayNames.size() ? m_pImportObjDef->m_fieldDisplayNames[i] : name;
        m_mapDisplayToField[display] = name;
        m_mapFieldToDisplay[name] = display;
        if (field->GetSqlField() && field->GetSqlField()->GetDef()->m_bMultiValued) {
            std::string group;
            if (!m_pBusComp->GetMVGName(name.c_str(), group)) return Fail(OVMSG_IMPORT_NO_GROUP, {name});
            // The count has to be tested before the next line, whose subscript creates the entry.
            // This way a group is listed once, in the order its first field appears.
            if (!m_mapMvGroups.count(group)) m_arrGroupNames.push_back(group);
            m_mapMvGroups[group].push_back(name);
            continue;
        }
        COVBusComp* pick = nullptr;
        // Only bounded pick lists that accept new rows are handled by ImportPickField. Fields with
        // any other pick list are set like plain single values.
        if (m_pBusComp->HasPickList(name.c_str()) && m_pBusComp->GetPickList(name.c_str(), pick) == 0 && pick &&
            pick->GetPickListDef() && pick->GetPickListDef()->m_bounded && !pick->GetPickListDef()->m_noInsert) {
            m_arrPickFields.push_back(name);
            // Fields that this pick fills are noted, so they are not also written on their own;
            // the pick field itself is left out of the set.
            for (COVPickMapDef* map : PickMaps(pick))
                if (map->m_field != name && m_setImportFields.count(map->m_field)) m_setPickMapped.insert(map->m_field);
            continue;
        }
        // Asking for a pick list may have left an error on the component although the field is
        // usable as a single value.
        m_pBusComp->ClearErrorMsg();
        m_arrSingleValueFields.push_back(name);
    }
    // Done after the loop because a filled field can come before the pick field that fills it.
    // With fields A, B where picking B fills A, A is first listed as a single value and removed
    // here.
    std::erase_if(m_arrSingleValueFields, [&](const std::string& f) { return m_setPickMapped.count(f) > 0; });

    // An earlier log is closed first, as the new one is created under the same name.
    CloseErrorLog();
    std::string error;
    m_pErrorLog = ov::CreatePrivateFile(m_strErrorLogName, error);
    if (!m_pErrorLog) return Fail(OVMSG_IMPORT_LOG_FAILED, {m_strErrorLogName});
    return WriteLog(OVFormatMessage(OVMSG_IMPORT_LOG_HEADER, {m_strImportFileName, m_strErrorLogName}, 8));
}

// Parses one line starting at pos, appends it to the lines and moves pos behind it. False means
// that only white space was left, so nothing was appended. With a comma and a double quote as
// marks, a, "b""c" gives the two values a and b"c.
bool COVImport::ReadLine(const std::string& bytes, size_t& pos, int lineNumber) {
    const size_t n = bytes.size();
    // The marks are compared as unsigned bytes, so one above 127 still matches the byte in the
    // file.
    const unsigned char delimiter = static_cast<unsigned char>(m_nDelimiter), quote = static_cast<unsigned char>(m_nQuote),
                        lineEnd = static_cast<unsigned char>(m_nLineEnd);
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    while (pos < n && at(pos) != delimiter && at(pos) != lineEnd && IsImportWhite(at(pos))) ++pos;
    if (pos >= n) return false;
    auto line = std::make_unique<COVImportLine>();
    line->m_nLineNumber = lineNumber;
    // A value the fields could not hold as it is (a NUL would cut it, other bytes are no text)
    // refuses the line, naming its column.
    auto take = [&](std::string value) {
        // Only the first bad value sets the status, but each value is stored, so the column count
        // stays right. The column is counted from 1: with two values already stored, a bad third
        // one gives 3.
        if (line->m_nStatus == 0) {
            const bool nul = value.find('\0') != std::string::npos;
            if (nul || !ov::IsValidUtf8(value)) {
                line->m_nStatus = nul ? OVMSG_IMPORT_NUL_VALUE : OVMSG_IMPORT_NOT_UTF8;
                line->m_nBadColumn = static_cast<unsigned>(line->m_arrValues.size() + 1);
            }
        }
        line->m_arrValues.push_back(std::move(value));
    };
    auto finish = [&]() {
        line->m_nValueCount = static_cast<unsigned>(line->m_arrValues.size());
        // The first line sets the column count for the file. With 5 columns, a later line of 4
        // values is refused while one of 6 passes. A status set earlier is not overwritten by this
        // check.
        if (lineNumber == 1) m_nColumnCount = static_cast<int>(line->m_nValueCount);
        else if (line->m_nStatus == 0 && line->m_nValueCount < static_cast<unsigned>(m_nColumnCount))
            line->m_nStatus = OVMSG_IMPORT_FEW_VALUES;
        m_lines.push_back(std::move(line));
        return true;
    };
    // An empty line, or one of white space alone, is kept as a refused line, so a line's index
    // stays its number minus one.
    if (at(pos) == lineEnd) {
        ++pos;
        line->m_nStatus = OVMSG_IMPORT_EMPTY_LINE;
        m_lines.push_back(std::move(line));
        return true;
    }
    for (;;) {
        std::string value;
        if (pos < n && at(pos) == quote) {
            ++pos;
            bool closed = false;
            while (pos < n) {
                const unsigned char c = at(pos);
                // Two quotes in a row stand for one quote inside the value; a single one closes
                // it.
                if (c == quote) {
                    if (pos + 1 < n && at(pos + 1) == quote) {
                        value += static_cast<char>(quote);
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                // A bare line feed inside quotes becomes carriage return and line feed, while an
                // existing pair stays as it is. Line ends and delimiters within quotes belong to
                // the value.
                if (c == '\n' && (value.empty() || value.back() != '\r')) value += '\r';
                value += static_cast<char>(c);
                ++pos;
            }
            // The data ran out inside the quotes. This status replaces one that take may have set,
            // and it ends the scan. After a proper close, anything up to the next delimiter is
            // dropped: "ab"cd gives ab.
            if (!closed) {
                take(value);
                line->m_nStatus = OVMSG_IMPORT_OPEN_QUOTE;
                return finish();
            }
            while (pos < n && at(pos) != delimiter && at(pos) != lineEnd) ++pos;
        } else {
            const size_t start = pos;
            while (pos < n && at(pos) != delimiter && at(pos) != lineEnd) ++pos;
            value.assign(bytes, start, pos - start);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
        // The trim above applies to quoted values as well. It also removes the carriage return
        // that would stay on the last value when a file with two-byte line ends is split at the
        // line feed.
        take(std::move(value));
        // Data that stops without a line end marks the line, over any earlier status, and
        // InsertRows will refuse it as possibly cut short.
        if (pos >= n) {
            line->m_nStatus = OVMSG_IMPORT_NO_LINE_END;
            return finish();
        }
        if (at(pos) == lineEnd) {
            ++pos;
            return finish();
        }
        ++pos;  // the delimiter
        while (pos < n && at(pos) != delimiter && at(pos) != lineEnd && IsImportWhite(at(pos))) ++pos;
        // A delimiter followed directly by the line end stands for one more empty value, so a,b,
        // has three values.
        if (pos < n && at(pos) == lineEnd) {
            line->m_arrValues.emplace_back();
            ++pos;
            return finish();
        }
        if (pos >= n) {
            line->m_arrValues.emplace_back();
            line->m_nStatus = OVMSG_IMPORT_NO_LINE_END;
            return finish();
        }
    }
}

// Reads the whole file and returns 1, or 0 with the error set. Problems within a line are not
// failures here: they stay in the line's status for InsertRows to log. Header lines are stored
// too, and results of an earlier scan are dropped first.
int COVImport::ScanImportFile(OVImportProgress callback, COVObject* context) {
    m_lines.clear();
    m_nLineCount = 0;
    m_nColumnCount = 0;
    if (m_strImportFileName.empty()) {
        Fail(OVMSG_IMPORT_NO_FILE);
        return 0;
    }
    std::string error;
    const std::optional<std::string> bytes = ov::ReadFileBytes(m_strImportFileName, error);
    if (!bytes) {
        Fail(OVMSG_IMPORT_CANNOT_OPEN, {m_strImportFileName});
        return 0;
    }
    Progress(callback, context, OVMSG_IMPORT_READING, 0);
    const size_t length = bytes->size();
    // Progress is computed about 200 times at most: a file of 100,000 bytes gives a step of 500.
    // The minimum of 1 covers files shorter than 200 bytes.
    const size_t step = std::max<size_t>(1, length / 200);
    size_t pos = 0, lastComputed = 0;
    int percent = 0;
    for (int lineNumber = 1;; ++lineNumber) {
        // The extra pass lets the loop find the end of a file that is exactly full. With one
        // header line, pass 2002 finds no data after 2000 data lines and stops; if it does read a
        // line, pass 2003 refuses the file and drops what was read.
        if (lineNumber > m_nHeaderLines + kMaxDataLines + 1) {
            m_lines.clear();
            Fail(OVMSG_IMPORT_TOO_MANY_LINES, {std::to_string(kMaxDataLines)});
            return 0;
        }
        // Both statuses mean that the data is used up, so nothing is left to read after such a
        // line.
        const bool ended = m_lines.empty() ? false : m_lines.back()->m_nStatus == OVMSG_IMPORT_NO_LINE_END ||
                                                          m_lines.back()->m_nStatus == OVMSG_IMPORT_OPEN_QUOTE;
        if (ended || !ReadLine(*bytes, pos, lineNumber)) break;
        if (pos - lastComputed >= step) {
            lastComputed = pos;
            // The scale ends at 99, so that 100 is reported only after the loop; halfway through
            // the file gives 49.
            const int now = static_cast<int>(std::floor(double(pos) / double(length) * 99));
            // The status bar follows only a new percent.
            if (now != percent) Progress(callback, context, OVMSG_IMPORT_READING, percent = now);
        }
    }
    m_nLineCount = static_cast<int>(m_lines.size());
    Progress(callback, context, OVMSG_IMPORT_READING, 100);
    // An empty file yields no line at all and is refused, although reading it succeeded.
    if (m_lines.empty()) {
        Fail(OVMSG_IMPORT_NO_LINES, {m_strImportFileName});
        return 0;
    }
    ClearErrorMsg();
    return 1;
}

// Needs a scanned file, because columns are found by their names in its first line. For a
// user-mapped source it only removes the maps, leaving them to be added one by one, and the null
// source definition makes GetImportValue use the default separator.
uint16_t COVImport::InitializeMapping() {
    if (IsUserMapped()) {
        m_pImportSrcDef = nullptr;
        RemoveAllMaps();
        return 0;
    }
    if (!m_pImportObjDef) return Fail(OVMSG_IMPORT_NO_FILE);
    if (uint16_t status = m_pImportObjDef->GetImportSrcDef(m_strImportSrcName, m_pImportSrcDef))
        return Failed(status, m_pImportObjDef);
    // FindColIndex searches the current line, so the cursor has to stand on the first line, which
    // holds the column names.
    GotoFirstLine();
    RemoveAllMaps();
    for (const std::string& field : m_arrImportFields) {
        const auto it = m_pImportSrcDef->m_fieldMapsByName.find(field);
        if (it == m_pImportSrcDef->m_fieldMapsByName.end()) continue;
        for (const std::string& name : it->second->m_columns) {
            unsigned column = 0;
            // A field the source does not map is passed over, but a column it names and the file
            // lacks ends the mapping with an error.
            if (!FindColIndex(name, column)) return Fail(OVMSG_IMPORT_NO_COLUMN, {name});
            // Columns are linked in the order of the definition, which is the order GetImportValue
            // joins them in.
            if (COVImportMap* map = AddMap(column, field)) AddFieldMap(field, map);
        }
    }
    return 0;
}

// --- Lines and maps -------------------------------------------------------------------------------

COVImportLine* COVImport::Line() const {
    // The sign is tested before the conversion to size_t, which would turn a negative index into a
    // huge one. Null tells callers that there is no current line.
    return m_nCurrentLine >= 0 && size_t(m_nCurrentLine) < m_lines.size() ? m_lines[size_t(m_nCurrentLine)].get() : nullptr;
}

COVImportLine* COVImport::CurrentLine() const { return Line(); }

int COVImport::GotoFirstLine() {
    m_nCurrentLine = 0;
    return m_lines.empty() ? 0 : 1;
}

// At the last line the cursor stays where it is and 0 is returned; only InsertRows itself moves
// the index past the end.
int COVImport::GotoNextLine() {
    if (size_t(m_nCurrentLine + 1) >= m_lines.size()) return 0;
    ++m_nCurrentLine;
    return 1;
}

int COVImport::GotoPrevLine() {
    if (m_nCurrentLine <= 0) return 0;
    --m_nCurrentLine;
    return 1;
}

// A missing line or column gives an empty value and 0, so callers that ignore the result still
// work with defined text. Lines already handled by InsertRows have had their values released and
// read as empty.
int COVImport::GetField(unsigned index, std::string& value) const {
    const COVImportLine* line = Line();
    if (!line || index >= line->m_arrValues.size()) {
        value.clear();
        return 0;
    }
    value = line->m_arrValues[index];
    return 1;
}

// Names are compared without regard to case, the first match wins, and columns beyond the count
// set by the first line are not considered.
int COVImport::FindColIndex(const std::string& name, unsigned& column) const {
    const COVImportLine* line = Line();
    if (!line) return 0;
    for (unsigned i = 0; i < line->m_arrValues.size() && int(i) < m_nColumnCount; ++i)
        if (ov::EqualsNoCase(line->m_arrValues[i], name)) {
            column = i;
            return 1;
        }
    return 0;
}

COVImportMap* COVImport::FindMapFrom(unsigned column) const {
    for (const auto& map : m_columnMaps)
        if (map->m_nColumn == column) return map.get();
    return nullptr;
}

COVImportMap* COVImport::AddMap(unsigned column, const std::string& field) {
    if (int(column) > m_nColumnCount || !m_setImportFields.count(field)) return nullptr;
    // A column has one map, so mapping it again only changes the map's field. The lists by field
    // are left alone: GetImportValue takes just the column number through them, so a field linked
    // earlier still reads that column.
    if (COVImportMap* map = FindMapFrom(column)) {
        map->m_strField = field;
        return map;
    }
    // The maps are held by pointer, so their addresses stay valid when the vector grows; the lists
    // by field keep plain pointers to them.
    m_columnMaps.push_back(std::make_unique<COVImportMap>(column, field));
    return m_columnMaps.back().get();
}

// The position in the list decides where the column lands in the joined value. Linking the same
// map twice has no effect.
void COVImport::AddFieldMap(const std::string& field, COVImportMap* map) {
    std::vector<COVImportMap*>& list = m_mapFieldColumns[field];
    if (map && std::find(list.begin(), list.end(), map) == list.end()) list.push_back(map);
}

// Only the link is removed; the map stays owned by the column maps until RemoveMap or
// RemoveAllMaps.
void COVImport::RemoveFieldMap(const std::string& field, COVImportMap* map) {
    const auto it = m_mapFieldColumns.find(field);
    if (it == m_mapFieldColumns.end()) return;
    std::erase(it->second, map);
    if (it->second.empty()) m_mapFieldColumns.erase(it);
}

void COVImport::RemoveMap(COVImportMap* map) {
    // The links go before the owning entry, so no list keeps a pointer to a destroyed map. A list
    // may be left empty, which GetImportValue treats as unmapped.
    for (auto& [field, list] : m_mapFieldColumns) std::erase(list, map);
    std::erase_if(m_columnMaps, [&](const std::unique_ptr<COVImportMap>& m) { return m.get() == map; });
}

void COVImport::RemoveAllMaps() {
    m_mapFieldColumns.clear();
    m_columnMaps.clear();
}

// Joins the field's columns on the current line. An unmapped field gives an empty value and 0; a
// nonzero status comes only from the phone check, and the value then still holds the joined text
// so that the log can quote it.
uint16_t COVImport::GetImportValue(const std::string& field, std::string& value) {
    value.clear();
    const auto it = m_mapFieldColumns.find(field);
    if (it == m_mapFieldColumns.end() || it->second.empty()) return 0;
    const COVImportFieldDef* def = nullptr;
    if (m_pImportSrcDef) {
        const auto found = m_pImportSrcDef->m_fieldMapsByName.find(field);
        if (found != m_pImportSrcDef->m_fieldMapsByName.end()) def = found->second;
    }
    const std::string separator = def ? def->m_separator : GetLocalString(OVTXT_IMPORT_JOIN);
    std::string countryCode;
    const std::vector<COVImportMap*>& maps = it->second;
    GetField(maps.front()->m_nColumn, value);
    // When the definition names a first column, the first mapped value is kept as the country code
    // for the phone handling below.
    if (def && !def->m_firstColumn.empty()) countryCode = value;
    // Empty parts are passed over together with their separator: A, an empty column and B joined
    // by a dash give A-B.
    for (size_t i = 1; i < maps.size(); ++i) {
        std::string next;
        GetField(maps[i]->m_nColumn, next);
        if (next.empty()) continue;
        if (!value.empty()) value += separator;
        value += next;
    }
    COVField* fieldDef = nullptr;
    if (!m_pBusComp->GetFieldDef(field, fieldDef) || fieldDef->GetDataType() != DTYPE_PHONE) return 0;
    if (def && !def->m_firstColumn.empty() && !countryCode.empty()) {
        // The joined value starts with the code: a foreign one is marked, the home one dropped.
        if (!ov::EqualsNoCase(countryCode, GetLocalString(OVTXT_IMPORT_HOME_CODE))) value = "+" + value;
        else value.erase(0, 1);
    }
    if (value.empty()) return 0;
    COVPhone phone, check;
    // The number is formatted for display and that text is parsed again; the outcome of the parse
    // is the field's status. Only a number that passes is replaced by its unformatted form.
    phone.SetAsString(value.c_str());
    std::string display;
    phone.GetAsFormattedString(display);
    const uint16_t status = check.SetAsFormattedString(display.c_str());
    if (status == 0) {
        phone.SetFormat(nullptr);
        phone.GetAsString(value);
    }
    return status;
}

// --- The run --------------------------------------------------------------------------------------

namespace {
COVImportPages* g_pImportPages = nullptr;
}  // namespace

// The pages are not owned here, so they must stay alive while installed. Without them a conflict
// leaves the choice at 0 and the line is skipped, and an unmatched pick value leads to a new pick
// record.
void OVInstallImportPages(COVImportPages* pages) { g_pImportPages = pages; }

int COVImport::ShowConflictPage(const CStringArray& keyValues, const CStringArray& auxValues, const COVImportRows& rows) {
    return g_pImportPages ? g_pImportPages->ShowConflictPage(*this, keyValues, auxValues, rows) : 0;
}

int COVImport::ShowPickPage(const CStringArray& values, const COVImportRows& rows, const std::string& field) {
    return g_pImportPages ? g_pImportPages->ShowPickPage(*this, values, rows, field) : 0;
}

// Searches by the key fields and leaves the component on a new record or on an existing one opened
// for update. A nonzero status refuses the line. A stop by the user returns 0 with the abort flag
// set, so callers have to check the flag first.
uint16_t COVImport::ResolveConflict() {
    m_bAbort = 0;
    COVBusComp* bc = m_pBusComp;
    CStringArray keyValues, auxValues;
    for (const std::string& key : m_pImportObjDef->m_keyFields) {
        std::string value;
        if (GetImportValue(key, value)) value.clear();
        keyValues.push_back(value);
        // An empty value leaves no condition of an earlier line behind. A value the search
        // language cannot carry (a tab, a line break, a control character) refuses the line:
        // without its condition the query would find records of other keys.
        std::string spec = value;
        if (!value.empty() && !FieldDataToSearch(spec)) return Fail(OVMSG_IMPORT_KEY_UNSEARCHABLE, {DisplayName(key)});
        if (uint16_t status = bc->SetSearchSpec(key, spec, 0, 0)) return Failed(status, bc);
    }
    if (uint16_t status = bc->Execute(0, 0, 0)) return Failed(status, bc);
    // Reaching the end of rows is no failure: the search found nothing, which the active row tells
    // below.
    if (uint16_t status = bc->Home(); status && !COVBusComp::IsEndOfRows(status)) return Failed(status, bc);
    uint16_t active = 0;
    bc->GetActiveRow(active);
    // The value 0xFFFF stands for no active row. No record has these keys, so the line becomes a
    // new one without any question.
    if (active == 0xFFFF) {
        bc->ClearErrorMsg();
        if (uint16_t status = bc->NewRecord(0, nullptr)) return Failed(status, bc);
        return 0;
    }
    for (const std::string& aux : m_pImportObjDef->m_auxFields) {
        std::string value;
        if (GetImportValue(aux, value)) value.clear();
        auxValues.push_back(value);
    }
    COVImportRows rows;
    std::string exactId;
    int exact = 0;
    for (;;) {
        CStringArray row;
        bool matches = true;
        // Reading goes on after a mismatch because the conflict page needs the complete row. The
        // match flag is shared by both calls below, so it stays set only if the key and the
        // auxiliary fields all agree, ignoring case.
        auto collect = [&](const CStringArray& fields, const CStringArray& wanted) -> uint16_t {
            for (size_t i = 0; i < fields.size(); ++i) {
                std::string value;
                if (uint16_t status = bc->FieldValue(fields[i], value)) return Failed(status, bc);
                matches = matches && ov::EqualsNoCase(value, wanted[i]);
                row.push_back(value);
            }
            return 0;
        };
        if (uint16_t status = collect(m_pImportObjDef->m_keyFields, keyValues)) return status;
        if (uint16_t status = collect(m_pImportObjDef->m_auxFields, auxValues)) return status;
        std::string id;
        if (uint16_t status = bc->GetIdValue(id)) return Failed(status, bc);
        // The record's id goes last, behind the key and auxiliary values.
        row.push_back(id);
        rows.push_back(std::move(row));
        if (matches) {
            ++exact;
            exactId = id;
        }
        if (bc->NextRecord() != 0) break;
    }
    // Running off the last row left an error on the component that is not a problem of this line.
    bc->ClearErrorMsg();
    auto update = [&](const std::string& id) -> uint16_t {
        if (uint16_t status = bc->PositionById(id, 0)) return Failed(status, bc);
        if (uint16_t status = bc->UpdateRecord()) return Failed(status, bc);
        return 0;
    };
    // Exactly one full match identifies the record: mode 1 updates it, the other modes refuse the
    // line as a duplicate. With no full match, or with two, the record is not certain and the code
    // below skips the line or asks.
    if (exact == 1) {
        if (m_nConflictMode == 1) return update(exactId);
        // The duplicate names the fields the line repeats the record by.
        CStringArray fields;
        for (const CStringArray* names : {&m_pImportObjDef->m_keyFields, &m_pImportObjDef->m_auxFields})
            for (const std::string& field : *names) fields.push_back(DisplayName(field));
        return Fail(OVMSG_IMPORT_DUPLICATE, {OVDuplicateKeyNames(fields)});
    }
    if (m_nConflictMode == 3) return Fail(OVMSG_IMPORT_SKIPPED);
    PauseWaitCursor();
    // Choice and id are reset before the page is shown, so a page that sets neither makes the line
    // count as skipped and not repeat the previous answer.
    m_nConflictChoice = 0;
    m_strChosenId.clear();
    ShowConflictPage(keyValues, auxValues, rows);
    ResumeWaitCursor();
    if (m_bAbort) return 0;
    switch (m_nConflictChoice) {
        case 1: return update(m_strChosenId);
        case 2:
            if (uint16_t status = bc->NewRecord(0, nullptr)) return Failed(status, bc);
            return 0;
        // The mode is changed for the lines that follow too: their uncertain matches are then
        // skipped without showing the page.
        case 3: m_nConflictMode = 3; [[fallthrough]];
        default: return Fail(OVMSG_IMPORT_SKIPPED);
    }
}

// An empty value is not written, so updating a record keeps what the field holds. A refused value
// is logged and the line goes on; the nonzero return makes InsertRows count the line as warned,
// not rejected.
uint16_t COVImport::ImportSVField(const std::string& field) {
    std::string value;
    uint16_t status = GetImportValue(field, value);
    if (!status && !value.empty()) status = m_pBusComp->SetFieldValue(field.c_str(), value.c_str(), 0, 0);
    if (!status) return 0;
    m_pBusComp->ClearErrorMsg();
    if (uint16_t logged = LogForLine(OVFormatMessage(OVMSG_IMPORT_FIELD_REFUSED, {value, DisplayName(field)}, 8)))
        return logged;
    return status;
}

// Compares the current pick row with the values, exactly and with case. The match flag is only
// ever lowered, so callers must start it at 1. Without includeOwn the field being picked is passed
// over; fields of the id type are passed over in either case and add nothing to the row.
uint16_t COVImport::AreAllPickFieldsMatch(COVBusComp* pick, const CStringArray& values, CStringArray* row,
                                          int includeOwn, int& allMatch) {
    const std::vector<COVPickMapDef*> maps = PickMaps(pick);
    for (size_t i = 0; i < maps.size(); ++i) {
        if (!includeOwn && maps[i]->m_field == m_strCurPickField) continue;
        COVField* def = nullptr;
        if (pick->GetFieldDef(maps[i]->m_pickField, def) && def->GetDataType() == DTYPE_ID) continue;
        std::string value;
        if (uint16_t status = pick->FieldValue(maps[i]->m_pickField, value)) return status;
        if (row) row->push_back(value);
        if (i < values.size() && value != values[i]) allMatch = 0;
    }
    return 0;
}

// Adds a row built from the line's values to the pick list, stores it and picks it for the target
// record. Id fields are not set from the file.
uint16_t COVImport::PickNewRecord(COVBusComp* pick, const CStringArray& values) {
    if (uint16_t status = pick->NewRecord(1, nullptr)) return Failed(status, pick);
    const std::vector<COVPickMapDef*> maps = PickMaps(pick);
    for (size_t i = 0; i < maps.size() && i < values.size(); ++i) {
        COVField* def = nullptr;
        if (pick->GetFieldDef(maps[i]->m_pickField, def) && def->GetDataType() == DTYPE_ID) continue;
        if (uint16_t status = pick->SetFieldValue(maps[i]->m_pickField.c_str(), values[i].c_str(), 0, 0))
            return Failed(status, pick);
    }
    if (uint16_t status = pick->WriteRecord()) {
        SetErrorMsg(status, nullptr, pick);
        const uint16_t undo = pick->UndoRecord(0);
        return undo ? Failed(undo, pick) : 0;
    }
    // Picking comes after the write, as the row has to exist in the pick list first.
    if (uint16_t status = pick->PickCurrentRow()) return Failed(status, pick);
    return 0;
}

// Tries the value on the target first. If it is accepted, the other mapped values are checked; if
// it is not in the list, a matching row is looked for, chosen by the user or created. Any other
// error is logged as a refused field.
uint16_t COVImport::ImportPickField(const std::string& field) {
    COVBusComp* pick = nullptr;
    std::string value;
    uint16_t status = m_pBusComp->GetPickList(field.c_str(), pick);
    CStringArray values;
    if (!status && pick) {
        // AreAllPickFieldsMatch reads this name to leave out the field being picked, so it must be
        // set before the calls below.
        m_strCurPickField = field;
        m_pCurPickListDef = pick->GetPickListDef();
        for (COVPickMapDef* map : PickMaps(pick)) {
            COVField* def = nullptr;
            std::string mapped;
            if (!(m_pBusComp->GetFieldDef(map->m_field, def) && def->GetDataType() == DTYPE_ID))
                GetImportValue(map->m_field, mapped);
            // An id field adds an empty entry instead of none, which keeps the values in step with
            // the pick maps.
            values.push_back(mapped);
        }
        status = GetImportValue(field, value);
        // Without a value there is nothing to pick, and the target field stays untouched.
        if (!status && value.empty()) return 0;
    }
    if (!status) {
        status = m_pBusComp->SetFieldValue(field.c_str(), value.c_str(), 0, 0);
        if (status == 0) {
            // The value may exist with other details. If the list has X with 1 and the line says X
            // with 2, the rows differ and a new pick record X with 2 is created.
            int all = 1;
            status = AreAllPickFieldsMatch(pick, values, nullptr, 0, all);
            if (!status && !all) status = PickNewRecord(pick, values);
        } else if (status == OVMSG_IMPORT_NOT_IN_PICK_LIST) {
            m_pBusComp->ClearErrorMsg();
            // A list waiting to insert by itself gets the new record at once, without a search
            // through its rows or a page.
            if (pick->IsAutoInsertPending()) {
                pick->EnableAutoInsert(1);
                status = PickNewRecord(pick, values);
            } else {
                COVImportRows rows;
                bool picked = false;
                status = pick->Home();
                if (COVBusComp::IsEndOfRows(status)) status = 0;
                uint16_t active = 0;
                pick->GetActiveRow(active);
                while (!status && active != 0xFFFF) {
                    CStringArray row;
                    int all = 1;
                    if ((status = AreAllPickFieldsMatch(pick, values, &row, 1, all))) break;
                    // The first row that agrees in the compared fields is picked without asking;
                    // the rows before it were collected only for the page.
                    if (all) {
                        status = pick->PickCurrentRow();
                        picked = true;
                        break;
                    }
                    std::string id;
                    pick->GetIdValue(id);
                    row.push_back(id);
                    rows.push_back(std::move(row));
                    if (pick->NextRecord() != 0) break;
                }
                pick->ClearErrorMsg();
                if (!status && !picked) {
                    // Mode 2 creates the missing pick record directly. In the other modes the user
                    // is asked, and an empty id afterwards means that no existing row was chosen,
                    // so a new one is created.
                    if (m_nConflictMode == 2) {
                        status = PickNewRecord(pick, values);
                    } else {
                        PauseWaitCursor();
                        m_strChosenId.clear();
                        ShowPickPage(values, rows, field);
                        ResumeWaitCursor();
                        if (m_strChosenId.empty()) {
                            status = PickNewRecord(pick, values);
                        } else if (!(status = pick->PositionById(m_strChosenId, 0))) {
                            status = pick->PickCurrentRow();
                        }
                    }
                }
            }
        }
    }
    if (!status) return 0;
    // Errors are cleared on both components before logging, so that a refused field is not
    // mistaken for a failure of a later step.
    m_pBusComp->ClearErrorMsg();
    if (pick) pick->ClearErrorMsg();
    if (uint16_t logged = LogForLine(OVFormatMessage(OVMSG_IMPORT_FIELD_REFUSED, {value, DisplayName(field)}, 8)))
        return logged;
    return status;
}

// Adds the line's values for one multi-value group as a row of that group, or finds the row that
// already holds them. Nonzero means a warning for the line, as with the other field kinds.
uint16_t COVImport::ImportMVFields(const std::string& group) {
    const CStringArray& fields = m_mapMvGroups[group];
    CStringArray values;
    bool any = false;
    for (const std::string& field : fields) {
        std::string value;
        if (GetImportValue(field, value)) value.clear();
        any = any || !value.empty();
        values.push_back(value);
    }
    // A line with no values for the group must not create an empty row in it.
    if (!any || fields.empty()) return 0;
    auto groupFailed = [&](uint16_t status, COVObjectBase* source) -> uint16_t {
        if (source) source->ClearErrorMsg();
        std::string name;
        // The log shows the group's translated name; if there is none, its internal name is used.
        if (!m_pBusComp->GetModel()->GetString(GetLocalString(OVTXT_IMPORT_GROUP_NAMES), group, "", name))
            name = group;
        if (uint16_t logged = LogForLine(OVFormatMessage(OVMSG_IMPORT_GROUP_REFUSED, {name}, 8))) return logged;
        return status;
    };
    COVBusComp* mvg = nullptr;
    if (uint16_t status = m_pBusComp->GetMvgBusComp(fields.front().c_str(), mvg, 1); status || !mvg)
        return groupFailed(status ? status : OVMSG_IMPORT_NO_GROUP, m_pBusComp);
    const std::string& primaryField = GetLocalString(OVTXT_IMPORT_PRIMARY_FIELD);
    COVField* primary = nullptr;
    // Groups without the primary field are allowed; markPrimary then does nothing and reports
    // success.
    const bool hasPrimary = mvg->GetFieldDef(primaryField, primary) != 0;
    // Each group field's destination field in the group.
    CStringArray dest;
    for (const std::string& field : fields) {
        COVField* def = nullptr;
        m_pBusComp->GetFieldDef(field, def);
        // The group's component knows the field by its destination name, which can differ from the
        // name on the target; without a definition the same name is used.
        dest.push_back(def && def->GetSqlField() ? def->GetSqlField()->GetDef()->m_colName : field);
    }
    auto markPrimary = [&]() -> uint16_t {
        if (!hasPrimary) return 0;
        return mvg->SetFieldValue(primaryField.c_str(), GetLocalString(OVTXT_IMPORT_PRIMARY_VALUE).c_str(), 0, 0);
    };
    uint16_t status = mvg->Home();
    // An empty group ends at once and is no failure; the search loop is then passed over.
    if (COVBusComp::IsEndOfRows(status)) status = 0;
    if (status) return groupFailed(status, mvg);
    uint16_t active = 0;
    mvg->GetActiveRow(active);
    while (active != 0xFFFF) {
        bool all = true;
        for (size_t i = 0; i < dest.size() && all; ++i) {
            std::string value;
            if ((status = mvg->FieldValue(dest[i], value))) return groupFailed(status, mvg);
            // Empty values take part in the comparison: A with an empty second value does not
            // match a row A with 1, so a new row is added.
            all = ov::EqualsNoCase(value, values[i]);
        }
        if (all) {
            // The row exists already, so it is only marked as primary and no duplicate is added.
            if ((status = markPrimary())) return groupFailed(status, mvg);
            return 0;
        }
        if (mvg->NextRecord() != 0) break;
    }
    mvg->ClearErrorMsg();
    if ((status = mvg->NewRecord(0, nullptr))) return groupFailed(status, mvg);
    bool warned = false;
    for (size_t i = 0; i < dest.size(); ++i) {
        if (values[i].empty()) continue;
        // One refused value does not give up the row: it is logged, the remaining values are still
        // set, and the line counts as warned.
        if (mvg->SetFieldValue(dest[i].c_str(), values[i].c_str(), 0, 0) == 0) continue;
        mvg->ClearErrorMsg();
        warned = true;
        if (uint16_t logged = LogForLine(OVFormatMessage(OVMSG_IMPORT_FIELD_REFUSED, {values[i], DisplayName(fields[i])}, 8)))
            return logged;
    }
    if ((status = mvg->WriteRecord())) {
        // The unsaved row is undone so that it does not stay pending in the group. If the undo
        // fails too, its status is the one returned.
        const uint16_t undo = mvg->UndoRecord(0);
        return groupFailed(undo ? undo : status, mvg);
    }
    if ((status = markPrimary())) return groupFailed(status, mvg);
    // The caller only tests for nonzero; the refused values themselves are already in the log.
    return warned ? 0xFFFF : 0;
}

std::string COVImport::StatusText(const COVImportLine& line, uint16_t status) const {
    // These two messages take the line number and the column as parameters, while the others are
    // complete without any.
    if (status == OVMSG_IMPORT_NUL_VALUE || status == OVMSG_IMPORT_NOT_UTF8)
        return OVFormatMessage(status, {std::to_string(line.m_nLineNumber), std::to_string(line.m_nBadColumn)}, 8);
    return OVFormatMessage(status, {}, 8);
}

// Runs the import over the data lines and returns 1 when it ran to its end or the user stopped it,
// which the abort flag tells apart, and 0 after a failure. The log must be open and the columns
// mapped beforehand.
int COVImport::InsertRows(OVImportProgress callback, COVObject* context) {
    COVBusComp* bc = m_pBusComp;
    COVModel* model = bc->GetModel();
    // Header lines are stored with the rest, so their count is also the index of the first data
    // line.
    m_nCurrentLine = m_nHeaderLines;
    Progress(callback, context, 0, 0);
    ovui::pausePressed();
    // The wait cursor shows through the run, but not over the engine's own pages.
    if (!m_pWaitCursor) m_pWaitCursor = std::make_unique<ovui::WaitCursor>();
    // Notifications stay off through the loop. Every way out of it is a break, which ensures that
    // they are enabled again below; a return inside the loop would leave them off.
    bc->DisableNotify();
    m_nInserted = m_nWarned = m_nRejected = 0;
    const int dataLines = m_nLineCount - m_nHeaderLines;
    uint16_t failure = 0;
    for (; size_t(m_nCurrentLine) < m_lines.size(); ++m_nCurrentLine) {
        COVImportLine& line = *m_lines[size_t(m_nCurrentLine)];
        m_bLineHeaderWritten = 0;
        // A line the scan refused opens no transaction and goes straight to the counting and
        // logging.
        uint16_t rejected = line.m_nStatus;
        bool logged = false, warned = false, stop = false;
        if (!rejected) {
            // One transaction for the line: a rejected one leaves none of its records.
            COVSqlObj* sqlObj = nullptr;
            bc->GetSqlObj(sqlObj);
            if (uint16_t status = model->BeginTransaction(sqlObj)) {
                failure = Failed(status, model);
                break;
            }
            uint16_t status = 0;
            // Mode 2 inserts without searching for existing records. A record that cannot be
            // created here ends the run, while a failure inside ResolveConflict refuses only the
            // line.
            if (m_nConflictMode == 2) {
                if ((status = bc->NewRecord(0, nullptr))) {
                    failure = Failed(status, bc);
                    stop = true;
                }
            } else {
                status = ResolveConflict();
                // The flag is looked at before the status, because ResolveConflict returns 0 when
                // the user stops.
                if (m_bAbort) stop = true;
                else if (status) rejected = status;
            }
            if (!stop && !rejected) {
                // The call stands before the old flag on purpose: the other way round, the first
                // warning would short-circuit the test and the remaining fields would not be
                // imported.
                for (const std::string& field : m_arrSingleValueFields) warned = ImportSVField(field) != 0 || warned;
                for (const std::string& field : m_arrPickFields) warned = ImportPickField(field) != 0 || warned;
                for (const std::string& group : m_arrGroupNames) warned = ImportMVFields(group) != 0 || warned;
                if ((status = bc->WriteRecord())) {
                    SetErrorMsg(status, nullptr, bc);
                    // The message is logged while it is still there, and the flag below keeps the
                    // line from being logged a second time.
                    if (uint16_t log = LogError()) failure = log;
                    bc->UndoRecord(0);
                    rejected = status;
                    logged = true;
                }
            }
            // One condition decides between commit and rollback, so a user's stop, a refusal and a
            // log failure all leave no trace of the line.
            const bool keep = !stop && !rejected && !failure;
            if (!keep) {
                // The pending edit is given up before the transaction is rolled back, so the
                // component does not hold on to a record that is about to vanish.
                bc->UndoRecord(0);
                bc->ClearErrorMsg();
            }
            model->EndTransaction(keep ? 0 : 1);
            if (!keep) {
                // What the line wrote is gone: the components show the stored rows again.
                bc->InvalidateMvgBusComps();
                bc->Execute(0, 0, 0);
                bc->ClearErrorMsg();
            }
        }
        if (failure || (stop && m_nConflictMode == 2)) break;
        if (stop) break;
        if (rejected) {
            ++m_nRejected;
            line.m_bProblem = 1;
            if (!logged) {
                // A refusal by ResolveConflict left its message on this object, which clearing the
                // component's error does not touch. A refusal by the scan has only a status, which
                // is turned into text.
                const uint16_t log = HasErrorMsg() ? LogError() : LogForLine(StatusText(line, rejected));
                if (log) {
                    failure = log;
                    break;
                }
            }
        } else if (warned) {
            ++m_nWarned;
            line.m_bProblem = 1;
        } else {
            ++m_nInserted;
        }
        // The values are no longer needed and are given back to save memory; number, status and
        // problem mark remain. The file has to be scanned again before another run.
        line.m_arrValues.clear();
        line.m_arrValues.shrink_to_fit();
        // The stop is honoured only between lines, so the line just finished keeps its result and
        // is in the counts.
        if (ovui::pausePressed()) {
            m_bAbort = 1;
            break;
        }
        // With one header line and 8 data lines, index 4 is the fourth data line and gives 49
        // percent; 100 is left for the end of the run.
        const int done = m_nCurrentLine + 1 - m_nHeaderLines;
        Progress(callback, context, OVMSG_IMPORT_INSERTING,
                 dataLines > 0 ? static_cast<int>(std::floor(double(done) / double(dataLines) * 99)) : 0);
    }
    bc->EnableNotify();
    m_pWaitCursor.reset();
    // A run stopped by a failure is reported as stopped, with its summary when the log takes it.
    if (failure) m_bAbort = 1;
    // The summary is written after a stop or a failure as well. The line count is held at 0 for a
    // file with fewer lines than its header should have.
    const uint16_t summary = WriteLog(OVFormatMessage(
        OVMSG_IMPORT_SUMMARY,
        {std::to_string(unsigned(std::max(0, dataLines))), std::to_string(unsigned(m_nInserted)),
         std::to_string(unsigned(m_nWarned)), std::to_string(unsigned(m_nRejected))},
        8));
    if (failure) {
        // Writing the summary may have replaced the error with its own, so the failure that
        // stopped the run is put back.
        if (GetErrorCode() != failure) SetErrorMsg(failure);
        return 0;
    }
    // WriteLog has already set the error, so a missing summary makes the run fail even though its
    // lines are stored.
    if (summary) return 0;
    if (!m_bAbort) Progress(callback, context, 0, 100);
    ClearErrorMsg();
    return 1;
}
