/*
 * Takes a program from its command line to its exit code, and lets code below the interface wait
 * on descriptors without freezing the windows. runApplication checks for a display, makes the
 * platform application while a temporary message handler is installed, connects the run loop, runs
 * until the main window is gone and then takes everything down in reverse. The connection is one
 * notifier on the posted calls' descriptor plus a wait hook pointing at waitInLoop. That wait runs
 * a nested event loop and borrows the shared input hook, which it puts back afterwards. Notifiers
 * need the platform application, so connecting follows its creation and disconnecting precedes its
 * destruction.
 */
#include "platform/ui/start.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/run_loop.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {

// The palette is read back from the style, so the style has to be set first.
void setUpPlatformApplication() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont("DejaVu Sans", 8));
    installInputFilter();
    ensureDispatcher();
}

std::string noDisplayMessage(const std::string& program, const std::string& reason) {
    return program + ": " + reason +
           ". Run it with DISPLAY naming a running X server (a virtual one such as Xvfb will do: "
           "xvfb-run " + program + "), or without windows on the screen with QT_QPA_PLATFORM=offscreen.";
}

// A variable that is set but empty counts as unset.
std::string missingDisplayReason(int argc, char** argv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return {};
    }
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-platform") == 0) return {};
    return "no display is set (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all empty)";
}

namespace {

// "/usr/bin/edit" gives "edit"; a name without a slash is used whole.
std::string ProgramName(int argc, char** argv) {
    if (argc < 1 || !argv[0]) return "program";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

// The platform ends the process when it cannot open its display: while the platform
// application is made, such an end says why in the program's words instead, without a core.
std::string g_startingProgram;
// The platform's other messages meanwhile: shown once it is up, so that a failure is one line.
std::vector<std::string> g_startupMessages;
// Installed only while the QApplication is constructed. Other messages are stored, and a fatal one
// ends the process here with _Exit, which runs no destructors or exit handlers and does not abort.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        g_startupMessages.push_back(text.toLocal8Bit().toStdString());
        return;
    }
    // The platform's first word on it names the display; its last only says that it gave up.
    const std::string cause = g_startupMessages.empty() ? text.simplified().toStdString() : g_startupMessages.front();
    const std::string reason = "the display cannot be opened (" + cause + ")";
    std::fprintf(stderr, "%s\n", noDisplayMessage(g_startingProgram, reason).c_str());
    std::fflush(stderr);
    std::_Exit(kNoDisplayExitCode);
}

// Not null exactly while the run loop is connected; waitInLoop reads it to decide whether it must
// serve posted calls itself.
QSocketNotifier* g_postedCalls = nullptr;

bool IsRefusedInput(uint32_t message) {
    switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Only the presses among the refused messages beep. A key's WM_CHAR and WM_KEYUP are swallowed
// silently, so one keystroke gives one beep.
bool IsPress(uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_LBUTTONDOWN ||
           message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
}

// The index of the first readable descriptor, -1 when none is, -2 when one is not open.
int FirstReadable(const std::vector<int>& descriptors) {
    // The zero timeout makes this a check that never blocks. Hang-up and error count as readable,
    // so the waiter wakes to find them by reading. With {5, 7} both readable the answer is 0, the
    // position and not the descriptor.
    std::vector<pollfd> fds;
    for (int fd : descriptors) fds.push_back({fd, POLLIN, 0});
    int n;
    do {
        n = poll(fds.data(), fds.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -2;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents & POLLNVAL) return -2;
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) return int(i);
    }
    return -1;
}

}  // namespace

// A second call changes nothing while a notifier exists.
void connectRunLoop() {
    if (g_postedCalls) return;
    g_postedCalls = new QSocketNotifier(ov::PostedCallsDescriptor(), QSocketNotifier::Read);
    QObject::connect(g_postedCalls, &QSocketNotifier::activated, [] { ov::RunPostedCalls(); });
    ov::SetLoopWaitHook(&waitInLoop);
}

void disconnectRunLoop() {
    ov::SetLoopWaitHook(nullptr);
    delete g_postedCalls;
    g_postedCalls = nullptr;
}

