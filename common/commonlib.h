// The common library's entries: use-counted start-up and shut-down with its language resource
// library, class lookup by name, loading of libraries from the program folder, and opening
// documents and URLs on the desktop.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "common/object_base.h"
#include "platform/core/library.h"
#include "platform/core/object.h"
#include "platform/core/window_post.h"

extern "C" {
// The language code is taken in upper case. 0 on success; -1 when the language code is unusable
// or its resource library or init entry is missing; -2 when the clock cannot be read as local
// time. A failed first init leaves the use count as it was. QRXCommonInitError tells why the
// last init failed.
int16_t QRXCommonDLLInit(const char* language);
void QRXCommonDLLExit();
const char* QRXCommonInitError();

// The class registered under name (case-insensitive): the program's own classes first, then the
// libraries', the most recently registered first.
const ov::RuntimeClass* QRXGetRuntimeClass(const char* name);
int QRXClassIsKindOf(const ov::RuntimeClass* cls, const ov::RuntimeClass* base);
}

// Number of QRXCommonDLLInit calls not yet matched by QRXCommonDLLExit.
int16_t QRXCommonUseCount();
// Replaces the clock read by the start-up check (null restores the real clock); for tests.
void QRXCommonSetClock(std::time_t (*clock)());

// The folder of the common library's own file, without a trailing slash.
std::string& QRXGetDllPath(std::string& path);
// Stores the current directory in previous. Libraries are loaded by absolute path from the
// program folder, so the current directory is left as it is.
void QRXSetPathToModule(std::string& previous);
// Loads a library named by a plain file name from the program folder ("x.dll" is x.so); a name
// with a folder is refused. Null on failure, with the reason in error when given.
std::unique_ptr<ov::Library> QRXLoadLibrary(const char* fileName, std::string* error = nullptr);

// Opens a document or an http, https or mailto URL with the desktop's opener; programs are never
// started. 0, or a message number with its parameters in errorParameters.
uint16_t OVShellExecute(const char* file, CStringArray& errorParameters);
// Registers a window that takes over URLs from OVShellExecute (message 1025 with the URL text).
void QRXShellExecuteInit(ov::WindowHandle window, const char* browserName);
