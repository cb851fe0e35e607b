// Windows made from dialog templates: the template's controls in template order (which is their
// z-order and tab order) with the template's font, shared by dialogs, form views and dialog bars.
#pragma once
#include <memory>

#include "platform/core/resource.h"
#include "platform/ui/font.h"

namespace ovui {

class Window;

// The template's font, nullptr when it names none.
std::unique_ptr<Font> templateFont(const ov::DialogTemplate& t);
// Creates each item as a layer control of its class under parent (deleted with its window);
// false when a class is unknown or a control fails.
bool createTemplateControls(Window& parent, const ov::DialogTemplate& t, const Font* font);

}  // namespace ovui
