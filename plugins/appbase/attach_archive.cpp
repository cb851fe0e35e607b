/*
 * Writes and reads archives of files, each entry being a name followed by a block that is stored
 * plain or as a zlib stream. An archive handle owns one stream handle and opens it anew on its
 * file for each entry, so entries can only be written or read one after another, in the order
 * name, open, data, close. Lengths and checksums are known only after the data, so placeholders
 * are written first and filled in by seeking back when the stream or the archive is closed. Both
 * new archives and extracted files are written to a temporary sibling and renamed to their target
 * once complete. The functions at the end open an archive, do one job on it and close it again.
 */
#include "plugins/appbase/attach_archive.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <system_error>

#include "plugins/appbase/attach_utl_file.h"
#include "platform/core/file.h"

namespace fs = std::filesystem;

// State of one compressed stream, reusable for many blocks. One z_stream serves both directions,
// so at most one of inflateReady and deflateReady is set at a time. The buffer holds compressed
// bytes: output waiting to be written, or input not yet inflated. The file is borrowed: closing
// the stream only forgets it, and err is likewise never freed here.
struct UTLCompressInfo {
    z_stream strm{};
    unsigned char buf[4096]{};
    int inflateReady = 0;
    int deflateReady = 0;
    // The type word of the block: 0 plain, 1 zlib with a CRC, 2 zlib without one.
    uint32_t type = 0;
    int writing = 0;
    int eof = 0;
    std::FILE* file = nullptr;
    uint32_t crc = 0;
    // Bytes passed through a plain block so far; zlib blocks use the total_in and total_out
    // counters of strm instead.
    uint32_t plainBytes = 0;
    uint32_t storedCrc = 0;
    uint32_t storedCompressed = 0;
    uint32_t storedUncompressed = 0;
    // Position just behind the type word, where UTLCompressClose overwrites the placeholders.
    long headerPos = 0;
    UTLErrInfo* err = nullptr;
    // Reading: where the data begins, the compressed bytes not yet read, the stream's end seen.
    long dataStart = 0;
    // Limits what is read from the file to this block, so the buffer never takes in bytes of the
    // next entry's name.
    uint32_t compressedLeft = 0;
    int streamEnded = 0;
};

// State of one archive. A created one has out, target and temp set, one being read has in. The
// totals stay -1 while they are unknown, which is what a progress callback then receives.
struct UTLZipInfo {
    UTLCompressInfo* compress = nullptr;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    int writing = 0;
    UTLErrInfo* err = nullptr;
    // Uncompressed bytes handled over all entries so far, for the progress callback.
    long running = 0;
    long totalsPos = 0;
    long totalFiles = -1;
    long totalBytes = -1;
    // Raised before an entry's first progress report, so the first entry is number 0; it does not
    // move without a callback.
    long entryIndex = -1;
    // A created archive's place and the private file it is written to.
    std::string target;
    std::string temp;
};

