// Language resource modules: string tables compiled into libraries named by component and language
// ("cmnrespack.ENU"). A module's ResourceDLLInit entry enters its table in the process's resource
// chain and ResourceDLLExit takes it out; LoadString searches the chain in the order the tables
// were entered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct StringEntry {
    uint16_t id;
    const char* text;
};

// Version block carried by a resource module (empty fields when it has none).
struct VersionBlock {
    const char* fileVersion;
    const char* productVersion;
    const char* productName;
    const char* companyName;
    const char* fileDescription;
    const char* legalCopyright;
};

struct StringTable {
    const char* moduleName;
    const StringEntry* entries;  // sorted by id
    size_t count;
    const VersionBlock* version; // null when the module has no version block
};

void EnterStringTable(const StringTable* table);
void RemoveStringTable(const StringTable* table);

// The text of string id from the first table that holds it.
bool LoadString(uint16_t id, std::string& text);

// The text of id in one table.
bool FindString(const StringTable& table, uint16_t id, std::string& text);

// ---- the other resources of a module: images, dialog, menu and accelerator templates

// An image by id, or by name when name is set (names compare without case); PNG or other image
// file bytes. Cursors carry their hot spot.
struct ImageResource {
    uint16_t id = 0;
    std::string name;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    int hotX = 0, hotY = 0;
};

struct ResourceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct DialogItemTemplate {
    uint16_t id = 0;
    std::string className;  // "Button", "Edit", "Static", "ComboBox", "ListBox", "ScrollBar"
    std::string text;
    ResourceRect rect;  // pixels, in the dialog's client area
    uint32_t style = 0;
    uint32_t exStyle = 0;
};

struct DialogTemplate {
    uint16_t id = 0;
    std::string caption;
    int cx = 0, cy = 0;  // pixels
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::string fontFace;
    int fontPointTenths = 0;
    std::vector<DialogItemTemplate> items;
};

struct MenuItemTemplate {
    uint32_t flags = 0;  // the window system's menu flags
    uint16_t id = 0;
    std::string text;
    std::vector<MenuItemTemplate> children;
};

struct MenuTemplate {
    uint16_t id = 0;
    std::string name;  // empty: by id only
    std::vector<MenuItemTemplate> items;
};

struct AccelEntry {
    uint8_t fVirt = 0;  // FVIRTKEY 1, FSHIFT 4, FCONTROL 8, FALT 0x10
    uint16_t key = 0;
    uint16_t cmd = 0;
};

struct AccelTemplate {
    uint16_t id = 0;
    std::string name;
    std::vector<AccelEntry> entries;
};

struct ResourceTable {
    std::string moduleName;
    std::vector<ImageResource> bitmaps, cursors, icons;
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<AccelTemplate> accelerators;
};

void EnterResourceTable(const ResourceTable* table);
void RemoveResourceTable(const ResourceTable* table);

// Lookups through the tables in the order they were entered; null when none holds it. A name
// is a resource name only: one with a folder separator finds nothing.
const ImageResource* FindBitmapResource(uint16_t id);
const ImageResource* FindBitmapResource(std::string_view name);
const ImageResource* FindCursorResource(uint16_t id);
const ImageResource* FindIconResource(uint16_t id);
const DialogTemplate* FindDialogTemplate(uint16_t id);
const MenuTemplate* FindMenuTemplate(uint16_t id);
const MenuTemplate* FindMenuTemplate(std::string_view name);
const AccelTemplate* FindAccelTemplate(uint16_t id);
const AccelTemplate* FindAccelTemplate(std::string_view name);

// True for a language code usable in a file name: 2 to 8 ASCII letters.
bool IsValidLanguageCode(std::string_view language);

}  // namespace ov
