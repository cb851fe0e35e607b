#include "common/local_strings.h"

#include "platform/core/resource.h"
#include "platform/core/text.h"

COVLocalStringManager::COVLocalStringManager() = default;

COVLocalStringManager::~COVLocalStringManager() = default;

const std::string& COVLocalStringManager::GetLocalString(uint16_t id) {
    auto& pageSlot = m_pages[id >> 8];
    Page* page = pageSlot.load(std::memory_order_acquire);
    if (page) {
        if (const std::string* hit = (*page)[id & 0xFF].load(std::memory_order_acquire)) return *hit;
    }
    std::lock_guard guard(m_lock);
    page = pageSlot.load(std::memory_order_acquire);
    if (!page) {
        m_ownedPages[id >> 8] = std::make_unique<Page>();
        page = m_ownedPages[id >> 8].get();
        pageSlot.store(page, std::memory_order_release);
    }
    auto& slot = (*page)[id & 0xFF];
    if (const std::string* hit = slot.load(std::memory_order_acquire)) return *hit;
    std::string text;
    ov::LoadString(id, text);
    ++m_loads;
    if (text.size() > kMaxText) {
        size_t cut = kMaxText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    const std::string& made = m_texts.emplace_back(std::move(text));
    slot.store(&made, std::memory_order_release);
    return made;
}
