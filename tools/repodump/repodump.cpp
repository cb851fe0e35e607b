// repodump: shows what a compiled repository file holds, decoding records through the layout table.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/repo_layout.h"
#include "platform/core/compound_file.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

namespace {

const char kUsage[] =
    "usage: repodump [--all] FILE.rep                 the file's records, types and object names\n"
    "       repodump [--all] FILE.rep TYPE            the names of the objects of a type\n"
    "       repodump [--all] FILE.rep TYPE NAME       one object, decoded in source form\n"
    "       repodump --source [--all] FILE.rep        every object in source form (repoc reads it back)\n"
    "       repodump --source --files DIR FILE.rep    the same, binary objects written to DIR as files\n"
    "       repodump --raw FILE.rep TYPE NAME         one record's symbols, by number\n"
    "       repodump --streams FILE.rep               the compound file's storages and streams\n"
    "  --all  shows empty values too (normally left out)\n"
    "Example: repodump orvane.rep Applet \"Account List Applet\"\n";

// Set in main and read in DumpRecord, where it brings back the empty values.
bool g_all = false;
// --files: the folder binary objects are written to, and the names given out so far.
std::string g_filesDir;
// Covers one run and is shared by all types, so a Bitmap and another binary object of the same
// name get different files. It does not know what the folder held before.
std::set<std::string> g_filesWritten;

// A name that is a plain file of the folder: no separator, no dot folder, no control character.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    // Read as unsigned so that the bytes of UTF-8 letters count as above the space and are
    // accepted; as signed values they could be negative and look like control characters.
    for (unsigned char c : name)
        if (c < ' ' || c == '/' || c == '\\' || c == 0x7F) return false;
    return true;
}

// Writes the bytes beside the source (its own name, numbered when taken); the file's name, or
// empty when it could not be written.
std::string WriteBinaryFile(const std::string& name, const std::string& bytes) {
    // Object names may hold characters a file name cannot, such as a slash. The empty result makes
    // DumpObject print the size in place of a File line.
    if (!IsPlainFileName(name)) return "";
    std::string file = name;
    // The insert both tests and reserves the name. Three objects called logo.bmp become logo.bmp,
    // 2-logo.bmp and 3-logo.bmp; the number goes in front, which keeps the extension.
    for (int n = 2; !g_filesWritten.insert(file).second; ++n) file = std::to_string(n) + "-" + name;
    std::string error;
    if (!ov::WriteFileBytes(ov::JoinPath(g_filesDir, file), bytes, error)) {
        std::fprintf(stderr, "repodump: %s\n", error.c_str());
        return "";
    }
    return file;
}

// Tells whether a value can stand without quotes. An empty value cannot, since nothing would
// follow the equals sign, and repoc reports that as a missing value. Spaces, quotes and control
// characters also force quotes.
bool IsBare(const std::string& v) {
    if (v.empty()) return false;
    for (unsigned char c : v)
        if (c <= ' ' || c == '"' || c == 0x7F) return false;
    return true;
}

