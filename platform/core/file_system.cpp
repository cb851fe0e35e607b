/*
 * Reads the mount flags through statvfs; a path it cannot query gives false.
 */
#include "platform/core/file_system.h"

#include <sys/statvfs.h>

namespace ov {

bool IsOnReadOnlyFileSystem(const std::string& path) {
    struct statvfs fs{};
    return statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

}  // namespace ov
