/*
 * Shows a line by laying a child widget, filled with one colour, on top of a window's other
 * children. show stores width and colour and leaves the rest to move, which makes the widget at
 * first use, places it and raises it. hide keeps the widget for the next move.
 */
#include "platform/ui/feedback_line.h"

#include <QPaintEvent>
#include <QPointer>

#include <algorithm>

#include "platform/ui/ui_internal.h"

namespace ovui {
namespace {

class LineWidget : public QWidget {
public:
    explicit LineWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color);
    }
};

}  // namespace

struct FeedbackLine::Impl {
    Window* over = nullptr;
    WindowId overId = 0;
    // The parent widget may delete this one along with itself. The pointer then turns null, so the
    // destructor deletes nothing and isShown answers false.
    QPointer<LineWidget> widget;
    int width = 1;
    Color color;
    Rect rect;
};

FeedbackLine::FeedbackLine(Window* over) : m_impl(std::make_unique<Impl>()) {
    m_impl->over = over;
    m_impl->overId = over ? over->id() : 0;
}

FeedbackLine::~FeedbackLine() { delete m_impl->widget.data(); }

void FeedbackLine::show(Point from, Point to, int width, Color color) {
    m_impl->width = std::max(1, width);
    m_impl->color = color;
    move(from, to);
}

void FeedbackLine::move(Point from, Point to) {
    Impl& d = *m_impl;
    // The id is tested before over is followed, because the window may have gone since the
    // constructor stored the pointer.
    if (!Window::isWindow(d.overId) || !d.over->impl().widget) return;
    // For width 4, before is 1: a vertical line at x = 10 gets left 9 and right 13, one pixel
    // before the point and two after it.
    const int w = d.width, before = (w - 1) / 2;
    Rect r{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
    if (from.x == to.x) r.left -= before, r.right = r.left + w;
    if (from.y == to.y) r.top -= before, r.bottom = r.top + w;
    d.rect = r;
    if (!d.widget) d.widget = new LineWidget(d.over->impl().widget);
    d.widget->color = toQColor(d.color);
    const Rect e = d.over->impl().edges();
    d.widget->setGeometry(toQRect(r.offset(e.left, e.top)));
    d.widget->raise();
    d.widget->show();
    d.widget->update();
}

void FeedbackLine::hide() {
    if (m_impl->widget) m_impl->widget->hide();
    m_impl->rect = {};
}

bool FeedbackLine::isShown() const { return m_impl->widget && !m_impl->widget->isHidden(); }
Rect FeedbackLine::rect() const { return isShown() ? m_impl->rect : Rect{}; }

}  // namespace ovui
