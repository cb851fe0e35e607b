/*
 * Gives docked bars their defaults: the current window size as layout size, no command updates and
 * a grey background.
 */
#include "platform/ui/control_bar.h"

#include "platform/ui/painter.h"

namespace ovui {

Size ControlBar::calcFixedLayout(bool, bool) { return windowRect().size(); }

void ControlBar::onUpdateCmdUI(CommandTarget*, bool) {}

bool ControlBar::onEraseBkgnd(Painter& painter) {
    painter.fillRect(clientRect(), Color::rgb(192, 192, 192));
    return true;
}

}  // namespace ovui
