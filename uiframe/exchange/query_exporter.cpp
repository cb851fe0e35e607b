/*
 * Writes the rows of a business component to a text file or an HTML table. Settings arrive one
 * named method at a time through DoInvokeMethod, or from the options dialog in Start, and stay in
 * member fields until Export reads them. Export opens a working file, WriteOpening puts out the
 * headings, and WriteRows walks the component and has ExportOneRow write each record. The header,
 * width and alignment lists are matched to m_arrFields by index and may be shorter than it. Output
 * goes through Write, which only notes a failure in m_bWriteFailed, so Export looks at that flag
 * after closing the file. The business component and the file name must be set before Export runs.
 */
#include "uiframe/exchange/query_exporter.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "common/bool_value.h"
#include "common/commonlib.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "common/udf_applet.h"
#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/temp_file.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/dialogs/export_dlgs.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

// The horizontal dialog base unit of the system font, in pixels.
constexpr int kDialogBaseUnitX = 8;
// The width of an HTML column that has none.
constexpr int kDefaultColumnWidth = 100;

bool IsMethod(const char* name, const char* method) { return ov::EqualsNoCase(name, method); }

// The items of a list argument: one argument is a comma-separated list, several are one item each;
// a comma at the very end adds no item.
CStringArray SplitListArgument(const CStringArray& args) {
    CStringArray items;
    if (args.size() == 1) {
        const std::string& text = args[0];
        // One blank argument gives an empty list, which is how a caller clears a setting. After
        // SetFields with a blank argument, for example, Export falls back to the component's
        // active fields.
        if (ov::Trim(text).empty()) return items;
        size_t start = 0;
        // Blank items inside the text are kept so that later items hold their column position:
        // "Name, ,City," gives "Name", "" and "City", and "," alone gives one empty item.
        while (start <= text.size()) {
            const size_t comma = text.find(',', start);
            const std::string item(ov::Trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos) {
                items.push_back(item);
                break;
            }
            items.push_back(item);
            start = comma + 1;
            if (start == text.size()) break;
        }
        return items;
    }
    // Several arguments are not split at commas, so a caller can pass a heading that contains one
    // by giving each heading as its own argument.
    for (const std::string& arg : args) items.emplace_back(ov::Trim(arg));
    return items;
}

