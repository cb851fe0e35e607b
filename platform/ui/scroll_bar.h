// The scroll bar control ("ScrollBar"): the parent gets SB_ codes and sets the position itself;
// the thumb follows only a drag.
#pragma once
#include <memory>

#include "platform/ui/window.h"

namespace ovui {

inline constexpr uint32_t SBS_HORZ = 0x0, SBS_VERT = 0x1;
inline constexpr uint32_t SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
                          SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7,
                          SB_ENDSCROLL = 8;

class ScrollBar : public Window {
public:
    ScrollBar();
    ~ScrollBar() override;
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    bool isControl() const override { return true; }

    void setRange(int min, int max);  // negative ranges too
    int minimum() const;
    int maximum() const;
    void setPos(int pos);
    int getPos() const;
    // The thumb in client coordinates.
    Rect thumbRect() const;

protected:
    void onLButtonUp(uint32_t flags, Point point) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_bar;
};

}  // namespace ovui
