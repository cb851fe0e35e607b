/*
 * Implements a mail compose form as a reference-counted object with a separate window. Load copies
 * the message's texts, recipients and file names into the form, DoVerb creates the window and
 * shows them, and Save reads the window back and writes them to a message. Sending and cancelling
 * both start in a window handler and end in ShutdownForm, which may drop the last reference to the
 * form. For that reason a retired window is not destroyed at once but parked in a shared list,
 * which Create empties. A second list holds the loaded forms, so that the open window can be
 * found.
 */
#include "uiframe/dialogs/compose_form.h"

#include <algorithm>

#include "platform/core/library.h"
#include "platform/core/text.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/system.h"
#include "uiframe/exchange/mail.h"


namespace {

// Windows of forms that have shut down, kept until no handler of theirs can still be running.
std::vector<std::unique_ptr<COVComposeDlg>>& ClosedForms() {
    static std::vector<std::unique_ptr<COVComposeDlg>> closed;
    return closed;
}

// These pointers do not own their forms. Load adds a form, and ShutdownForm and the destructor
// take it out.
std::vector<COVComposeForm*>& OpenForms() {
    static std::vector<COVComposeForm*> forms;
    return forms;
}

// Rows without a display name are left out. Two names give "A; B", which Save can split at the
// semicolon and trim to get the names back.
std::string Joined(const ovmapi::RowSet& rows) {
    std::string text;
    for (const ovmapi::Row& row : rows) {
        const ovmapi::PropValue* name = ovmapi::FindProp(row, ovmapi::kPrDisplayName);
        if (!name) continue;
        if (!text.empty()) text += "; ";
        text += name->s;
    }
    return text;
}

// Returns an empty set if either table call fails. The row set handed over by QueryRows belongs to
// the caller, so its contents are moved out and the shell is deleted.
ovmapi::RowSet FormRows(ovmapi::Table* table, const std::vector<uint32_t>& columns) {
    ovmapi::RowSet out;
    ovmapi::RowSet* rows = nullptr;
    if (table->SetColumns(columns) >= 0 && table->QueryRows(0, 0, &rows) >= 0 && rows) out = std::move(*rows);
    delete rows;
    return out;
}

}  // namespace

COVComposeDlg::COVComposeDlg(COVComposeForm* form) : ovui::Dialog(OVDLG_COMPOSE, nullptr), m_pForm(form) {}

void COVComposeDlg::Show(const std::string& to, const std::string& subject, const std::string& body,
                         const std::vector<std::string>& files) {
    if (ovui::Window* w = getDlgItem(OVIDC_COMPOSE_TO)) w->setText(to);
    if (ovui::Window* w = getDlgItem(OVIDC_COMPOSE_SUBJECT)) w->setText(subject);
    if (ovui::Window* w = getDlgItem(OVIDC_COMPOSE_BODY)) w->setText(body);
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_COMPOSE_FILES))) {
        // Show runs again when a message is reloaded into an open window; without the reset the
        // files would be listed twice.
        list->resetContent();
        for (const std::string& f : files) list->addString(f);
    }
    // An empty subject leaves the window title as it was.
    if (!subject.empty()) setText(subject);
}

// A missing control leaves its argument untouched, so the form keeps the text it already had.
void COVComposeDlg::Read(std::string& to, std::string& subject, std::string& body) const {
    if (ovui::Window* w = getDlgItem(OVIDC_COMPOSE_TO)) to = w->text();
    if (ovui::Window* w = getDlgItem(OVIDC_COMPOSE_SUBJECT)) subject = w->text();
    if (ovui::Window* w = getDlgItem(OVIDC_COMPOSE_BODY)) body = w->text();
}

