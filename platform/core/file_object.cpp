/*
 * Reads bytes from a memory block or a disk file behind one interface. Both kinds keep their own
 * m_position, which Read advances by the bytes delivered and Seek sets.
 */
#include "platform/core/file_object.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/file.h"

namespace ov {

FileObject::~FileObject() = default;

MemoryFile::MemoryFile(const void* data, size_t size)
    : m_data(static_cast<const unsigned char*>(data)), m_size(data ? size : 0) {}

size_t MemoryFile::Read(void* data, size_t size) {
    // Seek accepts positions past the end, so this test must come first: it keeps the subtraction
    // below from wrapping. With 8 bytes and position 5, a request for 10 gives 3.
    if (!data || m_position >= m_size) return 0;
    const size_t n = std::min<uint64_t>(size, m_size - m_position);
    std::memcpy(data, m_data + m_position, n);
    m_position += n;
    return n;
}

bool MemoryFile::Seek(uint64_t position) {
    m_position = position;
    return true;
}

std::unique_ptr<DiskFile> DiskFile::OpenRead(const std::string& path, std::string& error) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        // The stream owns the descriptor only once fdopen succeeds.
        close(fd);
        error = "cannot read " + path;
        return nullptr;
    }
    return std::unique_ptr<DiskFile>(new DiskFile(f, size));
}

DiskFile::~DiskFile() { std::fclose(m_file); }

size_t DiskFile::Read(void* data, size_t size) {
    if (!data || size == 0) return 0;
    const size_t n = std::fread(data, 1, size, m_file);
    m_position += n;
    return n;
}

bool DiskFile::Seek(uint64_t position) {
    // A larger value would turn negative as off_t.
    if (position > uint64_t(std::numeric_limits<off_t>::max())) return false;
    if (fseeko(m_file, off_t(position), SEEK_SET) != 0) return false;
    m_position = position;
    return true;
}

}  // namespace ov
