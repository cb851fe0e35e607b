// The calling thread's stack, for diagnostics.
#pragma once

namespace ov {

// Number of frames on the calling thread's stack (at most 1000).
int StackDepth();

}  // namespace ov
