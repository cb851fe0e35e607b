// The process-wide cache of localized texts by string id: each text is loaded once from the
// language resource modules and kept until the common library unloads, so callers may hold
// references to it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class COVLocalStringManager {
public:
    COVLocalStringManager();
    ~COVLocalStringManager();
    COVLocalStringManager(const COVLocalStringManager&) = delete;
    COVLocalStringManager& operator=(const COVLocalStringManager&) = delete;

    // The cached text of id (empty when no module holds it). Hits take no lock.
    const std::string& GetLocalString(uint16_t id);

    // How many times a text was loaded from the resources (for tests of the cache).
    unsigned long LoadCount() const { return m_loads.load(); }

    static constexpr size_t kMaxText = 2000;

private:
    using Page = std::array<std::atomic<const std::string*>, 256>;
    // Lock-free readers see a slot only once its text is complete (release/acquire).
    std::array<std::atomic<Page*>, 256> m_pages{};
    std::array<std::unique_ptr<Page>, 256> m_ownedPages;
    std::deque<std::string> m_texts;  // stable addresses; filled under m_lock
    std::mutex m_lock;
    std::atomic<unsigned long> m_loads{0};
};

extern COVLocalStringManager* g_pLocalStringManager;
