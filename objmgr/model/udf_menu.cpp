// The menu operations of a method menu definition (declared with the record in common/udf_app.h).
#include <algorithm>

#include "common/udf_app.h"

namespace {

// Smaller number first over the shorter depth, then the shorter path.
bool PositionBefore(const COVUdfMenuItem& a, const COVUdfMenuItem& b) {
    // For 1,2 and 1,2,1 the first two numbers agree, so the shorter path wins and a parent comes
    // before its children.
    const int depth = std::min(a.m_levels, b.m_levels);
    for (int i = 0; i < depth; ++i)
        if (a.m_position[i] != b.m_position[i]) return a.m_position[i] < b.m_position[i];
    return a.m_levels < b.m_levels;
}

// At the top level path is null and depth 0: the empty range matches every item.
bool StartsWith(const COVUdfMenuItem& item, const int* path, int depth) {
    return item.m_levels >= depth && std::equal(path, path + depth, item.m_position);
}

// An empty text also counts as a separator, since it holds nothing but dashes.
bool IsSeparator(const std::string& text) { return text.find_first_not_of('-') == std::string::npos; }

}  // namespace

std::unique_ptr<COVMenuTree> COVUdfMenu::BuildMenu(unsigned firstId) {
    if (m_items.empty()) return nullptr;
    // Sorts the definition's own items; the stable sort keeps items at equal positions in their
    // existing order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return PositionBefore(*a, *b); });
    m_firstCommandId = static_cast<int>(firstId);
    unsigned nextId = firstId;
    std::unique_ptr<COVMenuTree> menu = BuildSubMenu(nullptr, 0, nextId);
    // With a first id of 100 and three commands, nextId ends at 103 and the last id is 102.
    // Without commands the last id falls below the first, so GetInvokeMethod finds nothing.
    m_lastCommandId = static_cast<int>(nextId) - 1;
    return menu;
}

std::unique_ptr<COVMenuTree> COVUdfMenu::BuildSubMenu(const int* path, int depth, unsigned& nextId) {
    auto menu = std::make_unique<COVMenuTree>();
    for (const auto& item : m_items) {
        // Only direct children of the path are taken; deeper items come in through the recursion.
        if (item->m_levels != depth + 1 || !StartsWith(*item, path, depth)) continue;
        COVMenuEntry entry;
        entry.m_text = item->m_text;
        if (IsSeparator(item->m_text)) {
            // Clears an id left by an earlier build.
            item->m_commandId = 0;
            entry.m_kind = COVMenuEntry::Separator;
            entry.m_text.clear();
        } else if (std::any_of(m_items.begin(), m_items.end(), [&](const auto& other) {
                       return other->m_levels > item->m_levels && StartsWith(*other, item->m_position, item->m_levels);
                   })) {
            item->m_commandId = 0;
            entry.m_kind = COVMenuEntry::Popup;
            entry.m_popup = BuildSubMenu(item->m_position, item->m_levels, nextId);
        } else {
            // Numbers are used up by commands alone, in the order the menu is walked, submenus
            // included.
            item->m_commandId = static_cast<int>(nextId++);
            entry.m_kind = COVMenuEntry::Command;
            entry.m_commandId = static_cast<unsigned>(item->m_commandId);
        }
        menu->m_entries.push_back(std::move(entry));
    }
    return menu;
}

int COVUdfMenu::GetInvokeMethod(unsigned commandId, std::string& method) const {
    method.clear();
    const auto id = static_cast<int>(commandId);
    if (id < m_firstCommandId || id > m_lastCommandId) return 0;
    for (const auto& item : m_items) {
        if (item->m_commandId == id && !item->m_method.empty()) {
            method = item->m_method;
            return 1;
        }
    }
    return 0;
}
