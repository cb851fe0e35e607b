// Compiles a string-table source into the C++ source of a language resource library.
//
// Source lines:   <id> "text"                  a string; C escapes \n \t \" \\ are understood
//                 VERSION <Field> "text"       a field of the version block
//                 # ...                        a comment
// Usage: rescomp <output.cpp> <module> <source>... [NAME=VALUE]...
// Several sources make one table (an id may stand in only one); @NAME@ in a text is replaced.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool ParseQuoted(const std::string& line, size_t& pos, std::string& out, std::string& error) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '"') {
        error = "expected a quoted text";
        return false;
    }
    ++pos;
    out.clear();
    while (pos < line.size() && line[pos] != '"') {
        char c = line[pos++];
        if (c == '\\' && pos < line.size()) {
            char e = line[pos++];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += c;
        }
    }
    if (pos >= line.size()) {
        error = "unterminated text";
        return false;
    }
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
    if (pos < line.size() && line[pos] != '#') {
        error = "unexpected text after the closing quote";
        return false;
    }
    return true;
}

std::string Substitute(std::string text, const std::map<std::string, std::string>& vars) {
    for (const auto& [name, value] : vars) {
        std::string key = "@" + name + "@";
        for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + value.size()))
            text.replace(p, key.size(), value);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: rescomp <output.cpp> <module> <source>... [NAME=VALUE...]\n";
        return 2;
    }
    std::map<std::string, std::string> vars;
    std::vector<std::string> sources;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        size_t eq = a.find('=');
        if (eq == std::string::npos) sources.push_back(a);
        else vars[a.substr(0, eq)] = a.substr(eq + 1);
    }
    static const char* const kVersionFields[] = {"FileVersion", "ProductVersion", "ProductName",
                                                 "CompanyName", "FileDescription", "LegalCopyright"};
    std::map<unsigned, std::string> strings;
    std::map<std::string, std::string> version;
    bool failed = false;
    for (const std::string& source : sources) {
    std::ifstream in(source);
    if (!in) {
        std::cerr << source << ": cannot open\n";
        return 1;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t pos = 0;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] == '#' || line[pos] == '\r') continue;
        std::string error, text;
        auto fail = [&](const std::string& why) {
            std::cerr << source << ":" << lineNo << ": " << why << "\n";
            failed = true;
        };
        if (line.compare(pos, 8, "VERSION ") == 0) {
            pos += 8;
            size_t end = line.find_first_of(" \t", pos);
            std::string field = line.substr(pos, end == std::string::npos ? end : end - pos);
            bool known = false;
            for (const char* f : kVersionFields) known = known || field == f;
            if (!known) {
                fail("unknown version field " + field);
                continue;
            }
            pos = end == std::string::npos ? line.size() : end;
            if (!ParseQuoted(line, pos, text, error)) {
                fail(error);
                continue;
            }
            version[field] = Substitute(text, vars);
            continue;
        }
        char* endp = nullptr;
        unsigned long id = std::strtoul(line.c_str() + pos, &endp, 10);
        if (endp == line.c_str() + pos || id == 0 || id > 65535) {
            fail("expected a string id from 1 to 65535");
            continue;
        }
        pos = static_cast<size_t>(endp - line.c_str());
        if (!ParseQuoted(line, pos, text, error)) {
            fail(error);
            continue;
        }
        if (strings.count(static_cast<unsigned>(id))) {
            fail("string id " + std::to_string(id) + " given twice");
            continue;
        }
        strings[static_cast<unsigned>(id)] = Substitute(text, vars);
    }
    }
    if (failed) return 1;

    std::ostringstream out;
    out << "// Generated by rescomp; do not edit.\n"
        << "#include \"platform/core/resource.h\"\n\nnamespace {\n";
    if (!strings.empty()) {
        out << "const ov::StringEntry kEntries[] = {\n";
        for (const auto& [id, text] : strings) out << "    {" << id << ", \"" << Escape(text) << "\"},\n";
        out << "};\n";
    }
    if (!version.empty()) {
        out << "const ov::VersionBlock kVersion = {\n";
        for (const char* f : kVersionFields) out << "    \"" << Escape(version[f]) << "\",\n";
        out << "};\n";
    }
    out << "const ov::StringTable kTable = {\"" << Escape(argv[2]) << "\", "
        << (strings.empty() ? "nullptr" : "kEntries") << ", " << strings.size() << ", "
        << (version.empty() ? "nullptr" : "&kVersion") << "};\n}  // namespace\n\n"
        << "extern \"C\" int ResourceDLLInit() {\n    ov::EnterStringTable(&kTable);\n    return 1;\n}\n"
        << "extern \"C\" void ResourceDLLExit() { ov::RemoveStringTable(&kTable); }\n"
        << "extern \"C\" const ov::StringTable* OVResourceTable() { return &kTable; }\n";
    std::ofstream o(argv[1]);
    o << out.str();
    if (!o) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
