/*
 * Logs where the platform's top-level windows and their clickable parts are, in screen
 * coordinates. An application-wide event filter marks a window as fresh when it is shown, and its
 * first paint after that queues one report. The report picks its lines by widget type and hands
 * each to the log callback; activation is logged straight away, outside that path.
 */
#include "platform/ui/tests/xvfb_probe_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSet>

#include <utility>

namespace ovui::probe {
namespace {

std::string text(const QString& s) { return s.toStdString(); }

std::string at(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

class Watcher : public QObject {
public:
    Watcher(LogLine log, std::string picture) : m_log(std::move(log)), m_picture(std::move(picture)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (!object->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(object);
        switch (event->type()) {
        case QEvent::Show:
            // A window hidden and shown again is marked again, so it is reported again from its
            // new position.
            if (w->isWindow()) m_fresh.insert(w);
            break;
        case QEvent::Paint:
            // Reported after the paint, once the window is on the screen.
            if (m_fresh.remove(w)) {
                // The report runs on a later pass of the event loop; by then the window may be
                // deleted, which clears the guard, or hidden.
                QPointer<QWidget> guard(w);
                QMetaObject::invokeMethod(this, [this, guard] {
                    if (guard && guard->isVisible()) report(guard);
                }, Qt::QueuedConnection);
            }
            break;
        case QEvent::WindowActivate:
            if (w->isWindow()) m_log("at active " + text(w->windowTitle()));
            break;
        default: break;
        }
        // False lets the event go on to its widget, so watching doesn't change how the program
        // behaves.
        return false;
    }

private:
    // Popups and boxes return early, while a main window adds its menu titles and the screen size
    // and then shares the closing line with plain windows. That closing line comes after the
    // positions, so once it is read they are already in the log.
    void report(QWidget* w) {
        if (auto* menu = qobject_cast<QMenu*>(w)) return reportPopup(menu);
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            for (QAbstractButton* b : box->buttons())
                m_log("at button " + text(b->text()) + " " + at(b->mapToGlobal(b->rect().center())));
            m_log("at box " + text(box->windowTitle()));
            return;
        }
        if (auto* frame = qobject_cast<QMainWindow*>(w)) {
            if (QMenuBar* bar = frame->menuBar())
                for (QAction* a : bar->actions())
                    m_log("at title " + text(a->text()) + " " + at(bar->mapToGlobal(bar->actionGeometry(a).center())));
            const QSize screen = QGuiApplication::primaryScreen()->size();
            m_log("at screen " + std::to_string(screen.width()) + " " + std::to_string(screen.height()));
        }
        m_log("at shown " + text(w->windowTitle()));
    }

    void reportPopup(QMenu* menu) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) m_log("at item " + text(a->text()) + " " + at(menu->mapToGlobal(menu->actionGeometry(a).center())));
        const QRect r(menu->mapToGlobal(QPoint(0, 0)), menu->size());
        const bool fromBar = qobject_cast<QMenuBar*>(menu->parentWidget()) != nullptr;
        if (fromBar && !m_picture.empty()) {
            // Emptying the member makes the grab happen once; popups not parented to a menu bar
            // leave it for later.
            const std::string picture = std::exchange(m_picture, std::string());
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(picture), "PNG");
            std::string own = picture;
            // Inserts before a four-character extension, so the path must end in one: shot.png
            // gives shot-popup.png.
            own.insert(own.size() - 4, "-popup");
            menu->grab().save(QString::fromStdString(own), "PNG");
            m_log("at picture " + picture + " " + own + " " + at(r.topLeft()) + " " + std::to_string(r.width()) + " " +
                  std::to_string(r.height()));
        }
        m_log("at popup " + (menu->title().isEmpty() ? std::string("-") : text(menu->title())) + " " + at(r.topLeft()) +
              " " + std::to_string(r.width()) + " " + std::to_string(r.height()));
    }

    LogLine m_log;
    std::string m_picture;
    // The pointers serve only as keys here and are not dereferenced through the set.
    QSet<QWidget*> m_fresh;
};

}  // namespace

void watchPlatformWindows(LogLine log, const std::string& picturePath) {
    auto* watcher = new Watcher(std::move(log), picturePath);
    // The application object must already exist; as parent it also deletes the watcher.
    watcher->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(watcher);
}

}  // namespace ovui::probe
