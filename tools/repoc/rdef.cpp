/*
 * Turns source text into a tree of Object nodes and writes that tree through COVCdf. Parse goes
 * line by line and keeps a stack of open objects by indentation; Header opens a node and Property
 * fills the innermost one, both checking against the layout tables. Mistakes are collected, and a
 * rejected object leaves an empty frame on the stack so that its contents pass without further
 * messages. Successive Parse calls share the object list and the map of seen names, which is how
 * files merge. Write does not look at the collected errors, so callers must check them first.
 */
#include "tools/repoc/rdef.h"

#include <cstdio>
#include <filesystem>

#include "datamgr/repository/cdf.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

namespace repoc {

namespace {

// Errors past this number are dropped, so a list of exactly 100 may stand for more.
constexpr size_t kMaxErrors = 100;

// Base Table must stay the first property: the end of Parse reads it as values[0].
constexpr repo::PropLayout kExtensionTableProps[] = {{"Base Table", repo::PropKind::Text}};
// With a layout of its own the pseudo-type goes through Header and Property like a real one,
// including the checks for unknown and repeated properties.
constexpr repo::TypeLayout kExtensionTableLayout = {"Extension Table", kExtensionTableProps, -1, {}, false};

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Takes an optional minus and at least one digit: "-5" and "007" pass, "+5" and "1.5" do not. No
// range is checked, as the value stays text.
bool IsNumber(std::string_view v) {
    size_t i = (!v.empty() && v[0] == '-') ? 1 : 0;
    // Catches both "" (0 == 0) and a lone "-" (1 == 1), which the loop below would let through.
    if (i == v.size()) return false;
    for (; i < v.size(); ++i)
        if (!ov::IsAsciiDigit(v[i])) return false;
    return true;
}

// The position of the first '=' or '"', whichever comes first; npos for neither.
size_t FirstOf(std::string_view text, char& which) {
    size_t at = text.find_first_of("=\"");
    which = at == std::string_view::npos ? '\0' : text[at];
    return at;
}

}  // namespace

std::string Error::Text() const {
    return where.file + ":" + std::to_string(where.line) + ": " + message;
}

// Starts at index 1 and takes it for granted that text[0] is the opening quote; both callers make
// sure of that. For "ab" in quotes followed by more text, the closing quote is at index 3 and
// consumed becomes 4. On failure consumed is not set, and value may hold the part read so far.
bool ParseQuoted(std::string_view text, std::string& value, size_t& consumed, std::string& error) {
    value.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            consumed = i + 1;
            return true;
        }
        if (c != '\\') {
            value.push_back(c);
            continue;
        }
        // A backslash at the very end has nothing to escape and counts as unterminated text.
        if (++i == text.size()) break;
        switch (text[i]) {
            case '"': value.push_back('"'); break;
            case '\\': value.push_back('\\'); break;
            case 'n': value.push_back('\n'); break;
            case 't': value.push_back('\t'); break;
            default:
                error = std::string("unknown escape \\") + text[i] + " in text (use \\\", \\\\, \\n or \\t)";
                return false;
        }
    }
    error = "unterminated text (a text ends with \" on the same line)";
    return false;
}

// An open object on the stack of Parse. The Object is owned by a unique_ptr elsewhere, so the
// pointer stays good while the vectors holding those owners grow.
struct Source::Frame {
    Object* obj;        // null while skipping the contents of a rejected object
    // A later line indented this far or less closes the object.
    int headerIndent;
    int contentIndent;  // -1 until the first content line
};

void Source::AddError(const std::string& file, int line, std::string message) {
    if (m_errors.size() < kMaxErrors) m_errors.push_back({{file, line}, std::move(message)});
}

void Source::ParseFile(const std::string& fileName, bool replacing) {
    std::string error;
    auto text = ov::ReadFileBytes(fileName, error, uint64_t(64) << 20);
    if (!text) {
        AddError(fileName, 0, "cannot read the file: " + error);
        return;
    }
    Parse(fileName, *text, replacing);
}

