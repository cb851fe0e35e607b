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

// The counted start and stop of a plug-in library whose texts are in the pack of a library it
// links (the application base's): the first Init calls that library's init and returns its
// answer, the last Exit calls its exit. Its own count is kept under a lock and never goes below
// 0, so the linked library is started once however many uses this one has. A library keeps one
// for as long as it is loaded; once it is gone an Exit runs without the lock.
class COVForwardingEntry {
public:
    using InitFn = int16_t (*)(const char* language);
    using ExitFn = void (*)();

    COVForwardingEntry(InitFn init, ExitFn exit) : m_init(init), m_exit(exit) {}
    ~COVForwardingEntry() { m_attached = false; }
    COVForwardingEntry(const COVForwardingEntry&) = delete;
    COVForwardingEntry& operator=(const COVForwardingEntry&) = delete;

    // 0 on every call after the first; the first gives the linked library's answer.
    int16_t Init(const char* language);
    // An exit without a matching init does nothing.
    void Exit();

private:
    const InitFn m_init;
    const ExitFn m_exit;
    ov::CriticalSection m_lock;
    int16_t m_useCount = 0;
    bool m_attached = true;
};
