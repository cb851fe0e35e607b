// A line shown over a window's client area outside painting (drag and resize feedback): a
// mouse-transparent overlay above the window's children, solid in its colour.
#pragma once
#include <memory>

#include "platform/ui/geometry.h"

namespace ovui {

class Window;

class FeedbackLine {
public:
    explicit FeedbackLine(Window* over);
    ~FeedbackLine();
    FeedbackLine(const FeedbackLine&) = delete;
    FeedbackLine& operator=(const FeedbackLine&) = delete;

    // A horizontal or vertical line from one client point to another, width pixels across
    // (centred on it, the spare pixel right or below); other lines fill their bounding box.
    void show(Point from, Point to, int width, Color color);
    void move(Point from, Point to);  // keeps width and colour
    void hide();
    bool isShown() const;
    Rect rect() const;  // client coordinates of over, empty when hidden

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
