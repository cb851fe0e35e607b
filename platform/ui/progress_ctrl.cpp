/*
 * Keeps a position within a range and paints the part reached as a bar. Each change of range or
 * position clamps the position, and barRect turns it into pixels. Painting has two steps:
 * onEraseBkgnd fills the whole client area, then onPaint lays the bar over it.
 */
#include "platform/ui/progress_ctrl.h"

#include <algorithm>

#include "platform/ui/colors.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/painter.h"

namespace ovui {

bool ProgressCtrl::create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId) {
    if (!createControl(*this, "ProgressCtrl", "", style | WS_CHILD, 0, rect, parent, controlId, nullptr)) return false;
    enableToolTips(true);
    return true;
}

bool ProgressCtrl::setRange(int lower, int upper) {
    if (upper <= lower) return false;
    m_lower = lower;
    m_upper = upper;
    m_pos = std::clamp(m_pos, m_lower, m_upper);
    invalidate();
    return true;
}

void ProgressCtrl::getRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
}

int ProgressCtrl::setStep(int step) {
    const int old = m_step;
    m_step = step;
    return old;
}

int ProgressCtrl::setPos(int pos) {
    const int old = m_pos;
    m_pos = std::clamp(pos, m_lower, m_upper);
    if (m_pos != old) invalidate();
    return old;
}

int ProgressCtrl::stepIt() {
    const int old = m_pos;
    int next = m_pos + m_step;
    // Wraps by the overshoot: in 0..100 with step 10, 95 becomes 105 and then 5, while landing
    // exactly on 100 stays there. The clamp below catches a step longer than the range: 50 plus
    // 200 gives 250, then 150, then 100.
    if (next > m_upper) next = m_lower + (next - m_upper);
    if (next < m_lower) next = m_upper - (m_lower - next);
    m_pos = std::clamp(next, m_lower, m_upper);
    invalidate();
    return old;
}

Rect ProgressCtrl::barRect() const {
    const Rect client = clientRect();
    const long long span = m_upper - m_lower;
    // Rounds down: position 33 of 0..100 in a client 150 pixels wide fills 49.
    const int filled = span > 0 ? int((long long)(m_pos - m_lower) * client.width() / span) : 0;
    return {client.left, client.top, client.left + filled, client.bottom};
}

bool ProgressCtrl::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), System::sysColor(COLOR_BTNFACE));
    return true;
}

void ProgressCtrl::onPaint(Painter& painter) {
    const Rect bar = barRect();
    if (bar.width() > 0) painter.fillRect(bar, System::sysColor(COLOR_HIGHLIGHT));
}

}  // namespace ovui
