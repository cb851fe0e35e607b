#include "plugins/quotefcst/quotefcst.h"

#include "platform/core/lock.h"
#include "plugins/appbase/appbase.h"

namespace {

// Made when the library is loaded; after it is gone an exit runs without the lock.
struct EntryState {
    ~EntryState() { attached = false; }
    ov::CriticalSection lock;
    int16_t useCount = 0;
    bool attached = true;
};

EntryState g_entry;

// The library's own entries: a library linking this one exports QRXDLLInit too, so the forwarding
// pair calls these rather than the names.
int16_t InitLibrary(const char* language) {
    ov::Lock guard(g_entry.lock);
    if (g_entry.useCount++ != 0) return 0;
    return APPBASEDLLInit(language);
}

void ExitLibrary() {
    ov::UniqueLock guard(g_entry.lock, std::defer_lock);
    if (g_entry.attached) guard.lock();
    if (g_entry.useCount <= 0) return;
    if (--g_entry.useCount == 0) APPBASEDLLExit();
}

}  // namespace

extern "C" int16_t QRXDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QRXDLLExit() { ExitLibrary(); }
extern "C" int16_t QUOTEFCSTDLLInit(const char* language) { return InitLibrary(language); }
extern "C" void QUOTEFCSTDLLExit() { ExitLibrary(); }
