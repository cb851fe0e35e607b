#include "platform/core/stack.h"

#include <execinfo.h>

namespace ov {

int StackDepth() {
    void* frames[1000];
    return backtrace(frames, 1000);
}

}  // namespace ov
