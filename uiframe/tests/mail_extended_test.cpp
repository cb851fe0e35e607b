// The extended sender over the mail library: a message composed in the compose window and sent
// by a click to a small SMTP server on 127.0.0.1, read back with GMime; files the mail cannot
// carry, and a large one streamed through a small heap; the site's answers, fax recipients
// through the personal address book, the template choice and the extra properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "outside/mapi/tests/mail_scratch.h"
#include "outside/mapi/tests/mime_parse.h"
#include "outside/mapi/tests/smtp_child.h"
#include "platform/core/tests/heap_peak.h"
#include "platform/ui/testing/env.h"
#include "uiframe/dialogs/compose_form.h"
#include "uiframe/exchange/s_mail.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test::extended_mail {
namespace {

using ovmapi::testing::MailScratch;
using SmtpServer = ovmapi::testing::SmtpChild;

// Copies of what the callback received, so that they can be checked after the form, the site and
// the sender are gone.
struct Sent {
    int calls = 0;
    std::string note, recipients;
    CStringArray names, values;
};
Sent sent;
void OnSent(const char* note, const char* recipients, const CStringArray* names, const CStringArray* values) {
    ++sent.calls;
    sent.note = note;
    sent.recipients = recipients;
    sent.names = *names;
    sent.values = *values;
}

// Counts the senders alive. A test gives its sender away with Send and cannot ask it afterwards,
// so a count of 0 is the proof that it was deleted.
class WitnessedSMail : public COVSMail {
public:
    WitnessedSMail(const char* profile = "") : COVSMail(0, profile) { ++alive; }
    ~WitnessedSMail() override { --alive; }
    static int alive;
};
int WitnessedSMail::alive = 0;

COVRecipient Person(const char* name, const char* fax = "") {
    COVRecipient r;
    r.m_strDisplayName = name;
    r.m_strFaxPhone = fax;
    r.m_strCity = "Lisbon";
    return r;
}

constexpr const char* kSecret = "Tr0ub4dor-7x";

class ExtendedSender : public DialogsTest {
protected:
    void SetUp() override {
        sent = Sent{};
        WitnessedSMail::alive = 0;
        std::string pw = scratch.Write("config/orvane/smtp.secret", kSecret);
        // Replace sets exactly these two bits, so nothing the umask granted to group or others
        // remains on the password file.
        std::filesystem::permissions(pw, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        Profile("[MAIL]\nMAPI=1\nDefaultProfile=Office\n", pw);
        ASSERT_EQ(COVMailBase::MapiInit(), 1);
    }
    // head must end with a newline and may leave a section open: an extra line under [MAIL] or a
    // [Templates] block is closed off by [Office]. In FaxGateway, %1 takes the digits of the fax
    // number, so 555-0100 yields a mailbox named 5550100.
    void Profile(const std::string& head, const std::string& pw) {
        scratch.Ini(head + "[Office]\nSmtpUrl=" + server.Url() + "\nSender=Orla Vance <orla@example.test>\nUser=orla\n" +
                    "PasswordFile=" + pw + "\nFaxGateway=%1@fax.example.test\n[Home]\nSmtpUrl=smtp://127.0.0.1:1\n");
    }
    void TearDown() override {
        COVMailBase::MapiUnInit();
        // A static flag, which would otherwise carry over into the next test.
        COVMailBase::g_bIsMailAvail = 0;
    }
    // After this call the sender belongs to the site that shows it, or is already deleted if its
    // logon had failed. Callers may look at mail only while the site is open and must not delete
    // it.
    static int Send(COVMailBase* mail) {
        return mail->SendMail(new CStringArray{"Type", "Comment"}, new CStringArray{"Email", "sent"}, OnSent);
    }
    // Looks the window up afresh, as an earlier click can have destroyed it, and pumps afterwards
    // so that work the click has posted is done before the caller checks.
    void Click(uint32_t id) {
        COVComposeDlg* dlg = COVComposeForm::OpenWindow();
        ASSERT_NE(dlg, nullptr);
        ovui::Window* button = dlg->getDlgItem(id);
        ASSERT_NE(button, nullptr);
        env.click(*button, ovui::Point{4, 4});
        env.pump();
    }
    std::string PabText() const { return scratch.Read("config/orvane/pab.txt"); }

    MailScratch scratch;
    SmtpServer server;
};

TEST_F(ExtendedSender, SendInTheComposeWindowDeliversTheMessage) {
    // The length is given because the first byte is zero and would end the literal. The bytes
    // include a line holding a single dot, which ends the data in SMTP, so the attachment arrives
    // whole only if it is encoded or escaped on the way.
    std::string plan = scratch.Write("plan.bin", std::string("\x00\x01\xff\r\n.\r\nend", 11));
    auto* mail = new WitnessedSMail();
    ASSERT_GE(mail->GetLogonStatus(), 0);
    ASSERT_EQ(mail->IsValid(), 1);
    // The template has to be chosen before the recipients are set: a fax recipient gets its
    // address book entry through it. The name "fax" finds the template whatever the case.
    mail->OpenAdrBookObjs("fax", "", 0);
    EXPECT_EQ(mail->GetAddressType(), "FAX");
    COVRecipient ana = Person("ana@example.test");
    COVRecipient pat = Person("Pat Lee", "555-0100");
    // The key is a property tag in hexadecimal whose last four digits, 001E, select a text value.
    // It is written at once into the address book, as the check below shows before anything is
    // sent.
    CMapStringToString extra{{"3A18001E", "Sales"}};
    mail->SetRecipient(&ana);
    mail->SetRecipient(&pat, &extra);
    EXPECT_NE(PabText().find("Sales"), std::string::npos);
    mail->SetSubject("Angebot für Müller");
    mail->SetNoteText("Hello");
    mail->SetEnclosure(plan.c_str(), 0);
    // The server is needed only for the submit, which happens on the click, so it can start after
    // the message is composed. Its mails are read once it has stopped.
    server.Start();
    EXPECT_EQ(Send(mail), 1);
    COVMessageSite* site = COVMessageSite::GetLastMsgSite();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetMail(), mail);
    COVComposeDlg* dlg = COVComposeForm::OpenWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->getDlgItem(OVIDC_COMPOSE_TO)->text(), "ana@example.test; Pat Lee[FAX:555-0100]");
    // The user writes on and sends.
    dlg->getDlgItem(OVIDC_COMPOSE_BODY)->setText("Hello Ana,\r\nthe plan.");
    SavePicture(ovui::test::Env::render(*dlg), "mail_compose_window");
    Click(OVIDC_COMPOSE_SEND);
    server.Stop();

