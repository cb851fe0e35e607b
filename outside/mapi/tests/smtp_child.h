// Test fixture: the small SMTP server of smtp_peer.h in a process of its own (the program
// ovmapi_smtp_peer beside the test program), for a test that stays one thread. The constructor
// starts it and waits at most 10 s for its port; Start() hands it the refusals; Stop() asks it to
// end, waits for it and reads what it kept.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outside/mapi/tests/smtp_peer.h"
#include "platform/core/library.h"
#include "platform/core/process.h"

namespace ovmapi::testing {

class SmtpChild {
public:
    SmtpChild() {
        char path[] = "/tmp/ovmapi-smtp-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) return;
        close(fd);
        m_results = path;
        std::string error;
        m_child = ov::ChildProcess::StartWithOutput(ov::ProgramFolder() + "/ovmapi_smtp_peer",
                                                    {"ovmapi_smtp_peer", m_results}, error);
        if (!m_child) return;
        std::string out;
        while (out.find('\n') == std::string::npos &&
               ov::WaitReadable({m_child->outputDescriptor()}, std::chrono::seconds(10)) == 0 &&
               m_child->ReadOutput(out)) {
        }
        port = std::atoi(out.c_str());
    }
    ~SmtpChild() { Stop(); }
    SmtpChild(const SmtpChild&) = delete;
    SmtpChild& operator=(const SmtpChild&) = delete;

    std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(port); }
    // What the server is told (refuse) is set before.
    void Start() {
        if (refuse.empty()) return;
        std::string lines;
        for (const std::string& r : refuse) lines += "XREFUSE " + r + "\r\n";
        Send(lines);
    }
    void Stop() {
        if (!m_child) return;
        if (port > 0 && Send("XSTOP\r\n")) {
            m_child->Wait();
        } else {
            m_child->Kill();
        }
        m_child.reset();
        std::ifstream in(m_results, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        SmtpPeer::Load(text.str(), transcript, mails);
        std::error_code ec;
        std::filesystem::remove(m_results, ec);
    }

    std::set<std::string> refuse;  // recipients answered 550
    std::vector<ReceivedMail> mails;
    std::string transcript;  // every line the client sent
    int port = 0;

private:
    // Lines to the peer over a connection of their own; the peer reads them before the next one.
    bool Send(const std::string& lines) const {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        bool sent = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    write(s, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
        close(s);
        return sent;
    }
    std::unique_ptr<ov::ChildProcess> m_child;
    std::string m_results;
};

}  // namespace ovmapi::testing
