// The extended entries from their sources: the logon and its default store, the address book's
// templates and entries in their file, the one-off and fax addresses, and header texts that could
// start headers of their own refused before anything reaches the server.
#include <gtest/gtest.h>

#include <string>

#include "outside/mapi/mapix.h"
#include "outside/mapi/submit.h"
#include "outside/mapi/tests/mail_scratch.h"
#include "outside/mapi/tests/smtp_child.h"

extern "C" {
// With C linkage the linker compares names only, so a changed parameter list in the library has to
// be changed here by hand too.
ovmapi::HResult MAPIInitialize(void*);
void MAPIUninitialize();
ovmapi::HResult MAPILogonEx(uint64_t, const char*, const char*, uint32_t, ovmapi::Session**);
}

namespace {

using namespace ovmapi;
using ovmapi::testing::MailScratch;
using ovmapi::testing::SmtpChild;

// An unchecked downcast: right only when the object was asked for by the matching Iid.
template <class T>
T* As(Unknown* u) {
    return static_cast<T*>(u);
}

// GoogleTest makes a new object for each TEST_F, so every test has its own configuration folder
// and server process. Both members exist before SetUp, which needs the server's port for the
// profile.
class Extended : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.Ini("[MAIL]\nMAPI=1\nDefaultProfile=Office\n[Office]\nSmtpUrl=" + server.Url() +
                    "\nSender=orla@example.test\nFaxGateway=fax-%1@gw.example.test\n");
        ASSERT_EQ(MAPIInitialize(nullptr), kOk);
        ASSERT_EQ(MAPILogonEx(0, nullptr, nullptr, kLogonUi | kUseDefault, &session), kOk);
        Table* stores = nullptr;
        ASSERT_EQ(session->GetMsgStoresTable(0, &stores), kOk);
        RowSet* rows = nullptr;
        stores->QueryRows(0, 0, &rows);
        ASSERT_EQ(rows->size(), 1u);
        ASSERT_EQ(session->OpenMsgStore(0, FindProp((*rows)[0], kPrEntryId)->s, Iid::Unknown, kMdbWrite, &store), kOk);
        // The store's entry id lies in the row set, so the set is deleted only once the store is
        // open.
        delete rows;
        stores->Release();
        std::vector<PropValue> v;
        ASSERT_EQ(store->GetProps({kPrIpmOutboxEntryId}, v), kOk);
        Unknown* folder = nullptr;
        uint32_t type = 0;
        ASSERT_EQ(store->OpenEntry(v[0].s, Iid::Folder, kBestAccess, &type, &folder), kOk);
        EXPECT_EQ(type, kObjFolder);
        outbox = As<Folder>(folder);
    }
    // GoogleTest runs this even after SetUp stopped at a failed ASSERT, hence the null checks.
    // Objects are released from the inside out, before MAPIUninitialize.
    void TearDown() override {
        if (outbox) outbox->Release();
        if (store) store->Release();
        if (session) session->Release();
        MAPIUninitialize();
    }
    Message* NewMessage(const std::vector<Row>& recipients, const std::string& subject = "Visit") {
        Message* m = nullptr;
        EXPECT_EQ(outbox->CreateMessage(Iid::Message, 0, &m), kOk);
        m->SetProps({PropValue{kPrSubject, 0, 0, subject}, PropValue{kPrBody, 0, 0, "Hello"}});
        AdrList list{recipients};
        m->ModifyRecipients(kModRecipAdd, &list);
        return m;
    }
    // The personal address book's container, through the session's address book (book).
    Container* OpenPab(AddrBook*& book) {
        // On success the caller releases both the container and book; the null set here lets a
        // failed opening be told below.
        book = nullptr;
        EXPECT_EQ(session->OpenAddressBook(0, Iid::Unknown, kAbNoDialog, &book), kOk);
        if (!book) return nullptr;
        std::string pab;
        book->GetPAB(pab);
        Unknown* u = nullptr;
        EXPECT_EQ(book->OpenEntry(pab, Iid::Container, kModify, nullptr, &u), kOk);
        return As<Container>(u);
    }
    // The row has a name but no address or entry id, so the submit must work out the address from
    // the name alone.
    static Row Named(const std::string& name) {
        return {PropValue{kPrRecipientType, 1, 0, {}}, PropValue{kPrDisplayName, 0, 0, name}};
    }

    MailScratch scratch;
    SmtpChild server;
    Session* session = nullptr;
    MsgStore* store = nullptr;
    Folder* outbox = nullptr;
};

