// utlstr: a growable text kept with its terminating zero in a dynarr array of characters
// (growth increment 20), so that count is the length plus 1. An empty buffer has count 0, holds
// no terminator and its text is null; a buffer given an empty text by an append while empty
// holds only the terminator and its text is "".
#pragma once
#include "plugins/cleanse/dynarr.h"

using UTLString = DYNArray;

// Resolves a variable of UTLStrExpand into value (size bytes); non-zero when it is known.
using UTLResolveFn = int (*)(void* user, const char* name, char* value, int size);
inline constexpr int kUTLExpandValueSize = 2048;

UTLString* UTLStrCreate(const char* text, int initialLength);
void UTLStrDestroy(UTLString* buffer);
int UTLStrSet(UTLString* buffer, const char* text);
int UTLStrAppend(UTLString* buffer, const char* text);
int UTLStrAppendChar(UTLString* buffer, char c);
int UTLStrInsert(UTLString* buffer, int position, const char* text);
int UTLStrDelete(UTLString* buffer, int position, int n);
int UTLStrReplaceAll(UTLString* buffer, const char* pattern, const char* replacement);
void UTLStrClear(UTLString* buffer);
UTLString* UTLStrEmpty(UTLString* buffer);
const char* UTLStrGetText(const UTLString* buffer, int index);
int UTLStrLength(const UTLString* buffer);
int UTLStrIsEmpty(const UTLString* buffer);
int UTLStrFind(const UTLString* buffer, int start, const char* pattern);
int UTLStrFindUnquoted(const UTLString* buffer, int start, const char* pattern);
// Replaces each "&name" of text by its value: from names/values (arrays of text pointers, the
// same index), else from resolve; "&&name" remembers a resolved value in the two arrays (copies
// the caller frees with DYNArrDestroyPointers). A backslash has no meaning. 0 when a variable
// cannot be resolved.
int UTLStrExpand(UTLString* out, const char* text, DYNArray* names, DYNArray* values, UTLResolveFn resolve, void* user);
void UTLStrSync(UTLString* buffer);
int UTLStrCapacity(const UTLString* buffer);
char* UTLStrDup(char** where, const char* text);
