// Tells a drag from a click after a press, without a nested loop: the detector takes the input hook
// and the capture from the press until it decides, then puts the hook it replaced back and answers.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/geometry.h"

namespace ovui {

class Window;

enum class DragStart {
    Started,    // the pointer left the drag rectangle, or the drag delay passed
    Stopped,    // a press or release of either button came first (it goes on to the window)
    Cancelled,  // Escape
};

class DragStartDetector {
public:
    using Answer = std::function<void(DragStart outcome)>;
    DragStartDetector();
    // Ends a detection still running without answering.
    ~DragStartDetector();
    DragStartDetector(const DragStartDetector&) = delete;
    DragStartDetector& operator=(const DragStartDetector&) = delete;

    // From a press at a client point of window: captures the mouse and watches the input until it
    // decides. A detection already running ends first, unanswered.
    void begin(Window& window, Point pressPoint, Answer answer);
    bool detecting() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