void Source::Parse(const std::string& fileName, std::string_view text, bool replacing) {
    // Kept in a member for Header to read, and set anew on each call so that it does not carry
    // over to the next file.
    m_replacing = replacing;
    // A byte-order mark, as some editors write at the start of UTF-8 text, is no part of it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Frame> stack;
    // Extension tables wait here until the text ends, because their Base Table lines come after
    // the header.
    std::vector<std::unique_ptr<Object>> pseudo;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; pos then passes the size and
        // the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines are counted too, so that messages give the line an editor shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        // Blank and comment lines are skipped before the indentation is looked at, so they may
        // stand anywhere and close no object.
        std::string_view content = ov::TrimRight(line.substr(indent));
        if (content.empty() || content[0] == '#') continue;
        // The indent loop counts spaces alone, so a tab in the indentation turns up as the first
        // character of the content.
        if (content[0] == '\t') {
            AddError(fileName, lineNo, "bad indentation: indent with spaces, not tabs");
            continue;
        }
        // The line closes the objects whose headers are indented as far as it or further. With
        // headers open at 0, 2 and 4, a line at 2 closes those at 4 and 2 and belongs to the one
        // at 0.
        int i = static_cast<int>(indent);
        while (!stack.empty() && stack.back().headerIndent >= i) stack.pop_back();
        if (!stack.empty()) {
            Frame& frame = stack.back();
            // The first content line sets the indentation for the rest: once it stood at 4 under a
            // header at 0, a line at 2 is an error.
            if (frame.contentIndent < 0) {
                frame.contentIndent = i;
            } else if (i != frame.contentIndent) {
                // Inside a rejected object the line is skipped as well, but without a message.
                if (frame.obj)
                    AddError(fileName, lineNo,
                             "bad indentation: the contents of " + frame.obj->type + " " +
                                 Quote(frame.obj->name) + " are indented by " +
                                 std::to_string(frame.contentIndent) + " spaces, this line by " +
                                 std::to_string(i));
                continue;
            }
        } else if (i != 0) {
            AddError(fileName, lineNo, "bad indentation: a repository object starts at the beginning of the line");
            continue;
        }

        char which = '\0';
        // Whichever of the two characters comes first decides: Title = "a" is a property, while
        // Column "A=B" is a header because its quote precedes the equals sign. A line with neither
        // is a header without a name.
        FirstOf(content, which);
        if (which == '=') {
            if (stack.empty()) {
                // A property at the left margin ends up here too, since a line at indent 0 has
                // closed all open objects.
                AddError(fileName, lineNo, "a property outside any object");
            } else if (stack.back().obj) {
                Property(fileName, lineNo, content, stack.back());
            }
            continue;
        }
        // Header pushes a frame for a rejected object as well, with a null obj, so the pointer has
        // to be tested before the type is read.
        size_t before = stack.size();
        Header(fileName, lineNo, i, content, stack);
        if (stack.size() > before && stack.back().obj && stack.back().obj->type == kExtensionTableType) {
            // Kept apart: an extension table is not an object of the file.
            pseudo.emplace_back(std::move(m_objects.back()));
            // The object is the last one because Header appended it just now; an extension table
            // never takes the slot of an earlier object. The pointer in its frame stays good, as
            // only the ownership moved, and its properties can still be filled in.
            m_objects.pop_back();
        }
    }

    // Base Table = T under Extension Table "T_X" becomes the pair (T, T_X). A line that was
    // missing or refused leaves the value empty, which is reported at the header's line.
    for (const auto& obj : pseudo) {
        const std::string& base = obj->values[0];
        if (base.empty())
            AddError(obj->where.file, obj->where.line, "Extension Table " + Quote(obj->name) + " needs a Base Table");
        else
            m_extensionTables.emplace_back(base, obj->name);
    }
}

