// The simple sender: over the mail library with a recording mail program in PATH, and over a
// recording entry table for what it hands to the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outside/mapi/tests/mail_scratch.h"
#include "platform/ui/testing/env.h"
#include "uiframe/exchange/smpl_mapi_mail.h"

namespace uiframe::test {
namespace {

using ovmapi::testing::MailScratch;

// What the recording entries saw, and what they answer.
struct Recorded {
    int logons = 0;
    unsigned long logonFlags = 0;
    unsigned long logonResult = kMapiSuccess;
    int sends = 0;
    unsigned long sendFlags = 0;
    unsigned long sendResult = kMapiSuccess;
    // The counts start at 99, which no test expects, so a zero seen later was really written by
    // RecSend.
    unsigned long recipCount = 99, fileCount = 99;
    bool recipsNull = false, filesNull = false;
    std::vector<std::string> recipients;
    std::vector<unsigned long> positions;
    std::string noteText, subject;
};
Recorded rec;

// A successful logon hands out session 42, a refused one 0, so a test can tell that the sender
// kept the handle given here.
unsigned long RecLogon(unsigned long, const char*, const char*, unsigned long flags, unsigned long, unsigned long* s) {
    ++rec.logons;
    rec.logonFlags = flags;
    *s = rec.logonResult == kMapiSuccess ? 42 : 0;
    return rec.logonResult;
}
unsigned long RecLogoff(unsigned long, unsigned long, unsigned long, unsigned long) { return kMapiSuccess; }
// Everything is copied while the call runs, because a successful send deletes the sender before
// the test looks at the results. The array pointers are only followed within their counts, so null
// arrays with zero counts pass.
unsigned long RecSend(unsigned long, unsigned long, OVMapiMessage* m, unsigned long flags, unsigned long) {
    ++rec.sends;
    rec.sendFlags = flags;
    rec.recipCount = m->recipCount;
    rec.fileCount = m->fileCount;
    rec.recipsNull = m->recips == nullptr;
    rec.filesNull = m->files == nullptr;
    rec.recipients.clear();
    for (unsigned long i = 0; i < m->recipCount; ++i) rec.recipients.emplace_back(m->recips[i].name);
    rec.positions.clear();
    for (unsigned long i = 0; i < m->fileCount; ++i) rec.positions.push_back(m->files[i].position);
    rec.noteText = m->noteText;
    rec.subject = m->subject;
    return rec.sendResult;
}

struct Callback {
    int calls = 0;
    // Starting at "unset" tells a callback that passed empty strings from one that never ran.
    std::string note = "unset", recipients = "unset";
    CStringArray names, values;
};
Callback cb;
void OnSent(const char* note, const char* recipients, const CStringArray* names, const CStringArray* values) {
    ++cb.calls;
    cb.note = note;
    cb.recipients = recipients;
    cb.names = *names;
    cb.values = *values;
}

COVRecipient Person(const char* name, const char* fax = "") {
    COVRecipient r;
    r.m_strDisplayName = name;
    r.m_strFaxPhone = fax;
    return r;
}

// A sender whose destruction the test sees.
class WitnessedMail : public COVSmplMapiMail {
public:
    WitnessedMail(const char* profile = "") : COVSmplMapiMail(0, profile) { ++alive; }
    ~WitnessedMail() override { --alive; }
    // Counts living senders, so a test can see whether SendMail deleted the object without
    // touching a pointer that may be dead.
    static int alive;
};
int WitnessedMail::alive = 0;

class SimpleSender : public ::testing::Test {
protected:
    void SetUp() override {
        rec = Recorded{};
        cb = Callback{};
        WitnessedMail::alive = 0;
        ASSERT_EQ(COVMailBase::MapiInit(), 1);
    }
    void TearDown() override {
        COVMailBase::MapiUnInit();
        // A positive answer of IsAvailable is kept in this static, so without the reset it would
        // carry over into the next test.
        COVMailBase::g_bIsMailAvail = 0;
    }
    static void Record() {
        // Logging off comes first, while the entries that opened the session are still in place.
        // The next sender then logs on through RecLogon instead of sharing an earlier session.
        COVSmplMapiMail::Logoff();
        COVSmplMapiMail::sm_pfnMAPISendMail = RecSend;
        COVSmplMapiMail::sm_pfnMAPILogon = RecLogon;
        COVSmplMapiMail::sm_pfnMAPILogoff = RecLogoff;
    }
    // The two arrays are handed over here and no test deletes them. After a result of 1 the mail
    // pointer must not be used again, since the sender is gone; after 0 the caller still has to
    // delete it.
    static int Send(COVMailBase* mail) {
        return mail->SendMail(new CStringArray{"Type", "Comment"}, new CStringArray{"Email", "sent"}, OnSent);
    }

