#include "plugins/calendar/calendarui/calendarui.h"

#include "plugins/calendar/calendarbc/calendarbc.h"

namespace {

int16_t g_useCount = 0;

// The library's own entries, so that the exported names never bind to another library's.
int16_t InitLibrary(const char* language) {
    // Its result is not this library's: the applets are there either way.
    if (g_useCount++ == 0) CALENDARBCDLLInit(language);
    return 0;
}

void ExitLibrary() {
    if (g_useCount <= 0) return;
    if (--g_useCount == 0) CALENDARBCDLLExit();
}

}  // namespace

extern "C" int16_t QRXDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QRXDLLExit() { ExitLibrary(); }
