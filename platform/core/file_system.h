// What the file system holding a path allows, for telling why a file cannot be written.
#pragma once
#include <string>

namespace ov {

// Whether the file system holding path (a file or a folder) is mounted read-only.
bool IsOnReadOnlyFileSystem(const std::string& path);

}  // namespace ov
