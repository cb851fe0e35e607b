/*
 * Collects addressees and files from the selected records of the active applet and hands them to a
 * mail or fax sender. SendMailOrFax picks the sender, finds out where the addresses come from,
 * asks the user through COVSendMailDlg where needed, and adds one recipient per selected record.
 * ComposeAndSend then adds the files and the template text and sends, or gives control back to a
 * message form that was already open. The sender belongs to that form if there is one, otherwise
 * to this code until ComposeAndSend returns nonzero. The model and component calls return nonzero
 * for failure, while the sender's calls return 0 for it.
 */
#include "client/send_mail.h"

#include <filesystem>

#include "client/client_messages.h"
#include "client/mail_parts.h"
#include "client/main_window.h"
#include "client/message_sent.h"
#include "client/velmor_app.h"
#include "common/object_base.h"
#include "common/string_utils.h"
#include "common/string_value.h"
#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/exchange/s_mail.h"
#include "uiframe/exchange/smpl_mapi_mail.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint16_t kMsgFormOpen = 20725, kTextNone = 20726, kMsgNoFile = 21572, kMsgMailFailed = 21574,
                   kFileNameSuffix = 25166, kActivityTypeLov = 26095, kMailActivity = 26115, kFaxActivity = 26116;
constexpr const char* kRecipientObject = "Messaging Recipient";
constexpr const char* kEmailProperty = "Recipient Email Address Field";
constexpr const char* kFaxProperty = "Recipient Fax Phone Field";

std::string MailText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

COVFrameMgr* MailMgr() { return OVGetFrameMgr(); }

// The message is set on the frame manager and processed there; without a manager the failure stays
// silent.
void ShowFailure(uint16_t id, const char* parameter = nullptr) {
    COVFrameMgr* mgr = MailMgr();
    if (!mgr) return;
    mgr->SetErrorMsg(id, parameter);
    mgr->ProcessError();
}

// The sender's callback: the lists are the sender's, and the activity is appended to them.
void SentMail(const char* note, const char* recipients, const CStringArray* names, const CStringArray* values) {
    if (!names || !values) return;
    // The casts are sound because ComposeAndSend creates both lists as non-const objects.
    OnMessageSent(note ? note : "", recipients ? recipients : "", const_cast<CStringArray&>(*names),
                  const_cast<CStringArray&>(*values));
}

// Walks the selected records in order, positioned on each; notifications are off meanwhile and
// the component goes home afterwards when it moved. False when there is no current record.
template <typename Each>
bool ForEachSelected(COVBusComp* bc, Each each) {
    std::string current;
    // Leaves before notifications are switched off, so they need no restoring.
    if (bc->GetIdValue(current)) return false;
    bc->DisableNotify();
    bool moved = false, go = true;
    std::string id;
    // first is 1 for the call that starts the enumeration and 0 for those that continue it.
    for (int first = 1; go && bc->EnumAllSelections(first, id); first = 0) {
        // When the first selected record is already the current one, no positioning is done. With
        // a single selection the component therefore never moves and Home is not called.
        if (!(first && id == current)) {
            // A record that cannot be reached is skipped and the walk goes on.
            if (bc->PositionById(id, 0)) continue;
            moved = true;
        }
        go = each();
    }
    bc->EnableNotify();
    if (moved) bc->Home();
    // True also when records were skipped; false here means that the callback stopped the walk.
    return go;
}

// A detail of an addressee: the property names the field; a phone is shown formatted.
std::string Detail(COVBusComp* bc, const std::string& property) {
    std::string field, value;
    COVField* def = nullptr;
    // A missing property, an unknown field or an unreadable value all give an empty string, so
    // callers cannot tell them from an empty field.
    if (!bc->GetUserProperty(property, field) || bc->ValidateFieldDef(field, def) || !def) return {};
    if (bc->FieldValue(field, value)) return {};
    if (def->GetDataType() == DTYPE_PHONE && !value.empty()) {
        COVPhone phone;
        phone = value.c_str();
        phone.GetAsFormattedString(value);
    }
    return value;
}