    // Both members are built before SetUp runs and destroyed after TearDown, so they surround
    // MapiInit and MapiUnInit.
    ovui::test::Env env;
    MailScratch scratch;
};

TEST_F(SimpleSender, HandsTheMailToTheMailProgram) {
    auto* mail = new WitnessedMail();
    ASSERT_EQ(mail->GetLogonStatus(), kMapiSuccess);
    COVRecipient ana = Person("Ana Ruiz");
    COVRecipient pat = Person("Pat Lee", "5550100");
    COVRecipient odd = Person("--attach");
    CMapStringToString extra;
    EXPECT_EQ(mail->SetRecipient(&ana), 1);
    EXPECT_EQ(mail->SetRecipient(&pat, &extra), 1);
    EXPECT_EQ(mail->SetRecipient(&odd), 1);
    EXPECT_EQ(mail->SetSubject("Visit"), 1);
    EXPECT_EQ(mail->SetNoteText("See you"), 1);
    std::string plan = scratch.Write("plan.txt", "plan bytes");
    EXPECT_EQ(mail->SetEnclosure(plan.c_str(), 0), 1);
    EXPECT_EQ(Send(mail), 1);
    EXPECT_EQ(WitnessedMail::alive, 0);
    std::vector<std::string> args = scratch.Args();
    // Six leading arguments, the attachment's path at index 6, and three pairs of "--to" and a
    // name make 13. The path is left out of both comparisons; the bytes in "attached" are checked
    // instead. The blank after "See you" is the one character added for the single attachment, and
    // the recipient named "--attach" must arrive as the value of a "--to".
    ASSERT_EQ(args.size(), 13u);
    EXPECT_EQ((std::vector<std::string>(args.begin(), args.begin() + 6)),
              (std::vector<std::string>{"--utf8", "--subject", "Visit", "--body", "See you ", "--attach"}));
    EXPECT_EQ(scratch.Read("attached"), "plan bytes");
    EXPECT_EQ((std::vector<std::string>(args.begin() + 7, args.end())),
              (std::vector<std::string>{"--to", "Ana Ruiz", "--to", "Pat Lee[FAX:5550100]", "--to", "--attach"}));
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(cb.note, "");
    EXPECT_EQ(cb.recipients, "");
    EXPECT_EQ(cb.names, (CStringArray{"Type", "Comment"}));
    EXPECT_EQ(cb.values, (CStringArray{"Email", "sent"}));
    // The enclosure was added with 0 as its second argument, so it must outlive the sender.
    EXPECT_TRUE(std::filesystem::exists(plan));
}

TEST_F(SimpleSender, TheFaxFormTakesTheAddressType) {
    Record();
    auto* mail = new WitnessedMail();
    COVRecipient pat = Person("Pat Lee", "5550100");
    // An empty type leaves FAX in force. The type is applied when a recipient is added, so the
    // later change to TELEFAX leaves the first entry as it was.
    mail->OpenAdrBookObjs(nullptr, "", 0);
    mail->SetRecipient(&pat, nullptr);
    mail->OpenAdrBookObjs("any", "TELEFAX", 0);
    mail->SetRecipient(&pat, nullptr);
    // Both lists start filled, so finding them empty shows that GetTemplateList cleared them.
    CStringArray names{"x"}, types{"y"};
    mail->GetTemplateList(names, types);
    EXPECT_TRUE(names.empty() && types.empty());
    EXPECT_EQ(mail->IsValid(), 1);
    EXPECT_EQ(Send(mail), 1);
    EXPECT_EQ(rec.recipients, (std::vector<std::string>{"Pat Lee[FAX:5550100]", "Pat Lee[TELEFAX:5550100]"}));
}

TEST_F(SimpleSender, NoRecipientsGiveZeroCounts) {
    Record();
    auto* mail = new WitnessedMail();
    EXPECT_EQ(Send(mail), 1);
    EXPECT_EQ(rec.sends, 1);
    EXPECT_EQ(rec.recipCount, 0u);
    EXPECT_EQ(rec.fileCount, 0u);
    EXPECT_TRUE(rec.recipsNull);
    EXPECT_TRUE(rec.filesNull);
    EXPECT_EQ(rec.sendFlags, 9u);
    EXPECT_EQ(rec.logonFlags, 1u);
}

TEST_F(SimpleSender, AttachmentsLieInsideTheNoteText) {
    Record();
    auto* mail = new WitnessedMail();
    mail->SetNoteText("0123456789");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) mail->SetEnclosure(scratch.Write(name, name).c_str(), 0);
    EXPECT_EQ(Send(mail), 1);
    // Each attachment gets its own blank behind the text: ten characters put the three at 10, 11
    // and 12, and the text grows to 13.
    EXPECT_EQ(rec.positions, (std::vector<unsigned long>{10, 11, 12}));
    EXPECT_EQ(rec.noteText, "0123456789   ");
    EXPECT_EQ(rec.noteText.size(), 13u);
}

TEST_F(SimpleSender, ResultsOfTheSend) {
    // Send results 0, 1 and 3 and a refused logon all return 1 and delete the sender, but only 0
    // runs the callback. Results 2 and 11 return 0 and leave the sender alive. With logon result 3
    // the send entry is not called.
    struct Case { unsigned long logon, send; int want, callbacks, alive, sends; };
    for (Case c : {Case{0, 0, 1, 1, 0, 1}, Case{0, 1, 1, 0, 0, 1}, Case{0, 3, 1, 0, 0, 1}, Case{3, 0, 1, 0, 0, 0},
                   Case{0, 2, 0, 0, 1, 1}, Case{0, 11, 0, 0, 1, 1}}) {
        Record();
        rec.logonResult = c.logon;
        rec.sendResult = c.send;
        // Record swaps the entries but clears no counters, so they are reset for each case.
        rec.sends = 0;
        cb = Callback{};
        auto* mail = new WitnessedMail("Office");
        EXPECT_EQ(mail->GetLogonStatus(), c.logon);
        // With a profile name the logon flags are 3; without one, as in
        // NoRecipientsGiveZeroCounts, they are 1.
        EXPECT_EQ(rec.logonFlags, 3u);
        EXPECT_EQ(Send(mail), c.want) << c.logon << "/" << c.send;
        EXPECT_EQ(cb.calls, c.callbacks) << c.send;
        EXPECT_EQ(WitnessedMail::alive, c.alive) << c.send;
        EXPECT_EQ(rec.sends, c.sends) << c.send;
        // Only a sender that survived is deleted here; for the others this would be a second
        // delete.
        if (c.alive) delete mail;
    }
}

TEST_F(SimpleSender, TwoSendersShareOneLogon) {
    Record();
    auto* first = new WitnessedMail();
    auto* second = new WitnessedMail();
    // Nothing but the constructors has run, so the logon happens there, and the second sender
    // reuses the session of the first.
    EXPECT_EQ(rec.logons, 1);
    EXPECT_EQ(COVSmplMapiMail::sm_lhSession, 42u);
    delete first;
    delete second;
}

TEST_F(SimpleSender, WithoutTheLibraryNothingIsSent) {
    // TearDown calls MapiUnInit again, so it has to bear being called twice.
    COVMailBase::MapiUnInit();
    auto* mail = new WitnessedMail();
    EXPECT_EQ(Send(mail), 0);
    EXPECT_EQ(WitnessedMail::alive, 1);
    EXPECT_FALSE(scratch.Ran());
    delete mail;
}

TEST_F(SimpleSender, AvailabilityIsKeptOnlyWhenPositive) {
    scratch.Ini("");
    EXPECT_EQ(COVMailBase::IsAvailable(), 0);
    scratch.Ini("[MAIL]\nMAPI=0\n");
    EXPECT_EQ(COVMailBase::IsAvailable(), 0);
    scratch.Ini("[MAIL]\nMAPI=1\n");
    EXPECT_EQ(COVMailBase::IsAvailable(), 1);
    scratch.Ini("[MAIL]\nMAPI=0\n");
    EXPECT_EQ(COVMailBase::IsAvailable(), 1);
    // The kept 1 has to be cleared first, or it would answer for the unloaded library. After that
    // MAPI=1 alone is not enough.
    COVMailBase::g_bIsMailAvail = 0;
    COVMailBase::MapiUnInit();
    scratch.Ini("[MAIL]\nMAPI=1\n");
    EXPECT_EQ(COVMailBase::IsAvailable(), 0);
}

TEST_F(SimpleSender, TemporaryFilesGoWithTheSender) {
    std::string kept = scratch.Write("kept.txt", "k");
    std::string temp = scratch.Write("temp.txt", "t");
    auto* mail = new WitnessedMail();
    EXPECT_EQ(mail->SetEnclosure(kept.c_str(), 0), 1);
    // The second argument of 1 ties the file to the sender, which removes it on destruction. Empty
    // and null paths are refused with 0.
    EXPECT_EQ(mail->SetEnclosure(temp.c_str(), 1), 1);
    EXPECT_EQ(mail->SetEnclosure("", 1), 0);
    EXPECT_EQ(mail->SetEnclosure(nullptr, 1), 0);
    delete mail;
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(temp));
}

}  // namespace
}  // namespace uiframe::test
