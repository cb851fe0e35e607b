// The entries of the expense business-component library. The data manager's class-library loader
// calls QRXDLLInit with the resource language once it loaded the library and QRXDLLExit before it
// frees it; the expense applet library calls EXPENSEBCDLLInit and EXPENSEBCDLLExit from its own
// entries, since its QRXDLLInit hides this one's. The four share one count under a lock: the
// first init loads the language resource library "exprespack.<language>" (from the program folder
// only) and enters its texts, the last exit takes them out again. A pack's table leaves the
// resource chain at its first exit, so the pack is this library's alone and entered once however
// many uses it has. The classes are registered when the library is loaded, so they are found by
// name also when the texts are missing.
#pragma once
#include <cstdint>

extern "C" {
// 0, also on every call after the first; -1 when the first call found no resource library of
// the language or no init entry in it (the count stays raised, so later calls give 0).
int16_t QRXDLLInit(const char* language);
// An exit without a matching init does nothing.
void QRXDLLExit();
int16_t EXPENSEBCDLLInit(const char* language);
void EXPENSEBCDLLExit();
}
