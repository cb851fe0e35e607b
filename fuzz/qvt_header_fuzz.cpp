// Feeds arbitrary bytes to the readers of bookmark files and drag objects (uiframe): the header
// (COVDDM::ReadFileHeader, with its view bookmark) and, after it, the drag object
// (COVInternalDragData::FromBytes). A refused header leaves what it was read into as it was; an
// accepted one gives a data offset within the input, and its parts written again read back to
// the same parts. A drag object that is refused is left empty; an accepted one writes bytes that
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/view_bookmark.h"

namespace {


void Header(std::string_view bytes) {
    COVBytesFile file{std::string(bytes)};
    COVDDMHeader header;
    header.fileName = "untouched";
    uint64_t offset = 0;
    if (!COVDDM::ReadFileHeader(file, &offset, header, true)) {
        if (header.fileName != "untouched" || header.bookmark) __builtin_trap();
        return;
    }
    if (offset < 4 || offset > bytes.size()) __builtin_trap();
    if ((header.bookmark != nullptr) != (header.bHasBookmark == 1)) __builtin_trap();
    const std::string again = COVDDM::WithLength(COVDDM::WriteHeaderBlock(
        header.bHasObjectData, header.fileName, header.type, header.identity, header.bookmark.get()));
    COVBytesFile written(again);
    COVDDMHeader read;
    if (!COVDDM::ReadFileHeader(written, nullptr, read, true)) __builtin_trap();
    if (read.fileName != header.fileName || read.type != header.type || read.bHasObjectData != header.bHasObjectData ||
        !read.identity.Compare(&header.identity) || (read.bookmark == nullptr) != (header.bookmark == nullptr))
        __builtin_trap();
    if (read.bookmark && read.bookmark->ToBytes() != header.bookmark->ToBytes()) __builtin_trap();
}

void Object(std::string_view bytes) {
    COVInternalDragData object;
    if (!object.FromBytes(bytes)) {
        if (!object.m_rowIds.empty() || !object.m_parents.empty() || !object.m_strBusObjName.empty()) __builtin_trap();
        return;
    }
    const std::string written = object.ToBytes();
    COVInternalDragData again;
    if (!again.FromBytes(written) || again.ToBytes() != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Header(bytes);
    // The object data after the header, when there is a header: else the input as an object.
    COVBytesFile file{std::string(bytes)};
    COVDDMHeader header;
    uint64_t offset = 0;
    Object(COVDDM::ReadFileHeader(file, &offset, header, false) ? bytes.substr(offset) : bytes);
    return 0;
}
