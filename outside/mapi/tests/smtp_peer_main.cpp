// A test program: the SMTP peer of smtp_peer.h in a process of its own (for SmtpChild). It writes
// its port and a line end to standard output, serves until a client sends "XSTOP", then writes
// what it kept to the file its first argument names. Further arguments are recipients it refuses.
#include <cstdio>
#include <fstream>

#include "outside/mapi/tests/smtp_peer.h"

namespace {
struct Peer : ovmapi::testing::SmtpPeer {
    using SmtpPeer::Dump;
    using SmtpPeer::Serve;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Peer peer;
    for (int i = 2; i < argc; ++i) peer.refuse.insert(argv[i]);
    std::printf("%d\n", peer.port);
    std::fflush(stdout);
    peer.Serve();
    std::ofstream(argv[1], std::ios::binary) << peer.Dump();
    return 0;
}
