// COVAppletHost, what an applet asks of the frame manager that shows it, beyond the services of
// the control host and the exchange (COVFrameServices): deferred error display, the active
// applet's focus, the business object of the view and whether changes are
// written. COVFrameMgr implements it; an applet reaches it by COVFrame::GetAppletHost().
#pragma once
#include "uiframe/controls/frame_services.h"

class COVBusObj;
class COVFrame;

class COVAppletHost : public COVFrameServices {
public:
    // The applet's error stack shown once the current message is handled.
    virtual void ProcessErrorAsync(COVFrame* frame) = 0;
    // The applet received the focus: it becomes the active applet.
    virtual void FrameHasFocus(COVFrame* frame) = 0;
    // The business object of the current view (null: none).
    virtual COVBusObj* GetBusObj() const = 0;
    // Zero when the applets keep their typed values and write no records.
    virtual int IsPostingChanges() const = 0;
};
