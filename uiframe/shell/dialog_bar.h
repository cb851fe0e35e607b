// COVDialogBar, the control-bar base of the shell's toolbars and navigation bars: a dialog bar
// made from a template, with one operation of its own for the work a bar does when the
// application is idle. OVMirrorRect places a bar's rectangles for right-to-left layout;
// OVBarImage makes a bar's picture from a repository bitmap.
#pragma once
#include <memory>

#include "platform/ui/dialog_bar.h"

class COVBitmapDef;
class COVDIB;
class COVFrameMgr;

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

// The picture of a repository bitmap, from its data through the frame manager's model; null
// without a definition, a model or data that loads.
std::unique_ptr<COVDIB> OVBarImage(COVFrameMgr* frameMgr, COVBitmapDef* def);
