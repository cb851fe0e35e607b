// A window's picture as the screen would show it, rendered off the screen (also without a
// window system: the offscreen platform draws the same widgets).
#pragma once
#include <string>

namespace ovui {

class Window;

// The window and its children drawn now, encoded as PNG into bytes; false when the window has no
// platform widget or the picture cannot be encoded.
bool renderPng(Window& window, std::string& bytes);

}  // namespace ovui