namespace {

constexpr char kZipMagic[4] = {'K', 'M', 'Q', 'Z'};
// Only archives with this version number carry the two totals behind it; UTLZipOpen reads others
// as having none.
constexpr uint16_t kZipVersion = 3;
constexpr size_t kZipBlock = 1024;
constexpr size_t kZipNameBuffer = 1024;
// The writer refuses sources of this size or more, and the reader entries that declare as much.
constexpr uintmax_t kZipMaxSource = uintmax_t(1) << 31;
constexpr const char* kZipTooLarge = "entry of 2 GiB or more";

// zlib's engines take their memory through operator new, so heap counts see it.
voidpf ZipAlloc(voidpf, uInt items, uInt size) {
    // The nothrow form gives null when memory runs out, which zlib turns into an error code; an
    // exception must not pass through its C code.
    return ::operator new(static_cast<size_t>(items) * size, std::nothrow);
}
void ZipFree(voidpf, voidpf address) { ::operator delete(address); }

// The result is 0 so that a caller can report and return its failure in one statement. Without an
// err nothing is reported, but the failure is returned all the same.
int ReportStep(UTLErrInfo* err, long number, const char* step) {
    if (err) UTLErrReport(err, number, {step});
    return 0;
}

// Closing the stream clears c->file whatever the close itself results in, so a handle whose open
// failed counts as not open.
int FailOpen(UTLCompressInfo* c, const char* step) {
    ReportStep(c->err, 1151, step);
    UTLCompressClose(c);
    return 0;
}

const char* ZlibText(const z_stream& strm, const char* fallback) { return strm.msg ? strm.msg : fallback; }

// Resetting keeps the memory an engine has allocated and clears its counters and state, so the
// next open need not initialise it again.
void ResetEngines(UTLCompressInfo* c) {
    if (c->deflateReady) deflateReset(&c->strm);
    if (c->inflateReady) inflateReset(&c->strm);
}

bool SeekTo(std::FILE* file, long position) { return std::fseek(file, position, SEEK_SET) == 0; }

// Writes the pending bytes of the buffer; false when fewer were written.
bool WritePending(UTLCompressInfo* c) {
    // The space used is the buffer size less what zlib has left: with avail_out at 4000, 96 of the
    // 4096 bytes are pending.
    const size_t pending = sizeof c->buf - c->strm.avail_out;
    if (pending && std::fwrite(c->buf, 1, pending, c->file) != pending) return false;
    c->strm.next_out = c->buf;
    c->strm.avail_out = sizeof c->buf;
    return true;
}

// Gives 1, the failure value of UTLCompressClose, and leaves the handle closed with its engines
// reset so that it can be opened again. The FILE itself stays open for its owner.
int CloseStreamFail(UTLCompressInfo* c, const char* step) {
    ReportStep(c->err, 1152, step);
    ResetEngines(c);
    c->file = nullptr;
    return 1;
}

// The file part of an entry name behind its last "/" or "\".
std::string LastPart(const std::string& name) {
    // Both separators count whatever the platform, since the archive may come from another one:
    // "a\b/c.txt" gives "c.txt", and a name ending in a separator gives an empty part.
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Takes the pointer by reference and clears it, so that a second call, for example from a later
// clean-up, does nothing.
void CloseQuietly(std::FILE*& file) {
    if (file) std::fclose(file);
    file = nullptr;
}

void RemoveQuietly(const std::string& path) {
    std::error_code error;
    if (!path.empty()) fs::remove(path, error);
}

}  // namespace

// --- Integers --------------------------------------------------------------------------------------

int UTLFStrmShortWrite(std::FILE* file, uint16_t value) {
    // The high byte goes first regardless of the machine's own order: 0x0102 is written as 01 02.
    // The reading functions put the bytes together the same way and leave the value untouched on a
    // short read.
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return file && std::fwrite(bytes, 1, 2, file) == 2 ? 1 : 0;
}

int UTLFStrmShortRead(std::FILE* file, uint16_t* value) {
    unsigned char bytes[2];
    if (!file || std::fread(bytes, 1, 2, file) != 2) return 0;
    *value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return 1;
}

int UTLFStrmLongWrite(std::FILE* file, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return file && std::fwrite(bytes, 1, 4, file) == 4 ? 1 : 0;
}

int UTLFStrmLongRead(std::FILE* file, uint32_t* value) {
    unsigned char bytes[4];
    if (!file || std::fread(bytes, 1, 4, file) != 4) return 0;
    *value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return 1;
}

// --- Compressed streams -------------------------------------------------------------------------

int UTLCompressAlloc(UTLErrInfo* err, UTLCompressInfo** handle) {
    if (!handle) return 0;
    *handle = new (std::nothrow) UTLCompressInfo;
    // Callers return this 0 directly; the handle is null then, which UTLCompressFree accepts.
    if (!*handle) return ReportStep(err, 1, "pFCompress is NULL");
    (*handle)->err = err;
    (*handle)->strm.zalloc = ZipAlloc;
    (*handle)->strm.zfree = ZipFree;
    return 1;
}

// Starts a block at the file's current position and returns 1, or 0 with the handle closed if a
// step on the file fails. Headers are the type word followed by one length (plain, 8 bytes in
// all), by CRC, compressed and uncompressed length (type 1, 16 bytes), or by the two lengths alone
// (type 2, 12 bytes). Unlike this function, UTLCompressFFlush and UTLCompressClose return 0 for
// success.
int UTLCompressOpen(UTLCompressInfo* c, std::FILE* file, int mode) {
    if (!c) return 0;
    if (!file) return ReportStep(c->err, 1151, "UTLCompressOpen f is NULL");
    if (mode < 0 || mode > 3) return ReportStep(c->err, 1151, "eCompressMode is invalid");
    c->writing = mode != kUtlCompressRead;
    c->eof = 0;
    c->streamEnded = 0;
    c->plainBytes = 0;
    c->file = file;
    if (c->writing) {
        // The three writing modes are one above the type word they store: mode 1 gives type 0,
        // mode 2 type 1 and mode 3 type 2.
        c->type = static_cast<uint32_t>(mode - 1);
        if (!UTLFStrmLongWrite(file, c->type)) return FailOpen(c, "UTLFStrmLongWrite compress type");
    } else if (!UTLFStrmLongRead(file, &c->type)) {
        return FailOpen(c, "UTLFStrmLongRead compress type");
    }
    c->storedCrc = c->storedCompressed = c->storedUncompressed = 0;
    if (c->type == 0) {
        if (c->writing) {
            c->headerPos = std::ftell(file);
            if (!UTLFStrmLongWrite(file, 0)) return FailOpen(c, "UTLFStrmLongWrite total bytes file");
        } else {
            if (!UTLFStrmLongRead(file, &c->storedUncompressed)) return FailOpen(c, "UTLFStrmLongRead total bytes file");
            if (c->storedUncompressed >= kZipMaxSource) return FailOpen(c, kZipTooLarge);
            // Plain data takes as many bytes in the file as it has, and UTLCompressClose relies on
            // this field to find the end of the block.
            c->storedCompressed = c->storedUncompressed;
            c->dataStart = std::ftell(file);
        }
        return 1;
    }
    // Matters when reading, where the type word comes from the file; a writing mode can only give
    // 0 to 2.
    if (c->type > 2) return FailOpen(c, "bad compress type");
    if (c->type == 1) c->crc = crc32(0L, Z_NULL, 0);
    if (c->writing) {
        c->strm.next_out = c->buf;
        c->strm.avail_out = sizeof c->buf;
        // An engine left over from reading must be ended before deflateInit, because both keep
        // their state in the same z_stream and its memory would be lost.
        if (c->inflateReady) {
            inflateEnd(&c->strm);
            c->inflateReady = 0;
        }
        // An engine kept from an earlier block was reset when that block was closed, so its
        // counters start at zero here too.
        if (!c->deflateReady) {
            if (deflateInit(&c->strm, Z_DEFAULT_COMPRESSION) != Z_OK) return FailOpen(c, "deflateInit");
            c->deflateReady = 1;
        }
        c->headerPos = std::ftell(file);
        if (c->type == 1 && !UTLFStrmLongWrite(file, 0)) return FailOpen(c, "UTLFStrmLongWrite crc");
        if (!UTLFStrmLongWrite(file, 0)) return FailOpen(c, "UTLFStrmLongWrite total bytes compressed place holder");
        if (!UTLFStrmLongWrite(file, 0)) return FailOpen(c, "UTLFStrmLongWrite total bytes uncompressed place holder");
        return 1;
    }
    // inflateInit looks at next_in and avail_in, so they are set before it. Setting avail_in to 0
    // also drops compressed bytes left from an earlier block and makes the first read fetch from
    // the file.
    c->strm.next_in = c->buf;
    c->strm.avail_in = 0;
    if (c->deflateReady) {
        deflateEnd(&c->strm);
        c->deflateReady = 0;
    }
    if (!c->inflateReady) {
        if (inflateInit(&c->strm) != Z_OK) return FailOpen(c, "inflateInit");
        c->inflateReady = 1;
    }
    c->headerPos = std::ftell(file);
    if (c->type == 1 && !UTLFStrmLongRead(file, &c->storedCrc)) return FailOpen(c, "UTLFStrmLongRead crc");
    if (!UTLFStrmLongRead(file, &c->storedCompressed)) return FailOpen(c, "UTLFStrmLongRead total bytes compressed");
    if (!UTLFStrmLongRead(file, &c->storedUncompressed)) return FailOpen(c, "UTLFStrmLongRead total bytes uncompressed");
    if (c->storedUncompressed >= kZipMaxSource) return FailOpen(c, kZipTooLarge);
    c->dataStart = std::ftell(file);
    c->compressedLeft = c->storedCompressed;
    return 1;
}

// Like fwrite, returns count when everything was taken, else 0. For zlib types, success only means
// that deflate accepted the data: bytes may still wait in the engine or in the buffer until a
// flush or the close.
size_t UTLCompressFWrite(const void* data, size_t itemSize, size_t count, UTLCompressInfo* c) {
    if (!c) return 0;
    auto fail = [&](const char* step) -> size_t {
        ReportStep(c->err, 1154, step);
        return 0;
    };
    if (!c->file) return fail("file not open");
    if (!c->writing) return fail("called when reading");
    const size_t bytes = itemSize * count;
    if (c->type == 0) {
        const size_t written = bytes ? std::fwrite(data, 1, bytes, c->file) : 0;
        c->plainBytes += static_cast<uint32_t>(written);
        if (written != bytes) return fail("fwrite");
        return count;
    }
    if (c->type > 2) return fail("bad compress type");
    c->strm.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    c->strm.avail_in = static_cast<uInt>(bytes);
    while (c->strm.avail_in > 0) {
        if (deflate(&c->strm, Z_NO_FLUSH) != Z_OK) return fail("deflate");
        // A full buffer is emptied at once, so deflate always has output space on its next call;
        // without any it could make no progress and would report an error.
        if (c->strm.avail_out == 0) {
            if (std::fwrite(c->buf, 1, sizeof c->buf, c->file) != sizeof c->buf) return fail("fwrite");
            c->strm.next_out = c->buf;
            c->strm.avail_out = sizeof c->buf;
        }
    }
    // The CRC covers the uncompressed data, as the reader computes it after inflating.
    if (c->type == 1) c->crc = crc32(c->crc, static_cast<const Bytef*>(data), static_cast<uInt>(bytes));
    return count;
}

// Like fread, returns the number of whole items, with 0 both at the end and on a failure;
// UTLCompressEof tells the two apart. Never delivers more than the header's uncompressed length.
size_t UTLCompressFRead(void* buffer, size_t itemSize, size_t count, UTLCompressInfo* c) {
    if (!c) return 0;
    auto fail = [&](const char* step) -> size_t {
        ReportStep(c->err, 1153, step);
        return 0;
    };
    if (!c->file) return fail("file not open");
    if (c->writing) return fail("called when writing");
    if (!buffer) return fail("pBuf is NULL");
    if (itemSize == 0) return 0;
    const size_t wanted = itemSize * count;
    if (c->type == 0) {
        // What the header still allows, so that a plain block's read stops before the next entry.
        const uint32_t left = c->storedUncompressed - c->plainBytes;
        const size_t asked = wanted < left ? wanted : left;
        const size_t got = asked ? std::fread(buffer, 1, asked, c->file) : 0;
        c->plainBytes += static_cast<uint32_t>(got);
        // A plain block raises its end flag only on a read that gets nothing. With 1500 bytes read
        // in blocks of 1024, the calls give 1024, 476 and then 0 with the flag set.
        if (got == 0) {
            c->eof = 1;
            if (std::ferror(c->file)) return fail("fread ferror");
        }
        if (got < asked) return fail("fread");
        return got / itemSize;
    }
    if (c->type > 2) return fail("bad compress type");
    auto* out = static_cast<unsigned char*>(buffer);
    size_t delivered = 0;
    while (!c->eof && delivered < wanted) {
        // New input is fetched only when the last was used up, because what inflate left unread
        // still lies in the same buffer.
        if (c->strm.avail_in == 0 && c->compressedLeft > 0) {
            const size_t asked = c->compressedLeft < sizeof c->buf ? c->compressedLeft : sizeof c->buf;
            const size_t got = std::fread(c->buf, 1, asked, c->file);
            if (got < asked) return fail(std::ferror(c->file) ? "fread ferror" : "fread");
            c->compressedLeft -= static_cast<uint32_t>(got);
            c->strm.next_in = c->buf;
            c->strm.avail_in = static_cast<uInt>(got);
        }
        // Room for one byte more than the header allows, so an overlong stream shows at once.
        const uLong produced = c->strm.total_out;
        // For a header length of 1500 and 1024 bytes already produced, 477 are allowed. A true
        // stream makes 476 and ends; a longer one makes the 477th, total_out becomes 1501 and the
        // check below fails the read. The extra byte also gives an empty entry room for a call in
        // which inflate can reach the stream's end.
        const uLong allowed = produced <= c->storedUncompressed ? c->storedUncompressed - produced + 1 : 1;
        const size_t room = wanted - delivered < allowed ? wanted - delivered : static_cast<size_t>(allowed);
        c->strm.next_out = out + delivered;
        c->strm.avail_out = static_cast<uInt>(room);
        const int result = inflate(&c->strm, Z_NO_FLUSH);
        const size_t made = room - c->strm.avail_out;
        if (c->strm.total_out > c->storedUncompressed) return fail("uncompressed bytes mismatch");
        // Must precede the end check, since the call that ends the stream can also deliver its
        // last bytes.
        if (c->type == 1) c->crc = crc32(c->crc, out + delivered, static_cast<uInt>(made));
        delivered += made;
        if (result == Z_STREAM_END) {
            // The end flag only once the stream proved whole, so a failed check fails the read.
            if (c->type == 1 && c->crc != c->storedCrc) return fail("CRC mismatch");
            if (c->strm.total_in != c->storedCompressed) return fail("compressed bytes mismatch");
            if (c->strm.total_out != c->storedUncompressed) return fail("uncompressed bytes mismatch");
            c->eof = 1;
        } else if (result != Z_OK) {
            return fail(ZlibText(c->strm, "inflate"));
        } else if (made == 0 && c->strm.avail_in == 0 && c->compressedLeft == 0) {
            // The data ended before the zlib stream did.
            return fail("inflate");
        }
    }
    return delivered / itemSize;
}

// Pushes out what the engine and the buffer hold; returns 0 on success and 1 on failure. With
// Z_FINISH the zlib stream is ended, so nothing more may be written until the next open;
// UTLCompressClose calls it that way.
int UTLCompressFFlush(UTLCompressInfo* c, int flush) {
    if (!c) return 1;
    auto fail = [&](const char* step) {
        ReportStep(c->err, 1155, step);
        return 1;
    };
    if (!c->file) return fail("file not open");
    if (!c->writing) return fail("called when reading");
    if (c->type == 0) return std::fflush(c->file) == 0 ? 0 : fail("fflush");
    if (c->type > 2) return fail("bad compress type");
    // All input was consumed by UTLCompressFWrite, so only output held back in the engine is asked
    // for here.
    c->strm.avail_in = 0;
    for (;;) {
        const int result = deflate(&c->strm, flush);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return fail(ZlibText(c->strm, "deflate"));
        // Read before WritePending, which makes the whole buffer free again and would hide whether
        // deflate had filled it.
        const bool room = c->strm.avail_out != 0;
        if (!WritePending(c)) return fail("fwrite");
        // Space left over means deflate had no more to give, except with Z_FINISH, which goes on
        // until the stream's end. Z_BUF_ERROR means that no progress was possible, as when there
        // was nothing left to flush, and so counts as done.
        if (result == Z_STREAM_END || (flush != Z_FINISH && room) || result == Z_BUF_ERROR)
            return std::fflush(c->file) == 0 ? 0 : fail("fflush");
    }
}

// Returns 0 on success and 1 on failure; the handle is closed either way. Writing, it finishes the
// data, fills in the header and returns to the end of the file for the next entry. Reading, it
// moves behind the block however much of it was read, so entries can be skipped. The checks of CRC
// and lengths belong to UTLCompressFRead and are not made here.
int UTLCompressClose(UTLCompressInfo* c) {
    if (!c || !c->file) {
        if (c) ReportStep(c->err, 1152, "file not open");
        return 1;
    }
    if (c->writing) {
        if (UTLCompressFFlush(c, Z_FINISH)) return CloseStreamFail(c, "UTLCompressFFlush");
        if (!SeekTo(c->file, c->headerPos)) return CloseStreamFail(c, "fseek numBytesOffset");
        if (c->type == 0) {
            if (!UTLFStrmLongWrite(c->file, c->plainBytes)) return CloseStreamFail(c, "UTLFStrmLongWrite total bytes compressed");
        } else {
            if (c->type == 1 && !UTLFStrmLongWrite(c->file, c->crc)) return CloseStreamFail(c, "UTLFStrmLongWrite crc");
            // For a writer total_out is the compressed length and total_in the uncompressed one.
            // Both must be taken before the deflateReset below, which sets them to zero.
            if (!UTLFStrmLongWrite(c->file, static_cast<uint32_t>(c->strm.total_out)))
                return CloseStreamFail(c, "UTLFStrmLongWrite total bytes compressed");
            if (!UTLFStrmLongWrite(c->file, static_cast<uint32_t>(c->strm.total_in)))
                return CloseStreamFail(c, "UTLFStrmLongWrite total bytes uncompressed");
            deflateReset(&c->strm);
        }
        if (std::fseek(c->file, 0, SEEK_END) != 0) return CloseStreamFail(c, "fseek end");
    } else {
        if (c->type == 1 || c->type == 2) inflateReset(&c->strm);
        if (!SeekTo(c->file, c->dataStart + static_cast<long>(c->storedCompressed)))
            return CloseStreamFail(c, "fseek end of block");
    }
    c->file = nullptr;
    return 0;
}

// The flag is set by UTLCompressFRead alone, so an empty entry too shows its end only after a
// first read. The 0 for a handle in the wrong state looks like "not at the end".
int UTLCompressEof(UTLCompressInfo* c) {
    if (!c) return 0;
    if (!c->file) return ReportStep(c->err, 1156, "file not open");
    if (c->writing) return ReportStep(c->err, 1156, "called when writing");
    return c->eof;
}

// The uncompressed length the header states, known as soon as the block is open and not yet
// checked against the data; -1 on failure.
long UTLCompressGetSize(UTLCompressInfo* c) {
    if (!c) return -1;
    if (!c->file) return ReportStep(c->err, 1153, "file not open") - 1;
    if (c->writing) return ReportStep(c->err, 1153, "called when writing") - 1;
    return static_cast<long>(c->storedUncompressed);
}

// Ends whichever engine is ready but neither finishes an open block nor closes its file;
// UTLCompressClose has to come first for a block that is to be kept.
void UTLCompressFree(UTLCompressInfo* c) {
    if (!c) return;
    if (c->inflateReady) inflateEnd(&c->strm);
    if (c->deflateReady) deflateEnd(&c->strm);
    delete c;
}

// --- Archives -----------------------------------------------------------------------------------

std::FILE* UTLZipCreateSibling(const std::string& target, std::string& temp) {
    // Builds a name in the target's own folder, so that the later rename stays within one file
    // system: "out/data.bin" gets a sibling such as ".data.bin.new-42". The name is handed back
    // through temp for the rename or the removal.
    static std::mt19937_64 random{std::random_device{}()};
    temp = ov::JoinPath(ov::DirName(target), "." + ov::BaseName(target) + ".new-" + std::to_string(random() % 1000000007));
    std::string error;
    return ov::CreatePrivateFile(temp, error);
}

// After this call temp is gone: renamed over the target, or removed when the rename failed. The
// file must have been closed first, so that all its bytes have been written.
bool UTLZipPutInPlace(const std::string& temp, const std::string& target) {
    std::error_code error;
    fs::rename(temp, target, error);
    if (error) RemoveQuietly(temp);
    return !error;
}

// Returns a handle that must be given to UTLZipClose or UTLZipDiscard, or null after a failure,
// with everything made so far undone. Creating leaves the target untouched until UTLZipClose.
UTLZipInfo* UTLZipOpen(const char* path, int mode, UTLErrInfo* err) {
    auto* zip = new (std::nothrow) UTLZipInfo;
    if (!zip) {
        ReportStep(err, 1151, "calloc sizeof (UTLZipInfo)");
        return nullptr;
    }
    zip->err = err;
    auto fail = [&](const std::string& step) -> UTLZipInfo* {
        ReportStep(err, 1151, step.c_str());
        UTLZipDiscard(zip);
        return nullptr;
    };
    if (!UTLCompressAlloc(err, &zip->compress)) return fail("UTLCompressAlloc zI->hFCompress");
    if (!path) return fail("");
    if (mode == kUtlZipCreate) {
        zip->writing = 1;
        zip->target = path;
        zip->out = UTLZipCreateSibling(zip->target, zip->temp);
        if (!zip->out) return fail(path);
        if (std::fwrite(kZipMagic, 1, 4, zip->out) != 4) return fail("fwrite File mark");
        if (!UTLFStrmShortWrite(zip->out, kZipVersion)) return fail("UTLFStrmShortWrite version");
        // Where the totals go once they are known, behind the 4-byte mark and the 2-byte version.
        zip->totalsPos = std::ftell(zip->out);
        if (!UTLFStrmLongWrite(zip->out, 0xFFFFFFFFu)) return fail("UTLFStrmLongWrite total files place holder");
        if (!UTLFStrmLongWrite(zip->out, 0xFFFFFFFFu)) return fail("UTLFStrmLongWrite total bytes place holder");
        zip->totalFiles = 0;
        zip->totalBytes = 0;
        return zip;
    }
    std::error_code error;
    // Turns away folders, pipes and devices before fopen; opening a pipe could wait for a writer.
    if (!fs::is_regular_file(path, error)) return fail(path);
    zip->in = std::fopen(path, "rb");
    if (!zip->in) return fail(path);
    char magic[4];
    if (std::fread(magic, 1, 4, zip->in) != 4 || std::memcmp(magic, kZipMagic, 4) != 0)
        return fail("fread/check File mark");
    uint16_t version = 0;
    if (!UTLFStrmShortRead(zip->in, &version)) return fail("UTLFStrmShortRead version");
    if (version == kZipVersion) {
        uint32_t files = 0;
        uint32_t bytes = 0;
        if (!UTLFStrmLongRead(zip->in, &files)) return fail("UTLFStrmLongRead total files");
        if (!UTLFStrmLongRead(zip->in, &bytes)) return fail("UTLFStrmLongRead total bytes");
        // Goes through the signed 32-bit type so that a placeholder of 0xFFFFFFFF becomes -1, the
        // value for unknown, also where long has 64 bits.
        zip->totalFiles = static_cast<long>(static_cast<int32_t>(files));
        zip->totalBytes = static_cast<long>(static_cast<int32_t>(bytes));
    }
    return zip;
}

// Gives up the archive and frees the handle. The files are closed before the temporary one is
// removed, as some platforms refuse to delete an open file. After a successful UTLZipClose temp is
// empty, so nothing is removed.
void UTLZipDiscard(UTLZipInfo* zip) {
    if (!zip) return;
    CloseQuietly(zip->out);
    CloseQuietly(zip->in);
    RemoveQuietly(zip->temp);
    UTLCompressFree(zip->compress);
    delete zip;
}

// Ends the archive and frees the handle whether it returns 1 or 0, so the handle must not be used
// afterwards. For a created archive this is the step that makes it appear at its target.
int UTLZipClose(UTLZipInfo* zip) {
    if (!zip) return 0;
    auto fail = [&](const char* step) {
        ReportStep(zip->err, 1152, step);
        UTLZipDiscard(zip);
        return 0;
    };
    if (zip->writing && zip->out) {
        if (!SeekTo(zip->out, zip->totalsPos)) return fail("fseek numBytesOffset");
        if (!UTLFStrmLongWrite(zip->out, static_cast<uint32_t>(zip->totalFiles))) return fail("UTLFStrmLongWrite total files");
        if (!UTLFStrmLongWrite(zip->out, static_cast<uint32_t>(zip->totalBytes))) return fail("UTLFStrmLongWrite total bytes");
        std::FILE* out = zip->out;
        // Cleared before fclose, because a stream is gone even when fclose fails, and
        // UTLZipDiscard would otherwise close it a second time.
        zip->out = nullptr;
        if (std::fclose(out) != 0) return fail("fclose outFile");
        if (!UTLZipPutInPlace(zip->temp, zip->target)) return fail("rename outFile");
        zip->temp.clear();
    }
    if (zip->in) {
        std::FILE* in = zip->in;
        zip->in = nullptr;
        if (std::fclose(in) != 0) return fail("fclose inFile");
    }
    UTLZipDiscard(zip);
    return 1;
}

// The files these two return stay the archive's, which closes them itself; null when the archive
// is open in the other direction.
std::FILE* UTLZipGetOutFile(UTLZipInfo* zip) { return zip ? zip->out : nullptr; }
std::FILE* UTLZipGetInFile(UTLZipInfo* zip) { return zip ? zip->in : nullptr; }
UTLErrInfo* UTLZipGetErrInfo(UTLZipInfo* zip) { return zip ? zip->err : nullptr; }

int UTLZipWriteEntryName(UTLZipInfo* zip, const char* name) {
    if (!zip || !zip->out || !name) return 0;
    const size_t length = std::strlen(name);
    // The length is stored in 16 bits. The name follows it without a terminator.
    if (length > 0xFFFF) return 0;
    if (!UTLFStrmShortWrite(zip->out, static_cast<uint16_t>(length))) return 0;
    return std::fwrite(name, 1, length, zip->out) == length ? 1 : 0;
}

// Returns 1 also at the end of the archive, with *end set and no name in buffer, so callers must
// look at *end before using the name. The file must stand at the start of an entry, where closing
// the previous entry's stream leaves it.
int UTLZipReadEntryName(UTLZipInfo* zip, char* buffer, size_t size, int* end) {
    if (!zip || !zip->in || !buffer || !end) return 0;
    *end = 0;
    uint16_t length = 0;
    if (!UTLFStrmShortRead(zip->in, &length)) {
        if (std::feof(zip->in) && !std::ferror(zip->in)) {
            *end = 1;
            return 1;
        }
        return 0;
    }
    // One byte is kept for the terminator: a buffer of 1024 takes names of up to 1023 bytes.
    if (length >= size) return 0;
    if (std::fread(buffer, 1, length, zip->in) != length) {
        if (std::ferror(zip->in)) return 0;
        *end = 1;
        return 1;
    }
    buffer[length] = '\0';
    return 1;
}

// Appends one file under the name given in source, folders included. A failure, or a callback that
// returns 0, can leave a partial entry and raised totals behind, so the archive should then be
// discarded.
int UTLZipAddFile(UTLZipInfo* zip, const char* source, int mode, UTLZipProgressCB callback, void* context) {
    if (!zip || !zip->out || !source) return 0;
    std::error_code error;
    const uintmax_t size = fs::file_size(source, error);
    if (error) return 0;
    // The size asked for beforehand serves this limit, the totals and the progress values. The
    // lengths in the entry's header come from the bytes really read.
    if (size >= kZipMaxSource) return ReportStep(zip->err, 1154, "source of 2 GiB or more");
    std::FILE* in = std::fopen(source, "rb");
    if (!in) return 0;
    ++zip->totalFiles;
    zip->totalBytes += static_cast<long>(size);
    auto fail = [&] {
        std::fclose(in);
        return 0;
    };
    if (!UTLZipWriteEntryName(zip, source)) return fail();
    if (!UTLCompressOpen(zip->compress, zip->out, mode)) return fail();
    const long length = static_cast<long>(size);
    long done = 0;
    auto report = [&] {
        return !callback || callback(context, source, zip->entryIndex, zip->totalFiles, done, length, zip->running,
                                     zip->totalBytes);
    };
    if (callback) ++zip->entryIndex;
    // Reported once before any data, so an empty file is announced as well. A file of 1500 bytes
    // is reported with 0, 1024 and 1500 bytes done.
    if (!report()) {
        // Closed even though the entry is given up, so that the stream handle is free for another
        // open.
        UTLCompressClose(zip->compress);
        return fail();
    }
    unsigned char block[kZipBlock];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, in);
        if (got == 0) {
            if (std::ferror(in)) {
                UTLCompressClose(zip->compress);
                return fail();
            }
            break;
        }
        const bool written = UTLCompressFWrite(block, 1, got, zip->compress) != 0;
        done += static_cast<long>(got);
        zip->running += static_cast<long>(got);
        if (!written || !report()) {
            UTLCompressClose(zip->compress);
            return fail();
        }
    }
    const int closed = UTLCompressClose(zip->compress) == 0;
    // The fclose stands first so that it runs even when closing the stream failed.
    return std::fclose(in) == 0 && closed ? 1 : 0;
}

