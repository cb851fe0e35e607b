// Test fixture: the small SMTP server of smtp_peer.h in a thread of its own; read what it kept
// after Stop(), which ends the thread.
#pragma once
#include <thread>

#include "outside/mapi/tests/smtp_peer.h"

namespace ovmapi::testing {

class SmtpServer : public SmtpPeer {
public:
    ~SmtpServer() { Stop(); }
    // Starts serving; what the server is told (refuse) is set before.
    void Start() {
        m_thread = std::thread([this] { Serve(); });
    }
    void Stop() {
        if (!m_thread.joinable()) return;
        Wake();
        m_thread.join();
    }

private:
    std::thread m_thread;
};

}  // namespace ovmapi::testing
