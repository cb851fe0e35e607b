/*
 * Keeps one process-wide state behind the library's flat entries: a counted start-up that loads a
 * language resource library, a class lookup, and the opening of documents. The first successful
 * init loads the resource library and runs its entry; further inits only raise the count, and the
 * exit that brings it back to zero runs the exit entry and unloads. One lock guards start-up and
 * its count, a second one guards the hand-off window, browser name and URL. An open request is
 * offered to the registered window before the desktop's opener gets it.
 */
#include "common/commonlib.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/local_strings.h"
#include "common/string_utils.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"

COVLocalStringManager* g_pLocalStringManager = nullptr;

namespace {

// Made when the library is loaded, before any other library can call in; gone at unload.
struct LibraryState {
    LibraryState() {
        strings = std::make_unique<COVLocalStringManager>();
        g_pLocalStringManager = strings.get();
    }
    // The body runs before the members are destroyed, so the global pointer is already null when
    // the manager it pointed to is freed.
    ~LibraryState() {
        g_pLocalStringManager = nullptr;
        attached = false;
    }
    std::unique_ptr<COVLocalStringManager> strings;
    std::mutex initLock;
    int16_t useCount = 0;
    std::unique_ptr<ov::Library> resources;
    std::string initError;
    std::time_t (*clock)() = nullptr;
    bool attached = true;

    std::mutex shellLock;
    ov::WindowHandle handOffWindow = 0;
    std::string browserName;
    // The posted message carries only a pointer to this text, so the text has to outlive HandOff.
    std::string handOffUrl;
};

LibraryState g_state;

using ResourceEntry = int (*)();
using ResourceExit = void (*)();

}  // namespace

// While the count is above zero the language argument is ignored: the resource library of the
// first successful call stays in use.
int16_t QRXCommonDLLInit(const char* language) {
    std::lock_guard guard(g_state.initLock);
    if (g_state.useCount > 0) {
        ++g_state.useCount;
        return 0;
    }
    // Resource libraries carry their language in upper case ("cmnrespack.ENU").
    std::string lang = ov::ToUpper(language ? language : "");
    if (!ov::IsValidLanguageCode(lang)) {
        g_state.initError = "language code must be 2 to 8 letters: \"" + lang + "\"";
        return -1;
    }
    std::string error;
    // lib stays local until the checks below have passed, so an early return drops it and leaves
    // resources and useCount untouched.
    std::unique_ptr<ov::Library> lib = QRXLoadLibrary(("cmnrespack." + lang).c_str(), &error);
    if (!lib) {
        g_state.initError = error;
        return -1;
    }
    auto init = lib->EntryAs<ResourceEntry>("_ResourceDLLInit@0");
    if (!init) {
        g_state.initError = "resource library " + lib->path() + " has no ResourceDLLInit entry";
        return -1;
    }
    init();
    std::time_t now = g_state.clock ? g_state.clock() : std::time(nullptr);
    std::tm local{};
    // The resource library's init entry has already run here, so a failure has to call its exit
    // entry before the library is dropped.
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) {
        if (auto exitEntry = lib->EntryAs<ResourceExit>("_ResourceDLLExit@0")) exitEntry();
        g_state.initError = "the system clock holds a time that cannot be represented";
        return -2;
    }
    g_state.resources = std::move(lib);
    g_state.initError.clear();
    g_state.useCount = 1;
    return 0;
}

// An exit without a matching init returns with no effect. The exit entry lies inside the resource
// library, so it must be called before reset() lets the library go.
void QRXCommonDLLExit() {
    std::unique_lock guard(g_state.initLock, std::defer_lock);
    if (g_state.attached) guard.lock();
    if (g_state.useCount <= 0) return;
    if (--g_state.useCount == 0 && g_state.resources) {
        if (auto exitEntry = g_state.resources->EntryAs<ResourceExit>("_ResourceDLLExit@0")) exitEntry();
        g_state.resources.reset();
    }
}

// The pointer refers to the stored string and holds only until an init rewrites or clears it. A
// repeat init that merely raises the count leaves the text as it was.
const char* QRXCommonInitError() { return g_state.initError.c_str(); }

int16_t QRXCommonUseCount() {
    std::lock_guard guard(g_state.initLock);
    return g_state.useCount;
}

void QRXCommonSetClock(std::time_t (*clock)()) { g_state.clock = clock; }