TEST_F(Extended, RecipientsBecomeAddressesTheServerTakes) {
    // A personal address book entry made from the fax template, found by its id and by its name.
    AddrBook* book = nullptr;
    Container* container = OpenPab(book);
    ASSERT_TRUE(container);
    Prop* entry = nullptr;
    ASSERT_EQ(container->CreateEntry("OVT:Fax", 0, &entry), kOk);
    entry->SetProps({PropValue{kPrDisplayName, 0, 0, "Pat\tLee"}, PropValue{kPrEmailAddress, 0, 0, "+1 555 0100"}});
    ASSERT_EQ(entry->SaveChanges(kKeepOpenReadOnly), kOk);
    std::vector<PropValue> id;
    ASSERT_EQ(entry->GetProps({kPrEntryId}, id), kOk);
    entry->Release();
    // This name matches nobody, so only the entry id can lead to the fax address.
    Row byId = Named("whatever");
    byId.push_back(PropValue{kPrEntryId, 0, 0, id[0].s});

    // Five forms in one mail: a plain address, a one-off fax, an entry by id, the same entry by
    // name in other letter case, and an address with a name.
    Message* m = NewMessage({Named("ana@example.test"), Named("Jo Park[FAX:555-0199]"), byId, Named("pat\tlee"),
                             Named("Kim <kim@example.test>")});
    server.Start();
    EXPECT_EQ(m->SubmitMessage(0), kOk);
    // The server is a process of its own and Stop loads what it kept, so mails and transcript are
    // read only afterwards.
    server.Stop();
    ASSERT_EQ(server.mails.size(), 1u);
    // The order is kept and an address may come twice. In +1 555 0100 the plus stays and the
    // blanks go.
    EXPECT_EQ(server.mails[0].to, (std::vector<std::string>{"ana@example.test", "fax-5550199@gw.example.test",
                                                            "fax-+15550100@gw.example.test",
                                                            "fax-+15550100@gw.example.test", "kim@example.test"}));
    m->Release();
    ASSERT_EQ(container->DeleteEntries({id[0].s}, 0), kOk);
    EXPECT_EQ(scratch.Read("config/orvane/pab.txt"), "");
    container->Release();
    book->Release();
}

TEST_F(Extended, TextsThatWouldStartAHeaderAreRefused) {
    struct Case {
        const char* what;
        std::string recipient, subject;
    };
    const Case cases[] = {
        {"subject", "ana@example.test", "Hi\r\nBcc: eve@example.test"},
        {"bare line feed in the subject", "ana@example.test", "Hi\nBcc: eve@example.test"},
        {"recipient", "ana@example.test\r\nBcc: eve@example.test", "Hi"},
        {"one-off address", "Ana[SMTP:ana@example.test\r\nBcc: eve@example.test]", "Hi"},
    };
    // The server takes connections throughout, so a submit that fails cannot be put down to a
    // server that is missing.
    server.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message* m = NewMessage({Named(c.recipient)}, c.subject);
        EXPECT_EQ(m->SubmitMessage(0), kEFail);
        m->Release();
    }
    server.Stop();
    EXPECT_TRUE(server.mails.empty());
    // The transcript has every line the client sent, so a mail given up halfway would still show
    // here.
    EXPECT_EQ(server.transcript.find("eve@"), std::string::npos);
}

TEST_F(Extended, AFaxWithoutAGatewayOrAnUnknownNameFails) {
    // Written after SetUp logged on with a gateway: the fax fails only if the submit goes by the
    // settings as they are now.
    scratch.Ini("[MAIL]\nMAPI=1\nDefaultProfile=Office\n[Office]\nSmtpUrl=" + server.Url() + "\nSender=orla@example.test\n");
    server.Start();
    for (const char* name : {"Jo Park[FAX:555-0199]", "Nobody Known"}) {
        Message* m = NewMessage({Named(name)});
        EXPECT_EQ(m->SubmitMessage(0), kEFail) << name;
        m->Release();
    }
    server.Stop();
    EXPECT_TRUE(server.mails.empty());
}

