// Mail and faxes about the selected accounts: their primary contacts through a recipient link, the
// choice dialog answered (sources, templates), the message sent from the compose window to a small
// SMTP server, the activity the sent mail leaves read back from the database, a second send into
// the open form, and fax entries with their extra property.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "client/send_mail.h"
#include "client/tests/client_fixture.h"
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/tests/sample_fixture.h"
#include "outside/mapi/tests/mail_scratch.h"
#include "outside/mapi/tests/mime_parse.h"
#include "outside/mapi/tests/smtp_child.h"
#include "platform/core/file.h"
#include "platform/core/profile.h"
#include "platform/ui/list_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/compose_form.h"
#include "uiframe/exchange/s_mail.h"

namespace client::test {
namespace {

// Drives SendMailOrFax from selected list records through the choice dialog and the compose window
// to a test SMTP server. The fixture brings up a logged-on client with mail enabled and the
// account list active. A test registers its answers to dialogs and prompts before the call,
// because they are used while SendMailOrFax runs, and afterwards reads the open form through
// COVComposeForm::OpenWindow. The server runs just around the step that could send, and its mails
// are examined after Stop. What the send leaves behind is then checked in the database, in the
// temporary folder and in the list of shown errors.
class SendMail : public ClientTest {
protected:
    // The order matters: the configuration and the mail settings are on disk before the client
    // starts, and the mail library is initialized before a view is built. An ASSERT here leaves
    // only this method, but gtest then skips the test body and still runs TearDown.
    void SetUp() override {
        ClientTest::SetUp();
        UsePagingSample();
        // A fatal failure in a called helper returns from that helper alone, so it has to be asked
        // for here before the steps that need the sample.
        if (HasFatalFailure()) return;
        // The documents' files are stored in a folder of the copy.
        std::string error;
        auto profile = ov::Profile::Open(m_cfg, error);
        ASSERT_TRUE(profile) << error;
        ASSERT_TRUE(profile->Set("Sample", "FileSystem", ov::JoinPath(m_root, "attachments")));
        ASSERT_TRUE(profile->Save(error)) << error;
        std::filesystem::create_directories(ov::JoinPath(m_root, "attachments"));
        // The server's address is written now, although the server itself is started later by the
        // tests that send.
        scratch.Ini("[MAIL]\nMAPI=1\nDefaultProfile=Office\n[Office]\nSmtpUrl=" + server.Url() +
                    "\nSender=Orla Vance <orla@example.test>\n");
        ASSERT_EQ(StartLoggedOn(), 1);
        ASSERT_EQ(COVMailBase::MapiInit(), 1);
        env.pump();
        ASSERT_EQ(Mgr()->BuildView("Account List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr), 1);
        env.pump();
        ASSERT_NE(Mgr()->GetActiveFrame(), nullptr);
        Mgr()->GetPrefs()->SetMsgActType(0);
        Mgr()->GetPrefs()->SetUseSimpleMapi(0);
    }
    void TearDown() override {
        // The client closes (and with it a form left open) while the mail library is loaded.
        Stop();
        COVMailBase::MapiUnInit();
        // This flag is static and outlives the fixture, so it is cleared by hand; otherwise the
        // next test in the same process would begin with the value left by this one.
        COVMailBase::g_bIsMailAvail = 0;
        ClientTest::TearDown();
    }
    std::string Db() const { return ov::JoinPath(m_root, "orvane.db"); }
    // A row comes back as one string with its columns joined by '|', which is how the expected
    // values below are written.
    std::vector<std::string> Rows(const std::string& sql) const { return omtest::SqlRows(Db(), sql); }
    // The accounts' primary contacts are their addressees.
    COVBusComp* AccountsLinkedToContacts() {
        COVBusComp* bc = Mgr()->GetActiveFrame()->GetBusComp();
        // The link is set on the component's definition, so it must be in place before
        // SendMailOrFax reads it. With it the source list shows "(none)" and "Contacts", and row 1
        // stands for the primary contacts.
        bc->GetSqlBCDef()->m_userProps["Recipient Id Field"] = "Primary Contact Id, Mail Contact, Contacts";
        return bc;
    }
    // The choice dialog: the sources and templates it lists are kept, the source of that row
    // chosen and OK clicked.
    void AnswerChoice(int sourceRow) {
        // This only registers the answer; the handler runs later, when SendMailOrFax opens the
        // dialog. The row is therefore captured by value, as this method has returned by then.
        env.modal.answer(ovui::ModalKind::Dialog, "15039", [this, sourceRow](ovui::ModalRequest& r) -> intptr_t {
            auto* dlg = static_cast<ovui::Dialog*>(r.window);
            auto* sources = dynamic_cast<ovui::ListBox*>(dlg->getDlgItem(COVSendMailDlg::kSourcesId));
            // Without the list the dialog is cancelled, so the test fails at its own checks and
            // not on a null pointer.
            if (!sources) return ovui::IDCANCEL;
            // Emptied on each showing, so the list describes the latest dialog only.
            shownSources.clear();
            for (int i = 0; i < sources->getCount(); ++i) shownSources.push_back(sources->getText(i));
            sources->setCurSel(sourceRow);
            // The row is selected before the click, so that the dialog's own OK handling finds the
            // choice already made.
            env.click(*dlg->getDlgItem(ovui::IDOK), ovui::Point{4, 4});
            return ovui::IDOK;
        });
    }

    // The documents' list active, the files of the first two documents stored through the
    // component's own "CreateFile"; its component, null on a failure.
    COVBusComp* DocumentsWithFiles() {
        if (Mgr()->BuildView("Mail Document List View", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr) != 1) return nullptr;
        env.pump();
        COVFrame* frame = Mgr()->GetActiveFrame();
        COVBusComp* bc = frame ? frame->GetBusComp() : nullptr;
        // Without a component that offers the file methods there is nothing to store through, and
        // the null result ends the test at the caller's ASSERT.
        if (!bc || !bc->CanInvokeMethod("GetFile")) return nullptr;
        const std::string sources = ov::JoinPath(m_dir, "sources");
        std::filesystem::create_directories(sources);
        for (const auto& [id, file] : kDocumentFiles) {
            const std::string path = ov::JoinPath(sources, file.first);
            std::string error, result;
            CStringArray args{path, "DocFileName", "N"};
            // The steps depend on each other and run from left to right: the source file is
            // written, its record made current, the file handed to the component and the record
            // saved. The component's calls return 0 for success, so the first nonzero result, or a
            // failed write, skips the rest. The reason is then in error for the write or in result
            // for "CreateFile".
            if (!ov::WriteFileBytes(path, file.second, error) || bc->PositionById(id, 0) ||
                bc->InvokeMethod("CreateFile", args, result) || bc->WriteRecord()) {
                // ADD_FAILURE is used because the ASSERT macros return without a value and so
                // cannot stand in a method that returns a pointer.
                ADD_FAILURE() << "the file of " << id << " was not stored: " << error << result;
                return nullptr;
            }
        }
        return bc;
    }
    // A file of every byte value, many times, and a short text.
    static inline const std::string kContract = [] {
        std::string bytes;
        // This makes 76,800 bytes. As 7 is odd, each block of 256 holds every byte value once, and
        // i / 256 shifts the start of each block: block 0 begins 0, 7, 14 and block 1 begins 1, 8,
        // 15. A lost or swapped neighbouring block therefore changes the content, as does any
        // conversion of line ends or zero bytes.
        for (int i = 0; i < 300 * 256; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
        return bytes;
    }();
    // Each entry is a document's row id with its file's name and bytes. The vector keeps the order
    // in which the attachments are expected. kContract must stay declared above, since its bytes
    // are copied here during static initialization, which follows the order of definition.
    static inline const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> kDocumentFiles = {
        {"0-PMD1", {"harbour-prices.csv", "item;price\r\nanchor chain;12.50\r\n"}},
        {"0-PMD2", {"kettleby-contract.bin", kContract}}};

    ovmapi::testing::MailScratch scratch;
    ovmapi::testing::SmtpChild server;
    std::vector<std::string> shownSources;
};

TEST_F(SendMail, TheSelectedAccountsContactsGetTheMailAndItsActivity) {
    COVBusComp* bc = AccountsLinkedToContacts();
    // All three accounts; the third has no primary contact and is skipped.
    bc->SetMultiSelMode(1);
    // The component's calls report success as 0, unlike StartLoggedOn and BuildView, which give 1.
    ASSERT_EQ(bc->SelectAll(), 0);
    AnswerChoice(1);
    SendMailOrFax(Main(), 0);
    EXPECT_EQ(shownSources, (std::vector<std::string>{"(none)", "Contacts"}));
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    // The form is checked before sending, so a wrong address shows up here and not first in the
    // server's mail.
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_TO)->text(), "ana.moreira@example.com; helen.ashworth@example.com");
    form->getDlgItem(OVIDC_COMPOSE_BODY)->setText("The new catalogue.");
    server.Start();
    env.click(*form->getDlgItem(OVIDC_COMPOSE_SEND), ovui::Point{4, 4});
    // Lets the client work through what the click has queued before the server is stopped.
    env.pump();
    server.Stop();
    ASSERT_EQ(server.mails.size(), 1u);
    EXPECT_EQ(server.mails[0].to, (std::vector<std::string>{"ana.moreira@example.com", "helen.ashworth@example.com"}));
    EXPECT_NE(server.mails[0].data.find("The new catalogue."), std::string::npos);
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    // One activity: the recipients cut to their field, the final body as its note.
    const std::string recipients = OVFormatMessage(25284, {"ana.moreira@example.com; helen.ashworth@example.com"}, 1);
    // Its activity type is the sample's display value of the mail type.
    EXPECT_EQ(Rows("SELECT TYPE, DESCR, KIND, AUTO_FLG, REL_TYPE FROM OV_PG_ACTIVITY"),
              (std::vector<std::string>{"To Do|" + recipients.substr(0, 47) + "...|The new catalogue.|N|Mail Sent"}));
    // Without "AttachActivity" the cut text is not kept.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM OV_PG_ACT_ATT"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SendMail, WithAttachActivityTheCutTextsAreKeptWholeAsActivityFiles) {
    COVBusComp* bc = AccountsLinkedToContacts();
    // Set before the send; the test above shows that without this preference no attachment row is
    // written.
    Mgr()->GetPrefs()->SetMsgActAttach(1);
    bc->SetMultiSelMode(1);
    ASSERT_EQ(bc->SelectAll(), 0);
    AnswerChoice(1);
    SendMailOrFax(Main(), 0);
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    // The body has 8 + 260 + 5 = 273 characters, more than the 250 the note can hold, so it has to
    // be cut. The closing " end." shows whether the file has the whole text.
    const std::string body = "Prices: " + std::string(260, 'p') + " end.";
    form->getDlgItem(OVIDC_COMPOSE_BODY)->setText(body);
    server.Start();
    env.click(*form->getDlgItem(OVIDC_COMPOSE_SEND), ovui::Point{4, 4});
    env.pump();
    server.Stop();
    ASSERT_EQ(server.mails.size(), 1u);
    EXPECT_TRUE(errors.empty());
    // Both texts are cut in the activity (50 and 250 characters) and whole in its files.
    const std::string recipients = OVFormatMessage(25284, {"ana.moreira@example.com; helen.ashworth@example.com"}, 1);
    // Guards the test's own premise: a recipients text that fits in 50 characters would not be
    // cut, and the expectations below would be wrong.
    ASSERT_GT(recipients.size(), 50u);
    const auto activity = Rows("SELECT ROW_ID, DESCR, KIND FROM OV_PG_ACTIVITY");
    ASSERT_EQ(activity.size(), 1u);
    // The row id is generated, so it is taken from the text before the first '|' and used to tie
    // the attachment rows to this activity.
    const std::string id = activity[0].substr(0, activity[0].find('|'));
    // The dots count towards the limit: 47 + 3 = 50 for the description and 247 + 3 = 250 for the
    // note. The note thus keeps "Prices: " and 239 of the 260 letters.
    EXPECT_EQ(activity[0], id + "|" + recipients.substr(0, 47) + "...|" + body.substr(0, 247) + "...");
    // Sorted by name, because rows without an ORDER BY have no fixed order to compare with.
    EXPECT_EQ(Rows("SELECT ACTIVITY_ID, FILE_NAME, FILE_EXT, FILE_SRC_TYPE FROM OV_PG_ACT_ATT ORDER BY FILE_NAME"),
              (std::vector<std::string>{id + "|Note|txt|FILE", id + "|Recipients|txt|FILE"}));
    // The files read back through the attachment component.
    COVBusObj* bo = nullptr;
    COVBusComp* files = nullptr;
    ASSERT_EQ(Mgr()->m_pModel->GetBusObj("Activity", bo), 0);
    ASSERT_EQ(bo->GetBusComp("Action Attachment", files), 0);
    ASSERT_EQ(files->Execute(0, 0, 0), 0);
    std::map<std::string, std::string> texts;
    // Home and NextRecord return 0 while there is a record, so a nonzero status ends the loop, at
    // once if there are no files.
    for (uint16_t status = files->Home(); status == 0; status = files->NextRecord()) {
        CStringArray args{"ActFileName"};
        std::string name, result, error;
        ASSERT_EQ(files->FieldValue("ActFileName", name), 0);
        ASSERT_EQ(files->InvokeMethod("GetFile", args, result), 0);
        texts[name] = ov::ReadFileBytes(result.substr(result.find(',') + 1), error).value_or("<none>");
    }
    // Released after the loop, since the attachment component was obtained from this object.
    bo->Release();
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Note", body}, {"Recipients", recipients}}));
}

TEST_F(SendMail, CancelOrNoSourceSendsNothing) {
    AccountsLinkedToContacts();
    // Cancel: no form and no activity.
    env.modal.answer(ovui::ModalKind::Dialog, "15039", [](ovui::ModalRequest&) -> intptr_t { return ovui::IDCANCEL; });
    SendMailOrFax(Main(), 0);
    EXPECT_EQ(COVComposeForm::OpenWindow(), nullptr);
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    // "none": the form opens without recipients.
    AnswerChoice(0);
    SendMailOrFax(Main(), 0);
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_TO)->text(), "");
    // Cancelling the form must leave no activity either, which the count at the end covers
    // together with the cancelled dialog.
    env.click(*form->getDlgItem(ovui::IDCANCEL), ovui::Point{4, 4});
    env.pump();
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    EXPECT_TRUE(Rows("SELECT COUNT(*) FROM OV_PG_ACTIVITY") == (std::vector<std::string>{"0"}));
}

TEST_F(SendMail, ASecondSendAddsToTheOpenFormWithoutATemplate) {
    COVBusComp* bc = AccountsLinkedToContacts();
    AnswerChoice(0);
    SendMailOrFax(Main(), 0);
    ASSERT_NE(COVMessageSite::GetLastMsgSite(), nullptr);
    // No: the form stays as it is and no dialog is shown.
    shownSources.clear();
    // The prompt is answered from this script while SendMailOrFax runs, so it has to be set first.
    env.prompt.script(ovui::IDNO);
    SendMailOrFax(Main(), 0);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].text, OVFormatMessage(20725, {}, 8));
    EXPECT_TRUE(shownSources.empty());
    // Yes: the current account's contact joins the open form; the templates cannot be chosen.
    bool templatesEnabled = true;
    env.modal.answer(ovui::ModalKind::Dialog, "15039", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* dlg = static_cast<ovui::Dialog*>(r.window);
        templatesEnabled = dlg->getDlgItem(COVSendMailDlg::kTemplatesId)->isEnabled();
        dynamic_cast<ovui::ListBox*>(dlg->getDlgItem(COVSendMailDlg::kSourcesId))->setCurSel(1);
        env.click(*dlg->getDlgItem(ovui::IDOK), ovui::Point{4, 4});
        return ovui::IDOK;
    });
    // Kept to compare after the second send: the same pointer means that the open message was
    // extended and not replaced.
    COVMessageSite* site = COVMessageSite::GetLastMsgSite();
    // The first account by name has no contact: the second is current.
    ASSERT_EQ(bc->PositionById("0-ACC1", 0), 0);
    env.prompt.script(ovui::IDYES);
    SendMailOrFax(Main(), 0);
    EXPECT_FALSE(templatesEnabled);
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), site);
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_TO)->text(), "ana.moreira@example.com");
    env.click(*form->getDlgItem(ovui::IDCANCEL), ovui::Point{4, 4});
    env.pump();
}