bool COVComposeDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_COMPOSE_SEND && m_pForm) {
        // The form may end with the send: nothing of it is touched after.
        m_pForm->OnSend();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVComposeDlg::onSize(int cx, int cy) {
    ovui::Dialog::onSize(cx, cy);
    auto place = [this](uint32_t id, int l, int t, int r, int b) {
        // The clamping keeps a rectangle from turning inside out in a small window: at a height of
        // 100 the body's bottom would be -8 and is raised to its top, 66, giving a height of 0.
        if (ovui::Window* w = getDlgItem(id)) w->moveWindow(ovui::Rect{l, t, std::max(l, r), std::max(t, b)});
    };
    place(OVIDC_COMPOSE_TO, 72, 8, cx - 8, 30);
    place(OVIDC_COMPOSE_SUBJECT, 72, 36, cx - 8, 58);
    // The body takes up the spare height, while the file list and the buttons keep their distance
    // from the bottom. At 400 by 300 it spans 8,66 to 392,192.
    place(OVIDC_COMPOSE_BODY, 8, 66, cx - 8, cy - 108);
    place(OVIDC_COMPOSE_FILES_LABEL, 8, cy - 100, 100, cy - 82);
    place(OVIDC_COMPOSE_FILES, 8, cy - 80, cx - 8, cy - 40);
    place(OVIDC_COMPOSE_SEND, cx - 160, cy - 32, cx - 84, cy - 8);
    place(ovui::IDCANCEL, cx - 76, cy - 32, cx - 8, cy - 8);
}

// Does not call the base class: closing is left to the form, which hides the window and keeps it
// alive until this handler has returned.
void COVComposeDlg::onCancel() {
    if (m_pForm) m_pForm->OnClose();
}

ovmapi::HResult COVComposeForm::Create(ovmapi::Iid iid, void** out) {
    if (!out) return ovmapi::kEInvalidArg;
    *out = nullptr;
    // Creating a form is the point where retired windows are destroyed, so Create must not be
    // called from within a handler of one of them.
    FreeClosed();
    auto* form = new COVComposeForm;
    // QueryInterface takes the caller's reference before Release gives up the creating one. If the
    // interface is refused, that Release deletes the form.
    ovmapi::HResult hr = form->QueryInterface(iid, out);
    form->Release();
    return hr;
}

void COVComposeForm::FreeClosed() { ClosedForms().clear(); }

COVComposeDlg* COVComposeForm::OpenWindow() {
    // Searches from the end, so the form added last wins. The pointer stays owned by the form and
    // is null when no form has a window.
    for (auto it = OpenForms().rbegin(); it != OpenForms().rend(); ++it)
        if ((*it)->m_pDlg) return (*it)->m_pDlg.get();
    return nullptr;
}

COVComposeForm::~COVComposeForm() {
    Retire();
    if (m_pMessage) m_pMessage->Release();
    if (m_pSite) m_pSite->Release();
    std::erase(OpenForms(), this);
}

void COVComposeForm::Retire() {
    // Retiring moves the window away and leaves m_pDlg null, so a second call, such as the
    // destructor's after ShutdownForm, does nothing.
    if (!m_pDlg) return;
    m_pDlg->Detach();
    if (m_pDlg->id()) m_pDlg->show(ovui::SW_HIDE);
    ClosedForms().push_back(std::move(m_pDlg));
}

ovmapi::HResult COVComposeForm::QueryInterface(ovmapi::Iid iid, void** out) {
    if (!out) return ovmapi::kEInvalidArg;
    *out = nullptr;
    // The two interfaces are separate bases with different addresses, so the cast must match the
    // requested one before the pointer becomes void. Unknown shares the Form address.
    if (iid == ovmapi::Iid::Unknown || iid == ovmapi::Iid::Form) *out = static_cast<ovmapi::Form*>(this);
    else if (iid == ovmapi::Iid::PersistMessage) *out = static_cast<ovmapi::PersistMessage*>(this);
    else return ovmapi::kENoInterface;
    AddRef();
    return ovmapi::kOk;
}

uint32_t COVComposeForm::AddRef() { return ++m_cRef; }

uint32_t COVComposeForm::Release() {
    // The count is copied because the member is gone after the delete.
    uint32_t n = --m_cRef;
    if (n == 0) delete this;
    return n;
}

ovmapi::HResult COVComposeForm::Load(ovmapi::MessageSite* site, ovmapi::Message* message, uint32_t, uint32_t) {
    if (!site || !message) return ovmapi::kEInvalidArg;
    // The new references are taken before the old ones are dropped, since OnSend reloads with the
    // site already held; the reverse order could destroy it in between.
    site->AddRef();
    message->AddRef();
    if (m_pSite) m_pSite->Release();
    if (m_pMessage) m_pMessage->Release();
    m_pSite = site;
    m_pMessage = message;
    std::vector<ovmapi::PropValue> v;
    message->GetProps({ovmapi::kPrSubject, ovmapi::kPrBody}, v);
    // A property that could not be read comes back with an error type and no usable value, so it
    // counts as empty text.
    m_strSubject = v.size() == 2 && ovmapi::PropType(v[0].tag) != ovmapi::kPtError ? v[0].s : "";
    m_strBody = v.size() == 2 && ovmapi::PropType(v[1].tag) != ovmapi::kPtError ? v[1].s : "";
    ovmapi::Table* table = nullptr;
    // Cleared before the table is asked for, so a failure does not leave the previous message's
    // recipients behind.
    m_recipients.clear();
    if (message->GetRecipientTable(0, &table) >= 0 && table) {
        m_recipients = FormRows(table, {});
        table->Release();
    }
    m_strTo = Joined(m_recipients);
    m_files.clear();
    if (message->GetAttachmentTable(0, &table) >= 0 && table) {
        for (const ovmapi::Row& row : FormRows(table, {ovmapi::kPrAttachFileName}))
            if (const ovmapi::PropValue* name = ovmapi::FindProp(row, ovmapi::kPrAttachFileName); name && ovmapi::PropType(name->tag) != ovmapi::kPtError)
                m_files.push_back(name->s);
        table->Release();
    }
    // A repeated Load keeps the form's single entry and its position.
    if (std::find(OpenForms().begin(), OpenForms().end(), this) == OpenForms().end()) OpenForms().push_back(this);
    if (m_pDlg && m_pDlg->id()) m_pDlg->Show(m_strTo, m_strSubject, m_strBody, m_files);
    return ovmapi::kOk;
}

// The verb number is ignored: the first call builds the window, and later ones just move it, if a
// rectangle is given, and show it.
ovmapi::HResult COVComposeForm::DoVerb(int32_t, void*, uint64_t, const ovmapi::Rect* rect) {
    if (!m_pDlg) {
        auto dlg = std::make_unique<COVComposeDlg>(this);
        if (!dlg->createModeless(nullptr)) return ovmapi::kEFail;
        // Stored only after creation succeeded, so a failed attempt leaves no window and the next
        // call can try again.
        m_pDlg = std::move(dlg);
        m_pDlg->Show(m_strTo, m_strSubject, m_strBody, m_files);
    }
    if (rect) m_pDlg->moveWindow(ovui::Rect{rect->left, rect->top, rect->right, rect->bottom});
    m_pDlg->show(ovui::SW_SHOW);
    return ovmapi::kOk;
}

ovmapi::HResult COVComposeForm::Save(ovmapi::Message* message, uint32_t) {
    if (!message) return ovmapi::kEInvalidArg;
    // Without a live window the texts from the last Load or Save are written.
    if (m_pDlg && m_pDlg->id()) m_pDlg->Read(m_strTo, m_strSubject, m_strBody);
    message->SetProps({ovmapi::PropValue{ovmapi::kPrSubject, 0, 0, m_strSubject}, ovmapi::PropValue{ovmapi::kPrBody, 0, 0, m_strBody}});
    // The recipients as the window lists them: a name that was there keeps its row.
    ovmapi::AdrList list;
    for (const std::string& part : ov::Split(m_strTo, ';')) {
        std::string name(ov::Trim(part));
        if (name.empty()) continue;
        ovmapi::Row row{ovmapi::PropValue{ovmapi::kPrRecipientType, 1, 0, {}}, ovmapi::PropValue{ovmapi::kPrDisplayName, 0, 0, name}};
        // A known name gets its whole old row, which preserves columns the window does not show. A
        // name typed by the user has just the two properties set above.
        for (const ovmapi::Row& old : m_recipients)
            if (const ovmapi::PropValue* n = ovmapi::FindProp(old, ovmapi::kPrDisplayName); n && n->s == name) row = old;
        list.entries.push_back(std::move(row));
    }
    // The next Save compares against the list as saved now.
    m_recipients = list.entries;
    return message->ModifyRecipients(0, &list);
}

// Drops only the message and may be called repeatedly. The site is kept, because OnSend asks it
// for the message after a failed send.
ovmapi::HResult COVComposeForm::HandsOffMessage() {
    if (m_pMessage) m_pMessage->Release();
    m_pMessage = nullptr;
    return ovmapi::kOk;
}

ovmapi::HResult COVComposeForm::ShutdownForm(uint32_t) {
    Retire();
    HandsOffMessage();
    std::erase(OpenForms(), this);
    // Last: letting the site go may end this form.
    if (ovmapi::MessageSite* site = m_pSite) {
        // Cleared before the release, so that a destructor run by it does not release the site
        // again.
        m_pSite = nullptr;
        site->Release();
    }
    return ovmapi::kOk;
}

void COVComposeForm::OnSend() {
    ovmapi::MessageSite* site = m_pSite;
    if (!site) return;
    // Holds the form through the submission and shutdown, either of which may drop the other
    // references.
    AddRef();
    ovmapi::HResult hr = site->SubmitMessage(0);
    if (hr >= 0) {
        ShutdownForm(ovmapi::kSaveNo);
    } else {
        std::string reason;
        // The extra explanation is optional: it needs the mail library to be loaded and to export
        // this function.
        if (COVMailBase::g_hInstMail)
            if (auto last = COVMailBase::g_hInstMail->EntryAs<const char* (*)()>("OVMapiLastError")) reason = last();
        char code[16];
        // The cast makes a negative result print as eight hex digits, such as 0x80004005. With its
        // terminator that is 11 characters, within the 16 available.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(hr));
        ovui::Prompt::instance().messageBox(m_pDlg.get(), "The message was not sent (" + std::string(code) + ")" +
                                                              (reason.empty() ? "" : ": " + reason) + ".",
                                            m_strSubject, ovui::MB_OK | ovui::MB_ICONSTOP);
        // The message goes back to the form for another try.
        ovmapi::Message* message = nullptr;
        if (site->GetMessage(&message) >= 0 && message) {
            Load(site, message, 0, 0);
            // Load has taken its own reference, so the one from GetMessage is returned here.
            message->Release();
        }
    }
    // May delete the form, so no member is used after it.
    Release();
}

void COVComposeForm::OnClose() {
    // Keeps the form alive until ShutdownForm has returned, even if releasing the site gives up
    // the last other reference.
    AddRef();
    ShutdownForm(ovmapi::kSaveNo);
    Release();
}
