// Posting a message to a window, for code below the user interface. The user-interface layer
// installs the poster; until then nothing can be posted.
#pragma once
#include <cstdint>

namespace ov {

using WindowHandle = uintptr_t;
using WindowPoster = bool (*)(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam);

void SetWindowPoster(WindowPoster poster);
// False when no poster is installed or the window does not take the message.
bool PostWindowMessage(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam);

}  // namespace ov
