/*
 * Starts and stops the data-manager library by use count: the first start-up and the shut-down
 * that brings the count back to 0 reach it, all under one lock.
 */
#include "objmgr/objmgr.h"

#include <mutex>

#include "datamgr/model/datamgr_state.h"

namespace {

std::mutex& InitLock() {
    static std::mutex lock;
    return lock;
}
uint16_t g_useCount = 0;

}  // namespace

extern "C" uint16_t QRXObjMgrDLLInit(const char* language) {
    std::lock_guard<std::mutex> lock(InitLock());
    if (g_useCount++ != 0) return 0;
    // The library's classes joined the class lists when it was loaded.
    return static_cast<uint16_t>(QRXUtilDLLInit(language));
}

extern "C" void QRXObjMgrDLLExit() {
    std::lock_guard<std::mutex> lock(InitLock());
    // An unmatched shut-down is ignored, so the unsigned count cannot wrap from 0 to 65535.
    if (g_useCount == 0) return;
    if (--g_useCount == 0) QRXUtilDLLExit();
}

int QRXObjMgrUseCount() {
    std::lock_guard<std::mutex> lock(InitLock());
    return g_useCount;
}
