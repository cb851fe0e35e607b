// A named pipe for tests that hold a started program until they let it go.
#pragma once
#include <sys/stat.h>

#include <string>

namespace ov::test {

// True when a FIFO was made at path.
inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

}  // namespace ov::test
