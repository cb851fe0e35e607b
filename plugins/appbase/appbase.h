// The entries of the application base library. The data manager's class-library loader calls
// QRXDLLInit with the resource language once it loaded the library and QRXDLLExit before it frees
// it; a library that links this one calls APPBASEDLLInit and APPBASEDLLExit from its own entries,
// since its QRXDLLInit hides this one's. The calls are counted: the first init loads the
// language resource library "apprespack.<language>" (from the program folder only) and enters
// its texts, the last exit takes them out again. The classes are registered when the library is
// loaded, so they are found by name also when the texts are missing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {
// 0, also on every call after the first; -1 when the first call found no resource library of
// the language or no init entry in it (the count stays raised, so later calls give 0).
int16_t QRXDLLInit(const char* language);
// An exit without a matching init does nothing.
void QRXDLLExit();
int16_t APPBASEDLLInit(const char* language);
void APPBASEDLLExit();
// For callers that reach the library by name: an open file for "CreateFileFromPtr" as a one-use
// token, copied with its terminator into token; its length, or 0 (nothing registered) when file
// or token is null or the token does not fit in size bytes.
size_t APPBASERegisterOpenFile(std::FILE* file, char* token, size_t size);
// Withdraws a token no component took; any other text does nothing.
void APPBASEWithdrawOpenFile(const char* token);
}
