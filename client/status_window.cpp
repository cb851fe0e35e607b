/*
 * Builds the status window's fixed creation parameters and passes them to the base class.
 */
#include "client/status_window.h"

#include "platform/ui/colors.h"

bool COVStatusWindow::Create() {
    ovui::CreateParams params;
    params.className = "OvStatusWindow";
    params.text = "Status";
    // WS_VISIBLE shows the window without a separate show call.
    params.style = ovui::WS_VISIBLE | ovui::WS_CAPTION | ovui::WS_SYSMENU;
    params.rect = {0, 0, 240, 120};
    params.background = ovui::System::sysColor(ovui::COLOR_BTNFACE);
    return create(params);
}
