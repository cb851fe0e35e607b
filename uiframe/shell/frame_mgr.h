// COVFrameMgr, the frame manager: one per main window. This declaration holds what the dialogs
// and owner-drawn controls read of it (the right-to-left mode, whether the keyboard focus is in
// the client's window, the application model, its own error stack and localized words); the
// shell completes it.
#pragma once
#include "common/object_base.h"

namespace ovui {
class Window;
}

class COVModel;

class COVFrameMgr : public COVObjectBase {
public:
    // 1 when the user-interface language is written right to left.
    int m_bRightToLeft = 0;
    // The client's application model (also for the directory manager's docked state); null
    // before the client made it. Not owned.
    COVModel* m_pModel = nullptr;

    // The application's main window; null before it exists.
    ovui::Window* GetMainWnd() const;
    // Non-zero when the keyboard focus is in the main window's top-level window.
    int IsFocusedWindow() const;
};