// The scan of a list ends at its first match, which is reported to VisitClassLists by returning
// true. A null name or an unknown one gives null.
const ov::RuntimeClass* QRXGetRuntimeClass(const char* name) {
    if (!name) return nullptr;
    const ov::RuntimeClass* found = nullptr;
    ov::VisitClassLists([&](const ov::ClassList& list) {
        for (const ov::RuntimeClass* c : list.classes) {
            if (ov::EqualsNoCase(c->className, name)) {
                found = c;
                return true;
            }
        }
        return false;
    });
    return found;
}

int QRXClassIsKindOf(const ov::RuntimeClass* cls, const ov::RuntimeClass* base) {
    return cls && cls->IsDerivedFrom(base) ? 1 : 0;
}

// The address of this very function identifies the module, so the folder is that of the library
// and not that of the host program.
std::string& QRXGetDllPath(std::string& path) {
    path = ov::ModuleFolderOf(reinterpret_cast<const void*>(&QRXGetDllPath));
    return path;
}

void QRXSetPathToModule(std::string& previous) { previous = ov::CurrentDirectory(); }

// error is written only on failure; after a successful load it still holds the caller's earlier
// text.
std::unique_ptr<ov::Library> QRXLoadLibrary(const char* fileName, std::string* error) {
    std::string why;
    std::unique_ptr<ov::Library> lib = ov::Library::Load(fileName ? fileName : "", why);
    if (!lib && error) *error = why;
    return lib;
}

namespace {

// Offers file to the registered hand-off window; true when the window takes it.
bool HandOff(const std::string& file) {
    std::lock_guard guard(g_state.shellLock);
    if (!g_state.handOffWindow) return false;
    std::string lower = ov::ToLower(file);
    std::string url;
    size_t scheme = lower.find("://");
    if (ov::StartsWithNoCase(lower, "mailto:")) {
        // A mail address is no web page name: "http://" in front of it would break it.
        url = file;
    } else if ((scheme != std::string::npos && scheme > 0) || lower.find(":\\\\") != std::string::npos) {
        url = file;
        if (!ov::StartsWithNoCase(lower, "file:")) std::replace(url.begin(), url.end(), '\\', '/');
    } else if (lower[0] != '/' && !(lower.size() > 1 && lower[1] == ':') && lower.rfind("\\\\", 0) != 0) {
        url = "http://" + file;
    } else {
        // A local path goes to the browser only when its file type opens with that browser.
        std::string name, extension, type, command;
        GetBaseAndExtension(file, name, extension);
        ov::Registry& registry = ov::TheRegistry();
        // The lookup goes from extension to file type to open command. An empty browser name must
        // be turned away first, because find() would match it in every command.
        if (extension.empty() || g_state.browserName.empty() ||
            !registry.GetValue("HKEY_CLASSES_ROOT\\." + extension, "", type) || type.empty() ||
            !registry.GetValue("HKEY_CLASSES_ROOT\\" + type + "\\shell\\open\\command", "", command) ||
            ov::ToLower(command).find(g_state.browserName) == std::string::npos)
            return false;
        if (lower[0] == '/') url = "file://" + file;
        else if (lower.size() > 1 && lower[1] == ':') url = "file:///" + file.substr(0, 1) + "|" + file.substr(2);
        else url = "file://" + file;
    }
    // A failed post returns false, and OVShellExecute then falls back to the desktop.
    g_state.handOffUrl = url;
    return ov::PostWindowMessage(g_state.handOffWindow, 1025, 0,
                                 reinterpret_cast<intptr_t>(g_state.handOffUrl.c_str()));
}

}  // namespace

uint16_t OVShellExecute(const char* file, CStringArray& errorParameters) {
    errorParameters.clear();
    std::string target = file ? file : "";
    // Null or empty input skips the window but still goes to the opener, whose result picks the
    // message.
    if (!target.empty() && HandOff(target)) return 0;
    switch (ov::OpenWithDesktop(target)) {
        case ov::OpenResult::opened:
            return 0;
        case ov::OpenResult::notFound:
            errorParameters.push_back(target);
            return 26978;
        case ov::OpenResult::noAssociation: {
            std::string name, extension;
            GetBaseAndExtension(target, name, extension);
            errorParameters.push_back(ov::ToUpper(extension));
            return 26979;
        }
        // Leaves the switch for the general message below, which carries the whole target.
        case ov::OpenResult::refused:
            break;
    }
    errorParameters.push_back(target);
    return 26976;
}

// Window 0 turns the hand-off off. With an empty browser name web addresses still go to the
// window, but local paths go to the desktop. The name is lowered because HandOff searches a
// lowered command for it.
void QRXShellExecuteInit(ov::WindowHandle window, const char* browserName) {
    std::lock_guard guard(g_state.shellLock);
    g_state.handOffWindow = window;
    g_state.browserName = ov::ToLower(browserName ? browserName : "");
}
