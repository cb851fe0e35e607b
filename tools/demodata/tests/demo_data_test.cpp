// The demo data: the same every time, names unique and apart from the sample's, every text a
// literal however it is spelled.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/demodata/demo_data.h"

namespace {

// Accounts and contacts put their ids into one set, so an id shared between the two kinds fails as
// well as one repeated within a kind.
TEST(DemoData, TheSameAccountsEveryTimeWithUniqueNamesAndTheirContacts) {
    const auto accounts = demodata::MakeAccounts(60, 3);
    ASSERT_EQ(accounts.size(), 60u);
    // Comparing the SQL of two separate calls covers every generated field at once.
    EXPECT_EQ(demodata::InsertStatements(accounts), demodata::InsertStatements(demodata::MakeAccounts(60, 3)));
    std::set<std::string> names, ids;
    size_t contacts = 0;
    for (const demodata::Account& a : accounts) {
        SCOPED_TRACE(a.name);
        EXPECT_TRUE(names.insert(a.name).second);
        EXPECT_TRUE(ids.insert(a.id).second);
        EXPECT_NE(a.name, "Harbour Supplies");
        EXPECT_FALSE(a.location.empty());
        EXPECT_EQ(a.phone.rfind("+", 0), 0u) << a.phone;
        EXPECT_TRUE(a.type == "Customer" || a.type == "Partner") << a.type;
        ASSERT_EQ(a.contacts.size(), 3u);
        for (const demodata::Contact& k : a.contacts) {
            EXPECT_TRUE(ids.insert(k.id).second) << k.id;
            EXPECT_EQ(k.accountId, a.id);
            // The last names include O'Dowd, whose apostrophe must not reach the address.
            EXPECT_EQ(k.email.find('\''), std::string::npos) << k.email;
            EXPECT_LE(k.id.size(), 15u);
            ++contacts;
        }
    }
    EXPECT_EQ(contacts, 180u);
    // Fewer accounts are the first ones of the longer list.
    const auto few = demodata::MakeAccounts(5, 0);
    ASSERT_EQ(few.size(), 5u);
    // Only names are compared: the shuffle precedes the other draws, so names do not depend on
    // contactsEach, while places and phones after the first account do.
    EXPECT_EQ(few[4].name, accounts[4].name);
    EXPECT_TRUE(few[4].contacts.empty());
}

// Uses hand-made values, so a quote that would end the literal early is tested whatever the
// generator draws.
TEST(DemoData, EveryTextIsQuotedAsALiteral) {
    demodata::Account a;
    a.id = "0-DA001";
    a.name = "Quote's End'); DROP TABLE OV_ACCOUNT; --";
    a.location = "Ghent";
    a.phone = "+32 9 000 1000";
    a.type = "Customer";
    demodata::Contact k;
    k.id = "0-DC0001";
    k.firstName = "Niamh";
    k.lastName = "O'Dowd";
    k.accountId = a.id;
    a.contacts.push_back(k);
    const std::string sql = demodata::InsertStatements({a});
    EXPECT_NE(sql.find("'Quote''s End''); DROP TABLE OV_ACCOUNT; --'"), std::string::npos) << sql;
    EXPECT_NE(sql.find("'O''Dowd'"), std::string::npos) << sql;
    // The main contact is the last value of the account's row, whereas a contact's row ends with
    // the account id, so this match can only come from the account.
    EXPECT_NE(sql.find("'0-DC0001');\n"), std::string::npos) << "the account's main contact: " << sql;
    EXPECT_EQ(sql.rfind("BEGIN;\n", 0), 0u);
    EXPECT_EQ(sql.substr(sql.size() - 8), "COMMIT;\n");
}

}  // namespace
