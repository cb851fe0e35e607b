// What a main window does with the commands the frame manager posts to it for later: the
// deferred error of an applet shown (15312), an applet activated (15313), the pending view built
// (15317). The client's main window and the framework's test main window answer them alike.
#pragma once
#include <cstdint>

namespace ovui {
class Workspace;
}

class COVFrameMgr;

// 1 when id is one of the three (and its work is done), else 0. The pending members are cleared.
int OVRunPostedFrameCommand(COVFrameMgr& mgr, ovui::Workspace* workspace, uint32_t id);
