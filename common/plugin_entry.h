// The counted start and stop of a plug-in library that has a language resource pack of its own,
// "<base>.<language>" from the program folder only: the first Init loads the pack and enters its
// texts, the last Exit takes them out again. A pack's table leaves the resource chain at its
// first exit, so a pack is one library's alone, entered once however many uses that library has
// (its own QRXDLLInit and the forwarding pair a library linking it calls). The count is kept
// under a lock and never goes below 0. A library keeps one for as long as it is loaded; when it
// goes, a pack still entered is taken out first, and a later Exit does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/lock.h"

namespace ov {
class Library;
}

class COVPluginEntry {
public:
    explicit COVPluginEntry(const char* packBase);
    ~COVPluginEntry();
    COVPluginEntry(const COVPluginEntry&) = delete;
    COVPluginEntry& operator=(const COVPluginEntry&) = delete;

    // 0, also on every call after the first; -1 when the first call found no pack of the
    // language or no init entry in it (the count stays raised, so later calls give 0).
    int16_t Init(const char* language);
    // An exit without a matching init does nothing.
    void Exit();

private:
    void TakeOutPack();

    const std::string m_packBase;
    ov::CriticalSection m_lock;
    int16_t m_useCount = 0;
    std::unique_ptr<ov::Library> m_pack;
    bool m_attached = true;
};
