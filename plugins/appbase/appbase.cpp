#include "plugins/appbase/appbase.h"

#include <cstring>
#include <string>

#include "common/plugin_entry.h"
#include "plugins/appbase/attach_bc_file.h"

namespace {

// Made when the library is loaded: the count of its uses and its pack "apprespack.<language>".
COVPluginEntry g_entry("apprespack");

// The library's own entries: a library linking this one exports QRXDLLInit too, so the forwarding
// pair calls these rather than the names.
int16_t InitLibrary(const char* language) { return g_entry.Init(language); }
void ExitLibrary() { g_entry.Exit(); }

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
