#include "plugins/quotefcst/quotefcst.h"

#include "common/plugin_entry.h"
#include "plugins/appbase/appbase.h"

namespace {

// Made when the library is loaded: the count of its uses. Its texts are in the application
// base's pack, entered under the base's own count, so two libraries never enter one pack each.
COVForwardingEntry g_entry(APPBASEDLLInit, APPBASEDLLExit);

// The library's own entries: a library linking this one exports QRXDLLInit too, so the forwarding
// pair calls these rather than the names.
int16_t InitLibrary(const char* language) { return g_entry.Init(language); }
void ExitLibrary() { g_entry.Exit(); }

}  // namespace

extern "C" int16_t QRXDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QRXDLLExit() { ExitLibrary(); }
extern "C" int16_t QUOTEFCSTDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QUOTEFCSTDLLExit() { ExitLibrary(); }
