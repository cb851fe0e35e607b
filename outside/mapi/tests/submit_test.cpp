/*
 * Submits mails to an SMTP server running in a thread of the test and checks what arrived, both
 * raw and parsed back with GMime. A test sets the server's refusals, calls Start(), submits, and
 * calls Stop() before it reads the kept mails. That order matters, because the serving thread
 * fills those fields without a lock until Stop() has joined it. Bad server addresses and the
 * address helpers are checked without a server.
 */
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outside/mapi/submit.h"
#include "platform/core/temp_file.h"
#include "outside/mapi/tests/mail_scratch.h"
#include "outside/mapi/tests/mime_parse.h"
#include "outside/mapi/tests/smtp_server.h"

namespace {

using ovmapi::testing::MailScratch;
using ovmapi::testing::SmtpServer;
using ovmapi::testing::Parse;
using ovmapi::testing::Parsed;

// Files holding the given bytes, open from their start; closed with the holder.
struct Files {
    std::vector<int> fds;
    ~Files() {
        for (int fd : fds) close(fd);
    }
    // Returns a descriptor that this holder closes, or -1 with a test failure. Because pwrite does
    // not move the file position, a reader starts at the first byte.
    int Of(const std::string& bytes) {
        std::string error;
        const int fd = ov::CreateAnonymousFile(error);
        EXPECT_GE(fd, 0) << error;
        if (fd < 0) return -1;
        EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        fds.push_back(fd);
        return fd;
    }
};

// The files are static: they are made on the first call, shared by every mail returned here and
// closed at program end. A mail's descriptors therefore stay valid after the function returns.
ovmapi::OutgoingMail SampleMail() {
    static Files files;
    // The length is given because the bytes begin with a NUL, which would otherwise end the string
    // at once: 3 + 2 + 1 + 2 + 3 = 11. The middle is a dot alone on a line, which would end the
    // SMTP data if it were sent unencoded.
    static const int plan = files.Of(std::string("\x00\x01\xff\r\n.\r\nend", 11));
    static const int notes = files.Of("notes");
    ovmapi::OutgoingMail m;
    m.from = "Ana Ruiz <ana@example.org>";
    m.to = {"Pat Lee <pat@example.net>", "jo@example.com"};
    m.subject = "Angebot für Müller — Q3";
    // The second line starts with a dot, so it arrives whole only if the client doubles that dot
    // for the transfer.
    m.body = "Grüße,\n.a line starting with a dot\n";
    m.attachments = {{"plan.bin", plan}, {"notes é.txt", notes}};
    return m;
}

ovmapi::ProfileSettings Server(const std::string& url, const std::string& user = "", const std::string& pw = "") {
    ovmapi::ProfileSettings p;
    p.smtpUrl = url;
    p.user = user;
    p.passwordFile = pw;
    return p;
}

TEST(MailSubmit, DeliversOneMimeMessage) {
    SmtpServer server;
    ovmapi::ProfileSettings profile = Server(server.Url());
    std::string error;
    server.Start();
    ASSERT_TRUE(ovmapi::Submit(profile, SampleMail(), error, 10)) << error;
    server.Stop();
    ASSERT_EQ(server.mails.size(), 1u);
    const ovmapi::testing::ReceivedMail& got = server.mails[0];
    // The envelope carries the bare address, although the mail's from also has a display name.
    EXPECT_EQ(got.from, "ana@example.org");
    EXPECT_EQ(got.to, (std::vector<std::string>{"pat@example.net", "jo@example.com"}));
    // Headers go encoded, the body as UTF-8 text.
    EXPECT_EQ(got.data.find("Müller"), std::string::npos);
    Parsed p = Parse(got.data);
    EXPECT_EQ(p.subject, "Angebot für Müller — Q3");
    // The To header, unlike the envelope, keeps the display name.
    EXPECT_EQ(p.to, "Pat Lee <pat@example.net>, jo@example.com");
    EXPECT_EQ(p.body, "Grüße,\n.a line starting with a dot\n");
    ASSERT_EQ(p.files.size(), 2u);
    EXPECT_EQ(p.files[0].first, "plan.bin");
    EXPECT_EQ(p.files[0].second, std::string("\x00\x01\xff\r\n.\r\nend", 11));
    EXPECT_EQ(p.files[1].first, "notes é.txt");
    EXPECT_EQ(p.files[1].second, "notes");
    EXPECT_NE(got.data.find("Content-Transfer-Encoding: base64"), std::string::npos);
    EXPECT_NE(got.data.find("Content-Type: text/plain; charset=utf-8"), std::string::npos);
    // The message names itself, within the sender's domain.
    EXPECT_TRUE(p.messageId.ends_with("@example.org")) << p.messageId;
}

// One refused recipient out of two is enough: the other one gets no mail either, and the server's
// reply code reaches the error text.
TEST(MailSubmit, ARefusedRecipientFailsTheSubmit) {
    SmtpServer server;
    server.refuse = {"jo@example.com"};
    ovmapi::ProfileSettings profile = Server(server.Url());
    std::string error;
    server.Start();
    EXPECT_FALSE(ovmapi::Submit(profile, SampleMail(), error, 10));
    server.Stop();
    EXPECT_TRUE(server.mails.empty());
    EXPECT_NE(error.find("550"), std::string::npos) << error;
}

TEST(MailSubmit, ThePasswordComesFromAnOwnerOnlyFile) {
    MailScratch scratch;
    SmtpServer server;
    const std::string secret = "s3cr3t-Pw";
    std::string file = scratch.Write("pw", secret + "\n");
    ovmapi::ProfileSettings profile = Server(server.Url(), "ana", file);
    std::string error;
    // A group read bit is enough to have the password file refused.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    server.Start();
    EXPECT_FALSE(ovmapi::Submit(profile, SampleMail(), error, 10));
    // The error text must not give the password away.
    EXPECT_EQ(error.find(secret), std::string::npos);
    // Only the mode changes between the two submits, so the success that follows is due to it
    // alone.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(ovmapi::Submit(profile, SampleMail(), error, 10)) << error;
    server.Stop();
    // The refused file never reached the server: one session, one mail.
    EXPECT_EQ(server.mails.size(), 1u);
    ASSERT_EQ(server.authLines.size(), 1u);
    gsize len = 0;
    guchar* plain = g_base64_decode(server.authLines[0].c_str(), &len);
    // The decoded PLAIN response is an empty identity, a NUL, the user, a NUL and the password.
    // The length 5 keeps both NULs of the literal. The line end written to the file is not part of
    // the password.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), len), std::string("\0ana\0", 5) + secret);
    g_free(plain);
}

TEST(MailSubmit, ServersAndAddresses) {
    struct Case { const char* url; bool loopback; };
    // The last host merely begins like the loopback address and is a name in another domain, so
    // comparing the start of the URL would not do.
    for (Case c : {Case{"smtp://127.0.0.1:25", true}, Case{"smtp://localhost", true}, Case{"smtp://[::1]:2525", true},
                   Case{"smtps://mail.example.org", false}, Case{"smtp://127.0.0.1.example.org", false}})
        EXPECT_EQ(ovmapi::IsLoopbackUrl(c.url), c.loopback) << c.url;
    EXPECT_EQ(ovmapi::BareAddress("Pat Lee <pat@example.net>"), "pat@example.net");
    // A list of two addresses gives an empty string, not the first address.
    EXPECT_EQ(ovmapi::BareAddress("a@b.c, d@e.f"), "");
    std::string error;
    ovmapi::OutgoingMail m = SampleMail();
    // Schemes other than those for SMTP are refused, even when the host is the loopback address.
    EXPECT_FALSE(ovmapi::Submit(Server("file:///etc/passwd"), m, error));
    EXPECT_FALSE(ovmapi::Submit(Server("http://127.0.0.1/"), m, error));
}

}  // namespace
