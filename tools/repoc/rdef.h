// The readable repository source (.rdef) and its compilation into a compiled repository file.
//
// Source: `Type "Name"` opens an object; an unindented one is a repository object, an indented one
// a child of the object above it. `Property = value` sets a value by the name the layout table
// gives (a bare word or number, or a double-quoted text with \", \\, \n and \t escapes; yes/no as
// Y or N). Lines starting with # are comments. The contents of one object share one indentation
// (spaces only). tools/repoc/README.md describes it with examples.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamgr/repository/repo_layout.h"

namespace repoc {

// Pseudo-type of the source that lists an extension table of a base table; not an object.
inline constexpr std::string_view kExtensionTableType = "Extension Table";

struct Location {
    std::string file;
    int line = 0;
};

struct Error {
    Location where;
    std::string message;
    // "file:line: message"
    std::string Text() const;
};

struct Object {
    std::string type;
    std::string name;
    bool hasName = false;
    Location where;
    const repo::TypeLayout* layout = nullptr;  // null for binary objects
    std::vector<std::string> values;           // per property of the layout
    std::vector<int> setAt;                    // line that set each value, 0 when unset
    std::vector<std::unique_ptr<Object>> children;
    std::string bytes;                         // content of a binary object
    bool hasBytes = false;
};

struct CompileOptions {
    std::string versionText;
    std::string firstText;
    uint32_t compileTime = 0;
};

// Objects parsed from one or more source files, merged into one repository.
class Source {
public:
    // Parses one file's text; fileName is used in messages and to resolve File properties of
    // binary objects (which must stay inside the source file's folder). With replacing, a
    // repository object of the file takes the place of one of the same type and name that an
    // earlier file defined (a test fixture over the sample); within the file a name stays unique.
    void Parse(const std::string& fileName, std::string_view text, bool replacing = false);
    // Reads and parses a file.
    void ParseFile(const std::string& fileName, bool replacing = false);

    const std::vector<Error>& Errors() const { return m_errors; }
    const std::vector<std::unique_ptr<Object>>& Objects() const { return m_objects; }
    // Base table -> extension tables, in source order.
    const std::vector<std::pair<std::string, std::string>>& ExtensionTables() const { return m_extensionTables; }

    // Writes the compiled file; false with error set when the writer fails.
    bool Write(const std::string& outFile, const CompileOptions& options, std::string& error) const;

private:
    struct Frame;
    void AddError(const std::string& file, int line, std::string message);
    void Header(const std::string& file, int line, int indent, std::string_view text, std::vector<Frame>& stack);
    void Property(const std::string& file, int line, std::string_view text, Frame& frame);

    // Whether the file being parsed may replace the objects of earlier files.
    bool m_replacing = false;
    std::vector<Error> m_errors;
    std::vector<std::unique_ptr<Object>> m_objects;
    std::map<std::pair<std::string, std::string>, Location> m_seen;  // (type, name) of repository objects
    std::vector<std::pair<std::string, std::string>> m_extensionTables;
};

// Parses a double-quoted text at the start of text; consumed receives its length with the quotes.
// False with error set when it is not terminated or holds an unknown escape.
bool ParseQuoted(std::string_view text, std::string& value, size_t& consumed, std::string& error);

}  // namespace repoc
