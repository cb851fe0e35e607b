// Feeds arbitrary bytes to the compound-file reader and walks everything it accepts: every
// storage's children, a lookup of each child by name, every stream whole and in pieces.
//
// Build and run: see fuzz/README.md (seeds in fuzz/corpus/compound_file_fuzz/).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/core/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto file = ov::CompoundFile::OpenBytes(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!file) return 0;
    std::deque<uint32_t> storages{file->Root()};
    while (!storages.empty()) {
        uint32_t storage = storages.front();
        storages.pop_front();
        for (const ov::CompoundFile::Entry& e : file->Children(storage)) {
            ov::CompoundFile::Entry found;
            // A damaged file may hold two children of one name; Find must answer either way.
            (void)file->Find(storage, e.name, found);
            if (e.isStorage) {
                storages.push_back(e.id);
                continue;
            }
            std::string bytes;
            if (file->ReadStream(e.id, bytes, error) && bytes.size() != e.size) __builtin_trap();
            (void)file->ReadStream(e.id, e.size / 2, 700, bytes, error);
        }
    }
    return 0;
}
