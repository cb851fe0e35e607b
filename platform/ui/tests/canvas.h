// A window whose paint runs a test's drawing, and the ink found in a picture.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/painter.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/window.h"

namespace ovui::test {

class Canvas : public Window {
public:
    std::function<void(Painter&)> draw;
    std::vector<Point> presses;  // left-button presses, client points

    bool make(Rect rect, Color background = Color::rgb(255, 255, 255), Window* parent = nullptr,
              uint32_t style = 0) {
        CreateParams p;
        p.parent = parent;
        p.rect = rect;
        p.style = style | WS_VISIBLE | (parent ? WS_CHILD : 0);
        p.background = background;
        return create(p);
    }

protected:
    void onPaint(Painter& painter) override {
        if (draw) draw(painter);
    }
    void onLButtonDown(uint32_t, Point point) override { presses.push_back(point); }
};

// The bounding box of the pixels in rect that differ from background.
inline Rect inkBox(const Picture& p, Rect rect, Color background) {
    Rect box{rect.right, rect.bottom, rect.left, rect.top};
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (p.pixel(x, y) == background) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

inline std::string hex(Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.red(), c.green(), c.blue());
    return buf;
}

}  // namespace ovui::test