    ASSERT_EQ(server.mails.size(), 1u);
    EXPECT_EQ(server.mails[0].from, "orla@example.test");
    EXPECT_EQ(server.mails[0].to, (std::vector<std::string>{"ana@example.test", "5550100@fax.example.test"}));
    ovmapi::testing::Parsed p = ovmapi::testing::Parse(server.mails[0].data);
    EXPECT_EQ(p.subject, "Angebot für Müller");
    EXPECT_EQ(p.to, "ana@example.test, Pat Lee <5550100@fax.example.test>");
    // This text was set in the window and differs from the one given to SetNoteText, so it must
    // have come from the window. Its CRLF is read back as LF.
    EXPECT_EQ(p.body, "Hello Ana,\nthe plan.");
    ASSERT_EQ(p.files.size(), 1u);
    EXPECT_EQ(p.files[0].first, "plan.bin");
    EXPECT_EQ(p.files[0].second, std::string("\x00\x01\xff\r\n.\r\nend", 11));
    // The callback has the final body and the names.
    EXPECT_EQ(sent.calls, 1);
    EXPECT_EQ(sent.note, "Hello Ana,\nthe plan.");
    EXPECT_EQ(sent.recipients, "ana@example.test; Pat Lee[FAX:555-0100]");
    EXPECT_EQ(sent.names, (CStringArray{"Type", "Comment"}));
    // Sent Items holds it; the form, its site and the sender are gone, and with it the fax entry.
    ovmapi::Unknown* folder = nullptr;
    uint32_t type = 0;
    // The store is a static member and stays open after the sender is gone, which lets the test
    // look into the folder.
    ASSERT_EQ(COVSMail::sm_lpMDB->OpenEntry("OVF:sent", ovmapi::Iid::Folder, 0, &type, &folder), ovmapi::kOk);
    ovmapi::Table* table = nullptr;
    static_cast<ovmapi::Folder*>(folder)->GetContentsTable(0, &table);
    ovmapi::RowSet* rows = nullptr;
    table->QueryRows(0, 0, &rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(ovmapi::FindProp((*rows)[0], ovmapi::kPrSubject)->s, "Angebot für Müller");
    COVSMail::sm_pfnFreeProws(rows);
    table->Release();
    folder->Release();
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    EXPECT_EQ(COVComposeForm::OpenWindow(), nullptr);
    EXPECT_EQ(WitnessedSMail::alive, 0);
    EXPECT_EQ(PabText(), "");
    // Nothing shown or kept holds the password.
    EXPECT_TRUE(env.prompt.boxes.empty());
}

// The attachments of the message, by file name and size.
std::vector<std::pair<std::string, int32_t>> Attachments(ovmapi::Message* message) {
    std::vector<std::pair<std::string, int32_t>> out;
    ovmapi::Table* table = nullptr;
    if (message->GetAttachmentTable(0, &table) < 0 || !table) return out;
    ovmapi::RowSet* rows = nullptr;
    table->QueryRows(0, 0, &rows);
    for (const ovmapi::Row& row : *rows) {
        const ovmapi::PropValue* name = ovmapi::FindProp(row, ovmapi::kPrAttachFileName);
        const ovmapi::PropValue* size = ovmapi::FindProp(row, ovmapi::kPrAttachSize);
        // A missing name or size shows up as an empty string or -1, so a comparison fails instead
        // of reading through null.
        out.emplace_back(name ? name->s : "", size ? size->l : -1);
    }
    COVSMail::sm_pfnFreeProws(rows);
    table->Release();
    return out;
}

// A file the message cannot carry (the limit is for the files of one message, 25 MB unless
// mapi.ini sets AttachmentLimitMB) is refused before any of it is read, with the sender's own
// message; the files are sparse, so none is written out.
TEST_F(ExtendedSender, AFileTheMailCannotCarryIsRefusedBeforeAnyOfItIsTaken) {
    struct Case {
        const char* what;
        uint64_t size;
        const char* limit;  // the AttachmentLimitMB line, empty for the default
        bool taken;
    };
    constexpr uint64_t kMiB = 1 << 20;
    // The first size is telling for its low 32 bits, which are just 16: a size cut to 32 bits
    // would pass as a tiny file. The last equals its limit exactly, 2097152 bytes, and a file at
    // the limit is still taken.
    const Case cases[] = {
        {"4 GiB and 16 bytes", (uint64_t(4) << 30) + 16, "", false},
        {"30 MB over the default 25 MB", 30 * kMiB, "", false},
        {"3 MB over a limit of 2 MB", 3 * kMiB, "AttachmentLimitMB=2\n", false},
        {"2 MB within a limit of 2 MB", 2 * kMiB, "AttachmentLimitMB=2\n", true},
    };
    const std::string pw = scratch.root + "/config/orvane/smtp.secret";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile(std::string("[MAIL]\nMAPI=1\nDefaultProfile=Office\n") + c.limit, pw);
        COVSMail::Logoff();  // the store reads its limit at the logon
        const std::string path = scratch.root + "/large.bin";
        // Starts each case from a new file. The stream's block closes it before the resize, which
        // then extends the 5 bytes of "start" with zeros up to the case's size.
        std::filesystem::remove(path);
        { std::ofstream(path, std::ios::binary) << "start"; }
        std::filesystem::resize_file(path, c.size);
        auto* mail = new WitnessedSMail();
        ASSERT_EQ(mail->IsValid(), 1);
        long long peak = 0;
        int taken = 0;
        {
            ov::test::HeapPeak heap;
            taken = mail->SetEnclosure(path.c_str(), 0);
            peak = heap.Peak();
        }
        EXPECT_EQ(taken, c.taken ? 1 : 0);
        // The bound of 1 MiB is below the smallest file of the table, so holding one of them whole
        // in memory would exceed it. Where the meter is not available the check is skipped.
        if (ov::test::HeapPeak::Available()) EXPECT_LT(peak, 1 << 20) << "peak heap " << peak;
        if (c.taken) {
            EXPECT_EQ(Attachments(mail->GetMessage()), (std::vector<std::pair<std::string, int32_t>>{{"large.bin", int32_t(c.size)}}));
            EXPECT_EQ(mail->GetErrorCode(), 0);
        } else {
            EXPECT_TRUE(Attachments(mail->GetMessage()).empty());
            EXPECT_EQ(mail->GetErrorCode(), 26203);
            uint16_t number = 0;
            std::string text;
            int more = 0;
            mail->GetErrorMsg(0, number, text, more);
            EXPECT_NE(text.find("large.bin"), std::string::npos) << text;
            EXPECT_NE(text.find(c.limit[0] ? "2 MB" : "25 MB"), std::string::npos) << text;
        }
        // Not passed to Send, so still the test's to delete.
        delete mail;
    }
    // Files that fit alone count together: the second of two is refused.
    COVSMail::Logoff();
    auto* mail = new WitnessedSMail();
    // The 2 MB limit of the loop's last case is still in the ini file, and the Logoff above makes
    // it be read again. Each file has 1572864 bytes: the first fits in 2097152, but the two
    // together make 3145728.
    const std::string first = scratch.Write("first.bin", std::string(size_t(3 * kMiB) / 2, 'a'));
    const std::string second = scratch.Write("second.bin", std::string(size_t(3 * kMiB) / 2, 'b'));
    EXPECT_EQ(mail->SetEnclosure(first.c_str(), 0), 1);
    EXPECT_EQ(mail->SetEnclosure(second.c_str(), 0), 0);
    EXPECT_EQ(Attachments(mail->GetMessage()).size(), 1u);
    delete mail;
    EXPECT_TRUE(server.mails.empty());
}

