// COVActiveXEvents, where an embedded control's host (COVActiveXContainer) sends the control's
// events and the change of its watched property: the window it is a child of, when that window
// takes them (every applet does).
#pragma once
#include <string>

#include "common/object_base.h"  // CStringArray

namespace ovui {
class Window;
}  // namespace ovui

class COVActiveXEvents {
public:
    virtual ~COVActiveXEvents() = default;
    // The control's event (its name and arguments as texts) from the host control: non-zero
    // when it was handled.
    virtual int EventActiveX(const std::string& event, CStringArray& args, ovui::Window* control) = 0;
    // The watched property of the host's control changed: non-zero when it was stored.
    virtual int EventActiveXPropChanged(ovui::Window* control) = 0;
};