// 0 when the sender refused or a field could not be read; an empty address is skipped.
int AddMailRecipient(COVMailBase* mail, COVBusComp* bc, const std::string& addressField) {
    std::string address;
    if (bc->FieldValue(addressField, address)) return 0;
    if (address.empty()) return 1;
    COVRecipient recipient;
    // For mail the address travels as the display name; the e-mail member is filled only for
    // faxes.
    recipient.m_strDisplayName = address;
    return mail->SetRecipient(&recipient);
}

int AddFaxRecipient(COVMailBase* mail, COVBusComp* bc, const std::map<std::string, std::string>& extraFields) {
    COVRecipient r;
    r.m_strFaxPhone = Detail(bc, kFaxProperty);
    // A record without a fax number is left out and counts as success, so the other records are
    // still handled.
    if (r.m_strFaxPhone.empty()) return 1;
    // Pairs each user property with the member of r that receives its value. The pointers lead
    // into r, so the loop below fills the recipient directly.
    const std::pair<const char*, std::string*> details[] = {
        {"Recipient Account Field", &r.m_strAccount},         {"Recipient City Field", &r.m_strCity},
        {"Recipient Country Field", &r.m_strCountry},         {kEmailProperty, &r.m_strEmailAddress},
        {"Recipient First Name Field", &r.m_strFirstName},    {"Recipient Full Name Field", &r.m_strFullName},
        {"Recipient Home Phone Field", &r.m_strHomePhone},    {"Recipient Job Title Field", &r.m_strJobTitle},
        {"Recipient Last Name Field", &r.m_strLastName},      {"Recipient Mail Stop Field", &r.m_strMailStop},
        {"Recipient Postal Code Field", &r.m_strPostalCode},  {"Recipient Site Field", &r.m_strSite},
        {"Recipient State Field", &r.m_strState},             {"Recipient Street Address Field", &r.m_strStreetAddress},
        {"Recipient Work Phone Field", &r.m_strWorkPhone}};
    for (const auto& [property, out] : details) *out = Detail(bc, property);
    // Must follow the loop, since it is built from the names read there.
    r.m_strDisplayName = OVFaxDisplayName(r.m_strFullName, r.m_strFirstName, r.m_strLastName);
    CMapStringToString extra;
    for (const auto& [tag, field] : extraFields) {
        std::string value;
        COVField* def = nullptr;
        // Extra fields are optional: one that is undefined or unreadable is left out, without
        // failing the recipient. An empty value is still passed on under its tag.
        if (bc->ValidateFieldDef(field, def) || !def || bc->FieldValue(field, value)) continue;
        if (def->GetDataType() == DTYPE_PHONE && !value.empty()) {
            COVPhone phone;
            phone = value.c_str();
            phone.GetAsFormattedString(value);
        }
        extra[tag] = value;
    }
    return mail->SetRecipient(&r, &extra);
}

// The addressee of the applet's current record through a link; false when there is none.
bool FindLinked(COVBusComp* bc, COVBusComp* target, const COVRecipientLink& link) {
    std::string value;
    if (bc->FieldValue(link.m_sourceField, value) || value.empty()) return false;
    // Turns the value, in place, into the form a search needs; the search below uses the result.
    if (!FieldDataToSearch(value)) return false;
    // The conditions run in order: set the search, execute it, go to the first record. A failure
    // in one of them ends the chain, and the caller skips this addressee.
    if (target->SetSearchSpec(link.m_idField, value, 0, 0) || target->Execute(1, 0, 0) || target->Home()) return false;
    std::string id;
    return target->GetIdValue(id) == 0;
}

int RunDialog(COVMainWindow* main, const CStringArray& sources, int templatesAllowed, std::string& templateName,
              std::string& source) {
    COVSendMailDlg dialog(templatesAllowed, main);
    dialog.m_sources = sources;
    dialog.m_strTemplate = templateName;
    // Any answer but OK leaves the caller's template and source as they were.
    if (dialog.doModal() != ovui::IDOK) return 0;
    // Copied back only when templates could be chosen, so that otherwise the caller's name is
    // kept.
    if (templatesAllowed) templateName = dialog.m_strTemplate;
    source = dialog.m_strSource;
    return 1;
}

}  // namespace