// A 20 MB file goes to the server byte for byte; the message is streamed (from the file into the
// attachment, from the attachment into the MIME message, from there to the server), so the heap
// never holds more than a few pieces of it. The message has an id.
TEST_F(ExtendedSender, ATwentyMegabyteFileGoesByteForByteThroughASmallHeap) {
    std::string bytes(size_t(20) << 20, '\0');
    // A generator with a fixed seed gives the same bytes on each run and no short repeating
    // pattern, so a piece lost, doubled or swapped changes the hash. The seed must not be zero, as
    // the shifts and exclusive-ors would then yield nothing but zeros.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& b : bytes) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = static_cast<char>(x >> 56);
    }
    const std::string path = scratch.Write("survey.bin", bytes);
    const size_t digest = std::hash<std::string>{}(bytes);
    bytes = std::string();
    auto* mail = new WitnessedSMail();
    COVRecipient ana = Person("ana@example.test");
    mail->SetRecipient(&ana);
    mail->SetSubject("Survey");
    server.Start();
    long long peak = 0;
    {
        // The measured span runs from attaching the file through its delivery. Parsing is left
        // outside, as it holds the whole message in memory. The bound is 4 MiB, a fifth of the
        // file.
        ov::test::HeapPeak heap;
        ASSERT_EQ(mail->SetEnclosure(path.c_str(), 0), 1);
        ASSERT_EQ(Send(mail), 1);
        Click(OVIDC_COMPOSE_SEND);
        peak = heap.Peak();
    }
    server.Stop();
    if (ov::test::HeapPeak::Available()) EXPECT_LT(peak, 4 << 20) << "peak heap " << peak;
    EXPECT_EQ(sent.calls, 1);
    ASSERT_EQ(server.mails.size(), 1u);
    ovmapi::testing::Parsed p = ovmapi::testing::Parse(server.mails[0].data);
    ASSERT_EQ(p.files.size(), 1u);
    EXPECT_EQ(p.files[0].first, "survey.bin");
    EXPECT_EQ(p.files[0].second.size(), size_t(20) << 20);
    EXPECT_EQ(std::hash<std::string>{}(p.files[0].second), digest);
    // "<...@example.test>": the sender's domain.
    EXPECT_NE(p.messageId.find("@example.test"), std::string::npos) << p.messageId;
}