int waitInLoop(const std::vector<int>& descriptors) {
    // This also catches negative descriptors, which poll would silently skip.
    for (int fd : descriptors)
        if (fcntl(fd, F_GETFD) < 0) return -1;
    // A descriptor that is ready already is answered without a nested loop or a change of input
    // hook.
    int found = FirstReadable(descriptors);
    if (found != -1) return found < 0 ? -1 : found;
    QEventLoop loop;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    // Every notifier leads here, and all descriptors are polled again, so the first in the given
    // order wins whichever notifier fired. A wake-up with nothing readable leaves the loop
    // running. The notifiers are switched off before quitting because a descriptor still unread
    // would keep firing them.
    auto check = [&] {
        const int first = FirstReadable(descriptors);
        if (first == -1) return;
        found = first;
        for (auto& n : notifiers) n->setEnabled(false);
        loop.quit();
    };
    for (int fd : descriptors) {
        notifiers.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read));
        QObject::connect(notifiers.back().get(), &QSocketNotifier::activated, &loop, check);
    }
    // Without a connected loop the wait serves the posted calls itself.
    std::unique_ptr<QSocketNotifier> posted;
    if (!g_postedCalls) {
        posted = std::make_unique<QSocketNotifier>(ov::PostedCallsDescriptor(), QSocketNotifier::Read);
        QObject::connect(posted.get(), &QSocketNotifier::activated, &loop, [] { ov::RunPostedCalls(); });
        // Calls posted before the wait began run at once.
        ov::RunPostedCalls();
    }
    UiState& s = ui();
    // Nested waits each save the hook they found and restore it on leaving, so the outer wait's
    // refusal survives the inner one.
    InputHook previous = s.inputHook;
    s.inputHook = [](Message& msg) {
        if (!IsRefusedInput(msg.message)) return false;
        if (IsPress(msg.message)) Prompt::instance().beep(MB_OK);
        return true;
    };
    loop.exec();
    ui().inputHook = std::move(previous);
    // found is still negative when something else ended the loop, such as the application
    // quitting, and that is answered as -1 too.
    return found < 0 ? -1 : found;
}

int runApplication(int& argc, char** argv, const std::function<std::unique_ptr<Application>()>& start) {
    // Taken before QApplication is made, since that edits argc and argv.
    const std::string program = ProgramName(argc, argv);
    if (const std::string reason = missingDisplayReason(argc, argv); !reason.empty()) {
        std::fprintf(stderr, "%s\n", noDisplayMessage(program, reason).c_str());
        return kNoDisplayExitCode;
    }
    g_startingProgram = program;
    const QtMessageHandler before = qInstallMessageHandler(StartupMessageHandler);
    auto platform = std::make_unique<QApplication>(argc, argv);
    // The former handler is back before the stored messages are printed, so later ones no longer
    // land in the store.
    qInstallMessageHandler(before);
    for (const std::string& message : g_startupMessages) std::fprintf(stderr, "%s\n", message.c_str());
    g_startupMessages.clear();
    // The main window's destruction ends the loop, not the last window the platform closes.
    QApplication::setQuitOnLastWindowClosed(false);
    setUpPlatformApplication();
    connectRunLoop();
    // Stays 1 when the loop never runs, and exitInstance is then given that 1.
    int code = 1;
    {
        std::unique_ptr<Application> app = start ? start() : nullptr;
        Window* main = app ? app->mainWindow() : nullptr;
        if (main && Window::isWindow(main->id())) {
            // Set only around the loop, so destroying windows during the teardown below no longer
            // refers to it.
            ui().quitWhenGone = main->id();
            code = QApplication::exec();
            ui().quitWhenGone = 0;
        }
        if (app) code = app->exitInstance(code);
        // Windows go while the application object still exists. What their destruction posted is
        // drained next, and deferred deletions are carried out by hand because no loop will run
        // again to do it.
        for (Window* w : topLevelWindows()) w->destroy();
        drainPostedMessages();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }
    disconnectRunLoop();
    platform.reset();
    return code;
}

}  // namespace ovui
