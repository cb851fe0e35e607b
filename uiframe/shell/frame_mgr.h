// COVFrameMgr, the frame manager: one per main window. This declaration holds what the dialogs
// and owner-drawn controls read of it (the right-to-left mode, whether the keyboard focus is in
// the client's window); the shell completes it.
#pragma once

namespace ovui {
class Window;
}

class COVFrameMgr {
public:
    // 1 when the user-interface language is written right to left.
    int m_bRightToLeft = 0;

    // The application's main window; null before it exists.
    ovui::Window* GetMainWnd() const;
    // Non-zero when the keyboard focus is in the main window's top-level window.
    int IsFocusedWindow() const;
};