// Writes a property value as repoc source: 42 stays as it is, two words becomes "two words" in
// quotes, and an empty value becomes a pair of quotes. Newline and tab are the control characters
// that have an escape here.
std::string SourceValue(const std::string& v) {
    if (IsBare(v)) return v;
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string Quoted(const std::string& name) {
    std::string v = SourceValue(name);
    return v.size() >= 2 && v.front() == '"' ? v : "\"" + v + "\"";
}

// Takes the message from the state cdf holds, so call it right after the step that failed. It
// prints to stderr, which keeps stdout free for the dump.
void PrintError(COVCdf& cdf, const char* what) {
    uint16_t number = 0;
    std::string text;
    int more = 0;
    cdf.GetErrorMsg(0, number, text, more);
    std::fprintf(stderr, "repodump: %s: %s", what, text.c_str());
    if (!cdf.GetDetail().empty()) std::fprintf(stderr, " (%s)", cdf.GetDetail().c_str());
    std::fprintf(stderr, "\n");
}

// Prints one record (values, then children) in source form; false when it cannot be decoded.
bool DumpRecord(COVCdf& cdf, const repo::TypeLayout& type, const std::string& objName, bool top, int indent) {
    repo::Record record(type);
    // Takes this record's values off the open object and leaves the position at its child list.
    // All levels of the recursion share that one position, so nothing may be read out of turn.
    if (record.Read(cdf, cdf.GetFormatVersion())) return false;
    std::string pad(static_cast<size_t>(indent), ' ');
    const std::string& name = top ? objName : record.Name();
    // A top object is named by the caller. A child has only what its own record holds, so it gets
    // a name in its header just when its type has a name property and the value is not empty.
    bool withName = top || (type.nameProp >= 0 && !name.empty());
    std::printf("%s%s\n", pad.c_str(), withName ? (type.typeName + std::string(" ") + Quoted(name)).c_str() : type.typeName);
    for (size_t i = 0; i < type.props.size(); ++i) {
        const std::string& v = record.At(i);
        // The header line already carries the name. For a top object the property is skipped only
        // when it agrees with the name the object was opened by: opened as "A" but holding B, it
        // also gets a line for the name property with B.
        if (static_cast<int>(i) == type.nameProp && (!top || v == objName)) continue;
        // Properties this format version does not store are left out even with --all, as the file
        // has no value for them.
        if (!repo::IsStored(type.props[i], cdf.GetFormatVersion())) continue;
        if (v.empty() && !g_all) continue;
        std::printf("%s  %s = %s\n", pad.c_str(), type.props[i].name, v.empty() ? "\"\"" : SourceValue(v).c_str());
    }
    // The list is a run of type name and record pairs closed by the symbol NULL. Each child has to
    // be read to the end of its own list before the next type name can be taken.
    for (;;) {
        std::string child;
        if (cdf.GetNextSubObj(child)) return false;
        if (child == "NULL") return true;
        const repo::TypeLayout* layout = repo::FindType(child);
        // The layout says how many values a record has. For an unknown type there is no telling
        // where the child ends, so decoding cannot pick up again after it and the whole object
        // counts as failed.
        if (!layout || !repo::AcceptsChild(type, child)) {
            std::printf("%s  # a child of type %s that %s does not take: the rest of the record is not decoded\n",
                        pad.c_str(), Quoted(child).c_str(), type.typeName);
            return false;
        }
        // The name is passed empty because a child takes its name from its record; two more spaces
        // of indent make it the contents of this object.
        if (!DumpRecord(cdf, *layout, {}, false, indent + 2)) return false;
    }
}

// One object in source form; 0, or 1 when it cannot be read or decoded.
int DumpObject(COVCdf& cdf, const std::string& type, const std::string& name) {
    // Binary types are loaded in one piece with LoadBLOB and have no layout to decode, so they are
    // dealt with before the lookup below.
    if (repo::IsBinaryType(type)) {
        std::string bytes;
        if (cdf.LoadBLOB(name, type, bytes)) {
            PrintError(cdf, "cannot read the object");
            return 1;
        }
        // Text (a script) is shown so that repoc reads it back; other bytes only by their size.
        bool text = ov::IsValidUtf8(bytes);
        // One unsuitable byte settles it for the whole object. A carriage return is among them,
        // since SourceValue has no escape for it, so a script with CRLF line ends is treated as
        // binary.
        for (unsigned char c : bytes) text = text && (c >= ' ' || c == '\n' || c == '\t') && c != 0x7F;
        std::printf("%s %s\n", type.c_str(), Quoted(name).c_str());
        // The File line holds just a file name, and repoc looks for it beside the source. The
        // printed source therefore has to be saved in the --files folder to be compiled again.
        const std::string file = !text && !g_filesDir.empty() ? WriteBinaryFile(name, bytes) : "";
        if (text)
            std::printf("  Text = %s\n", Quoted(bytes).c_str());
        else if (!file.empty())
            std::printf("  File = %s\n", Quoted(file).c_str());
        else
            std::printf("  # binary object of %zu bytes\n", bytes.size());
        return 0;
    }
    const repo::TypeLayout* layout = repo::FindType(type);
    if (!layout) {
        std::printf("# %s %s: the layout table does not know the type %s\n", type.c_str(), Quoted(name).c_str(),
                    Quoted(type).c_str());
        return 1;
    }
    if (cdf.OpenObj(name, type)) {
        PrintError(cdf, "cannot open the object");
        return 1;
    }
    bool ok = DumpRecord(cdf, *layout, name, true, 0);
    // A refused child was already noted in the output by DumpRecord, so a message follows only
    // when cdf itself holds an error.
    if (!ok && cdf.GetErrorCode()) PrintError(cdf, "damaged record");
    // Leftover symbols are noted but do not change the status: what the layout describes was
    // decoded in full.
    if (ok && !cdf.AtObjEnd()) std::printf("  # more symbols follow the record\n");
    // Reached on success and on a failed decode alike, so that Source can go on to open the next
    // object.
    cdf.CloseObj();
    return ok ? 0 : 1;
}

// The first call passes 1 to start the walk and later ones 0 to continue it, until EnumObjects
// finds no more. Names come in the file's order; callers sort them.
std::vector<std::string> ObjectsOf(COVCdf& cdf, const std::string& type) {
    std::vector<std::string> names;
    std::string name;
    for (int first = 1; cdf.EnumObjects(first, type, name); first = 0) names.push_back(name);
    return names;
}

// Works like ObjectsOf. Returning a complete list means the walk over the types is over before a
// caller starts on the objects of one.
std::vector<std::string> Types(COVCdf& cdf) {
    std::vector<std::string> types;
    std::string type;
    for (int first = 1; cdf.EnumTypes(first, type); first = 0) types.push_back(type);
    return types;
}

// Formats seconds since the Unix epoch in UTC, so the output does not depend on the machine's time
// zone. The text takes 23 characters and a terminator, as even the largest 32-bit value has a
// four-digit year.
std::string Time(uint32_t seconds) {
    std::time_t t = seconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

void PrintCompile(const char* label, const COVCdfCompileInfo* c) {
    if (!c) {
        std::printf("%-18s none\n", label);
        return;
    }
    std::printf("%-18s %s", label, Time(c->m_compileTime).c_str());
    // Empty texts are left out, so the place of a printed text does not tell which of the six
    // fields it came from.
    for (const char* t : {c->m_text1, c->m_text2, c->m_text3, c->m_text4, c->m_text5, c->m_text6})
        if (*t) std::printf(" %s", Quoted(t).c_str());
    std::printf("\n");
}

int Summary(COVCdf& cdf, const std::string& file) {
    const COVCdfVersionInfo* v = nullptr;
    cdf.GetVersionInfo(v);
    // Both start as null, which PrintCompile shows as none; a file need not have been compiled
    // incrementally.
    const COVCdfCompileInfo* full = nullptr;
    const COVCdfCompileInfo* incr = nullptr;
    cdf.GetFullCompileInfo(full);
    cdf.GetIncrementalCompileInfo(incr);
    std::printf("%-18s %s\n", "Repository file", file.c_str());
    std::printf("%-18s %s (format %u)\n", "Version", Quoted(v->m_versionText).c_str(), v->m_formatVersion);
    std::printf("%-18s %s\n", "First text", Quoted(v->m_firstText).c_str());
    PrintCompile("Full compile", full);
    PrintCompile("Incr. compile", incr);
    std::printf("%-18s %d\n", "Symbols", cdf.GetSymbolCount());

    CStringArray denorm;
    cdf.GetDenormTables(denorm);
    std::printf("%-18s %s", "Denorm. tables", denorm.empty() ? "none" : "");
    for (const std::string& t : denorm) std::printf("%s ", t.c_str());
    std::printf("\n");
    std::map<std::string, CStringArray> ext;
    cdf.GetExtensionTables(ext);
    std::printf("%-18s %s\n", "Extension tables", ext.empty() ? "none" : "");
    for (const auto& [base, names] : ext) {
        std::printf("  %s:", base.c_str());
        for (const std::string& n : names) std::printf(" %s", n.c_str());
        std::printf("\n");
    }

    std::printf("\nTypes (number of objects), and their objects:\n");
    for (const std::string& type : Types(cdf)) {
        auto names = ObjectsOf(cdf, type);
        std::sort(names.begin(), names.end());
        // A marked type still has its objects listed, because names need no layout, but DumpObject
        // cannot decode them.
        std::printf("  %s (%zu)%s\n", type.c_str(), names.size(),
                    repo::FindType(type) || repo::IsBinaryType(type) ? "" : "  # type not in the layout table");
        for (const std::string& n : names) std::printf("    %s\n", n.c_str());
    }
    return 0;
}

// Uses no layout, so it also works for types the table does not know. Numbers start at 0 and count
// every symbol alike: values, the type names of children and the NULL markers.
int Raw(COVCdf& cdf, const std::string& type, const std::string& name) {
    if (cdf.OpenObj(name, type)) {
        PrintError(cdf, "cannot open the object");
        return 1;
    }
    for (int i = 0; !cdf.AtObjEnd(); ++i) {
        std::string text;
        if (cdf.GetNextProp(text)) {
            PrintError(cdf, "damaged record");
            return 1;
        }
        std::printf("%6d  %s\n", i, Quoted(text).c_str());
    }
    return 0;
}

// (path, line) of every storage and stream below id.
void ListStorage(const ov::CompoundFile& file, uint32_t id, const std::string& prefix,
                 std::vector<std::pair<std::string, std::string>>& lines) {
    for (const ov::CompoundFile::Entry& e : file.Children(id)) {
        std::string path = prefix + e.name;
        if (e.isStorage) {
            // The path is kept apart from the printed line as the sort key; sorting the lines
            // would put all storages ahead of all streams because of their first word.
            lines.emplace_back(path, "storage " + path);
            ListStorage(file, e.id, path + "/", lines);
        } else {
            lines.emplace_back(path, "stream " + std::to_string(e.size) + " " + path);
        }
    }
}

int Streams(const std::string& path) {
    std::string error;
    // Reads the container directly and not through COVCdf, so this listing does not need the
    // content to be a repository.
    auto file = ov::CompoundFile::Open(path, error);
    if (!file) {
        std::fprintf(stderr, "repodump: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> lines;
    ListStorage(*file, file->Root(), "", lines);
    // A storage comes ahead of what it holds, since its path is the beginning of theirs.
    std::sort(lines.begin(), lines.end());
    for (const auto& l : lines) std::printf("%s\n", l.second.c_str());
    return 0;
}

int Source(COVCdf& cdf) {
    int status = 0;
    // The file's list of extension tables, as the entries repoc reads it from.
    std::map<std::string, CStringArray> ext;
    cdf.GetExtensionTables(ext);
    // A base OV_T with the extension OV_T_EXTRA gives an Extension Table "OV_T_EXTRA" entry whose
    // Base Table is OV_T, the form repoc takes.
    for (const auto& [base, names] : ext) {
        for (const std::string& n : names)
            std::printf("Extension Table %s\n  Base Table = %s\n\n", Quoted(n).c_str(), SourceValue(base).c_str());
    }
    for (const std::string& type : Types(cdf)) {
        // By name: repoc numbers the names as it meets them, across the types, so the file's own
        // order would not come back from what it compiles.
        std::vector<std::string> names = ObjectsOf(cdf, type);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // One object that fails does not stop the rest; its 1 stays in the status and becomes
            // the exit code.
            status |= DumpObject(cdf, type, name);
            std::printf("\n");
        }
    }
    return status;
}

}  // namespace

// Exits with 0 on success, 1 when the file or an object cannot be read, and 2 when the command
// line is wrong.
int main(int argc, char** argv) {
    bool source = false, raw = false, streams = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // --files takes the next argument as its folder. As the last argument it has none and
        // falls through to the unknown option message. A lone dash counts as an ordinary argument.
        if (a == "--all") g_all = true;
        else if (a == "--source") source = true;
        else if (a == "--raw") raw = true;
        else if (a == "--streams") streams = true;
        else if (a == "--files" && i + 1 < argc) g_filesDir = argv[++i];
        else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "repodump: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else args.push_back(a);
    }
    // The three mode flags add up as 0 or 1, so at most one may be set. Only the default mode
    // takes one to three arguments; --source and --streams take the file alone, --raw needs all
    // three, and --files goes with --source.
    bool argsOk = !args.empty() && args.size() <= 3 && (!source || args.size() == 1) &&
                  (!raw || args.size() == 3) && (!streams || args.size() == 1) && source + raw + streams <= 1 && (g_filesDir.empty() || source);
    if (!argsOk) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (streams) return Streams(args[0]);

    // Message texts come from the common library's resource library; without it the numbers show.
    bool common = QRXCommonDLLInit("ENU") == 0;
    int status = 0;
    {
        // The inner block ends the life of cdf before the common library is shut down below.
        COVCdf cdf;
        if (cdf.OpenRead(args[0])) {
            PrintError(cdf, args[0].c_str());
            status = 1;
        } else if (source) {
            status = Source(cdf);
        } else if (raw) {
            status = Raw(cdf, args[1], args[2]);
        } else if (args.size() == 3) {
            status = DumpObject(cdf, args[1], args[2]);
        } else if (args.size() == 2) {
            auto names = ObjectsOf(cdf, args[1]);
            std::sort(names.begin(), names.end());
            // An unknown type and a type without objects look the same here, and neither counts as
            // a failure.
            if (names.empty()) std::printf("# no objects of type %s\n", Quoted(args[1]).c_str());
            for (const std::string& n : names) std::printf("%s %s\n", args[1].c_str(), Quoted(n).c_str());
        } else {
            status = Summary(cdf, args[0]);
        }
    }
    // Pairs with the start above, so it is skipped when that did not succeed.
    if (common) QRXCommonDLLExit();
    return status;
}
