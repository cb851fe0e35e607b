/*
 * Registers a file type with the desktop by writing two text files under the user's data folder.
 * registerFileType checks the values, finds the folder and hands each text to writeIfChanged,
 * which leaves a file with equal text alone and notes the others in m_written. The functions that
 * build the texts check nothing: they escape for their format and rely on control characters
 * having been refused. ShellIntegration::instance gives the installed implementation, or else a
 * desktop one that it keeps itself.
 */
#include "platform/ui/shell_integration.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/core/file.h"

namespace ovui {
namespace {

ShellIntegration* g_shell = nullptr;

bool hasControl(const std::string& s) {
    // Read as unsigned, so the bytes of UTF-8 text from 0x80 up do not turn negative and count as
    // control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

bool onlyOf(const std::string& s, const char* extra) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && !std::strchr(extra, c)) return false;
    return true;
}

// Splits at the first slash. "a/b/c" fails because the rest, "b/c", holds a character not allowed,
// and "/x" fails because the part before the slash is empty.
bool validMimeType(const std::string& type) {
    const size_t slash = type.find('/');
    return slash != std::string::npos && onlyOf(type.substr(0, slash), "-+.") &&
           onlyOf(type.substr(slash + 1), "-+.");
}

std::string xmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// A desktop entry's string value: backslashes doubled (no control characters reach here).
std::string entryEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// One Exec argument: "%" doubled; quoted when it holds a reserved character, with '"', '`', '$'
// and '\' escaped inside the quotes.
std::string execArgument(const std::string& arg) {
    static const char* reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string plain;
    for (char c : arg) {
        if (c == '%') plain.push_back('%');
        plain.push_back(c);
    }
    // An empty argument is not plain: it has to be written as a pair of quotes, or it would vanish
    // from the command line.
    if (!plain.empty() && plain.find_first_of(reserved) == std::string::npos) return plain;
    std::string quoted = "\"";
    for (char c : plain) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// Writes text at path unless it is there already; notes what it wrote.
bool writeIfChanged(const std::string& path, const std::string& text, std::vector<std::string>& written,
                    std::string& error) {
    std::string ignored;
    // The limit is one byte more than the text, so a longer file that begins with the same text
    // does not compare equal. A read error is dropped on purpose: a file not there yet is the
    // usual case, and the write below reports real trouble.
    if (ov::ReadFileBytes(path, ignored, text.size() + 1) == text) return true;
    if (!ov::MakeFolders(ov::DirName(path), error) || !ov::WriteFileBytes(path, text, error)) return false;
    written.push_back(path);
    return true;
}

}  // namespace

ShellIntegration& ShellIntegration::instance() {
    static DesktopShellIntegration production;
    return g_shell ? *g_shell : production;
}

void ShellIntegration::install(ShellIntegration* shell) { g_shell = shell; }

std::string DesktopShellIntegration::execLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) line += execArgument(arg) + " ";
    // The %f is added outside execArgument, which would double its percent sign and turn it into
    // plain text.
    return line + "%f";
}

std::string DesktopShellIntegration::mimeDefinition(const FileType& type) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + xmlEscaped(type.mimeType) + "\">\n"
           "    <comment>" + xmlEscaped(type.displayName) + "</comment>\n"
           "    <glob pattern=\"*." + xmlEscaped(type.extension) + "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string DesktopShellIntegration::desktopEntry(const FileType& type) {
    // Exec is escaped twice, once as a command argument and once as an entry string, and readers
    // undo both. One backslash in an argument becomes two in execArgument and four in the file.
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + entryEscaped(type.displayName) +
                        "\nExec=" + entryEscaped(execLine(type.openArgv)) + "\n";
    if (!type.iconPath.empty()) entry += "Icon=" + entryEscaped(type.iconPath) + "\n";
    return entry + "MimeType=" + type.mimeType + ";\nNoDisplay=true\nTerminal=false\n";
}

bool DesktopShellIntegration::registerFileType(const FileType& type, std::string& error) {
    // Cleared before the checks, so a refused type does not leave the last registration's files in
    // written().
    m_written.clear();
    // The extension becomes part of two file names, so a slash or a dot is refused along with an
    // empty one.
    if (!onlyOf(type.extension, "_+-")) {
        error = "not a file extension: " + type.extension;
        return false;
    }
    if (!validMimeType(type.mimeType)) {
        error = "not a MIME type: " + type.mimeType;
        return false;
    }
    if (type.openArgv.empty() || !ov::IsAbsolutePath(type.openArgv.front())) {
        error = "the open command's program must be an absolute path";
        return false;
    }
    // A desktop entry is read line by line: a newline in one of these values would end it and
    // start another key.
    bool control = hasControl(type.displayName) || hasControl(type.iconPath);
    for (const std::string& arg : type.openArgv) control = control || hasControl(arg);
    if (control || type.displayName.empty()) {
        error = "the file type's name, icon or open command is empty or holds control characters";
        return false;
    }
    if (!type.iconPath.empty() && !ov::IsAbsolutePath(type.iconPath)) {
        error = "the icon must be an absolute path: " + type.iconPath;
        return false;
    }
    std::string data = m_dataHome;
    if (data.empty()) {
        // A relative XDG_DATA_HOME is passed over as if it were not set, and the home folder is
        // tried next.
        if (const char* env = std::getenv("XDG_DATA_HOME"); env && ov::IsAbsolutePath(env)) {
            data = env;
        } else if (std::string home = ov::HomeFolder(); !home.empty()) {
            data = ov::JoinPath(home, ".local/share");
        } else {
            error = "no data folder: XDG_DATA_HOME and HOME name none";
            return false;
        }
    }
    const std::string name = "orvane-" + type.extension;
    // The desktop entry is written only after the MIME definition succeeded. If the entry then
    // fails, the definition stays on disk and in m_written.
    return writeIfChanged(ov::JoinPath(data, "mime/packages/" + name + ".xml"), mimeDefinition(type), m_written,
                          error) &&
           writeIfChanged(ov::JoinPath(data, "applications/" + name + ".desktop"), desktopEntry(type), m_written,
                          error);
}

}  // namespace ovui
