// The static control ("Static"): text painted by the layer in the colours its parent answers.
#pragma once
#include "platform/ui/window.h"

namespace ovui {

inline constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_NOPREFIX = 0x80;

class Static : public Window {
public:
    bool create(const std::string& text, uint32_t style, const Rect& rect, Window* parent, uint32_t controlId);
    void setText(const std::string& text) override;

protected:
    bool onEraseBkgnd(Painter& painter) override;
    void onPaint(Painter& painter) override;
};

}  // namespace ovui