COVSendMailDlg::COVSendMailDlg(int templatesAllowed, ovui::Window* parent)
    : ovui::Dialog(kTemplate, parent), m_bTemplatesAllowed(templatesAllowed) {}

bool COVSendMailDlg::onInitDialog() {
    ovui::Dialog::onInitDialog();
    const std::string none = MailText(kTextNone);
    COVUdfLoader* model = MailMgr() ? MailMgr()->m_pModel : nullptr;
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kSourcesId))) {
        list->addString(none);
        for (const std::string& code : m_sources) {
            std::string shown;
            // A source code is shown by its display text when the model knows one, and
            // m_displayToCode leads back from that text in onOK. A code without such a text is
            // listed as it is and needs no entry.
            if (model && model->GetLovNameVal(code, "STRING_LOOKUP", shown) == 0 && !shown.empty()) {
                m_displayToCode[shown] = code;
                list->addString(shown);
            } else {
                list->addString(code);
            }
        }
        // Lookups that found nothing are expected here, so their error is not left on the model.
        if (model) model->ClearErrorMsg();
        // Entry 0 is the "none" text, so 1 preselects the first real source.
        list->setCurSel(m_sources.empty() ? 0 : 1);
    }
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(kTemplatesId))) {
        if (!m_bTemplatesAllowed) {
            list->enable(false);
            return true;
        }
        list->addString(none);
        list->setCurSel(0);
        std::string folder = "x.txt";
        if (model && model->GetDirMgr().FormClientFile(folder, COVDirectoryMgr::MsgTemplDir)) {
            // The file named after the language is kept out of the list: with language "XX" that
            // is "XX.txt", compared without regard to case.
            const std::string own = model->GetLanguage() + ".txt";
            std::error_code ec;
            // With the error code passed, a folder that cannot be opened gives an empty range
            // instead of an exception.
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder).parent_path(), ec)) {
                const std::string name = entry.path().filename().string();
                if (!entry.is_regular_file() || name.empty() || name[0] == '.') continue;
                // The length is tested first because size() - 4 is unsigned and would wrap for
                // shorter names.
                if (name.size() < 4 || !ov::EqualsNoCase(name.substr(name.size() - 4), ".txt")) continue;
                if (ov::EqualsNoCase(name, own)) continue;
                list->addString(name);
            }
        }
        // The preset can only be found once the file names are in the list.
        if (!m_strTemplate.empty()) list->selectString(-1, m_strTemplate);
    }
    return true;
}

// An absent list, no selection and the "none" text all become an empty string. The chosen source
// is then translated back to its code before the dialog ends with OK.
void COVSendMailDlg::onOK() {
    const std::string none = MailText(kTextNone);
    auto text = [&](uint32_t id) {
        auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(id));
        const int at = list ? list->getCurSel() : -1;
        std::string chosen = at >= 0 ? list->getText(at) : std::string();
        return chosen == none ? std::string() : chosen;
    };
    m_strSource = text(kSourcesId);
    if (auto it = m_displayToCode.find(m_strSource); it != m_displayToCode.end()) m_strSource = it->second;
    if (m_bTemplatesAllowed) m_strTemplate = text(kTemplatesId);
    endDialog(ovui::IDOK);
}

