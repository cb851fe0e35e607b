// The window system's dialog navigation for dialogs and form views: Tab and Shift+Tab among
// WS_TABSTOP controls in z-order, arrows within a WS_GROUP group, Enter to the default button
// (IDOK without one), Escape to IDCANCEL, each unless the focus control asks for the key; Alt and
// a letter a button or a label underlines (its "&") to that control.
#pragma once
#include <cstdint>

#include "platform/ui/message.h"

namespace ovui {

class Window;

inline constexpr intptr_t DLGC_HASSETSEL = 0x8;
inline constexpr uint32_t EM_SETSEL = 0x00B1;
inline constexpr int kIdOk = 1, kIdCancel = 2;

// True when msg (to dialog or a descendant) was a navigation key or a mnemonic and has been handled.
// defaultId: the default button's id, 0 for none.
bool isDialogMessage(Window* dialog, const Message& msg, uint32_t defaultId);
// Focus to control as the keyboard moves it there: an edit selects all its text.
void gotoDialogControl(Window* control);

}  // namespace ovui
