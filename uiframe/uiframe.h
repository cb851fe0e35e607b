// The framework library's entries: they bring the layers below up and down, use-counted.
#pragma once
#include <cstdint>

// 0 on success; -1 when the pack "uirespack.<language>" cannot be loaded (also for a language
// that is not a valid code) or lacks its init entry; the object manager's status otherwise.
extern "C" int16_t QRXUIMgrDLLInit(const char* language);
extern "C" void QRXUIMgrDLLExit();
// The current use count.
extern "C" int16_t QRXUIMgrUseCount();
