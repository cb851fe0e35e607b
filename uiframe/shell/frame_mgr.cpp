#include "uiframe/shell/frame_mgr.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"

ovui::Window* COVFrameMgr::GetMainWnd() const { return ovui::Application::instance().mainWindow(); }

int COVFrameMgr::IsFocusedWindow() const {
    ovui::Window* focus = ovui::Window::focus();
    ovui::Window* main = GetMainWnd();
    if (!focus || !main) return 0;
    ovui::Window* top = main->topLevel();
    return focus == top || focus->isChild(top) ? 1 : 0;
}