// Makes all its checks before the new object joins the tree, so a rejected header leaves no node
// behind. Each way out pushes exactly one frame, on which the closing of objects by indentation
// relies.
void Source::Header(const std::string& file, int line, int indent, std::string_view text, std::vector<Frame>& stack) {
    Object* parent = stack.empty() ? nullptr : stack.back().obj;
    // A null parent means either the outermost level or the inside of a rejected object; the stack
    // tells the two apart.
    bool skipping = !stack.empty() && !parent;
    auto reject = [&](std::string message) {
        if (!skipping) AddError(file, line, std::move(message));
        stack.push_back({nullptr, indent, -1});
    };
    if (skipping) return reject({});

    auto obj = std::make_unique<Object>();
    obj->where = {file, line};
    // The place of the earlier object this one replaces.
    std::unique_ptr<Object>* replaced = nullptr;
    size_t quote = text.find('"');
    // Without a quote substr takes the whole line as the type. Type names may hold spaces, as in
    // Index Column "A".
    obj->type = std::string(ov::Trim(text.substr(0, quote)));
    if (quote != std::string_view::npos) {
        std::string error;
        size_t consumed = 0;
        if (!ParseQuoted(text.substr(quote), obj->name, consumed, error)) return reject(error);
        if (!ov::Trim(text.substr(quote + consumed)).empty())
            return reject("unexpected text after the name of " + obj->type + " " + Quote(obj->name));
        obj->hasName = true;
    }
    if (obj->type.empty()) return reject("an object header needs a type name before its name");

    if (!parent) {
        if (obj->type == kExtensionTableType) {
            obj->layout = &kExtensionTableLayout;
        } else if (repo::IsBinaryType(obj->type)) {
            // The null layout is what marks a binary object for Property and Write.
            obj->layout = nullptr;
        } else {
            obj->layout = repo::FindType(obj->type);
            if (!obj->layout) return reject("unknown type " + Quote(obj->type));
            if (!obj->layout->repositoryObject)
                return reject(Quote(obj->type) + " is not a repository object type; indent it under its parent");
        }
        if (!obj->hasName || obj->name.empty()) return reject("the repository object " + obj->type + " needs a name");
        // Only repository objects are held to unique names, and per type: a name may appear again
        // under another type. Children are not checked here.
        auto key = std::make_pair(obj->type, obj->name);
        auto seen = m_seen.find(key);
        if (seen != m_seen.end()) {
            // The earlier definition must come from another file, which keeps a name unique within
            // the replacing file itself.
            const bool replaces = m_replacing && seen->second.file != file && obj->type != kExtensionTableType;
            if (!replaces)
                return reject("duplicate " + obj->type + " " + Quote(obj->name) + " (first defined at " +
                              seen->second.file + ":" + std::to_string(seen->second.line) + ")");
            for (auto& earlier : m_objects)
                if (earlier && earlier->type == obj->type && earlier->name == obj->name) replaced = &earlier;
            // The name now belongs to this file: a second definition in it is a duplicate, while a
            // later replacing file may take the place again.
            seen->second = obj->where;
        } else {
            m_seen.emplace(key, obj->where);
        }
    } else {
        if (!parent->layout)
            return reject("a binary object (" + parent->type + ") has no children");
        obj->layout = repo::FindType(obj->type);
        if (!obj->layout) return reject("unknown type " + Quote(obj->type));
        if (!repo::AcceptsChild(*parent->layout, obj->type))
            return reject(Quote(obj->type) + " is not a child type of " + Quote(parent->type));
        if (obj->hasName && obj->layout->nameProp < 0)
            return reject(Quote(obj->type) + " has no name property; write the header without a name");
    }

    // Both vectors run parallel to the layout's properties. The name from the header is stored as
    // a value while its setAt stays 0, so a property line may still repeat it.
    if (obj->layout) {
        obj->values.resize(obj->layout->props.size());
        obj->setAt.assign(obj->layout->props.size(), 0);
        if (obj->hasName && obj->layout->nameProp >= 0)
            obj->values[static_cast<size_t>(obj->layout->nameProp)] = obj->name;
    }
    // Taken before the moves below, which leave obj empty. A replacement goes into the slot of the
    // old object, so the order of writing stays the same and the old object is freed with its
    // children.
    Object* raw = obj.get();
    if (parent)
        parent->children.push_back(std::move(obj));
    else if (replaced)
        *replaced = std::move(obj);
    else
        m_objects.push_back(std::move(obj));
    stack.push_back({raw, indent, -1});
}

