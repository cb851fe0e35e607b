// Menus as a model with the window system's flags and item rules, rendered on demand: the menu
// bar when the frame draws it, a popup when it opens. A submenu may be held by several menus,
// as menu handles are; removing an item detaches its submenu, deleting one destroys a submenu no
// other menu holds. Frame-owned popups ask each item's state through the frame's routing before
// they show.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace ovui {

class CommandTarget;
class Window;

inline constexpr uint32_t MF_BYCOMMAND = 0, MF_BYPOSITION = 0x400, MF_STRING = 0, MF_ENABLED = 0,
                          MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_UNCHECKED = 0, MF_CHECKED = 0x8,
                          MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_SEPARATOR = 0x800,
                          MFT_RIGHTORDER = 0x2000, MFT_RIGHTJUSTIFY = 0x4000;
inline constexpr uint32_t TPM_LEFTALIGN = 0, TPM_RIGHTBUTTON = 0x2, TPM_RIGHTALIGN = 0x8, TPM_NONOTIFY = 0x80,
                          TPM_RETURNCMD = 0x100;
// getMenuState and enableMenuItem answer this for an item that is not there.
inline constexpr uint32_t kNoItem = 0xFFFFFFFF;

class Menu {
public:
    struct Item {
        uint32_t flags = 0;  // MF_ state and type bits, without MF_BYPOSITION
        uint32_t id = 0;
        std::string text;
        std::shared_ptr<Menu> submenu;
    };

    static std::shared_ptr<Menu> createMenu();
    static std::shared_ptr<Menu> createPopupMenu();
    ~Menu();

    bool appendMenu(uint32_t flags, uint32_t id, const std::string& text = {});
    bool appendMenu(uint32_t flags, std::shared_ptr<Menu> submenu, const std::string& text);
    // Before the item at position or with the command id; a position past the end appends.
    bool insertMenu(uint32_t position, uint32_t flags, uint32_t id, const std::string& text = {});
    bool insertMenu(uint32_t position, uint32_t flags, std::shared_ptr<Menu> submenu, const std::string& text);
    bool modifyMenu(uint32_t position, uint32_t flags, uint32_t id, const std::string& text = {});
    bool removeMenu(uint32_t position, uint32_t flags);
    bool deleteMenu(uint32_t position, uint32_t flags);
    // The previous MF_GRAYED|MF_DISABLED or MF_CHECKED bits, or kNoItem.
    uint32_t enableMenuItem(uint32_t position, uint32_t flags);
    uint32_t checkMenuItem(uint32_t position, uint32_t flags);

    int getMenuItemCount() const;
    // The command id; 0xFFFFFFFF for a popup or no item, 0 for a separator.
    uint32_t getMenuItemID(int position) const;
    std::string getMenuString(uint32_t position, uint32_t flags) const;
    // The item's flags; for a popup the submenu's item count in the high byte of the low word.
    uint32_t getMenuState(uint32_t position, uint32_t flags) const;
    std::shared_ptr<Menu> getSubMenu(int position) const;

    const std::vector<Item>& items() const { return m_items; }
    bool isPopup() const { return m_popup; }
    // False once destroyed by deleteMenu or destroyMenu.
    bool isMenu() const { return !m_destroyed; }
    // Destroys the items and the submenus no other menu holds.
    void destroyMenu();
    // Which menus hold this one as a submenu.
    int holders() const { return m_holders; }
    // The name a tracked menu is offered to the modal runner by (a template id for loaded menus).
    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    // Asks each item's state through target's routing; an item with neither an update nor a
    // command handler is greyed.
    void updateFromFrame(CommandTarget& target);

private:
    Menu() = default;
    // The menu holding the item and its index, searching submenus for a command id.
    Menu* locate(uint32_t position, uint32_t flags, size_t& index);
    const Menu* locate(uint32_t position, uint32_t flags, size_t& index) const;
    static void release(std::shared_ptr<Menu>& submenu, bool destroy);
    bool insertItem(uint32_t position, uint32_t flags, Item item);
    std::vector<Item> m_items;
    bool m_popup = false;
    bool m_destroyed = false;
    int m_holders = 0;
    std::string m_name;
};

class MenuService {
public:
    // Shows menu at the screen point until a choice: with TPM_RETURNCMD the chosen id (0 none),
    // else 0 and WM_COMMAND(id) posted to owner. Through the modal runner.
    static uint32_t track(std::shared_ptr<Menu> menu, Point screenPoint, Window* owner, uint32_t flags);
    // The menu being tracked, for the modal runner's handler.
    static Menu* trackedMenu();
};

}  // namespace ovui
