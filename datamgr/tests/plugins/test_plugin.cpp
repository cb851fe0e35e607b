// A class library for the store's class-library tests. Init and exit append a line to the file
// named by OV_TEST_PLUGIN_LOG, so a test can count them after the library is gone. Built three
// ways: complete, without its init entry, and with an init that fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/object_base.h"

class COVTestPluginWidget : public COVObjectBase {
    OV_DECLARE_DYNCREATE(COVTestPluginWidget)
};
OV_IMPLEMENT_DYNCREATE(COVTestPluginWidget, COVObjectBase)

namespace {

void Log(const char* event, const char* language) {
    const char* path = std::getenv("OV_TEST_PLUGIN_LOG");
    if (!path || !*path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s %s\n", OV_TEST_PLUGIN_NAME, event, language ? language : "");
        std::fclose(f);
    }
}

}  // namespace

#ifndef OV_PLUGIN_NO_INIT
extern "C" int16_t QRXDLLInit(const char* language) {
    Log("init", language);
#ifdef OV_PLUGIN_FAIL_INIT
    return -1;
#else
    return 0;
#endif
}
#endif

extern "C" void QRXDLLExit() { Log("exit", nullptr); }