TEST_F(SendMail, AFaxGoesToTheContactsFaxNumbersWithTheirNames) {
    COVBusComp* bc = AccountsLinkedToContacts();
    // The second argument of SendMailOrFax below is 1 for a fax. These preferences then give the
    // entries their "[FAX:number]" form in place of mail addresses.
    Mgr()->GetPrefs()->SetFaxAdrType("FAX");
    Mgr()->GetPrefs()->SetFaxAdrTemplate("fax");
    bc->SetMultiSelMode(1);
    ASSERT_EQ(bc->SelectAll(), 0);
    AnswerChoice(1);
    SendMailOrFax(Main(), 1);
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_TO)->text(),
              "Ana Moreira [FAX:+351 21 000 0111]; Helen Ashworth [FAX:+44 113 000 0212]");
    // The address went with each entry as its extra property.
    const std::string book = scratch.Read("config/orvane/pab.txt");
    EXPECT_NE(book.find("ana.moreira@example.com"), std::string::npos);
    EXPECT_NE(book.find("helen.ashworth@example.com"), std::string::npos);
    env.click(*form->getDlgItem(ovui::IDCANCEL), ovui::Point{4, 4});
    env.pump();
    EXPECT_TRUE(errors.empty());
}

TEST_F(SendMail, TheChosenTemplateGivesSubjectAndBody) {
    AccountsLinkedToContacts();
    const std::string folder = ov::JoinPath(m_root, "MSGTEMPL");
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the template is complete on disk
    // before the dialog lists the folder. Its first line becomes the subject and the rest the
    // body, with %Name% replaced from the current account.
    std::ofstream(ov::JoinPath(folder, "visit.txt")) << "Visit at %Name%\r\nWe call on %Name%.";
    std::ofstream(ov::JoinPath(folder, "ENU.txt")) << "not a template";
    std::ofstream(ov::JoinPath(folder, ".hidden.txt")) << "not listed";
    std::vector<std::string> templates;
    env.modal.answer(ovui::ModalKind::Dialog, "15039", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* dlg = static_cast<ovui::Dialog*>(r.window);
        auto* list = dynamic_cast<ovui::ListBox*>(dlg->getDlgItem(COVSendMailDlg::kTemplatesId));
        for (int i = 0; i < list->getCount(); ++i) templates.push_back(list->getText(i));
        // No recipients are chosen, so the form's subject and body can come only from the
        // template.
        dynamic_cast<ovui::ListBox*>(dlg->getDlgItem(COVSendMailDlg::kSourcesId))->setCurSel(0);
        // The beginning of the name is enough to select "visit.txt".
        list->selectString(-1, "visit");
        env.click(*dlg->getDlgItem(ovui::IDOK), ovui::Point{4, 4});
        return ovui::IDOK;
    });
    std::string name;
    // Read from the current record before the send, as this is the value the template's
    // placeholders must receive.
    ASSERT_EQ(Mgr()->GetActiveFrame()->GetBusComp()->FieldValue("Name", name), 0);
    SendMailOrFax(Main(), 0);
    EXPECT_EQ(templates, (std::vector<std::string>{"(none)", "visit.txt"}));
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_SUBJECT)->text(), "Visit at " + name);
    EXPECT_NE(form->getDlgItem(OVIDC_COMPOSE_BODY)->text().find("We call on " + name + "."), std::string::npos);
    env.click(*form->getDlgItem(ovui::IDCANCEL), ovui::Point{4, 4});
    env.pump();
}

