// Locks as the system uses them: recursive critical sections.
#pragma once
#include <mutex>

namespace ov {

using CriticalSection = std::recursive_mutex;
using Lock = std::lock_guard<std::recursive_mutex>;
using UniqueLock = std::unique_lock<std::recursive_mutex>;

}  // namespace ov
