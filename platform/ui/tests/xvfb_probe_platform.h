// What the probe program reads of the platform's own windows for its driver: where the menu
// bar's titles, an open popup's items and a box's buttons are on the screen, which top-level
// window is active, and a picture of the screen with the first popup open. Each report is one
// log line, written once the window is painted (so it is on the screen when the driver acts).
#pragma once
#include <functional>
#include <string>

namespace ovui::probe {

using LogLine = std::function<void(const std::string&)>;

// Watches the platform application's windows from now on; with picturePath not empty, the
// screen is grabbed to it (and the popup's own rendering beside it, as <name>-popup.png) when
// the first popup of a menu bar is painted.
void watchPlatformWindows(LogLine log, const std::string& picturePath);

}  // namespace ovui::probe
