// Classes and their libraries: a "Class" names a "DLL" object whose first value is the library
// file. Each library is loaded once per process, its init entry is called with the locale
// language, and at the store's destruction its exit entry is called and it is freed.
#include "datamgr/repository/def_store.h"

#include "common/commonlib.h"
#include "datamgr/repository/repo_layout.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kNoInitEntry = 27000;
constexpr uint16_t kLibraryNotLoaded = 27001;
constexpr uint16_t kInitFailed = 27662;

constexpr const char* kInitEntry = "_QRXDLLInit@4";
constexpr const char* kExitEntry = "_QRXDLLExit@0";

using InitFn = int16_t (*)(const char*);
using ExitFn = void (*)();

// Classes of the client's own libraries need no library.
bool IsBuiltInProject(const std::string& reference) {
    return ov::EqualsNoCase(reference, "ORVANE") || ov::EqualsNoCase(reference, "KMQOM") ||
           ov::EqualsNoCase(reference, "KMQUI");
}

}  // namespace

uint16_t COVDefStore::LoadClassDef(const std::string& name, COVClassDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Class")) return status;
    auto cls = std::make_unique<COVClassDef>();
    cls->m_name = name;
    repo::Record rec(LayoutOf("Class"));
    if (uint16_t status = ReadRecord(rec)) return status;
    cls->m_available = rec.Flag("Available", cls->m_available);
    const std::string reference = rec.Text("DLL");
    if (!IsBuiltInProject(reference)) {
        if (uint16_t status = OpenObj(reference, "DLL")) return status;
        repo::Record dll(LayoutOf("DLL"));
        if (uint16_t status = ReadRecord(dll)) return status;
        cls->m_dllName = dll.Text("File Name");
    }
    def = m_classDefs.Insert(name, std::move(cls));
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadClassDll(const std::string& className, int flag) {
    COVClassDef* cls = nullptr;
    if (uint16_t status = GetClassDef(className, cls)) return status;
    if (cls->m_dllName.empty()) return 0;
    std::string file = cls->m_dllName;
    if (flag && file.size() >= 2) file[1] = 'T';
    return LoadPluginLibrary(file);
}

uint16_t COVDefStore::LoadPluginLibrary(const std::string& libraryFile) {
    COVMTLock lock(m_pluginLock);
    for (const auto& entry : m_pluginLibraries)
        if (entry.first == libraryFile) {
            ClearErrorMsg();
            return 0;
        }
    // Libraries are found by plain name in the program folder; the current directory stays.
    std::string previous;
    QRXSetPathToModule(previous);
    std::string reason;
    std::unique_ptr<ov::Library> library = QRXLoadLibrary(libraryFile.c_str(), &reason);
    if (!library) return Fail(kLibraryNotLoaded, {libraryFile, reason});
    auto init = library->EntryAs<InitFn>(kInitEntry);
    // A library that cannot be started is freed again (when library goes out of scope), so the
    // next request tries afresh.
    if (!init) return Fail(kNoInitEntry, {libraryFile});
    const int16_t result = init(m_localeLanguage.c_str());
    if (result != 0) return Fail(kInitFailed, {libraryFile, std::to_string(result)});
    m_pluginLibraries.emplace_back(libraryFile, std::move(library));
    ClearErrorMsg();
    return 0;
}

int COVDefStore::IsPluginLoaded(const std::string& libraryFile) const {
    for (const auto& entry : m_pluginLibraries)
        if (entry.first == libraryFile) return 1;
    return 0;
}

void COVDefStore::UnloadPluginLibraries() {
    COVMTLock lock(m_pluginLock);
    for (auto& [file, library] : m_pluginLibraries) {
        if (!library) continue;
        if (auto exit = library->EntryAs<ExitFn>(kExitEntry)) exit();
        library.reset();
    }
    m_pluginLibraries.clear();
}
