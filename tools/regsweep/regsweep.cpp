/*
 * Finds uninstall entries whose folder no longer holds any marker library, and removes the
 * registry keys and values that name that folder. Run examines the selected entries, which only
 * fills queues of keys and values; DeleteQueued then empties the registry of them, so no
 * enumeration is under way while keys disappear. Run holds the registry's lock throughout, saves
 * only if the text changed, and reloads the file if saving fails. CleanRegistry runs the same
 * sweep with default options for C callers and hands back the names of the cleaned entries.
 */
#include "tools/regsweep/regsweep.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/file.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"
#include "tools/regsweep/registry_key.h"

namespace regsweep {

// Looked for in the BIN folder of an installation; a single one found there is enough to keep all
// its traces.
const char* const kMarkers[4] = {"libobjmgr.so", "libdatamgr.so", "libcommonlib.so", "libverinfo.so"};
const char kUninstallKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

struct OptionText {
    const char* name;
    const char* argument;  // "" for an option without a value
    const char* description;
};
// In the order they are registered; an option with a value is numbered from 1 ("arg1").
const OptionText kOptions[] = {
    {"v", "", "list keys to be deleted"},
    {"n", "", "do not delete, use with -n"},
    {"d", "arg1", "target directory, if absent all installations are checked"},
};

// The option's letter, or 0 for a text that is no option of ours.
char OptionLetter(const std::string& arg) {
    // Exactly two characters are needed, so "-V" and "/v" both give 'v', while "-vn" is refused.
    if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/')) return 0;
    return ov::ToLowerAscii(arg[1]);
}

}  // namespace

// False means the usage should be shown, which is also how -h works, as it has no case of its own.
// Options read before the bad argument stay set.
bool ReadOptions(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        switch (OptionLetter(args[i])) {
            case 'v': options.list = true; break;
            case 'n': options.noDelete = true; break;
            case 'd':
                // An empty filter would select every uninstall entry.
                if (i + 1 >= args.size() || args[i + 1].empty()) return false;
                // Steps over the value so that it is not read as an option; with -d given twice,
                // the last folder counts.
                options.filter = args[++i];
                break;
            default: return false;
        }
    }
    return true;
}

// Builds the synopsis and the description lines in one pass over the table, so a new option needs
// an entry there and a case in ReadOptions.
std::string Usage(std::string_view programPath) {
    const size_t slash = programPath.rfind('/');
    const std::string program(slash == std::string_view::npos ? programPath : programPath.substr(slash + 1));
    std::string first = "\nUsage:\n\t" + program + " -h\nor\n\t" + program;
    std::string second = "\t-h         - print usage info\n";
    for (const OptionText& o : kOptions) {
        const std::string option = std::string("-") + o.name + " ";
        first += " [" + option + o.argument + "]";
        char line[160];
        std::snprintf(line, sizeof line, "\t%-3s%-7s - %s\n", option.c_str(), o.argument, o.description);
        second += line;
    }
    return first + "\n" + second + "\n";
}

