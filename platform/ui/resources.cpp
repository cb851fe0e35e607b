/*
 * Turns entries of the core resource tables into bitmaps and cursors, passes templates through as
 * found, and loads the library that holds a language's resources. A ResourcePack stands for one
 * initialised library: load checks the code, opens the library and runs its init entry, and the
 * destructor runs the exit entry before the library is released.
 */
#include "platform/ui/resources.h"

#include "platform/core/library.h"
#include "platform/core/text.h"

namespace ovui {
namespace {

Bitmap fromResource(const ov::ImageResource* r) { return r ? Bitmap::fromBytes(r->bytes, r->size) : Bitmap(); }

}  // namespace

Bitmap Resources::loadBitmap(uint16_t id) { return fromResource(ov::FindBitmapResource(id)); }
Bitmap Resources::loadBitmap(std::string_view name) { return fromResource(ov::FindBitmapResource(name)); }

CursorImage Resources::loadCursor(uint16_t id) {
    CursorImage c;
    // Without a match the result keeps a null image and id 0. With one, the id is set even if the
    // bytes do not decode, so isNull is the test to use.
    if (const ov::ImageResource* r = ov::FindCursorResource(id)) {
        c.image = fromResource(r);
        c.hotSpot = {r->hotX, r->hotY};
        c.id = id;
    }
    return c;
}

Bitmap Resources::loadIcon(uint16_t id) { return fromResource(ov::FindIconResource(id)); }
const ov::DialogTemplate* Resources::findDialogTemplate(uint16_t id) { return ov::FindDialogTemplate(id); }
const ov::MenuTemplate* Resources::findMenuTemplate(uint16_t id) { return ov::FindMenuTemplate(id); }
const ov::MenuTemplate* Resources::findMenuTemplate(std::string_view name) { return ov::FindMenuTemplate(name); }
const ov::AccelTemplate* Resources::findAccelTable(uint16_t id) { return ov::FindAccelTemplate(id); }
const ov::AccelTemplate* Resources::findAccelTable(std::string_view name) { return ov::FindAccelTemplate(name); }

struct ResourcePack::Impl {
    std::unique_ptr<ov::Library> library;
    void (*exit)() = nullptr;
};

std::unique_ptr<ResourcePack> ResourcePack::load(const std::string& language, std::string& error) {
    // Language resource libraries carry their language in upper case.
    const std::string lang = ov::ToUpper(language);
    // Checked before the code becomes part of the library's name; "de" gives "uirespack.DE".
    if (!ov::IsValidLanguageCode(lang)) {
        error = "language code must be 2 to 8 letters: \"" + lang + "\"";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->library = ov::Library::Load("uirespack." + lang, error);
    if (!impl->library) return nullptr;
    // The names carry the 32-bit stdcall decoration, a leading underscore and @0 for no argument
    // bytes, and must match the library's exports exactly.
    auto init = impl->library->EntryAs<int (*)()>("_ResourceDLLInit@0");
    impl->exit = impl->library->EntryAs<void (*)()>("_ResourceDLLExit@0");
    // Both entries are required before init runs, so a library that could not be shut down is
    // never started.
    if (!init || !impl->exit) {
        error = "resource library " + impl->library->path() + " has no ResourceDLLInit or ResourceDLLExit entry";
        return nullptr;
    }
    init();
    return std::unique_ptr<ResourcePack>(new ResourcePack(std::move(impl)));
}

ResourcePack::ResourcePack(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

ResourcePack::~ResourcePack() {
    // The exit code lives in the library, so it must run here, before m_impl is destroyed and
    // releases it.
    if (m_impl->exit) m_impl->exit();
}

const std::string& ResourcePack::path() const { return m_impl->library->path(); }

}  // namespace ovui
