// A file object read from its current position, as the class library's file objects are: a file
// on disk opened for reading, or a block of memory laid over the caller's bytes (not copied, not
// growable). Readers that take "a file" take one of these, so the same code reads both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace ov {

class FileObject {
public:
    virtual ~FileObject();
    // Up to size bytes from the position, which moves past them; how many were read (fewer at
    // the end).
    virtual size_t Read(void* data, size_t size) = 0;
    // Moves to an absolute position; a position past the end reads nothing. False when the file
    // cannot move there (the position is then unchanged).
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
};

class MemoryFile final : public FileObject {
public:
    // The bytes stay the caller's and must outlive the file.
    MemoryFile(const void* data, size_t size);
    size_t Read(void* data, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_size; }

private:
    const unsigned char* m_data;
    size_t m_size;
    uint64_t m_position = 0;
};

class DiskFile final : public FileObject {
public:
    // The file at path opened for reading, or null with error set.
    static std::unique_ptr<DiskFile> OpenRead(const std::string& path, std::string& error);
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    size_t Read(void* data, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_length; }

private:
    DiskFile(std::FILE* file, uint64_t length) : m_file(file), m_length(length) {}
    std::FILE* m_file;
    uint64_t m_length;
    uint64_t m_position = 0;
};

}  // namespace ov