TEST_F(SendMail, TheSelectedDocumentsFilesGoWithTheMailByteForByte) {
    COVBusComp* bc = DocumentsWithFiles();
    ASSERT_NE(bc, nullptr);
    const std::string folder = ov::JoinPath(m_root, "MSGTEMPL");
    std::filesystem::create_directories(folder);
    std::ofstream(ov::JoinPath(folder, "review.txt")) << "Documents for review\r\nThe files are attached.";
    bc->SetSelectionState(1, 0, {"0-PMD1", "0-PMD2"});
    // The applet names the address field and the template: no dialog is asked.
    SendMailOrFax(Main(), 0);
    EXPECT_EQ(Requests("15039"), 0);
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_TO)->text(), "ana.moreira@example.com; helen.ashworth@example.com");
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_SUBJECT)->text(), "Documents for review");
    std::string temp;
    CStringArray none;
    ASSERT_EQ(bc->InvokeMethod("GetTempDir", none, temp), 0);
    // Shows that the fetched copy exists while the form is open; its absence at the end then means
    // that it was removed, not that it was never there.
    EXPECT_TRUE(ov::PathExists(ov::JoinPath(temp, "kettleby-contract.bin")));
    server.Start();
    env.click(*form->getDlgItem(OVIDC_COMPOSE_SEND), ovui::Point{4, 4});
    env.pump();
    server.Stop();
    ASSERT_EQ(server.mails.size(), 1u);
    const ovmapi::testing::Parsed mail = ovmapi::testing::Parse(server.mails[0].data);
    EXPECT_EQ(mail.subject, "Documents for review");
    std::vector<std::pair<std::string, std::string>> expected;
    // Takes the name and the bytes and leaves out the row id, which a mail does not carry.
    for (const auto& document : kDocumentFiles) expected.push_back(document.second);
    // Compares names, contents and order at once, after the parser has taken the attachments out
    // of the message.
    EXPECT_EQ(mail.files, expected);
    // The fetched copies went with the sender.
    for (const auto& document : kDocumentFiles) EXPECT_FALSE(ov::PathExists(ov::JoinPath(temp, document.second.first)));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SendMail, ADocumentWithoutAFileIsShownAndTheOthersStillGo) {
    COVBusComp* bc = DocumentsWithFiles();
    ASSERT_NE(bc, nullptr);
    // No stored file: the component's error; a web link: no path, the file's name shown.
    bc->SetSelectionState(1, 0, {"0-PMD3", "0-PMD4", "0-PMD1"});
    SendMailOrFax(Main(), 0);
    // The errors come in the order of the selection: first the document without a file, then the
    // web link.
    EXPECT_EQ(errors, (std::vector<std::string>{OVFormatMessage(25177, {}, 1),
                                                OVFormatMessage(21572, {"http://catalogue.example.com/fern"}, 1)}));
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    // All three documents still give their addressees, although only "0-PMD1" gives a file.
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_TO)->text(),
              "rui.teixeira@example.com; joost.devries@example.com; ana.moreira@example.com");
    server.Start();
    env.click(*form->getDlgItem(OVIDC_COMPOSE_SEND), ovui::Point{4, 4});
    env.pump();
    server.Stop();
    ASSERT_EQ(server.mails.size(), 1u);
    EXPECT_EQ(ovmapi::testing::Parse(server.mails[0].data).files,
              (std::vector<std::pair<std::string, std::string>>{kDocumentFiles[0].second}));
}

