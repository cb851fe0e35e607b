/*
 * Builds string, bitmap and cursor tables in memory and keeps them in the resource chains from
 * construction to destruction. The tables hold raw pointers into this object's own texts and
 * bytes, so the destructor takes them out of the chains before those members go.
 */
#include "platform/ui/testing/memory_resources.h"

#include <QBuffer>

#include "platform/ui/ui_internal.h"

namespace ovui::test {

MemoryResources::MemoryResources() {
    m_table.moduleName = "test";
    enter();
}

MemoryResources::~MemoryResources() {
    ov::RemoveStringTable(&m_strings);
    ov::RemoveResourceTable(&m_table);
}

void MemoryResources::addString(uint16_t id, const std::string& text) {
    m_texts[id] = text;
    enter();
}

void MemoryResources::addBitmap(uint16_t id, const std::string& name, const std::string& bytes) {
    m_bytes.push_back(bytes);
    // Points into the stored copy, not the argument; a deque's push_back leaves earlier elements
    // in place, so older table entries stay valid.
    const std::string& b = m_bytes.back();
    m_table.bitmaps.push_back({id, name, reinterpret_cast<const unsigned char*>(b.data()), b.size(), 0, 0});
}

void MemoryResources::addCursor(uint16_t id, const std::string& bytes, int hotX, int hotY) {
    m_bytes.push_back(bytes);
    const std::string& b = m_bytes.back();
    m_table.cursors.push_back({id, "", reinterpret_cast<const unsigned char*>(b.data()), b.size(), hotX, hotY});
}

void MemoryResources::enter() {
    // Out of the chain before the rebuild, since clearing and refilling m_entries may move the
    // array the table points to.
    ov::RemoveStringTable(&m_strings);
    m_entries.clear();
    for (const auto& [id, text] : m_texts) m_entries.push_back({id, text.c_str()});
    m_strings = {"test", m_entries.data(), m_entries.size(), nullptr};
    ov::EnterStringTable(&m_strings);
    ov::EnterResourceTable(&m_table);
}

std::string pngBytes(const Bitmap& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.impl().image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace ovui::test
