#include "common/plugin_entry.h"

#include "common/commonlib.h"
#include "platform/core/library.h"

namespace {

constexpr const char* kPackInit = "_ResourceDLLInit@0";
constexpr const char* kPackExit = "_ResourceDLLExit@0";

using PackInit = int (*)();
using PackExit = void (*)();

}  // namespace

COVPluginEntry::COVPluginEntry(const char* packBase) : m_packBase(packBase ? packBase : "") {}

COVPluginEntry::~COVPluginEntry() {
    ov::Lock guard(m_lock);
    m_attached = false;
    TakeOutPack();
    m_useCount = 0;
}

int16_t COVPluginEntry::Init(const char* language) {
    ov::Lock guard(m_lock);
    if (!m_attached || m_useCount++ != 0) return 0;
    // A name with a folder in it is refused by the loader, so no language leads elsewhere.
    const std::string name = m_packBase + "." + (language ? language : "");
    std::unique_ptr<ov::Library> pack = QRXLoadLibrary(name.c_str());
    if (!pack) return -1;
    auto init = pack->EntryAs<PackInit>(kPackInit);
    if (!init) return -1;
    init();
    m_pack = std::move(pack);
    return 0;
}

void COVPluginEntry::Exit() {
    ov::UniqueLock guard(m_lock, std::defer_lock);
    if (!m_attached) return;
    guard.lock();
    if (m_useCount <= 0) return;
    if (--m_useCount == 0) TakeOutPack();
}

void COVPluginEntry::TakeOutPack() {
    if (!m_pack) return;
    if (auto exit = m_pack->EntryAs<PackExit>(kPackExit)) exit();
    m_pack.reset();
}

int16_t COVForwardingEntry::Init(const char* language) {
    ov::Lock guard(m_lock);
    if (m_useCount++ != 0) return 0;
    return m_init(language);
}

void COVForwardingEntry::Exit() {
    ov::UniqueLock guard(m_lock, std::defer_lock);
    if (m_attached) guard.lock();
    if (m_useCount <= 0) return;
    if (--m_useCount == 0) m_exit();
}