// Works in three stages: files, template text, then sending. With an open form, nothing is sent
// here: the form is shown again with the files added, and the result is 1 because the sender is
// the form's.
int ComposeAndSend(COVMailBase* mail, COVMessageSite* site, COVFrame* applet, COVMainWindow*,
                   const std::string& templateName, uint16_t activityTypeId) {
    COVFrameMgr* mgr = MailMgr();
    COVBusComp* bc = applet->GetBusComp();
    std::string prefix;
    bc->GetUserProperty("DefaultPrefix", prefix);
    const std::string fileField = prefix + MailText(kFileNameSuffix);
    COVField* def = nullptr;
    bool refused = false;
    // Files are added only when the component has the file field and offers GetFile; otherwise the
    // message goes out without them.
    if (bc->ValidateFieldDef(fileField, def) == 0 && def && bc->CanInvokeMethod("GetFile")) {
        ForEachSelected(bc, [&] {
            CStringArray args{fileField};
            std::string result;
            // A failed call is reported and the walk continues with the next record.
            if (bc->InvokeMethod("GetFile", args, result)) {
                if (mgr) mgr->ProcessError(bc);
                return true;
            }
            std::string path;
            // The path is what follows the first comma: "ok,/tmp/a.doc" gives "/tmp/a.doc". A
            // result without a comma is taken whole, and "Error" in any case leaves the path
            // empty.
            if (!ov::EqualsNoCase(result, "Error")) {
                const size_t comma = result.find(',');
                path = comma == std::string::npos ? result : result.substr(comma + 1);
            }
            if (!path.empty()) {
                // A file the mail cannot carry ends the send with the sender's reason.
                if (!mail->SetEnclosure(path.c_str(), 1)) {
                    if (mgr) mgr->ProcessError(mail);
                    refused = true;
                    return false;
                }
            } else {
                std::string name;
                bc->FieldValue(fileField, name);
                // The record's file name goes into the message; the other records are still tried.
                ShowFailure(kMsgNoFile, name.c_str());
            }
            return true;
        });
    }
    if (refused) {
        if (site) site->LoadForm();
        return site ? 1 : 0;
    }
    // The template applies only to a new message, so text already in an open form is not
    // overwritten. If the template cannot be read, the message goes on without it.
    if (!site && !templateName.empty()) {
        std::string body, subject;
        if (ReadMessageTemplate(templateName, 1, body, subject) &&
            (!mail->SetNoteText(body.c_str()) || !mail->SetSubject(subject.c_str()))) {
            ShowFailure(kMsgMailFailed);
            return 1;
        }
    }
    if (site) {
        site->LoadForm();
        return 1;
    }
    auto* names = new CStringArray;
    auto* values = new CStringArray;
    std::string type;
    if (COVUdfLoader* model = mgr ? mgr->m_pModel : nullptr) {
        // Looks up the activity type's text from two resource strings. Without a result type stays
        // as it was, and the lookup's error is cleared.
        model->GetLovNameVal(MailText(activityTypeId), MailText(kActivityTypeLov), type);
        model->ClearErrorMsg();
    }
    bc->FillActivityInfo({}, {}, type, *names, *values);
    // From here on the two lists are the sender's, which is why they are not deleted below. The 0
    // on failure tells the caller to delete the sender.
    if (!mail->SendMail(names, values, SentMail)) {
        ShowFailure(kMsgMailFailed);
        return 0;
    }
    return 1;
}

