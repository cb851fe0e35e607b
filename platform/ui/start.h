// The production start of a program written against the layer: the platform application, the
// program's application object and main window, and the message loop until the main window is
// gone. A program's main() calls runApplication and includes no platform header itself.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"

namespace ovui {

// What runApplication answers when there is no display to open.
inline constexpr int kNoDisplayExitCode = 2;

// Makes the platform application from the command line (the platform's own options, such as
// -platform, are taken out of argc and argv) with the layer's style, palette, fonts and input
// filter, and connects the run loop (below); then calls start, which makes the program's
// application object (so it is made after the platform application) and its main window. Runs
// the loop, with idle passes when it has nothing else to do, until the main window is destroyed;
// then asks the application's exitInstance for the exit code, destroys the windows left, the
// application object and the platform application, in that order. The loop's answer is 0, or 1
// when start gives no application or no living main window.
//
// Without a display (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM and no -platform option),
// or when the platform cannot open the one named, it writes one line to standard error that
// names the program, the cause and the two ways out (an X server such as Xvfb, or
// QT_QPA_PLATFORM=offscreen) and answers kNoDisplayExitCode without calling start.
int runApplication(int& argc, char** argv, const std::function<std::unique_ptr<Application>()>& start);

// The line runApplication writes when there is no display; reason says why.
std::string noDisplayMessage(const std::string& program, const std::string& reason);
// Empty when the environment or the command line names a display or a platform, else the reason.
std::string missingDisplayReason(int argc, char** argv);

// The thread's run loop as the code below the interface sees it (platform/core/run_loop.h):
// calls posted with ov::PostToLoop run in the platform's loop, and ov::WaitInLoop waits in a
// nested loop of the layer (waitInLoop). runApplication connects it; tests connect it themselves.
void connectRunLoop();
// Posted calls are left to whoever runs them, and ov::WaitInLoop has its plain wait again.
void disconnectRunLoop();
// The nested wait: until one of descriptors becomes readable (the index of the first readable
// one in the order given), or -1 for a descriptor that is not open. Meanwhile the layer's events,
// timers, posted messages and posted calls are served, and keys and clicks of the layer's
// windows are refused with a beep.
int waitInLoop(const std::vector<int>& descriptors);

}  // namespace ovui
