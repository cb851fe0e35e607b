/*
 * Keeps menus as a tree of items in plain data and turns that tree into Qt menus when one is drawn
 * or opened. Edits go through a lookup by position or command id, so a change made on an outer
 * menu can land in a nested one. Holder counts, kept beside the shared pointers, decide whether
 * dropping a popup item also destroys its submenu. Rendering copies text and flags into Qt
 * actions, so states must be refreshed from the command routing before a menu is filled. A choice
 * then comes back as a returned id or as a posted WM_COMMAND.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <algorithm>

#include "platform/ui/accel.h"
#include "platform/ui/application.h"
#include "platform/ui/command.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {

namespace {
// Together with kTypeBits this is the mask for what getMenuState reports from an item's stored
// flags.
constexpr uint32_t kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;
constexpr uint32_t kTypeBits = MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MFT_RIGHTORDER |
                               MFT_RIGHTJUSTIFY;
}  // namespace

std::shared_ptr<Menu> Menu::createMenu() { return std::shared_ptr<Menu>(new Menu); }

std::shared_ptr<Menu> Menu::createPopupMenu() {
    std::shared_ptr<Menu> m(new Menu);
    m->m_popup = true;
    return m;
}

// Gives back the holds on the submenus without destroying them: a submenu that someone else still
// points at stays usable.
Menu::~Menu() {
    for (Item& it : m_items)
        if (it.submenu) --it.submenu->m_holders;
}

// Empties an item's submenu slot. The count must drop before the test, so that zero means this was
// the last menu holding it; with destroy false the submenu keeps its items for whoever still has a
// pointer.
void Menu::release(std::shared_ptr<Menu>& submenu, bool destroy) {
    if (!submenu) return;
    --submenu->m_holders;
    if (destroy && submenu->m_holders == 0) submenu->destroyMenu();
    submenu.reset();
}

// Recurses through submenus that no other menu holds. Shared pointers to this object may outlive
// the call, so the flag is what tells them: isMenu turns false, insertions fail and the item count
// becomes -1.
void Menu::destroyMenu() {
    for (Item& it : m_items) release(it.submenu, true);
    m_items.clear();
    m_destroyed = true;
}

bool Menu::appendMenu(uint32_t flags, uint32_t id, const std::string& text) {
    return insertMenu(uint32_t(m_items.size()), flags | MF_BYPOSITION, id, text);
}

bool Menu::appendMenu(uint32_t flags, std::shared_ptr<Menu> submenu, const std::string& text) {
    return insertMenu(uint32_t(m_items.size()), flags | MF_BYPOSITION, std::move(submenu), text);
}

// With a command id the new item goes into whichever menu holds that id, possibly a nested one; an
// id found nowhere appends to this menu. A position is clamped: 10 in a menu of three items
// becomes 3, the end.
bool Menu::insertItem(uint32_t position, uint32_t flags, Item item) {
    if (m_destroyed) return false;
    size_t index = m_items.size();
    Menu* where = this;
    if (flags & MF_BYPOSITION) {
        index = std::min<size_t>(position, m_items.size());
    } else if (!(where = locate(position, flags, index))) {
        where = this;
        index = m_items.size();
    }
    // Counted here, before the item is moved away, to pair with the decrement in release or the
    // destructor.
    if (item.submenu) ++item.submenu->m_holders;
    where->m_items.insert(where->m_items.begin() + ptrdiff_t(index), std::move(item));
    return true;
}

bool Menu::insertMenu(uint32_t position, uint32_t flags, uint32_t id, const std::string& text) {
    // A popup needs a submenu, which this overload has no way to take. MF_BYPOSITION is stripped
    // below because it describes the lookup, not the item.
    if (flags & MF_POPUP) return false;
    const bool separator = flags & MF_SEPARATOR;
    return insertItem(position, flags, Item{flags & ~MF_BYPOSITION, separator ? 0 : id, separator ? "" : text, nullptr});
}

bool Menu::insertMenu(uint32_t position, uint32_t flags, std::shared_ptr<Menu> submenu, const std::string& text) {
    // A null or destroyed submenu, or this very menu, is refused. The stored flags get MF_POPUP
    // and lose MF_SEPARATOR, whatever the caller passed, so they agree with the submenu pointer.
    if (!submenu || !submenu->isMenu() || submenu.get() == this) return false;
    return insertItem(position, flags, Item{(flags & ~(MF_BYPOSITION | MF_SEPARATOR)) | MF_POPUP, 0, text,
                                            std::move(submenu)});
}

Menu* Menu::locate(uint32_t position, uint32_t flags, size_t& index) {
    return const_cast<Menu*>(static_cast<const Menu*>(this)->locate(position, flags, index));
}

// A position refers to this menu alone. A command id is searched depth first in item order, so the
// first of several equal ids wins; popups and separators never match by id. The index is written
// only on success and belongs to the returned menu, which may not be this one.
const Menu* Menu::locate(uint32_t position, uint32_t flags, size_t& index) const {
    if (flags & MF_BYPOSITION) {
        if (position >= m_items.size()) return nullptr;
        index = position;
        return this;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        if (it.submenu) {
            if (const Menu* m = it.submenu->locate(position, flags, index)) return m;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == position) {
            index = i;
            return this;
        }
    }
    return nullptr;
}

bool Menu::modifyMenu(uint32_t position, uint32_t flags, uint32_t id, const std::string& text) {
    size_t index = 0;
    Menu* m = locate(position, flags, index);
    if (!m || (flags & MF_POPUP)) return false;
    Item& it = m->m_items[index];
    release(it.submenu, false);
    // The flags are replaced, not merged: a caller that wants to keep a check mark or greying must
    // pass those bits again.
    it.flags = flags & ~MF_BYPOSITION;
    it.id = (flags & MF_SEPARATOR) ? 0 : id;
    it.text = (flags & MF_SEPARATOR) ? "" : text;
    return true;
}

bool Menu::removeMenu(uint32_t position, uint32_t flags) {
    size_t index = 0;
    Menu* m = locate(position, flags, index);
    if (!m) return false;
    // The submenu is detached but keeps its items, so a caller holding a pointer to it can insert
    // it elsewhere.
    release(m->m_items[index].submenu, false);
    m->m_items.erase(m->m_items.begin() + ptrdiff_t(index));
    return true;
}

bool Menu::deleteMenu(uint32_t position, uint32_t flags) {
    size_t index = 0;
    Menu* m = locate(position, flags, index);
    if (!m) return false;
    release(m->m_items[index].submenu, true);
    m->m_items.erase(m->m_items.begin() + ptrdiff_t(index));
    return true;
}

uint32_t Menu::enableMenuItem(uint32_t position, uint32_t flags) {
    size_t index = 0;
    Menu* m = locate(position, flags, index);
    if (!m) return kNoItem;
    Item& it = m->m_items[index];
    const uint32_t previous = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together. MF_ENABLED is 0, so passing it clears them: a greyed item
    // (0x1) becomes 0 and the call returns 1.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

uint32_t Menu::checkMenuItem(uint32_t position, uint32_t flags) {
    size_t index = 0;
    Menu* m = locate(position, flags, index);
    if (!m) return kNoItem;
    Item& it = m->m_items[index];
    const uint32_t previous = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

int Menu::getMenuItemCount() const { return m_destroyed ? -1 : int(m_items.size()); }

uint32_t Menu::getMenuItemID(int position) const {
    if (position < 0 || size_t(position) >= m_items.size()) return kNoItem;
    const Item& it = m_items[size_t(position)];
    return it.submenu ? kNoItem : it.id;
}

std::string Menu::getMenuString(uint32_t position, uint32_t flags) const {
    size_t index = 0;
    const Menu* m = locate(position, flags, index);
    return m ? m->m_items[index].text : std::string();
}

uint32_t Menu::getMenuState(uint32_t position, uint32_t flags) const {
    size_t index = 0;
    const Menu* m = locate(position, flags, index);
    if (!m) return kNoItem;
    const Item& it = m->m_items[index];
    const uint32_t state = it.flags & (kStateBits | kTypeBits);
    // The type bits above the low byte are dropped to make room for the count: a plain popup
    // (0x10) with three items gives 0x310.
    return it.submenu ? (state & 0xFF) | uint32_t(it.submenu->getMenuItemCount()) << 8 : state;
}

std::shared_ptr<Menu> Menu::getSubMenu(int position) const {
    if (position < 0 || size_t(position) >= m_items.size()) return nullptr;
    return m_items[size_t(position)].submenu;
}

namespace {
// A menu item's state as the routing sets it.
class MenuCmdUI : public CmdUI {
public:
    // Bound to a position rather than an id, so another item with the same command is left alone.
    MenuCmdUI(Menu& menu, uint32_t index, uint32_t id) : CmdUI(id), m_menu(menu), m_index(index) {}
    void enable(bool on) override {
        CmdUI::enable(on);
        m_menu.enableMenuItem(m_index, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    }
    // A menu has one check mark, so any nonzero state shows as checked.
    void setCheck(int state) override { m_menu.checkMenuItem(m_index, MF_BYPOSITION | (state ? MF_CHECKED : 0)); }
    void setText(const std::string& text) override {
        // modifyMenu overwrites the flags, so the present ones are read and passed back to keep
        // greying and check mark. MF_POPUP is masked out because modifyMenu refuses it.
        const uint32_t flags = m_menu.getMenuState(m_index, MF_BYPOSITION);
        m_menu.modifyMenu(m_index, MF_BYPOSITION | (flags & ~MF_POPUP), id, text);
    }

private:
    Menu& m_menu;
    uint32_t m_index;
};
}  // namespace

void Menu::updateFromFrame(CommandTarget& target) {
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        // Popups are skipped here; fillQMenu refreshes a submenu when it opens, if it was given a
        // frame.
        if (it.submenu || (it.flags & MF_SEPARATOR) || it.id == 0) continue;
        MenuCmdUI cmdUI(*this, uint32_t(i), it.id);
        const bool updated = cmdUI.doUpdate(target);
        if (!updated || !cmdUI.enableChanged) {
            // The framework's automatic disabling: no handler at all greys the item.
            const bool handler = target.onCmdMsg(it.id, CN_HAS_HANDLER, nullptr);
            // An item whose update ran keeps the state that update left. Without one, the presence
            // of a handler decides, and enabling again matters too: it undoes greying from an
            // earlier pass when no handler was there.
            if (!updated && !handler) enableMenuItem(uint32_t(i), MF_BYPOSITION | MF_GRAYED);
            else if (!updated) enableMenuItem(uint32_t(i), MF_BYPOSITION | MF_ENABLED);
        }
    }
}

// ---- rendering

namespace {
// Set by track for the duration of the modal run; track's own shared pointer keeps the menu alive
// meanwhile.
Menu* g_tracked = nullptr;

// Qt shows '&' as the mnemonic; the text after a tab is the shortcut text, never a Qt shortcut.
QString actionText(const std::string& text) { return QString::fromStdString(text); }

// An item of a frame's menu names the key of the frame's table that sends its command, and no
// other: the text after the tab comes from the table.
QString frameItemText(const Menu::Item& it, const AccelTable* keys) {
    if (!keys) return actionText(it.text);
    // Any shortcut written in the item's text is cut off, even if the table has no key for the
    // command. Ids above 0xFFFF are not looked up, since the narrowing cast would turn 0x10001
    // into 1.
    std::string text = it.text.substr(0, it.text.find('\t'));
    if (const AccelEntry* e = it.id <= 0xFFFF ? keys->entryFor(uint16_t(it.id)) : nullptr)
        text += "\t" + acceleratorText(e->fVirt, e->key);
    return actionText(text);
}
}  // namespace

void sendMenuClosedLater(WindowId owner) {
    if (!owner) return;
    // The zero timer waits for the event loop, so moving from one open menu to the next finds a
    // popup active and sends nothing. The owner is held by id and checked again because it may be
    // gone by then.
    QTimer::singleShot(0, qApp, [owner] {
        if (!QApplication::activePopupWidget() && Window::isWindow(owner))
            sendMessage(owner, WM_MENUSELECT, makeWParam(0, kMenuClosed), 0);
    });
}

// Rebuilds qm from the model, and is run again for a submenu each time it opens. A null frame
// means no state updates for submenus and no key texts from a table. If chosen is given it
// receives the id and postTo is ignored; it must outlive the Qt menu.
void fillQMenu(QMenu* qm, const std::shared_ptr<Menu>& menu, CommandTarget* frame, uint32_t* chosen,
               WindowId postTo, WindowId selectTo) {
    qm->clear();
    if (!menu) return;
    const auto& items = menu->items();
    qm->setLayoutDirection(!items.empty() && (items.front().flags & MFT_RIGHTORDER) ? Qt::RightToLeft
                                                                                    : Qt::LeftToRight);
    const intptr_t handle = intptr_t(menu.get());
    const auto* mainFrame = dynamic_cast<const MainFrame*>(frame);
    const AccelTable* keys = mainFrame ? mainFrame->accelTable() : nullptr;
    // The item's id, or a popup's position, with its flags.
    auto selects = [selectTo, handle](QAction* a, uint32_t idOrPosition, uint32_t flags) {
        if (!selectTo) return;
        QObject::connect(a, &QAction::hovered, a, [selectTo, handle, idOrPosition, flags] {
            if (Window::isWindow(selectTo))
                sendMessage(selectTo, WM_MENUSELECT, makeWParam(idOrPosition, flags), handle);
        });
    };
    for (size_t position = 0; position < items.size(); ++position) {
        const Menu::Item& it = items[position];
        // Columns cannot be made: a break shows as a separator.
        if ((it.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) && !qm->actions().isEmpty()) qm->addSeparator();
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        if (it.submenu) {
            QMenu* sub = qm->addMenu(actionText(it.text));
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            selects(sub->menuAction(), uint32_t(position), it.flags | MF_POPUP);
            // A weak pointer, so the Qt menu does not keep a removed submenu alive; if it is gone,
            // the popup is filled with nothing.
            std::weak_ptr<Menu> weak = it.submenu;
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, weak, frame, chosen, postTo, selectTo] {
                std::shared_ptr<Menu> m = weak.lock();
                // Must come before the fill, which copies the flags into the actions.
                if (m && frame) m->updateFromFrame(*frame);
                fillQMenu(sub, m, frame, chosen, postTo, selectTo);
            });
            continue;
        }
        QAction* a = qm->addAction(frameItemText(it, keys));
        selects(a, it.id, it.flags);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        const uint32_t id = it.id;
        QObject::connect(a, &QAction::triggered, a, [id, chosen, postTo] {
            if (chosen) *chosen = id;
            else if (postTo) postMessage(postTo, WM_COMMAND, makeWParam(id, 0), 0);
        });
    }
}

Menu* MenuService::trackedMenu() { return g_tracked; }

// Runs the popup modally and delivers the choice. A null or destroyed menu returns 0 at once.
uint32_t MenuService::track(std::shared_ptr<Menu> menu, Point screenPoint, Window* owner, uint32_t flags) {
    if (!menu || !menu->isMenu()) return 0;
    // Popups owned by a frame ask their items' states first, unless told not to notify.
    if (owner && owner->isFrame() && !(flags & TPM_NONOTIFY)) menu->updateFromFrame(*owner);
    ModalRequest request;
    request.kind = ModalKind::PopupMenu;
    request.key = menu->name().empty() ? "menu" : menu->name();
    request.owner = nullptr;  // a tracked menu leaves its owner enabled
    request.caller = owner && owner->id() ? owner : nullptr;
    const WindowId ownerId = owner ? owner->id() : 0;
    request.run = [menu, screenPoint, owner, ownerId]() -> intptr_t {
        // Stays 0 if the menu is dismissed. The address can be handed to the actions because exec
        // blocks until the menu closes.
        uint32_t chosen = 0;
        QMenu qm(owner && owner->impl().widget ? owner->impl().widget : nullptr);
        fillQMenu(&qm, menu, nullptr, &chosen, 0, ownerId);
        qm.exec(QPoint(screenPoint.x, screenPoint.y));
        return intptr_t(chosen);
    };
    // Saved and restored so that a menu tracked from within another leaves the outer one current
    // again.
    Menu* previous = g_tracked;
    g_tracked = menu.get();
    const uint32_t chosen = uint32_t(runModal(std::move(request)));
    g_tracked = previous;
    // The owner may have been destroyed during the modal run, so it is checked by id, not through
    // the pointer. The closing notice goes out before the command is posted.
    if (ownerId && Window::isWindow(ownerId)) sendMessage(ownerId, WM_MENUSELECT, makeWParam(0, kMenuClosed), 0);
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen && ownerId) postMessage(ownerId, WM_COMMAND, makeWParam(chosen, 0), 0);
    return 0;
}

}  // namespace ovui
