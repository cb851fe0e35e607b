/*
 * Plays a scripted drag against the windows' drop targets, and separately sends a widget the Qt
 * events of a drop from outside. Queued steps become enter, over and leave calls as the window
 * under the pointer changes, and the run ends in a drop or a leave. Each target call and the final
 * effect are recorded for the test to check.
 */
#include "platform/ui/testing/fake_drag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>

#include "platform/ui/message.h"
#include "platform/ui/ui_internal.h"

namespace ovui::test {

void FakeDragRunner::moveTo(Window& window, Point client) { m_steps.push_back({window.id(), client}); }

uint32_t FakeDragRunner::run(const DataSource& source, uint32_t allowedEffects) {
    auto data = DataObject::fromSource(source);
    auto point = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    WindowId current = 0;  // the window whose target the drag is over
    uint32_t answer = DROPEFFECT_NONE;
    Point last;
    // Looked up by id at each use rather than kept as a pointer, because a target's handler may
    // destroy a window between steps.
    auto targetOf = [](WindowId id) -> std::pair<Window*, DropTarget*> {
        Window* w = Window::fromId(id);
        return {w, w ? dropTargetOf(*w) : nullptr};
    };
    auto leave = [&] {
        if (auto [w, target] = targetOf(current); target) {
            calls.push_back(w->text() + " leave");
            target->onDragLeave();
        }
        current = 0;
    };
    for (const Step& step : m_steps) {
        auto [w, target] = targetOf(step.window);
        // Steps over A, A, B, both with targets, give A enter, A over, A leave, B enter.
        if (step.window != current) {
            leave();
            if (!target) continue;
            current = step.window;
            calls.push_back(w->text() + " enter " + point(step.point));
            // Masked by what the source allows: a target answering copy to a move-only drag leaves
            // DROPEFFECT_NONE, so the release below becomes a leave.
            answer = target->onDragEnter(*data, MK_LBUTTON, step.point) & allowedEffects;
        } else if (target) {
            calls.push_back(w->text() + " over " + point(step.point));
            answer = target->onDragOver(MK_LBUTTON, step.point) & allowedEffects;
        }
        last = step.point;
    }
    // The steps serve one run; the chosen ending and drop keys stay for the next.
    m_steps.clear();
    uint32_t effect = DROPEFFECT_NONE;
    auto [w, target] = targetOf(current);
    if (m_drop && target && answer != DROPEFFECT_NONE) {
        calls.push_back(w->text() + " drop " + point(last));
        effect = target->onDrop(*data, m_dropKeys, last) & allowedEffects;
    } else {
        leave();
    }
    runs.push_back({source.formats(), allowedEffects, effect});
    return effect;
}

uint32_t platformDrop(Window& window, Point client, const std::map<std::string, std::string>& data) {
    QWidget* widget = window.impl().widget;
    QMimeData mime;
    for (const auto& [type, bytes] : data) mime.setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
    const Point screen = window.clientToScreen(client);
    const QPointF at = widget->mapFromGlobal(QPoint(screen.x, screen.y));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A refused enter ends the drag, so the widget gets no drop event.
    if (!enter.isAccepted()) return DROPEFFECT_NONE;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

}  // namespace ovui::test
