// Drawing on a window during its paint cycle: the update region is the clip and coordinates are the
// window's client ones. The layer's painting grows this class; the paint plumbing lives here.
#pragma once
#include <memory>

#include "platform/ui/geometry.h"

namespace ovui {

class Painter {
public:
    struct Impl;
    explicit Painter(std::unique_ptr<Impl> impl);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void fillRect(const Rect& rect, Color color);
    // The bounding rectangle of the area being painted, in client coordinates.
    Rect clipBox() const;

    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
