// Feeds arbitrary bytes to the compound-file reader and walks everything it accepts: every
// storage's children, a lookup of each child by name, every stream whole (by copy and in place)
// and in pieces.
//
// Build and run: see fuzz/README.md (seeds in fuzz/corpus/compound_file_fuzz/).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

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
            std::string bytes, holder, viewError;
            const bool read = file->ReadStream(e.id, bytes, error);
            if (read && bytes.size() != e.size) __builtin_trap();
            // Read in place, the same bytes or the same error.
            std::string_view view;
            const bool viewed = file->ReadStream(e.id, view, holder, viewError);
            if (viewed != read || (read ? view != bytes : viewError != error)) __builtin_trap();
            (void)file->ReadStream(e.id, e.size / 2, 700, bytes, error);
        }
    }
    return 0;
}
