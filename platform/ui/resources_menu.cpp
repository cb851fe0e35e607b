// Menus and accelerator tables made from the templates of the resource chain.
#include <string>

#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace ovui {

namespace {
// Builds depth first: the recursive call fills a submenu before it is moved into its parent, since
// sub holds nothing after the move.
void appendItems(Menu& menu, const std::vector<ov::MenuItemTemplate>& items) {
    for (const ov::MenuItemTemplate& item : items) {
        // MF_BYPOSITION tells how an existing item is looked up, so it has no place among the
        // flags of a new one.
        const uint32_t flags = item.flags & ~uint32_t(MF_BYPOSITION);
        // Children or MF_POPUP alone make a submenu, so a flagged item without children becomes an
        // empty one. A submenu's own id is not passed on.
        if (!item.children.empty() || (flags & MF_POPUP)) {
            std::shared_ptr<Menu> sub = Menu::createPopupMenu();
            appendItems(*sub, item.children);
            menu.appendMenu(flags | MF_POPUP, std::move(sub), item.text);
        } else {
            menu.appendMenu(flags, item.id, item.text);
        }
    }
}

std::shared_ptr<Menu> fromTemplate(const ov::MenuTemplate* t) {
    if (!t) return nullptr;
    std::shared_ptr<Menu> menu = Menu::createMenu();
    appendItems(*menu, t->items);
    // A template without a name goes by its number: id 120 gives the name "120".
    menu->setName(t->name.empty() ? std::to_string(t->id) : t->name);
    return menu;
}

AccelTable fromTemplate(const ov::AccelTemplate* t) {
    if (!t) return {};
    std::vector<AccelEntry> entries;
    for (const ov::AccelEntry& e : t->entries) entries.push_back({e.fVirt, e.key, e.cmd});
    return AccelTable::create(std::move(entries));
}
}  // namespace

std::shared_ptr<Menu> Resources::loadMenu(uint16_t id) { return fromTemplate(findMenuTemplate(id)); }
std::shared_ptr<Menu> Resources::loadMenu(std::string_view name) { return fromTemplate(findMenuTemplate(name)); }
AccelTable Resources::loadAccelTable(uint16_t id) { return fromTemplate(findAccelTable(id)); }
AccelTable Resources::loadAccelTable(std::string_view name) { return fromTemplate(findAccelTable(name)); }

}  // namespace ovui
