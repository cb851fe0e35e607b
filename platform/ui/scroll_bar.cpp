/*
 * Wraps a QScrollBar so that the parent window decides the position. A step, page or end action
 * reaches action(), which puts the thumb back and sends the parent WM_HSCROLL or WM_VSCROLL with
 * an SB_ code; the parent then moves the thumb with setPos. In a drag Qt moves the thumb itself:
 * the parent gets SB_THUMBTRACK on the way and SB_THUMBPOSITION at the release, after which the
 * bar returns to pos. The range methods, setPos and thumbRect need create to have run, as it makes
 * the bar.
 */
#include "platform/ui/scroll_bar.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/ui/controls_internal.h"

namespace ovui {

struct ScrollBar::Impl {
    ScrollBar* self = nullptr;
    QScrollBar* bar = nullptr;
    // The position the parent last set, which getPos returns; during a drag the bar's
    // sliderPosition can differ from it.
    int pos = 0;
    bool acted = false;  // an action since the press, ended by SB_ENDSCROLL

    void send(uint32_t code, int thumb) {
        Window* p = self->parent();
        if (!p) return;
        const uint32_t msg = (self->style() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        p->sendMessage(msg, makeWParam(code, uint32_t(thumb)), intptr_t(self->id()));
    }

    // Qt emits actionTriggered after it has moved sliderPosition but before the value follows, so
    // putting pos back here undoes the step. From pos 10 a SliderSingleStepAdd has made it 11; it
    // goes back to 10, and the parent answers SB_LINEDOWN with setPos(11) if it wants the move.
    void action(int a) {
        uint32_t code = 0;
        switch (a) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: send(SB_THUMBTRACK, bar->sliderPosition()); acted = true; return;
        default: return;
        }
        // The thumb stays: the parent sets the position.
        bar->setSliderPosition(pos);
        acted = true;
        send(code, 0);
    }
};

ScrollBar::ScrollBar() : m_bar(std::make_unique<Impl>()) { m_bar->self = this; }
ScrollBar::~ScrollBar() { destroy(); }

bool ScrollBar::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    Impl& d = *m_bar;
    d.bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    d.bar->setRange(0, 100);
    d.bar->setSingleStep(1);
    d.bar->setPageStep(1);
    d.bar->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(d.bar, &QAbstractSlider::actionTriggered, signalContext(*this), [this](int a) { m_bar->action(a); });
    QObject::connect(d.bar, &QAbstractSlider::sliderReleased, signalContext(*this), [this] {
        Impl& b = *m_bar;
        b.send(SB_THUMBPOSITION, b.bar->sliderPosition());
        // Where the parent put it, or back where it was.
        if (b.bar) b.bar->setValue(b.pos);
    });
    return createControl(*this, "ScrollBar", "", style, 0, rect, parent, controlId, d.bar);
}

void ScrollBar::setRange(int min, int max) {
    m_bar->bar->setRange(min, max);
    // std::clamp needs a low bound no greater than the high one, so a range of 5 to 3 is clamped
    // as 5 to 5.
    m_bar->pos = std::clamp(m_bar->pos, min, std::max(min, max));
    m_bar->bar->setValue(m_bar->pos);
}

int ScrollBar::minimum() const { return m_bar->bar->minimum(); }
int ScrollBar::maximum() const { return m_bar->bar->maximum(); }

void ScrollBar::setPos(int pos) {
    m_bar->pos = std::clamp(pos, minimum(), maximum());
    m_bar->bar->setValue(m_bar->pos);
}

int ScrollBar::getPos() const { return m_bar->pos; }

Rect ScrollBar::thumbRect() const {
    QScrollBar* b = m_bar->bar;
    QStyleOptionSlider opt;
    opt.initFrom(b);
    opt.subControls = QStyle::SC_All;
    opt.orientation = b->orientation();
    opt.minimum = b->minimum();
    opt.maximum = b->maximum();
    opt.sliderPosition = b->sliderPosition();
    opt.sliderValue = b->value();
    opt.singleStep = b->singleStep();
    opt.pageStep = b->pageStep();
    opt.upsideDown = false;
    if (b->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    // The style answers in the bar's own coordinates; the offset below carries the result over to
    // the client area.
    const QRect r = b->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, b);
    const Rect e = impl().edges();
    return fromQRect(r).offset(b->x() - e.left, b->y() - e.top);
}

void ScrollBar::onLButtonUp(uint32_t flags, Point point) {
    Window::onLButtonUp(flags, point);
    // The flag is cleared before the send, so a release nested in the parent's handler sends no
    // second SB_ENDSCROLL. A release without an action before it sends none.
    if (m_bar->acted && id()) {
        m_bar->acted = false;
        m_bar->send(SB_ENDSCROLL, 0);
    }
}

}  // namespace ovui
