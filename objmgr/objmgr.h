// The object-manager library's entries: use-counted start-up and shut-down, which start and
// stop the data-manager library below it.
#pragma once
#include <cstdint>

extern "C" {
// 0, or the data manager's status on the first call. The count is raised first, so a failed
// first start-up is not tried again by a later call.
uint16_t QRXObjMgrDLLInit(const char* language);
void QRXObjMgrDLLExit();
}

// Number of start-ups not yet matched by a shut-down.
int QRXObjMgrUseCount();