// A file the mail cannot carry (over the limit of mapi.ini) ends the send before a message is
// shown or sent, with the sender's reason.
TEST_F(SendMail, AFileTheMailCannotCarryEndsTheSendWithItsReason) {
    // Replaces the settings written by SetUp while the client is already running, and repeats the
    // server's entries because the whole file is written anew.
    scratch.Ini("[MAIL]\nMAPI=1\nDefaultProfile=Office\nAttachmentLimitMB=1\n[Office]\nSmtpUrl=" + server.Url() +
                "\nSender=Orla Vance <orla@example.test>\n");
    COVBusComp* bc = DocumentsWithFiles();
    ASSERT_NE(bc, nullptr);
    const std::string survey = ov::JoinPath(m_dir, "survey.bin");
    std::string error, result;
    // 2 << 20 is 2,097,152 bytes, twice the limit of 1 MB set above.
    ASSERT_TRUE(ov::WriteFileBytes(survey, std::string(size_t(2) << 20, 's'), error)) << error;
    CStringArray args{survey, "DocFileName", "N"};
    // This document has no file from DocumentsWithFiles, so the large one becomes its first.
    ASSERT_EQ(bc->PositionById("0-PMD3", 0), 0);
    ASSERT_EQ(bc->InvokeMethod("CreateFile", args, result), 0) << result;
    ASSERT_EQ(bc->WriteRecord(), 0);
    // The first document's file could be carried, so the test also shows that one oversized file
    // ends the whole send.
    bc->SetSelectionState(1, 0, {"0-PMD1", "0-PMD3"});
    // The server listens although no mail is expected; a message sent by mistake would then be
    // received and counted.
    server.Start();
    SendMailOrFax(Main(), 0);
    env.pump();
    server.Stop();
    EXPECT_EQ(errors, std::vector<std::string>{OVFormatMessage(26203, {"survey.bin", "1"}, 2)});
    EXPECT_EQ(COVComposeForm::OpenWindow(), nullptr);
    EXPECT_EQ(COVMessageSite::GetLastMsgSite(), nullptr);
    EXPECT_TRUE(server.mails.empty());
}