// The server is not started here: IDCANCEL must discard the message without a delivery and without
// calling OnSent.
TEST_F(ExtendedSender, CloseEndsTheFormTheSiteAndTheSender) {
    auto* mail = new WitnessedSMail();
    COVRecipient ana = Person("ana@example.test");
    mail->SetRecipient(&ana);
    EXPECT_EQ(Send(mail), 1);
    ASSERT_NE(COVMessageSite::GetLastMsgSite(), nullptr);
    Click(ovui::IDCANCEL);
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    EXPECT_EQ(WitnessedSMail::alive, 0);
    EXPECT_EQ(sent.calls, 0);
    EXPECT_TRUE(server.mails.empty());
}

TEST_F(ExtendedSender, ARefusedRecipientFailsTheSubmitWithoutTheCallback) {
    // One refused address is enough to fail the whole message: the other recipient is not on this
    // list, yet the server ends up with no mail at all.
    server.refuse = {"jo@example.test"};
    auto* mail = new WitnessedSMail();
    COVRecipient ana = Person("ana@example.test"), jo = Person("jo@example.test");
    mail->SetRecipient(&ana);
    mail->SetRecipient(&jo);
    mail->SetSubject("Visit");
    server.Start();
    EXPECT_EQ(Send(mail), 1);
    // The answer is queued before the click because the message box opens while the click is being
    // handled.
    env.prompt.script(ovui::IDOK);
    Click(OVIDC_COMPOSE_SEND);
    server.Stop();
    EXPECT_TRUE(server.mails.empty());
    EXPECT_EQ(sent.calls, 0);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_NE(env.prompt.boxes[0].text.find("not sent"), std::string::npos);
    EXPECT_EQ(env.prompt.boxes[0].text.find(kSecret), std::string::npos);
    // The form stays open with the message, for another try.
    EXPECT_NE(COVMessageSite::GetLastMsgSite(), nullptr);
    EXPECT_EQ(WitnessedSMail::alive, 1);
    // Closing the site is what deletes the sender here, since the failed submit left both alive.
    COVMessageSite::GetLastMsgSite()->CloseMsgSite();
    EXPECT_EQ(WitnessedSMail::alive, 0);
    EXPECT_EQ(server.transcript.find(kSecret), std::string::npos);
}

