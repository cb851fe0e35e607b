// The hand-over between processes of the same user: a program started to open a document hands
// its message to the one already running, over a per-user local socket, and waits until it is
// posted to the running program's window.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/message.h"

namespace ovui {

struct OpenMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::string payload;  // at most ShellOpenChannel::kMaxPayload bytes
};

class ShellOpenChannel {
public:
    static constexpr size_t kMaxPayload = 64 * 1024;
    static constexpr size_t kMaxPending = 64;  // payloads posted and not yet taken
    using Log = std::function<void(const std::string&)>;

    // "orvane-open.sock" in XDG_RUNTIME_DIR when it names a folder of the user's own.
    static std::optional<std::string> defaultPath(std::string& error);

    ShellOpenChannel();
    ~ShellOpenChannel();  // stops serving
    ShellOpenChannel(const ShellOpenChannel&) = delete;
    ShellOpenChannel& operator=(const ShellOpenChannel&) = delete;

    // Where refusals are told (standard error unless set), called on the server's thread; set
    // before listen.
    void setLog(Log log);
    // The message numbers served; others are refused and told. Empty (the default): any. Set
    // before listen.
    void acceptOnly(std::vector<uint32_t> messages);
    // Serves path (mode 0600) on a thread of its own, posting each message a peer of the same
    // user sends to window. A socket left at path by a program of ours that has ended is
    // replaced; anything else there (a live server, another user's or another mode's socket, a
    // file, a link) is refused with error.
    bool listen(const std::string& path, WindowId window, std::string& error);
    // Stops serving and removes the socket.
    void stop();
    // The payload of the oldest message posted and not yet taken, for the window's handler.
    std::optional<std::string> takePayload();

    // The client side: sends msg to the server at path (a server of the same user) and waits at
    // most timeoutMs for its answer; true once the server has posted it.
    static bool send(const std::string& path, const OpenMessage& msg, std::string& error, int timeoutMs = 5000);

private:
    struct Server;
    void serve(const Server& server, int peer);
    std::unique_ptr<Server> m_server;
    Log m_log;
    std::vector<uint32_t> m_accepted;
    std::mutex m_mutex;
    std::deque<std::string> m_payloads;
};

}  // namespace ovui
