#include "platform/ui/start.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {

void setUpPlatformApplication() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont("DejaVu Sans", 8));
    installInputFilter();
    ensureDispatcher();
}

int runApplication(int& argc, char** argv, const std::function<std::unique_ptr<Application>()>& start) {
    auto platform = std::make_unique<QApplication>(argc, argv);
    // The main window's destruction ends the loop, not the last window the platform closes.
    QApplication::setQuitOnLastWindowClosed(false);
    setUpPlatformApplication();
    int code = 1;
    {
        std::unique_ptr<Application> app = start ? start() : nullptr;
        Window* main = app ? app->mainWindow() : nullptr;
        if (main && Window::isWindow(main->id())) {
            ui().quitWhenGone = main->id();
            code = QApplication::exec();
            ui().quitWhenGone = 0;
        }
        for (Window* w : topLevelWindows()) w->destroy();
        drainPostedMessages();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }
    platform.reset();
    return code;
}

}  // namespace ovui