TEST_F(ExtendedSender, TwoSendersShareOneLogonAndProfilesAreListed) {
    auto* first = new WitnessedSMail();
    ovmapi::Session* session = COVSMail::sm_lpSession;
    auto* second = new WitnessedSMail();
    EXPECT_EQ(COVSMail::sm_lpSession, session);
    EXPECT_NE(first->GetMessage(), second->GetMessage());
    delete first;
    delete second;
    CStringArray profiles;
    COVSMail::GetProfileList(profiles);
    EXPECT_EQ(profiles, (CStringArray{"Office", "Home"}));
    COVSMail::Logoff();
    EXPECT_EQ(COVSMail::sm_lpSession, nullptr);
    EXPECT_EQ(COVSMail::sm_lpFormMgr, nullptr);
    // An unknown profile fails the logon: nothing stays open and the caller is told nothing.
    auto* unknown = new WitnessedSMail("Nowhere");
    EXPECT_EQ(unknown->GetLogonStatus(), ovmapi::kELogonFailed);
    EXPECT_EQ(unknown->IsValid(), 0);
    EXPECT_EQ(COVSMail::sm_lpSession, nullptr);
    // Sending with a sender that is not logged on still returns 1 and deletes it, so the return
    // value does not tell the caller that a mail went out.
    EXPECT_EQ(Send(unknown), 1);
    EXPECT_EQ(WitnessedSMail::alive, 0);
}

