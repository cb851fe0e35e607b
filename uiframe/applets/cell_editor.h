// The floating field editor of a grid cell by the item's type, shared by the list applets: none
// for a check box (the cell is repainted instead), a plain editor with its own text box for the
// types without a kind of their own and for a multi-value item in query state.
#pragma once
#include <cstdint>

class COVFieldItem;
class COVUIField;

// The message of a plain editor that cannot be created.
inline constexpr uint16_t kErrCellEditor = 21470;

// A new editor (no window yet), and in error the message for its failed creation; null for a
// check box.
COVUIField* OVMakeCellEditor(COVFieldItem* item, bool query, uint16_t& error);
