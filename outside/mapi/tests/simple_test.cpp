/*
 * Loads the mail library by its DLL name, looks up its logon, logoff and send entries, and calls
 * them as a client program would. The fixture's scratch folder puts a recording mail program first
 * in PATH, so a test sends a mail, checks the result code and then compares the recorded
 * arguments. Settings are changed by rewriting the scratch ini file between calls. Most sends use
 * session 0 without a logon, while a session number from a logon is good only until its logoff.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outside/mapi/mapi.h"
#include "outside/mapi/tests/mail_scratch.h"
#include "platform/core/library.h"

namespace {

using ovmapi::testing::MailScratch;

class SimpleMail : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        lib = ov::Library::Load("MAPI32.DLL", error);
        ASSERT_NE(lib, nullptr) << error;
        logon = lib->EntryAs<OVMapiLogonFn>("MAPILogon");
        logoff = lib->EntryAs<OVMapiLogoffFn>("MAPILogoff");
        send = lib->EntryAs<OVMapiSendMailFn>("MAPISendMail");
        ASSERT_TRUE(logon && logoff && send);
    }
    // Builds the C structures the send entry takes. They only point into files and to, which are
    // taken by value, so the strings stay alive and writable until the call has returned.
    unsigned long Send(unsigned long session, const char* subject, const char* body,
                       std::vector<std::string> files, std::vector<std::string> to) {
        std::vector<OVMapiFile> fd(files.size());
        for (size_t i = 0; i < files.size(); ++i) fd[i].pathName = files[i].data();
        std::vector<OVMapiRecipient> rd(to.size());
        for (size_t i = 0; i < to.size(); ++i) {
            rd[i].recipClass = kMapiTo;
            rd[i].name = to[i].data();
        }
        OVMapiMessage m{};
        m.subject = const_cast<char*>(subject);
        m.noteText = const_cast<char*>(body);
        m.fileCount = static_cast<unsigned long>(fd.size());
        // An empty list goes over as a null pointer with a count of 0.
        m.files = fd.empty() ? nullptr : fd.data();
        m.recipCount = static_cast<unsigned long>(rd.size());
        m.recips = rd.empty() ? nullptr : rd.data();
        return send(session, 0, &m, kMapiLogonUi | kMapiDialog, 0);
    }

    // Declared before lib and so destroyed after it: the scratch folder and the changed
    // environment are still there while the library is released.
    MailScratch scratch;
    std::unique_ptr<ov::Library> lib;
    OVMapiLogonFn logon = nullptr;
    OVMapiLogoffFn logoff = nullptr;
    OVMapiSendMailFn send = nullptr;
};

TEST_F(SimpleMail, HandsTheMailOverAsAnArgumentVector) {
    unsigned long session = 0;
    ASSERT_EQ(logon(0, nullptr, nullptr, kMapiLogonUi, 0, &session), kMapiSuccess);
    std::string a = scratch.Write("minutes.txt", "first file");
    // The name starts like an option and the content holds shell syntax. Both must come through as
    // plain data.
    std::string b = scratch.Write("-rf.txt", "second; $(file)");
    ASSERT_EQ(Send(session, "Review — €5", "Line one\nline two", {a, b},
                   {"Pat Lee[FAX:5550100]", "--attach", "ana@example.org"}),
              kMapiSuccess);
    std::vector<std::string> args = scratch.Args();
    // The switch --utf8 stands alone, and the rest are pairs: 1 + 2 for the subject + 2 for the
    // body + 2 * 2 attachments + 3 * 2 recipients = 15.
    ASSERT_EQ(args.size(), 15u);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--subject");
    EXPECT_EQ(args[2], "Review — €5");
    EXPECT_EQ(args[3], "--body");
    EXPECT_EQ(args[4], "Line one\nline two");
    // The program gets private copies, which live until the logoff.
    EXPECT_EQ(args[5], "--attach");
    EXPECT_EQ(std::filesystem::path(args[6]).filename(), "minutes.txt");
    EXPECT_NE(args[6], a);
    EXPECT_EQ(args[7], "--attach");
    // The copy of "-rf.txt" loses its leading dash.
    EXPECT_EQ(std::filesystem::path(args[8]).filename(), "rf.txt");
    // The recording program appends the files without a separator, so this also shows that both
    // copies were readable at the paths it was given.
    EXPECT_EQ(scratch.Read("attached"), "first filesecond; $(file)");
    std::vector<std::string> to(args.begin() + 9, args.end());
    // The recipient "--attach" follows a --to of its own, which makes it a value and not an
    // option.
    EXPECT_EQ(to, (std::vector<std::string>{"--to", "Pat Lee[FAX:5550100]", "--to", "--attach", "--to",
                                            "ana@example.org"}));
    EXPECT_TRUE(std::filesystem::exists(args[6]));
    EXPECT_EQ(logoff(session, 0, 0, 0), kMapiSuccess);
    // The logoff removes both copies, while the caller's own file stays.
    EXPECT_FALSE(std::filesystem::exists(args[6]));
    EXPECT_FALSE(std::filesystem::exists(args[8]));
    EXPECT_TRUE(std::filesystem::exists(a));
}

// The mail program refuses an option with an empty value.
TEST_F(SimpleMail, EmptyTextsAreLeftOut) {
    // An empty recipient is dropped together with its --to, and an empty subject or body together
    // with its option. Each run overwrites the record, so the second comparison sees the second
    // mail alone.
    ASSERT_EQ(Send(0, "", "", {}, {"", "ana@example.org"}), kMapiSuccess);
    EXPECT_EQ(scratch.Args(), (std::vector<std::string>{"--utf8", "--to", "ana@example.org"}));
    ASSERT_EQ(Send(0, nullptr, "b", {}, {}), kMapiSuccess);
    EXPECT_EQ(scratch.Args(), (std::vector<std::string>{"--utf8", "--body", "b"}));
}

TEST_F(SimpleMail, ExitCodesGiveResults) {
    // Exit code 2 has a result of its own, while 1 and 4 both give the general failure.
    struct Case { int exit; unsigned long want; };
    for (Case c : {Case{0, kMapiSuccess}, Case{2, kMapiAttachmentNotFound}, Case{1, kMapiFailure},
                   Case{4, kMapiFailure}}) {
        scratch.Exit(c.exit);
        EXPECT_EQ(Send(0, "s", "b", {}, {"x@example.org"}), c.want) << c.exit;
    }
}

TEST_F(SimpleMail, AMissingAttachmentIsFoundBeforeTheHandOver) {
    EXPECT_EQ(Send(0, "s", "b", {scratch.root + "/absent.txt"}, {}), kMapiAttachmentNotFound);
    // A folder is no more an attachment than an absent file, although the path exists.
    EXPECT_EQ(Send(0, "s", "b", {scratch.root}, {}), kMapiAttachmentNotFound);
    // The recording program creates its record as soon as it runs, so no record means it was not
    // started.
    EXPECT_FALSE(scratch.Ran());
}

TEST_F(SimpleMail, TheSettingNamesTheProgram) {
    scratch.Write("bin/my-mailer", "#!/bin/sh\nexit 4\n");
    std::filesystem::permissions(scratch.root + "/bin/my-mailer", std::filesystem::perms::owner_all);
    scratch.Ini("[MAIL]\nMAPI=1\nProgram=" + scratch.root + "/bin/my-mailer\n");
    // This program exits with 4 and records nothing. The failure together with the missing record
    // shows that it ran in place of xdg-email.
    EXPECT_EQ(Send(0, "s", "b", {}, {}), kMapiFailure);
    EXPECT_FALSE(scratch.Ran());
    scratch.Ini("[MAIL]\nProgram=" + scratch.root + "/bin/none\n");
    EXPECT_EQ(Send(0, "s", "b", {}, {}), kMapiFailure);
}

TEST_F(SimpleMail, SessionsAndProfiles) {
    scratch.Ini("[MAIL]\nMAPI=1\n[Office]\nSender=ana@example.org\n");
    // Starts at a value other than 0, so that the check after the refused logon proves the call
    // cleared it. The ini file has a section for "Office" and none for "Home".
    unsigned long session = 7;
    EXPECT_EQ(logon(0, "Home", nullptr, kMapiLogonUi | kMapiNewSession, 0, &session), kMapiLoginFailure);
    EXPECT_EQ(session, 0u);
    ASSERT_EQ(logon(0, "Office", nullptr, kMapiLogonUi | kMapiNewSession, 0, &session), kMapiSuccess);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(Send(session + 1000, "s", "b", {}, {}), kMapiInvalidSession);
    EXPECT_EQ(logoff(session, 0, 0, 0), kMapiSuccess);
    // The first logoff ended the session, so its number is no longer known.
    EXPECT_EQ(logoff(session, 0, 0, 0), kMapiInvalidSession);
    EXPECT_EQ(send(0, 0, nullptr, 0, 0), kMapiFailure);
}

}  // namespace
