/*
 * Prepares the texts and addressee links for mail and faxes about the current record.
 * ReadMessageTemplate finds and reads a file, splits off the subject and then fills in the field
 * tokens from the active applet's component. The recipient links are parsed from user properties
 * in two notations that share one parser. The overloads taking a component only wrap its calls as
 * functions, so the parsing itself needs no component.
 */
#include "client/mail_parts.h"

#include <climits>

#include "client/velmor_app.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/dir_mgr.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr const char* kRecipientIdField = "Recipient Id Field";

// The text up to the first of stops (trimmed) and the position after the stop (npos at the end).
std::string TakeUntil(const std::string& text, size_t& at, const char* stops) {
    // On entry the position must not be npos, since substr would throw; ParseLink tests it before
    // each further call. A position at the very end is fine and gives an empty part.
    const size_t end = text.find_first_of(stops, at);
    std::string part(ov::Trim(std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at)));
    at = end;
    return part;
}

// A link from its specification "component[, label[, id field]]" (closed by ")" or the end).
bool ParseLink(const std::string& source, const std::string& spec, COVRecipientLink& link) {
    size_t at = 0;
    link.m_sourceField = source;
    // "Contact, Person, Row Id)" gives component "Contact", label "Person" and id field "Row Id";
    // "Contact" alone gives label "Contact" and id field "Id".
    link.m_busComp = TakeUntil(spec, at, ",)");
    if (link.m_busComp.empty()) return false;
    link.m_label.clear();
    link.m_idField.clear();
    if (at != std::string::npos && spec[at] == ',') {
        ++at;
        link.m_label = TakeUntil(spec, at, ",)");
        if (at != std::string::npos && spec[at] == ',') {
            ++at;
            link.m_idField = TakeUntil(spec, at, ")");
        }
    }
    if (link.m_label.empty()) link.m_label = link.m_busComp;
    if (link.m_idField.empty()) link.m_idField = "Id";
    return true;
}

}  // namespace

void OVSplitMessageTemplate(std::string& text, std::string& subject) {
    const size_t brk = text.find_first_of("\r\n");
    if (brk == std::string::npos) {
        subject = text;
        text.clear();
        return;
    }
    subject = text.substr(0, brk);
    // With "Hello\r\nBody" the break is at 5 and the rest starts at 7; with a lone "\n" it would
    // start at 6.
    const size_t rest = text.compare(brk, 2, "\r\n") == 0 ? brk + 2 : brk + 1;
    text.erase(0, rest);
}

void SubstituteFieldTokens(std::string& text, const std::function<bool(const std::string&, std::string&)>& lookup) {
    // The position just after the last percent sign, or -1 when none is open.
    long start = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (start >= 0 && i > size_t(start)) {
            std::string value;
            if (lookup(text.substr(size_t(start), i - size_t(start)), value)) {
                // In "50% of %Name%" the lookup of " of " fails, so the percent sign at 7 opens a
                // new token; "Name" is then found and positions 7 to 12 are replaced.
                const size_t open = size_t(start) - 1;
                text.replace(open, i - open + 1, value);
                // For an empty value at position 0 this wraps round to the largest size_t, and the
                // loop's step brings it back to 0.
                i = open + value.size() - 1;  // the loop's step lands after the value
                start = -1;
                continue;
            }
        }
        start = long(i) + 1;
    }
}

void SubstituteFieldTokens(std::string& text, COVBusComp* busComp) {
    if (!busComp) return;
    SubstituteFieldTokens(text, [busComp](const std::string& field, std::string& value) {
        // FieldValue answers 0 on success, the lookup true.
        return busComp->FieldValue(field, value) == 0;
    });
}

std::vector<COVRecipientLink> OVRecipientLinks(
    const std::function<bool(const std::string&, std::string&)>& property,
    const std::vector<std::pair<std::string, std::string>>& properties) {
    std::vector<COVRecipientLink> links;
    for (int index = 0;; ++index) {
        const std::string name = index ? std::string(kRecipientIdField) + " " + std::to_string(index) : kRecipientIdField;
        std::string value;
        if (!property(name, value)) {
            if (index == 0) continue;
            break;
        }
        const size_t comma = value.find(',');
        // A value without a comma names no component: it is skipped but does not end the
        // numbering.
        if (comma == std::string::npos) continue;
        COVRecipientLink link;
        if (ParseLink(std::string(ov::Trim(std::string_view(value).substr(0, comma))), value.substr(comma + 1), link))
            links.push_back(link);
    }
    for (const auto& [name, value] : properties) {
        const size_t paren = name.find('(');
        // Here the name carries the link, as in "Recipient Id Field (Contact, Person)" with the
        // value "Contact Id". The numbered names hold no parenthesis, so no property is taken by
        // both loops.
        if (name.rfind(kRecipientIdField, 0) != 0 || paren == std::string::npos) continue;
        COVRecipientLink link;
        if (ParseLink(value, name.substr(paren + 1), link)) links.push_back(link);
    }
    return links;
}

std::vector<COVRecipientLink> OVRecipientLinks(COVBusComp* busComp) {
    if (!busComp) return {};
    std::vector<std::pair<std::string, std::string>> properties;
    std::string name, value, position;
    for (int first = 1; busComp->EnumUserProps(first, name, value, position); first = 0) properties.emplace_back(name, value);
    return OVRecipientLinks(
        [busComp](const std::string& key, std::string& out) { return busComp->GetUserProperty(key, out) != 0; },
        properties);
}

std::string OVFaxDisplayName(const std::string& fullName, const std::string& firstName, const std::string& lastName) {
    // The trailing space is part of the result: "Ann" and "Lee" without a full name give "Ann Lee
    // ".
    if (!fullName.empty()) return fullName + " ";
    std::string name;
    if (!firstName.empty()) name += firstName + " ";
    if (!lastName.empty()) name += lastName + " ";
    return name;
}

int ReadMessageTemplate(const std::string& name, int split, std::string& text, std::string& subject) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVUdfLoader* model = mgr ? mgr->m_pModel : nullptr;
    if (!model) return 0;
    std::string path = name;
    if (!model->GetDirMgr().SearchClientFile(path, COVDirectoryMgr::MsgTemplDir)) return 0;
    std::string error;
    std::optional<std::string> bytes = ov::ReadFileBytes(path, error, size_t(INT_MAX));
    if (!bytes) return 0;
    text = std::move(*bytes);
    // The split comes before the substitution, so a line break inside a field value cannot move
    // the end of the subject. An empty file leaves the caller's subject as it was.
    if (split && !text.empty()) OVSplitMessageTemplate(text, subject);
    COVFrame* applet = mgr->GetActiveFrame();
    // Without an active applet or component the tokens stay in the text and the call still
    // succeeds.
    if (COVBusComp* bc = applet ? applet->GetBusComp() : nullptr) {
        SubstituteFieldTokens(text, bc);
        SubstituteFieldTokens(subject, bc);
    }
    return 1;
}
