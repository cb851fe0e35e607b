// The progress control: a bar filled in the highlight colour to the part of its range that its
// position has reached. The position stays within the range; a step past the upper end starts
// again at the lower end, as the common control does.
#pragma once
#include "platform/ui/window.h"

namespace ovui {

class ProgressCtrl : public Window {
public:
    // Range 0..100, step 10, position 0; tips on for the window.
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);

    // An empty or reversed range is refused; the position is brought into the new one.
    bool setRange(int lower, int upper);
    void getRange(int& lower, int& upper) const;
    // Each answers the previous value.
    int setStep(int step);
    int setPos(int pos);
    int stepIt();
    int getPos() const { return m_pos; }
    // The filled part in client coordinates (empty at the lower end).
    Rect barRect() const;

protected:
    bool onEraseBkgnd(Painter& painter) override;
    void onPaint(Painter& painter) override;

private:
    int m_lower = 0, m_upper = 100, m_step = 10, m_pos = 0;
};

}  // namespace ovui
