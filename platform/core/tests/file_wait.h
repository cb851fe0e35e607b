// Waiting for another process's files without polling on the clock: the folder is watched
// (inotify) and the condition looked at again after each change in it. The time limit only ends a
// test that would otherwise hang; a passing test never reaches it.
#pragma once
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

namespace ov::test {

// Whether done holds, looked at now and after every change of the folder's entries (a file made,
// written and closed, moved in or removed), within limitMs.
inline bool WaitInFolder(const std::string& folder, const std::function<bool()>& done, int limitMs = 20000) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return done();
    // Watched before the first look, so that no change falls between the two.
    const bool watched = inotify_add_watch(fd, folder.c_str(),
                                           IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_DELETE | IN_ATTRIB) >= 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    bool held = done();
    while (!held && watched) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            held = done();
            break;
        }
        char events[4096];
        while (read(fd, events, sizeof events) > 0) {
        }
        held = done();
    }
    close(fd);
    return held;
}

}  // namespace ov::test
