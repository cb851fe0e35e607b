// Test fixture: the protocol side of a small SMTP server on 127.0.0.1 (an ephemeral port). It
// keeps what it was sent and refuses the recipients it is told to. Serve() runs until the wake
// pipe is written or a client sends the line "XSTOP" ("XREFUSE address" adds a refusal; it never
// waits on the clock); SmtpServer
// runs it in a thread, the program smtp_peer_main.cpp (for SmtpChild) in a process of its own.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>


#include <cstdlib>
#include <set>
#include <string>
#include <vector>


namespace ovmapi::testing {

// One mail as the server accepted it. Refused recipients are not in to. The data has CRLF line
// ends, with the protocol's dot doubling undone and the closing dot left out.
struct ReceivedMail {
    std::string from;
    std::vector<std::string> to;
    std::string data;
};

class SmtpChild;

class SmtpPeer {
public:
    // The socket already listens when the constructor ends, so a client may connect before Serve()
    // runs and waits in the backlog. Binding port 0 lets the system choose a free port, which
    // getsockname then reads back.
    SmtpPeer() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 4);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        (void)!pipe2(m_wake, O_CLOEXEC);
    }
    ~SmtpPeer() {
        if (m_conn >= 0) close(m_conn);
        close(m_listen);
        close(m_wake[0]);
        close(m_wake[1]);
    }
    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(port); }
    // Compared exactly, case included, with the address between the angle brackets. Serve() reads
    // it without a lock, so with a serving thread fill it before the start.
    std::set<std::string> refuse;  // recipients answered 550
    std::vector<ReceivedMail> mails;
    // Holds the rest of the AUTH line, or the line after it when the client waited for the prompt.
    // It is not part of Dump().
    std::vector<std::string> authLines;  // what followed AUTH
    std::string transcript;              // every line the client sent

    int port = 0;

protected:
    // SmtpChild does not derive from this class but calls the protected Load().
    friend class SmtpChild;
    // Serve() does not read the byte, so the pipe stays readable and a later Serve() on the same
    // object would return at once.
    void Wake() { (void)!write(m_wake[1], "x", 1); }
    // Serves one client at a time: while a connection is open the listening socket is not polled,
    // and further clients wait in the backlog. The wake pipe is checked first, so a wake ends the
    // loop even when client data is pending.
    void Serve() {
        for (;;) {
            pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_conn >= 0 ? m_conn : m_listen, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || fds[0].revents) return;
            if (fds[1].revents) Step();
            if (m_stopAsked) return;
        }
    }
    // What was kept, as text, and back (Load reads Dump's text into the two).
    std::string Dump() const {
        // Each field goes out with its length in front, so any bytes may stand in it: "jo" becomes
        // "2:jo". Counts are fields too, so two recipients start with "1:2". Load() must read the
        // fields in this same order.
        std::string out;
        Put(out, transcript);
        Put(out, std::to_string(mails.size()));
        for (const ReceivedMail& m : mails) {
            Put(out, m.from);
            Put(out, std::to_string(m.to.size()));
            for (const std::string& to : m.to) Put(out, to);
            Put(out, m.data);
        }
        return out;
    }
    // Replaces transcript but appends to mails. An empty text gives an empty transcript and adds
    // no mail.
    static void Load(const std::string& in, std::string& transcript, std::vector<ReceivedMail>& mails) {
        size_t at = 0;
        transcript = Get(in, at);
        size_t count = std::strtoul(Get(in, at).c_str(), nullptr, 10);
        for (size_t i = 0; i < count && at < in.size(); ++i) {
            ReceivedMail m;
            m.from = Get(in, at);
            size_t to = std::strtoul(Get(in, at).c_str(), nullptr, 10);
            for (size_t j = 0; j < to; ++j) m.to.push_back(Get(in, at));
            m.data = Get(in, at);
            mails.push_back(std::move(m));
        }
    }

