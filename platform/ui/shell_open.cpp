/*
 * Passes a message with a payload between two programs of the same user over a Unix socket. listen
 * makes the socket and starts a thread that serves one peer at a time: serve checks the peer's
 * user, the message and its size, queues the payload, posts the message to the window and answers
 * with one status byte. The receiver calls takePayload, which hands payloads out in the order
 * queued; m_mutex guards that queue between the threads. send is the other end and waits for the
 * status. stop joins the thread before closing the descriptors it polls.
 */
#include "platform/ui/shell_open.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/file.h"
#include "platform/ui/application.h"
#include "platform/ui/shell_open_wire.h"

namespace ovui {
namespace {

using detail::OpenFrameHeader;
using SteadyClock = std::chrono::steady_clock;

// How long a peer may take to send its frame before the server lets it go.
constexpr int kOpenPeerMillis = 2000;

bool openAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte, so a length equal to the field's size is
    // already too long.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        error = "the socket path is empty or too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Never negative, because poll takes a negative timeout as a wait without end.
int openMillisLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Reads size bytes before the deadline; false on an end, an error or the deadline.
bool openReadFully(int fd, void* into, size_t size, SteadyClock::time_point deadline) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        pollfd pfd{fd, POLLIN, 0};
        // The time left is worked out anew each round, so a peer that sends a byte now and then
        // cannot stretch the deadline. A size of 0 never gets here and counts as read.
        const int ready = poll(&pfd, 1, openMillisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t got = recv(fd, p, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= size_t(got);
    }
    return true;
}

bool openWriteFully(int fd, const void* from, size_t size) {
    const auto* p = static_cast<const char*>(from);
    while (size > 0) {
        // With MSG_NOSIGNAL a peer that has hung up gives an error here instead of a SIGPIPE,
        // which would by default end the program. A short send goes on from where it stopped.
        const ssize_t put = ::send(fd, p, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= size_t(put);
    }
    return true;
}

// The user id of the process at the other end; nullopt when it cannot be told.
std::optional<uid_t> openPeerUser(int fd, pid_t* pid = nullptr) {
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred)) return std::nullopt;
    if (pid) *pid = cred.pid;
    return cred.uid;
}

int openConnect(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // close may change errno, and callers need connect's: listen compares it with
        // ECONNREFUSED, and send puts it into its error text.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

// What one listen call made. The thread holds a plain pointer to it, so it must outlive the join
// in stop.
struct ShellOpenChannel::Server {
    int listenFd = -1;
    // A pipe whose only use is to get the thread out of its poll, which has no timeout.
    int wake[2] = {-1, -1};
    std::string path;
    // Device and inode of the socket file as made, by which stop tells it from a later file at the
    // same path.
    dev_t device = 0;
    ino_t inode = 0;
    WindowId window = 0;
    std::thread thread;
};

std::optional<std::string> ShellOpenChannel::defaultPath(std::string& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (!runtime || !ov::IsAbsolutePath(runtime) || stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != getuid()) {
        error = "XDG_RUNTIME_DIR names no folder of the user's own";
        return std::nullopt;
    }
    return ov::JoinPath(runtime, "orvane-open.sock");
}

ShellOpenChannel::ShellOpenChannel()
    : m_log([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {}

ShellOpenChannel::~ShellOpenChannel() { stop(); }

// An empty list lets every message through. Set it before listen, as the server thread reads it
// without a lock.
void ShellOpenChannel::acceptOnly(std::vector<uint32_t> messages) { m_accepted = std::move(messages); }

// After listen the log is called on the server thread, so it must not call stop, which would wait
// for that same thread. An empty function is ignored and the log in use stays.
void ShellOpenChannel::setLog(Log log) {
    if (log) m_log = std::move(log);
}

bool ShellOpenChannel::listen(const std::string& path, WindowId window, std::string& error) {
    stop();
    sockaddr_un address;
    if (!openAddress(path, address, error)) return false;
    struct stat st{};
    // lstat does not follow a symbolic link, so a link to a socket is refused like any other file
    // that is not a socket.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 07777) != 0600) {
            error = "refused " + path + ": it is not a socket of the user's own with mode 0600";
            return false;
        }
        // A trial connection tells a socket in use from a leftover one: success means that a
        // program serves it, ECONNREFUSED that nobody listens any more. With other errors it
        // cannot be told, and the file stays.
        if (const int live = openConnect(address); live >= 0) {
            close(live);
            error = "refused " + path + ": another program serves it";
            return false;
        } else if (errno != ECONNREFUSED) {
            error = "refused " + path + ": " + std::strerror(errno);
            return false;
        }
        // Left by a program of ours that has ended.
        if (unlink(path.c_str()) != 0) {
            error = "cannot replace " + path + ": " + std::strerror(errno);
            return false;
        }
    } else if (errno != ENOENT) {
        error = "cannot look at " + path + ": " + std::strerror(errno);
        return false;
    }
    auto server = std::make_unique<Server>();
    server->path = path;
    server->window = window;
    server->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server->listenFd < 0 ||
        bind(server->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        error = "cannot make the socket " + path + ": " + std::strerror(errno);
        if (server->listenFd >= 0) close(server->listenFd);
        return false;
    }
    // The mode is set before listen is called, and until then connections are refused, so no peer
    // gets in under the mode that bind gave the file. The lstat comes after bind to see the new
    // file.
    if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &st) != 0 || ::listen(server->listenFd, 16) != 0 ||
        pipe2(server->wake, O_CLOEXEC) != 0) {
        error = "cannot serve the socket " + path + ": " + std::strerror(errno);
        close(server->listenFd);
        unlink(path.c_str());
        return false;
    }
    server->device = st.st_dev;
    server->inode = st.st_ino;
    Server* s = server.get();
    server->thread = std::thread([this, s] {
        for (;;) {
            pollfd pfds[2] = {{s->listenFd, POLLIN, 0}, {s->wake[0], POLLIN, 0}};
            if (poll(pfds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Comes before accept, so that a stop goes ahead of peers still waiting. Both the byte
            // written and the closing of the other end show up here.
            if (pfds[1].revents) return;
            const int peer = accept4(s->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            // A peer that hung up before accept is no reason to end the thread.
            if (peer < 0) continue;
            serve(*s, peer);
            close(peer);
        }
    });
    m_server = std::move(server);
    return true;
}

void ShellOpenChannel::serve(const Server& s, int peer) {
    pid_t pid = 0;
    const auto uid = openPeerUser(peer, &pid);
    // The user is checked before a byte is read, and a peer of another user gets no answer, only
    // the close.
    if (!uid || *uid != getuid()) {
        m_log("shell open: refused a peer of another user (user " + (uid ? std::to_string(*uid) : "unknown") +
              ", process " + std::to_string(pid) + ")");
        return;
    }
    // One deadline covers the header and the payload together. Other peers wait meanwhile, as the
    // thread serves them in turn.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kOpenPeerMillis);
    OpenFrameHeader header;
    // Starts as refused, so the early returns below that answer can send it as it is; only a
    // queued payload changes it.
    unsigned char status = detail::kOpenRefused;
    if (!openReadFully(peer, &header, sizeof(header), deadline) || header.magic != detail::kOpenMagic) {
        m_log("shell open: refused a message without a valid header from process " + std::to_string(pid));
        openWriteFully(peer, &status, 1);
        return;
    }
    if (!m_accepted.empty() &&
        std::find(m_accepted.begin(), m_accepted.end(), uint32_t(header.message)) == m_accepted.end()) {
        m_log("shell open: refused message " + std::to_string(header.message) + " from process " + std::to_string(pid));
        openWriteFully(peer, &status, 1);
        return;
    }
    // Checked before the string is made, because the size is the peer's word and would decide how
    // much memory is taken.
    if (header.payloadSize > kMaxPayload) {
        m_log("shell open: refused a payload of " + std::to_string(header.payloadSize) + " bytes from process " +
              std::to_string(pid) + " (at most " + std::to_string(kMaxPayload) + ")");
        openWriteFully(peer, &status, 1);
        return;
    }
    std::string payload(header.payloadSize, '\0');
    if (!openReadFully(peer, payload.data(), payload.size(), deadline)) {
        m_log("shell open: a message from process " + std::to_string(pid) + " ended early");
        return;
    }
    {
        // The payload is queued before the message is posted, so the window's handler finds it
        // there however soon it runs. The lock is let go before posting.
        std::lock_guard lock(m_mutex);
        if (m_payloads.size() < kMaxPending) {
            m_payloads.push_back(std::move(payload));
            status = detail::kOpenPosted;
        }
    }
    if (status == detail::kOpenPosted &&
        !postMessage(s.window, header.message, uintptr_t(header.wParam), intptr_t(header.lParam))) {
        std::lock_guard lock(m_mutex);
        m_payloads.pop_back();
        status = detail::kOpenRefused;
    }
    openWriteFully(peer, &status, 1);
}

// Does nothing when no server runs, so listen and the destructor can call it freely.
void ShellOpenChannel::stop() {
    if (!m_server) return;
    Server& s = *m_server;
    const char wake = 1;
    if (write(s.wake[1], &wake, 1) < 0) {
        // The thread still sees the pipe close below.
    }
    close(s.wake[1]);
    // The thread still polls the other two descriptors until it is joined; closed earlier, their
    // numbers could be given to other files under it.
    s.thread.join();
    close(s.wake[0]);
    close(s.listenFd);
    // Only our own socket goes: one another program put there meanwhile stays.
    struct stat st{};
    if (lstat(s.path.c_str(), &st) == 0 && st.st_dev == s.device && st.st_ino == s.inode) unlink(s.path.c_str());
    m_server.reset();
}

// Payloads are matched to messages by order alone, and an empty payload is queued as well. A
// handler must therefore take one for each message posted, or later messages get the payloads of
// earlier ones.
std::optional<std::string> ShellOpenChannel::takePayload() {
    std::lock_guard lock(m_mutex);
    if (m_payloads.empty()) return std::nullopt;
    std::string payload = std::move(m_payloads.front());
    m_payloads.pop_front();
    return payload;
}

// True means that the server posted the message, not that a window has handled it. timeoutMs
// limits only the wait for the answer, not the connecting or the writing.
bool ShellOpenChannel::send(const std::string& path, const OpenMessage& msg, std::string& error, int timeoutMs) {
    if (msg.payload.size() > kMaxPayload) {
        error = "the payload is larger than " + std::to_string(kMaxPayload) + " bytes";
        return false;
    }
    sockaddr_un address;
    if (!openAddress(path, address, error)) return false;
    const int fd = openConnect(address);
    if (fd < 0) {
        error = "cannot reach " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = false;
    // The server's user is checked before anything is sent, so the payload does not go to another
    // user's program.
    if (const auto uid = openPeerUser(fd); !uid || *uid != getuid()) {
        error = "the program serving " + path + " is another user's";
    } else {
        OpenFrameHeader header;
        header.message = msg.message;
        header.wParam = uint64_t(msg.wParam);
        header.lParam = int64_t(msg.lParam);
        header.payloadSize = uint32_t(msg.payload.size());
        unsigned char status = detail::kOpenRefused;
        if (!openWriteFully(fd, &header, sizeof(header)) || !openWriteFully(fd, msg.payload.data(), msg.payload.size())) {
            error = "cannot send to " + path + ": " + std::strerror(errno);
        } else if (!openReadFully(fd, &status, 1, SteadyClock::now() + std::chrono::milliseconds(timeoutMs))) {
            error = "no answer from " + path;
        } else if (status != detail::kOpenPosted) {
            error = "the program serving " + path + " refused the message";
        } else {
            ok = true;
        }
    }
    close(fd);
    return ok;
}

}  // namespace ovui
