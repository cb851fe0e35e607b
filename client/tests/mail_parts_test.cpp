// Sending mail about records, the parts without a sender: the template's subject and body, field
// tokens, recipient links from user properties, a fax addressee's display name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/mail_parts.h"

namespace client::test {
namespace {

// The split works in place: the whole file text goes in, the body is left in the same string and
// the subject comes out through the second argument. A "\r\n" pair counts as one break, so the
// body never starts with a stray "\n"; breaks further down stay as they were.
TEST(MailTemplate, TheFirstLineIsTheSubject) {
    struct Case {
        const char *file, *subject, *body;
    } cases[] = {
        {"Renewal", "Renewal", ""},                             // one line
        {"Renewal\r\nDear %Name%,\r\nsee you", "Renewal", "Dear %Name%,\r\nsee you"},
        {"Renewal\rDear", "Renewal", "Dear"},                  // a lone carriage return
        {"Renewal\n\nDear", "Renewal", "\nDear"},              // only one break is taken
        {"\r\nDear", "", "Dear"},
    };
    for (const Case& c : cases) {
        // The subject starts as "old" so that a split which leaves it unset fails, above all where
        // the text opens with a break and the subject must become empty.
        std::string text = c.file, subject = "old";
        OVSplitMessageTemplate(text, subject);
        EXPECT_EQ(subject, c.subject) << c.file;
        EXPECT_EQ(text, c.body) << c.file;
    }
}

TEST(MailTemplate, FieldTokens) {
    // Rate holds the token of another known field, so reading inserted text again would turn
    // "5%City%" into "5Brest" and fail the case.
    const std::map<std::string, std::string> fields = {
        {"Name", "Harbour Mills"}, {"City", "Brest"}, {"Rate", "5%City%"}, {"Empty", ""}};
    // The result, not the value, tells an unknown field from an empty one: Empty returns true and
    // its token vanishes, Nobody returns false and its token stays.
    auto lookup = [&](const std::string& name, std::string& value) {
        auto it = fields.find(name);
        if (it == fields.end()) return false;
        value = it->second;
        return true;
    };
    struct Case {
        const char *text, *expected;
    } cases[] = {
        {"Dear %Name%,", "Dear Harbour Mills,"},        // a known field
        {"Dear %Nobody%,", "Dear %Nobody%,"},           // an unknown one stays
        {"100% sure", "100% sure"},                     // a lone percent sign
        {"%Name%%City%", "Harbour MillsBrest"},         // two adjacent
        {"%%Name%", "%Harbour Mills"},                  // an empty name opens a new token
        {"at %Rate% of %Name%", "at 5%City% of Harbour Mills"},  // an inserted "%" is not read again
        {"%Nobody%City% end", "%NobodyBrest end"},      // a failed name's closing sign opens the next
        {"[%Empty%]", "[]"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        SubstituteFieldTokens(text, lookup);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// A missing plain property or one without a comma doesn't stop the numbered ones from being read,
// but a missing index 1 does. With only two parts given, the third repeats the second and the
// fourth becomes "Id".
TEST(MailRecipients, LinksFromUserProperties) {
    using Props = std::vector<std::pair<std::string, std::string>>;
    using Links = std::vector<COVRecipientLink>;
    struct Case {
        const char* name;
        Props props;
        Links expected;
    } cases[] = {
        {"the plain property missing, index 1 present",
         {{"Recipient Id Field 1", "Contact Id, Contact, Buyer, Row Id"}},
         {{"Contact Id", "Contact", "Buyer", "Row Id"}}},
        {"index 1 missing ends the list before index 2",
         {{"Recipient Id Field", "Owner Id, Employee"}, {"Recipient Id Field 2", "Contact Id, Contact"}},
         {{"Owner Id", "Employee", "Employee", "Id"}}},
        {"empty parts take their defaults, a value without a comma is passed over",
         {{"Recipient Id Field", "Contact Id"}, {"Recipient Id Field 1", " Contact Id , Contact , , "}},
         {{"Contact Id", "Contact", "Contact", "Id"}}},
        {"an empty component drops the entry",
         {{"Recipient Id Field", "Contact Id, , Buyer"}}, {}},
        {"a link written in the name",
         {{"Recipient Id Field (Contact, Buyer, Row Id)", "Contact Id"}},
         {{"Contact Id", "Contact", "Buyer", "Row Id"}}},
        {"a name holding a parenthesis, closed early",
         {{"Recipient Id Field (Employee)", "Owner Id"}},
         {{"Owner Id", "Employee", "Employee", "Id"}}},
    };
    for (const Case& c : cases) {
        // The links are read in two ways: this lookup finds a property by its exact name, while
        // the full list shows names that carry the link themselves, as in "Recipient Id Field
        // (Employee)".
        auto property = [&](const std::string& key, std::string& value) {
            for (const auto& [name, v] : c.props)
                if (name == key) {
                    value = v;
                    return true;
                }
            return false;
        };
        // Whole vectors are compared, so a surplus, missing or reordered link fails too.
        EXPECT_EQ(OVRecipientLinks(property, c.props), c.expected) << c.name;
    }
}

// A name that isn't empty ends in one space, which the expected texts keep; with all parts empty
// there is no lone space, and a missing first name leaves none in front.
TEST(MailRecipients, FaxDisplayName) {
    EXPECT_EQ(OVFaxDisplayName("Ada Brandt", "Ada", "Brandt"), "Ada Brandt ");
    EXPECT_EQ(OVFaxDisplayName("", "", "Brandt"), "Brandt ");
    EXPECT_EQ(OVFaxDisplayName("", "Ada", "Brandt"), "Ada Brandt ");
    EXPECT_EQ(OVFaxDisplayName("", "", ""), "");
}

}  // namespace
}  // namespace client::test
