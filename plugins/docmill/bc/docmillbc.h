// The entries of the proposal business-component library. The data manager's class-library
// loader calls QRXDLLInit with the resource language once it loaded the library and QRXDLLExit
// before it frees it; the document-generation library calls DOCMILLBCDLLInit and
// DOCMILLBCDLLExit from its own entries, since its QRXDLLInit hides this one's. The four share
// one count under a lock: the first init starts the application base (APPBASEDLLInit), whose
// language resource library "apprespack.<language>" holds the proposal texts too, and the last
// exit stops it again. The classes are registered when the library is loaded, so they are found
// by name also when the texts are missing.
#pragma once
#include <cstdint>

extern "C" {
// 0, also on every call after the first; -1 (65535 as a 16-bit status) when the first call could
// not load the texts (the count stays raised, so later calls give 0).
int16_t QRXDLLInit(const char* language);
// An exit without a matching init does nothing.
void QRXDLLExit();
int16_t DOCMILLBCDLLInit(const char* language);
void DOCMILLBCDLLExit();
}