// Needs a frame with an object; Parse drops the properties of rejected ones. The value is read
// first and checked against its property afterwards, and in an object with a layout nothing is
// stored until all checks have passed.
void Source::Property(const std::string& file, int line, std::string_view text, Frame& frame) {
    Object& obj = *frame.obj;
    // The search cannot fail, since Parse saw an equals sign before any quote. Later ones belong
    // to the value: in A = "x=y" the value is x=y.
    size_t eq = text.find('=');
    std::string name(ov::Trim(text.substr(0, eq)));
    std::string_view rest = ov::Trim(text.substr(eq + 1));
    std::string value;
    if (!rest.empty() && rest[0] == '"') {
        std::string error;
        size_t consumed = 0;
        if (!ParseQuoted(rest, value, consumed, error)) return AddError(file, line, error);
        if (!ov::Trim(rest.substr(consumed)).empty())
            return AddError(file, line, "unexpected text after the value of " + name);
    } else if (rest.empty()) {
        return AddError(file, line, "missing value of " + name + " (write \"\" for an empty text)");
    } else if (rest.find_first_of(" \t\"") != std::string_view::npos) {
        return AddError(file, line, "the value of " + name + " holds spaces or quotes: write it as a quoted text");
    } else {
        value = std::string(rest);
    }

    if (!obj.layout) {  // a binary object: its content, from a text or a file
        if (name != "Text" && name != "File")
            return AddError(file, line, "unknown property " + Quote(name) + " for the binary object " + obj.type +
                                            " (use Text or File)");
        if (obj.hasBytes) return AddError(file, line, obj.type + " " + Quote(obj.name) + " has its content already");
        // Set before the content is read, so a File line that fails still counts, and a second
        // Text or File line is reported as a repetition.
        obj.hasBytes = true;
        if (name == "Text") {
            obj.bytes = value;
            return;
        }
        // A relative path starts at the folder of the source file, not at the working folder.
        std::string folder = ov::DirName(file);
        std::string path = ov::IsAbsolutePath(value) ? value : ov::JoinPath(folder, value);
        // Links are followed before the test, so that none leads out of the folder.
        std::error_code pathFailure, folderFailure;
        // canonical fails for a path that does not exist. The path as written is then tested
        // alone, and the failure is reported after that test.
        const std::filesystem::path resolved = std::filesystem::canonical(path, pathFailure);
        const std::filesystem::path resolvedFolder = std::filesystem::canonical(folder, folderFailure);
        const bool resolvedBoth = !pathFailure && !folderFailure;
        if (!ov::IsInsideFolder(path, folder) ||
            (resolvedBoth && !ov::IsInsideFolder(resolved.string(), resolvedFolder.string())))
            return AddError(file, line, "the file " + Quote(value) + " lies outside the source file's folder");
        if (!resolvedBoth)
            return AddError(file, line, "cannot read " + Quote(value) + ": " +
                                            (pathFailure ? pathFailure : folderFailure).message());
        std::string error;
        auto bytes = ov::ReadFileBytes(resolved.string(), error);
        if (!bytes) return AddError(file, line, "cannot read " + Quote(value) + ": " + error);
        obj.bytes = std::move(*bytes);
        return;
    }

    int index = repo::FindProp(*obj.layout, name);
    if (index < 0) return AddError(file, line, "unknown property " + Quote(name) + " for type " + Quote(obj.type));
    auto i = static_cast<size_t>(index);
    // Lines are counted from 1, which leaves 0 free to mean unset.
    if (obj.setAt[i]) {
        return AddError(file, line, name + " is set twice (first at line " + std::to_string(obj.setAt[i]) + ")");
    }
    // Numbers and yes/no values may also be empty, so a property can be written as "" whatever its
    // kind.
    switch (obj.layout->props[i].kind) {
        case repo::PropKind::YesNo:
            if (!value.empty() && value != "Y" && value != "N")
                return AddError(file, line, name + " is a yes/no value: write Y or N");
            break;
        case repo::PropKind::Number:
            if (!value.empty() && !IsNumber(value))
                return AddError(file, line, name + " is a number: write decimal digits");
            break;
        case repo::PropKind::Text:
            break;
    }
    // Under a header naming "A" the name property may say A again, but not B; otherwise the object
    // would carry two names.
    if (index == obj.layout->nameProp && obj.hasName && value != obj.name)
        return AddError(file, line, name + " holds the name, and differs from the name " + Quote(obj.name) +
                                        " in the header");
    obj.values[i] = std::move(value);
    obj.setAt[i] = line;
}

