// The entries of the calendar applet library. The data manager's class-library loader calls
// QRXDLLInit once it loaded the library and QRXDLLExit before it frees it. The library has no
// texts of its own and takes no lock (it is started on the thread that loads the plug-ins): its
// first init starts the calendar business-component library (CALENDARBCDLLInit), whose texts it
// uses, and its last exit stops it again.
#pragma once
#include <cstdint>

extern "C" {
// Always 0, also when the business-component library could not load its texts.
int16_t QRXDLLInit(const char* language);
// An exit without a matching init does nothing.
void QRXDLLExit();
}
