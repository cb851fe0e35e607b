// Compiles a string-table source into the C++ source of a language resource library.
//
// Source lines:   <id> "text"                  a string; C escapes \n \t \" \\ are understood
//                 VERSION <Field> "text"       a field of the version block
//                 BITMAP <id | "NAME"> "file"  an image file beside the source, embedded
//                 CURSOR <id> "file" <x> <y>   a cursor image and its hot spot
//                 ICON <id> "file"             an icon image
//                 # ...                        a comment
// Usage: rescomp [--templates] <output.cpp> <module> <source>... [NAME=VALUE]...
// Several sources make one table (an id may stand in only one); @NAME@ in a text is replaced.
// With --templates the module's own C++ source defines OVResourceTemplates, which adds its
// dialog, menu and accelerator templates to the module's resource table.
//
// Usage: rescomp --ids <output.h> <source>...
// Id sources name numbers the program passes between its windows, one to a line:
//                 COMMAND <id> <Name>          a command id: cmd::k<Name>
//                 MESSAGE <id> <Name>          a window message: wmsg::k<Name>
// The output is one header of inline constants; a name or an id given twice in a kind fails.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

struct Image {
    std::string kind;  // BITMAP, CURSOR or ICON
    unsigned id = 0;
    std::string name;
    std::string bytes;
    int hotX = 0, hotY = 0;
};

// Reads an image file named in source: only a regular file inside the source's own folder.
bool ReadImage(const std::string& source, const std::string& file, std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path rel(file);
    if (file.empty() || rel.is_absolute() || rel.has_root_name()) {
        error = "the image file must be named relative to the source's folder";
        return false;
    }
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(source)).parent_path(), ec);
    const fs::path full = fs::weakly_canonical(folder / rel, ec);
    const std::string f = folder.string() + "/", p = full.string();
    if (ec || p.compare(0, f.size(), f) != 0) {
        error = "the image file " + file + " lies outside the source's folder";
        return false;
    }
    if (!fs::is_regular_file(full, ec)) {
        error = "the image file " + file + " is not a regular file";
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    if (!in) {
        error = "cannot read the image file " + file;
        return false;
    }
    bytes = data.str();
    return true;
}

// Parses the rest of an image line after its keyword.
bool ParseImage(const std::string& source, const std::string& line, size_t pos, Image& image, std::string& error) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos < line.size() && line[pos] == '"') {
        if (image.kind != "BITMAP") {
            error = "only bitmaps have names";
            return false;
        }
        std::string name;
        size_t p = pos + 1;
        size_t end = line.find('"', p);
        if (end == std::string::npos || end == p) {
            error = "expected a resource name";
            return false;
        }
        name = line.substr(p, end - p);
        if (name.find_first_of("/\\") != std::string::npos) {
            error = "a resource name has no folder separator";
            return false;
        }
        image.name = name;
        pos = end + 1;
    } else {
        char* endp = nullptr;
        unsigned long id = std::strtoul(line.c_str() + pos, &endp, 10);
        if (endp == line.c_str() + pos || id == 0 || id > 65535) {
            error = "expected a resource id from 1 to 65535 or a quoted name";
            return false;
        }
        image.id = static_cast<unsigned>(id);
        pos = static_cast<size_t>(endp - line.c_str());
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '"') {
        error = "expected a quoted file name";
        return false;
    }
    size_t end = line.find('"', pos + 1);
    if (end == std::string::npos) {
        error = "unterminated file name";
        return false;
    }
    const std::string file = line.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (image.kind == "CURSOR") {
        std::istringstream rest(line.substr(pos));
        if (!(rest >> image.hotX >> image.hotY) || image.hotX < 0 || image.hotY < 0) {
            error = "a cursor needs its hot spot: two numbers";
            return false;
        }
    }
    return ReadImage(source, file, image.bytes, error);
}

}  // namespace

