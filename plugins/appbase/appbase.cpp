#include "plugins/appbase/appbase.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/commonlib.h"
#include "platform/core/library.h"
#include "platform/core/lock.h"
#include "plugins/appbase/attach_bc_file.h"

namespace {

constexpr const char* kResourceBase = "apprespack";
constexpr const char* kResourceInit = "_ResourceDLLInit@0";
constexpr const char* kResourceExit = "_ResourceDLLExit@0";

using ResourceEntry = int (*)();
using ResourceExit = void (*)();

// Made when the library is loaded; after it is gone an exit runs without the lock.
struct EntryState {
    ~EntryState() { attached = false; }
    ov::CriticalSection lock;
    int16_t useCount = 0;
    std::unique_ptr<ov::Library> resources;
    bool attached = true;
};

EntryState g_entry;

// The library's own entries: a library linking this one exports QRXDLLInit too, so the forwarding
// pair calls these rather than the names.
int16_t InitLibrary(const char* language) {
    ov::Lock guard(g_entry.lock);
    if (g_entry.useCount++ != 0) return 0;
    // A name with a folder in it is refused by the loader, so no language leads elsewhere.
    const std::string name = std::string(kResourceBase) + "." + (language ? language : "");
    std::unique_ptr<ov::Library> library = QRXLoadLibrary(name.c_str());
    if (!library) return -1;
    auto init = library->EntryAs<ResourceEntry>(kResourceInit);
    if (!init) return -1;
    init();
    g_entry.resources = std::move(library);
    return 0;
}

void ExitLibrary() {
    ov::UniqueLock guard(g_entry.lock, std::defer_lock);
    if (g_entry.attached) guard.lock();
    if (g_entry.useCount <= 0) return;
    if (--g_entry.useCount != 0 || !g_entry.resources) return;
    if (auto exit = g_entry.resources->EntryAs<ResourceExit>(kResourceExit)) exit();
    g_entry.resources.reset();
}

}  // namespace

extern "C" int16_t QRXDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QRXDLLExit() { ExitLibrary(); }
extern "C" int16_t APPBASEDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void APPBASEDLLExit() { ExitLibrary(); }

extern "C" size_t APPBASERegisterOpenFile(std::FILE* file, char* token, size_t size) {
    if (!file || !token) return 0;
    const std::string name = COVBCFile::RegisterOpenFile(file);
    if (name.size() >= size) {
        COVBCFile::TakeOpenFile(name);
        return 0;
    }
    std::memcpy(token, name.c_str(), name.size() + 1);
    return name.size();
}
extern "C" void APPBASEWithdrawOpenFile(const char* token) {
    if (token) COVBCFile::TakeOpenFile(token);
}
