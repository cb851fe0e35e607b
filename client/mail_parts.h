// The parts of sending mail and faxes about records that need no sender: a message template's
// subject and body, field tokens, the recipient links a component's user properties name and a
// fax addressee's display name.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

class COVBusComp;

// One "Recipient Id Field" link: the applet component's field holding the addressee's id, the
// addressee component, its label and the id field matched.
struct COVRecipientLink {
    std::string m_sourceField, m_busComp, m_label, m_idField;
    bool operator==(const COVRecipientLink&) const = default;
};

// The first line (up to a carriage return or line feed; CR LF counts as one break) becomes the
// subject, the rest the text; a text without a break is all subject.
void OVSplitMessageTemplate(std::string& text, std::string& subject);

// Replaces each %field% by the field's value (lookup false: the token stays); a lone percent sign
// stays, and inserted values are not scanned again.
void SubstituteFieldTokens(std::string& text, const std::function<bool(const std::string&, std::string&)>& lookup);
void SubstituteFieldTokens(std::string& text, COVBusComp* busComp);

// The links: "Recipient Id Field", then " 1", " 2" ... until one is missing (the first may be),
// each "source, component[, label[, id field]]"; then each property whose name starts with
// "Recipient Id Field" and holds "(", the search text after it and the value the source field.
std::vector<COVRecipientLink> OVRecipientLinks(
    const std::function<bool(const std::string&, std::string&)>& property,
    const std::vector<std::pair<std::string, std::string>>& properties);
std::vector<COVRecipientLink> OVRecipientLinks(COVBusComp* busComp);

// "full " when there is a full name, else "first " and "last " for those present.
std::string OVFaxDisplayName(const std::string& fullName, const std::string& firstName, const std::string& lastName);

// The template of that name in the message-template folder (a qualified path as it is): its whole
// text, with split its first line as the subject and the rest as the text, field tokens of the
// active applet's current record substituted in both. 0 when it is not found or cannot be read.
int ReadMessageTemplate(const std::string& name, int split, std::string& text, std::string& subject);
