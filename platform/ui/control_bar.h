// Control bars: windows a frame docks along one of its sides. The frame asks each bar for its
// thickness (calcFixedLayout) when it lays out, and lets each bar update its commands' states
// at idle.
#pragma once
#include "platform/ui/window.h"

namespace ovui {

enum class DockSide { None, Top, Bottom, Left, Right };

class ControlBar : public Window {
public:
    // The bar's size: its thickness across its side (the length along it is the frame's choice).
    virtual Size calcFixedLayout(bool stretch, bool horizontal);
    // Updates the bar's elements through target's routing; the base has no elements.
    virtual void onUpdateCmdUI(CommandTarget* target, bool disableIfNoHandler);
    DockSide dockSide() const { return m_side; }
    void setDockSide(DockSide side) { m_side = side; }

protected:
    bool onEraseBkgnd(Painter& painter) override;  // COLOR_BTNFACE

private:
    DockSide m_side = DockSide::None;
};

}  // namespace ovui