TEST_F(ExtendedSender, TheTemplateChoice) {
    struct Case {
        const char* templates;  // [Templates] lines, null for the built-in ones
        const char* name;
        const char* givenType;
        const char* type;
        bool chosen;
    };
    // A named template brings its own type: "gateway fax" matches regardless of case and gives
    // GWFAX over the given FAX. Where the name matches nothing, a template without a type can
    // serve and keeps the given X400. With only Fax listed and no match, none is chosen and no
    // entry is made, though the type still reads FAX.
    const Case cases[] = {
        {nullptr, "FAX", "", "FAX", true},
        {nullptr, "no such", "TELEFAX", "TELEFAX", true},  // the generic one keeps the given type
        {nullptr, nullptr, "", "FAX", true},
        {"Fax=FAX\nGateway Fax=GWFAX\n", "gateway fax", "FAX", "GWFAX", true},
        {"Fax=FAX\nFirst=\nSecond=\n", "none", "X400", "X400", true},
        {"Fax=FAX\n", "none", "", "FAX", false},
    };
    std::string pw = scratch.root + "/config/orvane/smtp.secret";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templates ? c.templates : "built-in") + " / " + (c.name ? c.name : "null"));
        Profile(std::string("[MAIL]\nMAPI=1\nDefaultProfile=Office\n") +
                    (c.templates ? std::string("[Templates]\n") + c.templates : ""),
                pw);
        auto* mail = new WitnessedSMail();
        mail->OpenAdrBookObjs(c.name, c.givenType, 0);
        EXPECT_EQ(mail->GetAddressType(), c.type);
        EXPECT_EQ(mail->HasTemplate(), c.chosen);
        COVRecipient pat = Person("Pat Lee", "5550100");
        mail->SetRecipient(&pat, nullptr);
        EXPECT_EQ(mail->GetCreatedEntryCount(), c.chosen ? 1u : 0u);
        CStringArray names, types;
        mail->GetTemplateList(names, types);
        // Each template line ends in a newline, so counting newlines counts templates: three for
        // the list with First and Second. The built-in list has two.
        EXPECT_EQ(names.size(), c.templates ? size_t(std::count(c.templates, c.templates + strlen(c.templates), '\n'))
                                            : 2u);
        delete mail;
        EXPECT_EQ(PabText(), "");
    }
}

TEST_F(ExtendedSender, ThreeFaxEntriesGoWithTheSender) {
    auto* mail = new WitnessedSMail();
    mail->OpenAdrBookObjs("Fax", nullptr, 0);
    for (const char* n : {"Pat Lee", "Jo Park", "Kim Dahl"}) {
        COVRecipient r = Person(n, "5550100");
        mail->SetRecipient(&r, nullptr);
    }
    EXPECT_EQ(mail->GetCreatedEntryCount(), 3u);
    for (const char* n : {"Pat Lee", "Jo Park", "Kim Dahl", "Lisbon"}) EXPECT_NE(PabText().find(n), std::string::npos) << n;
    // Closing the address book removes the entries at once, without waiting for the sender's
    // deletion; the sender is deleted afterwards with nothing left to remove.
    mail->CloseAdrBookObjs();
    EXPECT_EQ(mail->GetCreatedEntryCount(), 0u);
    EXPECT_EQ(PabText(), "");
    delete mail;
}

TEST(ExtendedSenderValues, ExtraPropertiesByType) {
    struct Case {
        const char* tag;
        const char* text;
        bool taken;
        int32_t l;
        double d;
        const char* s;
    };
    // The last four digits of the tag select the field: 0002 and 0003 fill l, 0004 and 0005 fill
    // d, 001E fills s. 000B gives 1 just for a lone "Y" or "y", so "yes" counts as 0. 0040 and
    // 0102 are refused.
    const Case cases[] = {
        {"3A180002", "-12", true, -12, 0, ""},  {"3A180003", "70000", true, 70000, 0, ""},
        {"3A180004", "1.5", true, 0, 1.5, ""},  {"3A180005", "2.25", true, 0, 2.25, ""},
        {"3A18000B", "Y", true, 1, 0, ""},      {"3A18000B", "y", true, 1, 0, ""},
        {"3A18000B", "yes", true, 0, 0, ""},    {"3A18000B", "N", true, 0, 0, ""},
        {"3A18001E", "Sales", true, 0, 0, "Sales"}, {"3A180040", "2020", false, 0, 0, ""},
        {"3A180102", "ab", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + "=" + c.text);
        ovmapi::PropValue v;
        uint32_t tag = static_cast<uint32_t>(std::strtoul(c.tag, nullptr, 16));
        ASSERT_EQ(COVSMail::ExtraProp(tag, c.text, v), c.taken);
        if (!c.taken) continue;
        EXPECT_EQ(v.tag, tag);
        EXPECT_EQ(v.l, c.l);
        EXPECT_DOUBLE_EQ(v.d, c.d);
        EXPECT_EQ(v.s, c.s);
    }
}

