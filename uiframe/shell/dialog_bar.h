// COVDialogBar, the control-bar base of the shell's toolbars and navigation bars: a dialog bar
// made from a template, with one operation of its own for the work a bar does when the
// application is idle. OVMirrorRect places a bar's rectangles for right-to-left layout.
#pragma once
#include "platform/ui/dialog_bar.h"

class COVDialogBar : public ovui::DialogBar {
public:
    // Nothing in the base.
    virtual void OnIdle() {}
};

// rect moved horizontally to its mirror position inside reference, its width kept.
inline ovui::Rect OVMirrorRect(const ovui::Rect& rect, const ovui::Rect& reference) {
    if (rect.isEmpty()) return rect;
    const int left = reference.left + reference.right - rect.right;
    return {left, rect.top, left + rect.width(), rect.bottom};
}
