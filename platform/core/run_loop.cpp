#include "platform/core/run_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace ov {

namespace {

struct PostedCalls {
    std::mutex lock;
    std::vector<std::function<void()>> calls;
    LoopSignal wake;
};

PostedCalls& Posted() {
    static PostedCalls posted;
    return posted;
}

LoopWaitHook g_hook = nullptr;

}  // namespace

LoopSignal::LoopSignal() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_read = fds[0];
        m_write = fds[1];
    }
}

LoopSignal::~LoopSignal() {
    if (m_read >= 0) close(m_read);
    if (m_write >= 0) close(m_write);
}

bool LoopSignal::Raise() {
    if (m_write < 0) return false;
    const char byte = 1;
    ssize_t n;
    do {
        n = write(m_write, &byte, 1);
    } while (n < 0 && errno == EINTR);
    // A full pipe is raised already.
    return n == 1 || (n < 0 && errno == EAGAIN);
}

void LoopSignal::Clear() {
    if (m_read < 0) return;
    char buffer[64];
    while (read(m_read, buffer, sizeof buffer) > 0) {
    }
}

void PostToLoop(std::function<void()> call) {
    PostedCalls& posted = Posted();
    std::lock_guard<std::mutex> guard(posted.lock);
    posted.calls.push_back(std::move(call));
    posted.wake.Raise();
}

size_t RunPostedCalls() {
    PostedCalls& posted = Posted();
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> guard(posted.lock);
        posted.wake.Clear();
        calls.swap(posted.calls);
    }
    for (auto& call : calls) call();
    return calls.size();
}

int PostedCallsDescriptor() { return Posted().wake.descriptor(); }

void SetLoopWaitHook(LoopWaitHook hook) { g_hook = hook; }

int WaitInLoop(const std::vector<int>& descriptors) {
    if (g_hook) return g_hook(descriptors);
    std::vector<pollfd> fds;
    for (int fd : descriptors) fds.push_back({fd, POLLIN, 0});
    fds.push_back({PostedCallsDescriptor(), POLLIN, 0});
    for (;;) {
        for (auto& p : fds) p.revents = 0;
        int n = poll(fds.data(), fds.size(), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        for (size_t i = 0; i < descriptors.size(); ++i) {
            if (fds[i].revents & POLLNVAL) return -1;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) return static_cast<int>(i);
        }
        if (fds.back().revents) RunPostedCalls();
    }
}

}  // namespace ov
