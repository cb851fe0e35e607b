// Feeds arbitrary bytes to the attachment archive reader as an archive file: every entry is
// extracted into a folder of its own (UTLZipOpen, UTLZipExtractEntry), and the first entry's
// stream is read once more block by block (UTLCompressFRead). An extraction never writes outside
// its folder, a failed one leaves no file behind, and a stream never gives more bytes than its
// header announces.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/scratch_folder.h"
#include "platform/core/file.h"
#include "plugins/appbase/attach_archive.h"

namespace {

int Quiet(UTLErrInfo*, int, long, const char*) { return 0; }

void ReadFirstStream(const std::string& archive, UTLErrInfo* err) {
    UTLZipInfo* zip = UTLZipOpen(archive.c_str(), kUtlZipRead, err);
    if (!zip) return;
    char name[1024];
    int end = 0;
    UTLCompressInfo* stream = nullptr;
    if (UTLZipReadEntryName(zip, name, sizeof name, &end) && !end && UTLCompressAlloc(err, &stream) &&
        UTLCompressOpen(stream, UTLZipGetInFile(zip), kUtlCompressRead)) {
        const long size = UTLCompressGetSize(stream);
        long total = 0;
        char block[1024];
        for (int i = 0; i < 4096 && !UTLCompressEof(stream); ++i) {
            const size_t got = UTLCompressFRead(block, 1, sizeof block, stream);
            total += static_cast<long>(got);
            if (got == 0) break;
        }
        if (total > size) __builtin_trap();
        UTLCompressClose(stream);
    }
    UTLCompressFree(stream);
    UTLZipClose(zip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string& scratch = ovfuzz::ScratchFolder();
    const std::string archive = ov::JoinPath(scratch, "input.kmqz");
    const std::string folder = ov::JoinPath(scratch, "out");
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    std::string writeError;
    if (!ov::WriteFileBytes(archive, std::string_view(reinterpret_cast<const char*>(data), size), writeError)) return 0;
    UTLErrInfo err;
    UTLErrInit(&err, "fuzz", Quiet, nullptr);
    auto count = [&](const std::string& where) {
        size_t n = 0;
        for (auto it = fs::directory_iterator(where, error); !error && it != fs::directory_iterator(); it.increment(error))
            ++n;
        return n;
    };
    UTLZipInfo* zip = UTLZipOpen(archive.c_str(), kUtlZipRead, &err);
    if (zip) {
        int end = 0;
        for (int i = 0; i < 64 && !end; ++i) {
            const size_t before = count(folder);
            if (!UTLZipExtractEntry(zip, nullptr, folder.c_str(), &end, nullptr, nullptr)) {
                if (count(folder) != before) __builtin_trap();  // a failed extraction left a file
                break;
            }
        }
        UTLZipClose(zip);
    }
    // Nothing beside the input and the folder.
    if (count(scratch) != 2) __builtin_trap();
    ReadFirstStream(archive, &err);
    return 0;
}
