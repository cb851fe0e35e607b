#include "extlang/el_application.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "extlang/el_mechanism.h"

namespace {

struct ThreadMap {
    std::mutex lock;
    std::map<std::thread::id, COVELApplicationIface*> map;
};

ThreadMap& TheThreadMap() {
    static ThreadMap threads;
    return threads;
}

}  // namespace

COVELApplicationIface::COVELApplicationIface() {
    ThreadMap& threads = TheThreadMap();
    std::lock_guard guard(threads.lock);
    threads.map[std::this_thread::get_id()] = this;
}

COVELApplicationIface::~COVELApplicationIface() {
    ThreadMap& threads = TheThreadMap();
    std::lock_guard guard(threads.lock);
    // An object that a later one replaced leaves the later one registered.
    auto it = threads.map.find(std::this_thread::get_id());
    if (it != threads.map.end() && it->second == this) threads.map.erase(it);
}

COVELApplicationIface* COVELApplicationIface::GetThreadApplicationIface() {
    ThreadMap& threads = TheThreadMap();
    std::lock_guard guard(threads.lock);
    auto it = threads.map.find(std::this_thread::get_id());
    return it == threads.map.end() ? nullptr : it->second;
}

void COVELApplicationIface::AddDeletionItem(COVELIface* iface) { m_deletionList.push_back(iface); }

void COVELApplicationIface::RemoveDeletionItem(COVELIface* iface) {
    auto it = std::find(m_deletionList.begin(), m_deletionList.end(), iface);
    if (it != m_deletionList.end()) m_deletionList.erase(it);
}

void COVELApplicationIface::IdleCleanup() {
    for (;;) {
        auto it = std::find_if(m_deletionList.begin(), m_deletionList.end(),
                               [](COVELIface* iface) { return iface->CanDelete() != 0; });
        if (it == m_deletionList.end()) break;
        COVELIface* iface = *it;
        m_deletionList.erase(std::remove(m_deletionList.begin(), m_deletionList.end(), iface), m_deletionList.end());
        iface->Release();
    }
    COVELMechanism::IdleCleanupAll();
}

void COVELApplicationIface::FinalCleanup() {
    IdleCleanup();
    m_deletionList.clear();
    COVELIfaceHandle::InvalidateAll();
    COVELMechanism::FinalCleanupAll();
    COVELMechanism::ReleaseAll();
}