private:
    static void Put(std::string& out, const std::string& s) { out += std::to_string(s.size()) + ":" + s; }
    // Reads the field at the position and moves past it. For "5:hello" at 0 the colon is at 1 and
    // n is 5, so at becomes 7. Without a further colon it returns an empty string and leaves at
    // alone.
    static std::string Get(const std::string& in, size_t& at) {
        size_t colon = in.find(':', at);
        if (colon == std::string::npos) return {};
        size_t n = std::strtoul(in.c_str() + at, nullptr, 10);
        at = colon + 1 + n;
        return in.substr(colon + 1, n);
    }
    void Say(const std::string& line) {
        std::string out = line + "\r\n";
        (void)!write(m_conn, out.data(), out.size());
    }
    // Does one accept or one read for each poll, so that neither waits for a client.
    void Step() {
        if (m_conn < 0) {
            m_conn = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (m_conn >= 0) Say("220 test ready");
            return;
        }
        char buf[4096];
        ssize_t n = read(m_conn, buf, sizeof buf);
        if (n == 0) {
            close(m_conn);
            m_conn = -1;
            return;
        }
        if (n < 0) return;
        m_in.append(buf, static_cast<size_t>(n));
        // One read may bring several lines or part of one. Whole lines are handled in order, and
        // an unfinished rest stays in m_in for the next read.
        for (size_t end; (end = m_in.find("\r\n")) != std::string::npos;) {
            std::string line = m_in.substr(0, end);
            m_in.erase(0, end + 2);
            Line(line);
        }
    }
    static std::string Address(const std::string& line) {
        size_t a = line.find('<'), b = line.find('>');
        return a == std::string::npos || b == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
    }
    void Line(const std::string& line) {
        // The control lines count only outside a mail's data, so a mail may contain them as text.
        // They get no answer and are left out of the transcript.
        if (!m_inData && line == "XSTOP") {
            m_stopAsked = true;
            return;
        }
        if (!m_inData && line.rfind("XREFUSE ", 0) == 0) {
            refuse.insert(line.substr(8));
            return;
        }
        transcript += line + "\n";
        if (m_inData) {
            if (line == ".") {
                m_inData = false;
                mails.push_back(m_current);
                // Starts the next mail empty, or it would inherit this one's recipients.
                m_current = ReceivedMail{};
                Say("250 queued");
            } else {
                // A client doubles a dot at the start of a line, so that a lone dot can end the
                // data. Here "..a" is turned back into ".a".
                m_current.data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
            }
            return;
        }
        if (m_authNext) {
            m_authNext = false;
            authLines.push_back(line);
            Say("235 accepted");
            return;
        }
        std::string verb = line.substr(0, 4);
        for (char& c : verb) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (verb == "EHLO") {
            // The dash after the code tells the client that another reply line follows.
            Say("250-test");
            Say("250 AUTH PLAIN");
        } else if (verb == "HELO") {
            Say("250 test");
        } else if (verb == "AUTH") {
            // "AUTH PLAIN " is 11 characters long, so the rest is the response sent along with it.
            // When there is none, the 334 reply asks for it and m_authNext takes the next line as
            // the response, not as a command.
            std::string rest = line.size() > 11 ? line.substr(11) : "";
            if (rest.empty()) {
                m_authNext = true;
                Say("334 ");
            } else {
                authLines.push_back(rest);
                Say("235 accepted");
            }
        } else if (verb == "MAIL") {
            m_current.from = Address(line);
            Say("250 ok");
        } else if (verb == "RCPT") {
            std::string to = Address(line);
            // Only this recipient is refused. The transaction stays open, and the client decides
            // whether to go on.
            if (refuse.count(to)) {
                Say("550 no such user");
            } else {
                m_current.to.push_back(to);
                Say("250 ok");
            }
        } else if (verb == "DATA") {
            m_inData = true;
            Say("354 go on");
        } else if (verb == "QUIT") {
            Say("221 bye");
        } else if (verb == "RSET" || verb == "NOOP") {
            Say("250 ok");
        } else {
            Say("500 what");
        }
    }

    int m_wake[2] = {-1, -1};
    int m_listen = -1;
    int m_conn = -1;
    std::string m_in;
    bool m_inData = false;
    bool m_authNext = false;
    bool m_stopAsked = false;
    ReceivedMail m_current;
};

}  // namespace ovmapi::testing
