// The user interface's resources: images made from the resource tables of the entered language
// packs, the templates they hold, and the loader of the interface's own pack.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/resource.h"
#include "platform/ui/accel.h"
#include "platform/ui/bitmap.h"

namespace ovui {

class Menu;

struct CursorImage {
    Bitmap image;
    Point hotSpot;
    uint16_t id = 0;  // the resource's
    bool isNull() const { return image.isNull(); }
};

class Resources {
public:
    // Empty images when no entered table holds the resource or its bytes do not decode; a name
    // is a resource name only, never a path.
    static Bitmap loadBitmap(uint16_t id);
    static Bitmap loadBitmap(std::string_view name);
    static CursorImage loadCursor(uint16_t id);
    static Bitmap loadIcon(uint16_t id);
    static const ov::DialogTemplate* findDialogTemplate(uint16_t id);
    static const ov::MenuTemplate* findMenuTemplate(uint16_t id);
    static const ov::MenuTemplate* findMenuTemplate(std::string_view name);
    static const ov::AccelTemplate* findAccelTable(uint16_t id);
    static const ov::AccelTemplate* findAccelTable(std::string_view name);
    // A menu bar from a menu template, its pop-ups as submenus, named by the template's id (or
    // name); nullptr when no entered table holds it.
    static std::shared_ptr<Menu> loadMenu(uint16_t id);
    static std::shared_ptr<Menu> loadMenu(std::string_view name);
    // An accelerator table from its template; empty when none holds it.
    static AccelTable loadAccelTable(uint16_t id);
    static AccelTable loadAccelTable(std::string_view name);
};

// The interface's language pack "uirespack.<LANG>" from the program folder: loading runs its
// init entry (its string and resource tables enter the chains), destruction its exit entry.
class ResourcePack {
public:
    static std::unique_ptr<ResourcePack> load(const std::string& language, std::string& error);
    ~ResourcePack();
    ResourcePack(const ResourcePack&) = delete;
    ResourcePack& operator=(const ResourcePack&) = delete;
    const std::string& path() const;

private:
    struct Impl;
    explicit ResourcePack(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
