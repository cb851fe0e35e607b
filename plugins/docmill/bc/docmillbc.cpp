#include "plugins/docmill/bc/docmillbc.h"

#include "common/plugin_entry.h"
#include "plugins/appbase/appbase.h"

namespace {

// Made when the library is loaded: the count of its uses. Its texts are in the application
// base's pack, entered under the base's own count, so two libraries never enter one pack each.
COVForwardingEntry g_entry(APPBASEDLLInit, APPBASEDLLExit);

// The library's own entries: the document-generation library exports QRXDLLInit too, so every
// exported entry calls these rather than a name the loader might resolve elsewhere.
int16_t InitLibrary(const char* language) { return g_entry.Init(language); }
void ExitLibrary() { g_entry.Exit(); }

}  // namespace

extern "C" int16_t QRXDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QRXDLLExit() { ExitLibrary(); }
extern "C" int16_t DOCMILLBCDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void DOCMILLBCDLLExit() { ExitLibrary(); }
