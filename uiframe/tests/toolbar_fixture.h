// What the toolbars' tests share: the session on the applets fixture (its toolbars, commands and
// 16 x 16 pictures: a colour square inside a light grey margin of 3), an application whose idle
// passes reach the frame manager and which enables the commands the tests list, the test main
// window active with the focus, and the pixels of a bar.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/env.h"
#include "uiframe/shell/toolbar.h"
#include "uiframe/testing/session.h"
#include "uiframe/testing/toolbars.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {

// A plain toolbar with a split grip at a percentage of its width.
class GripBar : public COVToolBar {
public:
    GripBar(COVFrameMgr* frameMgr, int percent) : COVToolBar("Grips", frameMgr) { SetGripPercent(percent); }
};

class ToolbarTest : public UiSession {
protected:
    // 19001 has an update handler that enables it (the application's); 18001 only a command
    // handler (the test main window's method range); 19002 no handler at all.
    static constexpr uint32_t kEnabled = 19001, kHandlerOnly = 18001, kNoHandler = 19002;

    void SetUp() override {
        UiSession::SetUp();
        if (HasFatalFailure()) return;
        shell.frameMgr = mgr.get();
        shell.enabled = {kEnabled, kEnabled + 10, kEnabled + 11, kEnabled + 12};
        main.activate();
        main.setFocus();
    }
    void TearDown() override {
        bars.clear();
        UiSession::TearDown();
    }
    // The bar's window in the main window, docked at its top, and the command states updated.
    bool Place(COVToolBar& bar, uint32_t id = 59420) {
        if (!bar.Create(&main, id)) return false;
        UpdateCommands();
        env.pump();
        return true;
    }
    // The framework's idle command-update pass over the main window's bars.
    void UpdateCommands() { main.sendMessage(ovui::WM_IDLEUPDATECMDUI); }
    // The main window's client made width wide (the docked bars follow).
    void MainClientWidth(int width) {
        const ovui::Rect w = main.windowRect();
        main.moveWindow({w.left, w.top, w.left + width + (w.width() - main.clientRect().width()), w.bottom});
        env.pump();
    }
    // A client point of the bar in the main window's client coordinates.
    ovui::Point InMain(const ovui::Window& bar, ovui::Point p) {
        ovui::Window::mapPoints(&bar, &main, &p, 1);
        return p;
    }
    static ovui::Point Centre(const ovui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The centre of a button's picture.
    static ovui::Point ImageCentre(const COVToolBarBtn& b) {
        return {b.m_ptImage.x + b.m_nImageWidth / 2, b.m_ptImage.y + b.m_nImageHeight / 2};
    }
    // The pointer moved to a client point of the window, and the idle passes that follow.
    void Hover(ovui::Window& w, ovui::Point p) {
        env.move(w, p);
        env.idle();
    }

    ShellApp shell;  // newer than the session's application: the current one
    TestToolbars bars;
};

}  // namespace uiframe::test