std::string JoinList(const CStringArray& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

// 1 on, 0 off, -1 not a boolean.
int ReadYesNo(const std::string& text) {
    // The text is not trimmed here, so " Y" with a leading blank is no boolean and gives -1.
    if (text == "1" || ov::EqualsNoCase(text, "Y") || ov::EqualsNoCase(text, "yes") || ov::EqualsNoCase(text, "true"))
        return 1;
    // An empty text counts as off, not as an error, so a flag method called with "" switches its
    // flag off.
    if (text.empty() || text == "0" || ov::EqualsNoCase(text, "N") || ov::EqualsNoCase(text, "no") ||
        ov::EqualsNoCase(text, "false"))
        return 0;
    return -1;
}

// Any number other than 1 and 2 means left. The three words are the ones StoreList accepts for
// alignments and also serve as the HTML ALIGN values.
const char* AlignmentOf(int justification) {
    return justification == 1 ? "center" : justification == 2 ? "right" : "left";
}

// A value with every whole separator and carriage return left out and each line feed a blank.
// Characters are taken whole (UTF-8 sequences), so no part of one is read as a separator.
std::string WithoutSeparators(std::string_view value, std::string_view separator) {
    std::string out;
    size_t pos = 0;
    while (pos < value.size()) {
        // Only the complete separator is dropped: with "||" the value "a|b||c" becomes "a|bc". The
        // test comes before the line-break test, so a separator that itself holds a line break is
        // matched as a whole.
        if (!separator.empty() && value.substr(pos, separator.size()) == separator) {
            pos += separator.size();
            continue;
        }
        const char c = value[pos];
        if (c == '\r' || c == '\n') {
            // A carriage return and line feed together leave one blank, so "a\r\nb" becomes "a b"
            // and the record stays on one line.
            if (c == '\n') out += ' ';
            ++pos;
            continue;
        }
        const size_t next = ov::NextChar(value, pos);
        out.append(value.substr(pos, next - pos));
        pos = next;
    }
    return out;
}

// A name nobody can guess for the file an export writes before it takes the target's name.
std::string WorkingName(const std::string& target) {
    // Two draws of eight hexadecimal digits each follow ".part". The name is built on the full
    // target path, so the working file lies in the target's folder and the later rename does not
    // have to cross file systems.
    std::random_device random;
    return target + ".part" + ov::Format("%08x%08x", unsigned(random()), unsigned(random()));
}

// Works byte by byte. This leaves UTF-8 text intact because the replaced characters are all ASCII,
// whose values do not occur inside a longer sequence. "a\r\nb" becomes "a<BR>b".
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\n': out += "<BR>"; break;
            case '\r': break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

COVQueryExporter::COVQueryExporter() = default;

COVQueryExporter::~COVQueryExporter() {
    // Export sets m_pOutput to null once it has closed the file, so this closes only a file left
    // open by a run that did not get that far, and never closes one twice.
    if (m_pOutput) std::fclose(m_pOutput);
}

// Callers get no result. A short write sets m_bWriteFailed, which stays set until the next Export,
// and later calls go on writing; Export then discards the working file. Without an open file the
// call does nothing.
void COVQueryExporter::Write(const std::string& text) {
    if (m_pOutput && !text.empty() && std::fwrite(text.data(), 1, text.size(), m_pOutput) != text.size())
        m_bWriteFailed = true;
}

std::string COVQueryExporter::Colour(uint32_t colour) const {
    // The lowest byte is written first, because HTML expects red in front: 0x112233 gives
    // "332211".
    return ov::Format("%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Holds one object per data type and uses it again for every field and row of that type. The next
// read of the same type overwrites the value, so the text must be taken out of the holder before
// then. Types not listed share the string holder.
COVDatum& COVQueryExporter::Holder(uint16_t dataType) {
    auto make = [](std::unique_ptr<COVDatum>& holder, auto* fresh) -> COVDatum& {
        if (!holder) holder.reset(fresh);
        else delete fresh;
        return *holder;
    };
    // Each case tests its holder before calling make, so the new object is created only when the
    // holder is still empty.
    switch (dataType) {
        case DTYPE_PHONE: return m_pPhone ? *m_pPhone : make(m_pPhone, new COVPhone);
        case DTYPE_NUMBER: return m_pNumber ? *m_pNumber : make(m_pNumber, new COVNumber);
        case DTYPE_CURRENCY: return m_pCurrency ? *m_pCurrency : make(m_pCurrency, new COVCurrency);
        case DTYPE_BOOL: return m_pBool ? *m_pBool : make(m_pBool, new COVBool);
        case DTYPE_INTEGER: return m_pInteger ? *m_pInteger : make(m_pInteger, new COVInteger);
        case DTYPE_DATE: return m_pDate ? *m_pDate : make(m_pDate, new COVDate);
        case DTYPE_TIME: return m_pTime ? *m_pTime : make(m_pTime, new COVTime);
        case DTYPE_DATETIME: return m_pDateTime ? *m_pDateTime : make(m_pDateTime, new COVDateTime);
        default: return m_pText ? *m_pText : make(m_pText, new COVString);
    }
}

std::string COVQueryExporter::TempFolder(const COVProductConfig* config) {
    if (config && !config->m_tempDir.empty()) return config->m_tempDir;
    // The error text is dropped; a caller sees only the empty string, and MayWrite then refuses
    // the path.
    std::string error;
    return ov::PrivateTempFolder(error).value_or(std::string());
}

std::string COVQueryExporter::AllowedFolder() const {
    if (!m_strAllowedFolder.empty()) return m_strAllowedFolder;
    COVFrameMgr* mgr = GetFrameMgr();
    return TempFolder(mgr ? mgr->m_pProductConfig : nullptr);
}

// The folder itself does not count as a path inside it, hence the separate comparison of the two
// resolved paths.
bool COVQueryExporter::MayWrite(const std::string& path) const {
    const std::string folder = AllowedFolder();
    if (folder.empty()) return false;
    // Judged where the path leads now: a link anywhere in it is followed first.
    return ov::ResolvePath(path) != ov::ResolvePath(folder) && ov::IsResolvedInsideFolder(path, folder);
}

// Checks the whole list before storing it, so one bad item leaves the previous list as it was. A
// method name other than the first three is taken as SetWidths. Headers are stored without a check
// because a blank heading is allowed.
uint16_t COVQueryExporter::StoreList(const char* method, const CStringArray& items) {
    if (IsMethod(method, "SetFields")) {
        for (const std::string& item : items)
            if (item.empty()) return Fail(OVMSG_EXPORT_BAD_FIELD, {item});
        m_arrFields = items;
    } else if (IsMethod(method, "SetHeaders")) {
        m_arrHeaders = items;
    } else if (IsMethod(method, "SetAlignments")) {
        // Stored in lower case because ExportColumn compares with "left" exactly. A blank item
        // becomes "left", so "CENTER,,Right" is kept as center, left, right.
        CStringArray alignments;
        for (const std::string& item : items) {
            const std::string lower = ov::ToLower(item);
            if (lower.empty()) alignments.push_back("left");
            else if (lower == "left" || lower == "center" || lower == "right") alignments.push_back(lower);
            else return Fail(OVMSG_EXPORT_BAD_ALIGNMENT, {item});
        }
        m_arrAlignments = alignments;
    } else {
        std::vector<uint16_t> widths;
        for (const std::string& item : items) {
            // Reading stops as soon as the value passes 65535, so a long run of digits cannot
            // overflow: "999999999999" stops at 99999 and is refused. The upper limit is what a
            // uint16_t can hold; an empty item and zero are refused too.
            long value = 0;
            size_t i = 0;
            while (i < item.size() && ov::IsAsciiDigit(item[i]) && value <= 65535) value = value * 10 + (item[i++] - '0');
            if (item.empty() || value < 1 || value > 65535) return Fail(OVMSG_EXPORT_BAD_WIDTH, {item});
            widths.push_back(static_cast<uint16_t>(value));
        }
        m_arrWidths = widths;
    }
    ClearErrorMsg();
    return 0;
}

// --- Methods by name ------------------------------------------------------------------------------

uint16_t COVQueryExporter::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    auto yesNo = [](int on) { return std::string(on ? "Y" : "N"); };
    // Each Get takes no argument, each one-argument Set exactly one, each list method at least one.
    struct Getter {
        const char* name;
        std::function<std::string()> value;
    };
    // The values are functions, so a text is built only for the getter that matches and shows the
    // fields as they are at that moment.
    const Getter getters[] = {
        {"GetFields", [&] { return JoinList(m_arrFields); }},
        {"GetHeaders", [&] { return JoinList(m_arrHeaders); }},
        {"GetAlignments", [&] { return JoinList(m_arrAlignments); }},
        {"GetWidths",
         [&] {
             CStringArray widths;
             for (uint16_t w : m_arrWidths) widths.push_back(std::to_string(w));
             return JoinList(widths);
         }},
        {"GetFileFormat", [&] { return m_strFileFormat; }},
        {"GetSeparator", [&] { return m_strSeparator; }},
        {"GetFileName", [&] { return m_strFileName; }},
        {"GetRowSpec", [&] { return m_strRowSpec; }},
        {"GetCaption", [&] { return m_strCaption; }},
        {"GetListStyle", [&] { return yesNo(m_bListStyle); }},
        {"GetUseBorder", [&] { return yesNo(m_bUseBorder); }},
        {"GetPageTags", [&] { return yesNo(m_bPageTags); }},
        {"GetRawValues", [&] { return yesNo(m_bRawValues); }},
        {"GetTableTagOpts", [&] { return m_strTableTagOpts; }},
        {"GetRowPrefix", [&] { return m_strRowPrefix; }},
        {"GetHeaderPrefix", [&] { return m_strHeaderPrefix; }},
        {"GetRowCount", [&] { return std::to_string(m_nRowCount); }},
    };
    for (const Getter& g : getters) {
        if (!IsMethod(name, g.name)) continue;
        if (!args.empty()) return Fail(OVMSG_EXPORT_GET_WITH_ARGS, {g.name});
        result = g.value();
        ClearErrorMsg();
        return 0;
    }
    // Clears the message of an earlier failed call, so that a return of 0 never comes with an old
    // error still set.
    auto done = [&]() -> uint16_t {
        ClearErrorMsg();
        return 0;
    };

    const char* const lists[] = {"SetFields", "SetHeaders", "SetAlignments", "SetWidths"};
    for (const char* list : lists) {
        if (!IsMethod(name, list)) continue;
        if (args.empty()) return Fail(OVMSG_EXPORT_ARG_COUNT, {list});
        return StoreList(list, SplitListArgument(args));
    }

    // Takes any number of arguments and joins them with blanks, so "BGCOLOR=red" and
    // "ALIGN=center" become one attribute text. With no argument the options are cleared.
    if (IsMethod(name, "SetTableTagOpts")) {
        m_strTableTagOpts.clear();
        for (size_t i = 0; i < args.size(); ++i) m_strTableTagOpts += (i ? " " : "") + args[i];
        return done();
    }
    if (IsMethod(name, "CopyListCols") || IsMethod(name, "Export")) {
        const bool copy = IsMethod(name, "CopyListCols");
        if (copy ? args.size() != 1 : !args.empty()) return Fail(OVMSG_EXPORT_ARG_COUNT, {copy ? "CopyListCols" : "Export"});
        const uint16_t status = copy ? CopyListCols(args[0].c_str()) : Export();
        // CopyListCols does not clear an earlier message when it succeeds, so that is done here.
        // On failure the message it or Export has set stays in place.
        if (status == 0) ClearErrorMsg();
        return status;
    }

    const char* const singles[] = {"SetFileFormat", "SetSeparator", "SetFileName", "SetRowSpec", "SetCaption",
                                   "SetListStyle", "SetUseBorder", "SetPageTags", "SetRawValues", "SetRowPrefix",
                                   "SetHeaderPrefix"};
    for (const char* single : singles) {
        if (!IsMethod(name, single)) continue;
        if (args.size() != 1) return Fail(OVMSG_EXPORT_ARG_COUNT, {single});
        const std::string& arg = args[0];
        // Stores one fixed spelling whatever the caller's case, because IsHtml and TextCell
        // compare exactly. HTML, tab and CSV replace the separator, so a separator set earlier is
        // lost when one of them is chosen.
        if (IsMethod(name, "SetFileFormat")) {
            if (ov::EqualsNoCase(arg, "HTML")) {
                m_strFileFormat = "HTML";
                m_strSeparator.clear();
            } else if (ov::EqualsNoCase(arg, "tab")) {
                m_strFileFormat = "tab";
                m_strSeparator = "\t";
            } else if (ov::EqualsNoCase(arg, "CSV")) {
                m_strFileFormat = "CSV";
                m_strSeparator = ",";
            } else if (ov::EqualsNoCase(arg, "delimiter")) {
                m_strFileFormat = "delimiter";
                // Keeps whatever separator is in force: a tab after the "tab" format, a comma
                // after "CSV". The comma is put in only when there is none, as after "HTML".
                if (m_strSeparator.empty()) m_strSeparator = ",";
            } else {
                return Fail(OVMSG_EXPORT_BAD_FORMAT, {arg});
            }
        } else if (IsMethod(name, "SetSeparator")) {
            if (arg.empty()) return Fail(OVMSG_EXPORT_EMPTY_SEPARATOR, {arg});
            m_strSeparator = arg;
        } else if (IsMethod(name, "SetFileName")) {
            if (arg.empty()) return Fail(OVMSG_EXPORT_BAD_FORMAT, {arg});
            m_strFileName = arg;
        } else if (IsMethod(name, "SetRowSpec")) {
            if (ov::EqualsNoCase(arg, "currentRow")) m_strRowSpec = "currentRow";
            else if (ov::EqualsNoCase(arg, "all")) m_strRowSpec = "all";
            else return Fail(OVMSG_EXPORT_BAD_ROW_SPEC, {arg});
        } else if (IsMethod(name, "SetCaption")) {
            m_strCaption = arg;
        } else if (IsMethod(name, "SetRowPrefix")) {
            // Sets the heading prefix as well, so a caller who wants a different one must call
            // SetHeaderPrefix after SetRowPrefix.
            m_strRowPrefix = m_strHeaderPrefix = arg;
        } else if (IsMethod(name, "SetHeaderPrefix")) {
            m_strHeaderPrefix = arg;
        } else {
            // Reached by the four flag methods, the names in singles that have no branch above. A
            // name added to singles without a branch or a row in this table would report success
            // and change nothing.
            struct Flag {
                const char* name;
                int* flag;
                uint16_t failure;
            };
            const Flag flags[] = {{"SetListStyle", &m_bListStyle, OVMSG_EXPORT_BAD_LIST_STYLE},
                                  {"SetUseBorder", &m_bUseBorder, OVMSG_EXPORT_BAD_USE_BORDER},
                                  {"SetPageTags", &m_bPageTags, OVMSG_EXPORT_BAD_PAGE_TAGS},
                                  {"SetRawValues", &m_bRawValues, OVMSG_EXPORT_BAD_RAW_VALUES}};
            for (const Flag& f : flags) {
                if (!IsMethod(name, f.name)) continue;
                // A text that is no boolean leaves the flag as it was and fails with that flag's
                // own message number.
                const int on = ReadYesNo(arg);
                if (on < 0) return Fail(f.failure, {arg});
                *f.flag = on;
            }
        }
        return done();
    }
    return COVUIService::DoInvokeMethod(method.c_str(), args, result);
}

// --- Columns of a list applet ---------------------------------------------------------------------

uint16_t COVQueryExporter::CopyListCols(const char* appletName) {
    COVUdfFrame* def = nullptr;
    // The lookup needs a model, and both a failing status and a null definition count as not
    // found. The model's error is added only when there is a model to take it from.
    if (!m_pModel || m_pModel->GetFrameDef(appletName ? appletName : "", def) != 0 || !def) {
        SetErrorMsg(OVMSG_EXPORT_NO_LIST_COLUMNS, appletName ? appletName : "");
        if (m_pModel) AddErrorMsg(0, CStringArray{}, m_pModel, 1);
        return OVMSG_EXPORT_NO_LIST_COLUMNS;
    }
    return CopyListCols(def);
}

// Fills headers, widths and alignments from the applet's columns so that they line up with
// m_arrFields. When a field has no column the call fails, and the three lists then hold only the
// columns matched before it.
uint16_t COVQueryExporter::CopyListCols(COVUdfFrame* applet) {
    if (!applet || applet->m_listColumns.empty())
        return Fail(OVMSG_EXPORT_NO_LIST_COLUMNS, {applet ? applet->m_name : ""});
    m_arrHeaders.clear();
    m_arrWidths.clear();
    m_arrAlignments.clear();
    auto pixels = [](int width) {
        // The division by 10 drops the fraction before the rest is worked out: a width of 15 gives
        // 675, then 67, then 536, then 134 pixels. A width of 2 comes to 18 and is raised to 25;
        // the upper limit keeps the result within uint16_t.
        const int px = ((width * 45) / 10 * kDialogBaseUnitX) / 4;
        return static_cast<uint16_t>(px < 25 ? 25 : px > 65535 ? 65535 : px);
    };
    auto append = [&](const COVUdfField& column) {
        m_arrHeaders.push_back(column.m_caption);
        m_arrWidths.push_back(pixels(column.m_width));
        m_arrAlignments.push_back(AlignmentOf(column.m_justification));
    };
    // With no fields chosen, every column is taken in the applet's order and its field name is
    // stored. The fields stay set, so a later call for another applet goes through the matching
    // below instead.
    if (m_arrFields.empty()) {
        for (const auto& column : applet->m_listColumns) {
            m_arrFields.push_back(column->m_fieldName);
            append(*column);
        }
        return 0;
    }
    // Follows the order of m_arrFields, not that of the applet, to keep the lists parallel. Names
    // must match exactly, and the first column with the name wins.
    for (const std::string& field : m_arrFields) {
        const COVUdfField* found = nullptr;
        for (const auto& column : applet->m_listColumns)
            if (column->m_fieldName == field) {
                found = column.get();
                break;
            }
        if (!found) return Fail(OVMSG_EXPORT_NO_LIST_COLUMN, {field});
        append(*found);
    }
    return 0;
}

// --- The export -----------------------------------------------------------------------------------

uint16_t COVQueryExporter::WriteOpening() {
    if (!IsHtml()) {
        // Without headers no heading line is written at all. With fewer headers than fields the
        // missing cells stay empty but keep their separators: three fields and the one header "X"
        // give "X,,".
        if (!m_arrHeaders.empty()) {
            Write(m_strHeaderPrefix);
            // A heading is one cell of the row: written by the data cells' rule.
            for (size_t i = 0; i < m_arrFields.size(); ++i) {
                if (i) Write(m_strSeparator);
                if (i < m_arrHeaders.size()) Write(TextCell(m_arrHeaders[i]));
            }
            Write("\r\n");
        }
        return 0;
    }
    // Stays null unless the list style is on and a frame manager exists, so each use of a colour
    // below tests it first.
    COVPrfVelmor* prefs = m_bListStyle && GetFrameMgr() ? GetFrameMgr()->GetPrefs() : nullptr;
    if (m_bPageTags) {
        Write("<HTML>\r\n");
        if (!m_strCaption.empty()) Write("<HEAD>\r\n<TITLE>" + HtmlEscaped(m_strCaption) + "</TITLE>\r\n</HEAD>\r\n");
        Write("<BODY>\r\n\r\n");
    }
    Write("<TABLE");
    // Remembers whether the tag already has an attribute; it only decides if the extra options
    // start on a new line.
    bool attributes = false;
    if (m_bUseBorder) {
        Write(ov::Format(" FRAME=BOX RULES=ALL CELLSPACING=0 BORDER=\"%d\" CELLPADDING=\"%d\"", 1, 3));
        attributes = true;
    }
    if (prefs) {
        Write(ov::Format(" BGCOLOR=\"%s\"", Colour(prefs->GetListBackColor(0)).c_str()));
        attributes = true;
    }
    if (!m_arrWidths.empty()) {
        // Adds up the column widths, with the default for a field that has none, then 6 for each
        // field less 4. Three fields with stored widths 100 and 50 give 100 + 50 + 100 + 18 - 4 =
        // 264.
        int width = 0;
        for (size_t i = 0; i < m_arrFields.size(); ++i)
            width += i < m_arrWidths.size() && m_arrWidths[i] ? m_arrWidths[i] : kDefaultColumnWidth;
        width += 6 * static_cast<int>(m_arrFields.size()) - 4;
        Write(ov::Format(" WIDTH=\"%d\"", width));
        attributes = true;
    }
    if (!m_strTableTagOpts.empty()) {
        if (attributes) Write("\r\n");
        Write(" " + m_strTableTagOpts);
    }
    Write(">\r\n");
    if (!m_strCaption.empty()) Write("<CAPTION ALIGN=TOP><B>" + HtmlEscaped(m_strCaption) + "</B></CAPTION>\r\n");
    // The table tag is already open at this point, so the rows can follow directly when there are
    // no headings.
    if (m_arrHeaders.empty()) return 0;
    Write(m_strHeaderPrefix);
    Write("<TR");
    if (prefs) Write(ov::Format(" BGCOLOR=\"%s\"", Colour(prefs->GetListTitleColor(0)).c_str()));
    Write(">\r\n");
    for (size_t i = 0; i < m_arrFields.size(); ++i) {
        Write(" <TH");
        if (!m_arrWidths.empty())
            Write(ov::Format(" WIDTH=\"%d\"", i < m_arrWidths.size() ? int(m_arrWidths[i]) : kDefaultColumnWidth));
        if (i < m_arrAlignments.size() && !m_arrAlignments[i].empty())
            Write(ov::Format(" ALIGN=%s", m_arrAlignments[i].c_str()));
        Write(">");
        const std::string heading = i < m_arrHeaders.size() ? m_arrHeaders[i] : "";
        if (heading.empty()) {
            // A blank heading gets a non-breaking space so that its cell is not empty.
            Write("&nbsp;");
        } else {
            if (prefs) Write(ov::Format("<FONT COLOR=\"%s\">", Colour(prefs->GetListTitleTextColor(0)).c_str()));
            Write(HtmlEscaped(heading));
            if (prefs) Write("</FONT>");
        }
        Write("</TH>\r\n");
    }
    Write("</TR>\r\n");
    return 0;
}

uint16_t COVQueryExporter::ExportRowHeader() {
    // The prefix is written in the text formats too, directly before the first cell and with no
    // separator after it.
    Write(m_strRowPrefix);
    if (!IsHtml()) return 0;
    Write("<TR");
    COVPrfVelmor* prefs = m_bListStyle && GetFrameMgr() ? GetFrameMgr()->GetPrefs() : nullptr;
    if (prefs && prefs->GetListAlternatingBks()) {
        // m_nRowCount still holds the number of rows finished before this one, so the first row
        // (0) gets the normal colour and the second (1) the alternate one.
        const uint32_t colour = (m_nRowCount % 2) ? prefs->GetListAltBackColor(0) : prefs->GetListBackColor(0);
        Write(ov::Format(" BGCOLOR=\"%s\"", Colour(colour).c_str()));
    }
    Write(">\r\n");
    return 0;
}

uint16_t COVQueryExporter::ExportRowTrailer() {
    Write(IsHtml() ? "</TR>\r\n" : "\r\n");
    return 0;
}

uint16_t COVQueryExporter::ExportColumn(const char* text, int column) {
    const std::string_view value = text ? text : "";
    if (IsHtml()) {
        Write(" <TD");
        // "left" is left out because it is the default for a TD cell. Heading cells are centred by
        // default, which is why WriteOpening writes the alignment there even when it is left.
        if (column >= 0 && size_t(column) < m_arrAlignments.size() && !m_arrAlignments[column].empty() &&
            m_arrAlignments[column] != "left")
            Write(ov::Format(" ALIGN=%s", m_arrAlignments[column].c_str()));
        Write(">");
        Write(value.empty() ? std::string("&nbsp;") : HtmlEscaped(value));
        Write("</TD>\r\n");
        return 0;
    }
    // The separator goes in front of each cell but the first, so no line ends with an extra one.
    if (column > 0) Write(m_strSeparator);
    Write(TextCell(value));
    return 0;
}

std::string COVQueryExporter::TextCell(std::string_view value) const {
    if (value.empty()) return {};
    if (m_strFileFormat != "CSV") return WithoutSeparators(value, m_strSeparator);
    // CSV quotes a value only when it holds a comma, a quote or a line break. Quotes are doubled
    // and carriage returns dropped, while line feeds stay inside the quotes: 5" pipe becomes "5""
    // pipe".
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += "\"\"";
        else if (c != '\r') quoted += c;
    }
    return quoted + "\"";
}

uint16_t COVQueryExporter::ExportOneRow() {
    ExportRowHeader();
    for (size_t i = 0; i < m_arrFields.size(); ++i) {
        const std::string& name = m_arrFields[i];
        std::string text;
        COVField* field = nullptr;
        // A field with a definition is read into the holder of its type, which supplies the
        // formatted text. With raw values on, or without a definition, the component's plain text
        // is written instead.
        if (!m_bRawValues && m_pBusComp->GetFieldDef(name, field) && field) {
            COVDatum& holder = Holder(field->GetDataType());
            // A failed read leaves the row without its trailer and does not count it, although the
            // cells before it are already in the file.
            if (uint16_t status = m_pBusComp->FieldValue(name, holder)) return SetStatusFrom(status);
            holder.GetAsFormattedString(text);
        } else if (uint16_t status = m_pBusComp->FieldValue(name, text)) {
            return SetStatusFrom(status);
        }
        ExportColumn(text.c_str(), static_cast<int>(i));
    }
    ExportRowTrailer();
    ++m_nRowCount;
    return 0;
}

// Passes on the component's message. If the component reported a status but has no message, the
// status itself becomes the error code, so the caller always finds one.
uint16_t COVQueryExporter::SetStatusFrom(uint16_t status) {
    CopyErrorMsg(m_pBusComp);
    if (!GetErrorCode()) SetErrorMsg(status);
    return status;
}

uint16_t COVQueryExporter::WriteRows() {
    // The query is not run again here, because that could move the component away from the row the
    // user is on. Row number 0xFFFF means there is no active row.
    if (m_strRowSpec == "currentRow") {
        uint16_t row = 0;
        m_pBusComp->GetActiveRow(row);
        if (row == 0xFFFF) return Fail(OVMSG_EXPORT_NO_CURRENT_ROW);
        return ExportOneRow();
    }
    if (uint16_t status = m_pBusComp->Execute(0, 0, 0)) return SetStatusFrom(status);
    // Home may report the end of the rows when the result is empty. That is let through so the
    // active-row test below can answer with the clearer "no rows" message.
    if (uint16_t status = m_pBusComp->Home(); status && !COVBusComp::IsEndOfRows(status)) return SetStatusFrom(status);
    uint16_t row = 0;
    m_pBusComp->GetActiveRow(row);
    if (row == 0xFFFF) return Fail(OVMSG_EXPORT_NO_ROWS);
    for (;;) {
        if (uint16_t status = ExportOneRow()) return status;
        if (m_pProgressDlg) {
            m_pProgressDlg->ShowCount(m_nRowCount);
            // Cancelling is looked at only after a complete row, so the output never stops in the
            // middle of one. Start recognises this status and shows no error for it.
            if (m_pProgressDlg->IsCancelled()) return Fail(OVMSG_EXPORT_CANCELLED);
        }
        if (m_pBusComp->NextRecord() != 0) return 0;
    }
}

uint16_t COVQueryExporter::Export() {
    m_nRowCount = 0;
    if (!m_pBusComp) return Fail(OVMSG_EXPORT_NO_BUSCOMP);
    if (m_strFileName.empty()) return Fail(OVMSG_EXPORT_NO_FILE_NAME);
    if (m_arrFields.empty()) {
        // The active fields are stored in m_arrFields and so also apply to later exports until the
        // list is set again.
        if (m_pBusComp->GetActiveFieldArray(m_arrFields) != 0) return Fail(OVMSG_EXPORT_NO_ACTIVE_FIELDS);
    } else {
        for (const std::string& name : m_arrFields) {
            COVField* field = nullptr;
            if (!m_pBusComp->GetFieldDef(name, field)) return Fail(OVMSG_EXPORT_BAD_FIELD, {name});
        }
    }
    if (!m_bStartRun && !MayWrite(m_strFileName)) return Fail(OVMSG_EXPORT_CANNOT_OPEN, {m_strFileName});
    // Written under a fresh name in the target's own folder (its links resolved), made for the
    // owner only and never through a link; the target's name is taken by a rename once the file
    // is closed whole, which replaces a link standing there rather than what it points to.
    const std::string base = ov::BaseName(m_strFileName);
    const std::string folder = ov::ResolvePath(ov::DirName(m_strFileName));
    if (base.empty() || base == "." || base == ".." || folder.empty())
        return Fail(OVMSG_EXPORT_CANNOT_OPEN, {m_strFileName});
    const std::string target = ov::JoinPath(folder, base);
    const std::string working = WorkingName(target);
    std::string error;
    // Once this file is open, failures are carried in status instead of being returned, so that
    // the file is always closed and the progress dialog taken down below.
    m_pOutput = ov::CreatePrivateFile(working, error);
    if (!m_pOutput) return Fail(OVMSG_EXPORT_CANNOT_OPEN, {m_strFileName});
    m_bWriteFailed = false;

    COVFrameMgr* mgr = GetFrameMgr();
    ovui::Window* main = mgr ? mgr->GetMainWnd() : nullptr;
    // A single row needs no progress display, and the dialog needs the main window as its parent.
    // Messages are pumped once so that it can respond before the first row is read.
    if (m_strRowSpec == "all" && main) {
        m_pProgressDlg = std::make_unique<COVExportProgressDlg>(main);
        m_pProgressDlg->createModeless(main);
        m_pProgressDlg->show(ovui::SW_SHOW);
        ovui::Application::pumpMessages();
    }
    // The format starts as CSV while the separator starts empty, so an export with neither of them
    // set still needs a separator here.
    if (!IsHtml() && m_strSeparator.empty()) m_strSeparator = m_strFileFormat == "tab" ? "\t" : ",";

    uint16_t status = WriteOpening();
    if (!status) status = WriteRows();
    // The closing tags are written only after success, so an HTML file kept from a failed run ends
    // after its last output.
    if (!status && IsHtml()) {
        Write("</TABLE>\r\n");
        if (m_bPageTags) Write("\r\n</BODY>\r\n</HTML>\r\n");
    }
    // Closing flushes the buffered data, so a full disk may show up only here. The result must be
    // known before the file is given the target's name.
    if (std::fclose(m_pOutput) != 0) m_bWriteFailed = true;
    m_pOutput = nullptr;
    // A programmatic caller keeps what a failed run wrote; Start's file only a complete export.
    const bool keep = !m_bWriteFailed && (status == 0 || !m_bStartRun);
    // The working file is removed when it is not to be kept or cannot be renamed. An earlier
    // failure keeps its own status: a run cancelled in Start still returns OVMSG_EXPORT_CANCELLED,
    // not the "cannot open" number.
    if (!keep || std::rename(working.c_str(), target.c_str()) != 0) {
        std::remove(working.c_str());
        if (!status && (m_bWriteFailed || keep)) status = Fail(OVMSG_EXPORT_CANNOT_OPEN, {m_strFileName});
    }
    if (m_pProgressDlg) {
        // The user may have ended the dialog already by cancelling, so it is ended here only if it
        // is still up.
        if (m_pProgressDlg->id() && !m_pProgressDlg->ended()) m_pProgressDlg->endDialog(ovui::IDCANCEL);
        m_pProgressDlg.reset();
    }
    if (!status) ClearErrorMsg();
    return status;
}

// --- The interactive export -----------------------------------------------------------------------

bool COVQueryExporter::Call(const char* method, const std::string& argument) {
    CStringArray args{argument};
    std::string result;
    // Uses the same route as an outside caller, so the dialog's values pass the same checks; an
    // empty file name, for instance, is refused.
    if (InvokeMethod(method, args, result) == 0) return true;
    if (GetFrameMgr()) GetFrameMgr()->ProcessError(this);
    return false;
}

uint16_t COVQueryExporter::Start(const char*) {
    constexpr uint16_t kNotExported = 0xFFFF;
    COVFrameMgr* mgr = GetFrameMgr();
    auto* list = mgr ? dynamic_cast<COVFrameList*>(mgr->GetActiveFrame()) : nullptr;
    COVBusComp* busComp = list ? list->GetBusComp() : nullptr;
    if (!busComp) {
        ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
        return kNotExported;
    }
    // Changes still pending in the list are handed to the component first, so that the export
    // includes them. A result of 0 means this failed and no export is started.
    if (list->PostChangesToBC(1) == 0) return kNotExported;
    COVExportOptionsDlg dlg(list, mgr, mgr->GetMainWnd());
    if (dlg.doModal() != ovui::IDOK) return kNotExported;

    const int format = dlg.m_nFormatChoice;
    // The dialog's format numbers are 1 for HTML, 2 for tab and 4 for delimiter; any other number
    // means CSV. Only choice 4 brings a separator of its own, the others get theirs from
    // SetFileFormat.
    if (!Call("SetRowSpec", dlg.m_nRowChoice == 1 ? "currentRow" : "all") ||
        !Call("SetFileFormat", format == 1 ? "HTML" : format == 2 ? "tab" : format == 4 ? "delimiter" : "CSV"))
        return kNotExported;
    if ((format == 4 && !Call("SetSeparator", dlg.m_strSeparator)) || !Call("SetFileName", dlg.m_strFileName))
        return kNotExported;
    SetBusComp(busComp);

    CStringArray names = dlg.m_arrChosenColumns;
    // Choosing no columns means all of them, in the order of the list.
    if (names.empty())
        for (unsigned i = 0; i < list->GetNumColumns(); ++i)
            if (COVFieldItem* column = list->GetColumn(i)) names.push_back(column->m_strFieldName);
    CStringArray headers, alignments, widths;
    for (const std::string& name : names) {
        COVFieldItem* column = list->GetColumn(name.c_str());
        headers.push_back(column ? column->m_strCaption : "");
        alignments.push_back(column ? AlignmentOf(column->m_nJustification) : "");
        // A hidden column of no width gets the width of a column without one.
        const int width = column ? (column->m_nWidth ? column->m_nWidth : kDefaultColumnWidth) : 0;
        widths.push_back(width ? std::to_string(width) : "");
    }
    // As lists: a caption or name holding a comma stays one item.
    for (const auto& [method, items] : {std::pair<const char*, const CStringArray*>{"SetFields", &names},
                                        {"SetHeaders", &headers}, {"SetAlignments", &alignments},
                                        {"SetWidths", &widths}}) {
        if (StoreList(method, *items)) {
            mgr->ProcessError(this);
            return kNotExported;
        }
    }
    // Only HTML can carry the list's colours and a caption, so the list style and the frame title
    // are passed on for this format alone.
    if (format == 1) {
        std::string title;
        list->GetFrameTitle(title);
        if (!Call("SetListStyle", "Y") || (!title.empty() && !Call("SetCaption", title))) return kNotExported;
    }

    const bool all = m_strRowSpec == "all";
    // Exporting all rows moves the component through every record, so notifications are off
    // meanwhile. They must be turned on again below, so no return may come between the two calls.
    if (all) busComp->DisableNotify();
    // The chosen file is replaced only when the export is done.
    const std::string chosen = ov::NormalisePath(m_strFileName);
    // While this is set, Export skips the folder check, since the user chose the file, and
    // discards the output of a failed run. It is reset right after the call so that later exports
    // by method are checked again.
    m_bStartRun = true;
    uint16_t status = 0;
    {
        // The inner block ends the wait cursor before any error message is shown.
        ovui::WaitCursor wait;
        status = Export();
    }
    m_bStartRun = false;
    if (status) {
        // A cancelled export gets only a beep, because the user asked for it; other failures are
        // shown as errors.
        if (status == OVMSG_EXPORT_CANCELLED) ovui::Prompt::instance().beep(ovui::MB_ICONWARNING);
        else mgr->ProcessError(this);
    }
    if (all) {
        busComp->EnableNotify();
        // Puts the component back on its first row, since the export left it at the last one it
        // read.
        busComp->Home();
    }
    if (status == 0 && dlg.m_bOpenAfterExport) {
        CStringArray parameters;
        // By now the file is complete, so a failure here concerns only opening it. The message is
        // set on the frame manager, not on this service.
        if (OVShellExecute(chosen.c_str(), parameters) != 0) {
            mgr->SetErrorMsg(OVMSG_EXPORT_OPEN_FAILED, m_strFileName.c_str());
            mgr->ProcessError();
            return kNotExported;
        }
    }
    return 0;
}

OV_IMPLEMENT_DYNCREATE(COVQueryExporter, COVUIService)
