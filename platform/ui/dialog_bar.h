// A control bar made from a dialog template: the template's controls, the template's size as its
// thickness (stretched along its side when asked), erased with the dialog colouring its parent
// answers. Made in a main frame, it docks on its side.
#pragma once
#include <memory>

#include "platform/ui/control_bar.h"

namespace ovui {

class Font;

class DialogBar : public ControlBar {
public:
    DialogBar();
    ~DialogBar() override;
    // The window has the template's size when onCreate runs.
    bool create(Window* parentFrame, uint16_t templateId, DockSide side, uint32_t id);
    Size templateSize() const { return m_size; }

    Size calcFixedLayout(bool stretch, bool horizontal) override;

protected:
    bool onEraseBkgnd(Painter& painter) override;

private:
    Size m_size;
    std::unique_ptr<Font> m_font;
};

}  // namespace ovui
