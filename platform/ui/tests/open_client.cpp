// A second program for the hand-over's tests: sends one message to the server at a path, as the
// program started by the desktop does, and exits 0 when it was posted, 1 when refused.
//   open_client send PATH MESSAGE WPARAM LPARAM PAYLOAD
//   open_client oversize PATH        (a frame whose payload exceeds the bound, sent as it is)
//   open_client as-user UID PATH PAYLOAD
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/shell_open.h"
#include "platform/ui/shell_open_wire.h"

namespace {

int sendOne(const std::string& path, uint32_t message, uintptr_t wParam, intptr_t lParam, const std::string& payload) {
    std::string error;
    if (ovui::ShellOpenChannel::send(path, {message, wParam, lParam, payload}, error)) return 0;
    std::fprintf(stderr, "open_client: %s\n", error.c_str());
    return 1;
}

int sendOversize(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return 2;
    ovui::detail::OpenFrameHeader header;
    header.message = 1024;
    header.payloadSize = uint32_t(ovui::ShellOpenChannel::kMaxPayload + 1);
    const std::string payload(header.payloadSize, 'p');
    if (::send(fd, &header, sizeof(header), MSG_NOSIGNAL) != ssize_t(sizeof(header))) return 2;
    // The server may answer and close before the payload is through.
    (void)::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
    unsigned char status = 9;
    const ssize_t got = recv(fd, &status, 1, 0);
    close(fd);
    if (got != 1) return 2;
    return status == ovui::detail::kOpenPosted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "send" && argc == 7)
        return sendOne(argv[2], uint32_t(std::strtoul(argv[3], nullptr, 10)), uintptr_t(std::strtoull(argv[4], nullptr, 10)),
                       intptr_t(std::strtoll(argv[5], nullptr, 10)), argv[6]);
    if (mode == "oversize" && argc == 3) return sendOversize(argv[2]);
    if (mode == "as-user" && argc == 5) {
        const auto uid = uid_t(std::strtoul(argv[2], nullptr, 10));
        if (setgid(uid) != 0 || setuid(uid) != 0) return 2;
        return sendOne(argv[3], 1024, 0, 0, argv[4]);
    }
    std::fprintf(stderr, "usage: open_client send PATH MESSAGE WPARAM LPARAM PAYLOAD | oversize PATH | as-user UID PATH PAYLOAD\n");
    return 2;
}
