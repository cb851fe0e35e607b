// What the layer's standard controls share: creation over a platform widget that covers the
// client area, notifications to the parent and the colours asked before each paint.
#pragma once
#include <QPalette>

#include <functional>

#include "platform/ui/ui_internal.h"

namespace ovui {

// Creates the window with inner (may be null: painted by the layer) over its client area.
bool createControl(Window& w, const char* className, const std::string& text, uint32_t style,
                   uint32_t exStyle, const Rect& rect, Window* parent, uint32_t controlId, QWidget* inner);
// What a control connects its platform widget's signals with: cut when the window goes, so a
// widget that outlives it (its deletion waits for its own handler) tells it nothing more.
QObject* signalContext(Window& w);
// WM_COMMAND to the parent with the control's id and code, synchronously.
void notifyParent(Window& w, uint32_t code);
// Sets widget's palette from the parent's answer for ctlType, only when it changed.
void refreshPalette(Window& w, QWidget* widget, int ctlType);

// Rows of a list or combo box by their text: the first row after startAfter (wrapping) whose
// text equals q, or starts with it, without case; -1 when none.
int findRow(int count, int startAfter, const std::function<QString(int)>& textAt, const QString& q, bool prefix);
// Where a row goes among rows sorted without case: after those that sort before or equal.
int sortedPosition(int count, const std::function<QString(int)>& textAt, const QString& q);

}  // namespace ovui