TEST_F(Extended, TheAddressBookWrittenAgainIsTheSameBytes) {
    // Entry ids and values with the escaped characters, a line without its tabs, a value with a
    // CR of a file written elsewhere: the book written once is its own fixed point.
    const std::string book = "OVP:back\\\\slash\t3001001E\ta\\\\b\\nc\r\n"
                             "OVP:tab\\tid\t3003001E\t+1 555 0100\n"
                             "a line without its tabs\n"
                             "OVP:entry-2\t0FFE0003\t6\n";
    scratch.Write("config/orvane/pab.txt", book);
    AddrBook* ab = nullptr;
    Container* container = OpenPab(ab);
    ASSERT_TRUE(container);
    // Deleting nothing still writes the book again, which is the step under test.
    ASSERT_EQ(container->DeleteEntries({}, 0), kOk);
    const std::string once = scratch.Read("config/orvane/pab.txt");
    // The line without tabs is gone, the entries stand in the order of their ids (back, entry-2,
    // tab), and the CR that ended the first value is now written as an escape.
    EXPECT_EQ(once, "OVP:back\\\\slash\t3001001E\ta\\\\b\\nc\\r\n"
                    "OVP:entry-2\t0FFE0003\t6\n"
                    "OVP:tab\\tid\t3003001E\t+1 555 0100\n");
    ASSERT_EQ(container->DeleteEntries({}, 0), kOk);
    EXPECT_EQ(scratch.Read("config/orvane/pab.txt"), once);
    // The entry whose id holds a backslash goes by that id.
    ASSERT_EQ(container->DeleteEntries({"OVP:back\\slash"}, 0), kOk);
    EXPECT_EQ(scratch.Read("config/orvane/pab.txt").find("back"), std::string::npos);
    container->Release();
    ab->Release();
}

TEST(ExtendedLogon, AnUnknownProfileOrNoInitialisationFails) {
    MailScratch scratch;
    scratch.Ini("[MAIL]\nMAPI=1\n[Office]\n");
    Session* s = nullptr;
    EXPECT_EQ(MAPILogonEx(0, "Office", nullptr, kLogonUi, &s), kEFail);  // not initialised
    ASSERT_EQ(MAPIInitialize(nullptr), kOk);
    EXPECT_EQ(MAPILogonEx(0, "Home", nullptr, kLogonUi | kNewSession, &s), kELogonFailed);
    EXPECT_EQ(s, nullptr);
    // The section is called Office: profile names match in any letter case.
    ASSERT_EQ(MAPILogonEx(0, "office", nullptr, kLogonUi | kNewSession, &s), kOk);
    s->Release();
    MAPIUninitialize();
}

TEST(MailSubmitHeaders, ALineBreakInAHeaderTextIsRefused) {
    SmtpChild server;
    ProfileSettings profile;
    profile.smtpUrl = server.Url();
    struct Case {
        const char* what;
        OutgoingMail mail;
    };
    // The fields are from, to, subject, body and attachments, and each case spoils one of them.
    // The URL is a good one because Submit tests it before the header texts.
    const Case cases[] = {
        {"from", {"orla@example.test\r\nBcc: eve@example.test", {"a@example.test"}, "s", "b", {}}},
        {"to", {"orla@example.test", {"a@example.test\nBcc: eve@example.test"}, "s", "b", {}}},
        {"subject", {"orla@example.test", {"a@example.test"}, "s\r\nBcc: eve@example.test", "b", {}}},
        {"file name", {"orla@example.test", {"a@example.test"}, "s", "b", {{"x\r\nBcc: eve@example.test", -1}}}},
    };
    server.Start();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Submit(profile, c.mail, error, 10)) << c.what;
        // Submit also returns false for a failed connection; the error's text shows that the line
        // break was the reason.
        EXPECT_NE(error.find("line break"), std::string::npos) << c.what;
    }
    server.Stop();
    EXPECT_TRUE(server.transcript.empty());
}

}  // namespace
