// The frame manager as the controls' environment: its direction, focus, strings, fonts and timers,
// and the looks and colours kept in its preferences.
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

// Answers the controls' questions by forwarding to the manager's own window, string, font and
// timer functions, and to its preferences for looks and colours.
bool COVFrameMgr::ControlsRightToLeft() const { return m_bRightToLeft != 0; }

bool COVFrameMgr::ControlsFocused() const { return IsFocusedWindow() != 0; }

const std::string& COVFrameMgr::ControlString(uint16_t id) const { return GetLocalString(id); }

const ovui::Font* COVFrameMgr::ControlFont(int sizeIndex, bool bold) { return GetFont(sizeIndex, bold ? 1 : 0); }

// Turns SetTimer's nonzero result into true, so a control can tell whether its timer was started.
bool COVFrameMgr::StartControlTimer(ovui::Window* control, uint32_t interval) {
    return SetTimer(control, interval) != 0;
}

void COVFrameMgr::StopControlTimer(ovui::Window* control) { KillTimer(control); }

// Without preferences it returns false and leaves look untouched, so the caller's values stay in
// place.
bool COVFrameMgr::ControlButtonLook(ButtonLook& look) {
    COVPrfVelmor* prefs = GetPrefs();
    if (!prefs) return false;
    look.threeD = prefs->Get3DControls() != 0;
    look.face = prefs->GetFrameButtonFaceColor(0);
    look.text = prefs->GetFrameButtonTextColor(0);
    look.focus = prefs->GetFrameButtonFocusColor(0);
    return true;
}

// False means that colors was not written; StoreCustomColors, its counterpart, silently does
// nothing when there are no preferences.
bool COVFrameMgr::LoadCustomColors(COLORREF (&colors)[16]) {
    COVPrfVelmor* prefs = GetPrefs();
    if (!prefs) return false;
    prefs->GetCustomColors(colors);
    return true;
}

void COVFrameMgr::StoreCustomColors(const COLORREF (&colors)[16]) {
    if (COVPrfVelmor* prefs = GetPrefs()) prefs->SetCustomColors(colors);
}
