// The checks shared by the user's private folders (lock files, temporary files).
#pragma once
#include <optional>
#include <string>

namespace ov::detail {

// Makes folder when missing (mode 0700, its parent must exist) and checks that it is a real
// folder of the user's own that nobody else may enter; what names it in the error ("lock
// folder"). A folder found otherwise is refused as it is, never changed.
bool UsePrivateFolder(const std::string& folder, const char* what, std::string& error);
// XDG_RUNTIME_DIR when it names a folder of the user's own by absolute path.
std::optional<std::string> RuntimeFolder();

}  // namespace ov::detail