// Adds each file matching the pattern and goes on after one that fails, giving 0 at the end if any
// did. A pattern that matches nothing gives 1.
int UTLZipAddFiles(UTLZipInfo* zip, const char* pattern, int mode, UTLZipProgressCB callback, void* context) {
    if (!zip || !pattern) return 0;
    std::string copy(pattern);
    if (copy.size() > 1023) copy.resize(1023);
    const size_t slash = copy.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : copy.substr(0, slash + 1);
    UTLFileInfo info;
    UTLFileFind* find = UTLFileFindFirst(copy.c_str(), 0, &info);
    int result = 1;
    for (int more = find ? 1 : 0; more; more = UTLFileFindNext(find, &info))
        if (!UTLZipAddFile(zip, (folder + info.name).c_str(), mode, callback, context)) result = 0;
    UTLFileFindClose(find);
    return result;
}

// Extracts the next entry, to destination if given, else into directory under the last part of its
// name. Returns 1 with *end set when no entry is left. A file already at the target is replaced
// only after the entry was read through and its stream closed.
int UTLZipExtractEntry(UTLZipInfo* zip, const char* destination, const char* directory, int* end,
                       UTLZipProgressCB callback, void* context) {
    if (!zip || !end) return 0;
    *end = 0;
    char name[kZipNameBuffer];
    if (!UTLZipReadEntryName(zip, name, sizeof name, end)) return 0;
    if (*end) return 1;
    std::string target;
    if (destination) {
        target = destination;
    } else if (directory) {
        // Only the name's last part, as one plain name inside the folder.
        std::string part = LastPart(name);
        if (!UTLFileIsPlainComponent(part) || part.size() > 250) return 0;
        std::string folder(directory);
        if (folder.size() > 1023) folder.resize(1023);
        target = ov::JoinPath(folder, part);
        if (!UTLFileIsInside(target, folder)) return 0;
    } else {
        return 0;
    }
    // The entry's header first: nothing is made at the destination for an entry refused there.
    if (!UTLCompressOpen(zip->compress, zip->in, kUtlCompressRead)) return 0;
    const long size = UTLCompressGetSize(zip->compress);
    std::string temp;
    std::FILE* out = nullptr;
    auto fail = [&] {
        CloseQuietly(out);
        RemoveQuietly(temp);
        return 0;
    };
    auto failStream = [&] {
        UTLCompressClose(zip->compress);
        return fail();
    };
    if (size < 0) return failStream();
    uintmax_t available = 0;
    // Checked against the header's length before anything is created. When the free space cannot
    // be found out, extraction goes on without this check.
    if (UTLFileFreeSpace(ov::DirName(target), available) && available < static_cast<uintmax_t>(size)) {
        if (zip->err) UTLErrReport(zip->err, 1218, {static_cast<long long>(available), size});
        return failStream();
    }
    out = UTLZipCreateSibling(target, temp);
    if (!out) return failStream();
    long done = 0;
    auto report = [&] {
        return !callback || callback(context, target.c_str(), zip->entryIndex, zip->totalFiles, done, size,
                                     zip->running, zip->totalBytes);
    };
    if (callback) ++zip->entryIndex;
    if (!report()) return failStream();
    unsigned char block[kZipBlock];
    while (!UTLCompressEof(zip->compress)) {
        const size_t got = UTLCompressFRead(block, 1, sizeof block, zip->compress);
        // No bytes are a failure only without the end flag. A zlib entry may set the flag together
        // with its last bytes, while a plain one needs a further, empty read.
        if (got == 0 && !UTLCompressEof(zip->compress)) return failStream();
        if (got && std::fwrite(block, 1, got, out) != got) return failStream();
        done += static_cast<long>(got);
        zip->running += static_cast<long>(got);
        if (!report()) return failStream();
    }
    // Not failStream here: the close has already released the stream, and a second one would only
    // report that it is not open.
    if (UTLCompressClose(zip->compress)) return fail();
    std::FILE* finished = out;
    out = nullptr;
    if (std::fclose(finished) != 0) return fail();
    return UTLZipPutInPlace(temp, target) ? 1 : 0;
}