// The id header of --ids: 0, or 1 with the failures on standard error.
int CompileIds(const std::string& output, const std::vector<std::string>& sources) {
    struct Kind {
        const char* keyword;
        const char* space;
        std::map<std::string, unsigned long> byName;
        std::map<unsigned long, std::string> byId;
    };
    Kind kinds[] = {{"COMMAND", "cmd", {}, {}}, {"MESSAGE", "wmsg", {}, {}}};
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
            std::istringstream words(line);
            std::string keyword, name, rest;
            unsigned long id = 0;
            if (!(words >> keyword) || keyword[0] == '#') continue;
            auto fail = [&](const std::string& why) {
                std::cerr << source << ":" << lineNo << ": " << why << "\n";
                failed = true;
            };
            Kind* kind = nullptr;
            for (Kind& k : kinds)
                if (keyword == k.keyword) kind = &k;
            if (!kind) {
                fail("expected COMMAND or MESSAGE");
                continue;
            }
            if (!(words >> id) || id == 0 || id > 65535 || !(words >> name) || (words >> rest)) {
                fail("expected " + keyword + " <id from 1 to 65535> <Name>");
                continue;
            }
            bool word = !name.empty() && std::isupper(static_cast<unsigned char>(name[0]));
            for (unsigned char c : name) word = word && std::isalnum(c);
            if (!word) {
                fail("a name is letters and digits starting with a capital: " + name);
                continue;
            }
            if (kind->byName.count(name) || kind->byId.count(id)) {
                fail(keyword + " " + std::to_string(id) + " " + name + ": the name or the id given twice");
                continue;
            }
            kind->byName[name] = id;
            kind->byId[id] = name;
        }
    }
    if (failed) return 1;
    std::ostringstream out;
    out << "// Generated by rescomp --ids; do not edit.\n#pragma once\n#include <cstdint>\n";
    for (const Kind& k : kinds) {
        if (k.byName.empty()) continue;
        out << "\nnamespace " << k.space << " {\n";
        for (const auto& [id, name] : k.byId) out << "inline constexpr uint32_t k" << name << " = " << id << ";\n";
        out << "}  // namespace " << k.space << "\n";
    }
    // An unchanged header is left as it was, so that its includers are not compiled again.
    std::ifstream old(output);
    std::ostringstream was;
    was << old.rdbuf();
    if (old && was.str() == out.str()) return 0;
    old.close();
    std::ofstream o(output);
    o << out.str();
    if (!o) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--ids") {
        if (argc < 4) {
            std::cerr << "usage: rescomp --ids <output.h> <source>...\n";
            return 2;
        }
        return CompileIds(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    bool templates = false;
    if (argc > 1 && std::string(argv[1]) == "--templates") {
        templates = true;
        --argc;
        ++argv;
    }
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
    std::vector<Image> images;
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
        bool isImage = false;
        for (const char* kind : {"BITMAP ", "CURSOR ", "ICON "}) {
            const std::string k = kind;
            if (line.compare(pos, k.size(), k) != 0) continue;
            isImage = true;
            Image image;
            image.kind = k.substr(0, k.size() - 1);
            if (!ParseImage(source, line, pos + k.size(), image, error)) fail(error);
            else images.push_back(std::move(image));
        }
        if (isImage) continue;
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
        << (version.empty() ? "nullptr" : "&kVersion") << "};\n";
    const bool resources = templates || !images.empty();
    if (resources) {
        for (size_t i = 0; i < images.size(); ++i) {
            out << "const unsigned char kImage" << i << "[] = {";
            const std::string& b = images[i].bytes;
            for (size_t k = 0; k < b.size(); ++k) {
                if (k % 16 == 0) out << "\n   ";
                out << " " << static_cast<unsigned>(static_cast<unsigned char>(b[k])) << ",";
            }
            out << "\n};\n";
        }
        out << "}  // namespace\n\n";
        if (templates) out << "void OVResourceTemplates(ov::ResourceTable& table);\n\n";
        out << "namespace {\nconst ov::ResourceTable* Resources() {\n"
            << "    // Destroyed with the module.\n"
            << "    static const ov::ResourceTable table = [] {\n"
            << "        ov::ResourceTable t;\n"
            << "        t.moduleName = \"" << Escape(argv[2]) << "\";\n";
        for (size_t i = 0; i < images.size(); ++i) {
            const Image& im = images[i];
            const char* list = im.kind == "BITMAP" ? "bitmaps" : im.kind == "CURSOR" ? "cursors" : "icons";
            out << "        t." << list << ".push_back({" << im.id << ", \"" << Escape(im.name) << "\", kImage" << i
                << ", sizeof kImage" << i << ", " << im.hotX << ", " << im.hotY << "});\n";
        }
        if (templates) out << "        OVResourceTemplates(t);\n";
        out << "        return t;\n    }();\n    return &table;\n}\n";
    }
    out << "}  // namespace\n\n"
        << "extern \"C\" int ResourceDLLInit() {\n    ov::EnterStringTable(&kTable);\n"
        << (resources ? "    ov::EnterResourceTable(Resources());\n" : "") << "    return 1;\n}\n"
        << "extern \"C\" void ResourceDLLExit() {\n    ov::RemoveStringTable(&kTable);\n"
        << (resources ? "    ov::RemoveResourceTable(Resources());\n" : "") << "}\n"
        << "extern \"C\" const ov::StringTable* OVResourceTable() { return &kTable; }\n";
    std::ofstream o(argv[1]);
    o << out.str();
    if (!o) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
