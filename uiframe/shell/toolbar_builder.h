// How a main window makes a toolbar from a repository toolbar definition: the class its name asks
// for ("Main" the main toolbar with the query list, "History" the history bar, any other a plain
// toolbar), its display name, zoom (preference Toolbar/LargeButtons), height and tile, its buttons
// from the user's saved layout or else the definition (an empty item or one of "-" only is a
// separator, a command the caller does not know is left out), its window from the template,
// docked at the top and shown as the saved layout says. The frame manager is given the main
// toolbar's list and the history bar.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class COVFrameMgr;
class COVToolBar;
class COVToolbarDef;

namespace ovui {
class MainFrame;
}

// A command as its button shows it.
struct OVToolBarCommand {
    std::string name, bitmap, caption, toolTip, shortcut;
    uint32_t id = 0, helpId = 0;
};
// The command of a name, as the caller's command registry knows it; false for an unknown name.
using OVFindToolBarCommand = std::function<bool(const std::string& name, OVToolBarCommand& command)>;

bool OVIsToolBarSeparator(const std::string& item);
std::unique_ptr<COVToolBar> OVNewToolBar(const std::string& name, COVFrameMgr* frameMgr);
void OVAddToolBarItems(COVToolBar& bar, const std::vector<std::string>& items, const OVFindToolBarCommand& find);
// Null when the window cannot be made.
std::unique_ptr<COVToolBar> OVMakeToolBar(COVFrameMgr& frameMgr, ovui::MainFrame& frame, const COVToolbarDef& def,
                                          uint32_t id, int height, const OVFindToolBarCommand& find);