// Reads the name and header only; closing the stream then skips the data. Repeated calls so walk
// through the entries, each giving the next one's size.
int UTLZipGetEntrySize(UTLZipInfo* zip, long* size, int* end) {
    if (!zip || !size || !end) return 0;
    char name[kZipNameBuffer];
    if (!UTLZipReadEntryName(zip, name, sizeof name, end)) return 0;
    if (*end) return 1;
    if (!UTLCompressOpen(zip->compress, zip->in, kUtlCompressRead)) return 0;
    *size = UTLCompressGetSize(zip->compress);
    const int closed = UTLCompressClose(zip->compress) == 0;
    return *size >= 0 && closed ? 1 : 0;
}

// Compares the next entry with a file. The return value tells whether the comparison worked and
// *same its outcome, so *same counts only when 1 is returned and *end is 0.
int UTLZipCompareEntry(UTLZipInfo* zip, const char* path, int* end, int* same) {
    if (!zip || !path || !end || !same) return 0;
    *end = 0;
    *same = 0;
    char name[kZipNameBuffer];
    if (!UTLZipReadEntryName(zip, name, sizeof name, end)) return 0;
    if (*end) return 1;
    if (!UTLCompressOpen(zip->compress, zip->in, kUtlCompressRead)) return 0;
    std::error_code error;
    const uintmax_t fileSize = fs::file_size(path, error);
    const long entrySize = UTLCompressGetSize(zip->compress);
    if (error || entrySize < 0) {
        UTLCompressClose(zip->compress);
        return 0;
    }
    // Different lengths settle it without reading any data: *same stays 0 and the call succeeds if
    // the close does.
    if (fileSize != static_cast<uintmax_t>(entrySize)) return UTLCompressClose(zip->compress) == 0 ? 1 : 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        UTLCompressClose(zip->compress);
        return 0;
    }
    int result = 1;
    unsigned char fromStream[kZipBlock];
    unsigned char fromFile[kZipBlock];
    for (;;) {
        // Reached only while all blocks so far were equal, and the lengths were found equal
        // before, so the end of either side means a match.
        if (UTLCompressEof(zip->compress) || std::feof(file)) {
            *same = 1;
            break;
        }
        const size_t a = UTLCompressFRead(fromStream, 1, sizeof fromStream, zip->compress);
        const size_t b = std::fread(fromFile, 1, sizeof fromFile, file);
        if ((a == 0 && !UTLCompressEof(zip->compress)) || (b == 0 && !std::feof(file))) {
            result = 0;
            break;
        }
        if (a != b || std::memcmp(fromStream, fromFile, a) != 0) break;
    }
    const int closed = UTLCompressClose(zip->compress) == 0;
    const int fileClosed = std::fclose(file) == 0;
    return result && closed && fileClosed ? 1 : 0;
}

