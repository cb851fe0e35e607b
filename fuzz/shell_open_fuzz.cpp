// Feeds arbitrary bytes, as what a peer sends, to the open-request socket's server
// (ovui::ShellOpenChannel, platform/ui/shell_open.cpp), listening in the target's scratch folder
// on a thread of its own and serving one message number. Each input is one connection: the
// bytes, then the end of the peer's sending. The server refuses what has no valid header, another
// message number or a payload past its limit, each with its reason told and a refusal answered;
// a message that ends before its payload gets no answer; a whole one is posted or refused (here
// it is refused: the window it names is none) and leaves no payload behind. It never answers
// more than one byte, nor anything but a refusal.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/shell_open_wire.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr uint32_t kServed = 1024;

std::mutex g_mutex;
std::vector<std::string> g_told;

ovui::ShellOpenChannel& Channel(std::string& path) {
    static std::string socketPath = ovfuzz::ScratchFolder() + "/open.sock";
    static ovui::ShellOpenChannel* channel = [] {
        auto* made = new ovui::ShellOpenChannel;  // serves until the process ends
        made->setLog([](const std::string& line) {
            std::lock_guard lock(g_mutex);
            g_told.push_back(line);
        });
        made->acceptOnly({kServed});
        std::string error;
        if (!made->listen(socketPath, 0, error)) __builtin_trap();
        return made;
    }();
    path = socketPath;
    return *channel;
}

bool Contains(const std::vector<std::string>& lines, const char* text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path;
    ovui::ShellOpenChannel& channel = Channel(path);
    {
        std::lock_guard lock(g_mutex);
        g_told.clear();
    }
    // What the server makes of the bytes.
    ovui::detail::OpenFrameHeader header;
    const bool whole = size >= sizeof header;
    if (whole) std::memcpy(&header, data, sizeof header);
    enum class Verdict { noHeader, otherMessage, tooLarge, endsEarly, refused } verdict;
    if (!whole || header.magic != ovui::detail::kOpenMagic) verdict = Verdict::noHeader;
    else if (header.message != kServed) verdict = Verdict::otherMessage;
    else if (header.payloadSize > ovui::ShellOpenChannel::kMaxPayload) verdict = Verdict::tooLarge;
    else if (size - sizeof header < header.payloadSize) verdict = Verdict::endsEarly;
    else verdict = Verdict::refused;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(fd >= 0);
    Check(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    // The server reads no more than a frame: the rest may find the connection closed.
    // (The fuzzer's timer interrupts a waiting call now and then: it is made again.)
    for (size_t sent = 0; sent < size;) {
        const ssize_t put = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        sent += size_t(put);
    }
    shutdown(fd, SHUT_WR);
    unsigned char answer[2];
    size_t answered = 0;
    for (;;) {
        const ssize_t got = recv(fd, answer + answered, sizeof answer - answered, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answered += size_t(got);
        if (answered == sizeof answer) break;
    }
    close(fd);
    std::vector<std::string> told;
    {
        std::lock_guard lock(g_mutex);
        told = g_told;
    }
    Check(answered <= 1);
    if (answered) Check(answer[0] == ovui::detail::kOpenRefused);
    switch (verdict) {
        case Verdict::noHeader: Check(Contains(told, "without a valid header")); break;
        case Verdict::otherMessage: Check(Contains(told, "refused message ")); break;
        case Verdict::tooLarge: Check(Contains(told, "refused a payload of ")); break;
        case Verdict::endsEarly:
            Check(answered == 0);
            Check(Contains(told, "ended early"));
            break;
        case Verdict::refused: Check(told.empty()); break;
    }
    // Answered, when the server read every byte sent (else the close may cut the answer off).
    const bool readAll = verdict == Verdict::refused ? size == sizeof header + header.payloadSize
                                                     : verdict != Verdict::endsEarly && size <= sizeof header;
    if (readAll) Check(answered == 1);
    Check(!channel.takePayload());
    return 0;
}