TEST_F(SendMail, TheAppletsTemplateIsPresetInTheChoice) {
    ASSERT_NE(DocumentsWithFiles(), nullptr);
    const std::string folder = ov::JoinPath(m_root, "MSGTEMPL");
    std::filesystem::create_directories(folder);
    // A second template besides the applet's own, so that a preset that merely took the first file
    // by name would not pass.
    std::ofstream(ov::JoinPath(folder, "agenda.txt")) << "Agenda\r\nThe agenda.";
    std::ofstream(ov::JoinPath(folder, "review.txt")) << "Documents for review\r\nThe files are attached.";
    // Without the applet's address field the dialog is asked, its template list on the applet's.
    COVUdfFrame* def = nullptr;
    ASSERT_EQ(Mgr()->m_pModel->GetFrameDef("Mail Document List Applet", def), 0);
    // The definition is changed before the send reads it. With the address field empty the
    // recipients are no longer settled, and the choice has to be asked for.
    def->m_mailAddressField.clear();
    std::string preset;
    env.modal.answer(ovui::ModalKind::Dialog, "15039", [&](ovui::ModalRequest& r) -> intptr_t {
        auto* dlg = static_cast<ovui::Dialog*>(r.window);
        auto* list = dynamic_cast<ovui::ListBox*>(dlg->getDlgItem(COVSendMailDlg::kTemplatesId));
        // Read before anything is clicked, and the handler selects nothing itself, so this is the
        // dialog's own preset.
        preset = list->getText(list->getCurSel());
        env.click(*dlg->getDlgItem(ovui::IDOK), ovui::Point{4, 4});
        return ovui::IDOK;
    });
    SendMailOrFax(Main(), 0);
    EXPECT_EQ(preset, "review.txt");
    COVComposeDlg* form = COVComposeForm::OpenWindow();
    ASSERT_NE(form, nullptr);
    // The preset must also take effect when OK is clicked without touching the list.
    EXPECT_EQ(form->getDlgItem(OVIDC_COMPOSE_SUBJECT)->text(), "Documents for review");
    env.click(*form->getDlgItem(ovui::IDCANCEL), ovui::Point{4, 4});
    env.pump();
}

}  // namespace
}  // namespace client::test