// Makes an archive of a single entry. When adding fails the archive is discarded, so a file
// already at that place stays as it was.
int UTLZipCompressFile(const char* source, const char* archive, int mode, UTLZipProgressCB callback, void* context,
                       UTLErrInfo* err) {
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipCreate, err);
    if (!zip) return 0;
    if (!UTLZipAddFile(zip, source, mode, callback, context)) {
        UTLZipDiscard(zip);
        return 0;
    }
    return UTLZipClose(zip);
}

// Extracts the first entry only. An archive without entries is a failure here, since *end comes
// back set.
int UTLZipUncompressFile(const char* archive, const char* destination, UTLZipProgressCB callback, void* context,
                         UTLErrInfo* err) {
    if (!destination) return 0;
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipRead, err);
    if (!zip) return 0;
    int end = 0;
    const int extracted = UTLZipExtractEntry(zip, destination, nullptr, &end, callback, context) && !end;
    const int closed = UTLZipClose(zip);
    // The extracted file was already put in place, so it is taken away again to match the failure
    // returned.
    if (extracted && !closed) RemoveQuietly(destination);
    return extracted && closed ? 1 : 0;
}

// Size of the first entry as its header states it. No error object is passed, so failures show
// only in the result.
int UTLZipGetUncompressedSize(const char* archive, long* size) {
    if (!size) return 0;
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipRead, nullptr);
    if (!zip) return 0;
    int end = 0;
    const int got = UTLZipGetEntrySize(zip, size, &end) && !end;
    // The close comes first in the condition because it must run in any case: it frees the handle.
    return UTLZipClose(zip) && got ? 1 : 0;
}

