// Resource tables built in a test and entered in the chains for that test's duration.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/core/resource.h"
#include "platform/ui/bitmap.h"

namespace ovui::test {

class MemoryResources {
public:
    MemoryResources();
    ~MemoryResources();
    MemoryResources(const MemoryResources&) = delete;
    MemoryResources& operator=(const MemoryResources&) = delete;

    void addString(uint16_t id, const std::string& text);
    // Image bytes (PNG); the test keeps nothing alive, the bytes are copied.
    void addBitmap(uint16_t id, const std::string& name, const std::string& bytes);
    void addCursor(uint16_t id, const std::string& bytes, int hotX, int hotY);
    ov::ResourceTable& table() { return m_table; }
    // Enters the tables (again after changes to the strings).
    void enter();

private:
    ov::ResourceTable m_table;
    std::map<uint16_t, std::string> m_texts;
    std::vector<ov::StringEntry> m_entries;
    std::deque<std::string> m_bytes;  // stable: the tables point into them
    ov::StringTable m_strings{"test", nullptr, 0, nullptr};
};

// An image's bytes as a PNG file holds them, for addBitmap.
std::string pngBytes(const Bitmap& image);

}  // namespace ovui::test
