// The attachment archive: big-endian integers on file streams (UTLFStrm*), the compressed stream
// of one run of data behind a typed header (UTLCompress*: plain, zlib with a CRC-32, zlib) and
// the archive container "KMQZ", version 3, two totals and named entries (UTLZip*).
//
// Files come into being whole: an archive being created and an entry being extracted are
// written to a private file in the target's folder and renamed over the target only after a
// complete close, so a failure leaves no half file and an earlier file as it was. An entry's
// name is never taken as a path: extracting into a folder uses its last part, inside that
// folder. A stream never inflates more bytes than its header says; sources of 2 GiB or more are
// refused before anything is written. Failures are reported through the error context (the
// numbered table of attach_utl_err.h) with the failed step's text.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "plugins/appbase/attach_utl_err.h"

// --- Integers, most significant byte first ----------------------------------------------------
int UTLFStrmShortWrite(std::FILE* file, uint16_t value);
int UTLFStrmShortRead(std::FILE* file, uint16_t* value);
int UTLFStrmLongWrite(std::FILE* file, uint32_t value);
int UTLFStrmLongRead(std::FILE* file, uint32_t* value);

// --- Compressed streams -------------------------------------------------------------------------
struct UTLCompressInfo;

// Modes of UTLCompressOpen.
inline constexpr int kUtlCompressRead = 0;
inline constexpr int kUtlCompressPlain = 1;
inline constexpr int kUtlCompressZlibCrc = 2;
inline constexpr int kUtlCompressZlib = 3;

int UTLCompressAlloc(UTLErrInfo* err, UTLCompressInfo** handle);
int UTLCompressOpen(UTLCompressInfo* handle, std::FILE* file, int mode);
size_t UTLCompressFWrite(const void* data, size_t itemSize, size_t count, UTLCompressInfo* handle);
size_t UTLCompressFRead(void* buffer, size_t itemSize, size_t count, UTLCompressInfo* handle);
// 0 on success; the public flush passes 3 (full), closing passes 4 (finish).
int UTLCompressFFlush(UTLCompressInfo* handle, int flush);
// 0 on success, 1 on failure or with no stream open.
int UTLCompressClose(UTLCompressInfo* handle);
int UTLCompressEof(UTLCompressInfo* handle);
long UTLCompressGetSize(UTLCompressInfo* handle);
void UTLCompressFree(UTLCompressInfo* handle);

// --- Archives -----------------------------------------------------------------------------------
struct UTLZipInfo;

// (context, path, entry index, total files, bytes done in this file, its size, bytes done through
// the handle, total bytes) -> 0 stops.
using UTLZipProgressCB = int (*)(void* context, const char* path, long index, long totalFiles, long done, long size,
                                 long running, long totalBytes);

inline constexpr int kUtlZipCreate = 0;
inline constexpr int kUtlZipRead = 1;

UTLZipInfo* UTLZipOpen(const char* path, int mode, UTLErrInfo* err);
// Writes the totals and, for an archive being created, puts it in place; always releases.
int UTLZipClose(UTLZipInfo* zip);
// Releases without putting a created archive in place (its private file is removed).
void UTLZipDiscard(UTLZipInfo* zip);
std::FILE* UTLZipGetOutFile(UTLZipInfo* zip);
std::FILE* UTLZipGetInFile(UTLZipInfo* zip);
UTLErrInfo* UTLZipGetErrInfo(UTLZipInfo* zip);
int UTLZipWriteEntryName(UTLZipInfo* zip, const char* name);
int UTLZipReadEntryName(UTLZipInfo* zip, char* buffer, size_t size, int* end);
int UTLZipAddFile(UTLZipInfo* zip, const char* source, int mode, UTLZipProgressCB callback, void* context);
int UTLZipAddFiles(UTLZipInfo* zip, const char* pattern, int mode, UTLZipProgressCB callback, void* context);
// To destination when given; else into directory under the entry name's last part (refused when
// that part is no plain name); with neither, refused.
int UTLZipExtractEntry(UTLZipInfo* zip, const char* destination, const char* directory, int* end,
                       UTLZipProgressCB callback, void* context);
int UTLZipGetEntrySize(UTLZipInfo* zip, long* size, int* end);
int UTLZipCompareEntry(UTLZipInfo* zip, const char* path, int* end, int* same);

int UTLZipCompressFile(const char* source, const char* archive, int mode, UTLZipProgressCB callback, void* context,
                       UTLErrInfo* err);
int UTLZipUncompressFile(const char* archive, const char* destination, UTLZipProgressCB callback, void* context,
                         UTLErrInfo* err);
int UTLZipGetUncompressedSize(const char* archive, long* size);
int UTLZipCompareFile(const char* path, const char* archive, int* same);
int UTLZipGetFirstEntryName(const char* archive, char* buffer, size_t size);
int UTLZipCreateArchive(int count, const char* const* patterns, const char* archive, int type, int flags,
                        UTLZipProgressCB callback, void* context, UTLErrInfo* err);
int UTLZipExtractAll(const char* archive, const char* directory, UTLZipProgressCB callback, void* context,
                     UTLErrInfo* err);

// A private file in target's folder for target's new content, and putting it in place.
std::FILE* UTLZipCreateSibling(const std::string& target, std::string& temp);
bool UTLZipPutInPlace(const std::string& temp, const std::string& target);