int UTLZipCompareFile(const char* path, const char* archive, int* same) {
    if (!path || !*path || !archive || !*archive || !same) return 0;
    *same = 0;
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipRead, nullptr);
    if (!zip) return 0;
    int end = 0;
    const int compared = UTLZipCompareEntry(zip, path, &end, same);
    return UTLZipClose(zip) && compared ? 1 : 0;
}

int UTLZipGetFirstEntryName(const char* archive, char* buffer, size_t size) {
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipRead, nullptr);
    if (!zip) return 0;
    int end = 0;
    const int read = UTLZipReadEntryName(zip, buffer, size, &end) && !end;
    return UTLZipClose(zip) && read ? 1 : 0;
}

int UTLZipCreateArchive(int count, const char* const* patterns, const char* archive, int type, int flags,
                        UTLZipProgressCB callback, void* context, UTLErrInfo* err) {
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipCreate, err);
    if (!zip) return 0;
    // Plain for 0, zlib with a CRC for 2, and zlib without one for every other value.
    const int mode = type == 0 ? kUtlCompressPlain : type == 2 ? kUtlCompressZlibCrc : kUtlCompressZlib;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        if (!patterns || !patterns[i]) continue;
        if (!UTLZipAddFiles(zip, patterns[i], mode, callback, context)) {
            result = 0;
            continue;
        }
        if (flags & 1) UTLFileDelete(patterns[i], 1);
    }
    if (!result) {
        UTLZipDiscard(zip);
        return 0;
    }
    return UTLZipClose(zip);
}

// Extracts entries until the end or the first failure; those extracted before it stay in the
// directory. Since only the last part of a name counts, "a/x.txt" and "b/x.txt" go to the same
// file and the later one remains.
int UTLZipExtractAll(const char* archive, const char* directory, UTLZipProgressCB callback, void* context,
                     UTLErrInfo* err) {
    if (!directory) return 0;
    UTLZipInfo* zip = UTLZipOpen(archive, kUtlZipRead, err);
    if (!zip) return 0;
    int end = 0;
    int result = 1;
    while (!end)
        if (!UTLZipExtractEntry(zip, nullptr, directory, &end, callback, context)) {
            result = 0;
            break;
        }
    return UTLZipClose(zip) && result ? 1 : 0;
}
