// COVPopup, the base of the popup editor windows an applet or a field editor holds open: long
// text, calculator, date and time pickers, and the hosts of popup applets. The windows come with
// their own part; the applets and editors reach an open one only through this base.
#pragma once
#include "platform/ui/window.h"

class COVFrame;

class COVPopup : public ovui::Window {
public:
    // Closes the popup window; the popup clears its links to the editor and the applet.
    virtual void DestroyPopup() { destroy(); }
    // The applet a popup hosts, none for the editors' popups.
    virtual COVFrame* GetHostedFrame() const { return nullptr; }
};