namespace {

// Values go out in layout order without their names, so their position is all that tells them
// apart; an unset one is written as empty text. Children follow depth first. A table with one
// column gives the table's values, the column's values, the column's end mark, then the table's.
// The first nonzero status ends the whole walk.
uint16_t WriteRecord(COVCdf& cdf, const Object& obj) {
    for (size_t i = 0; i < obj.values.size(); ++i) {
        if (!repo::IsStored(obj.layout->props[i], kCdfFormatVersion)) continue;
        if (uint16_t status = cdf.WriteProp(obj.values[i])) return status;
    }
    for (const auto& child : obj.children) {
        if (uint16_t status = cdf.CreateSubObj(child->type)) return status;
        if (uint16_t status = WriteRecord(cdf, *child)) return status;
    }
    // Ends the record of each object, with or without children, so that a following sibling is not
    // taken for a child.
    return cdf.WriteProp("NULL");
}

// Without a message text the number stands in, so status 5 with no detail reads "error 5".
std::string DescribeCdf(COVCdf& cdf, uint16_t status) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    if (!cdf.GetErrorMsg(0, number, text, more) || text.empty()) text = "error " + std::to_string(status);
    if (!cdf.GetDetail().empty()) text += " (" + cdf.GetDetail() + ")";
    return text;
}

}  // namespace

// Status 0 means success. The first failure stops the loop and skips Close, and its status is the
// one described in error.
bool Source::Write(const std::string& outFile, const CompileOptions& options, std::string& error) const {
    COVCdf cdf;
    COVCdfCompileInfo compile;
    compile.m_compileTime = options.compileTime;
    std::snprintf(compile.m_text1, sizeof compile.m_text1, "%s", "repoc");
    uint16_t status = cdf.Create(outFile, &compile, options.versionText, options.firstText);
    for (const auto& obj : m_objects) {
        if (status) break;
        if (!obj->layout) {
            status = cdf.WriteBLOB(obj->name, obj->type, obj->bytes);
            continue;
        }
        // The name is given here and also written as a value when the layout has a name property,
        // since Header copied it there.
        status = cdf.CreateObj(obj->name, obj->type);
        if (!status) status = WriteRecord(cdf, *obj);
        if (!status && obj->type == "Table") {
            // A table with denormalised columns is listed in the file's denormalised tables.
            for (const auto& child : obj->children) {
                // Looked up per child because the children of a table differ in type; FindProp is
                // negative where the layout has no such property. Children have a layout by now,
                // as Header refuses those without one.
                int path = repo::FindProp(*child->layout, "Denormalization Path");
                if (child->type == "Column" && path >= 0 && !child->values[static_cast<size_t>(path)].empty()) {
                    cdf.AddDenormTable(obj->name);
                    // One such column is enough, and stopping here lists the table once.
                    break;
                }
            }
        }
    }
    // These come from their own list because Parse took the extension tables out of m_objects.
    for (const auto& [base, ext] : m_extensionTables) cdf.AddExtensionTable(base, ext);
    if (!status) status = cdf.Close();
    if (status) {
        error = DescribeCdf(cdf, status);
        return false;
    }
    return true;
}

}  // namespace repoc
