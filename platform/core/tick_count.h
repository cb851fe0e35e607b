// The tick count the system's stopwatches read: milliseconds as a 32-bit word that wraps, taken
// from the steady clock. Tests put a clock of their own in its place.
#pragma once
#include <cstdint>

namespace ov {

uint32_t TickCount();

// The source TickCount reads from; null puts back the steady clock.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);

}  // namespace ov
