#include "plugins/sales/expensebc/expensebc.h"

#include "common/plugin_entry.h"

namespace {

// Made when the library is loaded: the count of its uses and its pack "exprespack.<language>".
COVPluginEntry g_entry("exprespack");

// The library's own entries: the expense applet library exports QRXDLLInit too, so every exported
// entry calls these rather than a name the loader might resolve elsewhere.
int16_t InitExpenseLibrary(const char* language) { return g_entry.Init(language); }
void ExitExpenseLibrary() { g_entry.Exit(); }

}  // namespace

extern "C" int16_t QRXDLLInit(const char* language) { return InitExpenseLibrary(language); }
extern "C" void QRXDLLExit() { ExitExpenseLibrary(); }
extern "C" int16_t EXPENSEBCDLLInit(const char* language) { return InitExpenseLibrary(language); }
extern "C" void EXPENSEBCDLLExit() { ExitExpenseLibrary(); }
