// Holds a side of a throttle lock for the tests:
//   utllock_holder shared|exclusive NAME READY_FILE HOLD_FILE
// Takes the side (waiting as long as it must), writes READY_FILE, holds the side while HOLD_FILE
// exists (a minute at most), then writes READY_FILE.releasing and releases it.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "connectors/sqlany/utllock.h"
#include "platform/core/file.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const bool exclusive = std::strcmp(argv[1], "exclusive") == 0;
    utl_lock* lock = utl_lock_create(argv[2], 1, 20);
    if (!lock) return 3;
    if (!(exclusive ? utl_lock_exclusive(lock, -1) : utl_lock_shared(lock, -1))) return 4;
    std::string error;
    const std::string ready = argv[3];
    if (!ov::WriteFileBytes(ready, "held", error)) return 5;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (ov::FileExists(argv[4]) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ov::WriteFileBytes(ready + ".releasing", "releasing", error)) return 5;
    utl_lock_close(lock);
    return 0;
}
