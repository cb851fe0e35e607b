// The desktop's knowledge of the system's document types: a file type registered for the user
// only opens with the system's program. Production writes the freedesktop MIME-type definition and
// desktop entry under the user's data folder; tests install a recording fake.
#pragma once
#include <string>
#include <vector>

namespace ovui {

struct FileType {
    std::string extension;    // without the dot: letters, digits, "_", "+", "-"
    std::string mimeType;     // "application/x-..."
    std::string displayName;  // the type's name in the desktop's lists
    std::string iconPath;     // absolute, or empty
    std::vector<std::string> openArgv;  // the program (absolute) and its arguments; the file follows
};

class ShellIntegration {
public:
    virtual ~ShellIntegration() = default;
    // False with error for a type that cannot be written as given (a value with control
    // characters, a relative program, an extension or MIME type of other characters).
    virtual bool registerFileType(const FileType& type, std::string& error) = 0;

    static ShellIntegration& instance();
    static void install(ShellIntegration* shell);  // nullptr: production's
};

// Production's: under dataHome ($XDG_DATA_HOME, else ~/.local/share when empty),
// "mime/packages/orvane-<extension>.xml" and "applications/orvane-<extension>.desktop", each
// written only when its text differs from what is there.
class DesktopShellIntegration : public ShellIntegration {
public:
    explicit DesktopShellIntegration(std::string dataHome = {}) : m_dataHome(std::move(dataHome)) {}
    bool registerFileType(const FileType& type, std::string& error) override;
    // The files the last registration wrote (none when both were as they should be).
    const std::vector<std::string>& written() const { return m_written; }

    // The texts written, for a type already checked.
    static std::string mimeDefinition(const FileType& type);
    static std::string desktopEntry(const FileType& type);
    // The desktop entry's Exec value for an argument vector: each argument quoted where the
    // format asks, the file as %f.
    static std::string execLine(const std::vector<std::string>& argv);

private:
    std::string m_dataHome;
    std::vector<std::string> m_written;
};

}  // namespace ovui
