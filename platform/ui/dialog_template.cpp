/*
 * Builds the child windows that a dialog template describes. createTemplateControls walks the
 * items in order, createItem picks the control class by its name and creates it under the parent,
 * and the font passed in is then set on the new window. A unique_ptr owns a control until its
 * creation succeeds; after that the window deletes itself. templateFont makes the font separately,
 * and its caller owns it.
 */
#include "platform/ui/dialog_template.h"

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/static_control.h"

namespace ovui {

namespace {
Window* createItem(Window& parent, const ov::DialogItemTemplate& item) {
    const Rect rect{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom};
    const std::string& c = item.className;
    // On failure control still owns the object and deletes it on return. On success auto-delete is
    // set before release(), since no smart pointer holds the window afterwards.
    auto made = [&](auto control, bool ok) -> Window* {
        if (!ok) return nullptr;
        control->setAutoDelete(true);
        return control.release();
    };
    if (c == "Button") {
        auto b = std::make_unique<Button>();
        // The result is kept in a variable because call arguments have no fixed order: with
        // create() written inside made(...), b could already be moved from.
        const bool ok = b->create(item.text, item.style, rect, &parent, item.id);
        return made(std::move(b), ok);
    }
    if (c == "Edit") {
        auto e = std::make_unique<Edit>();
        const bool ok = e->create(item.style, rect, &parent, item.id, item.exStyle);
        if (ok && !item.text.empty()) e->setText(item.text);
        return made(std::move(e), ok);
    }
    if (c == "Static") {
        auto s = std::make_unique<Static>();
        const bool ok = s->create(item.text, item.style, rect, &parent, item.id);
        return made(std::move(s), ok);
    }
    if (c == "ComboBox") {
        auto b = std::make_unique<ComboBox>();
        const bool ok = b->create(item.style, rect, &parent, item.id);
        return made(std::move(b), ok);
    }
    if (c == "ListBox") {
        auto b = std::make_unique<ListBox>();
        const bool ok = b->create(item.style, rect, &parent, item.id);
        return made(std::move(b), ok);
    }
    if (c == "ScrollBar") {
        auto b = std::make_unique<ScrollBar>();
        const bool ok = b->create(item.style, rect, &parent, item.id);
        return made(std::move(b), ok);
    }
    return nullptr;
}
}  // namespace

std::unique_ptr<Font> templateFont(const ov::DialogTemplate& t) {
    // Sizes are tenths of a point, so 85 means 8.5 points.
    if (t.fontFace.empty() || t.fontPointTenths <= 0) return nullptr;
    return std::make_unique<Font>(FontSpec::fromPointTenths(t.fontFace, t.fontPointTenths));
}

bool createTemplateControls(Window& parent, const ov::DialogTemplate& t, const Font* font) {
    for (const ov::DialogItemTemplate& item : t.items) {
        Window* w = createItem(parent, item);
        if (!w) return false;
        if (font) w->setFont(font, false);
    }
    return true;
}

}  // namespace ovui