// Finds folder in text as a whole path, not as the start of a longer name. For "/opt/a" in "x
// /opt/ab /opt/a/BIN", the first hit is followed by 'b' and refused, and the second is followed by
// '/' and accepted. Case matters here; callers that want it ignored change both texts first.
bool ContainsFolder(std::string_view text, std::string_view folder) {
    // find reports an empty text at position 0, so without this line an empty folder could match.
    if (folder.empty()) return false;
    for (size_t at = text.find(folder); at != std::string_view::npos; at = text.find(folder, at + 1)) {
        const size_t end = at + folder.size();
        const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '"';
        const bool ends = end == text.size() || text[end] == '/' || text[end] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Takes everything from the first slash that follows a space: "Product /opt/a/" gives "/opt/a".
// The result is empty when there is no such slash, and Examine then leaves the entry alone.
std::string InstallationDirectory(std::string_view entryName) {
    const size_t at = entryName.find(" /");
    if (at == std::string_view::npos) return {};
    std::string folder(entryName.substr(at + 1));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The root alone is no installation directory: it would match every path.
    return folder == "/" ? std::string() : folder;
}

CRegSweep::CRegSweep(ov::Registry& registry, Options options, Output out)
    : m_registry(registry), m_options(std::move(options)), m_out(std::move(out)) {}

// Returns 0, or 2 when the registry file could not be written. A deletion that fails is printed
// but does not change the result.
int CRegSweep::Run(std::vector<std::string>& cleaned) {
    ov::Lock hold(m_registry.Mutex());
    // In the key-name form, which on this system is the path form too.
    std::string filter = ov::ToUpper(m_options.filter);
    for (char& c : filter)
        if (c == '\\') c = '/';
    // Compared after the deletions to tell whether anything really changed.
    const std::string before = m_registry.Text();
    CRegistryKey uninstall(m_registry, kUninstallKey);
    for (const std::string& name : uninstall.SubKeyNames()) {
        if (!ContainsFolder(ov::ToUpper(name), filter)) continue;
        // Examine queues at least the entry's own key when the installation is gone, so a longer
        // queue means the entry counts. Its name is therefore added to cleaned even when nothing
        // is to be deleted.
        const size_t queued = m_keys.size();
        Examine(name);
        if (m_keys.size() != queued) cleaned.push_back(name);
    }
    DeleteQueued();
    // A file with nothing deleted is left as it is, byte for byte.
    if (m_options.noDelete || m_registry.Text() == before) return 0;
    std::string error;
    if (!m_registry.Save(error)) {
        m_error = "the registry file could not be written, nothing was deleted: " + error;
        // What is in memory goes back to what the file holds.
        std::string reloadError;
        // A failed reload is not reported; m_error keeps the reason the save failed.
        if (const std::string path = m_registry.Path(); !path.empty()) (void)m_registry.Load(path, reloadError);
        return 2;
    }
    return 0;
}

void CRegSweep::Examine(const std::string& entryName) {
    const std::string folder = InstallationDirectory(entryName);
    if (folder.empty()) return;
    for (const char* marker : kMarkers)
        if (ov::FileExists(folder + "/BIN/" + marker)) return;  // the installation is there
    // From here on the installation counts as gone. Each call only adds to the queues, and the
    // folder is compared in the case the entry's name gives it.
    QueueMatchingValues("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls", folder);
    QueueMatchingSubKeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini", folder);
    QueueMatchingValues("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources", folder);
    QueueMatchingSubKeys("HKEY_CURRENT_USER\\SOFTWARE\\ODBC\\odbc.ini", folder);
    QueueMatchingValues("HKEY_CURRENT_USER\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources", folder);
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        const std::string odbcinst = std::string(root) + "\\SOFTWARE\\ODBC\\odbcinst.ini";
        QueueMatchingValues(odbcinst + "\\ODBC Drivers", folder);
        QueueMatchingValues(odbcinst + "\\ODBC Translators", folder);
        QueueMatchingSubKeys(odbcinst, folder);
    }
    QueueServers(folder);
    QueueTypeLibraries(folder);
    // Queued after the traces, and without a condition: Run relies on this push to recognise a
    // cleaned entry.
    m_keys.push_back(std::string(kUninstallKey) + "\\" + entryName);
}

void CRegSweep::QueueMatchingSubKeys(const std::string& keyPath, const std::string& folder) {
    CRegistryKey key(m_registry, keyPath);
    // Only the path is kept; DeleteQueued opens the key afresh when its turn comes.
    for (const std::string& name : key.SubKeyNames())
        if (ContainsFolder(name, folder)) m_keys.push_back(key.FullPath() + "\\" + name);
}

void CRegSweep::QueueMatchingValues(const std::string& keyPath, const std::string& folder) {
    CRegistryKey key(m_registry, keyPath);
    for (const CRegistryValue& value : key.Values()) {
        if (!ContainsFolder(value.m_name, folder)) continue;
        // The two lists belong together by index, so both must grow in the same step.
        m_valueKeys.push_back(key.FullPath());
        m_valueNames.push_back(value.m_name);
    }
}

// A class whose in-process server lives in the folder, or, when it has none, whose local server
// does.
void CRegSweep::QueueServers(const std::string& folder) {
    CRegistryKey classes(m_registry, "HKEY_CLASSES_ROOT\\CLSID");
    for (const std::string& name : classes.SubKeyNames()) {
        const CRegistryKey entry(classes, name);
        const CRegistryKey inProc(entry, "InProcServer32");
        const CRegistryKey local(entry, "LocalServer32");
        const CRegistryKey& server = inProc.IsOpen() ? inProc : local;
        // The whole class key is queued, not just the server key beneath it.
        if (server.IsOpen() && ContainsFolder(server.DefaultValue(), folder)) m_keys.push_back(entry.FullPath());
    }
}

void CRegSweep::QueueTypeLibraries(const std::string& folder) {
    CRegistryKey libraries(m_registry, "HKEY_CLASSES_ROOT\\Typelib");
    for (const std::string& name : libraries.SubKeyNames()) {
        const CRegistryKey entry(libraries, name);
        // Only the help folder of version 1.0 is looked at, but a match queues the library's key
        // with everything under it.
        const CRegistryKey help(entry, "1.0\\HELPDIR");
        if (help.IsOpen() && ContainsFolder(help.DefaultValue(), folder)) m_keys.push_back(entry.FullPath());
    }
}

// Keys go first, then single values. A path may be queued twice or lie under a key already
// deleted, so each is opened again and skipped if it is gone. With listing on, its line is printed
// all the same.
void CRegSweep::DeleteQueued() {
    auto out = [this](const std::string& line) { m_out(line); };
    for (const std::string& path : m_keys) {
        CRegistryKey key(m_registry, path);
        if (m_options.list) m_out("Deleting key \"" + key.FullPath() + "\"\n");
        if (m_options.noDelete || !key.IsOpen()) continue;
        // The result is not needed: a failure has been printed through out, and the sweep goes on
        // with the next key.
        key.DeleteRecursive(out);
    }
    for (size_t i = 0; i < m_valueKeys.size(); ++i) {
        CRegistryKey key(m_registry, m_valueKeys[i]);
        if (m_options.list) m_out("Deleting value \"" + m_valueNames[i] + "\" in \"" + key.FullPath() + "\"\n");
        if (m_options.noDelete || !key.IsOpen()) continue;
        int errorNumber = 0;
        if (!key.DeleteValue(m_valueNames[i], errorNumber)) m_out("Failed, error = " + std::to_string(errorNumber) + "\n");
    }
}

}  // namespace regsweep

