// The entries of the quotes and forecasts library. The data manager's class-library loader calls
// QRXDLLInit with the resource language once it loaded the library and QRXDLLExit before it frees
// it; a library that links this one (the product forecast) calls QUOTEFCSTDLLInit and
// QUOTEFCSTDLLExit from its own entries, since its QRXDLLInit hides this one's. The calls are
// counted under a lock: the first init starts the application base through its forwarding entry,
// which loads the language resource library "apprespack.<language>" that holds this library's
// texts too, and the last exit stops it again; an exit without an init does nothing. The classes
// are registered when the library is loaded, so they are found by name also when the texts are
// missing.
#pragma once
#include <cstdint>

extern "C" {
// 0, also on every call after the first; the first call gives the application base's answer
// (-1 when it found no resource library of the language; the count stays raised, so later calls
// give 0 and the matching exits balance it).
int16_t QRXDLLInit(const char* language);
// An exit without a matching init does nothing.
void QRXDLLExit();
// The same entries under the library's own names, counted with them.
int16_t QUOTEFCSTDLLInit(const char* language);
void QUOTEFCSTDLLExit();
}
