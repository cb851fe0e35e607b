// The production start of a program written against the layer: the platform application, the
// program's application object and main window, and the message loop until the main window is
// gone. A program's main() calls runApplication and includes no platform header itself.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/application.h"

namespace ovui {

// Makes the platform application from the command line (the platform's own options, such as
// -platform, are taken out of argc and argv) with the layer's style, palette, fonts and input
// filter; then calls start, which makes the program's application object (so it is made after
// the platform application) and its main window. Runs the loop, with idle passes when it has
// nothing else to do, until the main window is destroyed; then destroys the windows left, the
// application object and the platform application, in that order. Returns 0, or 1 when start
// gives no application or no living main window.
int runApplication(int& argc, char** argv, const std::function<std::unique_ptr<Application>()>& start);

}  // namespace ovui
