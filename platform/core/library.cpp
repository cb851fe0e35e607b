/*
 * Finds and loads shared libraries and looks up their entry points. Load and LoadFrom turn a plain
 * name into a path through ResolveLibraryPath, check that the file exists and pass it to Open;
 * LoadSystem hands the bare name to Open. Open keeps the handle in a Library, whose destructor
 * closes it, so a pointer from Entry must not be used after its Library is gone.
 */
#include "platform/core/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "platform/core/text.h"

namespace ov {

namespace {

// dlerror is process-wide state.
std::mutex& DlErrorLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

const std::string& ProgramPath() {
    static const std::string path = [] {
        char buf[PATH_MAX];
        // readlink adds no terminating zero, so the string is built from the returned length; a
        // failure gives an empty path.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

const std::string& ProgramFolder() {
    static const std::string folder = [] {
        const std::string& path = ProgramPath();
        // An unknown program path falls back to the current directory. Otherwise "/opt/app/run"
        // gives "/opt/app", and "/run" gives "/" rather than an empty string.
        if (path.empty()) return std::string(".");
        size_t slash = path.rfind('/');
        if (slash == std::string::npos) return std::string(".");
        if (slash == 0) return std::string("/");
        return path.substr(0, slash);
    }();
    return folder;
}

std::string ModuleFolderOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return ProgramFolder();
    std::string path = info.dli_fname;
    if (path[0] != '/') return ProgramFolder();  // the program itself, named as it was started
    size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsPlainFileName(std::string_view name) {
    // Refusing separators and the two dot names keeps a name from leaving the folder it is joined
    // to.
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

std::string ResolveLibraryPath(std::string_view name, std::string& error) {
    if (!IsPlainFileName(name)) {
        error = "library name must be a plain file name: " + std::string(name);
        return {};
    }
    // The ending is matched in any case and replaced: "Calc.DLL" becomes "Calc.so". Other names
    // stay as given, and so does a bare ".dll", which has nothing before the ending.
    std::string file(name);
    if (file.size() > 4 && EqualsNoCase(std::string_view(file).substr(file.size() - 4), ".dll"))
        file = file.substr(0, file.size() - 4) + ".so";
    return ProgramFolder() + "/" + file;
}

std::string PlainEntryName(std::string_view entry) {
    // "_Name@N" and "Name@N" both stand for "Name".
    size_t first = !entry.empty() && entry[0] == '_' ? 1 : 0;
    size_t at = entry.rfind('@');
    // Both marks go only when digits end the name: in "_Draw@8" first is 1 and at is 5, which
    // leaves "Draw". "_Draw" keeps its underscore, and "_@8" stays whole because no name would
    // remain.
    if (at != std::string_view::npos && at > first && at + 1 < entry.size()) {
        bool digits = true;
        for (size_t i = at + 1; i < entry.size(); ++i) digits = digits && IsAsciiDigit(entry[i]);
        if (digits) return std::string(entry.substr(first, at - first));
    }
    return std::string(entry);
}

Library::Library(void* handle, std::string name, std::string path)
    : m_handle(handle), m_name(std::move(name)), m_path(std::move(path)) {}

Library::~Library() {
    if (m_handle) dlclose(m_handle);
}

std::unique_ptr<Library> Library::Open(const std::string& path, std::string_view name, std::string& error) {
    std::lock_guard guard(DlErrorLock());
    // Clears any earlier error, so the text read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : ("cannot load " + path);
        return nullptr;
    }
    return std::unique_ptr<Library>(new Library(handle, std::string(name), path));
}

std::unique_ptr<Library> Library::Load(std::string_view name, std::string& error) {
    std::string path = ResolveLibraryPath(name, error);
    if (path.empty()) return nullptr;
    if (access(path.c_str(), F_OK) != 0) {
        error = "library not found: " + path;
        return nullptr;
    }
    return Open(path, name, error);
}

std::unique_ptr<Library> Library::LoadFrom(std::string_view folder, std::string_view name, std::string& error) {
    // An embedded zero would cut the path short once it is passed on as a C string.
    if (folder.empty() || folder[0] != '/' || folder.find('\0') != std::string_view::npos) {
        error = "library folder must be an absolute path: " + std::string(folder);
        return nullptr;
    }
    std::string path = ResolveLibraryPath(name, error);
    if (path.empty()) return nullptr;
    // Only the checked and converted file name is kept; the program folder in front of it is
    // replaced by the caller's.
    std::string file = path.substr(path.rfind('/') + 1);
    std::string base(folder);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The root already ends in a slash: "/" gives "/x.so", while "/opt/lib//" is first trimmed and
    // gives "/opt/lib/x.so".
    path = (base == "/" ? base : base + "/") + file;
    if (access(path.c_str(), F_OK) != 0) {
        error = "library not found: " + path;
        return nullptr;
    }
    return Open(path, name, error);
}

std::unique_ptr<Library> Library::LoadSystem(std::string_view name, std::string& error) {
    if (!IsPlainFileName(name)) {
        error = "library name must be a plain file name: " + std::string(name);
        return nullptr;
    }
    // A plain name makes the system search its own library folders.
    return Open(std::string(name), name, error);
}

void* Library::Entry(std::string_view name) const {
    std::string plain = PlainEntryName(name);
    // Null when the library has no such symbol.
    return dlsym(m_handle, plain.c_str());
}

}  // namespace ov