// The address source is tried in a fixed order: the mail field of the applet's definition, the
// component's own user property, then linked components. If none applies or the user picks "none",
// target stays null and the message is composed without added recipients.
void SendMailOrFax(COVMainWindow* main, int fax) {
    COVFrameMgr* mgr = MailMgr();
    COVFrame* applet = mgr ? mgr->GetActiveFrame() : nullptr;
    COVBusComp* bc = applet ? applet->GetBusComp() : nullptr;
    // Pending edits must be accepted first, as the fields are read from the component. Past this
    // line mgr and applet are known to be non-null.
    if (!bc || !applet->PostChangesToBC(1)) return;
    COVUdfLoader* model = mgr->m_pModel;
    COVPrfVelmor* prefs = mgr->GetPrefs();
    COVUdfFrame* frameDef = nullptr;
    // A failed lookup resets the pointer, so the later tests need only check for null.
    if (!model || model->GetFrameDef(applet->GetName(), frameDef)) frameDef = nullptr;
    if (model) model->ClearErrorMsg();
    // Applet 11 of the definition is the applet's mail template.
    std::string templateName = frameDef ? frameDef->m_appletText11 : std::string();

    COVMessageSite* site = COVMessageSite::GetLastMsgSite();
    COVMailBase* mail = nullptr;
    if (site) {
        if (OVShowMessage(kMsgFormOpen, {}, ovui::MB_YESNO | ovui::MB_ICONQUESTION) != ovui::IDYES) return;
        // The open form's state is saved before its sender is changed; LoadForm brings the form
        // back on the later exits.
        site->SaveForm();
        mail = site->GetMail();
    } else {
        std::string profile;
        if (prefs) prefs->GetMapiProfile(profile);
        if (prefs && prefs->GetUseSimpleMapi()) mail = new COVSmplMapiMail(0, profile.c_str());
        else mail = new COVSMail(0, profile.c_str());
        if (!mail->IsValid()) {
            delete mail;
            return;
        }
    }
    // Every early end: a new sender goes, an open form shows again.
    auto abandon = [&] {
        if (site) site->LoadForm();
        else delete mail;
    };

    std::string property = kEmailProperty, addressType, addressField;
    COVBusComp* target = nullptr;
    COVBusObj* linkObject = nullptr;
    COVRecipientLink link;
    bool linked = false;
    if (fax) {
        property = kFaxProperty;
        if (prefs) prefs->GetFaxAdrType(addressType);
        // The address book is opened only for a sender created here, not for one that belongs to
        // an open form.
        if (!site) {
            std::string faxTemplate;
            if (prefs) prefs->GetFaxAdrTemplate(faxTemplate);
            mail->OpenAdrBookObjs(faxTemplate.c_str(), addressType.c_str(), 0);
        }
    }
    // The only case without a dialog: the definition already names the address field, so a
    // template preset by the definition is used unasked.
    if (!fax && frameDef && !frameDef->m_mailAddressField.empty()) {
        target = bc;
        addressField = frameDef->m_mailAddressField;
    } else if (bc->GetUserProperty(property, addressField)) {
        std::string source;
        // The component is the only source offered. Cancel ends everything, while choosing "none"
        // goes on without recipients.
        if (!RunDialog(main, {bc->GetName()}, site == nullptr, templateName, source)) return abandon();
        if (!source.empty()) target = bc;
    } else {
        const std::vector<COVRecipientLink> links = OVRecipientLinks(bc);
        // Shown even without links for a new message, because a template can still be chosen. With
        // an open form and no links there would be nothing to choose.
        if (!links.empty() || !site) {
            CStringArray labels;
            for (const auto& l : links) labels.push_back(l.m_label);
            std::string source;
            if (!RunDialog(main, labels, site == nullptr, templateName, source)) return abandon();
            for (const auto& l : links)
                if (!source.empty() && l.m_label == source) {
                    link = l;
                    linked = true;
                    break;
                }
        }
        if (linked && model) {
            COVBusComp* comp = nullptr;
            if (model->GetBusObj(kRecipientObject, linkObject) == 0 && linkObject &&
                linkObject->GetBusComp(link.m_busComp.c_str(), comp) == 0 && comp) {
                comp->SetViewMode(3, 0);
                // The linked component becomes the target only if it has the address property
                // itself.
                if (comp->GetUserProperty(property, addressField)) target = comp;
            } else {
                // Reports from the linked object if it was obtained, otherwise from the model. The
                // message is still composed, just without recipients.
                mgr->ProcessError(linkObject ? static_cast<COVObjectBase*>(linkObject) : model);
                linked = false;
            }
        }
    }

    if (target) {
        std::map<std::string, std::string> extraFields;
        if (fax && !addressType.empty()) {
            // With address type "FAX", the property "MAPI_FAX_Dept" gives the tag "Dept", and its
            // value is the name of the field to read.
            const std::string start = "MAPI_" + addressType + "_";
            std::string name, value, position;
            for (int first = 1; target->EnumUserProps(first, name, value, position); first = 0)
                if (name.rfind(start, 0) == 0) extraFields[name.substr(start.size())] = value;
        }
        bool failed = false;
        ForEachSelected(bc, [&] {
            // The walk moves through the applet's records, while a linked target is searched anew
            // for each. A record with no linked addressee is passed over.
            if (linked && !FindLinked(bc, target, link)) return true;
            const int added = fax ? AddFaxRecipient(mail, target, extraFields) : AddMailRecipient(mail, target, addressField);
            failed = !added;
            return added != 0;
        });
        // Tests failed rather than the walk's result, which is also false when there is no current
        // record.
        if (failed) {
            ShowFailure(kMsgMailFailed);
            if (linkObject) linkObject->Release();
            return abandon();
        }
    }
    // With an open form the result is always 1, so the form's own sender is never deleted here.
    if (!ComposeAndSend(mail, site, applet, main, templateName, fax ? kFaxActivity : kMailActivity)) delete mail;
    if (linkObject) linkObject->Release();
}