// Returns 0 when all names fitted, 1 when some were left out of the buffer, or Run's status when
// the sweep failed, in which case the buffer is not touched.
extern "C" int CleanRegistry(char* buffer, size_t size) {
    regsweep::CRegSweep sweep(ov::TheRegistry(), regsweep::Options{}, [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
    });
    std::vector<std::string> cleaned;
    const int status = sweep.Run(cleaned);
    std::fflush(stdout);
    if (status != 0) {
        std::fprintf(stderr, "regsweep: %s\n", sweep.error().c_str());
        return status;
    }
    // Names go in whole or not at all, the text always terminated within the buffer.
    size_t used = buffer && size ? strnlen(buffer, size) : size;
    // Text already in the buffer is kept and the names follow it. If no terminator is found within
    // size, used equals size and every name is left out.
    bool leftOut = false;
    for (const std::string& name : cleaned) {
        // Counts the separating line break, if text precedes, the name and the terminator. With
        // size 10 and an empty buffer, "abc" needs 4 and leaves used at 3; "defgh" then needs 7,
        // exactly what remains.
        const size_t need = (used > 0 ? 1 : 0) + name.size() + 1;
        if (!buffer || used >= size || need > size - used) {
            leftOut = true;
            // Goes on rather than stopping, since a shorter name further on may still fit.
            continue;
        }
        if (used > 0) buffer[used++] = '\n';
        std::memcpy(buffer + used, name.c_str(), name.size() + 1);
        used += name.size();
    }
    return leftOut ? 1 : 0;
}