TEST(ExtendedSenderValues, TheFormRectangle) {
    struct Case {
        int w, h, left, top, right, bottom;
    };
    // The edges are one and six eighths of the given size, with the eighth rounded down first:
    // 1030 / 8 gives 128 and 6 * 128 = 768, where three quarters of 1030 would give 772.
    for (Case c : {Case{1024, 768, 128, 96, 768, 576}, Case{1030, 770, 128, 96, 768, 576}, Case{800, 600, 100, 75, 600, 450}}) {
        ovmapi::Rect r = COVSMail::FormRect(c.w, c.h);
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{c.left, c.top, c.right, c.bottom}))
            << c.w << "x" << c.h;
    }
}

// A site owns its sender: a copy would delete it a second time.
static_assert(!std::is_copy_constructible_v<COVMessageSite> && !std::is_copy_assignable_v<COVMessageSite>);

TEST_F(ExtendedSender, TheSitesAnswers) {
    auto* mail = new WitnessedSMail();
    EXPECT_EQ(Send(mail), 1);
    COVMessageSite* site = COVMessageSite::GetLastMsgSite();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->SaveMessage(), ovmapi::kEFail);
    EXPECT_EQ(site->NewMessage(), ovmapi::kEFail);
    EXPECT_EQ(site->CopyMessage(), ovmapi::kEFail);
    EXPECT_EQ(site->MoveMessage(), ovmapi::kEFail);
    EXPECT_EQ(site->DeleteMessage(), ovmapi::kEFail);
    uint32_t status = 0;
    EXPECT_EQ(site->GetSiteStatus(&status), ovmapi::kOk);
    EXPECT_EQ(status, 0x280000u);
    // Preset to a non-null value so that the check below sees the failed call write null into it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(site->QueryInterface(ovmapi::Iid::Form, &out), ovmapi::kENoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(site->QueryInterface(ovmapi::Iid::MessageSite, nullptr), ovmapi::kEInvalidArg);
    ASSERT_EQ(site->QueryInterface(ovmapi::Iid::MessageSite, &out), ovmapi::kOk);
    EXPECT_EQ(out, static_cast<ovmapi::MessageSite*>(site));
    // The successful query added a reference; after this release one is left.
    EXPECT_EQ(site->Release(), 1u);
    ovmapi::Message* message = nullptr;
    ASSERT_EQ(site->GetMessage(&message), ovmapi::kOk);
    EXPECT_EQ(message, mail->GetMessage());
    message->Release();
    ovmapi::Session* session = nullptr;
    ASSERT_EQ(site->GetSession(&session), ovmapi::kOk);
    EXPECT_EQ(session, COVSMail::sm_lpSession);
    session->Release();
    void* error = reinterpret_cast<void*>(1);
    EXPECT_EQ(site->GetLastError(ovmapi::kEFail, 0, &error), ovmapi::kOk);
    EXPECT_EQ(error, nullptr);
    // A second mail reuses the open form: saved, given more, loaded again.
    COVComposeDlg* dlg = COVComposeForm::OpenWindow();
    // Typed only into the window. SaveForm moves it into the message, so that LoadForm, which
    // fills the window from the message again, brings it back together with the recipient added in
    // between.
    dlg->getDlgItem(OVIDC_COMPOSE_SUBJECT)->setText("Kept");
    EXPECT_EQ(site->SaveForm(), ovmapi::kOk);
    COVRecipient jo = Person("jo@example.test");
    site->GetMail()->SetRecipient(&jo);
    EXPECT_EQ(site->LoadForm(), ovmapi::kOk);
    EXPECT_EQ(dlg->getDlgItem(OVIDC_COMPOSE_TO)->text(), "jo@example.test");
    EXPECT_EQ(dlg->getDlgItem(OVIDC_COMPOSE_SUBJECT)->text(), "Kept");
    // Also deletes the sender, so mail must not be used from here on.
    site->CloseMsgSite();
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    EXPECT_EQ(WitnessedSMail::alive, 0);
}

}  // namespace
}  // namespace uiframe::test::extended_mail
